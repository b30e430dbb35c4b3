#pragma once

#include <QString>

#include <optional>

// The file systems Orvel erases a card with: always the one the card already has, so the camera that wrote it can
// read it again. Names follow what each file system can hold.
struct CardFileSystem
{
    enum Kind { exFAT, fat32, fat16 };
    Kind kind = exFAT;

    // From a volume's file-system facts ("exfat", or "vfat"/"msdos" with a FAT version); none for anything Orvel
    // does not erase, FAT12 included.
    static std::optional<CardFileSystem> detect(const std::optional<QString> &type, const std::optional<QString> &name);

    // At most 11 UTF-16 units (what an exFAT label holds), never cut inside a character, without the characters
    // exFAT forbids or control characters; "Untitled" when nothing is left.
    static QString exFATName(const QString &wished);
    // Upper-case printable ASCII, at most 11 characters, without the characters FAT forbids; "UNTITLED" when
    // nothing is left.
    static QString fatName(const QString &wished);

    QString volumeName(const QString &wished) const { return kind == exFAT ? exFATName(wished) : fatName(wished); }
    // The file-system type UDisks formats with. FAT16 and FAT32 are both "vfat": mkfs.fat picks the FAT size that
    // suits the card's capacity.
    QString udisksType() const { return kind == exFAT ? QStringLiteral("exfat") : QStringLiteral("vfat"); }

    friend bool operator==(const CardFileSystem &, const CardFileSystem &) = default;
};
