#pragma once

#include <QSet>
#include <QString>

// Which card files get a thumbnail or a preview, and the symbol a file without a picture shows. Camera formats that
// no decoder here reads are named once, in lower case.
namespace MediaPreviewSupport {

// braw r3d mxf xml xmp crm ari cine nev: never asked for a thumbnail.
const QSet<QString> &noThumbnailExtensions();
// The same without xml and xmp, which the preview shows as text: never previewed.
const QSet<QString> &noPreviewExtensions();

// Videos and photos whose extension is not in noThumbnailExtensions.
bool hasThumbnail(const QString &fileName);
// A name with an extension outside noPreviewExtensions.
bool canPreview(const QString &fileName);
// "doc.text", "film.stack", "film", "photo", "waveform" or "doc".
QString fallbackSymbol(const QString &fileName);

} // namespace MediaPreviewSupport
