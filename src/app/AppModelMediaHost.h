#pragma once

#include "app/media/MediaStageHost.h"

#include <functional>

class CardController;
class Defaults;
class OffloadController;

// The media stage's view of the running application: the selected card's session from the card controller, the
// stores, and what the offload controller knows of names and re-offloading. Opening the settings window and revealing
// a file belong to the windows, which hand them in.
class AppModelMediaHost final : public MediaStageHost
{
    Q_OBJECT

public:
    using OpenSettings = std::function<void()>;
    using Reveal = std::function<void(const QString &path)>;

    // What the stage reads and asks; all of it outlives the host.
    struct Sources
    {
        CardController &cards;       // the session on screen and its scan
        AppSettings &settings;
        Ledger &ledger;
        CameraStore &cameras;
        OffloadController &offload;  // the names' placeholders and camera, re-offloading, choosing a camera
    };

    // `defaults` is the settings' database, where the settings window reads the tab to show; may be null.
    AppModelMediaHost(Sources sources, Defaults *defaults, OpenSettings openSettings, Reveal reveal,
                      QObject *parent = nullptr);

    std::shared_ptr<OffloadSession> session() const override;
    bool isScanning() const override;
    AppSettings &settings() const override;
    Ledger &ledger() const override;
    CameraStore &cameras() const override;
    bool previewHasPlaceholders(const OffloadSession &session) const override;
    QString cameraTokenValue(const OffloadSession &session) const override;
    void setReoffloadMode(ReoffloadMode mode) override;
    void selectCamera(const std::optional<QUuid> &id) override;
    void openSettingsTab(const QString &tab) override;
    void revealFile(const QString &path) override;

private:
    const Sources m_app;
    Defaults *m_defaults;
    OpenSettings m_openSettings;
    Reveal m_reveal;
};
