/*
 * Shows the media list and turns mouse, keyboard and accessibility requests into calls on
 * MediaSelection, which holds the selection in place of Qt's own. Changes come back as signals: a
 * model reset or changed marks make followRows() hand the rows on screen to the row motion, and
 * followSpinner() decides whether the spinner turns. Showing, hiding and scrolling lead to the
 * same functions, because both depend on what is visible. followCurrent() scrolls to the file
 * being copied.
 */
#include "ui/main/ClipsListView.h"

#include "app/media/MediaStageModel.h"
#include "app/media/MediaStageTexts.h"
#include "ui/main/models/ClipsListModel.h"
#include "ui/main/ClipsRowDelegate.h"
#include "ui/main/MediaListInput.h"
#include "ui/main/PaintedItemsAccessible.h"
#include "ui/theme/SmoothScroll.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>

namespace {

// One row, whose actions are its context menu's choices.
class RowItem : public PaintedItemsAccessible::Item
{
public:
    using Item::Item;

    // Answers requests for the name alone; a row that has gone gives an empty text.
    QString text(QAccessible::Text kind) const override
    {
        if (kind != QAccessible::Name || !isValid())
            return {};
        return modelIndex().data(Qt::AccessibleTextRole).toString();
    }

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect local = list()->visualRect(modelIndex());
        return QRect(list()->viewport()->mapToGlobal(local.topLeft()), local.size());
    }

    // An item whose row has gone still reports itself selectable but nothing more, since the id
    // and rectangle below need a valid row.
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.selectable = true;
        if (!isValid())
            return state;
        const ClipSelection &selection = list()->selection().selection();
        state.selected = selection.selected.contains(id());
        state.focused = list()->hasFocus() && selection.focus == id();
        state.offscreen = !list()->viewport()->rect().intersects(list()->visualRect(modelIndex()));
        return state;
    }

    QStringList actionNames() const override
    {
        return isValid() ? MediaListInput::actionNames(list()->selection(), id()) : QStringList();
    }

    void doAction(const QString &name) override
    {
        if (isValid())
            MediaListInput::doAction(list()->selection(), id(), name);
    }

private:
    ClipsListView *list() const { return owner<ClipsListView>(); }
    // Built anew at each call from the row number, so no model index is kept across a reset.
    QModelIndex modelIndex() const { return list()->listModel()->index(index()); }
    QString id() const { return modelIndex().data(Qt::UserRole).toString(); }
};

// What assistive technologies see of the media list: a list whose items are its rows, each announced with the row's
// sentence and offering the row's context-menu choices as actions, so that a screen reader can "Include Anyway" a
// skipped short clip (or preview a file, re-offload it…) without the pointer. The rows are painted by a delegate, so
// the items are made here, on demand, and dropped when the rows change.
class ClipsListAccessible : public PaintedItemsAccessible
{
public:
    explicit ClipsListAccessible(ClipsListView *list) : PaintedItemsAccessible(list) {}

private:
    int itemCount() const override { return list()->listModel()->rowCount(); }
    QAccessibleInterface *makeItem(int index) const override { return new RowItem(list(), index); }
    int itemAt(const QPoint &global) const override
    {
        const QModelIndex index = list()->indexAt(list()->viewport()->mapFromGlobal(global));
        return index.isValid() ? index.row() : -1;
    }
    ClipsListView *list() const { return static_cast<ClipsListView *>(widget()); }
};

} // namespace

ClipsListView::ClipsListView(MediaStageModel &stage, MediaSelection &selection, const MediaListMarks &marks,
                             QWidget *parent)
    : QListView(parent),
      m_stage(stage),
      m_selection(selection),
      m_theme(this, [this] { followSpinner(); }),
      m_model(new ClipsListModel(stage, selection, marks, this)),
      m_rowDelegate(new ClipsRowDelegate(m_theme, this)),
      m_rowMotion(m_theme, [this] { viewport()->update(); }),
      m_spinner(m_theme, [this] { viewport()->update(); })
{
    PaintedItemsAccessible::installFactoryFor<ClipsListView, ClipsListAccessible>();
    setObjectName(QStringLiteral("mediaList"));
    setModel(m_model);
    // Qt's selection is switched off so that it can't compete with MediaSelection, which clicks
    // and keys go to instead.
    setSelectionMode(NoSelection);
    setEditTriggers(NoEditTriggers);
    // shownRows() relies on this: it takes the first row's height for that of the whole list.
    setUniformItemSizes(true);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(NoFrame);
    // The scroll bar then counts pixels, which shownRows() and followCurrent() both assume in
    // their sums.
    setVerticalScrollMode(ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAccessibleName(QStringLiteral("Files"));
    setAccessibleDescription(QStringLiteral("Press Space to preview the selected file with Preview"));
    viewport()->setAutoFillBackground(false);
    setItemDelegate(m_rowDelegate);
    m_rowDelegate->setMotion(&m_rowMotion);
    m_rowDelegate->setSpinner(&m_spinner);
    m_scroll = new SmoothScroll(verticalScrollBar(), m_theme);
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        // Accessible items stand for row numbers, which may mean other files after a reset. The
        // cast also covers the case where there is no interface, or one of another kind.
        if (auto *accessible = dynamic_cast<ClipsListAccessible *>(QAccessible::queryAccessibleInterface(this)))
            accessible->forgetItems();
        // Other rows: what they show now is where they start.
        m_rowMotion.clear();
        followRows();
    });

    connect(&selection, &MediaSelection::listFocusRequested, this, [this] {
        // In grid mode the request is left alone, so this view doesn't take the keyboard.
        if (!m_stage.isGrid())
            setFocus(Qt::MouseFocusReason);
    });
    connect(&stage, &MediaStageModel::currentFileChanged, this,
            [this](const QString &itemID) { followCurrent(itemID, isVisible()); });
    connect(&marks, &MediaListMarks::marksChanged, this, &ClipsListView::followSpinner);
    connect(&marks, &MediaListMarks::marksChanged, this, &ClipsListView::followRows);
}

// Passes the state of the visible planned rows to the row motion. It has to run whenever that set
// or its marks may have changed: after a reset, on changed marks, on showing and on scrolling.
// Where no to-copy list is on screen, the motion is cleared instead.
void ClipsListView::followRows()
{
    if (!isVisible() || m_stage.isGrid() || m_stage.shownScope() != ListScope::toCopy) {
        m_rowMotion.clear();
        return;
    }
    // Only the rows on screen are looked at, however long the list.
    const auto [first, last] = shownRows();
    QList<RowCopyMotion::Row> rows;
    for (int row = first; row <= last; ++row) {
        const QVariant planned = m_model->index(row).data(ClipsListModel::PlannedRowRole);
        if (!planned.isValid())
            continue;
        const auto info = planned.value<MediaStageTexts::PlannedRow>();
        rows.append({m_model->item(row).id, info.isActive, info.isVerified});
    }
    m_rowMotion.follow(rows);
}

// A row that isn't listed, or that carries no planned data, gets a look of zeros.
RowCopyMotion::Look ClipsListView::rowLook(const QString &id) const
{
    const int row = m_model->rowOf(id);
    const QVariant planned = row < 0 ? QVariant() : m_model->index(row).data(ClipsListModel::PlannedRowRole);
    if (!planned.isValid())
        return {0, 0};
    const auto info = planned.value<MediaStageTexts::PlannedRow>();
    return m_rowMotion.look(id, info.isActive, info.isVerified);
}

// The spinner turns while the to-copy list is visible, a file is being copied and motion isn't
// reduced. The viewport is repainted here when the answer changes, so that a start or stop shows
// at once.
void ClipsListView::followSpinner()
{
    const bool copying = isVisible() && !m_stage.isGrid() && m_stage.shownScope() == ListScope::toCopy
                         && !m_stage.currentItemID().isEmpty();
    const bool turn = copying && !m_theme.reduceMotion();
    const bool turned = m_spinner.isTurning();
    m_spinner.setTurning(turn);
    if (turn != turned)
        viewport()->update();
}

QRect ClipsListView::itemRect(const QString &id) const
{
    const int row = m_model->rowOf(id);
    return row < 0 ? QRect() : visualRect(m_model->index(row));
}

std::pair<int, int> ClipsListView::shownRows() const
{
    // Every row is as tall as the first (uniform sizes), so the rows on screen follow from the scroll position alone,
    // also before the view has laid its items out.
    const int count = m_model->rowCount();
    // A range that ends before it starts makes the loop in followRows() run zero times. An empty
    // list gives the same through the sum below.
    if (viewport()->height() <= 0)
        return {0, -1};
    const int height = count > 0 ? std::max(1, sizeHintForRow(0)) : 1;
    const int top = verticalScrollBar()->value();
    // With rows 30 high, a scroll value of 95 and a viewport of 200, the first row is 95 / 30 = 3
    // and the last is 295 / 30 = 9, partly shown rows included. A list of 5 rows stops at row 4.
    return {top / height, std::min(count, (top + viewport()->height()) / height + 1) - 1};
}

// Expects a left press, with count 2 for the second press of a double click. A press beside the
// rows changes nothing.
void ClipsListView::clickAt(QMouseEvent *event, int count)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid())
        return;
    const QString id = index.data(Qt::UserRole).toString();
    // Include answers to a single press and leaves the selection as it is. The second press of a
    // double click has count 2, so it doesn't include again but goes on to the selection.
    if (count == 1 && m_stage.shownScope() == ListScope::skipped
        && ClipsRowDelegate::includeButtonRect(visualRect(index)).contains(event->position().toPoint())) {
        m_selection.include(m_model->item(index.row()).clip);
        return;
    }
    m_selection.click(id, MediaListInput::modifierOf(event->modifiers()), count);
}

// The base class isn't called, so QListView starts no selection or drag of its own; the event is
// accepted whatever the button.
void ClipsListView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        clickAt(event, 1);
    event->accept();
}

void ClipsListView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        clickAt(event, 2);
    event->accept();
}

void ClipsListView::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
}

void ClipsListView::mouseMoveEvent(QMouseEvent *event)
{
    // No rubber band or drag: the selection is the stage's.
    event->accept();
}

// The selection's focus may name an item that this list doesn't show, so it is checked against the
// model. Callers can rely on the returned id having a row.
std::optional<QString> ClipsListView::focusedID() const
{
    const std::optional<QString> focus = m_selection.selection().focus;
    if (!focus || m_model->rowOf(*focus) < 0)
        return std::nullopt;
    return focus;
}

// Returns false when there is nothing to include, which tells keyPressEvent() to pass the key on.
bool ClipsListView::includeFocused()
{
    const std::optional<QString> id = focusedID();
    if (!id || m_stage.isGrid() || m_stage.shownScope() != ListScope::skipped)
        return false;
    m_selection.include(m_model->item(m_model->rowOf(*id)).clip);
    return true;
}

void ClipsListView::showFocusedMenu()
{
    // From the keyboard the menu belongs to the focused item and opens over it.
    if (const std::optional<QString> id = focusedID())
        MediaListInput::showMenu(m_selection, *id, viewport()->mapToGlobal(itemRect(*id).center()), this);
}

bool ClipsListView::event(QEvent *event)
{
    // Return on a skipped clip includes it; elsewhere it stays the window's (Offload).
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !m_stage.isGrid()
            && m_stage.shownScope() == ListScope::skipped && focusedID()) {
            // An accepted override makes Qt deliver the key as an ordinary press instead of a
            // shortcut. keyPressEvent() then calls includeFocused(), whose conditions are the same
            // as these and must stay so.
            key->accept();
            return true;
        }
    }
    return QListView::event(event);
}

void ClipsListView::contextMenuEvent(QContextMenuEvent *event)
{
    // A menu asked for by key concerns the focused item, whatever row the event's position falls
    // on.
    if (event->reason() == QContextMenuEvent::Keyboard) {
        showFocusedMenu();
        return;
    }
    const QModelIndex index = indexAt(event->pos());
    if (!index.isValid())
        return;
    MediaListInput::showMenu(m_selection, index.data(Qt::UserRole).toString(), event->globalPos(), this);
}

// Keys not used here go to QListView and return early. Those handled fall out of the switch to be
// accepted, and the focused item is scrolled into view.
void ClipsListView::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!includeFocused()) {
            QListView::keyPressEvent(event);
            return;
        }
        break;
    case Qt::Key_Menu:
        showFocusedMenu();
        break;
    case Qt::Key_F10:
        // Shift+F10 is the usual second key for a context menu; F10 without Shift stays with the
        // base class.
        if (event->modifiers() & Qt::ShiftModifier) {
            showFocusedMenu();
            break;
        }
        QListView::keyPressEvent(event);
        return;
    default:
        if (!MediaListInput::navigate(m_selection, event->key(), 1)) {
            QListView::keyPressEvent(event);
            return;
        }
    }
    event->accept();
    // Read after the switch, because navigation may have moved the focus.
    if (m_selection.selection().focus)
        scrollTo(m_model->index(m_model->rowOf(*m_selection.selection().focus)));
}

void ClipsListView::focusInEvent(QFocusEvent *event)
{
    QListView::focusInEvent(event);
    m_selection.setListFocused(true);
}

void ClipsListView::focusOutEvent(QFocusEvent *event)
{
    QListView::focusOutEvent(event);
    m_selection.setListFocused(false);
}

// Brings the row of the file being copied to the middle of the viewport; an item that isn't listed
// leaves the scroll position alone.
void ClipsListView::followCurrent(const QString &itemID, bool animated)
{
    if (m_stage.shownScope() != ListScope::toCopy)
        return;
    const int row = m_model->rowOf(itemID);
    if (row < 0)
        return;
    // Qt puts off laying out items after a change, and visualRect() would be out of date without
    // this.
    executeDelayedItemsLayout();
    // The rectangle is relative to the viewport, so the scroll value is added to get a position in
    // the list. At value 100, with a row 30 high starting at 340 in a viewport of 400, the target
    // is 100 + 354 - 200 = 254, and the last argument is 370 / 2 - 1 = 184.
    const QRect rect = visualRect(m_model->index(row));
    // Files that finish faster than the glide move its target on; the row being copied stays wholly in view.
    m_scroll->scrollTo(verticalScrollBar()->value() + rect.center().y() - viewport()->height() / 2, animated,
                       std::max(0, (viewport()->height() - rect.height()) / 2 - 1));
}

void ClipsListView::showEvent(QShowEvent *event)
{
    QListView::showEvent(event);
    // A list opened in the middle of an offload starts at the file being copied.
    if (const QString current = m_stage.currentItemID(); !current.isEmpty())
        followCurrent(current, false);
    // Comes after the jump, so that the motion starts from the rows now on screen.
    followRows();
    followSpinner();
}

// Dropping the motion lets the rows start from their present state when the list is shown again.
// With the view hidden, followSpinner() finds it not visible and stops the spinner.
void ClipsListView::hideEvent(QHideEvent *event)
{
    QListView::hideEvent(event);
    m_rowMotion.clear();
    followSpinner();
}

// Scrolling brings other rows on screen, and the motion is given the new set once the base class
// has moved the contents.
void ClipsListView::scrollContentsBy(int dx, int dy)
{
    QListView::scrollContentsBy(dx, dy);
    followRows();
}
