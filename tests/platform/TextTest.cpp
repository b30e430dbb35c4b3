/*
 * Fixes the rules of the Text helpers on small samples: comparing, ordering, trimming, changing
 * case, splitting into characters and reading integers. Most samples are strings where a simpler
 * method, working on UTF-16 units or on ASCII alone, would give another answer. The trimming and
 * integer tests go through tables of input and expected output, and print the input when a row
 * fails.
 */
#include "platform/Text.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>
#include <limits>

TEST(Text, CanonicalEquivalence)
{
    const QString composed = QStringLiteral("Caf\u00E9");
    const QString decomposed = QStringLiteral("Cafe\u0301");
    // QString compares the stored units, so the two spellings of é differ here; this shows that
    // the next check needs the normalization.
    EXPECT_NE(composed, decomposed);
    EXPECT_TRUE(Text::canonicallyEqual(composed, decomposed));
    EXPECT_FALSE(Text::canonicallyEqual(composed, QStringLiteral("Cafe")));
    // Compatibility forms are not canonical: the "ﬁ" ligature stays apart from "fi".
    EXPECT_FALSE(Text::canonicallyEqual(QStringLiteral("\uFB01"), QStringLiteral("fi")));
}

TEST(Text, OrdersByCodePointNotByUtf16Unit)
{
    const QString bmpHigh = QStringLiteral("\uFF21");                  // U+FF21, above the surrogates in UTF-16
    const QString astral = QString::fromUcs4(U"\U0001F4F7");          // U+1F4F7, encoded with surrogates
    // The astral character is stored as D83D DCF7, and D83D is less than FF21, although the code
    // point 1F4F7 is greater than FF21. The two orders therefore disagree on this pair.
    EXPECT_LT(QString::compare(astral, bmpHigh), 0) << "QString compares UTF-16 units";
    EXPECT_TRUE(Text::lessByCodePoint(bmpHigh, astral));
    EXPECT_FALSE(Text::lessByCodePoint(astral, bmpHigh));

    QStringList names{QStringLiteral("b"), QStringLiteral("B"), QStringLiteral("a"), QStringLiteral("ab"),
                      QStringLiteral("A"), astral, bmpHigh};
    // Capitals come before small letters because A is 41 and a is 61 in hex, and a prefix comes
    // before the longer string, so a precedes ab.
    std::sort(names.begin(), names.end(), Text::lessByCodePoint);
    EXPECT_EQ(names, (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("a"), QStringLiteral("ab"),
                                  QStringLiteral("b"), bmpHigh, astral}));
    EXPECT_EQ(Text::compareCodePoints(QStringLiteral("x"), QStringLiteral("x")), 0);
}

TEST(Text, TrimsSpacesAndTabsOnly)
{
    struct Case { QString in, out; };
    // Trimming stops at the first character that is neither a space nor a tab. A line break at an
    // end therefore stays, and so would blanks behind it; blanks inside the text are kept too.
    const Case cases[] = {
        {QStringLiteral(" \tname\t "), QStringLiteral("name")},
        {QStringLiteral("name\n"), QStringLiteral("name\n")},
        {QStringLiteral("\r\nname"), QStringLiteral("\r\nname")},
        {QStringLiteral("a b"), QStringLiteral("a b")},
        {QStringLiteral(" \t "), QString()},
        {QString(), QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Text::trimSpacesAndTabs(c.in), c.out) << c.in.toStdString();
}

TEST(Text, TrimsUnicodeSpacesButNotLineBreaks)
{
    struct Case { QString in, out; };
    // The no-break, em and ideographic spaces go as well, but U+2028 is a line separator and
    // counts as a line break, so it stays.
    const Case cases[] = {
        {QStringLiteral("\u00A0\u2003\tname\u3000 "), QStringLiteral("name")},
        {QStringLiteral(" name\n"), QStringLiteral("name\n")},
        {QStringLiteral("\u2028name"), QStringLiteral("\u2028name")},
        {QStringLiteral("a\u00A0b"), QStringLiteral("a\u00A0b")},
        {QStringLiteral("\u2009\t "), QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Text::trimUnicodeSpaces(c.in), c.out) << c.in.toStdString();
}

TEST(Text, FullCaseMapping)
{
    // Full mapping can change the length: ß becomes SS, so six characters turn into seven. Callers
    // can't assume that positions in the old and new strings match.
    EXPECT_EQ(Text::uppercased(QStringLiteral("stra\u00DFe")), QStringLiteral("STRASSE"));
    EXPECT_EQ(Text::lowercased(QStringLiteral("\u0130")), QStringLiteral("i\u0307"));
    EXPECT_EQ(Text::lowercased(QStringLiteral("MP4")), QStringLiteral("mp4"));
    EXPECT_EQ(Text::uppercased(QStringLiteral("\uFB01")), QStringLiteral("FI"));
}

TEST(Text, GraphemesAreUserPerceivedCharacters)
{
    // Eleven UTF-16 units but five graphemes: e with its accent, a, the CR LF pair, two emoji held
    // together by a zero-width joiner, and x.
    const QString text = QStringLiteral("e\u0301a\r\n") + QString::fromUcs4(U"\U0001F468\u200D\U0001F469") + u'x';
    EXPECT_EQ(Text::graphemes(text),
              (QStringList{QStringLiteral("e\u0301"), QStringLiteral("a"), QStringLiteral("\r\n"),
                           QString::fromUcs4(U"\U0001F468\u200D\U0001F469"), QStringLiteral("x")}));
    EXPECT_TRUE(Text::graphemes(QString()).isEmpty());
    // Counted in graphemes, so 2 takes three UTF-16 units here and never parts the accent from its
    // e. A count beyond the end gives the whole text.
    EXPECT_EQ(Text::leftGraphemes(text, 2), QStringLiteral("e\u0301a"));
    EXPECT_EQ(Text::leftGraphemes(text, 0), QString());
    EXPECT_EQ(Text::leftGraphemes(text, 99), text);
    EXPECT_EQ(Text::leftGraphemes(QStringLiteral("abc"), 2), QStringLiteral("ab"));
}

TEST(Text, DecimalIntegers)
{
    struct Case
    {
        QString in;
        // No value means the text must be refused, which keeps a refusal apart from a valid zero.
        std::optional<qint64> out;
    };
    // One sign and leading zeros are accepted, and the whole text must be ASCII digits after that.
    // Both ends of the 64-bit range pass, while one more than the maximum is refused instead of
    // wrapping or being cut to fit.
    const Case cases[] = {
        {QStringLiteral("2"), 2},
        {QStringLiteral("+3"), 3},
        {QStringLiteral("-1"), -1},
        {QStringLiteral("007"), 7},
        {QStringLiteral("9223372036854775807"), Q_INT64_C(9223372036854775807)},
        {QStringLiteral("-9223372036854775808"), std::numeric_limits<qint64>::min()},
        {QStringLiteral("9223372036854775808"), std::nullopt},
        {QString(), std::nullopt},
        {QStringLiteral("+"), std::nullopt},
        {QStringLiteral("+-1"), std::nullopt},
        {QStringLiteral(" 1"), std::nullopt},
        {QStringLiteral("1 "), std::nullopt},
        {QStringLiteral("0x1"), std::nullopt},
        {QStringLiteral("\u0663"), std::nullopt}, // an Arabic-Indic three
    };
    for (const Case &c : cases)
        EXPECT_EQ(Text::decimalInteger(c.in), c.out) << c.in.toStdString();
}
