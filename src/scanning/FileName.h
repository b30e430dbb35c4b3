#pragma once

#include <QString>
#include <QStringView>

// Names and extensions taken apart the same way everywhere: the extension is what follows the last "." of the last
// path component (".xml" has the extension "xml"; "C0001." has none), without the dot and with its case kept.
namespace FileName {

// The text after the last "/" (the whole text when there is none).
QStringView lastComponent(QStringView path);

// The extension of the last path component, without the dot; empty when the name holds no ".".
QStringView extension(QStringView path);

// The last path component without its extension and dot ("C0001." gives "C0001.", as it has no extension).
QStringView stem(QStringView path);

} // namespace FileName
