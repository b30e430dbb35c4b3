/*
 * Checks the parts of the onboarding wizard that need no store or open window: window size and
 * scaling, the decision taken at launch, the page and review texts, and the edits to the folder
 * template. Most tests are tables that pair an input with its expected result, and a loop runs the
 * code once per row. Folder edits and quick add return a new value, so calls can be chained, or
 * the result is put into a draft whose issue text and permission to leave the page are then
 * checked together.
 */
#include "app/onboarding/OnboardingFolderEdits.h"
#include "app/onboarding/OnboardingLaunch.h"
#include "app/onboarding/OnboardingLayout.h"
#include "app/onboarding/OnboardingTexts.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

using namespace OnboardingTexts;
using Decision = OnboardingLaunch::Decision;

// The expected sizes fit one calculation: take 24 off the area's width and height, fit a 1.6:1
// window into the rest, cap it at 1280×800 and round down. For 1280×775 the height leaves 751, 751
// × 1.6 is 1201.6, so the window is 1201 wide, and 1201 / 1.6 gives 750.
TEST(OnboardingLayout, WindowSizeTable)
{
    struct Case
    {
        QSizeF area;
        QSize window;
    };
    // The minimum of 960×420 wins over the area, so a window can be larger than the space for it.
    // 800×575 gives the minimum width but keeps the 551 that fit in height, which gives up the
    // 1.6:1 shape; 1920×400 ends at the minimum both ways.
    for (const Case &c : {Case{{1440, 875}, {1280, 800}}, Case{{1280, 775}, {1201, 750}}, Case{{1024, 743}, {1000, 625}},
                          Case{{800, 575}, {960, 551}}, Case{{1920, 400}, {960, 420}}, Case{{1280, 800}, {1241, 775}}})
        EXPECT_EQ(OnboardingLayout::windowSize(c.area), c.window) << c.area.width() << "×" << c.area.height();
}

// In these rows the scale is the window's width over 1280, and the canvas is the window divided by
// that scale. The canvas thus stays 1280 wide while its height follows the window: 960×551 scales
// by 0.75, and 551 / 0.75 is 734.67.
TEST(OnboardingLayout, ScaleAndCanvasTable)
{
    struct Case
    {
        QSizeF window;
        qreal scale;
        QSizeF canvas;
    };
    for (const Case &c : {Case{{1280, 800}, 1.0, {1280, 800}}, Case{{1000, 625}, 0.78125, {1280, 800}},
                          Case{{960, 551}, 0.75, {1280, 734.6667}}, Case{{960, 420}, 0.75, {1280, 560}}}) {
        EXPECT_DOUBLE_EQ(OnboardingLayout::scale(c.window), c.scale);
        EXPECT_NEAR(OnboardingLayout::canvasSize(c.window).width(), c.canvas.width(), 0.01);
        // The tolerance is for the height of 734.6667, which is written rounded in the table.
        EXPECT_NEAR(OnboardingLayout::canvasSize(c.window).height(), c.canvas.height(), 0.01);
    }
}

TEST(OnboardingLaunch, DecideTable)
{
    struct Case
    {
        const char *what;
        // The rows fill these five flags by position: enabled, already open, demo, finished,
        // existing setup. Reordering the fields would still compile but would change what each row
        // tests.
        OnboardingLaunch::Input input;
        Decision decision;
    };
    // The rows fix which flag wins. Switched off or already open beats the demo flag, the demo
    // flag beats both finished and existing setup, and an existing setup marks the wizard finished
    // only when it is neither finished nor a demo. A demo restarts from the beginning only after
    // finishing; otherwise it resumes.
    const QList<Case> cases{
        {"switched off (tests, login launch)", {false, false, false, false, false}, Decision::none},
        {"switched off even with demo", {false, false, true, true, false}, Decision::none},
        {"already open", {true, true, false, false, false}, Decision::none},
        {"first launch", {true, false, false, false, false}, Decision::show},
        {"finished", {true, false, false, true, false}, Decision::none},
        {"existing setup", {true, false, false, false, true}, Decision::markFinished},
        {"demo after finishing", {true, false, true, true, true}, Decision::restartShow},
        {"demo unfinished resumes", {true, false, true, false, true}, Decision::show},
    };
    for (const Case &c : cases)
        EXPECT_EQ(OnboardingLaunch::decide(c.input), c.decision) << c.what;
}

// Each primary label names the page that follows, so joining the labels in numbered order also
// checks the route. The last numbered page saves instead of leading on, and the splash and done
// pages are not among the numbered ones.
TEST(OnboardingTexts, RouteOrderAndPrimaryLabels)
{
    QStringList labels;
    for (OnboardingStep step : OnboardingSteps::numbered())
        labels.append(primaryLabel(step));
    EXPECT_EQ(labels, (QStringList{QStringLiteral("Next: Destination"), QStringLiteral("Next: Folder structure"),
                                   QStringLiteral("Next: Naming & safety"), QStringLiteral("Next: Review & save"),
                                   QStringLiteral("Save preset")}));
    EXPECT_EQ(title(OnboardingStep::naming), QStringLiteral("Naming & safety."));
    EXPECT_EQ(skipSuffix(OnboardingStep::review), QStringLiteral(" — discard this preset"));
    EXPECT_EQ(skipSuffix(OnboardingStep::folders), QStringLiteral(" — keep Orvel’s defaults"));
}

TEST(OnboardingTexts, SidebarPercentTable)
{
    struct Case
    {
        double fraction;
        const char *text;
    };
    // The percentage is cut off, not rounded: 0.29 × 100 is slightly below 29 in binary floating
    // point, so the text says 28.
    for (const Case &c : {Case{0, "0 percent"}, Case{0.2, "20 percent"}, Case{0.6, "60 percent"},
                          Case{1.0, "100 percent"}, Case{0.29, "28 percent"}})
        EXPECT_EQ(percentText(c.fraction), QString::fromUtf8(c.text));
    // The seven steps run from splash to done. The five numbered pages give 20 to 100 percent, and
    // both ends give 0, so done does not count as full progress.
    QStringList fractions;
    for (OnboardingStep step : OnboardingSteps::allCases())
        fractions.append(percentText(progressFraction(step)));
    EXPECT_EQ(fractions.join(u','),
              QStringLiteral("0 percent,20 percent,40 percent,60 percent,80 percent,100 percent,0 percent"));
}

TEST(OnboardingTexts, SidebarRowStatesAndNotes)
{
    QStringList values;
    // A row's state depends on its place relative to the current page. With folders current, the
    // two pages before it are done and the two after it have no spoken value at all.
    for (OnboardingStep row : OnboardingSteps::numbered())
        values.append(rowAccessibleValue(rowState(row, OnboardingStep::folders)));
    EXPECT_EQ(values, (QStringList{QStringLiteral("Done"), QStringLiteral("Done"), QStringLiteral("Current step"),
                                   QString(), QString()}));
    EXPECT_EQ(note(OnboardingStep::naming).first, QStringLiteral("Want the camera’s names? "));
    EXPECT_EQ(note(OnboardingStep::review).first, QStringLiteral("Switch presets "));
}

TEST(OnboardingFolderEdits, TemplateSelectionEventTable)
{
    using E = OnboardingFolderEdits;
    // Builds a starting state directly, without going through an edit, so a row can begin with an
    // untidy template or with a selection of its choice.
    const auto start = [](const char *folderTemplate, std::optional<int> selected) {
        E e;
        e.draft.folderTemplate = QString::fromUtf8(folderTemplate);
        e.selected = selected;
        return e;
    };
    struct Case
    {
        const char *what;
        E before;
        // Takes the state by const reference and returns the edited one, which lets a row chain
        // two edits and leaves the starting state unchanged.
        std::function<E(const E &)> event;
        const char *folderTemplate;
        std::optional<int> selected;
    };
    // A panel add goes after the selected level and selects the new one, so two in a row keep
    // their order: with level 0 selected, camera lands at 1 and type at 2. A menu add ignores the
    // selection and goes last. A move selects the level that moved, even if another was selected
    // before, and a remove clears the selection even when it took away a different level. Adding
    // also trims spaces and drops empty levels first, which is why the new level in the untidy row
    // has index 2.
    const QList<Case> cases{
        {"panel on empty", start("", {}), [](const E &e) { return e.panelAdd(TemplateToken::date); }, "{date}", 0},
        {"panel after selected", start("{date}/{project}", 0),
         [](const E &e) { return e.panelAdd(TemplateToken::camera).panelAdd(TemplateToken::type); },
         "{date}/{camera}/{type}/{project}", 2},
        {"panel without selection appends", start("{date}/{project}", {}),
         [](const E &e) { return e.panelAdd(TemplateToken::year); }, "{date}/{project}/{year}", 2},
        {"menu always appends", start("{date}/{project}", 0),
         [](const E &e) { return e.menuAdd(TemplateToken::camera); }, "{date}/{project}/{camera}", 2},
        {"menu on empty", start("", {}), [](const E &e) { return e.menuAdd(TemplateToken::year); }, "{year}", 0},
        {"click toggles", start("{date}/{project}", 1), [](const E &e) { return e.click(1); }, "{date}/{project}",
         std::nullopt},
        {"click selects", start("{date}/{project}", {}), [](const E &e) { return e.click(1); }, "{date}/{project}", 1},
        {"move up keeps the moved level selected", start("{date}/{project}", 0),
         [](const E &e) { return e.move(1, -1); }, "{project}/{date}", 0},
        {"move past the end clamps", start("{date}/{project}", 1), [](const E &e) { return e.move(1, 1); },
         "{date}/{project}", 1},
        {"remove clears", start("{date}/{project}", 0), [](const E &e) { return e.remove(1); }, "{date}", std::nullopt},
        {"remove the only level", start("{date}", 0), [](const E &e) { return e.remove(0); }, "", std::nullopt},
        {"edits tidy spaces and empties", start(" {date} //{project}", {}),
         [](const E &e) { return e.panelAdd(TemplateToken::day); }, "{date}/{project}/{day}", 2},
        {"starter resets", start("{date}/{project}/{year}", 2),
         [](const E &e) { return e.chooseStarter(OnboardingStarter::blank); }, "", std::nullopt},
    };
    for (const Case &c : cases) {
        const E after = c.event(c.before);
        // The template and the selection are checked together because the index only makes sense
        // for the template it was set on.
        EXPECT_EQ(after.draft.folderTemplate, QString::fromUtf8(c.folderTemplate)) << c.what;
        EXPECT_EQ(after.selected, c.selected) << c.what;
    }
}

TEST(OnboardingFolderEdits, StartersKeepATypedName)
{
    OnboardingFolderEdits e;
    // While the name has not been edited, choosing a starter fills in its name along with its
    // templates.
    e = e.chooseStarter(OnboardingStarter::podcast);
    EXPECT_EQ(e.draft.presetName, QStringLiteral("Podcast"));
    EXPECT_EQ(e.draft.fileTemplate, QStringLiteral("{date}_{project}_{seq}"));
    // This flag, not the text itself, protects the name. The next starter still replaces the
    // folder template but must leave the name alone.
    e.draft.nameEdited = true;
    e.draft.presetName = QStringLiteral("Mine");
    e = e.chooseStarter(OnboardingStarter::filmShoot);
    EXPECT_EQ(e.draft.presetName, QStringLiteral("Mine"));
    EXPECT_EQ(e.draft.folderTemplate, QStringLiteral("{project}/{date}/{camera}"));
}

TEST(OnboardingTexts, QuickAddTableWithTheRealParser)
{
    struct Case
    {
        const char *before;
        TemplateToken token;
        const char *after;
        const char *issues;
        bool canLeave;
    };
    // Quick add puts an underscore before the token unless the text is empty or already ends in
    // one. A dash does not count as a separator, so "{date}-" becomes "{date}-_{camera}". It also
    // adds a second {seq} without complaint; the draft then reports it and blocks the page,
    // whereas the note about equal names is only a hint and lets the user go on.
    const QList<Case> cases{
        {"", TemplateToken::date, "{date}", "Without {seq} or {original}, files that would get the same name get “_2”, “_3”… added.", true},
        {"{date}", TemplateToken::project, "{date}_{project}", "Without {seq} or {original}, files that would get the same name get “_2”, “_3”… added.", true},
        {"{date}_{project}", TemplateToken::seq, "{date}_{project}_{seq}", "", true},
        {"{date}_", TemplateToken::camera, "{date}_{camera}", "Without {seq} or {original}, files that would get the same name get “_2”, “_3”… added.", true},
        {"{date}-", TemplateToken::camera, "{date}-_{camera}", "Without {seq} or {original}, files that would get the same name get “_2”, “_3”… added.", true},
        {"{date}_{seq}", TemplateToken::seq, "{date}_{seq}_{seq}", "Use {seq} only once.", false},
    };
    for (const Case &c : cases) {
        OnboardingDraft draft;
        draft.fileTemplate = quickAdd(QString::fromUtf8(c.before), c.token);
        EXPECT_EQ(draft.fileTemplate, QString::fromUtf8(c.after));
        EXPECT_EQ(fileIssues(draft), QString::fromUtf8(c.issues)) << c.after;
        EXPECT_EQ(draft.canLeave(OnboardingStep::naming), c.canLeave) << c.after;
    }
    OnboardingDraft blank;
    // A name made only of spaces counts as empty.
    blank.fileTemplate = QStringLiteral("   ");
    EXPECT_EQ(fileIssues(blank), QStringLiteral("The file name can’t be empty."));
    // With renaming off the template is not used, so even a blank one is no issue.
    blank.renameFiles = false;
    EXPECT_EQ(fileIssues(blank), QString());
    EXPECT_EQ(quickAddTooltip(TemplateToken::date), QStringLiteral("Add {date}: Capture date (2026-10-25)"));
}

TEST(OnboardingTexts, ReviewTextsWithAnInjectedHome)
{
    // The home folder is passed in, so the shortening to "~" can be tested on any machine. It must
    // match whole folder names: "/home/anabel" starts with "/home/ana" but is left in full.
    const QString home = QStringLiteral("/home/ana");
    struct Case
    {
        std::optional<QString> path;
        const char *destination;
        const char *root;
    };
    // The login's own folder of drives, whatever the home folder is called.
    const passwd *login = ::getpwuid(::getuid());
    // The lookup can return null, and the next line reads the name from it, so the test has to
    // stop here.
    ASSERT_TRUE(login && login->pw_name);
    const QString drives = QStringLiteral("/media/") + QString::fromLocal8Bit(login->pw_name);
    // The preview's top folder is named as the page's line names the destination.
    const QList<Case> cases{
        {std::nullopt, "Not chosen", "Destination"},
        {QStringLiteral("/media/ana/A001/Footage/2026"), "A001 › Footage › 2026", "A001 › Footage › 2026"},
        {drives + QStringLiteral("/UBDEST/Offloads"), "UBDEST › Offloads", "UBDEST › Offloads"},
        {QStringLiteral("/run/media/ana/Archive"), "Archive", "Archive"},
        {QStringLiteral("/media/Archive"), "Archive", "Archive"},
        {QStringLiteral("/home/ana/Videos"), "~/Videos", "~/Videos"},
        {QStringLiteral("/home/anabel/Videos"), "/home/anabel/Videos", "/home/anabel/Videos"},
        {QStringLiteral("/"), "/", "/"},
    };
    // A drive's path is shown from the drive's name on, whether it is mounted under "/media",
    // "/run/media" or a user's folder in "/media". Without a destination the two texts differ: the
    // page says that none is chosen, while the tree still needs a name for its top folder.
    for (const Case &c : cases) {
        EXPECT_EQ(destinationText(c.path, home), QString::fromUtf8(c.destination));
        EXPECT_EQ(reviewRootText(c.path, home), QString::fromUtf8(c.root));
    }
    OnboardingDraft draft;
    draft.starter = OnboardingStarter::podcast;
    // An empty folder template is valid and means that files go straight into the destination,
    // which the text calls flat.
    draft.folderTemplate.clear();
    EXPECT_EQ(folderText(draft), QStringLiteral("Podcast · flat"));
    EXPECT_EQ(safetyText(draft), QStringLiteral("SHA-256 · no overwrites · skip < 5 s"));
    // The limit is left out of the text when skipping is off, since the number then has no effect.
    draft.skipShortClips = false;
    EXPECT_EQ(safetyText(draft), QStringLiteral("SHA-256 · no overwrites"));
    EXPECT_EQ(afterText(draft), QStringLiteral("Keep card mounted · play sound"));
    draft.ejectAfterOffload = true;
    // With the sound off its part and the separator both disappear, leaving the card's part alone.
    draft.playSuccessSound = false;
    EXPECT_EQ(afterText(draft), QStringLiteral("Eject card"));
    draft.renameFiles = false;
    EXPECT_EQ(fileNamesText(draft), QStringLiteral("{original}"));
}
