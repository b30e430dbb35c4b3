#include "ui/main/ClipsListView.h"

#include "app/MediaStageModel.h"
#include "engine/OffloadSession.h"
#include "scanning/FileName.h"
#include "ui/main/ClipsGridDelegate.h"
#include "ui/main/ClipsListModel.h"
#include "ui/main/ClipsRowDelegate.h"
#include "ui/main/MediaSymbol.h"
#include "ui/theme/SystemColors.h"
#include "ui/theme/TextStyles.h"
#include "ui/theme/ThemeEnvironment.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

namespace {

constexpr int spinMsecs = 1000;

ClipSelection::Modifier modifierOf(Qt::KeyboardModifiers modifiers)
{
    if (modifiers & Qt::ControlModifier)
        return ClipSelection::Modifier::command;
    if (modifiers & Qt::ShiftModifier)
        return ClipSelection::Modifier::shift;
    return ClipSelection::Modifier::none;
}

} // namespace

ClipsListView::ClipsListView(MediaStageModel &stage, QWidget *parent)
    : QListView(parent),
      m_stage(stage),
      m_theme(this),
      m_model(new ClipsListModel(stage, this)),
      m_rowDelegate(new ClipsRowDelegate(stage, m_theme, this)),
      m_gridDelegate(new ClipsGridDelegate(stage, m_theme, this))
{
    setObjectName(QStringLiteral("mediaList"));
    setModel(m_model);
    setSelectionMode(NoSelection);
    setEditTriggers(NoEditTriggers);
    setUniformItemSizes(true);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(NoFrame);
    setVerticalScrollMode(ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAccessibleName(QStringLiteral("Files"));
    setAccessibleDescription(QStringLiteral("Press Space to preview the selected file with Preview"));
    viewport()->setAutoFillBackground(false);
    applyLayout();

    connect(&stage, &MediaStageModel::itemsChanged, this, &ClipsListView::applyLayout);
    connect(&stage, &MediaStageModel::rowsChanged, viewport(), qOverload<>(&QWidget::update));
    connect(&stage, &MediaStageModel::selectionChanged, viewport(), qOverload<>(&QWidget::update));
    connect(&stage, &MediaStageModel::noPreviewChanged, viewport(), qOverload<>(&QWidget::update));
    connect(&stage, &MediaStageModel::listFocusRequested, this, [this] { setFocus(Qt::MouseFocusReason); });
    connect(&stage, &MediaStageModel::currentFileChanged, this, &ClipsListView::followCurrent);
    m_spinTimer.setInterval(33);
    connect(&m_spinTimer, &QTimer::timeout, this, [this] {
        followSpinner();
        if (!m_spinTimer.isActive())
            return;
        m_rowDelegate->setSpin(qreal(m_spinClock.elapsed() % spinMsecs) / spinMsecs);
        viewport()->update();
    });
    connect(&stage, &MediaStageModel::rowsChanged, this, &ClipsListView::followSpinner);
}

void ClipsListView::followSpinner()
{
    const bool copying = !isGrid() && m_stage.shownScope() == ListScope::toCopy && !m_stage.currentItemID().isEmpty();
    const bool turn = copying && !m_theme.reduceMotion();
    if (turn && !m_spinTimer.isActive()) {
        m_spinClock.start();
        m_spinTimer.start();
    } else if (!turn && m_spinTimer.isActive()) {
        m_spinTimer.stop();
        m_rowDelegate->setSpin(0);
        viewport()->update();
    }
}

void ClipsListView::applyLayout()
{
    const bool grid = m_stage.isGrid();
    if (grid != isGrid()) {
        setViewMode(grid ? IconMode : ListMode);
        setItemDelegate(grid ? static_cast<QAbstractItemDelegate *>(m_gridDelegate) : m_rowDelegate);
        setMovement(Static);
        setResizeMode(Adjust);
        setWrapping(grid);
        setFlow(grid ? LeftToRight : TopToBottom);
        setSpacing(0);
        // Qt lays a wrapping grid out narrower by a scroll bar's width while the bar may come and go; with the bar
        // always there, the laid-out width is the viewport's, and the painted columns are the ones counted.
        setVerticalScrollBarPolicy(grid ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
    } else if (!itemDelegate() || itemDelegate() == QAbstractItemView::itemDelegate()) {
        setItemDelegate(grid ? static_cast<QAbstractItemDelegate *>(m_gridDelegate) : m_rowDelegate);
    }
    if (grid)
        updateGridSize();
    else
        setGridSize({});
}

int ClipsListView::columns() const
{
    return isGrid() ? MediaStageTexts::gridColumns(viewport()->width()) : 1;
}

void ClipsListView::updateGridSize()
{
    const int n = columns();
    // Exactly n cells per row; a tile wider than its cell allows is drawn at its widest, centred in the cell.
    const int cell = std::max(1, (viewport()->width() - 1) / n);
    setGridSize({cell, ClipsGridDelegate::tileHeight + ClipsGridDelegate::gap});
}

void ClipsListView::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    if (isGrid())
        updateGridSize();
}

QRect ClipsListView::itemRect(const QString &id) const
{
    const int row = m_model->rowOf(id);
    return row < 0 ? QRect() : visualRect(m_model->index(row));
}

void ClipsListView::clickAt(QMouseEvent *event, int count)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid())
        return;
    const QString id = index.data(Qt::UserRole).toString();
    if (count == 1 && !isGrid() && m_stage.shownScope() == ListScope::skipped
        && ClipsRowDelegate::includeButtonRect(visualRect(index)).contains(event->position().toPoint())) {
        m_stage.include(m_stage.items().at(index.row()).clip);
        return;
    }
    m_stage.click(id, modifierOf(event->modifiers()), count);
}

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

std::optional<QString> ClipsListView::focusedID() const
{
    const std::optional<QString> focus = m_stage.selection().focus;
    if (!focus || m_model->rowOf(*focus) < 0)
        return std::nullopt;
    return focus;
}

bool ClipsListView::includeFocused()
{
    const std::optional<QString> id = focusedID();
    if (!id || isGrid() || m_stage.shownScope() != ListScope::skipped)
        return false;
    m_stage.include(m_stage.items().at(m_model->rowOf(*id)).clip);
    return true;
}

bool ClipsListView::event(QEvent *event)
{
    // Return on a skipped clip includes it; elsewhere it stays the window's (Offload).
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !isGrid()
            && m_stage.shownScope() == ListScope::skipped && focusedID()) {
            key->accept();
            return true;
        }
    }
    return QListView::event(event);
}

void ClipsListView::contextMenuEvent(QContextMenuEvent *event)
{
    if (event->reason() == QContextMenuEvent::Keyboard) {
        // From the keyboard the menu belongs to the focused item and opens over it.
        if (const std::optional<QString> id = focusedID())
            showMenu(*id, viewport()->mapToGlobal(itemRect(*id).center()));
        return;
    }
    const QModelIndex index = indexAt(event->pos());
    if (!index.isValid())
        return;
    showMenu(index.data(Qt::UserRole).toString(), event->globalPos());
}

void ClipsListView::showMenu(const QString &id, const QPoint &globalPosition)
{
    QMenu menu(this);
    const QList<MediaStageModel::MenuEntry> entries = m_stage.menuEntries(id);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const MediaStageModel::MenuEntry entry = entries.at(i);
        menu.addAction(entry.title, this, [this, entry, id] { m_stage.trigger(entry.action, id); });
        if (i == 0)
            menu.addSeparator();
    }
    menu.exec(globalPosition);
}

void ClipsListView::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Space:
        m_stage.pressSpace();
        break;
    case Qt::Key_Up:
        m_stage.move(-columns());
        break;
    case Qt::Key_Down:
        m_stage.move(columns());
        break;
    case Qt::Key_Left:
        m_stage.move(-1);
        break;
    case Qt::Key_Right:
        m_stage.move(1);
        break;
    case Qt::Key_Escape:
        m_stage.escape();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!includeFocused()) {
            QListView::keyPressEvent(event);
            return;
        }
        break;
    case Qt::Key_Menu:
        if (const std::optional<QString> id = focusedID())
            showMenu(*id, viewport()->mapToGlobal(itemRect(*id).center()));
        break;
    case Qt::Key_F10:
        if (event->modifiers() & Qt::ShiftModifier) {
            if (const std::optional<QString> id = focusedID())
                showMenu(*id, viewport()->mapToGlobal(itemRect(*id).center()));
            break;
        }
        QListView::keyPressEvent(event);
        return;
    default:
        QListView::keyPressEvent(event);
        return;
    }
    event->accept();
    if (m_stage.selection().focus)
        scrollTo(m_model->index(m_model->rowOf(*m_stage.selection().focus)));
}

void ClipsListView::focusInEvent(QFocusEvent *event)
{
    QListView::focusInEvent(event);
    m_stage.setListFocused(true);
}

void ClipsListView::focusOutEvent(QFocusEvent *event)
{
    QListView::focusOutEvent(event);
    m_stage.setListFocused(false);
}

void ClipsListView::followCurrent(const QString &itemID)
{
    if (m_stage.shownScope() != ListScope::toCopy)
        return;
    const int row = m_model->rowOf(itemID);
    if (row >= 0)
        scrollTo(m_model->index(row), PositionAtCenter);
}

void ClipsListView::showEvent(QShowEvent *event)
{
    QListView::showEvent(event);
    // A list opened in the middle of an offload starts at the file being copied.
    if (const QString current = m_stage.currentItemID(); !current.isEmpty())
        followCurrent(current);
}

void ClipsListView::paintEvent(QPaintEvent *event)
{
    QListView::paintEvent(event);
    const std::optional<QString> note = m_stage.noPreviewID();
    if (!note)
        return;
    const QRect item = itemRect(*note);
    if (item.isEmpty())
        return;
    // The note that the file has no preview, pointing at its item.
    const bool dark = m_theme.theme().isDark;
    QPainter p(viewport());
    p.setRenderHint(QPainter::Antialiasing);
    const QString extension = FileName::extension(*note).toString().toLower();
    const QString title = u"No preview available for ." + extension;
    const QString text = QStringLiteral("Preview can’t open this camera format.");
    const QFont titleFont = TextStyles::callout(QFont::DemiBold);
    const QFont textFont = TextStyles::caption();
    const int width = std::max(QFontMetrics(titleFont).horizontalAdvance(title) + 22,
                               QFontMetrics(textFont).horizontalAdvance(text)) + 24;
    QRect bubble(0, 0, width, 44);
    bubble.moveCenter(item.center());
    bubble.moveTop(item.bottom() + 6);
    if (bubble.bottom() > viewport()->height())
        bubble.moveBottom(item.top() - 6);
    bubble.moveLeft(std::clamp(bubble.left(), 4, std::max(4, viewport()->width() - width - 4)));
    QPainterPath path;
    path.addRoundedRect(QRectF(bubble), 8, 8);
    p.fillPath(path, SystemColors::material(dark));
    p.setPen(QPen(SystemColors::separator(dark), 1));
    p.drawPath(path);
    MediaSymbol::paint(p, QRectF(bubble.left() + 10, bubble.top() + 6, 16, 16), QStringLiteral("eye.slash"),
                  SystemColors::label(dark), 14);
    p.setPen(SystemColors::label(dark));
    p.setFont(titleFont);
    p.drawText(bubble.left() + 32, bubble.top() + 19, title);
    p.setFont(textFont);
    p.setPen(SystemColors::secondary(dark));
    p.drawText(bubble.left() + 12, bubble.top() + 36, text);
}
