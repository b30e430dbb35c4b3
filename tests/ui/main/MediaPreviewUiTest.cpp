#include "decoding/MediaFixtures.h"
#include "support/TestTree.h"
#include "ui/main/MediaLayoutPicker.h"
#include "ui/main/MediaPreviewController.h"
#include "ui/main/MediaPreviewWindow.h"
#include "ui/main/NoPreviewPopover.h"
#include "stores/DefaultsStore.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QMediaPlayer>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace {

QImage pattern(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(40, 120, 200));
    return image;
}

class Preview : public ::testing::Test
{
protected:
    void SetUp() override
    {
        pattern(1200, 800).save(tree.path(QStringLiteral("a.jpg")), "JPEG");
        pattern(3000, 1000).save(tree.path(QStringLiteral("b.jpg")), "JPEG");
        tree.write(QStringLiteral("c.braw"), QByteArray(100, 'x'));
        tree.write(QStringLiteral("d.xml"), "<clip name=\"A001\"/>");
        for (const char *name : {"a.jpg", "b.jpg", "c.braw", "d.xml"}) {
            const QString file = QString::fromLatin1(name);
            items.append({QStringLiteral("DCIM/") + file, tree.path(file), file});
        }
        host.resize(400, 300);
        host.show();
        controller.attach(&host);
    }

    MediaPreviewController::OnMove recorder()
    {
        return [this](const QString &id) { moves.append(id); };
    }

    // Waits for the picture of the item shown now.
    QImage loadedPicture()
    {
        MediaPreviewWindow *window = controller.window();
        if (window->shownPane() == u"loading") {
            QSignalSpy loaded(window, &MediaPreviewWindow::pictureLoaded);
            EXPECT_TRUE(loaded.wait(10000));
        }
        return window->shownPicture();
    }

    TestTree tree;
    QWidget host;
    MediaPreviewController controller;
    QList<MediaPreviewItem> items;
    QList<QString> moves;
};

TEST_F(Preview, AnEmptyListOpensNothingAndChangesNothing)
{
    controller.show({}, 0, recorder());
    EXPECT_FALSE(controller.isVisible());
    controller.show(items, 1, recorder());
    controller.show({}, 3, {});
    EXPECT_EQ(controller.items().size(), 4);
    EXPECT_EQ(controller.startIndex(), 1);
}

TEST_F(Preview, TheStartIsLimitedToTheList)
{
    controller.show(items, 7, recorder());
    ASSERT_TRUE(controller.isVisible());
    EXPECT_EQ(controller.window()->currentIndex(), 3);
    EXPECT_EQ(controller.window()->shownPane(), QStringLiteral("text"));
    controller.close();
    controller.show(items, -2, recorder());
    EXPECT_EQ(controller.window()->currentIndex(), 0);
    EXPECT_TRUE(moves.isEmpty()); // showing is not a move
}

TEST_F(Preview, ArrowKeysMoveThroughTheFilesAndReportEachMove)
{
    controller.show(items, 0, recorder());
    MediaPreviewWindow *window = controller.window();
    EXPECT_EQ(loadedPicture().size(), QSize(1200, 800));
    QTest::keyClick(window, Qt::Key_Right);
    EXPECT_EQ(moves, QList<QString>{QStringLiteral("DCIM/b.jpg")});
    // Decoded at the window's size, not the file's.
    EXPECT_EQ(loadedPicture().size(), QSize(2048, 683));
    QTest::keyClick(window, Qt::Key_Down);
    EXPECT_EQ(window->shownPane(), QStringLiteral("message"));
    EXPECT_EQ(window->messageTitle(), QStringLiteral("No preview available for .braw"));
    QTest::keyClick(window, Qt::Key_Right);
    QTest::keyClick(window, Qt::Key_Right); // past the end: no move
    QTest::keyClick(window, Qt::Key_Left);
    EXPECT_EQ(moves, (QList<QString>{QStringLiteral("DCIM/b.jpg"), QStringLiteral("DCIM/c.braw"),
                                     QStringLiteral("DCIM/d.xml"), QStringLiteral("DCIM/c.braw")}));
}

TEST_F(Preview, SpaceClosesTheWindowButKeepsTheFilesUntilClose)
{
    controller.show(items, 3, recorder());
    QTest::keyClick(controller.window(), Qt::Key_Space);
    EXPECT_FALSE(controller.isVisible());
    EXPECT_EQ(controller.items().size(), 4);
    controller.close();
    EXPECT_TRUE(controller.items().isEmpty());
    QTest::keyClick(controller.window(), Qt::Key_Right);
    EXPECT_TRUE(moves.isEmpty());
}

TEST_F(Preview, ShowingWhileOpenUpdatesInPlace)
{
    controller.show(items, 0, recorder());
    const QPoint place = controller.window()->pos();
    controller.show(items.mid(2), 1, recorder());
    EXPECT_TRUE(controller.isVisible());
    EXPECT_EQ(controller.window()->pos(), place);
    EXPECT_EQ(controller.window()->items().size(), 2);
    EXPECT_EQ(controller.window()->currentIndex(), 1);
    QTest::keyClick(controller.window(), Qt::Key_Left);
    EXPECT_EQ(moves, QList<QString>{QStringLiteral("DCIM/c.braw")});
}

TEST_F(Preview, CloseWhileHiddenOnlyForgetsAndAttachingTwiceIsHarmless)
{
    controller.attach(&host);
    controller.close();
    EXPECT_FALSE(controller.isVisible());
    controller.show(items, 0, recorder());
    EXPECT_EQ(controller.window()->parentWidget(), &host);
}

TEST_F(Preview, AClipPlaysInTheWindowAndStopsWhenItCloses)
{
    const QString clip = MediaFixtures::h264(tree, QStringLiteral("C0001.MP4"), QStringLiteral("320x180"), 2);
    controller.show({{QStringLiteral("CLIP/C0001.MP4"), clip, QStringLiteral("C0001.MP4")}}, 0, recorder());
    MediaPreviewWindow *window = controller.window();
    ASSERT_EQ(window->shownPane(), QStringLiteral("video"));
    ASSERT_NE(window->player(), nullptr);
    EXPECT_EQ(window->player()->source(), QUrl::fromLocalFile(clip));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const auto status = window->player()->mediaStatus();
            return status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia ||
                   status == QMediaPlayer::EndOfMedia || status == QMediaPlayer::InvalidMedia;
        },
        10000));
    EXPECT_NE(window->player()->mediaStatus(), QMediaPlayer::InvalidMedia);
    QTest::keyClick(window, Qt::Key_Space);
    EXPECT_FALSE(controller.isVisible());
    EXPECT_EQ(window->player()->playbackState(), QMediaPlayer::StoppedState);
}

TEST(NoPreviewPopover, NamesTheExtensionAndSaysWhy)
{
    NoPreviewPopover braw(QStringLiteral("A001.BRAW"));
    EXPECT_EQ(braw.title(), QStringLiteral("No preview available for .braw"));
    EXPECT_EQ(braw.explanation(), QStringLiteral("Preview can’t open this camera format."));
    EXPECT_EQ(braw.width(), 260);
    NoPreviewPopover bare(QStringLiteral("README"));
    EXPECT_EQ(bare.title(), QStringLiteral("No preview available for ."));
}

TEST(MediaLayoutPicker, ShowsAndWritesTheSetting)
{
    TestTree tree;
    DefaultsStore defaults(tree.path(QStringLiteral("settings.conf")));
    AppSettings settings(&defaults);
    MediaLayoutPicker picker(settings);
    EXPECT_TRUE(picker.button(MediaLayout::list)->isChecked());
    EXPECT_EQ(picker.button(MediaLayout::list)->toolTip(), QStringLiteral("Show as list"));
    EXPECT_EQ(picker.button(MediaLayout::grid)->toolTip(), QStringLiteral("Show as grid"));
    EXPECT_EQ(picker.button(MediaLayout::grid)->toolButtonStyle(), Qt::ToolButtonIconOnly);
    EXPECT_EQ(picker.accessibleName(), QStringLiteral("View as"));
    picker.button(MediaLayout::grid)->click();
    EXPECT_EQ(settings.mediaLayout(), MediaLayout::grid);
    EXPECT_EQ(defaults.object(QStringLiteral("mediaLayout")).toString(), QStringLiteral("grid"));
    settings.setMediaLayout(MediaLayout::list);
    EXPECT_TRUE(picker.button(MediaLayout::list)->isChecked());
}

} // namespace
