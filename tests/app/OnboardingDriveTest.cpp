/*
 * Checks how mounted volumes become the drives offered on the destination page, and how a drive
 * describes its space and decides whether a folder lies on it. Volumes are made up by external()
 * and root() and passed to OnboardingDrive::candidates together with a videos folder and lister(),
 * so no real disk is touched. The later tests skip candidates and set the fields of a drive
 * directly.
 */
#include "app/onboarding/OnboardingDrive.h"

#include <gtest/gtest.h>

namespace {

// A volume that passes every filter when mounted under a media root. The facts that may be unknown
// are all filled in, so a test can spoil or reset a single one.
OnboardingVolume external(const QString &path, const std::optional<QString> &label = QStringLiteral("Disk"))
{
    OnboardingVolume v;
    v.path = path;
    v.label = label;
    v.readOnly = false;
    v.removable = false;
    v.internal = false;
    v.totalBytes = 1000;
    v.freeBytes = 250;
    return v;
}

OnboardingVolume root()
{
    OnboardingVolume v;
    v.path = QStringLiteral("/");
    v.isRoot = true;
    v.readOnly = true; // the root is offered whatever else it says
    return v;
}

// Camera cards have a DCIM folder at their top level; everything else is empty.
std::optional<QStringList> lister(const QString &folder, qsizetype)
{
    // Only the end of the path is looked at, so a test picks the contents of a volume by how it
    // names the mount point.
    if (folder.endsWith(QStringLiteral("CAMERA")))
        return QStringList{QStringLiteral("DCIM"), QStringLiteral(".Trash-0")};
    // No value means the folder could not be read, which is different from the empty list of a
    // readable, empty folder.
    if (folder.endsWith(QStringLiteral("UNLISTABLE")))
        return std::nullopt;
    return QStringList();
}

QStringList paths(const QList<OnboardingDrive> &drives)
{
    QStringList result;
    for (const OnboardingDrive &d : drives)
        result.append(d.suggestedPath);
    return result;
}

} // namespace

TEST(OnboardingDrive, FilterTable)
{
    struct Case
    {
        const char *what;
        std::function<void(OnboardingVolume &)> change;
        bool offered;
        bool listed; // offered or not: a card or an image is listed for a folder chosen on it
    };
    // Unknown facts are not treated alike: an unknown read-only state drops the volume, while an
    // unknown removable state counts as fixed. A top level that cannot be listed is no proof of
    // camera folders, so that volume is still offered. Removable volumes and disk images are
    // listed but not offered; read-only, backup and camera volumes, and those outside the media
    // roots, are left out altogether.
    const QList<Case> cases{
        {"writable fixed disk", [](OnboardingVolume &) {}, true, true},
        {"read-only", [](OnboardingVolume &v) { v.readOnly = true; }, false, false},
        {"read-only unknown", [](OnboardingVolume &v) { v.readOnly.reset(); }, false, false},
        {"removable card reader", [](OnboardingVolume &v) { v.removable = true; }, false, true},
        {"removable unknown", [](OnboardingVolume &v) { v.removable.reset(); }, true, true},
        {"loop image", [](OnboardingVolume &v) { v.diskImage = true; }, false, true},
        {"backup", [](OnboardingVolume &v) { v.backup = true; }, false, false},
        {"camera folders", [](OnboardingVolume &v) { v.path = QStringLiteral("/media/u/CAMERA"); }, false, false},
        {"unlistable top level", [](OnboardingVolume &v) { v.path = QStringLiteral("/media/u/UNLISTABLE"); }, true,
         true},
        {"outside the media roots", [](OnboardingVolume &v) { v.path = QStringLiteral("/srv/data"); }, false, false},
        {"under /run/media", [](OnboardingVolume &v) { v.path = QStringLiteral("/run/media/u/Big"); }, true, true},
    };
    for (const Case &c : cases) {
        OnboardingVolume volume = external(QStringLiteral("/media/u/Disk"));
        c.change(volume);
        const QList<OnboardingDrive> drives =
            OnboardingDrive::candidates({volume}, QStringLiteral("/home/u/Videos"), lister);
        // Stops the test on a wrong count, so first() below is never called on an empty list.
        ASSERT_EQ(drives.size(), c.listed ? 1 : 0) << c.what;
        if (c.listed) {
            EXPECT_EQ(drives.first().offered, c.offered) << c.what;
        }
    }
}

TEST(OnboardingDrive, TheComputersDiskComesLastAndSuggestsTheVideosFolder)
{
    // Without a label, so that the name has to come from the path.
    OnboardingVolume internalFixed = external(QStringLiteral("/media/u/Inside"), std::nullopt);
    internalFixed.internal = true;
    // The root goes in second and must come out last; the other two keep their order.
    const QList<OnboardingDrive> drives = OnboardingDrive::candidates(
        {external(QStringLiteral("/media/u/A")), root(), internalFixed}, QStringLiteral("/home/u/Videos"), lister);
    // The root suggests the given videos folder and not "/", while the others suggest their own
    // mount point.
    EXPECT_EQ(paths(drives),
              (QStringList{QStringLiteral("/media/u/A"), QStringLiteral("/media/u/Inside"), QStringLiteral("/home/u/Videos")}));
    EXPECT_EQ(drives.at(1).kind, QStringLiteral("Internal"));
    // isInternal marks the computer's own disk, not every built-in one: this second fixed disk has
    // the kind "Internal" and still answers false.
    EXPECT_FALSE(drives.at(1).isInternal);
    EXPECT_EQ(drives.at(1).name, QStringLiteral("Inside")); // no label: the last path component
    EXPECT_EQ(drives.at(0).kind, QStringLiteral("External"));
    EXPECT_TRUE(drives.at(2).isInternal);
    EXPECT_EQ(drives.at(2).kind, QStringLiteral("Internal"));
}

TEST(OnboardingDrive, SpaceTextAndUsedFraction)
{
    OnboardingDrive drive;
    EXPECT_EQ(drive.spaceText(), QStringLiteral("Free space unknown"));
    EXPECT_EQ(drive.usedFraction(), 0.0);
    drive.freeBytes = 12000000000;
    // Sizes are in decimal units: 12000000000 bytes is 12 GB when divided by 1000 three times, but
    // would be about 11.2 with 1024.
    EXPECT_EQ(drive.spaceText(), QStringLiteral("12 GB free"));
    drive.totalBytes = 500000000000;
    EXPECT_EQ(drive.spaceText(), QStringLiteral("12 GB free of 500 GB"));
    struct Case
    {
        std::optional<qint64> total, free;
        double fraction;
    };
    // The fraction is (total - free) / total, kept between 0 and 1: 750 / 1000 gives 0.75, 1200
    // free of 1000 would give -0.2 and becomes 0, and -10 free would give 1.01 and becomes 1. An
    // unknown free size or a total of 0 gives 0, which also avoids dividing by zero.
    for (const Case &c : {Case{1000, 250, 0.75}, Case{1000, 1200, 0.0}, Case{1000, std::nullopt, 0.0},
                          Case{0, 0, 0.0}, Case{1000, -10, 1.0}}) {
        drive.totalBytes = c.total;
        drive.freeBytes = c.free;
        EXPECT_DOUBLE_EQ(drive.usedFraction(), c.fraction);
    }
}

TEST(OnboardingDrive, SelectionTable)
{
    OnboardingDrive videos;
    videos.suggestedPath = QStringLiteral("/home/u/Videos");
    videos.isInternal = true;
    OnboardingDrive card;
    card.suggestedPath = QStringLiteral("/media/u/Card");
    struct Case
    {
        // Points at the local drives above, which outlive the table.
        const OnboardingDrive *drive;
        std::optional<QString> path;
        bool selected;
    };
    // The computer's disk takes absolute paths outside the mount folders, even far from its
    // suggested Videos folder. A relative path such as "Jobs" or no path at all selects nothing.
    const QList<Case> cases{
        {&videos, std::nullopt, false},
        {&videos, QStringLiteral("/home/u/Videos"), true},
        {&videos, QStringLiteral("/home/u/Videos/Footage"), true},
        // Any folder on the computer's own disk is on it, wherever it lies; one on a mounted drive is not.
        {&videos, QStringLiteral("/home/u/Desktop/Jobs"), true},
        {&videos, QStringLiteral("/srv/footage"), true},
        {&videos, QStringLiteral("/media/u/Card/Jobs"), false},
        {&videos, QStringLiteral("/run/media/u/Card/Jobs"), false},
        {&videos, QStringLiteral("Jobs"), false},
        {&card, QStringLiteral("/media/u/Card/Jobs"), true},
        {&card, QStringLiteral("/media/u/Card 2/Jobs"), true},
        {&card, QStringLiteral("/media/u/Other"), false},
        {&card, QString::fromUtf8("/media/u/Card/Cafe\u0301"), true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.drive->holds(c.path), c.selected) << c.path.value_or(QStringLiteral("none")).toStdString();
    // A card is not offered: only a folder on it or the card itself is on it, never one beside it.
    OnboardingDrive other = card;
    // The only difference from card, and it is enough to turn the answer for "Card 2/Jobs" from
    // true to false.
    other.offered = false;
    EXPECT_TRUE(other.holds(QStringLiteral("/media/u/Card")));
    EXPECT_TRUE(other.holds(QStringLiteral("/media/u/Card/Jobs")));
    EXPECT_FALSE(other.holds(QStringLiteral("/media/u/Card 2/Jobs")));
    OnboardingDrive accented;
    // The drive's path has é as one character, while the tested path has e followed by a combining
    // accent. They look the same but differ as strings, so holds() has to treat both spellings as
    // equal.
    accented.suggestedPath = QString::fromUtf8("/media/u/Caf\u00e9");
    EXPECT_TRUE(accented.holds(QString::fromUtf8("/media/u/Cafe\u0301/x")));
}
