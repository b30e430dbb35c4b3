#include "app/support/MailComposer.h"

#include <QProcess>
#include <QStandardPaths>

XdgEmailComposer::XdgEmailComposer(QString program, QObject *parent) : QObject(parent), m_program(std::move(program))
{
}

QStringList XdgEmailComposer::arguments(const MailMessage &message)
{
    QStringList arguments{QStringLiteral("--utf8"), QStringLiteral("--subject"), message.subject,
                          QStringLiteral("--body"), message.body};
    for (const QString &attachment : message.attachments)
        arguments << QStringLiteral("--attach") << attachment;
    arguments << message.recipient;
    return arguments;
}

void XdgEmailComposer::compose(const MailMessage &message, std::function<void(Answer)> done)
{
    const QString program = m_program.contains(u'/') ? m_program : QStandardPaths::findExecutable(m_program);
    if (program.isEmpty()) {
        done(Answer::notAsked);
        return;
    }
    auto *process = new QProcess(this);
    process->setProgram(program);
    process->setArguments(arguments(message));
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    // What the mail program says goes to Orvel's own error output, not into a buffer nobody reads.
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    auto answered = std::make_shared<bool>(false);
    const auto answer = [done = std::move(done), answered](Answer given) {
        if (*answered)
            return;
        *answered = true;
        done(given);
    };
    connect(process, &QProcess::errorOccurred, this, [process, answer](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            answer(Answer::notAsked);
            process->deleteLater();
        }
    });
    // A mail program started in the foreground keeps xdg-email waiting until it closes; that is still a message
    // handed over, and the answer comes when it ends.
    connect(process, &QProcess::finished, this, [process, answer](int exitCode, QProcess::ExitStatus status) {
        answer(status == QProcess::NormalExit && exitCode == 0 ? Answer::handedOver : Answer::refused);
        process->deleteLater();
    });
    process->start();
}
