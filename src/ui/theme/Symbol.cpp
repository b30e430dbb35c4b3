/*
 * Draws interface symbols as text in an icon font. A symbol name is looked up in one hash table,
 * which glyph() turns into either a single character or an icon name that the font joins into a
 * picture; a name without an entry passes through unchanged. paint() sets the font from font() and
 * draws that text, pixmap() calls paint() on a transparent square, and icon() wraps the pixmap.
 * The table and the font's registration are set up on first use and kept for the life of the
 * program.
 */
#include "ui/theme/Symbol.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QtMath>
#include <QHash>
#include <QPainter>

namespace Symbol {

namespace {

// One table row: the icon's name in the font and, where given, its code point. The names are
// literals, so the pointer stays valid as long as the table does.
struct Icon
{
    const char *material;
    // Zero marks an entry without a code point, which glyph() draws by its name. A code point
    // above 0xFFFF does not fit in these sixteen bits.
    char16_t codePoint;
};

// Every symbol name Orvel uses, with the Material icon that stands for it, in one place so that a name draws the same
// icon in every window. A name ending ".fill" is the solid form of the name without it. The code point is given where
// the ligature would be slower or missing in older fonts; the others are drawn through the font's ligatures.
const QHash<QString, Icon> &icons()
{
    // Built on the first call and shared afterwards. Because the same object comes back each time,
    // an iterator from one icons() call may be compared with constEnd() from another.
    static const QHash<QString, Icon> table{
        {QStringLiteral("arrow.clockwise"), {"refresh", 0}},
        {QStringLiteral("arrow.clockwise.circle.fill"), {"autorenew", 0}},
        {QStringLiteral("arrow.down.circle.fill"), {"file_download", 0xe2c4}},
        {QStringLiteral("arrow.down.to.line.compact"), {"file_download", 0xe2c4}},
        {QStringLiteral("arrow.right"), {"arrow_forward", 0}},
        {QStringLiteral("arrow.triangle.2.circlepath"), {"autorenew", 0}},
        {QStringLiteral("arrow.turn.down.right"), {"subdirectory_arrow_right", 0}},
        {QStringLiteral("arrow.up.forward.app"), {"open_in_new", 0}},
        {QStringLiteral("calendar"), {"calendar_today", 0}},
        {QStringLiteral("camera"), {"photo_camera", 0}},
        {QStringLiteral("camera.fill"), {"photo_camera", 0}},
        {QStringLiteral("checkmark"), {"check", 0xe5ca}},
        {QStringLiteral("checkmark.circle"), {"check_circle_outline", 0}},
        {QStringLiteral("checkmark.circle.fill"), {"check_circle", 0xe86c}},
        {QStringLiteral("checkmark.seal"), {"done_all", 0}},
        {QStringLiteral("checkmark.shield"), {"verified_user", 0xe8e8}},
        {QStringLiteral("checkmark.shield.fill"), {"verified_user", 0xe8e8}},
        {QStringLiteral("chevron.down"), {"keyboard_arrow_down", 0}},
        {QStringLiteral("chevron.left"), {"chevron_left", 0}},
        {QStringLiteral("chevron.right"), {"chevron_right", 0xe5cc}},
        {QStringLiteral("chevron.up"), {"keyboard_arrow_up", 0}},
        {QStringLiteral("chevron.up.chevron.down"), {"unfold_more", 0}},
        {QStringLiteral("circle"), {"radio_button_unchecked", 0}},
        {QStringLiteral("clock"), {"schedule", 0xe8b5}},
        {QStringLiteral("clock.arrow.circlepath"), {"history", 0}},
        {QStringLiteral("doc"), {"insert_drive_file", 0xe24d}},
        {QStringLiteral("doc.on.doc"), {"file_copy", 0}},
        {QStringLiteral("doc.text"), {"description", 0xe873}},
        {QStringLiteral("eject.fill"), {"eject", 0xe8fb}},
        {QStringLiteral("exclamationmark.circle"), {"error_outline", 0xe001}},
        {QStringLiteral("exclamationmark.octagon.fill"), {"report", 0}},
        {QStringLiteral("exclamationmark.triangle"), {"warning", 0xe002}},
        {QStringLiteral("exclamationmark.triangle.fill"), {"warning", 0xe002}},
        {QStringLiteral("externaldrive"), {"storage", 0xe1db}},
        {QStringLiteral("externaldrive.badge.xmark"), {"usb_off", 0}},
        {QStringLiteral("externaldrive.fill"), {"storage", 0xe1db}},
        {QStringLiteral("eye.slash"), {"visibility_off", 0}},
        {QStringLiteral("film"), {"movie", 0xe02c}},
        {QStringLiteral("film.stack"), {"video_library", 0}},
        {QStringLiteral("folder"), {"folder_open", 0}},
        {QStringLiteral("folder.badge.plus"), {"create_new_folder", 0}},
        {QStringLiteral("folder.fill"), {"folder", 0xe2c7}},
        {QStringLiteral("folder.fill.badge.plus"), {"create_new_folder", 0}},
        {QStringLiteral("gearshape"), {"settings", 0}},
        {QStringLiteral("info.circle"), {"info_outline", 0xe88f}},
        {QStringLiteral("internaldrive"), {"computer", 0}},
        {QStringLiteral("largecircle.fill.circle"), {"radio_button_checked", 0}},
        {QStringLiteral("line.3.horizontal"), {"drag_handle", 0}},
        {QStringLiteral("list.bullet"), {"view_list", 0}},
        {QStringLiteral("lock.fill"), {"lock", 0}},
        {QStringLiteral("magnifyingglass"), {"search", 0xe8b6}},
        {QStringLiteral("minus"), {"remove", 0}},
        {QStringLiteral("minus.circle.fill"), {"remove_circle", 0xe15c}},
        {QStringLiteral("music.note"), {"music_note", 0xe405}},
        {QStringLiteral("paintpalette"), {"palette", 0}},
        {QStringLiteral("paperclip"), {"attach_file", 0}},
        {QStringLiteral("pause.fill"), {"pause", 0}},
        {QStringLiteral("photo"), {"photo", 0xe410}},
        {QStringLiteral("photo.on.rectangle.angled"), {"photo_library", 0}},
        {QStringLiteral("play.fill"), {"play_arrow", 0}},
        {QStringLiteral("plus"), {"add", 0}},
        {QStringLiteral("plus.square.on.square"), {"library_add", 0}},
        {QStringLiteral("rectangle.compress.vertical"), {"unfold_less", 0}},
        {QStringLiteral("rectangle.expand.vertical"), {"unfold_more", 0}},
        {QStringLiteral("rectangle.split.2x1"), {"view_column", 0}},
        {QStringLiteral("sdcard"), {"sd_card", 0xe623}},
        {QStringLiteral("slider.horizontal.3"), {"tune", 0}},
        {QStringLiteral("square.3.layers.3d"), {"layers", 0}},
        {QStringLiteral("square.grid.2x2"), {"view_module", 0}},
        {QStringLiteral("square.stack.3d.up"), {"layers", 0}},
        {QStringLiteral("star"), {"star_border", 0}},
        {QStringLiteral("star.fill"), {"star", 0}},
        {QStringLiteral("textformat"), {"text_fields", 0}},
        {QStringLiteral("tray"), {"inbox", 0}},
        {QStringLiteral("video"), {"videocam", 0xe04b}},
        {QStringLiteral("waveform"), {"graphic_eq", 0xe1b8}},
        {QStringLiteral("xmark"), {"close", 0xe5cd}},
        {QStringLiteral("xmark.circle.fill"), {"cancel", 0xe5c9}},
        {QStringLiteral("xmark.octagon.fill"), {"cancel", 0xe5c9}},
    };
    return table;
}

constexpr char fontFile[] = "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf";
constexpr char family[] = "Material Icons";

// Makes the font family available, once per run. The static keeps the first outcome, failure
// included, so a font installed later is not picked up until the program restarts. It needs a
// QGuiApplication to exist, since the font database does.
bool ensureFont()
{
    static const bool loaded = [] {
        if (QFontDatabase::hasFamily(QString::fromLatin1(family)))
            return true;
        return QFontDatabase::addApplicationFont(QString::fromLatin1(fontFile)) >= 0;
    }();
    return loaded;
}

} // namespace

QString materialName(const QString &symbolName)
{
    const auto found = icons().constFind(symbolName);
    return found == icons().constEnd() ? symbolName : QString::fromLatin1(found->material);
}

// The table decides between the forms: "checkmark" gives the single character 0xE5CA, "plus" gives
// the text "add", and an unlisted "bolt" gives "bolt" itself.
QString glyph(const QString &symbolName)
{
    const auto found = icons().constFind(symbolName);
    if (found == icons().constEnd())
        return symbolName;
    if (found->codePoint == 0)
        return QString::fromLatin1(found->material);
    return QString(QChar(found->codePoint));
}

bool available()
{
    return ensureFont();
}

QFont font(qreal pixelSize)
{
    // The result is not checked: without the family Qt substitutes another font, and the names
    // would then appear as words. available() tells a caller beforehand.
    ensureFont();
    QFont font(QString::fromLatin1(family));
    // Qt refuses pixel sizes of zero or less, so 0.4, which rounds to 0, becomes 1.
    font.setPixelSize(qMax(1, qRound(pixelSize)));
    font.setStyleStrategy(QFont::PreferAntialias);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

void paint(QPainter &painter, const QRectF &rect, const QString &symbolName, const QColor &color, qreal pixelSize)
{
    // The font and pen are changed only between save() and restore(), so the caller's painter
    // keeps its own.
    painter.save();
    painter.setFont(font(pixelSize));
    painter.setPen(color);
    painter.drawText(rect, Qt::AlignCenter, glyph(symbolName));
    painter.restore();
}

QPixmap pixmap(const QString &symbolName, const QColor &color, qreal pixelSize, qreal devicePixelRatio)
{
    // Rounded up so that a fractional size keeps its last pixel: 15 at a ratio of 1.25 is 18.75
    // and gives 19 device pixels.
    const int side = qCeil(pixelSize * devicePixelRatio);
    QPixmap picture(side, side);
    picture.fill(Qt::transparent);
    // Set before the painter opens, so that the drawing below is in logical units and scales up to
    // the device pixels.
    picture.setDevicePixelRatio(devicePixelRatio);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter, QRectF(0, 0, pixelSize, pixelSize), symbolName, color, pixelSize);
    return picture;
}

QIcon icon(const QString &symbolName, const QColor &color, int pixelSize)
{
    // Without an application object there is no ratio to ask for, and 1.0 is used.
    return QIcon(pixmap(symbolName, color, pixelSize, qApp ? qApp->devicePixelRatio() : 1.0));
}

QStringList names()
{
    // A hash has no fixed order, so a caller that needs a stable list must sort the names.
    return icons().keys();
}

} // namespace Symbol
