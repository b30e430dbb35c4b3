#pragma once

#include "platform/DesktopNotifications.h"
#include "platform/DeviceWork.h"
#include "scanning/CardVolume.h"
#include "volumes/ImportPromptPolicy.h"
#include "volumes/ImportPromptPresenter.h"
#include "volumes/VolumeTraits.h"
#include "volumes/MountDebouncer.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <stop_token>

class ImportHost;

// Offers a newly mounted card for import. Judges the volume off the main thread by the import policy, then decides on
// the main thread whether to ask at all (pause, ask-to-import, still mounted, a 20-second debounce per card, queued
// while an offload or a format runs) and asks by desktop notification or, through its presenter, floating panel.
// Main thread only.
//
// Judging reads the card, and a dead or sleeping device can hold such a read for ever, so every judging runs on a
// thread of its own that the prompter never joins: going away never waits for one. A judging that has not answered
// within the judging time limit (counted from the mount, waiting included) is abandoned: no prompt, and its late
// answer is dropped. At most judgingWidth judging threads are alive at once, abandoned ones included; more wait their
// turn.
class ImportPrompter : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isPaused READ isPaused WRITE setPaused NOTIFY isPausedChanged)
    Q_PROPERTY(QList<CardVolume> queued READ queued NOTIFY queuedChanged)

public:
    using Choice = ImportPromptPresenter::Choice;

    struct Evaluation
    {
        ImportPromptPolicy::Verdict verdict;
        bool isRemovable = false;
    };
    // Judges a volume from copies taken on the main thread; runs on a thread of its own, and may stop early (its
    // answer is not used then) once `stop` is requested.
    using Evaluator = std::function<Evaluation(const CardVolume &card, const QStringList &destinationPaths,
                                               const QSet<QString> &ignoredIdentities, std::stop_token stop)>;
    using Clock = std::function<MountDebouncer::Clock::time_point()>;

    static constexpr int judgingWidth = 4;
    static constexpr std::chrono::milliseconds defaultJudgingTimeLimit{15000};

    // With usesNotifications false every prompt is a panel and the notification service is never used.
    explicit ImportPrompter(bool usesNotifications, QObject *parent = nullptr);
    ImportPrompter(bool usesNotifications, std::unique_ptr<DesktopNotifications> notifications, Evaluator evaluator,
                   Clock clock, QObject *parent = nullptr);
    ~ImportPrompter() override;

    // `model` must implement ImportHost; it is held weakly.
    void setModel(QObject *model);
    // What shows the floating panels; without one, a prompt that would be a panel is only logged.
    void setPresenter(std::unique_ptr<ImportPromptPresenter> presenter);
    void setJudgingTimeLimit(std::chrono::milliseconds limit) { m_judgingTimeLimit = limit; }
    // Judgings started whose answer has not arrived yet, abandoned ones included: each holds its place until its
    // thread has returned and its answer has reached the main thread. Once it is 0, every answer has arrived.
    int judgingsAlive() const { return m_judgingsAlive; }

    bool isPaused() const { return m_isPaused; }
    void setPaused(bool paused);
    const QList<CardVolume> &queued() const { return m_queued; }
    bool usesNotifications() const { return m_usesNotifications; }

    // When set, a prompt that would be shown is handed here instead.
    std::function<void(const CardVolume &card)> presentOverride;

    // Judges the card off the main thread, then prompts if allowed. `completion` learns whether it prompted; it is not
    // called when askToImport is off or prompts are paused, nor once the prompter is gone.
    void cardMounted(const CardVolume &card, bool force = false, std::function<void(bool prompted)> completion = {});
    // True when the prompt was shown or queued.
    bool promptIfAllowed(const CardVolume &card, const ImportPromptPolicy::Verdict &verdict, bool force);
    void offloadEnded();
    void cardRemoved(const CardVolume &card);

    // Follows the answers to our notifications and logs what the notification service offers.
    void registerWithNotificationCenter();
    // The desktop asks no permission for notifications: nothing to request.
    void requestPermissionIfNeeded();

    QString title(const CardVolume &card) const;
    static QString title(const CardVolume &card, const QString &kind);
    // The choice a notification action stands for: "import" and the default action (a click on the notification)
    // import, "dontAsk" ignores the card for good, anything else is no choice.
    static std::optional<Choice> choiceForAction(const QString &actionKey);
    // The answer to the prompt offered for `card`, the volume as it was when the prompt was made.
    void handle(Choice choice, const CardVolume &card);

    void showPanel(const CardVolume &card);

    // The production evaluator: reads the volume's traits and folders and applies the policy.
    static Evaluation evaluate(const CardVolume &card, const QStringList &destinationPaths,
                               const QSet<QString> &ignoredIdentities, std::stop_token stop = {});
    // The same with traits already read: reads the folders and applies the policy.
    static Evaluation evaluateTraits(const CardVolume &card, const VolumeTraits &traits,
                                     const QStringList &destinationPaths, const QSet<QString> &ignoredIdentities,
                                     std::stop_token stop = {});

Q_SIGNALS:
    void isPausedChanged();
    void queuedChanged();

private:
    struct NotificationSettings;
    struct Judging;

    void startJudgings();
    bool startJudging(quint64 id, const Judging &judging);
    // Takes a judging's answer, which arrives on the main thread once its thread has returned.
    void judged(quint64 id, const Evaluation &evaluation);
    void abandonJudging(quint64 id);

    ImportHost *host() const;
    void present(const CardVolume &card);
    void presentAsNotification(const CardVolume &card, const NotificationSettings &settings);
    void postNotification(const CardVolume &card);
    void dismiss(const CardVolume &card);
    void closePanel(const QString &cardPath);
    void onActionInvoked(quint32 id, const QString &actionKey);

    const bool m_usesNotifications;
    bool m_isPaused = false;
    QList<CardVolume> m_queued;
    QPointer<QObject> m_model;
    MountDebouncer m_debouncer;
    std::unique_ptr<ImportPromptPresenter> m_presenter;
    QHash<QString, QString> m_kinds;
    QHash<quint32, CardVolume> m_notifications; // ids we posted, to the card each asks about
    std::unique_ptr<DesktopNotifications> m_notificationService;
    Evaluator m_evaluator;
    Clock m_clock;
    bool m_registered = false;

    std::chrono::milliseconds m_judgingTimeLimit = defaultJudgingTimeLimit;
    QHash<quint64, std::shared_ptr<Judging>> m_judgings; // waiting or running, by id
    std::deque<quint64> m_waitingJudgings;                // in the order of the mounts
    quint64 m_lastJudging = 0;
    int m_judgingsAlive = 0;
    // Never waited for: a judging stuck on a volume is left behind, its answer reaching no one.
    DeviceWork m_judges{{QStringLiteral("import judgings"), judgingWidth, 0}};
};
