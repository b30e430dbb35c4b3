#include "ui/main/CardStageView.h"

#include "app/CardStage.h"
#include "app/MainWindowModel.h"
#include "ui/main/CardActions.h"
#include "ui/main/CardListModel.h"
#include "ui/main/CardRowDelegate.h"
#include "ui/main/FormatStatusLine.h"
#include "ui/main/InsertCardPrompt.h"
#include "ui/theme/StagePanel.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

constexpr int spinMsecs = 1000;

} // namespace

CardStageView::CardStageView(MainWindowModel &model, QWidget *parent)
    : QWidget(parent), m_model(model),
      m_panel(new StagePanel(1, QStringLiteral("Card"), StageState::active, this)), m_stack(new QStackedWidget),
      m_prompt(new InsertCardPrompt), m_list(new QListView), m_rows(new CardListModel(this)),
      m_delegate(new CardRowDelegate(
          *m_rows, [this]() -> const ResolvedTheme & { return m_theme.theme(); },
          [this]() -> qreal {
              return m_spinClock.isValid() ? qreal(m_spinClock.elapsed() % spinMsecs) / spinMsecs : 0;
          },
          [this](const QString &path) { return look(path); }, this)),
      m_theme(this, [this] { m_list->viewport()->update(); }),
      m_badgeGlow(m_theme, [this] { m_list->viewport()->update(); })
{
    setObjectName(QStringLiteral("cardStage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_panel);

    m_list->setObjectName(QStringLiteral("cardList"));
    m_list->setModel(m_rows);
    m_list->setItemDelegate(m_delegate);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setResizeMode(QListView::Adjust);
    m_list->setMouseTracking(true);
    m_list->setContextMenuPolicy(Qt::DefaultContextMenu);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setAutoFillBackground(false);
    m_list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    m_list->viewport()->installEventFilter(this);

    m_stack->addWidget(m_prompt);
    m_stack->addWidget(m_list);
    m_panel->setContent(m_stack);

    m_spinTimer.setInterval(33);
    connect(&m_spinTimer, &QTimer::timeout, m_list->viewport(), qOverload<>(&QWidget::update));
    connect(&m_model, &MainWindowModel::changed, this, &CardStageView::refresh);
    refresh();
}

CardStageView::~CardStageView()
{
    // The motions animate through the theme watcher; they go first.
    m_motion.clear();
}

bool CardStageView::showsPrompt() const
{
    return m_stack->currentWidget() == m_prompt;
}

void CardStageView::refresh()
{
    const bool selected = m_model.selectedCard().has_value();
    m_panel->setState(selected ? StageState::done : StageState::active);
    const bool empty = m_model.cards().isEmpty() && !selected;
    m_stack->setCurrentWidget(empty ? static_cast<QWidget *>(m_prompt) : m_list);

    const CardStage::FormatStatus status = CardStage::formatStatus(m_model.formatState(), m_model.formatReadiness());
    const auto badgeOwner = [this]() -> std::optional<QString> {
        const int row = m_rows->actionsRow();
        if (row < 0 || m_rows->formatStatus().kind != CardStage::FormatStatus::ready)
            return std::nullopt;
        return m_rows->row(row).card.url;
    };
    const std::optional<QString> badgeBefore = badgeOwner();
    m_rows->setRows(CardStage::rows(m_model), status);
    followRows();
    // A badge that has just appeared, or appeared on another card, plays its entrance.
    if (const std::optional<QString> badgeNow = badgeOwner(); badgeNow && badgeNow != badgeBefore)
        m_badgeGlow.appear();
    // While an offload runs no row takes a click or opens a menu.
    m_list->setEnabled(!m_model.isBusy());

    const bool spinning = status.kind == CardStage::FormatStatus::formatting && m_rows->actionsRow() >= 0;
    if (spinning && !m_spinTimer.isActive()) {
        m_spinClock.start();
        m_spinTimer.start();
    } else if (!spinning) {
        m_spinTimer.stop();
    }
    m_list->doItemsLayout();
    m_list->viewport()->update();
}

void CardStageView::followRows()
{
    std::map<QString, std::unique_ptr<RowMotion>> kept;
    for (const CardStage::Row &row : m_rows->rows()) {
        const QString &path = row.card.url;
        auto found = m_motion.find(path);
        if (found != m_motion.end()) {
            kept.emplace(path, std::move(found->second));
            continue;
        }
        auto motion = std::make_unique<RowMotion>(m_theme, [this] { m_list->viewport()->update(); });
        // Grows in on a lively spring; the glow holds a moment, then fades. With reduced motion both land at once.
        motion->appear.set(0);
        motion->appear.animate(1, MotionCurve::springy(0.45, 0.65));
        motion->glow.set(1);
        motion->glow.animate(0, MotionCurve::easeOut(1.1, 0.35));
        kept.emplace(path, std::move(motion));
    }
    m_motion = std::move(kept);
}

CardRowDelegate::Look CardStageView::look(const QString &path) const
{
    const auto found = m_motion.find(path);
    if (found == m_motion.end())
        return {};
    return {found->second->appear.value(), found->second->glow.value(), m_badgeGlow.value()};
}

QString CardStageView::helpAt(const QPoint &point) const
{
    if (actionsButtonRect().contains(point))
        return QStringLiteral("Card actions");
    const int row = m_rows->actionsRow();
    if (row >= 0 && m_delegate->statusRect(m_list->visualRect(m_rows->index(row)), row).contains(point))
        return FormatStatusLine::help(m_rows->formatStatus());
    return {};
}

QRect CardStageView::actionsButtonRect() const
{
    const int row = m_rows->actionsRow();
    if (row < 0)
        return {};
    return CardRowDelegate::actionsRect(m_list->visualRect(m_rows->index(row)));
}

QMenu *CardStageView::menuAt(const QPoint &point)
{
    const QModelIndex index = m_list->indexAt(point);
    if (!index.isValid() || !m_rows->row(index.row()).carriesActions())
        return nullptr;
    auto *menu = new QMenu(this);
    menu->setAccessibleName(QStringLiteral("Card actions"));
    CardActions::fill(*menu, m_model);
    return menu;
}

void CardStageView::clickAt(const QPoint &point)
{
    if (!m_list->isEnabled())
        return;
    const QModelIndex index = m_list->indexAt(point);
    if (!index.isValid())
        return;
    const CardStage::Row row = m_rows->row(index.row());
    if (row.carriesActions() && actionsButtonRect().contains(point)) {
        QMenu *menu = menuAt(point);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(m_list->viewport()->mapToGlobal(actionsButtonRect().bottomLeft()));
        return;
    }
    m_model.select(row.card);
}

bool CardStageView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonRelease: {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() == Qt::LeftButton)
                clickAt(mouse->position().toPoint());
            return false;
        }
        case QEvent::ContextMenu: {
            const auto *context = static_cast<QContextMenuEvent *>(event);
            if (QMenu *menu = m_list->isEnabled() ? menuAt(context->pos()) : nullptr) {
                menu->setAttribute(Qt::WA_DeleteOnClose);
                menu->popup(context->globalPos());
            }
            return true;
        }
        case QEvent::ToolTip: {
            // The actions button and the badge explain themselves; rows give their own tooltip through the model.
            const auto *help = static_cast<QHelpEvent *>(event);
            if (const QString text = helpAt(help->pos()); !text.isEmpty()) {
                QToolTip::showText(help->globalPos(), text, m_list->viewport());
                return true;
            }
            return false;
        }
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}
