/*
 * Recognises which erasable file system a card has from its reported type and name, and turns a
 * wished volume name into a label that file system can hold. Both label makers run the same
 * pipeline: the wish is split into user-perceived characters, filtered, trimmed, cut to length and
 * trimmed again, and each supplies its own filter and length rule. A fixed name stands in when
 * nothing survives.
 */
#include "engine/CardFileSystem.h"

#include "platform/Text.h"

#include <QList>
#include <QStringView>
#include <QTextBoundaryFinder>

std::optional<CardFileSystem> CardFileSystem::detect(const std::optional<QString> &type,
                                                     const std::optional<QString> &name)
{
    const QString t = Text::lowercased(type.value_or(QString()));
    const QString n = Text::lowercased(name.value_or(QString()));
    if (t == u"exfat" || n == u"exfat")
        return CardFileSystem{exFAT};
    // Either fact is enough, so a card whose type is missing still counts as FAT if its name says
    // so.
    const bool fat = t == u"msdos" || t == u"vfat" || n.startsWith(QLatin1String("ms-dos"))
                     || n.contains(QLatin1String("fat32")) || n.contains(QLatin1String("fat16"));
    if (!fat)
        return std::nullopt;
    if (n.contains(QLatin1String("fat16")))
        return CardFileSystem{fat16};
    // A FAT12 card gets this far through its type or an "ms-dos" name, and has to be turned away
    // before the FAT32 default below.
    if (n.contains(QLatin1String("fat12")))
        return std::nullopt;
    // FAT with no version in its name, such as "vfat" alone, counts as FAT32.
    return CardFileSystem{fat32};
}

namespace {

// User-perceived characters, so that a name is never cut or filtered inside one.
QList<QStringView> graphemes(const QString &text)
{
    QList<QStringView> result;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        // The pieces are views into `text`, which must outlive them.
        result.append(QStringView(text).mid(start, end - start));
        start = end;
    }
    return result;
}

bool anyCodePoint(QStringView character, auto &&predicate)
{
    for (const char32_t codePoint : character.toUcs4())
        if (predicate(codePoint))
            return true;
    return false;
}

// One such code point condemns the whole character: an emoji sequence held together by zero-width
// joiners (format characters) is dropped entirely.
bool isControl(QStringView character)
{
    return anyCodePoint(character, [](char32_t c) {
        const auto category = QChar::category(c);
        return category == QChar::Other_Control || category == QChar::Other_Format;
    });
}

bool isBlank(QStringView character)
{
    const auto codePoints = character.toUcs4();
    return codePoints.size() == 1
           && (codePoints.front() == U'\t' || QChar::category(codePoints.front()) == QChar::Separator_Space);
}

QList<QStringView> trimmed(QList<QStringView> characters)
{
    while (!characters.isEmpty() && isBlank(characters.front()))
        characters.removeFirst();
    while (!characters.isEmpty() && isBlank(characters.back()))
        characters.removeLast();
    return characters;
}

// Keeps what `allowed` lets through, trims, keeps whole characters while `fits` says the name still fits, trims.
QString cleanName(const QString &wished, auto &&allowed, auto &&fits)
{
    QList<QStringView> kept;
    for (QStringView character : graphemes(wished))
        if (allowed(character))
            kept.append(character);
    QString name;
    qsizetype count = 0;
    for (QStringView character : trimmed(kept)) {
        // Stops at the first character that doesn't fit instead of skipping it, so no later,
        // shorter one slips in.
        if (!fits(name, character, count))
            break;
        name += character;
        ++count;
    }
    QString result;
    // The cut can leave a blank at the end: "ABCDEFGHIJ KL" is cut after the space, the 11th
    // character, and becomes "ABCDEFGHIJ".
    for (QStringView character : trimmed(graphemes(name)))
        result += character;
    return result;
}

} // namespace

QString CardFileSystem::exFATName(const QString &wished)
{
    static const QString forbidden = QStringLiteral("\"*/:<>?\\|");
    const auto allowed = [](QStringView character) {
        // The ASCII test comes first because a QChar holds only 16 bits.
        return !isControl(character)
               && !anyCodePoint(character, [](char32_t c) { return c < 0x80 && forbidden.contains(QChar(c)); });
    };
    // mkfs.exfat refuses a label longer than 11 UTF-16 units, and by then the card is already unmounted.
    const auto fits = [](const QString &name, QStringView character, qsizetype) {
        // Counts UTF-16 units: after ten letters, an emoji of two units would make 12, so the name
        // ends at ten.
        return name.size() + character.size() <= 11;
    };
    const QString name = cleanName(wished, allowed, fits);
    return name.isEmpty() ? QStringLiteral("Untitled") : name;
}

QString CardFileSystem::fatName(const QString &wished)
{
    static const QString forbidden = QStringLiteral("\"*+,./:;<=>?[\\]|");
    const auto allowed = [](QStringView character) {
        const auto codePoints = character.toUcs4();
        const bool ascii = codePoints.size() == 1 && codePoints.front() < 0x80;
        return ascii && !isControl(character) && !forbidden.contains(character.front());
    };
    // Counting characters is enough here, since each one let through is a single ASCII unit.
    const auto fits = [](const QString &, QStringView, qsizetype count) { return count < 11; };
    const QString name = cleanName(Text::uppercased(wished), allowed, fits);
    return name.isEmpty() ? QStringLiteral("UNTITLED") : name;
}
