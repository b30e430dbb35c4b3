// The whole road as a user walks it, on the application put together as the executable puts it together: a camera card
// goes in, its media is listed, offloaded and proven, the card is ejected, comes back with nothing left to copy, and is
// erased; the same road when a copy is damaged on its way back; and a card of photos of one size whose deleted copies
// must not have their names taken by a new photo. The clicks go to the real widgets; the card is a
// real exFAT image mounted through UDisks2.
#include "support/Screenshots.h"
#include "RunningApp.h"
#include "app/AppModel.h"
#include "app/cards/CardController.h"
#include "orvel/AppDelegate.h"
#include "orvel/MainWindowStages.h"
#include "support/CameraCard.h"
#include "support/CardImage.h"
#include "support/DamagingFolder.h"
#include "support/SentencePrinters.h"
#include "support/SmallTmpfs.h"
#include "ui/destination/DestinationStageView.h"
#include "ui/destination/SpaceInfo.h"
#include "ui/main/models/CardListModel.h"
#include "ui/main/CardStageView.h"
#include "ui/main/models/ClipsListModel.h"
#include "ui/main/ClipsListView.h"
#include "ui/main/ClipsStageView.h"
#include "ui/main/CompletionRow.h"
#include "ui/main/ContentView.h"
#include "ui/main/FailureList.h"
#include "ui/main/FormatCardButton.h"
#include "ui/main/FormatStatusLine.h"
#include "ui/main/MainWindow.h"
#include "ui/main/Popover.h"
#include "ui/main/SymbolLabel.h"
#include "ui/main/ReadyRow.h"
#include "ui/prompt/ImportPromptPanel.h"
#include "ui/theme/ThemeProminentButton.h"
#include "volumes/ImportPrompter.h"
#include "support/HangLimit.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

// What other computers leave on a card: never offloaded, and not the user's files.
bool isLitter(const QString &relative)
{
    return relative.startsWith(u'.') || relative.contains(QLatin1String("/._"))
        || relative.startsWith(QLatin1String("System Volume Information/"));
}

// The label's whole text fits in the room the window gives it.
bool shownWhole(const QLabel *label)
{
    const QRect room = label->contentsRect();
    const int flags = label->wordWrap() ? Qt::TextWordWrap : Qt::TextSingleLine;
    const QRect needed = label->fontMetrics().boundingRect(QRect(0, 0, room.width(), 1 << 20), flags, label->text());
    return label->isVisible() && needed.width() <= room.width() && needed.height() <= room.height();
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The running application on the system's real mounts, UDisks2 and disk tools, with what a user does to it.
struct Road : RunningApp
{
    QTemporaryDir destination;

    Road()
        : RunningApp({[](AppModel::Parts &parts, const QString &) {
                          // The card is a loop device, which the system reports as a disk image, and disk images are
                          // never offered; it stands for a card in a reader, and is judged as one.
                          const auto asCardInReader = [](const CardVolume &card, const QStringList &destinations,
                                                         const QSet<QString> &ignored, std::stop_token stop) {
                              VolumeTraits traits = VolumeTraits::read(card.url);
                              traits.isDiskImage = false;
                              return ImportPrompter::evaluateTraits(card, traits, destinations, ignored, stop);
                          };
                          parts.importPrompter = std::make_unique<ImportPrompter>(
                              true, std::make_unique<DesktopNotifications>(), asCardInReader,
                              [] { return MountDebouncer::Clock::now(); });
                      },
                      [](AppModel &model) {
                          model.settings().setLastProject(QStringLiteral("Road"));
                          // The card's clips run three to five seconds, which the default rule would leave on the card
                          // as too short.
                          model.settings().setSkipShortClips(false);
                      }})
    {
    }

    // `shown` (the main window unless told otherwise) as road-<name>.png where ORVEL_SCREENSHOT_DIR says.
    void screenshot(const QString &name, QWidget *shown = nullptr) const
    {
        // As a person would see it a moment later: what the last change set going (refreshes queued for the next
        // turn, the layouts they ask for, a view shown in between) done, and the offload bar's new row faded in.
        for (int turn = 0; turn < 5; ++turn) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        }
        const QWidget *row = window->findChild<QWidget *>(QStringLiteral("rowHost"));
        EXPECT_TRUE(waitUntil([&] { return !row || !row->graphicsEffect(); })) << "the bar never settled";
        EXPECT_TRUE(saveScreenshot((shown ? shown : window)->grab().toImage(), QStringLiteral("road-%1.png").arg(name)));
    }

    // The card at `mountPoint` is among the application's cards; other cards may come and go meanwhile.
    bool isListed(const QString &mountPoint) const
    {
        const QList<CardVolume> cards = model->watcher().cards();
        return std::any_of(cards.cbegin(), cards.cend(), [&](const CardVolume &card) { return card.url == mountPoint; });
    }

    bool waitForScan(const QString &mountPoint) const
    {
        return waitUntil(
            [&] {
                return model->cardController().session() && model->cardController().session()->card().url == mountPoint
                    && !model->cardController().isScanning();
            });
    }

    // A partitioned camera card (as a camera formats an SD card: Orvel erases partitions only, never a whole disk)
    // with the three cameras' files on it. It goes in while the main window is out of the way: the application offers
    // it in a panel, and the panel's "Import" brings the window back with the card selected and scanned. The panel is
    // pictured as road-<picture>.png.
    std::unique_ptr<CardImage> insertCameraCard(const QString &label, const QString &picture = {}) const
    {
        QString error;
        // Made and filled first; once filled, it goes in again as a card from a camera does.
        auto image = CardImage::createPartitioned(64, label, &error);
        EXPECT_TRUE(image) << error.toStdString();
        if (!image)
            return nullptr;
        for (const CameraCardFile &file : CameraCard::files())
            image->write(file.relative, file.bytes);
        if (!waitUntil(
                [&] {
                    return model->cardController().selectedCardID() == image->mountPoint()
                        && !model->cardController().isScanning();
                }))
            return ADD_FAILURE() << "the empty card was not noticed", nullptr;
        // Out, the window out of the way, and in again.
        const QString before = image->mountPoint();
        if (!image->unmount(&error) || !image->detach(&error))
            return ADD_FAILURE() << error.toStdString(), nullptr;
        if (!waitUntil([&] { return !isListed(before); }))
            return ADD_FAILURE() << "the card's removal was not noticed", nullptr;
        window->hide();
        if (!image->reinsert(&error))
            return ADD_FAILURE() << error.toStdString(), nullptr;
        const QString mountPoint = image->mountPoint();

        ImportPromptPanel *panel = nullptr;
        const auto offered = [&] {
            for (QWidget *shown : QApplication::topLevelWidgets())
                if (auto *candidate = qobject_cast<ImportPromptPanel *>(shown); candidate && candidate->isVisible())
                    panel = candidate;
            return panel != nullptr;
        };
        if (!waitUntil(offered))
            return ADD_FAILURE() << "no import panel was offered", nullptr;
        if (!picture.isEmpty())
            screenshot(picture, panel);
        QTest::mouseClick(panel->importButton(), Qt::LeftButton);
        if (!waitUntil([&] { return window->isVisible() && !panel->isVisible(); }))
            return ADD_FAILURE() << "Import did not bring the window back", nullptr;
        if (!waitForScan(mountPoint))
            return ADD_FAILURE() << "the card was not scanned", nullptr;
        return image;
    }

    // The format question once it shows, or nothing when none shows within 5 s.
    QMessageBox *formatQuestion()
    {
        QMessageBox *question = nullptr;
        const bool shown = waitUntil(
            [&] {
                question = delegate->windows().openConfirmation();
                return question && question->isVisible();
            });
        return shown ? question : nullptr;
    }

    // The question's button that erases the card.
    static QAbstractButton *eraseButton(const QMessageBox &question)
    {
        for (QAbstractButton *button : question.buttons())
            if (button->text().startsWith(QLatin1String("Format")))
                return button;
        return nullptr;
    }
};

} // namespace

TEST(Road, ACameraCardIsListedOffloadedProvenEjectedFoundOffloadedAndErasedThroughTheMainWindow)
{
    ORVEL_REQUIRE_REAL_CARDS();
    Road road;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(road.window, HangLimit::msecs));
    road.screenshot(QStringLiteral("0-launched"));

    // 1. The card goes in while the window is out of the way; the panel's "Import" brings the window with the card.
    auto image = road.insertCameraCard(QStringLiteral("ROADCARD"), QStringLiteral("1-offered"));
    ASSERT_TRUE(image);
    QString error;

    auto *mediaList = road.window->findChild<ClipsListView *>(QStringLiteral("mediaList"));
    ASSERT_TRUE(mediaList);
    ASSERT_TRUE(waitUntil([&] { return mediaList->listModel()->rowCount() > 0; }));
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
    ASSERT_TRUE(road.clickOffload(HangLimit::msecs))
        << road.model->offloadController().offloadBlocker().value_or(QString()).toStdString();
    ASSERT_TRUE(road.waitForCompletion(HangLimit::copyMsecs));
    ASSERT_TRUE(waitUntil(
        [&] {
            return road.model->cardController().cardInventory()
                && road.model->cardController().cardInventory()->newClips.isEmpty();
        }));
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
    ASSERT_TRUE(road.model->cardController().session()->summary());
    EXPECT_EQ(road.model->cardController().session()->summary()->copied, expected);
    EXPECT_EQ(road.model->cardController().session()->summary()->failed, 0);

    // 3. "Eject Card" from the card's actions: the card leaves; in again, it has nothing left to copy.
    ASSERT_TRUE(waitUntil([&] { return !road.model->cardController().isScanning(); }));
    QSignalSpy ejected(&road.model->cardActions(), &CardActions::ejectFinished);
    const QString ejectedFrom = image->mountPoint();
    const std::optional<CardVolume> ejectedCard = road.model->cardController().selectedCard();
    ASSERT_TRUE(ejectedCard);
    ASSERT_TRUE(road.triggerCardAction(QStringLiteral("Eject Card")));
    ASSERT_TRUE(ejected.count() > 0 || ejected.wait(HangLimit::msecs));
    EXPECT_EQ(road.model->cardActions().ejectFailure(*ejectedCard), std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return !road.isListed(ejectedFrom); }));
    road.screenshot(QStringLiteral("3-ejected"));

    // The eject took the loop device away, as it powers a reader off: the card goes in again.
    ASSERT_TRUE(image->reinsert(&error)) << error.toStdString();
    const QString again = image->mountPoint();
    ASSERT_TRUE(waitUntil([&] { return road.model->cardController().selectedCardID() == again; }));
    ASSERT_TRUE(road.waitForScan(again));
    ASSERT_TRUE(road.model->cardController().cardInventory());
    EXPECT_TRUE(road.model->cardController().cardInventory()->newClips.isEmpty());
    EXPECT_TRUE(road.model->cardController().cardInventory()->missing.isEmpty());
    EXPECT_EQ(road.model->cardController().cardInventory()->offloaded.size(), expected);
    ASSERT_TRUE(waitUntil([&] { return road.model->cardActions().canFormatSelectedCard(); }));
    road.screenshot(QStringLiteral("4-nothing-to-copy"));

    // 4. "Format Card…", confirmed in the question that comes up on the main window: the card is erased and comes
    // back empty under its label.
    QSignalSpy formatted(&road.model->cardActions(), &CardActions::formatFinished);
    ASSERT_TRUE(road.triggerCardAction(QStringLiteral("Format Card…")));
    QMessageBox *question = road.formatQuestion();
    ASSERT_TRUE(question);
    EXPECT_TRUE(QApplication::topLevelWidgets().contains(question));
    EXPECT_EQ(question->parentWidget(), road.window);
    road.screenshot(QStringLiteral("5-format-question"), question);
    QAbstractButton *format = Road::eraseButton(*question);
    ASSERT_TRUE(format);
    QTest::mouseClick(format, Qt::LeftButton);
    ASSERT_TRUE(formatted.count() > 0 || formatted.wait(HangLimit::msecs));
    ASSERT_EQ(road.model->cardActions().formatState(), FormatState::formattedCard(image->label()))
        << road.model->cardActions().formatState().text.toStdString();
    ASSERT_TRUE(waitUntil(
        [&] { return road.model->cardController().session() && !road.model->cardController().isScanning(); }));
    const std::optional<CardVolume> erased = road.model->cardController().selectedCard();
    ASSERT_TRUE(erased);
    EXPECT_EQ(erased->name, image->label());
    const auto everything = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    EXPECT_TRUE(QDir(erased->url).isEmpty(everything)) << QDir(erased->url).entryList(everything).join(u' ').toStdString();
    EXPECT_EQ(road.model->offloadController().offloadBlocker(), QStringLiteral("This card is empty"))
        << road.model->offloadController().offloadBlocker().value_or(QString()).toStdString();
    EXPECT_EQ(road.model->ledger().count(), expected) << "the copies' records stay";
    road.screenshot(QStringLiteral("6-erased"));
}

// The shorter road: straight after a clean offload, the finished run's row says the card is ready to format and
// offers "Format Card…", which erases it.
TEST(Road, ACleanOffloadEndsInARowThatOffersToFormatTheCardAndFormatsIt)
{
    ORVEL_REQUIRE_REAL_CARDS();
    Road road;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(road.window, HangLimit::msecs));
    auto image = road.insertCameraCard(QStringLiteral("ROWCARD"));
    ASSERT_TRUE(image);
    road.model->settings().setDestinationPath(road.destination.path());
    ASSERT_TRUE(road.clickOffload(HangLimit::msecs))
        << road.model->offloadController().offloadBlocker().value_or(QString()).toStdString();
    CompletionRow *completion = road.waitForCompletion(HangLimit::copyMsecs);
    ASSERT_TRUE(completion);
    EXPECT_TRUE(completion->isClean());

    // The row's format status line and button, once the card's scan after the run says every file has its copy.
    auto *status = completion->findChild<FormatStatusLine *>();
    auto *format = completion->findChild<FormatCardButton *>();
    ASSERT_TRUE(status);
    ASSERT_TRUE(format);
    ASSERT_TRUE(waitUntil([&] { return format->button()->isVisible() && format->button()->isEnabled(); }))
        << format->button()->toolTip().toStdString();
    EXPECT_EQ(format->button()->text(), QStringLiteral("Format Card…"));
    EXPECT_EQ(format->button()->toolTip(), QStringLiteral("Erase this card so it’s ready for new footage"));
    EXPECT_TRUE(status->isVisible());
    EXPECT_EQ(status->status().text, QStringLiteral("Ready to format"));
    EXPECT_EQ(status->toolTip(), QStringLiteral("Every file on this card has a verified copy at the destination."));
    road.screenshot(QStringLiteral("row-1-format-offered"));

    QSignalSpy formatted(&road.model->cardActions(), &CardActions::formatFinished);
    QTest::mouseClick(format->button(), Qt::LeftButton);
    QMessageBox *question = road.formatQuestion();
    ASSERT_TRUE(question);
    QAbstractButton *erase = Road::eraseButton(*question);
    ASSERT_TRUE(erase);
    QTest::mouseClick(erase, Qt::LeftButton);
    ASSERT_TRUE(formatted.count() > 0 || formatted.wait(HangLimit::msecs));
    ASSERT_EQ(road.model->cardActions().formatState(), FormatState::formattedCard(image->label()))
        << road.model->cardActions().formatState().text.toStdString();
    ASSERT_TRUE(waitUntil(
        [&] { return road.model->cardController().session() && !road.model->cardController().isScanning(); }));
    const std::optional<CardVolume> erased = road.model->cardController().selectedCard();
    ASSERT_TRUE(erased);
    const auto everything = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    EXPECT_TRUE(QDir(erased->url).isEmpty(everything)) << QDir(erased->url).entryList(everything).join(u' ').toStdString();
    EXPECT_GT(road.model->ledger().count(), 0) << "the copies' records stay";
}

TEST(Road, AFileDamagedOnItsWayIsReportedByNameNeitherKeptNorRecordedAndTheCardIsNotOfferedForErasing)
{
    ORVEL_REQUIRE_REAL_CARDS();
    Road road;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(road.window, HangLimit::msecs));
    auto image = road.insertCameraCard(QStringLiteral("FAULTCARD"));
    ASSERT_TRUE(image);

    // One of the Canon's stills is damaged on its way back from the destination, under the name it is planned to get.
    std::optional<PlannedFile> victim;
    ASSERT_TRUE(waitUntil(
        [&] {
            for (const PlannedFile &file : road.stages->mediaStage().plan())
                if (file.clip.relativePath.endsWith(QLatin1String(".JPG")))
                    victim = file;
            return victim.has_value();
        }))
        << "no still planned";
    DamagingFolder damaging(QStringLiteral(ORVEL_FLIP_FS), victim->fileName);
    ASSERT_FALSE(damaging.path().isEmpty()) << damaging.error().toStdString();
    road.model->settings().setDestinationPath(damaging.path());

    ASSERT_TRUE(road.clickOffload(HangLimit::msecs))
        << road.model->offloadController().offloadBlocker().value_or(QString()).toStdString();
    CompletionRow *completion = road.waitForCompletion(HangLimit::copyMsecs);
    ASSERT_TRUE(completion);
    EXPECT_EQ(completion->title(), QStringLiteral("Finished with Problems"));
    EXPECT_FALSE(completion->isClean());
    ASSERT_TRUE(completion->problemsButton()->isVisible());
    QTest::mouseClick(completion->problemsButton(), Qt::LeftButton);
    ASSERT_TRUE(completion->problemsPopover());
    auto *failures = completion->problemsPopover()->findChild<FailureList *>();
    ASSERT_TRUE(failures);
    ASSERT_TRUE(waitUntil([&] { return failures->isVisible(); }));
    const QString victimName = victim->clip.relativePath.section(u'/', -1);
    ASSERT_EQ(failures->lines().size(), 1) << failures->lines().join(u'\n').toStdString();
    EXPECT_TRUE(failures->lines().first().contains(victimName)) << failures->lines().first().toStdString();
    road.screenshot(QStringLiteral("fault-1-problems"));
    road.screenshot(QStringLiteral("fault-2-failure-list"), completion->problemsPopover());

    // Nothing at the destination carries the damaged file's planned name, finished or half-done; the rest arrived.
    QStringList names;
    QDirIterator files(damaging.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext())
        names << files.nextFileInfo().fileName();
    EXPECT_EQ(names.filter(victim->fileName), QStringList()) << names.join(u' ').toStdString();
    const OffloadSummary summary = *road.model->cardController().session()->summary();
    EXPECT_EQ(summary.failed, 1);
    EXPECT_GT(summary.copied, 0);
    EXPECT_EQ(road.model->ledger().count(), summary.copied);
    for (const LedgerEntry &entry : road.model->ledger().entries())
        EXPECT_NE(entry.sourceRelativePath, victim->clip.relativePath);

    // The card still holds a file never offloaded: its erase is neither ready nor offered.
    ASSERT_TRUE(waitUntil(
        [&] {
            return !road.model->cardController().isScanning() && road.model->cardController().cardInventory()
                && road.model->cardController().cardInventory()->newClips.size() == 1;
        }));
    EXPECT_EQ(road.model->cardController().cardInventory()->newClips.first().relativePath, victim->clip.relativePath);
    EXPECT_FALSE(road.model->cardActions().canFormatSelectedCard());
    EXPECT_FALSE(road.triggerCardAction(QStringLiteral("Format Card…")));
    EXPECT_EQ(road.delegate->windows().openConfirmation(), nullptr);
    road.screenshot(QStringLiteral("fault-3-not-erasable"));
}

// After a clean run, with the finished run's row up and the Format question already open, the user moves the copies
// to the trash in the file manager, then empties it; the destination is a small disk with no block device behind it
// (a RAM disk). The erase is refused for the copies that are gone, in a sentence shown whole; the card's readiness,
// its badge and the space gauge follow the destination within a few seconds, without a click.
TEST(Road, CopiesDeletedOutsideOrvelWhileTheFinishedRowIsUpAreFollowedAndRefuseTheErase)
{
    ORVEL_REQUIRE_REAL_CARDS();
    SmallTmpfs disk(24 * 1024 * 1024);
    ORVEL_REQUIRE_TMPFS(disk);
    const QString destination = disk.path(QStringLiteral("Footage"));
    const QString trash = disk.path(QStringLiteral(".Trash-0"));
    ASSERT_TRUE(QDir().mkdir(destination));
    ASSERT_TRUE(QDir().mkdir(trash));
    Road road;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(road.window, HangLimit::msecs));
    auto image = road.insertCameraCard(QStringLiteral("GONECARD"));
    ASSERT_TRUE(image);
    road.model->settings().setDestinationPath(destination);
    ASSERT_TRUE(road.clickOffload(HangLimit::msecs))
        << road.model->offloadController().offloadBlocker().value_or(QString()).toStdString();
    CompletionRow *completion = road.waitForCompletion(HangLimit::copyMsecs);
    ASSERT_TRUE(completion);
    ASSERT_TRUE(completion->isClean());
    const qint64 copies = road.model->cardController().session()->summary()->copied;
    ASSERT_GT(copies, 1);

    auto *status = completion->findChild<FormatStatusLine *>();
    auto *format = completion->findChild<FormatCardButton *>();
    auto *cards = road.window->findChild<CardStageView *>(QStringLiteral("cardStage"));
    auto *space = road.window->findChild<DestinationStageView *>();
    ASSERT_TRUE(status && format && cards && space);
    ASSERT_TRUE(waitUntil([&] { return format->button()->isEnabled(); }));
    EXPECT_EQ(status->status().text, QStringLiteral("Ready to format"));
    EXPECT_EQ(cards->rows()->formatStatus().text, QStringLiteral("Ready to format"));

    // The question is asked while every copy is there.
    QTest::mouseClick(format->button(), Qt::LeftButton);
    QMessageBox *question = road.formatQuestion();
    ASSERT_TRUE(question);
    QAbstractButton *erase = Road::eraseButton(*question);
    ASSERT_TRUE(erase);

    // Outside Orvel the copies go to the trash on the same disk, folders and all; the destination folder stays.
    for (const QFileInfo &made : QDir(destination).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot))
        ASSERT_TRUE(QDir().rename(made.filePath(), trash + u'/' + made.fileName())) << made.filePath().toStdString();

    // Format, pressed at once: refused for the copies that are gone, the card untouched.
    QTest::mouseClick(erase, Qt::LeftButton);
    const QString refusal =
        QStringLiteral("%1 copies are no longer at the destination, so %2 wasn’t formatted.").arg(copies).arg(image->label());
    ASSERT_TRUE(waitUntil(
        [&] { return road.model->cardActions().formatState() == FormatState::failedWith(refusal); }))
        << road.model->cardActions().formatState().text.toStdString();
    EXPECT_TRUE(QFileInfo::exists(image->path(CameraCard::media().first().relative)));
    SymbolLabel *said = completion->formatResult();
    ASSERT_TRUE(waitUntil([&] { return said->isVisible() && said->text() == refusal; }));
    for (int turn = 0; turn < 5; ++turn)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_TRUE(shownWhole(said->label())) << said->label()->width() << " px for " << refusal.toStdString();

    // The row and the card's badge follow the destination, the row still up; the card's row keeps the refusal.
    const QString missing = QStringLiteral("%1 copies missing at the destination").arg(copies);
    EXPECT_TRUE(waitUntil(
        [&] {
            return status->status().text == missing
                   && cards->rows()->formatStatus().text == refusal + u' ' + missing + u'.'
                   && !format->button()->isEnabled();
        }))
        << status->status().text.toStdString() << " / " << cards->rows()->formatStatus().text.toStdString();

    // The trash emptied: the gauge shows the space it freed, with nothing done in Orvel.
    const auto spaceRead = [&] { return SpaceInfo::texts(DestinationFacts::read(destination), std::nullopt).available; };
    ASSERT_TRUE(waitUntil([&] { return space->spaceInfo()->current().available == spaceRead(); }));
    const QString spaceWithCopies = space->spaceInfo()->current().available;
    ASSERT_TRUE(QDir(trash).removeRecursively());
    ASSERT_NE(spaceRead(), spaceWithCopies) << "the copies freed too little to show";
    EXPECT_TRUE(waitUntil([&] { return space->spaceInfo()->current().available == spaceRead(); }))
        << space->spaceInfo()->current().available.toStdString() << " shown, " << spaceRead().toStdString()
        << " on the disk";
    EXPECT_TRUE(completion->isVisible());
    road.screenshot(QStringLiteral("gone-1-refused"));
}

// Photos of one size, as many cameras write them: two copies deleted at the destination, one more photo shot, the card
// in again and the new photo offloaded. It never takes a deleted copy's name, and the card, whose two photos now have
// no copy anywhere, is not offered for erasing: their rows say their copies are missing.
TEST(Road, ANewPhotoOfTheSameSizeNeverTakesTheNameOfADeletedCopyAndTheCardIsNotOfferedForErasing)
{
    ORVEL_REQUIRE_REAL_CARDS();
    Road road;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(road.window, HangLimit::msecs));
    road.model->settings().setDestinationPath(road.destination.path());
    QString error;
    auto image = CardImage::create(64, QStringLiteral("SAMESIZE"), &error);
    ASSERT_TRUE(image) << error.toStdString();
    constexpr qint64 photoSize = 500000;
    const auto shoot = [&](const QString &name, char fill, time_t shot) {
        const QString path = image->write(QStringLiteral("DCIM/100CANON/") + name, QByteArray(photoSize, fill));
        const timespec times[2] = {{shot, 0}, {shot, 0}};
        return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
    };
    // The card goes in again, as it does after the camera: it is selected and read anew.
    const auto insertAgain = [&] {
        const std::shared_ptr<OffloadSession> read = road.model->cardController().session();
        const QString before = image->mountPoint();
        if (!image->unmount(&error))
            return ADD_FAILURE() << error.toStdString(), false;
        if (!waitUntil([&] { return !road.isListed(before); }))
            return ADD_FAILURE() << "the card's removal was not noticed", false;
        if (!image->mount(&error))
            return ADD_FAILURE() << error.toStdString(), false;
        const QString mountPoint = image->mountPoint();
        if (!waitUntil(
                [&] {
                    return road.model->cardController().selectedCardID() == mountPoint
                           && road.model->cardController().session() != read;
                }))
            return ADD_FAILURE() << "the card was not selected and read again", false;
        return road.waitForScan(mountPoint);
    };
    const auto copies = [&] {
        QHash<QString, QString> byName;
        for (const LedgerEntry &entry : road.model->ledger().entries())
            byName.insert(QFileInfo(entry.sourceRelativePath).fileName(), entry.destinationPath);
        return byName;
    };
    for (int i = 1; i <= 4; ++i)
        ASSERT_TRUE(shoot(QStringLiteral("IMG_000%1.JPG").arg(i), char('a' + i), 1700000000 + 60 * i));
    ASSERT_TRUE(insertAgain());
    ASSERT_TRUE(road.clickOffload(HangLimit::msecs))
        << road.model->offloadController().offloadBlocker().value_or(QString()).toStdString();
    CompletionRow *firstRun = road.waitForCompletion(HangLimit::copyMsecs);
    ASSERT_TRUE(firstRun);
    QTest::mouseClick(firstRun->doneButton(), Qt::LeftButton);
    const QHash<QString, QString> first = copies();
    ASSERT_EQ(first.size(), 4);

    const QString freed3 = first.value(QStringLiteral("IMG_0003.JPG"));
    const QString freed4 = first.value(QStringLiteral("IMG_0004.JPG"));
    ASSERT_TRUE(QFile::remove(freed3) && QFile::remove(freed4));
    ASSERT_TRUE(shoot(QStringLiteral("IMG_0300.JPG"), 'z', 1700000600));
    ASSERT_TRUE(insertAgain());
    ASSERT_EQ(road.model->cardController().cardInventory()->newClips.size(), 1);
    ASSERT_TRUE(road.clickOffload(HangLimit::msecs))
        << road.model->offloadController().offloadBlocker().value_or(QString()).toStdString();
    CompletionRow *completion = road.waitForCompletion(HangLimit::copyMsecs);
    ASSERT_TRUE(completion);
    EXPECT_EQ(road.model->cardController().session()->summary()->copied, 1);
    const QString added = copies().value(QStringLiteral("IMG_0300.JPG"));
    EXPECT_FALSE(added.isEmpty());
    EXPECT_NE(added, freed3);
    EXPECT_NE(added, freed4);
    EXPECT_FALSE(QFile::exists(freed3));
    EXPECT_FALSE(QFile::exists(freed4));

    // As the finished run's row and the card's badge show it, and in once more.
    auto *status = completion->findChild<FormatStatusLine *>();
    auto *format = completion->findChild<FormatCardButton *>();
    auto *cards = road.window->findChild<CardStageView *>(QStringLiteral("cardStage"));
    ASSERT_TRUE(status && format && cards);
    const QString missing = QStringLiteral("2 copies missing at the destination");
    EXPECT_TRUE(waitUntil([&] { return status->status().text == missing; }))
        << status->status().text.toStdString();
    EXPECT_FALSE(format->button()->isEnabled());
    ASSERT_TRUE(insertAgain());
    EXPECT_TRUE(waitUntil([&] { return cards->rows()->formatStatus().text == missing; }))
        << cards->rows()->formatStatus().text.toStdString();
    EXPECT_FALSE(road.model->cardActions().canFormatSelectedCard());

    auto *media = road.window->findChild<ClipsStageView *>(QStringLiteral("mediaStage"));
    ASSERT_TRUE(media);
    road.stages->mediaStage().setScope(ListScope::offloaded);
    const ClipsListModel &rows = *media->list()->listModel();
    for (const char *name : {"IMG_0003.JPG", "IMG_0004.JPG", "IMG_0001.JPG", "IMG_0300.JPG"}) {
        const QString id = QStringLiteral("DCIM/100CANON/") + QString::fromUtf8(name);
        const bool gone = QByteArray(name) == "IMG_0003.JPG" || QByteArray(name) == "IMG_0004.JPG";
        ASSERT_TRUE(waitUntil([&] { return rows.rowOf(id) >= 0; })) << name;
        const QModelIndex row = rows.index(rows.rowOf(id));
        EXPECT_EQ(row.data(ClipsListModel::MissingRole).toBool(), gone) << name;
        EXPECT_EQ(row.data(ClipsListModel::DetailRole).toString() == QStringLiteral("Copy missing at the destination"),
                  gone)
            << name << ": " << row.data(ClipsListModel::DetailRole).toString().toStdString();
    }
    road.screenshot(QStringLiteral("same-size-1-missing"));
}
