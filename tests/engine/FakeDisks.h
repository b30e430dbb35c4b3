#pragma once

#include "platform/CommandRunner.h"
#include "engine/DiskEraser.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <mutex>

// One block device as lsblk lists it; partitions hang below their disk.
struct FakeDevice
{
    QString kname;
    QString type = QStringLiteral("part");
    QString mountPoint;
    QString label;
    QString fstype;
    QString fsver;
    bool rm = false;
    bool hotplug = false;
    QString tran;
    QList<FakeDevice> children;
};

// A machine's disks answered as `findmnt -J` and `lsblk -J` would, so that tests go through the real parsing.
class FakeDiskRunner final : public CommandRunner
{
public:
    QList<FakeDevice> disks;
    bool lsblkFails = false;
    bool findmntFails = false;
    QStringList tmpfsMounts; // mount points of file systems with no block device behind them


    CommandRun run(const QString &program, const QStringList &arguments) const override;

    QByteArray lsblkJson() const;
    QByteArray findmntJson(const QString &path) const; // empty when no mounted device holds the path
    QStringList calls() const;

private:
    mutable std::mutex m_mutex;
    mutable QStringList m_calls;
};

// A machine with a startup disk "vda" mounted at "/", a card "sdb1" (exFAT, "CARD", in a USB reader) mounted at
// /media/u/CARD, and a destination drive "sdc1" at /media/u/Backup.
FakeDiskRunner *standardMachine(FakeDiskRunner *runner);

class FakeEraser final : public DiskEraser
{
public:
    EraseResult answer{EraseResult::erased, {}, QStringLiteral("/media/u/CARD")};
    mutable std::atomic<int> calls = 0;
    mutable std::atomic<int> erasures = 0; // calls that went on past the look before the unmount
    mutable QString device;
    mutable QString fileSystem;
    mutable QString name;
    mutable QString expectedMountPoint;
    mutable CardIdentity confirmed;
    std::function<void()> whileErasing; // what changes on the machine while the card is erased
    // Once the check while held has run, the card held is found to be another (the confirmed card pulled and another
    // of its label mounted where it was held): the erase ends there, whatever the check said.
    bool anotherAfterCheck = false;

    mutable QStringList steps; // what it did, in order: "held", "checked", "looked", "erased"

    // The card is held where it was; the check while held, then the look before the unmount for the erase, are each
    // asked once, as an unmount that meets no busy card asks them; a sentence of theirs is the answer.
    EraseResult erase(const QString &device, const CardFileSystem &fileSystem, const QString &name,
                      const QString &expectedMountPoint, const EraseChecks &checks) const override;

    // How makeWritable leaves the card; it tells `steps` "made writable" with the device and mount point asked.
    CardLeft writable{CardLeft::asTheUserHadIt, QStringLiteral("/media/u/CARD"), false, {}};
    CardLeft makeWritable(const QString &device, const QString &heldAt, std::stop_token stop,
                          std::function<void()> busy) const override;
};
