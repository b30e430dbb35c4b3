/*
 * Supplies small fonts and the tilde form of paths, which is worked out by plain text comparison.
 */
#include "ui/destination/DestinationStyle.h"

#include "ui/theme/Symbol.h"
#include "ui/theme/TextStyles.h"

#include <QDir>
#include <QHash>
#include <QFontDatabase>
#include <QPainter>
#include <QtMath>

namespace DestinationStyle {

QFont caption2(QFont::Weight weight)
{
    return TextStyles::sized(9.5, weight);
}

QFont monospacedCaption()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(10);
    return font;
}

QString tildePath(const QString &path, const QString &home)
{
    // An empty home would match any absolute path, turning /mnt into ~/mnt.
    if (home.isEmpty() || home == QStringLiteral("/"))
        return path;
    if (path == home)
        return QStringLiteral("~");
    // The added slash keeps /home/media apart from /home/me, while /home/me/Videos loses 8
    // characters and becomes ~/Videos.
    if (path.startsWith(home + u'/'))
        return u'~' + path.mid(home.size());
    return path;
}

QString tildePath(const QString &path)
{
    return tildePath(path, QDir::homePath());
}

} // namespace DestinationStyle
