#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <optional>

// The pieces of a bug report e-mail: what the machine is, Orvel's recent log lines, and the texts of the message. Pure
// functions over values; the report itself is put together by BugReporter.
namespace BugReport {

struct SystemInfo
{
    QString appVersion;
    QString build;
    QString systemVersion;
    QString machineModel;
    QString chip;

    friend bool operator==(const SystemInfo &, const SystemInfo &) = default;
};

// Where the machine's facts are read: the firmware's product strings and the kernel's processor list.
struct MachineSources
{
    QString dmiFolder = QStringLiteral("/sys/class/dmi/id");
    QString cpuInfo = QStringLiteral("/proc/cpuinfo");
};

// A firmware value: the text up to the first zero byte, spaces, tabs and the closing line feed trimmed; none when the
// file cannot be read or holds nothing.
std::optional<QString> firmwareString(const QString &path);
// "Vendor Product" from the firmware ("Unknown Computer" when neither can be read); the vendor is left out when the
// product name already starts with it.
QString machineModel(const MachineSources &sources);
// The first processor's model name ("Unknown processor" when there is none).
QString chip(const MachineSources &sources);
// The system's name and the kernel's version: "Debian GNU/Linux 12 (bookworm) (Linux 6.1.0-18-amd64)".
QString systemVersionString();
SystemInfo currentSystemInfo(const QString &appVersion, const QString &build, const MachineSources &sources = {});

// Lines of the log file ("<UTC stamp> <category> <level>: <message>") as report lines: the time in `zone` with
// milliseconds and its offset, the category without the application's prefix in brackets, then the message.
std::optional<QString> reportLine(const QString &logLine, const QTimeZone &zone);
// The newest `limit` of `logLines` as report lines, oldest first, each redacted against `home`.
QStringList recentLogLines(const QStringList &logLines, int limit, const QTimeZone &zone, const QString &home);

inline constexpr int logLineLimit = 200;
inline constexpr qint64 logWindowSeconds = 259200; // three days
inline constexpr qsizetype mailLinkBodyLimit = 6001; // user-perceived characters a mail link's body stays under

QString subject(const SystemInfo &info);
// The attached log: the version line, then the lines or "(nothing logged recently)", ending with a line feed.
QString logAttachment(const SystemInfo &info, const QStringList &lines);
// The crash report's file name with its last extension replaced by ".txt".
QString crashAttachmentName(const QString &crashReportName);

QString body(const SystemInfo &info, const QStringList &attachments, const std::optional<QString> &crashReportName,
             const std::optional<QStringList> &inlineLog);
// The body of a mail link: the log inline, its oldest lines dropped until the body is shorter than the limit.
QString mailtoBody(const SystemInfo &info, const std::optional<QString> &crashReportName, const QStringList &log);

} // namespace BugReport
