/*
 * Checks a JSON feed for a newer version and reports the result through a signal. Manual and
 * automatic checks meet in check, which marks the checker busy, records the time and hands the
 * feed to the injected fetch function. Its answer comes back to finish, which parses the offer,
 * compares it with the installed version and emits checked. The busy flag allows one check at a
 * time and is cleared only in finish, so the fetch function has to call back on failure too.
 */
#include "app/support/Updates.h"

#include "platform/Log.h"
#include "stores/Defaults.h"
#include "stores/SettingKeys.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QStringList>

namespace UserFacingVersion {

QString updateDisplayVersion(const QString &shortVersion, const QString &build)
{
    // With build "57" the ending is " (57)", including the space, so "1.4 (57)" is cut to "1.4"
    // and "1.4(57)" stays whole.
    const QString ending = QStringLiteral(" (") + build + u')';
    if (!build.isEmpty() && shortVersion.endsWith(ending))
        return shortVersion.chopped(ending.size());
    return shortVersion;
}

} // namespace UserFacingVersion

namespace UpdateFeed {

bool isUsableFeed(const QUrl &url)
{
    return url.isValid() && url.scheme() == QStringLiteral("https") && !url.host().isEmpty();
}

Expected<UpdateOffer> parse(const QByteArray &json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    const Failure unreadable{QStringLiteral("The update information couldn’t be read.")};
    if (!document.isObject())
        return unreadable;
    const QJsonObject object = document.object();
    // toString gives an empty string for a value that isn't a JSON string, so a version written as
    // the number 1.5 is refused below.
    const QString version = object.value(QStringLiteral("version")).toString().trimmed();
    const QUrl page(object.value(QStringLiteral("page")).toString(), QUrl::StrictMode);
    if (version.isEmpty() || !isUsableFeed(page))
        return unreadable;
    // The build is optional: a missing one becomes an empty string.
    return Expected{UpdateOffer{version, object.value(QStringLiteral("build")).toString().trimmed(), page}};
}

namespace {

// The number a version part starts with ("5 (60)" is 5, "0-beta" is 0).
qlonglong leadingNumber(const QString &part)
{
    // Stops at 18 digits because any such number fits in a qlonglong. isDigit also accepts digits
    // of other scripts, hence the ASCII test. A part with no leading digit counts as 0.
    qsizetype digits = 0;
    while (digits < part.size() && digits < 18 && part.at(digits).isDigit() && part.at(digits).unicode() < 128)
        ++digits;
    return part.left(digits).toLongLong();
}

} // namespace

int compareVersions(const QString &a, const QString &b)
{
    const QStringList left = a.trimmed().split(u'.');
    const QStringList right = b.trimmed().split(u'.');
    // The shorter version is filled up with zeros: "1.4" against "1.4.2" compares 0 with 2 in the
    // third round and gives -1. Text after a part's number is ignored, so "2.0-beta" equals "2.0".
    for (qsizetype i = 0; i < std::max(left.size(), right.size()); ++i) {
        const qlonglong l = i < left.size() ? leadingNumber(left.at(i)) : 0;
        const qlonglong r = i < right.size() ? leadingNumber(right.at(i)) : 0;
        if (l != r)
            return l < r ? -1 : 1;
    }
    return 0;
}

} // namespace UpdateFeed

UpdateChecker::UpdateChecker(Defaults *defaults, QString installedVersion, Fetch fetch, Clock now, QObject *parent)
    : QObject(parent), m_defaults(defaults), m_installedVersion(std::move(installedVersion)),
      m_fetch(std::move(fetch)), m_now(std::move(now))
{
}

QDateTime UpdateChecker::now() const
{
    return m_now ? m_now() : QDateTime::currentDateTimeUtc();
}

QUrl UpdateChecker::feed() const
{
    if (!m_defaults)
        return {};
    // The built-in feed steps in only when nothing is stored. A stored address that isn't usable
    // leaves the checker without a feed.
    const QString text = m_defaults->string(QString::fromLatin1(SettingKeys::updateFeed)).value_or(m_builtInFeed);
    const QUrl url(text, QUrl::StrictMode);
    return UpdateFeed::isUsableFeed(url) ? url : QUrl();
}

bool UpdateChecker::isConfigured() const
{
    return !feed().isEmpty();
}

bool UpdateChecker::canCheckForUpdates() const
{
    return isConfigured() && bool(m_fetch) && !m_checking;
}

bool UpdateChecker::automaticallyChecksForUpdates() const
{
    if (!m_defaults)
        return false;
    return m_defaults->storedBool(QString::fromLatin1(SettingKeys::automaticallyChecksForUpdates)).value_or(true);
}

void UpdateChecker::setAutomaticallyChecksForUpdates(bool on)
{
    // An unset value reads as on, so turning it on then writes nothing and emits nothing.
    if (!m_defaults || on == automaticallyChecksForUpdates())
        return;
    m_defaults->setBool(QString::fromLatin1(SettingKeys::automaticallyChecksForUpdates), on);
    Q_EMIT automaticallyChecksForUpdatesChanged();
}

void UpdateChecker::checkForUpdates()
{
    check(true);
}

void UpdateChecker::checkIfDue()
{
    // isConfigured is false without defaults, so the pointer can be used below.
    if (!isConfigured() || !automaticallyChecksForUpdates())
        return;
    const QVariant last = m_defaults->object(QString::fromLatin1(SettingKeys::lastUpdateCheck));
    // A check 23 hours ago stops here; one exactly 86400 seconds ago does not. A stored time in
    // the future, as after the clock was set back, gives negative seconds, and the last test keeps
    // it from blocking checks until then.
    if (last.metaType().id() == QMetaType::QDateTime && last.toDateTime().isValid()
        && last.toDateTime().secsTo(now()) < checkIntervalSeconds && last.toDateTime() <= now())
        return;
    check(false);
}

void UpdateChecker::check(bool userInitiated)
{
    if (!canCheckForUpdates())
        return;
    // Set before the fetch starts: a fetch that answers at once runs finish inside the call, and
    // setting the flag afterwards would leave it stuck.
    m_checking = true;
    Q_EMIT canCheckForUpdatesChanged();
    // Recorded at the start, so a failed check also holds back the automatic one for a day.
    m_defaults->setObject(QString::fromLatin1(SettingKeys::lastUpdateCheck), now());
    // Becomes null when the checker is destroyed, so a late answer is dropped.
    QPointer<UpdateChecker> self(this);
    m_fetch(feed(), [self, userInitiated](const Expected<QByteArray> &bytes) {
        if (self)
            self->finish(userInitiated, bytes);
    });
}

void UpdateChecker::finish(bool userInitiated, const Expected<QByteArray> &bytes)
{
    // Cleared before checked is emitted, so a listener can start another check from its slot.
    m_checking = false;
    Q_EMIT canCheckForUpdatesChanged();
    // The outcome starts as failed, so the error branch only has to fill in the message.
    Result result;
    result.userInitiated = userInitiated;
    // A failed fetch and an unreadable feed become the same kind of failure, handled once below.
    const Expected<UpdateOffer> offer = bytes ? UpdateFeed::parse(*bytes) : Expected<UpdateOffer>(bytes.failure());
    if (!offer) {
        result.message = QStringLiteral("Orvel couldn’t check for updates. ") + offer.error();
        qCWarning(Log::app, "%s", qUtf8Printable(result.message));
    } else if (const QString shown = UserFacingVersion::updateDisplayVersion(offer->version, offer->build);
               UpdateFeed::compareVersions(shown, m_installedVersion) > 0) {
        result.outcome = Outcome::newer;
        result.offer = *offer;
        result.message =
            QStringLiteral("Orvel ") + shown + QStringLiteral(" is available. You have ") + m_installedVersion + u'.';
    } else {
        // Also reached when the feed offers an older version, or the same version with another
        // build, since the build takes no part in the comparison.
        result.outcome = Outcome::upToDate;
        result.message = QStringLiteral("Orvel ") + m_installedVersion + QStringLiteral(" is the newest version.");
    }
    Q_EMIT checked(result);
}
