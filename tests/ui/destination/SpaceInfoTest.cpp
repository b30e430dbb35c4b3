/*
 * Checks how a reading of free and total bytes becomes the words, the used share and the short
 * flag of a destination, and how a bar width and a dropped folder are worked out. The volume
 * helper builds the reading, and the table passes it with the bytes a plan needs to
 * SpaceInfo::texts and compares the whole result at once. The other tests call CapacityBar and
 * FolderDrop directly with plain values.
 */
#include "ui/destination/SpaceInfo.h"

#include <gtest/gtest.h>

namespace {

DestinationFacts volume(std::optional<qint64> free, std::optional<qint64> total)
{
    DestinationFacts reading;
    reading.isDirectory = true;
    reading.availableBytes = free;
    reading.totalBytes = total;
    return reading;
}

} // namespace

TEST(SpaceInfo, TextsTable)
{
    struct Case
    {
        const char *what;
        std::optional<DestinationFacts> reading;
        std::optional<qint64> required;
        SpaceInfo::Texts expected;
    };
    // The used share is (total − free) / total: 4 GB free of 10 GB gives 0.6 and “60 percent”. It
    // is left out when free is unknown or total is zero, which would divide by zero. A need of 0
    // gives no “needs” text, as with no plan. At 4,000,000,001 bytes both texts still round to 4
    // GB, so just the flag tells that the plan is short. With 995 of 1000 free, 0.5 percent is
    // rounded up to 1.
    const QList<Case> cases{
        {"nothing known yet", std::nullopt, std::nullopt, {std::nullopt, std::nullopt, false, QStringLiteral("Free space unknown"), std::nullopt, {}}},
        {"free unknown", volume(std::nullopt, 1000), 10, {std::nullopt, std::nullopt, false, QStringLiteral("Free space unknown"), QStringLiteral("needs 10 bytes"), {}}},
        {"total zero", volume(500, 0), std::nullopt, {std::nullopt, std::nullopt, false, QStringLiteral("500 bytes available"), std::nullopt, {}}},
        {"no plan", volume(4'000'000'000, 10'000'000'000), std::nullopt, {std::nullopt, 0.6, false, QStringLiteral("4 GB available"), std::nullopt, QStringLiteral("60 percent")}},
        {"a plan of nothing", volume(4'000'000'000, 10'000'000'000), 0, {std::nullopt, 0.6, false, QStringLiteral("4 GB available"), std::nullopt, QStringLiteral("60 percent")}},
        {"fits exactly", volume(4'000'000'000, 10'000'000'000), 4'000'000'000, {std::nullopt, 0.6, false, QStringLiteral("4 GB available"), QStringLiteral("needs 4 GB"), QStringLiteral("60 percent")}},
        {"one byte short", volume(4'000'000'000, 10'000'000'000), 4'000'000'001, {std::nullopt, 0.6, true, QStringLiteral("4 GB available"), QStringLiteral("needs 4 GB"), QStringLiteral("60 percent")}},
        {"empty volume", volume(1000, 1000), std::nullopt, {std::nullopt, 0.0, false, QStringLiteral("1 KB available"), std::nullopt, QStringLiteral("0 percent")}},
        {"half rounds up", volume(995, 1000), std::nullopt, {std::nullopt, 0.005, false, QStringLiteral("995 bytes available"), std::nullopt, QStringLiteral("1 percent")}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SpaceInfo::texts(c.reading, c.required), c.expected) << c.what;
}

TEST(SpaceInfo, ReadOnlyReasonComesFirst)
{
    // The reason has to come through unchanged even though the reading also has usable space
    // numbers.
    DestinationFacts reading = volume(10, 100);
    reading.readOnlyReason = QStringLiteral("This drive is read-only");
    EXPECT_EQ(SpaceInfo::texts(reading, std::nullopt).readOnlyReason, reading.readOnlyReason);
}

TEST(CapacityBar, UsedWidthIsClampedAndNeverLessThanADot)
{
    // The width is share times full width, so 0.5 of 200 gives 100. Shares of 0 and below end at
    // the least width of 6, and a share of 2 is held to the full 200.
    EXPECT_EQ(CapacityBar::usedWidth(0, 200), 6);
    EXPECT_EQ(CapacityBar::usedWidth(-1, 200), 6);
    EXPECT_EQ(CapacityBar::usedWidth(0.5, 200), 100);
    EXPECT_EQ(CapacityBar::usedWidth(2, 200), 200);
}

#include "ui/destination/FolderDrop.h"

#include <QMimeData>
#include <QUrl>

TEST(FolderDrop, OnlyLocalFileURLsCount)
{
    QMimeData data;
    // The web URL stands first on purpose: the local one has to be found behind it, with the blank
    // in its path intact.
    data.setUrls({QUrl(QStringLiteral("https://example.com/x")), QUrl::fromLocalFile(QStringLiteral("/tmp/a b"))});
    EXPECT_EQ(FolderDrop::localPath(&data), QStringLiteral("/tmp/a b"));
    QMimeData remote;
    remote.setUrls({QUrl(QStringLiteral("smb://server/share/Footage"))});
    // The text is a usable local path, yet it must not stand in for a URL that is not local.
    remote.setText(QStringLiteral("/tmp"));
    EXPECT_EQ(FolderDrop::localPath(&remote), std::nullopt);
}
