#pragma once

#include "engine/OffloadJob.h"
#include "engine/OffloadProgress.h"
#include "engine/OffloadSummary.h"
#include "engine/PlannedFile.h"
#include "engine/RunAnswers.h"
#include "scanning/CardInventory.h"
#include "scanning/CardVolume.h"
#include "scanning/Clip.h"
#include "scanning/DateFilter.h"
#include "scanning/FileRules.h"
#include "scanning/LedgerEntry.h"
#include "scanning/MediaCategory.h"
#include "scanning/ReoffloadMode.h"
#include "scanning/ShortClips.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

class Ledger;

// The state of one card between its scan and the end of one offload: the user's choices for the card, the selection
// they give, and once started the plan, the progress, the verified copies and the summary. A main-thread object;
// every published field notifies its watchers when its value changes.
//
// The phase only moves forward: ready → running → finished. While ready, each qualifying choice recomputes the
// selection at once; afterwards choices are still stored and published but the selection stays as it was at start.
// The copy runs on Qt's thread pool and co-owns the session and the ledger until its end has been applied on the
// main thread, so dropping a running session neither stops the copy nor loses a record. Records go from the copy
// straight to the ledger, so they land even when the main event loop no longer runs. Its lifetime is shared, so a
// session never takes a parent.
class OffloadSession : public QObject, public std::enable_shared_from_this<OffloadSession>
{
    Q_OBJECT
    Q_PROPERTY(QSet<MediaCategory> includedCategories READ includedCategories WRITE setIncludedCategories
                   NOTIFY includedCategoriesChanged)
    Q_PROPERTY(ReoffloadMode reoffloadMode READ reoffloadMode WRITE setReoffloadMode NOTIFY reoffloadModeChanged)
    Q_PROPERTY(QSet<QString> reoffloadIDs READ reoffloadIDs WRITE setReoffloadIDs NOTIFY reoffloadIDsChanged)
    Q_PROPERTY(ShortClipRule shortRule READ shortRule WRITE setShortRule NOTIFY shortRuleChanged)
    Q_PROPERTY(FileRules fileRules READ fileRules WRITE setFileRules NOTIFY fileRulesChanged)
    Q_PROPERTY(DateFilter dateFilter READ dateFilter WRITE setDateFilter NOTIFY dateFilterChanged)
    Q_PROPERTY(qint64 outsideDatesCount READ outsideDatesCount NOTIFY outsideDatesCountChanged)
    Q_PROPERTY(QSet<QString> includedShortIDs READ includedShortIDs WRITE setIncludedShortIDs
                   NOTIFY includedShortIDsChanged)
    Q_PROPERTY(bool includeAllShort READ includeAllShort WRITE setIncludeAllShort NOTIFY includeAllShortChanged)
    Q_PROPERTY(ShortClipSkip skippedShort READ skippedShort NOTIFY skippedShortChanged)
    Q_PROPERTY(QList<Clip> newClips READ newClips NOTIFY newClipsChanged)
    Q_PROPERTY(QSet<QString> reoffloadingIDs READ reoffloadingIDs NOTIFY reoffloadingIDsChanged)
    Q_PROPERTY(qint64 alreadyOffloadedCount READ alreadyOffloadedCount NOTIFY alreadyOffloadedCountChanged)
    Q_PROPERTY(qint64 missingCopyCount READ missingCopyCount NOTIFY missingCopyCountChanged)
    Q_PROPERTY(QString projectInput READ projectInput WRITE setProjectInput NOTIFY projectInputChanged)
    Q_PROPERTY(std::optional<QUuid> cameraID READ cameraID WRITE setCameraID NOTIFY cameraIDChanged)
    Q_PROPERTY(std::optional<QList<PlannedFile>> plan READ plan NOTIFY planChanged)
    Q_PROPERTY(QSet<QString> verifiedIDs READ verifiedIDs NOTIFY verifiedIDsChanged)
    Q_PROPERTY(Phase phase READ phase NOTIFY phaseChanged)
    Q_PROPERTY(OffloadProgress progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(std::optional<OffloadSummary> summary READ summary NOTIFY summaryChanged)
    Q_PROPERTY(std::optional<QDateTime> startedAt READ startedAt NOTIFY startedAtChanged)
    Q_PROPERTY(QStringList copiedPaths READ copiedPaths NOTIFY copiedPathsChanged)
    Q_PROPERTY(bool cardRemoved READ cardRemoved WRITE setCardRemoved NOTIFY cardRemovedChanged)

public:
    enum class Phase { ready, running, finished };
    Q_ENUM(Phase)

    using FinishedCallback = std::function<void(const OffloadSummary &)>;
    using Durations = QHash<QString, double>; // seconds by relative path

    // Sessions are shared with their running copy; the last owner to let go deletes the object on its own thread.
    static std::shared_ptr<OffloadSession> create(const CardVolume &card, const CardInventory &inventory,
                                                  const Durations &durations);
    ~OffloadSession() override;

    QUuid id() const { return m_id; }
    const CardVolume &card() const { return m_card; }
    const CardInventory &inventory() const { return m_inventory; }
    // The card classified again against a ledger that learnt of copies since (an earlier run's copies recovered, a
    // run's own, a copy deleted at the destination): a ready session takes it, so that what it offers to copy never
    // includes a file with a verified copy; a finished one takes it too, as the one record of what the card holds
    // after its run, but keeps the selection it ran. A running one keeps what it started with.
    void setInventory(const CardInventory &inventory);
    // The same card, mounted at another path now (given back elsewhere after an erase held it still): its files are
    // read there from now on, by everything that reads them through the session. Nothing while a run copies them.
    void moveTo(const CardVolume &card);
    // The inventory's files the ledger knows as copied, by whether their copy is still at the destination, and any
    // file of the card by its relative path: they change with the inventory (inventoryChanged), so they are read
    // here rather than kept elsewhere.
    const QSet<QString> &missingIDs() const { return m_missingIDs; }
    const QSet<QString> &offloadedIDs() const { return m_offloadedIDs; }
    std::optional<Clip> clip(const QString &id) const;
    const Durations &durations() const { return m_durations; }

    QSet<MediaCategory> includedCategories() const { return m_includedCategories; }
    void setIncludedCategories(const QSet<MediaCategory> &categories);
    ReoffloadMode reoffloadMode() const { return m_reoffloadMode; }
    void setReoffloadMode(ReoffloadMode mode);
    QSet<QString> reoffloadIDs() const { return m_reoffloadIDs; }
    void setReoffloadIDs(const QSet<QString> &ids);
    ShortClipRule shortRule() const { return m_shortRule; }
    void setShortRule(const ShortClipRule &rule);
    FileRules fileRules() const { return m_fileRules; }
    void setFileRules(const FileRules &rules);
    DateFilter dateFilter() const { return m_dateFilter; }
    void setDateFilter(const DateFilter &filter);
    QSet<QString> includedShortIDs() const { return m_includedShortIDs; }
    void setIncludedShortIDs(const QSet<QString> &ids);
    bool includeAllShort() const { return m_includeAllShort; }
    void setIncludeAllShort(bool includeAll);
    QString projectInput() const { return m_projectInput; }
    void setProjectInput(const QString &project);
    std::optional<QUuid> cameraID() const { return m_cameraID; }
    void setCameraID(const std::optional<QUuid> &camera);
    bool cardRemoved() const { return m_cardRemoved; }
    void setCardRemoved(bool removed);
    void setOnFinished(FinishedCallback callback) { m_onFinished = std::move(callback); }

    // The current selection, written only by its recomputation.
    qint64 outsideDatesCount() const { return m_outsideDatesCount; }
    ShortClipSkip skippedShort() const { return m_skippedShort; }
    QList<Clip> newClips() const { return m_newClips; }
    QSet<QString> reoffloadingIDs() const { return m_reoffloadingIDs; }
    qint64 alreadyOffloadedCount() const { return m_alreadyOffloadedCount; }
    qint64 missingCopyCount() const { return m_missingCopyCount; }
    // Of the missing copies counted there, those the last check before an erase found wanting, by why
    // (LedgerEntry::Wanting); told with missingCopyCountChanged.
    LedgerEntry::WantingCounts missingFoundWanting() const { return m_missingFoundWanting; }

    // The offload.
    std::optional<QList<PlannedFile>> plan() const { return m_plan; }
    QSet<QString> verifiedIDs() const { return m_verifiedIDs; }
    Phase phase() const { return m_phase; }
    OffloadProgress progress() const { return m_progress; }
    std::optional<OffloadSummary> summary() const { return m_summary; }
    std::optional<QDateTime> startedAt() const { return m_startedAt; }
    QStringList copiedPaths() const { return m_copiedPaths; }

    // Includes one short clip again, or skips it again; "include all" first becomes the explicit list of short clips.
    void toggleIncludeShort(const Clip &clip);
    // Marks one offloaded or missing clip for copying again, or removes the mark.
    void toggleReoffload(const Clip &clip);
    // A new main video clip whose known duration is below the rule's threshold, while the rule is on.
    bool isShortClip(const Clip &clip) const;
    std::optional<double> duration(const Clip &clip) const;

    // Copies `plan` into `destination` in the background and records every verified copy in `ledger`. Does nothing
    // unless the session is ready and the plan holds a file.
    void start(const QList<PlannedFile> &plan, const QString &destination, std::shared_ptr<Ledger> ledger);
    // Asks the running copy to stop; the run then ends as any other, with a cancelled summary.
    void cancel();

    // Owned by shared pointers: a parent would delete it a second time.
    void setParent(QObject *) = delete;

Q_SIGNALS:
    void inventoryChanged();
    void includedCategoriesChanged();
    void reoffloadModeChanged();
    void reoffloadIDsChanged();
    void shortRuleChanged();
    void fileRulesChanged();
    void dateFilterChanged();
    void outsideDatesCountChanged();
    void includedShortIDsChanged();
    void includeAllShortChanged();
    void skippedShortChanged();
    void newClipsChanged();
    void reoffloadingIDsChanged();
    void alreadyOffloadedCountChanged();
    void missingCopyCountChanged();
    void projectInputChanged();
    void cameraIDChanged();
    void planChanged();
    void verifiedIDsChanged();
    void phaseChanged();
    void progressChanged();
    void summaryChanged();
    void startedAtChanged();
    void copiedPathsChanged();
    void cardRemovedChanged();

private:
    OffloadSession(const CardVolume &card, const CardInventory &inventory, const Durations &durations);

    void refreshFiles();
    void applyProgress(const OffloadProgress &progress);
    void applyVerifiedCopies(const QList<RunAnswers::Verified> &verified);
    void applyEnd(const OffloadSummary &summary);

    const QUuid m_id;
    CardVolume m_card;
    CardInventory m_inventory;
    QSet<QString> m_missingIDs;
    QSet<QString> m_offloadedIDs;
    QHash<QString, Clip> m_clipsByID;
    const Durations m_durations;

    QSet<MediaCategory> m_includedCategories;
    ReoffloadMode m_reoffloadMode;
    QSet<QString> m_reoffloadIDs;
    ShortClipRule m_shortRule;
    FileRules m_fileRules;
    DateFilter m_dateFilter;
    qint64 m_outsideDatesCount = 0;
    QSet<QString> m_includedShortIDs;
    bool m_includeAllShort = false;
    ShortClipSkip m_skippedShort;
    QList<Clip> m_newClips;
    QSet<QString> m_reoffloadingIDs;
    qint64 m_alreadyOffloadedCount = 0;
    qint64 m_missingCopyCount = 0;
    LedgerEntry::WantingCounts m_missingFoundWanting{};
    QString m_projectInput;
    std::optional<QUuid> m_cameraID;
    std::optional<QList<PlannedFile>> m_plan;
    QSet<QString> m_verifiedIDs;
    Phase m_phase = Phase::ready;
    OffloadProgress m_progress;
    std::optional<OffloadSummary> m_summary;
    std::optional<QDateTime> m_startedAt;
    QStringList m_copiedPaths;
    bool m_cardRemoved = false;
    FinishedCallback m_onFinished;
    std::optional<std::stop_source> m_task;
};
