#pragma once

#include <QString>

#include <QtGlobal>

// Reads an open file from front to back for a reader that parses as the bytes come, asking the disk again before it
// believes a read failed. A disk may fail a read once (a cable, a controller reset, a network file system's hiccup)
// and answer the next time; a disk with a bad sector fails every request that holds it, so a large request that
// fails is asked again from where it failed in smaller pieces, a page and then a sector, each a few times: only a
// stretch that still fails counts as unreadable, and every byte before it is given.
class PatientFileReader
{
public:
    struct Patience
    {
        qsizetype page = 4096;
        qsizetype sector = 512;
        int tries = 3; // of each piece, before a smaller one is asked
    };

    // `fd` stays the caller's.
    explicit PatientFileReader(int fd) : PatientFileReader(fd, Patience()) {}
    PatientFileReader(int fd, Patience patience);

    // Up to `size` bytes from where the last read ended; 0 at the end of the file, and from a stretch that failed
    // every time it was asked on (failed() then says so).
    qsizetype read(char *into, qsizetype size);

    bool failed() const { return m_failedCode != 0; }
    // Where the bytes given end: the end of the file, or where the stretch that could not be read begins.
    qint64 offset() const { return m_offset; }
    // Why reading ended early, as the user reads it; empty when it did not.
    QString failure() const;
    // Reads that failed and were asked again.
    int askedAgain() const { return m_askedAgain; }

private:
    // Bytes from the offset to the next multiple of `piece`, at most `size`.
    qsizetype toBoundary(qsizetype piece, qsizetype size) const;

    const int m_fd;
    const Patience m_patience;
    qint64 m_offset = 0;
    // After a failed read, what it covered is read in small pieces, of this size, before large ones are asked again.
    qint64 m_carefulUntil = 0;
    qsizetype m_carefulPiece = 0;
    int m_failedCode = 0;
    int m_askedAgain = 0;
};
