/*
 * Decides by lowercased extension alone, without opening the file, whether a name gets a thumbnail
 * or a preview and which symbol stands in for a picture. Thumbnails are the stricter question: xml
 * and xmp are excluded there but not from the preview.
 */
#include "ui/main/thumbnails/MediaPreviewSupport.h"

#include "app/media/MediaStageTexts.h"
#include "app/media/NoPreviewFormats.h"
#include "platform/Text.h"
#include "scanning/FileName.h"
#include "scanning/MediaCategory.h"

namespace MediaPreviewSupport {

namespace {

// The path is cut to its last component first, so a dot in a folder name is not taken for an
// extension.
QString lowerExtension(const QString &fileName)
{
    return Text::lowercased(FileName::extension(FileName::lastComponent(fileName)).toString());
}

} // namespace

const QSet<QString> &noThumbnailExtensions()
{
    // Built on the first call and kept, so the returned reference stays valid.
    static const QSet<QString> set = NoPreviewFormats::extensions() + QSet<QString>{QStringLiteral("xml"),
                                                                                    QStringLiteral("xmp")};
    return set;
}

bool hasThumbnail(const QString &fileName)
{
    const QString extension = lowerExtension(fileName);
    if (extension.isEmpty() || noThumbnailExtensions().contains(extension))
        return false;
    return MediaCategory::classify(extension).isPrimaryMedia();
}

bool canPreview(const QString &fileName)
{
    const QString extension = lowerExtension(fileName);
    return !extension.isEmpty() && !NoPreviewFormats::extensions().contains(extension);
}

QString fallbackSymbol(const QString &fileName)
{
    const QString extension = lowerExtension(fileName);
    if (extension == u"xml" || extension == u"xmp")
        return QStringLiteral("doc.text");
    if (NoPreviewFormats::extensions().contains(extension))
        return QStringLiteral("film.stack");
    // A name without an extension also ends here, classified by an empty string.
    return MediaStageTexts::categorySymbol(MediaCategory::classify(extension));
}

} // namespace MediaPreviewSupport
