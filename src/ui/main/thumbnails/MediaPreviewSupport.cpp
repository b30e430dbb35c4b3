#include "ui/main/thumbnails/MediaPreviewSupport.h"

#include "app/media/MediaStageTexts.h"
#include "platform/Text.h"
#include "scanning/FileName.h"
#include "scanning/MediaCategory.h"

namespace MediaPreviewSupport {

namespace {

QString lowerExtension(const QString &fileName)
{
    return Text::lowercased(FileName::extension(FileName::lastComponent(fileName)).toString());
}

} // namespace

const QSet<QString> &noThumbnailExtensions()
{
    static const QSet<QString> set{QStringLiteral("braw"), QStringLiteral("r3d"), QStringLiteral("mxf"),
                                   QStringLiteral("xml"),  QStringLiteral("xmp"), QStringLiteral("crm"),
                                   QStringLiteral("ari"),  QStringLiteral("cine"), QStringLiteral("nev")};
    return set;
}

const QSet<QString> &noPreviewExtensions()
{
    static const QSet<QString> set{QStringLiteral("braw"), QStringLiteral("r3d"), QStringLiteral("mxf"),
                                   QStringLiteral("crm"),  QStringLiteral("ari"), QStringLiteral("cine"),
                                   QStringLiteral("nev")};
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
    return !extension.isEmpty() && !noPreviewExtensions().contains(extension);
}

QString fallbackSymbol(const QString &fileName)
{
    const QString extension = lowerExtension(fileName);
    if (extension == u"xml" || extension == u"xmp")
        return QStringLiteral("doc.text");
    if (noPreviewExtensions().contains(extension))
        return QStringLiteral("film.stack");
    return MediaStageTexts::categorySymbol(MediaCategory::classify(extension));
}

} // namespace MediaPreviewSupport
