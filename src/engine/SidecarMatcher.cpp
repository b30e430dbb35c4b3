/*
 * Pairs files in two passes: the first indexes the main files by folder and stem and sets the
 * others aside, the second sorts those and looks each one up. A lookup stops at the first hit,
 * trying the file's own stem, then the stem without Sony's suffix, then the GoPro prefixes. Files
 * without a hit are left out of the result.
 */
#include "engine/SidecarMatcher.h"

#include "platform/Text.h"
#include "scanning/FileName.h"
#include "scanning/MediaCategory.h"

#include <QHash>

#include <algorithm>

namespace SidecarMatcher {

namespace {

QString directoryOf(const QString &relativePath)
{
    const qsizetype slash = relativePath.lastIndexOf(u'/');
    return slash < 0 ? QString() : relativePath.left(slash);
}

// Case-blind and blind to how accents were composed. The folder and the stem are joined by "/", the one character
// that no stem holds, so that no folder and stem can make another pair's key ("a/b|c" and "a|b/c" stay apart).
QString keyOf(const QString &directory, QStringView stem)
{
    return Text::normalized(Text::lowercased(directory)) + u'/' + Text::normalized(Text::lowercased(stem.toString()));
}

bool isMainFile(const Clip &clip, const FileRules &rules)
{
    const MediaCategory category = MediaCategory::ofName(clip.relativePath);
    return category.isPrimaryMedia() && rules.role(clip.relativePath) == FileRole::main;
}

bool isAsciiDigit(QStringView character)
{
    // A digit carrying a combining mark is longer than one unit and fails, as do digits of other
    // scripts.
    return character.size() == 1 && character[0] >= u'0' && character[0] <= u'9';
}

} // namespace

std::optional<QString> sonySuffix(QStringView stem)
{
    // Counted in graphemes, so an accented letter is one character however it was composed.
    const QStringList characters = Text::graphemes(stem.toString());
    const qsizetype count = characters.size();
    if (count < 4)
        return std::nullopt;
    const QString &m = characters[count - 3];
    if (m != u"M" && m != u"m")
        return std::nullopt;
    if (!isAsciiDigit(characters[count - 2]) || !isAsciiDigit(characters[count - 1]))
        return std::nullopt;
    return m + characters[count - 2] + characters[count - 1];
}

Result match(const QList<Clip> &files, const FileRules &rules)
{
    QHash<QString, QString> mainByKey;
    QList<Clip> candidates;
    for (const Clip &clip : files) {
        if (!isMainFile(clip, rules)) {
            candidates << clip;
            continue;
        }
        const QString key = keyOf(directoryOf(clip.relativePath), FileName::stem(clip.relativePath));
        // Inserting into a QHash replaces the value held, so without this test the last main file
        // would win.
        if (!mainByKey.contains(key))
            mainByKey.insert(key, clip.relativePath);
    }
    std::stable_sort(candidates.begin(), candidates.end(), [](const Clip &a, const Clip &b) {
        return Text::lessByCodePoint(Text::normalized(a.relativePath), Text::normalized(b.relativePath));
    });

    Result result;
    for (const Clip &candidate : candidates) {
        const QString directory = directoryOf(candidate.relativePath);
        const QStringView stem = FileName::stem(candidate.relativePath);
        // Gives an empty string when no main file has the key, which the steps below take as "not
        // found yet".
        const auto mainFor = [&](QStringView candidateStem) { return mainByKey.value(keyOf(directory, candidateStem)); };

        QString suffix;
        QString main = mainFor(stem);
        if (main.isEmpty()) {
            if (const auto sony = sonySuffix(stem)) {
                // The suffix is three single-unit characters, so "C0001M01" is looked up as
                // "C0001"; it is recorded only if that finds a main file.
                main = mainFor(stem.chopped(sony->size()));
                if (!main.isEmpty())
                    suffix = *sony;
            }
        }
        // Needs at least one character after the prefix. "GL010012" is tried as "GX010012", then
        // as "GH010012".
        if (main.isEmpty() && Text::graphemes(stem.toString()).size() >= 3
            && Text::uppercased(stem.toString()).startsWith(u"GL")) {
            const QStringView rest = stem.mid(2);
            main = mainFor(QString(u"GX" + rest));
            if (main.isEmpty())
                main = mainFor(QString(u"GH" + rest));
        }
        if (main.isEmpty())
            continue;
        // The suffix stays empty for matches by the same stem or by a GoPro prefix.
        result.sidecars[main] << Sidecar{candidate, suffix, rules.role(candidate.relativePath)};
        result.primaryOf.insert(candidate.relativePath, main);
    }
    return result;
}

} // namespace SidecarMatcher
