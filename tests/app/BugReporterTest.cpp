/*
 * Drives BugReporter from compose to its final signal, with callbacks in place of the clock, log
 * and desktop and a recording composer in place of the mail program. The reporter redacts the log
 * and crash text, writes them to a private folder and passes a message to the composer, whose
 * answer picks the ending: handed over, a mail link instead, or left in the folder. The signals
 * come later, so each test sets up its spies before calling compose and then waits. Further tests
 * run ReportFolder on real folders and links, and XdgEmailComposer on a small shell script.
 */
#include "app/support/BugReporter.h"
#include "app/support/MailComposer.h"
#include "app/support/ReportFolder.h"
#include "support/HangLimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <QTemporaryDir>
#include <QThread>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <atomic>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A file that can't be opened reads as a null string, so a missing attachment shows up as a failed
// comparison.
QString readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Doesn't create folders: the parent has to exist already.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Takes the place of the mail program and gives one preset answer from inside compose, before it
// returns.
class RecordingComposer : public MailComposer
{
public:
    explicit RecordingComposer(Answer answer) : m_answer(answer) {}
    void compose(const MailMessage &message, std::function<void(Answer)> done) override
    {
        messages.append(message);
        // What the mail program would find in the folder while it has the message.
        for (const QString &path : message.attachments)
            contents.append(readAll(path));
        // Has to come after the reading above: once the answer is given, the reporter may remove
        // the folder, as it does when it falls back to a mail link.
        done(m_answer);
    }
    QList<MailMessage> messages;
    // Holds the attachment texts in the order of the message's attachments.
    QStringList contents;

private:
    Answer m_answer;
};

// Supplies a reporter with a fixed time, log and set of names. The openUrl callback holds a
// pointer to the fixture, so the fixture must outlive the reporter and stay where it is; the tests
// declare it first for that reason.
struct Fixture
{
    QTemporaryDir dir;
    QStringList opened;
    bool linksOpen = true; // whether the desktop has anything that opens a mail link
    // Borrowed: the reporter owns the composer, so this is valid while the reporter lives. It is
    // null until a reporter is made.
    RecordingComposer *composer = nullptr;

    BugReporter::Setup setup()
    {
        BugReporter::Setup setup;
        setup.appVersion = QStringLiteral("1.4");
        setup.build = QStringLiteral("57");
        setup.home = QStringLiteral("/home/al");
        setup.folderBase = dir.filePath(QStringLiteral("private"));
        setup.zone = QTimeZone(QByteArrayLiteral("UTC"));
        setup.now = [] { return QDateTime(QDate(2026, 12, 14), QTime(12, 0), Qt::UTC); };
        setup.readLog = [](const QDateTime &since) {
            // The log is asked for from three days before the report: noon on 14 December gives
            // noon on 11 December.
            EXPECT_EQ(since, QDateTime(QDate(2026, 12, 11), QTime(12, 0), Qt::UTC));
            return QStringList{QStringLiteral("2026-12-14T11:00:00.000Z app.orvel.App info: Card inserted: <private>"),
                               QStringLiteral("2026-12-14T11:00:01.000Z app.orvel.App info: /media/al/CARD/A.MOV"),
                               QStringLiteral("2026-12-14T11:00:02.000Z app.orvel.ImportPrompt info: Import “Wedding”?")};
        };
        setup.privateNames = [] { return QStringList{QStringLiteral("Wedding")}; };
        // The return value tells the reporter whether a link could be opened. A false here is what
        // turns the mail link fallback into notSent.
        setup.openUrl = [this](const QUrl &url) {
            if (linksOpen)
                opened << url.toString(QUrl::FullyEncoded);
            return linksOpen;
        };
        QDir().mkpath(setup.folderBase);
        // The mode that mkpath gives depends on the umask, so the folder is set to 0700
        // explicitly.
        QFile::setPermissions(setup.folderBase, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return setup;
    }

    // Covers the two common answers: true is handedOver and false is notAsked. A refusal has to be
    // requested through the other overload.
    std::unique_ptr<BugReporter> reporter(bool composerAccepts)
    {
        return reporter(composerAccepts ? MailComposer::Answer::handedOver : MailComposer::Answer::notAsked);
    }
    std::unique_ptr<BugReporter> reporter(MailComposer::Answer answer)
    {
        auto recording = std::make_unique<RecordingComposer>(answer);
        // Taken before the move, which leaves the unique_ptr empty.
        composer = recording.get();
        return std::make_unique<BugReporter>(setup(), std::move(recording));
    }

    QString folder() const { return dir.filePath(QStringLiteral("private/Orvel Bug Report")); }
};

TEST(BugReporter, TheMailProgramGetsTheRedactedLogAndCrashTextFromAPrivateFolder)
{
    Fixture fixture;
    const QString crashPath = fixture.dir.filePath(QStringLiteral("Orvel-2026-12-14-1.crash"));
    // Holds a path under the home folder and a private name, so both kinds of redaction are
    // exercised on the crash text.
    ASSERT_TRUE(writeFile(crashPath, "Orvel 1.4\n#0 /home/al/build/orvel(+0x12) [0x55]\nWedding\n"));
    std::unique_ptr<BugReporter> reporter = fixture.reporter(true);
    QSignalSpy handed(reporter.get(), &BugReporter::handedOver);
    reporter->compose(CrashReports::File{crashPath, QDateTime::currentDateTimeUtc()});
    ASSERT_TRUE(handed.wait(HangLimit::msecs));

    // True means the mail program took the message; the mail link fallback sends false.
    EXPECT_TRUE(handed.first().at(0).toBool());
    ASSERT_EQ(fixture.composer->messages.size(), 1);
    const MailMessage &message = fixture.composer->messages.first();
    EXPECT_EQ(message.recipient, QStringLiteral("support@orvel.app"));
    EXPECT_EQ(message.subject, QStringLiteral("Orvel bug report (version 1.4)"));
    // The log comes first and the crash text second. The crash is attached under a .txt name,
    // while the body still gives the name of the original .crash file.
    EXPECT_EQ(message.attachments, (QStringList{fixture.folder() + QStringLiteral("/Orvel log.txt"),
                                                fixture.folder() + QStringLiteral("/Orvel-2026-12-14-1.txt")}));
    EXPECT_TRUE(message.body.contains(QStringLiteral("\nCrash: Orvel-2026-12-14-1.crash\n"
                                                     "Attached: Orvel log.txt, Orvel-2026-12-14-1.txt")));
    // The log travels as an attachment here, so the body doesn't repeat it.
    EXPECT_FALSE(message.body.contains(QStringLiteral("recent log")));
    // A placeholder already in the log passes through unchanged. In the crash text the path ends
    // before the bracket, so the offset "(+0x12)" survives.
    EXPECT_EQ(fixture.composer->contents,
              (QStringList{QStringLiteral("Orvel 1.4 (build 57)\n"
                                          "2026-12-14T11:00:00.000Z [App] Card inserted: <private>\n"
                                          "2026-12-14T11:00:01.000Z [App] <path>\n"
                                          "2026-12-14T11:00:02.000Z [ImportPrompt] Import “<name>”?\n"),
                           QStringLiteral("Orvel 1.4\n#0 <path>(+0x12) [0x55]\n<name>\n")}));
    EXPECT_TRUE(fixture.opened.isEmpty());

    struct stat info = {};
    // lstat doesn't follow links, so a link in the folder's place would show its own mode. The
    // mask strips the file type bits, and 0700 leaves access to the owner alone.
    ASSERT_EQ(::lstat(QFile::encodeName(fixture.folder()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

// The card names the ledger remembers take a copy of the whole ledger to collect: that happens with the report's other
// reading, never on the main thread, and they are left out of the log and the crash text all the same.
TEST(BugReporter, NamesThatTakeReadingAreCollectedOffTheMainThreadAndLeftOut)
{
    Fixture fixture;
    const QString crashPath = fixture.dir.filePath(QStringLiteral("Orvel-2026-12-14-1.crash"));
    ASSERT_TRUE(writeFile(crashPath, "Orvel 1.4\nCard Dumps\n"));
    // The setup is changed by hand before the reporter is built, because the fixture's reporter
    // functions offer no way to replace a callback.
    BugReporter::Setup setup = fixture.setup();
    setup.readLog = [](const QDateTime &) {
        return QStringList{QStringLiteral("2026-12-14T11:00:00.000Z app.orvel.App info: Offloaded “Card Dumps”")};
    };
    // Written on one thread and read on another, hence atomic. It is declared before the reporter,
    // since the callback refers to it.
    std::atomic<QThread *> collectedOn{nullptr};
    setup.rememberedNames = [&collectedOn] {
        collectedOn = QThread::currentThread();
        return QStringList{QStringLiteral("Card Dumps")};
    };
    auto recording = std::make_unique<RecordingComposer>(MailComposer::Answer::handedOver);
    fixture.composer = recording.get();
    BugReporter reporter(setup, std::move(recording));
    QSignalSpy handed(&reporter, &BugReporter::handedOver);
    reporter.compose(CrashReports::File{crashPath, QDateTime::currentDateTimeUtc()});
    ASSERT_TRUE(handed.wait(HangLimit::msecs));
    // Shows that the callback ran at all; otherwise the null start value would pass the next
    // check.
    ASSERT_NE(collectedOn.load(), nullptr);
    EXPECT_NE(collectedOn.load(), QThread::currentThread());
    ASSERT_EQ(fixture.composer->contents.size(), 2);
    // Two texts are expected, the log and the crash report, and the name has to be gone from both.
    for (const QString &content : fixture.composer->contents) {
        EXPECT_FALSE(content.contains(QStringLiteral("Card Dumps"))) << content.toStdString();
        EXPECT_TRUE(content.contains(QStringLiteral("<name>"))) << content.toStdString();
    }
}

TEST(BugReporter, WithoutAMailProgramAMailLinkOpensAndTheAttachmentsAreRemoved)
{
    Fixture fixture;
    std::unique_ptr<BugReporter> reporter = fixture.reporter(false);
    QSignalSpy handed(reporter.get(), &BugReporter::handedOver);
    // A crash report that has gone by the time it is read is still named.
    reporter->compose(CrashReports::File{fixture.dir.filePath(QStringLiteral("Orvel-gone.crash")), {}});
    ASSERT_TRUE(handed.wait(HangLimit::msecs));

    EXPECT_FALSE(handed.first().at(0).toBool());
    ASSERT_EQ(fixture.composer->messages.size(), 1);
    // The crash file doesn't exist, so there is nothing to attach for it.
    EXPECT_EQ(fixture.composer->messages.first().attachments.size(), 1); // the log only
    EXPECT_TRUE(fixture.composer->messages.first().body.endsWith(QStringLiteral("Attached: Orvel log.txt")));
    ASSERT_EQ(fixture.opened.size(), 1);
    const QUrl link(fixture.opened.first());
    EXPECT_EQ(link.scheme(), QStringLiteral("mailto"));
    const QString body = QUrlQuery(link).queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded);
    // The link's body has no "Attached" line, as a mail link brings no files along; the log is
    // written into the body instead.
    EXPECT_TRUE(body.contains(QStringLiteral("Crash: Orvel-gone.crash\n\nOrvel’s recent log:\n")));
    EXPECT_TRUE(body.contains(QStringLiteral("[ImportPrompt] Import “<name>”?\n\n(The crash report couldn’t be attached.")));
    // Nothing needs the files once the link has opened, so the folder goes too.
    EXPECT_FALSE(QFileInfo::exists(fixture.folder()));
}

// No mail program, whether xdg-email says so or nothing opens the mail link: the report stays in its folder with the
// message beside it, and the reporter says where.
TEST(BugReporter, WithoutAnyMailProgramTheReportStaysInItsFolderAndTheReporterSaysWhere)
{
    struct Case
    {
        const char *what;
        MailComposer::Answer answer;
        bool linksOpen;
    };
    // The first case leaves links working on purpose, to show that a refusal doesn't fall back to
    // one. The second reaches the same end by trying a link and failing.
    for (const Case &c : {Case{"xdg-email found no mail program", MailComposer::Answer::refused, true},
                          Case{"no xdg-email, and nothing opens a mail link", MailComposer::Answer::notAsked, false}}) {
        SCOPED_TRACE(c.what);
        // A new fixture each round brings its own temporary folder, so the second case can't pass
        // on files left by the first.
        Fixture fixture;
        fixture.linksOpen = c.linksOpen;
        std::unique_ptr<BugReporter> reporter = fixture.reporter(c.answer);
        QSignalSpy handed(reporter.get(), &BugReporter::handedOver);
        QSignalSpy unsent(reporter.get(), &BugReporter::notSent);
        reporter->compose();
        ASSERT_TRUE(unsent.wait(HangLimit::msecs));
        // One of the two signals ends a report: notSent came, so handedOver must not have.
        EXPECT_TRUE(handed.isEmpty());
        EXPECT_TRUE(fixture.opened.isEmpty()) << "no mail link is opened after xdg-email found no mail program";
        EXPECT_EQ(unsent.first().at(0).toString(), fixture.folder());
        EXPECT_EQ(unsent.first().at(1).toString(), QStringLiteral("support@orvel.app"));
        EXPECT_TRUE(readAll(fixture.folder() + QStringLiteral("/Orvel log.txt")).contains(QStringLiteral("<path>")));
        const QString text = readAll(fixture.folder() + u'/' + QString::fromLatin1(BugReporter::messageFileName));
        // The saved message starts with its recipient and subject, then a blank line and the body,
        // so that a user can copy it into a mail by hand.
        EXPECT_TRUE(text.startsWith(QStringLiteral("To: support@orvel.app\nSubject: Orvel bug report (version 1.4)\n\n")))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Attached: Orvel log.txt"))) << text.toStdString();
    }
}

TEST(BugReporter, EachReportStartsFromAnEmptyFolderAndLeftoversGoAtStart)
{
    Fixture fixture;
    std::unique_ptr<BugReporter> reporter = fixture.reporter(true);
    QDir().mkpath(fixture.folder());
    // The file is planted after the reporter exists, so it is compose that has to clear it away.
    ASSERT_TRUE(writeFile(fixture.folder() + QStringLiteral("/old.txt"), "old"));
    QSignalSpy handed(reporter.get(), &BugReporter::handedOver);
    reporter->compose();
    ASSERT_TRUE(handed.wait(HangLimit::msecs));
    EXPECT_FALSE(QFileInfo::exists(fixture.folder() + QStringLiteral("/old.txt")));
    // After a handover the folder stays, as the mail program may still be reading from it. It is
    // removeLeftovers that deletes it later.
    EXPECT_TRUE(QFileInfo::exists(fixture.folder() + QStringLiteral("/Orvel log.txt")));
    reporter->removeLeftovers();
    EXPECT_FALSE(QFileInfo::exists(fixture.folder()));
}

TEST(ReportFolder, ALinkOrAFolderOpenToOthersIsNeverUsed)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString base = dir.filePath(QStringLiteral("base"));
    QDir().mkpath(base);
    const QString target = dir.filePath(QStringLiteral("target"));
    QDir().mkpath(target);
    // A witness: if recreate followed the link while removing, this file would be gone.
    ASSERT_TRUE(writeFile(target + QStringLiteral("/keep.txt"), "keep"));
    // A link planted where the folder goes is removed, not followed: what it points at stays.
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(),
                        QFile::encodeName(base + QStringLiteral("/Orvel Bug Report")).constData()),
              0);
    const Expected<QString> folder = ReportFolder::recreate(base);
    ASSERT_TRUE(folder) << qPrintable(folder.error());
    EXPECT_FALSE(QFileInfo(*folder).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(target + QStringLiteral("/keep.txt")));

    EXPECT_TRUE(ReportFolder::checkPrivate(*folder));
    // 0755 lets the group and others read and enter the folder, which is enough for the check to
    // fail on a folder that passed just before.
    ASSERT_EQ(::chmod(QFile::encodeName(*folder).constData(), 0755), 0);
    EXPECT_FALSE(ReportFolder::checkPrivate(*folder));
    const QString link = dir.filePath(QStringLiteral("link"));
    ASSERT_EQ(::symlink(QFile::encodeName(base).constData(), QFile::encodeName(link).constData()), 0);
    EXPECT_FALSE(ReportFolder::checkPrivate(link));

    // This asks for the real base on the machine running the test, so the checks are about its
    // properties and not an exact path. Names directly under /tmp can be taken by other users
    // beforehand.
    const Expected<QString> privateBase = ReportFolder::privateBase();
    ASSERT_TRUE(privateBase) << qPrintable(privateBase.error());
    EXPECT_TRUE(ReportFolder::checkPrivate(*privateBase));
    EXPECT_FALSE(privateBase->startsWith(QStringLiteral("/tmp/Orvel")));
}

TEST(XdgEmailComposer, HandsEveryPartOverAsItsOwnArgumentWithoutAShell)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString record = dir.filePath(QStringLiteral("arguments"));
    const QString program = dir.filePath(QStringLiteral("xdg-email"));
    // Records each argument NUL-terminated, so that line breaks and spaces inside one stay visible.
    ASSERT_TRUE(writeFile(program, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$RECORD\"\n"
                                   "exit \"${EXIT_CODE:-0}\"\n"));
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The script inherits its environment from the test process, which is how it learns where to
    // write and, further down, which code to exit with.
    qputenv("RECORD", QFile::encodeName(record));

    // The body is full of things a shell would expand or strip: a command substitution, backquotes
    // and both kinds of quotes. They must arrive unchanged.
    const MailMessage message{QStringLiteral("support@orvel.app"), QStringLiteral("Orvel bug report (version 1.4)"),
                              QStringLiteral("What happened?\n$(touch pwned) `id` \"q\" 'q'"),
                              {QStringLiteral("/run/user/1/Orvel Bug Report/Orvel log.txt")}};
    for (const int exitCode : {0, 4}) {
        qputenv("EXIT_CODE", QByteArray::number(exitCode));
        XdgEmailComposer composer(program);
        std::optional<MailComposer::Answer> answer;
        composer.compose(message, [&answer](MailComposer::Answer given) { answer = given; });
        // The answer depends on the exit code, so it can't be known before the script has ended.
        ASSERT_TRUE(waitUntil([&answer] { return answer.has_value(); }));
        // Exit code 0 counts as handed over, and 4 as refused.
        EXPECT_EQ(*answer, exitCode == 0 ? MailComposer::Answer::handedOver : MailComposer::Answer::refused);
    }
    QFile recorded(record);
    ASSERT_TRUE(recorded.open(QIODevice::ReadOnly));
    QStringList arguments = QString::fromUtf8(recorded.readAll()).split(QChar(u'\0'));
    // Each argument ends in a NUL, so the split leaves an empty piece at the end: "a", NUL, "b",
    // NUL gives "a", "b" and "". The script overwrites its record, so this is the second run's.
    arguments.removeLast();
    EXPECT_EQ(arguments, (QStringList{QStringLiteral("--utf8"), QStringLiteral("--subject"), message.subject,
                                      QStringLiteral("--body"), message.body, QStringLiteral("--attach"),
                                      message.attachments.first(), message.recipient}));
    // The file would appear in the working folder if the substitution in the body had been run.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("pwned")));

    XdgEmailComposer missing(dir.filePath(QStringLiteral("no-such-program")));
    std::optional<MailComposer::Answer> answer;
    missing.compose(message, [&answer](MailComposer::Answer given) { answer = given; });
    ASSERT_TRUE(waitUntil([&answer] { return answer.has_value(); }));
    // A program that can't be started is notAsked, not refused. The difference matters to
    // BugReporter, which tries a mail link after the first but not after the second.
    EXPECT_EQ(*answer, MailComposer::Answer::notAsked);
    // The variables belong to the whole process, so they are cleared for the tests that follow.
    qunsetenv("RECORD");
    qunsetenv("EXIT_CODE");
}

} // namespace
