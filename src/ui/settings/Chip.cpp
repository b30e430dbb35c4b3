/*
 * Draws a text entry as a capsule with a remove button, and animates its arrival and departure.
 * One number, m_presence, drives the motion: enter() and leave() animate it towards 1 or 0, and
 * showPresence() turns its value into opacity and scale on a graphics effect. The effect exists
 * only when needed and is dropped once the chip has fully arrived. Hovering is tracked by an event
 * filter on the button, which paints its own face.
 */
#include "ui/settings/Chip.h"

#include "ui/settings/SettingsText.h"
#include "ui/theme/MotionEffect.h"
#include "ui/theme/PlainToolTip.h"
#include "ui/theme/Symbol.h"
#include "ui/theme/SystemColors.h"
#include "ui/theme/TextStyles.h"

#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

#include <algorithm>

namespace {

// The remove button's face: "xmark.circle.fill", primary under the pointer, secondary otherwise.
class RemoveButton : public QToolButton
{
public:
    using QToolButton::QToolButton;
    // Set by Chip::eventFilter(), which also requests the repaint; changing it alone does not.
    bool hovering = false;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor color = palette().color(hovering ? QPalette::WindowText : QPalette::PlaceholderText);
        Symbol::paint(painter, QRectF(rect()), QStringLiteral("xmark.circle.fill"), color, 13);
    }
};

} // namespace

// `remove` is called without a check, so it must hold a function. Presence starts at 1, so a chip
// that never calls enter() is simply there.
Chip::Chip(const QString &text, bool warning, std::function<void()> remove, QWidget *parent)
    : QWidget(parent), m_text(text), m_warning(warning), m_motion(this), m_presence(m_motion, [this] { showPresence(); }, 1.0)
{
    setObjectName(QStringLiteral("chip"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 3, 5, 3);
    layout->setSpacing(4);
    if (warning) {
        auto *mark = new ToneSymbol(QStringLiteral("exclamationmark.triangle.fill"), 11, this);
        mark->setObjectName(QStringLiteral("chipWarning"));
        mark->setTone(ToneSymbol::Tone::warning);
        layout->addWidget(mark);
    }
    auto *label = new QLabel(text, this);
    // Keeps text that looks like markup from being interpreted; it is shown literally.
    label->setTextFormat(Qt::PlainText);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(TextStyles::callout().pixelSize());
    label->setFont(mono);
    layout->addWidget(label);
    m_remove = new RemoveButton(this);
    m_remove->setObjectName(QStringLiteral("chipRemove"));
    m_remove->setFixedSize(16, 16);
    m_remove->setAutoRaise(true);
    setPlainToolTip(*m_remove, QStringLiteral("Remove ") + text);
    m_remove->setAccessibleName(QStringLiteral("Remove ") + text);
    m_remove->installEventFilter(this);
    layout->addWidget(m_remove);
    connect(m_remove, &QToolButton::clicked, this, [remove = std::move(remove)] { remove(); },
            Qt::QueuedConnection); // the chip goes with the list it shortens
}

void Chip::enter()
{
    m_leaving = false;
    m_remove->setEnabled(true);
    // Only a chip at rest restarts from 0. One caught in the middle of leaving turns back from its
    // present value, without a jump.
    if (!m_motion.reduceMotion() && !m_presence.isAnimating())
        m_presence.set(0);
    // The pointer is cleared along with the effect because setGraphicsEffect() deletes the effect
    // it replaces.
    m_presence.animate(1, transition(), [this] {
        // At rest the chip is drawn as it is, children and all.
        m_effect = nullptr;
        setGraphicsEffect(nullptr);
    });
}

void Chip::leave(std::function<void()> gone)
{
    m_leaving = true;
    m_remove->setEnabled(false);
    m_presence.animate(0, transition(), std::move(gone));
}

// At exactly 1 with no effect there is nothing to draw differently, so none is created.
void Chip::showPresence()
{
    const double presence = m_presence.value();
    if (!m_effect) {
        if (presence == 1.0)
            return;
        m_effect = new MotionEffect(this);
        setGraphicsEffect(m_effect);
    }
    // Presence 0.5 gives opacity 0.5 and scale 0.8 + 0.2 * 0.5 = 0.9. A spring overshoot to 1.05
    // gives scale 1.01, while the opacity is held at 1.
    m_effect->set(std::clamp(presence, 0.0, 1.0), 0, smallest + (1 - smallest) * presence);
}

double Chip::drawnOpacity() const
{
    return m_effect ? m_effect->opacity() : 1.0;
}

double Chip::drawnScale() const
{
    return m_effect ? m_effect->scale() : 1.0;
}

// Only observes: the event still goes on to the button.
bool Chip::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_remove && (event->type() == QEvent::Enter || event->type() == QEvent::Leave)) {
        m_hovering = event->type() == QEvent::Enter;
        static_cast<RemoveButton *>(m_remove)->hovering = m_hovering;
        m_remove->update();
    }
    return QWidget::eventFilter(watched, event);
}

void Chip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset centres the one-pixel outline on whole pixels and keeps it inside the
    // widget.
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath capsule;
    capsule.addRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
    QColor fill = palette().color(QPalette::WindowText);
    fill.setAlphaF(0.07f);
    painter.fillPath(capsule, fill);
    QColor line = palette().color(QPalette::WindowText);
    line.setAlphaF(0.08f);
    painter.setPen(QPen(line, 1));
    painter.drawPath(capsule);
}
