#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// The controls of a clip or a sound in the preview window, apart from the window: what each key does there, the
// play button's symbol and tooltip, the time beside the position slider, and what play and the seek keys ask of the
// player. The arrows already move between files and Space closes the window, so playing answers to letters that
// nothing else takes: K plays or pauses, J and L go back and forward.
class PreviewPlayback
{
public:
    // What a key pressed in the preview window does.
    enum class Action {
        none,
        previous,   // the file before
        next,       // the file after
        close,      // the window
        togglePlay, // play, or pause while playing
        back,       // a few seconds back in the clip
        forward,    // a few seconds on
    };

    // How far J and L move.
    static constexpr qint64 seekStepMsecs = 5000;

    // `key` is a Qt::Key; keys held with Ctrl or Alt belong to the application's shortcuts.
    static Action action(int key, Qt::KeyboardModifiers modifiers);
    // Whether the action is about the clip itself, so it needs a clip to act on.
    static bool isPlaybackAction(Action action);

    // The player's state, as it reports it.
    void setDuration(qint64 msecs);
    void setPosition(qint64 msecs);
    void setPlaying(bool playing);
    // The clip played to its end (and stopped there).
    void setEnded(bool ended);
    // A sound with nowhere to go: the computer has no sound output, and the file has no pictures to set the pace, so
    // it is not played at all (a player would stand at 0:00 for good). Nothing plays or moves it.
    void setSilent(bool silent);
    void reset();

    qint64 duration() const { return m_duration; }
    // A clip that played to its end stands at its end, wherever the player last reported it (a frame short of it).
    qint64 position() const { return m_ended && m_duration > 0 ? m_duration : m_position; }
    bool isPlaying() const { return m_playing; }
    bool hasEnded() const { return m_ended; }
    bool isSilent() const { return m_silent; }

    // "0:03 / 0:12", in the running-time format of the rest of Orvel.
    QString timeText() const;
    static QString timeText(qint64 positionMsecs, qint64 durationMsecs);
    // The play button: the symbol for what pressing it does, and its tooltip with the key.
    QString playSymbol() const;
    QString playToolTip() const;
    static QString sliderToolTip();

    // What the play button or K asks of the player.
    struct Toggle
    {
        bool play = false;      // play (true) or pause (false)
        bool fromStart = false; // play from the beginning rather than from where the clip stands
    };
    Toggle toggle() const;

    // Where J or L go: `delta` from the position, kept within the clip; none before the clip's length is known, nor
    // for a silent sound.
    std::optional<qint64> seek(qint64 delta) const;

private:
    qint64 m_duration = 0;
    qint64 m_position = 0;
    bool m_playing = false;
    bool m_ended = false;
    bool m_silent = false;
};
