/*
 * Drives the cameras, destinations and presets settings views, and the preset editor, the way a
 * user would: clicks, keys, row moves and menu entries go into the widgets, and the checks read
 * the stores, the widgets and the JSON files behind them. A test fills the stores, builds a view
 * over them and then acts, because what the view shows at opening is often part of the check.
 * Typing goes to whichever widget has the focus at each key, so a view that rebuilds a field in
 * the middle of a word fails the test. The preset tests reach the current setup through a wrapper
 * that can pretend to be busy.
 */
#include "SettingsTestRig.h"
#include "ui/settings/CamerasSettingsView.h"
#include "ui/settings/DestinationsSettingsView.h"
#include "ui/settings/PresetEditor.h"
#include "ui/settings/PresetWriteBack.h"
#include "ui/settings/PresetsSettingsView.h"
#include "ui/settings/SettingsText.h"
#include "ui/settings/ShortClipSlider.h"
#include "ui/settings/StoreList.h"
#include "support/HangLimit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QToolButton>

namespace {

// A file that cannot be opened and one that holds no JSON object both give an empty object, so a
// failed save surfaces as a missing value in the caller's checks and not as an error here.
QJsonObject readJson(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Shows `widget` as the active window, so that keyboard focus is real.
void showActive(QWidget &widget)
{
    widget.show();
    widget.activateWindow();
    // A failed ASSERT leaves only this helper. The failure is recorded, but the calling test
    // carries on with a window that may have no focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&widget, HangLimit::msecs));
}

// Types `text` one character at a time into the focused widget.
void typeInFocus(const QString &text)
{
    // The focused widget is looked up again for each key: if storing one character moves the
    // focus, the remaining ones land elsewhere and the caller's checks notice. Something must hold
    // the focus, and `text` must stay within Latin-1, since toLatin1() turns other characters into
    // 0.
    for (const QChar c : text)
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
}

// Passes everything on to the real setup, but lets a test claim that an offload is running without
// starting one.
struct TestSetup : PresetSetup
{
    explicit TestSetup(AppModel &model) : real(model.presetController()) { }
    ControllerPresetSetup real;
    // Can only add to the real state: with false here, isBusy() still reports a real offload.
    bool busy = false;
    bool isBusy() const override { return busy || real.isBusy(); }
    bool activePresetIsEdited() const override { return real.activePresetIsEdited(); }
    void applyPreset(const OffloadPreset &preset) override { real.applyPreset(preset); }
};

} // namespace

// Cameras

TEST(CamerasTab, AddingNamesUniquelySelectsAndFocusesTheNewRow)
{
    SettingsRig rig;
    CameraStore &cameras = rig.model().cameras();
    // Lower case on purpose. The next name offered is "New Camera", and getting "New Camera 2"
    // instead shows that names are compared without regard to case.
    cameras.add(QStringLiteral("new camera"), QString());
    CamerasSettingsView view(cameras);
    showActive(view);
    // With the old row selected beforehand, the selection check below proves that adding replaces
    // the selection and does not extend it.
    view.list()->selectAll();
    view.addButton()->click();
    ASSERT_EQ(cameras.cameras().size(), 2);
    const Camera added = cameras.cameras().last();
    EXPECT_EQ(added.name, QStringLiteral("New Camera 2"));
    EXPECT_EQ(view.list()->selectedIds(), std::set<QUuid>{added.id});
    EXPECT_TRUE(view.nameField(added.id)->hasFocus());
    // Frees "New Camera 2", so the next add takes it again: the number is the lowest one free, not
    // a running counter or the row count. The add after that finds 2 taken and gets 3.
    cameras.rename(added.id, QStringLiteral("Other"));
    view.addButton()->click();
    EXPECT_EQ(cameras.cameras().last().name, QStringLiteral("New Camera 2"));
    view.addButton()->click();
    EXPECT_EQ(cameras.cameras().last().name, QStringLiteral("New Camera 3"));
}

TEST(CamerasTab, TypingFiveCharactersWritesFiveTimesAndKeepsTheFocus)
{
    SettingsRig rig;
    CameraStore &cameras = rig.model().cameras();
    CamerasSettingsView view(cameras);
    showActive(view);
    view.addButton()->click();
    const QUuid id = cameras.cameras().last().id;
    QLineEdit *field = view.nameField(id);
    ASSERT_TRUE(field->hasFocus());
    // A new row's name starts out selected, so typing would replace it. End drops the selection
    // and puts the cursor behind "New Camera".
    QTest::keyClick(field, Qt::Key_End);
    // Created after the add, so that only the typing is counted.
    QSignalSpy writes(&cameras, &CameraStore::camerasChanged);
    // Five characters with the leading blank, hence five change signals: one write per key,
    // neither gathered up nor doubled.
    typeInFocus(QStringLiteral(" FX6!"));
    EXPECT_EQ(writes.count(), 5);
    EXPECT_EQ(QApplication::focusWidget(), field);
    EXPECT_EQ(view.nameField(id), field); // the row was not rebuilt
    EXPECT_EQ(cameras.camera(id)->name, QStringLiteral("New Camera FX6!"));
    // Read straight after the last key with no wait, so the save has to be finished by the time
    // the key has been handled.
    const QJsonObject file = readJson(rig.path(QStringLiteral("cameras.json")));
    EXPECT_TRUE(QJsonDocument(file).toJson().contains("New Camera FX6!"));

    // The code field stores as typed, blanks included.
    QLineEdit *code = view.codeField(id);
    // The new row gives the focus to the name, so the code field has to be given it by hand.
    code->setFocus();
    typeInFocus(QStringLiteral("A "));
    EXPECT_EQ(cameras.camera(id)->code, QStringLiteral("A "));
    EXPECT_EQ(QApplication::focusWidget(), code);
}

// Return ends editing a new camera's name: the name typed is kept, the field no longer takes the keys, and the list
// does, its selection still on the new camera.
TEST(CamerasTab, ReturnEndsEditingANewCamerasName)
{
    SettingsRig rig;
    CameraStore &cameras = rig.model().cameras();
    CamerasSettingsView view(cameras);
    showActive(view);
    view.addButton()->click();
    const QUuid id = cameras.cameras().last().id;
    QLineEdit *field = view.nameField(id);
    ASSERT_TRUE(field->hasFocus());
    // No End key first, unlike in the test above: the selected "New Camera" is replaced as a whole
    // by "FX6".
    typeInFocus(QStringLiteral("FX6"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_FALSE(field->hasFocus());
    // A selection left behind would still make the name look as if it were being edited.
    EXPECT_FALSE(field->hasSelectedText());
    EXPECT_EQ(QApplication::focusWidget(), view.list());
    EXPECT_EQ(cameras.camera(id)->name, QStringLiteral("FX6"));
    EXPECT_EQ(view.nameField(id)->text(), QStringLiteral("FX6"));
    EXPECT_EQ(view.list()->selectedIds(), std::set<QUuid>{id});
}

TEST(CamerasTab, RemovingDeletesTheSelectionAndTheDeleteCommandWithNothingSelectedWritesNothing)
{
    SettingsRig rig;
    CameraStore &cameras = rig.model().cameras();
    for (const char *name : {"A", "B", "C"})
        cameras.add(QString::fromLatin1(name), QString());
    CamerasSettingsView view(cameras);
    view.show();
    // The button is disabled with nothing selected, but the Delete key still reaches the list, so
    // that path needs its own check that the store is left alone.
    EXPECT_FALSE(view.removeButton()->isEnabled());
    QSignalSpy writes(&cameras, &CameraStore::camerasChanged);
    QTest::keyClick(view.list(), Qt::Key_Delete);
    EXPECT_EQ(writes.count(), 0);

    // A and C are not neighbours. Removing by row number from the top would shift the rows after
    // the first removal and take the wrong one; B being left shows that both chosen cameras went.
    view.list()->selectOnly({cameras.cameras()[0].id, cameras.cameras()[2].id});
    EXPECT_TRUE(view.removeButton()->isEnabled());
    view.removeButton()->click();
    ASSERT_EQ(cameras.cameras().size(), 1);
    EXPECT_EQ(cameras.cameras()[0].name, QStringLiteral("B"));
    // Removing cameras leaves nothing selected, whereas deleting a preset selects a neighbour.
    // With the selection gone, the button has to be disabled again.
    EXPECT_TRUE(view.list()->selectedIds().empty());
    EXPECT_FALSE(view.removeButton()->isEnabled());

    // Removing the last row brings up the empty state in place of the list's rows.
    view.list()->selectAll();
    view.removeButton()->click();
    EXPECT_TRUE(view.emptyState()->isVisible());
}

TEST(CamerasTab, DraggedRowsAreReorderedByTheStore)
{
    SettingsRig rig;
    CameraStore &cameras = rig.model().cameras();
    for (const char *name : {"A", "B", "C"})
        cameras.add(QString::fromLatin1(name), QString());
    CamerasSettingsView view(cameras);
    view.show();
    // The second argument is the place to insert before. Row 2 is C, put before row 0, which gives
    // C, A, B.
    view.list()->moveRows({2}, 0);
    QStringList names;
    // The names come from the row widgets and afterwards from the file, so the order on screen and
    // the order saved must both follow the move.
    for (int row = 0; row < view.list()->count(); ++row)
        names.append(view.nameField(view.list()->idAt(row))->text());
    EXPECT_EQ(names, strings({"C", "A", "B"}));
    const QJsonArray stored = readJson(rig.path(QStringLiteral("cameras.json"))).value(QLatin1String("cameras")).toArray();
    ASSERT_EQ(stored.size(), 3);
    EXPECT_EQ(stored[0].toObject().value(QLatin1String("name")).toString(), QStringLiteral("C"));
}

TEST(CamerasTab, AStoreThatCannotSaveShowsTheReasonAndKeepsWhatWasTyped)
{
    QTemporaryDir folder;
    // A plain file stands where the store's path needs a folder, so cameras.json cannot be created
    // below it. Unlike a read-only folder, this also stops an account that ignores permission
    // bits.
    QFile blocker(folder.filePath(QStringLiteral("blocked")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    CameraStore cameras(folder.filePath(QStringLiteral("blocked/cameras.json")));
    CamerasSettingsView view(cameras);
    showActive(view);
    // A store that holds nothing yet gives no error at opening. The footer shows until a save
    // fails, and then the error line takes its place.
    EXPECT_TRUE(view.footer()->isVisible());
    view.addButton()->click();
    typeInFocus(QStringLiteral("X"));
    EXPECT_TRUE(view.errorLine()->isVisible());
    EXPECT_FALSE(view.footer()->isVisible());
    EXPECT_TRUE(SettingsText::warningLabel(view.errorLine())->text().startsWith(
        QStringLiteral("Couldn’t save the camera list: ")));
    // The fixed start of the sentence is 31 characters long, so a size above 32 means that a
    // reason of at least two characters follows it.
    EXPECT_GT(SettingsText::warningLabel(view.errorLine())->text().size(), 32);
    EXPECT_EQ(cameras.cameras().last().name, QStringLiteral("X")); // typed over the selected new name
    EXPECT_EQ(view.nameField(cameras.cameras().last().id)->text(), cameras.cameras().last().name);
}

// Destinations

struct FolderAnswers
{
    // Canned replies for the folder dialog, used up from the front. std::nullopt stands for a
    // cancelled dialog, and so does a list that has run out.
    QList<std::optional<QString>> answers;
    // The start folder and the message of each call, in order, recorded even when the reply is a
    // cancel.
    QList<std::pair<std::optional<QString>, QString>> asked;
    FolderDialog::Chooser chooser()
    {
        // The returned function points back to this object, so it has to outlive the view that
        // uses it. The tests declare it before the view for that reason.
        return [this](const std::optional<QString> &start, const QString &message) {
            asked.append({start, message});
            return answers.isEmpty() ? std::nullopt : answers.takeFirst();
        };
    }
};

TEST(DestinationsTab, AddingAsksForAFolderAndNamesItUniquely)
{
    SettingsRig rig;
    const QString first = rig.path(QStringLiteral("a/Footage"));
    // The two folders have different parents and last parts that differ only in case. That makes
    // them separate favorites with clashing names, also on a file system that ignores case.
    const QString second = rig.path(QStringLiteral("b/footage"));
    QDir().mkpath(first);
    QDir().mkpath(second);
    // The current destination is where the dialog is expected to start when a favorite is added.
    rig.settings().setDestinationPath(first);
    FolderAnswers folders;
    // One reply for each addFavorite() call below: a new folder, a folder whose name clashes, a
    // cancel, and the first folder again with a slash at its end.
    folders.answers = {first, second, std::nullopt, QString(first + u'/')};
    DestinationsSettingsView view(rig.model().settings(), rig.model().destinations(),
                                  rig.model().destinationController(), folders.chooser());
    showActive(view);
    DestinationStore &store = rig.model().destinations();

    view.addFavorite();
    ASSERT_EQ(store.favorites().size(), 1);
    EXPECT_EQ(folders.asked[0].first, first);
    EXPECT_EQ(folders.asked[0].second, QStringLiteral("Choose a folder to add to your favorite destinations."));
    view.addFavorite();
    ASSERT_EQ(store.favorites().size(), 2);
    // The folder's own spelling is kept and only the number is added, although the name clashes
    // with "Footage".
    EXPECT_EQ(store.favorites()[1].name, QStringLiteral("footage 2"));
    EXPECT_TRUE(view.nameField(store.favorites()[1].id)->hasFocus());

    view.addFavorite(); // cancelled
    EXPECT_EQ(store.favorites().size(), 2);
    EXPECT_EQ(view.list()->selectedIds(), std::set<QUuid>{store.favorites()[1].id});

    view.addFavorite(); // already a favorite once standardized
    EXPECT_EQ(store.favorites().size(), 2);
    // The favorite found is selected instead of a second one being added, so the selection goes
    // from the second row back to the first.
    EXPECT_EQ(view.list()->selectedIds(), std::set<QUuid>{store.favorites()[0].id});
}

TEST(DestinationsTab, TypingFiveCharactersWritesFiveTimesAndKeepsTheFocus)
{
    SettingsRig rig;
    const QString folder = rig.path(QStringLiteral("Footage"));
    QDir().mkpath(folder);
    DestinationStore &store = rig.model().destinations();
    // No name is given, so the favorite is named after the last part of its path, "Footage".
    const FavoriteDestination favorite = store.add(folder);
    DestinationsSettingsView view(rig.model().settings(), rig.model().destinations(),
                                  rig.model().destinationController(), {});
    showActive(view);
    QLineEdit *field = view.nameField(favorite.id);
    field->setFocus();
    field->selectAll();
    // Clears the whole name with one key. The empty name is stored as it is, and the folder's name
    // appears only as a placeholder; filling it back into the field would get in the way of typing
    // a new one.
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_EQ(store.favorite(favorite.id)->name, QString()); // cleared at once
    EXPECT_EQ(field->placeholderText(), QStringLiteral("Footage"));
    // Begins after the clearing, so the five signals belong to the five characters of "Disk ".
    QSignalSpy writes(&store, &DestinationStore::favoritesChanged);
    typeInFocus(QStringLiteral("Disk "));
    EXPECT_EQ(writes.count(), 5);
    EXPECT_EQ(QApplication::focusWidget(), field);
    EXPECT_EQ(store.favorite(favorite.id)->name, QStringLiteral("Disk ")); // the trailing space stays
    EXPECT_TRUE(QJsonDocument(readJson(rig.path(QStringLiteral("destinations.json")))).toJson().contains("Disk "));
}

TEST(DestinationsTab, ChangingTheFolderOfTheFavoriteInUseMovesTheDestination)
{
    SettingsRig rig;
    const QString old = rig.path(QStringLiteral("Old"));
    const QString moved = rig.path(QStringLiteral("New"));
    const QString other = rig.path(QStringLiteral("Other"));
    for (const QString &path : {old, moved, other})
        QDir().mkpath(path);
    DestinationStore &store = rig.model().destinations();
    // The trailing blank is stored with the name, yet the dialog message below reads “Main”: the
    // blank is dropped only for display.
    const FavoriteDestination inUse = store.add(old, QStringLiteral("Main "));
    const FavoriteDestination notInUse = store.add(other);
    // Nothing but the equal path makes the first favorite the one in use.
    rig.settings().setDestinationPath(old);
    FolderAnswers folders;
    // The second reply is the folder that the first favorite has just left, so it is free by then
    // and does not count as a duplicate.
    folders.answers = {moved, rig.path(QStringLiteral("Old"))};
    DestinationsSettingsView view(rig.model().settings(), rig.model().destinations(),
                                  rig.model().destinationController(), folders.chooser());
    view.show();

    view.changeFolder(inUse.id);
    EXPECT_EQ(folders.asked[0].first, old);
    EXPECT_EQ(folders.asked[0].second, QStringLiteral("Choose the new folder for “Main”."));
    EXPECT_EQ(store.favorite(inUse.id)->path, moved);
    EXPECT_EQ(rig.settings().destinationPath(), moved);

    // The second favorite's path is not the destination, so only the favorite moves. The
    // destination stays on New, even though the folder chosen here is the one it had before.
    view.changeFolder(notInUse.id);
    EXPECT_EQ(store.favorite(notInUse.id)->path, rig.path(QStringLiteral("Old")));
    EXPECT_EQ(rig.settings().destinationPath(), moved);
}

TEST(DestinationsTab, RemovingTheDefaultGivesTheBadgeToTheFirstAndTheMenuRemovesOnlyItsRow)
{
    SettingsRig rig;
    DestinationStore &store = rig.model().destinations();
    QList<QUuid> ids;
    for (const char *name : {"A", "B", "C", "D"}) {
        const QString path = rig.path(QString::fromLatin1(name));
        QDir().mkpath(path);
        ids.append(store.add(path).id);
    }
    DestinationsSettingsView view(rig.model().settings(), rig.model().destinations(),
                                  rig.model().destinationController(), {});
    view.show();
    // isVisibleTo() the row asks whether the badge would show whenever the row does, so the result
    // does not depend on the row being on screen. The label has to exist in each row asked about,
    // since the result of findChild is used unchecked.
    auto badgeShown = [&](const QUuid &id) {
        return view.row(id)->findChild<QLabel *>(QStringLiteral("defaultBadge"))->isVisibleTo(view.row(id));
    };
    // No favorite was made the default, so the first one, A, carries the badge.
    EXPECT_TRUE(badgeShown(ids[0]));
    view.list()->selectOnly({ids[0]});
    // A is the default already, so there is nothing to make; changing its folder is still possible
    // with one row selected.
    EXPECT_FALSE(view.makeDefaultButton()->isEnabled());
    EXPECT_TRUE(view.changeFolderButton()->isEnabled());
    view.removeButton()->click();
    // With A gone, B is the first favorite and takes over the badge.
    EXPECT_TRUE(badgeShown(ids[1]));

    view.list()->selectOnly({ids[1], ids[2], ids[3]});
    // Both commands work on one favorite, so three selected rows disable them.
    EXPECT_FALSE(view.changeFolderButton()->isEnabled());
    EXPECT_FALSE(view.makeDefaultButton()->isEnabled());
    // Opened on C while B, C and D are selected. The menu's last entry removes C alone, whereas
    // the remove button takes the whole selection. The menu also has the view as its parent; being
    // declared later, it is deleted first and leaves the view's children by itself.
    std::unique_ptr<QMenu> menu(view.rowMenu(ids[2], &view));
    menu->actions().last()->trigger();
    EXPECT_FALSE(store.favorite(ids[2]));
    EXPECT_EQ(view.list()->selectedIds(), (std::set<QUuid>{ids[1], ids[3]}));

    // A and C are gone, so the rows are B and D, and row 1 is D.
    view.list()->moveRows({1}, 0); // D to the top; the default stays B by identifier
    EXPECT_EQ(store.favorites()[0].id, ids[3]);
}

TEST(DestinationsTab, AMissingFolderIsShownNotConnected)
{
    SettingsRig rig;
    DestinationStore &store = rig.model().destinations();
    // The folder is never created; the store takes the favorite all the same.
    const FavoriteDestination gone = store.add(rig.path(QStringLiteral("gone")));
    DestinationsSettingsView view(rig.model().settings(), rig.model().destinations(),
                                  rig.model().destinationController(), {});
    view.show();
    // The folder is checked off the main thread: the row says so once the answer is in.
    ASSERT_TRUE(waitUntil([&] { return view.pendingChecks() == 0; }));
    // Looked up by presence: a row whose folder is found has no such label at all.
    EXPECT_NE(view.row(gone.id)->findChild<QLabel *>(QStringLiteral("notConnected")), nullptr);
    EXPECT_EQ(DestinationsSettingsView::abbreviatedPath(QDir::homePath() + QStringLiteral("/Movies")),
              QStringLiteral("~/Movies"));
    // The added "x" makes this a neighbour of the home folder, as /home/mex is to /home/me. A bare
    // comparison of the beginnings would shorten it wrongly; the match has to end at a slash.
    EXPECT_EQ(DestinationsSettingsView::abbreviatedPath(QDir::homePath() + QStringLiteral("x/Movies")),
              QDir::homePath() + QStringLiteral("x/Movies"));
    // No such folder is created here, so the answer has to come from the path itself.
    EXPECT_TRUE(DestinationsSettingsView::isOnDrive(QStringLiteral("/media/me/CARD/Footage")));
    EXPECT_FALSE(DestinationsSettingsView::isOnDrive(QDir::homePath()));
}

// Presets

TEST(PresetsTab, AddDuplicateDeleteAndReorderMoveTheSelectionAsTheyShould)
{
    SettingsRig rig;
    TestSetup setup(rig.model());
    PresetStore &presets = rig.model().presets();
    PresetsSettingsView view(rig.presets(), setup);
    view.show();
    EXPECT_FALSE(view.deleteButton()->isEnabled());
    EXPECT_FALSE(view.duplicateButton()->isEnabled());
    EXPECT_TRUE(view.placeholder()->isVisible());
    EXPECT_EQ(view.placeholderText()->text(), QStringLiteral("Click + to save the current setup as a preset."));

    // Three clicks give "New Preset", "New Preset 2" and "New Preset 3", and each click moves the
    // selection, and with it the editor, to the new preset.
    view.addButton()->click();
    view.addButton()->click();
    view.addButton()->click();
    ASSERT_EQ(presets.presets().size(), 3);
    EXPECT_EQ(presets.presets()[1].name, QStringLiteral("New Preset 2"));
    EXPECT_EQ(view.selection(), presets.presets()[2].id);
    ASSERT_NE(view.editor(), nullptr);
    EXPECT_EQ(view.editor()->id(), presets.presets()[2].id);
    EXPECT_FALSE(presets.activeID()); // adding does not apply

    view.select(presets.presets()[0].id);
    view.duplicateButton()->click();
    ASSERT_EQ(presets.presets().size(), 4);
    // The copy of the first preset goes to the end of the list, not next to its original, and is
    // selected there.
    EXPECT_EQ(presets.presets()[3].name, QStringLiteral("New Preset Copy"));
    EXPECT_EQ(view.selection(), presets.presets()[3].id);

    // Deleting the selected middle row selects the row below it; the last row, the new last row.
    const QUuid below = presets.presets()[2].id;
    // The rows are now New Preset, New Preset 2, New Preset 3 and New Preset Copy. Deleting 2
    // selects 3; deleting the copy afterwards leaves 3 as the last row, and so selects it again.
    view.select(presets.presets()[1].id);
    view.deleteButton()->click();
    EXPECT_EQ(view.selection(), below);
    view.select(presets.presets().last().id);
    view.deleteButton()->click();
    EXPECT_EQ(view.selection(), presets.presets().last().id);

    // Reordering keeps the selection with its preset and is saved at once.
    const QUuid selected = *view.selection();
    // Two rows are left, with the selected one second. After the move it is row 0, so a selection
    // kept by row number would now point at the other preset.
    view.list()->moveRows({1}, 0);
    EXPECT_EQ(presets.presets()[0].id, selected);
    EXPECT_EQ(view.selection(), selected);
    const QJsonArray stored = readJson(rig.path(QStringLiteral("presets.json"))).value(QLatin1String("presets")).toArray();
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(QUuid::fromString(stored[0].toObject().value(QLatin1String("id")).toString()), selected);

    view.select(presets.presets()[0].id);
    // The first click selects the remaining preset, which is why the second click needs no
    // selecting in between. After it nothing is left to select and the placeholder returns.
    view.deleteButton()->click();
    view.deleteButton()->click();
    EXPECT_FALSE(view.selection());
    EXPECT_TRUE(view.placeholder()->isVisible());
}

TEST(PresetsTab, TheActiveRowCarriesItsBadgeAndTheTabOpensOnIt)
{
    SettingsRig rig;
    TestSetup setup(rig.model());
    PresetStore &presets = rig.model().presets();
    presets.add(rig.model().presetController().currentSetupAsPreset(QStringLiteral("First")));
    // Built here but added only at the end, so the checks on the badge run with two presets in the
    // store.
    OffloadPreset blank = rig.model().presetController().currentSetupAsPreset(QStringLiteral("   "));
    const OffloadPreset active
        = presets.add(rig.model().presetController().currentSetupAsPreset(QStringLiteral("Wedding")));
    // The second preset is the one applied, so opening on it cannot be mistaken for opening on the
    // first row.
    rig.model().presetController().applyPreset(active);
    PresetsSettingsView view(rig.presets(), setup);
    view.show();
    EXPECT_EQ(view.selection(), active.id);
    EXPECT_EQ(view.badge(active.id), QStringLiteral("In use"));
    // Changes the setup and not the preset. The two differ from here on, and the badge has to say
    // so without the view being opened again.
    rig.settings().setFileTemplate(QStringLiteral("{original}"));
    EXPECT_EQ(view.badge(active.id), QStringLiteral("In use · edited"));
    const OffloadPreset untitled = presets.add(blank);
    // A name of nothing but blanks would leave the row looking empty, so a substitute is shown.
    EXPECT_EQ(view.rowName(untitled.id), QStringLiteral("Untitled Preset"));
}

TEST(PresetsTab, AStoreThatCannotSaveShowsTheSentenceAndKeepsTheTypedName)
{
    SettingsRig rig;
    TestSetup setup(rig.model());
    PresetStore &presets = rig.model().presets();
    const OffloadPreset preset
        = presets.add(rig.model().presetController().currentSetupAsPreset(QStringLiteral("Wedding")));
    PresetsSettingsView view(rig.presets(), setup);
    showActive(view);
    EXPECT_FALSE(view.errorLine()->isVisible());
    // The folder of the store file becomes a file: every save fails from now on.
    QDir(rig.path(QString())).remove(QStringLiteral("presets.json"));
    const QString file = rig.path(QStringLiteral("presets.json"));
    // One call makes a folder with the store file's name and a folder inside it, so the path can
    // no longer be written as a file.
    QDir().mkpath(file + QStringLiteral("/blocked"));
    // No preset was applied. The view still opens with its only preset selected, otherwise there
    // would be no editor to ask for the field.
    QLineEdit *name = view.editor()->nameField();
    name->setFocus();
    QTest::keyClick(name, Qt::Key_End);
    typeInFocus(QStringLiteral(" Day"));
    // The failed save does not undo the edit: the store keeps the new name in memory, and the
    // field keeps text and focus.
    EXPECT_EQ(presets.preset(preset.id)->name, QStringLiteral("Wedding Day"));
    EXPECT_EQ(name->text(), QStringLiteral("Wedding Day"));
    EXPECT_EQ(QApplication::focusWidget(), name);
    EXPECT_TRUE(view.errorLine()->isVisible());
    EXPECT_TRUE(SettingsText::warningLabel(view.errorLine())->text().startsWith(
        QStringLiteral("Couldn’t save your presets: ")));
}

TEST(PresetEditor, AnEditOfThePresetInUseReachesTheSetupOnlyWhileItIsUnchangedAndIdle)
{
    SettingsRig rig;
    TestSetup setup(rig.model());
    PresetStore &presets = rig.model().presets();
    const OffloadPreset preset
        = presets.add(rig.model().presetController().currentSetupAsPreset(QStringLiteral("Wedding")));
    // Makes the setup equal to the preset, the condition for later edits to be passed on.
    rig.model().presetController().applyPreset(preset);
    PresetEditor editor(preset.id, rig.presets(), setup);
    showActive(editor);
    EXPECT_TRUE(editor.inUse()->isVisible());
    // Apply stays hidden while the preset is in use unchanged, since it would do nothing.
    EXPECT_FALSE(editor.apply()->isVisible());

    editor.files()->setFocus();
    editor.files()->selectAll();
    // Each key stores an unfinished template such as "{orig" in the preset and passes it on to the
    // setup. Whether the setup is unchanged has to be judged against the preset before the edit:
    // once the edit is stored the two differ, and nothing would ever be passed on.
    typeInFocus(QStringLiteral("{original}"));
    EXPECT_EQ(presets.preset(preset.id)->fileTemplate, QStringLiteral("{original}"));
    EXPECT_EQ(rig.settings().fileTemplate(), QStringLiteral("{original}"));
    EXPECT_EQ(presets.activeID(), preset.id);
    EXPECT_FALSE(rig.model().presetController().activePresetIsEdited());
    EXPECT_EQ(QApplication::focusWidget(), editor.files());

    // From here an offload seems to run, so edits may reach the preset but not the setup.
    setup.busy = true;
    editor.folders()->setFocus();
    QTest::keyClick(editor.folders(), Qt::Key_End);
    typeInFocus(QStringLiteral("/x"));
    EXPECT_TRUE(presets.preset(preset.id)->folderTemplate.endsWith(QStringLiteral("/x")));
    EXPECT_FALSE(rig.settings().folderTemplate().endsWith(QStringLiteral("/x")));
    // Preset and setup now differ, so Apply appears, but it stays disabled for as long as the
    // setup is busy.
    EXPECT_TRUE(editor.apply()->isVisible());
    EXPECT_FALSE(editor.apply()->isEnabled());

    // The setup now differs: edits are only stored, and the user's own setup stays.
    setup.busy = false;
    // Turns the final "/x" into "/". The setup is idle again, but it missed the two keys typed
    // while busy and so counts as edited; this key is stored in the preset only.
    QTest::keyClick(editor.folders(), Qt::Key_Backspace);
    EXPECT_TRUE(presets.preset(preset.id)->folderTemplate.endsWith(QStringLiteral("/")));
    EXPECT_FALSE(rig.settings().folderTemplate().endsWith(QStringLiteral("/")));
}

TEST(PresetEditor, TheSliderMapsOffAndTheCombosShowFallbacks)
{
    SettingsRig rig;
    TestSetup setup(rig.model());
    PresetStore &presets = rig.model().presets();
    OffloadPreset draft = rig.model().presetController().currentSetupAsPreset(QStringLiteral("Travel"));
    // Off, yet with a length of 3 seconds: the flag and the length are stored separately, and the
    // slider shows both in one position.
    draft.skipShortClips = false;
    draft.shortClipSeconds = 3;
    // Not among the favorites, so the combo box needs an extra entry to show it, with the home
    // folder shortened to "~".
    draft.destinationPath = QDir::homePath() + QStringLiteral("/Elsewhere");
    draft.folderTemplate = QStringLiteral("{nonsense}");
    const OffloadPreset preset = presets.add(draft);
    PresetEditor editor(preset.id, rig.presets(), setup);
    editor.show();
    EXPECT_TRUE(editor.templateWarning()->isVisible());
    EXPECT_EQ(editor.destination()->currentText(), QStringLiteral("~/Elsewhere"));
    EXPECT_EQ(editor.camera()->currentText(), QStringLiteral("Suggested for the card"));
    EXPECT_EQ(editor.rulesSummary()->text(), PresetWriteBack::rulesSummary(preset.fileRules));

    // Leaving zero sets the flag and the length together.
    editor.shortClips()->slider()->setValue(7);
    EXPECT_TRUE(presets.preset(preset.id)->skipShortClips);
    EXPECT_EQ(presets.preset(preset.id)->shortClipSeconds, 7);
    // Zero clears only the flag. The 7 seconds stay stored, so switching off does not lose the
    // length.
    editor.shortClips()->slider()->setValue(0);
    EXPECT_FALSE(presets.preset(preset.id)->skipShortClips);
    EXPECT_EQ(presets.preset(preset.id)->shortClipSeconds, 7);
    EXPECT_EQ(editor.shortClips()->readoutLabel()->text(), QStringLiteral("Off"));

    editor.destination()->setCurrentIndex(0);
    // Qt sends activated() only when the user picks an entry, not for setCurrentIndex(), so the
    // test has to send it.
    Q_EMIT editor.destination()->activated(0);
    // Entry 0 stands for no destination, stored as an empty optional. The extra entry for the
    // folder was there only for the preset's sake and goes with it.
    EXPECT_FALSE(presets.preset(preset.id)->destinationPath);
    EXPECT_EQ(editor.destination()->findText(QStringLiteral("~/Elsewhere")), -1);

    // The stepper goes past the slider's end; the slider stays at 30.
    for (int i = 0; i < 70; ++i)
        editor.shortClips()->stepUp()->click();
    // Seventy clicks are more than enough to reach the limit of 60, and the surplus ones change
    // nothing. The slider stops at 30 and must not write that back, or the length would never get
    // past 30.
    EXPECT_EQ(presets.preset(preset.id)->shortClipSeconds, 60);
    EXPECT_EQ(editor.shortClips()->slider()->value(), 30);
    EXPECT_EQ(editor.shortClips()->readoutLabel()->text(), QStringLiteral("60 s"));
}

TEST(PresetEditor, UseCurrentFileRulesFollowsTheOrderOfTheLists)
{
    SettingsRig rig;
    TestSetup setup(rig.model());
    rig.settings().setFileRules(FileRules::standard());
    PresetStore &presets = rig.model().presets();
    const OffloadPreset preset
        = presets.add(rig.model().presetController().currentSetupAsPreset(QStringLiteral("Rules")));
    PresetEditor editor(preset.id, rig.presets(), setup);
    editor.show();
    // The preset was made from these very rules, so there is nothing to take over.
    EXPECT_FALSE(editor.useCurrentRules()->isEnabled());
    FileRules reordered = FileRules::standard();
    // The same extensions in another order. The comparison must count that as a difference, so
    // rules compared as sets would leave the button disabled.
    std::swap(reordered.proxyExtensions[0], reordered.proxyExtensions[1]);
    rig.settings().setFileRules(reordered);
    // The editor is already open, so the button has to follow changes of the settings by itself.
    EXPECT_TRUE(editor.useCurrentRules()->isEnabled());
    editor.useCurrentRules()->click();
    EXPECT_EQ(presets.preset(preset.id)->fileRules, reordered);
    EXPECT_FALSE(editor.useCurrentRules()->isEnabled());
}

TEST(PresetsTab, TheRowMenuDuplicatesWithoutMovingTheSelectionAndDeletesIntoTheNeighbour)
{
    SettingsRig rig;
    TestSetup setup(rig.model());
    PresetStore &presets = rig.model().presets();
    QList<QUuid> ids;
    for (const char *name : {"A", "B", "C"})
        ids.append(presets.add(rig.model().presetController().currentSetupAsPreset(QString::fromLatin1(name))).id);
    PresetsSettingsView view(rig.presets(), setup);
    view.show();
    // Selects a row other than the one the menu is opened on, so the effect on the selection can
    // be told apart.
    view.select(ids[2]);

    std::unique_ptr<QMenu> menu(view.rowMenu(ids[0], &view));
    QStringList items;
    for (const QAction *action : menu->actions())
        items.append(action->isSeparator() ? QStringLiteral("—") : action->text());
    // The separator is an action too, so Duplicate is at index 1 and Delete at index 3.
    EXPECT_EQ(items, strings({"Apply", "Duplicate", "—", "Delete"}));
    menu->actions().at(1)->trigger();
    EXPECT_EQ(presets.presets().last().name, QStringLiteral("A Copy"));
    EXPECT_EQ(view.selection(), ids[2]);

    menu->actions().at(3)->trigger(); // delete A while C is selected: B takes A's place
    // The rows were A, B, C and A Copy. Deleting from the menu selects the row that moves into the
    // gap, B, even though C was selected and still exists.
    EXPECT_EQ(view.selection(), ids[1]);

    // A menu belongs to the row it was built for, so B needs its own; entry 0 applies that preset.
    menu.reset(view.rowMenu(ids[1], &view));
    menu->actions().at(0)->trigger();
    EXPECT_EQ(presets.activeID(), ids[1]);
    EXPECT_EQ(view.badge(ids[1]), QStringLiteral("In use"));
}

TEST(CamerasTab, ADropPlaceIsTheRowUnderThePointerOrTheOneAfterIt)
{
    SettingsRig rig;
    CameraStore &cameras = rig.model().cameras();
    for (const char *name : {"A", "B", "C", "D"})
        cameras.add(QString::fromLatin1(name), QString());
    CamerasSettingsView view(cameras);
    view.show();
    StoreList *list = view.list();
    const QRect third = list->visualRect(list->model()->index(2, 0));
    // The upper half of a row means the place before it, the lower half the place after it. For C
    // at index 2 that gives 2 and 3, and the free space below the last of four rows gives 4.
    EXPECT_EQ(list->dropRow(QPoint(third.center().x(), third.top() + 2)), 2);
    EXPECT_EQ(list->dropRow(QPoint(third.center().x(), third.bottom() - 2)), 3);
    EXPECT_EQ(list->dropRow(QPoint(third.center().x(), list->viewport()->height() - 2)), 4);
    // A and B dropped on the lower half of C go before D.
    list->moveRows({0, 1}, 3);
    // The place 3 was counted with all four rows present. Taking out A and B leaves C and D, and
    // the same place now lies between them, which gives C, A, B, D.
    QStringList names;
    for (const Camera &camera : cameras.cameras())
        names.append(camera.name);
    EXPECT_EQ(names, strings({"C", "A", "B", "D"}));
}

TEST(DestinationsTab, ADriveMountedWhileTheTabIsOpenConnectsItsFavorite)
{
    SettingsRig rig;
    DestinationStore &store = rig.model().destinations();
    // Not created yet, so the first check finds no folder and the row starts out as not connected.
    const QString folder = rig.path(QStringLiteral("T7/Projects"));
    const FavoriteDestination favorite = store.add(folder, QStringLiteral("T7"));
    ModelMountSource drives;
    store.startWatchingDrives(&drives);
    DestinationsSettingsView view(rig.model().settings(), rig.model().destinations(),
                                  rig.model().destinationController(), {});
    view.show();
    ASSERT_TRUE(waitUntil([&] { return view.pendingChecks() == 0; }));
    EXPECT_NE(view.row(favorite.id)->findChild<QLabel *>(QStringLiteral("notConnected")), nullptr);

    // A QPointer becomes null when its widget is deleted, so a rebuilt field fails the comparison
    // below instead of leaving a dangling pointer.
    const QPointer<QLineEdit> name = view.nameField(favorite.id);
    // Behind "T7". Four typed characters then take the cursor from 2 to 6, where it must still be
    // after the row is updated.
    name->setCursorPosition(2);
    QTest::keyClicks(name, QStringLiteral(" Pro"));

    QDir().mkpath(folder); // the drive arrives with the folder on it
    drives.mount(rig.path(QStringLiteral("T7")), QStringLiteral("T7"));
    // Lets the news of the mount reach the view and start a check. Without it, pendingChecks()
    // could still be 0 from the first round, and the wait below would end too early.
    QCoreApplication::processEvents();
    ASSERT_TRUE(waitUntil([&] { return view.pendingChecks() == 0; }));
    EXPECT_EQ(view.row(favorite.id)->findChild<QLabel *>(QStringLiteral("notConnected")), nullptr);
    ASSERT_EQ(view.nameField(favorite.id), name.data()) << "the name field was built afresh under the typing";
    EXPECT_EQ(name->text(), QStringLiteral("T7 Pro"));
    EXPECT_EQ(name->cursorPosition(), 6);
}

TEST(DestinationsTab, AStoreThatCannotSaveShowsTheSentenceAndKeepsWhatWasTyped)
{
    SettingsRig rig;
    const QString folder = rig.path(QStringLiteral("Footage"));
    QDir().mkpath(folder);
    DestinationStore &store = rig.model().destinations();
    const FavoriteDestination favorite = store.add(folder);
    DestinationsSettingsView view(rig.model().settings(), rig.model().destinations(),
                                  rig.model().destinationController(), {});
    showActive(view);
    EXPECT_TRUE(view.footer()->isVisible());
    // The store's file becomes a folder: every save fails from now on.
    QFile::remove(rig.path(QStringLiteral("destinations.json")));
    // Once the file is removed, its name is taken by a folder with another folder inside, which
    // the store cannot write as a file.
    QDir().mkpath(rig.path(QStringLiteral("destinations.json/blocked")));
    QLineEdit *field = view.nameField(favorite.id);
    field->setFocus();
    // The cursor goes to the end, so that "!" is added behind "Footage".
    QTest::keyClick(field, Qt::Key_End);
    typeInFocus(QStringLiteral("!"));
    EXPECT_EQ(store.favorite(favorite.id)->name, QStringLiteral("Footage!"));
    EXPECT_EQ(field->text(), QStringLiteral("Footage!"));
    EXPECT_EQ(QApplication::focusWidget(), field);
    EXPECT_TRUE(view.errorLine()->isVisible());
    EXPECT_FALSE(view.footer()->isVisible());
    EXPECT_TRUE(SettingsText::warningLabel(view.errorLine())->text().startsWith(
        QStringLiteral("Couldn’t save your favorite destinations: ")));
}

TEST(PresetEditor, RenamingThePresetInUseNeverReappliesItAndAcceptsATakenName)
{
    SettingsRig rig;
    TestSetup setup(rig.model());
    PresetStore &presets = rig.model().presets();
    // Takes the name that the preset in use is going to be given.
    presets.add(rig.model().presetController().currentSetupAsPreset(QStringLiteral("Travel")));
    const OffloadPreset preset
        = presets.add(rig.model().presetController().currentSetupAsPreset(QStringLiteral("Wedding")));
    rig.model().presetController().applyPreset(preset);
    int applies = 0;
    // Wraps the other setup and counts the calls to applyPreset(), passing them on so that
    // behaviour stays the same. Applying Wedding above went straight to the controller and is not
    // counted.
    struct Counting : PresetSetup
    {
        PresetSetup &inner;
        int &applies;
        Counting(PresetSetup &inner, int &applies) : inner(inner), applies(applies) {}
        bool isBusy() const override { return inner.isBusy(); }
        bool activePresetIsEdited() const override { return inner.activePresetIsEdited(); }
        void applyPreset(const OffloadPreset &p) override
        {
            ++applies;
            inner.applyPreset(p);
        }
    } counting(setup, applies);
    PresetEditor editor(preset.id, rig.presets(), counting);
    showActive(editor);
    editor.nameField()->setFocus();
    editor.nameField()->selectAll();
    typeInFocus(QStringLiteral("Travel"));
    // Renaming keeps the typed name although another preset has it. Adding makes names unique, but
    // doing so during typing would change the text under the user's hands.
    EXPECT_EQ(presets.preset(preset.id)->name, QStringLiteral("Travel"));
    EXPECT_EQ(applies, 0);
    EXPECT_EQ(QApplication::focusWidget(), editor.nameField());
    EXPECT_EQ(presets.activeID(), preset.id);
}
