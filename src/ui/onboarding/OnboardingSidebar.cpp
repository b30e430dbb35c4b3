/*
 * Draws the column beside the pages: the brand, one row per numbered step, and a note about the
 * current step. A click on a row asks the store whether that step may be jumped to and, if so,
 * sets it. The row does not change its own look; the store's stepChanged runs refresh(), which
 * recomputes the rows and the note from the store. The small widgets here paint themselves from
 * the metrics and the dark flag they were built with.
 */
#include "ui/onboarding/OnboardingSidebar.h"

#include "app/onboarding/OnboardingStore.h"
#include "app/onboarding/OnboardingTexts.h"
#include "ui/onboarding/OnboardingLabel.h"
#include "ui/onboarding/OnboardingPalette.h"
#include "ui/theme/Symbol.h"
#include "ui/onboarding/OrvelArt.h"

#include <QAbstractButton>
#include <QPainter>
#include <QVBoxLayout>

namespace {

using P = OnboardingPalette;
using OnboardingTexts::RowState;

// A button painted wholly by hand: QAbstractButton supplies the click and the text, while
// setState() supplies what paintEvent() needs to choose the marker and the colours.
class StepRow : public QAbstractButton
{
public:
    StepRow(OnboardingStep step, const OnboardingMetrics &metrics, bool dark, QWidget *parent)
        : QAbstractButton(parent), m_step(step), m_metrics(metrics), m_dark(dark)
    {
        setObjectName(QStringLiteral("sidebar-") + OnboardingSteps::rawValue(step));
        setText(OnboardingSteps::displayName(step));
        setAccessibleName(text());
        setFixedHeight(metrics.ipx(34));
        // Keeps the rows out of the Tab order, so the keyboard goes to the controls of the page
        // and footer.
        setFocusPolicy(Qt::NoFocus);
    }
    OnboardingStep step() const { return m_step; }
    void setState(RowState state, bool jumpable)
    {
        m_state = state;
        // A row that cannot be jumped to lets clicks pass, drawn the same.
        setAttribute(Qt::WA_TransparentForMouseEvents, !jumpable);
        setCursor(jumpable ? Qt::PointingHandCursor : Qt::ArrowCursor);
        // The state is otherwise only painted, so assistive tools learn of it from this
        // description.
        setAccessibleDescription(OnboardingTexts::rowAccessibleValue(state));
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const OnboardingMetrics &m = m_metrics;
        const P palette{m_dark};
        if (m_state == RowState::current) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(m_dark ? P::white(0.08) : P::black(0.06));
            painter.drawRoundedRect(QRectF(rect()), m.px(7), m.px(7));
        }
        // Centred in the row's height: at a scale of 1 the row is 34 high and the marker 20, which
        // leaves 7 above and below.
        const QRectF marker(m.px(10), (height() - m.px(20)) / 2, m.px(20), m.px(20));
        const QString number = QString::number(OnboardingSteps::number(m_step));
        switch (m_state) {
        case RowState::done:
            painter.setPen(Qt::NoPen);
            painter.setBrush(P::doneGreen());
            painter.drawEllipse(marker);
            Symbol::paint(painter, marker, QStringLiteral("checkmark"), Qt::white, m.px(14));
            break;
        case RowState::current:
            painter.setPen(Qt::NoPen);
            painter.setBrush(P::accent());
            painter.drawEllipse(marker);
            painter.setPen(Qt::white);
            painter.setFont(m.font(11, QFont::DemiBold));
            painter.drawText(marker, Qt::AlignCenter, number);
            break;
        case RowState::upcoming:
            painter.setPen(QPen(m_dark ? P::white(0.175) : P::black(0.182), 1));
            painter.setBrush(Qt::NoBrush);
            // A pen 1 wide straddles its path, so the circle is drawn in by half a pixel to keep
            // the outline within the marker.
            painter.drawEllipse(marker.adjusted(0.5, 0.5, -0.5, -0.5));
            painter.setPen(palette.faint());
            painter.setFont(m.font(11));
            painter.drawText(marker, Qt::AlignCenter, number);
            break;
        }
        // At a scale of 1 the label starts at 10 + 20 + 8 = 38. The row is 256 - 2 × 14 = 228
        // wide, so with 10 kept free on the right the label has 180.
        const qreal x = marker.right() + m.px(8);
        painter.setFont(m.font(13, m_state == RowState::current ? QFont::DemiBold : QFont::Normal));
        painter.setPen(m_state == RowState::upcoming ? palette.secondaryText() : palette.primaryText());
        painter.drawText(QRectF(x, 0, width() - x - m.px(10), height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    }

private:
    OnboardingStep m_step;
    // Held by value, so painting doesn't depend on how long the caller's metrics live.
    OnboardingMetrics m_metrics;
    bool m_dark;
    RowState m_state = RowState::upcoming;
};

// The glyph and the wordmark.
class Brand : public QWidget
{
public:
    Brand(const OnboardingMetrics &metrics, bool dark, QWidget *parent)
        : QWidget(parent), m_metrics(metrics), m_dark(dark)
    {
        setFixedHeight(metrics.ipx(32));
        setAccessibleName(QStringLiteral("Orvel"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal icon = m_metrics.px(32);
        const QRectF tile(0, 0, icon, icon);
        QLinearGradient gradient(tile.topLeft(), tile.bottomLeft());
        gradient.setColorAt(0, P::hex(0x2E2150));
        gradient.setColorAt(1, P::hex(0x1A1433));
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        painter.drawRoundedRect(tile, m_metrics.px(8), m_metrics.px(8));
        // The glyph is inset by 15% of the tile on each side: a tile of 32 loses 4.8 per side and
        // leaves a square of 22.4.
        OrvelArt::paintGlyph(painter, tile.adjusted(icon * 0.15, icon * 0.15, -icon * 0.15, -icon * 0.15),
                             P::hex(0xF5A35C));
        // The wordmark's box keeps a width of 3.6 times its height and is centred against the
        // tile: at a scale of 1 it is 18.2 high and 65.52 wide, starting at x 38 and y 6.9.
        const qreal h = m_metrics.px(18.2);
        OrvelArt::paintWordmark(painter, QRectF(icon + m_metrics.px(6), (height() - h) / 2, h * 3.6, h),
                                P{m_dark}.primaryText());
    }

private:
    OnboardingMetrics m_metrics;
    bool m_dark;
};

// The note at the foot: filled, bordered, wrapping.
class NoteBox : public QWidget
{
public:
    // Paints only the background. The sidebar puts a layout and the note's label inside, and these
    // decide its height.
    NoteBox(const OnboardingMetrics &metrics, bool dark, QWidget *parent)
        : QWidget(parent), m_metrics(metrics), m_dark(dark)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal radius = m_metrics.px(10);
        painter.setPen(QPen(m_dark ? P::white(0.08) : P::black(0.08), 1));
        painter.setBrush(m_dark ? P::white(0.04) : P::black(0.03));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    }

private:
    OnboardingMetrics m_metrics;
    bool m_dark;
};

} // namespace

// The store is kept by reference and must outlive the sidebar. The rows and the note label have to
// exist before the closing refresh(), which fills them in for the step the store is already at.
OnboardingSidebar::OnboardingSidebar(OnboardingStore &store, const OnboardingMetrics &metrics, bool dark,
                                     QWidget *parent)
    : QWidget(parent), m_store(store), m_metrics(metrics), m_dark(dark)
{
    setObjectName(QStringLiteral("sidebar"));
    // refresh() derives the note's wrapping width from this 256 and from the margins set below, so
    // a change here has to be made there too.
    setFixedWidth(metrics.ipx(256));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(metrics.ipx(14), metrics.ipx(64), metrics.ipx(14), metrics.ipx(16));
    column->setSpacing(0);
    column->addWidget(new Brand(metrics, dark, this));
    column->addSpacing(metrics.ipx(24));
    auto *heading =
        new OnboardingLabel(QStringLiteral("First preset"), metrics.font(11, QFont::DemiBold), P{dark}.faint(), this);
    heading->setContentsMargins(metrics.ipx(10), 0, 0, 0);
    column->addWidget(heading);
    column->addSpacing(metrics.ipx(6));
    for (OnboardingStep step : OnboardingSteps::numbered()) {
        auto *row = new StepRow(step, metrics, dark, this);
        connect(row, &QAbstractButton::clicked, this, [this, step] {
            // Asked again at the click: letting the mouse pass through a row does not stop a click
            // made from code or by an assistive tool.
            if (m_store.canJump(step))
                m_store.setStep(step);
        });
        m_rows.append(row);
        column->addWidget(row);
        column->addSpacing(metrics.ipx(2));
    }
    column->addStretch(1);
    auto *box = new NoteBox(metrics, dark, this);
    auto *boxLayout = new QVBoxLayout(box);
    const int inset = metrics.ipx(12);
    boxLayout->setContentsMargins(inset, inset, inset, inset);
    m_note = new OnboardingLabel(QString(), metrics.font(12), P{dark}.secondaryText(), box);
    m_note->setObjectName(QStringLiteral("sidebarNote"));
    m_note->setTextFormat(Qt::RichText); // fixed texts only
    m_note->setWordWrap(true);
    boxLayout->addWidget(m_note);
    column->addWidget(box);
    connect(&m_store, &OnboardingStore::stepChanged, this, &OnboardingSidebar::refresh);
    refresh();
}

// Gives the note as plain text, without the markup and escaping that refresh() adds for the label.
QString OnboardingSidebar::noteText() const
{
    const auto [lead, rest] = OnboardingTexts::note(m_store.step());
    return lead + rest;
}

void OnboardingSidebar::refresh()
{
    for (QAbstractButton *button : m_rows) {
        // The cast holds because the constructor appends nothing but StepRow objects to m_rows.
        auto *row = static_cast<StepRow *>(button);
        row->setState(OnboardingTexts::rowState(row->step(), m_store.step()), m_store.canJump(row->step()));
    }
    const auto [lead, rest] = OnboardingTexts::note(m_store.step());
    // The texts are escaped so that "&" or "<" in them shows as written in the rich text label.
    // The arg() call with three strings fills the places in one pass, so a "%1" inside a text
    // would not be taken for a place marker.
    m_note->setText(QStringLiteral("<b style=\"color:%1\">%2</b>%3")
                        .arg(P{m_dark}.primaryText().name(), lead.toHtmlEscaped(), rest.toHtmlEscaped()));
    // What is left for the text of the 256: the column's side margins take 2 × 14 = 28, the box's
    // insets 2 × 12 = 24, and 8 more are kept free, which gives 196 before scaling.
    m_note->wrapWithin(m_metrics.ipx(256 - 28 - 24 - 8));
}

void OnboardingSidebar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_dark ? QColor(32, 32, 34) : QColor(242, 242, 245));
    // The translucent edge line lies over the last pixel column, so it must be drawn after the
    // fill.
    painter.fillRect(QRect(width() - 1, 0, 1, height()), m_dark ? P::white(0.08) : P::black(0.08));
}
