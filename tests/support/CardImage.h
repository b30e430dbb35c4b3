#pragma once

#include "platform/UDisksClient.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// A real exFAT card for system tests: an image file attached as a loop device and mounted through UDisks2, so it
// lands under /media/root/<LABEL> exactly as a card in a reader does. Unmounted, detached and deleted when destroyed,
// also when its test failed halfway or something still holds a file on it (see release()).
//
// Every image lies below imageRoot(), one folder per build, in a folder of the test program that made it: a card of this
// build's tests is told from the other cards of the machine (a reader's, another checkout's tests) by its loop device's
// backing file alone, and so is a card of this test program from the cards of the test programs running beside it.
class CardImage
{
public:
    // Why real cards cannot be used here (not root, no UDisks2), or an empty text when they can.
    static QString unavailableReason();

    // The folder this build's card images are made in.
    static QString imageRoot();
    // The mount point is a card image made by this test program: not another card of the machine, nor the card of a
    // test program running beside it (whose application under test would otherwise scan it and hold it busy).
    static bool isOwnCard(const QString &mountPoint);
    // This build's card images still attached as loop devices ("/dev/loop3 (/…/card.img)"), and their mounts
    // ("/dev/loop3p1 on /media/root/CARD"). Empty when nothing is left behind.
    static QStringList leftovers();
    // Takes every leftover away as detach() does; true when none is left.
    static bool removeLeftovers();

    // Makes an image of `sizeMiB` formatted as exFAT named `label`, attaches and mounts it. Null on failure, with the
    // reason in `error`.
    static std::unique_ptr<CardImage> create(qint64 sizeMiB, const QString &label, QString *error = nullptr);
    // The same with a partition table and one exFAT partition, as a camera formats an SD card: the device is the
    // partition ("/dev/loop3p1").
    static std::unique_ptr<CardImage> createPartitioned(qint64 sizeMiB, const QString &label,
                                                        QString *error = nullptr);

    ~CardImage();
    CardImage(const CardImage &) = delete;
    CardImage &operator=(const CardImage &) = delete;

    QString imagePath() const { return m_imagePath; }
    QString blockObjectPath() const { return m_block; }
    QString device() const { return m_device; }
    QString mountPoint() const { return m_mountPoint; } // empty while unmounted
    // The image backs a loop device now (whichever: an eject's detach may have freed its number for another card).
    bool isAttached() const { return !attachedLoop().isEmpty(); }
    const UDisksClient &udisks() const { return m_udisks; }

    // A file on the mounted card, folders created as needed; returns its absolute path.
    QString write(const QString &relative, const QByteArray &bytes);
    QString path(const QString &relative) const;

    bool mount(QString *error = nullptr, const QString &options = {});
    // A volume still busy is asked again for as long as the application asks a busy card.
    bool unmount(QString *error = nullptr);
    // Unmounts if needed and removes the loop device; the image file stays until destruction. A volume still busy is
    // asked again for a few seconds, then unmounted lazily, as a card pulled out while a program (a killed child not
    // yet gone) still holds a file on it; the loop device then goes once the last holder lets go. A loop device the
    // image no longer backs (ejected, and perhaps taken by another card since) is left alone.
    bool detach(QString *error = nullptr);
    // The card put back in after an eject took its loop device away: the image attached again (the device may get
    // another number) and mounted.
    bool reinsert(QString *error = nullptr);

private:
    CardImage();
    // This program's folder below imageRoot().
    static QString programFolder();
    // The loop device ("loop3") while this image backs it; empty otherwise.
    QString attachedLoop() const;
    static std::unique_ptr<CardImage> make(qint64 sizeMiB, const QString &label, bool partitioned, QString *error);
    bool formatPartition(const QString &label, QString *why);
    bool findPartition(QString *why);
    // The card's file system is on the device it was given again: after a lost loop-device race the image is attached
    // once more (or its new device taken), then waited for until UDisks2 shows its file system.
    bool haveFilesystem(QString *why);

    UDisksClient m_udisks{QDBusConnection::systemBus(), false};
    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_imagePath;
    QString m_block;
    QString m_loopBlock; // the whole loop device; the same as m_block without a partition table
    QString m_device;
    QString m_mountPoint;
    bool m_partitioned = false;
};

// Skips the current test when real cards are not available.
#define ORVEL_REQUIRE_REAL_CARDS()                                                                                     \
    do {                                                                                                               \
        const QString reason = CardImage::unavailableReason();                                                         \
        if (!reason.isEmpty())                                                                                         \
            GTEST_SKIP() << reason.toStdString();                                                                      \
    } while (false)
