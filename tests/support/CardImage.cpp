#include "support/CardImage.h"
#include "support/HangLimit.h"

#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdio>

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

bool isUnderRoot(const QString &path)
{
    return !path.isEmpty() && path.startsWith(CardImage::imageRoot() + u'/');
}

// The loop devices this build's images back, by name.
QStringList testLoops()
{
    QStringList loops;
    for (const QString &loop : QDir(QStringLiteral("/sys/block")).entryList({QStringLiteral("loop*")}, QDir::Dirs))
        if (isUnderRoot(backingFile(loop)))
            loops << loop;
    return loops;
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

} // namespace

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
    const QStringList loops = testLoops();
    for (const QString &loop : loops)
        left << QStringLiteral("/dev/%1 (%2)").arg(loop, backingFile(loop));
    for (const MountEntry &entry : mounts())
        if (loops.contains(loopOf(entry.device)))
            left << entry.device + QStringLiteral(" on ") + entry.mountPoint;
    return left;
}

bool CardImage::removeLeftovers()
{
    const UDisksClient udisks(QDBusConnection::systemBus(), false);
    for (const QString &loop : testLoops()) {
        QString why;
        if (unmountAll(udisks, loop, &why))
            deleteLoop(udisks, loop, &why);
    }
    // A loop device still in use detaches once its last user lets go: give it that moment.
    for (QDeadlineTimer deadline(HangLimit::msecs); !leftovers().isEmpty() && !deadline.hasExpired();)
        QThread::msleep(100);
    return leftovers().isEmpty();
}

QString CardImage::programFolder()
{
    return imageRoot() + QStringLiteral("/program-%1").arg(::getpid());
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
    for (const QString &loop : testLoops())
        if (backingFile(loop) == image)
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

std::unique_ptr<CardImage> CardImage::create(qint64 sizeMiB, const QString &label, QString *error)
{
    return make(sizeMiB, label, false, error);
}

std::unique_ptr<CardImage> CardImage::createPartitioned(qint64 sizeMiB, const QString &label, QString *error)
{
    return make(sizeMiB, label, true, error);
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

// Attaching races with every other attach on the machine (another test's card, a card that comes and goes in a
// reader): the kernel can hand the free loop device it named to another caller before this one takes it, and the
// attach then fails as busy. A lost race is tried again at once, on the next free device.
Expected<QString> attach(const UDisksClient &udisks, const QString &image)
{
    constexpr int tries = 10;
    Expected<QString> block = udisks.loopSetup(image);
    for (int tried = 1; !block && block.error().contains(QLatin1String("Device or resource busy")) && tried < tries;
         ++tried)
        block = udisks.loopSetup(image);
    return block;
}

} // namespace

std::unique_ptr<CardImage> CardImage::make(qint64 sizeMiB, const QString &label, bool partitioned, QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return std::unique_ptr<CardImage>();
    };
    std::unique_ptr<CardImage> card(new CardImage);
    if (!card->m_folder->isValid())
        return fail(QStringLiteral("no temporary folder"));
    card->m_imagePath = card->m_folder->filePath(QStringLiteral("card.img"));
    {
        QFile image(card->m_imagePath);
        if (!image.open(QIODevice::WriteOnly) || !image.resize(sizeMiB * 1024 * 1024))
            return fail(QStringLiteral("cannot make the image file"));
    }
    QString why;
    // One exFAT-type partition over the whole card, as cameras lay out SD cards; it is formatted once attached.
    const QByteArray oneExFatPartition = "label: dos\n,,7\n";
    const bool made =
        partitioned ? run(QStringLiteral("sfdisk"), {QStringLiteral("-q"), card->m_imagePath}, oneExFatPartition, &why)
                    : run(QStringLiteral("mkfs.exfat"), {QStringLiteral("-L"), label, card->m_imagePath}, {}, &why);
    if (!made)
        return fail(why);

    auto block = attach(card->m_udisks, card->m_imagePath);
    if (!block)
        return fail(QStringLiteral("loop set-up failed: ") + block.error());
    card->m_block = card->m_loopBlock = *block;
    card->m_partitioned = partitioned;
    if (auto device = card->m_udisks.deviceOf(card->m_block))
        card->m_device = *device;
    if (partitioned && !card->formatPartition(label, &why))
        return fail(why);
    if (!card->haveFilesystem(&why))
        return fail(why);
    if (!card->mount(&why))
        return fail(why);
    return card;
}

bool CardImage::formatPartition(const QString &label, QString *why)
{
    if (!findPartition(why))
        return false;
    if (auto formatted = m_udisks.format(m_block, QStringLiteral("exfat"), label); !formatted) {
        *why = QStringLiteral("format failed: ") + formatted.error();
        return false;
    }
    return true;
}

bool CardImage::findPartition(QString *why)
{
    const QString loopDevice = m_device;
    m_device = loopDevice + QStringLiteral("p1");
    // A kernel without a partition-table parser does not scan the loop device; partx adds the partition itself.
    auto partition = m_udisks.blockForDevice(m_device);
    for (QDeadlineTimer deadline(2000); !partition && !deadline.hasExpired();
         partition = m_udisks.blockForDevice(m_device))
        QThread::msleep(50);
    if (!partition) {
        QProcess::execute(QStringLiteral("partx"), {QStringLiteral("-a"), loopDevice});
        for (QDeadlineTimer deadline(HangLimit::msecs); !partition && !deadline.hasExpired();
             partition = m_udisks.blockForDevice(m_device))
            QThread::msleep(50);
    }
    if (!partition) {
        *why = QStringLiteral("no partition appeared on ") + loopDevice;
        return false;
    }
    m_block = *partition;
    return true;
}

CardImage::~CardImage()
{
    // A card left in would be a foreign card to every later test on this machine.
    QString why;
    if (!detach(&why))
        ADD_FAILURE() << "the card image " << m_imagePath.toStdString() << " is still in: " << why.toStdString();
    m_folder.reset();
    QDir().rmdir(programFolder()); // only once this program's last card is gone
}

QString CardImage::path(const QString &relative) const
{
    return m_mountPoint + u'/' + relative;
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
    // UDisks2 says "Unknown error when mounting" when the mount helper (exFAT's FUSE program) exits with a failure
    // and no message of its own: on a machine under heavy load it does so now and then on a card it mounts at the
    // next try. And a card whose loop device was lost in a race with another attach on the machine (another test's
    // card, a reader's card coming and going) has no file-system interface there any more. Either answer is tried
    // again, each time once udev has handled what the card's arrival or format set going and the card's file system
    // is where it is looked for, and said on the test's output with what the machine showed; any other failure, and
    // the fifth, stands.
    constexpr int tries = 5;
    const auto passing = [](const QString &why) {
        return why.contains(QLatin1String("Unknown error when mounting"))
            || why.contains(QLatin1String("No such interface")) || why.contains(QLatin1String("No such object"))
            || why.contains(QLatin1String("Object does not exist"));
    };
    Expected<QString> point = m_udisks.mount(m_block, options);
    for (int tried = 1; !point && passing(point.error()) && tried < tries; ++tried) {
        QStringList mounted;
        for (const MountEntry &entry : mounts())
            if (entry.device == m_device)
                mounted << entry.mountPoint;
        std::printf("CardImage: mounting %s failed (%s; mounted at: %s); trying again\n", qPrintable(m_device),
                    qPrintable(point.error()), mounted.isEmpty() ? "nowhere" : qPrintable(mounted.join(u", ")));
        std::fflush(stdout);
        // A mount the failed helper left standing is one UDisks2 does not know of: it goes before the next try.
        for (const QString &left : std::as_const(mounted))
            QProcess::execute(QStringLiteral("umount"), {left});
        QProcess::execute(QStringLiteral("udevadm"), {QStringLiteral("settle"), QStringLiteral("--timeout=120")});
        QString why;
        if (!haveFilesystem(&why)) {
            if (error)
                *error = QStringLiteral("mount failed: ") + point.error() + QStringLiteral("; then ") + why;
            return false;
        }
        point = m_udisks.mount(m_block, options);
    }
    if (!point) {
        if (error)
            *error = QStringLiteral("mount failed: ") + point.error();
        return false;
    }
    m_mountPoint = *point;
    return true;
}

bool CardImage::haveFilesystem(QString *why)
{
    const QString loop = attachedLoop();
    if (loop.isEmpty() || loop != loopOf(m_device)) {
        // The device it was given no longer holds this image: it lost the loop device to another attach. It goes
        // in again, or, attached meanwhile on another device, is taken there.
        const QString where = loop.isEmpty() ? QStringLiteral("not attached") : QStringLiteral("on ") + loop;
        std::printf("CardImage: %s no longer holds %s (%s); attaching it again\n", qPrintable(m_device),
                    qPrintable(m_imagePath), qPrintable(where));
        std::fflush(stdout);
        Expected<QString> block = loop.isEmpty() ? attach(m_udisks, m_imagePath)
                                                 : m_udisks.blockForDevice(QStringLiteral("/dev/") + loop);
        if (!block) {
            *why = QStringLiteral("loop set-up failed: ") + block.error();
            return false;
        }
        m_block = m_loopBlock = *block;
        if (auto device = m_udisks.deviceOf(m_block))
            m_device = *device;
        if (m_partitioned && !findPartition(why))
            return false;
    }
    if (auto ready = m_udisks.waitForFilesystem(m_block, QDeadlineTimer(HangLimit::msecs)); !ready) {
        *why = ready.error();
        return false;
    }
    return true;
}

bool CardImage::unmount(QString *error)
{
    if (m_mountPoint.isEmpty())
        return true;
    // A program that glances at a new card (another Orvel on the desktop, a thumbnailer) may hold it for a moment.
    const UnmountResult done = m_udisks.unmount(m_block, BusyPatience{});
    if (!done) {
        if (error)
            *error = QStringLiteral("unmount failed: ") + done.text;
        return false;
    }
    m_mountPoint.clear();
    return true;
}

bool CardImage::detach(QString *error)
{
    // Only a loop device this image still backs: after an eject took it away, its number may belong to another card.
    const QString loop = attachedLoop();
    QString why;
    if (!loop.isEmpty() && (!unmountAll(m_udisks, loop, &why) || !deleteLoop(m_udisks, loop, &why))) {
        if (error)
            *error = QStringLiteral("could not take the card out: ") + why;
        return false;
    }
    m_mountPoint.clear();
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
    m_mountPoint.clear();
    auto block = attach(m_udisks, m_imagePath);
    if (!block)
        return fail(QStringLiteral("loop set-up failed: ") + block.error());
    m_block = m_loopBlock = *block;
    if (auto device = m_udisks.deviceOf(m_block))
        m_device = *device;
    if (m_partitioned && !findPartition(&why))
        return fail(why);
    if (!haveFilesystem(&why))
        return fail(why);
    return mount(error);
}
