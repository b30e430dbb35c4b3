#pragma once

#include "platform/Expected.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class Defaults;

namespace UserFacingVersion {
// The short version without a build number that is already written at its end: "1.4 (57)" with build "57" is "1.4".
// Only one such ending is removed, and only when the build is not empty.
QString updateDisplayVersion(const QString &shortVersion, const QString &build);
} // namespace UserFacingVersion

// What an update feed offers: a newer version and the page where the user gets it. Orvel only points at the page; it
// never downloads or runs anything. Packages from the system's archive update through the system's own tools.
struct UpdateOffer
{
    QString version; // as shown
    QString build;
    QUrl page;       // https only

    friend bool operator==(const UpdateOffer &, const UpdateOffer &) = default;
};

namespace UpdateFeed {
// The feed is a JSON object: {"version": "1.5", "build": "60", "page": "https://…"}. A feed without a version, or
// whose page is not an https address, is not understood.
Expected<UpdateOffer> parse(const QByteArray &json);
// Compares dotted version numbers part by part as numbers ("1.10" is newer than "1.9"; "1.0" equals "1"); negative,
// zero or positive.
int compareVersions(const QString &a, const QString &b);
// Only an https address counts as a feed.
bool isUsableFeed(const QUrl &url);
} // namespace UpdateFeed

// The one update checker: whether a feed is configured (the defaults key "updateFeedURL", else the feed the build was
// made with; none for a build from the system's archive, which then shows no update command at all), whether a check
// can start now, the "Automatically check for updates" setting, and the checks themselves. Main thread only.
class UpdateChecker : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY canCheckForUpdatesChanged)
    Q_PROPERTY(bool automaticallyChecksForUpdates READ automaticallyChecksForUpdates WRITE
                   setAutomaticallyChecksForUpdates NOTIFY automaticallyChecksForUpdatesChanged)

public:
    // Fetches the feed; `done` runs once on the main thread with the bytes or the reason it failed.
    using Fetch = std::function<void(const QUrl &feed, std::function<void(Expected<QByteArray>)> done)>;
    using Clock = std::function<QDateTime()>;

    enum class Outcome { newer, upToDate, failed };
    struct Result
    {
        Outcome outcome = Outcome::failed;
        std::optional<UpdateOffer> offer;
        QString message;     // the user's sentence
        bool userInitiated = false;
    };

    // Without `defaults` no feed is configured.
    UpdateChecker(Defaults *defaults, QString installedVersion, Fetch fetch, Clock now = {}, QObject *parent = nullptr);

    // The feed used when the defaults name none.
    void setBuiltInFeed(const QString &feed) { m_builtInFeed = feed; }
    // The feed in use; empty when none is configured.
    QUrl feed() const;
    static constexpr qint64 checkIntervalSeconds = 86400;

    bool isConfigured() const;
    bool canCheckForUpdates() const;
    bool automaticallyChecksForUpdates() const;
    void setAutomaticallyChecksForUpdates(bool on);

    // A check the user asked for.
    void checkForUpdates();
    // The automatic check: only when a feed is configured, automatic checks are on and the last check is a day old.
    void checkIfDue();

Q_SIGNALS:
    void canCheckForUpdatesChanged();
    void automaticallyChecksForUpdatesChanged();
    void checked(const UpdateChecker::Result &result);

private:
    void check(bool userInitiated);
    void finish(bool userInitiated, const Expected<QByteArray> &bytes);
    QDateTime now() const;

    Defaults *m_defaults;
    QString m_installedVersion;
    Fetch m_fetch;
    Clock m_now;
    QString m_builtInFeed;
    bool m_checking = false;
};
