#pragma once

#include <QString>

// Where a running offload stands: a snapshot that the copy hands to the main thread after every step.
struct OffloadProgress
{
    qint64 filesDone = 0;        // files finished so far, copied or failed
    qint64 filesTotal = 0;       // planned files
    QString currentFile;         // last path component of the current source; empty before the first file
    QString currentID;           // the current clip's relative path; empty before the first file
    qint64 bytesDone = 0;        // over the whole plan
    qint64 bytesTotal = 0;       // sum of the planned clips' sizes
    qint64 currentFileBytes = 0; // of the current file
    bool isVerifying = false;    // the current file is being read back

    friend bool operator==(const OffloadProgress &, const OffloadProgress &) = default;
};
