// What the window the application assembles tells of a card's sizes while it takes the card in, on the theme's own
// clock: the media stage's total says it is still being counted, and the name preview that its names are coming,
// until the names are planned; then the total counts up from nothing to the size of the new files, a step at a time.
// Beside it the card list says the card is scanned, then counts its new files, and a size it shows is a card's.
#include "CardApp.h"
#include "app/ByteCount.h"
#include "app/cards/CardController.h"
#include "app/media/MediaStageModel.h"
#include "ui/main/CardStageView.h"
#include "ui/main/ClipsStageView.h"
#include "ui/main/ContentView.h"
#include "ui/main/MainWindow.h"
#include "ui/main/MediaCountRow.h"
#include "ui/main/models/CardListModel.h"
#include "ui/theme/CountUpText.h"
#include "ui/theme/FrameClock.h"
#include "ui/theme/ThemeEnvironment.h"
#include "support/HangLimit.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr int photoCount = 30;
constexpr qint64 photoBytes = 40'000;

} // namespace

TEST(MediaTotal, TheTotalAndTheNamesReadAsComingUntilTheCardIsTakenIn)
{
    CardFolder photos;
    CardFolder other;
    ORVEL_REQUIRE_CARD_FOLDERS(photos);
    for (int i = 1; i <= photoCount; ++i)
        photos.write(QStringLiteral("DCIM/100CANON/IMG_%1.JPG").arg(i, 4, 10, QChar(u'0')), QByteArray(photoBytes, 'p'));
    other.write(QStringLiteral("DCIM/100CANON/IMG_9000.JPG"), QByteArray(900, 'o'));
    QTemporaryDir destination;
    ModelMountSource *mounts = nullptr;
    ManualFrameClock *clock = nullptr;
    RunningApp::Setup setup;
    setup.parts = handMountedCards(mounts);
    setup.settings = quietRunInto(destination.path(), QStringLiteral("Coast"));
    setup.motion = true;
    setup.frameClock = frozenClock(clock);
    RunningApp app(setup);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app.window, HangLimit::msecs));
    const auto pass = [&](double seconds) {
        clock->advance(seconds);
        ThemeEnvironment::of(app.window)->ticker().tick();
    };
    auto *media = app.window->findChild<ClipsStageView *>();
    ASSERT_NE(media, nullptr);
    CountUpText *total = media->counts()->totalSize();
    const CardListModel *rows = app.content->cardStage()->rows();

    // Every line the card list shows, as it shows it: "<card>: <subtitle>", with "*" for the selected card.
    QStringList lines;
    const auto takeRows = [&] {
        for (const CardStage::Row &row : rows->rows()) {
            const QString line = row.card.name + (row.isSelected ? u"*: " : u": ") + row.subtitle;
            if (!lines.contains(line))
                lines.append(line);
        }
    };
    QObject::connect(rows, &QAbstractItemModel::modelReset, rows, takeRows);
    QObject::connect(rows, &QAbstractItemModel::rowsInserted, rows, takeRows);
    QObject::connect(rows, &QAbstractItemModel::dataChanged, rows, takeRows);

    mounts->mount(other.root(), QStringLiteral("OTHER"));
    ASSERT_TRUE(app.showsScannedCard(other.root(), HangLimit::msecs));

    // What the stage shows the moment the card's files are known, before their names are planned.
    std::optional<QString> totalThen, namesThen;
    bool countsShown = false;
    QObject::connect(&media->stage(), &MediaStageModel::stateChanged, media, [&] {
        if (totalThen || !media->stage().session() || media->stage().session()->card().url != photos.root())
            return;
        countsShown = media->counts()->isVisible();
        totalThen = total->text();
        namesThen = media->preparingNamesText();
    });
    mounts->mount(photos.root(), QStringLiteral("PHOTOS"));
    ASSERT_TRUE(app.showsScannedCard(photos.root(), HangLimit::msecs));
    ASSERT_TRUE(totalThen.has_value());
    EXPECT_TRUE(countsShown);
    EXPECT_EQ(*totalThen, QStringLiteral("Counting…")) << "a size not known yet is not told as one";
    EXPECT_EQ(namesThen, QStringLiteral("Preparing names…")) << "the name preview is not left empty";

    // Once the names are in, the list shows them and the total counts up from nothing, on the theme's clock.
    ASSERT_TRUE(waitUntil([&] { return !media->preparingNamesText() && media->stage().plan().size() == photoCount; }));
    const QString final = ByteCount::fileStyle(photoCount * photoBytes);
    EXPECT_EQ(total->text(), ByteCount::fileStyle(0));
    QStringList shown{total->text()};
    for (int frame = 0; frame < 20; ++frame) {
        pass(0.05);
        if (shown.last() != total->text())
            shown.append(total->text());
    }
    EXPECT_EQ(shown.last(), final) << shown.join(u", ").toStdString();
    EXPECT_GE(shown.size(), 4) << "it counts up a step at a time: " << shown.join(u", ").toStdString();

    // The card list: the card being scanned said so, then its new files; wherever a size stood it was a card's,
    // selected or not (a card in a folder is no mount point and has no size of its own to show).
    takeRows();
    const auto saw = [&](const QString &pattern) {
        return !lines.filter(QRegularExpression(QRegularExpression::anchoredPattern(pattern))).isEmpty();
    };
    const QString size = QStringLiteral("( · [0-9.,]+ (bytes|KB|MB|GB|TB) card)?");
    EXPECT_TRUE(saw(QStringLiteral("PHOTOS\\*: Scanning…%1").arg(size))) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(saw(QStringLiteral("PHOTOS\\*: %1 new files%2").arg(photoCount).arg(size)))
        << lines.join(u'\n').toStdString();
    EXPECT_TRUE(saw(QStringLiteral("OTHER\\*: 1 new file%1").arg(size))) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(saw(QStringLiteral("OTHER: .+"))) << lines.join(u'\n').toStdString();
    // The other card's counts never stood on this card's row while it took the selection.
    EXPECT_FALSE(saw(QStringLiteral("PHOTOS\\*: 1 new file.*"))) << lines.join(u'\n').toStdString();
    const QRegularExpression bareSize(QStringLiteral("[0-9] (bytes|KB|MB|GB|TB)(?! card)"));
    for (const QString &line : std::as_const(lines))
        EXPECT_FALSE(line.contains(bareSize)) << "a size beside a count of files is the card's: " << line.toStdString();
}
