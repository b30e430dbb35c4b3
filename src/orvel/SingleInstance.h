#pragma once

#include <QDeadlineTimer>
#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

// One Orvel per user. The first launch holds a lock in the user's runtime folder ($XDG_RUNTIME_DIR) for as long as it
// runs and listens on a local socket beside it; a later launch finds the lock taken, asks the running Orvel to show its
// window and ends. The kernel drops the lock of a process that dies, so a socket left behind by a crash is simply
// taken over. The running Orvel answers only its own request ("show") and only to a process of the same user.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    enum class Claim {
        primary,     // this process is Orvel's one instance (it may still be unable to listen; see listenError())
        handedOver,  // another instance runs and got the request to show its window
        unreachable, // another instance holds the lock but did not take the request
    };
    Q_ENUM(Claim)

    // `folder`: where the lock and the socket live; the user's runtime folder by default.
    explicit SingleInstance(QString folder = {}, QObject *parent = nullptr);
    ~SingleInstance() override;

    static QString defaultFolder();
    QString socketPath() const;

    // Becomes the instance, or hands over to the one that runs, waiting at most until `deadline` for its answer.
    Claim claim(QDeadlineTimer deadline);

    // Why listening failed, when it did; the instance then runs alone without answering later launches.
    QString listenError() const { return m_listenError; }

    // The text a launch sends and the answer it gets.
    static constexpr char showRequest[] = "show\n";
    static constexpr char acknowledgement[] = "ok\n";

Q_SIGNALS:
    // A later launch of the same user asked for the main window.
    void showRequested();

private:
    bool takeLock();
    void listen();
    Claim handOver(QDeadlineTimer deadline);
    void accept();
    void serve(QLocalSocket *socket);

    QString m_folder;
    int m_lockFd = -1;
    QLocalServer *m_server = nullptr;
    QString m_listenError;
};
