#pragma once

#include <QString>

// Sizes as a file manager writes them: decimal units (1 KB = 1000 bytes), whole kilobytes, megabytes with one
// decimal and larger units with two, trailing zeros dropped: "Zero KB", "1 byte", "999 bytes", "12 KB", "4.2 MB",
// "10 GB", "1.25 TB".
namespace ByteCount {
QString fileStyle(qint64 bytes);
} // namespace ByteCount
