#pragma once

#include <QHash>
#include <QString>

#include <optional>

// The per-format folder below the template's folders: the upper-cased extension, so that an offload's MP4 files lie
// in MP4 and its ARW files in ARW. JPEG and JPG (and TIFF and TIF) files of one offload share one folder.
namespace FormatFolder {

// Lower-case extension to the extension whose folder it shares: jpeg and jpe to jpg, tiff to tif.
const QHash<QString, QString> &aliases();

// The folder name for an extension given without its dot; none for an empty extension or one that leaves nothing
// once made safe as a name.
std::optional<QString> name(const QString &extension);

} // namespace FormatFolder
