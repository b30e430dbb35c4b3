#include "app/AppModelMediaHost.h"

#include "app/AppModel.h"
#include "app/offload/OffloadController.h"
#include "stores/Defaults.h"
#include "stores/SettingKeys.h"

AppModelMediaHost::AppModelMediaHost(AppModel &model, Defaults *defaults, OpenSettings openSettings, Reveal reveal,
                                     QObject *parent)
    : MediaStageHost(parent), m_model(model), m_defaults(defaults), m_openSettings(std::move(openSettings)), m_reveal(std::move(reveal))
{
    connect(&model.cardController(), &CardController::sessionChanged, this, &MediaStageHost::sessionChanged);
    connect(&model.cardController(), &CardController::isScanningChanged, this, &MediaStageHost::isScanningChanged);
}

std::shared_ptr<OffloadSession> AppModelMediaHost::session() const
{
    return m_model.cardController().session();
}

bool AppModelMediaHost::isScanning() const
{
    return m_model.cardController().isScanning();
}

AppSettings &AppModelMediaHost::settings() const
{
    return m_model.settings();
}

Ledger &AppModelMediaHost::ledger() const
{
    return m_model.ledger();
}

CameraStore &AppModelMediaHost::cameras() const
{
    return m_model.cameras();
}

bool AppModelMediaHost::previewHasPlaceholders(const OffloadSession &session) const
{
    return m_model.offloadController().previewHasPlaceholders(session);
}

QString AppModelMediaHost::cameraTokenValue(const OffloadSession &session) const
{
    return m_model.offloadController().cameraTokenValue(session);
}

void AppModelMediaHost::setReoffloadMode(ReoffloadMode mode)
{
    m_model.offloadController().setReoffloadMode(mode);
}

void AppModelMediaHost::selectCamera(const std::optional<QUuid> &id)
{
    m_model.offloadController().selectCamera(id);
}

void AppModelMediaHost::openSettingsTab(const QString &tab)
{
    if (m_defaults)
        m_defaults->setObject(QString::fromLatin1(SettingKeys::settingsTab), tab);
    if (m_openSettings)
        m_openSettings();
}

void AppModelMediaHost::revealFile(const QString &path)
{
    if (m_reveal)
        m_reveal(path);
}
