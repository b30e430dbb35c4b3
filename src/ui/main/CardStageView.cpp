#include "ui/main/CardStageView.h"

#include "app/MainWindowModel.h"
#include "ui/main/CardActions.h"
#include "ui/main/models/CardListModel.h"
#include "ui/main/CardRowDelegate.h"
#include "ui/main/models/CardStage.h"
#include "ui/main/FormatStatusLine.h"
#include "ui/main/InsertCardPrompt.h"
#include "ui/theme/PlainToolTip.h"
#include "ui/theme/StagePanel.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <map>
#include <utility>

CardStageView::CardStageView(MainWindowModel &model, QWidget *parent)
    : QWidget(parent), m_model(model),
      m_panel(new StagePanel(1, QStringLiteral("Card"), StageState::active, this)), m_stack(new QStackedWidget),
      m_prompt(new InsertCardPrompt), m_list(new CardListView), m_rows(new CardListModel(this)),
      m_delegate(new CardRowDelegate(
          *m_rows, [this]() -> const ResolvedTheme & { return m_theme.theme(); },
          [this]() -> qreal { return m_spinner.turn(); },
          [this](const QString &path) { return look(path); }, this)),
      m_theme(this, [this] { m_list->viewport()->update(); }),
      m_keys(
          *m_list, *m_rows, [this](const CardVolume &card) { choose(card); }, [this] { openActionsMenu(); }),
      m_press(m_theme, *m_list, *m_rows, [this] { m_list->viewport()->update(); }),
      m_rowMotions(
          m_theme, [this] { m_list->viewport()->update(); },
          [this](const QString &path) {
              m_list->doItemsLayout();
              m_list->holdAnchors();
              if (m_model.selectedCardID() == path && mayBringSelectionIntoView())
                  keepSelectionInView();
          }),
      m_badgeGlow(m_theme, [this] { m_list->viewport()->update(); }),
      m_lifts(m_theme, [this] { m_list->viewport()->update(); }),
      m_spinner(m_theme, [this] { m_list->viewport()->update(); })
{
    setObjectName(QStringLiteral("cardStage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_panel);

    m_list->setObjectName(QStringLiteral("cardList"));
    m_list->setRows(m_rows);
    m_list->setItemDelegate(m_delegate);
    m_list->setFrameShape(QFrame::NoFrame);
    // The list draws the selection itself, from the model's rows; its selection model only tells screen readers which
    // card is selected. No click or key of the list's own changes it.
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
    // The list scrolls only where this view says: a new current row (the selected card, set again after the rows
    // were) is no reason to move the rows under the pointer.
    m_list->setAutoScroll(false);
    m_list->setContextMenuPolicy(Qt::DefaultContextMenu);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setAutoFillBackground(false);
    m_list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    m_list->viewport()->installEventFilter(this);
    m_list->installEventFilter(this);
    connect(m_list->verticalScrollBar(), &QAbstractSlider::actionTriggered, m_list, &CardListView::forgetAnchors);

    m_stack->addWidget(m_prompt);
    m_stack->addWidget(m_list);
    m_panel->setContent(m_stack);

    for (auto signal : {&MainWindowModel::cardsChanged, &MainWindowModel::unseenChanged,
                        &MainWindowModel::capacitiesChanged, &MainWindowModel::selectionChanged,
                        &MainWindowModel::scanningChanged, &MainWindowModel::sessionChanged,
                        &MainWindowModel::formatChanged, &MainWindowModel::busyChanged,
                        &MainWindowModel::refusalsChanged, &MainWindowModel::ejectChanged,
                        &MainWindowModel::canFormatChanged})
        connect(&m_model, signal, this, &CardStageView::refresh);
    connect(&m_model, &MainWindowModel::cardMoved, this, &CardStageView::follow);
    refresh();
}

CardStageView::~CardStageView() = default;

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

    const QList<CardStage::Row> rows = CardStage::rows(m_model);
    const auto carrier = std::find_if(rows.cbegin(), rows.cend(), [](const CardStage::Row &row) {
        return row.carriesActions();
    });
    const std::optional<CardStage::FormatStatus> eject =
        carrier == rows.cend() ? std::nullopt : CardStage::ejectStatus(*carrier);
    const CardStage::FormatStatus status = eject.value_or(CardStage::offered(
        CardStage::rowStatus(m_model.formatState(), m_model.formatReadiness(), m_model.isBusy()),
        m_model.canFormatSelectedCard()));
    const auto badgeOwner = [this]() -> std::optional<QString> {
        const int row = m_rows->actionsRow();
        if (row < 0 || m_rows->formatStatus().kind != CardStage::FormatStatus::ready)
            return std::nullopt;
        return m_rows->row(row).card.url;
    };
    const std::optional<QString> badgeBefore = badgeOwner();
    noteSelectionInView();
    m_list->noteAnchors();
    const QList<CardStage::Row> rowsBefore = m_rows->rows();
    std::map<QString, CardRowMotions::Before> before;
    for (int row = 0; row < m_rows->rowCount(); ++row) {
        const CardStage::Row &shown = m_rows->row(row);
        before[shown.card.url] = {m_list->visualRect(m_rows->index(row)).height(),
                                  shown.carriesActions() ? std::optional(m_rows->formatStatus()) : std::nullopt};
    }
    m_rows->setRows(rows, status);
    m_press.rowsSet(rowsBefore, m_rows->rows());
    for (const QString &gone : m_rowMotions.follow(m_rows->rows(), before))
        m_lifts.forget(gone);
    // The keyboard's place follows the selected card (a reset of the rows forgets it), and so does the selection
    // a screen reader hears.
    QItemSelection heard;
    for (int row = 0; row < m_rows->rowCount(); ++row) {
        if (!m_rows->row(row).isSelected)
            continue;
        heard.select(m_rows->index(row), m_rows->index(row));
        if (m_list->currentIndex().row() != row)
            m_list->setCurrentIndex(m_rows->index(row));
    }
    if (m_list->selectionModel()->selection() != heard)
        m_list->selectionModel()->select(heard, QItemSelectionModel::ClearAndSelect);
    // A badge that has just appeared, or appeared on another card, plays its entrance.
    if (const std::optional<QString> badgeNow = badgeOwner(); badgeNow && badgeNow != badgeBefore)
        m_badgeGlow.appear();
    followBusy();

    m_spinner.setTurning(status.kind == CardStage::FormatStatus::formatting && m_rows->actionsRow() >= 0);
    m_list->doItemsLayout();
    m_list->viewport()->update();
    // Rows that came or went, above all a reset of the rows, leave the rows the user sees where they were.
    m_list->holdAnchors();
    // A card that has just taken the selection, or whose row grew or shrank with what it shows (its status line
    // once it is scanned), is kept wholly in view, unless that would move the row under the pointer.
    const std::optional<QString> selection = m_model.selectedCardID();
    // A selection the user did not make is not theirs, even on a card they once chose.
    if (selection != m_selectionShown && !m_choosing)
        m_chosen.clear();
    bool resized = false;
    for (int row = 0; row < m_rows->rowCount(); ++row) {
        const auto was = before.find(m_rows->row(row).card.url);
        if (m_rows->row(row).isSelected && was != before.end())
            resized = was->second.height != m_list->visualRect(m_rows->index(row)).height();
    }
    if ((selection != std::exchange(m_selectionShown, selection) || resized) && mayBringSelectionIntoView())
        keepSelectionInView();
}

void CardStageView::follow(const CardVolume &from, const CardVolume &to)
{
    // Told before the rows are set again: they then find the row they had, not one gone and another come, so it
    // neither grows in nor glows as an arrival, leaves no space held where it was, and keeps the selection's look, the
    // current row and the pointer's click.
    m_rowMotions.move(from.url, to.url);
    m_lifts.move(from.url, to.url);
    m_list->cardMoved(from, to);
    m_press.cardMoved(from.url, to.url);
    m_rows->moveCard(from, to);
    if (m_selectionShown == from.url)
        m_selectionShown = to.url;
    if (m_chosen == from.url)
        m_chosen = to.url;
    if (m_hovered == from.url)
        m_hovered = to.url;
}

void CardStageView::noteSelectionInView()
{
    // A pulled card listed first while it stays selected says nothing of where the user looks.
    for (int row = 0; row < m_rows->rowCount(); ++row)
        if (m_rows->row(row).isSelected && !m_rows->row(row).isRemoved)
            m_selectionInView = m_list->visualRect(m_rows->index(row)).intersects(m_list->viewport()->rect());
}

bool CardStageView::mayBringSelectionIntoView() const
{
    if (!m_list->pointer())
        return true;
    // A card the user chose that was pulled since is listed first until another is selected: no reason to follow it.
    for (int row = 0; row < m_rows->rowCount(); ++row)
        if (m_rows->row(row).isSelected && m_rows->row(row).isRemoved)
            return false;
    if (!m_chosen.isEmpty() && m_model.selectedCardID() == m_chosen)
        return true;
    // The card the pointer rested on is gone: no row under it is one the user went to, and the selection stays in
    // view unless the user had scrolled away from it. A click is kept from whatever slides under the pointer.
    return m_selectionInView && m_press.restingCardLeft();
}

void CardStageView::choose(const CardVolume &card)
{
    const auto selecting = m_press.userSelecting();
    const QScopedValueRollback<bool> choosing(m_choosing, true);
    m_chosen = card.url;
    m_model.select(card);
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
    if (!m_list->isEnabled() || !m_rowMotions.contains(m_hovered))
        hover(QString());
}

CardRowDelegate::Look CardStageView::look(const QString &path) const
{
    std::optional<CardRowDelegate::Look> look = m_rowMotions.look(path);
    if (!look) {
        CardRowDelegate::Look still;
        still.actionsEnabled = m_press.mayAct();
        return still;
    }
    look->badgeGlow = m_badgeGlow.value();
    look->sealScale = m_badgeGlow.sealScale();
    look->hover = m_lifts.amount(path);
    look->lift = m_lifts.scale(path);
    look->actionsEnabled = m_press.mayAct();
    return *look;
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
    if (button.isEmpty() || !m_list->isEnabled() || !m_press.mayAct())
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

void CardStageView::clickAt(const QPoint &point)
{
    if (!m_list->isEnabled())
        return;
    const QModelIndex index = m_list->indexAt(point);
    if (!index.isValid())
        return;
    const CardStage::Row row = m_rows->row(index.row());
    m_list->pointerAt(point);
    if (row.carriesActions() && actionsButtonRect().contains(point)) {
        QMenu *menu = menuAt(point);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(m_list->viewport()->mapToGlobal(actionsButtonRect().bottomLeft()));
        return;
    }
    choose(row.card);
}

void CardStageView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The window was resized (made smaller after it was maximised, above all): once the rows are laid out for the new
    // size, the selected card is in view again.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_list->doItemsLayout();
            if (mayBringSelectionIntoView())
                keepSelectionInView();
        },
        Qt::QueuedConnection);
}

bool CardStageView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list) {
        switch (event->type()) {
        case QEvent::ShortcutOverride:
            if (m_keys.overridesShortcut(static_cast<QKeyEvent *>(event))) {
                event->accept();
                return true;
            }
            return false;
        case QEvent::KeyPress:
            return m_keys.press(static_cast<QKeyEvent *>(event));
        case QEvent::ContextMenu:
            // The menu key reaches the list itself rather than its viewport.
            if (static_cast<QContextMenuEvent *>(event)->reason() == QContextMenuEvent::Keyboard) {
                openActionsMenu();
                return true;
            }
            return false;
        case QEvent::Leave:
            m_list->pointerLeftList();
            return false;
        case QEvent::FocusIn:
            m_keys.focused();
            return false;
        default:
            return false;
        }
    }
    if (watched == m_list->viewport()) {
        switch (event->type()) {
        case QEvent::MouseMove: {
            const QPoint point = static_cast<QMouseEvent *>(event)->position().toPoint();
            m_press.pointerTo(point);
            hover(m_list->isEnabled() ? m_press.pathAt(point) : QString());
            return false;
        }
        case QEvent::Leave:
            m_press.pointerLeftRows();
            hover(QString());
            return false;
        case QEvent::Wheel:
            // The user scrolls: what was held in place is theirs to move.
            m_list->forgetAnchors();
            return false;
        case QEvent::MouseButtonPress: {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() == Qt::LeftButton)
                m_press.press(mouse->position().toPoint());
            else
                m_press.pointerTo(mouse->position().toPoint());
            return false;
        }
        case QEvent::MouseButtonRelease: {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() != Qt::LeftButton)
                return false;
            const QPoint point = mouse->position().toPoint();
            const CardRowPress::Click click = m_press.release(point);
            if (click == CardRowPress::Click::acts
                || (click == CardRowPress::Click::selects && !actionsButtonRect().contains(point)))
                clickAt(point);
            return false;
        }
        case QEvent::ContextMenu: {
            const auto *context = static_cast<QContextMenuEvent *>(event);
            if (QMenu *menu = m_list->isEnabled() && m_press.mayAct() ? menuAt(context->pos()) : nullptr) {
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
