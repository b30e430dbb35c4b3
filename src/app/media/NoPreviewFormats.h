#pragma once

#include <QSet>
#include <QString>

// The camera formats no decoder here opens, by lower-case extension without the dot: a file of one is never previewed
// and never asked for a thumbnail, in the media stage's model and in the views alike.
namespace NoPreviewFormats {

// braw r3d mxf crm ari cine nev.
const QSet<QString> &extensions();

} // namespace NoPreviewFormats
