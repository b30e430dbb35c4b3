#include "ui/theme/Symbol.h"

#include <QFontDatabase>
#include <QHash>
#include <QPainter>

namespace Symbol {

namespace {

struct Icon
{
    const char *material;
    char16_t codePoint;
};

// Symbol names used across Orvel, with the Material icon that stands for each.
const QHash<QString, Icon> &icons()
{
    static const QHash<QString, Icon> table{
        {QStringLiteral("checkmark"), {"check", 0xe5ca}},
        {QStringLiteral("checkmark.circle.fill"), {"check_circle", 0xe86c}},
        {QStringLiteral("chevron.right"), {"chevron_right", 0xe5cc}},
        {QStringLiteral("info.circle"), {"info_outline", 0xe88f}},
        {QStringLiteral("film"), {"movie", 0xe02c}},
        {QStringLiteral("video"), {"videocam", 0xe04b}},
        {QStringLiteral("photo"), {"photo", 0xe410}},
        {QStringLiteral("waveform"), {"graphic_eq", 0xe1b8}},
        {QStringLiteral("music.note"), {"music_note", 0xe405}},
        {QStringLiteral("doc"), {"insert_drive_file", 0xe24d}},
        {QStringLiteral("doc.text"), {"description", 0xe873}},
        {QStringLiteral("folder"), {"folder", 0xe2c7}},
        {QStringLiteral("sdcard"), {"sd_card", 0xe623}},
        {QStringLiteral("externaldrive"), {"storage", 0xe1db}},
        {QStringLiteral("exclamationmark.triangle"), {"warning", 0xe002}},
        {QStringLiteral("xmark"), {"close", 0xe5cd}},
    };
    return table;
}

constexpr char fontFile[] = "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf";
constexpr char family[] = "Material Icons";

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

QString glyph(const QString &symbolName)
{
    const auto found = icons().constFind(symbolName);
    if (found == icons().constEnd())
        return symbolName;
    return QString(QChar(found->codePoint));
}

bool available()
{
    return ensureFont();
}

QFont font(qreal pixelSize)
{
    ensureFont();
    QFont font(QString::fromLatin1(family));
    font.setPixelSize(qMax(1, qRound(pixelSize)));
    font.setStyleStrategy(QFont::PreferAntialias);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

void paint(QPainter &painter, const QRectF &rect, const QString &symbolName, const QColor &color, qreal pixelSize)
{
    painter.save();
    painter.setFont(font(pixelSize));
    painter.setPen(color);
    painter.drawText(rect, Qt::AlignCenter, glyph(symbolName));
    painter.restore();
}

} // namespace Symbol
