#include "stores/AppSettings.h"
#include "stores/DefaultsStore.h"

#include <gtest/gtest.h>

#include <QMap>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// An in-memory database that counts the writes of each key.
class CountingDefaults : public Defaults
{
public:
    QVariant object(const QString &key) const override { return values.value(key); }
    void setObject(const QString &key, const QVariant &value) override
    {
        ++writes[key];
        if (value.isValid())
            values.insert(key, value);
        else
            values.remove(key);
    }
    void remove(const QString &key) override
    {
        ++writes[key];
        values.remove(key);
    }
    QStringList keys() const override { return values.keys(); }
    int totalWrites() const
    {
        int total = 0;
        for (int n : writes)
            total += n;
        return total;
    }

    QMap<QString, QVariant> values;
    QMap<QString, int> writes;
};

} // namespace

TEST(AppSettings, AnEmptyDatabaseGivesTheDefaultsAndStaysEmpty)
{
    CountingDefaults db;
    AppSettings settings(&db);
    EXPECT_EQ(settings.destinationPath(), std::nullopt);
    EXPECT_FALSE(settings.ejectAfterOffload());
    EXPECT_EQ(settings.folderTemplate(), QStringLiteral("{date}/{project}"));
    EXPECT_EQ(settings.fileTemplate(), QStringLiteral("{date}_{project}_{seq}"));
    EXPECT_EQ(settings.includedCategories().size(), 4);
    EXPECT_TRUE(settings.playSuccessSound());
    EXPECT_TRUE(settings.skipShortClips());
    EXPECT_EQ(settings.shortClipSeconds(), 5);
    EXPECT_EQ(settings.themeID(), ThemeID::standard);
    EXPECT_EQ(settings.appearance(), AppAppearance::dark);
    EXPECT_EQ(settings.mediaLayout(), MediaLayout::list);
    EXPECT_TRUE(settings.dateFilter() == DateFilter::anyDate());
    EXPECT_TRUE(settings.askToImport());
    EXPECT_TRUE(settings.showMenuBarIcon());
    EXPECT_EQ(settings.importPromptStyle(), ImportPromptStyle::notification);
    EXPECT_TRUE(settings.ignoredImportCards().isEmpty());
    EXPECT_TRUE(settings.fileRules() == FileRules::standard());
    EXPECT_TRUE(db.values.isEmpty());
    EXPECT_EQ(db.totalWrites(), 0);
}

TEST(AppSettings, RepairsStoredValuesSilently)
{
    struct Case { const char *key; QVariant stored; std::function<bool(const AppSettings &)> reads; bool rewritten; };
    const Case cases[] = {
        {"shortClipSeconds", qlonglong(0), [](const AppSettings &s) { return s.shortClipSeconds() == 1; }, false},
        {"shortClipSeconds", qlonglong(-3), [](const AppSettings &s) { return s.shortClipSeconds() == 1; }, false},
        {"shortClipSeconds", qlonglong(61), [](const AppSettings &s) { return s.shortClipSeconds() == 60; }, false},
        {"shortClipSeconds", QStringLiteral("30"), [](const AppSettings &s) { return s.shortClipSeconds() == 5; }, false},
        {"playSuccessSound", QStringLiteral("NO"), [](const AppSettings &s) { return s.playSuccessSound(); }, false},
        {"playSuccessSound", false, [](const AppSettings &s) { return !s.playSuccessSound(); }, false},
        {"ejectAfterOffload", QStringLiteral("YES"), [](const AppSettings &s) { return s.ejectAfterOffload(); }, false},
        {"theme", QStringLiteral("Ocean"), [](const AppSettings &s) { return s.themeID() == ThemeID::standard; }, true},
        {"theme", QStringLiteral("ocean"), [](const AppSettings &s) { return s.themeID() == ThemeID::ocean; }, false},
        {"appearance", QStringLiteral("Light"), [](const AppSettings &s) { return s.appearance() == AppAppearance::dark; }, false},
        {"importPromptStyle", QStringLiteral("Panel"),
         [](const AppSettings &s) { return s.importPromptStyle() == ImportPromptStyle::notification; }, false},
        {"mediaLayout", QStringLiteral("grid"), [](const AppSettings &s) { return s.mediaLayout() == MediaLayout::grid; }, false},
        {"dateFilter", QByteArray("{"), [](const AppSettings &s) { return s.dateFilter() == DateFilter::anyDate(); }, false},
        {"fileRules", QByteArray("{\"proxyExtensions\":[]}"),
         [](const AppSettings &s) { return s.fileRules() == FileRules::standard(); }, false},
        {"ignoredImportCards", QByteArray(R"([{"identity":"A","name":"A"},{"identity":"B"}])"),
         [](const AppSettings &s) { return s.ignoredImportCards().isEmpty(); }, false},
        {"excludedCategories", QStringList{QStringLiteral("video"), QStringLiteral("films")},
         [](const AppSettings &s) { return s.includedCategories() == QSet<MediaCategory>{MediaCategory::photo, MediaCategory::audio, MediaCategory::other}; },
         false},
        {"fileTemplate", QStringLiteral("{date}_{shoot}_{seq}"),
         [](const AppSettings &s) { return s.fileTemplate() == QStringLiteral("{date}_{project}_{seq}"); }, true},
        {"folderTemplate", QStringLiteral("{date}/{project}"),
         [](const AppSettings &s) { return s.folderTemplate() == QStringLiteral("{date}/{project}"); }, false},
    };
    for (const Case &c : cases) {
        const QString key = QString::fromLatin1(c.key);
        SCOPED_TRACE(std::string(c.key) + ' ' + c.stored.toString().toStdString());
        CountingDefaults db;
        db.values.insert(key, c.stored);
        AppSettings settings(&db);
        EXPECT_TRUE(c.reads(settings));
        EXPECT_EQ(db.writes.value(key), c.rewritten ? 1 : 0);
        if (!c.rewritten) {
            EXPECT_EQ(db.values.value(key), c.stored) << "the stored value is left as it was";
        }
    }
    CountingDefaults db;
    db.values.insert(QStringLiteral("theme"), QStringLiteral("Ocean"));
    AppSettings settings(&db);
    EXPECT_EQ(db.values.value(QStringLiteral("theme")), QVariant(QStringLiteral("default")));
}

TEST(AppSettings, AssignmentsWriteAndPublishOnlyChanges)
{
    CountingDefaults db;
    AppSettings settings(&db);
    settings.setLastProject(QStringLiteral("A"));
    settings.setLastProject(QStringLiteral("A"));
    EXPECT_EQ(db.writes.value(QStringLiteral("lastProject")), 2) << "written also when unchanged";

    // Each change is published once, an unchanged assignment not at all: a listener that redraws on every signal
    // must not redraw for nothing.
    QSignalSpy projectSpy(&settings, &AppSettings::lastProjectChanged);
    settings.setLastProject(QStringLiteral("A"));
    settings.setLastProject(QStringLiteral("B"));
    settings.setLastProject(QStringLiteral("B"));
    EXPECT_EQ(projectSpy.count(), 1);
    QSignalSpy themeSpy(&settings, &AppSettings::themeIDChanged);
    settings.setThemeID(ThemeID::standard);
    settings.setThemeID(ThemeID::ember);
    EXPECT_EQ(themeSpy.count(), 1);
    EXPECT_EQ(db.values.value(QStringLiteral("theme")), QVariant(QStringLiteral("ember")));

    QSignalSpy filterSpy(&settings, &AppSettings::dateFilterChanged);
    settings.setDateFilter(settings.dateFilter());
    EXPECT_EQ(db.writes.value(QStringLiteral("dateFilter")), 0);
    EXPECT_EQ(filterSpy.count(), 0);
    settings.setFileRules(settings.fileRules());
    EXPECT_EQ(db.writes.value(QStringLiteral("fileRules")), 0);
    FileRules rules = FileRules::standard();
    rules.ignorePatterns.append(QStringLiteral("*.tmp"));
    settings.setFileRules(rules);
    EXPECT_EQ(db.writes.value(QStringLiteral("fileRules")), 1);

    QList<qint64> published;
    QObject::connect(&settings, &AppSettings::shortClipSecondsChanged, [&] { published.append(settings.shortClipSeconds()); });
    settings.setShortClipSeconds(90);
    EXPECT_EQ(published, (QList<qint64>{60})) << "only the value kept is published";
    EXPECT_EQ(db.values.value(QStringLiteral("shortClipSeconds")), QVariant(qlonglong(60)));
    EXPECT_EQ(db.writes.value(QStringLiteral("shortClipSeconds")), 1);

    settings.setDestinationPath(QStringLiteral("/x"));
    settings.setDestinationPath(std::nullopt);
    EXPECT_FALSE(db.values.contains(QStringLiteral("destinationPath")));

    settings.setCategory(MediaCategory::video, false);
    EXPECT_EQ(db.values.value(QStringLiteral("excludedCategories")).toStringList(), QStringList{QStringLiteral("video")});
    settings.setCategory(MediaCategory::video, false);
    EXPECT_EQ(db.writes.value(QStringLiteral("excludedCategories")), 2);

    AppSettings memory(nullptr);
    memory.setLastProject(QStringLiteral("B"));
    EXPECT_EQ(memory.lastProject(), QStringLiteral("B"));
}

TEST(AppSettings, Operations)
{
    CountingDefaults db;
    AppSettings settings(&db);
    settings.setRecentProjects({QStringLiteral("wedding"), QStringLiteral("Other")});
    settings.rememberProject(QStringLiteral("  Wedding \t"));
    EXPECT_EQ(settings.lastProject(), QStringLiteral("Wedding"));
    EXPECT_EQ(settings.recentProjects(), (QStringList{QStringLiteral("Wedding"), QStringLiteral("Other")}));
    const int before = db.totalWrites();
    settings.rememberProject(QStringLiteral("   "));
    EXPECT_EQ(db.totalWrites(), before);
    settings.setRecentProjects({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                                QStringLiteral("5"), QStringLiteral("6")});
    settings.rememberProject(QStringLiteral("new"));
    EXPECT_EQ(settings.recentProjects(), (QStringList{QStringLiteral("new"), QStringLiteral("1"), QStringLiteral("2"),
                                                      QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")}));

    settings.setQuickDump(true);
    auto naming = settings.effectiveNaming();
    ASSERT_TRUE(naming.has_value());
    EXPECT_TRUE(*naming == *NamingTemplates::make(QStringLiteral("{date}"), QStringLiteral("{date}_{seq}")));
    settings.setQuickDump(false);
    settings.setFolderTemplate(QStringLiteral("{date}/{nope"));
    EXPECT_FALSE(settings.effectiveNaming().has_value());

    const CardVolume card{QStringLiteral("/media/u/EOS"), QStringLiteral("EOS"), std::nullopt};
    settings.ignoreImports(card);
    settings.ignoreImports(card);
    EXPECT_EQ(db.writes.value(QStringLiteral("ignoredImportCards")), 1);
    EXPECT_EQ(settings.ignoredImportIdentities(), QSet<QString>{QStringLiteral("EOS")});
    settings.stopIgnoringImports(QStringLiteral("eos"));
    EXPECT_EQ(db.writes.value(QStringLiteral("ignoredImportCards")), 2);
    EXPECT_EQ(settings.ignoredImportCards().size(), 1);

    OffloadPreset preset;
    preset.shortClipSeconds = 0;
    preset.fileRules = FileRules::standard();
    settings.setDestinationPath(QStringLiteral("/dest"));
    settings.apply(preset);
    EXPECT_EQ(settings.shortClipSeconds(), 1);
    EXPECT_EQ(settings.destinationPath(), QStringLiteral("/dest"));
    settings.setSkipShortClips(false);
    EXPECT_EQ(settings.shortClipSliderSeconds(), 0);

    settings.chooseDestination([](const std::optional<QString> &start, const QString &message) -> std::optional<QString> {
        EXPECT_EQ(start, QStringLiteral("/dest"));
        EXPECT_EQ(message, QStringLiteral("Choose the folder Orvel should copy your media into."));
        return std::nullopt;
    });
    EXPECT_EQ(settings.destinationPath(), QStringLiteral("/dest"));
    settings.chooseDestination([](auto, auto) { return std::optional<QString>(QStringLiteral("/chosen")); });
    EXPECT_EQ(settings.destinationPath(), QStringLiteral("/chosen"));
}

TEST(AppSettings, SurviveARestartThroughTheSettingsFile)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/Orvel/Orvel.conf");
    {
        DefaultsStore db(path);
        AppSettings settings(&db);
        settings.setPlaySuccessSound(false);
        settings.setShortClipSeconds(12);
        settings.ignoreImports({QStringLiteral("/media/u/A"), QStringLiteral("A"), QStringLiteral("UUID-1")});
        settings.setCategory(MediaCategory::audio, false);
    }
    QFile::copy(path, dir.path() + QStringLiteral("/copy.conf"));
    DefaultsStore db(dir.path() + QStringLiteral("/copy.conf"));
    AppSettings settings(&db);
    EXPECT_FALSE(settings.playSuccessSound());
    EXPECT_EQ(settings.shortClipSeconds(), 12);
    EXPECT_EQ(settings.ignoredImportCards(), (QList<IgnoredImportCard>{{QStringLiteral("UUID-1"), QStringLiteral("A")}}));
    EXPECT_FALSE(settings.includedCategories().contains(MediaCategory::audio));
}
