#pragma once

#include "ui/destination/TreeRow.h"
#include "ui/theme/ThemeWatcher.h"

#include <QWidget>

#include <functional>

class EditFeedback;
class FolderLayoutModel;
class QAbstractButton;
class QLabel;
class SegmentView;
class TreeDropMarks;

// One row of the layout tree: disclosure, icon (the handle for dragging its level), name (piece by piece for an
// editable level), trailing notes and, while the pointer is over an editable level row, its separator menu and
// remove button. It shows where a dragged level, token or piece would land and hands drops on: our own payload
// texts to the layout, a local folder to `useFolder`. Every other drag is refused.
class TreeRowView : public QWidget
{
    Q_OBJECT

public:
    using UseFolder = std::function<bool(const QString &path)>;

    TreeRowView(const TreeRow &row, const TreeRowContent &content, bool editable, bool acceptsTemplateDrops,
                FolderLayoutModel &layout, UseFolder useFolder, EditFeedback &feedback, QWidget *parent = nullptr);

    const TreeRow &row() const { return m_row; }
    const TreeRowContent &content() const { return m_content; }
    bool isEditable() const { return m_editable; }
    bool acceptsTemplateDrops() const { return m_acceptsTemplateDrops; }
    bool isLevelRow() const { return m_content.level.has_value(); }
    bool allowsInlineDrops() const;
    bool showsAffordances() const;
    // The measured frames of the name pieces, in the row's coordinates.
    QList<QRectF> segmentFrames() const;
    QList<SegmentView *> segmentViews() const { return m_segments; }
    QAbstractButton *disclosure() const { return m_disclosure; }
    QString helpText() const;
    QString accessibleLabel() const;
    // The inline marker's rectangle for a slot; empty without measured pieces.
    QRectF inlineMarker(int slot) const;
    // The context menu's entries in order ("Separator" stands for its picker).
    QStringList menuTitles() const;
    void setHovering(bool hovering);
    // The marks of a drag over the row.
    const TreeDropMarks &dropMarks() const { return *m_dropMarks; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void updateAffordances();
    TreeDropPlace placeAt(QPointF position) const;
    bool followDrag(QDropEvent *event);
    static Qt::DropAction proposedAction(const QDropEvent *event);

    ThemeWatcher m_theme;
    TreeRow m_row;
    TreeRowContent m_content;
    bool m_editable;
    bool m_acceptsTemplateDrops;
    FolderLayoutModel &m_layout;
    UseFolder m_useFolder;
    EditFeedback &m_feedback;
    bool m_hovering = false;
    QAbstractButton *m_disclosure = nullptr;
    QLabel *m_icon = nullptr;
    QList<SegmentView *> m_segments;
    QWidget *m_separatorMenu = nullptr;
    QWidget *m_removeButton = nullptr;
    QWidget *m_hoverDescription = nullptr;
    TreeDropMarks *m_dropMarks = nullptr;
    QPoint m_iconPressAt;
    bool m_iconPressed = false;
};
