#pragma once

#include "engine/BlockSample.h"
#include "engine/FileStamp.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

// The blocks of a file at one drawing (see BlockSample), and which file gave them: its stamp and the path the kernel
// knows it by are taken from the very descriptor that is read, so a file swapped in at its path between a look and
// the read cannot pass for the file looked at, and a file written to while it is read is told.
struct SampleRead
{
    // Opens the file at `path` and reads its blocks at `spans`.
    using Reader = std::function<SampleRead(const QString &path, const BlockSample::Spans &spans)>;

    std::optional<QByteArray> bytes; // none when it could not be opened or read
    std::optional<FileStamp> stamp;  // the opened file before it was read; none when none was opened
    QString openedPath;              // where the opened file is, links resolved; empty when not known
    bool changedWhileRead = false;   // its stamp after the read was not the one before

    // With one open (not through a final symbolic link, and only of a regular file) and one read per block.
    static SampleRead of(const QString &path, const BlockSample::Spans &spans);
};
