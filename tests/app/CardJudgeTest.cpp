#include "ControllerFixture.h"
#include "support/HangLimit.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QSemaphore>
#include <QSet>
#include <QTest>

#include <memory>

namespace {

// What the window marks on the card's files, as the session has it, and what the ledger and the disk say of them: the
// files whose recorded copy is at the destination, and those whose recorded copy is gone.
struct Marks
{
    QSet<QString> offloaded;
    QSet<QString> missing;
    QSet<QString> copiesThere;
    QSet<QString> copiesGone;

    friend bool operator==(const Marks &, const Marks &) = default;
};

void PrintTo(const Marks &marks, std::ostream *out)
{
    const auto list = [](const QSet<QString> &ids) {
        QStringList sorted(ids.cbegin(), ids.cend());
        sorted.sort();
        return sorted.join(u',').toStdString();
    };
    *out << "offloaded {" << list(marks.offloaded) << "} missing {" << list(marks.missing) << "} copies there {"
         << list(marks.copiesThere) << "} copies gone {" << list(marks.copiesGone) << '}';
}

Marks marksOf(const CardController &cards, const Ledger &ledger)
{
    Marks marks;
    if (const std::shared_ptr<OffloadSession> &session = cards.session()) {
        marks.offloaded = session->offloadedIDs();
        marks.missing = session->missingIDs();
    }
    for (const LedgerEntry &entry : ledger.entries()) {
        QSet<QString> &copies = QFileInfo(entry.destinationPath).size() == entry.size ? marks.copiesThere
                                                                                       : marks.copiesGone;
        copies.insert(entry.sourceRelativePath);
    }
    return marks;
}

Marks expectedMarks(const QStringList &offloaded, const QStringList &missing)
{
    const QSet<QString> copied(offloaded.cbegin(), offloaded.cend());
    const QSet<QString> gone(missing.cbegin(), missing.cend());
    return Marks{copied, gone, copied, gone};
}

const QString firstFile = QStringLiteral("DCIM/IMG_0001.JPG");
const QString secondFile = QStringLiteral("DCIM/IMG_0002.JPG");

// The second of two changes of the ledger: it records the second file's copy, which is at the destination or not.
struct SecondChange
{
    const char *name;
    bool copyThere;
    QStringList offloaded; // what the window marks once both changes are in
    QStringList missing;
};

void PrintTo(const SecondChange &change, std::ostream *out)
{
    *out << change.name;
}

class LedgerChangesBackToBack : public ::testing::TestWithParam<SecondChange>
{
};

// Waits until the window marks the card's files as `expected`, which is what the ledger and the disk say.
void expectMarks(const CardController &cards, const Ledger &ledger, const Marks &expected)
{
    (void)waitUntil([&] { return marksOf(cards, ledger) == expected; }, HangLimit::copyMsecs);
    EXPECT_EQ(marksOf(cards, ledger), expected);
}

} // namespace

// Two changes of the ledger close together: the card is judged against the first while the second comes, and the
// first judgement is in before the second's. The marks must end as the ledger is after the second change. The first
// change forgets the card's only copy, so that no look at the destination's copies comes later to set them right.
TEST_P(LedgerChangesBackToBack, TheCardEndsJudgedAgainstTheNewestLedger)
{
    const SecondChange change = GetParam();
    CardFolder card;
    ORVEL_REQUIRE_CARD_FOLDERS(card);
    card.write(firstFile, QByteArray(100, 'a'));
    card.write(secondFile, QByteArray(100, 'b'));
    ControllerParts parts(1);
    CardSet set(parts);
    CardController &cards = set.cards;
    parts.mounts->add(card.root(), QStringLiteral("CARD"));
    parts.watcher.start();
    ASSERT_TRUE(waitUntil([&] { return cards.session() && !cards.isScanning(); }));
    const std::shared_ptr<OffloadSession> session = cards.session();
    const QString identity = session->card().volumeIdentity();
    const QString firstCopy = parts.path(QStringLiteral("copies/IMG_0001.JPG"));
    const QString secondCopy = parts.path(QStringLiteral("copies/IMG_0002.JPG"));
    ASSERT_TRUE(writeCopy(firstCopy, QByteArray(100, 'a')));
    if (change.copyThere) {
        ASSERT_TRUE(writeCopy(secondCopy, QByteArray(100, 'b')));
    }
    const LedgerEntry second = copyOf(clipAt(session->inventory(), secondFile), identity, secondCopy);
    parts.ledger->add(copyOf(clipAt(session->inventory(), firstFile), identity, firstCopy), false);
    expectMarks(cards, *parts.ledger, expectedMarks({firstFile}, {}));
    const LedgerEntry first = parts.ledger->entries().constFirst();

    parts.ledger->forget(first);
    // The work has one worker: this job runs once the card has been judged against the first change. The test waits
    // for it without turning the event loop, so that judgement's answer is still on its way when the second change
    // comes.
    const auto judged = std::make_shared<QSemaphore>();
    parts.work.run(&cards, [judged] { judged->release(); return true; }, [](bool) {});
    ASSERT_TRUE(judged->tryAcquire(1, 10000));
    parts.ledger->add(second, false);

    expectMarks(cards, *parts.ledger, expectedMarks(change.offloaded, change.missing));
    EXPECT_EQ(cards.session(), session) << "judged again, not scanned again";
}

INSTANTIATE_TEST_SUITE_P(
    Changes, LedgerChangesBackToBack,
    ::testing::Values(SecondChange{"anotherCopyRecorded", true, {secondFile}, {}},
                      SecondChange{"anotherCopyRecordedThatIsGone", false, {}, {secondFile}}),
    [](const ::testing::TestParamInfo<SecondChange> &info) { return std::string(info.param.name); });

// A change of the ledger that comes while the card is scanned, after the scan compared the card with the ledger: the
// card the scan shows is judged against that change too.
TEST(CardJudge, ALedgerChangeDuringTheScanIsJudgedOnceTheScanIsIn)
{
    CardFolder card;
    ORVEL_REQUIRE_CARD_FOLDERS(card);
    card.write(firstFile, QByteArray(100, 'a'));
    ControllerParts parts;
    CardSet set(parts);
    CardController &cards = set.cards;
    parts.mounts->add(card.root(), QStringLiteral("CARD"));
    parts.watcher.start();
    ASSERT_TRUE(waitUntil([&] { return cards.session() && !cards.isScanning(); }));
    const QString identity = cards.session()->card().volumeIdentity();
    const QString firstCopy = parts.path(QStringLiteral("copies/IMG_0001.JPG"));
    ASSERT_TRUE(writeCopy(firstCopy, QByteArray(100, 'a')));
    const LedgerEntry first = copyOf(clipAt(cards.session()->inventory(), firstFile), identity, firstCopy);

    // The scan reads new videos' durations after it compared the card with the ledger: held at a video it has not
    // read before, it has read the ledger as it was.
    card.write(QStringLiteral("CLIP/C0002.MP4"), QByteArray(300, 'v'));
    parts.reader->gatedPart = QStringLiteral("C0002");
    cards.select(cards.session()->card(), false);
    ASSERT_TRUE(waitUntil([&] { return parts.reader->waiting.load() == 1; }));
    parts.ledger->add(first, false);
    parts.reader->release();

    expectMarks(cards, *parts.ledger, expectedMarks({firstFile}, {}));
    EXPECT_FALSE(cards.isScanning());
}
