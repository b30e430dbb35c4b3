/*
 * Streams an opened file through the hash, so a large image need not fit in memory at once.
 */
#include "support/ReferenceDigest.h"

#include <QCryptographicHash>
#include <QFile>

QString referenceDigest(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return QString::fromLatin1(hash.result().toHex());
}
