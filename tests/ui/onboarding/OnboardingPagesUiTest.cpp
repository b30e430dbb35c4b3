#include "app/ModelFixture.h"
#include "app/onboarding/OnboardingDrive.h"
#include "app/onboarding/OnboardingStore.h"
#include "stores/AppSettings.h"
#include "stores/DestinationStore.h"
#include "ui/onboarding/GlassButton.h"
#include "ui/onboarding/OnboardingCard.h"
#include "ui/onboarding/OnboardingChip.h"
#include "ui/onboarding/OnboardingDestinationStep.h"
#include "ui/onboarding/OnboardingDone.h"
#include "ui/onboarding/OnboardingLabel.h"
#include "ui/onboarding/OnboardingTemplateStep.h"
#include "ui/onboarding/OrvelArt.h"
#include "ui/onboarding/PreviewTreeView.h"
#include "ui/onboarding/TokenPill.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Scale 1 for every page here, so that sizes in pixels, such as a button 36 high, can be checked
// as plain numbers.
const OnboardingMetrics metrics(1.0);

// The kind shown and the internal flag always agree. Whether the wizard suggests the drive is left
// at its default; the test of a card's row turns that off itself.
OnboardingDrive drive(const QString &name, const QString &path, bool internal)
{
    OnboardingDrive d;
    d.name = name;
    d.kind = internal ? QStringLiteral("Internal") : QStringLiteral("External");
    d.suggestedPath = path;
    d.isInternal = internal;
    d.totalBytes = 1000;
    d.freeBytes = 250;
    return d;
}

// Shows the widget and lets pending events run, so that layout and painting have happened before
// the picture is taken. Several tests call it for the layout alone and ignore the picture.
QImage render(QWidget &widget, QSize size)
{
    widget.resize(size);
    widget.show();
    QCoreApplication::processEvents();
    return widget.grab().toImage();
}

// What the done page reads: a card watcher whose cards the test mounts, the settings, and a store holding a draft of
// `preset`, copying to `destination` when one is given.
struct DoneSurroundings
{
    explicit DoneSurroundings(const QString &preset, const QString &destination = {})
    {
        // The pointer is kept before the source moves into the watcher, which owns it from then
        // on; it is good only while the watcher lives.
        auto source = std::make_unique<ModelMountSource>();
        mounts = source.get();
        watcher = std::make_unique<VolumeWatcher>(std::move(source));
        watcher->start();
        OnboardingDraft draft;
        draft.presetName = preset;
        // Without a destination the draft's path stays as a new draft has it, which is not the
        // same as setting an empty path.
        if (!destination.isEmpty())
            draft.destinationPath = destination;
        store.setDraft(draft);
    }

    ModelMountSource *mounts = nullptr;
    std::unique_ptr<VolumeWatcher> watcher;
    AppSettings settings{nullptr};
    OnboardingStore store{nullptr};
};

} // namespace

TEST(OnboardingBlocks, CardFillFollowsTheAppearanceAndAGlassButtonTakesClicksAtItsEdge)
{
    OnboardingCard light(metrics, false, 14), dark(metrics, true, 14);
    EXPECT_EQ(light.fill(), QColor(Qt::white));
    // The alpha is compared with some slack, because a colour holds it in whole steps and may not
    // give back exactly 0.045.
    EXPECT_NEAR(dark.fill().alphaF(), 0.045, 0.01);
    const QImage image = render(light, QSize(200, 80));
    // The middle of the card, well away from its rounded corners and edge, shows the fill alone.
    EXPECT_EQ(image.pixelColor(100, 40), QColor(Qt::white));

    GlassButton button(QStringLiteral("Skip setup"), metrics);
    button.resize(button.sizeHint());
    QSignalSpy clicks(&button, &QAbstractButton::clicked);
    // Two pixels in from the corner is still part of the button, so its clickable area is the
    // whole rectangle and not just the text.
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(button.height(), 36);

    OnboardingChip green(QStringLiteral("SHA-256 verified"), true, metrics, true);
    OnboardingChip plain(QStringLiteral("Required"), false, metrics, false);
    EXPECT_EQ(green.textColor(), QColor(0x7B, 0xE3, 0x8E));
    EXPECT_NEAR(plain.fill().alphaF(), 0.06, 0.01);
}

TEST(OnboardingBlocks, PillColours)
{
    EXPECT_EQ(TokenPill::colors(TemplateToken::project, false).text, QColor(0x4B, 0x49, 0xC8));
    EXPECT_EQ(TokenPill::colors(TemplateToken::seq, true).text, QColor(0xFF, 0xE1, 0x5C));
    // The extension has no colour of its own: it looks like text that is no token at all.
    EXPECT_EQ(TokenPill::colors(TemplateToken::ext, true), TokenPill::colors(std::nullopt, true));
    EXPECT_NEAR(TokenPill::colors(TemplateToken::date, false).fill.alphaF(), 0.16, 0.01);
}

TEST(OnboardingTemplateStepUi, TheRootIsTheDestinationsOwnNameAndABrokenTemplateShowsItAlone)
{
    OnboardingDraft draft;
    // With no destination in the draft, the root is named after the computer's videos folder.
    EXPECT_EQ(OnboardingTemplateStep::rootName(draft), QFileInfo(OnboardingDrive::videosFolder()).fileName());
    draft.destinationPath = QStringLiteral("/media/u/Big Disk/Footage");
    // Only the last part of the path is used, and the space earlier in it does no harm.
    EXPECT_EQ(OnboardingTemplateStep::rootName(draft), QStringLiteral("Footage"));
    OnboardingTemplateStep page(draft, metrics, false);
    render(page, QSize(936, 560));
    // Stops here if the tree is empty, since first() needs a row.
    ASSERT_FALSE(page.tree()->rows().isEmpty());
    EXPECT_EQ(page.tree()->rows().first().name, QStringLiteral("Footage"));
    EXPECT_EQ(page.tree()->rows().at(1).name, QStringLiteral("Northwind"));
    // The doubled slash leaves a folder without a name between the two tokens, which breaks the
    // template. The tree then drops to its root row and does not keep the rows of the last good
    // one.
    draft.folderTemplate = QStringLiteral("{date}//{project}");
    page.setDraft(draft);
    EXPECT_EQ(page.tree()->rows().size(), 1);
}

TEST(OnboardingDestinationStepUi, RowsChooserAndTheDefaultChoice)
{
    // Holds the destinations file, and later serves as a second favorite.
    QTemporaryDir folder;
    DestinationStore destinations(folder.path() + u"/destinations.json");
    OnboardingStore store(nullptr);
    std::optional<QString> chooserAnswer;
    int chooserCalls = 0;
    QString chooserMessage;
    // The first name contains markup, to show that a row gives the name as typed and does not
    // interpret it.
    const QList<OnboardingDrive> drives{drive(QStringLiteral("<b>Big</b>"), QStringLiteral("/media/u/Big"), false),
                                        drive(QStringLiteral("Computer"), QStringLiteral("/home/u/Videos"), true)};
    OnboardingDestinationStep page(
        store, drives, destinations,
        [&](const std::optional<QString> &, const QString &message) {
            ++chooserCalls;
            chooserMessage = message;
            return chooserAnswer;
        },
        metrics, false);
    render(page, QSize(936, 560));
    EXPECT_EQ(page.folderText(), QStringLiteral("No folder chosen"));
    ASSERT_EQ(page.driveRows().size(), 2);
    EXPECT_EQ(page.driveRows().at(0)->accessibleName(), QStringLiteral("<b>Big</b>"));
    // Nothing is chosen yet, so neither row may say it is selected.
    for (QAbstractButton *row : page.driveRows())
        EXPECT_TRUE(row->accessibleDescription().isEmpty());

    QTest::mouseClick(page.driveRows().at(1), Qt::LeftButton);
    // The click goes straight into the store's draft; the page's text and the row's mark follow
    // from there.
    EXPECT_EQ(store.draft().destinationPath, QStringLiteral("/home/u/Videos"));
    EXPECT_EQ(page.folderText(), QStringLiteral("/home/u/Videos"));
    EXPECT_EQ(page.driveRows().at(1)->accessibleDescription(), QStringLiteral("selected"));

    page.choose(); // cancelled
    EXPECT_EQ(store.draft().destinationPath, QStringLiteral("/home/u/Videos"));
    chooserAnswer = QStringLiteral("/media/u/Big/Jobs");
    page.choose();
    // Both calls reached the chooser, the cancelled one too.
    EXPECT_EQ(chooserCalls, 2);
    EXPECT_EQ(chooserMessage, QStringLiteral("Choose the folder Orvel should copy your media into."));
    // /media/u/Big/Jobs lies under the first drive's /media/u/Big, so that row is marked and the
    // computer's loses its mark.
    EXPECT_EQ(page.driveRows().at(0)->accessibleDescription(), QStringLiteral("selected"));
    EXPECT_TRUE(page.driveRows().at(1)->accessibleDescription().isEmpty());
    // A folder of the computer's own outside its videos folder checks the computer's row.
    chooserAnswer = QStringLiteral("/home/u/Desktop/Jobs");
    page.choose();
    EXPECT_TRUE(page.driveRows().at(0)->accessibleDescription().isEmpty());
    EXPECT_EQ(page.driveRows().at(1)->accessibleDescription(), QStringLiteral("selected"));

    // No other favorite: the note, not the checkbox.
    EXPECT_TRUE(page.defaultCheckbox()->isHidden());
    // One of the two is shown at a time: the note while there is nothing to choose between, the
    // checkbox once another favorite exists.
    EXPECT_FALSE(page.defaultNote()->isHidden());
    // This favorite is not the folder in the draft, so there is now another one that the new
    // folder could replace as the default.
    destinations.add(folder.path());
    OnboardingDraft draft = store.draft();
    // Only the path changes in a copy of the current draft, so the other choices made so far are
    // kept.
    draft.destinationPath = QStringLiteral("/media/u/Big/Other");
    store.setDraft(draft);
    EXPECT_FALSE(page.defaultCheckbox()->isHidden());
    EXPECT_TRUE(page.defaultCheckbox()->isChecked());
    // The box starts checked, so one click turns the choice off in the draft.
    page.defaultCheckbox()->click();
    EXPECT_FALSE(store.draft().makeDefaultDestination);

    // Ejecting starts off and the sound starts on. After one click on each, the draft holds the
    // opposite of both.
    EXPECT_FALSE(page.ejectCheckbox()->isChecked());
    EXPECT_TRUE(page.soundCheckbox()->isChecked());
    page.ejectCheckbox()->click();
    page.soundCheckbox()->click();
    EXPECT_TRUE(store.draft().ejectAfterOffload);
    EXPECT_FALSE(store.draft().playSuccessSound);
}

// A drive's row that the keyboard comes to with Tab shows it with a ring, in light and dark, and loses it with the
// focus.
TEST(OnboardingDestinationStepUi, ADriveRowTheKeyboardIsOnShowsARing)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        DestinationStore destinations(std::nullopt);
        OnboardingStore store(nullptr);
        const QList<OnboardingDrive> drives{drive(QStringLiteral("Big"), QStringLiteral("/media/u/Big"), false)};
        // The chooser is left empty, as nothing in this test opens it.
        OnboardingDestinationStep page(store, drives, destinations, {}, metrics, dark);
        render(page, QSize(936, 560));
        // value() gives a null pointer when there is no row, so the next check fails cleanly where
        // an index would run past the list.
        QAbstractButton *row = page.driveRows().value(0);
        ASSERT_NE(row, nullptr);
        const QImage before = row->grab().toImage();
        // Qt marks a window like this when the focus moves by keyboard, and styles look at the
        // mark before they draw a focus frame. The test moves the focus by a call, so it sets the
        // mark itself.
        page.setAttribute(Qt::WA_KeyboardFocusChange);
        // A widget has the focus only in the active window; without this the check of hasFocus()
        // below could fail.
        QApplication::setActiveWindow(&page);
        row->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(row->hasFocus());
        const QImage after = row->grab().toImage();
        // Counts the pixels that differ between the two pictures. The bound is width plus height,
        // half the outline: a row of 600 by 50 would need 650 changed pixels, which a small mark
        // in a corner does not reach.
        int changed = 0;
        for (int y = 0; y < before.height(); ++y)
            for (int x = 0; x < before.width(); ++x)
                changed += before.pixel(x, y) != after.pixel(x, y) ? 1 : 0;
        // Most of the row's outline, at least.
        EXPECT_GE(changed, row->width() + row->height()) << "the focused row looks as before";
        row->clearFocus();
        // Compared pixel for pixel, so no trace of the ring may stay behind.
        EXPECT_EQ(row->grab().toImage(), before);
    }
}

TEST(OnboardingDestinationStepUi, NoDrivesShowsTheMessage)
{
    DestinationStore destinations(std::nullopt);
    OnboardingStore store(nullptr);
    OnboardingDestinationStep page(store, QList<OnboardingDrive>(), destinations, {}, metrics, true);
    render(page, QSize(936, 560));
    EXPECT_TRUE(page.driveRows().isEmpty());
    const QList<QLabel *> labels = page.findChildren<QLabel *>();
    // The message is looked for by its text among all the labels of the page.
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](QLabel *l) {
        return l->text() == QStringLiteral("No drives found. Choose a folder below.");
    }));
}

// A folder chosen on a card, which the wizard does not suggest, shows the card's own row, checked, and not the
// computer's; a folder elsewhere hides it again.
TEST(OnboardingDestinationStepUi, AFolderOnACardShowsTheCardsRow)
{
    DestinationStore destinations(std::nullopt);
    OnboardingStore store(nullptr);
    OnboardingDrive card = drive(QStringLiteral("SMALLX"), QStringLiteral("/media/u/SMALLX"), false);
    // The drive is known to the page but not suggested, so its row exists and starts hidden.
    card.offered = false;
    std::optional<QString> answer;
    OnboardingDestinationStep page(
        store, QList<OnboardingDrive>{card, drive(QStringLiteral("Computer"), QStringLiteral("/home/u/Videos"), true)},
        destinations, [&](const std::optional<QString> &, const QString &) { return answer; }, metrics, false);
    render(page, QSize(936, 560));
    // The rows are fetched once and used after each choice below, so the page has to keep the same
    // buttons and only show or hide them.
    const QList<QAbstractButton *> rows = page.driveRows();
    ASSERT_EQ(rows.size(), 2);
    // Hidden rows are in the list too, which is why the count above is 2 while one row can be
    // seen.
    EXPECT_FALSE(rows.at(0)->isVisible());
    EXPECT_TRUE(rows.at(1)->isVisible());
    const QList<QLabel *> labels = page.findChildren<QLabel *>();
    // One suggested drive is enough to keep the message for an empty list away.
    EXPECT_FALSE(
        std::any_of(labels.begin(), labels.end(), [](QLabel *l) { return l->text().startsWith(u"No drives"); }));

    // On the card, off it, and on it again, so the row is seen to appear, vanish and return. The
    // last path is the card's own root, which counts as on the card just like a folder inside it.
    for (const char *folder : {"/media/u/SMALLX/Footage", "/home/u/Desktop", "/media/u/SMALLX"}) {
        answer = QString::fromLatin1(folder);
        page.choose();
        const bool onCard = answer->startsWith(QStringLiteral("/media/"));
        EXPECT_EQ(rows.at(0)->isVisible(), onCard) << folder;
        EXPECT_EQ(rows.at(0)->accessibleDescription(), onCard ? QStringLiteral("selected") : QString()) << folder;
        EXPECT_EQ(rows.at(0)->accessibleName(), QStringLiteral("SMALLX"));
        // Exactly one of the two rows is marked after each choice.
        EXPECT_EQ(rows.at(1)->accessibleDescription(), onCard ? QString() : QStringLiteral("selected")) << folder;
    }
}

// A preset named with "&" shows it on the button as typed, not as the button's mnemonic.
TEST(OnboardingDoneUi, TheOffloadButtonShowsTheNameAsTyped)
{
    DoneSurroundings around(QStringLiteral("R&D <b>x</b>"));
    OnboardingDone page(around.store, around.settings, *around.watcher, [](const OnboardingExit &) {}, metrics);
    render(page, QSize(1280, 800));
    // The button is checked once a single card is present, as that is when the page offers an
    // offload.
    around.mounts->mount(QStringLiteral("/media/u/CARD_A"), QStringLiteral("CARD_A"));
    // A button reads a single & as the sign for a shortcut letter, and && as one & to show. The
    // tags need no such care, since a button's text is plain.
    EXPECT_EQ(page.offloadButton()->text(), QStringLiteral("Offload with R&&D <b>x</b>"));
}

TEST(OnboardingDoneUi, OffersTheOneCardPresentAndLeavesOnce)
{
    // The tab and the spaces around the name are there to be trimmed, as the name read back shows.
    DoneSurroundings around(QStringLiteral("\t Northwind  "), QStringLiteral("/media/u/Disk/Footage"));
    ModelMountSource *mounts = around.mounts;
    AppSettings &settings = around.settings;
    OnboardingStore &store = around.store;
    QList<OnboardingExit> exits;
    OnboardingDone page(store, settings, *around.watcher, [&](const OnboardingExit &exit) { exits.append(exit); },
                        metrics);
    render(page, QSize(1280, 800));

    EXPECT_EQ(page.presetName(), QStringLiteral("Northwind"));
    EXPECT_EQ(page.destinationName(), QStringLiteral("Footage"));
    EXPECT_TRUE(page.cardPanel()->isHidden());
    // With no card to offer, the default action reports that it did nothing, and no exit is sent.
    EXPECT_FALSE(page.activateDefault());
    EXPECT_TRUE(exits.isEmpty());

    EXPECT_TRUE(page.findChild<QLabel *>(QStringLiteral("saveProblems"))->isHidden());
    mounts->mount(QStringLiteral("/media/u/CARD_A"), QStringLiteral("CARD_A"));
    mounts->mount(QStringLiteral("/media/u/CARD_B"), QStringLiteral("CARD_B"));
    // Two cards on a shared reader: which one is the user's is theirs to say, so neither is offered yet.
    EXPECT_TRUE(page.cardPanel()->isHidden());
    EXPECT_FALSE(page.offeredCard());
    EXPECT_FALSE(page.activateDefault());
    // With CARD_A gone, CARD_B is the only one left and is offered without a click.
    mounts->unmount(QStringLiteral("/media/u/CARD_A"));
    EXPECT_FALSE(page.cardPanel()->isHidden());
    EXPECT_EQ(page.offeredCard()->name, QStringLiteral("CARD_B"));
    EXPECT_EQ(page.offloadButton()->text(), QStringLiteral("Offload with Northwind"));

    // The same call that did nothing before now sends one exit, carrying the offered card.
    EXPECT_TRUE(page.activateDefault());
    ASSERT_EQ(exits.size(), 1);
    EXPECT_EQ(exits.first().kind, OnboardingExit::Kind::offload);
    EXPECT_EQ(exits.first().card->url, QStringLiteral("/media/u/CARD_B"));

    // Settings leave through the same callback, with an exit of their own kind.
    page.findChild<QPushButton *>(QStringLiteral("openSettings"))->click();
    EXPECT_EQ(exits.last(), OnboardingExit::openSettings());

    // One click turns the asking off, so the switch started on and writes to the settings straight
    // away.
    page.watchSwitch()->click();
    EXPECT_FALSE(settings.askToImport());
    page.menuBarSwitch()->click();
    // Compared with the switch and not with a fixed value, so the check holds whichever way the
    // setting starts.
    EXPECT_EQ(settings.keepRunningInMenuBar(), page.menuBarSwitch()->isChecked());

    OffloadPreset saved;
    saved.name = QStringLiteral("Northwind 2");
    // A new draft has no destination. The open page follows the store, and gives no name at all
    // where an empty one might be taken for a folder.
    store.setDraft(OnboardingDraft());
    mounts->unmount(QStringLiteral("/media/u/CARD_B"));
    EXPECT_TRUE(page.cardPanel()->isHidden());
    EXPECT_FALSE(page.destinationName().has_value());
}

// A busy reader: twenty-one cards, two of them both named CHURN8, while others come and go under the pointer. The
// choices stay inside their panel (scrolling) below the whole prompt, the two CHURN8 say where each is mounted, and the
// button under the resting pointer stays the same button, under the pointer, through every change, so a click on it
// picks its card.
TEST(OnboardingDoneUi, TheCardChoicesHoldStillScrollAndTellSameNamesApart)
{
    DoneSurroundings around(QStringLiteral("Northwind"));
    QList<OnboardingExit> exits;
    OnboardingDone page(around.store, around.settings, *around.watcher,
                        [&](const OnboardingExit &exit) { exits.append(exit); }, metrics);
    render(page, QSize(1280, 800));
    // Numbers are padded to two digits, so path(3) is /media/u/CARD03 and matches the name the
    // card is mounted with.
    const auto path = [](int i) { return QStringLiteral("/media/u/CARD%1").arg(i, 2, 10, QLatin1Char('0')); };
    for (int i = 0; i < 19; ++i)
        around.mounts->mount(path(i), QStringLiteral("CARD%1").arg(i, 2, 10, QLatin1Char('0')));
    around.mounts->mount(QStringLiteral("/media/u/CHURN8"), QStringLiteral("CHURN8"));
    // The same name mounted at another path, as happens when two cards carry one label.
    around.mounts->mount(QStringLiteral("/media/u/CHURN81"), QStringLiteral("CHURN8"));
    // Each layout asks the one around it again on the next turn of the loop.
    for (int turn = 0; turn < 4; ++turn) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    // Gathered afresh on each call, because cards come and go. Hidden buttons are left out, and
    // only visibility within the page counts.
    const auto choices = [&] {
        QList<QPushButton *> shown;
        for (QPushButton *choice : page.findChildren<QPushButton *>(QStringLiteral("cardChoice")))
            if (choice->isVisibleTo(&page))
                shown.append(choice);
        return shown;
    };
    // Gives null when no such button is shown, so that a check can report it.
    const auto named = [&](const QString &text) -> QPushButton * {
        for (QPushButton *choice : choices())
            if (choice->text() == text)
                return choice;
        return nullptr;
    };
    ASSERT_EQ(choices().size(), 21);
    // Only names that occur twice get the mount path added, so each of the pair can be told from
    // the other.
    EXPECT_NE(named(QStringLiteral("CHURN8 · /media/u/CHURN8")), nullptr);
    EXPECT_NE(named(QStringLiteral("CHURN8 · /media/u/CHURN81")), nullptr);
    EXPECT_NE(named(QStringLiteral("CARD05")), nullptr) << "a name of its own is shown alone";

    // The list ends inside its panel, below the prompt's every line.
    QWidget *panel = page.waitingPanel();
    auto *list = page.findChild<QAbstractScrollArea *>(QStringLiteral("cardChoices"));
    ASSERT_NE(list, nullptr);
    // Mapped into the panel's own coordinates, as the list may sit several widgets deep and its
    // own position is relative to its parent.
    const QRect listIn(list->mapTo(panel, QPoint(0, 0)), list->size());
    EXPECT_TRUE(panel->rect().contains(listIn)) << "the card choices run past their panel";
    // A maximum of 0 would mean that everything fits. With 21 choices that could only be so if the
    // list had grown instead of scrolling.
    EXPECT_GT(list->verticalScrollBar()->maximum(), 0) << "the choices do not scroll";
    for (QLabel *label : panel->findChildren<QLabel *>()) {
        if (!label->isVisibleTo(&page) || label->text().isEmpty())
            continue;
        // A wrapped label needs more height the narrower it is, so the height for its actual width
        // is used where there is one, and the size hint otherwise.
        EXPECT_GE(label->height(), label->heightForWidth(label->width()) > 0 ? label->heightForWidth(label->width())
                                                                             : label->sizeHint().height())
            << "clipped: " << label->text().toStdString();
    }

    // The pointer rests on a card in view while cards above and below it leave and others come.
    QPushButton *aimed = named(QStringLiteral("CARD03"));
    ASSERT_NE(aimed, nullptr);
    // The whole button has to be inside the visible part of the list, or the pointer would rest on
    // something else.
    ASSERT_TRUE(list->viewport()->rect().contains(QRect(aimed->mapTo(list->viewport(), QPoint(0, 0)), aimed->size())))
        << "the fourth card is not in view";
    const QPoint at = aimed->rect().center();
    QTest::mouseMove(aimed, at);
    // The button's place in the page before anything changes. Together with the point inside the
    // button, it gives the fixed spot where the pointer rests.
    const QPoint place = aimed->mapTo(&page, QPoint(0, 0));
    // Cards 0 to 2 stand before the aimed one and 7 after it. Without something to hold the list
    // still, losing those before it would move CARD03 away.
    for (int i : {0, 1, 2, 7}) {
        around.mounts->unmount(path(i));
        around.mounts->mount(QStringLiteral("/media/u/LATE%1").arg(i), QStringLiteral("LATE%1").arg(i));
        QCoreApplication::processEvents();
        // Compares the pointers, not just the text: a new button with the same name would lose a
        // press begun on the old one.
        ASSERT_TRUE(named(QStringLiteral("CARD03")) == aimed) << "the button under the pointer was made anew";
        // The resting spot is mapped back into the button from the page, so a shift small enough
        // to leave it under the pointer is allowed.
        EXPECT_TRUE(aimed->rect().contains(aimed->mapFrom(&page, place + at))) << "the button left the pointer";
    }
    QTest::mouseClick(aimed, Qt::LeftButton, {}, at);
    ASSERT_TRUE(page.offeredCard().has_value()) << "the click on the card was lost";
    // A card picked by hand is offered although twenty others are still mounted.
    EXPECT_EQ(page.offeredCard()->url, path(3));
}

// The closing page's night sky keeps its stars off the words and controls, with a card offered and without, at the
// wizard's smallest and a large size: a star on a line of text reads as a stray mark in it.
TEST(OnboardingDoneUi, NoStarIsDrawnOnTheWordsOrTheControls)
{
    DoneSurroundings around(QStringLiteral("Northwind"), QStringLiteral("/media/u/Disk/Footage"));
    OnboardingDone page(around.store, around.settings, *around.watcher, [](const OnboardingExit &) {}, metrics);
    // The page is the same in both rounds, and the card mounted for the second stays, so waiting
    // has to come first.
    for (const bool card : {false, true}) {
        if (card)
            around.mounts->mount(QStringLiteral("/media/u/CARD_A"), QStringLiteral("CARD_A"));
        for (const QSize size : {QSize(1280, 800), QSize(1600, 1000)}) {
            SCOPED_TRACE(QStringLiteral("%1×%2, %3").arg(size.width()).arg(size.height())
                             .arg(card ? QStringLiteral("a card offered") : QStringLiteral("waiting for a card"))
                             .toStdString());
            render(page, size);
            // Read after render(), because the areas to keep free follow the layout at this size
            // and with this panel shown.
            const QList<QPointF> stars = OrvelArt::doneStars(QRectF(page.rect()), page.starFreeAreas());
            // Keeps the checks below from passing on an empty sky.
            ASSERT_GT(stars.size(), 40) << "the sky lost its stars";
            int looked = 0;
            for (QWidget *widget : page.findChildren<QWidget *>()) {
                const bool words = qobject_cast<QLabel *>(widget) || qobject_cast<QAbstractButton *>(widget);
                if (!words || !widget->isVisibleTo(&page))
                    continue;
                ++looked;
                // Brought into the page's coordinates, in which the stars are given.
                const QRectF area(QRect(widget->mapTo(&page, QPoint(0, 0)), widget->size()));
                for (const QPointF &star : stars)
                    EXPECT_FALSE(area.contains(star))
                        << "a star at " << star.x() << "," << star.y() << " on "
                        << widget->metaObject()->className() << " \""
                        << (qobject_cast<QLabel *>(widget) ? qobject_cast<QLabel *>(widget)->text()
                                                           : qobject_cast<QAbstractButton *>(widget)->text())
                               .toStdString()
                        << "\"";
            }
            // Makes sure the loop really met the page's labels and buttons; with none found, it
            // would have checked nothing.
            EXPECT_GT(looked, 6);
        }
    }
}
