#include "ui/theme/StagePanel.h"

#include "ui/theme/MotionEffect.h"
#include "ui/theme/MotionTuning.h"
#include "ui/theme/SystemColors.h"

#include <QPainter>
#include <QHBoxLayout>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

constexpr qreal activeBorderWidth = 1.5;
constexpr qreal plainBorderWidth = 2;
constexpr qreal pulsePeak = 1.018;

// A rounded rectangle's outline stroked inside its edge: the path a pen of `width` follows.
QPainterPath insideStroke(const QRectF &rect, qreal radius, qreal width)
{
    QPainterPath path;
    const qreal half = width / 2;
    path.addRoundedRect(rect.adjusted(half, half, -half, -half), radius - half, radius - half);
    return path;
}

} // namespace

StagePanel::StagePanel(int number, const QString &title, StageState state, QWidget *parent)
    : QWidget(parent)
    , m_theme(this, [this] { makeGlow(); })
    , m_active(m_theme, [this] { update(); }, state == StageState::active ? 1.0 : 0.0)
    , m_pulse(m_theme, [this] { followScale(); }, 1.0)
    , m_layout(new QVBoxLayout(this))
    , m_header(new StageHeader(number, title, state, this))
{
    makeGlow();
    const int margin = glowMargin + inset;
    m_layout->setContentsMargins(margin, margin, margin, margin);
    m_layout->setSpacing(10);
    m_layout->addWidget(m_header);
    m_layout->addStretch(1);
}

void StagePanel::setContent(QWidget *content)
{
    if (m_content == content)
        return;
    if (m_content) {
        m_layout->removeWidget(m_content);
        m_content->deleteLater();
    }
    // The stretch that holds the place of missing content goes once there is content.
    if (m_layout->count() > 1 && m_layout->itemAt(1)->spacerItem())
        delete m_layout->takeAt(1);
    m_content = content;
    if (content) {
        content->setParent(this);
        m_layout->addWidget(content, 1);
        content->show();
    } else {
        m_layout->addStretch(1);
    }
}

void StagePanel::setHeaderAccessory(QWidget *accessory)
{
    // The header's own item gives way to a line holding the header and the accessory, in the header's place.
    delete m_layout->takeAt(0);
    auto *line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    // The title keeps its full width; the accessory has what is left. Both hang from the line's top: an accessory that
    // wraps onto more lines grows downwards, and the title stays level with the other stages' titles.
    m_header->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    line->addWidget(m_header, 0, Qt::AlignTop);
    line->addWidget(accessory, 1, Qt::AlignTop);
    m_layout->insertLayout(0, line);
}

QRectF StagePanel::frameRect() const
{
    return QRectF(rect()).adjusted(glowMargin, glowMargin, -glowMargin, -glowMargin);
}

void StagePanel::setState(StageState state)
{
    const StageState old = m_header->state();
    if (state == old)
        return;
    m_header->setState(state);
    const double target = state == StageState::active ? 1.0 : 0.0;
    m_active.moveTo(target, m_appeared, MotionTuning::stateChange);
    if (m_appeared && state == StageState::active && !m_theme.reduceMotion()) {
        ++m_activations;
        pulse();
    }
}

void StagePanel::pulse()
{
    // Out to the peak and back, each step on its own spring.
    m_pulse.animate(pulsePeak, MotionCurve::springy(MotionTuning::pulse),
                    [this] { m_pulse.animate(1.0, MotionCurve::springy(MotionTuning::pulse)); });
}

void StagePanel::setGrowth(double scale)
{
    if (scale == m_growth)
        return;
    m_growth = scale;
    followScale();
}

void StagePanel::followScale()
{
    // Qt lays out and draws a widget's children where they stand, so the scale is applied to the panel's picture,
    // frame and content together. At rest the panel is drawn directly again.
    const double scale = m_pulse.value() * m_growth;
    auto *effect = qobject_cast<MotionEffect *>(graphicsEffect());
    if (scale == 1.0 && !m_pulse.isAnimating()) {
        if (effect)
            setGraphicsEffect(nullptr);
        return;
    }
    if (!effect) {
        effect = new MotionEffect(this);
        setGraphicsEffect(effect);
    }
    effect->set(1.0, 0, scale);
}

double StagePanel::drawnScale() const
{
    const auto *effect = qobject_cast<const MotionEffect *>(graphicsEffect());
    return effect ? effect->scale() : 1.0;
}

void StagePanel::showEvent(QShowEvent *)
{
    m_appeared = true;
}

void StagePanel::resizeEvent(QResizeEvent *)
{
    // The glow is cut to fit any size; only another screen's pixel density needs a new one.
    if (!m_glow.isNull() && m_glow.image.devicePixelRatio() != devicePixelRatioF())
        makeGlow();
}

void StagePanel::makeGlow()
{
    const ResolvedTheme &theme = m_theme.theme();
    if (theme.isPlain) {
        m_glow = {};
        return;
    }
    m_glow = SoftShadow::roundedRect(cornerRadius, QPen(Qt::black, activeBorderWidth), hexColor(theme.glow()), 7,
                                     devicePixelRatioF());
}

void StagePanel::paintEvent(QPaintEvent *)
{
    const ResolvedTheme &theme = m_theme.theme();
    const QRectF frame = frameRect();
    const double active = m_active.value();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    QPainterPath shape;
    shape.addRoundedRect(frame, cornerRadius, cornerRadius);
    painter.fillPath(shape, SystemColors::material(theme.isDark));

    if (active < 1.0) {
        painter.setOpacity(1.0 - active);
        painter.strokePath(insideStroke(frame, cornerRadius, 1), QPen(SystemColors::separator(theme.isDark), 1));
    }
    if (active > 0.0) {
        if (theme.isPlain) {
            painter.setOpacity(active);
            painter.strokePath(insideStroke(frame, cornerRadius, plainBorderWidth),
                               QPen(theme.accent(), plainBorderWidth));
        } else {
            if (!m_glow.isNull()) {
                painter.setOpacity(0.4 * active);
                m_glow.draw(painter, frame);
            }
            painter.setOpacity(0.8 * active);
            QLinearGradient gradient(frame.topLeft(), frame.bottomRight());
            setEvenStops(gradient, theme.progressColors());
            painter.strokePath(insideStroke(frame, cornerRadius, activeBorderWidth),
                               QPen(QBrush(gradient), activeBorderWidth));
        }
    }
}
