#pragma once

#include "ui/theme/StageState.h"
#include "ui/theme/ThemeWatcher.h"

#include <QWidget>

#include <optional>

class CameraField;
class CategoryPicker;
class Crossfade;
class ClipsListView;
class DateFilterPicker;
class MediaCountRow;
class MediaListHeader;
class MediaStageGrid;
class MediaStageModel;
class NameField;
class NothingToCopyView;
class QLabel;
class QProgressBar;
class QStackedWidget;
class QVBoxLayout;
class QuickDumpToggle;
class StagePanel;
class StaggeredReveal;
class ThumbnailProvider;

// The media stage, the second stage of the main window: what is on the selected card and what an offload would copy,
// under which names, with what is offloaded already, missing or left on the card. It shows a placeholder while no card
// is selected (or one is being scanned), else the counts, the offload fields and the chosen list. It shows the stage's
// own state and hands each of its views the parts of the stage that view shows (the counts, the lists' texts, the
// selection, the rows' marks); every choice goes back to the part it concerns.
class ClipsStageView : public QWidget
{
    Q_OBJECT

public:
    // `thumbnails` gives the grid's tiles their pictures; without it they show the files' symbols.
    explicit ClipsStageView(MediaStageModel &stage, ThumbnailProvider *thumbnails = nullptr, QWidget *parent = nullptr);
    ~ClipsStageView() override;

    MediaStageModel &stage() const { return m_stage; }
    StagePanel *panel() const { return m_panel; }
    StageState stageState() const;
    bool showsPlaceholder() const;
    QString placeholderText() const;
    bool showsEmptyCard() const;
    bool showsNothingToCopy() const;
    // The to-copy list's place while the names of the card's new files are planned: none when the list is shown.
    std::optional<QString> preparingNamesText() const;

    MediaCountRow *counts() const { return m_counts; }
    NameField *nameField() const { return m_name; }
    CameraField *cameraField() const { return m_camera; }
    QuickDumpToggle *quickDump() const { return m_quickDump; }
    DateFilterPicker *dates() const { return m_dates; }
    MediaListHeader *header() const { return m_header; }
    CategoryPicker *categoryPicker() const { return m_picker; }
    NothingToCopyView *nothingToCopy() const { return m_nothing; }
    ClipsListView *list() const { return m_list; }
    MediaStageGrid *grid() const { return m_grid; }
    // The entrance of the files to copy, played once per session when they first come on screen.
    StaggeredReveal *reveal() const { return m_reveal; }
    // What the quick-dump switch's flip moves: the fields and the list fade from their old look to the new one.
    Crossfade *quickDumpFade() const { return m_quickDumpFade; }
    // What including a short clip moves: the lists fade from their old look to the new one.
    Crossfade *listFade() const { return m_listFade; }
    static constexpr double includeSeconds = 0.25;
    // The rows or the grid, whichever the layout shows.
    QWidget *shownList() const;
    // The rectangle of an item in the shown rows or grid, in global coordinates; empty when it is not shown.
    QRect globalItemRect(const QString &id) const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The file-type picker joins the list header's line when both fit there, and takes a line of its own otherwise.
    void placePicker();
    QWidget *makePlaceholder();
    QWidget *makeContent();
    QWidget *makeFields();
    QWidget *makeEmptyCard();
    QWidget *makePreparingNames();
    void refresh();
    void refreshFields();
    void sessionReplaced();
    void showNoPreview();
    // Starts the entrance when the files to copy are on screen for the first time in this session.
    void revealWhenShown();

    MediaStageModel &m_stage;
    StagePanel *m_panel;
    QStackedWidget *m_pages;
    QLabel *m_placeholder = nullptr;
    QProgressBar *m_scanBusy = nullptr; // moves while a card is scanned, unless motion is reduced
    QWidget *m_content = nullptr;
    QStackedWidget *m_preview = nullptr;
    QStackedWidget *m_listOrNothing = nullptr; // the list, why nothing is copied, or that the names are coming
    QProgressBar *m_namesBusy = nullptr;        // moves while the names are planned, unless motion is reduced
    MediaCountRow *m_counts = nullptr;
    NameField *m_name = nullptr;
    CameraField *m_camera = nullptr;
    QuickDumpToggle *m_quickDump = nullptr;
    DateFilterPicker *m_dates = nullptr;
    MediaListHeader *m_header = nullptr;
    CategoryPicker *m_picker = nullptr;
    QVBoxLayout *m_listLayout = nullptr;
    bool m_pickerInHeader = false;
    NothingToCopyView *m_nothing = nullptr;
    ClipsListView *m_list = nullptr;
    MediaStageGrid *m_grid = nullptr;
    QStackedWidget *m_rowsOrGrid = nullptr;
    ThumbnailProvider *m_thumbnails;
    ThemeWatcher m_motion;
    StaggeredReveal *m_reveal;
    Crossfade *m_quickDumpFade = nullptr;
    Crossfade *m_listFade = nullptr;
};
