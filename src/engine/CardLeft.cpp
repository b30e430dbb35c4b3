#include "engine/CardLeft.h"

QString CardLeft::sentence(const QString &cardName) const
{
    switch (kind) {
    case asTheUserHadIt: return {};
    case readOnly:
        if (busy)
            return QStringLiteral("Another program is using %1, so it’s still read-only. Close it, then make %1 "
                                  "writable again.")
                .arg(cardName);
        return QStringLiteral("Orvel couldn’t unmount %1 to make it writable again, so it’s still read-only.")
            .arg(cardName);
    case unmounted: return QStringLiteral("Orvel couldn’t mount %1 again, so it’s unmounted.").arg(cardName);
    }
    return {};
}
