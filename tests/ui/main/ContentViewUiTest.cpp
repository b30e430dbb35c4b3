/*
 * Checks how the main window's content view and toolbar follow the model, using a fake model whose
 * fields are plain values. A test sets those fields and calls publish(), which emits the change
 * signals, then reads the widgets back. The content view is checked for stage geometry, for the
 * arrows' lit and flowing states and for swapping its placeholder widgets. The toolbar test runs
 * the other way as well: triggering an action changes the model's flag, and that change comes back
 * to the button and the popup.
 */
#include "ui/main/CardStageView.h"
#include "ui/main/ContentView.h"
#include "ui/main/MainToolbar.h"
#include "ui/main/MainWindow.h"
#include "ui/theme/FunnelArrow.h"
#include "ui/theme/StagePanel.h"

#include "FakeMainWindowModel.h"

#include <QLabel>
#include <QCoreApplication>
#include <QFrame>
#include <QLayout>
#include <QPointer>

#include <gtest/gtest.h>

TEST(ContentView, StagesKeepTheirWidthsAtEveryWindowSize)
{
    // Declared before the window so that it is destroyed after it: the view inside the window is
    // built on this model.
    FakeMainWindowModel model;
    MainWindow window;
    auto *content = new ContentView(model);
    window.setContent(content);
    window.show();
    for (const QSize size : {MainWindow::minimumWindowSize, MainWindow::defaultWindowSize, QSize(1600, 1000)}) {
        window.resize(size);
        // A resize only takes full effect once events and the layout have run, so both are forced
        // before the geometry is read.
        QCoreApplication::processEvents();
        content->layout()->activate();
        EXPECT_EQ(content->cardStage()->width(), 230) << size.width();
        EXPECT_EQ(content->destinationStage()->width(), 270) << size.width();
        EXPECT_EQ(content->cardStage()->geometry().left(), 20);
        EXPECT_EQ(content->cardStage()->geometry().top(), ContentView::verticalPadding);
        // The media stage takes what is left: at a content width of 1600 that is 1600 - 40 - 230 -
        // 270 = 1060, less the two arrow columns.
        const int media = content->width() - 2 * 20 - 230 - 270 - 2 * FunnelArrow::columnWidth;
        EXPECT_EQ(content->mediaStage()->width(), media) << size.width();
    }
    EXPECT_EQ(content->mediaStage()->objectName(), QStringLiteral("mediaStage"));
    EXPECT_EQ(content->destinationStage()->objectName(), QStringLiteral("destinationStage"));
    EXPECT_EQ(content->offloadBar()->objectName(), QStringLiteral("offloadBar"));
}

TEST(ContentView, ArrowsLightWithTheSessionAndTheDestinationAndFlowWhileBusy)
{
    // The second arrow needs both a session and a destination: the first row has a destination but
    // no card, and both arrows stay dark. Flowing is one value because the two arrows are expected
    // to flow together.
    struct Case
    {
        const char *what;
        bool session, destination, busy;
        bool firstLit, secondLit, flowing;
    };
    const Case cases[] = {
        {"no card", false, true, false, false, false, false},
        {"a card, no destination", true, false, false, true, false, false},
        {"a card and a destination", true, true, false, true, true, false},
        {"an offload runs", true, true, true, true, true, true},
    };
    FakeMainWindowModel model;
    ContentView content(model);
    for (const Case &c : cases) {
        // Default facts are enough, as only the presence of a session matters here. One view
        // serves every row, so each also tests the change from the row before.
        model.facts = c.session ? std::optional(MainWindowModel::SessionFacts{}) : std::nullopt;
        model.destination = c.destination;
        model.busy = c.busy;
        model.publish();
        EXPECT_EQ(content.cardArrow()->isLit(), c.firstLit) << c.what;
        EXPECT_EQ(content.destinationArrow()->isLit(), c.secondLit) << c.what;
        EXPECT_EQ(content.cardArrow()->isFlowing(), c.flowing) << c.what;
        EXPECT_EQ(content.destinationArrow()->isFlowing(), c.flowing) << c.what;
    }
}

TEST(ContentView, SettersReplaceThePlaceholders)
{
    FakeMainWindowModel model;
    ContentView content(model);
    content.resize(1080, 620);
    // A QPointer turns null when its widget is destroyed. No events are processed before the
    // check, so the setters must delete the placeholders at once.
    QPointer<QWidget> oldMedia = content.mediaStage();
    QPointer<QWidget> oldBar = content.offloadBar();
    auto *media = new QLabel(QStringLiteral("media"));
    auto *destination = new QLabel(QStringLiteral("destination"));
    destination->setObjectName(QStringLiteral("destinationView"));
    auto *bar = new QLabel(QStringLiteral("bar"));
    content.setMediaStage(media);
    content.setDestinationStage(destination);
    content.setOffloadBar(bar);
    EXPECT_TRUE(oldMedia.isNull());
    EXPECT_TRUE(oldBar.isNull());
    EXPECT_EQ(content.mediaStage(), media);
    EXPECT_EQ(media->parentWidget(), &content);
    EXPECT_EQ(media->objectName(), QStringLiteral("mediaStage"));
    EXPECT_EQ(destination->objectName(), QStringLiteral("destinationView")); // its own name kept
    EXPECT_EQ(content.offloadBar(), bar);
    content.show();
    content.layout()->activate();
    EXPECT_EQ(destination->width(), 270);
    EXPECT_GT(bar->geometry().top(), content.cardStage()->geometry().bottom());
    // Of 1080 pixels, 540 remain after the margins and fixed stages, so this holds while each
    // arrow column is narrower than 120.
    EXPECT_GT(media->width(), 300);
}

TEST(MainToolbar, RecentOffloadsFollowTheModelsFlag)
{
    FakeMainWindowModel model;
    MainWindow window;
    // The window is constructed without a model, so its toolbar can only come to follow one
    // through the content set here.
    window.setContent(new ContentView(model));
    window.show();
    MainToolbar *toolbar = window.toolbar();
    ASSERT_NE(toolbar, nullptr);
    EXPECT_FALSE(toolbar->recentAction()->isChecked());
    EXPECT_FALSE(toolbar->settingsAction()->isEnabled()); // nothing to open yet

    auto *recent = new QLabel(QStringLiteral("recent"));
    toolbar->setRecentOffloadsView(recent);
    // The fake publishes from within setShowingRecent(), so the flag, the button and the popup can
    // be checked without waiting.
    toolbar->recentAction()->trigger();
    EXPECT_TRUE(model.recent);
    EXPECT_TRUE(toolbar->recentAction()->isChecked());
    ASSERT_TRUE(toolbar->recentPopup());
    EXPECT_TRUE(toolbar->recentPopup()->isVisible());

    // Dismissing the popup clears the flag; the button opens it again.
    toolbar->recentPopup()->close();
    EXPECT_FALSE(model.recent);
    EXPECT_FALSE(toolbar->recentAction()->isChecked());
    toolbar->recentAction()->trigger();
    EXPECT_TRUE(toolbar->recentPopup()->isVisible());
    // With the popup open, the same action closes it and clears the flag.
    toolbar->recentAction()->trigger();
    EXPECT_FALSE(model.recent);
    EXPECT_FALSE(toolbar->recentPopup()->isVisible());

    int opened = 0;
    toolbar->setOpenSettings([&opened] { ++opened; });
    EXPECT_TRUE(toolbar->settingsAction()->isEnabled());
    toolbar->settingsAction()->trigger();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(toolbar->settingsAction()->toolTip(), QStringLiteral("Settings (Ctrl+,)"));
}
