#pragma once

#include "app/support/BugReport.h"
#include "app/support/CrashReports.h"
#include "app/support/MailComposer.h"

#include <QDateTime>
#include <QObject>
#include <QTimeZone>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

// Puts a bug report together and hands it to the user's mail program; Orvel never sends anything itself. The
// machine's facts, the newest log lines and the crash text are gathered and redacted off the main thread; the
// attachments are written into the private report folder and the message handed over on the main thread. When the
// mail program cannot be asked, a mail link with the log inline opens instead, and the attachments, which nothing
// then refers to, are removed at once. When there is no mail program at all, the report stays in its folder, the
// message written beside the attachments, and `notSent` says where. Otherwise the attachments stay until the next
// report or the next start.
class BugReporter : public QObject
{
    Q_OBJECT

public:
    struct Setup
    {
        QString appVersion;
        QString build;
        // Orvel's raw log lines written at or after a moment, oldest first. Called off the main thread.
        std::function<QStringList(const QDateTime &since)> readLog;
        // Where the report folder goes; the private base when empty.
        QString folderBase;
        QString home;
        // Names to leave out wherever they stand (the cards and drives now in). Called on the main thread when a
        // report starts, so it must be quick.
        std::function<QStringList()> privateNames;
        // More names to leave out that take reading to collect (every card the ledger remembers). Called off the main
        // thread.
        std::function<QStringList()> rememberedNames;
        BugReport::MachineSources machine;
        QTimeZone zone = QTimeZone::systemTimeZone();
        std::function<QDateTime()> now;                // the current time when empty
        std::function<bool(const QUrl &)> openUrl;     // false when nothing opened it; QDesktopServices when empty
    };

    // What goes into one report.
    struct Gathered
    {
        BugReport::SystemInfo info;
        QStringList log;
        std::optional<QString> crashReportName;
        std::optional<QString> crashText; // redacted
    };

    // The message, as text, in the report folder when no mail program took it.
    static constexpr char messageFileName[] = "Message.txt";

    BugReporter(Setup setup, std::unique_ptr<MailComposer> composer, QObject *parent = nullptr);
    ~BugReporter() override;

    // Returns at once; the report is gathered in the background.
    void compose(const std::optional<CrashReports::File> &crashReport = std::nullopt);

    static Gathered gather(const Setup &setup, const std::optional<CrashReports::File> &crashReport,
                           const QStringList &privateNames = {});

    // The report folder of an earlier run, removed at start.
    void removeLeftovers();

Q_SIGNALS:
    // The message went to the mail program (`viaMailProgram`) or out as a mail link.
    void handedOver(bool viaMailProgram, const MailMessage &message);
    // No mail program took the message. `folder` holds the attachments and the message as text; empty when the
    // report could not be written anywhere.
    void notSent(const QString &folder, const QString &recipient);

private:
    void open(const Gathered &gathered);
    QString folderBase() const;

    Setup m_setup;
    std::unique_ptr<MailComposer> m_composer;
};
