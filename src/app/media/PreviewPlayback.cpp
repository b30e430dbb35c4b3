/*
 * Maps keys to actions and keeps the state the player reports, from which the button, the time
 * text and the seek targets are derived. The setters only record: toggle() and seek() return what
 * to ask of the player, and the caller carries it out. Playing and ended exclude each other, as
 * setting either to true clears the other.
 */
#include "app/media/PreviewPlayback.h"

#include "scanning/DurationFormatting.h"

#include <algorithm>

PreviewPlayback::Action PreviewPlayback::action(int key, Qt::KeyboardModifiers modifiers)
{
    // Shift is not in the mask, so Shift with K still plays or pauses.
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return Action::none;
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        return Action::previous;
    case Qt::Key_Right:
    case Qt::Key_Down:
        return Action::next;
    case Qt::Key_Space:
    case Qt::Key_Escape:
        return Action::close;
    case Qt::Key_K:
        return Action::togglePlay;
    case Qt::Key_J:
        return Action::back;
    case Qt::Key_L:
        return Action::forward;
    default:
        return Action::none;
    }
}

bool PreviewPlayback::isPlaybackAction(Action action)
{
    return action == Action::togglePlay || action == Action::back || action == Action::forward;
}

void PreviewPlayback::setDuration(qint64 msecs)
{
    m_duration = std::max<qint64>(msecs, 0);
}

void PreviewPlayback::setPosition(qint64 msecs)
{
    m_position = std::max<qint64>(msecs, 0);
}

void PreviewPlayback::setPlaying(bool playing)
{
    m_playing = playing;
    // Stopping leaves the ended mark alone, so a clip that ended still starts over on the next
    // play.
    if (playing)
        m_ended = false;
}

void PreviewPlayback::setEnded(bool ended)
{
    m_ended = ended;
    if (ended)
        m_playing = false;
}

void PreviewPlayback::setSilent(bool silent)
{
    m_silent = silent;
    if (silent)
        m_playing = false;
}

void PreviewPlayback::reset()
{
    *this = PreviewPlayback();
}

QString PreviewPlayback::timeText() const
{
    // Goes through position(), so an ended clip shows its full length even if the last report fell
    // short of it.
    return timeText(position(), m_duration);
}

QString PreviewPlayback::timeText(qint64 positionMsecs, qint64 durationMsecs)
{
    const qint64 duration = std::max<qint64>(durationMsecs, 0);
    // The player may report a position a frame past the length it gave.
    const qint64 position = std::clamp<qint64>(positionMsecs, 0, duration > 0 ? duration : positionMsecs);
    return DurationFormatting::shortText(double(position) / 1000.0) + QStringLiteral(" / ")
           + DurationFormatting::shortText(double(duration) / 1000.0);
}

QString PreviewPlayback::playSymbol() const
{
    return m_playing ? QStringLiteral("pause.fill") : QStringLiteral("play.fill");
}

QString PreviewPlayback::playToolTip() const
{
    if (m_silent)
        return QStringLiteral("This computer has no sound output");
    return m_playing ? QStringLiteral("Pause (K)") : QStringLiteral("Play (K)");
}

QString PreviewPlayback::sliderToolTip()
{
    // Both %1 markers are replaced by the one argument, 5000 / 1000 = 5.
    return QStringLiteral("Position (J: %1 seconds back, L: %1 seconds on)").arg(seekStepMsecs / 1000);
}

PreviewPlayback::Toggle PreviewPlayback::toggle() const
{
    if (m_playing)
        return {false, false};
    // A clip that played to its end, or was moved to it, starts again from the beginning.
    return {true, m_ended || (m_duration > 0 && m_position >= m_duration)};
}

std::optional<qint64> PreviewPlayback::seek(qint64 delta) const
{
    if (m_duration <= 0 || m_silent)
        return std::nullopt;
    // In a clip of 12000 ms, L from 10000 gives 12000 and J from 3000 gives 0. After the end J
    // counts back from the full length, to 7000.
    return std::clamp<qint64>(position() + delta, 0, m_duration);
}
