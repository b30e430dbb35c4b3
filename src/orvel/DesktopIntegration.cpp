/*
 * Works out the paths and text of the user's desktop entry, and brings the files on disk in line
 * with the bytes given. userPaths and desktopEntry only compute values; install does the disk
 * work, passing the icon and the entry through writeIfDifferent. No state is kept between calls: a
 * second install with the same input finds equal bytes and writes nothing.
 */
#include "orvel/DesktopIntegration.h"

#include "app/LoginItem.h"
#include "platform/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// True means the file was written, false that it already held these bytes.
Expected<bool> writeIfDifferent(const QString &path, const QByteArray &bytes)
{
    QFile existing(path);
    // Comparing sizes first spares reading a file of another length. A missing or unreadable file
    // fails the open and goes on to the write.
    if (existing.open(QIODevice::ReadOnly) && existing.size() == bytes.size() && existing.readAll() == bytes)
        return Expected{false};
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return Failure{QStringLiteral("Couldn’t create the folder %1.").arg(folder)};
    if (Expected<void> written = AtomicFile::write(path, bytes); !written)
        return Failure{written.error()};
    return Expected{true};
}

} // namespace

namespace DesktopIntegration {

Paths userPaths(const QString &dataHome)
{
    const QString root =
        dataHome.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) : dataHome;
    const QString name = QString::fromLatin1(desktopFileName);
    return {root + QStringLiteral("/applications/") + name + QStringLiteral(".desktop"),
            root + QStringLiteral("/icons/hicolor/scalable/apps/") + name + QStringLiteral(".svg")};
}

QByteArray desktopEntry(const QString &executable)
{
    // Icon carries the bare name that userPaths gives the .svg, so the two must change together.
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=Orvel\n"
                                        "GenericName=Card Offloader\n"
                                        "Comment=Offloads camera cards safely\n"
                                        "Exec=%1\n"
                                        "Icon=%2\n"
                                        "Terminal=false\n"
                                        "StartupNotify=true\n"
                                        "StartupWMClass=Orvel\n"
                                        "SingleMainWindow=true\n"
                                        "Categories=AudioVideo;Video;Graphics;Photography;\n"
                                        "Keywords=camera;card;SD;offload;import;backup;copy;verify;\n")
                             .arg(LoginItem::execArgument(executable), QString::fromLatin1(desktopFileName));
    return text.toUtf8();
}

Expected<QStringList> install(const Paths &paths, const QByteArray &entry, const QByteArray &icon)
{
    QStringList written;
    // The icon first: an entry that names a missing icon shows a blank one.
    for (const auto &[path, bytes] : {std::pair{paths.icon, icon}, std::pair{paths.desktopEntry, entry}}) {
        Expected<bool> result = writeIfDifferent(path, bytes);
        // A failed icon returns before the entry is touched; a failed entry leaves a new icon in
        // place, unreported.
        if (!result)
            return Failure{result.error()};
        if (*result)
            written << path;
    }
    return Expected{written};
}

} // namespace DesktopIntegration
