/*
 * Answers the media stage's questions from the running application without keeping a copy of
 * anything. Reads and requests go straight through the references in m_app, so each call sees the
 * current state, and changes of session or scan are passed on as the host's own signals. Settings
 * and file reveals leave through callbacks, either of which may be empty.
 */
#include "app/AppModelMediaHost.h"

#include "app/cards/CardController.h"
#include "app/offload/OffloadController.h"
#include "stores/Defaults.h"
#include "stores/SettingKeys.h"

AppModelMediaHost::AppModelMediaHost(Sources sources, Defaults *defaults, OpenSettings openSettings, Reveal reveal,
                                     QObject *parent)
    : MediaStageHost(parent), m_app(sources), m_defaults(defaults), m_openSettings(std::move(openSettings)),
      m_reveal(std::move(reveal))
{
    // Signal joined to signal: whoever listens to the host hears the card controller's changes
    // without knowing that controller.
    connect(&m_app.cards, &CardController::sessionChanged, this, &MediaStageHost::sessionChanged);
    connect(&m_app.cards, &CardController::isScanningChanged, this, &MediaStageHost::isScanningChanged);
}

std::shared_ptr<OffloadSession> AppModelMediaHost::session() const
{
    return m_app.cards.session();
}

bool AppModelMediaHost::isScanning() const
{
    return m_app.cards.isScanning();
}

AppSettings &AppModelMediaHost::settings() const
{
    return m_app.settings;
}

Ledger &AppModelMediaHost::ledger() const
{
    return m_app.ledger;
}

CameraStore &AppModelMediaHost::cameras() const
{
    return m_app.cameras;
}

bool AppModelMediaHost::previewHasPlaceholders(const OffloadSession &session) const
{
    return m_app.offload.previewHasPlaceholders(session);
}

QString AppModelMediaHost::cameraTokenValue(const OffloadSession &session) const
{
    return m_app.offload.cameraTokenValue(session);
}

void AppModelMediaHost::setReoffloadMode(ReoffloadMode mode)
{
    m_app.offload.setReoffloadMode(mode);
}

void AppModelMediaHost::selectCamera(const std::optional<QUuid> &id)
{
    m_app.offload.selectCamera(id);
}

void AppModelMediaHost::openSettingsTab(const QString &tab)
{
    // The tab is stored before the window opens, because the window reads it from there. Without
    // defaults the window still opens, just with no tab chosen.
    if (m_defaults)
        m_defaults->setObject(QString::fromLatin1(SettingKeys::settingsTab), tab);
    if (m_openSettings)
        m_openSettings();
}

void AppModelMediaHost::revealFile(const QString &path)
{
    // Calling an empty std::function throws, so without a callback the request is dropped.
    if (m_reveal)
        m_reveal(path);
}
