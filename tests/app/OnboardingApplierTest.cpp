/*
 * Runs OnboardingApplier::apply on a filled-in draft and checks what it leaves in the destination,
 * settings and preset stores, and which problems it returns. The usual path is to build a Stores,
 * create the chosen folder with path(), turn it into a draft with draftFor() and pass that to
 * Stores::apply, then read the stores back. State set up before apply, such as another favorite, a
 * preset of the same name or a store that cannot write, decides which branch is exercised. Every
 * Stores has its own temporary folder, so nothing carries over between tests or table rows.
 */
#include "app/onboarding/OnboardingApplier.h"
#include "stores/AppSettings.h"
#include "stores/DefaultsStore.h"
#include "stores/DestinationStore.h"
#include "stores/PresetStore.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Real stores on files in a temporary folder, as the application keeps them.
struct Stores
{
    // Declared first because the stores below build their file names from folder.path(), and
    // members are initialized in declaration order. Destruction runs in reverse, so the folder is
    // removed after the stores. For the same reason defaults must stay ahead of settings, which
    // holds its address.
    QTemporaryDir folder;
    DefaultsStore defaults{folder.path() + u"/Orvel.conf"};
    AppSettings settings{&defaults};
    DestinationStore destinations{folder.path() + u"/destinations.json"};
    // Held by pointer so that a test can replace it with a store on another file before calling
    // apply.
    std::unique_ptr<PresetStore> presets = std::make_unique<PresetStore>(folder.path() + u"/presets.json");

    // Creates the folder as well as naming it, so a test that needs a missing folder has to build
    // the path by hand.
    QString path(const QString &name) const
    {
        const QString p = folder.path() + u'/' + name;
        QDir().mkpath(p);
        return p;
    }
    OnboardingApplied apply(const OnboardingDraft &draft)
    {
        return OnboardingApplier::apply(draft, settings, destinations, *presets);
    }
};

// The defaults stand for a user who ticks both boxes; a test passes false only for the one it is
// about.
OnboardingDraft draftFor(const QString &path, bool makeDefault = true, bool useNow = true)
{
    OnboardingDraft draft;
    draft.destinationPath = path;
    draft.makeDefaultDestination = makeDefault;
    draft.useNow = useNow;
    return draft;
}

} // namespace

TEST(OnboardingApplier, DefaultDestinationTable)
{
    struct Case
    {
        const char *what;
        bool otherFavorite;
        bool alreadyFavorite;
        bool makeDefault;
        bool newBecomesDefault;
        int favorites;
    };
    // A folder that ends up as the only favorite becomes the default even with the box off, as in
    // the first and last rows. The box matters only beside another favorite: in the third row
    // there are 2 favorites and the other one stays default, in the fourth the new one takes over.
    // The last row also shows that applying a folder that is already a favorite adds no duplicate,
    // so the count stays 1.
    const QList<Case> cases{
        {"first favorite, box off", false, false, false, true, 1},
        {"first favorite, box on", false, false, true, true, 1},
        {"another favorite, box off", true, false, false, false, 2},
        {"another favorite, box on", true, false, true, true, 2},
        {"already the only favorite, box off", false, true, false, true, 1},
    };
    for (const Case &c : cases) {
        Stores stores;
        const QString chosen = stores.path(QStringLiteral("Footage"));
        std::optional<QUuid> other;
        if (c.otherFavorite) {
            other = stores.destinations.add(stores.path(QStringLiteral("Other"))).id;
            // Set explicitly so that the rows with another favorite start from a known default,
            // which the last check in the loop compares with.
            stores.destinations.setDefault(*other);
        }
        if (c.alreadyFavorite)
            stores.destinations.add(chosen);
        const OnboardingApplied applied = stores.apply(draftFor(chosen, c.makeDefault));
        EXPECT_TRUE(applied.problems.isEmpty()) << c.what;
        const std::optional<FavoriteDestination> favorite = stores.destinations.favoriteForPath(chosen);
        ASSERT_TRUE(favorite.has_value()) << c.what;
        EXPECT_EQ(stores.destinations.favorites().size(), c.favorites) << c.what;
        EXPECT_EQ(stores.destinations.defaultID() == favorite->id, c.newBecomesDefault) << c.what;
        if (other && !c.newBecomesDefault) {
            EXPECT_EQ(stores.destinations.defaultID(), other) << c.what;
        }
    }
}

TEST(OnboardingApplier, UseNowMakesThePresetTheSetup)
{
    Stores stores;
    const QString chosen = stores.path(QStringLiteral("Footage"));
    // Takes the name the draft will ask for. The draft's "  Weekly " is trimmed to "Weekly", which
    // is in use, so the new preset becomes "Weekly 2".
    stores.presets->add(OffloadPreset{QUuid::createUuid(), QStringLiteral("Weekly")});
    OnboardingDraft draft = draftFor(chosen);
    draft.presetName = QStringLiteral("  Weekly ");
    // These three values are the opposite of a new draft's defaults, so a switch that was not
    // carried into the settings would show up below.
    draft.ejectAfterOffload = true;
    draft.playSuccessSound = false;
    draft.askToImport = false;
    draft.folderTemplate = QStringLiteral("{year}/{month}");
    const OnboardingApplied applied = stores.apply(draft);
    EXPECT_EQ(applied.preset.name, QStringLiteral("Weekly 2"));
    EXPECT_EQ(stores.presets->activeID(), applied.preset.id);
    EXPECT_EQ(stores.settings.destinationPath(), chosen);
    EXPECT_EQ(stores.settings.folderTemplate(), QStringLiteral("{year}/{month}"));
    EXPECT_EQ(stores.destinations.lastUsedID(), stores.destinations.favoriteForPath(chosen)->id);
    // The preset knows its folder as the favorite does, by its drive wherever that is mounted later.
    ASSERT_TRUE(stores.destinations.favoriteForPath(chosen)->bookmark.has_value());
    EXPECT_EQ(applied.preset.destinationBookmark, stores.destinations.favoriteForPath(chosen)->bookmark);
    EXPECT_TRUE(stores.settings.ejectAfterOffload());
    EXPECT_FALSE(stores.settings.playSuccessSound());
    EXPECT_FALSE(stores.settings.askToImport());
    // What the next launch reads.
    PresetStore reread(stores.folder.path() + u"/presets.json");
    // Two presets: the "Weekly" added above and the "Weekly 2" made by apply. Reading through a
    // second store on the same file proves they were written, not just kept in memory.
    EXPECT_EQ(reread.presets().size(), 2);
    EXPECT_EQ(reread.activeID(), applied.preset.id);
    EXPECT_EQ(reread.preset(applied.preset.id)->destinationBookmark, applied.preset.destinationBookmark);
}

TEST(OnboardingApplier, WithoutUseNowOnlyTheThreeSettingsAndTheFavoriteChange)
{
    Stores stores;
    const QString chosen = stores.path(QStringLiteral("Footage"));
    // A value that apply would overwrite if useNow were on, which makes an untouched setting
    // distinguishable from an empty one.
    stores.settings.setDestinationPath(QStringLiteral("/before"));
    OnboardingDraft draft = draftFor(chosen, true, false);
    draft.ejectAfterOffload = true;
    const OnboardingApplied applied = stores.apply(draft);
    EXPECT_FALSE(stores.presets->activeID().has_value());
    EXPECT_EQ(stores.settings.destinationPath(), QStringLiteral("/before"));
    EXPECT_TRUE(stores.settings.ejectAfterOffload());
    // The preset is still added to the store and still carries the chosen folder; without useNow
    // it is just not made active.
    EXPECT_EQ(stores.presets->presets().size(), 1);
    EXPECT_EQ(applied.preset.destinationPath, chosen);
}

TEST(OnboardingApplier, AMissingVideosFolderIsCreated)
{
    Stores stores;
    // Two levels, home and Videos, are missing here. Stores::path() is not used because it would
    // create them first.
    const QString videos = stores.folder.path() + u"/home/Videos";
    const OnboardingApplied applied = stores.apply(draftFor(videos));
    EXPECT_TRUE(applied.problems.isEmpty());
    EXPECT_TRUE(QDir(videos).exists());
}

TEST(OnboardingApplier, AFailedPresetWriteIsReportedAndThePresetKept)
{
    Stores stores;
    // A regular file where the store's folder should be: every write fails, even as root.
    QFile blocker(stores.folder.path() + u"/blocked");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    stores.presets = std::make_unique<PresetStore>(stores.folder.path() + u"/blocked/presets.json");
    const OnboardingApplied applied = stores.apply(draftFor(stores.path(QStringLiteral("Footage"))));
    ASSERT_FALSE(applied.problems.isEmpty());
    // Only the fixed beginning is compared; the text after the colon is left open.
    EXPECT_TRUE(applied.problems.first().startsWith(QStringLiteral("Couldn’t save your presets: ")));
    // The failed write does not roll anything back: the preset stays in the store's memory and is
    // the active one.
    EXPECT_EQ(stores.presets->presets().size(), 1);
    EXPECT_EQ(stores.presets->activeID(), applied.preset.id);
}

TEST(OnboardingApplier, CanChooseDefaultNeedsAnotherFavorite)
{
    Stores stores;
    const QString a = stores.path(QStringLiteral("A"));
    // With no favorites the first one becomes the default anyway, so there is nothing to choose.
    // The same holds below once A is the only favorite. Choosing makes sense for B, or while no
    // folder is picked yet, because A is then another favorite.
    EXPECT_FALSE(OnboardingApplier::canChooseDefault(a, stores.destinations));
    stores.destinations.add(a);
    EXPECT_FALSE(OnboardingApplier::canChooseDefault(a, stores.destinations));
    EXPECT_TRUE(OnboardingApplier::canChooseDefault(stores.path(QStringLiteral("B")), stores.destinations));
    EXPECT_TRUE(OnboardingApplier::canChooseDefault(std::nullopt, stores.destinations));
}
