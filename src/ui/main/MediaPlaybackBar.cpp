#include "ui/main/MediaPlaybackBar.h"

#include "app/media/PreviewPlayback.h"
#include "ui/theme/Symbol.h"
#include "ui/theme/SystemColors.h"
#include "ui/theme/TextStyles.h"
#include "ui/theme/ThemeEnvironment.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QToolButton>

#include <algorithm>
#include <limits>

namespace {

// The position slider: a click on the groove goes where it was clicked, as in every player, rather than a page on.
class MediaPositionSlider : public QSlider
{
public:
    MediaPositionSlider(QWidget *parent) : QSlider(Qt::Horizontal, parent) {}

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton) {
            QStyleOptionSlider option;
            initStyleOption(&option);
            const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
            if (!handle.contains(event->position().toPoint())) {
                const QRect groove =
                    style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
                const int span = std::max(groove.width() - handle.width(), 1);
                const int x = int(event->position().x()) - groove.x() - handle.width() / 2;
                setSliderPosition(
                    QStyle::sliderValueFromPosition(minimum(), maximum(), std::clamp(x, 0, span), span));
                // The handle is under the pointer now, and the press below takes it for a drag.
                Q_EMIT sliderMoved(sliderPosition());
            }
        }
        QSlider::mousePressEvent(event);
    }
};

} // namespace

MediaPlaybackBar::MediaPlaybackBar(QWidget *parent)
    : QWidget(parent), m_play(new QToolButton(this)), m_slider(new MediaPositionSlider(this)), m_time(new QLabel(this))
{
    setObjectName(QStringLiteral("playbackBar"));
    m_play->setObjectName(QStringLiteral("playPause"));
    m_play->setAutoRaise(true);
    m_play->setFocusPolicy(Qt::NoFocus);
    m_play->setIconSize(QSize(22, 22));
    m_slider->setObjectName(QStringLiteral("position"));
    m_slider->setFocusPolicy(Qt::NoFocus);
    m_slider->setToolTip(PreviewPlayback::sliderToolTip());
    m_slider->setAccessibleName(QStringLiteral("Position"));
    m_slider->setRange(0, 0);
    m_time->setObjectName(QStringLiteral("time"));
    m_time->setTextFormat(Qt::PlainText);
    m_time->setFont(TextStyles::callout());
    m_time->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(m_play);
    layout->addWidget(m_slider, 1);
    layout->addWidget(m_time);
}

void MediaPlaybackBar::follow(const PreviewPlayback &playback)
{
    const bool dark = ThemeEnvironment::of(this)->theme().isDark;
    m_play->setIcon(Symbol::icon(playback.playSymbol(), SystemColors::label(dark), 22));
    m_play->setToolTip(playback.playToolTip());
    m_play->setAccessibleName(playback.isPlaying() ? QStringLiteral("Pause") : QStringLiteral("Play"));
    // Milliseconds fit an int for clips of up to 24 days.
    const int length = int(std::min<qint64>(playback.duration(), std::numeric_limits<int>::max()));
    if (m_slider->maximum() != length)
        m_slider->setRange(0, length);
    // While the user drags, the slider stays under the pointer and the time shows where it is.
    const qint64 shown = m_slider->isSliderDown() ? m_slider->sliderPosition() : playback.position();
    if (!m_slider->isSliderDown())
        m_slider->setValue(int(std::min<qint64>(playback.position(), length)));
    m_time->setText(PreviewPlayback::timeText(shown, playback.duration()));
    // Wide enough for the longest time of this clip, so the slider does not shift as the seconds change.
    const QString widest = PreviewPlayback::timeText(playback.duration(), playback.duration());
    m_time->setMinimumWidth(m_time->fontMetrics().horizontalAdvance(widest) + 2);
}
