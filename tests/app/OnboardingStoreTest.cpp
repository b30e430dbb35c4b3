/*
 * Tests how the wizard keeps its place and answers, moves between pages and saves a preset. The
 * store writes its step, draft and finished flag to a settings database given as a pointer, and
 * works in memory alone when that pointer is null. Tests about persistence write through one
 * store, then open the same file again and read it through another. Saving also needs the app's
 * settings, destinations and presets, which come from the shared model fixture. Saving and marking
 * as finished are separate steps, so a saved wizard on its done page still counts as unfinished.
 */
#include "ModelFixture.h"

#include "app/onboarding/OnboardingStore.h"
#include "stores/DefaultsStore.h"
#include "stores/SettingKeys.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// A settings database in its own temporary folder. The folder must be declared first: the
// database's path is built from it, and members are destroyed in reverse order, so the database
// goes before its folder is deleted.
struct StoreRig
{
    QTemporaryDir folder;
    std::unique_ptr<DefaultsStore> defaults = std::make_unique<DefaultsStore>(folder.path() + u"/Orvel.conf");
    // A reopened database: what the next launch reads, once the running one's writes have landed.
    DefaultsStore reopened() const
    {
        // Without the flush the second database could read the file before the pending writes are
        // in it.
        defaults->flush();
        return DefaultsStore(folder.path() + u"/Orvel.conf");
    }
};

// The destination is the one answer the default draft lacks. With it the wizard can pass the
// destination page and save.
OnboardingDraft completeDraft(const QString &destination)
{
    OnboardingDraft draft;
    draft.destinationPath = destination;
    return draft;
}

} // namespace

TEST(OnboardingStore, AFreshDatabaseStartsOnTheSplash)
{
    StoreRig rig;
    OnboardingStore store(rig.defaults.get());
    EXPECT_EQ(store.step(), OnboardingStep::splash);
    EXPECT_EQ(store.draft(), OnboardingDraft());
    EXPECT_FALSE(store.isFinished());
}

TEST(OnboardingStore, ResumesOnTheStoredPageWithTheStoredAnswers)
{
    StoreRig rig;
    OnboardingDraft draft = completeDraft(QStringLiteral("/media/u/Disk"));
    draft.presetName = QStringLiteral("Northwind");
    {
        // The inner scope ends this store before the file is read again, so the values checked
        // below can only come from the database.
        OnboardingStore store(rig.defaults.get());
        store.setDraft(draft);
        store.setStep(OnboardingStep::naming);
    }
    DefaultsStore reopened = rig.reopened();
    OnboardingStore store(&reopened);
    EXPECT_EQ(store.step(), OnboardingStep::naming);
    EXPECT_EQ(store.draft(), draft);
}

TEST(OnboardingStore, BadStoredValuesGiveTheSplashAndTheDefaultDraft)
{
    StoreRig rig;
    // This text is no step name, so the step falls back to the splash.
    rig.defaults->setString(QLatin1String(SettingKeys::onboardingStep), QStringLiteral("welcome"));
    // This is well-formed JSON but lacks most answers. A draft that cannot be read in full is
    // dropped as a whole, not merged with the defaults.
    rig.defaults->setData(QLatin1String(SettingKeys::onboardingDraft), QByteArrayLiteral("{\"starter\":\"blank\"}"));
    OnboardingStore store(rig.defaults.get());
    EXPECT_EQ(store.step(), OnboardingStep::splash);
    EXPECT_EQ(store.draft(), OnboardingDraft());
}

TEST(OnboardingStore, StepWritesEveryTimeDraftOnlyOnChange)
{
    StoreRig rig;
    OnboardingStore store(rig.defaults.get());
    QSignalSpy steps(&store, &OnboardingStore::stepChanged);
    QSignalSpy drafts(&store, &OnboardingStore::draftChanged);
    store.setStep(OnboardingStep::folders);
    // Removing the key between two equal calls shows that the second one really writes; with the
    // old value still there the test could not tell.
    rig.defaults->remove(QLatin1String(SettingKeys::onboardingStep));
    store.setStep(OnboardingStep::folders);
    EXPECT_EQ(rig.defaults->string(QLatin1String(SettingKeys::onboardingStep)), QStringLiteral("folders"));
    // The signal also comes twice, although the step did not change the second time, so listeners
    // must cope with a repeated value.
    EXPECT_EQ(steps.count(), 2);
    // This draft equals the one the store already holds, so there is neither a signal nor a stored
    // value.
    store.setDraft(OnboardingDraft());
    EXPECT_EQ(drafts.count(), 0);
    EXPECT_FALSE(rig.defaults->contains(QLatin1String(SettingKeys::onboardingDraft)));
}

TEST(OnboardingStore, TransitionTable)
{
    struct Case
    {
        const char *what;
        OnboardingStep from;
        std::optional<QString> destination;
        std::function<void(OnboardingStore &)> operation;
        OnboardingStep to;
    };
    // Only the destination page holds the user back, and only while no destination is set. Both
    // ends are fixed: going back on the splash and forward on done change nothing. Going back from
    // done leads to review.
    const QList<Case> cases{
        {"forward from splash", OnboardingStep::splash, {}, [](auto &s) { s.goForward(); }, OnboardingStep::template_},
        {"forward without destination", OnboardingStep::destination, {}, [](auto &s) { s.goForward(); },
         OnboardingStep::destination},
        {"forward with destination", OnboardingStep::destination, QStringLiteral("/d"),
         [](auto &s) { s.goForward(); }, OnboardingStep::folders},
        {"forward from review", OnboardingStep::review, QStringLiteral("/d"), [](auto &s) { s.goForward(); },
         OnboardingStep::done},
        {"forward on done", OnboardingStep::done, QStringLiteral("/d"), [](auto &s) { s.goForward(); },
         OnboardingStep::done},
        {"back on splash", OnboardingStep::splash, {}, [](auto &s) { s.goBack(); }, OnboardingStep::splash},
        {"back from template", OnboardingStep::template_, {}, [](auto &s) { s.goBack(); }, OnboardingStep::splash},
        {"back from done", OnboardingStep::done, {}, [](auto &s) { s.goBack(); }, OnboardingStep::review},
        {"restart", OnboardingStep::naming, QStringLiteral("/d"), [](auto &s) { s.restart(); },
         OnboardingStep::splash},
    };
    for (const Case &c : cases) {
        // A new store for each row keeps one row's draft and step out of the next. It needs no
        // database, since only the step in memory is checked.
        OnboardingStore store(nullptr);
        OnboardingDraft draft;
        draft.destinationPath = c.destination;
        store.setDraft(draft);
        // Setting the step directly skips the check that going forward makes, so a row can start
        // on any page, even one past a missing destination.
        store.setStep(c.from);
        c.operation(store);
        EXPECT_EQ(store.step(), c.to) << c.what;
    }
}

TEST(OnboardingStore, JumpTable)
{
    OnboardingStore store(nullptr);
    store.setStep(OnboardingStep::review);
    // Jumps reach the numbered pages up to and including the current one. The splash is not a
    // target, and pages ahead are closed.
    EXPECT_TRUE(store.canJump(OnboardingStep::naming));
    EXPECT_TRUE(store.canJump(OnboardingStep::review));
    EXPECT_FALSE(store.canJump(OnboardingStep::splash));
    store.setStep(OnboardingStep::folders);
    EXPECT_FALSE(store.canJump(OnboardingStep::naming));
    EXPECT_TRUE(store.canJump(OnboardingStep::template_));
    store.setStep(OnboardingStep::done);
    // On done no jump is allowed, not even to done itself or to pages already visited.
    for (OnboardingStep step : OnboardingSteps::allCases())
        EXPECT_FALSE(store.canJump(step));
}

TEST(OnboardingStore, MarkFinishedLeavesOnlyTheFlagAndRestartClearsIt)
{
    StoreRig rig;
    {
        OnboardingStore store(rig.defaults.get());
        store.setDraft(completeDraft(QStringLiteral("/d")));
        store.setStep(OnboardingStep::review);
        store.markFinished();
        // Finishing clears the stored step but not the one in memory, so the open window does not
        // change its page.
        EXPECT_EQ(store.step(), OnboardingStep::review);
    }
    DefaultsStore reopened = rig.reopened();
    EXPECT_EQ(reopened.storedBool(QLatin1String(SettingKeys::onboardingFinished)), true);
    // Step and draft are removed, so a later start of the wizard begins with the splash and
    // default answers.
    EXPECT_FALSE(reopened.contains(QLatin1String(SettingKeys::onboardingStep)));
    EXPECT_FALSE(reopened.contains(QLatin1String(SettingKeys::onboardingDraft)));
    OnboardingStore store(&reopened);
    EXPECT_TRUE(store.isFinished());
    EXPECT_EQ(store.step(), OnboardingStep::splash);
    // Restarting has to remove the flag, or the next launch would take the wizard for finished. It
    // also stores the splash as the current step.
    store.restart();
    EXPECT_FALSE(reopened.contains(QLatin1String(SettingKeys::onboardingFinished)));
    EXPECT_EQ(reopened.string(QLatin1String(SettingKeys::onboardingStep)), QStringLiteral("splash"));
    EXPECT_FALSE(store.savedPreset().has_value());
}

TEST(OnboardingStore, SaveAppliesMovesToDoneAndLeavesTheWizardUnfinished)
{
    ModelRig model;
    AppModel &stores = *model.model;
    StoreRig rig;
    OnboardingStore store(rig.defaults.get());
    store.setStep(OnboardingStep::review);
    // Without a destination the save is refused: it returns nothing, adds no preset and stays on
    // the page.
    EXPECT_FALSE(store.save(stores.settings(), stores.destinations(), stores.presets()).has_value());
    EXPECT_TRUE(model.model->presets().presets().isEmpty());
    EXPECT_EQ(store.step(), OnboardingStep::review);

    // Takes the name that the default draft would use, so the save below has to find a free one
    // and appends a 2.
    model.model->presets().add(OffloadPreset{QUuid::createUuid(), QStringLiteral("Film Shoot")});
    store.setDraft(completeDraft(model.path(QStringLiteral("Footage"))));
    const std::optional<OffloadPreset> saved = store.save(stores.settings(), stores.destinations(), stores.presets());
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->name, QStringLiteral("Film Shoot 2"));
    EXPECT_EQ(store.savedPreset(), saved);
    EXPECT_EQ(store.step(), OnboardingStep::done);
    // Reaching done does not set the flag; that takes a separate call to mark the wizard finished.
    // Until then the stored step is done, and the next launch would resume there.
    EXPECT_FALSE(rig.defaults->contains(QLatin1String(SettingKeys::onboardingFinished)));
    EXPECT_EQ(rig.defaults->string(QLatin1String(SettingKeys::onboardingStep)), QStringLiteral("done"));
}

TEST(OnboardingStore, ExistingSetupIsAPresetAFavoriteOrALedgerEntry)
{
    ModelRig rig;
    const AppModel &model = *rig.model;
    EXPECT_FALSE(OnboardingStore::hasExistingSetup(model.presets(), model.destinations(), model.ledger()));
    // One added destination is enough to count as a setup, while presets and ledger stay as the
    // fixture made them.
    rig.model->destinations().add(rig.folder.path());
    EXPECT_TRUE(OnboardingStore::hasExistingSetup(model.presets(), model.destinations(), model.ledger()));
}

TEST(OnboardingStore, WithoutADatabaseNothingIsWritten)
{
    StoreRig rig;
    // With a null pointer the setters and the finishing call must still work, just without storing
    // anything.
    OnboardingStore store(nullptr);
    store.setStep(OnboardingStep::folders);
    store.setDraft(completeDraft(QStringLiteral("/d")));
    store.markFinished();
    EXPECT_TRUE(rig.defaults->keys().isEmpty());
}

TEST(OnboardingStore, AFailedStoreWriteIsReportedAndTheWizardStillReachesDone)
{
    QTemporaryDir blocked;
    // A regular file stands where the preset store needs a folder, so writing below it fails.
    // Unlike removed permissions, this also holds for the root user.
    QFile file(blocked.path() + u"/file");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // The fixture lets a test swap parts before the model is built. The lambda refers to the
    // temporary folder above, so that has to be declared first.
    ModelRig rig([&](AppModel::Parts &parts, ModelRig &) {
        parts.presets = std::make_unique<PresetStore>(blocked.path() + u"/file/presets.json");
    });
    OnboardingStore store(nullptr);
    store.setDraft(completeDraft(rig.path(QStringLiteral("Footage"))));
    store.setStep(OnboardingStep::review);
    AppModel &model = *rig.model;
    // A failed write is not a refused save: the preset is still returned and the wizard moves on.
    // Only the list of problems tells the user about it.
    ASSERT_TRUE(store.save(model.settings(), model.destinations(), model.presets()).has_value());
    EXPECT_EQ(store.step(), OnboardingStep::done);
    // Stops the test on an empty list, because the next line reads its first entry.
    ASSERT_FALSE(store.saveProblems().isEmpty());
    EXPECT_TRUE(store.saveProblems().first().startsWith(QStringLiteral("Couldn’t save your presets: ")));
    EXPECT_EQ(rig.model->presets().presets().size(), 1); // kept in memory, written again with the next change
}
