/*
 * Sorts a file by the last component of its name into the kind of view that shows it, and words
 * the message for a file without a preview.
 */
#include "ui/main/MediaPreviewContent.h"

#include "decoding/ThumbnailDecoder.h"
#include "platform/Text.h"
#include "scanning/FileName.h"
#include "scanning/MediaCategory.h"
#include "ui/main/thumbnails/MediaPreviewSupport.h"

namespace MediaPreviewContent {

Kind kindOf(const QString &fileName)
{
    const QString name = FileName::lastComponent(fileName).toString();
    // This check comes first, so a name it refuses is none whatever its extension would match
    // below.
    if (!MediaPreviewSupport::canPreview(name))
        return Kind::none;
    // Lower-cased, so "CLIP.XML" and "clip.xml" both count as text.
    const QString extension = Text::lowercased(FileName::extension(name).toString());
    if (extension == u"xml" || extension == u"xmp")
        return Kind::text;
    switch (ThumbnailDecoder::kindOf(name)) {
    case ThumbnailDecoder::Kind::still:
    case ThumbnailDecoder::Kind::raw:
        return Kind::picture;
    case ThumbnailDecoder::Kind::video:
        return Kind::video;
    case ThumbnailDecoder::Kind::none:
        // Not a picture or a video, but it may still be a sound, which the category check below
        // decides.
        break;
    }
    if (MediaCategory::classify(extension) == MediaCategory::audio)
        return Kind::audio;
    return Kind::none;
}

QString noPreviewTitle(const QString &fileName)
{
    const QString extension =
        Text::lowercased(FileName::extension(FileName::lastComponent(fileName)).toString());
    return QStringLiteral("No preview available for .") + extension;
}

QString noPreviewExplanation()
{
    return QStringLiteral("Preview can’t open this camera format.");
}

} // namespace MediaPreviewContent
