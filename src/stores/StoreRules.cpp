#include "stores/StoreRules.h"

namespace StoreRules {

bool namesClash(const QString &a, const QString &b)
{
    if (QString::compare(a, b, Qt::CaseInsensitive) == 0)
        return true;
    // Canonically equal spellings clash too, and full mappings make "STRASSE" and "straße" one name.
    const QString na = Text::normalized(a);
    const QString nb = Text::normalized(b);
    return Text::lowercased(na) == Text::lowercased(nb) || Text::uppercased(na) == Text::uppercased(nb);
}

QString uniqueName(const QString &base, const std::function<bool(const QString &)> &taken)
{
    QString candidate = base;
    for (qint64 n = 2; taken(candidate); ++n)
        candidate = base + u' ' + QString::number(n);
    return candidate;
}

} // namespace StoreRules
