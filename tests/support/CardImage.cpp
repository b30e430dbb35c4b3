#include "support/CardImage.h"
#include "support/HangLimit.h"

#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QHash>
#include <QMutex>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

struct MountEntry
{
    QString device;
    QString mountPoint;
};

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

bool runProgram(const QString &program, const QStringList &arguments, QString *said = nullptr)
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

struct Attached
{
    QString loop; // "loop3"
    QString loopBlock;
    QString block; // the partition's block object for a partitioned card
    QString device;
};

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

} // namespace

QString CardImage::labelFor(const QString &name)
{
    static QMutex guard;
    static QHash<QString, QString> names; // by label
    const QString label = (name.size() > 9 ? name.left(6) + name.right(3) : name) + programToken();
    const QMutexLocker locked(&guard);
    const QString before = names.value(label, name);
    if (before != name)
        qFatal("CardImage: the card names %s and %s both give the label %s", qPrintable(before), qPrintable(name),
               qPrintable(label));
    names.insert(label, name);
    return label;
}

QString CardImage::imageRoot()
{
    static const QString root = [] {
        const QString folder = QStringLiteral(ORVEL_CARD_IMAGE_ROOT);
        QDir().mkpath(folder);
        const QString canonical = QFileInfo(folder).canonicalFilePath();
        return canonical.isEmpty() ? folder : canonical;
    }();
    return root;
}

QString CardImage::runFolder()
{
    return imageRoot() + QStringLiteral("/run-") + runId();
}

QString CardImage::programFolder()
{
    return runFolder() + QStringLiteral("/program-%1").arg(::getpid());
}

bool CardImage::isOwnCard(const QString &mountPoint)
{
    for (const MountEntry &entry : mounts())
        if (entry.mountPoint == mountPoint)
            return backingFile(loopOf(entry.device)).startsWith(programFolder() + u'/');
    return false;
}

QStringList CardImage::leftovers()
{
    QStringList left;
    const QStringList loops = loopsBelow(runFolder());
    for (const QString &loop : loops)
        left << QStringLiteral("/dev/%1 (%2)").arg(loop, backingFile(loop));
    for (const MountEntry &entry : mounts())
        if (loops.contains(loopOf(entry.device)))
            left << entry.device + QStringLiteral(" on ") + entry.mountPoint;
    return left;
}

namespace {

// Unmounts and detaches every loop device backed by a file in `folder`, then gives a device still in use the moment
// its last user takes to let go; true when none is left.
bool takeOutBelow(const QString &folder)
{
    const UDisksClient udisks(QDBusConnection::systemBus(), false);
    for (const QString &loop : loopsBelow(folder)) {
        QString why;
        if (unmountAll(udisks, loop, &why))
            deleteLoop(udisks, loop, &why);
    }
    for (QDeadlineTimer deadline(HangLimit::msecs); !loopsBelow(folder).isEmpty() && !deadline.hasExpired();)
        QThread::msleep(100);
    return loopsBelow(folder).isEmpty();
}

} // namespace

bool CardImage::removeLeftovers()
{
    return takeOutBelow(runFolder());
}

QStringList CardImage::removeAbandoned()
{
    QStringList found;
    QDir root(imageRoot());
    for (const QString &name : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // "run-<ctest>", or a program's or card's folder of an older layout.
        const QString owner = name.section(u'-', 1);
        bool numbered = false;
        owner.toLongLong(&numbered);
        if (name == QStringLiteral("run-") + runId() || (numbered && QFileInfo::exists(QStringLiteral("/proc/") + owner)))
            continue;
        const QString folder = root.filePath(name);
        for (const QString &loop : loopsBelow(folder))
            found << QStringLiteral("/dev/%1 (%2)").arg(loop, backingFile(loop));
        if (takeOutBelow(folder))
            QDir(folder).removeRecursively();
    }
    return found;
}

void CardImage::removeRunFolder()
{
    QDir(runFolder()).removeRecursively();
}

CardImage::CardImage()
{
    QDir().mkpath(programFolder());
    m_folder = std::make_unique<QTemporaryDir>(programFolder() + QStringLiteral("/card-XXXXXX"));
}

QString CardImage::attachedLoop() const
{
    if (m_imagePath.isEmpty())
        return {};
    const QString image = QFileInfo(m_imagePath).absoluteFilePath();
    if (const QString own = loopOf(m_device); !own.isEmpty() && backingFile(own) == image)
        return own;
    for (const QString &loop : loopsBacking(image))
        if (!m_secondLoops->contains(loop))
            return loop;
    return {};
}

QString CardImage::unavailableReason()
{
    if (::geteuid() != 0)
        return QStringLiteral("real card images need root");
    const UDisksClient udisks(QDBusConnection::systemBus(), false);
    if (auto ok = udisks.available(); !ok)
        return QStringLiteral("UDisks2 is not reachable on the system bus: ") + ok.error();
    return {};
}

std::unique_ptr<CardImage> CardImage::create(qint64 sizeMiB, const QString &name, QString *error)
{
    return make(sizeMiB, name, false, error);
}

std::unique_ptr<CardImage> CardImage::createPartitioned(qint64 sizeMiB, const QString &name, QString *error)
{
    return make(sizeMiB, name, true, error);
}

namespace {

bool run(const QString &program, const QStringList &arguments, const QByteArray &input, QString *why)
{
    QProcess process;
    process.start(program, arguments);
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(HangLimit::msecs) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        *why = program + QStringLiteral(" failed: ") + QString::fromUtf8(process.readAllStandardError());
        return false;
    }
    return true;
}

} // namespace

std::unique_ptr<CardImage> CardImage::make(qint64 sizeMiB, const QString &name, bool partitioned, QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return std::unique_ptr<CardImage>();
    };
    std::unique_ptr<CardImage> card(new CardImage);
    if (!card->m_folder->isValid())
        return fail(QStringLiteral("no temporary folder"));
    card->m_label = labelFor(name);
    card->m_partitioned = partitioned;
    card->m_imagePath = QFileInfo(card->m_folder->filePath(QStringLiteral("card.img"))).absoluteFilePath();
    {
        QFile image(card->m_imagePath);
        if (!image.open(QIODevice::WriteOnly) || !image.resize(sizeMiB * 1024 * 1024))
            return fail(QStringLiteral("cannot make the image file"));
    }
    QString why;
    // One exFAT-type partition over the whole card, as cameras lay out SD cards; it is formatted once attached.
    const QByteArray oneExFatPartition = "label: dos\n,,7\n";
    const bool made = partitioned ? run(QStringLiteral("sfdisk"), {QStringLiteral("-q"), card->m_imagePath},
                                        oneExFatPartition, &why)
                                  : run(QStringLiteral("mkfs.exfat"),
                                        {QStringLiteral("-L"), card->m_label, card->m_imagePath}, {}, &why);
    if (!made)
        return fail(why);

    const std::optional<Attached> attached =
        attachImage(card->m_udisks, card->m_imagePath, false, partitioned, !partitioned, &why);
    if (!attached)
        return fail(why);
    card->m_loopBlock = attached->loopBlock;
    card->m_block = attached->block;
    card->m_device = attached->device;
    if (partitioned && !card->formatPartition(&why))
        return fail(why);
    if (!card->haveFilesystem(&why))
        return fail(why);
    if (!card->mount(&why))
        return fail(why);
    return card;
}

bool CardImage::formatPartition(QString *why)
{
    // UDisks2 waits for udev around an erase, and under load may stop waiting ("Timed out waiting for object") with
    // the partition half made; a fresh card is simply formatted again, on the device it has then.
    constexpr int tries = 5;
    for (int tried = 1;; ++tried) {
        const Expected<void> formatted = m_udisks.format(m_block, QStringLiteral("exfat"), m_label);
        if (formatted)
            return true;
        if (tried == tries) {
            *why = QStringLiteral("format failed: ") + formatted.error();
            return false;
        }
        say(QStringLiteral("formatting %1 failed (%2); trying again").arg(m_device, formatted.error()));
        runProgram(QStringLiteral("udevadm"), {QStringLiteral("settle"), QStringLiteral("--timeout=120")});
        if (attachedLoop() != loopOf(m_device)) {
            detach();
            const std::optional<Attached> attached = attachImage(m_udisks, m_imagePath, false, true, false, why);
            if (!attached)
                return false;
            m_loopBlock = attached->loopBlock;
            m_block = attached->block;
            m_device = attached->device;
        }
    }
}

CardImage::~CardImage()
{
    // A card left in would be a foreign card to every later test on this machine.
    QString why;
    if (!detach(&why))
        ADD_FAILURE() << "the card image " << m_imagePath.toStdString() << " is still in: " << why.toStdString();
    m_folder.reset();
    QDir().rmdir(programFolder()); // only once this program's last card is gone
    QDir().rmdir(runFolder());     // and the run's last program's
}

QString CardImage::mountPoint() const
{
    if (m_block.isEmpty() || attachedLoop() != loopOf(m_device))
        return {};
    QString now;
    if (const QStringList points = m_udisks.mountPoints(m_block); !points.isEmpty()) {
        const auto media = std::find_if(points.begin(), points.end(),
                                        [](const QString &point) { return point.startsWith(QLatin1String("/media/")); });
        now = points.contains(m_mountedAt) ? m_mountedAt : media != points.end() ? *media : points.first();
    } else {
        // UDisks2 learns of a mount from the kernel a moment after it is made.
        for (const MountEntry &entry : mounts())
            if (entry.device == m_device && now.isEmpty())
                now = entry.mountPoint;
    }
    if (!now.isEmpty())
        m_mountedAt = now;
    return now;
}

QString CardImage::path(const QString &relative) const
{
    const QString now = mountPoint();
    return (now.isEmpty() ? m_mountedAt : now) + u'/' + relative;
}

QString CardImage::write(const QString &relative, const QByteArray &bytes)
{
    const QString absolute = path(relative);
    QDir().mkpath(QFileInfo(absolute).absolutePath());
    QFile file(absolute);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return {};
    return absolute;
}

bool CardImage::mount(QString *error, const QString &options)
{
    const Expected<QString> point = mountWithRetries(
        m_udisks, [this] { return m_block; }, [this] { return m_device; }, options,
        [this](QString *why) { return haveFilesystem(why); });
    if (!point) {
        if (error)
            *error = QStringLiteral("mount failed: ") + point.error();
        return false;
    }
    m_mountedAt = *point;
    return true;
}

bool CardImage::haveFilesystem(QString *why)
{
    for (;;) {
        const QString loop = attachedLoop();
        if (loop.isEmpty() || loop != loopOf(m_device)) {
            // The device it was given no longer holds this image: it lost the loop device to another attach. It goes
            // in again, or, attached meanwhile on another device, is taken there.
            say(QStringLiteral("%1 no longer holds %2 (%3); attaching it again")
                    .arg(m_device, m_imagePath, loop.isEmpty() ? QStringLiteral("not attached") : QStringLiteral("on ") + loop));
            const std::optional<Attached> attached =
                loop.isEmpty() ? attachImage(m_udisks, m_imagePath, false, m_partitioned, true, why)
                               : settle(m_udisks, QFileInfo(m_imagePath).absoluteFilePath(), loop, m_partitioned, true,
                                        QDeadlineTimer(HangLimit::msecs), why);
            if (!attached)
                return false;
            m_loopBlock = attached->loopBlock;
            m_block = attached->block;
            m_device = attached->device;
            return true;
        }
        if (waitForFilesystem(m_udisks, m_imagePath, loop, m_block, m_device, QDeadlineTimer(HangLimit::msecs), why))
            return true;
        if (attachedLoop() == loop)
            return false;
    }
}

bool CardImage::unmount(QString *error)
{
    if (mountPoint().isEmpty())
        return true;
    // A program that glances at a new card (another Orvel on the desktop, a thumbnailer) may hold it for a moment.
    const UnmountResult done = m_udisks.unmount(m_block, BusyPatience{});
    if (!done) {
        if (error)
            *error = QStringLiteral("unmount failed: ") + done.text;
        return false;
    }
    return true;
}

bool CardImage::detach(QString *error)
{
    // Only loop devices this image still backs: after an eject took its own away, its number may belong to another
    // card. A second device of the image goes too.
    QString why;
    bool out = true;
    for (const QString &loop : loopsBacking(QFileInfo(m_imagePath).absoluteFilePath())) {
        QString failure;
        // A device already gone (taken out by the application meanwhile) counts as out.
        if ((!unmountAll(m_udisks, loop, &failure) || !deleteLoop(m_udisks, loop, &failure))
            && backingFile(loop) == QFileInfo(m_imagePath).absoluteFilePath()) {
            out = false;
            why += failure;
        }
    }
    if (!out) {
        if (error)
            *error = QStringLiteral("could not take the card out: ") + why;
        return false;
    }
    m_block.clear();
    m_loopBlock.clear();
    return true;
}

bool CardImage::reinsert(QString *error)
{
    QString why;
    const auto fail = [&](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    // Attaching an image that is still attached would give the same card twice. (The loop device it had may back
    // another card by now: only this image's backing file counts.)
    if (const QString loop = attachedLoop(); !loop.isEmpty())
        return fail(QStringLiteral("the card is still in: /dev/") + loop);
    m_block.clear();
    m_loopBlock.clear();
    m_device.clear();
    const std::optional<Attached> attached = attachImage(m_udisks, m_imagePath, false, m_partitioned, true, &why);
    if (!attached)
        return fail(why);
    m_loopBlock = attached->loopBlock;
    m_block = attached->block;
    m_device = attached->device;
    return mount(error);
}

std::unique_ptr<CardImage::SecondDevice> CardImage::attachAgain(bool readOnly, const QString &mountOptions,
                                                                QString *error)
{
    QString why;
    const QString image = QFileInfo(m_imagePath).absoluteFilePath();
    const std::optional<Attached> attached = attachImage(m_udisks, image, readOnly, m_partitioned, true, &why);
    if (!attached) {
        if (error)
            *error = why;
        return nullptr;
    }
    std::unique_ptr<SecondDevice> second(new SecondDevice);
    second->m_imagePath = image;
    second->m_loop = attached->loop;
    second->m_block = attached->block;
    second->m_registry = m_secondLoops;
    m_secondLoops->append(attached->loop);
    SecondDevice &made = *second;
    const Expected<QString> point = mountWithRetries(
        m_udisks, [&made] { return made.m_block; }, [device = attached->device] { return device; }, mountOptions,
        [&](QString *notReady) {
            return waitForFilesystem(m_udisks, image, attached->loop, attached->block, attached->device,
                                     QDeadlineTimer(HangLimit::msecs), notReady);
        });
    if (!point) {
        if (error)
            *error = QStringLiteral("mount failed: ") + point.error();
        return nullptr;
    }
    second->m_mountPoint = *point;
    return second;
}

CardImage::SecondDevice::~SecondDevice()
{
    m_registry->removeAll(m_loop);
    QString why;
    if (backingFile(m_loop) == m_imagePath && (!unmountAll(m_udisks, m_loop, &why) || !deleteLoop(m_udisks, m_loop, &why))
        && backingFile(m_loop) == m_imagePath)
        ADD_FAILURE() << "the second device of " << m_imagePath.toStdString() << " is still in: " << why.toStdString();
}
