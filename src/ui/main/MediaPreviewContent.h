#pragma once

#include <QString>

// What the preview window does with a file, by its name: which view shows it and, for files it cannot show, the
// sentences it says instead.
namespace MediaPreviewContent {

enum class Kind { picture, video, audio, text, none };

Kind kindOf(const QString &fileName);
// "No preview available for .braw" (the extension lower-cased; just "No preview available for ." without one).
QString noPreviewTitle(const QString &fileName);
// "Preview can’t open this camera format."
QString noPreviewExplanation();

} // namespace MediaPreviewContent
