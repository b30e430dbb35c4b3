#include "decoding/MediaFixtures.h"
#include "support/TestTree.h"
#include "ui/main/MediaLayoutPicker.h"
#include "ui/main/MediaPlaybackBar.h"
#include "ui/main/MediaPreviewController.h"
#include "ui/main/MediaPreviewWindow.h"
#include "ui/main/NoPreviewPopover.h"
#include "stores/DefaultsStore.h"
#include "support/HangLimit.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include <QImage>
#include <QMediaPlayer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QLabel>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QElapsedTimer>
#include <QSlider>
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
            EXPECT_TRUE(loaded.wait(HangLimit::msecs));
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
    // The file is checked off the main thread before the player gets it.
    EXPECT_TRUE(waitUntil([&] { return window->player()->source().isValid(); }));
    EXPECT_EQ(window->player()->source(), QUrl::fromLocalFile(clip));
    EXPECT_TRUE(waitUntil(
        [&] {
            const auto status = window->player()->mediaStatus();
            return status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia ||
                   status == QMediaPlayer::EndOfMedia || status == QMediaPlayer::InvalidMedia;
        }));
    EXPECT_NE(window->player()->mediaStatus(), QMediaPlayer::InvalidMedia);
    QTest::keyClick(window, Qt::Key_Space);
    EXPECT_FALSE(controller.isVisible());
    EXPECT_EQ(window->player()->playbackState(), QMediaPlayer::StoppedState);
}

// A clip plays like a player: K pauses and plays, J and L and the slider move through it, the time shows elapsed and
// total, and a clip that played to its end plays again from the start. None of these keys moves to another file or
// closes the window; Space still does. The machine has no sound output, and the clip has sound.
TEST_F(Preview, AClipCanBePausedMovedThroughAndPlayedAgainFromTheKeyboard)
{
    const QStringList sound{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                            QStringLiteral("sine=frequency=440:duration=12"), QStringLiteral("-c:a"), QStringLiteral("aac")};
    const QString clip = MediaFixtures::h264(tree, QStringLiteral("C0009.MP4"), QStringLiteral("320x180"), 12, sound);
    QList<MediaPreviewItem> both = items.mid(0, 1);
    both.append({QStringLiteral("CLIP/C0009.MP4"), clip, QStringLiteral("C0009.MP4")});
    controller.show(both, 1, recorder());
    MediaPreviewWindow *window = controller.window();
    ASSERT_EQ(window->shownPane(), QStringLiteral("video"));
    QMediaPlayer *player = window->player();
    ASSERT_NE(player, nullptr);
    const auto playing = [&] { return player->playbackState() == QMediaPlayer::PlayingState; };
    const auto near = [&](qint64 target) { return std::abs(player->position() - target) < 700; };
    // The time beside the slider is the player's, in the running-time format.
    const auto timeShown = [&] { return PreviewPlayback::timeText(player->position(), player->duration()); };

    ASSERT_TRUE(waitUntil([&] { return playing() && player->position() > 200; })) << "the clip plays";
    EXPECT_TRUE(window->playbackBar()->isVisible());
    EXPECT_EQ(player->duration() / 1000, 12);
    EXPECT_EQ(window->playbackBar()->slider()->maximum(), player->duration());
    EXPECT_EQ(window->playbackBar()->play()->toolTip(), QStringLiteral("Pause (K)"));
    EXPECT_TRUE(window->playbackBar()->slider()->toolTip().contains(QStringLiteral("J")));

    QTest::keyClick(window, Qt::Key_K);
    ASSERT_TRUE(waitUntil([&] { return player->playbackState() == QMediaPlayer::PausedState; }));
    EXPECT_EQ(window->playbackBar()->play()->toolTip(), QStringLiteral("Play (K)"));
    const qint64 paused = player->position();

    QTest::keyClick(window, Qt::Key_L);
    ASSERT_TRUE(waitUntil([&] { return near(paused + 5000); })) << player->position();
    EXPECT_FALSE(playing()) << "moving does not play";
    EXPECT_EQ(window->playbackBar()->time()->text(), timeShown());
    EXPECT_EQ(window->playbackBar()->time()->text().section(u'/', 0, 0).trimmed(),
              QStringLiteral("0:0%1").arg((paused + 5000) / 1000));
    EXPECT_TRUE(near(window->playbackBar()->slider()->value()));

    QTest::keyClick(window, Qt::Key_J);
    ASSERT_TRUE(waitUntil([&] { return near(paused); })) << player->position();
    EXPECT_EQ(window->playbackBar()->time()->text(), timeShown());

    // Dragging the slider moves the clip.
    QSlider *slider = window->playbackBar()->slider();
    slider->setSliderDown(true);
    slider->setSliderPosition(10500);
    slider->setSliderDown(false);
    ASSERT_TRUE(waitUntil([&] { return near(10500); })) << player->position();
    EXPECT_EQ(window->playbackBar()->time()->text(), QStringLiteral("0:10 / 0:12"));

    // Played on to its end, the clip stops there; play starts it again from the beginning.
    QTest::keyClick(window, Qt::Key_K);
    ASSERT_TRUE(waitUntil([&] { return player->mediaStatus() == QMediaPlayer::EndOfMedia; }));
    ASSERT_TRUE(waitUntil([&] { return !playing(); }));
    EXPECT_TRUE(window->playback().hasEnded());
    EXPECT_EQ(window->playbackBar()->play()->toolTip(), QStringLiteral("Play (K)"));
    QTest::keyClick(window, Qt::Key_K);
    EXPECT_TRUE(waitUntil([&] { return playing() && player->position() > 0 && player->position() < 5000; }))
        << "the clip does not play again: " << player->position();

    // A click on the play button pauses, as K does.
    QTest::mouseClick(window->playbackBar()->play(), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return player->playbackState() == QMediaPlayer::PausedState; }));

    // Moved to the end while paused, the clip plays again from the start too.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(window, Qt::Key_L);
    EXPECT_EQ(window->playbackBar()->time()->text(), QStringLiteral("0:12 / 0:12"));
    QTest::keyClick(window, Qt::Key_K);
    EXPECT_TRUE(waitUntil([&] { return playing() && player->position() > 0 && player->position() < 5000; }))
        << "the clip does not play again after moving to its end: " << player->position();
    EXPECT_EQ(window->playbackBar()->play()->toolTip(), QStringLiteral("Pause (K)"));

    // The clip's keys moved nothing and closed nothing.
    EXPECT_TRUE(moves.isEmpty());
    EXPECT_EQ(window->currentIndex(), 1);
    EXPECT_TRUE(controller.isVisible());

    // A picture has no bar, and the clip's keys do nothing to it.
    QTest::keyClick(window, Qt::Key_Left);
    EXPECT_EQ(window->currentIndex(), 0);
    EXPECT_FALSE(window->playbackBar()->isVisible());
    QTest::keyClick(window, Qt::Key_K);
    QTest::keyClick(window, Qt::Key_L);
    EXPECT_EQ(window->currentIndex(), 0);
    EXPECT_TRUE(controller.isVisible());
    QTest::keyClick(window, Qt::Key_Space);
    EXPECT_FALSE(controller.isVisible());
}

// Whether a grab shows a picture rather than a blank or black pane: the test pattern has many colours.
bool showsAPicture(const QImage &image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            colours.insert(image.pixel(x, y));
    return colours.size() > 20;
}

// Headless machines, remote desktops and virtual machines have no sound output and often no graphics card: a clip
// with sound still plays there, and every clip's pictures show.
TEST_F(Preview, ClipsPlayAndShowWithoutASoundOutputOrAGraphicsCard)
{
    const QStringList sound{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                            QStringLiteral("sine=frequency=440:duration=2"), QStringLiteral("-c:a"), QStringLiteral("aac")};
    struct Case
    {
        const char *name;
        QStringList extra;
    };
    const Case cases[] = {{"C0002.MP4", {}}, {"C0003.MP4", sound}};
    for (const Case &c : cases) {
        const QString name = QString::fromLatin1(c.name);
        SCOPED_TRACE(c.extra.isEmpty() ? "a clip without sound" : "a clip with sound");
        const QString clip = MediaFixtures::h264(tree, name, QStringLiteral("320x180"), 2, c.extra);
        controller.show({{QStringLiteral("CLIP/") + name, clip, name}}, 0, recorder());
        MediaPreviewWindow *window = controller.window();
        ASSERT_EQ(window->shownPane(), QStringLiteral("video"));
        EXPECT_TRUE(waitUntil([&] { return window->player() && window->player()->position() > 500; }))
            << "the clip does not play";
        EXPECT_TRUE(waitUntil([&] { return showsAPicture(window->grab().toImage()); }))
            << "no picture shows";
        EXPECT_EQ(window->shownPane(), QStringLiteral("video"));
        controller.close();
    }
}

// A clip with a sound track, on a computer without a sound output (the machine these tests run on has none): its
// pictures play in their own time, through the middle of the clip to its end, never ahead of the clock (a player that
// paces them by a sound it cannot put out skips them to the end, or plays them slowly), and one quiet line under
// them says why nothing is heard; a clip without sound has no such line.
TEST_F(Preview, AClipWithSoundPlaysItsPicturesInTheirOwnTimeAndSaysOnceWhyItIsSilent)
{
    const QStringList sound{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                            QStringLiteral("sine=frequency=440:duration=3"), QStringLiteral("-c:a"), QStringLiteral("aac")};
    const QString clip = MediaFixtures::h264(tree, QStringLiteral("C0004.MP4"), QStringLiteral("320x180"), 3, sound);
    const QString quiet = MediaFixtures::h264(tree, QStringLiteral("C0005.MP4"), QStringLiteral("320x180"), 2);
    if (!QMediaDevices::audioOutputs().isEmpty())
        GTEST_SKIP() << "this computer has a sound output";
    controller.show({{QStringLiteral("CLIP/C0004.MP4"), clip, QStringLiteral("C0004.MP4")},
                     {QStringLiteral("CLIP/C0005.MP4"), quiet, QStringLiteral("C0005.MP4")}},
                    0, recorder());
    MediaPreviewWindow *window = controller.window();
    ASSERT_EQ(window->shownPane(), QStringLiteral("video"));
    ASSERT_TRUE(waitUntil([&] { return window->player() != nullptr; }));
    QMediaPlayer *player = window->player();
    // Every position the player reports, with the time since the first.
    QElapsedTimer clock;
    QList<std::pair<qint64, qint64>> positions;
    // Ends the recording with the test: the window outlives it, and its player reports a position as it stops.
    QObject recording;
    QObject::connect(player, &QMediaPlayer::positionChanged, &recording, [&](qint64 position) {
        if (!clock.isValid())
            clock.start();
        positions.append({position, clock.elapsed()});
    });
    ASSERT_TRUE(waitUntil([&] { return window->playback().hasEnded(); })) << "the clip never ended";
    const qint64 length = window->playback().duration();
    ASSERT_GT(length, 2500);
    EXPECT_EQ(window->playbackBar()->time()->text(), QStringLiteral("0:03 / 0:03"));
    EXPECT_TRUE(std::any_of(positions.cbegin(), positions.cend(),
                            [&](const auto &p) { return p.first > length / 4 && p.first < length * 3 / 4; }))
        << "the pictures skipped the middle of the clip";
    for (const auto &[position, elapsed] : std::as_const(positions))
        EXPECT_LE(position - positions.first().first, elapsed + 250) << "the pictures ran ahead of the clock";
    EXPECT_TRUE(window->soundNote()->isVisible());
    EXPECT_EQ(window->soundNote()->text(), QStringLiteral("This computer has no sound output, so the sound can’t be heard."));
    const QList<QLabel *> labels = window->findChildren<QLabel *>();
    EXPECT_EQ(std::count_if(labels.cbegin(), labels.cend(),
                            [](const QLabel *label) {
                                return label->isVisible() && label->text().contains(QStringLiteral("sound output"));
                            }),
              1)
        << "said more than once";

    QTest::keyClick(window, Qt::Key_Right);
    ASSERT_EQ(window->shownPane(), QStringLiteral("video"));
    ASSERT_TRUE(waitUntil([&] { return window->player()->position() > 300; })) << "the clip does not play";
    EXPECT_FALSE(window->soundNote()->isVisible()) << "a clip without sound is not silent for want of an output";
}

// Hostile and broken card files: the preview reads the card's file and nothing else (no other file, no network), and
// a file it cannot play is named in a sentence, never a black window.
TEST_F(Preview, HostileAndBrokenFilesOpenNothingElseAndSaySoInWords)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress(QStringLiteral("127.0.0.1"))));
    const QString address = QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort());
    // A clip elsewhere on the computer, watched for any open.
    TestTree elsewhere;
    const QString outside = MediaFixtures::h264(elsewhere, QStringLiteral("Private/clip.mp4"), QStringLiteral("320x180"), 2);
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, QFile::encodeName(outside).constData(), IN_OPEN | IN_ACCESS), 0);

    // The index of a clip as the camera wrote it comes last, and is lost when the file is cut short; with the index
    // first, the damage lands in it.
    const QByteArray bytes =
        MediaFixtures::contents(MediaFixtures::h264(tree, QStringLiteral("source.mp4"), QStringLiteral("320x180"), 2));
    QByteArray damaged = MediaFixtures::contents(MediaFixtures::h264(
        tree, QStringLiteral("indexed.mp4"), QStringLiteral("320x180"), 2,
        {QStringLiteral("-movflags"), QStringLiteral("+faststart")}));
    QRandomGenerator random(37);
    for (int i = 0; i < 200; ++i)
        damaged[int(32 + random.bounded(2000))] = char(random.bounded(256));
    tree.makeFolder(QStringLiteral("CLIP"));
    const QString fifo = tree.path(QStringLiteral("CLIP/C0005.MP4"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const auto hls = [](const QString &segment) -> QByteArray {
        return "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:2,\n" + segment.toUtf8() + "\n#EXT-X-ENDLIST\n";
    };
    struct Case
    {
        const char *what;
        QString path;
    };
    const Case cases[] = {
        {"an HLS playlist naming a file elsewhere", tree.write(QStringLiteral("CLIP/C0001.MP4"), hls(outside))},
        {"an HLS playlist naming a web address",
         tree.write(QStringLiteral("CLIP/C0002.MP4"), hls(address + QStringLiteral("segment.ts")))},
        {"a concatenation list naming a file elsewhere",
         tree.write(QStringLiteral("CLIP/C0003.MP4"), "ffconcat version 1.0\nfile '" + outside.toUtf8() + "'\n")},
        {"a DASH manifest naming a web address",
         tree.write(QStringLiteral("CLIP/C0004.MP4"),
                    "<?xml version=\"1.0\"?>\n<MPD xmlns=\"urn:mpeg:dash:schema:mpd:2011\" type=\"static\" "
                    "mediaPresentationDuration=\"PT2S\" profiles=\"urn:mpeg:dash:profile:isoff-on-demand:2011\">"
                    "<Period><AdaptationSet mimeType=\"video/mp4\"><Representation id=\"1\" bandwidth=\"1000\">"
                    "<BaseURL>" + address.toUtf8() + "clip.mp4</BaseURL></Representation></AdaptationSet></Period></MPD>\n")},
        {"a session description naming a stream on this computer",
         tree.write(QStringLiteral("CLIP/C0008.MP4"), "v=0\no=- 0 0 IN IP4 127.0.0.1\ns=x\nc=IN IP4 127.0.0.1\nt=0 0\n"
                                                      "m=video " + QByteArray::number(server.serverPort()) +
                                                      " RTP/AVP 96\na=rtpmap:96 H264/90000\n")},
        {"a FIFO", fifo},
        {"a truncated clip", tree.write(QStringLiteral("CLIP/C0006.MP4"), bytes.left(bytes.size() / 3))},
        {"a clip with its header damaged", tree.write(QStringLiteral("CLIP/C0007.MP4"), damaged)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = QFileInfo(c.path).fileName();
        controller.show({{QStringLiteral("CLIP/") + name, c.path, name}}, 0, recorder());
        MediaPreviewWindow *window = controller.window();
        // Until the window says it cannot play the file, the player takes it, or something reaches the server.
        EXPECT_TRUE(waitUntil(
            [&] {
                if (window->shownPane() == u"message" || server.hasPendingConnections())
                    return true;
                const auto status = window->player() ? window->player()->mediaStatus() : QMediaPlayer::NoMedia;
                return status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia ||
                       status == QMediaPlayer::EndOfMedia || status == QMediaPlayer::InvalidMedia;
            }));
        EXPECT_FALSE(server.hasPendingConnections());
        EXPECT_EQ(window->shownPane(), QStringLiteral("message"));
        EXPECT_EQ(window->messageTitle(), QStringLiteral("This video can’t be played."));
        controller.close();
    }
    EXPECT_FALSE(server.hasPendingConnections());
    char events[4096];
    EXPECT_LT(::read(watch, events, sizeof events), 0) << "the file elsewhere was opened";
    ::close(watch);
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
