#include "support/CardImage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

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
    QProcess mkfs;
    mkfs.start(QStringLiteral("mkfs.exfat"), {QStringLiteral("-L"), label, card->m_imagePath});
    if (!mkfs.waitForFinished(60000) || mkfs.exitStatus() != QProcess::NormalExit || mkfs.exitCode() != 0)
        return fail(QStringLiteral("mkfs.exfat failed: ") + QString::fromUtf8(mkfs.readAllStandardError()));

    auto block = card->m_udisks.loopSetup(card->m_imagePath);
    if (!block)
        return fail(QStringLiteral("loop set-up failed: ") + block.error());
    card->m_block = *block;
    if (auto device = card->m_udisks.deviceOf(card->m_block))
        card->m_device = *device;
    if (auto ready = card->m_udisks.waitForFilesystem(card->m_block); !ready)
        return fail(ready.error());
    QString why;
    if (!card->mount(&why))
        return fail(why);
    return card;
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
    if (m_block.isEmpty())
        return true;
    // What the code under test left mounted (or remounted after an erase) must go before the loop device can.
    if (m_mountPoint.isEmpty() && !m_udisks.mountPoints(m_block).isEmpty())
        m_mountPoint = m_udisks.mountPoints(m_block).first();
    if (!unmount(error))
        return false;
    auto done = m_udisks.loopDelete(m_block);
    if (!done) {
        if (error)
            *error = QStringLiteral("loop delete failed: ") + done.error();
        return false;
    }
    m_block.clear();
    return true;
}
