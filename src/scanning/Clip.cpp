/*
 * Builds the text key that ties a clip to its ledger entry, and a hash over the clip's fields. The
 * key keeps whole seconds only, while the hash keeps milliseconds.
 */
#include "scanning/Clip.h"

namespace ClipKeys {

QString timePart(const std::optional<QDateTime> &modificationDate)
{
    if (!modificationDate || !modificationDate->isValid())
        return QStringLiteral("nodate");
    const qint64 ms = modificationDate->toMSecsSinceEpoch();
    qint64 seconds = ms / 1000;
    // Division truncates towards zero, so a negative remainder needs one step down: -1500 ms gives
    // -1, then -2, while -2000 ms stays at -2.
    if (ms % 1000 < 0)
        --seconds;
    return QString::number(seconds);
}

QString ledgerKey(const QString &volumeIdentity, const QString &relativePath, qint64 size,
                  const std::optional<QDateTime> &modificationDate)
{
    return volumeIdentity + u'|' + relativePath + u'|' + QString::number(size) + u'|' + timePart(modificationDate);
}

} // namespace ClipKeys

QString Clip::ledgerKey(const QString &volumeIdentity) const
{
    return ClipKeys::ledgerKey(volumeIdentity, relativePath, size, modificationDate);
}

size_t qHash(const Clip &clip, size_t seed)
{
    const auto msecs = [](const std::optional<QDateTime> &d) { return d ? d->toMSecsSinceEpoch() : qint64(-1) << 62; };
    return qHashMulti(seed, clip.url, clip.relativePath, clip.size, msecs(clip.creationDate),
                      msecs(clip.modificationDate));
}
