/*
 * Decides by name alone whether a file is a proxy, a sidecar or main media, and whether it is
 * ignored. Typed entries go through the clean functions, which drop unusable ones and duplicates;
 * role() relies on the extensions having been lower-cased there. Names and patterns are
 * lower-cased and composed before they are matched. The rules are also written to JSON and read
 * back, and reading does not clean the lists again. Equality and hash both follow canonical
 * equivalence, so the two have to change together.
 */
#include "scanning/FileRules.h"

#include "platform/Text.h"
#include "scanning/FileName.h"
#include "scanning/MediaCategory.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <fnmatch.h>

namespace {

bool containsCanonically(const QStringList &list, const QString &value)
{
    for (const QString &entry : list) {
        if (Text::canonicallyEqual(entry, value))
            return true;
    }
    return false;
}

// Position counts: the same entries in another order make a different list.
bool listsEqual(const QStringList &a, const QStringList &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (!Text::canonicallyEqual(a.at(i), b.at(i)))
            return false;
    }
    return true;
}

// Lower-cased and composed, so that equality and suffix tests follow canonical equivalence.
QString folded(const QString &text)
{
    return Text::normalized(Text::lowercased(text));
}

bool hasWhiteSpace(const QString &text)
{
    for (QChar c : text) {
        if (c.isSpace())
            return true;
    }
    return false;
}

std::optional<QStringList> stringArray(const QJsonObject &object, QLatin1String key)
{
    const auto found = object.constFind(key);
    if (found == object.constEnd() || !found->isArray())
        return std::nullopt;
    QStringList list;
    for (const QJsonValue &value : found->toArray()) {
        // One element of another type rejects the whole array, so a list is never taken over in
        // part.
        if (!value.isString())
            return std::nullopt;
        list.append(value.toString());
    }
    return list;
}

const QLatin1String proxyKey("proxyExtensions");
const QLatin1String sidecarKey("sidecarExtensions");
const QLatin1String ignoreKey("ignorePatterns");

} // namespace

const FileRules &FileRules::standard()
{
    // Built on the first call and shared from then on. The lists pass through the same cleaning as
    // typed ones, so they keep the same rules.
    static const FileRules rules{
        cleanExtensions({QStringLiteral("lrv"), QStringLiteral("lrf")}),
        cleanExtensions({QStringLiteral("thm"), QStringLiteral("xml"), QStringLiteral("srt")}),
        cleanPatterns({QStringLiteral(".DS_Store"), QStringLiteral("._*"), QStringLiteral(".Spotlight-V100"),
                       QStringLiteral(".Trashes"), QStringLiteral(".fseventsd"), QStringLiteral(".TemporaryItems"),
                       QStringLiteral("Thumbs.db")}),
    };
    return rules;
}

FileRole FileRules::role(QStringView nameOrPath) const
{
    const QStringView extension = FileName::extension(nameOrPath);
    // Covers both a name without a dot and one that ends in a dot.
    if (extension.isEmpty())
        return FileRole::main;
    const QString lower = Text::lowercased(extension.toString());
    if (containsCanonically(proxyExtensions, lower))
        return FileRole::proxy;
    if (containsCanonically(sidecarExtensions, lower))
        return FileRole::sidecar;
    return FileRole::main;
}

bool FileRules::isIgnored(const QString &name) const
{
    // Prepares all patterns anew on each call; a loop over many names should keep one
    // IgnoreMatcher instead.
    return IgnoreMatcher(ignorePatterns).isIgnored(name);
}

bool FileRules::matches(const QString &name, const QString &pattern)
{
    return IgnoreMatcher({pattern}).isIgnored(name);
}

FileRules::IgnoreMatcher::IgnoreMatcher(const QStringList &patterns)
{
    for (const QString &pattern : patterns) {
        if (pattern.isEmpty())
            continue; // matches nothing
        Pattern prepared{folded(pattern), {}};
        // Only "*" and "?" make a glob. "a[1]" is compared as plain text, while in "a[1]*" the
        // brackets reach fnmatch and stand for a set of characters.
        if (prepared.folded.contains(u'*') || prepared.folded.contains(u'?')) {
            prepared.glob = prepared.folded.toUtf8();
            const char16_t first = prepared.folded.at(0).unicode();
            // "._*" gets the start ".", so "C0001.MP4" is passed over without a call of fnmatch.
            // "*.tmp" keeps 0, which means that every name has to be tried.
            if (first < 0x80 && first != u'*' && first != u'?' && first != u'[' && first != u'\\')
                prepared.globStart = first;
        }
        m_patterns.append(std::move(prepared));
    }
}

bool FileRules::IgnoreMatcher::isIgnored(const QString &name) const
{
    if (m_patterns.isEmpty())
        return false;
    const QString n = folded(name);
    QByteArray utf8; // only for globs, made once
    for (const Pattern &pattern : m_patterns) {
        const QString &p = pattern.folded;
        if (!pattern.glob.isEmpty()) {
            if (pattern.globStart != 0 && (n.isEmpty() || n.front().unicode() != pattern.globStart))
                continue;
            if (utf8.isEmpty())
                utf8 = n.toUtf8();
            // Both sides are already folded, so fnmatch needs no flag to ignore case.
            if (fnmatch(pattern.glob.constData(), utf8.constData(), 0) == 0)
                return true;
            // A glob that fails must not reach the plain comparisons below, which would take its
            // wildcards literally.
            continue;
        }
        if (n == p)
            return true;
        // ".ext" matches any longer name ending in it, but ".tar.gz" only itself.
        if (p.startsWith(u'.') && p.size() >= 2 && !QStringView(p).mid(1).contains(u'.') && n.size() > p.size() &&
            n.endsWith(p))
            return true;
    }
    return false;
}

std::optional<QString> FileRules::cleanExtension(const QString &typed)
{
    // " *.MP4" becomes "*.mp4" here; the loop then steps over "*" and ".", leaving "mp4".
    QString text = Text::lowercased(Text::trimSpacesAndTabs(typed));
    qsizetype start = 0;
    while (start < text.size() && (text.at(start) == u'*' || text.at(start) == u'.'))
        ++start;
    text = text.mid(start);
    // role() compares with the text after the last dot of the last path component, so an entry
    // with an inner dot or a slash, such as "tar.gz", could never match a file.
    if (text.isEmpty() || text.contains(u'/') || text.contains(u'.') || text.contains(u'*') || hasWhiteSpace(text))
        return std::nullopt;
    return text;
}

QStringList FileRules::cleanExtensions(const QStringList &typed)
{
    QStringList cleaned;
    QSet<QString> seen;
    for (const QString &entry : typed) {
        const std::optional<QString> extension = cleanExtension(entry);
        if (!extension)
            continue;
        // The normalized form serves only as the key for duplicates; the list keeps the entry's
        // own spelling. Of two equivalent entries the first one stays, so the typed order is kept.
        if (seen.contains(Text::normalized(*extension)))
            continue;
        seen.insert(Text::normalized(*extension));
        cleaned.append(*extension);
    }
    return cleaned;
}

QStringList FileRules::cleanPatterns(const QStringList &typed)
{
    QStringList cleaned;
    QSet<QString> seen;
    for (const QString &entry : typed) {
        const QString pattern = Text::trimSpacesAndTabs(entry);
        if (pattern.isEmpty() || pattern.contains(u'/'))
            continue;
        // Folding the key makes "thumbs.db" a duplicate of an earlier "Thumbs.db", whose case is
        // the one kept.
        const QString key = folded(pattern);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        cleaned.append(pattern);
    }
    return cleaned;
}

// Tries the pattern on sample names instead of analysing it, so globs, suffixes and plain names
// all follow the real matching rules. The answer is only as wide as the samples: "C0*" hits the
// first one, while "A001*" hits none.
bool FileRules::ignoresMainMedia(const QString &pattern)
{
    for (const QSet<QString> *set : {&MediaCategory::videoExtensions(), &MediaCategory::photoExtensions()}) {
        for (const QString &extension : *set) {
            const QString samples[] = {
                QStringLiteral("C0001.") + extension,
                QStringLiteral("C0001.") + Text::uppercased(extension),
                QStringLiteral("DCIM/GX010001.") + extension,
            };
            for (const QString &sample : samples) {
                // Patterns are matched against one path component, so the folder of the third
                // sample is cut off first.
                if (matches(FileName::lastComponent(sample).toString(), pattern))
                    return true;
            }
        }
    }
    return false;
}

QJsonObject FileRules::toJsonObject() const
{
    return QJsonObject{
        {proxyKey, QJsonArray::fromStringList(proxyExtensions)},
        {sidecarKey, QJsonArray::fromStringList(sidecarExtensions)},
        {ignoreKey, QJsonArray::fromStringList(ignorePatterns)},
    };
}

QByteArray FileRules::toJson() const
{
    // QJsonObject sorts its keys; the stored form keeps the field order, so the object is joined by hand.
    const auto array = [](const QStringList &list) {
        // QJsonDocument does the quoting and escaping of the entries; only the fixed key names,
        // which need no escaping, are joined as raw bytes below.
        return QJsonDocument(QJsonArray::fromStringList(list)).toJson(QJsonDocument::Compact);
    };
    return QByteArray("{\"") + QByteArray(proxyKey.data(), proxyKey.size()) + "\":" + array(proxyExtensions) +
           ",\"" + QByteArray(sidecarKey.data(), sidecarKey.size()) + "\":" + array(sidecarExtensions) + ",\"" +
           QByteArray(ignoreKey.data(), ignoreKey.size()) + "\":" + array(ignorePatterns) + '}';
}

std::optional<FileRules> FileRules::fromJsonObject(const QJsonObject &object)
{
    std::optional<QStringList> proxies = stringArray(object, proxyKey);
    std::optional<QStringList> sidecars = stringArray(object, sidecarKey);
    std::optional<QStringList> patterns = stringArray(object, ignoreKey);
    if (!proxies || !sidecars || !patterns)
        return std::nullopt;
    // The values are assigned by position, so their order must follow the order of the fields in
    // the struct.
    return FileRules{*proxies, *sidecars, *patterns};
}

std::optional<FileRules> FileRules::fromJson(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // An array at the top level parses without an error but cannot hold the keys, hence the second
    // test.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return fromJsonObject(document.object());
}

bool operator==(const FileRules &a, const FileRules &b)
{
    return listsEqual(a.proxyExtensions, b.proxyExtensions) && listsEqual(a.sidecarExtensions, b.sidecarExtensions) &&
           listsEqual(a.ignorePatterns, b.ignorePatterns);
}

size_t qHash(const FileRules &rules, size_t seed)
{
    // Equal rules must give equal hashes, so the entries are normalized just as operator==
    // compares them, and in the same order. Each list's size goes in first, so that moving an
    // entry from the end of one list to the start of the next changes what is hashed.
    for (const QStringList *list : {&rules.proxyExtensions, &rules.sidecarExtensions, &rules.ignorePatterns}) {
        seed = qHashMulti(seed, list->size());
        for (const QString &entry : *list)
            seed = qHashMulti(seed, Text::normalized(entry));
    }
    return seed;
}
