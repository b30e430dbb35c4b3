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

// A failure this far before the end of the bytes held is the file's own: no value the ledger holds reaches that far
// past the point where reading it failed, so more bytes would not read differently.
constexpr qsizetype settledDistance = 64 * 1024;

// The bytes of the file that are being read, a piece at a time: those from the start of the value being read on.
class Window
{
public:
    Window(const Source &source, qsizetype piece, bool zeroIsDamage)
        : m_source(source), m_bytes(std::max<qsizetype>(piece, 8), Qt::Uninitialized), m_watchZero(zeroIsDamage)
    {
    }

    // The bytes held, from where the cursor points on.
    JsonCursor cursor(qint64 from) const
    {
        return JsonCursor(m_bytes.constData() + (from - m_base), m_filled - (from - m_base), from);
    }
    qint64 end() const { return m_base + m_filled; }
    // Whether the bytes held from `from` on are all white space as QByteArray::trimmed sees it.
    bool onlySpace(qint64 from) const
    {
        return std::all_of(m_bytes.constData() + (from - m_base), m_bytes.constData() + m_filled,
                           [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); });
    }
    bool ended() const { return m_ended; }
    // Where the first zero byte is, once it was read.
    std::optional<qint64> zeroAt() const { return m_zeroAt; }

    // Lets go of the bytes before `from`, and reads on; false when no more came. A value that fills most of the
    // window gets a larger one, so that it is read whole however long it is.
    bool more(qint64 from)
    {
        if (m_ended)
            return false;
        const qsizetype drop = qsizetype(from - m_base);
        std::memmove(m_bytes.data(), m_bytes.constData() + drop, size_t(m_filled - drop));
        m_base = from;
        m_filled -= drop;
        if (m_filled > m_bytes.size() / 2)
            m_bytes.resize(m_bytes.size() * 2);
        const qsizetype before = m_filled;
        while (m_filled < m_bytes.size()) {
            const qsizetype n = m_source(m_bytes.data() + m_filled, m_bytes.size() - m_filled);
            if (n <= 0) {
                m_ended = true;
                break;
            }
            if (m_watchZero && !m_zeroAt) {
                if (const void *zero = std::memchr(m_bytes.constData() + m_filled, 0, size_t(n)))
                    m_zeroAt = m_base + (static_cast<const char *>(zero) - m_bytes.constData());
            }
            m_filled += n;
        }
        return m_filled > before;
    }

private:
    const Source &m_source;
    QByteArray m_bytes;
    qsizetype m_filled = 0;
    qint64 m_base = 0; // where in the file the first byte held stands
    bool m_ended = false;
    const bool m_watchZero;
    std::optional<qint64> m_zeroAt;
};

// One pass over the file: checks the syntax of everything, builds entries as it goes and stops building at the
// first entry that is not a copy, while still reading on, because a syntax error further on is the better reason.
// Each value of the list is read from its start again when it runs past the bytes held and more come.
class Reader
{
public:
    Reader(const Source &source, const Keep &keep, bool zeroIsDamage, qsizetype piece)
        : m_window(source, piece, zeroIsDamage), m_keep(keep), m_json(m_window.cursor(0))
    {
    }

    QString read()
    {
        m_window.more(0);
        if (empty())
            return QStringLiteral("the file is empty");
        m_json = m_window.cursor(0);
        bool list = false;
        bool parsed = attempt([&] {
            m_json.skipByteOrderMark();
            m_json.skipSpace();
            list = m_json.next('[');
            if (list || m_json.next('{'))
                return true;
            return m_json.syntaxError("illegal value");
        });
        if (parsed && list) {
            m_json.step();
            parsed = readEntries();
        } else if (parsed) {
            parsed = attempt([&] {
                m_invalid = QStringLiteral("the file does not hold a list of copies");
                return m_json.skipValue(0);
            });
        }
        if (parsed) {
            parsed = attempt([&] {
                m_json.skipSpace();
                if (m_json.atEnd())
                    return m_window.ended();
                return m_json.syntaxError("garbage at the end of the document");
            });
        }
        if (!parsed) {
            return QLatin1String(m_json.reason() ? m_json.reason() : "unexpected end of the file")
                + QStringLiteral(" at offset ") + QString::number(m_json.offset());
        }
        if (!m_invalid.isEmpty())
            return m_invalid;
        if (const std::optional<qint64> zero = m_window.zeroAt())
            return QStringLiteral("a zero byte at offset ") + QString::number(*zero);
        return QString();
    }

private:
    enum class Found : unsigned char { absent, wrongType, present };

    // White space as QByteArray::trimmed sees it, all through: read on until something else comes.
    bool empty()
    {
        for (qint64 from = 0;;) {
            if (!m_window.onlySpace(from))
                return false;
            from = m_window.end();
            if (!m_window.more(0))
                return true;
        }
    }

    // Runs `step` from where the cursor stands; when it fails close to the end of the bytes held while more may
    // come, reads on and runs it again from the same place, with what it changed undone.
    template<typename Step>
    bool attempt(Step step)
    {
        const qint64 from = m_json.offset();
        const QString invalid = m_invalid;
        for (;;) {
            if (step())
                return true;
            if (m_window.ended() || m_window.end() - m_json.offset() >= settledDistance)
                return false;
            m_invalid = invalid;
            m_window.more(from);
            m_json = m_window.cursor(from);
        }
    }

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
        for (qsizetype number = 1;; ++number) {
            bool last = false;
            std::optional<LedgerEntry> whole;
            const bool read = attempt([&] {
                last = false;
                whole.reset();
                m_json.skipSpace();
                if (number == 1 && m_json.next(']')) {
                    m_json.step();
                    return last = true;
                }
                const bool object = m_json.next('{');
                if (object && m_invalid.isEmpty()) {
                    if (!readEntry(number, whole))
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
                    return last = true;
                }
                if (m_json.atEnd())
                    return m_json.syntaxError("unterminated array");
                if (!m_json.next(','))
                    return m_json.syntaxError("missing comma");
                m_json.step();
                return true;
            });
            // An entry counts once its closing brace is read, whatever follows it.
            if (whole)
                m_keep(std::move(*whole));
            if (!read || last)
                return read;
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

    // An entry whole to its closing brace, given to `whole` when it is a copy that stands before any zero byte.
    bool readEntry(qsizetype number, std::optional<LedgerEntry> &whole)
    {
        m_json.step();
        LedgerEntry entry;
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
        // An entry whose bytes reach a zero byte is not whole, though it reads as an entry: the zero may have
        // taken the place of anything in it.
        const std::optional<qint64> zero = m_window.zeroAt();
        if (!m_invalid.isEmpty() || m_cut || (zero && *zero < m_json.offset())) {
            m_cut = true;
            return true;
        }
        entry.size = *size;
        entry.offloadedAt = std::move(*date);
        whole = std::move(entry);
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

    Window m_window;
    const Keep &m_keep;
    JsonCursor m_json;
    QString m_invalid; // the first reason the file is no ledger, though its syntax is sound so far
    bool m_cut = false; // an entry after a zero byte was read: none after it is whole
    // Entries of one offload follow each other: they share one copy of their card's name and of their drive's
    // identity, so a ledger of a million entries holds each of those once per run of entries, not once per entry.
    class RepeatedText
    {
    public:
        const QString &take(JsonCursor &json, const Span &span)
        {
            const auto length = qsizetype(span.end - span.begin);
            if (m_bytes.isNull() || length != m_bytes.size() || std::memcmp(span.begin, m_bytes.constData(), size_t(length)) != 0) {
                m_text = json.text(span);
                m_bytes = QByteArray(reinterpret_cast<const char *>(span.begin), length);
            }
            return m_text;
        }

    private:
        QByteArray m_bytes; // the last text read, as it stands in the file
        QString m_text;
    };
    RepeatedText m_cardName;
    RepeatedText m_fileSystem;
};

} // namespace

QString read(const Source &source, const Keep &keep, bool zeroIsDamage, qsizetype piece)
{
    return Reader(source, keep, zeroIsDamage, piece).read();
}

namespace {

// The bytes of `json`, a piece at a time.
Source sourceOf(const QByteArray &json)
{
    return [&json, at = qsizetype(0)](char *into, qsizetype size) mutable {
        const qsizetype n = std::min(size, json.size() - at);
        std::memcpy(into, json.constData() + at, size_t(n));
        at += n;
        return n;
    };
}

} // namespace

Salvage salvage(const QByteArray &json)
{
    Salvage read;
    read.damage = LedgerReader::read(sourceOf(json), [&read](LedgerEntry &&entry) { read.whole.append(std::move(entry)); });
    return read;
}

Expected<QList<LedgerEntry>> decode(const QByteArray &json)
{
    QList<LedgerEntry> entries;
    QString damage = read(sourceOf(json), [&entries](LedgerEntry &&entry) { entries.append(std::move(entry)); }, false);
    if (!damage.isEmpty())
        return Failure{std::move(damage)};
    return Expected{std::move(entries)};
}

} // namespace LedgerReader
