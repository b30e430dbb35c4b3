#pragma once

#include "app/AppMainWindowModel.h"
#include "app/AppModel.h"
#include "app/AppModelMediaHost.h"
#include "app/AppWindows.h"
#include "app/cards/CardEjector.h"
#include "engine/OffloadSummary.h"
#include "scanning/DurationReading.h"
#include "stores/DefaultsStore.h"
#include "volumes/MountSource.h"
#include "support/HangLimit.h"

#include <QHash>
#include <QMutex>
#include <QSemaphore>
#include <QTemporaryDir>

#include <atomic>
#include <functional>
#include <memory>

// Mounts that a test makes and removes by hand.
class ModelMountSource : public MountSource
{
    Q_OBJECT

public:
    QStringList listing;
    QHash<QString, VolumeFacts> volumeFacts;
    std::function<void()> onStart;

    void start() override
    {
        if (onStart)
            onStart();
    }
    QStringList mountedVolumes() const override { return listing; }
    std::optional<VolumeFacts> facts(const QString &path) const override
    {
        if (!volumeFacts.contains(path))
            return std::nullopt;
        return volumeFacts.value(path);
    }
    void add(const QString &path, const QString &label, const std::optional<QString> &uuid = std::nullopt);
    void mount(const QString &path, const QString &label, const std::optional<QString> &uuid = std::nullopt);
    void unmount(const QString &path);
};

// The windows as the model sees them: every request recorded, confirmations answered by the test.
class FakeWindows : public AppWindows
{
public:
    bool active = false;
    bool visible = false;
    int shows = 0;
    int thumbnailCancels = 0;
    int previewCloses = 0;
    int sounds = 0;
    QList<Confirmation> confirmations;
    QList<Confirmation> withdrawn;
    QStringList told;
    std::function<void(bool)> pendingAnswer;
    std::optional<bool> autoAnswer;          // answers every confirmation at once when set
    std::optional<QString> chosenFolder;

    bool isApplicationActive() const override { return active; }
    bool hasVisibleMainWindow() const override { return visible; }
    void showMainWindow(bool) override { ++shows; }
    void confirm(const Confirmation &confirmation, std::function<void(bool)> answer) override
    {
        confirmations.append(confirmation);
        if (autoAnswer)
            answer(*autoAnswer);
        else
            pendingAnswer = std::move(answer);
    }
    // A withdrawn question is answered as cancelled, as a closed box is.
    void withdraw(const Confirmation &confirmation) override
    {
        withdrawn.append(confirmation);
        if (const std::function<void(bool)> answer = std::exchange(pendingAnswer, nullptr))
            answer(false);
    }
    void tell(const QString &sentence) override { told.append(sentence); }
    std::optional<QString> chooseFolder(const std::optional<QString> &, const QString &) override
    {
        return chosenFolder;
    }
    void cancelThumbnails() override { ++thumbnailCancels; }
    void closePreview() override { ++previewCloses; }
    void playSuccessSound() override { ++sounds; }
    void applyAppearance(AppAppearance) override {}
};

// Ejects with `result` once `gate` lets it (at once, until a test takes its permits), and remembers the mount point of
// each card it was asked to eject, also while the gate holds it.
class FakeEjector : public CardEjector
{
public:
    Expected<void> result;
    mutable QSemaphore gate{1000};
    Expected<void> eject(const QString &mountPoint) const override
    {
        {
            const QMutexLocker lock(&m_mutex);
            m_ejected.append(mountPoint);
        }
        gate.acquire();
        return result;
    }
    QStringList ejected() const
    {
        const QMutexLocker lock(&m_mutex);
        return m_ejected;
    }

private:
    mutable QMutex m_mutex;
    mutable QStringList m_ejected;
};

// Durations of one second, except that reads of files whose path contains `gatedPart` wait for release().
class GatedReader : public DurationReading
{
public:
    QString gatedPart;
    mutable QSemaphore gate;
    mutable std::atomic_int waiting{0};
    std::chrono::milliseconds timeLimit() const override { return std::chrono::seconds(30); }
    void release() { gate.release(100); }

private:
    std::optional<double> readDuration(const QString &path, std::stop_token) const override
    {
        if (!gatedPart.isEmpty() && path.contains(gatedPart)) {
            ++waiting;
            gate.acquire();
        }
        return 1.0;
    }
};

// A card folder where the volume watcher accepts cards (the removable-media roots); needs root.
class CardFolder
{
public:
    CardFolder();
    bool isValid() const { return m_dir.isValid(); }
    QString root() const { return m_dir.path(); }
    QString write(const QString &relative, const QByteArray &bytes);

private:
    QTemporaryDir m_dir;
};

// The parts of a model whose stores live in `folder`, that touches nothing of the desktop and prompts silently; the
// rest is made as the running application makes it.
AppModel::Parts quietParts(const QString &folder, Defaults *defaults);

// A model on temporary stores and a fake mount source, started, with fake windows, ejector and reader.
struct ModelRig
{
    QTemporaryDir folder;
    std::unique_ptr<DefaultsStore> defaults;
    ModelMountSource *mounts = nullptr;
    FakeWindows windows;
    std::shared_ptr<FakeEjector> ejector = std::make_shared<FakeEjector>();
    std::shared_ptr<GatedReader> reader = std::make_shared<GatedReader>();
    std::unique_ptr<AppModel> model;

    // `adjust` may change the parts before the model is built.
    explicit ModelRig(const std::function<void(AppModel::Parts &, ModelRig &)> &adjust = {});
    ~ModelRig();
    QString path(const QString &name) const { return folder.path() + u'/' + name; }

    // Waits for the scan of `card` to be applied.
    bool waitForSession(const QString &cardPath, int msecs = HangLimit::msecs);

    // Presses Offload on the selected card once nothing blocks it. The finished run's summary once the ledger has
    // saved what the run recorded; none when the run did not end or the ledger could not save.
    std::optional<OffloadSummary> offload();

    // What the window's adapters are built from, taken from the model.
    AppMainWindowModel::Sources windowSources() const;
    AppModelMediaHost::Sources mediaSources() const;
};

// A model whose ledger lives at `ledgerPath`, offloading every clip, however short, to `destination` under `project`.
std::unique_ptr<ModelRig> rigWithLedger(const QString &ledgerPath, const QString &destination, const QString &project);

// Skips a test that needs card folders under the removable-media roots.
#define ORVEL_REQUIRE_CARD_FOLDERS(folder)                                                                             \
    do {                                                                                                               \
        if (!(folder).isValid())                                                                                       \
            GTEST_SKIP() << "cards are folders under /media, which needs root";                                      \
    } while (false)
