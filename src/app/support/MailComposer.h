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

// Opens a new message in the user's mail program. `done` runs once, on the main thread, with the answer.
class MailComposer
{
public:
    enum class Answer {
        handedOver, // the mail program took the message
        notAsked,   // there was no way to ask: a mail link may still find one
        refused,    // the desktop was asked and has no mail program that took it
    };

    virtual ~MailComposer() = default;
    virtual void compose(const MailMessage &message, std::function<void(Answer)> done) = 0;
};

// Through xdg-email, started with an argument list (no shell ever reads the subject, the body or a path): it opens the
// desktop's mail program with the attachments. Not asked when xdg-email is missing or cannot start; refused when it
// reports an error (it found no mail program, or the one it started failed).
class XdgEmailComposer : public QObject, public MailComposer
{
    Q_OBJECT

public:
    // `program`: the xdg-email to run, looked up in PATH when it is not a path.
    explicit XdgEmailComposer(QString program = QStringLiteral("xdg-email"), QObject *parent = nullptr);

    void compose(const MailMessage &message, std::function<void(Answer)> done) override;

    static QStringList arguments(const MailMessage &message);

private:
    QString m_program;
};
