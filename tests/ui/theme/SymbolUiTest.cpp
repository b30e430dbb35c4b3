#include "ui/theme/Symbol.h"

#include <gtest/gtest.h>

#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>

namespace {

// The glyphs the icon font shapes `text` into, ligatures applied.
QList<quint32> shaped(const QString &text)
{
    QTextLayout layout(text, Symbol::font(32));
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QList<quint32> glyphs;
    for (const QGlyphRun &run : layout.glyphRuns())
        glyphs += run.glyphIndexes();
    return glyphs;
}

} // namespace

// A misspelt icon name draws its letters one by one, and a wrong code point draws another icon: every name of the
// table must become exactly the one glyph its icon name makes.
TEST(Symbol, EveryNameDrawsTheOneGlyphOfItsIcon)
{
    ASSERT_TRUE(Symbol::available()) << "the Material Icons font is missing";
    const QStringList names = Symbol::names();
    ASSERT_FALSE(names.isEmpty());
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        const QList<quint32> ligature = shaped(Symbol::materialName(name));
        ASSERT_EQ(ligature.size(), 1) << Symbol::materialName(name).toStdString() << " is not an icon of the font";
        EXPECT_NE(ligature.first(), 0u);
        EXPECT_EQ(shaped(Symbol::glyph(name)), ligature);
    }
}

// Each name means one picture wherever it is drawn; the solid and outlined forms of a name stay apart.
TEST(Symbol, OutlinedAndSolidFormsDiffer)
{
    const struct
    {
        const char *outlined;
        const char *solid;
    } pairs[] = {{"folder", "folder.fill"}, {"star", "star.fill"}, {"checkmark.circle", "checkmark.circle.fill"}};
    for (const auto &pair : pairs) {
        SCOPED_TRACE(pair.outlined);
        EXPECT_NE(shaped(Symbol::glyph(QString::fromLatin1(pair.outlined))),
                  shaped(Symbol::glyph(QString::fromLatin1(pair.solid))));
    }
}
