/*
 * Translates the media stage's symbol names through one fixed table and returns the name alone,
 * leaving the drawing to the caller.
 */
#include "ui/main/MediaSymbols.h"

#include <QHash>

namespace MediaSymbols {

QString drawable(const QString &symbolName)
{
    static const QHash<QString, QString> material{
        {QStringLiteral("film.stack"), QStringLiteral("video_library")},
        {QStringLiteral("paperclip"), QStringLiteral("attach_file")},
        {QStringLiteral("timer"), QStringLiteral("timer")},
        {QStringLiteral("eye.slash"), QStringLiteral("visibility_off")},
        {QStringLiteral("list.bullet"), QStringLiteral("view_list")},
        {QStringLiteral("square.grid.2x2"), QStringLiteral("view_module")},
        {QStringLiteral("arrow.clockwise"), QStringLiteral("refresh")},
        {QStringLiteral("exclamationmark.triangle.fill"), QStringLiteral("warning")},
        {QStringLiteral("play.fill"), QStringLiteral("play_arrow")},
        {QStringLiteral("pause.fill"), QStringLiteral("pause")},
        {QStringLiteral("chevron.left"), QStringLiteral("chevron_left")},
    };
    // A name without an entry is returned as it came: "play.fill" gives "play_arrow", and
    // "play_arrow" passes through, so a name already translated can be given again.
    return material.value(symbolName, symbolName);
}

} // namespace MediaSymbols
