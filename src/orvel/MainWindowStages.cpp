/*
 * Fills the main window with its stages and connects them to the settings window, the file manager
 * and the shared thumbnails. The constructor starts with the media view, then adds the destination
 * stage, the offload bar and the toolbar's parts, handing each the callbacks it needs; requests to
 * show a file or folder end in reveal. Several callbacks hold references to the window, the
 * settings host or the model, so none may run after those are gone.
 */
#include "orvel/MainWindowStages.h"

#include "orvel/AppDelegate.h"
#include "orvel/ViewParts.h"
#include "ui/destination/DestinationStageView.h"
#include "ui/destination/NamingSettingsView.h"
#include "ui/main/ClipsRowDelegate.h"
#include "ui/main/ClipsListView.h"
#include "ui/main/ClipsStageView.h"
#include "ui/main/ContentView.h"
#include "ui/main/FinderReveal.h"
#include "ui/main/FormatCardButton.h"
#include "ui/main/FormatStatusLine.h"
#include "ui/main/MainToolbar.h"
#include "ui/main/MainWindow.h"
#include "ui/main/MediaPreviewWindow.h"
#include "ui/main/OffloadBar.h"
#include "ui/main/RecentOffloadsView.h"
#include "ui/settings/PresetSwitcher.h"
#include "ui/settings/SettingsTab.h"
#include "ui/settings/SettingsWindow.h"
#include "ui/shell/OpeningNotice.h"
#include "ui/shell/PathNotice.h"

#include <QPointer>

namespace {

// Shows `target` in the file manager; without one, says so over `window` and where `what` ("The copy is") is. The
// user sees at once that the file manager is being opened, and hears where the folder is the moment the desktop says
// it cannot show it.
void reveal(const std::optional<FinderReveal::Target> &target, QWidget *window, const QString &what)
{
    // Returns before the notice goes up, as no answer would follow to end it.
    if (!target || target->path.isEmpty())
        return;
    // The notice may be gone before the desktop answers, so both callbacks hold it weakly and test
    // it first.
    const QPointer<OpeningNotice> opening = OpeningNotice::start(OpeningNotice::fileManagerTitle(), window);
    // An open notice takes the failure message itself; if it is gone, a separate PathNotice gives
    // the same text. The window is held weakly too, in case the answer comes after it.
    const auto notShown = [opening, window = QPointer<QWidget>(window), what](const QString &folder) {
        if (opening)
            opening->failed(PathNotice::notShownTitle(), PathNotice::notShownMessage(what), folder);
        else
            PathNotice::show(PathNotice::notShownTitle(), PathNotice::notShownMessage(what), folder, window);
    };
    const auto shown = [opening] {
        if (opening)
            opening->opened();
    };
    FinderReveal::show(target, QDBusConnection::sessionBus(), notShown, {}, shown);
}

} // namespace

// Members are built in declaration order, so the media host exists before the media stage that
// takes it.
MainWindowStages::MainWindowStages(AppModel &model, AppDelegate &delegate, Defaults *defaults, MainWindow &window,
                                   ContentView &content)
    : m_delegate(delegate),
      m_mediaHost(ViewParts::media(model), defaults, [&delegate] { delegate.settings().show(); },
                  [&window](const QString &path) {
                      reveal(FinderReveal::Target{FinderReveal::Target::select, path}, &window,
                             QStringLiteral("The copy is"));
                  }),
      m_mediaStage(m_mediaHost, model.previewPlanner())
{
    SettingsHost &settings = delegate.settings();
    // A new card voids the thumbnails asked for the last one and closes its preview.
    delegate.windows().thumbnailCanceller = [this] { m_thumbnails.cancelAll(); };
    delegate.windows().previewCloser = [this] { m_preview.close(); };
    m_preview.attach(&window);
    m_mediaStage.listSelection().setPreviewer(&m_preview);
    auto *mediaView = new ClipsStageView(m_mediaStage, &m_thumbnails);
    m_mediaView = mediaView;
    content.setMediaStage(mediaView);
    // The grid's tiles, and the list's rows when they show thumbnails, show the provider's pictures; while an offload
    // copies, they keep up with it.
    m_rowPictures = std::make_unique<GridThumbnails>(m_thumbnails, mediaView->list()->viewport());
    // The lambda keeps a raw pointer to what m_rowPictures owns, so no row may be painted once
    // that member is gone; the destructor deletes the view first.
    mediaView->list()->rowDelegate()->setPictures(
        [pictures = m_rowPictures.get()](const Clip &clip, const QSize &size, qreal scale) {
            return pictures->picture(clip, size, scale);
        });
    // With m_thumbnails as its context the connection ends when the provider is destroyed, which
    // comes before m_mediaStage because members go in reverse order.
    QObject::connect(&m_mediaStage, &MediaStageModel::copyingChanged, &m_thumbnails, [this] {
        m_thumbnails.setCopying(m_mediaStage.isCopying());
    });

    DestinationStageView::Services services;
    services.openSettings = [&settings](const QString &tab) {
        // A tab name that fromRawValue does not recognise opens the destinations tab.
        settings.show(SettingsTabs::fromRawValue(tab).value_or(SettingsTab::destinations));
    };
    services.reveal = [&window](const QString &path) {
        reveal(FinderReveal::Target{FinderReveal::Target::open, path}, &window, QStringLiteral("It is"));
    };
    content.setDestinationStage(new DestinationStageView(ViewParts::destination(model), std::move(services)));

    auto *bar = OffloadBar::following(ViewParts::offloadBar(model), nullptr,
                                      [&window](const QStringList &files, const std::optional<QString> &destination) {
                                          // One file reads "The copy is"; three files, or an empty
                                          // list, read "The copies are".
                                          reveal(FinderReveal::target(files, destination), &window,
                                                 files.size() == 1 ? QStringLiteral("The copy is")
                                                                   : QStringLiteral("The copies are"));
                                      });
    // A clean offload ends with the card's format status and "Format Card…" in its row, where the user looks next.
    bar->setFormatViews([&windowModel = content.model()] {
        // Each call makes a new pair of widgets, both reading the same window model.
        return std::pair<QWidget *, QWidget *>(new FormatStatusLine(windowModel), new FormatCardButton(windowModel));
    });
    content.setOffloadBar(bar);

    MainToolbar *toolbar = window.toolbar();
    toolbar->setPresetSwitcher(
        new PresetSwitcher(ViewParts::presets(model), settings.router(), [&settings] { settings.show(); }));
    toolbar->setRecentOffloadsView(
        RecentOffloadsView::forHistory(model.ledger(), model.historyController(), model.cardController(), nullptr,
                                       [&window](const QString &copy) {
                                           reveal(FinderReveal::Target{FinderReveal::Target::select, copy}, &window,
                                                  QStringLiteral("The copy is"));
                                       }));
    toolbar->setOpenSettings([&settings] { settings.show(); });

    // Only stored here: the naming pane is made when configure is called, so the model must still
    // be alive then.
    settings.configure = [&model](SettingsWindow &settingsWindow) {
        settingsWindow.setPane(SettingsTab::naming, new NamingSettingsView(model.settings(), model.cameras()));
    };
}

MainWindowStages::~MainWindowStages()
{
    // Both hooks capture this, and the delegate may live on after the stages; left set, they would
    // reach into destroyed members.
    m_delegate.windows().thumbnailCanceller = nullptr;
    m_delegate.windows().previewCloser = nullptr;
    // Members are destroyed after this body, so the view that reads them has to go here, ahead of
    // its window. If the window went first, the QPointer is null and the delete does nothing.
    delete m_mediaView;
}
