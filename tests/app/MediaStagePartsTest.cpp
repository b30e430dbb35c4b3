#include "app/FakeMediaHost.h"
#include "app/media/MediaStageModel.h"
#include "support/HangLimit.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using TestCard::clip;

namespace {

// Every fact signal of the stage and its parts, so that a step can say which of them it moved.
struct Signals
{
    explicit Signals(MediaStageModel &stage)
        : spies{{u"state"_s, new QSignalSpy(&stage, &MediaStageModel::stateChanged)},
                {u"pills"_s, new QSignalSpy(&stage.counts(), &MediaCounts::pillsChanged)},
                {u"reoffload"_s, new QSignalSpy(&stage.counts(), &MediaCounts::reoffloadChanged)},
                {u"total"_s, new QSignalSpy(&stage.counts(), &MediaCounts::totalChanged)},
                {u"scopes"_s, new QSignalSpy(&stage.planTexts(), &MediaPlanTexts::scopesChanged)},
                {u"shown"_s, new QSignalSpy(&stage.planTexts(), &MediaPlanTexts::shownScopeChanged)},
                {u"trailing"_s, new QSignalSpy(&stage.planTexts(), &MediaPlanTexts::trailingChanged)},
                {u"categories"_s, new QSignalSpy(&stage.planTexts(), &MediaPlanTexts::categoriesChanged)},
                {u"selection"_s, new QSignalSpy(&stage.listSelection(), &MediaSelection::selectionChanged)},
                {u"focus"_s, new QSignalSpy(&stage.listSelection(), &MediaSelection::listFocusedChanged)},
                {u"marks"_s, new QSignalSpy(&stage.listMarks(), &MediaListMarks::marksChanged)}}
    {
    }
    ~Signals() { qDeleteAll(spies); }

    // The names of the signals sent since the last call.
    QStringList take()
    {
        QStringList sent;
        for (auto it = spies.cbegin(); it != spies.cend(); ++it) {
            if (!it.value()->isEmpty())
                sent.append(it.key());
            it.value()->clear();
        }
        sent.sort();
        return sent;
    }

    QMap<QString, QSignalSpy *> spies;
};

} // namespace

// Each part signals the facts that changed and no others: a view that follows one fact is not redrawn for another.
TEST(MediaStageParts, EachChangeSignalsOnlyTheFactsItMoved)
{
    FakeMediaHost host;
    MediaStageModel stage{host, host.planner};
    CardInventory inventory;
    inventory.newClips = {clip(u"DCIM/A.JPG"_s, 1000, 1, 1), clip(u"DCIM/B.JPG"_s, 1000, 1, 2),
                          clip(u"DCIM/C.MP4"_s, 5000, 1, 3)};
    inventory.offloaded = {clip(u"DCIM/O.JPG"_s, 1000, 1, 4)};
    host.open(TestCard::card(), inventory);
    stage.flush();
    ASSERT_EQ(stage.items().size(), 3);
    ASSERT_EQ(stage.planTexts().categories().size(), 2);
    Signals sent(stage);

    // Selecting, moving and focusing the list.
    stage.listSelection().click(u"DCIM/A.JPG"_s, ClipSelection::Modifier::none, 1);
    EXPECT_EQ(sent.take(), (QStringList{u"focus"_s, u"selection"_s}));
    stage.listSelection().move(1);
    stage.listSelection().setListFocused(false);
    stage.flush();
    EXPECT_EQ(sent.take(), (QStringList{u"focus"_s, u"selection"_s}));

    // Typing: the field and whether the stage needs a name; no count, no text, until the names are planned again.
    host.current->setProjectInput(u"Coast"_s);
    EXPECT_EQ(sent.take(), QStringList{u"state"_s});

    // Another list: its texts and the page; the counts stay.
    stage.flush();
    sent.take();
    stage.setScope(ListScope::offloaded);
    EXPECT_EQ(sent.take(), (QStringList{u"categories"_s, u"selection"_s, u"shown"_s, u"state"_s, u"trailing"_s}));
    EXPECT_EQ(stage.planTexts().trailing(), u"All copies present"_s);
    EXPECT_TRUE(stage.planTexts().categories().isEmpty());
    stage.flush();
    sent.take();

    // A re-offload mark: the menu's count and the rows' marks; what is copied grows with the file.
    stage.listSelection().trigger(MediaSelection::MenuAction::reoffload, u"DCIM/O.JPG"_s);
    const QStringList marked = sent.take();
    EXPECT_TRUE(marked.contains(u"reoffload"_s)) << marked.join(u' ').toStdString();
    EXPECT_TRUE(marked.contains(u"marks"_s)) << marked.join(u' ').toStdString();
    EXPECT_FALSE(marked.contains(u"scopes"_s)) << marked.join(u' ').toStdString();
    EXPECT_FALSE(marked.contains(u"selection"_s)) << marked.join(u' ').toStdString();
    EXPECT_FALSE(marked.contains(u"categories"_s)) << marked.join(u' ').toStdString();

    // The ledger: only the marks.
    LedgerEntry entry;
    entry.sourceKey = inventory.offloaded.first().ledgerKey(u"1234-ABCD"_s);
    entry.destinationPath = u"/srv/Footage/o_0001.jpg"_s;
    entry.size = 1000;
    entry.sha256 = QString(64, u'0');
    entry.offloadedAt = QDateTime::currentDateTimeUtc();
    host.appLedger.add(entry, false);
    EXPECT_TRUE(waitUntil([&] { return !sent.spies.value(u"marks"_s)->isEmpty(); }));
    EXPECT_EQ(sent.take(), QStringList{u"marks"_s});
}
