// The record of earlier offloads found damaged as the executable starts: the main window it assembles says so above
// its stages before anything is offloaded, with how many copies were kept and where the damaged file is, in plain
// text; with a record read whole it says nothing there.
#include "RunningApp.h"
#include "scanning/LedgerWriter.h"
#include "ui/main/CardStageView.h"
#include "ui/main/ContentView.h"
#include "ui/main/LedgerDamageBanner.h"
#include "ui/main/MainWindow.h"
#include "ui/main/SymbolLabel.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTest>

namespace {

constexpr int waitMsecs = 120000;

LedgerEntry copyOf(const QString &name)
{
    return LedgerEntry{QStringLiteral("VOL-1|DCIM/") + name + QStringLiteral("|2000|0"), QStringLiteral("A001"),
                       QStringLiteral("DCIM/") + name, QStringLiteral("/Footage/") + name, 2000, QString(64, u'a'),
                       QDateTime::fromSecsSinceEpoch(1741944413, Qt::UTC)};
}

} // namespace

TEST(DamagedLedgerWindow, TheMainWindowSaysHowManyCopiesWereKeptAndWhereTheDamagedFileIs)
{
    const QList<LedgerEntry> entries{copyOf(QStringLiteral("A.JPG")), copyOf(QStringLiteral("B.JPG")),
                                     copyOf(QStringLiteral("C.JPG")), copyOf(QStringLiteral("D.JPG"))};
    // Cut inside the fourth copy, in a folder whose name reads as markup: it must show as it is written.
    const QByteArray cut = LedgerWriter::encode(entries).left(LedgerWriter::encode(entries.first(3)).size() + 40);
    QString folder;
    RunningApp::Setup setup;
    setup.parts = [&](AppModel::Parts &parts, const QString &temporary) {
        folder = temporary + QStringLiteral("/<b>Orvel</b>");
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile file(folder + QStringLiteral("/ledger.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(cut), cut.size());
        file.close();
        parts.ledger = std::make_shared<Ledger>(file.fileName());
    };
    RunningApp app(setup);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app.window, waitMsecs));
    ASSERT_TRUE(app.model->ledger().damage());
    const QString aside = app.model->ledger().damage()->filePath;
    EXPECT_TRUE(aside.startsWith(folder + QStringLiteral("/ledger.json.corrupt-"))) << aside.toStdString();

    auto *banner = app.content->findChild<LedgerDamageBanner *>();
    ASSERT_TRUE(banner);
    EXPECT_TRUE(banner->isVisible());
    const QLabel *text = banner->line()->label();
    EXPECT_EQ(text->textFormat(), Qt::PlainText);
    EXPECT_EQ(text->text(), QStringLiteral("Orvel’s record of earlier offloads was damaged: it kept the 3 copies "
                                           "recorded before the damage, and files offloaded after those may show as "
                                           "new. The damaged file was kept as ")
                                + aside + u'.');
    EXPECT_FALSE(text->visibleRegion().isEmpty()) << "the text is not on screen";
    const QRect stage = app.content->cardStage()->geometry();
    EXPECT_LE(banner->geometry().bottom(), stage.top()) << "the notice is not above the stages";
    EXPECT_EQ(app.model->ledger().entries(), entries.first(3));
}

TEST(DamagedLedgerWindow, ALedgerReadWholeShowsNoNotice)
{
    RunningApp app;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app.window, waitMsecs));
    auto *banner = app.content->findChild<LedgerDamageBanner *>();
    ASSERT_TRUE(banner);
    EXPECT_FALSE(banner->isVisible());
}
