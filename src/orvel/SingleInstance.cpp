#include "orvel/SingleInstance.h"

#include "platform/Log.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>

#include <cerrno>
#include <memory>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr char lockName[] = "app.orvel.lock";
constexpr char startupLockName[] = "app.orvel.startup.lock";
constexpr char socketName[] = "app.orvel.socket";

// A connection that says nothing useful within this time is dropped, so a stray client cannot hold one open.
constexpr int requestTimeoutMsecs = 5000;
constexpr qsizetype maxRequestBytes = 16;

int openLockFile(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    return ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
}

// Held while one launch decides whether it is the instance and, if so, starts listening: a launch that finds the
// instance lock taken can then rely on the socket being there.
class StartupLock
{
public:
    explicit StartupLock(const QString &path) : m_fd(openLockFile(path))
    {
        if (m_fd >= 0) {
            while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
            }
        }
    }
    ~StartupLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    StartupLock(const StartupLock &) = delete;
    StartupLock &operator=(const StartupLock &) = delete;

private:
    int m_fd;
};

bool sameUser(qintptr descriptor)
{
    struct ucred peer = {};
    socklen_t length = sizeof peer;
    if (::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0)
        return false;
    return peer.uid == ::getuid();
}

} // namespace

SingleInstance::SingleInstance(QString folder, QObject *parent)
    : QObject(parent), m_folder(folder.isEmpty() ? defaultFolder() : std::move(folder))
{
}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close();
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

QString SingleInstance::defaultFolder()
{
    // Qt checks that the folder belongs to the user and is private to them, and makes one when XDG_RUNTIME_DIR is
    // not set.
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

QString SingleInstance::socketPath() const
{
    return m_folder + u'/' + QString::fromLatin1(socketName);
}

SingleInstance::Claim SingleInstance::claim(QDeadlineTimer deadline)
{
    if (m_folder.isEmpty()) {
        m_listenError = QStringLiteral("There is no private runtime folder for the user.");
        qCWarning(Log::app, "No runtime folder: Orvel runs without checking for another instance");
        return Claim::primary;
    }
    bool primary = false;
    {
        StartupLock startup(m_folder + u'/' + QString::fromLatin1(startupLockName));
        primary = takeLock();
        if (primary)
            listen();
    }
    return primary ? Claim::primary : handOver(deadline);
}

bool SingleInstance::takeLock()
{
    const int fd = openLockFile(m_folder + u'/' + QString::fromLatin1(lockName));
    if (fd < 0) {
        // Without a lock file there is no telling; running is better than refusing to start.
        qCWarning(Log::app, "Cannot open the instance lock: %s", std::strerror(errno));
        return true;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    m_lockFd = fd;
    return true;
}

void SingleInstance::listen()
{
    // Holding the lock, whatever is at the socket's path was left by an instance that is gone.
    QLocalServer::removeServer(socketPath());
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(socketPath())) {
        m_listenError = m_server->errorString();
        qCWarning(Log::app, "Cannot listen for later launches: %s", qUtf8Printable(m_listenError));
        return;
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::accept);
}

SingleInstance::Claim SingleInstance::handOver(QDeadlineTimer deadline)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(int(deadline.remainingTime()))) {
        qCWarning(Log::app, "Orvel is already running but cannot be reached: %s",
                  qUtf8Printable(socket.errorString()));
        return Claim::unreachable;
    }
    socket.write(showRequest);
    if (!socket.waitForBytesWritten(int(deadline.remainingTime()))) {
        qCWarning(Log::app, "Orvel is already running but took no request: %s", qUtf8Printable(socket.errorString()));
        return Claim::unreachable;
    }
    QByteArray answer;
    while (!answer.contains('\n') && socket.waitForReadyRead(int(deadline.remainingTime())))
        answer += socket.readAll();
    if (answer == acknowledgement) {
        qCInfo(Log::app, "Orvel is already running: its window was shown");
    } else {
        // The request stays in the socket: a running Orvel that is still starting reads it once its loop runs.
        qCInfo(Log::app, "Orvel is already running and will show its window when it is ready");
    }
    return Claim::handedOver;
}

void SingleInstance::accept()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        if (!sameUser(socket->socketDescriptor())) {
            qCWarning(Log::app, "Refused a connection from another user");
            socket->abort();
            socket->deleteLater();
            continue;
        }
        serve(socket);
    }
}

void SingleInstance::serve(QLocalSocket *socket)
{
    auto *timeout = new QTimer(socket);
    timeout->setSingleShot(true);
    connect(timeout, &QTimer::timeout, socket, [socket] { socket->abort(); });
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    auto request = std::make_shared<QByteArray>();
    const auto read = [this, socket, request] {
        *request += socket->read(maxRequestBytes + 1 - request->size());
        if (!request->contains('\n')) {
            if (request->size() > maxRequestBytes)
                socket->abort();
            return;
        }
        if (*request != showRequest) {
            qCWarning(Log::app, "Ignored an unknown request from another launch");
            socket->abort();
            return;
        }
        socket->write(acknowledgement);
        socket->flush();
        socket->disconnectFromServer();
        qCInfo(Log::app, "Another launch asked for the window");
        Q_EMIT showRequested();
    };
    connect(socket, &QLocalSocket::readyRead, this, read);
    timeout->start(requestTimeoutMsecs);
    if (socket->bytesAvailable() > 0)
        read();
}
