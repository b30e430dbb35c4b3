#include "app/AppModel.h"

#include <gtest/gtest.h>

namespace {

OffloadPreset presetOf(const AppSettings &settings, std::optional<QString> destination)
{
    OffloadPreset preset;
    preset.name = QStringLiteral("Mine");
    preset.destinationPath = std::move(destination);
    preset.folderTemplate = settings.folderTemplate();
    preset.fileTemplate = settings.fileTemplate();
    preset.skipShortClips = settings.skipShortClips();
    preset.shortClipSeconds = settings.shortClipSeconds();
    preset.quickDump = settings.quickDump();
    preset.fileRules = settings.fileRules();
    return preset;
}

} // namespace

TEST(PresetComparison, WhatCountsAsAnEdit)
{
    struct Case
    {
        const char *name;
        std::function<void(OffloadPreset &, AppSettings &, std::optional<QString> &)> change;
        bool differs;
    };
    const QList<Case> cases{
        {"same", [](auto &, auto &, auto &) {}, false},
        {"folder template", [](auto &, auto &s, auto &) { s.setFolderTemplate(QStringLiteral("{date}")); }, true},
        {"file template", [](auto &, auto &s, auto &) { s.setFileTemplate(QStringLiteral("{seq}")); }, true},
        {"skip switch", [](auto &p, auto &, auto &) { p.skipShortClips = !p.skipShortClips; }, true},
        {"quick dump", [](auto &, auto &s, auto &) { s.setQuickDump(true); }, true},
        {"proxies", [](auto &p, auto &, auto &) { p.fileRules.proxyExtensions.append(QStringLiteral("zzz")); }, true},
        {"reordered ignores",
         [](auto &p, auto &s, auto &) {
             FileRules rules = s.fileRules();
             rules.ignorePatterns = {QStringLiteral("A"), QStringLiteral("B")};
             s.setFileRules(rules);
             p.fileRules.ignorePatterns = {QStringLiteral("B"), QStringLiteral("A")};
         },
         true},
        // The rules compare as they do everywhere: a pattern typed with a decomposed accent is the same pattern.
        {"ignores canonically equal",
         [](auto &p, auto &s, auto &) {
             FileRules rules = s.fileRules();
             rules.ignorePatterns = {QStringLiteral("Caf\u00e9*")};
             s.setFileRules(rules);
             p.fileRules.ignorePatterns = {QStringLiteral("Cafe\u0301*")};
         },
         false},
        {"seconds while skipping",
         [](auto &p, auto &s, auto &) { s.setSkipShortClips(true); p.skipShortClips = true; p.shortClipSeconds = 9; },
         true},
        {"seconds while not skipping",
         [](auto &p, auto &s, auto &) { s.setSkipShortClips(false); p.skipShortClips = false; p.shortClipSeconds = 9; },
         false},
        {"no preset destination", [](auto &p, auto &, auto &d) { p.destinationPath.reset(); d = QStringLiteral("/x"); },
         false},
        {"destination cleared", [](auto &, auto &, auto &d) { d.reset(); }, true},
        {"destination other", [](auto &, auto &, auto &d) { d = QStringLiteral("/elsewhere"); }, true},
        {"destination spelled differently", [](auto &, auto &, auto &d) { d = QStringLiteral("/backup/./footage/"); },
         false},
        {"name, id and camera", [](auto &p, auto &, auto &) { p.name = QStringLiteral("X"); p.cameraID = QUuid::createUuid(); },
         false},
    };
    for (const Case &c : cases) {
        AppSettings settings(nullptr);
        OffloadPreset preset = presetOf(settings, QStringLiteral("/backup/footage"));
        std::optional<QString> destination = QStringLiteral("/backup/footage");
        c.change(preset, settings, destination);
        EXPECT_EQ(PresetController::presetDiffersFrom(preset, settings, destination), c.differs) << c.name;
    }
}
