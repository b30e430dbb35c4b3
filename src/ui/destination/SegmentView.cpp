/*
 * Shows one piece of a folder level as a label and turns mouse input on it into edits. A left
 * press followed by enough movement starts a drag that carries the segment's payload as text, and
 * a right click opens a menu whose actions call the Editing callbacks. Dragging and the tooltip
 * need only the editable flag, while the menu also needs the callbacks. The combined flag, for a
 * level with several pieces, decides the wording, the drag icon, the hover wash and the extra menu
 * entries.
 */
#include "ui/destination/SegmentView.h"

#include "ui/destination/DestinationStyle.h"
#include "ui/destination/DragChip.h"
#include "ui/destination/TreeText.h"
#include "ui/theme/PlainToolTip.h"
#include "ui/theme/PopupAccess.h"
#include "ui/theme/SystemColors.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

SegmentView::SegmentView(const TreeSegment &segment, bool editable, std::optional<Editing> editing, bool combined,
                         QWidget *parent)
    : QLabel(parent), m_theme(this, [this] { restyle(); }), m_segment(segment), m_editable(editable),
      m_editing(std::move(editing)), m_combined(combined)
{
    // Its editing menu is heard under it.
    PopupAccess::anchor(this, QAccessible::StaticText);
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setText(TreeText::breakable(segment.text));
    setContentsMargins(1, 1, 1, 1);
    if (m_editable)
        setPlainToolTip(*this, helpText());
    // The accessible name takes the segment's own text, not the string breakable() returned for
    // display. sizeHint() measures the displayed one.
    setAccessibleName(segment.text);
    restyle();
}

QString SegmentView::helpText() const
{
    return m_segment.label
           + (m_combined ? QStringLiteral(". Drag to reorder, or drag between folders to make it its own level.")
                         : QStringLiteral(". Drag to move this level."));
}

// Empty under the same condition that makes contextMenuEvent() decline. A combined piece gives
// four entries, the third being the empty divider; a piece alone in its level gives one.
QStringList SegmentView::menuTitles() const
{
    QStringList titles;
    if (!m_editable || !m_editing)
        return titles;
    if (m_combined) {
        titles << QStringLiteral("Move \u201C") + m_segment.label + QStringLiteral("\u201D to Its Own Level")
               << QStringLiteral("Remove \u201C") + m_segment.label + QStringLiteral("\u201D") << QString();
    }
    titles << QStringLiteral("Remove Folder Level");
    return titles;
}

QSize SegmentView::sizeHint() const
{
    // Measures the text on a single line although word wrap is on, so a layout starts from the
    // unwrapped width. The extra 2 pixels of height are the 1 pixel margins above and below; the
    // width gets one more than its two margins.
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text()) + 3, metrics.height() + 2};
}

QSize SegmentView::minimumSizeHint() const
{
    // A small fixed width lets a layout squeeze the label and have its text wrap, instead of being
    // held to the width of the longest word.
    return {8, QFontMetrics(font()).height() + 2};
}

void SegmentView::restyle()
{
    // Run from the constructor and again from the theme watcher's callback, because the palette
    // holds resolved colours. A left-out piece is struck through and dimmed; a placeholder is only
    // dimmed.
    const bool dark = m_theme.theme().isDark;
    QFont f = font();
    f.setStrikeOut(m_segment.isLeftOut);
    setFont(f);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, m_segment.isLeftOut || m_segment.isPlaceholder
                                               ? SystemColors::secondary(dark)
                                               : SystemColors::label(dark));
    setPalette(palette);
}

void SegmentView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    if (m_editable && m_segment.isLeftOut)
        painter.setOpacity(0.45);
    // The wash goes down first and QLabel draws the text over it afterwards.
    if (m_editable && m_hovering && m_combined) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_theme.theme().accent());
        painter.setOpacity(0.16);
        painter.drawRoundedRect(QRectF(rect()), 3, 3);
        painter.setOpacity(m_segment.isLeftOut ? 0.45 : 1.0);
    }
    // QLabel::paintEvent() opens its own painter on this widget, and a widget takes only one
    // active painter at a time, so this one has to end first.
    painter.end();
    QLabel::paintEvent(event);
}

void SegmentView::enterEvent(QEnterEvent *event)
{
    m_hovering = true;
    update();
    QLabel::enterEvent(event);
}

void SegmentView::leaveEvent(QEvent *event)
{
    m_hovering = false;
    update();
    QLabel::leaveEvent(event);
}

void SegmentView::mousePressEvent(QMouseEvent *event)
{
    if (m_editable && event->button() == Qt::LeftButton) {
        m_pressAt = event->position().toPoint();
        m_pressed = true;
        event->accept();
        return;
    }
    QLabel::mousePressEvent(event);
}

void SegmentView::mouseMoveEvent(QMouseEvent *event)
{
    // A release does not clear m_pressed, so the button state is tested as well. The distance is
    // the sum of both axes: 6 pixels right and 4 down count as 10.
    if (!m_pressed || !(event->buttons() & Qt::LeftButton)
        || (event->position().toPoint() - m_pressAt).manhattanLength() < QApplication::startDragDistance()) {
        QLabel::mouseMoveEvent(event);
        return;
    }
    // Cleared before the drag runs, so that further moves of the same press cannot start a second
    // one.
    m_pressed = false;
    DragChip::run(this, FolderTemplateEditor::text(m_segment.payload), m_segment.label,
                  m_combined ? QStringLiteral("rectangle.split.2x1") : QStringLiteral("folder"),
                  m_theme.theme().isDark);
}

void SegmentView::contextMenuEvent(QContextMenuEvent *event)
{
    if (!m_editable || !m_editing) {
        // An ignored context menu event goes on to the parent widget, which can then answer it.
        event->ignore();
        return;
    }
    QMenu menu(this);
    const int index = m_segment.index;
    // The actions capture copies of the callbacks and the index, so running one reads none of this
    // view's members.
    const Editing editing = *m_editing;
    const QStringList titles = menuTitles();
    // Positions 0 and 1 hold the move and remove titles only for a combined level; otherwise the
    // single title is the level removal, so the list must not be read this way outside this
    // branch.
    if (m_combined) {
        // A menu reads "&" as a shortcut mark; the label is the user's own text.
        auto literal = [](QString text) { return text.replace(u'&', QStringLiteral("&&")); };
        menu.addAction(literal(titles.at(0)), this, [editing, index] { editing.extractItem(index); });
        menu.addAction(literal(titles.at(1)), this, [editing, index] { editing.removeItem(index); });
        menu.addSeparator();
    }
    menu.addAction(QStringLiteral("Remove Folder Level"), this, [editing] { editing.removeLevel(); });
    menu.exec(event->globalPos());
}
