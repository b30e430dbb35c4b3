#pragma once

#include "app/destination/DestinationReadings.h"
#include "ui/destination/DestinationParts.h"
#include "ui/destination/FolderListing.h"
#include "ui/theme/MotionValue.h"
#include "ui/theme/ThemeWatcher.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class DestinationPicker;
class EditFeedback;
class FolderDropHighlight;
class FolderLayoutModel;
class FolderLayoutView;
class OffloadSession;
class QLabel;
class QPushButton;
class QStackedWidget;
class SpaceInfo;
class StagePanel;

// What the window gives the destination stage; whatever is left empty is the desktop's own.
struct DestinationStageServices
{
    EditFeedback *feedback = nullptr;                     // beeps and ticks
    std::function<void(const QString &tab)> openSettings; // the settings window on a tab
    std::function<void(const QString &folder)> reveal;    // show the folder in the file manager
    FolderListing::Lister lister;                         // the folders below a folder
};

// The third stage of the main window: where the copies go. With no destination it asks for one; with one it shows
// the folder with its favorites, the free space of its volume against what the offload needs, and, once there is
// something to copy, the layout of the folders the offload will create. A folder dropped from the file manager
// becomes the destination. Owns no data: everything is read from its parts and changed through them.
class DestinationStageView : public QWidget
{
    Q_OBJECT

public:
    using Services = DestinationStageServices;

    explicit DestinationStageView(DestinationParts parts, QWidget *parent = nullptr);
    DestinationStageView(DestinationParts parts, Services services, QWidget *parent = nullptr);
    ~DestinationStageView() override;

    StagePanel *panel() const { return m_panel; }
    DestinationPicker *picker() const { return m_picker; }
    SpaceInfo *spaceInfo() const { return m_space; }
    FolderLayoutView *layoutView() const { return m_layout; }
    FolderLayoutModel &layoutModel() const { return *m_layoutModel; }
    // The model's facts of every folder shown: the destination's and the favorites'.
    DestinationReadings &readings() const;
    QPushButton *chooseButton() const { return m_choose; }
    QPushButton *changeButton() const { return m_change; }
    QPushButton *showButton() const { return m_show; }
    bool showsChosenFolder() const;
    bool folderTargeted() const { return m_folderTargeted; }
    bool highlightShown() const;
    // The drop feedback as drawn now: the highlight's opacity and the stage's scale.
    std::pair<double, double> dropFeedback() const;
    static constexpr double dropScale = 1.015;
    // The layout panel as drawn now while it comes in or goes: its opacity and how far below its place (negative:
    // above).
    std::pair<double, qreal> layoutEntrance() const;

    // The stage's folder chooser ("Choose Folder…", "Change…"); does nothing while an offload runs.
    void choose();
    // Reads everything afresh from its parts, the preview planner's plan among them (otherwise done on the next turn
    // of the event loop after a change).
    void refreshNow();

protected:
    // The symbols are pictures in the palette's colours: drawn again when the palette or the style changes, which on
    // xcb comes after the theme says it switched.
    void changeEvent(QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *makeEmptyState();
    QWidget *makeChosenColumn();
    void scheduleRefresh();
    void followSession();
    void followTargeted();
    // The layout panel comes while there is something to plan and goes once there is not; `atOnce`, without sliding.
    void followLayoutPresence(bool wanted, bool atOnce);
    void followLayoutEntrance();
    void setFolderTargeted(bool targeted);
    // The empty state's symbol and the Show button's, in the secondary colour of the appearance shown.
    void paintSymbols();

    DestinationParts m_parts;
    Services m_services;
    EditFeedback &m_feedback;
    std::unique_ptr<FolderLayoutModel> m_layoutModel;
    StagePanel *m_panel;
    QStackedWidget *m_pages;
    QPushButton *m_choose = nullptr;
    DestinationPicker *m_picker = nullptr;
    SpaceInfo *m_space = nullptr;
    FolderLayoutView *m_layout = nullptr;
    QPushButton *m_change = nullptr;
    QPushButton *m_show = nullptr;
    FolderDropHighlight *m_highlight;
    QMetaObject::Connection m_sessionLinks[3];
    std::optional<QString> m_lastPhaseKey;
    bool m_folderTargeted = false;
    bool m_refreshScheduled = false;
    QLabel *m_emptyIcon = nullptr;
    ThemeWatcher m_theme{this, [this] { paintSymbols(); }};
    // 0 without a folder over the stage, 1 with one: the highlight fades in and the stage grows a little.
    MotionValue m_targeted{m_theme, [this] { followTargeted(); }, 0};
    // 0 to 1 as the layout panel slides down into its place, fading in; back to 0 as it leaves.
    MotionValue m_layoutEntrance{m_theme, [this] { followLayoutEntrance(); }, 1};
};
