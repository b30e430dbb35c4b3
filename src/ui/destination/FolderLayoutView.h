#pragma once

#include "ui/theme/MotionValue.h"
#include "ui/theme/ThemeWatcher.h"

#include <QWidget>

#include <QHash>
#include <QPointer>

#include <functional>

class EditFeedback;
class FolderLayoutModel;
class Legend;
class QLabel;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class Snapshot;
class TokenPalette;
class TreeRowView;

// The "Layout" panel: the folders and files an offload will create under the destination, beside what is already
// there, as an indented tree; in an editable panel also the token palette. The rows are made anew whenever the
// model or the templates change (only the rows that changed), but never while a drag or a menu of ours is open (their
// widgets must outlive it).
class FolderLayoutView : public QWidget
{
    Q_OBJECT

public:
    FolderLayoutView(FolderLayoutModel &model, std::function<bool(const QString &)> useFolder, EditFeedback &feedback,
                     QWidget *parent = nullptr);

    FolderLayoutModel &model() const { return m_model; }
    QList<TreeRowView *> rowViews() const;
    TreeRowView *rowView(const QString &id) const;
    bool legendShown() const;
    bool paletteShown() const;
    bool hintShown() const;
    QToolButton *expandAllButton() const { return m_expandAll; }
    QToolButton *collapseAllButton() const { return m_collapseAll; }
    // Builds the rows now (the view otherwise does it on the next turn of the event loop).
    void rebuildNow();
    // How far the last change has come: 1 when the rows it brought are fully there, the rows it moved in their new
    // places and the rows it removed gone.
    double arrival() const { return m_arrival.value(); }
    // The pictures of the rows the last change removed, fading out where the rows were (in the tree's container);
    // none once they have gone.
    QList<QWidget *> leavingRows() const;

protected:
    // The symbols are pictures in the palette's colours: drawn again when the palette or the style changes, which on
    // xcb comes after the theme says it switched.
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void paintHeaderSymbols();
    void scheduleRebuild();
    void fitHeight();
    // Rows new to the tree fade in, rows that stay slide from where they were to their new places and rows that went
    // fade out where they were: on a spring when the folder template changed, else (a folder opened or closed) over
    // 0.18 seconds. Nothing moves or fades with reduced motion.
    void animateChange(const QList<TreeRowView *> &arriving, const QHash<QString, int> &placesBefore,
                       int heightBefore);
    // Where each row of the tree is drawn now, by id, in the container's coordinates.
    QHash<QString, int> placesNow() const;
    // Where the layout puts each row once it lays out the rows as they are now.
    QHash<QString, int> placesLaidOut() const;
    int contentHeight() const;
    void followArrival();
    // The change's rows are where it puts them: its effects go and the rows that left with them.
    void settleChange();

    FolderLayoutModel &m_model;
    std::function<bool(const QString &)> m_useFolder;
    EditFeedback &m_feedback;
    QLabel *m_hint;
    QToolButton *m_expandAll = nullptr;
    QToolButton *m_collapseAll = nullptr;
    QScrollArea *m_scroll;
    QWidget *m_rows = nullptr;
    Legend *m_legend;
    TokenPalette *m_palette;
    bool m_scheduled = false;
    bool m_restyle = false;
    QString m_template;                        // the folder template the rows were last built for
    QList<QPointer<TreeRowView>> m_arriving; // the rows fading in
    QList<QPair<QPointer<TreeRowView>, int>> m_moving; // the rows sliding, with how far below their place they start
    QList<QPointer<Snapshot>> m_leaving;     // pictures of the rows that went, fading out
    int m_heightBefore = 0;                  // the tree's height before a change that shrinks it
    QHash<QString, int> m_laidOut;           // where the layout puts each row, by id
    // The header's symbols and the rows' colours are drawn for one appearance: both follow a switch.
    ThemeWatcher m_theme{this, [this] {
        paintHeaderSymbols();
        m_restyle = true;
        scheduleRebuild();
    }};
    MotionValue m_arrival{m_theme, [this] { followArrival(); }, 1};
};
