/*
 * Takes a mounted card from its mount to the user's answer. cardMounted copies the host's settings
 * into a judging, startJudgings hands it to a worker when a place is free, and judged brings the
 * verdict back to promptIfAllowed, which refuses, queues or presents. Presenting ends in a desktop
 * notification or a panel, and an answer from either is carried out by handle. An entry in
 * m_judgings means its outcome is still open: judged and abandonJudging each take it out first, so
 * just one of them settles it. The host is looked up afresh at each stage, as it may be gone by
 * then.
 */
#include "volumes/ImportPrompter.h"

#include "platform/DesktopNotifications.h"
#include "platform/Text.h"
#include "platform/Log.h"
#include "volumes/CameraMedia.h"
#include "volumes/ImportHost.h"
#include "volumes/VolumeTraits.h"

#include <QTimer>

namespace {

const char *yesNo(bool value)
{
    return value ? "true" : "false";
}


const QString bodyText = QStringLiteral("Import with Orvel?");

} // namespace

// One card's judging, from the mount to its answer. Main thread only.
struct ImportPrompter::Judging
{
    CardVolume card;
    // Skips the debounce and nothing else: pause, verdict and the mounted check still apply.
    bool force = false;
    std::function<void(bool)> completion;
    // The destinations and ignored identities are copies from the moment of the mount, so the
    // worker never touches the host and later changes do not reach this judging.
    QStringList destinations;
    QSet<QString> ignored;
    // The worker holds a token from this source. The token keeps the stop state alive by itself,
    // so it stays valid after the judging is freed.
    std::stop_source stop;
};

// What the desktop's notification service lets us do, in the terms the prompt's log lines use.
struct ImportPrompter::NotificationSettings
{
    QString authorization; // "authorized" when a service answers, "denied" when none does
    QString alerts;        // "enabled" when the service shows actions, "disabled" when it cannot
    long style = 0;        // 2: an alert with buttons, 1: a banner without, 0: nothing

    // An error counts as no service. A reply without "actions" counts as a service that can show
    // text but take no answer, which gives style 1 and later leads to the panel.
    static NotificationSettings from(const Expected<QStringList> &capabilities)
    {
        if (!capabilities)
            return {QStringLiteral("denied"), QStringLiteral("notSupported"), 0};
        if (!capabilities->contains(QStringLiteral("actions")))
            return {QStringLiteral("authorized"), QStringLiteral("disabled"), 1};
        return {QStringLiteral("authorized"), QStringLiteral("enabled"), 2};
    }
};

// Without notifications the service pointer stays null, so the places that use the service test
// for both the flag and the pointer.
ImportPrompter::ImportPrompter(bool usesNotifications, QObject *parent)
    : ImportPrompter(usesNotifications,
                     usesNotifications ? std::make_unique<DesktopNotifications>() : nullptr, &ImportPrompter::evaluate,
                     [] { return MountDebouncer::Clock::now(); }, parent)
{
}

ImportPrompter::ImportPrompter(bool usesNotifications, std::unique_ptr<DesktopNotifications> notifications,
                               Evaluator evaluator, Clock clock, QObject *parent)
    : QObject(parent)
    , m_usesNotifications(usesNotifications)
    , m_notificationService(std::move(notifications))
    , m_evaluator(std::move(evaluator))
    , m_clock(std::move(clock))
{
}

// Never waits for a judging: each is asked to stop, and what it answers later reaches no one.
ImportPrompter::~ImportPrompter()
{
    // std::as_const keeps the loop from detaching the hash, which would copy it if it were shared.
    for (const std::shared_ptr<Judging> &judging : std::as_const(m_judgings))
        judging->stop.request_stop();
}

void ImportPrompter::setModel(QObject *model)
{
    // The assertion is gone in release builds. A model that is no ImportHost then makes host()
    // return null, and the prompter behaves as if it had none.
    Q_ASSERT(!model || dynamic_cast<ImportHost *>(model));
    m_model = model;
}

void ImportPrompter::setPresenter(std::unique_ptr<ImportPromptPresenter> presenter)
{
    m_presenter = std::move(presenter);
}

// Null when no model is set, when it has been destroyed (the QPointer clears itself) or when it
// does not implement ImportHost. Callers must test the result and should not keep it across calls
// that can run other code.
ImportHost *ImportPrompter::host() const
{
    return dynamic_cast<ImportHost *>(m_model.data());
}

// Pausing cancels nothing under way: running judgings go on and queued cards stay, and
// promptIfAllowed and offloadEnded read the flag when their turn comes.
void ImportPrompter::setPaused(bool paused)
{
    if (m_isPaused == paused)
        return;
    m_isPaused = paused;
    Q_EMIT isPausedChanged();
}

ImportPrompter::Evaluation ImportPrompter::evaluate(const CardVolume &card, const QStringList &destinationPaths,
                                                    const QSet<QString> &ignoredIdentities, std::stop_token stop)
{
    // The traits are read before `stop` is first looked at, so a request made during that read
    // takes effect only when the folders are listed.
    return evaluateTraits(card, VolumeTraits::read(card.url), destinationPaths, ignoredIdentities, stop);
}

ImportPrompter::Evaluation ImportPrompter::evaluateTraits(const CardVolume &card, const VolumeTraits &traits,
                                                          const QStringList &destinationPaths,
                                                          const QSet<QString> &ignoredIdentities, std::stop_token stop)
{
    // Once stopped, no further folder is listed: the answer is not wanted any more.
    const auto list = [&stop](const QString &folder, qsizetype limit) -> std::optional<QStringList> {
        if (stop.stop_requested())
            return std::nullopt;
        return CameraMedia::diskList(folder, limit);
    };
    const bool cameraMedia = CameraMedia::looksLikeCameraMedia(card.url, list);
    const ImportPromptPolicy::Verdict verdict = ImportPromptPolicy::verdict(
        traits, cameraMedia, card.volumeIdentity(), destinationPaths, ignoredIdentities);
    // A stopped judging's answer is dropped; its half-read folders would only make a misleading line.
    if (!stop.stop_requested())
        qCInfo(Log::importPrompt, "Read %s: %s, camera media %s, verdict %s", qUtf8Printable(card.url),
               qUtf8Printable(traits.logDescription()), yesNo(cameraMedia), qUtf8Printable(verdict.text()));
    // The removable flag travels with the verdict because judged needs it to name the volume a
    // card or a drive in the title.
    return {verdict, traits.isRemovable};
}

// Without a host this returns silently and the completion is not called either. The settings
// tested here are tested again in promptIfAllowed, since they can change while the card is judged.
void ImportPrompter::cardMounted(const CardVolume &card, bool force, std::function<void(bool)> completion)
{
    ImportHost *model = host();
    if (!model)
        return;
    if (!model->askToImport() || m_isPaused) {
        qCInfo(Log::importPrompt, "No prompt for %s: askToImport %s, paused %s", qUtf8Printable(card.url),
               yesNo(model->askToImport()), yesNo(m_isPaused));
        return;
    }
    auto judging = std::make_shared<Judging>();
    judging->card = card;
    judging->force = force;
    judging->completion = std::move(completion);
    judging->destinations = model->destinationPaths();
    judging->ignored = model->ignoredImportIdentities();
    // Ids start at 1 and are not reused, so a late answer or timer cannot hit a newer judging,
    // even when the same card is mounted twice.
    const quint64 id = ++m_lastJudging;
    m_judgings.insert(id, judging);
    m_waitingJudgings.push_back(id);
    // The timer is never cancelled: if the judging has been answered by then, abandonJudging finds
    // no entry and returns. With `this` as its context it does not fire once the prompter is
    // destroyed. A limit changed later applies to later mounts only.
    QTimer::singleShot(m_judgingTimeLimit, this, [this, id] { abandonJudging(id); });
    startJudgings();
}

void ImportPrompter::startJudgings()
{
    // With four places all held by stuck reads, a fifth card stays in the queue; if none returns
    // within the default 15000 ms of its mount, it is abandoned without ever having started.
    while (!m_waitingJudgings.empty() && m_judgingsAlive < judgingWidth) {
        // The place is counted before the start, so the limit already holds if anything called
        // from here comes back to this method.
        ++m_judgingsAlive;
        const quint64 id = m_waitingJudgings.front();
        m_waitingJudgings.pop_front();
        // A waiting id always has its entry in m_judgings: cardMounted adds both and
        // abandonJudging removes both. The pointer is used below without a test, so keep the two
        // in step.
        const std::shared_ptr<Judging> judging = m_judgings.value(id);
        if (startJudging(id, *judging))
            continue;
        --m_judgingsAlive;
        qCCritical(Log::importPrompt, "No prompt for %s: no thread to read it on", qUtf8Printable(judging->card.url));
        m_judgings.remove(id);
        if (judging->completion)
            judging->completion(false);
    }
}

bool ImportPrompter::startJudging(quint64 id, const Judging &judging)
{
    // The work captures copies and neither `this` nor the judging, because it may still be running
    // after both are gone. Only the answer's callback uses the prompter.
    m_judges.run(
        this,
        [evaluator = m_evaluator, card = judging.card, destinations = judging.destinations, ignored = judging.ignored,
         stop = judging.stop.get_token()] { return evaluator(card, destinations, ignored, stop); },
        [this, id](const Evaluation &evaluation) { judged(id, evaluation); });
    return true;
}

void ImportPrompter::judged(quint64 id, const Evaluation &evaluation)
{
    // The place is given back whether or not the judging was abandoned, because only now has its
    // thread returned.
    --m_judgingsAlive;
    // An abandoned judging is no longer listed: its late answer is dropped.
    if (const std::shared_ptr<Judging> judging = m_judgings.take(id)) {
        const CardVolume &card = judging->card;
        // The kind has to be stored before promptIfAllowed, which may present at once and build
        // the title from it.
        m_kinds.insert(card.url, evaluation.isRemovable ? QStringLiteral("card") : QStringLiteral("drive"));
        const bool prompted = promptIfAllowed(card, evaluation.verdict, judging->force);
        if (judging->completion)
            judging->completion(prompted);
    }
    // An ended judging, abandoned or not, leaves a place for the next.
    startJudgings();
}

// Ends a judging that is still open when its time is up, whether it is running or still waiting
// for a place.
void ImportPrompter::abandonJudging(quint64 id)
{
    const std::shared_ptr<Judging> judging = m_judgings.take(id);
    if (!judging)
        return;
    // Drops the id if it was still waiting, so it never starts. For a running one this finds
    // nothing, and m_judgingsAlive is left alone: the thread still holds its place until judged is
    // called.
    std::erase(m_waitingJudgings, id);
    judging->stop.request_stop();
    qCInfo(Log::importPrompt, "No prompt for %s: judging it took longer than %lld ms", qUtf8Printable(judging->card.url),
           static_cast<long long>(m_judgingTimeLimit.count()));
    if (judging->completion)
        judging->completion(false);
}

// Looks at the host and the pause again because judging may have taken seconds. Each refusal logs
// its cause, and the debouncer is reached only by a card that passed the checks before it.
bool ImportPrompter::promptIfAllowed(const CardVolume &card, const ImportPromptPolicy::Verdict &verdict, bool force)
{
    ImportHost *model = host();
    if (!verdict.isPrompt() || !model || !model->askToImport() || m_isPaused) {
        qCInfo(Log::importPrompt, "No prompt for %s: verdict %s, paused %s", qUtf8Printable(card.url),
               qUtf8Printable(verdict.text()), yesNo(m_isPaused));
        return false;
    }
    // Compares the whole card and not just its path, so a different card mounted there meanwhile
    // does not inherit this verdict.
    if (!model->mountedCards().contains(card)) {
        qCInfo(Log::importPrompt, "No prompt for %s: it was removed meanwhile", qUtf8Printable(card.url));
        return false;
    }
    // A forced prompt short-circuits this test, so the debouncer is not even asked about it.
    if (!force && !m_debouncer.shouldPrompt(card.volumeIdentity(), m_clock())) {
        qCInfo(Log::importPrompt, "No prompt for %s: asked about it moments ago (debounce)", qUtf8Printable(card.url));
        return false;
    }
    if (model->isBusy() || model->isFormatting()) {
        qCInfo(Log::importPrompt, "Queued the prompt for %s until the offload or format finishes",
               qUtf8Printable(card.url));
        // A card already waiting is not added twice, but the caller still gets true because a
        // prompt is pending.
        if (!m_queued.contains(card)) {
            m_queued.append(card);
            Q_EMIT queuedChanged();
        }
        return true;
    }
    present(card);
    return true;
}

// Call this when an offload or a format ends; it is what brings the queued prompts out.
void ImportPrompter::offloadEnded()
{
    // The queue is emptied before anything is shown, so cards queued by code that presenting runs
    // go into a fresh list and do not disturb the loop.
    const QList<CardVolume> taken = std::exchange(m_queued, {});
    if (!taken.isEmpty())
        Q_EMIT queuedChanged();
    // When asking is off or paused at this point, the cards just taken are dropped and not put
    // back: resuming later does not bring their prompts up.
    if (!host() || !host()->askToImport() || m_isPaused)
        return;
    for (const CardVolume &card : taken) {
        // Presenting may run the host's code; ask afresh for every card.
        if (ImportHost *model = host(); model && model->mountedCards().contains(card))
            present(card);
    }
}

void ImportPrompter::cardRemoved(const CardVolume &card)
{
    if (m_queued.removeIf([&](const CardVolume &queued) { return queued == card; }) > 0)
        Q_EMIT queuedChanged();
    // Forgets the kind with the card, so the next volume at this path does not get a title from
    // the old one.
    m_kinds.remove(card.url);
    dismiss(card);
}

// Chooses the way to ask, in order: the override, the panel when notifications are not in use or
// the host prefers panels, and otherwise whatever the service's capabilities allow. That last step
// ends in a callback, so the prompt may not be up yet when this returns.
void ImportPrompter::present(const CardVolume &card)
{
    if (presentOverride) {
        presentOverride(card);
        return;
    }
    if (!m_usesNotifications || !m_notificationService) {
        showPanel(card);
        return;
    }
    if (host() && host()->prefersPanelPrompts()) {
        showPanel(card);
        return;
    }
    m_notificationService->capabilities([this, card](const Expected<QStringList> &capabilities) {
        presentAsNotification(card, NotificationSettings::from(capabilities));
    });
}

// Only settings with both "authorized" and "enabled" lead to a notification; the other two
// outcomes of NotificationSettings::from end in the panel.
void ImportPrompter::presentAsNotification(const CardVolume &card, const NotificationSettings &settings)
{
    qCInfo(Log::importPrompt, "Prompting for %s: notification authorization %s, alerts %s", qUtf8Printable(card.url),
           qUtf8Printable(settings.authorization), qUtf8Printable(settings.alerts));
    if (settings.authorization != u"authorized") {
        // No notification service on this desktop.
        showPanel(card);
        return;
    }
    if (settings.alerts != u"enabled") {
        // A service that cannot show buttons cannot take an answer.
        qCInfo(Log::importPrompt, "Notification alerts are off for Orvel (alerts %s, style %ld): showing the panel instead",
               qUtf8Printable(settings.alerts), settings.style);
        showPanel(card);
        return;
    }
    postNotification(card);
}

void ImportPrompter::postNotification(const CardVolume &card)
{
    DesktopNotifications::Notification notification;
    notification.appName = QStringLiteral("Orvel");
    notification.icon = QStringLiteral("drive-removable-media");
    notification.summary = title(card);
    notification.body = bodyText;
    // A flat list of pairs, each a key followed by its label. The keys come back in
    // onActionInvoked and must match those in choiceForAction; "default" is the click on the
    // notification itself.
    notification.actions = {QStringLiteral("default"), QStringLiteral("Import"),
                            QStringLiteral("import"),  QStringLiteral("Import"),
                            QStringLiteral("ignore"),  QStringLiteral("Ignore"),
                            QStringLiteral("dontAsk"), QStringLiteral("Don’t Ask for This Card")};
    notification.hints = {{QStringLiteral("desktop-entry"), QStringLiteral("app.orvel")},
                          {QStringLiteral("category"), QStringLiteral("device.added")},
                          {QStringLiteral("sound-name"), QStringLiteral("message-new-instant")}};
    // A second prompt for the same card replaces the first, as one notification per card path.
    for (auto it = m_notifications.cbegin(); it != m_notifications.cend(); ++it) {
        // The hash keeps one entry per path, so at most one id is found. Without a match
        // replacesId keeps its initial value.
        if (it.value().url == card.url)
            notification.replacesId = it.key();
    }
    // The id is known only once the service replies, so the card is recorded here and not when the
    // request is sent.
    m_notificationService->notify(notification, [this, card, title = notification.summary](const Expected<quint32> &id) {
        if (!id) {
            qCCritical(Log::importPrompt, "Posting the notification failed (%s): showing the panel",
                       qUtf8Printable(id.error()));
            showPanel(card);
            return;
        }
        // The old entry must go before the new one is added. In the other order the removal, which
        // matches by path, would delete the new entry too. It also covers a service that answers
        // with a different id than the one replaced.
        m_notifications.removeIf([&](const auto &entry) { return entry.value().url == card.url; });
        m_notifications.insert(*id, card);
        qCInfo(Log::importPrompt, "Posted the notification \"%s\"", qUtf8Printable(title));
    });
}

// Answers to notifications reach the prompter only after this has run. Further calls do nothing,
// which keeps the signals from being connected twice.
void ImportPrompter::registerWithNotificationCenter()
{
    if (!m_usesNotifications || !m_notificationService || m_registered)
        return;
    m_registered = true;
    connect(m_notificationService.get(), &DesktopNotifications::actionInvoked, this, &ImportPrompter::onActionInvoked);
    // Once a notification is closed its id is forgotten, so an action reported for it afterwards
    // is ignored.
    connect(m_notificationService.get(), &DesktopNotifications::notificationClosed, this,
            [this](quint32 id, quint32) { m_notifications.remove(id); });
    m_notificationService->capabilities([](const Expected<QStringList> &capabilities) {
        const NotificationSettings settings = NotificationSettings::from(capabilities);
        qCInfo(Log::importPrompt, "Notifications at launch: authorization %s, alerts %s, style %ld",
               qUtf8Printable(settings.authorization), qUtf8Printable(settings.alerts), settings.style);
    });
}

void ImportPrompter::requestPermissionIfNeeded()
{
}

void ImportPrompter::onActionInvoked(quint32 id, const QString &actionKey)
{
    // Only our own notifications, and the card we kept for each: never a path taken from the bus.
    const auto posted = m_notifications.constFind(id);
    if (posted == m_notifications.cend())
        return;
    // The card is copied because erasing the entry invalidates `posted`. Erasing before handling
    // means a second action with the same id finds nothing.
    const CardVolume card = *posted;
    m_notifications.erase(posted);
    if (const std::optional<Choice> choice = choiceForAction(actionKey))
        handle(*choice, card);
}

// "ignore" also ends up as no choice: the notification's entry is already gone and the host has
// nothing to be told.
std::optional<ImportPrompter::Choice> ImportPrompter::choiceForAction(const QString &actionKey)
{
    if (actionKey == u"import" || actionKey == u"default")
        return Choice::importCard;
    if (actionKey == u"dontAsk")
        return Choice::dontAsk;
    return std::nullopt;
}

// Falls back to "card" when no judging has recorded a kind for this path.
QString ImportPrompter::title(const CardVolume &card) const
{
    return title(card, m_kinds.value(card.url, QStringLiteral("card")));
}

// Adds the kind only when the name does not already end in such a word. "EOS" with kind "card"
// gives "EOS card connected", while "Backup SSD" gives "Backup SSD connected".
QString ImportPrompter::title(const CardVolume &card, const QString &kind)
{
    const QString name = Text::trimUnicodeSpaces(card.name);
    const QString lower = Text::lowercased(name);
    for (const char *word : {"card", "drive", "ssd", "disk"}) {
        const QLatin1String kindWord(word);
        // The space before the word keeps a longer word from matching: "Discard" does not end in "
        // card" and becomes "Discard card connected". The comparison uses the lowercased name, but
        // the title keeps the original letters.
        if (lower == kindWord || lower.endsWith(u' ' + kindWord))
            return name + u" connected";
    }
    return name + u' ' + kind + u" connected";
}

void ImportPrompter::handle(Choice choice, const CardVolume &card)
{
    // Closed before any check, since the panel waits for the prompter to close it and must go even
    // when the answer then reaches nobody.
    closePanel(card.url);
    ImportHost *model = host();
    if (!model)
        return;
    // The answer is about the card the prompt was made for. A prompt closes when its card leaves; an answer that
    // arrives anyway, or finds another card mounted at the same path since, reaches nobody.
    if (!model->mountedCards().contains(card))
        return;
    switch (choice) {
    case Choice::importCard:
        model->showForImport(card);
        break;
    // Nothing is recorded, so the card can be offered again at a later mount.
    case Choice::ignore:
        break;
    case Choice::dontAsk:
        model->ignoreImports(card);
        break;
    }
}

// Takes back whatever is showing for the card's path, panel or notification, without counting as
// an answer.
void ImportPrompter::dismiss(const CardVolume &card)
{
    closePanel(card.url);
    if (!m_usesNotifications || !m_notificationService)
        return;
    for (auto it = m_notifications.begin(); it != m_notifications.end();) {
        if (it.value().url == card.url) {
            m_notificationService->close(it.key());
            // erase returns the next entry, so the iterator advances only in the other branch;
            // doing both would skip one.
            it = m_notifications.erase(it);
        } else {
            ++it;
        }
    }
}

void ImportPrompter::closePanel(const QString &cardPath)
{
    if (m_presenter)
        m_presenter->close(cardPath);
}

// The last resort of the other routes: when no presenter is set, the prompt is not shown at all.
void ImportPrompter::showPanel(const CardVolume &card)
{
    if (!m_presenter) {
        qCWarning(Log::importPrompt, "No panel can show the prompt for %s", qUtf8Printable(card.url));
        return;
    }
    // The answer may be held by the user interface for longer than the prompter lives; the weak
    // pointer turns a late click into nothing. The card is captured by value for the same reason.
    QPointer<ImportPrompter> self(this);
    m_presenter->show(card, title(card), [self, card](Choice choice) {
        if (self)
            self->handle(choice, card);
    });
    qCInfo(Log::importPrompt, "Showed the import panel for %s", qUtf8Printable(card.url));
}
