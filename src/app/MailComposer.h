#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

// A new e-mail, handed to the user's mail program for them to read over and send.
struct MailMessage
{
    QString recipient;
    QString subject;
    QString body;
    QStringList attachments; // paths

    friend bool operator==(const MailMessage &, const MailMessage &) = default;
};

// Opens a new message in the user's mail program. `done` runs once, on the main thread: true when the mail program
// took the message, false when it could not be asked.
class MailComposer
{
public:
    virtual ~MailComposer() = default;
    virtual void compose(const MailMessage &message, std::function<void(bool handedOver)> done) = 0;
};

// Through xdg-email, started with an argument list (no shell ever reads the subject, the body or a path): it opens the
// desktop's mail program with the attachments. Fails when xdg-email is missing, cannot start or reports an error.
class XdgEmailComposer : public QObject, public MailComposer
{
    Q_OBJECT

public:
    // `program`: the xdg-email to run, looked up in PATH when it is not a path.
    explicit XdgEmailComposer(QString program = QStringLiteral("xdg-email"), QObject *parent = nullptr);

    void compose(const MailMessage &message, std::function<void(bool handedOver)> done) override;

    static QStringList arguments(const MailMessage &message);

private:
    QString m_program;
};
