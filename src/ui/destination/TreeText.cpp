/*
 * Builds a copy for display: "a_b" comes back as four characters and no longer equals the name.
 */
#include "ui/destination/TreeText.h"

namespace TreeText {

QString breakable(const QString &name)
{
    QString result;
    result.reserve(name.size() + 8);
    for (const QChar c : name) {
        result.append(c);
        if (c == u'_' || c == u'-' || c == u'.')
            result.append(QChar(0x200B));
    }
    return result;
}

} // namespace TreeText
