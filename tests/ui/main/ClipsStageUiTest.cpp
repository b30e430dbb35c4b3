/*
 * Drives the media stage of the main window through its widgets and checks what a user would see:
 * pill counts, header texts, fields, menus, selection, previews and thumbnails. Each test builds
 * its own MediaStageFixture, which bundles a fake host, the stage's model and the view, so no
 * state passes between tests. The usual path is to open a card, change a setting or send a click
 * or key, flush the model, and then read the view or the host. The flush comes before reads that
 * depend on the plan or the list; the input fields are read straight after a setting changes. The
 * last two tests spy on the list and grid models to hold them to signalling just the rows that
 * changed.
 */
#include "MediaStageFixture.h"

#include "app/media/MediaStageTexts.h"
#include "stores/CameraStore.h"
#include "ui/main/CameraField.h"
#include "ui/main/CategoryPicker.h"
#include "ui/main/models/ClipsListModel.h"
#include "ui/main/ClipsListView.h"
#include "ui/main/ClipsRowDelegate.h"
#include "ui/main/DateFilterPicker.h"
#include "ui/main/MediaCountRow.h"
#include "ui/main/MediaListHeader.h"
#include "ui/main/MediaStageGrid.h"
#include "ui/main/models/MediaTileModel.h"
#include "ui/main/NameField.h"
#include "ui/main/NoPreviewPopover.h"
#include "ui/main/NothingToCopyView.h"
#include "ui/main/QuickDumpToggle.h"
#include "ui/main/ReoffloadMenu.h"
#include "ui/main/StaggeredReveal.h"
#include "ui/theme/CountPill.h"
#include "ui/theme/CountUpText.h"
#include "ui/theme/StagePanel.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "scanning/QtPrinters.h"
#include "support/HangLimit.h"

#include <gtest/gtest.h>

#include <QApplication>

using namespace Qt::Literals::StringLiterals;
using TestCard::clip;

namespace {

// The columns of a segment that change when its symbol is taken away: where it draws the symbol.
std::pair<int, int> symbolColumns(QToolButton &segment)
{
    // Both shots go to a format without alpha, so pixels are compared by the colour on screen
    // alone.
    const QImage with = segment.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QIcon symbol = segment.icon();
    // A transparent picture of the same size keeps the symbol's place, so the words stay where
    // they are. With no icon at all the button could move its words, and their pixels would count
    // as the symbol's.
    QPixmap clear(segment.iconSize());
    clear.fill(Qt::transparent);
    segment.setIcon(QIcon(clear));
    const QImage without = segment.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The segment gets its symbol back before the function returns, as the caller goes on to
    // measure its icon size.
    segment.setIcon(symbol);
    // Both stay -1 when no pixel differs, so a caller must check `first` before it measures with
    // it.
    int first = -1, last = -1;
    for (int x = 0; x < with.width(); ++x)
        for (int y = 0; y < with.height(); ++y)
            if (with.pixel(x, y) != without.pixel(x, y)) {
                // One differing pixel is enough for a column. The break leaves just the inner
                // loop, so the scan goes on to the right and `last` ends at the rightmost
                // differing column, gaps in the symbol included.
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    return {first, last};
}

// Keeps the order of the row's pills, so comparing the result with a list checks their order as
// well as their words.
QStringList pillTexts(const MediaCountRow &row)
{
    QStringList texts;
    for (const CountPill *pill : row.pills())
        texts.append(pill->text());
    return texts;
}

// The rows or the grid.
template <typename View>
void clickItem(View &list, const QString &id, Qt::KeyboardModifiers modifiers = {})
{
    // Item views take their mouse events on the viewport, and itemRect is read in the same
    // coordinates. The centre keeps the click off the edges of neighbouring items.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, modifiers, list.itemRect(id).center());
}

// The rows named by the dataChanged signals `changes` caught since the last call.
QSet<int> takeSignalledRows(QSignalSpy &changes)
{
    // dataChanged carries its first and last index, both inclusive: a signal from row 2 to row 4
    // adds 2, 3 and 4. A set lets overlapping signals name a row twice without harm.
    QSet<int> rows;
    for (const QList<QVariant> &change : std::as_const(changes))
        for (int row = change.at(0).toModelIndex().row(); row <= change.at(1).toModelIndex().row(); ++row)
            rows.insert(row);
    // Without this the next call would return the rows of earlier changes too.
    changes.clear();
    return rows;
}

// Changes that plan the same files again: one that renames them, one that leaves every name as it was.
struct Replan
{
    // Names the change in the failure output, through SCOPED_TRACE.
    const char *what;
    std::function<void()> change;
};

// The changes hold the fixture by reference, so it must outlive the list. They are run in order on
// one fixture: the camera is added when the project is already Harbour, and as it is added but not
// chosen, the planned names stay.
QList<Replan> replans(MediaStageFixture &f)
{
    return {
        {"another project", [&f] { f.host.current->setProjectInput(u"Harbour"_s); }},
        {"the same names planned again", [&f] { f.host.cameras().add(u"Bravo"_s, u"B"_s); }},
    };
}

} // namespace

// With no card the stage is pending and shows a placeholder, whose words depend on whether the
// host is scanning.
TEST(ClipsStageView, PlaceholderWithoutACard)
{
    MediaStageFixture f;
    EXPECT_TRUE(f.view->showsPlaceholder());
    EXPECT_EQ(f.view->placeholderText(), u"Media appears here once a card is inserted."_s);
    EXPECT_EQ(f.view->stageState(), StageState::pending);
    EXPECT_EQ(f.view->panel()->header()->title(), u"Media"_s);
    // The flag is a plain field that announces nothing by itself, so the test emits the signal
    // that makes the view read it again.
    f.host.scanning = true;
    Q_EMIT f.host.isScanningChanged();
    EXPECT_EQ(f.view->placeholderText(), u"Looking for media…"_s);
}

// Sums up one card under two date filters, then uses two of the pills as shortcuts to the lists
// behind them.
TEST(ClipsStageView, ARealisticCardSummedUpInPills)
{
    MediaStageFixture f;
    // Set before the card is opened, so the first summary is already made under this filter.
    f.host.appSettings.setDateFilter({DateFilter::Mode::last7Days, QDateTime::currentDateTime(),
                                      QDateTime::currentDateTime()});
    f.openRealisticCard();
    EXPECT_FALSE(f.view->showsPlaceholder());
    // Every file is from May 2024: all new files lie outside the last seven days, and so does the missing copy,
    // which is then not counted as missing.
    EXPECT_EQ(pillTexts(*f.view->counts()),
              (QStringList{u"Nothing new"_s, u"3 already offloaded"_s, u"8 outside last 7 days"_s}));
    EXPECT_TRUE(f.view->showsNothingToCopy());
    EXPECT_EQ(f.view->nothingToCopy()->title(), u"Nothing in These Dates"_s);
    EXPECT_EQ(f.view->nothingToCopy()->text(), u"The 8 new files are all from other days."_s);
    ASSERT_EQ(f.view->nothingToCopy()->buttons().size(), 1);
    EXPECT_EQ(f.view->nothingToCopy()->buttons().first()->text(), u"Show Any Date"_s);
    EXPECT_EQ(f.view->counts()->totalSize()->accessibleName(), u"Total size Zero KB"_s);

    // Lifting the filter brings the new files back: 3 videos, 3 photos and 1 other make the 7 rows
    // the list shows for the same card in the next test. The short clip has a pill of its own and
    // is not among them.
    f.host.appSettings.setDateFilter({DateFilter::Mode::any, QDateTime::currentDateTime(), QDateTime::currentDateTime()});
    f.model.flush();
    EXPECT_EQ(pillTexts(*f.view->counts()),
              (QStringList{u"3 video"_s, u"3 photo"_s, u"1 other"_s, u"3 already offloaded"_s,
                           u"1 missing at destination"_s, u"1 short clip skipped"_s}));
    // isVisibleTo asks whether the menu would show along with the view. Plain isVisible would be
    // false here for as long as the view itself is not on screen.
    EXPECT_TRUE(f.view->counts()->reoffloadMenu()->isVisibleTo(f.view.get()));
    EXPECT_EQ(f.view->counts()->pill(u"short"_s)->toolTip(),
              u"Videos shorter than 5 seconds stay on the card with their sidecars. Change this in Settings ▸ General."_s);

    // The missing-copies pill opens the offloaded list.
    QTest::mouseClick(f.view->counts()->pill(u"missing"_s), Qt::LeftButton);
    f.model.flush();
    EXPECT_EQ(f.model.shownScope(), ListScope::offloaded);
    // The list holds the 3 files already offloaded and the 1 whose copy is missing, 3 + 1 = 4. The
    // missing one comes first, as the row read below shows.
    EXPECT_EQ(f.view->header()->listMenu()->text(), u"Already Offloaded (4)"_s);
    EXPECT_EQ(f.view->header()->trailingText(), u"1 missing"_s);
    EXPECT_EQ(f.view->list()->listModel()->index(0).data(Qt::AccessibleTextRole).toString(),
              u"C0011.MP4, copy missing at the destination"_s);
    // The short-clips pill switches the list in the same way, and this list offers a button to
    // include them all.
    QTest::mouseClick(f.view->counts()->pill(u"short"_s), Qt::LeftButton);
    f.model.flush();
    EXPECT_EQ(f.view->header()->listMenu()->text(), u"Short Clips Skipped (1)"_s);
    EXPECT_TRUE(f.view->header()->includeAllButton()->isVisibleTo(f.view.get()));
    EXPECT_EQ(f.view->list()->listModel()->index(0).data(Qt::AccessibleTextRole).toString(),
              u"C0013.MP4, short clip, 0:02 long, skipped"_s);
}

// Checks the list of files to copy from the top down: the header's summary, the segments of the
// category picker, and the sentence each row gives to a screen reader.
TEST(ClipsStageView, ToCopyListHeaderPickerAndRows)
{
    MediaStageFixture f;
    f.openRealisticCard();
    // The project name is what completes the stage. The same card without one leaves it active, as
    // the next test expects.
    f.host.current->setProjectInput(u"Coastline"_s);
    f.model.flush();
    EXPECT_EQ(f.view->stageState(), StageState::done);
    EXPECT_EQ(f.view->header()->trailingText(), MediaStageTexts::folderSummary(f.model.plan()));
    EXPECT_EQ(f.view->header()->trailingText(), u"5 folders"_s); // a folder per file format below the project
    EXPECT_EQ(f.view->categoryPicker()->segmentTitles(), (QStringList{u"All"_s, u"Video"_s, u"Photo"_s, u"Other"_s}));
    // Each kind's segment carries its symbol; "All" its word alone.
    for (const QToolButton *segment : f.view->categoryPicker()->findChildren<QToolButton *>())
        EXPECT_EQ(segment->icon().isNull(), segment->text() == u"All"_s) << segment->text().toStdString();
    // The segments are as wide as each other, and a symbol stands clear of its segment's left edge, with as much room
    // before it as after the words.
    QApplication::processEvents();
    const QList<QToolButton *> segments = f.view->categoryPicker()->findChildren<QToolButton *>();
    for (QToolButton *segment : segments) {
        SCOPED_TRACE(segment->text().toStdString());
        EXPECT_EQ(segment->width(), segments.first()->width());
        // "All" has no symbol, and a segment showing text only draws none, so there is nothing to
        // measure in either.
        if (segment->icon().isNull() || segment->toolButtonStyle() == Qt::ToolButtonTextOnly)
            continue;
        const auto [first, last] = symbolColumns(*segment);
        // A negative value means that taking the symbol away changed no pixel, so none was drawn
        // and the measurements below would be meaningless.
        ASSERT_GE(first, 0);
        EXPECT_GE(first, 6) << "the symbol touches the segment's left edge";
        // Measured from the symbol's ink, which sits a few points inside its square: room for that on either side.
        const int words = QFontMetrics(segment->font()).horizontalAdvance(segment->text());
        // The room left after the symbol, a gap of 4 and the words. In a segment 100 wide with the
        // symbol at 20, an icon of 16 and words of 40, it is 100 - (20 + 16 + 4 + 40) = 20, the
        // same as on the left.
        const int right = segment->width() - (first + segment->iconSize().width() + 4 + words);
        EXPECT_NEAR(first, right, 8) << "the symbol and the words are not centred";
    }
    const ClipsListModel &rows = *f.view->list()->listModel();
    ASSERT_EQ(rows.rowCount(), 7);
    QStringList sentences;
    for (int i = 0; i < rows.rowCount(); ++i)
        sentences.append(rows.index(i).data(Qt::AccessibleTextRole).toString());
    // The two searches do not catch each other's row: "1:02:05 long" ends in "2:05 long", which
    // does not contain "1:05 long". A length of an hour or more is thus told apart from one of a
    // minute.
    EXPECT_TRUE(sentences.filter(u"1:05 long"_s).size() == 1) << sentences.join(u'\n').toStdString();
    EXPECT_TRUE(sentences.filter(u"1:02:05 long"_s).size() == 1);
    EXPECT_TRUE(sentences.filter(u"alongside C0012.MP4"_s).size() == 1);

    // Only the photos; the summary still counts the whole plan.
    const QString summary = f.view->header()->trailingText();
    // The category narrows the rows on show, not the plan, so the header's folder count must not
    // move.
    f.model.setFilter(MediaCategory::photo);
    f.model.flush();
    EXPECT_EQ(rows.rowCount(), 3); // two JPEGs and a raw photo
    EXPECT_EQ(f.view->header()->trailingText(), summary);
}

// The fields are read right after each setting changes, with no flush between: they follow the
// settings directly and do not wait for a new plan.
TEST(ClipsStageView, FieldsFollowThePhaseQuickDumpAndTemplates)
{
    MediaStageFixture f;
    f.openRealisticCard();
    NameField &name = *f.view->nameField();
    EXPECT_TRUE(name.lineEdit()->isEnabled());
    EXPECT_EQ(name.lineEdit()->placeholderText(), u"e.g. Coastline"_s);
    EXPECT_FALSE(name.recentsButton()->isVisibleTo(f.view.get()));
    EXPECT_EQ(f.view->stageState(), StageState::active);

    // A quick dump takes no project name, so that field is locked and its hint says why, while the
    // camera can still be chosen.
    f.host.appSettings.setQuickDump(true);
    EXPECT_FALSE(name.lineEdit()->isEnabled());
    EXPECT_EQ(name.lineEdit()->placeholderText(), u"Not needed for a quick dump"_s);
    EXPECT_TRUE(f.view->cameraField()->isEnabled());
    f.host.appSettings.setQuickDump(false);

    // Neither template uses the project name, so the hint calls it optional, yet the field still
    // takes text.
    f.host.appSettings.setFolderTemplate(u"{date}"_s);
    f.host.appSettings.setFileTemplate(u"{date}_{seq}"_s);
    EXPECT_EQ(name.lineEdit()->placeholderText(), u"Optional, not in the template"_s);

    // Typed text reaches the session exactly as typed.
    QTest::keyClicks(name.lineEdit(), u"  Coast!"_s);
    // The leading spaces and the exclamation mark must survive: the field neither trims nor cleans
    // what it passes on.
    EXPECT_EQ(f.host.current->projectInput(), u"  Coast!"_s);

    // Recent projects: choosing one replaces the text; clearing empties the setting.
    f.host.appSettings.setRecentProjects({u"Wedding"_s, u"<b>Gala</b>"_s});
    ASSERT_TRUE(name.recentsButton()->isVisibleTo(f.view.get()));
    const QList<QAction *> actions = name.recentsButton()->menu()->actions();
    // The two recent projects come first and the entry that clears them is last, at index 3. An
    // added or removed entry shifts the indexes used below.
    ASSERT_EQ(actions.size(), 4);
    // The name holds markup on purpose: it must reach the menu, the session and the field as plain
    // text.
    EXPECT_EQ(actions.at(1)->text(), u"<b>Gala</b>"_s);
    actions.at(1)->trigger();
    EXPECT_EQ(f.host.current->projectInput(), u"<b>Gala</b>"_s);
    EXPECT_EQ(name.lineEdit()->text(), u"<b>Gala</b>"_s);
    // The actions are asked for again, so that this step does not lean on pointers taken before a
    // project was chosen.
    name.recentsButton()->menu()->actions().at(3)->trigger();
    EXPECT_TRUE(f.host.appSettings.recentProjects().isEmpty());
    // Looks in the stored defaults as well as in the settings object, so a clearing that never
    // reached the store would fail. An absent key and an empty list both pass.
    EXPECT_EQ(f.host.defaults.object(u"recentProjects"_s).toStringList(), QStringList());
}

// With nothing new to copy, a project or a camera would have no effect, so those two are locked.
// Quick dump and the date filter stay open to the user, and the stage counts as done.
TEST(ClipsStageView, NoNewFilesLocksProjectAndCameraOnly)
{
    MediaStageFixture f;
    CardInventory inventory;
    inventory.offloaded = {clip(u"A.JPG"_s)};
    f.openCard(inventory);
    EXPECT_FALSE(f.view->nameField()->lineEdit()->isEnabled());
    EXPECT_FALSE(f.view->cameraField()->isEnabled());
    EXPECT_TRUE(f.view->quickDump()->checkBox()->isEnabled());
    EXPECT_TRUE(f.view->dates()->modeBox()->isEnabled());
    EXPECT_EQ(f.view->stageState(), StageState::done);
    EXPECT_EQ(f.view->nothingToCopy()->title(), u"All Caught Up"_s);
    EXPECT_EQ(f.view->nothingToCopy()->text(), u"Everything on this card has already been offloaded."_s);
    EXPECT_TRUE(f.view->header()->trailingText().isEmpty());

    // Opened on the same fixture, so the view also has to replace the first card's message. A card
    // with no files at all gets its own state, not "All Caught Up".
    CardInventory empty;
    f.openCard(empty);
    EXPECT_TRUE(f.view->showsEmptyCard());
    EXPECT_EQ(f.view->stageState(), StageState::done);
}

// The picker writes through to the settings, and the custom range outlives a switch to another
// mode and back.
TEST(ClipsStageView, DatePickerWritesTheWholeFilterAndKeepsTheRange)
{
    MediaStageFixture f;
    f.openRealisticCard();
    DateFilterPicker &dates = *f.view->dates();
    // Index 3 is the custom mode, the one that shows the date fields; index 0, used below, hides
    // them. Reordering the modes in the box breaks this test.
    dates.modeBox()->setCurrentIndex(3);
    EXPECT_EQ(f.host.appSettings.dateFilter().mode, DateFilter::Mode::custom);
    EXPECT_TRUE(dates.fromEdit()->isVisibleTo(f.view.get()));
    dates.fromEdit()->setDate(QDate(2024, 5, 3));
    dates.toEdit()->setDate(QDate(2024, 5, 1)); // reversed on purpose: accepted as typed
    EXPECT_EQ(f.host.appSettings.dateFilter().from.toLocalTime().date(), QDate(2024, 5, 3));
    // Leaves the custom mode and comes back. The date read afterwards must be the one typed
    // before, not a fresh default.
    dates.modeBox()->setCurrentIndex(0);
    EXPECT_FALSE(dates.fromEdit()->isVisibleTo(f.view.get()));
    dates.modeBox()->setCurrentIndex(3);
    EXPECT_EQ(dates.fromEdit()->date(), QDate(2024, 5, 3));
    // Reads the filter back from the stored JSON, so the check covers what a later start would
    // load and not just the value in memory. The result is empty if the bytes cannot be parsed,
    // hence the assertion before it is used.
    const std::optional<DateFilter> stored =
        DateFilter::fromJson(f.host.defaults.object(u"dateFilter"_s).toByteArray());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->mode, DateFilter::Mode::custom);

    // A box the line squeezes below its title's width ends the title in an ellipsis; one wide enough shows it whole.
    dates.modeBox()->setCurrentIndex(0);
    const QString title = dates.modeBox()->currentText();
    dates.modeBox()->resize(dates.modeBox()->sizeHint());
    EXPECT_EQ(dates.shownModeText(), title);
    // Half the preferred width plus 10: a box that would like 120 gets 70, too little for its
    // title.
    dates.modeBox()->resize(dates.modeBox()->sizeHint().width() / 2 + 10, dates.modeBox()->height());
    EXPECT_TRUE(dates.shownModeText().endsWith(u'…')) << dates.shownModeText().toStdString();
}

// The field's text has three forms: an invitation to add a camera while there are none, "None
// (optional)" while none is chosen, and the chosen camera's name.
TEST(ClipsStageView, CameraFieldListsCamerasAsPlainTextAndOpensTheCamerasTab)
{
    MediaStageFixture f;
    f.openRealisticCard();
    CameraField &field = *f.view->cameraField();
    EXPECT_EQ(field.text(), u"Add a camera…"_s);
    // Emitting the signal by hand prepares the menu as opening it would, without a popup on
    // screen. The actions are read after it, here and again once cameras exist.
    field.menu()->aboutToShow();
    QList<QAction *> actions = field.menu()->actions();
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(actions.at(0)->text(), u"No cameras yet"_s);
    actions.at(2)->trigger();
    EXPECT_EQ(f.host.openedTabs, QStringList{u"cameras"_s});
    // The tab is also stored, so the settings window has it on record besides the request to open
    // it.
    EXPECT_EQ(f.host.defaults.object(u"settingsTab"_s).toString(), u"cameras"_s);

    // The name holds both a tag and an ampersand, because button text treats "&" as a shortcut
    // mark. The visible text has to double it, while the accessible name keeps it single.
    const Camera hostile = f.host.cameraStore.add(u"<b>A&B</b>"_s, u"A"_s);
    f.host.cameraStore.add(u"FX3"_s, u"B"_s);
    EXPECT_EQ(field.text(), u"None (optional)"_s);
    field.menu()->aboutToShow();
    actions = field.menu()->actions();
    actions.at(0)->trigger();
    EXPECT_EQ(f.host.current->cameraID(), hostile.id);
    EXPECT_EQ(field.text(), u"<b>A&&B</b>"_s); // "&&" shows one ampersand; the tags show as typed
    EXPECT_EQ(field.accessibleName(), u"Camera, <b>A&B</b>"_s);
}

// Re-offloading everything needs a confirmation, while re-offloading missing copies takes effect
// at once. The ticks must follow the mode actually set, not the last entry clicked.
TEST(ClipsStageView, ReoffloadMenuChecksAfterConfirmAndCancel)
{
    MediaStageFixture f;
    f.openRealisticCard();
    ReoffloadMenu &menu = *f.view->counts()->reoffloadMenu();
    menu.refresh();
    EXPECT_EQ(menu.text(), u"Re-offload…"_s);
    EXPECT_EQ(menu.accessibleName(), u"Re-offload"_s);
    EXPECT_EQ(menu.missingAction()->text(), u"Re-offload Missing Copies (1)"_s);
    EXPECT_FALSE(menu.dontAction()->isVisible());

    // A checkable action flips its own tick when triggered, so the menu has to take the tick back
    // until the host has answered.
    menu.everythingAction()->trigger();
    EXPECT_FALSE(menu.everythingAction()->isChecked()); // waiting for the confirmation
    // A refusal must leave the mode as it was, so no tick appears even after a refresh.
    f.host.answer(false);
    menu.refresh();
    EXPECT_FALSE(menu.everythingAction()->isChecked());

    menu.missingAction()->trigger();
    EXPECT_TRUE(menu.missingAction()->isChecked());
    EXPECT_EQ(menu.text(), u"Re-offloading 1"_s);
    EXPECT_EQ(menu.accessibleName(), u"Re-offloading 1 files"_s);
    EXPECT_TRUE(menu.dontAction()->isVisible());

    // Asked for while "missing" is still ticked. Once confirmed, "everything" replaces it rather
    // than joining it, and the count goes from 1 to 4: the 3 offloaded files and the missing one.
    menu.everythingAction()->trigger();
    f.host.answer(true);
    menu.refresh();
    EXPECT_TRUE(menu.everythingAction()->isChecked());
    EXPECT_FALSE(menu.missingAction()->isChecked());
    EXPECT_EQ(menu.text(), u"Re-offloading 4"_s);

    menu.everythingAction()->trigger(); // off means off, not back to missing
    EXPECT_EQ(f.host.current->reoffloadMode(), ReoffloadMode::off);
    EXPECT_FALSE(menu.everythingAction()->isChecked());
    EXPECT_FALSE(menu.missingAction()->isChecked());
}

// Follows one selection through mouse and keyboard. The steps build on each other, so their order
// matters.
TEST(ClipsStageView, ClicksAndKeysOnTheListReachThePreview)
{
    MediaStageFixture f;
    f.openRealisticCard();
    f.host.current->setProjectInput(u"Coastline"_s);
    f.model.flush();
    f.view->show();
    ClipsListView &list = *f.view->list();
    const QStringList order = f.model.order();
    ASSERT_GE(order.size(), 5);

    clickItem(list, order.at(0));
    // Shift extends from the anchor, row 0, to row 3: rows 0, 1, 2 and 3 make 4 selected. The
    // anchor stays and the focus moves to the clicked row.
    clickItem(list, order.at(3), Qt::ShiftModifier);
    EXPECT_EQ(f.model.listSelection().selection().selected.size(), 4);
    EXPECT_EQ(f.model.listSelection().selection().anchor, order.at(0));
    EXPECT_EQ(f.model.listSelection().selection().focus, order.at(3));
    EXPECT_TRUE(f.model.listSelection().listFocused());
    // Control takes row 3 out of the selection again. The focus cannot stay on a row no longer
    // selected, so it falls back to row 2.
    clickItem(list, order.at(3), Qt::ControlModifier);
    EXPECT_EQ(f.model.listSelection().selection().focus, order.at(2));

    QTest::keyClick(&list, Qt::Key_Escape);
    EXPECT_TRUE(f.model.listSelection().selection().selected.isEmpty());
    // With nothing selected, Down starts at the first row instead of stepping on from the old
    // focus.
    QTest::keyClick(&list, Qt::Key_Down);
    EXPECT_EQ(f.model.listSelection().selection().focus, order.first());
    QTest::keyClick(&list, Qt::Key_Space);
    ASSERT_EQ(f.previewer.shows.size(), 1);
    EXPECT_TRUE(f.previewer.open);
    QTest::keyClick(&list, Qt::Key_Down); // the open preview follows
    EXPECT_EQ(f.previewer.shows.size(), 2);
    // Space toggles: the same key that opened the preview closes it.
    QTest::keyClick(&list, Qt::Key_Space);
    EXPECT_FALSE(f.previewer.open);

    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, list.itemRect(order.at(1)).center());
    EXPECT_TRUE(f.previewer.open);
    // A preview gets a list of ids and the position to start at, so the clicked file is looked up
    // through `start` and not assumed to come first.
    EXPECT_EQ(f.previewer.shows.last().ids.at(f.previewer.shows.last().start), order.at(1));
}

// Space on a file the preview cannot open: the note is a popover at the file, in the rows and in the grid alike,
// and it stays until the user clicks elsewhere.
TEST(ClipsStageView, AFileWithoutAPreviewGetsThePopoverInRowsAndGrid)
{
    // A new fixture for each layout, so the grid starts with no popover or selection left from the
    // rows.
    for (const MediaLayout layout : {MediaLayout::list, MediaLayout::grid}) {
        SCOPED_TRACE(layout == MediaLayout::grid ? "grid" : "rows");
        MediaStageFixture f;
        f.host.appSettings.setMediaLayout(layout);
        f.openRealisticCard();
        f.host.current->setProjectInput(u"Coastline"_s);
        f.model.flush();
        f.view->show();
        QString braw;
        for (const QString &id : f.model.order())
            if (id.endsWith(u".BRAW"_s))
                braw = id;
        // Without such a file on the card the rest would test nothing, so the test stops here.
        ASSERT_FALSE(braw.isEmpty());
        QWidget *shown = f.view->shownList();
        ASSERT_EQ(shown, layout == MediaLayout::grid ? static_cast<QWidget *>(f.view->grid()) : f.view->list());
        if (layout == MediaLayout::grid)
            clickItem(*f.view->grid(), braw);
        else
            clickItem(*f.view->list(), braw);
        QTest::keyClick(shown, Qt::Key_Space);
        // Looked up anew at each poll, since the popover may not exist yet just after the key
        // press. The lambda stores what it finds for the checks that follow.
        NoPreviewPopover *popover = nullptr;
        ASSERT_TRUE(waitUntil(
            [&] { return (popover = f.view->findChild<NoPreviewPopover *>()) && popover->isVisible(); }));
        EXPECT_EQ(popover->title(), u"No preview available for .braw"_s);
        // The previewer must not be called at all: the note takes the place of an empty preview.
        EXPECT_TRUE(f.previewer.shows.isEmpty());
        // It points at the file: its top edge lies just under the file's tile or row.
        const QRect item = f.view->globalItemRect(braw);
        // Compared in screen coordinates, as the popover is placed there. With the item's bottom
        // at 200, tops from 202 to 206 pass.
        EXPECT_NEAR(popover->geometry().top(), item.bottom() + 4, 2);
    }
}

// The grid's column count, the painted layout and the arrow keys must agree, or Down would land on
// a tile that is not the one below.
TEST(ClipsStageView, GridColumnsAreTheColumnsTheKeysMoveBy)
{
    MediaStageFixture f;
    CardInventory inventory;
    // Numbers padded to four digits, IMG_0000 to IMG_0029, sort the same by name as by number.
    // Thirty files are meant to fill more than one row.
    for (int i = 0; i < 30; ++i)
        inventory.newClips.append(clip(u"DCIM/IMG_%1.JPG"_s.arg(i, 4, 10, QChar(u'0')), 4'000'000, 1, i));
    f.host.appSettings.setMediaLayout(MediaLayout::grid);
    f.openCard(inventory);
    f.host.current->setProjectInput(u"Coastline"_s);
    f.model.flush();
    f.view->show();
    ASSERT_EQ(f.view->shownList(), f.view->grid());
    MediaStageGrid &grid = *f.view->grid();
    const int columns = grid.columns();
    EXPECT_EQ(columns, MediaTileGrid::columns(grid.viewport()->width()));
    // With a single column, Right and Down would lead to the same tile and the steps below would
    // prove nothing.
    EXPECT_GE(columns, 2);
    const QStringList order = f.model.order();
    EXPECT_EQ(grid.order(), order);
    // The painted columns: the item `columns` places on starts the second row.
    EXPECT_EQ(grid.itemRect(order.at(columns)).left(), grid.itemRect(order.first()).left());
    EXPECT_GT(grid.itemRect(order.at(columns)).top(), grid.itemRect(order.first()).top());
    clickItem(grid, order.first());
    // With 5 columns the focus goes from 0 down to 5, right to 6 and up to 1, so Up must keep the
    // column reached by Right.
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(f.model.listSelection().selection().focus, order.at(columns));
    QTest::keyClick(&grid, Qt::Key_Right);
    EXPECT_EQ(f.model.listSelection().selection().focus, order.at(columns + 1));
    QTest::keyClick(&grid, Qt::Key_Up);
    EXPECT_EQ(f.model.listSelection().selection().focus, order.at(1));
}

// Rows ask for pictures only while the list shows thumbnails, never for a sidecar, and show what they are given.
TEST(ClipsStageView, ListRowsShowThumbnailsOnlyWhenAskedAndNeverForSidecars)
{
    MediaStageFixture f;
    f.openRealisticCard();
    f.model.flush();
    QStringList asked;
    QPixmap red(ClipsRowDelegate::pictureRequest);
    red.fill(Qt::red);
    // Stands in for the real source of pictures: it notes each path asked for and answers with
    // plain red, which is easy to find in a screenshot.
    f.view->list()->rowDelegate()->setPictures([&](const Clip &clip, const QSize &, qreal) {
        asked.append(clip.relativePath);
        return GridThumbnails::Picture{red};
    });
    // Grabbing the viewport paints the rows, so this also makes the delegate ask for pictures. It
    // then samples the middle of the row's picture frame; the loose limits allow for slight
    // blending but rule out a white or grey background.
    const auto redInIconColumn = [&](int row) {
        const QImage shot = f.view->list()->viewport()->grab().toImage();
        const QRect rect = f.view->list()->visualRect(f.view->list()->listModel()->index(row));
        const QColor middle = shot.pixelColor(rect.left() + 10 + ClipsRowDelegate::pictureFrame.width() / 2,
                                              rect.center().y());
        return middle.red() > 200 && middle.green() < 60;
    };
    f.view->show();
    // The rows come in with an animation, so the window must really be on screen, and the reveal
    // finished, before a pixel is judged. The limit turns a hang into a failure.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.view.get(), HangLimit::msecs));
    // The rows have come in.
    ASSERT_TRUE(waitUntil([&] { return f.view->reveal()->isRevealed() && !f.view->reveal()->isMoving(); }));
    (void)f.view->list()->viewport()->grab();
    EXPECT_TRUE(asked.isEmpty()) << "asked with thumbnails off: " << asked.join(u' ').toStdString();
    EXPECT_FALSE(redInIconColumn(0));

    f.host.appSettings.setShowListThumbnails(true);
    f.model.flush();
    // The grab in here paints the rows with thumbnails on, so it has to run before the list of
    // requests is checked.
    EXPECT_TRUE(redInIconColumn(0));
    EXPECT_FALSE(asked.isEmpty());
    EXPECT_EQ(asked.filter(u".XML"_s), QStringList()) << "a sidecar asked for a picture";
}

// The list's model follows the stage row by row: a new plan signals exactly the rows whose planned file changed, a
// plan with the same names none, a click the rows whose selection changed; the model is never reset for them.
TEST(ClipsStageView, TheListModelSignalsTheRowsThatChangedNeverAReset)
{
    MediaStageFixture f;
    f.openRealisticCard();
    f.host.current->setProjectInput(u"Coastline"_s);
    f.model.flush();
    ClipsListModel &rows = *f.view->list()->listModel();
    ASSERT_GT(rows.rowCount(), 2);
    // Copies the planned file out of each row, so a state taken before a change can be compared
    // with the one after it.
    const auto planned = [&] {
        QList<PlannedFile> files;
        for (int i = 0; i < rows.rowCount(); ++i)
            files.append(rows.index(i).data(ClipsListModel::PlannedRowRole).value<MediaStageTexts::PlannedRow>().item);
        return files;
    };
    // The spies start after the first plan has settled, so the signals that filled the list are
    // not counted.
    QSignalSpy resets(&rows, &QAbstractItemModel::modelReset);
    QSignalSpy changes(&rows, &QAbstractItemModel::dataChanged);
    const auto signalled = [&] { return takeSignalledRows(changes); };

    for (const Replan &c : replans(f)) {
        SCOPED_TRACE(c.what);
        const QList<PlannedFile> before = planned();
        const int plans = f.host.planner.started();
        c.change();
        f.model.flush();
        // Proves that a new plan really began. Without it, "no rows signalled" would also pass if
        // the change had done nothing.
        ASSERT_GT(f.host.planner.started(), plans);
        const QList<PlannedFile> after = planned();
        ASSERT_EQ(after.size(), before.size());
        // The expected rows come from comparing the contents before and after, not from fixed
        // numbers. If rows 1 and 4 differ, the signals must name 1 and 4: a row too many fails as
        // well as one too few.
        QSet<int> changedRows;
        for (int i = 0; i < after.size(); ++i)
            if (after.at(i) != before.at(i))
                changedRows.insert(i);
        EXPECT_EQ(signalled(), changedRows);
        EXPECT_EQ(resets.count(), 0);
    }

    // A click: the row that becomes selected, then the one left and the one taken.
    const QString first = rows.index(0).data(ClipsListModel::IdRole).toString();
    const QString second = rows.index(1).data(ClipsListModel::IdRole).toString();
    f.model.listSelection().click(first, ClipSelection::Modifier::none, 1);
    // Asks just that row 0 is among the signalled rows. Reading them also empties the spy, so the
    // exact check after the second click sees that click alone.
    EXPECT_EQ(signalled().contains(0), true);
    EXPECT_TRUE(rows.index(0).data(ClipsListModel::SelectedRole).toBool());
    f.model.listSelection().click(second, ClipSelection::Modifier::none, 1);
    EXPECT_EQ(signalled(), (QSet<int>{0, 1}));
    EXPECT_FALSE(rows.index(0).data(ClipsListModel::SelectedRole).toBool());
    EXPECT_TRUE(rows.index(1).data(ClipsListModel::SelectedRole).toBool());
    EXPECT_EQ(resets.count(), 0);
}

// The grid's model follows the stage tile by tile, as the list's does: a new plan signals exactly the tiles whose
// words changed, a plan with the same names none; only another set of tiles (a filter) resets it.
TEST(ClipsStageView, TheGridModelSignalsTheTilesThatChangedAndResetsOnlyForAnotherSet)
{
    MediaStageFixture f;
    f.host.appSettings.setMediaLayout(MediaLayout::grid);
    f.openRealisticCard();
    f.host.current->setProjectInput(u"Coastline"_s);
    f.model.flush();
    f.view->show();
    MediaTileModel &tiles = *f.view->grid()->model();
    ASSERT_GT(tiles.rowCount(), 2);
    // Takes a copy of what each tile shows, in the model's order, for comparison before and after
    // a plan.
    const auto all = [&] {
        QList<MediaTileInfo> shown;
        for (int i = 0; i < tiles.rowCount(); ++i)
            shown.append(tiles.index(i).data(MediaTileModel::TileRole).value<MediaTileInfo>());
        return shown;
    };
    QSignalSpy resets(&tiles, &QAbstractItemModel::modelReset);
    QSignalSpy changes(&tiles, &QAbstractItemModel::dataChanged);
    const auto signalled = [&] { return takeSignalledRows(changes); };

    for (const Replan &c : replans(f)) {
        SCOPED_TRACE(c.what);
        const QList<MediaTileInfo> before = all();
        const int plans = f.host.planner.started();
        c.change();
        f.model.flush();
        ASSERT_GT(f.host.planner.started(), plans);
        const QList<MediaTileInfo> after = all();
        ASSERT_EQ(after.size(), before.size());
        QSet<int> changedRows;
        // Tiles are compared by name alone, as that is what a new plan can change here. A signal
        // for a tile whose name stayed the same fails the test.
        for (int i = 0; i < after.size(); ++i)
            if (after.at(i).name != before.at(i).name)
                changedRows.insert(i);
        EXPECT_EQ(signalled(), changedRows);
        EXPECT_EQ(resets.count(), 0);
    }
    EXPECT_EQ(f.view->grid()->order(), f.model.order());

    // Photos only: fewer tiles, one reset, and the grid shows the stage's list.
    f.model.setFilter(MediaCategory::photo);
    f.model.flush();
    // The spy has counted since before the replans, and they left it at 0, so this one reset
    // belongs to the filter.
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(f.view->grid()->order(), f.model.order());
}
