#include "engine/RecordedNames.h"

#include <QDir>

RecordedNames RecordedNames::below(const QString &root, const QList<LedgerEntry> &entries,
                                   const QString &volumeIdentity)
{
    RecordedNames recorded;
    recorded.volumeIdentity = volumeIdentity;
    QString prefix = QDir::cleanPath(root);
    if (!prefix.endsWith(u'/'))
        prefix += u'/';
    for (const LedgerEntry &entry : entries) {
        // Folders are compared case-blind, as the name book compares them; a long ledger mostly fails here.
        if (!entry.destinationPath.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        const QString relative = QDir::cleanPath(entry.destinationPath.mid(prefix.size()));
        const qsizetype slash = relative.lastIndexOf(u'/');
        const QString name = relative.mid(slash + 1);
        if (name.isEmpty() || name == u'.' || name == QStringLiteral("..")
            || relative.startsWith(QStringLiteral("../")))
            continue;
        recorded.names.append(Name{slash < 0 ? QString() : relative.left(slash), name, entry.sourceKey});
    }
    return recorded;
}
