/*
 * Translates the wizard's symbol names through one fixed table and hands the result to the shared
 * symbol painter. paint does the translation itself, so it takes the untranslated name.
 */
#include "ui/onboarding/OnboardingSymbol.h"

#include "ui/theme/Symbol.h"

#include <QHash>

namespace OnboardingSymbol {

// Translate a name once only: "folder.fill" becomes "folder", and a second pass would turn that
// into "folder_open", a different icon.
QString materialName(const QString &symbol)
{
    // Built on the first call and only read after that, so repaints do not rebuild the table.
    static const QHash<QString, QString> names{
        {QStringLiteral("folder.fill"), QStringLiteral("folder")},
        {QStringLiteral("folder"), QStringLiteral("folder_open")},
        {QStringLiteral("doc"), QStringLiteral("insert_drive_file")},
        {QStringLiteral("internaldrive"), QStringLiteral("computer")},
        {QStringLiteral("externaldrive"), QStringLiteral("storage")},
        {QStringLiteral("star.fill"), QStringLiteral("star")},
        {QStringLiteral("info.circle"), QStringLiteral("info_outline")},
        {QStringLiteral("largecircle.fill.circle"), QStringLiteral("radio_button_checked")},
        {QStringLiteral("circle"), QStringLiteral("radio_button_unchecked")},
        {QStringLiteral("checkmark"), QStringLiteral("check")},
        {QStringLiteral("sdcard"), QStringLiteral("sd_card")},
        {QStringLiteral("square.3.layers.3d"), QStringLiteral("layers")},
        {QStringLiteral("checkmark.shield"), QStringLiteral("verified_user")},
        {QStringLiteral("arrow.triangle.2.circlepath"), QStringLiteral("autorenew")},
        {QStringLiteral("arrow.right"), QStringLiteral("arrow_forward")},
        {QStringLiteral("film"), QStringLiteral("movie")},
        {QStringLiteral("camera"), QStringLiteral("photo_camera")},
        {QStringLiteral("mic"), QStringLiteral("mic")},
        {QStringLiteral("calendar"), QStringLiteral("calendar_today")},
        {QStringLiteral("plus"), QStringLiteral("add")},
        {QStringLiteral("minus"), QStringLiteral("remove")},
        {QStringLiteral("exclamationmark.triangle.fill"), QStringLiteral("warning")},
        {QStringLiteral("chevron.up"), QStringLiteral("keyboard_arrow_up")},
        {QStringLiteral("chevron.down"), QStringLiteral("keyboard_arrow_down")},
        {QStringLiteral("xmark"), QStringLiteral("close")},
        {QStringLiteral("lock"), QStringLiteral("lock")},
    };
    // The second argument is the fallback: "photo_camera" has no entry and comes back unchanged. A
    // misspelled name passes through the same way, without any error.
    return names.value(symbol, symbol);
}

// The rectangle, colour and pixel size go on untouched, so scaling them is the caller's job.
void paint(QPainter &painter, const QRectF &rect, const QString &symbol, const QColor &color, qreal pixelSize)
{
    Symbol::paint(painter, rect, materialName(symbol), color, pixelSize);
}

} // namespace OnboardingSymbol
