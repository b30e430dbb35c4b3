#include "support/CardImage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <unistd.h>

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
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *why = program + QStringLiteral(" failed: ") + QString::fromUtf8(process.readAllStandardError());
        return false;
    }
    return true;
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
    if (!card->m_folder.isValid())
        return fail(QStringLiteral("no temporary folder"));
    card->m_imagePath = card->m_folder.filePath(QStringLiteral("card.img"));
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

    auto block = card->m_udisks.loopSetup(card->m_imagePath);
    if (!block)
        return fail(QStringLiteral("loop set-up failed: ") + block.error());
    card->m_block = card->m_loopBlock = *block;
    card->m_partitioned = partitioned;
    if (auto device = card->m_udisks.deviceOf(card->m_block))
        card->m_device = *device;
    if (partitioned && !card->formatPartition(label, &why))
        return fail(why);
    if (auto ready = card->m_udisks.waitForFilesystem(card->m_block); !ready)
        return fail(ready.error());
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
        for (QDeadlineTimer deadline(15000); !partition && !deadline.hasExpired();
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
    detach();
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
    auto point = m_udisks.mount(m_block, options);
    if (!point) {
        if (error)
            *error = QStringLiteral("mount failed: ") + point.error();
        return false;
    }
    m_mountPoint = *point;
    return true;
}

bool CardImage::unmount(QString *error)
{
    if (m_mountPoint.isEmpty())
        return true;
    auto done = m_udisks.unmount(m_block);
    if (!done) {
        if (error)
            *error = QStringLiteral("unmount failed: ") + done.error();
        return false;
    }
    m_mountPoint.clear();
    return true;
}

bool CardImage::detach(QString *error)
{
    if (m_loopBlock.isEmpty())
        return true;
    // What the code under test left mounted (or unmounted, or remounted after an erase) must go before the loop
    // device can: ask UDisks2 where the volume is now.
    if (!m_block.isEmpty())
        m_mountPoint = m_udisks.mountPoints(m_block).value(0);
    if (!unmount(error))
        return false;
    auto done = m_udisks.loopDelete(m_loopBlock);
    if (!done) {
        if (error)
            *error = QStringLiteral("loop delete failed: ") + done.error();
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
    // Attaching an image that is still attached would give the same card twice.
    const QString loop = m_loopBlock.section(u'/', -1); // ".../block_devices/loop3"
    if (!loop.isEmpty() && QFileInfo::exists(QStringLiteral("/sys/block/%1/loop/backing_file").arg(loop)))
        return fail(QStringLiteral("the card is still in: ") + m_device);
    m_block.clear();
    m_loopBlock.clear();
    m_device.clear();
    m_mountPoint.clear();
    auto block = m_udisks.loopSetup(m_imagePath);
    if (!block)
        return fail(QStringLiteral("loop set-up failed: ") + block.error());
    m_block = m_loopBlock = *block;
    if (auto device = m_udisks.deviceOf(m_block))
        m_device = *device;
    if (m_partitioned && !findPartition(&why))
        return fail(why);
    if (auto ready = m_udisks.waitForFilesystem(m_block); !ready)
        return fail(ready.error());
    return mount(error);
}
