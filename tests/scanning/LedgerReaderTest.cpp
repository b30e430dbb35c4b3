#include "scanning/LedgerReader.h"

#include "scanning/LedgerDate.h"
#include "scanning/LedgerWriter.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>
#include <random>

// The ledger reader must accept and reject exactly what reading through QJsonDocument did, so that no ledger that
// loaded before is set aside now, and must read the same entries from it.
namespace {

struct Verdict
{
    std::optional<QList<LedgerEntry>> entries;
    QString error;
    bool syntaxError = false; // the JSON itself was refused
};

// How the ledger was read before: through QJsonDocument, checking each object's seven keys.
Verdict throughQJsonDocument(const QByteArray &json)
{
    Verdict verdict;
    const auto fail = [&verdict](const QString &reason) {
        verdict.error = reason;
        return verdict;
    };
    const auto quoted = [](QLatin1String key) -> QString { return u'“' + QString(key) + u'”'; };
    if (json.trimmed().isEmpty())
        return fail(QStringLiteral("the file is empty"));
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        verdict.syntaxError = true;
        return fail(parseError.errorString());
    }
    if (!document.isArray())
        return fail(QStringLiteral("the file does not hold a list of copies"));
    const QJsonArray array = document.array();
    QList<LedgerEntry> entries;
    for (qsizetype i = 0; i < array.size(); ++i) {
        const QString where = QStringLiteral("entry ") + QString::number(i + 1);
        if (!array.at(i).isObject())
            return fail(where + QStringLiteral(" is not an object"));
        const QJsonObject object = array.at(i).toObject();
        LedgerEntry entry;
        const struct
        {
            QLatin1String key;
            QString *field;
        } strings[] = {
            {QLatin1String("sourceKey"), &entry.sourceKey},
            {QLatin1String("cardName"), &entry.cardName},
            {QLatin1String("sourceRelativePath"), &entry.sourceRelativePath},
            {QLatin1String("destinationPath"), &entry.destinationPath},
            {QLatin1String("sha256"), &entry.sha256},
        };
        for (const auto &string : strings) {
            const QJsonValue field = object.value(string.key);
            if (field.isUndefined())
                return fail(where + QStringLiteral(" has no ") + quoted(string.key));
            if (!field.isString())
                return fail(where + QStringLiteral(" has a ") + quoted(string.key) + QStringLiteral(" that is not text"));
            *string.field = field.toString();
        }
        const QLatin1String sizeKey("size");
        const QJsonValue size = object.value(sizeKey);
        if (size.isUndefined())
            return fail(where + QStringLiteral(" has no ") + quoted(sizeKey));
        if (!size.isDouble() || size.toInteger(0) != size.toInteger(1))
            return fail(where + QStringLiteral(" has a ") + quoted(sizeKey) + QStringLiteral(" that is not a whole number"));
        entry.size = size.toInteger();
        const QLatin1String dateKey("offloadedAt");
        const QJsonValue date = object.value(dateKey);
        if (date.isUndefined())
            return fail(where + QStringLiteral(" has no ") + quoted(dateKey));
        const std::optional<QDateTime> when = date.isString() ? LedgerDate::parse(date.toString()) : std::nullopt;
        if (!when)
            return fail(where + QStringLiteral(" has a ") + quoted(dateKey) + QStringLiteral(" that is not a date"));
        entry.offloadedAt = *when;
        entries.append(entry);
    }
    verdict.entries = entries;
    return verdict;
}

// Decodes from a buffer of exactly the file's size, so that a sanitizer sees any read past its end. The reason of a
// rejection goes to `error`, when given.
std::optional<QList<LedgerEntry>> decodeExactly(const QByteArray &json, QString *error)
{
    const std::unique_ptr<char[]> copy(new char[size_t(std::max<qsizetype>(json.size(), 1))]);
    std::copy(json.cbegin(), json.cend(), copy.get());
    Expected<QList<LedgerEntry>> decoded = LedgerReader::decode(QByteArray::fromRawData(copy.get(), json.size()));
    if (!decoded) {
        if (error)
            *error = decoded.error();
        return std::nullopt;
    }
    return std::move(decoded).value();
}

// The bytes handed to the reader a few at a time, as pieces of a file come from a disk, fewer than it asks for.
Expected<QList<LedgerEntry>> decodeInPieces(const QByteArray &json, qsizetype piece)
{
    QList<LedgerEntry> entries;
    qsizetype at = 0;
    QString damage = LedgerReader::read(
        [&](char *into, qsizetype size) {
            const qsizetype n = std::min({size, piece, json.size() - at});
            std::copy_n(json.constData() + at, n, into);
            at += n;
            return n;
        },
        [&entries](LedgerEntry &&entry) { entries.append(std::move(entry)); }, false, piece);
    if (!damage.isEmpty())
        return Failure{std::move(damage)};
    return Expected{std::move(entries)};
}

// Read a piece at a time, whatever the pieces, a file gives what it gives read whole: the same entries, the same
// reason with the same offset.
void expectTheSameInPieces(const QByteArray &json, const Expected<QList<LedgerEntry>> &whole)
{
    for (const qsizetype piece : {1, 7, 100}) {
        const Expected<QList<LedgerEntry>> pieces = decodeInPieces(json, piece);
        ASSERT_EQ(pieces.ok(), whole.ok()) << "in pieces of " << piece;
        if (whole)
            EXPECT_EQ(*pieces, *whole) << "in pieces of " << piece;
        else
            EXPECT_EQ(pieces.error(), whole.error()) << "in pieces of " << piece;
    }
}

// Compares with the old reading: same verdict, same entries; the same reason where the JSON was sound, and a
// reason with the byte offset where it was not. Read in pieces too, unless `inPieces` is off (a table of thousands of
// near-copies, whose pieces say nothing more).
void expectAsBefore(const QByteArray &json, const std::string &what, bool inPieces = true)
{
    SCOPED_TRACE(what + " | " + json.left(300).toPercentEncoding(" \"{}[],:").toStdString());
    if (inPieces)
        expectTheSameInPieces(json, LedgerReader::decode(json));
    const Verdict before = throughQJsonDocument(json);
    QString error;
    const std::optional<QList<LedgerEntry>> now = decodeExactly(json, &error);
    ASSERT_EQ(now.has_value(), before.entries.has_value()) << "before: " << before.error.toStdString()
                                                            << "\nnow: " << error.toStdString();
    if (now) {
        EXPECT_EQ(*now, *before.entries);
        EXPECT_TRUE(error.isEmpty());
    } else if (before.syntaxError) {
        const qsizetype at = error.lastIndexOf(QStringLiteral(" at offset "));
        ASSERT_GT(at, 0) << error.toStdString();
        bool number = false;
        const qsizetype offset = error.mid(at + 11).toLongLong(&number);
        EXPECT_TRUE(number && offset >= 0 && offset <= json.size()) << error.toStdString();
    } else {
        EXPECT_EQ(error, before.error);
    }
}

const QByteArray dateValue = "\"2025-03-14T09:26:53Z\"";

// One entry whose members are given in order, each as `"key":value` text.
QByteArray object(const QList<QByteArray> &members)
{
    QByteArray text = "{";
    for (qsizetype i = 0; i < members.size(); ++i)
        text += (i ? "," : "") + members.at(i);
    return text + '}';
}

// A ledger of one entry with `key` given the raw JSON `value`, or without it if `value` is empty; `extra` members
// follow.
QByteArray ledgerWith(const QByteArray &key, const QByteArray &value, const QList<QByteArray> &extra = {})
{
    const QList<std::pair<QByteArray, QByteArray>> fields = {
        {"cardName", "\"C\""},  {"destinationPath", "\"/d/x.mp4\""}, {"offloadedAt", dateValue}, {"sha256", "\"ab\""},
        {"size", "5"},         {"sourceKey", "\"C|x.mp4|5|1\""},   {"sourceRelativePath", "\"x.mp4\""},
    };
    QList<QByteArray> members;
    for (const auto &[name, standard] : fields) {
        if (name != key)
            members.append('"' + name + "\":" + standard);
        else if (!value.isEmpty())
            members.append('"' + name + "\":" + value);
    }
    return '[' + object(members + extra) + ']';
}

const QByteArray valid = ledgerWith({}, {});

QByteArray golden()
{
    QFile file(QStringLiteral(QT_TESTCASE_SOURCEDIR "/golden/ledger.json"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(LedgerFileReader, StringsAsBefore)
{
    const QByteArray strings[] = {
        // every escape, in both cases of hexadecimal
        R"("\"\\\/\b\f\n\r\t")", R"("\u0041\u00e9\u00E9\uffff\uFFFF\u0000")", R"("a\u0000b")",
        // escapes Qt's parser took loosely: an unknown letter stands for itself, and so does a byte above 0x7F
        R"("\q\a\U0041")", "\"\\\x80\"", "\"\\\xC3\xA9\"", "\"\\\xC3\"",
        // broken escapes
        R"("\u12")", R"("\u12G4")", R"("\u")", R"("\)", R"("abc\")", R"("\u004")",
        // surrogates through escapes: pairs, lone halves, reversed, and a high half before a letter
        R"("\ud83d\ude00")", R"("\uD83D\uDE00")", R"("\ud800")", R"("x\udc00y")", R"("\ude00\ud83d")",
        R"("\ud800\u0041")", R"("\ud800")",
        // raw UTF-8: two, three and four bytes, the last code point and a noncharacter
        "\"\xC3\xA9\"", "\"\xE2\x82\xAC\"", "\"\xF0\x9F\x98\x80\"", "\"\xF4\x8F\xBF\xBF\"", "\"\xEF\xBF\xBF\"",
        // invalid UTF-8: overlong forms, surrogates, beyond U+10FFFF, stray and missing continuation bytes
        "\"\xC0\xAF\"", "\"\xC1\xBF\"", "\"\xE0\x80\xAF\"", "\"\xE0\x9F\xBF\"", "\"\xF0\x80\x80\xAF\"",
        "\"\xF0\x8F\xBF\xBF\"", "\"\xED\xA0\x80\"", "\"\xED\xBF\xBF\"", "\"\xF4\x90\x80\x80\"", "\"\xF5\x80\x80\x80\"",
        "\"\xFF\"", "\"\x80\"", "\"a\xBF\"", "\"\xE2\x82\"", "\"\xE2\"", "\"\xF0\x9F\x98\"", "\"\xC3\xC3\xA9\"",
        // raw control characters, which Qt's parser let through, and DEL
        "\"a\tb\"", "\"a\nb\"", "\"\x01\x1F\x7F\"", QByteArray("\"a\0b\"", 5),
        // a byte order mark at the start of a string is dropped unless the string has an escape; elsewhere it stays
        "\"\xEF\xBB\xBFx\"", "\"\xEF\xBB\xBF\xEF\xBB\xBFx\"", "\"x\xEF\xBB\xBF\"", "\"\xEF\xBB\xBF\\/x\"",
        R"("\ufeffx")",
        // unterminated
        "\"", "\"abc",
    };
    for (const QByteArray &string : strings) {
        for (const QByteArray key : {"cardName", "sourceRelativePath", "sha256"})
            expectAsBefore(ledgerWith(key, string), key.toStdString());
        expectAsBefore(ledgerWith({}, {}, {"\"other\":" + string}), "ignored value");
        expectAsBefore(ledgerWith({}, {}, {string + ":1"}), "ignored key");
    }
}

TEST(LedgerFileReader, KeysAsBefore)
{
    const QByteArray size = "\"size\":";
    const QList<QByteArray> members[] = {
        // a later duplicate wins, whatever the earlier one held
        {size + "7"}, {size + "\"x\""}, {size + "1.5"}, {"\"sha256\":null"}, {"\"sha256\":\"cd\"", "\"sha256\":null"},
        {"\"offloadedAt\":\"no date\""}, {"\"offloadedAt\":1", "\"offloadedAt\":" + dateValue},
        // escaped key names are the same keys; others only look alike
        {R"("\u0073ize":8)"}, {R"("s\ize":8)"}, {R"("\u0073ize":"8")"}, {R"("size\u0000":"8")"}, {"\"size \":\"8\""},
        {"\"Size\":\"8\""}, {"\"\xEF\xBB\xBFsize\":\"8\""}, {R"("\ufeffsize":"8")"}, {R"("sha256\/":1)"},
        {R"("\u0073\u0068\u0061\u0032\u0035\u0036":"ef")"}, {R"("sourceRelativePat\u0068":"y")"}, {R"("":1)"},
    };
    for (const QList<QByteArray> &extra : members)
        expectAsBefore(ledgerWith({}, {}, extra), extra.join(',').toStdString());

    for (const QByteArray key :
         {"sourceKey", "cardName", "sourceRelativePath", "destinationPath", "sha256", "size", "offloadedAt"}) {
        expectAsBefore(ledgerWith(key, {}), "missing " + key.toStdString());
        for (const QByteArray value : {"null", "true", "[]", "{}", "\"\"", "0", "[\"x\"]"})
            expectAsBefore(ledgerWith(key, value), key.toStdString() + " " + value.toStdString());
    }
    // Several faults: the first check in the old order names the entry.
    expectAsBefore("[" + object({size + "\"x\""}) + "]", "all missing, size wrong");
    expectAsBefore("[{}]", "empty object");
    expectAsBefore("[" + valid.mid(1, valid.size() - 2) + ",{\"sha256\":1}," + "{}]", "second entry");
    expectAsBefore(ledgerWith("size", "\"x\"", {"\"sha256\":1"}), "sha256 before size");
    expectAsBefore(ledgerWith("cardName", "1", {"\"sourceKey\":2"}), "sourceKey first");
    // Dates, through escapes and with a byte order mark
    expectAsBefore(ledgerWith("offloadedAt", R"("2025\u002d03-14T09:26:53Z")"), "escaped date");
    expectAsBefore(ledgerWith("offloadedAt", "\"\xEF\xBB\xBF" "2025-03-14T09:26:53Z\""), "date after BOM");
    expectAsBefore(ledgerWith("offloadedAt", R"("\ufeff2025-03-14T09:26:53Z")"), "date after escaped BOM");
    expectAsBefore(ledgerWith("offloadedAt", R"("2025-03-14T10:26:53+01:00")"), "zone");
    expectAsBefore(ledgerWith("offloadedAt", "\"\xEF\xBC\x92" "025-03-14T09:26:53Z\""), "full-width digit");
}

TEST(LedgerFileReader, NumbersAsBefore)
{
    const char *numbers[] = {
        "0", "-0", "7", "1.0", "1e3", "1E+3", "1e-0", "1.e5", "5.", "0.", "-0.0", "9223372036854775807",
        "9223372036854775808", "-9223372036854775808", "-9223372036854775809", "9223372036854775807.0",
        "9223372036854775806.0", "9007199254740993", "9007199254740993.0", "1.00000000000000000001",
        "123456789012345678901234567890e-10", "1e18", "9.2e18", "1e19", "-1e19", "1.5", ".5", "-.5", "1e-310",
        "3e-324", "2e-324", "1e-400", "0e-400", "1e400", "0.0000e-999", "01", "00", "-01", "-", ".", "-.", "1e",
        "1e+", "1e-", ".e5", "e5", "E5", "+1", "0x10", "Infinity", "-Infinity", "NaN", "1_000", "1 2", "--1", "1.2.3",
        "1e5e5", "1ee5",
    };
    for (const char *number : numbers) {
        expectAsBefore(ledgerWith("size", number), std::string("size ") + number);
        expectAsBefore(ledgerWith({}, {}, {QByteArray("\"other\":") + number}), std::string("ignored ") + number);
    }
    expectAsBefore(ledgerWith("size", QByteArray(400, '9')), "400 digits");
    expectAsBefore(ledgerWith("size", QByteArray(300, '9')), "300 digits");
    expectAsBefore(ledgerWith("size", "0." + QByteArray(400, '0') + '1'), "tiny");
}

// Every short string a number could start with, as Qt's parser delimited numbers.
TEST(LedgerFileReader, EveryShortNumberAsBefore)
{
    const QByteArray alphabet = "-0.1eE+";
    QList<QByteArray> texts = {{}};
    for (int length = 1; length <= 5; ++length) {
        QList<QByteArray> longer;
        for (const QByteArray &text : texts)
            for (char c : alphabet)
                longer.append(text + c);
        texts = longer;
        for (const QByteArray &text : texts) {
            // Read in pieces too while they are few: a piece may end anywhere in a number.
            expectAsBefore(ledgerWith("size", text), "size " + text.toStdString(), length <= 3);
            expectAsBefore(ledgerWith({}, {}, {"\"other\":[" + text + "]"}), "ignored " + text.toStdString(),
                           length <= 3);
        }
    }
}

TEST(LedgerFileReader, StructureAsBefore)
{
    const QByteArray entry = valid.mid(1, valid.size() - 2);
    const QByteArray nested = "\"x\":[1,{\"y\":[true,false,null,\"s\",-2.5e3,{\"z\":{}}]},[],[[]],{}]";
    const auto deep = [](int levels) -> QByteArray {
        return "\"deep\":" + QByteArray(levels, '[') + QByteArray(levels, ']');
    };
    const auto deepObjects = [](int levels) -> QByteArray {
        QByteArray text;
        for (int i = 0; i < levels; ++i)
            text += "{\"a\":";
        return "\"deep\":" + text + '1' + QByteArray(levels, '}');
    };
    // Spaces, tabs, line feeds and carriage returns wherever JSON allows them.
    QByteArray spaced;
    for (char c : valid) {
        if (QByteArray("[]{},:").contains(c))
            spaced += QByteArray(" \t\n\r") + c + "\r\n\t ";
        else
            spaced += c;
    }
    const auto fromCard = [](const QByteArray &name) -> QByteArray {
        const QByteArray one = ledgerWith("cardName", name);
        return one.mid(1, one.size() - 2);
    };
    const QByteArray documents[] = {
        // entries of one card and of others, in turn
        "[" + fromCard("\"A\"") + "," + fromCard("\"A\"") + "," + fromCard("\"B\\/\"") + "," +
            fromCard("\"B\\/\"") + "," + fromCard("\"\"") + "," + fromCard("\"\"") + "," + fromCard("\"A\"") + "]",
        "[]", " [ ] ", "\t\n\r[\r\n\t]\r\n", "[" + entry + "," + entry + "]", spaced,
        "[" + entry + "]\n", "[" + entry + "] x", "[" + entry + "][]", "[" + entry + "]]", "[" + entry + "],",
        "[" + entry + ",]", "[," + entry + "]", "[" + entry + "," + "]", "[" + entry + " " + entry + "]",
        "[" + entry + ",," + entry + "]", "[" + entry, "[" + entry + ",", "[", "]", "{}", "{\"a\":1}",
        "{\"a\":[1,}", "{\"a\" 1}", "\"text\"", "1", "null", "true", "[[]]", "[1]", "[null]", "[\"x\"]",
        "[" + entry + ",1]", "[" + entry + ",[" + entry + "]]", "[" + entry + ",null,{]",
        // blank, empty and stray bytes
        "", " ", "\n\t\r ", "\v", "\f", " \v\f\n", "[\v]", "[\f]", "[\xC2\xA0]", QByteArray("\0", 1),
        QByteArray("[]\0", 3), QByteArray("[\0]", 3), QByteArray("\0[]", 3),
        // a byte order mark
        "\xEF\xBB\xBF[]", "\xEF\xBB\xBF", "\xEF\xBB\xBF ", "\xEF\xBB\xBF\xEF\xBB\xBF[]", " \xEF\xBB\xBF[]",
        "\xEF\xBB[]", "\xEF\xBB\xBF" + valid,
        // objects and arrays inside ignored values
        ledgerWith({}, {}, {nested}), ledgerWith({}, {}, {"\"x\":[1,]"}), ledgerWith({}, {}, {"\"x\":{\"a\":1,}"}),
        ledgerWith({}, {}, {"\"x\":{\"a\" 1}"}), ledgerWith({}, {}, {"\"x\":{1:1}"}),
        ledgerWith({}, {}, {"\"x\":[1 2]"}),
        ledgerWith({}, {}, {"\"x\":[}"}), ledgerWith({}, {}, {"\"x\":{]"}), ledgerWith({}, {}, {"\"x\":{\"a\"}"}),
        ledgerWith({}, {}, {"\"x\":"}), ledgerWith({}, {}, {"\"x\""}), ledgerWith({}, {}, {"\"x\":,"}),
        ledgerWith({}, {}, {"\"x\":nul"}), ledgerWith({}, {}, {"\"x\":True"}), ledgerWith({}, {}, {"\"x\":nulls"}),
        ledgerWith({}, {}, {"\"x\":fals"}), ledgerWith({}, {}, {"\"x\":undefined"}), ledgerWith({}, {}, {"1:2"}),
        ledgerWith({}, {}, {"\"x\":'a'"}), ledgerWith({}, {}, {"\"x\":[1,[2,[3,[4]]]]"}),
        // nesting: 1024 levels is the most Qt's parser allowed; the entry is the second
        ledgerWith({}, {}, {deep(1022)}), ledgerWith({}, {}, {deep(1023)}), ledgerWith({}, {}, {deep(5000)}),
        ledgerWith({}, {}, {deepObjects(1022)}), ledgerWith({}, {}, {deepObjects(1023)}),
        QByteArray(1024, '[') + QByteArray(1024, ']'), QByteArray(1025, '[') + QByteArray(1025, ']'),
        "[" + QByteArray(1023, '[') + QByteArray(1023, ']') + "," + entry + "]",
    };
    for (const QByteArray &document : documents)
        expectAsBefore(document, "document");
}

TEST(LedgerFileReader, TheGoldenFileAndEveryPrefixOfIt)
{
    const QByteArray file = golden();
    ASSERT_FALSE(file.isEmpty());
    expectAsBefore(file, "golden");
    for (qsizetype length = 0; length < file.size(); ++length) {
        QString error;
        EXPECT_FALSE(decodeExactly(file.left(length), &error)) << length;
        EXPECT_FALSE(error.isEmpty()) << length;
    }
}

// What the writer can store of a string: it has no form for a lone surrogate, and a leading byte order mark in a
// string without escapes is dropped when read.
bool writable(const QList<LedgerEntry> &entries)
{
    for (const LedgerEntry &entry : entries) {
        for (const QString *text :
             {&entry.sourceKey, &entry.cardName, &entry.sourceRelativePath, &entry.destinationPath, &entry.sha256}) {
            if (text->startsWith(QChar(0xFEFF)))
                return false;
            for (qsizetype i = 0; i < text->size(); ++i) {
                if (text->at(i).isHighSurrogate() && i + 1 < text->size() && text->at(i + 1).isLowSurrogate())
                    ++i;
                else if (text->at(i).isSurrogate())
                    return false;
            }
        }
    }
    return true;
}

TEST(LedgerFileReader, MutatedFilesAsBeforeAndAcceptedOnesRoundTrip)
{
    const QByteArray file = golden();
    ASSERT_FALSE(file.isEmpty());
    // Bytes that matter to JSON, to strings and to UTF-8, besides random ones.
    static const char tellingBytes[] = "\"\\/{}[],:0123456789-+.eEuUtfnlx \t\r\n\x01\x7F\x80\xBF\xC3\xED\xEF\xF4\xFF";
    const QByteArray telling(tellingBytes, sizeof tellingBytes); // the closing NUL included
    std::mt19937 random(20250314);
    const auto below = [&random](qsizetype bound) {
        return qsizetype(std::uniform_int_distribution<qsizetype>(0, bound - 1)(random));
    };
    int accepted = 0;
    for (int round = 0; round < 4000; ++round) {
        QByteArray mutated = file;
        for (int edits = 1 + int(below(3)); edits > 0; --edits) {
            const qsizetype at = below(mutated.size() + 1);
            const char byte = below(2) ? telling.at(below(telling.size())) : char(below(256));
            switch (below(5)) {
            case 0:
            case 1:
                if (at < mutated.size())
                    mutated[at] = byte;
                break;
            case 2:
                mutated.insert(at, byte);
                break;
            case 3:
                mutated.remove(at, 1 + below(8));
                break;
            default:
                mutated.insert(at, mutated.mid(below(mutated.size()), below(40)));
            }
        }
        expectAsBefore(mutated, "round " + std::to_string(round));
        const std::optional<QList<LedgerEntry>> entries = decodeExactly(mutated, nullptr);
        if (!entries)
            continue;
        ++accepted;
        const Expected<QList<LedgerEntry>> again = LedgerReader::decode(LedgerWriter::encode(*entries));
        ASSERT_TRUE(again) << round;
        if (writable(*entries)) {
            EXPECT_EQ(*again, *entries) << round;
        }
    }
    // Enough mutations keep the file a ledger for the round trip to mean something.
    EXPECT_GT(accepted, 200);
}
