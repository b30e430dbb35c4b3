/*
 * Runs the opener program as a child process and turns its exit into one yes or no for the caller.
 * When the program cannot be found, QDesktopServices is asked and the answer comes before open()
 * returns; otherwise it comes from the process's signals.
 */
#include "app/DesktopOpener.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>

#include <memory>

namespace DesktopOpener {

void open(const QUrl &url, std::function<void(bool opened)> done, const QString &program)
{
    const QString found = program.contains(u'/') ? program : QStandardPaths::findExecutable(program);
    if (found.isEmpty()) {
        done(QDesktopServices::openUrl(url));
        return;
    }
    auto *process = new QProcess(QCoreApplication::instance());
    process->setProgram(found);
    process->setArguments({url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded)});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Shared because both signal handlers hold a copy of reply: whichever answers first empties
    // the function for the other.
    auto answer = std::make_shared<std::function<void(bool)>>(std::move(done));
    const auto reply = [answer](bool opened) {
        if (!*answer)
            return;
        // Emptied before the call, so the callback cannot run a second time even if it leads back
        // here.
        const std::function<void(bool)> once = std::exchange(*answer, nullptr);
        once(opened);
    };
    QObject::connect(process, &QProcess::errorOccurred, process, [process, reply](QProcess::ProcessError error) {
        // A process that failed to start never emits finished, so it is answered and deleted here.
        // A crash does emit finished and is left to that handler.
        if (error == QProcess::FailedToStart) {
            reply(false);
            process->deleteLater();
        }
    });
    QObject::connect(process, &QProcess::finished, process, [process, reply](int exitCode, QProcess::ExitStatus status) {
        reply(status == QProcess::NormalExit && exitCode == 0);
        process->deleteLater();
    });
    process->start();
}

} // namespace DesktopOpener
