/*
 * Takes one window through successive states by changing a fake model, and compares the stage's
 * state and the rendered image before and after. The model's fields are set first and announced
 * with publish(), then the theme is run for two seconds before the next snapshot.
 */
#include "ui/main/CardStageView.h"
#include "ui/main/ContentView.h"
#include "ui/main/FormatAlert.h"
#include "ui/main/MainWindow.h"
#include "ui/theme/StagePanel.h"
#include "ui/theme/ThemeTestSupport.h"

#include "FakeMainWindowModel.h"

#include <QDir>
#include <QMessageBox>
#include <QPainter>

#include <gtest/gtest.h>

// The main window in its first three moments: no card, a card selected and ready to format, and the format question
// over it. With ORVEL_SCREENSHOT_DIR set, each is also written there (the project's screenshots are made that way).
namespace {

void save(const QImage &image, const char *name)
{
    const QString folder = qEnvironmentVariable("ORVEL_SCREENSHOT_DIR");
    // An unset variable and an empty one both end here, so an ordinary run writes nothing while
    // the test's other checks still count.
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    // A failed assertion returns from this helper only: the test is marked failed but carries on
    // with its next step.
    ASSERT_TRUE(image.save(folder + u'/' + QString::fromLatin1(name)));
}

} // namespace

TEST(MainWindowScreens, NoCardThenASelectedCardThenTheFormatQuestion)
{
    FakeMainWindowModel model;
    MainWindow window;
    auto *content = new ContentView(model);
    window.setContent(content);
    FrozenTheme theme;
    theme.show(window, MainWindow::defaultWindowSize);
    theme.run(2.0);

    QImage empty = snapshot(window);
    ASSERT_FALSE(empty.isNull());
    EXPECT_TRUE(content->cardStage()->showsPrompt());
    save(empty, "main-window.png");

    const CardVolume card{QStringLiteral("/media/root/A001"), QStringLiteral("A001"), QStringLiteral("4A1F-0C22")};
    const CardVolume other{QStringLiteral("/media/root/B_CAM"), QStringLiteral("B_CAM"), QStringLiteral("77E2-19AB")};
    model.mounted = {card, other};
    model.selectMounted(card, {0, std::nullopt, 2});
    model.capacities[card.url] = 128'000'000'000;
    model.capacities[other.url] = 64'000'000'000;
    FormatReadiness readiness;
    readiness.fileCount = 248;
    readiness.totalBytes = 61'400'000'000;
    readiness.verifiedBytes = 61'400'000'000;
    readiness.copiesFolder = QDir::homePath() + QStringLiteral("/Footage/2026-12-14 Coastline");
    readiness.ignoredItems = 2;
    model.readiness = readiness;
    model.canFormat = true;
    model.historyCount = 248;
    model.destination = true;
    model.publish();
    theme.run(2.0);

    const QImage selected = snapshot(window);
    EXPECT_FALSE(content->cardStage()->showsPrompt());
    EXPECT_EQ(content->cardStage()->panel()->state(), StageState::done);
    EXPECT_NE(selected, empty);
    save(selected, "main-window-card.png");

    // The question sits over the window as a sheet would.
    const FormatAlert::Question question =
        FormatAlert::make(card.name, readiness, QStringLiteral("3 seconds"), &window);
    // open() returns at once, where exec() would wait for an answer and hold the test here.
    question.box->open();
    QCoreApplication::processEvents();
    const QImage box = snapshot(*question.box);
    QImage asked = selected.copy();
    {
        // The box is a window of its own, so its snapshot is drawn over the main window's. An
        // image 1080 wide and a box 400 wide give x = (1080 - 400) / 2 = 340. The block ends the
        // painter before the image is saved.
        QPainter painter(&asked);
        painter.fillRect(asked.rect(), QColor(0, 0, 0, 60));
        painter.drawImage(QPoint((asked.width() - box.width()) / 2, 60), box);
    }
    save(asked, "main-window-format-alert.png");
    question.box->close();
}
