#pragma once

#include "platform/UDisksClient.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// A real exFAT card for system tests: an image file attached as a loop device and mounted through UDisks2, so it
// lands under /media/root/<LABEL> exactly as a card in a reader does. Unmounted, detached and deleted when destroyed,
// also when its test failed halfway or something still holds a file on it (see detach()).
//
// How a system test attaches a card (the one way; a new test follows it too):
// - A card: create() or createPartitioned(), given a name such as "ORVELFMT". The card's label is that name made
//   unique to this test program's run (labelFor()), so that a second run of the suite beside this one, or a user's
//   own card, never takes its mount point. A text the test expects that names the card uses label(), or labelFor()
//   before the card exists; never the name as written. A label the test hands the application or UDisks2 itself (an
//   erase to a new name) comes from labelFor() too.
// - Where the card is now: mountPoint() asks UDisks2 at every call. A card that the application unmounted and mounted
//   again (an erase gives it back, a drive of another name came between) may be elsewhere than at the start.
// - The same card on a second device (its file system seen through another loop device): attachAgain().
// - Never losetup, udisksctl, mkfs.exfat nor UDisksClient::loopSetup() in a test: under load, beside other programs
//   attaching loop devices, the kernel and UDisks2 lose races (a device taken between its choice and its attach, an
//   object seen late, a partition table read while the device was being set up), and only this class retries them,
//   each said on the test's output, until the hang limit.
//
// Every image lies below imageRoot(), one folder per build, in a folder of the run of the suite (the ctest that started
// the test program) and in it one of the test program that made it: a card of this run's tests is told from the other
// cards of the machine (a reader's, another checkout's or another run's tests) by its loop device's backing file alone,
// and so is a card of this test program from the cards of the test programs running beside it.
class CardImage
{
public:
    // Why real cards cannot be used here (not root, no UDisks2), or an empty text when they can.
    static QString unavailableReason();

    // The label a card made with `name` gets: the name (its first six and last three characters when longer than
    // nine) and two characters that no other test program running on the machine now uses. At most 11 characters, as
    // exFAT allows; the same for the same name throughout the program.
    static QString labelFor(const QString &name);

    // The folder this build's card images are made in.
    static QString imageRoot();
    // The mount point is a card image made by this test program: not another card of the machine, nor the card of a
    // test program running beside it (whose application under test would otherwise scan it and hold it busy).
    static bool isOwnCard(const QString &mountPoint);
    // This run's card images still attached as loop devices ("/dev/loop3 (/…/card.img)"), and their mounts
    // ("/dev/loop3p1 on /media/root/CARD"). Empty when nothing is left behind.
    static QStringList leftovers();
    // Takes every leftover of this run away as detach() does; true when none is left.
    static bool removeLeftovers();
    // Takes away the cards and image files of this build's runs that ended (their ctest gone) without taking them out;
    // returns what it found still attached. A run still going is left alone.
    static QStringList removeAbandoned();
    // Deletes this run's image files; for the end of the run, once no card of it is in.
    static void removeRunFolder();

    // Makes an image of `sizeMiB` formatted as exFAT labelled labelFor(`name`), attaches and mounts it. Null on
    // failure, with the reason in `error`.
    static std::unique_ptr<CardImage> create(qint64 sizeMiB, const QString &name, QString *error = nullptr);
    // The same with a partition table and one exFAT partition, as a camera formats an SD card: the device is the
    // partition ("/dev/loop3p1").
    static std::unique_ptr<CardImage> createPartitioned(qint64 sizeMiB, const QString &name,
                                                        QString *error = nullptr);

    ~CardImage();
    CardImage(const CardImage &) = delete;
    CardImage &operator=(const CardImage &) = delete;

    QString label() const { return m_label; }
    QString imagePath() const { return m_imagePath; }
    QString blockObjectPath() const { return m_block; }
    QString device() const { return m_device; }
    // Where the card is mounted now, as UDisks2 says (the kernel's mount table for a mount UDisks2 has not yet seen);
    // empty while unmounted.
    QString mountPoint() const;
    // The image backs a loop device now (whichever: an eject's detach may have freed its number for another card).
    bool isAttached() const { return !attachedLoop().isEmpty(); }
    const UDisksClient &udisks() const { return m_udisks; }

    // A file on the mounted card, folders created as needed; returns its absolute path.
    QString write(const QString &relative, const QByteArray &bytes);
    QString path(const QString &relative) const;

    bool mount(QString *error = nullptr, const QString &options = {});
    // A volume still busy is asked again for as long as the application asks a busy card.
    bool unmount(QString *error = nullptr);
    // Unmounts if needed and removes the loop device, and any second device of the image; the image file stays until
    // destruction. A volume still busy is asked again for a few seconds, then unmounted lazily, as a card pulled out
    // while a program (a killed child not yet gone) still holds a file on it; the loop device then goes once the last
    // holder lets go. A loop device the image no longer backs (ejected, and perhaps taken by another card since) is
    // left alone.
    bool detach(QString *error = nullptr);
    // The card put back in after an eject took its loop device away: the image attached again (the device may get
    // another number) and mounted.
    bool reinsert(QString *error = nullptr);

    // The card's image attached once more, on a loop device of its own, and mounted there with `mountOptions`.
    class SecondDevice
    {
    public:
        ~SecondDevice();
        SecondDevice(const SecondDevice &) = delete;
        SecondDevice &operator=(const SecondDevice &) = delete;
        // The block object mounted (the partition of a partitioned card) and its mount point.
        QString blockObjectPath() const { return m_block; }
        QString mountPoint() const { return m_mountPoint; }

    private:
        friend class CardImage;
        SecondDevice() = default;
        UDisksClient m_udisks{QDBusConnection::systemBus(), false};
        QString m_imagePath;
        QString m_loop;
        QString m_block;
        QString m_mountPoint;
        std::shared_ptr<QStringList> m_registry; // the card's list of its second devices' loops
    };
    // Read-only when asked: then the card's own mount should be gone while the second device is attached, or the
    // second one reads what was on the card before. Null on failure, with the reason in `error`.
    std::unique_ptr<SecondDevice> attachAgain(bool readOnly, const QString &mountOptions, QString *error = nullptr);

private:
    CardImage();
    // This run's and this program's folders below imageRoot().
    static QString runFolder();
    static QString programFolder();
    // The loop device ("loop3") of this card while the image backs it; empty otherwise. Never a second device's.
    QString attachedLoop() const;
    static std::unique_ptr<CardImage> make(qint64 sizeMiB, const QString &name, bool partitioned, QString *error);
    bool formatPartition(QString *why);
    // The card's file system is on the device it was given again: after a lost loop-device race the image is attached
    // once more, then waited for until UDisks2 shows its file system.
    bool haveFilesystem(QString *why);

    UDisksClient m_udisks{QDBusConnection::systemBus(), false};
    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_label;
    QString m_imagePath;
    QString m_block;
    QString m_loopBlock; // the whole loop device; the same as m_block without a partition table
    QString m_device;
    // Where the card was last seen mounted: preferred while it is one of its mount points, and the folder path() names
    // while the card is out.
    mutable QString m_mountedAt;
    bool m_partitioned = false;
    std::shared_ptr<QStringList> m_secondLoops = std::make_shared<QStringList>();
};

// Skips the current test when real cards are not available.
#define ORVEL_REQUIRE_REAL_CARDS()                                                                                     \
    do {                                                                                                               \
        const QString reason = CardImage::unavailableReason();                                                         \
        if (!reason.isEmpty())                                                                                         \
            GTEST_SKIP() << reason.toStdString();                                                                      \
    } while (false)
