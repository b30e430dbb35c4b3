#include "ui/main/ClipsListView.h"

#include "app/MediaStageModel.h"
#include "ui/main/ClipsListModel.h"
#include "ui/main/ClipsRowDelegate.h"
#include "ui/main/MediaStageGrid.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>

ClipsListView::ClipsListView(MediaStageModel &stage, QWidget *parent)
    : QListView(parent),
      m_stage(stage),
      m_theme(this),
      m_model(new ClipsListModel(stage, this)),
      m_rowDelegate(new ClipsRowDelegate(stage, m_theme, this))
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
    setItemDelegate(m_rowDelegate);

    connect(&stage, &MediaStageModel::rowsChanged, viewport(), qOverload<>(&QWidget::update));
    connect(&stage, &MediaStageModel::selectionChanged, viewport(), qOverload<>(&QWidget::update));
    connect(&stage, &MediaStageModel::listFocusRequested, this, [this] {
        if (!m_stage.isGrid())
            setFocus(Qt::MouseFocusReason);
    });
    connect(&stage, &MediaStageModel::currentFileChanged, this, &ClipsListView::followCurrent);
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
    if (count == 1 && m_stage.shownScope() == ListScope::skipped
        && ClipsRowDelegate::includeButtonRect(visualRect(index)).contains(event->position().toPoint())) {
        m_stage.include(m_stage.items().at(index.row()).clip);
        return;
    }
    m_stage.click(id, MediaStageGrid::modifierOf(event->modifiers()), count);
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

void ClipsListView::contextMenuEvent(QContextMenuEvent *event)
{
    const QModelIndex index = indexAt(event->pos());
    if (!index.isValid())
        return;
    showMenu(m_stage, index.data(Qt::UserRole).toString(), event->globalPos(), this);
}

void ClipsListView::showMenu(MediaStageModel &stage, const QString &id, const QPoint &globalPosition, QWidget *parent)
{
    QMenu menu(parent);
    const QList<MediaStageModel::MenuEntry> entries = stage.menuEntries(id);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const MediaStageModel::MenuEntry entry = entries.at(i);
        menu.addAction(entry.title, parent, [&stage, entry, id] { stage.trigger(entry.action, id); });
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
        m_stage.move(-1);
        break;
    case Qt::Key_Down:
        m_stage.move(1);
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
