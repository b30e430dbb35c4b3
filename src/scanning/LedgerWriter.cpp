/*
 * Turns a list of ledger entries into the bytes of one JSON array, built in memory and returned
 * whole. The encoder walks the entries in order and passes fixed text, strings, numbers and dates
 * to helpers that all append to one shared growing buffer. Room must be reserved before bytes are
 * put: the literal and number helpers do so themselves, while the string helper reserves its worst
 * case once and then puts without checks. Taking the result ends the buffer's use.
 */
#include "scanning/LedgerWriter.h"

#include "scanning/LedgerDate.h"

#include <algorithm>
#include <cstring>

namespace LedgerWriter {

namespace {

// Appends to a buffer through a raw cursor: the ledger is encoded whole at every save, and QByteArray's per-character
// append would dominate the time.
class Writer
{
public:
    // Resized rather than merely reserved, so every byte up to the buffer's size may be written
    // through the cursor; m_size alone says how many are in use.
    explicit Writer(qsizetype expected) { m_buffer.resize(std::max<qsizetype>(expected, 64)); }

    // Makes room for `count` more bytes.
    void reserve(qsizetype count)
    {
        // Doubling keeps repeated growth cheap, and the exact need wins when it is larger: with 60
        // of 64 bytes used, 10 more give 128, but 200 more give 260.
        if (m_size + count > m_buffer.size())
            m_buffer.resize(std::max(m_buffer.size() * 2, m_size + count));
        // Fetched again each time because a resize may move the bytes; until the first call the
        // pointer is null.
        m_data = m_buffer.data();
    }
    // Neither put() checks for room: a reserve() must already cover the bytes, or they land
    // outside the buffer.
    void put(char c) { m_data[m_size++] = c; }
    void put(const char *text, qsizetype length)
    {
        std::memcpy(m_data + m_size, text, size_t(length));
        m_size += length;
    }
    template<qsizetype N>
    void literal(const char (&text)[N])
    {
        // N counts the terminating zero, which must not reach the file.
        reserve(N - 1);
        put(text, N - 1);
    }
    // Pads with zeros to at least `width` digits and never cuts: 7 at width 2 gives "07", 12345 at
    // width 4 stays whole. A minus sign comes on top of the width.
    void digits(qint64 value, int width)
    {
        char buffer[24];
        int n = 0;
        const bool negative = value < 0;
        // Negated as unsigned, since the lowest qint64 has no positive counterpart and negating it
        // signed would overflow.
        quint64 magnitude = negative ? quint64(0) - quint64(value) : quint64(value);
        // Digits come out lowest first and are put in reverse below; the loop runs once even for
        // 0, which gives "0".
        do {
            buffer[n++] = char('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude > 0);
        reserve(n + width + 1);
        if (negative)
            put('-');
        for (int i = n; i < width; ++i)
            put('0');
        while (n > 0)
            put(buffer[--n]);
    }
    QByteArray take()
    {
        // Drops the unused tail, which would otherwise follow the closing bracket.
        m_buffer.truncate(m_size);
        return std::move(m_buffer);
    }

private:
    QByteArray m_buffer;
    char *m_data = nullptr;
    qsizetype m_size = 0;
};

void appendDate(Writer &out, const QDateTime &when)
{
    const LedgerDate::Fields date = LedgerDate::fields(when);
    out.digits(date.year, 4);
    out.literal("-");
    out.digits(date.month, 2);
    out.literal("-");
    out.digits(date.day, 2);
    out.literal("T");
    out.digits(date.hour, 2);
    out.literal(":");
    out.digits(date.minute, 2);
    out.literal(":");
    out.digits(date.second, 2);
    out.literal("Z");
}

// A JSON string in UTF-8 with "/" escaped, as the file has always been written.
void appendString(Writer &out, const QString &text)
{
    static const char hex[] = "0123456789abcdef";
    const char16_t *units = reinterpret_cast<const char16_t *>(text.utf16());
    const qsizetype size = text.size();
    out.reserve(size * 6 + 2); // the longest form of one unit is "\u001f"; a surrogate pair gives 4 bytes for 2
    out.put('"');
    for (qsizetype i = 0; i < size; ++i) {
        char32_t c = units[i];
        if (c < 0x80) {
            if (c >= 0x20 && c != u'"' && c != u'\\' && c != u'/') {
                out.put(char(c));
                continue;
            }
            out.put('\\');
            switch (c) {
            case u'"':
            case u'\\':
            case u'/':
                out.put(char(c));
                break;
            case u'\b':
                out.put('b');
                break;
            case u'\f':
                out.put('f');
                break;
            case u'\n':
                out.put('n');
                break;
            case u'\r':
                out.put('r');
                break;
            case u'\t':
                out.put('t');
                break;
            default:
                out.put("u00", 3);
                out.put(hex[c >> 4]);
                out.put(hex[c & 0xF]);
            }
            continue;
        }
        // A pair is read as one character and `i` skips its second half: D83D DE00 becomes
        // U+1F600, written as F0 9F 98 80. The bounds test keeps a high surrogate at the very end
        // from reading past the text.
        if (QChar::isHighSurrogate(c) && i + 1 < size && QChar::isLowSurrogate(units[i + 1]))
            c = QChar::surrogateToUcs4(char16_t(c), units[++i]);
        else if (QChar::isSurrogate(c))
            c = 0xFFFD; // a lone surrogate has no UTF-8 form
        if (c < 0x800) {
            out.put(char(0xC0 | (c >> 6)));
        } else if (c < 0x10000) {
            out.put(char(0xE0 | (c >> 12)));
            out.put(char(0x80 | ((c >> 6) & 0x3F)));
        } else {
            out.put(char(0xF0 | (c >> 18)));
            out.put(char(0x80 | ((c >> 12) & 0x3F)));
            out.put(char(0x80 | ((c >> 6) & 0x3F)));
        }
        out.put(char(0x80 | (c & 0x3F)));
    }
    out.put('"');
}

} // namespace

QByteArray encode(const QList<LedgerEntry> &entries)
{
    // 400 bytes an entry is only a first guess, as the buffer grows when needed; the 2 are the
    // brackets, all that an empty list gives.
    Writer out(entries.size() * 400 + 2);
    out.literal("[");
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const LedgerEntry &entry = entries.at(i);
        if (i > 0)
            out.literal(",");
        // Keys in sorted order.
        out.literal("{\"cardName\":");
        appendString(out, entry.cardName);
        if (!entry.copyFileSystem.isEmpty()) {
            out.literal(",\"copyFileSystem\":");
            appendString(out, entry.copyFileSystem);
        }
        if (entry.copyFoundWanting)
            out.literal(",\"copyFoundWanting\":true");
        // A reason is written only beside the mark itself; a value matching none of these three
        // adds no key.
        if (entry.copyFoundWanting && entry.wantingBecause == LedgerEntry::Wanting::different)
            out.literal(",\"copyFoundWantingBecause\":\"different\"");
        else if (entry.copyFoundWanting && entry.wantingBecause == LedgerEntry::Wanting::unreadable)
            out.literal(",\"copyFoundWantingBecause\":\"unreadable\"");
        else if (entry.copyFoundWanting && entry.wantingBecause == LedgerEntry::Wanting::onCard)
            out.literal(",\"copyFoundWantingBecause\":\"onCard\"");
        if (entry.copyModifiedMsecs) {
            out.literal(",\"copyModifiedMsecs\":");
            out.digits(*entry.copyModifiedMsecs, 1);
        }
        // Hangs on the file system, not on the path, so the two keys appear together or not at
        // all, even when the path is empty.
        if (!entry.copyFileSystem.isEmpty()) {
            out.literal(",\"copyPathInFileSystem\":");
            appendString(out, entry.copyPathInFileSystem);
        }
        if (entry.copyPlaceTakenLater)
            out.literal(",\"copyPlaceTakenLater\":true");
        out.literal(",\"destinationPath\":");
        appendString(out, entry.destinationPath);
        out.literal(",\"offloadedAt\":\"");
        appendDate(out, entry.offloadedAt);
        out.literal("\",\"sha256\":");
        appendString(out, entry.sha256);
        out.literal(",\"size\":");
        out.digits(entry.size, 1);
        out.literal(",\"sourceKey\":");
        appendString(out, entry.sourceKey);
        out.literal(",\"sourceRelativePath\":");
        appendString(out, entry.sourceRelativePath);
        out.literal("}");
    }
    out.literal("]");
    return out.take();
}

} // namespace LedgerWriter
