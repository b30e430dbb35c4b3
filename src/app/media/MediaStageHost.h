#pragma once

#include "scanning/ReoffloadMode.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>

class AppSettings;
class CameraStore;
class Ledger;
class OffloadSession;

// What the media stage reads and asks of the application: the selected card's session, the stores, what its names
// hold and the few requests that go through the model (the names themselves come from the model's preview planner). The application model stands behind it in the running program
// (AppModelMediaHost); tests stand a small fake of their own behind it. Main thread only.
class MediaStageHost : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual std::shared_ptr<OffloadSession> session() const = 0;
    virtual bool isScanning() const = 0;
    virtual AppSettings &settings() const = 0;
    virtual Ledger &ledger() const = 0;
    virtual CameraStore &cameras() const = 0;

    // The names shown stand for a project or a camera still to be named.
    virtual bool previewHasPlaceholders(const OffloadSession &session) const = 0;
    virtual QString cameraTokenValue(const OffloadSession &session) const = 0;

    virtual void setReoffloadMode(ReoffloadMode mode) = 0;
    virtual void selectCamera(const std::optional<QUuid> &id) = 0;
    // Writes the tab's value under "settingsTab", then opens the settings window.
    virtual void openSettingsTab(const QString &tab) = 0;
    // Shows the file in the desktop's file manager.
    virtual void revealFile(const QString &path) = 0;

Q_SIGNALS:
    void sessionChanged();
    void isScanningChanged();
};
