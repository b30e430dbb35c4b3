#include "ui/destination/DestinationStyle.h"

#include "ui/theme/Symbol.h"
#include "ui/theme/TextStyles.h"

#include <QDir>
#include <QHash>
#include <QFontDatabase>
#include <QPainter>
#include <QtMath>

namespace DestinationStyle {

QColor red(bool dark)
{
    return dark ? QColor(255, 69, 58) : QColor(255, 59, 48);
}

QColor orange(bool dark)
{
    return dark ? QColor(255, 159, 10) : QColor(255, 149, 0);
}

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

QString symbolName(const QString &name)
{
    static const QHash<QString, QString> names{
        {QStringLiteral("folder"), QStringLiteral("folder_open")},
        {QStringLiteral("folder.fill"), QStringLiteral("folder")},
        {QStringLiteral("folder.badge.plus"), QStringLiteral("create_new_folder")},
        {QStringLiteral("folder.fill.badge.plus"), QStringLiteral("create_new_folder")},
        {QStringLiteral("doc.on.doc"), QStringLiteral("file_copy")},
        {QStringLiteral("externaldrive.fill"), QStringLiteral("storage")},
        {QStringLiteral("externaldrive.badge.xmark"), QStringLiteral("usb_off")},
        {QStringLiteral("chevron.up.chevron.down"), QStringLiteral("unfold_more")},
        {QStringLiteral("checkmark"), QStringLiteral("check")},
        {QStringLiteral("star"), QStringLiteral("star_border")},
        {QStringLiteral("slider.horizontal.3"), QStringLiteral("tune")},
        {QStringLiteral("xmark.circle.fill"), QStringLiteral("cancel")},
        {QStringLiteral("line.3.horizontal"), QStringLiteral("drag_handle")},
        {QStringLiteral("rectangle.expand.vertical"), QStringLiteral("unfold_more")},
        {QStringLiteral("rectangle.compress.vertical"), QStringLiteral("unfold_less")},
        {QStringLiteral("arrow.up.forward.app"), QStringLiteral("open_in_new")},
        {QStringLiteral("arrow.down.to.line.compact"), QStringLiteral("file_download")},
        {QStringLiteral("rectangle.split.2x1"), QStringLiteral("view_column")},
        {QStringLiteral("lock.fill"), QStringLiteral("lock")},
        {QStringLiteral("exclamationmark.octagon.fill"), QStringLiteral("report")},
        {QStringLiteral("exclamationmark.triangle.fill"), QStringLiteral("warning")},
    };
    return names.value(name, name);
}

void paintSymbol(QPainter &painter, const QRectF &rect, const QString &name, const QColor &color, qreal pixelSize)
{
    Symbol::paint(painter, rect, symbolName(name), color, pixelSize);
}

QPixmap symbol(const QString &name, const QColor &color, qreal pixelSize, qreal devicePixelRatio)
{
    const int side = qCeil(pixelSize * devicePixelRatio);
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    paintSymbol(painter, QRectF(0, 0, pixelSize, pixelSize), name, color, pixelSize);
    return pixmap;
}

QString tildePath(const QString &path, const QString &home)
{
    if (home.isEmpty() || home == QStringLiteral("/"))
        return path;
    if (path == home)
        return QStringLiteral("~");
    if (path.startsWith(home + u'/'))
        return u'~' + path.mid(home.size());
    return path;
}

QString tildePath(const QString &path)
{
    return tildePath(path, QDir::homePath());
}

} // namespace DestinationStyle
