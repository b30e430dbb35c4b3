/*
 * Cuts project tokens out of template text by splitting it into user-perceived characters and
 * removing ranges from that list. A folder template is split at "/" and each level goes through
 * the same stripping as a file template. The functions keep no state between calls, apart from one
 * constant string.
 */
#include "engine/QuickDump.h"

#include "platform/Text.h"

#include <QStringList>

#include <optional>

namespace QuickDump {

namespace {

struct Range
{
    qsizetype begin;
    qsizetype end; // one past the closing brace
};

// Positions count user-perceived characters.
std::optional<Range> firstProjectToken(const QStringList &c)
{
    qsizetype i = 0;
    while (i < c.size()) {
        if (c.at(i) != u"{") {
            ++i;
            continue;
        }
        qsizetype k = i;
        while (k < c.size() && c.at(k) != u"}")
            ++k;
        // A "{" that is never closed is plain text, so the scan steps past it alone.
        if (k == c.size()) {
            ++i;
            continue;
        }
        const QString inner = Text::lowercased(Text::trimUnicodeSpaces(c.mid(i + 1, k - i - 1).join(QString())));
        const qsizetype colon = inner.indexOf(u':');
        QStringList pieces = colon < 0 ? QStringList{inner} : QStringList{inner.left(colon), inner.mid(colon + 1)};
        // Dropping empty pieces lets "{:project}" count as a token too, since "project" then comes
        // first.
        pieces.removeAll(QString());
        const QString name = pieces.isEmpty() ? QString() : Text::trimUnicodeSpaces(pieces.front());
        if (name == u"project" || name == u"shoot")
            return Range{i, k + 1};
        i = k + 1;
    }
    return std::nullopt;
}

bool isSeparator(const QString &character)
{
    return character.size() == 1 && separators().contains(character.front());
}

} // namespace

const QString &separators()
{
    static const QString characters = QStringLiteral("_- .");
    return characters;
}

QString strip(const QString &level)
{
    QStringList c = Text::graphemes(level);
    // Each removal shifts the positions after it, so the search starts afresh; it ends because
    // every pass takes out at least the token.
    while (const std::optional<Range> token = firstProjectToken(c)) {
        qsizetype left = token->begin;
        while (left > 0 && isSeparator(c.at(left - 1)))
            --left;
        qsizetype right = token->end;
        while (right < c.size() && isSeparator(c.at(right)))
            ++right;
        // Inside a level the separators before the token stay to join its neighbours; at either end they all go.
        const qsizetype from = (left == 0 || right == c.size()) ? left : token->begin;
        // "A_{project}_B" loses the token and the second "_", giving "A_B"; "A_{project}" loses
        // both and gives "A".
        c.remove(from, right - from);
    }
    while (!c.isEmpty() && isSeparator(c.front()))
        c.removeFirst();
    while (!c.isEmpty() && isSeparator(c.back()))
        c.removeLast();
    return c.join(QString());
}

QString folderTemplate(const QString &folderTemplate)
{
    QStringList kept;
    for (const QString &level : folderTemplate.split(u'/')) {
        const QString stripped = strip(level);
        // "Footage/{project}/{camera}" becomes "Footage/{camera}"; empty levels from leading or
        // doubled slashes vanish here as well.
        if (!stripped.isEmpty())
            kept.append(stripped);
    }
    return kept.join(u'/');
}

} // namespace QuickDump
