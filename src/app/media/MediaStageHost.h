#pragma once

#include "engine/PlannedFile.h"
#include "scanning/ReoffloadMode.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class AppSettings;
class CameraStore;
class Ledger;
class OffloadSession;

// What the media stage reads and asks of the application: the selected card's session, the stores, the preview plan
// and the few requests that go through the model. The application model stands behind it in the running program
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

    // The preview plan as work on values taken now, so that it can run off the main thread: a card of thousands of
    // files takes a noticeable time to plan.
    using PlanJob = std::function<QList<PlannedFile>()>;
    virtual PlanJob previewPlanJob(const OffloadSession &session) const = 0;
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
    // Something the preview plan is made from changed outside the session (the destination and what it holds among
    // them): the plan is made again.
    void planInputsChanged();
};
