/*
 * Lays out a captioned slider, a rolling read-out and a two-button stepper, and keeps them in step
 * with a number of seconds held by the owner. A move of the slider and a click of the stepper end
 * the same way: the value goes out through the write function, then refresh() reads it back and
 * redraws the controls from what is stored. The slider reaches 30 and the stepper 60, so the thumb
 * can rest at its end while the read-out shows a larger number.
 */
#include "ui/settings/ShortClipSlider.h"

#include "scanning/DurationFormatting.h"
#include "ui/theme/MotionTuning.h"
#include "ui/theme/RollingLabel.h"
#include "ui/theme/TextStyles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

ShortClipSlider::ShortClipSlider(Read read, Write write, QWidget *parent)
    : QWidget(parent), m_read(std::move(read)), m_write(std::move(write))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);

    auto endLabel = [this](const QString &text) {
        auto *label = new QLabel(text, this);
        label->setFont(TextStyles::caption());
        label->setForegroundRole(QPalette::PlaceholderText);
        return label;
    };
    auto *sliderBox = new QHBoxLayout;
    sliderBox->setSpacing(4);
    sliderBox->addWidget(endLabel(QStringLiteral("Off")));
    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setObjectName(QStringLiteral("shortClipSlider"));
    m_slider->setRange(0, int(sliderMaximum));
    m_slider->setSingleStep(1);
    m_slider->setPageStep(1);
    m_slider->setAccessibleName(QStringLiteral("Skip videos shorter than"));
    sliderBox->addWidget(m_slider, 1);
    sliderBox->addWidget(endLabel(QStringLiteral("30 s")));
    row->addLayout(sliderBox, 1);

    m_readout = new RollingLabel(this, MotionCurve::springy(MotionTuning::quick));
    m_readout->setObjectName(QStringLiteral("shortClipReadout"));
    // The fixed width keeps the slider from changing length when the text goes from "Off" to "60
    // s".
    m_readout->setFixedWidth(44);
    m_readout->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont digits = m_readout->font();
    digits.setStyleHint(QFont::Monospace); // equal-width digits
    m_readout->setFont(digits);
    row->addWidget(m_readout);

    auto *stepper = new QVBoxLayout;
    stepper->setSpacing(0);
    m_up = new QToolButton(this);
    m_up->setObjectName(QStringLiteral("stepUp"));
    m_up->setArrowType(Qt::UpArrow);
    m_up->setFixedSize(18, 11);
    m_down = new QToolButton(this);
    m_down->setObjectName(QStringLiteral("stepDown"));
    m_down->setArrowType(Qt::DownArrow);
    m_down->setFixedSize(18, 11);
    for (QToolButton *button : {m_up, m_down}) {
        // Holding a button repeats its clicked signal, so each repeat is a full step with its own
        // read and write.
        button->setAutoRepeat(true);
        button->setAccessibleName(QStringLiteral("Skip videos shorter than, in seconds"));
        stepper->addWidget(button);
    }
    row->addLayout(stepper);

    // Only a move by the user writes: refresh() places the thumb with signals blocked, so a stored 45 is never
    // rewritten as the slider's 30.
    connect(m_slider, &QSlider::valueChanged, this, [this](int value) {
        m_write(value);
        refresh();
    });
    connect(m_up, &QToolButton::clicked, this, [this] { step(1); });
    connect(m_down, &QToolButton::clicked, this, [this] { step(-1); });
    // The read function is called here, so it must already work when the widget is constructed.
    refresh();
}

void ShortClipSlider::step(int by)
{
    // At 60 a step up gives 61, clamped back to 60, which equals the stored value and writes
    // nothing. A stored 75 stepped down gives 74 and is written as 60.
    const qint64 next = std::clamp<qint64>(m_read() + by, 0, stepperMaximum);
    if (next != m_read())
        m_write(next);
    refresh();
}

void ShortClipSlider::refresh()
{
    const qint64 seconds = m_read();
    {
        const QSignalBlocker blocker(m_slider);
        m_slider->setValue(sliderPosition(seconds));
    }
    // A new number rolls in, up for more seconds and down for fewer.
    m_readout->roll(readout(seconds), seconds >= m_shown);
    // Updated only after the roll, because the direction comes from comparing the old number with
    // the new one: 12 to 13 rolls up, 13 to 12 down.
    m_shown = seconds;
    m_readout->setForegroundRole(seconds > 0 ? QPalette::WindowText : QPalette::PlaceholderText);
    m_up->setEnabled(isEnabled() && seconds < stepperMaximum);
    m_down->setEnabled(isEnabled() && seconds > 0);
    setAccessibleName(QStringLiteral("Skip videos shorter than"));
    setAccessibleDescription(accessibilityValue(seconds));
}

int ShortClipSlider::sliderPosition(qint64 seconds)
{
    // Clamping comes before the cast, so a very large number cannot overflow the int: 12 stays 12,
    // 45 becomes 30 and a negative value 0.
    return int(std::clamp<qint64>(seconds, 0, sliderMaximum));
}

QString ShortClipSlider::readout(qint64 seconds)
{
    return seconds > 0 ? QString::number(seconds) + QStringLiteral(" s") : QStringLiteral("Off");
}

QString ShortClipSlider::accessibilityValue(qint64 seconds)
{
    return seconds == 0 ? QStringLiteral("Off") : DurationFormatting::threshold(double(seconds));
}
