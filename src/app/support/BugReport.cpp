/*
 * Collects facts about the computer and recent log lines and lays them out as the subject, body
 * and attachments of a bug report mail. Machine details are read from the files named in
 * MachineSources, with a fixed text where nothing usable is found. Log lines are reformatted by
 * reportLine() and redacted in recentLogLines(); the functions that build the mail take ready-made
 * lines and do not redact again. mailtoBody() calls body() repeatedly to shorten the log until the
 * text fits a mail link.
 */
#include "app/support/BugReport.h"

#include "app/support/Redaction.h"
#include "platform/Text.h"

#include <QFile>
#include <QSysInfo>

namespace BugReport {

namespace {

// Used by both the attachment and the inline log, so an empty log reads the same in either.
const QString nothingLogged = QStringLiteral("(nothing logged recently)");
// The categories are written under the application id: "app.orvel.App" is the "App" category.
const QString categoryPrefix = QStringLiteral("app.orvel.");

} // namespace

std::optional<QString> firmwareString(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Reads at most 4096 bytes and keeps what stands before the first zero byte, so a terminator
    // does not end up in the text.
    QByteArray bytes = file.read(4096);
    if (const qsizetype zero = bytes.indexOf('\0'); zero >= 0)
        bytes.truncate(zero);
    QString text = Text::trimSpacesAndTabs(QString::fromUtf8(bytes));
    // Trimming handles spaces and tabs only, so line ends are removed one by one with a new trim
    // after each: "Book 5 \n" first loses the line end, then the space before it.
    while (text.endsWith(u'\n'))
        text = Text::trimSpacesAndTabs(text.chopped(1));
    // A file with nothing but blanks counts as missing, which lets machineModel() make do with the
    // other value.
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

QString machineModel(const MachineSources &sources)
{
    const std::optional<QString> vendor = firmwareString(sources.dmiFolder + QStringLiteral("/sys_vendor"));
    const std::optional<QString> product = firmwareString(sources.dmiFolder + QStringLiteral("/product_name"));
    // Avoids naming the maker twice: "Acme" and "ACME Book 5" give "ACME Book 5", while "Acme" and
    // "Book 5" give "Acme Book 5". Case is ignored because the two fields may be written
    // differently.
    if (vendor && product)
        return product->startsWith(*vendor, Qt::CaseInsensitive) ? *product : *vendor + u' ' + *product;
    if (product)
        return *product;
    if (vendor)
        return *vendor;
    return QStringLiteral("Unknown Computer");
}

QString chip(const MachineSources &sources)
{
    QFile file(sources.cpuInfo);
    if (file.open(QIODevice::ReadOnly)) {
        // x86 says "model name"; some ARM kernels say "Model" or "Hardware" instead.
        std::optional<QString> fallback;
        while (!file.atEnd()) {
            const QString line = QString::fromUtf8(file.readLine(4096));
            // Splits at the first colon only, so a value that contains colons stays whole. Both
            // halves are trimmed, which removes padding before the colon and the line end.
            const qsizetype colon = line.indexOf(u':');
            if (colon < 0)
                continue;
            const QString key = line.left(colon).trimmed();
            const QString value = line.mid(colon + 1).trimmed();
            if (value.isEmpty())
                continue;
            if (key == QStringLiteral("model name"))
                return value;
            // Kept in reserve and not returned at once, since a "model name" line may still follow
            // and takes precedence. The first such line with a value is the one kept.
            if (!fallback && (key == QStringLiteral("Model") || key == QStringLiteral("Hardware")))
                fallback = value;
        }
        if (fallback)
            return *fallback;
    }
    return QStringLiteral("Unknown processor");
}

QString systemVersionString()
{
    QString text = QSysInfo::prettyProductName();
    const QString kernel = QSysInfo::kernelVersion();
    // The kernel part is left out altogether when its version is unknown, so no empty brackets
    // appear.
    if (!kernel.isEmpty())
        text += QStringLiteral(" (Linux ") + kernel + u')';
    return text;
}

SystemInfo currentSystemInfo(const QString &appVersion, const QString &build, const MachineSources &sources)
{
    // The values are matched to SystemInfo's fields by order alone. As they are all strings, two
    // swapped ones would still compile.
    return SystemInfo{appVersion, build, systemVersionString(), machineModel(sources), chip(sources)};
}

std::optional<QString> reportLine(const QString &logLine, const QTimeZone &zone)
{
    // Expects a stamp, a space, the category, a space, a further part, then ": " and the message.
    // In UTC "2026-10-26T09:14:00.000Z app.orvel.App info: Started" becomes
    // "2026-10-26T09:14:00.000Z [App] Started"; the part before the colon is dropped. A missing
    // separator passes -1 down to the check below, which rejects the line.
    const qsizetype stampEnd = logLine.indexOf(u' ');
    const qsizetype categoryEnd = stampEnd < 0 ? -1 : logLine.indexOf(u' ', stampEnd + 1);
    const qsizetype messageStart = categoryEnd < 0 ? -1 : logLine.indexOf(QStringLiteral(": "), categoryEnd + 1);
    if (messageStart < 0)
        return std::nullopt;
    // Rejects text that merely has the right separators, such as the continuation of a message
    // with several lines.
    const QDateTime stamp = QDateTime::fromString(logLine.left(stampEnd), Qt::ISODateWithMs);
    if (!stamp.isValid())
        return std::nullopt;
    QString category = logLine.mid(stampEnd + 1, categoryEnd - stampEnd - 1);
    if (category.startsWith(categoryPrefix))
        category = category.mid(categoryPrefix.size());
    const QDateTime local = stamp.toTimeZone(zone);
    QString when = local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    const int offset = local.offsetFromUtc();
    // The offset is that of the stamp's own moment, so lines from either side of a clock change
    // can carry different ones.
    if (offset == 0) {
        when += u'Z';
    } else {
        // The sign is written separately, so hours and minutes come from the absolute value: 19800
        // seconds are 330 minutes and give "+05:30", and -12600 gives "-03:30".
        const int minutes = std::abs(offset) / 60;
        when += (offset < 0 ? u'-' : u'+') + QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QChar(u'0'))
                                                  .arg(minutes % 60, 2, 10, QChar(u'0'));
    }
    return when + QStringLiteral(" [") + category + QStringLiteral("] ") + logLine.mid(messageStart + 2);
}

QStringList recentLogLines(const QStringList &logLines, int limit, const QTimeZone &zone, const QString &home)
{
    QStringList lines;
    if (limit <= 0)
        return lines;
    // Walks back from the newest line and prepends, so the result is still oldest first. Lines
    // that reportLine() rejects do not count towards the limit: with a limit of 2, a good, a bad
    // and a good line yield both good ones.
    for (qsizetype i = logLines.size() - 1; i >= 0 && lines.size() < limit; --i) {
        if (const std::optional<QString> line = reportLine(logLines.at(i), zone))
            lines.prepend(Redaction::redact(*line, home));
    }
    return lines;
}

QString subject(const SystemInfo &info)
{
    return QStringLiteral("Orvel bug report (version ") + info.appVersion + u')';
}

QString logAttachment(const SystemInfo &info, const QStringList &lines)
{
    QString text = QStringLiteral("Orvel ") + info.appVersion + QStringLiteral(" (build ") + info.build
                   + QStringLiteral(")\n");
    text += lines.isEmpty() ? nothingLogged : lines.join(u'\n');
    return text + u'\n';
}

QString crashAttachmentName(const QString &crashReportName)
{
    // Replaces the last extension: "crash-1.json" becomes "crash-1.txt". A dot in first place is
    // part of the name and not an extension, so ".crash" becomes ".crash.txt".
    const qsizetype dot = crashReportName.lastIndexOf(u'.');
    return (dot > 0 ? crashReportName.left(dot) : crashReportName) + QStringLiteral(".txt");
}

QString body(const SystemInfo &info, const QStringList &attachments, const std::optional<QString> &crashReportName,
             const std::optional<QStringList> &inlineLog)
{
    // The two empty strings leave room for the user's answer above the dash; the facts about the
    // app and computer follow below it.
    QStringList lines{
        QStringLiteral("What happened?"),
        crashReportName
            ? QStringLiteral("(Orvel quit unexpectedly. What were you doing just before?)")
            : QStringLiteral("(What were you doing, and what went wrong? Steps to make it happen again help a lot.)"),
        QString(),
        QString(),
        QStringLiteral("—"),
        QStringLiteral("Orvel ") + info.appVersion,
        info.systemVersion,
        QStringLiteral("Computer: ") + info.machineModel + QStringLiteral(", ") + info.chip,
    };
    if (crashReportName)
        lines << QStringLiteral("Crash: ") + *crashReportName;
    if (!attachments.isEmpty())
        lines << QStringLiteral("Attached: ") + attachments.join(QStringLiteral(", "));
    // No value and an empty list mean different things: without a value the log section is left
    // out, with an empty list it appears and says that nothing was logged.
    if (inlineLog) {
        lines << QString() << QStringLiteral("Orvel’s recent log:");
        lines << (inlineLog->isEmpty() ? nothingLogged : inlineLog->join(u'\n'));
    }
    return lines.join(u'\n');
}

QString mailtoBody(const SystemInfo &info, const std::optional<QString> &crashReportName, const QStringList &log)
{
    QStringList lines = log;
    while (!lines.isEmpty()) {
        // Measures the entire body, fixed text included, in characters as a reader counts them. It
        // has to stay below the limit, not just reach it.
        if (Text::graphemes(body(info, {}, crashReportName, lines)).size() < mailLinkBodyLimit)
            break;
        // A tenth at a time: a long log is shortened in a few steps, not one line per step.
        const qsizetype drop = lines.size() < 10 ? 1 : lines.size() / 10;
        // Removes from the front, where the oldest lines are. 250 lines lose 25, then 225 lose 22;
        // below ten lines one goes at a time, so each round removes something and the loop ends.
        lines.remove(0, drop);
    }
    QString text = body(info, {}, crashReportName, lines);
    if (crashReportName)
        text += QStringLiteral("\n\n(The crash report couldn’t be attached. It’s in the folder "
                               "~/.local/state/Orvel/crashes.)");
    return text;
}

} // namespace BugReport
