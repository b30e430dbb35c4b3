/*
 * Stands in for the application behind the media stage: settings, ledger and cameras are real
 * stores on files in a temporary folder, while requests such as opening a settings tab or
 * revealing a file are only recorded. A test opens a session from a card and an inventory; the
 * session is primed from the settings and then announced, and the planner follows it and the
 * settings that shape names. The planner calls back into the host for the current session and for
 * a plan request built from that session and the stores. A second recorder does the same for the
 * preview window, and small builders supply a card and its clips.
 */
#pragma once

#include "app/media/ClipsPreviewer.h"
#include "app/media/MediaStageHost.h"
#include "app/ModelWork.h"
#include "app/destination/PreviewPlanner.h"
#include "engine/NamingNeeds.h"
#include "engine/OffloadPlanner.h"
#include "engine/OffloadSession.h"
#include "engine/Renamer.h"
#include "scanning/Ledger.h"
#include "stores/AppSettings.h"
#include "stores/CameraStore.h"
#include "stores/DefaultsStore.h"

#include <QTemporaryDir>

#include <functional>
#include <memory>

// The application as the media stage sees it, on real stores in a temporary folder and real sessions made from
// inventories the test writes down, with a preview planner of its own wired as the model wires its one. Every request
// the stage makes is recorded; "Re-offload everything" waits for the test's answer, as the confirmation would.
class FakeMediaHost final : public MediaStageHost
{
    Q_OBJECT

public:
    FakeMediaHost()
        : defaults(dir.filePath(QStringLiteral("Orvel.conf"))),
          appSettings(&defaults),
          appLedger(dir.filePath(QStringLiteral("ledger.json"))),
          cameraStore(dir.filePath(QStringLiteral("cameras.json")))
    {
        // Of the settings that prime a session, only the date filter is passed on to one already
        // open; a change to the others reaches a session at the next open().
        connect(&appSettings, &AppSettings::dateFilterChanged, this, [this] {
            if (current)
                current->setDateFilter(appSettings.dateFilter());
        });
        // As the model wires its planner: the session on screen, and what the names are made from outside it.
        connect(this, &MediaStageHost::sessionChanged, &planner, &PreviewPlanner::followSession);
        // One loop variable holds each signal in turn, so the signals listed must share one
        // signature.
        for (auto signal : {&AppSettings::folderTemplateChanged, &AppSettings::fileTemplateChanged,
                            &AppSettings::quickDumpChanged, &AppSettings::fileRulesChanged,
                            &AppSettings::destinationPathChanged})
            connect(&appSettings, signal, &planner, &PreviewPlanner::inputsChanged);
        for (auto signal : {&CameraStore::camerasChanged, &CameraStore::lastCameraIDChanged})
            connect(&cameraStore, signal, &planner, &PreviewPlanner::inputsChanged);
    }

    // Installs a new session as the model does: primed with the settings.
    std::shared_ptr<OffloadSession> open(const CardVolume &card, const CardInventory &inventory,
                                         const OffloadSession::Durations &durations = {}, const QString &project = {})
    {
        // The session is fully primed before sessionChanged goes out, so a listener never sees it
        // with default rules.
        current = OffloadSession::create(card, inventory, durations);
        current->setProjectInput(project);
        current->setIncludedCategories(appSettings.includedCategories());
        current->setShortRule({appSettings.skipShortClips(), double(appSettings.shortClipSeconds())});
        current->setDateFilter(appSettings.dateFilter());
        current->setFileRules(appSettings.fileRules());
        Q_EMIT sessionChanged();
        return current;
    }
    void close()
    {
        // Cleared before the signal, so listeners that ask for the session get null.
        current.reset();
        Q_EMIT sessionChanged();
    }

    std::shared_ptr<OffloadSession> session() const override { return current; }
    bool isScanning() const override { return scanning; }
    // The interface hands out mutable stores from const methods. The casts are sound because the
    // members themselves aren't const, which holds as long as the host isn't created as a const
    // object.
    AppSettings &settings() const override { return const_cast<AppSettings &>(appSettings); }
    Ledger &ledger() const override { return const_cast<Ledger &>(appLedger); }
    CameraStore &cameras() const override { return const_cast<CameraStore &>(cameraStore); }

    // As the model plans: with the names already at the destination.
    PreviewPlanRequest previewPlanRequest(const OffloadSession &session) const
    {
        PreviewPlanRequest request;
        request.sessionPlan = session.plan();
        request.clips = session.newClips();
        request.naming = appSettings.effectiveNaming().value_or(NamingTemplates::standard());
        // Blank parts of the context are filled for the preview only; context() itself leaves them
        // empty.
        request.context = context(session).fillingBlanks();
        request.rules = appSettings.fileRules();
        request.destination = appSettings.destinationPath();
        return request;
    }
    QList<PlannedFile> previewPlan(const OffloadSession &session) const { return previewPlanRequest(session).plan(); }
    bool previewHasPlaceholders(const OffloadSession &session) const override
    {
        // A session that already has a plan is never reported as having placeholders, whatever the
        // fields say now.
        if (session.plan())
            return false;
        const NamingNeeds needs(appSettings.effectiveNaming());
        // The project is judged after sanitizing, as context() does, so text that sanitizes to
        // nothing counts as missing.
        return (needs.needsProject && Renamer::sanitizeName(session.projectInput()).isEmpty())
               || (needs.needsCamera && cameraTokenValue(session).isEmpty());
    }
    QString cameraTokenValue(const OffloadSession &session) const override
    {
        const std::optional<Camera> camera = cameraStore.camera(session.cameraID());
        if (!camera)
            return {};
        // The code wins over the name; the name is used only when nothing of the code is left
        // after sanitizing.
        const QString code = Renamer::sanitizeName(camera->code);
        return code.isEmpty() ? Renamer::sanitizeName(camera->name) : code;
    }
    void setReoffloadMode(ReoffloadMode mode) override
    {
        // Recorded before the phase is checked, so a request that changes nothing still shows up
        // here.
        modeRequests.append(mode);
        if (!current || current->phase() != OffloadSession::Phase::ready)
            return;
        if (mode != ReoffloadMode::everything) {
            current->setReoffloadMode(mode);
            return;
        }
        // Held weakly so that an unanswered confirmation doesn't keep a closed session alive. The
        // phase is checked again on the answer, as the session may have left ready in the
        // meantime.
        const std::weak_ptr<OffloadSession> weak = current;
        pendingConfirmation = [weak](bool confirmed) {
            const auto session = weak.lock();
            if (confirmed && session && session->phase() == OffloadSession::Phase::ready)
                session->setReoffloadMode(ReoffloadMode::everything);
        };
    }
    void answer(bool confirmed)
    {
        // Emptied before it is called, so each confirmation is answered once and a further
        // answer() does nothing.
        auto pending = std::exchange(pendingConfirmation, {});
        if (pending)
            pending(confirmed);
    }
    void selectCamera(const std::optional<QUuid> &id) override
    {
        if (!current || current->phase() != OffloadSession::Phase::ready)
            return;
        // The session takes the camera first, so whatever reacts to the store's change already
        // finds it there.
        current->setCameraID(id);
        cameraStore.remember(id, current->card().volumeIdentity());
    }
    void openSettingsTab(const QString &tab) override
    {
        defaults.setObject(QStringLiteral("settingsTab"), tab);
        openedTabs.append(tab);
    }
    void revealFile(const QString &path) override { revealed.append(path); }

    NamingContext context(const OffloadSession &session) const
    {
        NamingContext context;
        if (!appSettings.quickDump())
            context.project = Renamer::sanitizeName(session.projectInput());
        context.camera = cameraTokenValue(session);
        context.card = Renamer::sanitizeName(session.card().name);
        return context;
    }

    // Declaration order matters: the folder comes first so that it outlives the stores whose files
    // lie in it, and the planner comes after the stores, session, workers and planMaker its
    // callbacks use, so it is destroyed before them.
    QTemporaryDir dir;
    DefaultsStore defaults;
    AppSettings appSettings;
    Ledger appLedger;
    CameraStore cameraStore;
    std::shared_ptr<OffloadSession> current;
    ModelWork work{QStringLiteral("the test's model work"), 2, 5000};
    // The planning on the workers; none: the request's own. Set before the first plan is asked for.
    std::function<QList<PlannedFile>(const PreviewPlanRequest &request)> planMaker;
    PreviewPlanner planner{{work, [this] { return current; },
                            [this](const OffloadSession &session) { return previewPlanRequest(session); },
                            [this](const PreviewPlanRequest &request) {
                                return planMaker ? planMaker(request) : request.plan();
                            }}};
    bool scanning = false;
    QList<ReoffloadMode> modeRequests;
    std::function<void(bool)> pendingConfirmation;
    QStringList openedTabs;
    QStringList revealed;
};

// The preview window, recorded.
class RecordingPreviewer final : public ClipsPreviewer
{
public:
    struct Shown
    {
        QStringList ids;
        qsizetype start = 0;
        friend bool operator==(const Shown &, const Shown &) = default;
    };

    void show(const QList<Item> &items, qsizetype start, MoveCallback onMove) override
    {
        // An empty list leaves the recorder untouched, and keeps the clamp below from getting an
        // upper bound of -1.
        if (items.isEmpty())
            return;
        QStringList ids;
        for (const Item &item : items)
            ids.append(item.id);
        // The start is recorded as clamped, not as asked: with three items, 7 becomes 2 and -1
        // becomes 0.
        shows.append({ids, std::clamp<qsizetype>(start, 0, items.size() - 1)});
        open = true;
        moved = std::move(onMove);
    }
    void close() override
    {
        // Counted even when nothing is open. The move callback is kept, so a test can still call
        // it after closing.
        ++closes;
        open = false;
    }
    bool isOpen() const override { return open; }
    void beep() override { ++beeps; }

    QList<Shown> shows;
    int closes = 0;
    int beeps = 0;
    bool open = false;
    MoveCallback moved;
};

// Clips of a test card.
namespace TestCard {

inline CardVolume card(const QString &name = QStringLiteral("EOS_DIGITAL"))
{
    // The mount path follows the name but the identity is fixed, so cards of different names share
    // one identity.
    return {u"/media/user/" + name, name, QStringLiteral("1234-ABCD")};
}

inline Clip clip(const QString &relativePath, qint64 size = 1000, int day = 1, int minute = 0)
{
    Clip clip;
    // The path is always on the default card's mount, whatever name a test gave its card.
    clip.url = u"/media/user/EOS_DIGITAL/" + relativePath;
    clip.relativePath = relativePath;
    clip.size = size;
    // Day 2 and minute 5 give 2 May 2024, 10:05 UTC; minute must stay within 0 to 59.
    clip.creationDate = QDateTime(QDate(2024, 5, day), QTime(10, minute), QTimeZone::utc());
    clip.modificationDate = clip.creationDate;
    return clip;
}

} // namespace TestCard
