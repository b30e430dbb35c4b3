#pragma once

#include "app/offload/OffloadBlocker.h"
#include "app/destination/PreviewPlan.h"
#include "engine/NamingContext.h"
#include "engine/OffloadSession.h"
#include "engine/PlannedFile.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>

class AppSettings;
class CameraStore;
class CardActions;
class CardController;
class CardJudge;
class DestinationController;
class HistoryController;
class ImportPrompter;
class Ledger;
class ModelWork;
class WindowsLink;

// Starting an offload and seeing it end: what blocks a start, the plan made off the main thread, the names a start
// copies with, what a start remembers for the next card (the project typed, the camera chosen), and the steps that
// follow a run's end. A main-thread part of the application model.
class OffloadController : public QObject
{
    Q_OBJECT

public:
    // What the controller works with; all of it outlives the controller.
    struct Parts
    {
        AppSettings &settings;
        CameraStore &cameras;
        std::shared_ptr<Ledger> ledger;
        ImportPrompter &prompter;       // told when a run ends
        const WindowsLink &windows;     // asked to confirm, and to play the success sound
        ModelWork &work;                // the start's plan is made there
        CardController &cards;          // the session, which it primes as each is made
        CardJudge &judge;               // judges the card again after its run
        CardActions &actions;           // ejects the card after a clean run
        DestinationController &destination; // read at each start and each end
        HistoryController &history;     // counts the clean runs
    };

    explicit OffloadController(Parts parts, QObject *parent = nullptr);

    bool isStarting() const { return m_starting; }
    // A start of this session is being planned: from the press of Offload, through the plan, the space check and the
    // recovery of earlier runs, until it runs or gives up.
    bool isStarting(const OffloadSession &session) const;
    std::optional<QString> offloadBlocker() const;
    OffloadBlockerInput blockerInput() const;
    // Checks, plans off the main thread and starts the session; returns at once. The session is running when
    // `offloadStarted` is emitted.
    void startOffload();
    QString cameraTokenValue(const OffloadSession &session) const;
    NamingContext namingContext(const OffloadSession &session) const;
    void selectCamera(const std::optional<QUuid> &id);
    void setReoffloadMode(ReoffloadMode mode);
    // What the plan shown before an offload starts is made from: what the start plans with, the destination's names
    // included; the session's own plan once it runs. Planned on a worker.
    PreviewPlanRequest previewPlanRequest(const OffloadSession &session) const;
    // What a start plans with, from the same inputs: the session's new files, the effective templates, the names
    // typed and chosen (blanks filled for a preview, where a missing name shows as what it stands for), the file rules
    // and the destination's names.
    PreviewPlanRequest planRequest(const OffloadSession &session, bool fillBlanks) const;
    bool previewHasPlaceholders(const OffloadSession &session) const;

    // A card's new session: it starts with the project last typed (else the one the last run used) and the camera
    // the card was last offloaded with, and reports its end here.
    void prime(const std::shared_ptr<OffloadSession> &session);
    // The user typed a project into the session on screen.
    void projectTyped(const QString &project) { m_typedProject = project; }

Q_SIGNALS:
    // What the copies are named with changed: the templates, quick dump or the cameras.
    void namingChanged();
    // Something a plan is made from changed outside the session: the naming above, the file rules, the destination,
    // what its folders hold, or the drives mounted. The preview planner plans the names shown again.
    void planInputsChanged();
    void startingChanged();
    void offloadStarted();
    // A run ended and everything that follows its end was set going.
    void offloadEnded();

private:
    struct StartPlan
    {
        QList<Clip> clips;      // what was planned
        NamingContext context;  // with which names
        DestinationFacts destination;
        QList<PlannedFile> plan;
        // Set instead of a plan when the card, classified again after recovery, no longer matches the session's
        // classification: the session takes this one and the plan is made again from it.
        std::optional<CardInventory> reclassified;
    };

    // Plans a start of the session on screen off the main thread; false when it cannot start now.
    bool planStart();
    void setStarting(const std::shared_ptr<OffloadSession> &session);
    // The start gave up without a run: what waited for it (an import prompt) goes ahead.
    void startAbandoned();
    void applyStartPlan(const std::weak_ptr<OffloadSession> &session, const QString &destination,
                        const StartPlan &start);
    void offloadFinished(const std::weak_ptr<OffloadSession> &session, const OffloadSummary &summary);

    AppSettings &m_settings;
    CameraStore &m_cameras;
    const std::shared_ptr<Ledger> m_ledger;
    ImportPrompter &m_prompter;
    const WindowsLink &m_windows;
    ModelWork &m_work;
    CardController &m_cards;
    CardJudge &m_judge;
    CardActions &m_actions;
    DestinationController &m_destination;
    HistoryController &m_history;
    bool m_starting = false; // an offload start is being planned
    std::weak_ptr<OffloadSession> m_startingSession; // the session it is planned for
    // What the user last typed as the project: the session that replaces one because the selection moved or the card
    // was scanned again starts with it. The settings remember only what a run used; an emptied field starts from that.
    QString m_typedProject;
};
