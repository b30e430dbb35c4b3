// A sound file previewed in the application the executable assembles, on a computer without a sound output (a
// headless machine, a remote desktop, a virtual machine): the transport tells the truth. Either the time moves while
// the Pause symbol shows, or the sound stands stopped at its start with its length known and the play button off,
// and the window says why.
#include "RunningApp.h"
#include "orvel/MainWindowStages.h"
#include "ui/main/MediaPlaybackBar.h"
#include "ui/main/MediaPreviewWindow.h"
#include "support/HangLimit.h"

#include <gtest/gtest.h>

#include <QAudioDevice>
#include <QFile>
#include <QLabel>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QtEndian>

#include <cmath>

namespace {

// `seconds` of a 440 Hz tone as 16-bit mono PCM in a WAV file, as a field recorder writes one.
bool writeTone(const QString &path, int seconds)
{
    constexpr int rate = 8000;
    QByteArray samples;
    for (int i = 0; i < rate * seconds; ++i) {
        const qint16 value = qint16(8000 * std::sin(2 * M_PI * 440 * i / rate));
        samples.append(reinterpret_cast<const char *>(&value), 2);
    }
    const auto le32 = [](quint32 v) {
        QByteArray b(4, 0);
        qToLittleEndian(v, b.data());
        return b;
    };
    const auto le16 = [](quint16 v) {
        QByteArray b(2, 0);
        qToLittleEndian(v, b.data());
        return b;
    };
    const QByteArray wav = "RIFF" + le32(quint32(36 + samples.size())) + "WAVEfmt " + le32(16) + le16(1) + le16(1)
                           + le32(rate) + le32(rate * 2) + le16(2) + le16(16) + "data" + le32(quint32(samples.size()))
                           + samples;
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(wav) == wav.size();
}

} // namespace

TEST(PreviewSound, TheTransportTellsTheTruthWithoutASoundOutput)
{
    QTemporaryDir card;
    const QString path = card.filePath(QStringLiteral("ZOOM0001.WAV"));
    ASSERT_TRUE(writeTone(path, 2));
    RunningApp app;
    MediaPreviewController &preview = app.stages->preview();
    preview.show({{QStringLiteral("ZOOM0001.WAV"), path, QStringLiteral("ZOOM0001.WAV")}}, 0, {});
    MediaPreviewWindow *window = preview.window();
    ASSERT_TRUE(window && window->isVisible());
    ASSERT_EQ(window->shownPane(), QStringLiteral("message"));
    // The file is checked off the main thread, then loaded; its length comes with the load.
    ASSERT_TRUE(waitUntil([&] { return window->playback().duration() > 0; })) << "no length known";
    EXPECT_EQ(window->shownPane(), QStringLiteral("audio"));

    if (!QMediaDevices::audioOutputs().isEmpty()) {
        // Where there is a sound output, the sound plays and its time moves.
        EXPECT_TRUE(waitUntil([&] { return window->player()->position() > 300; }));
        return;
    }
    EXPECT_EQ(window->playbackBar()->time()->text(), QStringLiteral("0:00 / 0:02"));
    EXPECT_FALSE(window->playback().isPlaying());
    EXPECT_EQ(window->playbackBar()->play()->accessibleName(), QStringLiteral("Play"));
    EXPECT_FALSE(window->playbackBar()->play()->isEnabled()) << "a play button that can do nothing";
    EXPECT_FALSE(window->playbackBar()->slider()->isEnabled());
    EXPECT_EQ(window->playbackBar()->play()->toolTip(), QStringLiteral("This computer has no sound output"));
    // Nothing K, J or L do makes it pretend to play.
    for (const Qt::Key key : {Qt::Key_K, Qt::Key_L, Qt::Key_J, Qt::Key_K})
        QTest::keyClick(window, key);
    EXPECT_NE(window->player()->playbackState(), QMediaPlayer::PlayingState);
    EXPECT_EQ(window->playbackBar()->time()->text(), QStringLiteral("0:00 / 0:02"));
    EXPECT_TRUE(window->isVisible()) << "the clip's keys close nothing";
}
