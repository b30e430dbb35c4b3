/*
 * Replaces the push button's own painting with a line of text in up to two styles, while the base
 * class still handles clicks, focus and the pressed state. setStep composes the full line and
 * stores it as the button's text; runs() splits that text again into styled stretches. Both
 * sizeHint and paintEvent work from runs(), so the measured and drawn lines agree.
 */
#include "ui/onboarding/SkipSetupButton.h"

#include "app/onboarding/OnboardingTexts.h"
#include "ui/onboarding/OnboardingPalette.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

// Every text set by setStep begins with this, and runs() relies on it when it cuts the line by
// length.
const QString lead = QStringLiteral("Skip setup");

} // namespace

SkipSetupButton::SkipSetupButton(const OnboardingMetrics &metrics, bool dark, QWidget *parent)
    : QPushButton(parent), m_metrics(metrics), m_dark(dark)
{
    setFlat(true);
    // Keeps a surrounding dialog from making this button its default, where Enter would trigger
    // it.
    setAutoDefault(false);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Gives the button a text before its first layout.
    setStep(OnboardingStep::template_);
}

void SkipSetupButton::setStep(OnboardingStep step)
{
    const QString line = lead + OnboardingTexts::skipSuffix(step);
    if (line == text())
        return;
    setText(line);
    setAccessibleName(line);
    updateGeometry();
    update();
}

QList<SkipSetupButton::Run> SkipSetupButton::runs() const
{
    const OnboardingPalette palette{m_dark};
    QList<Run> line{{lead, m_metrics.font(13, QFont::Medium), palette.secondaryText()}};
    const QString rest = text().mid(lead.size());
    // A step without a suffix yields a single run.
    if (!rest.isEmpty())
        line.append({rest, m_metrics.font(13), m_dark ? OnboardingPalette::white(0.42) : OnboardingPalette::black(0.45)});
    return line;
}

QSize SkipSetupButton::sizeHint() const
{
    qreal width = 0;
    qreal height = 0;
    for (const Run &run : runs()) {
        const QFontMetricsF metrics(run.font);
        width += metrics.horizontalAdvance(run.text);
        height = std::max(height, metrics.height());
    }
    const qreal pad = textInset();
    return QSize(int(std::ceil(width + 2 * pad)), int(std::ceil(height + 2 * pad)));
}

void SkipSetupButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    if (isDown())
        painter.setOpacity(0.6);
    const QList<Run> line = runs();
    // Both runs share one baseline, centred as a line of the taller face.
    qreal ascent = 0;
    qreal descent = 0;
    qreal width = 0;
    for (const Run &run : line) {
        const QFontMetricsF metrics(run.font);
        ascent = std::max(ascent, metrics.ascent());
        descent = std::max(descent, metrics.descent());
        width += metrics.horizontalAdvance(run.text);
    }
    const qreal pad = textInset();
    // Centres the combined ascent and descent, then steps down to the baseline: height 24, ascent
    // 12 and descent 4 give 4 + 12 = 16.
    const qreal baseline = (height() - ascent - descent) / 2 + ascent;
    qreal x = pad;
    for (const Run &run : line) {
        painter.setFont(run.font);
        painter.setPen(run.color);
        painter.drawText(QPointF(x, baseline), run.text);
        x += QFontMetricsF(run.font).horizontalAdvance(run.text);
    }
    // Qt sets this window attribute when focus moves by keyboard, so a mouse click alone does not
    // bring up the ring.
    if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
        // Undoes the pressed state's dimming, so the ring keeps its full strength.
        painter.setOpacity(1);
        painter.setPen(QPen(OnboardingPalette::accent(), m_metrics.px(2)));
        painter.setBrush(Qt::NoBrush);
        // Runs half the inset outside the words on each side, which keeps it within the padding
        // that sizeHint adds.
        const QRectF ring(pad / 2, baseline - ascent - pad / 2, width + pad, ascent + descent + pad);
        painter.drawRoundedRect(ring, m_metrics.px(4), m_metrics.px(4));
    }
}
