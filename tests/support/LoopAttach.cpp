#include "support/LoopAttach.h"
#include "support/HangLimit.h"

#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <cstdio>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace LoopAttach {

// /proc/mounts writes a space in a path as "\040", and so on.
QString unescaped(const QByteArray &field)
{
    QByteArray out;
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int code = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                out.append(char(code));
                i += 3;
                continue;
            }
        }
        out.append(field[i]);
    }
    return QFile::decodeName(out);
}

QList<MountEntry> mounts()
{
    QList<MountEntry> entries;
    QFile table(QStringLiteral("/proc/mounts"));
    if (!table.open(QIODevice::ReadOnly))
        return entries;
    for (const QByteArray &line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() >= 2)
            entries.append({unescaped(fields[0]), unescaped(fields[1])});
    }
    return entries;
}

// "loop3" for "/dev/loop3" and "/dev/loop3p1"; empty for other devices.
QString loopOf(const QString &device)
{
    static const QRegularExpression pattern(QStringLiteral("^/dev/(loop[0-9]+)(p[0-9]+)?$"));
    const QRegularExpressionMatch match = pattern.match(device);
    return match.hasMatch() ? match.captured(1) : QString();
}

// The image file behind a loop device, without the " (deleted)" the kernel adds once it is gone; empty when the loop
// device is free.
QString backingFile(const QString &loop)
{
    QFile file(QStringLiteral("/sys/block/%1/loop/backing_file").arg(loop));
    if (loop.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    QString path = QFile::decodeName(file.readAll().trimmed());
    if (path.endsWith(QLatin1String(" (deleted)")))
        path.chop(10);
    return path;
}

void say(const QString &what)
{
    std::printf("CardImage: %s\n", qPrintable(what));
    std::fflush(stdout);
}

// The loop devices whose backing file lies in `folder`, by name.
QStringList loopsBelow(const QString &folder)
{
    QStringList loops;
    for (const QString &loop : QDir(QStringLiteral("/sys/block")).entryList({QStringLiteral("loop*")}, QDir::Dirs))
        if (backingFile(loop).startsWith(folder + u'/'))
            loops << loop;
    return loops;
}

// The loop devices `image` backs, by name.
QStringList loopsBacking(const QString &image)
{
    QStringList loops;
    for (const QString &loop : QDir(QStringLiteral("/sys/block")).entryList({QStringLiteral("loop*")}, QDir::Dirs))
        if (backingFile(loop) == image)
            loops << loop;
    return loops;
}

bool runProgram(const QString &program, const QStringList &arguments, QString *said)
{
    QProcess process;
    process.start(program, arguments);
    const bool ran = process.waitForFinished(HangLimit::msecs) && process.exitStatus() == QProcess::NormalExit
                  && process.exitCode() == 0;
    if (said)
        *said = QString::fromUtf8(process.readAllStandardError()).trimmed();
    return ran;
}

// A lazy unmount through UDisks2 (its "force" option), and through umount(8) should UDisks2 refuse.
bool unmountLazily(const UDisksClient &udisks, const QString &device, const QString &mountPoint, QString *why)
{
    if (const Expected<QString> block = udisks.blockForDevice(device)) {
        QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(UDisksClient::service), *block,
                                                           QStringLiteral("org.freedesktop.UDisks2.Filesystem"),
                                                           QStringLiteral("Unmount"));
        call << QVariantMap{{QStringLiteral("force"), true}, {QStringLiteral("auth.no_user_interaction"), true}};
        const QDBusMessage reply = QDBusConnection::systemBus().call(call, QDBus::Block, 60000);
        if (reply.type() == QDBusMessage::ReplyMessage)
            return true;
        *why = reply.errorMessage();
    }
    QProcess umount;
    umount.start(QStringLiteral("umount"), {QStringLiteral("--lazy"), mountPoint});
    if (umount.waitForFinished(HangLimit::msecs) && umount.exitStatus() == QProcess::NormalExit
        && umount.exitCode() == 0)
        return true;
    *why += QStringLiteral("; umount --lazy: ") + QString::fromUtf8(umount.readAllStandardError()).trimmed();
    return false;
}

// Detaches the loop device; one still in use goes once its last user lets go.
bool deleteLoop(const UDisksClient &udisks, const QString &loop, QString *why)
{
    const QString device = QStringLiteral("/dev/") + loop;
    if (const Expected<QString> block = udisks.blockForDevice(device)) {
        const Expected<void> deleted = udisks.loopDelete(*block);
        if (deleted)
            return true;
        *why = deleted.error();
    }
    QProcess losetup;
    losetup.start(QStringLiteral("losetup"), {QStringLiteral("--detach"), device});
    if (losetup.waitForFinished(HangLimit::msecs) && losetup.exitStatus() == QProcess::NormalExit
        && losetup.exitCode() == 0)
        return true;
    *why += QStringLiteral("; losetup --detach: ") + QString::fromUtf8(losetup.readAllStandardError()).trimmed();
    return false;
}

// Unmounts every mount of the loop device (its partitions too): asked again while busy, then lazily.
bool unmountAll(const UDisksClient &udisks, const QString &loop, QString *why)
{
    // As long as the application asks a busy card, then lazily.
    const QDeadlineTimer patience(BusyPatience::standard);
    for (;;) {
        QList<MountEntry> left;
        for (const MountEntry &entry : mounts())
            if (loopOf(entry.device) == loop)
                left << entry;
        if (left.isEmpty())
            return true;
        if (patience.hasExpired()) {
            bool all = true;
            for (const MountEntry &entry : left)
                all = unmountLazily(udisks, entry.device, entry.mountPoint, why) && all;
            return all;
        }
        bool busy = false;
        for (const MountEntry &entry : left) {
            const Expected<QString> block = udisks.blockForDevice(entry.device);
            const UnmountResult done = block ? udisks.unmount(*block, BusyPatience{.length = {}})
                                             : UnmountResult{UnmountResult::failed, block.error()};
            if (!done) {
                busy = true;
                *why = done.text;
            }
        }
        if (busy)
            QThread::msleep(100);
    }
}

// Two characters of [0-9A-Z] held for as long as this program lives by a lock on a file of the machine's: no other
// test program running now, of this checkout or another, holds them. Two that end the name of something mounted
// under /media (a card left in by a program that died, a user's card) are passed over.
QString programToken()
{
    static const QString token = [] {
        const QString folder = ::geteuid() == 0
                                   ? QStringLiteral("/run/lock/orvel-card-labels")
                                   : QDir::tempPath() + QStringLiteral("/orvel-card-labels-%1").arg(::geteuid());
        QDir().mkpath(folder);
        QStringList taken;
        for (const MountEntry &entry : mounts())
            if (entry.mountPoint.startsWith(QLatin1String("/media/")))
                taken << entry.mountPoint.right(2);
        static constexpr char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
        constexpr int count = 36 * 36;
        for (int i = 0; i < count; ++i) {
            const int n = int((::getpid() + i) % count);
            const QString candidate = QString(QLatin1Char(digits[n / 36]))
                                    + QLatin1Char(digits[n % 36]);
            if (taken.contains(candidate))
                continue;
            const int fd = ::open(QFile::encodeName(folder + u'/' + candidate).constData(), O_RDWR | O_CREAT | O_CLOEXEC,
                                  0644);
            if (fd < 0)
                continue;
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
                return candidate; // the descriptor stays open: the lock lasts as long as the program
            ::close(fd);
        }
        qFatal("CardImage: every card label ending is taken by a test program running now");
    }();
    return token;
}

// The run of the suite a test program belongs to: the ctest that started it (or whatever did).
QString runId()
{
    static const QString id = QString::number(::getppid());
    return id;
}


// Looks again, every 50 ms, until `ready` holds: false, with `why` saying what was waited for, once `image` no longer
// backs `loop` or the deadline passed. `meanwhile` is called every `every` ms of waiting.
template <typename Ready, typename Meanwhile>
bool waitOnLoop(const QString &image, const QString &loop, const QDeadlineTimer &deadline, Ready ready,
                const QString &what, QString *why, int every, Meanwhile meanwhile)
{
    QDeadlineTimer next(every);
    for (;;) {
        if (ready())
            return true;
        if (backingFile(loop) != image) {
            *why = QStringLiteral("/dev/%1 no longer holds the image while waiting for %2").arg(loop, what);
            return false;
        }
        if (deadline.hasExpired()) {
            *why = QStringLiteral("waited %1 s for %2").arg(HangLimit::msecs / 1000).arg(what);
            return false;
        }
        if (next.hasExpired()) {
            meanwhile();
            next.setRemainingTime(every);
        }
        QThread::msleep(50);
    }
}

// UDisks2 shows the file system of `block` once udev has probed it. A probe that read the device while it was still
// being set up (under load, beside other attaches) found nothing and is not made again by itself: udev is asked to
// look again now and then.
bool waitForFilesystem(const UDisksClient &udisks, const QString &image, const QString &loop, const QString &block,
                       const QString &device, const QDeadlineTimer &deadline, QString *why)
{
    return waitOnLoop(
        image, loop, deadline, [&] { return bool(udisks.waitForFilesystem(block, QDeadlineTimer(0))); },
        QStringLiteral("the file system on ") + device, why, 10000, [&] {
            say(QStringLiteral("no file system seen on %1 yet; asking udev to look again").arg(device));
            runProgram(QStringLiteral("udevadm"), {QStringLiteral("trigger"), QStringLiteral("--action=change"), device});
        });
}

// Waits until UDisks2 shows the loop device, its partition (partx adds it when the kernel does not scan loop devices,
// asked again when it read the device while it was being set up) and, when `wantFilesystem`, its file system.
std::optional<Attached> settle(const UDisksClient &udisks, const QString &image, const QString &loop, bool partitioned,
                               bool wantFilesystem, const QDeadlineTimer &deadline, QString *why)
{
    Attached attached{loop, {}, {}, QStringLiteral("/dev/") + loop};
    const auto found = [&udisks](const QString &device, QString *block) {
        const Expected<QString> known = udisks.blockForDevice(device);
        if (known)
            *block = *known;
        return bool(known);
    };
    const auto nothing = [] {};
    if (!waitOnLoop(
            image, loop, deadline, [&] { return found(attached.device, &attached.loopBlock); },
            QStringLiteral("UDisks2 to show ") + attached.device, why, 1000, nothing))
        return std::nullopt;
    attached.block = attached.loopBlock;
    if (partitioned) {
        const QString whole = attached.device;
        attached.device += QStringLiteral("p1");
        QString partx;
        const bool appeared = waitOnLoop(
            image, loop, deadline, [&] { return found(attached.device, &attached.block); },
            QStringLiteral("a partition on ") + whole, why, 2000, [&] {
                if (!runProgram(QStringLiteral("partx"), {QStringLiteral("-a"), whole}, &partx))
                    say(QStringLiteral("partx on %1: %2; asking again").arg(whole, partx));
            });
        if (!appeared) {
            if (!partx.isEmpty())
                *why += QStringLiteral(" (partx: ") + partx + u')';
            return std::nullopt;
        }
    }
    if (wantFilesystem
        && !waitForFilesystem(udisks, image, loop, attached.block, attached.device, deadline, why))
        return std::nullopt;
    return attached;
}

// Attaches `image` on a loop device of its own and waits for it (see settle()). Every other attach on the machine
// races with it: the kernel can hand the free loop device it named to another caller before this one takes it (the
// attach fails as busy); UDisks2 can attach it and then not see its object in time (that device is taken as this
// attach's); a partition or file system may not appear on a device lost or read too early. Each is said on the test's
// output and tried again, on the next free device, until the hang limit.
std::optional<Attached> attachImage(const UDisksClient &udisks, const QString &image, bool readOnly, bool partitioned,
                                    bool wantFilesystem, QString *why)
{
    const QDeadlineTimer deadline(HangLimit::msecs);
    for (int attempt = 1;; ++attempt) {
        const QStringList before = loopsBacking(image);
        const Expected<QString> set = udisks.loopSetup(image, readOnly);
        QString loop;
        QString failure;
        if (set) {
            loop = set->section(u'/', -1);
        } else {
            failure = set.error();
            for (const QString &now : loopsBacking(image))
                if (!before.contains(now))
                    loop = now;
        }
        if (!loop.isEmpty()) {
            QString unsettled;
            if (auto attached = settle(udisks, image, loop, partitioned, wantFilesystem, deadline, &unsettled))
                return attached;
            failure += (failure.isEmpty() ? QString() : QStringLiteral("; then ")) + unsettled;
            if (backingFile(loop) == image) {
                QString ignored;
                if (unmountAll(udisks, loop, &ignored))
                    deleteLoop(udisks, loop, &ignored);
            }
        }
        if (deadline.hasExpired()) {
            *why = QStringLiteral("loop set-up failed after %1 tries: ").arg(attempt) + failure;
            return std::nullopt;
        }
        say(QStringLiteral("attaching %1 failed (%2); trying again").arg(image, failure));
        QThread::msleep(std::min(100 * attempt, 1000));
    }
}

// Mounts the file system, trying again where the machine's load or a lost race is the cause: UDisks2 says "Unknown
// error when mounting" when the mount helper (exFAT's FUSE program) exits with a failure and no message of its own,
// which on a machine under heavy load it does now and then on a card it mounts at the next try; a card whose loop
// device was lost has no file-system interface there any more; a call UDisks2 gave up waiting on may have mounted it
// all the same. Each is said on the test's output with what the machine showed, and tried again once `ready` has the
// file system where it is looked for (it may attach the image again, giving another block); any other failure, and the
// fifth, stands.
Expected<QString> mountWithRetries(const UDisksClient &udisks, const std::function<QString()> &block,
                                   const std::function<QString()> &device, const QString &options,
                                   const std::function<bool(QString *)> &ready)
{
    constexpr int tries = 5;
    const auto passing = [](const QString &why) {
        return why.contains(QLatin1String("Unknown error when mounting"))
            || why.contains(QLatin1String("No such interface")) || why.contains(QLatin1String("No such object"))
            || why.contains(QLatin1String("Object does not exist")) || why.contains(QLatin1String("Timed out"))
            || why.contains(QLatin1String("NoReply")) || why.contains(QLatin1String("did not receive a reply"));
    };
    Expected<QString> point = udisks.mount(block(), options);
    for (int tried = 1; !point && tried < tries; ++tried) {
        QStringList mounted;
        for (const MountEntry &entry : mounts())
            if (entry.device == device())
                mounted << entry.mountPoint;
        // Mounted by a call that ended in a failure (UDisks2 stopped waiting): the mount stands.
        if (const QStringList known = udisks.mountPoints(block()); !known.isEmpty())
            return Expected<QString>{known.first()};
        if (!passing(point.error()))
            break;
        say(QStringLiteral("mounting %1 failed (%2; mounted at: %3); trying again")
                .arg(device(), point.error(), mounted.isEmpty() ? QStringLiteral("nowhere") : mounted.join(u", ")));
        // A mount the failed helper left standing is one UDisks2 does not know of: it goes before the next try.
        for (const QString &left : std::as_const(mounted))
            runProgram(QStringLiteral("umount"), {left});
        runProgram(QStringLiteral("udevadm"), {QStringLiteral("settle"), QStringLiteral("--timeout=120")});
        QString why;
        if (!ready(&why))
            return Failure{point.error() + QStringLiteral("; then ") + why};
        point = udisks.mount(block(), options);
    }
    return point;
}

} // namespace LoopAttach
