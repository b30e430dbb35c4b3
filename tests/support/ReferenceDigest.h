#pragma once

#include <QString>

// The SHA-256 of a whole file as 64 lower-case hexadecimal digits, computed with Qt's own hash so that it shares no
// code with the copier it checks. Empty when the file cannot be read.
QString referenceDigest(const QString &path);
