#include "app/media/PreviewPlayback.h"

#include <gtest/gtest.h>

namespace {

using Action = PreviewPlayback::Action;

PreviewPlayback at(qint64 position, qint64 duration, bool playing = false, bool ended = false)
{
    PreviewPlayback playback;
    playback.setDuration(duration);
    playback.setPosition(position);
    playback.setPlaying(playing);
    playback.setEnded(ended);
    return playback;
}

} // namespace

// The arrows move between files and Space closes the window, as before the window could play; the clip's keys are
// letters no other key of the window takes, and with Ctrl or Alt held a key belongs to the application.
TEST(PreviewPlayback, WhatEachKeyDoes)
{
    struct Case
    {
        int key;
        Qt::KeyboardModifiers modifiers;
        Action expected;
    };
    const Case cases[] = {
        {Qt::Key_Left, Qt::NoModifier, Action::previous},
        {Qt::Key_Up, Qt::NoModifier, Action::previous},
        {Qt::Key_Right, Qt::NoModifier, Action::next},
        {Qt::Key_Down, Qt::NoModifier, Action::next},
        {Qt::Key_Space, Qt::NoModifier, Action::close},
        {Qt::Key_Escape, Qt::NoModifier, Action::close},
        {Qt::Key_K, Qt::NoModifier, Action::togglePlay},
        {Qt::Key_K, Qt::ShiftModifier, Action::togglePlay},
        {Qt::Key_J, Qt::NoModifier, Action::back},
        {Qt::Key_L, Qt::NoModifier, Action::forward},
        {Qt::Key_K, Qt::ControlModifier, Action::none},
        {Qt::Key_L, Qt::AltModifier, Action::none},
        {Qt::Key_Right, Qt::ControlModifier, Action::none},
        {Qt::Key_P, Qt::NoModifier, Action::none},
        {Qt::Key_Return, Qt::NoModifier, Action::none},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(PreviewPlayback::action(c.key, c.modifiers), c.expected)
            << "key " << c.key << " with modifiers " << int(c.modifiers);
    }
    EXPECT_TRUE(PreviewPlayback::isPlaybackAction(Action::togglePlay));
    EXPECT_TRUE(PreviewPlayback::isPlaybackAction(Action::forward));
    EXPECT_FALSE(PreviewPlayback::isPlaybackAction(Action::close));
    EXPECT_FALSE(PreviewPlayback::isPlaybackAction(Action::next));
}

TEST(PreviewPlayback, TheTimeIsElapsedAndTotalInTheRunningTimeFormat)
{
    struct Case
    {
        qint64 position;
        qint64 duration;
        const char *expected;
    };
    const Case cases[] = {
        {0, 0, "0:00 / 0:00"},
        {3999, 12000, "0:03 / 0:12"},
        {12040, 12000, "0:12 / 0:12"}, // a frame past the length the player gave
        {-40, 2000, "0:00 / 0:02"},
        {61999, 3725000, "1:01 / 1:02:05"},
        {5000, 0, "0:05 / 0:00"}, // before the length is known
    };
    for (const Case &c : cases)
        EXPECT_EQ(PreviewPlayback::timeText(c.position, c.duration), QString::fromUtf8(c.expected))
            << c.position << " of " << c.duration;
    EXPECT_EQ(at(3000, 12000).timeText(), QStringLiteral("0:03 / 0:12"));
    // A clip that played to its end shows all of its length, also when the player's last report was a frame short.
    EXPECT_EQ(at(1960, 2000, false, true).timeText(), QStringLiteral("0:02 / 0:02"));
    EXPECT_EQ(at(1960, 2000, false, true).position(), 2000);
    EXPECT_EQ(at(1960, 2000).timeText(), QStringLiteral("0:01 / 0:02"));
}

TEST(PreviewPlayback, ThePlayButtonSaysWhatItDoesAndItsKey)
{
    EXPECT_EQ(at(0, 1000, true).playSymbol(), QStringLiteral("pause.fill"));
    EXPECT_EQ(at(0, 1000, true).playToolTip(), QStringLiteral("Pause (K)"));
    EXPECT_EQ(at(0, 1000, false).playSymbol(), QStringLiteral("play.fill"));
    EXPECT_EQ(at(0, 1000, false).playToolTip(), QStringLiteral("Play (K)"));
    EXPECT_EQ(at(1000, 1000, false, true).playToolTip(), QStringLiteral("Play (K)"));
    EXPECT_TRUE(PreviewPlayback::sliderToolTip().contains(QStringLiteral("J")));
    EXPECT_TRUE(PreviewPlayback::sliderToolTip().contains(QStringLiteral("L")));
}

// Play pauses a playing clip, goes on from where a paused one stands, and starts one that played to its end (or was
// moved to it) again from the beginning.
TEST(PreviewPlayback, PlayAtTheEndStartsAgain)
{
    struct Case
    {
        const char *what;
        PreviewPlayback playback;
        bool play;
        bool fromStart;
    };
    const Case cases[] = {
        {"playing: pause", at(4000, 12000, true), false, false},
        {"paused: go on", at(4000, 12000), true, false},
        {"ended: from the start", at(12000, 12000, false, true), true, true},
        {"ended, position reported short of the end", at(11960, 12000, false, true), true, true},
        {"moved to the end while paused", at(12000, 12000), true, true},
        {"nothing known yet: play", at(0, 0), true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const PreviewPlayback::Toggle toggle = c.playback.toggle();
        EXPECT_EQ(toggle.play, c.play);
        EXPECT_EQ(toggle.fromStart, c.fromStart);
    }
    // Playing again clears the end.
    PreviewPlayback playback = at(12000, 12000, false, true);
    playback.setPlaying(true);
    EXPECT_FALSE(playback.hasEnded());
}

TEST(PreviewPlayback, SeekingStaysWithinTheClip)
{
    constexpr qint64 step = PreviewPlayback::seekStepMsecs;
    EXPECT_EQ(step, 5000);
    EXPECT_EQ(at(4000, 12000).seek(step), 9000);
    EXPECT_EQ(at(9000, 12000).seek(step), 12000);
    EXPECT_EQ(at(3000, 12000).seek(-step), 0);
    EXPECT_EQ(at(12000, 12000, false, true).seek(-step), 7000);
    EXPECT_EQ(at(0, 0).seek(step), std::nullopt) << "no length known yet";
}
