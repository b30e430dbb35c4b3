#pragma once

#include "platform/DesktopNotifications.h"
#include "scanning/CardVolume.h"
#include "volumes/ImportPromptPolicy.h"
#include "volumes/MountDebouncer.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QThreadPool>

#include <functional>
#include <memory>

class ImportHost;
class ImportPromptPanel;

// Offers a newly mounted card for import. Judges the volume off the main thread by the import policy, then decides on
// the main thread whether to ask at all (pause, ask-to-import, still mounted, a 20-second debounce per card, queued
// while an offload or a format runs) and asks by desktop notification or floating panel. Main thread only.
class ImportPrompter : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isPaused READ isPaused WRITE setPaused NOTIFY isPausedChanged)
    Q_PROPERTY(QList<CardVolume> queued READ queued NOTIFY queuedChanged)

public:
    enum class Choice { importCard, ignore, dontAsk };

    struct Evaluation
    {
        ImportPromptPolicy::Verdict verdict;
        bool isRemovable = false;
    };
    // Judges a volume from copies taken on the main thread; runs on a worker thread.
    using Evaluator = std::function<Evaluation(const CardVolume &card, const QStringList &destinationPaths,
                                               const QSet<QString> &ignoredIdentities)>;
    using Clock = std::function<MountDebouncer::Clock::time_point()>;

    // With usesNotifications false every prompt is a panel and the notification service is never used.
    explicit ImportPrompter(bool usesNotifications, QObject *parent = nullptr);
    ImportPrompter(bool usesNotifications, std::unique_ptr<DesktopNotifications> notifications, Evaluator evaluator,
                   Clock clock, QObject *parent = nullptr);
    ~ImportPrompter() override;

    // `model` must implement ImportHost; it is held weakly.
    void setModel(QObject *model);

    bool isPaused() const { return m_isPaused; }
    void setPaused(bool paused);
    const QList<CardVolume> &queued() const { return m_queued; }
    bool usesNotifications() const { return m_usesNotifications; }

    // When set, a prompt that would be shown is handed here instead.
    std::function<void(const CardVolume &card)> presentOverride;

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
    void handle(Choice choice, const QString &cardPath);

    void showPanel(const CardVolume &card);
    ImportPromptPanel *panel(const QString &cardPath) const { return m_panels.value(cardPath); }

    // The production evaluator: reads the volume's traits and folders and applies the policy.
    static Evaluation evaluate(const CardVolume &card, const QStringList &destinationPaths,
                               const QSet<QString> &ignoredIdentities);

Q_SIGNALS:
    void isPausedChanged();
    void queuedChanged();

private:
    struct NotificationSettings;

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
    QHash<QString, ImportPromptPanel *> m_panels;
    QHash<QString, QString> m_kinds;
    QHash<quint32, QString> m_notifications; // ids we posted, to the card path each asks about
    std::unique_ptr<DesktopNotifications> m_notificationService;
    Evaluator m_evaluator;
    Clock m_clock;
    bool m_registered = false;
    // Judging reads the card; a slow or sleeping card must not hold up the pool that scanning uses.
    QThreadPool m_evaluations;
};
