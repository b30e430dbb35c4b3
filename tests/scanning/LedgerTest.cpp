#include "scanning/Ledger.h"
#include "scanning/LedgerEntries.h"
#include "scanning/LedgerReader.h"
#include "scanning/LedgerWriter.h"

#include "QtPrinters.h"
#include "platform/AtomicFile.h"
#include "support/TestTree.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSet>
#include <QSignalSpy>

#include <thread>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QDateTime at(qint64 msecs)
{
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
}

const QDateTime march14 = QDateTime(QDate(2025, 3, 14), QTime(9, 26, 53), Qt::UTC);

LedgerEntry entry(const QString &volume, const QString &relative, qint64 size = 10)
{
    return LedgerEntry{volume + u'|' + relative + u'|' + QString::number(size) + QStringLiteral("|90"),
                       volume,
                       relative,
                       QStringLiteral("/dst/") + relative,
                       size,
                       QString(64, u'a'),
                       march14};
}

// The two entries of the golden file.
QList<LedgerEntry> goldenEntries()
{
    const QString unusual = QString::fromUtf16(u"\u00dcn\u00efcode/clip\\1\t\u001f.mov");
    return {
        LedgerEntry{QStringLiteral("CARD_A|DCIM/100GOPRO/GX010001.MP4|700|90"), QStringLiteral("CARD_A"),
                    QStringLiteral("DCIM/100GOPRO/GX010001.MP4"),
                    QStringLiteral("/home/u/Footage/2025-03-14/MP4/GX010001.mp4"), 700,
                    QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"),
                    march14.addMSecs(900)},
        LedgerEntry{QStringLiteral("1234-ABCD|") + unusual + QStringLiteral("|9007199254740993|nodate"),
                    QString::fromUtf16(u"Caf\u00e9 \"B\""), unusual,
                    QString::fromUtf16(u"/dst/Caf\u00e9/clip \U0001F600.mov"), 9007199254740993LL,
                    QString(63, u'0') + u'1', at(-500)},
    };
}

QByteArray read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<absent>");
}

struct FakeClock
{
    QDateTime now = march14;
    Ledger::Clock clock()
    {
        return [this] { return now; };
    }
};

// Forty entries of two cards as offloads record them: some with their copy's place and time, and one whose path holds
// what closes an entry and the list, so that nothing but the reading itself finds where entries end.
QList<LedgerEntry> fortyEntries()
{
    QList<LedgerEntry> entries;
    for (int i = 1; i <= 40; ++i) {
        const QString name = i == 21 ? QStringLiteral("DCIM/C0021 }],{\"size\":1}.MP4")
                                     : QStringLiteral("DCIM/C%1.MP4").arg(i, 4, 10, QLatin1Char('0'));
        LedgerEntry recorded = entry(i <= 30 ? QStringLiteral("CARD") : QStringLiteral("OTHER"), name, 1000 + i);
        if (i % 3 == 0) {
            recorded.copyModifiedMsecs = 1741944413000 + i;
            recorded.copyFileSystem = QStringLiteral("uuid:1234-ABCD");
            recorded.copyPathInFileSystem = QStringLiteral("/Footage/") + name;
        }
        entries.append(recorded);
    }
    return entries;
}

// Where each entry of `entries` ends in their file, just past its closing brace, by how many entries end there
// (0: just past the list's opening bracket). The writer is compact, so the file of the first n entries is the whole
// file up to there, and its closing bracket.
QList<qsizetype> entryEnds(const QList<LedgerEntry> &entries)
{
    QList<qsizetype> ends;
    for (qsizetype n = 0; n <= entries.size(); ++n)
        ends.append(LedgerWriter::encode(entries.first(n)).size() - 1);
    return ends;
}

// How many entries stand whole before the byte at `offset`.
qsizetype wholeBefore(const QList<qsizetype> &ends, qsizetype offset)
{
    return std::count_if(ends.cbegin() + 1, ends.cend(), [offset](qsizetype end) { return end <= offset; });
}

} // namespace

TEST(LedgerFile, WritesTheGoldenFileByteForByteAndReadsItBack)
{
    TestTree folder;
    const QString path = folder.path(QStringLiteral("Orvel/ledger.json"));
    {
        Ledger ledger(path);
        for (const LedgerEntry &e : goldenEntries())
            ledger.add(e, false);
        EXPECT_TRUE(ledger.lastError().isEmpty()) << ledger.lastError().toStdString();
    }
    EXPECT_EQ(read(path), read(QStringLiteral(QT_TESTCASE_SOURCEDIR "/golden/ledger.json")));

    Ledger reread(path);
    QList<LedgerEntry> expected = goldenEntries();
    expected[0].offloadedAt = march14; // whole seconds, rounded down
    expected[1].offloadedAt = at(-1000);
    EXPECT_EQ(reread.entries(), expected);
    EXPECT_TRUE(reread.lastError().isEmpty());
}

TEST(LedgerFile, ReaderAcceptsPlainSlashesAndRejectsWhatIsNotALedger)
{
    const QByteArray valid = R"({"cardName":"C","destinationPath":"/d/x.mp4","offloadedAt":"2025-03-14T09:26:53Z",)"
                             R"("sha256":"ab","size":5,"sourceKey":"C|x.mp4|5|1","sourceRelativePath":"x.mp4")";
    const auto one = [&valid](const QByteArray &extra) -> QByteArray { return '[' + valid + extra + "}]"; };

    const auto plain = LedgerReader::decode(one(R"(,"note":"extra keys are ignored")"));
    ASSERT_TRUE(plain);
    ASSERT_EQ(plain->size(), 1);
    EXPECT_EQ(plain->first().destinationPath, QStringLiteral("/d/x.mp4"));
    EXPECT_EQ(plain->first().offloadedAt, march14);
    const auto empty = LedgerReader::decode("[]");
    ASSERT_TRUE(empty);
    EXPECT_EQ(*empty, QList<LedgerEntry>{});

    auto swapped = [&valid](const char *from, const char *to) -> QByteArray {
        return '[' + QByteArray(valid).replace(from, to) + "}]";
    };
    const struct
    {
        QByteArray json;
        const char *why;
    } rejected[] = {
        {"", "empty"},
        {"  \n", "blank"},
        {"{}", "not an array"},
        {"[1]", "not an object"},
        {"[" + valid, "truncated"},
        {swapped(R"("sha256":"ab",)", ""), "no sha256"},
        {swapped(R"("sha256":"ab")", R"("sha256":null)"), "sha256 null"},
        {swapped(R"("size":5)", R"("size":"5")"), "size as text"},
        {swapped(R"("size":5)", R"("size":5.5)"), "fractional size"},
        {swapped(R"("size":5)", R"("size":1e30)"), "size beyond 64 bits"},
        {swapped("09:26:53Z", "09:26:53.5Z"), "fractional seconds"},
        {swapped("09:26:53Z", "09:26:53"), "no zone"},
        {swapped("2025-03-14T", "2025-02-30T"), "no such day"},
        {swapped("2025-03-14T", "2025-03-14 "), "no T"},
        {swapped("09:26:53Z", "24:00:00Z"), "hour 24"},
    };
    for (const auto &c : rejected) {
        const auto decoded = LedgerReader::decode(c.json);
        ASSERT_FALSE(decoded) << c.why;
        EXPECT_FALSE(decoded.error().isEmpty()) << c.why;
    }

    const auto offset = LedgerReader::decode(swapped("09:26:53Z", "10:26:53+01:00"));
    ASSERT_TRUE(offset);
    EXPECT_EQ(offset->first().offloadedAt, march14);
    const auto big = LedgerReader::decode(swapped(R"("size":5)", R"("size":9223372036854775807)"));
    ASSERT_TRUE(big);
    EXPECT_EQ(big->first().size, std::numeric_limits<qint64>::max());
}

// The copy's modification time is kept where it was taken; entries recorded before it was kept, and a value of
// another kind, read without it, and the file still loads.
TEST(LedgerFile, TheCopysTimeIsKeptWhenTakenAndReadAsNoneOtherwise)
{
    LedgerEntry timed = entry(QStringLiteral("CARD"), QStringLiteral("a.jpg"));
    timed.copyModifiedMsecs = 1700000001234;
    const LedgerEntry untimed = entry(QStringLiteral("CARD"), QStringLiteral("b.jpg"));
    const QByteArray encoded = LedgerWriter::encode({timed, untimed});
    EXPECT_TRUE(encoded.contains(R"({"cardName":"CARD","copyModifiedMsecs":1700000001234,"destinationPath")"))
        << encoded.toStdString();
    EXPECT_EQ(encoded.count("copyModifiedMsecs"), 1);
    const auto decoded = LedgerReader::decode(encoded);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, (QList<LedgerEntry>{timed, untimed}));

    for (const char *value : {R"("1700000001234")", "1.5", "null", "true", "[1]"}) {
        QByteArray json = encoded;
        json.replace("1700000001234", value);
        const auto read = LedgerReader::decode(json);
        ASSERT_TRUE(read) << value << ": " << read.error().toStdString();
        ASSERT_EQ(read->size(), 2) << value;
        EXPECT_EQ(read->first().copyModifiedMsecs, std::nullopt) << value;
        EXPECT_EQ(read->first().destinationPath, timed.destinationPath) << value;
    }
}

TEST(Ledger, MissingFileStaysAbsentUntilTheFirstAdd)
{
    TestTree folder;
    const QString path = folder.path(QStringLiteral("deep/Orvel/ledger.json"));
    Ledger ledger(path);
    EXPECT_TRUE(ledger.entries().isEmpty());
    EXPECT_TRUE(ledger.lastError().isEmpty());
    EXPECT_FALSE(QFile::exists(path));
    ledger.add(entry(QStringLiteral("CARD"), QStringLiteral("a.mp4")), true);
    ASSERT_TRUE(ledger.waitForSaved());
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(Ledger(path).entries(), ledger.entries());
}

// A save of the ledger killed in the middle of its write leaves its temporary beside the ledger; the next start removes
// it, and nothing else: not the ledger, not another file's temporary, nothing merely named like one.
TEST(Ledger, TheNextStartRemovesWhatASaveKilledMidWriteLeftAndNothingElse)
{
    TestTree folder;
    const QString path = folder.path(QStringLiteral("ledger.json"));
    {
        Ledger ledger(path);
        ledger.add(entry(QStringLiteral("CARD"), QStringLiteral("a.mp4")), false);
        ASSERT_TRUE(ledger.waitForSaved());
    }
    const QByteArray saved = read(path);

    // A process killed by the system in the middle of a save: it may not write more than a page, and exceeding that
    // ends it (SIGXFSZ) in the middle of writing the temporary.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const rlimit noCore{0, 0};
        const rlimit page{4096, 4096};
        ::setrlimit(RLIMIT_CORE, &noCore);
        ::signal(SIGXFSZ, SIG_DFL);
        ::setrlimit(RLIMIT_FSIZE, &page);
        (void)AtomicFile::write(path, QByteArray(1 << 20, 'x'));
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "the save was not killed: " << status;
    const QStringList hidden = QDir(folder.root()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    ASSERT_EQ(hidden.size(), 2) << hidden.join(u' ').toStdString();
    const QString leftover = hidden.first();
    ASSERT_TRUE(leftover.startsWith(QStringLiteral(".ledger.json.saving-"))) << leftover.toStdString();

    // Not ours to remove: another file's temporary, names that only look alike, a folder and a link named as ours.
    const QStringList others{QStringLiteral(".cameras.json.saving-ab12cd34"), QStringLiteral("ledger.json.saving-ab12cd34"),
                             QStringLiteral(".ledger.json.saving-ab12cd3"),   QStringLiteral(".ledger.json.saving-AB12CD34"),
                             QStringLiteral(".ledger.json.saving-ab12cd34x"), QStringLiteral(".ledger.json.journal"),
                             QStringLiteral("ledger.json.unreadable-2025-03-14T09-26-53Z")};
    for (const QString &name : others)
        folder.write(name, "not ours");
    ASSERT_TRUE(QDir(folder.root()).mkdir(QStringLiteral(".ledger.json.saving-folder00")));
    ASSERT_TRUE(QFile::link(path, folder.path(QStringLiteral(".ledger.json.saving-link0000"))));

    {
        Ledger again(path);
        EXPECT_EQ(again.count(), 1);
    } // its writer has started and ended

    EXPECT_FALSE(QFile::exists(folder.path(leftover))) << "the killed save's temporary is still there";
    EXPECT_EQ(read(path), saved);
    for (const QString &name : others)
        EXPECT_EQ(read(folder.path(name)), QByteArray("not ours")) << name.toStdString();
    EXPECT_TRUE(QFileInfo(folder.path(QStringLiteral(".ledger.json.saving-folder00"))).isDir());
    EXPECT_TRUE(QFileInfo(folder.path(QStringLiteral(".ledger.json.saving-link0000"))).isSymLink());
}

TEST(Ledger, UnreadableFilesAreSetAsideAndANewOneStarted)
{
    for (const QByteArray &content :
         {QByteArray(), QByteArray(R"([{"cardName":"C","destinationPath":"/d","offloadedAt":"2025-03-14T09:26:53Z",)"
                                   R"("size":5,"sourceKey":"C|x|5|1","sourceRelativePath":"x"}])")}) {
        TestTree folder;
        const QString path = folder.write(QStringLiteral("ledger.json"), content);
        FakeClock clock;
        Ledger ledger(path, clock.clock());
        EXPECT_TRUE(ledger.entries().isEmpty());
        EXPECT_FALSE(ledger.saveBlocked());
        const QString aside = folder.path(QStringLiteral("ledger.json.corrupt-2025-03-14T09-26-53Z"));
        EXPECT_EQ(read(aside), content);
        EXPECT_FALSE(QFile::exists(path));
        EXPECT_TRUE(ledger.lastError().startsWith(QStringLiteral("Couldn’t read the ledger (")));
        EXPECT_TRUE(ledger.lastError().endsWith(
            QStringLiteral("). The old file was kept as ledger.json.corrupt-2025-03-14T09-26-53Z.")))
            << ledger.lastError().toStdString();

        QSignalSpy errorChanged(&ledger, &Ledger::lastErrorChanged);
        ledger.add(entry(QStringLiteral("CARD"), QStringLiteral("a.mp4")), true);
        ASSERT_TRUE(ledger.waitForSaved());
        EXPECT_TRUE(ledger.lastError().isEmpty());
        EXPECT_EQ(errorChanged.count(), 1);
        EXPECT_EQ(Ledger(path).entries().size(), 1);
        EXPECT_EQ(read(aside), content);
    }
}

// Damage at every byte of a file of forty entries: cut there (a full disk, a copy that stopped), or zeros from there on
// for a sector (a bad sector, a crash before the data reached the disk), which inside a text can leave the file whole
// to the reader. Every entry whose closing brace comes before the damage is kept as it was written, and none that the
// damage touched or that comes after it.
TEST(LedgerFile, DamageAnywhereKeepsEveryWholeEntryBeforeItAndNothingElse)
{
    const QList<LedgerEntry> entries = fortyEntries();
    const QByteArray file = LedgerWriter::encode(entries);
    const QList<qsizetype> ends = entryEnds(entries);
    ASSERT_EQ(ends.last(), file.size() - 1);
    const LedgerReader::Salvage whole = LedgerReader::salvage(file);
    ASSERT_TRUE(whole.damage.isEmpty()) << whole.damage.toStdString();
    ASSERT_EQ(whole.whole, entries);

    const struct
    {
        const char *damage;
        QByteArray (*at)(const QByteArray &file, qsizetype offset);
    } damages[] = {
        {"cut", [](const QByteArray &file, qsizetype offset) { return file.left(offset); }},
        {"a sector of zeros",
         [](const QByteArray &file, qsizetype offset) {
             QByteArray damaged = file;
             return damaged.replace(offset, 512, QByteArray(std::min<qsizetype>(512, file.size() - offset), '\0'));
         }},
    };
    // The same file read a piece at a time, as it comes from the disk: a piece may end anywhere in an entry.
    const auto inPieces = [](const QByteArray &bytes, qsizetype piece) {
        LedgerReader::Salvage read;
        qsizetype at = 0;
        read.damage = LedgerReader::read(
            [&](char *into, qsizetype size) {
                const qsizetype n = std::min({size, piece, bytes.size() - at});
                std::copy_n(bytes.constData() + at, n, into);
                at += n;
                return n;
            },
            [&read](LedgerEntry &&entry) { read.whole.append(std::move(entry)); }, true, piece);
        return read;
    };
    for (const auto &damage : damages) {
        for (qsizetype offset = 0; offset < file.size(); ++offset) {
            const QByteArray damaged = damage.at(file, offset);
            const LedgerReader::Salvage read = LedgerReader::salvage(damaged);
            const qsizetype kept = wholeBefore(ends, offset);
            ASSERT_FALSE(read.damage.isEmpty()) << damage.damage << " at " << offset;
            ASSERT_EQ(read.whole, entries.first(kept)) << damage.damage << " at " << offset;
            if (offset % 5 != 0)
                continue;
            const qsizetype piece = 61 + offset % 449;
            const LedgerReader::Salvage pieces = inPieces(damaged, piece);
            ASSERT_EQ(pieces.damage, read.damage) << damage.damage << " at " << offset << " in pieces of " << piece;
            ASSERT_EQ(pieces.whole, read.whole) << damage.damage << " at " << offset << " in pieces of " << piece;
        }
    }

    // Syntax that is whole around what is no copy: the entries before it are kept, none after it.
    QByteArray unsigned21 = file;
    const qsizetype sha = unsigned21.indexOf("\"sha256\"", ends[20]);
    unsigned21.replace(sha, 8, "\"sha512\"");
    const LedgerReader::Salvage read = LedgerReader::salvage(unsigned21);
    EXPECT_EQ(read.damage, QStringLiteral("entry 21 has no “sha256”"));
    EXPECT_EQ(read.whole, entries.first(20));
    // Whatever follows the end of the list leaves every entry whole, though the file is damaged.
    const QByteArray trailing = QByteArrayLiteral("\0\0\0garbage");
    ASSERT_EQ(trailing.size(), 10);
    const LedgerReader::Salvage followed = LedgerReader::salvage(file + trailing);
    EXPECT_EQ(followed.whole, entries);
    EXPECT_EQ(followed.damage, QStringLiteral("garbage at the end of the document at offset ")
                                   + QString::number(file.size()));
    // Zeros inside a text, where they leave the file whole to the reader: nothing from the entry they hole is kept.
    QByteArray holed = file;
    const qsizetype name21 = holed.indexOf("C0021", ends[20]);
    holed.replace(name21, 5, QByteArray(5, '\0'));
    const LedgerReader::Salvage zeros = LedgerReader::salvage(holed);
    EXPECT_EQ(zeros.whole, entries.first(20));
    EXPECT_EQ(zeros.damage, QStringLiteral("a zero byte at offset ") + QString::number(name21));
}

// A damaged file on disk as the ledger starts: the file itself is kept, byte for byte, under the set-aside name; the
// entries before the damage are the ledger's and are saved in its place at once; what was kept and where the damaged
// file went stays known for the run after that save, which clears the read error.
TEST(Ledger, ADamagedFileIsKeptAsideAndTheEntriesBeforeTheDamageSavedInItsPlace)
{
    const QList<LedgerEntry> entries = fortyEntries();
    const QByteArray file = LedgerWriter::encode(entries);
    const QList<qsizetype> ends = entryEnds(entries);
    const qsizetype inside21 = (ends[20] + ends[21]) / 2;
    const struct
    {
        const char *damage;
        QByteArray bytes;
        qsizetype kept;
    } cases[] = {
        {"cut inside the first entry", file.left(ends[0] + 40), 0},
        {"cut just past the first entry's brace", file.left(ends[1]), 1},
        {"cut just past the comma after the 20th entry", file.left(ends[20] + 1), 20},
        {"cut in the middle of the 21st entry", file.left(inside21), 20},
        {"cut just before the 21st entry's brace", file.left(ends[21] - 1), 20},
        {"zeros from the middle of the 21st entry", file.left(inside21) + QByteArray(4096, '\0'), 20},
        {"cut just before the list's closing bracket", file.left(ends[40]), 40},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.damage);
        TestTree folder;
        const QString path = folder.write(QStringLiteral("ledger.json"), c.bytes);
        FakeClock clock;
        const QString asideName = QStringLiteral("ledger.json.corrupt-2025-03-14T09-26-53Z");
        const QString aside = folder.path(asideName);
        // The reason the reader gives, kept for the run: the save that follows clears the load's error.
        const QString reason = LedgerReader::salvage(c.bytes).damage;
        ASSERT_FALSE(reason.isEmpty());
        {
            Ledger ledger(path, clock.clock());
            EXPECT_EQ(ledger.entries(), entries.first(c.kept));
            EXPECT_FALSE(ledger.saveBlocked());
            EXPECT_EQ(ledger.damage(), (LedgerFile::Damage{c.kept, aside, false, reason}));
            // The load's error names the file kept aside until the save of the kept records, which starts at once on
            // the writer thread, clears it: on a slow run it may be gone already, and the damage above keeps the place.
            if (const QString error = ledger.lastError(); !error.isEmpty()) {
                EXPECT_TRUE(error.endsWith(QStringLiteral("). The old file was kept as ") + asideName + u'.'))
                    << error.toStdString();
            }
            EXPECT_EQ(read(aside), c.bytes);
            ASSERT_TRUE(ledger.waitForSaved());
            EXPECT_EQ(read(aside), c.bytes) << "the save replaced the damaged file's set-aside";
            EXPECT_EQ(ledger.damage(), (LedgerFile::Damage{c.kept, aside, false, reason}));
        }
        if (c.kept == 0) {
            EXPECT_FALSE(QFile::exists(path)) << "with nothing kept, the file is only moved aside";
            continue;
        }
        EXPECT_EQ(read(path), LedgerWriter::encode(entries.first(c.kept)));
        const Ledger again(path, clock.clock());
        EXPECT_EQ(again.entries(), entries.first(c.kept));
        EXPECT_FALSE(again.damage());
        EXPECT_TRUE(again.lastError().isEmpty());
    }
}

// A start killed after the damaged file got its set-aside name and before the kept entries were saved in its place:
// the next start finds the same damaged file and keeps the same entries, whether it comes within the same second (the
// set-aside name is already this very file) or later (a second set-aside of the same file). A set-aside name that is
// another file is never replaced: the ledger then keeps the entries in memory and writes nothing.
TEST(Ledger, AStartKilledBetweenTheSetAsideAndTheSaveKeepsTheSameEntriesNextTime)
{
    const QList<LedgerEntry> entries = fortyEntries();
    const QList<qsizetype> ends = entryEnds(entries);
    const QByteArray damaged = LedgerWriter::encode(entries).left(ends[20] + 30);
    const QString reason = LedgerReader::salvage(damaged).damage;
    ASSERT_FALSE(reason.isEmpty());
    const QString thisSecond = QStringLiteral("ledger.json.corrupt-2025-03-14T09-26-53Z");
    for (const QString &killedAfter : {thisSecond, QStringLiteral("ledger.json.corrupt-2025-03-14T09-26-52Z")}) {
        SCOPED_TRACE(killedAfter.toStdString());
        TestTree folder;
        const QString path = folder.write(QStringLiteral("ledger.json"), damaged);
        const QString first = folder.path(killedAfter);
        ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(first).constData()), 0);
        FakeClock clock;
        {
            Ledger ledger(path, clock.clock());
            EXPECT_FALSE(ledger.saveBlocked());
            EXPECT_EQ(ledger.entries(), entries.first(20));
            EXPECT_EQ(ledger.damage(), (LedgerFile::Damage{20, folder.path(thisSecond), false, reason}));
            ASSERT_TRUE(ledger.waitForSaved());
        }
        EXPECT_EQ(read(first), damaged);
        EXPECT_EQ(read(folder.path(thisSecond)), damaged);
        EXPECT_EQ(Ledger(path).entries(), entries.first(20));
    }

    // A set-aside name that is another file is never replaced, nor does it keep this one from being set aside.
    TestTree folder;
    const QString path = folder.write(QStringLiteral("ledger.json"), damaged);
    const QString other = folder.write(thisSecond, "another file");
    FakeClock clock;
    Ledger ledger(path, clock.clock());
    EXPECT_FALSE(ledger.saveBlocked());
    EXPECT_EQ(ledger.entries(), entries.first(20));
    EXPECT_EQ(ledger.damage(), (LedgerFile::Damage{20, folder.path(thisSecond + QStringLiteral("-2")), false, reason}));
    ledger.add(entry(QStringLiteral("CARD"), QStringLiteral("new.mp4")), false);
    EXPECT_TRUE(ledger.waitForSaved());
    EXPECT_EQ(Ledger(path).entries(), entries.first(20) + QList{entry(QStringLiteral("CARD"), QStringLiteral("new.mp4"))});
    EXPECT_EQ(read(folder.path(thisSecond + QStringLiteral("-2"))), damaged);
    EXPECT_EQ(read(other), QByteArray("another file"));
}

// A record set aside at an earlier start because its disk failed a read, and read to its end this time: the copies it
// holds that the ledger lacks come back. It goes with the next save, unless its contents turn out damaged past those
// copies: then what it recorded after the damage is lost to reading, which the ledger says, and it is kept as damaged.
TEST(Ledger, ARecordSetAsideUnreadComesBackAndIsKeptAsDamagedWhenPartOfItIs)
{
    const QList<LedgerEntry> entries = fortyEntries();
    const QByteArray whole = LedgerWriter::encode(entries);
    const QString unreadName = QStringLiteral("ledger.json.unread-2025-03-14T09-26-53Z");
    const QString damagedName = QStringLiteral("ledger.json.corrupt-2025-03-14T09-26-53Z");
    const struct
    {
        const char *what;
        QByteArray aside;
        qsizetype comesBack;
        bool damaged;
    } cases[] = {
        {"read whole", whole, 40, false},
        {"damaged in its 31st copy", whole.left(entryEnds(entries)[30] + 30), 30, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TestTree folder;
        const QString path = folder.write(QStringLiteral("ledger.json"), LedgerWriter::encode(entries.first(10)));
        const QString unread = folder.write(unreadName, c.aside);
        FakeClock clock;
        {
            Ledger ledger(path, clock.clock());
            EXPECT_EQ(ledger.entries(), entries.first(c.comesBack));
            EXPECT_FALSE(ledger.damage());
            EXPECT_EQ(ledger.takenBack(),
                      (LedgerFile::TakenBack{c.comesBack - 10, {unread},
                                             c.damaged ? QStringList{folder.path(damagedName)} : QStringList{}}));
            ASSERT_TRUE(ledger.waitForSaved());
        }
        EXPECT_EQ(read(path), LedgerWriter::encode(entries.first(c.comesBack)));
        EXPECT_FALSE(QFile::exists(unread)) << "a record taken back is read no more";
        EXPECT_EQ(read(folder.path(damagedName)), c.damaged ? c.aside : QByteArray("<absent>"));
        const Ledger again(path, clock.clock());
        EXPECT_EQ(again.entries(), entries.first(c.comesBack));
        EXPECT_EQ(again.takenBack(), LedgerFile::TakenBack{});
    }
}

TEST(Ledger, BlockedForGoodWhenTheFileCannotBeSetAside)
{
    TestTree folder;
    const QString path = folder.write(QStringLiteral("ledger.json"), "not json");
    // Set-asides from earlier in the same second take every name it may have; none may be replaced.
    const QString aside = folder.write(QStringLiteral("ledger.json.corrupt-2025-03-14T09-26-53Z"), "older");
    for (int number = 2; number <= 1000; ++number)
        folder.write(QStringLiteral("ledger.json.corrupt-2025-03-14T09-26-53Z-%1").arg(number), "older");
    FakeClock clock;
    Ledger ledger(path, clock.clock());
    EXPECT_TRUE(ledger.saveBlocked());
    EXPECT_EQ(ledger.lastError(),
              QStringLiteral("Couldn’t read the ledger, and couldn’t set it aside. Orvel won’t overwrite it."));

    ledger.add(entry(QStringLiteral("CARD"), QStringLiteral("a.mp4")), false);
    ledger.add(entry(QStringLiteral("CARD"), QStringLiteral("b.mp4")), true);
    ledger.flush();
    EXPECT_EQ(ledger.forget(QStringLiteral("CARD")), 2);
    ledger.add(entry(QStringLiteral("CARD"), QStringLiteral("c.mp4")), false);
    EXPECT_FALSE(ledger.waitForSaved());
    EXPECT_EQ(ledger.entries().size(), 1); // kept in memory
    EXPECT_EQ(read(path), QByteArray("not json"));
    EXPECT_EQ(read(aside), QByteArray("older"));
    EXPECT_EQ(ledger.lastError(),
              QStringLiteral("Couldn’t read the ledger, and couldn’t set it aside. Orvel won’t overwrite it."));
}

TEST(Ledger, SaveThrottleWithAFakeClock)
{
    TestTree folder;
    const QString path = folder.path(QStringLiteral("ledger.json"));
    FakeClock clock;
    Ledger ledger(path, clock.clock());
    const auto stored = [&path] { return Ledger(path).entries().size(); };

    ledger.add(entry(QStringLiteral("CARD"), QStringLiteral("1")), true); // nothing saved yet in this run
    ASSERT_TRUE(ledger.waitForSaved());
    EXPECT_EQ(stored(), 1);
    EXPECT_EQ(ledger.lastSaveAt(), clock.now);

    clock.now = march14.addMSecs(500);
    ledger.add(entry(QStringLiteral("CARD"), QStringLiteral("2")), true);
    EXPECT_EQ(stored(), 1);
    EXPECT_TRUE(ledger.hasUnsavedChanges());

    clock.now = march14.addMSecs(2500);
    ledger.add(entry(QStringLiteral("CARD"), QStringLiteral("3")), true);
    ASSERT_TRUE(ledger.waitForSaved());
    EXPECT_EQ(stored(), 3);
    EXPECT_FALSE(ledger.hasUnsavedChanges());
    EXPECT_EQ(ledger.lastSaveAt(), clock.now);

    clock.now = march14.addSecs(10);
    ledger.flush(); // nothing pending: no write
    ASSERT_TRUE(ledger.waitForSaved());
    EXPECT_EQ(ledger.lastSaveAt(), march14.addMSecs(2500));

    clock.now = march14.addMSecs(10100);
    ledger.add(entry(QStringLiteral("CARD"), QStringLiteral("4")), false); // not deferred: always written
    ASSERT_TRUE(ledger.waitForSaved());
    EXPECT_EQ(stored(), 4);

    // The clock was set back: the last save lies in the future and counts as recent.
    clock.now = march14;
    ledger.add(entry(QStringLiteral("CARD"), QStringLiteral("5")), true);
    clock.now = march14.addSecs(11);
    ledger.add(entry(QStringLiteral("CARD"), QStringLiteral("6")), true);
    EXPECT_EQ(stored(), 4);
    ASSERT_TRUE(ledger.waitForSaved()); // flushes
    EXPECT_EQ(stored(), 6);
    EXPECT_FALSE(ledger.hasUnsavedChanges());
}

// A card's own snapshot, as judging one card takes it: that card's entries alone, each marked as it is in the
// snapshot of the whole ledger, by later entries of any card at its place or, known to neither, at its path; and
// a card whose identity begins with another's is another card.
TEST(Ledger, ACardsSnapshotHoldsItsEntriesMarkedByEveryCards)
{
    TestTree folder;
    Ledger ledger(folder.path(QStringLiteral("ledger.json")));
    const auto placed = [](LedgerEntry e, const QString &fileSystem, const QString &path) {
        e.copyFileSystem = fileSystem;
        e.copyPathInFileSystem = path;
        return e;
    };
    const QString card = QStringLiteral("1234-ABCD");
    const LedgerEntry takenAtPlace =
        placed(entry(card, QStringLiteral("1.jpg")), QStringLiteral("uuid:A"), QStringLiteral("/dst/1.jpg"));
    const LedgerEntry kept =
        placed(entry(card, QStringLiteral("2.jpg")), QStringLiteral("uuid:A"), QStringLiteral("/dst/2.jpg"));
    const LedgerEntry takenAtPath = entry(card, QStringLiteral("3.jpg"));
    const LedgerEntry elsewhere =
        placed(entry(card, QStringLiteral("4.jpg")), QStringLiteral("uuid:A"), QStringLiteral("/dst/4.jpg"));
    for (const LedgerEntry &e : {takenAtPlace, kept, takenAtPath, elsewhere})
        ledger.add(e, false);
    // Later, other cards' copies: one at the first copy's place reached through another mount point, one at the
    // third's path, one at the fourth's path on another drive, and one of a card whose identity extends this one's.
    LedgerEntry samePlace =
        placed(entry(QStringLiteral("OTHER"), QStringLiteral("1.jpg")), QStringLiteral("uuid:A"), QStringLiteral("/dst/1.jpg"));
    samePlace.destinationPath = QStringLiteral("/media/u/A1/dst/1.jpg");
    ledger.add(samePlace, false);
    ledger.add(entry(QStringLiteral("OTHER"), QStringLiteral("3.jpg")), false);
    ledger.add(placed(entry(QStringLiteral("OTHER"), QStringLiteral("4.jpg")), QStringLiteral("uuid:B"),
                      QStringLiteral("/dst/4.jpg")),
               false);
    ledger.add(entry(card + QStringLiteral("-2"), QStringLiteral("9.jpg")), false);

    const QHash<QString, LedgerEntry> whole = ledger.entriesByKey();
    const QHash<QString, LedgerEntry> own = ledger.entriesByKey(card);
    EXPECT_EQ(QSet<QString>(own.keyBegin(), own.keyEnd()),
              (QSet<QString>{takenAtPlace.sourceKey, kept.sourceKey, takenAtPath.sourceKey, elsewhere.sourceKey}));
    for (const LedgerEntry &e : own)
        EXPECT_EQ(e, whole.value(e.sourceKey)) << e.sourceRelativePath.toStdString();
    EXPECT_TRUE(own.value(takenAtPlace.sourceKey).copyPlaceTakenLater);
    EXPECT_FALSE(own.value(kept.sourceKey).copyPlaceTakenLater);
    EXPECT_TRUE(own.value(takenAtPath.sourceKey).copyPlaceTakenLater);
    EXPECT_FALSE(own.value(elsewhere.sourceKey).copyPlaceTakenLater);
}

TEST(Ledger, LookupsCountsAndForgetting)
{
    TestTree folder;
    const QString path = folder.path(QStringLiteral("ledger.json"));
    FakeClock clock;
    Ledger ledger(path, clock.clock());
    LedgerEntry first = entry(QStringLiteral("CARD"), QStringLiteral("a.mp4"));
    LedgerEntry again = first;
    again.destinationPath = QStringLiteral("/elsewhere/a.mp4");
    const LedgerEntry other = entry(QStringLiteral("CARD2"), QStringLiteral("a.mp4"));
    for (const LedgerEntry &e : {first, again, other, first})
        ledger.add(e, false);
    ASSERT_TRUE(ledger.waitForSaved());

    EXPECT_EQ(ledger.entriesByKey().value(first.sourceKey), first); // the later entry wins
    EXPECT_EQ(ledger.entriesByKey().size(), 2);
    EXPECT_EQ(ledger.entryCount(QStringLiteral("CARD")), 3);
    EXPECT_EQ(ledger.entryCount(QStringLiteral("CARD2")), 1);
    EXPECT_EQ(first.id(), first.sourceKey + QChar(u'\0') + first.destinationPath);
    EXPECT_NE(first.id(), again.id());

    clock.now = march14.addSecs(60);
    const std::optional<QDateTime> savedAt = ledger.lastSaveAt();
    EXPECT_EQ(ledger.forget(QStringLiteral("NONE")), 0);
    LedgerEntry almost = first;
    almost.sha256[0] = u'b';
    ledger.forget(almost);
    EXPECT_EQ(ledger.lastSaveAt(), savedAt); // nothing removed, nothing written

    ledger.forget(first); // both identical copies
    // The forgotten copy was recorded at the other card's copy's path after it: that copy was gone by then, and
    // stays gone once the entry that said so is forgotten.
    LedgerEntry otherGone = other;
    otherGone.copyPlaceTakenLater = true;
    EXPECT_EQ(ledger.entries(), (QList<LedgerEntry>{again, otherGone}));
    EXPECT_EQ(ledger.forget(QStringLiteral("CARD")), 1);
    EXPECT_EQ(ledger.entries(), QList<LedgerEntry>{otherGone});
    ASSERT_TRUE(ledger.waitForSaved());
    EXPECT_EQ(Ledger(path).entries(), QList<LedgerEntry>{otherGone});
}

TEST(Ledger, AFailedSaveKeepsEntriesAndTriesAgain)
{
    TestTree folder;
    folder.write(QStringLiteral("blocker"), "a file where a folder should be");
    Ledger ledger(folder.path(QStringLiteral("blocker/Orvel/ledger.json")));
    ledger.add(entry(QStringLiteral("CARD"), QStringLiteral("a.mp4")), true);
    EXPECT_FALSE(ledger.waitForSaved());
    EXPECT_TRUE(ledger.lastError().startsWith(QStringLiteral("Couldn’t save the ledger: ")))
        << ledger.lastError().toStdString();
    EXPECT_FALSE(ledger.lastSaveAt());
    EXPECT_EQ(ledger.entries().size(), 1);
}

TEST(Ledger, EntriesWhoseWriteWasDeferredOrFailedAreNotLost)
{
    TestTree folder;
    const QString path = folder.path(QStringLiteral("ledger.json"));
    FakeClock clock;
    {
        Ledger ledger(path, clock.clock());
        ledger.add(entry(QStringLiteral("CARD"), QStringLiteral("1")), true);
        ledger.add(entry(QStringLiteral("CARD"), QStringLiteral("2")), true); // deferred by the throttle
    } // the ledger goes before anyone flushed it
    EXPECT_EQ(Ledger(path).entries().size(), 2);

    // A write that failed is tried again by the flush at the end of an offload.
    folder.write(QStringLiteral("blocker"), "a file where a folder should be");
    const QString blocked = folder.path(QStringLiteral("blocker/Orvel/ledger.json"));
    Ledger ledger(blocked, clock.clock());
    ledger.add(entry(QStringLiteral("CARD"), QStringLiteral("a.mp4")), true);
    EXPECT_FALSE(ledger.waitForSaved());
    EXPECT_FALSE(ledger.lastError().isEmpty());
    EXPECT_TRUE(ledger.hasUnsavedChanges());
    ASSERT_TRUE(QFile::remove(folder.path(QStringLiteral("blocker"))));
    ASSERT_TRUE(ledger.waitForSaved()); // the flush at the end of an offload tries again
    EXPECT_EQ(ledger.lastError(), QString());
    EXPECT_EQ(Ledger(blocked).entries().size(), 1);
}

// An offload records its copies from the copying thread while the window reads the ledger on the main thread. Every
// read sees whole entries; under ThreadSanitizer, no read of the entries may go unordered with the adds after it.
TEST(Ledger, ReadsWhileAnotherThreadAddsSeeWholeEntries)
{
    TestTree folder;
    Ledger ledger(folder.path(QStringLiteral("ledger.json")));
    const qsizetype count = 400;
    std::thread adder([&ledger] {
        for (qsizetype i = 0; i < count; ++i)
            ledger.add(entry(QStringLiteral("CARD"), QString::number(i)), true);
    });
    qsizetype seen = 0;
    while (seen < count && !testing::Test::HasFailure()) {
        const QList<LedgerEntry> newest = ledger.newest(1);
        const qsizetype counted = ledger.entryCount(QStringLiteral("CARD"));
        EXPECT_GE(counted, seen);
        if (!newest.isEmpty()) {
            const qsizetype number = newest.first().sourceRelativePath.toLongLong();
            EXPECT_LT(number, counted);
            EXPECT_EQ(newest.first(), entry(QStringLiteral("CARD"), QString::number(number)));
        }
        seen = counted;
    }
    adder.join();
    EXPECT_EQ(ledger.entriesByKey().size(), count);
}

TEST(LedgerEntry, CategoryByCopyElseSource)
{
    LedgerEntry e = entry(QStringLiteral("CARD"), QStringLiteral("DCIM/C0001.MP4"));
    EXPECT_EQ(e.category(), MediaCategory::video);
    e.destinationPath = QStringLiteral("/dst/photo.JPG");
    EXPECT_EQ(e.category(), MediaCategory::photo);
    e.destinationPath = QStringLiteral("/dst.wav/noext");
    EXPECT_EQ(e.category(), MediaCategory::video);
}

TEST(LedgerEntries, BehavesAsOneListAcrossBlocks)
{
    QList<LedgerEntry> model;
    LedgerEntries blocks;
    const qsizetype count = 2 * LedgerEntries::blockSize + 7;
    for (qsizetype i = 0; i < count; ++i) {
        model.append(entry(QStringLiteral("CARD"), QString::number(i)));
        blocks.append(model.last());
    }
    const LedgerEntries taken = blocks; // a snapshot stays as it was
    blocks.append(entry(QStringLiteral("LATER"), QStringLiteral("x")));
    EXPECT_EQ(taken.toList(), model);
    EXPECT_EQ(blocks.size(), count + 1);
    model.append(entry(QStringLiteral("LATER"), QStringLiteral("x")));

    for (qsizetype n : {qsizetype(0), qsizetype(1), qsizetype(9), LedgerEntries::blockSize + 3, count + 1, count + 50})
        EXPECT_EQ(blocks.last(n), model.mid(model.size() - std::min(n, model.size()))) << n;

    const auto everyThird = [](const LedgerEntry &e) { return e.sourceRelativePath.toLongLong() % 3 == 0; };
    EXPECT_EQ(blocks.removeIf(everyThird), model.removeIf(everyThird));
    EXPECT_EQ(blocks.toList(), model);
    EXPECT_EQ(LedgerEntries(model).toList(), model);
}
