/*
 * Claims a folder for one running instance and checks what later claims and raw connections to its
 * socket get back. The first claim becomes primary and listens; a later one hands over, and the
 * primary emits showRequested. The primary lives on the test's thread and needs its event loop to
 * answer, so clients run on worker threads, or in a forked process, while the test waits with
 * waitUntil. Each test has a temporary folder of its own, so no socket is shared between tests.
 */
#include "orvel/SingleInstance.h"
#include "support/HangLimit.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtConcurrent>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A later launch runs in its own process, with blocking calls; here it runs on another thread so that this thread's
// event loop can serve it.
SingleInstance::Claim launchAgain(const QString &folder)
{
    // The folder is captured by value and the instance is created, used and destroyed on the
    // worker thread, so nothing but the resulting claim crosses threads.
    QFuture<SingleInstance::Claim> later = QtConcurrent::run([folder] {
        SingleInstance instance(folder);
        return instance.claim(QDeadlineTimer(HangLimit::msecs));
    });
    // Twice the claim's own deadline, so that a claim which times out can still report its result
    // here. After a failed expectation, result() blocks until the worker is done.
    EXPECT_TRUE(waitUntil([&] { return later.isFinished(); }, HangLimit::msecs * 2));
    return later.result();
}

// Sends `bytes` on a plain connection and returns what came back before the other end closed.
QByteArray sendRaw(const QString &socketPath, const QByteArray &bytes)
{
    QFuture<QByteArray> reply = QtConcurrent::run([socketPath, bytes] {
        QLocalSocket socket;
        socket.connectToServer(socketPath);
        // A marker instead of an empty answer, so that a failed connection cannot pass for a
        // request that was refused without a reply.
        if (!socket.waitForConnected(HangLimit::msecs))
            return QByteArray("no connection");
        socket.write(bytes);
        socket.waitForBytesWritten(HangLimit::msecs);
        QByteArray answer;
        // waitForReadyRead returns false when the other end closes or the limit passes, which ends
        // the loop. The read after it collects bytes that arrived together with the close.
        while (socket.state() == QLocalSocket::ConnectedState && socket.waitForReadyRead(HangLimit::msecs))
            answer += socket.readAll();
        answer += socket.readAll();
        return answer;
    });
    EXPECT_TRUE(waitUntil([&] { return reply.isFinished(); }, HangLimit::msecs * 2));
    return reply.result();
}

class SingleInstanceTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // Mode 0700: the owner alone may enter, list or change the folder. The test with another
        // user loosens this for itself.
        QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QTemporaryDir folder;
};

TEST_F(SingleInstanceTest, ALaterLaunchHandsOverAndTheFirstIsAskedToShowItsWindow)
{
    SingleInstance first(folder.path());
    // The spy is attached before the claim, so that no request can be served uncounted.
    QSignalSpy shows(&first, &SingleInstance::showRequested);
    ASSERT_EQ(first.claim(QDeadlineTimer(HangLimit::msecs)), SingleInstance::Claim::primary);
    EXPECT_TRUE(first.listenError().isEmpty());

    EXPECT_EQ(launchAgain(folder.path()), SingleInstance::Claim::handedOver);
    EXPECT_EQ(shows.count(), 1);
    // A second handover shows that the primary goes on listening after it has served one, with one
    // signal for each launch.
    EXPECT_EQ(launchAgain(folder.path()), SingleInstance::Claim::handedOver);
    EXPECT_EQ(shows.count(), 2);
}

TEST_F(SingleInstanceTest, TheSocketIsTheUsersAlone)
{
    SingleInstance first(folder.path());
    ASSERT_EQ(first.claim(QDeadlineTimer(HangLimit::msecs)), SingleInstance::Claim::primary);
    struct stat info = {};
    ASSERT_EQ(::stat(QFile::encodeName(first.socketPath()).constData(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    // The mask covers all six bits of group and others. Mode 0600 gives 0 and passes; 0660 would
    // leave 0060 and fail.
    EXPECT_EQ(info.st_mode & (S_IRWXG | S_IRWXO), 0u);
    EXPECT_EQ(info.st_uid, ::getuid());
}

TEST_F(SingleInstanceTest, ASocketLeftByACrashedInstanceIsTakenOver)
{
    // What a killed Orvel leaves: a socket file nobody listens on.
    const QString path = folder.filePath(QStringLiteral("app.orvel.socket"));
    // bind creates the socket file and close does not remove it. With no listen in between, the
    // file stays behind with nobody to answer on it.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    // The one extra byte is the terminating zero. Path and terminator together have to fit into
    // sun_path.
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()) + 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
    ::close(fd);
    ASSERT_TRUE(QFileInfo::exists(path));

    SingleInstance instance(folder.path());
    QSignalSpy shows(&instance, &SingleInstance::showRequested);
    ASSERT_EQ(instance.claim(QDeadlineTimer(HangLimit::msecs)), SingleInstance::Claim::primary);
    EXPECT_TRUE(instance.listenError().isEmpty()) << qPrintable(instance.listenError());
    // Becoming primary is not enough: the socket that replaced the stale one must also be
    // reachable for a later launch.
    EXPECT_EQ(launchAgain(folder.path()), SingleInstance::Claim::handedOver);
    EXPECT_EQ(shows.count(), 1);
}

TEST_F(SingleInstanceTest, AfterTheFirstEndsTheNextLaunchIsTheInstance)
{
    {
        // The inner scope destroys the first instance before the next one claims, which stands for
        // an orderly end within one process.
        SingleInstance first(folder.path());
        ASSERT_EQ(first.claim(QDeadlineTimer(HangLimit::msecs)), SingleInstance::Claim::primary);
    }
    SingleInstance next(folder.path());
    EXPECT_EQ(next.claim(QDeadlineTimer(HangLimit::msecs)), SingleInstance::Claim::primary);
}

TEST_F(SingleInstanceTest, AnythingButItsOwnRequestIsRefused)
{
    SingleInstance first(folder.path());
    QSignalSpy shows(&first, &SingleInstance::showRequested);
    ASSERT_EQ(first.claim(QDeadlineTimer(HangLimit::msecs)), SingleInstance::Claim::primary);
    // Another word, two words, capitals, and a line of 4097 bytes including its newline.
    const QByteArray requests[] = {QByteArray("quit\n"), QByteArray("show now\n"), QByteArray("SHOW\n"),
                                   QByteArray(QByteArray(4096, 's') + '\n')};
    // The empty answer means the connection was made and then closed without an acknowledgement.
    for (const QByteArray &request : requests)
        EXPECT_EQ(sendRaw(first.socketPath(), request), QByteArray()) << request.left(20).constData();
    // The proper request still works after the refusals. The count of one below belongs to it, so
    // none of the refused requests raised the signal.
    EXPECT_EQ(sendRaw(first.socketPath(), SingleInstance::showRequest), QByteArray(SingleInstance::acknowledgement));
    EXPECT_EQ(shows.count(), 1);
}

TEST_F(SingleInstanceTest, AnotherUserCannotAskForTheWindow)
{
    if (::getuid() != 0)
        GTEST_SKIP() << "switching to another user needs root";
    // A folder another user can pass through, so that only the socket itself stands in the way.
    QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeGroup
                                             | QFile::ExeOther);
    SingleInstance first(folder.path());
    QSignalSpy shows(&first, &SingleInstance::showRequested);
    ASSERT_EQ(first.claim(QDeadlineTimer(HangLimit::msecs)), SingleInstance::Claim::primary);

    // Encoded before the fork, because the child must not allocate memory.
    const QByteArray path = QFile::encodeName(first.socketPath());
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Only async-signal-safe calls in the child of a threaded process.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(10);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()) + 1);
        // The child reports by exit code: 10 when it could not change user, 1 when connecting
        // failed, 2 when the exchange was incomplete, and 0 when it got a full answer.
        if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
            ::_exit(1); // refused at the door
        const ssize_t sent = ::write(fd, SingleInstance::showRequest, 5);
        char answer[4] = {};
        const ssize_t got = ::read(fd, answer, 3);
        ::_exit(sent == 5 && got == 3 ? 0 : 2);
    }
    // Shared with the worker, so that waitpid still has somewhere to write if the assertion below
    // times out and the test returns first.
    auto status = std::make_shared<int>(-1);
    // Waiting on another thread leaves this one free to run the event loop, so the primary could
    // answer the child if it were willing to.
    QFuture<void> waited = QtConcurrent::run([child, status] { ::waitpid(child, status.get(), 0); });
    ASSERT_TRUE(waitUntil([&] { return waited.isFinished(); }, HangLimit::msecs * 2));
    ASSERT_TRUE(WIFEXITED(*status));
    // Codes 1 and 2 both count as refused. Code 10 is ruled out separately, since a child that
    // never changed user would prove nothing.
    EXPECT_NE(WEXITSTATUS(*status), 0);
    EXPECT_NE(WEXITSTATUS(*status), 10);
    // Delivers whatever is still queued, so that a late request would be counted too.
    QCoreApplication::processEvents();
    EXPECT_EQ(shows.count(), 0);
}

} // namespace
