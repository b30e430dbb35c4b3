#include "scanning/LedgerReader.h"

#include "scanning/JsonCursor.h"
#include "scanning/LedgerDate.h"

#include <algorithm>
#include <cstring>

namespace LedgerReader {

namespace {

QString quoted(QLatin1String key)
{
    return u'“' + QString(key) + u'”';
}

// No accepted entry is shorter than this: the seven keys every entry has, their separators and a date.
constexpr qsizetype shortestEntry = 128;

enum class Key {
    other,
    sourceKey,
    cardName,
    sourceRelativePath,
    destinationPath,
    sha256,
    size,
    offloadedAt,
    copyModifiedMsecs,
    copyFileSystem,
    copyPathInFileSystem,
    copyPlaceTakenLater,
    copyFoundWanting,
    copyFoundWantingBecause,
    count,
};

// The keys differ in length, so the length picks the one candidate.
Key keyNamed(const char *name, qsizetype length)
{
    const auto is = [name](const char *key) { return std::memcmp(name, key, std::strlen(key)) == 0; };
    switch (length) {
    case 4:
        return is("size") ? Key::size : Key::other;
    case 6:
        return is("sha256") ? Key::sha256 : Key::other;
    case 8:
        return is("cardName") ? Key::cardName : Key::other;
    case 9:
        return is("sourceKey") ? Key::sourceKey : Key::other;
    case 11:
        return is("offloadedAt") ? Key::offloadedAt : Key::other;
    case 14:
        return is("copyFileSystem") ? Key::copyFileSystem : Key::other;
    case 15:
        return is("destinationPath") ? Key::destinationPath : Key::other;
    case 19:
        return is("copyPlaceTakenLater") ? Key::copyPlaceTakenLater : Key::other;
    case 20:
        return is("copyPathInFileSystem") ? Key::copyPathInFileSystem : Key::other;
    case 23:
        return is("copyFoundWantingBecause") ? Key::copyFoundWantingBecause : Key::other;
    case 16:
        return is("copyFoundWanting") ? Key::copyFoundWanting : Key::other;
    case 17:
        return is("copyModifiedMsecs") ? Key::copyModifiedMsecs : Key::other;
    case 18:
        return is("sourceRelativePath") ? Key::sourceRelativePath : Key::other;
    default:
        return Key::other;
    }
}

using Span = JsonCursor::Span;

// One pass over the file: checks the syntax of everything, builds entries as it goes and stops building at the
// first entry that is not a copy, while still reading on, because a syntax error further on is the better reason.
class Reader
{
public:
    explicit Reader(const QByteArray &json) : m_json(json) {}

    Salvage read()
    {
        const auto fail = [this](const QString &reason) {
            // An entry cut by the failure is the last one begun; only those finished before it are whole.
            m_entries.resize(m_whole);
            return Salvage{std::move(m_entries), reason};
        };
        m_json.skipByteOrderMark();
        m_json.skipSpace();
        bool parsed = false;
        if (m_json.next('[')) {
            parsed = readEntries();
        } else if (m_json.next('{')) {
            parsed = m_json.skipValue(0);
            m_invalid = QStringLiteral("the file does not hold a list of copies");
        } else {
            m_json.syntaxError("illegal value");
        }
        if (parsed) {
            m_json.skipSpace();
            if (!m_json.atEnd())
                parsed = m_json.syntaxError("garbage at the end of the document");
        }
        if (!parsed) {
            return fail(QLatin1String(m_json.reason()) + QStringLiteral(" at offset ")
                        + QString::number(m_json.offset()));
        }
        if (!m_invalid.isEmpty())
            return fail(m_invalid);
        return Salvage{std::move(m_entries), QString()};
    }

private:
    enum class Found : unsigned char { absent, wrongType, present };

    Key key(const Span &span)
    {
        if (!span.escaped)
            return keyNamed(reinterpret_cast<const char *>(span.begin), span.end - span.begin);
        const QStringView units = m_json.units(span);
        char name[18];
        if (units.size() > qsizetype(sizeof name))
            return Key::other;
        for (qsizetype i = 0; i < units.size(); ++i) {
            if (units[i].unicode() >= 0x80)
                return Key::other;
            name[i] = char(units[i].unicode());
        }
        return keyNamed(name, units.size());
    }

    bool readEntries()
    {
        m_json.step();
        // One object per entry, normally: counted cheaply, and bounded so that a file of braces reserves little.
        m_entries.reserve(std::min(m_json.count('{'), m_json.size() / shortestEntry + 1));

        m_json.skipSpace();
        if (m_json.next(']')) {
            m_json.step();
            return true;
        }
        for (qsizetype number = 1;; ++number) {
            m_json.skipSpace();
            const bool object = m_json.next('{');
            if (object && m_invalid.isEmpty()) {
                if (!readEntry(number))
                    return false;
            } else {
                if (!m_json.skipValue(1))
                    return false;
                if (!object && m_invalid.isEmpty())
                    m_invalid = entryName(number) + QStringLiteral(" is not an object");
            }
            m_json.skipSpace();
            if (m_json.next(']')) {
                m_json.step();
                return true;
            }
            if (m_json.atEnd())
                return m_json.syntaxError("unterminated array");
            if (!m_json.next(','))
                return m_json.syntaxError("missing comma");
            m_json.step();
        }
    }

    static QString entryName(qsizetype number) { return QStringLiteral("entry ") + QString::number(number); }

    // A value for one of the seven keys; a later duplicate replaces an earlier one, as in a JSON object.
    bool readField(Key key, LedgerEntry &entry, Found (&found)[size_t(Key::count)], std::optional<qint64> &size,
                   std::optional<QDateTime> &date)
    {
        Found &state = found[size_t(key)];
        // Kept only in entries recorded since: a value of another kind counts as none, and the copy is then judged
        // by its size as those older entries are.
        if (key == Key::copyModifiedMsecs) {
            entry.copyModifiedMsecs.reset();
            if (!m_json.atNumber())
                return m_json.skipValue(2);
            state = Found::present;
            return m_json.scanNumber(&entry.copyModifiedMsecs);
        }
        // Kept only in entries recorded since, as the copy's time: a value of another kind counts as none.
        if (key == Key::copyPlaceTakenLater || key == Key::copyFoundWanting) {
            (key == Key::copyPlaceTakenLater ? entry.copyPlaceTakenLater : entry.copyFoundWanting) =
                m_json.startsWith("true");
            return m_json.skipValue(2);
        }
        // Kept only in entries marked since: a value of another kind says nothing of why.
        if (key == Key::copyFoundWantingBecause) {
            entry.wantingBecause = m_json.startsWith("\"different\"")    ? LedgerEntry::Wanting::different
                                   : m_json.startsWith("\"unreadable\"") ? LedgerEntry::Wanting::unreadable
                                   : m_json.startsWith("\"onCard\"")     ? LedgerEntry::Wanting::onCard
                                                                         : LedgerEntry::Wanting::unsaid;
            return m_json.skipValue(2);
        }
        if ((key == Key::copyFileSystem || key == Key::copyPathInFileSystem) && !m_json.next('"')) {
            (key == Key::copyFileSystem ? entry.copyFileSystem : entry.copyPathInFileSystem).clear();
            return m_json.skipValue(2);
        }
        if (key == Key::size) {
            if (!m_json.atNumber()) {
                state = Found::wrongType;
                return m_json.skipValue(2);
            }
            state = Found::present;
            return m_json.scanNumber(&size);
        }
        if (!m_json.next('"')) {
            state = Found::wrongType;
            return m_json.skipValue(2);
        }
        m_json.step();
        Span span;
        if (!m_json.scanString(&span))
            return false;
        state = Found::present;
        switch (key) {
        case Key::sourceKey:
            entry.sourceKey = m_json.text(span);
            break;
        case Key::cardName:
            entry.cardName = m_cardName.take(m_json, span);
            break;
        case Key::sourceRelativePath:
            entry.sourceRelativePath = m_json.text(span);
            break;
        case Key::destinationPath:
            entry.destinationPath = m_json.text(span);
            break;
        case Key::sha256:
            entry.sha256 = m_json.text(span);
            break;
        case Key::copyFileSystem:
            entry.copyFileSystem = m_fileSystem.take(m_json, span);
            break;
        case Key::copyPathInFileSystem:
            entry.copyPathInFileSystem = m_json.text(span);
            break;
        case Key::offloadedAt:
            date = LedgerDate::parse(m_json.view(span));
            break;
        case Key::size:
        case Key::copyModifiedMsecs:
        case Key::copyPlaceTakenLater:
        case Key::copyFoundWanting:
        case Key::copyFoundWantingBecause:
        case Key::other:
        case Key::count:
            break;
        }
        return true;
    }

    bool readEntry(qsizetype number)
    {
        m_json.step();
        LedgerEntry &entry = m_entries.emplaceBack(); // filled in place; taken back if it is no copy
        Found found[size_t(Key::count)] = {};
        std::optional<qint64> size;
        std::optional<QDateTime> date;
        m_json.skipSpace();
        if (m_json.next('}')) {
            m_json.step();
        } else {
            for (;;) {
                m_json.skipSpace();
                Span name;
                if (!m_json.member(&name))
                    return false;
                m_json.skipSpace();
                const Key field = key(name);
                if (!(field == Key::other ? m_json.skipValue(2) : readField(field, entry, found, size, date)))
                    return false;
                m_json.skipSpace();
                if (m_json.next('}')) {
                    m_json.step();
                    break;
                }
                if (m_json.atEnd())
                    return m_json.syntaxError("unterminated object");
                if (!m_json.next(','))
                    return m_json.syntaxError("missing comma");
                m_json.step();
            }
        }
        m_invalid = invalidEntry(number, found, size, date);
        if (!m_invalid.isEmpty()) {
            m_entries.removeLast();
            return true;
        }
        entry.size = *size;
        entry.offloadedAt = std::move(*date);
        ++m_whole;
        return true;
    }

    // Why an entry is not a copy, in the order the checks have always been made; empty if it is one.
    static QString invalidEntry(qsizetype number, const Found (&found)[size_t(Key::count)], const std::optional<qint64> &size,
                                const std::optional<QDateTime> &date)
    {
        const struct
        {
            Key key;
            QLatin1String name;
        } texts[] = {
            {Key::sourceKey, QLatin1String("sourceKey")},
            {Key::cardName, QLatin1String("cardName")},
            {Key::sourceRelativePath, QLatin1String("sourceRelativePath")},
            {Key::destinationPath, QLatin1String("destinationPath")},
            {Key::sha256, QLatin1String("sha256")},
        };
        const auto missing = [number](QLatin1String name) -> QString {
            return entryName(number) + QStringLiteral(" has no ") + quoted(name);
        };
        const auto wrong = [number](QLatin1String name, const QString &what) -> QString {
            return entryName(number) + QStringLiteral(" has a ") + quoted(name) + what;
        };
        for (const auto &text : texts) {
            if (found[size_t(text.key)] == Found::absent)
                return missing(text.name);
            if (found[size_t(text.key)] == Found::wrongType)
                return wrong(text.name, QStringLiteral(" that is not text"));
        }
        const QLatin1String sizeName("size");
        if (found[size_t(Key::size)] == Found::absent)
            return missing(sizeName);
        if (found[size_t(Key::size)] == Found::wrongType || !size)
            return wrong(sizeName, QStringLiteral(" that is not a whole number"));
        const QLatin1String dateName("offloadedAt");
        if (found[size_t(Key::offloadedAt)] == Found::absent)
            return missing(dateName);
        if (found[size_t(Key::offloadedAt)] == Found::wrongType || !date)
            return wrong(dateName, QStringLiteral(" that is not a date"));
        return QString();
    }

    JsonCursor m_json;
    QString m_invalid; // the first reason the file is no ledger, though its syntax is sound so far
    QList<LedgerEntry> m_entries;
    qsizetype m_whole = 0; // entries read to their closing brace, each a copy, before anything was found wrong
    // Entries of one offload follow each other: they share one copy of their card's name and of their drive's
    // identity, so a ledger of a million entries holds each of those once per run of entries, not once per entry.
    class RepeatedText
    {
    public:
        const QString &take(JsonCursor &json, const Span &span)
        {
            const auto length = size_t(span.end - span.begin);
            if (!m_span.begin || length != size_t(m_span.end - m_span.begin)
                || std::memcmp(span.begin, m_span.begin, length) != 0) {
                m_text = json.text(span);
                m_span = span;
            }
            return m_text;
        }

    private:
        Span m_span; // the last text read, as it stands in the file
        QString m_text;
    };
    RepeatedText m_cardName;
    RepeatedText m_fileSystem;
};

} // namespace

namespace {

Salvage readAll(const QByteArray &json)
{
    // White space as QByteArray::trimmed sees it.
    if (std::all_of(json.begin(), json.end(), [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }))
        return {{}, QStringLiteral("the file is empty")};
    return Reader(json).read();
}

} // namespace

Salvage salvage(const QByteArray &json)
{
    Salvage read = readAll(json);
    // A zero byte is never written (a string holds it escaped), though a string that holds one is read as before: it
    // is what a sector that could not be written or read leaves, and a run of them inside a string can leave the file
    // whole to the reader with an entry's text holed. Only what ends before it is whole.
    const auto *zero = static_cast<const char *>(std::memchr(json.constData(), 0, size_t(json.size())));
    if (!zero)
        return read;
    const qsizetype offset = zero - json.constData();
    read.whole = Reader(QByteArray::fromRawData(json.constData(), offset)).read().whole;
    if (read.damage.isEmpty())
        read.damage = QStringLiteral("a zero byte at offset ") + QString::number(offset);
    return read;
}

Expected<QList<LedgerEntry>> decode(const QByteArray &json)
{
    Salvage read = readAll(json);
    if (!read.damage.isEmpty())
        return Failure{std::move(read.damage)};
    return Expected{std::move(read.whole)};
}

} // namespace LedgerReader
