#pragma once

#include "app/AppModelMediaHost.h"
#include "app/media/MediaStageModel.h"
#include "ui/main/GridThumbnails.h"
#include "ui/main/MediaPreviewController.h"
#include "ui/main/thumbnails/ThumbnailProvider.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class AppDelegate;
class AppModel;
class ContentView;
class Defaults;
class MainWindow;

// The stages of the main window and what they share, put together once the window, its root and the application's
// delegate exist: the media stage with its preview window, the destination stage, the offload bar, the recent
// offloads and the preset switcher in the toolbar, and the naming pane of the settings window. The widgets belong to
// the window; the view-models they read are kept here, and the media stage, which reads them, goes with them.
class MainWindowStages
{
public:
    MainWindowStages(AppModel &model, AppDelegate &delegate, Defaults *defaults, MainWindow &window,
                     ContentView &content);
    ~MainWindowStages();
    MainWindowStages(const MainWindowStages &) = delete;
    MainWindowStages &operator=(const MainWindowStages &) = delete;

    MediaStageModel &mediaStage() { return m_mediaStage; }
    MediaPreviewController &preview() { return m_preview; }
    ThumbnailProvider &thumbnails() { return m_thumbnails; }

private:
    AppDelegate &m_delegate;
    AppModelMediaHost m_mediaHost;
    MediaStageModel m_mediaStage;
    MediaPreviewController m_preview;
    ThumbnailProvider m_thumbnails;
    std::unique_ptr<GridThumbnails> m_rowPictures;
    QPointer<QWidget> m_mediaView; // reads the view-models above: goes before them
};
