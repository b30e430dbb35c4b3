// The whole road as a user walks it, on the application put together as the executable puts it together: a camera card
// goes in, its media is listed, offloaded and proven, the card is ejected, comes back with nothing left to copy, and is
// erased. The clicks go to the real widgets; the card is a real exFAT image mounted through UDisks2.
#include "app/AppMainWindowModel.h"
#include "app/AppModel.h"
#include "app/ModelFixture.h"
#include "orvel/AppDelegate.h"
#include "orvel/MainWindowStages.h"
#include "support/CameraCard.h"
#include "support/CardImage.h"
#include "ui/main/CardListModel.h"
#include "ui/main/CardStageView.h"
#include "ui/main/ClipsListModel.h"
#include "ui/main/ClipsListView.h"
#include "ui/main/ContentView.h"
#include "ui/main/MainWindow.h"
#include "ui/main/ReadyRow.h"
#include "ui/theme/ThemeEnvironment.h"
#include "ui/theme/ThemeProminentButton.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr int scanMsecs = 30000;
constexpr int copyMsecs = 60000;
constexpr int formatMsecs = 120000;

// What other computers leave on a card: never offloaded, and not the user's files.
bool isLitter(const QString &relative)
{
    return relative.startsWith(u'.') || relative.contains(QLatin1String("/._"))
        || relative.startsWith(QLatin1String("System Volume Information/"));
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The application as the executable builds it, on temporary stores and the system's real mounts, UDisks2 and disk
// tools; the main window shown on the offscreen platform.
struct Road
{
    QTemporaryDir folder;
    QTemporaryDir destination;
    std::unique_ptr<DefaultsStore> defaults;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<ThemeEnvironment> theme;
    std::unique_ptr<AppMainWindowModel> windowModel;
    std::unique_ptr<MainWindow> window;
    ContentView *content = nullptr;
    std::unique_ptr<AppDelegate> delegate;
    std::unique_ptr<MainWindowStages> stages;

    Road()
    {
        defaults = std::make_unique<DefaultsStore>(folder.path() + QStringLiteral("/Orvel.conf"));
        model = std::make_unique<AppModel>(quietParts(folder.path(), defaults.get()));
        model->settings().setLastProject(QStringLiteral("Road"));
        // The card's clips run three to five seconds, which the default rule would leave on the card as too short.
        model->settings().setSkipShortClips(false);
        theme = std::make_unique<ThemeEnvironment>();
        theme->follow(&model->settings());
        // A desktop that asks for reduced motion: every screenshot shows the window settled, not mid-animation.
        DesktopAppearance desktop;
        desktop.reducedMotion = true;
        theme->setDesktop(desktop);
        theme->applyToApplication();
        windowModel = std::make_unique<AppMainWindowModel>(*model);
        window = std::make_unique<MainWindow>();
        content = new ContentView(*windowModel);
        window->setContent(content);
        AppDelegate::Options options;
        options.defaults = defaults.get();
        options.version = QStringLiteral("0.1.0");
        delegate = std::make_unique<AppDelegate>(*model, *window, std::move(options));
        stages = std::make_unique<MainWindowStages>(*model, *delegate, defaults.get(), *window, *content);
        delegate->launch();
    }
    ~Road()
    {
        // In the executable's order: the widgets and the delegate go before the model they read.
        stages.reset();
        delegate.reset();
        window.reset();
        windowModel.reset();
        theme.reset();
        model->shutDown(QDeadlineTimer(15000));
        model.reset();
    }

    // `shown` (the main window unless told otherwise) as road-<name>.png in the working folder.
    void screenshot(const QString &name, QWidget *shown = nullptr) const
    {
        const QString path = QDir::current().filePath(QStringLiteral("road-%1.png").arg(name));
        EXPECT_TRUE((shown ? shown : window.get())->grab().save(path)) << path.toStdString();
    }

    bool waitForScan(const QString &mountPoint) const
    {
        return QTest::qWaitFor(
            [&] { return model->session() && model->session()->card().url == mountPoint && !model->isScanning(); },
            scanMsecs);
    }

    // Opens the selected card's actions as its actions button does and triggers the item called `text`.
    bool triggerCardAction(const QString &text) const
    {
        CardStageView *stage = window->findChild<CardStageView *>(QStringLiteral("cardStage"));
        if (!stage)
            return false;
        const QRect button = stage->actionsButtonRect();
        if (button.isEmpty())
            return false;
        QTest::mouseClick(stage->list()->viewport(), Qt::LeftButton, {}, button.center());
        QMenu *menu = nullptr;
        if (!QTest::qWaitFor(
                [&] {
                    for (QMenu *open : stage->findChildren<QMenu *>())
                        if (open->isVisible())
                            menu = open;
                    return menu != nullptr;
                },
                5000))
            return false;
        for (QAction *action : menu->actions()) {
            if (action->text() == text && action->isEnabled()) {
                action->trigger();
                menu->close();
                return true;
            }
        }
        return false;
    }
};

} // namespace

TEST(Road, ACameraCardIsListedOffloadedProvenEjectedFoundOffloadedAndErasedThroughTheMainWindow)
{
    ORVEL_REQUIRE_REAL_CARDS();
    Road road;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(road.window.get()));
    road.screenshot(QStringLiteral("0-launched"));

    // 1. The card goes in; once its camera files are on it, selecting it again scans them.
    QString error;
    // Partitioned, as a camera formats an SD card: Orvel erases partitions only, never a whole disk.
    auto image = CardImage::createPartitioned(64, QStringLiteral("ROADCARD"), &error);
    ASSERT_TRUE(image) << error.toStdString();
    for (const CameraCardFile &file : CameraCard::files())
        image->write(file.relative, file.bytes);
    const QString mountPoint = image->mountPoint();
    ASSERT_TRUE(QTest::qWaitFor([&] { return road.model->selectedCardID() == mountPoint; }, scanMsecs));
    // A click on the selected card's row (away from its actions button) scans it again.
    CardStageView *cardStage = road.content->cardStage();
    ASSERT_EQ(cardStage->rows()->rowCount(), 1);
    const QRect row = cardStage->list()->visualRect(cardStage->rows()->index(0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !road.model->isScanning(); }, scanMsecs)); // the scan at insertion
    QSignalSpy scanned(road.model.get(), &AppModel::scanFinished);
    QTest::mouseClick(cardStage->list()->viewport(), Qt::LeftButton, {}, QPoint(row.left() + 20, row.center().y()));
    ASSERT_TRUE(scanned.count() > 0 || scanned.wait(scanMsecs)) << "the click did not scan the card again";
    ASSERT_TRUE(road.waitForScan(mountPoint));

    auto *mediaList = road.window->findChild<ClipsListView *>(QStringLiteral("mediaList"));
    ASSERT_TRUE(mediaList);
    ASSERT_TRUE(QTest::qWaitFor([&] { return mediaList->listModel()->rowCount() > 0; }, scanMsecs));
    QSet<QString> listed;
    for (const MediaStageModel::Item &item : road.stages->mediaStage().items()) {
        listed.insert(item.clip.relativePath);
        for (const Clip &sidecar : item.sidecars)
            listed.insert(sidecar.relativePath);
    }
    EXPECT_EQ(mediaList->listModel()->rowCount(), road.stages->mediaStage().items().size());
    for (const CameraCardFile &file : CameraCard::media())
        EXPECT_TRUE(listed.contains(file.relative)) << "not listed: " << file.relative.toStdString();
    road.screenshot(QStringLiteral("1-listed"));

    // 2. A destination, then the Offload button; every file the user cares about arrives, byte for byte, recorded.
    // The destination is set in the settings: the folder picker is a desktop dialog the offscreen platform can't
    // drive.
    road.model->settings().setDestinationPath(road.destination.path());
    auto *ready = road.window->findChild<ReadyRow *>(QStringLiteral("readyRow"));
    ASSERT_TRUE(ready);
    ThemeProminentButton *offload = ready->offloadButton();
    ASSERT_TRUE(QTest::qWaitFor([&] { return offload->isVisible() && offload->isEnabled(); }, scanMsecs))
        << road.model->offloadBlocker().value_or(QString()).toStdString();
    QTest::mouseClick(offload, Qt::LeftButton);
    ASSERT_TRUE(road.model->session());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return road.model->session()->phase() == OffloadSession::Phase::finished; }, copyMsecs));
    auto *completion = road.window->findChild<QWidget *>(QStringLiteral("completionRow"));
    ASSERT_TRUE(completion);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return completion->isVisible() && !road.model->isScanning() && road.model->cardInventory()
                  && road.model->cardInventory()->newClips.isEmpty(); },
        scanMsecs));
    road.screenshot(QStringLiteral("2-offloaded"));

    const QList<LedgerEntry> entries = road.model->ledger().entries();
    QHash<QString, LedgerEntry> bySource;
    for (const LedgerEntry &entry : entries)
        bySource.insert(entry.sourceRelativePath, entry);
    int expected = 0;
    for (const CameraCardFile &file : CameraCard::files()) {
        if (isLitter(file.relative)) {
            EXPECT_FALSE(bySource.contains(file.relative)) << "litter offloaded: " << file.relative.toStdString();
            continue;
        }
        ++expected;
        ASSERT_TRUE(bySource.contains(file.relative)) << "not offloaded: " << file.relative.toStdString();
        const LedgerEntry entry = bySource.value(file.relative);
        EXPECT_TRUE(entry.destinationPath.startsWith(road.destination.path())) << entry.destinationPath.toStdString();
        EXPECT_EQ(entry.size, file.bytes.size()) << file.relative.toStdString();
        EXPECT_TRUE(contents(entry.destinationPath) == file.bytes) << "copy differs: " << file.relative.toStdString();
        EXPECT_TRUE(contents(image->path(file.relative)) == file.bytes) << "card changed: " << file.relative.toStdString();
    }
    EXPECT_EQ(entries.size(), expected);
    EXPECT_EQ(bySource.size(), expected) << "one file recorded twice";
    ASSERT_TRUE(road.model->session()->summary());
    EXPECT_EQ(road.model->session()->summary()->copied, expected);
    EXPECT_EQ(road.model->session()->summary()->failed, 0);

    // 3. "Eject Card" from the card's actions: the card leaves; in again, it has nothing left to copy.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !road.model->isScanning(); }, scanMsecs));
    QSignalSpy ejected(road.model.get(), &AppModel::ejectFinished);
    ASSERT_TRUE(road.triggerCardAction(QStringLiteral("Eject Card")));
    ASSERT_TRUE(ejected.count() > 0 || ejected.wait(30000));
    EXPECT_EQ(road.model->ejectError(), std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return road.model->watcher().cards().isEmpty(); }, scanMsecs));
    road.screenshot(QStringLiteral("3-ejected"));

    // The eject took the loop device away, as it powers a reader off: the card goes in again.
    ASSERT_TRUE(image->reinsert(&error)) << error.toStdString();
    const QString again = image->mountPoint();
    ASSERT_TRUE(QTest::qWaitFor([&] { return road.model->selectedCardID() == again; }, scanMsecs));
    ASSERT_TRUE(road.waitForScan(again));
    ASSERT_TRUE(road.model->cardInventory());
    EXPECT_TRUE(road.model->cardInventory()->newClips.isEmpty());
    EXPECT_TRUE(road.model->cardInventory()->missing.isEmpty());
    EXPECT_EQ(road.model->cardInventory()->offloaded.size(), expected);
    ASSERT_TRUE(QTest::qWaitFor([&] { return road.model->canFormatSelectedCard(); }, scanMsecs));
    road.screenshot(QStringLiteral("4-nothing-to-copy"));

    // 4. "Format Card…", confirmed in the question that comes up on the main window: the card is erased and comes
    // back empty under its label.
    QSignalSpy formatted(road.model.get(), &AppModel::formatFinished);
    ASSERT_TRUE(road.triggerCardAction(QStringLiteral("Format Card…")));
    QMessageBox *question = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            question = road.delegate->windows().openConfirmation();
            return question && question->isVisible();
        },
        5000));
    EXPECT_TRUE(QApplication::topLevelWidgets().contains(question));
    EXPECT_EQ(question->parentWidget(), road.window.get());
    road.screenshot(QStringLiteral("5-format-question"), question);
    QAbstractButton *format = nullptr;
    for (QAbstractButton *button : question->buttons())
        if (button->text().startsWith(QLatin1String("Format")))
            format = button;
    ASSERT_TRUE(format);
    QTest::mouseClick(format, Qt::LeftButton);
    ASSERT_TRUE(formatted.count() > 0 || formatted.wait(formatMsecs));
    ASSERT_EQ(road.model->formatState(), AppModel::FormatState::formattedCard(QStringLiteral("ROADCARD")))
        << road.model->formatState().text.toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return road.model->session() && !road.model->isScanning(); }, scanMsecs));
    const std::optional<CardVolume> erased = road.model->selectedCard();
    ASSERT_TRUE(erased);
    EXPECT_EQ(erased->name, QStringLiteral("ROADCARD"));
    const auto everything = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    EXPECT_TRUE(QDir(erased->url).isEmpty(everything)) << QDir(erased->url).entryList(everything).join(u' ').toStdString();
    EXPECT_EQ(road.model->offloadBlocker(), QStringLiteral("This card is empty"))
        << road.model->offloadBlocker().value_or(QString()).toStdString();
    EXPECT_EQ(road.model->ledger().count(), expected) << "the copies' records stay";
    road.screenshot(QStringLiteral("6-erased"));
}
