#pragma once

#include <QString>

// An offloaded card file and where its recorded copy is now.
struct CopyPair
{
    QString relativePath;
    QString ledgerKey; // of the card file, and so of its recorded copy
    QString cardPath;
    QString copyPath;
    qint64 size = 0;

    friend bool operator==(const CopyPair &, const CopyPair &) = default;
};
