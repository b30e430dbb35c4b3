#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QVarLengthArray>

#include <optional>

// A cursor through JSON text that checks its syntax as it steps, accepting exactly what Qt's JSON parser accepted
// when it read the ledger, so that no ledger that loaded before stops loading: its laxer corners (raw control
// characters in strings, unknown escapes standing for themselves, lone surrogates from \u escapes, numbers such as
// ".5" or "5.") are kept on purpose. A step that finds the syntax broken stays where it failed, keeps the reason and
// returns false.
class JsonCursor
{
public:
    // A string as it stands between its quotes, already checked.
    struct Span
    {
        const uchar *begin = nullptr;
        const uchar *end = nullptr;
        bool escaped = false;
    };

    // Qt's parser refused more nested arrays and objects than this.
    static constexpr int nestingLimit = 1024;

    explicit JsonCursor(const QByteArray &json) : JsonCursor(json.constData(), json.size(), 0) {}
    // Over `size` bytes that stand at `base` in a longer text: offsets count from that text's start.
    JsonCursor(const char *data, qsizetype size, qint64 base)
        : m_begin(reinterpret_cast<const uchar *>(data)), m_at(m_begin), m_end(m_begin + size), m_base(base)
    {
    }

    qsizetype size() const { return m_end - m_begin; }
    qint64 offset() const { return m_base + (m_at - m_begin); }
    bool atEnd() const { return m_at == m_end; }
    // Whether the next byte is `c`.
    bool next(char c) const { return m_at < m_end && *m_at == uchar(c); }
    // Whether the text goes on with `word`.
    bool startsWith(const char *word) const;
    // Whether a number starts here, as Qt's parser told one.
    bool atNumber() const { return next('-') || next('.') || (m_at < m_end && *m_at >= '0' && *m_at <= '9'); }
    void step() { ++m_at; }
    void skipByteOrderMark();
    void skipSpace()
    {
        while (m_at < m_end && (*m_at == ' ' || *m_at == '\n' || *m_at == '\r' || *m_at == '\t'))
            ++m_at;
    }

    bool syntaxError(const char *reason)
    {
        m_reason = reason;
        return false;
    }
    const char *reason() const { return m_reason; }

    // From just after the opening quote to just after the closing one.
    bool scanString(Span *span);
    // A number as Qt's parser took it: its loose shape, then whatever a correctly rounded conversion to double
    // accepts in full without overflow or underflow to zero. `whole` receives the value if it is a whole number.
    bool scanNumber(std::optional<qint64> *whole);
    // A key and its colon, from the opening quote on.
    bool member(Span *name);
    // Checks one value of any kind and steps over it; `depth` is the nesting of the array or object holding it.
    bool skipValue(int depth);

    // A checked string's text.
    QString text(const Span &span);
    // The same, in a buffer the next read reuses.
    QStringView view(const Span &span);
    // The string's UTF-16 units as they stand, in a buffer the next read reuses.
    QStringView units(const Span &span) { return QStringView(m_buffer.data(), decode(span)); }

private:
    // Decodes a checked string into the reused buffer and gives its length in UTF-16 units.
    qsizetype decode(const Span &span);
    bool literal(const char *word);

    const uchar *m_begin;
    const uchar *m_at;
    const uchar *m_end;
    qint64 m_base = 0;
    const char *m_reason = nullptr;
    QVarLengthArray<char16_t, 512> m_buffer;
};
