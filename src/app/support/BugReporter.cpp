/*
 * Runs one bug report from request to hand-over. `compose` collects the quick names on the
 * caller's thread and queues `gather` on the shared device worker; a future watcher brings the
 * result back to `open`. There the files are written first, because the message names those that
 * succeeded, and then the composer is asked. Its answer leads to one of three ends: handed over, a
 * mail link instead, or kept in the folder.
 */
#include "app/support/BugReporter.h"

#include "app/support/MailComposer.h"
#include "app/support/Redaction.h"
#include "app/support/ReportFolder.h"
#include "app/support/Support.h"
#include "platform/AtomicFile.h"
#include "platform/DeviceWork.h"
#include "platform/Log.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFutureWatcher>
#include <QPointer>

namespace {

// A crash report larger than this is cut: a report is read, not archived.
constexpr qint64 maxCrashBytes = 1024 * 1024;

// Reads at most the first 1 MiB. A character split by that cut, or bytes that are not UTF-8,
// become replacement characters instead of failing the read.
std::optional<QString> readCrashText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.read(maxCrashBytes);
    // `read` gives an empty array both for an empty file and on failure; the error state tells
    // them apart, so an empty report still counts as text.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return QString::fromUtf8(bytes);
}

} // namespace

BugReporter::BugReporter(Setup setup, std::unique_ptr<MailComposer> composer, QObject *parent)
    : QObject(parent), m_setup(std::move(setup)), m_composer(std::move(composer))
{
    // Filled in once here because `gather` is static and sees only a copy of the setup. With an
    // empty home, redaction would have no home folder to shorten.
    if (m_setup.home.isEmpty())
        m_setup.home = QDir::homePath();
}

BugReporter::~BugReporter() = default;

// An empty result means there is no folder to use, and the reason has been logged here. Callers
// must test for it before removing or recreating anything.
QString BugReporter::folderBase() const
{
    if (!m_setup.folderBase.isEmpty())
        return m_setup.folderBase;
    const Expected<QString> base = ReportFolder::privateBase();
    if (!base) {
        qCWarning(Log::app, "%s", qUtf8Printable(base.error()));
        return {};
    }
    return *base;
}

void BugReporter::removeLeftovers()
{
    if (const QString base = folderBase(); !base.isEmpty())
        ReportFolder::remove(base);
}

BugReporter::Gathered BugReporter::gather(const Setup &setup, const std::optional<CrashReports::File> &crashReport,
                                          const QStringList &privateNames)
{
    Gathered gathered;
    QStringList names = privateNames;
    if (setup.rememberedNames) {
        names += setup.rememberedNames();
        names.removeDuplicates();
    }
    gathered.info = BugReport::currentSystemInfo(setup.appVersion, setup.build, setup.machine);
    // The log is cut twice: first by age, then by count. A report started at noon UTC on the 10th
    // reads from noon UTC on the 7th, and at most the newest 200 of those lines stay.
    const QDateTime now = setup.now ? setup.now() : QDateTime::currentDateTimeUtc();
    const QStringList raw = setup.readLog ? setup.readLog(now.addSecs(-BugReport::logWindowSeconds)) : QStringList();
    gathered.log = BugReport::recentLogLines(raw, BugReport::logLineLimit, setup.zone, setup.home);
    for (QString &line : gathered.log)
        line = Redaction::replaceNames(line, names);
    if (crashReport) {
        // The name is kept even if the file cannot be read, so the message can still mention the
        // report; `open` attaches it only when the text is there too.
        gathered.crashReportName = crashReport->name();
        // Paths go before names, since the home folder is found by its exact text. With home
        // "/data/Card7" and the name "Card7", replacing names first would leave "/data/<name>/x",
        // which no path rule matches any more.
        if (const std::optional<QString> text = readCrashText(crashReport->path))
            gathered.crashText = Redaction::replaceNames(Redaction::redact(*text, setup.home), names);
    }
    return gathered;
}

void BugReporter::compose(const std::optional<CrashReports::File> &crashReport)
{
    auto *watcher = new QFutureWatcher<Gathered>(this);
    // Connected before the future is set, so that a quick finish is not missed. The reporter is
    // both parent and context, so nothing is delivered once it is gone.
    connect(watcher, &QFutureWatcher<Gathered>::finished, this, [this, watcher] {
        watcher->deleteLater();
        // Work that was cancelled finishes without a result, and asking for one then is not
        // allowed.
        if (watcher->future().isValid() && watcher->future().resultCount() > 0)
            open(watcher->result());
    });
    const QStringList names = m_setup.privateNames ? m_setup.privateNames() : QStringList();
    // The worker gets copies and no `this`, so the reporter may be destroyed while it runs.
    watcher->setFuture(DeviceWork::shared().future(
        [setup = m_setup, crashReport, names] { return gather(setup, crashReport, names); }));
}

void BugReporter::open(const Gathered &gathered)
{
    QStringList attachments;
    const QString base = folderBase();
    // A missing base was already logged by `folderBase`; the empty failure stands for it, and only
    // a failed `recreate` is logged below.
    const Expected<QString> folder = base.isEmpty() ? Expected<QString>(Failure{}) : ReportFolder::recreate(base);
    if (!folder && !base.isEmpty())
        qCWarning(Log::app, "%s", qUtf8Printable(folder.error()));
    if (folder) {
        const QString logPath = *folder + QStringLiteral("/Orvel log.txt");
        if (AtomicFile::write(logPath, BugReport::logAttachment(gathered.info, gathered.log).toUtf8()))
            attachments << logPath;
        if (gathered.crashReportName && gathered.crashText) {
            const QString crashPath = *folder + u'/' + BugReport::crashAttachmentName(*gathered.crashReportName);
            if (AtomicFile::write(crashPath, gathered.crashText->toUtf8()))
                attachments << crashPath;
        }
    }
    QStringList names;
    for (const QString &path : std::as_const(attachments))
        names << QFileInfo(path).fileName();

    const MailMessage message{QString::fromLatin1(Support::supportAddress), BugReport::subject(gathered.info),
                              BugReport::body(gathered.info, names, gathered.crashReportName, std::nullopt),
                              attachments};
    const QString reportFolder = folder ? *folder : QString();
    // No mail program took it: the report stays in its folder, with the message beside the attachments, and the
    // user is told where it is.
    const auto keep = [this, reportFolder, message] {
        QString where;
        if (!reportFolder.isEmpty()) {
            const QString text = QStringLiteral("To: ") + message.recipient + QStringLiteral("\nSubject: ")
                                 + message.subject + QStringLiteral("\n\n") + message.body + u'\n';
            // `where` is set only once the message file is written, so a folder named in `notSent`
            // does hold the message text.
            if (AtomicFile::write(reportFolder + u'/' + QString::fromLatin1(messageFileName), text.toUtf8()))
                where = reportFolder;
        }
        qCWarning(Log::app, "No mail program took the bug report");
        Q_EMIT notSent(where, message.recipient);
    };
    // Builds a new body because a mail link carries no files. The folder is removed only after the
    // link has opened: if that fails, `keep` still needs the attachments.
    const auto fallBack = [this, gathered, base, message, keep] {
        const QString body = BugReport::mailtoBody(gathered.info, gathered.crashReportName, gathered.log);
        const QUrl link = Support::mailURL(BugReport::subject(gathered.info), body);
        const bool opened = m_setup.openUrl ? m_setup.openUrl(link) : QDesktopServices::openUrl(link);
        if (!opened) {
            keep();
            return;
        }
        // Nothing refers to the attachments now.
        if (!base.isEmpty())
            ReportFolder::remove(base);
        Q_EMIT handedOver(false, MailMessage{message.recipient, message.subject, body, {}});
    };
    if (!m_composer) {
        fallBack();
        return;
    }
    QPointer<BugReporter> self(this);
    // The answer can come before this call returns, when the program is not found, or much later,
    // when its process ends. The lambdas hold a plain `this`, so `self` must be checked before
    // either runs.
    m_composer->compose(message, [self, fallBack, keep, message](MailComposer::Answer answer) {
        if (!self)
            return;
        switch (answer) {
        case MailComposer::Answer::handedOver:
            Q_EMIT self->handedOver(true, message);
            break;
        case MailComposer::Answer::notAsked:
            fallBack();
            break;
        case MailComposer::Answer::refused:
            // A mail link would go to the same missing mail program, and its opener does not say when that fails.
            keep();
            break;
        }
    });
}
