// Who takes the selection as cards come and go: a card Orvel chose on its own gives way to the next card that comes,
// a card the user works with never does. A press aimed at the user's card must not land on one that arrived meanwhile.
#include "ModelFixture.h"

#include "app/AppModel.h"
#include "app/cards/CardController.h"
#include "app/offload/OffloadController.h"
#include "stores/AppSettings.h"
#include "volumes/VolumeWatcher.h"
#include "support/HangLimit.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>

#include <map>

namespace {

// Steps, separated by spaces, on the cards A, B and C:
//   @X  X is in the reader when Orvel starts        +X  X is mounted           -X  X is pulled
//   act the user clicks or types in the window      =X  the user selects X in the card list
//   ?X  the import prompt for X is accepted         type  the user types a project for the card on screen
//   run an offload of the card on screen runs clean to its end               done  the user presses "Done"
//   ~X  X is erased, unmounted and mounted again where it was
struct Selecting
{
    const char *name;
    const char *steps;
    char selected;      // the card selected at the end
    const char *unseen; // the cards marked as new
};

void PrintTo(const Selecting &c, std::ostream *out)
{
    *out << c.name;
}

class WhoSelects : public ::testing::TestWithParam<Selecting>
{
};

} // namespace

TEST_P(WhoSelects, ACardTakesTheSelectionOnlyFromACardNobodyWorksWith)
{
    const Selecting c = GetParam();
    std::map<char, CardFolder> folders;
    for (char name : {'A', 'B', 'C'}) {
        ORVEL_REQUIRE_CARD_FOLDERS(folders[name]);
        folders[name].write(QStringLiteral("DCIM/IMG_%1.JPG").arg(QLatin1Char(name)), QByteArray(500 + name, name));
    }
    const auto path = [&](char name) { return folders[name].root(); };
    const QStringList steps = QString::fromLatin1(c.steps).split(u' ', Qt::SkipEmptyParts);
    QTemporaryDir destination;
    ModelRig rig([&](AppModel::Parts &, ModelRig &self) {
        // Orvel is in front: nothing is asked, what arrives is only listed or selected.
        self.windows.active = true;
        self.windows.visible = true;
        for (const QString &step : steps)
            if (step.startsWith(u'@'))
                self.mounts->add(path(step.at(1).toLatin1()), QStringLiteral("CARD_") + step.at(1));
    });
    AppModel &model = *rig.model;
    CardController &cards = model.cardController();
    model.settings().setDestinationPath(destination.path());
    model.settings().setLastProject(QStringLiteral("Who"));
    model.settings().setEjectAfterOffload(false);
    const auto listed = [&](char name) {
        for (const CardVolume &card : model.watcher().cards())
            if (card.url == path(name))
                return card;
        ADD_FAILURE() << "card " << name << " is not listed";
        return CardVolume{};
    };
    const auto shown = [&] { return rig.waitForSession(cards.selectedCardID().value_or(QString())); };

    for (const QString &step : steps) {
        SCOPED_TRACE(step.toStdString());
        const char card = step.size() == 2 ? step.at(1).toLatin1() : 0;
        if (step.startsWith(u'+')) {
            rig.mounts->mount(path(card), QStringLiteral("CARD_") + QLatin1Char(card));
        } else if (step.startsWith(u'-')) {
            rig.mounts->unmount(path(card));
        } else if (step == QLatin1String("act")) {
            cards.noteUserActed();
        } else if (step.startsWith(u'=')) {
            cards.select(listed(card), false);
        } else if (step.startsWith(u'?')) {
            model.showForImport(listed(card));
        } else if (step == QLatin1String("type")) {
            ASSERT_TRUE(shown());
            cards.session()->setProjectInput(QStringLiteral("Typed"));
        } else if (step == QLatin1String("run")) {
            ASSERT_TRUE(shown());
            ASSERT_TRUE(waitUntil([&] { return !model.offloadController().offloadBlocker(); }));
            model.offloadController().startOffload();
            ASSERT_TRUE(waitUntil(
                [&] { return cards.session() && cards.session()->phase() == OffloadSession::Phase::finished; },
                HangLimit::copyMsecs));
            ASSERT_FALSE(cards.holdsOutcome()) << "a clean run";
        } else if (step == QLatin1String("done")) {
            cards.finishSession();
        } else if (step.startsWith(u'~')) {
            // As the erase does it: the card leaves and comes back at the same place, and is expected there.
            ASSERT_TRUE(shown());
            cards.eraseBegins(path(card));
            rig.mounts->unmount(path(card));
            cards.eraseEnded();
            cards.selectErasedAt(path(card));
            rig.mounts->mount(path(card), QStringLiteral("CARD_") + QLatin1Char(card));
        } else if (!step.startsWith(u'@')) {
            FAIL() << "unknown step";
        }
    }

    EXPECT_EQ(cards.selectedCardID(), path(c.selected));
    ASSERT_TRUE(shown());
    for (char name : {'A', 'B', 'C'})
        EXPECT_EQ(cards.isUnseen(path(name)), QByteArray(c.unseen).contains(name)) << "card " << name;
    if (QByteArray(c.steps).endsWith("run +B")) {
        EXPECT_EQ(cards.session()->phase(), OffloadSession::Phase::finished)
            << "the clean run's outcome stays on screen";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, WhoSelects,
    ::testing::Values(
        // Found at launch: the cards there are selected in turn, as they are found, and none is marked.
        Selecting{"launch", "@A @B", 'B', ""},
        Selecting{"arrivalAfterLaunchWithTheUserIdle", "@A +B", 'B', ""},
        Selecting{"arrivalWithTheUserIdle", "+A +B", 'B', ""},
        Selecting{"arrivalAfterAClickOrKey", "+A act +B", 'A', "B"},
        Selecting{"arrivalAfterLaunchAndAClick", "@A act +B +C", 'A', "BC"},
        Selecting{"arrivalAfterTheUserChoseTheCard", "+A +B =A +C", 'A', "C"},
        Selecting{"arrivalAfterAnEdit", "+A type +B", 'A', "B"},
        Selecting{"theNewCardIsSeenOnceSelected", "+A act +B =B", 'B', ""},
        // The selected card leaves: the next one takes its place as Orvel's choice, which an arrival then takes.
        Selecting{"removalOfTheSelectedCard", "+A act +B -A", 'B', ""},
        Selecting{"arrivalAfterTheRemoval", "+A act +B -A +C", 'C', ""},
        Selecting{"aMarkedCardThatLeaves", "+A act +B -B", 'A', ""},
        // A finished run is the user's until "Done", which turns to the card that came meanwhile.
        Selecting{"arrivalAfterACleanRun", "+A run +B", 'A', "B"},
        Selecting{"done", "+A run +B done", 'B', ""},
        Selecting{"doneWithoutArrival", "+A run done", 'A', ""},
        Selecting{"arrivalAfterDone", "+A run done +B", 'B', ""},
        Selecting{"arrivalAfterARunsCardWasPulled", "+A run -A +B", 'B', ""},
        Selecting{"theEndOfAFormat", "+A ~A +B", 'A', "B"},
        // The prompt's "Import" is the user's choice: the card is theirs.
        Selecting{"thePromptsAccept", "+A act +B ?B +C", 'B', "C"}),
    [](const ::testing::TestParamInfo<Selecting> &info) { return std::string(info.param.name); });
