/*
 * Checks the draft that collects the answers of the onboarding pages: its defaults, when each page
 * may be left, how it is stored as JSON and how it becomes a preset. Most tests start from a
 * default draft, change one or two fields and ask the draft for its verdict, so a failure points
 * at the changed field. A recurring rule is that switching renaming off hides the typed file
 * template without discarding it: page checks and presets use the effective template, while
 * equality uses the typed one. The last test covers the step and starter lists the draft is built
 * on.
 */
#include "app/onboarding/OnboardingDraft.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Every other field keeps its default, so the draft is complete enough for the review page once a
// path is given.
OnboardingDraft withDestination(const std::optional<QString> &path)
{
    OnboardingDraft draft;
    draft.destinationPath = path;
    return draft;
}

} // namespace

TEST(OnboardingDraft, DefaultsFollowTheFilmShootStarter)
{
    const OnboardingDraft draft;
    EXPECT_EQ(draft.starter, OnboardingStarter::filmShoot);
    EXPECT_EQ(draft.presetName, QStringLiteral("Film Shoot"));
    EXPECT_EQ(draft.folderTemplate, QStringLiteral("{project}/{date}/{camera}"));
    EXPECT_EQ(draft.fileTemplate, QStringLiteral("{date}_{project}_{camera}_{seq}"));
    EXPECT_FALSE(draft.destinationPath.has_value());
    EXPECT_EQ(draft.shortClipSeconds, 5);
    EXPECT_TRUE(draft.useNow && draft.askToImport && draft.playSuccessSound && !draft.ejectAfterOffload);
}

TEST(OnboardingDraft, CanLeaveTable)
{
    struct Case
    {
        const char *what;
        std::function<void(OnboardingDraft &)> change;
        OnboardingStep step;
        bool expected;
    };
    // Each row changes a fresh default draft, which has valid templates and a name but no
    // destination. An empty destination text can be left because it is still a value; only an
    // absent one blocks. A blank folder template means flat folders, yet "{date}//{project}" fails
    // for the empty level between its slashes. A preset name is blank if it holds only spaces and
    // tabs, so a lone line break counts as a name.
    const QList<Case> cases{
        {"splash always", [](OnboardingDraft &) {}, OnboardingStep::splash, true},
        {"template always", [](OnboardingDraft &) {}, OnboardingStep::template_, true},
        {"done always", [](OnboardingDraft &) {}, OnboardingStep::done, true},
        {"no destination", [](OnboardingDraft &) {}, OnboardingStep::destination, false},
        {"empty destination text", [](OnboardingDraft &d) { d.destinationPath = QString(); },
         OnboardingStep::destination, true},
        {"folder level empty", [](OnboardingDraft &d) { d.folderTemplate = QStringLiteral("{date}//{project}"); },
         OnboardingStep::folders, false},
        {"flat folders", [](OnboardingDraft &d) { d.folderTemplate.clear(); }, OnboardingStep::folders, true},
        {"empty file name", [](OnboardingDraft &d) { d.fileTemplate.clear(); }, OnboardingStep::naming, false},
        {"warning only", [](OnboardingDraft &d) { d.fileTemplate = QStringLiteral("{date}"); },
         OnboardingStep::naming, true},
        {"renaming off hides a broken template",
         [](OnboardingDraft &d) { d.fileTemplate = QStringLiteral("{seq}{seq}"); d.renameFiles = false; },
         OnboardingStep::naming, true},
        {"review without destination", [](OnboardingDraft &) {}, OnboardingStep::review, false},
        {"review complete", [](OnboardingDraft &d) { d.destinationPath = QStringLiteral("/x"); },
         OnboardingStep::review, true},
        {"review blank name",
         [](OnboardingDraft &d) { d.destinationPath = QStringLiteral("/x"); d.presetName = QStringLiteral(" \t "); },
         OnboardingStep::review, false},
        {"review name between spaces",
         [](OnboardingDraft &d) { d.destinationPath = QStringLiteral("/x"); d.presetName = QStringLiteral("  a  "); },
         OnboardingStep::review, true},
        {"review name of a line break only",
         [](OnboardingDraft &d) { d.destinationPath = QStringLiteral("/x"); d.presetName = QStringLiteral("\n"); },
         OnboardingStep::review, true},
        {"review broken file template",
         [](OnboardingDraft &d) { d.destinationPath = QStringLiteral("/x"); d.fileTemplate = QStringLiteral("{seq}{seq}"); },
         OnboardingStep::review, false},
    };
    for (const Case &c : cases) {
        OnboardingDraft draft;
        c.change(draft);
        EXPECT_EQ(draft.canLeave(c.step), c.expected) << c.what;
    }
}

TEST(OnboardingDraft, RenamingBackOnBlocksAgainAndKeepsTheTypedTemplate)
{
    OnboardingDraft draft = withDestination(QStringLiteral("/x"));
    draft.fileTemplate = QStringLiteral("{seq}_{seq}");
    draft.renameFiles = false;
    EXPECT_EQ(draft.effectiveFileTemplate(), QStringLiteral("{original}"));
    // The review page looks at the effective template as well, so the repeated {seq} does not
    // block it while renaming is off.
    EXPECT_TRUE(draft.canLeave(OnboardingStep::review));
    draft.renameFiles = true;
    EXPECT_FALSE(draft.canLeave(OnboardingStep::naming));
    EXPECT_EQ(draft.fileTemplate, QStringLiteral("{seq}_{seq}"));
}

TEST(OnboardingDraft, JsonRoundTripUsesTheFieldNames)
{
    // A space in the path and markup characters in the name have to survive encoding unchanged.
    OnboardingDraft draft = withDestination(QStringLiteral("/media/u/Big Disk/Footage"));
    draft.starter = OnboardingStarter::podcast;
    draft.presetName = QStringLiteral("<b>Shows</b>");
    draft.shortClipSeconds = 12;
    draft.useNow = false;
    const QByteArray json = draft.toJson();
    // The encoded draft has to stay on a single line.
    EXPECT_FALSE(json.contains('\n'));
    const QJsonObject object = QJsonDocument::fromJson(json).object();
    EXPECT_EQ(object.value(QStringLiteral("starter")).toString(), QStringLiteral("podcast"));
    // Pins the number of keys in the stored form. destinationPath is one of them here; a draft
    // without a destination leaves that key out, as checked below.
    EXPECT_EQ(object.size(), 14);
    EXPECT_EQ(OnboardingDraft::fromJson(json), draft);

    const QByteArray withoutPath = OnboardingDraft().toJson();
    EXPECT_FALSE(withoutPath.contains("destinationPath"));
    EXPECT_EQ(OnboardingDraft::fromJson(withoutPath), OnboardingDraft());
}

TEST(OnboardingDraft, DecodingFailsAsAWhole)
{
    // A valid object from which each row spoils one field, so a refusal can only come from that
    // field. It has no destinationPath, since the default draft has none.
    const QJsonObject good = QJsonDocument::fromJson(OnboardingDraft().toJson()).object();
    struct Case
    {
        const char *what;
        std::function<void(QJsonObject &)> change;
    };
    // Values are not converted: 1 is no Boolean, "5" is no number of seconds, and 2.5 is refused
    // instead of being cut to 2. A null path is refused too, although a missing one is accepted as
    // no destination.
    const QList<Case> cases{
        {"useNow missing", [](QJsonObject &o) { o.remove(QStringLiteral("useNow")); }},
        {"unknown starter", [](QJsonObject &o) { o.insert(QStringLiteral("starter"), QStringLiteral("wedding")); }},
        {"Boolean as number", [](QJsonObject &o) { o.insert(QStringLiteral("renameFiles"), 1); }},
        {"seconds as text", [](QJsonObject &o) { o.insert(QStringLiteral("shortClipSeconds"), QStringLiteral("5")); }},
        {"seconds fractional", [](QJsonObject &o) { o.insert(QStringLiteral("shortClipSeconds"), 2.5); }},
        {"path null", [](QJsonObject &o) { o.insert(QStringLiteral("destinationPath"), QJsonValue()); }},
        {"name as number", [](QJsonObject &o) { o.insert(QStringLiteral("presetName"), 3); }},
    };
    for (const Case &c : cases) {
        QJsonObject object = good;
        c.change(object);
        EXPECT_FALSE(OnboardingDraft::fromJson(QJsonDocument(object).toJson()).has_value()) << c.what;
    }
    // Valid JSON that is not an object, then text that is not valid JSON: both give no draft, not
    // a default one.
    EXPECT_FALSE(OnboardingDraft::fromJson("[1,2]").has_value());
    EXPECT_FALSE(OnboardingDraft::fromJson("{").has_value());
}

TEST(OnboardingDraft, EqualityComparesTheHiddenFileTemplate)
{
    OnboardingDraft a, b;
    // Both drafts now have the effective template {original}, yet they differ, because the hidden
    // text would reappear once renaming is switched on.
    a.renameFiles = b.renameFiles = false;
    b.fileTemplate = QStringLiteral("{original}_{seq}");
    EXPECT_NE(a, b);
}

TEST(OnboardingDraft, MakePresetTable)
{
    FileRules rules = FileRules::standard();
    OnboardingDraft draft = withDestination(QStringLiteral("/d"));
    draft.starter = OnboardingStarter::podcast;
    // A blank name falls back to the starter's own name, so a preset never ends up unnamed here.
    draft.presetName = QStringLiteral("  ");
    EXPECT_EQ(draft.makePreset(rules).name, QStringLiteral("Podcast"));
    draft.presetName = QStringLiteral("\t Weekly \t");
    EXPECT_EQ(draft.makePreset(rules).name, QStringLiteral("Weekly"));
    draft.renameFiles = false;
    // The preset gets the effective template, so with renaming off it stores {original} and not
    // the text typed in the draft.
    const OffloadPreset preset = draft.makePreset(rules);
    EXPECT_EQ(preset.fileTemplate, QStringLiteral("{original}"));
    EXPECT_FALSE(preset.cameraID.has_value());
    EXPECT_FALSE(preset.quickDump);
    EXPECT_EQ(preset.destinationPath, QStringLiteral("/d"));
    EXPECT_EQ(preset.fileRules, rules);
}

TEST(OnboardingSteps, OrderNamesAndDarkPages)
{
    QStringList raws;
    // Every step must survive the trip to its raw value and back, and the joined list afterwards
    // pins the page order too. The enumerator template_ has its underscore only because template
    // is a C++ keyword; its raw value is "template".
    for (OnboardingStep step : OnboardingSteps::allCases()) {
        raws.append(OnboardingSteps::rawValue(step));
        EXPECT_EQ(OnboardingSteps::fromRawValue(raws.last()), step);
        EXPECT_EQ(OnboardingSteps::forcesDarkAppearance(step),
                  step == OnboardingStep::splash || step == OnboardingStep::done);
    }
    EXPECT_EQ(raws.join(u','), QStringLiteral("splash,template,destination,folders,naming,review,done"));
    // Raw values are matched with their exact case.
    EXPECT_FALSE(OnboardingSteps::fromRawValue(QStringLiteral("Splash")).has_value());
    for (OnboardingStarter starter : OnboardingStarters::allCases())
        EXPECT_EQ(OnboardingStarters::namingPreset(starter).name.isEmpty(), false);
    // The blank starter still has a display name, but its empty folder template means flat
    // folders.
    EXPECT_EQ(OnboardingStarters::namingPreset(OnboardingStarter::blank).folder, QString());
}
