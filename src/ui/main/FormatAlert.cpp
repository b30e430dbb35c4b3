#include "ui/main/FormatAlert.h"

#include "app/ByteCount.h"

#include <QDir>

namespace FormatAlert {

QString abbreviatingHome(const QString &path, const QString &home)
{
    QString root = home;
    while (root.size() > 1 && root.endsWith(u'/'))
        root.chop(1);
    if (root.isEmpty() || root == QStringLiteral("/"))
        return path;
    if (path == root)
        return QStringLiteral("~");
    if (path.startsWith(root + u'/'))
        return u'~' + path.mid(root.size());
    return path;
}

AlertText text(const QString &cardName, const FormatReadiness &readiness)
{
    const qint64 verified =
        readiness.fileCount - readiness.notOffloaded - readiness.missingCopies - readiness.shortSkippedFiles;
    const bool skipped = readiness.shortSkippedFiles > 0;
    QString message;
    if (!skipped)
        message = verified == 1 ? QStringLiteral("The 1 file") : QStringLiteral("All %1 files").arg(verified);
    else
        message = verified == 1 ? QStringLiteral("The 1 other file") : QStringLiteral("The other %1 files").arg(verified);
    message += QStringLiteral(" (") + ByteCount::fileStyle(readiness.totalBytes)
               + QStringLiteral(") on this card were copied and verified");
    if (readiness.copiesFolder)
        message += QStringLiteral(" to ") + abbreviatingHome(*readiness.copiesFolder, QDir::homePath());
    if (skipped) {
        const qint64 clips = readiness.shortSkippedClips;
        message += QStringLiteral(".\n\n")
                   + (clips == 1 ? QStringLiteral("1 short clip") : QStringLiteral("%1 short clips").arg(clips))
                   + QStringLiteral(" (skipped by “Skip videos shorter than”) ")
                   + (clips == 1 ? QStringLiteral("has") : QStringLiteral("have"))
                   + QStringLiteral(" no copy and will be lost");
    }
    if (readiness.ignoredItems > 0) {
        const qint64 items = readiness.ignoredItems;
        message += QStringLiteral(".\n\n")
                   + (items == 1 ? QStringLiteral("1 ignored item") : QStringLiteral("%1 ignored items").arg(items))
                   + QStringLiteral(" (system files and your ignore list) weren’t copied and will be erased too");
    }
    message += QStringLiteral(".\n\nFormatting erases everything on “") + cardName
               + QStringLiteral("”. This can’t be undone.");
    message += QStringLiteral("\n\nTip: formatting in your camera is usually best, because it sets the card up exactly "
                              "the way the camera expects.");
    return {QStringLiteral("Format “") + cardName + QStringLiteral("”?"), message};
}

QString formatTitle(const FormatReadiness &readiness)
{
    if (readiness.shortSkippedFiles < 1)
        return QStringLiteral("Format");
    const qint64 clips = readiness.shortSkippedClips;
    return clips == 1 ? QStringLiteral("Format and Discard 1 Short Clip")
                      : QStringLiteral("Format and Discard %1 Short Clips").arg(clips);
}

} // namespace FormatAlert
