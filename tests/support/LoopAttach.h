#pragma once

#include "platform/Expected.h"
#include "platform/UDisksClient.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Attaching, mounting and taking out card images beside every other program of the machine that attaches loop
// devices: what CardImage does with the kernel and UDisks2, and the races it retries. Tests use CardImage, not this.
namespace LoopAttach {

struct MountEntry
{
    QString device;
    QString mountPoint;
};

// The kernel's mount table.
QList<MountEntry> mounts();
// "loop3" for "/dev/loop3" and "/dev/loop3p1"; empty for other devices.
QString loopOf(const QString &device);
// The image file behind a loop device; empty when the loop device is free.
QString backingFile(const QString &loop);
// The loop devices whose backing file lies in `folder`, and those `image` backs, by name.
QStringList loopsBelow(const QString &folder);
QStringList loopsBacking(const QString &image);

// A line on the test's output, saying what was retried.
void say(const QString &what);
bool runProgram(const QString &program, const QStringList &arguments, QString *said = nullptr);

// Detaches the loop device; one still in use goes once its last user lets go.
bool deleteLoop(const UDisksClient &udisks, const QString &loop, QString *why);
// Unmounts every mount of the loop device (its partitions too): asked again while busy, then lazily.
bool unmountAll(const UDisksClient &udisks, const QString &loop, QString *why);

// Two characters that no other test program running on the machine now holds, for as long as this one lives.
QString programToken();
// The run of the suite this test program belongs to: the ctest that started it (or whatever did).
QString runId();

struct Attached
{
    QString loop; // "loop3"
    QString loopBlock;
    QString block; // the partition's block object for a partitioned card
    QString device;
};

// Waits until UDisks2 shows the file system of `block`, asking udev to look again now and then; false once `image` no
// longer backs `loop` or the deadline passed.
bool waitForFilesystem(const UDisksClient &udisks, const QString &image, const QString &loop, const QString &block,
                       const QString &device, const QDeadlineTimer &deadline, QString *why);
// Waits until UDisks2 shows the attached loop device, its partition and, when `wantFilesystem`, its file system.
std::optional<Attached> settle(const UDisksClient &udisks, const QString &image, const QString &loop, bool partitioned,
                               bool wantFilesystem, const QDeadlineTimer &deadline, QString *why);
// Attaches `image` on a loop device of its own and waits for it, every lost race tried again until the hang limit.
std::optional<Attached> attachImage(const UDisksClient &udisks, const QString &image, bool readOnly, bool partitioned,
                                    bool wantFilesystem, QString *why);
// Mounts `block`, trying again where the machine's load or a lost race is the cause.
Expected<QString> mountWithRetries(const UDisksClient &udisks, const std::function<QString()> &block,
                                   const std::function<QString()> &device, const QString &options,
                                   const std::function<bool(QString *)> &ready);

} // namespace LoopAttach
