#include "ui/main/CardStageView.h"

#include "app/MainWindowModel.h"
#include "ui/main/CardActions.h"
#include "ui/main/models/CardListModel.h"
#include "ui/main/CardRowDelegate.h"
#include "ui/main/models/CardStage.h"
#include "ui/main/FormatStatusLine.h"
#include "ui/main/InsertCardPrompt.h"
#include "ui/main/SymbolIcon.h"
#include "ui/theme/MotionTuning.h"
#include "ui/theme/PlainToolTip.h"
#include "ui/theme/StagePanel.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QStackedWidget>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

CardStageView::CardStageView(MainWindowModel &model, QWidget *parent)
    : QWidget(parent), m_model(model),
      m_panel(new StagePanel(1, QStringLiteral("Card"), StageState::active, this)), m_stack(new QStackedWidget),
      m_prompt(new InsertCardPrompt), m_list(new QListView), m_rows(new CardListModel(this)),
      m_delegate(new CardRowDelegate(
          *m_rows, [this]() -> const ResolvedTheme & { return m_theme.theme(); },
          [this]() -> qreal { return m_spinner.turn(); },
          [this](const QString &path) { return look(path); }, this)),
      m_theme(this, [this] { m_list->viewport()->update(); }),
      m_badgeGlow(m_theme, [this] { m_list->viewport()->update(); }),
      m_lifts(m_theme, [this] { m_list->viewport()->update(); }),
      m_spinner(m_theme, [this] { m_list->viewport()->update(); })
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
    // Rows take the keyboard: a card is selected and its actions opened without a pointer.
    m_list->setFocusPolicy(Qt::StrongFocus);
    m_list->setAccessibleName(QStringLiteral("Cards"));
    m_list->setAccessibleDescription(
        QStringLiteral("Arrow keys select a card. Return or the menu key opens the selected card’s actions."));
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setResizeMode(QListView::Adjust);
    m_list->setMouseTracking(true);
    m_list->setContextMenuPolicy(Qt::DefaultContextMenu);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setAutoFillBackground(false);
    m_list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    m_list->viewport()->installEventFilter(this);
    m_list->installEventFilter(this);

    m_stack->addWidget(m_prompt);
    m_stack->addWidget(m_list);
    m_panel->setContent(m_stack);

    for (auto signal : {&MainWindowModel::cardsChanged, &MainWindowModel::capacitiesChanged,
                        &MainWindowModel::selectionChanged, &MainWindowModel::scanningChanged,
                        &MainWindowModel::sessionChanged, &MainWindowModel::formatChanged})
        connect(&m_model, signal, this, &CardStageView::refresh);
    connect(&m_model, &MainWindowModel::busyChanged, this, &CardStageView::followBusy);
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
    const QStringList placesBefore = placesShown();
    std::map<QString, Before> before;
    for (int row = 0; row < m_rows->rowCount(); ++row) {
        const CardStage::Row &shown = m_rows->row(row);
        before[shown.card.url] = {m_list->visualRect(m_rows->index(row)).height(),
                                  shown.carriesActions() ? std::optional(m_rows->formatStatus()) : std::nullopt};
    }
    m_rows->setRows(CardStage::rows(m_model), status);
    if (!m_userSelects && placesShown() != placesBefore)
        ++m_unpromptedPlaces;
    followRows(before);
    // The keyboard's place follows the selected card (a reset of the rows forgets it).
    for (int row = 0; row < m_rows->rowCount(); ++row)
        if (m_rows->row(row).isSelected && m_list->currentIndex().row() != row)
            m_list->setCurrentIndex(m_rows->index(row));
    // A badge that has just appeared, or appeared on another card, plays its entrance.
    if (const std::optional<QString> badgeNow = badgeOwner(); badgeNow && badgeNow != badgeBefore)
        m_badgeGlow.appear();
    followBusy();

    m_spinner.setTurning(status.kind == CardStage::FormatStatus::formatting && m_rows->actionsRow() >= 0);
    m_list->doItemsLayout();
    m_list->viewport()->update();
    // A card that has just taken the selection, or whose row grew or shrank with what it shows (its status line
    // once it is scanned), is kept wholly in view.
    const std::optional<QString> selection = m_model.selectedCardID();
    bool resized = false;
    for (int row = 0; row < m_rows->rowCount(); ++row) {
        const auto was = before.find(m_rows->row(row).card.url);
        if (m_rows->row(row).isSelected && was != before.end())
            resized = was->second.height != m_list->visualRect(m_rows->index(row)).height();
    }
    if (selection != std::exchange(m_selectionShown, selection) || resized)
        keepSelectionInView();
}

QStringList CardStageView::placesShown() const
{
    QStringList places;
    for (const CardStage::Row &row : m_rows->rows())
        places << (row.carriesActions() ? QStringLiteral("actions ") : row.isSelected ? QStringLiteral("selected ")
                                                                                      : QString())
                      + row.card.url;
    return places;
}

void CardStageView::keepSelectionInView()
{
    for (int row = 0; row < m_rows->rowCount(); ++row) {
        if (m_rows->row(row).isSelected) {
            m_list->scrollTo(m_rows->index(row), QAbstractItemView::EnsureVisible);
            return;
        }
    }
}

void CardStageView::followBusy()
{
    // While an offload runs no row takes a click or opens a menu, nor answers the pointer.
    m_list->setEnabled(!m_model.isBusy());
    if (!m_list->isEnabled() || !m_motion.contains(m_hovered))
        hover(QString());
}

void CardStageView::followRows(const std::map<QString, Before> &before)
{
    std::map<QString, std::unique_ptr<RowMotion>> kept;
    for (const CardStage::Row &row : m_rows->rows()) {
        const QString &path = row.card.url;
        const double selection = row.isSelected ? 1.0 : 0.0;
        auto found = m_motion.find(path);
        if (found != m_motion.end()) {
            RowMotion &motion = *found->second;
            if (motion.selection.target() != selection) {
                motion.selection.animate(selection, MotionCurve::easeInOut(0.2));
                // The row grows to take its detail and status line, or shrinks as they go, along with the ease; the
                // status line it loses fades out where it was.
                const auto was = before.find(path);
                if (was != before.end() && was->second.height > 0) {
                    motion.heightFrom = was->second.height;
                    motion.resize.set(0);
                    motion.resize.animate(1, MotionCurve::easeInOut(0.2));
                }
                motion.formerStatus = row.isSelected || was == before.end() ? std::nullopt : was->second.status;
                // A row that becomes selected greets the user again; one that loses the selection only restyles.
                if (row.isSelected)
                    SymbolIcon::playBounce(motion.bounce);
            }
            if (row.isRemoved != motion.removed) {
                // One symbol gives way to the other; turning back halfway continues from the picture shown.
                motion.removed = row.isRemoved;
                motion.replace.set(1.0 - std::clamp(motion.replace.value(), 0.0, 1.0));
                motion.replace.animate(1, MotionTuning::symbolReplace);
            }
            kept.emplace(path, std::move(found->second));
            continue;
        }
        auto motion = std::make_unique<RowMotion>(
            m_theme, [this] { m_list->viewport()->update(); },
            [this, path] {
                m_list->doItemsLayout();
                if (m_model.selectedCardID() == path)
                    keepSelectionInView();
            });
        // Grows in on a lively spring while its symbol bounces; the glow holds a moment, then fades. With reduced
        // motion everything lands at once.
        motion->appear.set(0);
        motion->appear.animate(1, MotionCurve::springy(MotionTuning::arrival));
        motion->glow.set(1);
        motion->glow.animate(0, MotionCurve::easeOut(1.1, 0.35));
        SymbolIcon::playBounce(motion->bounce);
        motion->selection.set(selection);
        motion->removed = row.isRemoved;
        kept.emplace(path, std::move(motion));
    }
    for (const auto &[path, motion] : m_motion)
        if (!kept.contains(path))
            m_lifts.forget(path);
    m_motion = std::move(kept);
}

CardRowDelegate::Look CardStageView::look(const QString &path) const
{
    const auto found = m_motion.find(path);
    // A row's motion is moved aside while the rows are followed, and the list may measure them meanwhile.
    if (found == m_motion.end() || !found->second)
        return {};
    const RowMotion &motion = *found->second;
    CardRowDelegate::Look look;
    look.appear = motion.appear.value();
    look.glow = motion.glow.value();
    look.badgeGlow = m_badgeGlow.value();
    look.sealScale = m_badgeGlow.sealScale();
    look.hover = m_lifts.amount(path);
    look.lift = m_lifts.scale(path);
    look.selection = motion.selection.value();
    look.symbolScale = 1.0 + motion.bounce.value();
    look.symbolReplace = motion.replace.value();
    if (motion.resize.value() < 1 || motion.resize.isAnimating()) {
        look.heightFrom = motion.heightFrom;
        look.resize = motion.resize.value();
    }
    if (motion.selection.value() > 0)
        look.formerStatus = motion.formerStatus;
    return look;
}

void CardStageView::hover(const QString &path)
{
    if (path == m_hovered)
        return;
    // The row the pointer left settles back on its own while the one now under it rises.
    m_hovered = path;
    m_lifts.hover(path.isEmpty() ? std::nullopt : std::optional(path));
    m_list->viewport()->update();
}

QString CardStageView::helpAt(const QPoint &point) const
{
    if (actionsButtonRect().contains(point))
        return QStringLiteral("Card actions");
    const int row = m_rows->actionsRow();
    if (row >= 0 && m_delegate->statusRect(m_list->visualRect(m_rows->index(row)), row).contains(point))
        return FormatStatusLine::help(m_rows->formatStatus());
    // A name shortened for the row's width is given whole, as typed, before the row's own help.
    const QModelIndex index = m_list->indexAt(point);
    if (!index.isValid())
        return {};
    const CardStage::Row &card = m_rows->row(index.row());
    if (m_delegate->shownName(m_list->visualRect(index), index.row()) == card.card.name)
        return {};
    return plainToolTip(card.help.isEmpty() ? card.card.name : card.card.name + u'\n' + card.help);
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
    CardActions::fill(*menu, m_model, CardRef::of(m_rows->row(index.row()).card));
    return menu;
}

QMenu *CardStageView::openActionsMenu()
{
    const QRect button = actionsButtonRect();
    if (button.isEmpty() || !m_list->isEnabled())
        return nullptr;
    QMenu *menu = menuAt(button.center());
    if (!menu)
        return nullptr;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // No item is highlighted, as in the menu the pointer opens: the items eject the card or lead to erasing it or
    // its history, and one more Return must not choose the first of them. The arrows reach them.
    menu->popup(m_list->viewport()->mapToGlobal(button.bottomLeft()));
    return menu;
}

void CardStageView::moveCurrent(int step)
{
    const int count = m_rows->rowCount();
    if (count == 0)
        return;
    const int from = m_list->currentIndex().isValid() ? m_list->currentIndex().row() : (step > 0 ? -1 : count);
    const int to = std::clamp(from + step, 0, count - 1);
    m_list->setCurrentIndex(m_rows->index(to));
    m_list->scrollTo(m_rows->index(to));
    const CardStage::Row row = m_rows->row(to);
    const QScopedValueRollback selecting(m_userSelects, true);
    if (!row.isSelected)
        m_model.select(row.card);
}

bool CardStageView::handleKey(QKeyEvent *event)
{
    if (!m_list->isEnabled())
        return false;
    const bool menuKey = event->key() == Qt::Key_Menu
                         || (event->key() == Qt::Key_F10 && event->modifiers() & Qt::ShiftModifier);
    const QModelIndex current = m_list->currentIndex();
    switch (event->key()) {
    case Qt::Key_Up:
        moveCurrent(-1);
        return true;
    case Qt::Key_Down:
        moveCurrent(1);
        return true;
    case Qt::Key_Home:
        moveCurrent(-m_rows->rowCount());
        return true;
    case Qt::Key_End:
        moveCurrent(m_rows->rowCount());
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        if (!current.isValid())
            return false;
        const CardStage::Row row = m_rows->row(current.row());
        const QScopedValueRollback selecting(m_userSelects, true);
        if (row.carriesActions())
            openActionsMenu();
        else
            m_model.select(row.card);
        return true;
    }
    case Qt::Key_Space: {
        // As a list's Space: it selects the card under the focus, and on the selected card does nothing (selecting
        // it again would scan it again).
        if (!current.isValid())
            return false;
        const QScopedValueRollback selecting(m_userSelects, true);
        if (const CardStage::Row row = m_rows->row(current.row()); !row.isSelected)
            m_model.select(row.card);
        return true;
    }
    default:
        if (menuKey) {
            openActionsMenu();
            return true;
        }
        return false;
    }
}

QString CardStageView::pathAt(const QPoint &point) const
{
    const QModelIndex index = m_list->indexAt(point);
    return index.isValid() ? m_rows->row(index.row()).card.url : QString();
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
    const QScopedValueRollback selecting(m_userSelects, true);
    m_model.select(row.card);
}

bool CardStageView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list) {
        switch (event->type()) {
        case QEvent::ShortcutOverride: {
            // Return belongs to the card under the focus, not to the window's Offload.
            auto *key = static_cast<QKeyEvent *>(event);
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && m_list->currentIndex().isValid()
                && m_list->isEnabled()) {
                key->accept();
                return true;
            }
            return false;
        }
        case QEvent::KeyPress:
            return handleKey(static_cast<QKeyEvent *>(event));
        case QEvent::ContextMenu:
            // The menu key reaches the list itself rather than its viewport.
            if (static_cast<QContextMenuEvent *>(event)->reason() == QContextMenuEvent::Keyboard) {
                openActionsMenu();
                return true;
            }
            return false;
        case QEvent::FocusIn:
            if (!m_list->currentIndex().isValid() && m_rows->rowCount() > 0)
                m_list->setCurrentIndex(m_rows->index(std::max(0, m_rows->actionsRow())));
            return false;
        default:
            return false;
        }
    }
    if (watched == m_list->viewport()) {
        switch (event->type()) {
        case QEvent::MouseMove: {
            hover(m_list->isEnabled() ? pathAt(static_cast<QMouseEvent *>(event)->position().toPoint()) : QString());
            return false;
        }
        case QEvent::Leave:
            hover(QString());
            return false;
        case QEvent::MouseButtonPress: {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() == Qt::LeftButton)
                m_press = Press{pathAt(mouse->position().toPoint()), m_unpromptedPlaces};
            return false;
        }
        case QEvent::MouseButtonRelease: {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() != Qt::LeftButton)
                return false;
            // A card that came, left or took the selection between the press and its release moved what lies under
            // the pointer: the click would land on a row, or on the actions of a card, the user never pressed.
            const std::optional<Press> press = std::exchange(m_press, std::nullopt);
            const QPoint point = mouse->position().toPoint();
            if (press && press->places == m_unpromptedPlaces && press->path == pathAt(point))
                clickAt(point);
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
            // The actions button, the badge and a shortened name explain themselves; rows give their own tooltip
            // through the model.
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
