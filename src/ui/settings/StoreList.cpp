/*
 * Provides a list whose order belongs to a store, and the rounded frame such a list sits in. Items
 * carry their record's identifier in Qt::UserRole, and lookups and selection work by that
 * identifier rather than by row. A drag ends as a set of rows and a destination passed to
 * moveRows, and a delete key ends as a signal; the items themselves are left for the owner to
 * update. The frame keeps its divider and button bar as the last two entries of its layout, and
 * the other parts are inserted above them.
 */
#include "ui/settings/StoreList.h"

#include "ui/settings/SettingsText.h"
#include "ui/theme/Symbol.h"

#include <QDropEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

StoreList::StoreList(QWidget *parent) : QListWidget(parent)
{
    setDragDropMode(QAbstractItemView::InternalMove);
    setDefaultDropAction(Qt::MoveAction);
    setFrameShape(QFrame::NoFrame);
    // With neither the viewport nor the list filling its background, the box painted behind the
    // list shows through.
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
}

QList<QUuid> StoreList::ids() const
{
    QList<QUuid> all;
    for (int row = 0; row < count(); ++row)
        all.append(idAt(row));
    return all;
}

QUuid StoreList::idAt(int row) const
{
    // item() gives null for a row out of range, which becomes a null identifier here.
    const QListWidgetItem *entry = item(row);
    return entry ? entry->data(Qt::UserRole).toUuid() : QUuid();
}

int StoreList::rowOf(const QUuid &id) const
{
    for (int row = 0; row < count(); ++row) {
        if (idAt(row) == id)
            return row;
    }
    return -1;
}

std::set<QUuid> StoreList::selectedIds() const
{
    std::set<QUuid> selected;
    for (const QListWidgetItem *entry : selectedItems())
        selected.insert(entry->data(Qt::UserRole).toUuid());
    return selected;
}

void StoreList::selectOnly(const std::set<QUuid> &ids)
{
    // Each setSelected() would otherwise emit itemSelectionChanged. Blocking turns the whole
    // change into the one signal emitted below, which comes even when the selection ends up the
    // same. Identifiers not in the list are ignored.
    QSignalBlocker blocker(this);
    clearSelection();
    for (int row = 0; row < count(); ++row) {
        if (ids.contains(idAt(row)))
            item(row)->setSelected(true);
    }
    blocker.unblock();
    Q_EMIT itemSelectionChanged();
}

int StoreList::dropRow(const QPoint &pos) const
{
    const QModelIndex index = indexAt(pos);
    if (!index.isValid())
        return count();
    const QRect rect = visualRect(index);
    // For a row covering y 40 to 59 the center is 49, so a drop at 49 goes before the row and one
    // at 50 after it.
    return pos.y() > rect.center().y() ? index.row() + 1 : index.row();
}

void StoreList::dropEvent(QDropEvent *event)
{
    // The store does the move; Qt's own move would shuffle the items behind the store's back.
    std::set<qsizetype> offsets;
    // The dragged rows are the selected ones; the set holds each row once, in ascending order.
    for (const QModelIndex &index : selectionModel()->selectedIndexes())
        offsets.insert(index.row());
    const int destination = dropRow(event->position().toPoint());
    // After a drag that ends as a move, Qt removes the dragged rows from the view. Reporting
    // IgnoreAction prevents that, and accept() keeps it, where acceptProposedAction() would put
    // the proposed action back.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    // Dropping row 0 on the lower half of row 2 passes {0} and 3, with row 0 still counted.
    // Calling an empty function would throw, so without moveRows a drop changes nothing.
    if (moveRows && !offsets.empty())
        moveRows(offsets, destination);
}

void StoreList::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) {
        // Emitted even when no row is selected, so the receiver has to look at the selection
        // itself.
        Q_EMIT deleteRequested();
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

namespace {

// Paints its symbol itself while it has no text, and leaves the drawing to QToolButton once it has
// some. That lets the text buttons of the bar share this class with an empty symbol.
class SymbolButton : public QToolButton
{
public:
    SymbolButton(const QString &symbol, QWidget *parent) : QToolButton(parent), m_symbol(symbol) {}

protected:
    void paintEvent(QPaintEvent *event) override
    {
        if (!text().isEmpty()) {
            QToolButton::paintEvent(event);
            return;
        }
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor color = palette().color(QPalette::WindowText);
        if (!isEnabled())
            color.setAlphaF(0.3f);
        else if (isDown())
            color.setAlphaF(0.6f);
        Symbol::paint(painter, QRectF(rect()), m_symbol, color, 14);
    }

private:
    QString m_symbol;
};

QFrame *divider(QWidget *parent, Qt::Orientation orientation)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(orientation == Qt::Horizontal ? QFrame::HLine : QFrame::VLine);
    line->setFrameShadow(QFrame::Plain);
    // A plain frame line is drawn in the WindowText color, so fading that role in the line's own
    // palette fades the line and nothing else.
    QPalette palette = line->palette();
    QColor color = palette.color(QPalette::WindowText);
    color.setAlphaF(0.15f);
    palette.setColor(QPalette::WindowText, color);
    line->setPalette(palette);
    if (orientation == Qt::Vertical)
        line->setFixedHeight(16);
    return line;
}

} // namespace

ListBox::ListBox(QWidget *parent) : QWidget(parent)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(1, 1, 1, 1);
    m_layout->setSpacing(0);
    m_bar = new QWidget(this);
    m_bar->setObjectName(QStringLiteral("controlBar"));
    auto *bar = new QHBoxLayout(m_bar);
    bar->setContentsMargins(4, 2, 4, 2);
    bar->setSpacing(0);
    // These two must stay last in the layout, since setList() finds its place by counting back
    // from the end.
    m_layout->addWidget(divider(this, Qt::Horizontal));
    m_layout->addWidget(m_bar);
}

void ListBox::setHeader(QWidget *header)
{
    m_layout->insertWidget(0, header);
    m_layout->insertWidget(1, divider(this, Qt::Horizontal));
}

void ListBox::setList(QWidget *list)
{
    // Without a header the layout holds 2 entries and the list goes to index 0; with a header and
    // its divider it holds 4 and the list goes to index 2. Header and list can therefore be set in
    // either order. The stretch gives the list the spare height.
    m_layout->insertWidget(m_layout->count() - 2, list, 1);
}

QToolButton *ListBox::addSymbolButton(const QString &symbol, const QString &help, const QString &accessibleName)
{
    auto *layout = static_cast<QHBoxLayout *>(m_bar->layout());
    // The counter is still 0 for the first symbol button, which gets no divider. Text buttons do
    // not count.
    if (m_symbolButtons++ > 0)
        layout->addWidget(divider(m_bar, Qt::Vertical));
    auto *button = new SymbolButton(symbol, m_bar);
    button->setFixedSize(24, 20);
    button->setAutoRaise(true);
    button->setToolTip(help);
    button->setAccessibleName(accessibleName);
    layout->addWidget(button);
    return button;
}

QToolButton *ListBox::addTextButton(const QString &text, int spaceAfter)
{
    auto *layout = static_cast<QHBoxLayout *>(m_bar->layout());
    auto *button = new SymbolButton(QString(), m_bar);
    button->setText(text);
    button->setAutoRaise(true);
    layout->addWidget(button);
    layout->addSpacing(spaceAfter);
    return button;
}

void ListBox::addStretch()
{
    static_cast<QHBoxLayout *>(m_bar->layout())->addStretch(1);
}

void ListBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The one-pixel pen is centered on the path, so the half-pixel inset keeps the whole border
    // inside the widget. The layout's margin of 1 leaves it uncovered.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    painter.fillPath(path, palette().color(QPalette::Base));
    QColor line = palette().color(QPalette::WindowText);
    line.setAlphaF(0.15f);
    painter.setPen(QPen(line, 1));
    painter.drawPath(path);
}
