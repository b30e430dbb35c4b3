/*
 * Gives the media stage's symbols as Material icons and hands them to the shared Symbol code. Both
 * glyph and paint go through name, so a symbol set as text and the same symbol painted come from
 * one mapping.
 */
#include "ui/main/MediaSymbol.h"

#include "ui/theme/Symbol.h"

#include <QHash>

namespace MediaSymbol {

QString name(const QString &symbolName)
{
    // Built on the first call and only read afterwards.
    static const QHash<QString, QString> names{
        {QStringLiteral("timer"), QStringLiteral("timer")},
        {QStringLiteral("tray"), QStringLiteral("inbox")},
        {QStringLiteral("checkmark.circle"), QStringLiteral("check_circle_outline")},
        {QStringLiteral("exclamationmark.triangle.fill"), QStringLiteral("warning")},
        {QStringLiteral("calendar"), QStringLiteral("event")},
        {QStringLiteral("arrow.clockwise"), QStringLiteral("refresh")},
        {QStringLiteral("arrow.clockwise.circle.fill"), QStringLiteral("autorenew")},
        {QStringLiteral("arrow.turn.down.right"), QStringLiteral("subdirectory_arrow_right")},
        {QStringLiteral("eye.slash"), QStringLiteral("visibility_off")},
        {QStringLiteral("clock.arrow.circlepath"), QStringLiteral("history")},
        {QStringLiteral("list.bullet"), QStringLiteral("view_list")},
        {QStringLiteral("square.grid.2x2"), QStringLiteral("view_module")},
        {QStringLiteral("checkmark.seal"), QStringLiteral("done_all")},
        {QStringLiteral("photo.on.rectangle.angled"), QStringLiteral("photo_library")},
    };
    // The second argument is what an unlisted name gives: "tray" becomes "inbox", while "inbox"
    // itself is no key and comes back unchanged. A name therefore needs an entry only where its
    // icon is called something else.
    return names.value(symbolName, symbolName);
}

QString glyph(const QString &symbolName)
{
    return Symbol::glyph(name(symbolName));
}

void paint(QPainter &painter, const QRectF &rect, const QString &symbolName, const QColor &color, qreal pixelSize)
{
    Symbol::paint(painter, rect, name(symbolName), color, pixelSize);
}

} // namespace MediaSymbol
