/*
 * Stacks painted widgets and ordinary controls in one centred column over a scene that fills the
 * page. Sizes pass through the metrics object, so the layout scales with the window the page was
 * built for. The start button and the inherited default action meet in activateDefault, which runs
 * the caller's start callback, while the skip button runs the other callback. The page changes no
 * wizard state itself; what happens next is up to those callbacks.
 */
#include "ui/onboarding/OnboardingSplash.h"

#include "ui/onboarding/GlassButton.h"
#include "ui/onboarding/Keycap.h"
#include "ui/onboarding/OnboardingLabel.h"
#include "ui/onboarding/OnboardingPalette.h"
#include "ui/onboarding/OrvelArt.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>

#include <cmath>

namespace {

using P = OnboardingPalette;

class Wordmark : public QWidget
{
public:
    explicit Wordmark(const OnboardingMetrics &metrics, QWidget *parent) : QWidget(parent)
    {
        // The box is 3.6 times as wide as it is high: 42.7 units high gives 153.72 wide before
        // scaling. Both arguments repeat the 42.7, so change them together to keep the proportion.
        setFixedSize(metrics.ipx(42.7 * 3.6), metrics.ipx(42.7));
        // The word is painted rather than set as text, so this name is what a screen reader has to
        // go by.
        setAccessibleName(QStringLiteral("Orvel"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        OrvelArt::paintWordmark(painter, QRectF(rect()), Qt::white);
    }
};

// "From card to calm.", the last word in a warm gradient.
class Headline : public QWidget
{
public:
    explicit Headline(const OnboardingMetrics &metrics, QWidget *parent) : QWidget(parent), m_metrics(metrics)
    {
        QFont font = metrics.font(64, QFont::Bold);
        // The tighter spacing has to be set before the font is measured. It applies to each
        // character, so the 18 characters of the headline come out about 28.8 units narrower than
        // plain text.
        font.setLetterSpacing(QFont::AbsoluteSpacing, metrics.px(-1.6));
        m_font = font;
        const QFontMetricsF fm(font);
        // Fractional text sizes are rounded up so the last glyph is not cut off; the 4 pixels of
        // slack are not scaled.
        setFixedSize(int(std::ceil(fm.horizontalAdvance(QStringLiteral("From card to calm.")))) + 4,
                     int(std::ceil(fm.height())));
        setAccessibleName(QStringLiteral("From card to calm."));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setFont(m_font);
        const QFontMetricsF fm(m_font);
        // The trailing space belongs to the lead, so its advance puts x exactly where the last
        // word begins.
        const QString lead = QStringLiteral("From card to ");
        // Drawing text at a point places its baseline there, so the ascent is what keeps the
        // letters below the widget's top edge.
        const qreal baseline = fm.ascent();
        painter.setPen(Qt::white);
        painter.drawText(QPointF(0, baseline), lead);
        const qreal x = fm.horizontalAdvance(lead);
        const qreal w = fm.horizontalAdvance(QStringLiteral("calm."));
        // The gradient lies in widget coordinates. Running it from x to x + w gives the last word
        // the full colour range; starting at 0 would show only the end of it.
        QLinearGradient gradient(QPointF(x, 0), QPointF(x + w, 0));
        gradient.setColorAt(0, P::hex(0xF5A35C));
        gradient.setColorAt(1, P::hex(0xD2683C));
        // Text takes its colour from the pen, so the gradient has to be passed as the pen's brush.
        painter.setPen(QPen(QBrush(gradient), 1));
        painter.drawText(QPointF(x, baseline), QStringLiteral("calm."));
    }

private:
    OnboardingMetrics m_metrics;
    QFont m_font;
};

class Pill : public QWidget
{
public:
    Pill(const QString &title, unsigned dot, const OnboardingMetrics &metrics, QWidget *parent)
        : QWidget(parent), m_title(title), m_dot(P::hex(dot)), m_metrics(metrics)
    {
        const QFontMetricsF fm(metrics.font(12, QFont::Medium));
        // The width beyond the title is 12 units of padding, a 6-unit dot, a 6-unit gap and 12
        // more of padding, 36 in all. paintEvent places the dot and the title by the same numbers,
        // so change both places together.
        setFixedSize(int(std::ceil(fm.horizontalAdvance(title) + metrics.px(6 + 6 + 24))),
                     int(std::ceil(fm.height() + metrics.px(12))));
        setAccessibleName(title);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Half a pixel of inset keeps the one-pixel outline inside the widget and on pixel
        // centres, where it stays sharp.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(P::white(0.10), 1));
        painter.setBrush(P::white(0.08));
        painter.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        const qreal d = m_metrics.px(6);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_dot);
        painter.drawEllipse(QRectF(m_metrics.px(12), (height() - d) / 2, d, d));
        painter.setFont(m_metrics.font(12, QFont::Medium));
        painter.setPen(P::white(0.85));
        const qreal x = m_metrics.px(12 + 6 + 6);
        painter.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft, m_title);
    }

private:
    QString m_title;
    QColor m_dot;
    OnboardingMetrics m_metrics;
};

} // namespace

QString OnboardingSplash::versionText(const QString &version)
{
    return version.isEmpty() ? QStringLiteral("Orvel") : QStringLiteral("Version ") + version;
}

OnboardingSplash::OnboardingSplash(std::function<void()> start, std::function<void()> skip, const QString &version,
                                   const OnboardingMetrics &metrics, QWidget *parent)
    : OnboardingPage(metrics, true, parent), m_startAction(std::move(start)), m_skipAction(std::move(skip))
{
    setObjectName(QStringLiteral("splash"));
    const OnboardingMetrics &m = metrics;
    auto *page = new QVBoxLayout(this);
    // Only the top margin fixes where the column starts; the stretch below the buttons takes up
    // the remaining height and holds the footer at the bottom.
    page->setContentsMargins(0, m.ipx(118), 0, 0);
    page->setSpacing(0);
    page->addWidget(new Wordmark(m, this), 0, Qt::AlignHCenter);
    page->addSpacing(m.ipx(34));
    page->addWidget(new Headline(m, this), 0, Qt::AlignHCenter);
    page->addSpacing(m.ipx(16));
    auto *paragraph = new OnboardingLabel(QStringLiteral("Offload footage, photos and audio into the same organized, "
                                                         "verified folder structure — every shoot, every time."),
                                          m.font(17), P::hex(0xC9C0DD), this);
    paragraph->setWordWrap(true);
    paragraph->setAlignment(Qt::AlignHCenter);
    paragraph->setFixedWidth(m.ipx(560));
    paragraph->wrapWithin(m.ipx(560));
    page->addWidget(paragraph, 0, Qt::AlignHCenter);
    page->addSpacing(m.ipx(24));
    auto *pills = new QHBoxLayout;
    pills->setSpacing(m.ipx(8));
    pills->addStretch(1);
    pills->addWidget(new Pill(QStringLiteral("One-click offload"), 0xF5A35C, m, this));
    pills->addWidget(new Pill(QStringLiteral("Checksum-verified copies"), 0xC9C0DD, m, this));
    pills->addWidget(new Pill(QStringLiteral("Reusable presets"), 0xD2683C, m, this));
    pills->addStretch(1);
    page->addLayout(pills);
    page->addSpacing(m.ipx(28));
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(m.ipx(10));
    buttons->addStretch(1);
    m_start = new QPushButton(QStringLiteral("Get started  →"), this);
    m_start->setObjectName(QStringLiteral("getStarted"));
    m_start->setFont(m.font(14, QFont::Medium));
    m_start->setFixedHeight(m.ipx(36));
    m_start->setAutoDefault(false);
    m_start->setCursor(Qt::PointingHandCursor);
    m_start->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: "
                                          "%2px; padding: 0 %3px; }")
                               // The art's orange, deepened as far as the white title needs.
                               .arg(P::readable(P::hex(0xE88A4F), P::hex(0xFFFFFF), 4.8).name())
                               .arg(m.ipx(9))
                               .arg(m.ipx(22)));
    // A click takes the same route as Return, so both share the check for an empty callback.
    connect(m_start, &QPushButton::clicked, this, [this] { activateDefault(); });
    buttons->addWidget(m_start);
    auto *skipButton = new GlassButton(QStringLiteral("Skip setup"), m, this);
    skipButton->setObjectName(QStringLiteral("skipSetup"));
    connect(skipButton, &QAbstractButton::clicked, this, [this] {
        // With an empty callback the button simply does nothing; calling an empty std::function
        // would throw.
        if (m_skipAction)
            m_skipAction();
    });
    buttons->addWidget(skipButton);
    buttons->addStretch(1);
    page->addLayout(buttons);
    page->addStretch(1);

    auto *footer = new QHBoxLayout;
    footer->setContentsMargins(m.ipx(24), 0, m.ipx(24), m.ipx(18));
    auto *versionLabel = new OnboardingLabel(versionText(version), m.font(12), P::white(0.62), this);
    versionLabel->setObjectName(QStringLiteral("version"));
    footer->addWidget(versionLabel);
    // This stretch holds the version at the left edge and the Return hint at the right.
    footer->addStretch(1);
    footer->addWidget(new OnboardingLabel(QStringLiteral("Press"), m.font(12), P::white(0.62), this));
    footer->addSpacing(m.ipx(6));
    footer->addWidget(new Keycap(QStringLiteral("Return ↩"), m, this));
    footer->addSpacing(m.ipx(6));
    footer->addWidget(new OnboardingLabel(QStringLiteral("to begin"), m.font(12), P::white(0.62), this));
    page->addLayout(footer);
}

bool OnboardingSplash::activateDefault()
{
    if (!m_startAction)
        return false;
    // The callback may move the wizard on and replace this page. The view removes old pages with
    // deleteLater, so this object still exists when the call returns here.
    m_startAction();
    return true;
}

void OnboardingSplash::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    OrvelArt::paintSplashScene(painter, QRectF(rect()));
    // The same colour goes from alpha 0 to 0.55 over the lowest 90 units, behind the footer text.
    // On a page 800 high at scale 1 it runs from y = 710 to 800.
    QLinearGradient shade(QPointF(0, height() - metrics().px(90)), QPointF(0, height()));
    shade.setColorAt(0, P::hex(0x0E091E, 0));
    shade.setColorAt(1, P::hex(0x0E091E, 0.55));
    painter.fillRect(QRectF(0, height() - metrics().px(90), width(), metrics().px(90)), shade);
}
