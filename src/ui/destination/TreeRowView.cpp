/*
 * Shows one row of the layout tree and turns pointer, menu and drag input on it into edits of the
 * folder layout. The constructor builds the child widgets from the row and its content; hovering
 * afterwards changes what is visible and the tint behind it. Edits go to the layout model, which
 * may rebuild the rows, so handlers take what they need before they call it. During a drag,
 * followDrag() stores the place under the pointer as the model's drop target, whose change signal
 * moves the mark, and dropEvent() works the place out again and performs the edit.
 */
#include "ui/destination/TreeRowView.h"

#include "engine/InlineLevel.h"
#include "ui/destination/DestinationStyle.h"
#include "ui/destination/DragChip.h"
#include "ui/destination/EditFeedback.h"
#include "ui/destination/FolderDrop.h"
#include "ui/destination/FolderLayoutModel.h"
#include "ui/destination/RowDrop.h"
#include "ui/destination/SegmentFlowLayout.h"
#include "ui/destination/SegmentView.h"
#include "ui/destination/SeparatorMenu.h"
#include "ui/destination/TreeDisclosure.h"
#include "ui/destination/TreeDropMarks.h"
#include "ui/destination/TreeTag.h"
#include "ui/destination/TreeText.h"
#include "ui/theme/MotionValue.h"
#include "ui/theme/PlainToolTip.h"
#include "ui/theme/Symbol.h"
#include "ui/theme/SystemColors.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace {

using Style = TreeRowContent::Style;

} // namespace

TreeRowView::TreeRowView(const TreeRow &row, const TreeRowContent &content, bool editable, bool acceptsTemplateDrops,
                         FolderLayoutModel &layout, UseFolder useFolder, EditFeedback &feedback, QWidget *parent)
    : QWidget(parent), m_theme(this), m_row(row), m_content(content), m_editable(editable),
      m_acceptsTemplateDrops(acceptsTemplateDrops), m_layout(layout), m_useFolder(std::move(useFolder)),
      m_feedback(feedback)
{
    setObjectName(QStringLiteral("treeRow"));
    setProperty("rowID", row.id);
    setAcceptDrops(true);
    setMouseTracking(true);
    build();
    setPlainToolTip(*this, helpText());
    setAccessibleName(accessibleLabel());
    // Created after build() and raised, so that the marks lie over the row's children. The marker
    // function is called while painting, not here, because the pieces have no measured frames yet.
    m_dropMarks = new TreeDropMarks(m_theme, m_row, [this](int slot) { return inlineMarker(slot); }, this);
    m_dropMarks->raise();
    // The marks are the context object, so the connection ends together with them.
    connect(&m_layout, &FolderLayoutModel::dropTargetChanged, m_dropMarks,
            [this] { m_dropMarks->follow(m_layout.dropTarget()); });
    // Asked once right away: a row built in the middle of a drag gets no signal for a target that
    // was set earlier.
    m_dropMarks->follow(m_layout.dropTarget());
}

// Lays the row out from left to right: disclosure, icon, name or pieces, detail or tag, then the
// controls of a level. The name column has the stretch, which pushes everything after it to the
// right edge.
void TreeRowView::build()
{
    const bool dark = m_theme.theme().isDark;
    const Style style = m_content.style;
    auto *layout = new QHBoxLayout(this);
    // Each depth indents by 12 pixels, so depth 3 starts its content at 40. paintEvent() and
    // TreeDropMarks use the same step, and all of them have to change together.
    layout->setContentsMargins(12 * m_row.depth + 4, 2, 4, 2);
    layout->setSpacing(3);

    if (m_row.expanded) {
        auto *disclosure = new TreeDisclosure(*m_row.expanded, this);
        disclosure->setObjectName(QStringLiteral("disclosure"));
        disclosure->setToolTip(*m_row.expanded ? QStringLiteral("Collapse (Alt-click to collapse everything inside)")
                                               : QStringLiteral("Expand (Alt-click to expand everything inside)"));
        disclosure->setAccessibleName((*m_row.expanded ? QStringLiteral("Collapse ") : QStringLiteral("Expand "))
                                      + m_content.title);
        connect(disclosure, &QAbstractButton::clicked, this, [this, disclosure] {
            // Row and flag are copied first, so that the call does not lean on this view or its
            // button should toggling rebuild the rows.
            const TreeRow row = m_row;
            const bool recursive = disclosure->isRecursive();
            m_layout.toggle(row, recursive);
        });
        m_disclosure = disclosure;
        layout->addWidget(disclosure, 0, Qt::AlignTop);
    } else {
        // Keeps the disclosure's width of 10 free in rows that have nothing to open.
        layout->addSpacing(10);
    }

    QColor iconColor = m_theme.theme().accent();
    QColor nameColor = SystemColors::label(dark);
    // An existing folder mutes its icon alone and keeps the full name colour. Unused folders and
    // sidecars mute both, and a ghost keeps the default colours at an alpha of 0.45.
    if (style == Style::existing)
        iconColor = SystemColors::secondary(dark);
    if (style == Style::other || style == Style::sidecar) {
        iconColor = SystemColors::tertiary(dark);
        nameColor = SystemColors::secondary(dark);
    }
    const qreal ghostOpacity = style == Style::ghost ? 0.45 : 1.0;
    if (style == Style::ghost) {
        iconColor.setAlphaF(ghostOpacity);
        nameColor.setAlphaF(ghostOpacity);
    }

    m_icon = new QLabel(this);
    m_icon->setObjectName(QStringLiteral("rowIcon"));
    m_icon->setPixmap(Symbol::pixmap(m_content.symbol, iconColor, 13, devicePixelRatioF()));
    m_icon->setFixedSize(14, 14);
    // A label does not report presses or drags by itself; eventFilter() makes the icon the handle
    // for dragging a level.
    m_icon->installEventFilter(this);
    layout->addWidget(m_icon, 0, Qt::AlignTop);

    // Pieces are shown only where the content has them. A ghost, a level that cannot be edited and
    // a row that is not a level get one plain title instead.
    const bool segmented = isLevelRow() && style != Style::ghost && !m_content.segments.isEmpty();
    if (segmented) {
        auto *names = new QWidget(this);
        names->setObjectName(QStringLiteral("segments"));
        auto *flow = new SegmentFlowLayout(names);
        // The same limit of two at which TreeRowFacts gives each piece a payload of its own
        // instead of the whole level's.
        const bool combined = m_content.segments.size() >= 2;
        std::optional<SegmentView::Editing> editing;
        if (m_content.editingLevel) {
            const int level = *m_content.editingLevel;
            // The callbacks hold the model and the level rather than this view, so they need
            // nothing from a row that an edit may replace.
            FolderLayoutModel *model = &m_layout;
            editing = SegmentView::Editing{[model, level] { model->removeLevel(level); },
                                           [model, level](int item) { model->removeItem(level, item); },
                                           [model, level](int item) { model->extractItem(level, item); }};
        }
        for (const TreeSegment &segment : m_content.segments) {
            auto *view = new SegmentView(segment, m_editable, editing, combined, names);
            m_segments.append(view);
            flow->addWidget(view);
            if (segment.separatorAfter && !segment.separatorAfter->isEmpty()) {
                QString shown = *segment.separatorAfter;
                // Changes a copy for display; the segment keeps the separator with its ordinary
                // spaces.
                shown.replace(u' ', QChar(0x00A0));
                auto *separator = new QLabel(shown, names);
                separator->setTextFormat(Qt::PlainText);
                QPalette palette = separator->palette();
                // A separator takes its colour from the piece before it, and is muted after a
                // placeholder or a left-out piece.
                palette.setColor(QPalette::WindowText, segment.isPlaceholder || segment.isLeftOut
                                                           ? SystemColors::tertiary(dark)
                                                           : SystemColors::label(dark));
                separator->setPalette(palette);
                separator->setAccessibleName(QString());
                flow->addWidget(separator);
            }
        }
        names->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        layout->addWidget(names, 1);
    } else {
        auto *column = new QVBoxLayout;
        column->setSpacing(1);
        auto *title = new QLabel(TreeText::breakable(m_content.title), this);
        title->setObjectName(QStringLiteral("rowTitle"));
        // Folder names are free text. With the label's automatic format, a name such as "<b>A</b>"
        // would be read as markup and lose characters on screen.
        title->setTextFormat(Qt::PlainText);
        title->setWordWrap(true);
        QFont font = title->font();
        font.setStrikeOut(style == Style::ghost);
        title->setFont(font);
        QPalette palette = title->palette();
        palette.setColor(QPalette::WindowText, nameColor);
        title->setPalette(palette);
        column->addWidget(title);
        if (m_content.trailingNote) {
            auto *note = new QLabel(*m_content.trailingNote, this);
            note->setObjectName(QStringLiteral("trailingNote"));
            note->setTextFormat(Qt::PlainText);
            note->setFont(DestinationStyle::caption2());
            QPalette notePalette = note->palette();
            notePalette.setColor(QPalette::WindowText, SystemColors::secondary(dark));
            note->setPalette(notePalette);
            column->addWidget(note);
        }
        layout->addLayout(column, 1);
    }
    layout->addSpacing(4);

    if (style == Style::ghost) {
        layout->addWidget(new TreeTag(QStringLiteral("Quick dump"), this), 0, Qt::AlignTop);
    } else if (m_content.detail) {
        auto *detail = new QLabel(*m_content.detail, this);
        detail->setObjectName(QStringLiteral("rowDetail"));
        detail->setTextFormat(Qt::PlainText);
        QPalette palette = detail->palette();
        palette.setColor(QPalette::WindowText, SystemColors::secondary(dark));
        detail->setPalette(palette);
        layout->addWidget(detail, 0, Qt::AlignTop);
    }

    // The separator menu, the description and the remove button each depend on a condition of
    // their own, which is why updateAffordances() tests each one before use.
    if (isLevelRow()) {
        if (m_content.separator && m_content.editingLevel) {
            const int level = *m_content.editingLevel;
            FolderLayoutModel *model = &m_layout;
            m_separatorMenu = new SeparatorMenu(*m_content.separator,
                                                [model, level](const QString &s) { model->setSeparator(level, s); },
                                                this);
            layout->addWidget(m_separatorMenu, 0, Qt::AlignTop);
        }
        if (style != Style::ghost && m_content.description) {
            auto *description = new QLabel(*m_content.description, this);
            description->setObjectName(QStringLiteral("levelDescription"));
            description->setTextFormat(Qt::PlainText);
            description->setFont(DestinationStyle::caption2());
            QPalette palette = description->palette();
            palette.setColor(QPalette::WindowText, SystemColors::secondary(dark));
            description->setPalette(palette);
            m_hoverDescription = description;
            layout->addWidget(description, 0, Qt::AlignTop);
        }
        if (m_content.editingLevel) {
            auto *remove = new QLabel(this);
            remove->setObjectName(QStringLiteral("removeLevel"));
            remove->setPixmap(Symbol::pixmap(QStringLiteral("xmark.circle.fill"),
                                                       SystemColors::secondary(dark), 12, devicePixelRatioF()));
            remove->setToolTip(QStringLiteral("Remove this folder level"));
            remove->setAccessibleName(QStringLiteral("Remove ") + m_content.description.value_or(m_content.title)
                                      + QStringLiteral(" level"));
            remove->setCursor(Qt::PointingHandCursor);
            // The label has no click signal, so eventFilter() picks up the release.
            remove->installEventFilter(this);
            m_removeButton = remove;
            layout->addWidget(remove, 0, Qt::AlignTop);
        }
    }
    // Sets the first state, so that controls meant for hovering are hidden before any pointer
    // event arrives.
    updateAffordances();
}

// Slots between names need pieces to lie between, so a ghost or a row with a plain title answers
// false. placeAt() hands the answer to RowDrop::place().
bool TreeRowView::allowsInlineDrops() const
{
    return m_editable && isLevelRow() && m_content.style != Style::ghost && !m_content.segments.isEmpty();
}

bool TreeRowView::showsAffordances() const
{
    return m_editable && m_hovering && isLevelRow();
}

// Leaves early when nothing changes, which spares a repaint. Otherwise the child widgets and the
// painted background are updated together, as both depend on showsAffordances().
void TreeRowView::setHovering(bool hovering)
{
    if (hovering == m_hovering)
        return;
    m_hovering = hovering;
    updateAffordances();
    update();
}

void TreeRowView::updateAffordances()
{
    const bool affordances = showsAffordances();
    if (m_separatorMenu)
        m_separatorMenu->setVisible(affordances);
    if (m_removeButton)
        m_removeButton->setVisible(affordances);
    if (m_hoverDescription) {
        // Editable: the description gives way to the separator menu while the pointer is over the row.
        const bool menuShown = affordances && m_separatorMenu;
        // A row that cannot be edited always shows its description. An editable one shows it on
        // hover, and only without a separator menu, as for a level with a single item.
        m_hoverDescription->setVisible(m_editable ? (affordances && !menuShown) : true);
    }
}

QList<QRectF> TreeRowView::segmentFrames() const
{
    QList<QRectF> frames;
    for (SegmentView *segment : m_segments) {
        if (segment->size().isEmpty())
            continue; // not laid out yet
        // The pieces are children of the names widget, while drop positions and the marks use the
        // row's coordinates, so each frame is mapped into the row.
        frames.append(QRectF(segment->mapTo(this, QPoint(0, 0)), QSizeF(segment->size())));
    }
    return frames;
}

// Gives a bar 2 pixels wide for a slot. With pieces from 30 to 60 and from 70 to 100, slot 0 is
// centred at 28.5, slot 1 in the gap at 65 and slot 2 at 101.5. Without measured pieces it is
// empty, and the marks then draw nothing.
QRectF TreeRowView::inlineMarker(int slot) const
{
    const QList<QRectF> f = segmentFrames();
    if (f.isEmpty())
        return {};
    const qsizetype n = f.size();
    const QRectF &reference = slot < n ? f.at(slot) : f.last();
    qreal centre = 0;
    if (slot == 0)
        centre = f.first().left() - 1.5;
    else if (slot >= n)
        centre = f.last().right() + 1.5;
    else
        centre = (f.at(slot - 1).right() + f.at(slot).left()) / 2;
    // Reaches 2 pixels past the piece at both ends: a piece 16 high with its top at 4 gives a bar
    // from 2 to 22. Slots past the last piece take their height from that last one.
    return {centre - 1, reference.top() - 2, 2, reference.height() + 4};
}

// The added sentence brings its own leading full stop, so the content's help has to end without
// one: "2024 is already in Footage" runs on as ". Drag to move this level".
QString TreeRowView::helpText() const
{
    QString help = m_content.help;
    if (m_editable && isLevelRow() && m_content.style != Style::ghost)
        help += QStringLiteral(". Drag to move this level; drop a token on the side of a name to combine them.");
    return help;
}

// Says in words what the row otherwise shows by colour, icon or a struck-out name. The root, files
// and sidecars have no such state and are read by their title alone.
QString TreeRowView::accessibleLabel() const
{
    const QString &title = m_content.title;
    switch (m_content.style) {
    case Style::newFolder:
        return QStringLiteral("Folder ") + title + QStringLiteral(", will be created");
    case Style::existing:
        return QStringLiteral("Folder ") + title + QStringLiteral(", already there");
    case Style::other:
        return title + QStringLiteral(", already there, not used");
    case Style::ghost:
        return title + QStringLiteral(" folder, left out by quick dump");
    default:
        return title;
    }
}

// An empty list means that the row has no menu. contextMenuEvent() relies on this but adds its
// entries itself, so a new entry belongs in both places.
QStringList TreeRowView::menuTitles() const
{
    QStringList titles;
    if (!m_editable || !m_content.editingLevel)
        return titles;
    if (m_content.separator)
        titles << QStringLiteral("Separator");
    titles << QStringLiteral("Remove Folder Level");
    return titles;
}

void TreeRowView::paintEvent(QPaintEvent *)
{
    if (!showsAffordances())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = m_theme.theme().isDark;
    painter.setPen(Qt::NoPen);
    painter.setBrush(SystemColors::primary(dark, 0.07));
    // The tint starts at the row's indentation: at depth 2 its left edge is at 24, 4 pixels before
    // the content margin of 28.
    painter.drawRoundedRect(QRectF(rect()).adjusted(12 * m_row.depth, 0, 0, 0), 5, 5);
    // The drag handle, left of the icon in the indentation.
    const QRectF icon(m_icon->geometry());
    Symbol::paint(painter, QRectF(icon.left() - 15, icon.top(), 12, 12), QStringLiteral("line.3.horizontal"),
                  SystemColors::tertiary(dark), 10);
}

void TreeRowView::resizeEvent(QResizeEvent *event)
{
    // The marks are in no layout, so they have to be given the row's full size by hand; their
    // lines are placed from their own width and height.
    m_dropMarks->setGeometry(rect());
    QWidget::resizeEvent(event);
}

void TreeRowView::enterEvent(QEnterEvent *event)
{
    setHovering(true);
    QWidget::enterEvent(event);
}

void TreeRowView::leaveEvent(QEvent *event)
{
    setHovering(false);
    QWidget::leaveEvent(event);
}

void TreeRowView::contextMenuEvent(QContextMenuEvent *event)
{
    // Past this test the row is editable and has an editing level, which the dereference below
    // needs. An ignored event goes on to the parent widget.
    if (menuTitles().isEmpty()) {
        event->ignore();
        return;
    }
    QMenu menu(this);
    const int level = *m_content.editingLevel;
    FolderLayoutModel *model = &m_layout;
    if (m_content.separator) {
        QMenu *separators = menu.addMenu(QStringLiteral("Separator"));
        for (const QString &separator : InlineLevel::separators()) {
            QAction *action = separators->addAction(SeparatorMenu::entryTitle(separator), this,
                                                    [model, level, separator] { model->setSeparator(level, separator); });
            action->setCheckable(true);
            // Ticks the separator in use; one that is not among the offered separators leaves
            // every entry unticked.
            action->setChecked(separator == *m_content.separator);
        }
    }
    menu.addAction(QStringLiteral("Remove Folder Level"), this, [model, level] { model->removeLevel(level); });
    menu.exec(event->globalPos());
}

bool TreeRowView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_removeButton && event->type() == QEvent::MouseButtonRelease && m_content.editingLevel) {
        // Nothing of this view is read after the call, since removing the level may rebuild the
        // rows.
        m_layout.removeLevel(*m_content.editingLevel);
        return true;
    }
    if (watched == m_icon) {
        const bool draggable = m_editable && isLevelRow();
        // Only a draggable icon takes the press and sets the flag, so the move branch below needs
        // no second test for it. On other rows the press goes on to the usual handling.
        if (event->type() == QEvent::MouseButtonPress && draggable) {
            m_iconPressAt = static_cast<QMouseEvent *>(event)->position().toPoint();
            m_iconPressed = true;
            return true;
        }
        if (event->type() == QEvent::MouseMove && m_iconPressed) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            // Both points are in the icon's coordinates. With a start distance of 10, a move of 6
            // across and 4 down is enough to begin the drag, while a shorter one still counts as a
            // press.
            if ((mouse->position().toPoint() - m_iconPressAt).manhattanLength() >= QApplication::startDragDistance()) {
                // Cleared before the drag runs, so that a later move cannot start a second one if
                // the release never reaches the icon.
                m_iconPressed = false;
                DragChip::run(m_icon, FolderTemplateEditor::text(FolderTemplateEditor::Payload::ofLevel(*m_content.level)),
                              m_content.description.value_or(m_content.title), QStringLiteral("folder"),
                              m_theme.theme().isDark);
            }
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease)
            m_iconPressed = false;
    }
    return QWidget::eventFilter(watched, event);
}

// Used both for the mark during the drag and for the drop itself, so the same position gives the
// same place in both.
TreeDropPlace TreeRowView::placeAt(QPointF position) const
{
    return RowDrop::place(position, height(), segmentFrames(), allowsInlineDrops());
}

// A move only for our own drags: an application that sees its drag accepted as a move deletes what was dragged,
// and a text that happens to read like one of our payloads is still the user's text.
Qt::DropAction TreeRowView::proposedAction(const QDropEvent *event)
{
    // source() is null for a drag that began in another application, which is therefore offered a
    // copy.
    return event->source() ? Qt::MoveAction : Qt::CopyAction;
}

// Answers a drag entering or moving over the row; true when the row takes it.
bool TreeRowView::followDrag(QDropEvent *event)
{
    // A folder is looked at first and taken even where template drops are not. It sets no drop
    // target, because it is meant for the row's folder handler and not for a place between levels.
    const RowDrop::Carried carried = RowDrop::read(event->mimeData());
    if (carried.folder) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return true;
    }
    if (!m_acceptsTemplateDrops || !carried.payload) {
        event->ignore();
        return false;
    }
    // The model holds one target for all rows, so setting it here also makes the row that had the
    // mark before let it go.
    m_layout.setDropTarget(TreeDropTarget{m_row.id, placeAt(event->position())});
    event->setDropAction(proposedAction(event));
    event->accept();
    return true;
}

void TreeRowView::dragEnterEvent(QDragEnterEvent *event)
{
    followDrag(event);
}

void TreeRowView::dragMoveEvent(QDragMoveEvent *event)
{
    // Asked again at each move, since the place changes with the pointer inside the same row.
    followDrag(event);
}

void TreeRowView::dragLeaveEvent(QDragLeaveEvent *event)
{
    const auto &target = m_layout.dropTarget();
    // Cleared only while it still names this row, so a target that another row has set meanwhile
    // stays.
    if (target && target->row == m_row.id)
        m_layout.setDropTarget(std::nullopt);
    QWidget::dragLeaveEvent(event);
}

void TreeRowView::dropEvent(QDropEvent *event)
{
    // Worked out from the drop position itself rather than from the stored target, which is about
    // to be cleared.
    const TreeDropPlace place = placeAt(event->position());
    // Done ahead of the early returns, so that the mark goes on every way out, a refused drop
    // included.
    m_layout.setDropTarget(std::nullopt);
    const RowDrop::Carried carried = RowDrop::read(event->mimeData());
    if (carried.folder) {
        // Without a folder handler, load() gets a function that answers false for each path, so it
        // never receives an empty one.
        FolderDrop::load(event->mimeData(), m_useFolder ? m_useFolder : UseFolder([](const QString &) { return false; }),
                         m_feedback);
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return;
    }
    if (!m_acceptsTemplateDrops || !carried.payload) {
        event->ignore();
        return;
    }
    event->setDropAction(proposedAction(event));
    // The drag is answered before the edit, while the row that received the event is sure to be
    // there.
    event->accept();
    const TreeRow row = m_row; // the layout may rebuild its rows after the edit
    // References held as locals for the same reason: feedback.taken() runs after perform() and
    // must not go through a member of this view.
    FolderLayoutModel &layout = m_layout;
    EditFeedback &feedback = m_feedback;
    layout.perform(row, *carried.payload, place);
    feedback.taken();
}
