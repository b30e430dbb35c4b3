// The General and Destinations panes in the settings window the application opens: each writes the application's own
// settings and favorites, and follows them when they change elsewhere.
#include "RunningApp.h"
#include "orvel/AppDelegate.h"
#include "ui/settings/DestinationsSettingsView.h"
#include "ui/settings/GeneralSettingsView.h"
#include "ui/settings/PresetEditor.h"
#include "ui/settings/PresetsSettingsView.h"
#include "ui/settings/StoreList.h"
#include "ui/shell/SettingsHost.h"
#include "stores/PresetStore.h"
#include "support/HangLimit.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QTest>
#include <QToolButton>

namespace {

// Shows the settings window on `tab`, waits until the window is exposed and finds the pane by its
// type. The answer is null when there is no window, when it is not exposed within the limit, or
// when it holds no such pane, so callers assert on it before use. The pane belongs to the window,
// so the pointer must not be used after `app` is gone.
template<typename Pane>
Pane *openPane(RunningApp &app, SettingsTab tab)
{
    // The tab is shown before the window is asked for, so that the pane looked up below is the one
    // on screen.
    app.delegate->settings().show(tab);
    SettingsWindow *window = app.delegate->settings().window();
    if (!window || !QTest::qWaitForWindowExposed(window, HangLimit::msecs))
        return nullptr;
    return window->findChild<Pane *>();
}

} // namespace

TEST(SettingsPanes, TheGeneralPaneWritesAndFollowsTheApplicationsSettings)
{
    RunningApp app;
    auto *general = openPane<GeneralSettingsView>(app, SettingsTab::general);
    ASSERT_TRUE(general);
    AppSettings &settings = app.model->settings();

    // The value is read first and the click is expected to invert it, so the test holds whichever
    // way the setting starts out: false must become true, and true false.
    const bool ejecting = settings.ejectAfterOffload();
    general->eject()->click();
    EXPECT_EQ(settings.ejectAfterOffload(), !ejecting);
    // Now the other direction: the setting is changed behind the pane's back. Setting the opposite
    // of the present value guarantees a real change, which the open pane's checkbox has to pick
    // up.
    settings.setPlaySuccessSound(!settings.playSuccessSound());
    EXPECT_EQ(general->sound()->isChecked(), settings.playSuccessSound());
}

TEST(SettingsPanes, TheDestinationsPaneFollowsAndEditsTheApplicationsFavorites)
{
    // Declared before the application, so that the folders are removed only after it has been
    // destroyed.
    QTemporaryDir folders;
    const QString shoot = folders.filePath(QStringLiteral("Shoot"));
    const QString archive = folders.filePath(QStringLiteral("Archive"));
    ASSERT_TRUE(QDir().mkpath(shoot) && QDir().mkpath(archive));
    RunningApp app;
    auto *pane = openPane<DestinationsSettingsView>(app, SettingsTab::destinations);
    ASSERT_TRUE(pane);
    DestinationStore &store = app.model->destinations();

    // The pane is already open when the favorites are added to the store, so the rows found below
    // can only come from its following the store.
    const FavoriteDestination first = store.add(shoot);
    const FavoriteDestination second = store.add(archive);
    ASSERT_TRUE(pane->row(first.id));
    ASSERT_TRUE(pane->row(second.id));

    // The button acts on the list's selection. The second favorite is taken, so that a default
    // that simply fell to the first one added would not pass.
    pane->list()->selectOnly({second.id});
    ASSERT_TRUE(pane->makeDefaultButton()->isEnabled());
    pane->makeDefaultButton()->click();
    EXPECT_EQ(store.defaultID(), second.id);

    // Removal goes through the pane and must reach both sides: the store forgets the favorite and
    // its row disappears.
    pane->remove(first.id);
    EXPECT_FALSE(store.favorite(first.id));
    EXPECT_FALSE(pane->row(first.id));
}

// A preset with long lists of proxies, sidecars and ignore rules, at the settings window's own size: the summary of its
// file rules wraps onto as many lines as it needs, and every one of them is shown, the count of ignore rules last.
TEST(SettingsPanes, APresetsFileRulesAreSummedUpWholeAtTheWindowsSize)
{
    RunningApp app;
    OffloadPreset wedding = app.model->presetController().currentSetupAsPreset(QStringLiteral("Wedding"));
    // The lists hold seven proxies, ten sidecars and seven ignore patterns. The last number is the
    // one the awaited text "7 ignore rules" ends in, so a change to the patterns needs a change
    // there too.
    wedding.fileRules.proxyExtensions = {QStringLiteral("lrf"), QStringLiteral("lrv"), QStringLiteral("thm"),
                                         QStringLiteral("proxy"), QStringLiteral("mov_proxy"),
                                         QStringLiteral("braw_proxy"), QStringLiteral("cine")};
    wedding.fileRules.sidecarExtensions = {QStringLiteral("xml"), QStringLiteral("xmp"), QStringLiteral("srt"),
                                           QStringLiteral("wav"), QStringLiteral("json"), QStringLiteral("gpx"),
                                           QStringLiteral("txt"), QStringLiteral("nks"), QStringLiteral("cpi"),
                                           QStringLiteral("bim")};
    wedding.fileRules.ignorePatterns = {QStringLiteral(".DS_Store"), QStringLiteral("*.tmp"), QStringLiteral("MISC"),
                                        QStringLiteral("PRIVATE"), QStringLiteral("Thumbs.db"), QStringLiteral("*.log"),
                                        QStringLiteral("._*")};
    // The preset is replaced by what the store returns, and it is that one's id that selects the
    // row below.
    wedding = app.model->presets().add(wedding);
    auto *pane = openPane<PresetsSettingsView>(app, SettingsTab::presets);
    ASSERT_TRUE(pane);
    pane->list()->selectOnly({wedding.id});
    ASSERT_TRUE(pane->editor());
    auto *summary = pane->editor()->findChild<QLabel *>(QStringLiteral("rulesSummary"));
    ASSERT_TRUE(summary);
    // The height means nothing until the label is visible and carries this preset's text, so both
    // are awaited before anything is measured.
    ASSERT_TRUE(waitUntil(
        [&] { return summary->isVisible() && summary->text().endsWith(QStringLiteral("7 ignore rules")); }));
    // Laying out one widget can ask its parent for a new layout in turn, so one pass may leave
    // sizes unsettled. Each turn handles the pending events and then the layout requests posted
    // meanwhile.
    for (int turn = 0; turn < 3; ++turn) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    // A wrapped label needs the height that heightForWidth gives for its actual width. If the text
    // needs 64 px at that width and the label is 48 px high, its last lines are clipped and the
    // check fails.
    EXPECT_GE(summary->height(), summary->heightForWidth(summary->width()))
        << "the summary's last lines are cut off at " << summary->width() << " px wide";
    // And nothing of it lies past the edge of the pane it scrolls in.
    const QWidget *viewport = pane->editor()->parentWidget();
    // The label's rectangle is translated into the coordinates of the editor's parent, so that the
    // two can be compared. Containment covers all four edges, so a summary that would need
    // scrolling to be seen also fails.
    const QRect shown(summary->mapTo(viewport, QPoint(0, 0)), summary->size());
    EXPECT_TRUE(viewport->rect().contains(shown)) << "the summary runs past its pane";
}

// Presets with names longer than the list is wide: each name is shortened with an ellipsis to its row, never cut off at
// the list's edge, and given whole on hover over its row and to a screen reader.
TEST(SettingsPanes, ALongPresetNameIsShortenedToItsRowAndGivenWholeOnHover)
{
    RunningApp app;
    // One name far too long and one short, so that both the shortened and the whole form can be
    // met by the checks below.
    const QString names[] = {QStringLiteral("Studio Interview with Two Cameras and a Long Name for the Client Archive"),
                             QStringLiteral("Travel Vlog")};
    QList<OffloadPreset> presets;
    for (const QString &name : names)
        presets.append(app.model->presets().add(app.model->presetController().currentSetupAsPreset(name)));
    auto *pane = openPane<PresetsSettingsView>(app, SettingsTab::presets);
    ASSERT_TRUE(pane);
    // The names are fitted to the width of their rows, so the layout has to settle before text and
    // widths are read.
    for (int turn = 0; turn < 3; ++turn) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    const QWidget *viewport = pane->list()->viewport();
    for (const OffloadPreset &preset : presets) {
        const int row = pane->list()->rowOf(preset.id);
        ASSERT_GE(row, 0);
        auto *name = pane->list()->itemWidget(pane->list()->item(row))->findChild<QLabel *>(
            QStringLiteral("presetRowName"));
        ASSERT_TRUE(name);
        const QString shown = name->text();
        // Decides which of the two forms is expected, here and for the tooltip: a name shown in
        // full needs none.
        const bool whole = shown == preset.name;
        // U+2026 is the ellipsis, a single character, so chopped(1) leaves just the kept letters.
        // "Studio Inter…" becomes "Studio Inter", which must be the beginning of the full name.
        EXPECT_TRUE(whole || (shown.endsWith(QChar(0x2026)) && preset.name.startsWith(shown.chopped(1))))
            << shown.toStdString();
        // The text itself is measured against the label's inner width. A label that fits its row
        // could still clip text that is wider than itself.
        EXPECT_LE(name->fontMetrics().horizontalAdvance(shown), name->contentsRect().width()) << shown.toStdString();
        // The label's place is taken in the viewport's coordinates, since a label wide enough for
        // its text could still reach past the list's right edge.
        const QRect place(name->mapTo(viewport, QPoint(0, 0)), name->size());
        EXPECT_LE(place.right(), viewport->rect().right()) << preset.name.toStdString() << " runs past the list";
        EXPECT_EQ(pane->list()->item(row)->toolTip(), whole ? QString() : preset.name);
        EXPECT_EQ(name->accessibleName(), preset.name);
        EXPECT_EQ(pane->rowName(preset.id), preset.name);
    }
}
