/*
 * Sends a file to the HEIF, still, raw or video decoder by its extension alone, without looking at
 * its contents. The extension first gives a kind, and stills are then split once more, since HEIF
 * has its own decoder. An unknown extension gives a null image.
 */
#include "decoding/ThumbnailDecoder.h"

#include "decoding/HeifThumbnail.h"
#include "decoding/RawThumbnail.h"
#include "decoding/StillThumbnail.h"
#include "decoding/VideoThumbnail.h"

#include <QFileInfo>
#include <QSet>

namespace ThumbnailDecoder {

namespace {

QSet<QString> setOf(std::initializer_list<const char *> members)
{
    QSet<QString> set;
    for (const char *member : members)
        set.insert(QString::fromLatin1(member));
    return set;
}

} // namespace

Kind kindOf(const QString &fileName)
{
    // The sets are built once, on the first call; C++ makes that initialisation thread-safe, so
    // workers can share them.
    static const QSet<QString> stills = setOf({"jpg", "jpeg", "png", "heic", "heif", "tif", "tiff", "insp"});
    static const QSet<QString> raws =
        setOf({"dng", "arw", "cr2", "cr3", "nef", "raf", "orf", "rw2", "srw", "pef", "gpr"});
    static const QSet<QString> videos = setOf({"mp4", "mov", "m4v", "mts", "m2ts", "avi", "mkv", "insv", "360"});
    // Takes what follows the last dot in lower case, so "A.B.JPG" matches "jpg".
    const QString extension = QFileInfo(fileName).suffix().toLower();
    if (stills.contains(extension))
        return Kind::still;
    if (raws.contains(extension))
        return Kind::raw;
    if (videos.contains(extension))
        return Kind::video;
    return Kind::none;
}

QImage decode(const QString &path, int pixelSize, std::stop_token stop, const DecodeLimits &limits)
{
    if (stop.stop_requested())
        return {};
    switch (kindOf(path)) {
    case Kind::still: {
        const QString extension = QFileInfo(path).suffix().toLower();
        if (extension == u"heic" || extension == u"heif")
            return HeifThumbnail::decode(path, pixelSize, limits);
        return StillThumbnail::decode(path, pixelSize, limits);
    }
    case Kind::raw:
        return RawThumbnail::decode(path, pixelSize, limits);
    case Kind::video:
        // Video decoding alone receives the stop token; for the other kinds a stop counts just
        // before they start.
        return VideoThumbnail::decode(path, pixelSize, std::move(stop), limits);
    case Kind::none:
        break;
    }
    return {};
}

} // namespace ThumbnailDecoder
