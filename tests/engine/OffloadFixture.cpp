/*
 * Fills in clips, planned files and cards for tests; only clipAt reads the disk, the other two
 * just take over their arguments.
 */
#include "OffloadFixture.h"

#include <QFileInfo>

namespace OffloadFixture {

Clip clipAt(const QString &root, const QString &relative)
{
    const QFileInfo info(root + u'/' + relative);
    Clip clip;
    clip.url = info.absoluteFilePath();
    clip.relativePath = relative;
    clip.size = info.size();
    // Kept in UTC, so that the date reads the same in any time zone.
    clip.modificationDate = info.lastModified().toUTC();
    return clip;
}

PlannedFile planned(const Clip &clip, const QString &folder, const QString &fileName)
{
    PlannedFile file;
    file.clip = clip;
    file.folder = folder;
    file.fileName = fileName;
    file.role = FileRole::main;
    return file;
}

CardVolume card(const QString &mountPoint, const QString &name, std::optional<QString> uuid)
{
    return CardVolume{mountPoint, name, std::move(uuid)};
}

} // namespace OffloadFixture
