/*
 * Tests the general settings page: the menu bar section, the media categories, the short clip
 * slider and the switches for what follows an offload. Each test fills the rig's settings first,
 * then builds the page with makeGeneral(), clicks real controls and reads the result from the
 * settings, the stored defaults or the autostart folder. The order matters where a test wants to
 * see how stored values are first shown. The login switch differs from the rest, because its state
 * comes from a file on disk that can change, or fail to be written, without the page having a say.
 */
#include "SettingsTestRig.h"
#include "ui/settings/GeneralSettingsView.h"
#include "ui/settings/MenuBarSettingsSection.h"
#include "ui/settings/ShortClipSlider.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QToolButton>

namespace {

// Builds the page and shows it at once, since the visibility checks need a shown window. The tray
// answer is passed as a function, and tray is captured by value because the function is used after
// this call has returned.
std::unique_ptr<GeneralSettingsView> makeGeneral(SettingsRig &rig, bool tray = true)
{
    GeneralSettingsView::Options options;
    options.trayAvailable = [tray] { return tray; };
    auto view = std::make_unique<GeneralSettingsView>(rig.model().settings(), rig.model().loginItem(), options);
    view->show();
    return view;
}

} // namespace

// The two leading switches. What hangs on them is derived in the test, so the rows hold no
// expected results.
struct EnablingCase
{
    bool keepRunning;
    bool askToImport;
};

class MenuBarEnabling : public testing::TestWithParam<EnablingCase>
{
};

TEST_P(MenuBarEnabling, DependentControlsAreGreyedOutButKeepTheirValues)
{
    SettingsRig rig;
    AppSettings &settings = rig.settings();
    // Stored before the page is built, so a greyed-out control can be checked for showing the
    // stored value and not a blank or a substitute.
    settings.setImportPromptStyle(ImportPromptStyle::panel);
    settings.setShowMenuBarIcon(false);
    settings.setKeepRunningInMenuBar(GetParam().keepRunning);
    settings.setAskToImport(GetParam().askToImport);
    auto view = makeGeneral(rig);
    MenuBarSettingsSection *section = view->menuBar();

    EXPECT_TRUE(section->keepRunning()->isEnabled());
    EXPECT_TRUE(section->askToImport()->isEnabled());
    // The prompt style hangs on asking to import, while the icon and the login switch hang on
    // keeping the app running. Neither leader affects the other's dependants.
    EXPECT_EQ(section->promptStyle()->isEnabled(), GetParam().askToImport);
    EXPECT_EQ(section->showIcon()->isEnabled(), GetParam().keepRunning);
    EXPECT_EQ(section->openAtLogin()->isEnabled(), GetParam().keepRunning);
    EXPECT_EQ(section->promptStyle()->currentText(), QStringLiteral("Floating panel"));
    EXPECT_FALSE(section->showIcon()->isChecked());
    EXPECT_EQ(settings.importPromptStyle(), ImportPromptStyle::panel);

    // Switching the leading setting over enables or disables its dependants at once.
    section->keepRunning()->click();
    // A click flips the switch, so every expectation from here on is the negated parameter: for a
    // row with keepRunning false, both dependants go from disabled to enabled.
    EXPECT_EQ(settings.keepRunningInMenuBar(), !GetParam().keepRunning);
    EXPECT_EQ(section->showIcon()->isEnabled(), !GetParam().keepRunning);
    EXPECT_EQ(section->openAtLogin()->isEnabled(), !GetParam().keepRunning);
    section->askToImport()->click();
    EXPECT_EQ(section->promptStyle()->isEnabled(), !GetParam().askToImport);
    EXPECT_EQ(section->promptStyle()->currentText(), QStringLiteral("Floating panel"));
}

// All four combinations, so each leader is tried with the other one both on and off.
INSTANTIATE_TEST_SUITE_P(Table, MenuBarEnabling,
                         testing::Values(EnablingCase{false, false}, EnablingCase{false, true},
                                         EnablingCase{true, false}, EnablingCase{true, true}));

TEST(MenuBarSection, ThePickerOffersNotificationThenFloatingPanelAndStoresTheChoice)
{
    SettingsRig rig;
    auto view = makeGeneral(rig);
    QComboBox *picker = view->menuBar()->promptStyle();
    ASSERT_EQ(picker->count(), 2);
    EXPECT_EQ(picker->itemText(0), QStringLiteral("Notification"));
    EXPECT_EQ(picker->itemText(1), QStringLiteral("Floating panel"));
    picker->setCurrentIndex(1);
    // Sent by hand, since moving the index from code does not count as a user's choice and the
    // signal would stay silent.
    Q_EMIT picker->activated(1);
    EXPECT_EQ(rig.settings().importPromptStyle(), ImportPromptStyle::panel);
    EXPECT_EQ(rig.defaults().string(QStringLiteral("importPromptStyle")), QStringLiteral("panel"));
}

TEST(MenuBarSection, OpenAtLoginWritesAndRemovesTheAutostartEntry)
{
    SettingsRig rig;
    // The login switch is disabled while this is off, and click() does nothing on a disabled
    // button.
    rig.settings().setKeepRunningInMenuBar(true);
    auto view = makeGeneral(rig);
    QCheckBox *login = view->menuBar()->openAtLogin();
    const QString entry = rig.autostartFolder + QStringLiteral("/orvel.desktop");
    EXPECT_FALSE(login->isChecked());

    login->click();
    EXPECT_TRUE(login->isChecked());
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // The program path holds a space, so it has to stand in quotes or a desktop would split it
    // into two words. The argument stays outside the quotes, and the line break shows that nothing
    // follows it.
    EXPECT_TRUE(text.contains("Exec=\"/opt/Orvel Apps/orvel\" --autostart\n")) << text.constData();
    file.close();

    login->click();
    EXPECT_FALSE(login->isChecked());
    EXPECT_FALSE(QFile::exists(entry));
}

TEST(MenuBarSection, AnEntryChangedOutsideShowsWhenTheSectionIsShownAgain)
{
    SettingsRig rig;
    rig.settings().setKeepRunningInMenuBar(true);
    auto view = makeGeneral(rig);
    EXPECT_FALSE(view->menuBar()->openAtLogin()->isChecked());
    // Hidden first, so that the later show() is what makes the section look at the disk again.
    view->hide();
    // QFile creates a missing file but not a missing folder, and nothing has been registered yet.
    QDir().mkpath(rig.autostartFolder);
    QFile file(rig.autostartFolder + QStringLiteral("/orvel.desktop"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // This entry names another program path than the one the section writes itself in the test
    // above, and it still counts as switched on.
    file.write(LoginItem::desktopEntry(QStringLiteral("/usr/bin/orvel")));
    file.close();
    view->show();
    EXPECT_TRUE(view->menuBar()->openAtLogin()->isChecked());
}

TEST(MenuBarSection, AFailedRegistrationShowsTheSystemsReasonAndSpringsBack)
{
    SettingsRig rig;
    rig.settings().setKeepRunningInMenuBar(true);
    // A file where the autostart folder should be: the entry cannot be written.
    QDir().mkpath(QFileInfo(rig.autostartFolder).path());
    // Only the parent folder is created before this, so that the folder's own name is free to be
    // taken by a plain file.
    QFile blocker(rig.autostartFolder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    auto view = makeGeneral(rig);
    MenuBarSettingsSection *section = view->menuBar();
    EXPECT_TRUE(section->loginError()->isHidden());

    section->openAtLogin()->click();
    // The click checks the box first. When writing fails it has to go back, or it would promise a
    // start at login that will not happen.
    EXPECT_FALSE(section->openAtLogin()->isChecked());
    EXPECT_TRUE(section->loginError()->isVisible());
    EXPECT_FALSE(section->loginError()->text().isEmpty());
    // The reason is passed on word for word from the login item, so the page adds no text of its
    // own.
    EXPECT_EQ(section->loginError()->text(), rig.model().loginItem().lastError());

    // The next attempt clears the text before it runs.
    QFile::remove(rig.autostartFolder);
    // With the blocking file gone the folder can be created, so the same click now succeeds and
    // the old reason must not stay on screen.
    section->openAtLogin()->click();
    EXPECT_TRUE(section->openAtLogin()->isChecked());
    EXPECT_TRUE(section->loginError()->isHidden());
}

// Both cards carry the same name, so only the identity tells the rows apart. Removing by name
// would drop both, or the wrong one.
TEST(MenuBarSection, AskAgainRemovesOnlyTheCardOfItsRow)
{
    SettingsRig rig;
    rig.settings().setIgnoredImportCards({{QStringLiteral("UUID-1"), QStringLiteral("EOS_DIGITAL")},
                                          {QStringLiteral("UUID-2"), QStringLiteral("EOS_DIGITAL")}});
    auto view = makeGeneral(rig);
    QWidget *box = view->menuBar()->ignoredCards();
    EXPECT_TRUE(box->isVisible());
    QList<QPushButton *> buttons = box->findChildren<QPushButton *>(QStringLiteral("askAgain"));
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_EQ(buttons[1]->accessibleName(), QStringLiteral("Ask again for EOS_DIGITAL"));
    // Presses the second row's button, so UUID-1 has to be the one left.
    buttons[1]->click();
    QCoreApplication::processEvents();
    ASSERT_EQ(rig.settings().ignoredImportCards().size(), 1);
    EXPECT_EQ(rig.settings().ignoredImportCards().first().identity, QStringLiteral("UUID-1"));

    // qWait() also delivers deferred deletions, which processEvents() may leave waiting. Without
    // it the search below could still find buttons of rows that have been given up. The pointers
    // found earlier must not be used again, hence the new search.
    QTest::qWait(0);
    buttons = box->findChildren<QPushButton *>(QStringLiteral("askAgain"));
    ASSERT_EQ(buttons.size(), 1);
    buttons[0]->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(rig.settings().ignoredImportCards().isEmpty());
    EXPECT_TRUE(box->isHidden());
}

// The note needs two things at once: no tray, and the wish to keep running. Taking away either one
// hides it.
TEST(MenuBarSection, WithoutATrayKeepRunningSaysThatOrvelQuitsWithItsWindow)
{
    SettingsRig rig;
    rig.settings().setKeepRunningInMenuBar(true);
    auto withTray = makeGeneral(rig, true);
    EXPECT_TRUE(withTray->menuBar()->noTrayNote()->isHidden());
    // The second page is opened on the same settings, so only the tray answer differs between the
    // two.
    auto withoutTray = makeGeneral(rig, false);
    EXPECT_TRUE(withoutTray->menuBar()->noTrayNote()->isVisible());
    withoutTray->menuBar()->keepRunning()->click();
    EXPECT_TRUE(withoutTray->menuBar()->noTrayNote()->isHidden());
}

// Looks for the section both through the accessor and by object name, so one that was built but
// not returned would be found as well.
TEST(GeneralSettings, WithoutAnUpdateFeedTheCreditsFollowTheTraySection)
{
    SettingsRig rig;
    auto view = makeGeneral(rig);
    EXPECT_EQ(view->updateSection(), nullptr);
    EXPECT_EQ(view->findChild<QWidget *>(QStringLiteral("updateSection")), nullptr);
    // Reads real positions, which exist only because makeGeneral() has shown the page and so laid
    // it out.
    EXPECT_LT(view->menuBar()->geometry().bottom(), view->credits()->geometry().top());
}

TEST(GeneralSettings, AllCategoriesMayBeSwitchedOff)
{
    SettingsRig rig;
    auto view = makeGeneral(rig);
    for (MediaCategory category : MediaCategory::allCases()) {
        QCheckBox *toggle = view->categoryToggle(category);
        ASSERT_NE(toggle, nullptr);
        // Clicks only what is on. A click on a category that is already off would switch it on.
        if (toggle->isChecked())
            toggle->click();
    }
    // An empty set is allowed, so the last category is not held on by force. Switching one back on
    // then gives a set of exactly that one.
    EXPECT_TRUE(rig.settings().includedCategories().isEmpty());
    for (MediaCategory category : MediaCategory::allCases())
        EXPECT_FALSE(view->categoryToggle(category)->isChecked());
    view->categoryToggle(MediaCategory::audio)->click();
    EXPECT_EQ(rig.settings().includedCategories(), QSet<MediaCategory>{MediaCategory::audio});
}

TEST(GeneralSettings, TheSliderMapsOffAndSecondsOntoTheTwoSettings)
{
    SettingsRig rig;
    AppSettings &settings = rig.settings();
    settings.setShortClipSeconds(5);
    settings.setSkipShortClips(true);
    auto view = makeGeneral(rig);
    QSlider *slider = view->shortClips()->slider();
    EXPECT_EQ(slider->value(), 5);

    slider->setValue(0);
    // Position 0 turns skipping off but leaves the 5 seconds in place, so the old threshold is not
    // lost. Any other position sets both values, as 12 does below.
    EXPECT_FALSE(settings.skipShortClips());
    EXPECT_EQ(settings.shortClipSeconds(), 5);
    EXPECT_EQ(view->shortClips()->readoutLabel()->text(), QStringLiteral("Off"));

    slider->setValue(12);
    EXPECT_TRUE(settings.skipShortClips());
    EXPECT_EQ(settings.shortClipSeconds(), 12);
    EXPECT_EQ(view->shortClips()->readoutLabel()->text(), QStringLiteral("12 s"));

    // A stored 45 is shown at the slider's end and read unchanged.
    settings.setShortClipSeconds(45);
    // The slider ends at 30, while the readout shows the setting itself. Moving the slider to its
    // end must not be taken for a user's move, or the stored 45 would be overwritten with 30.
    EXPECT_EQ(slider->value(), 30);
    EXPECT_EQ(view->shortClips()->readoutLabel()->text(), QStringLiteral("45 s"));
    EXPECT_EQ(settings.shortClipSeconds(), 45);
}

TEST(GeneralSettings, AfterOffloadTogglesStoreAtOnce)
{
    SettingsRig rig;
    auto view = makeGeneral(rig);
    // The starting value is read and not assumed, so the test holds whatever the default is.
    const bool eject = rig.settings().ejectAfterOffload();
    view->eject()->click();
    EXPECT_EQ(rig.settings().ejectAfterOffload(), !eject);
    // Read from the defaults and not from the settings object, which shows that the click reached
    // the store without a separate save.
    EXPECT_EQ(rig.defaults().storedBool(QStringLiteral("ejectAfterOffload")), !eject);
    const bool sound = rig.settings().playSuccessSound();
    view->sound()->click();
    EXPECT_EQ(rig.settings().playSuccessSound(), !sound);
}
