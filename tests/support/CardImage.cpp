/*
 * Makes real exFAT cards for tests: an image file is attached as a loop device through UDisks2,
 * mounted, and can be unmounted, taken out, put back or attached a second time. Each image lies in
 * its own folder below a program folder, below a run folder, and these paths tell whose card a
 * loop device is. A loop device's number can pass to another image at any time, so the code
 * compares the backing file before it relies on a device name. create() and createPartitioned() go
 * through make(), which formats, attaches, waits for the filesystem and mounts, in that order.
 * Destroying the object takes the card out and removes its folders.
 */
#include "support/CardImage.h"
#include "support/HangLimit.h"
#include "support/LoopAttach.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QHash>
#include <QMutex>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>

#include <unistd.h>

using namespace LoopAttach;

// Shortens a card name to its first six and last three characters when it has more than nine, then
// adds the program's token. "BackupCard001" and "BackupDisk001" would both become "Backup001", so
// the second name stops the program instead of giving two cards one label. Using the same name
// again is fine.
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
    // Symbolic links are resolved because this path is later compared, as a prefix, with the files
    // behind loop devices. The folder is made first, since canonicalFilePath() is empty for a path
    // that does not exist.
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
    // The slash after the folder matters: without it, program-12 would also claim the cards of
    // program-123. Cards of other programs in the same run do not count as own.
    for (const MountEntry &entry : mounts())
        if (entry.mountPoint == mountPoint)
            return backingFile(loopOf(entry.device)).startsWith(programFolder() + u'/');
    return false;
}

QStringList CardImage::leftovers()
{
    QStringList left;
    // Covers the whole run, not just this program: first the loop devices still attached, then the
    // mounts on them. An empty list means that nothing was left behind.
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
        // A device is detached only once everything on it is unmounted. Failures are not reported
        // one by one; what counts is whether a device is still there at the end.
        if (unmountAll(udisks, loop, &why))
            deleteLoop(udisks, loop, &why);
    }
    // Looks again every 100 ms until the devices are gone or the hang limit has passed.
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
        // The part after the first dash is taken as a process number: "run-4711" gives 4711, and
        // the folder is left alone while /proc/4711 exists. A name with no number there cannot be
        // checked that way and counts as abandoned, unless it is this run's own folder.
        bool numbered = false;
        owner.toLongLong(&numbered);
        if (name == QStringLiteral("run-") + runId() || (numbered && QFileInfo::exists(QStringLiteral("/proc/") + owner)))
            continue;
        const QString folder = root.filePath(name);
        for (const QString &loop : loopsBelow(folder))
            found << QStringLiteral("/dev/%1 (%2)").arg(loop, backingFile(loop));
        // The folder stays if a device is still attached, because it holds the image behind that
        // device and its path is how a later call finds the device again.
        if (takeOutBelow(folder))
            QDir(folder).removeRecursively();
    }
    return found;
}

void CardImage::removeRunFolder()
{
    // Deletes files without detaching anything, so the run's devices have to be taken out
    // beforehand, as removeLeftovers() does.
    QDir(runFolder()).removeRecursively();
}

CardImage::CardImage()
{
    // QTemporaryDir does not create missing parents. If it fails all the same, make() finds out
    // through isValid().
    QDir().mkpath(programFolder());
    m_folder = std::make_unique<QTemporaryDir>(programFolder() + QStringLiteral("/card-XXXXXX"));
}

// Finds the loop device that holds this card now, or gives an empty string when it is out. The
// device the card was given comes first, provided it still has this image behind it; otherwise any
// other device of the image will do, except those made by attachAgain(), which belong to their
// SecondDevice.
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
    // An empty result means that cards can be made here.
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
    // Closing the input tells the program that no more is coming; sfdisk reads its script up to
    // that point. A program that cannot be started also fails the wait below.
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
    // The card owns its folder and device from here on, so each early return below destroys it and
    // thereby undoes whatever was already done.
    std::unique_ptr<CardImage> card(new CardImage);
    if (!card->m_folder->isValid())
        return fail(QStringLiteral("no temporary folder"));
    card->m_label = labelFor(name);
    card->m_partitioned = partitioned;
    card->m_imagePath = QFileInfo(card->m_folder->filePath(QStringLiteral("card.img"))).absoluteFilePath();
    {
        // The block closes the file before another program formats it. resize() sets the length
        // without writing the contents: 64 MiB gives 67108864 bytes.
        QFile image(card->m_imagePath);
        if (!image.open(QIODevice::WriteOnly) || !image.resize(sizeMiB * 1024 * 1024))
            return fail(QStringLiteral("cannot make the image file"));
    }
    QString why;
    // One exFAT-type partition over the whole card, as cameras lay out SD cards; it is formatted once attached.
    const QByteArray oneExFatPartition = "label: dos\n,,7\n";
    // An unpartitioned image gets its filesystem here, directly in the file. A partitioned one
    // gets just its partition table, since the partition can be formatted only when it has a block
    // device.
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
    // The fifth failure returns, so there are at most four waits and retries.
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
        // The device may have been lost during the wait. The image is then attached afresh and the
        // new block and device are stored, because the next try formats m_block.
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
    // A destructor cannot return an error, so a card that will not come out is recorded as a
    // failure of the running test.
    if (!detach(&why))
        ADD_FAILURE() << "the card image " << m_imagePath.toStdString() << " is still in: " << why.toStdString();
    // The card's own folder has to go first: rmdir() removes a folder only if it is empty, which
    // is also why the folders of other cards and programs survive the next two lines.
    m_folder.reset();
    QDir().rmdir(programFolder()); // only once this program's last card is gone
    QDir().rmdir(runFolder());     // and the run's last program's
}

QString CardImage::mountPoint() const
{
    // Once the loop device has passed to another image, its mount point would be that of another
    // card.
    if (m_block.isEmpty() || attachedLoop() != loopOf(m_device))
        return {};
    QString now;
    if (const QStringList points = m_udisks.mountPoints(m_block); !points.isEmpty()) {
        // With several mount points, the one used last wins, so paths already handed out stay
        // valid; then one below /media/, then the first. For "/mnt/a" and "/media/b" with neither
        // used before, the answer is "/media/b".
        const auto media = std::find_if(points.begin(), points.end(),
                                        [](const QString &point) { return point.startsWith(QLatin1String("/media/")); });
        now = points.contains(m_mountedAt) ? m_mountedAt : media != points.end() ? *media : points.first();
    } else {
        // UDisks2 learns of a mount from the kernel a moment after it is made.
        for (const MountEntry &entry : mounts())
            if (entry.device == m_device && now.isEmpty())
                now = entry.mountPoint;
    }
    // Remembered even though the method is const: path() falls back on it while the card is not
    // mounted, so a test can still name files on a card that is out.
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
    // A short write counts as a failure too, and the caller gets an empty path.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return {};
    return absolute;
}

bool CardImage::mount(QString *error, const QString &options)
{
    // The block and device are passed as functions, not values, because haveFilesystem() may move
    // the card to another device between two tries, and the next try has to use the new one.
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
    // Goes round again only if the wait failed and the card changed its device meanwhile, for then
    // the failure was about the old device. If the wait failed on a device that still holds the
    // card, the failure is final.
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
    // A card that is not mounted counts as unmounted, so calling this twice does no harm.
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
    // A failure does not end the loop: the remaining devices are still tried, and `why` collects
    // the reasons of all that stayed.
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
    // With no block, mountPoint() is empty at once. m_device keeps its old name, which
    // attachedLoop() checks against the backing file before use. After a failure both block paths
    // are kept, so detaching can be tried again.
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
    // Cleared before attaching, so that a failed attempt leaves no trace of the old device. The
    // image file itself is untouched, and the card comes back with the files it had.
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
    // The device is entered in the card's list before it is mounted, so that attachedLoop() does
    // not take it for the card's own. From here on a failed mount is cleaned up by destroying
    // `second`, which strikes it off the list and detaches it.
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
    // The backing file is compared twice: beforehand, so that a device now holding another image
    // is left alone, and again after a failure, so that one which disappeared in the meantime is
    // not reported as still in.
    if (backingFile(m_loop) == m_imagePath && (!unmountAll(m_udisks, m_loop, &why) || !deleteLoop(m_udisks, m_loop, &why))
        && backingFile(m_loop) == m_imagePath)
        ADD_FAILURE() << "the second device of " << m_imagePath.toStdString() << " is still in: " << why.toStdString();
}
