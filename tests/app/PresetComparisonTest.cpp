/*
 * Checks when the current setup counts as an edit of the chosen preset. Each case starts from a
 * preset copied from fresh settings, with the same destination on both sides, then changes the
 * preset, the settings or the destination and asks whether they differ. The destination is passed
 * next to the settings, so both have to be changed together when a case involves a drive. Drives
 * are described by small JSON bookmarks, which let a folder be recognized when its drive is
 * mounted elsewhere.
 */
#include "app/AppModel.h"

#include <gtest/gtest.h>

namespace {

// Copies what the comparison looks at, so an unchanged pair must come out equal. A newly compared
// setting has to be added here too, or cases could differ before their change is made.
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

// A bookmark of the folder at `pathInFileSystem` on the drive `uuid` (none: a file system without one), seen mounted
// at `mountPoint`.
QByteArray bookmark(const QString &uuid, const QString &pathInFileSystem, const QString &mountPoint)
{
    // The closing brace is left off so that the drive's identity can still be added. The values go
    // in without JSON escaping, so they must not contain quotes or backslashes. Inode and file
    // system type are the same in all bookmarks here, so only identity, path and mount point can
    // make a difference.
    QString text = QStringLiteral(R"({"mountPoint":"%1","pathInFileSystem":"%2","inode":"12","fileSystemType":"exfat")")
                       .arg(mountPoint, pathInFileSystem);
    // An empty identity leaves the key out entirely instead of storing an empty text.
    if (!uuid.isEmpty())
        text += QStringLiteral(R"(,"fileSystemUuid":"%1")").arg(uuid);
    return (text + u'}').toUtf8();
}

// The setup's destination is `path`, with the bookmark made of it.
void useDestination(AppSettings &settings, std::optional<QString> &destination, const QString &path,
                    const QByteArray &made)
{
    settings.setDestinationPath(path);
    // The bookmark is handed over with the path it was made for, so both calls must get the same
    // path.
    settings.setDestinationBookmark(path, made);
    destination = path;
}

// The preset's destination is the folder "Offloads" on the drive 1234-ABCD, as it was seen mounted at "UBDEST".
void presetOnDrive(OffloadPreset &preset)
{
    preset.destinationPath = QStringLiteral("/media/u/UBDEST/Offloads");
    preset.destinationBookmark =
        bookmark(QStringLiteral("1234-ABCD"), QStringLiteral("/Offloads"), QStringLiteral("/media/u/UBDEST"));
}

} // namespace

TEST(PresetComparison, WhatCountsAsAnEdit)
{
    struct Case
    {
        const char *name;
        // Gets all three inputs by reference, so a case can change either side or the separate
        // destination.
        std::function<void(OffloadPreset &, AppSettings &, std::optional<QString> &)> change;
        bool differs;
    };
    // Some rules show only in pairs of cases. The limit in seconds counts only while short clips
    // are skipped. A preset without a destination accepts whichever one is set, but a preset with
    // one differs as soon as the setup has none. Paths are tidied before comparing, so
    // "/backup/./footage/" equals "/backup/footage". Name, id and camera are not part of the setup
    // and never count as an edit.
    const QList<Case> cases{
        {"same", [](auto &, auto &, auto &) {}, false},
        {"folder template", [](auto &, auto &s, auto &) { s.setFolderTemplate(QStringLiteral("{date}")); }, true},
        {"file template", [](auto &, auto &s, auto &) { s.setFileTemplate(QStringLiteral("{seq}")); }, true},
        {"skip switch", [](auto &p, auto &, auto &) { p.skipShortClips = !p.skipShortClips; }, true},
        {"quick dump", [](auto &, auto &s, auto &) { s.setQuickDump(true); }, true},
        {"proxies", [](auto &p, auto &, auto &) { p.fileRules.proxyExtensions.append(QStringLiteral("zzz")); }, true},
        {"reordered ignores",
         [](auto &p, auto &s, auto &) {
             // Both sides get the same two patterns in a different order. The lists are compared
             // in order, so this is an edit.
             FileRules rules = s.fileRules();
             rules.ignorePatterns = {QStringLiteral("A"), QStringLiteral("B")};
             s.setFileRules(rules);
             p.fileRules.ignorePatterns = {QStringLiteral("B"), QStringLiteral("A")};
         },
         true},
        // The rules compare as they do everywhere: a pattern typed with a decomposed accent is the same pattern.
        {"ignores canonically equal",
         [](auto &p, auto &s, auto &) {
             // Here the accent is one character in the settings and a letter plus a combining mark
             // in the preset. A plain comparison of code units would call them different.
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
        // The destination's drive, known by its file system, is compared by the folder's place on it.
        {"drive back under another mount point",
         [](auto &p, auto &s, auto &d) {
             // The paths differ in UBDEST and UBDEST1, but drive identity and folder on the drive
             // agree, so nothing was edited.
             presetOnDrive(p);
             useDestination(s, d, QStringLiteral("/media/u/UBDEST1/Offloads"),
                            bookmark(QStringLiteral("1234-ABCD"), QStringLiteral("/Offloads"),
                                     QStringLiteral("/media/u/UBDEST1")));
         },
         false},
        {"another drive at the same mount point",
         [](auto &p, auto &s, auto &d) {
             // The reverse of the case above: both paths are the same text, yet the identities
             // differ. Comparing paths alone would miss that the files now go to another drive.
             presetOnDrive(p);
             useDestination(s, d, QStringLiteral("/media/u/UBDEST/Offloads"),
                            bookmark(QStringLiteral("9999-0000"), QStringLiteral("/Offloads"),
                                     QStringLiteral("/media/u/UBDEST")));
         },
         true},
        {"another folder on the same drive",
         [](auto &p, auto &s, auto &d) {
             // The drive is the same, so the folder on it decides, and "/Other" is not
             // "/Offloads".
             presetOnDrive(p);
             useDestination(s, d, QStringLiteral("/media/u/UBDEST1/Other"),
                            bookmark(QStringLiteral("1234-ABCD"), QStringLiteral("/Other"),
                                     QStringLiteral("/media/u/UBDEST1")));
         },
         true},
        {"preset saved before its drive was kept, other mount point",
         [](auto &p, auto &s, auto &d) {
             presetOnDrive(p);
             // With no bookmark on the preset's side there is no drive to compare, so the paths
             // decide, and they differ in the mount point.
             p.destinationBookmark.reset();
             useDestination(s, d, QStringLiteral("/media/u/UBDEST1/Offloads"),
                            bookmark(QStringLiteral("1234-ABCD"), QStringLiteral("/Offloads"),
                                     QStringLiteral("/media/u/UBDEST1")));
         },
         true},
        {"drives without a file-system identity, other mount point",
         [](auto &p, auto &s, auto &d) {
             // Both bookmarks exist but neither names its drive. The equal folder "/Offloads" is
             // not enough to match them, since any drive could have one, so again the paths
             // decide.
             presetOnDrive(p);
             p.destinationBookmark = bookmark({}, QStringLiteral("/Offloads"), QStringLiteral("/media/u/UBDEST"));
             useDestination(s, d, QStringLiteral("/media/u/UBDEST1/Offloads"),
                            bookmark({}, QStringLiteral("/Offloads"), QStringLiteral("/media/u/UBDEST1")));
         },
         true},
        {"name, id and camera", [](auto &p, auto &, auto &) { p.name = QStringLiteral("X"); p.cameraID = QUuid::createUuid(); },
         false},
    };
    for (const Case &c : cases) {
        // Settings and preset are made anew for every case, so no change carries over. The null
        // pointer means that no database is behind the settings.
        AppSettings settings(nullptr);
        OffloadPreset preset = presetOf(settings, QStringLiteral("/backup/footage"));
        std::optional<QString> destination = QStringLiteral("/backup/footage");
        c.change(preset, settings, destination);
        // The case's name is printed on failure, since the loop gives every case the same source
        // position.
        EXPECT_EQ(PresetController::presetDiffersFrom(preset, settings, destination), c.differs) << c.name;
    }
}
