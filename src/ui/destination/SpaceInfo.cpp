/*
 * Shows how full a volume is and whether a plan fits on it. texts() turns a reading and the
 * required bytes into plain values without touching a widget; show() stores them, fills the labels
 * and the bar, and calls restyle() for the colours. CapacityBar keeps the share it was given apart
 * from the share it draws, which lets the drawn one ease towards a new value while fraction()
 * already reports it.
 */
#include "ui/destination/SpaceInfo.h"

#include "app/ByteCount.h"
#include "ui/destination/DestinationStyle.h"
#include "ui/theme/SystemColors.h"
#include "ui/theme/TextStyles.h"
#include "ui/theme/Symbol.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

// m_shown is built from m_theme, so m_theme has to stay declared before it. Its callback repaints
// the bar whenever the drawn share changes.
CapacityBar::CapacityBar(QWidget *parent) : QWidget(parent), m_theme(this), m_shown(m_theme, [this] { update(); })
{
    setFixedHeight(6);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("Destination space used"));
}

void CapacityBar::setFraction(double fraction)
{
    // m_placed is tested too because m_fraction starts at 0: a first share of 0 must still get
    // through to mark the bar as placed. NaN never equals itself, so it always passes on to the
    // lines below.
    if (fraction == m_fraction && m_placed)
        return;
    m_fraction = fraction;
    // NaN needs its own test, since std::clamp would hand it back unchanged.
    const double target = std::isnan(fraction) ? 0.0 : std::clamp(fraction, 0.0, 1.0);
    // A share the bar comes on screen with is drawn as it is; later ones ease there from where the bar stands.
    if (m_placed && isVisible())
        m_shown.animate(target, MotionCurve::easeInOut(0.3));
    else
        m_shown.set(target);
    // Taken from the visibility at this moment, so a share set while the bar is hidden leaves it
    // unplaced and the next one is drawn without easing.
    m_placed = isVisible();
    update();
}

void CapacityBar::setShort(bool isShort)
{
    if (isShort == m_short)
        return;
    m_short = isShort;
    update();
}

qreal CapacityBar::usedWidth(double fraction, qreal width)
{
    const double clamped = std::isnan(fraction) ? 0.0 : std::clamp(fraction, 0.0, 1.0);
    // The floor of 6 equals the bar's height, which with corners of radius 3 makes a round dot. In
    // a bar 120 wide, 0.5 gives 60, while 0.02 would give 2.4 and becomes 6.
    return std::max<qreal>(6, width * clamped);
}

void CapacityBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ResolvedTheme &theme = m_theme.theme();
    const QRectF track(0, 0, width(), 6);
    painter.setPen(Qt::NoPen);
    painter.setBrush(SystemColors::primary(theme.isDark, 0.1));
    painter.drawRoundedRect(track, 3, 3);
    const QRectF used(0, 0, usedWidth(m_shown.value(), width()), 6);
    if (m_short) {
        painter.setBrush(SystemColors::red(theme.isDark));
    } else if (theme.isPlain) {
        painter.setBrush(theme.accent());
    } else {
        // The gradient spans the whole track, not the used part, so a colour stays at its place
        // along the bar and a growing share uncovers more of it.
        QLinearGradient gradient(track.topLeft(), track.topRight());
        setEvenStops(gradient, theme.gaugeColors());
        painter.setBrush(gradient);
    }
    painter.drawRoundedRect(used, 3, 3);
}

SpaceInfo::Texts SpaceInfo::texts(const std::optional<DestinationFacts> &reading, std::optional<qint64> required)
{
    Texts t;
    const std::optional<qint64> free = reading ? reading->availableBytes : std::nullopt;
    const std::optional<qint64> total = reading ? reading->totalBytes : std::nullopt;
    if (reading)
        t.readOnlyReason = reading->readOnlyReason;
    // Short only when both figures are known; free space exactly equal to the need still fits.
    t.isShort = required && free && *free < *required;
    // The test for a positive total avoids dividing by zero. With 500 bytes in total and 125 free,
    // the fraction is 375 / 500 = 0.75 and the text "75 percent".
    if (free && total && *total > 0) {
        t.fraction = double(*total - *free) / double(*total);
        t.accessibleValue = QString::number(std::lround(*t.fraction * 100)) + QStringLiteral(" percent");
    }
    t.available = free ? ByteCount::fileStyle(*free) + QStringLiteral(" available") : QStringLiteral("Free space unknown");
    // A plan of zero bytes gets no "needs" text, the same as an unknown one.
    if (required && *required > 0)
        t.needs = QStringLiteral("needs ") + ByteCount::fileStyle(*required);
    return t;
}

SpaceInfo::SpaceInfo(QWidget *parent)
    : QWidget(parent), m_theme(this, [this] { restyle(); }), m_reason(new QLabel(this)), m_bar(new CapacityBar(this)),
      m_available(new QLabel(this)), m_needs(new QLabel(this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    for (QLabel *label : {m_reason, m_available, m_needs}) {
        label->setTextFormat(Qt::PlainText);
        label->setFont(TextStyles::caption());
    }
    m_reason->setWordWrap(true);
    m_reason->setObjectName(QStringLiteral("readOnlyReason"));
    m_available->setObjectName(QStringLiteral("availableText"));
    m_needs->setObjectName(QStringLiteral("needsText"));
    auto *reasonRow = new QHBoxLayout;
    reasonRow->setSpacing(4);
    m_lock = new QLabel(this);
    reasonRow->addWidget(m_lock, 0, Qt::AlignTop);
    reasonRow->addWidget(m_reason, 1);
    column->addLayout(reasonRow);
    column->addWidget(m_bar);
    auto *caption = new QHBoxLayout;
    caption->addWidget(m_available);
    caption->addStretch(1);
    caption->addWidget(m_needs);
    column->addLayout(caption);
    // Starts in the unknown state, without a bar. It comes last because show() uses m_lock, which
    // is made only in this body.
    show(std::nullopt, std::nullopt);
}

// This name hides QWidget::show() on a SpaceInfo, where setVisible(true) still works.
void SpaceInfo::show(const std::optional<DestinationFacts> &reading, std::optional<qint64> required)
{
    m_texts = texts(reading, required);
    m_reason->setVisible(m_texts.readOnlyReason.has_value());
    m_reason->setText(m_texts.readOnlyReason.value_or(QString()));
    m_lock->setVisible(m_texts.readOnlyReason.has_value());
    // Visibility goes first because setFraction() reads it. Hiding a bar at 0.6 sets it to 0 at
    // once and marks it unplaced, so the next share appears without easing up from 0.
    m_bar->setVisible(m_texts.fraction.has_value());
    m_bar->setFraction(m_texts.fraction.value_or(0));
    m_bar->setShort(m_texts.isShort);
    m_bar->setAccessibleDescription(m_texts.accessibleValue);
    m_available->setText(m_texts.available);
    m_needs->setVisible(m_texts.needs.has_value());
    m_needs->setText(m_texts.needs.value_or(QString()));
    // The colour of the "needs" text depends on isShort, so new values need new colours and not
    // just new texts.
    restyle();
}

void SpaceInfo::restyle()
{
    const ResolvedTheme &theme = m_theme.theme();
    const bool dark = theme.isDark;
    auto color = [](QLabel *label, const QColor &c) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, c);
        label->setPalette(palette);
    };
    color(m_reason, hexColor(theme.errorText()));
    // m_lock is null until the constructor's body creates it, unlike the labels made in the
    // initialiser list.
    if (m_lock)
        m_lock->setPixmap(Symbol::pixmap(QStringLiteral("lock.fill"), hexColor(theme.errorText()), 11,
                                                   devicePixelRatioF()));
    color(m_available, SystemColors::secondary(dark));
    color(m_needs, m_texts.isShort ? hexColor(theme.errorText()) : SystemColors::secondary(dark));
}
