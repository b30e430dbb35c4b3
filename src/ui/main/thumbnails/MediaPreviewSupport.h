#pragma once

#include <QSet>
#include <QString>

// Which card files get a thumbnail or a preview, and the symbol a file without a picture shows.
namespace MediaPreviewSupport {

// The camera formats no decoder here opens (NoPreviewFormats), and xml and xmp, which the preview shows as text:
// never asked for a thumbnail.
const QSet<QString> &noThumbnailExtensions();

// Videos and photos whose extension is not in noThumbnailExtensions.
bool hasThumbnail(const QString &fileName);
// A name with an extension outside NoPreviewFormats.
bool canPreview(const QString &fileName);
// "doc.text", "film.stack", "film", "photo", "waveform" or "doc".
QString fallbackSymbol(const QString &fileName);

} // namespace MediaPreviewSupport
