/*
 * Checks which reason, if any, keeps an offload from starting: first as a table over plain input
 * values, then through the whole model against a real mounted volume. In the table each row starts
 * from an input that nothing blocks and breaks one or more facts, so the expected text also shows
 * which reason wins. The byte text is checked by itself at its rounding edges. The last test needs
 * a tmpfs and is skipped where one can't be mounted.
 */
#include "app/ByteCount.h"
#include "app/ModelFixture.h"
#include "app/offload/OffloadBlocker.h"
#include "support/HangLimit.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/mount.h>
#include <unistd.h>

namespace {

// Every row of the table passes: a session with one new file, valid naming, names given, a roomy destination.
OffloadBlockerInput ready()
{
    OffloadBlockerInput in;
    in.hasSession = true;
    // More files than new clips, so a row that sets newClips to 0 still has a card with files and
    // gets past the empty-card reason.
    in.inventoryFiles = 3;
    in.newClips = 1;
    in.newBytes = 10'000'000'000;
    in.needs.needsProject = true;
    in.needs.needsCamera = true;
    in.sanitizedProject = QStringLiteral("Wedding");
    in.cameraValue = QStringLiteral("A7");
    in.destinationPath = QStringLiteral("/backup");
    // 20 GB free against 10 GB needed: a row can bring up the space reason by lowering
    // availableBytes alone.
    in.destination = DestinationFacts{true, std::nullopt, 20'000'000'000};
    return in;
}

struct Row
{
    const char *name;
    // Edits the ready input in place; the first two rows replace it with a default one to drop the
    // session.
    std::function<void(OffloadBlockerInput &)> change;
    // No value means that nothing blocks the offload.
    std::optional<QString> text;
};

} // namespace

// Several rows break two facts at once to pin the order. "project" clears the camera too and still
// expects the project text; "read-only" leaves 1 byte free and still expects the disk's reason,
// not the space one.
TEST(OffloadBlocker, TheFirstReasonInTheFixedOrder)
{
    // Space blocks only when free bytes are known and below the need: 4 GB for 10 GB blocks,
    // exactly 10 GB passes, and an unknown amount passes. Destination facts not yet read give the
    // same text as a folder that is gone.
    const QList<Row> rows{
        {"scanning, no session", [](auto &in) { in = {}; in.isScanning = true; }, QStringLiteral("Scanning card…")},
        {"nothing", [](auto &in) { in = {}; }, QStringLiteral("Insert a card to begin")},
        {"rescanning", [](auto &in) { in.isScanning = true; in.inventoryFiles = 0; }, QStringLiteral("Scanning card…")},
        {"empty", [](auto &in) { in.inventoryFiles = 0; in.newClips = 0; }, QStringLiteral("This card is empty")},
        {"one missing", [](auto &in) { in.newClips = 0; in.missingCopyCount = 1; in.skippedShortClips = 2; },
         QStringLiteral("1 copy is missing at the destination — choose Re-offload")},
        {"three missing", [](auto &in) { in.newClips = 0; in.missingCopyCount = 3; },
         QStringLiteral("3 copies are missing at the destination — choose Re-offload")},
        {"one short", [](auto &in) { in.newClips = 0; in.skippedShortClips = 1; in.outsideDatesCount = 4; },
         QStringLiteral("Only a short clip is left — choose Include All Short Clips to offload it")},
        {"two short beat the dates", [](auto &in) { in.newClips = 0; in.skippedShortClips = 2; in.outsideDatesCount = 4; },
         QStringLiteral("Only short clips are left — choose Include All Short Clips to offload them")},
        {"dates", [](auto &in) { in.newClips = 0; in.outsideDatesCount = 4; },
         QStringLiteral("Nothing new in the chosen dates — choose Any date to see everything")},
        {"all done", [](auto &in) { in.newClips = 0; in.namingValid = false; },
         QStringLiteral("Everything on this card is already offloaded")},
        {"naming", [](auto &in) { in.namingValid = false; in.sanitizedProject.clear(); },
         QStringLiteral("Fix the naming template in Settings")},
        {"project", [](auto &in) { in.sanitizedProject.clear(); in.cameraValue.clear(); },
         QStringLiteral("Enter a project name")},
        {"project not used", [](auto &in) { in.sanitizedProject.clear(); in.needs.needsProject = false; }, std::nullopt},
        {"camera", [](auto &in) { in.cameraValue.clear(); in.destinationPath.reset(); },
         QStringLiteral("Choose a camera")},
        {"no destination", [](auto &in) { in.destinationPath.reset(); }, QStringLiteral("Choose a destination folder")},
        {"not read yet", [](auto &in) { in.destination.reset(); },
         QStringLiteral("The destination folder isn’t connected — choose another")},
        {"gone", [](auto &in) { in.destination->isDirectory = false; },
         QStringLiteral("The destination folder isn’t connected — choose another")},
        {"read-only", [](auto &in) { in.destination->readOnlyReason = QStringLiteral("The disk is read-only."); in.destination->availableBytes = 1; },
         QStringLiteral("The disk is read-only.")},
        {"space", [](auto &in) { in.destination->availableBytes = 4'000'000'000; },
         QStringLiteral("Not enough space: needs 10 GB, 4 GB free")},
        {"exactly enough", [](auto &in) { in.destination->availableBytes = in.newBytes; }, std::nullopt},
        {"free space unknown", [](auto &in) { in.destination->availableBytes.reset(); }, std::nullopt},
        {"ready", [](auto &) {}, std::nullopt},
    };
    for (const Row &row : rows) {
        // Built anew for each row, so no change leaks into the next.
        OffloadBlockerInput in = ready();
        row.change(in);
        EXPECT_EQ(offloadBlocker(in), row.text) << row.name;
    }
}

TEST(ByteCount, FileStyle)
{
    // Units are powers of 1000. KB is whole, so 999'499 stays 999 KB while 999'500 rounds to 1000
    // and moves up to 1 MB. MB keeps one decimal and GB two, with trailing zeros dropped:
    // 1'048'576 is 1 MB, 4'567'000'000 is 4.57 GB.
    const QList<std::pair<qint64, QString>> cases{
        {0, QStringLiteral("Zero KB")},          {1, QStringLiteral("1 byte")},
        {999, QStringLiteral("999 bytes")},      {1000, QStringLiteral("1 KB")},
        {12'345, QStringLiteral("12 KB")},       {999'499, QStringLiteral("999 KB")},
        {999'500, QStringLiteral("1 MB")},       {4'200'000, QStringLiteral("4.2 MB")},
        {1'048'576, QStringLiteral("1 MB")},     {10'000'000'000, QStringLiteral("10 GB")},
        {4'567'000'000, QStringLiteral("4.57 GB")}, {1'250'000'000'000, QStringLiteral("1.25 TB")},
    };
    for (const auto &[bytes, text] : cases)
        EXPECT_EQ(ByteCount::fileStyle(bytes), text) << bytes;
}

// A tmpfs of its own, mounted for the test and gone with it; needs root.
class Tmpfs
{
public:
    // A failed mount doesn't throw; the caller has to ask mounted() before using the path.
    explicit Tmpfs(const QByteArray &options)
    {
        if (::geteuid() != 0 || !m_dir.isValid())
            return;
        m_mounted = ::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0, options.constData()) == 0;
    }
    ~Tmpfs()
    {
        // Runs before m_dir is destroyed, so the temporary folder is no longer a mount point when
        // it is removed. MNT_DETACH lets the unmount succeed even while something still holds the
        // volume open.
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }
    bool mounted() const { return m_mounted; }
    QString path() const { return m_dir.path(); }
    void remountReadOnly()
    {
        ::mount(nullptr, QFile::encodeName(m_dir.path()).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr);
    }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};

TEST(OffloadBlocker, TheModelReadsARealDestinationOffTheMainThread)
{
    // Declared before the rig, so the model is destroyed before the volume is unmounted. 1m is
    // 1'048'576 bytes, which reads as 1 MB.
    Tmpfs small("size=1m");
    if (!small.mounted())
        GTEST_SKIP() << "mounting a tmpfs needs root";
    CardFolder card;
    ORVEL_REQUIRE_CARD_FOLDERS(card);
    // 3'000'000 bytes can't fit on the 1 MB volume, which gives the space text expected below.
    card.write(QStringLiteral("DCIM/IMG_0001.JPG"), QByteArray(3'000'000, 'p'));

    ModelRig rig;
    rig.model->settings().setLastProject(QStringLiteral("Trip"));
    rig.model->settings().setDestinationPath(small.path());
    rig.mounts->mount(card.root(), QStringLiteral("SPACE"));
    ASSERT_TRUE(rig.waitForSession(card.root()));
    // The facts arrive later than the path is set; until then the blocker would report the folder
    // as not connected.
    ASSERT_TRUE(waitUntil([&] { return rig.model->destinationController().facts().has_value(); }));
    EXPECT_EQ(rig.model->offloadController().offloadBlocker(),
              QStringLiteral("Not enough space: needs 3 MB, 1 MB free"));

    // Read-only: the volume's own reason.
    small.remountReadOnly();
    // Listening before refresh() is called, so the signal can't slip by unseen.
    QSignalSpy facts(&rig.model->destinationController(), &DestinationController::factsChanged);
    rig.model->destinationController().refresh();
    ASSERT_TRUE(facts.wait(HangLimit::msecs));
    // Without this check, two empty optionals would compare equal below and the test would pass
    // with no reason at all.
    ASSERT_TRUE(rig.model->offloadController().offloadBlocker().has_value());
    EXPECT_EQ(rig.model->offloadController().offloadBlocker(),
              rig.model->destinationController().facts()->readOnlyReason);

    // Unplugged.
    rig.model->settings().setDestinationPath(small.path() + QStringLiteral("/gone"));
    // No refresh() here: the changed path alone has to bring new facts.
    ASSERT_TRUE(facts.wait(HangLimit::msecs));
    EXPECT_EQ(rig.model->offloadController().offloadBlocker(),
              QStringLiteral("The destination folder isn’t connected — choose another"));
}
