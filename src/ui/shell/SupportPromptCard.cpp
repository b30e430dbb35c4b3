/*
 * Asks a question on a card with three answers, and floats that card over a host widget for as
 * long as a store says so. Control runs in a circle: a button hands its choice to the store, the
 * store's isShowingChanged reaches follow(), and follow() sends one presence value towards 1 or 0.
 * place() turns that value into the card's opacity and position, so the buttons themselves never
 * hide anything. Both widgets keep a reference to the store, which must outlive them.
 */
#include "ui/shell/SupportPromptCard.h"

#include "app/support/SupportPromptStore.h"
#include "app/support/Support.h"
#include "ui/theme/MotionTuning.h"
#include "ui/theme/SystemColors.h"
#include "ui/theme/TextStyles.h"
#include "ui/theme/ThemeProminentButton.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr qreal cornerRadius = 16;

// The card's header picture: the theme's accent as a soft sky with a heart, drawn for whatever resolution it lands on.
class SupportHeader : public QWidget
{
public:
    SupportHeader(const ThemeWatcher &theme, QWidget *parent) : QWidget(parent), m_theme(theme)
    {
        setFixedSize(SupportPromptCard::headerSize);
        // Clicks on the picture go to the card beneath, as if the header were not there.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF area = rect();
        // The accent is read on each paint rather than kept, so a repaint is enough to pick up a
        // changed theme.
        const QColor accent = m_theme.theme().accent();
        QLinearGradient sky(area.topLeft(), area.bottomRight());
        sky.setColorAt(0, accent.lighter(150));
        sky.setColorAt(1, accent.darker(120));
        QPainterPath frame;
        frame.addRoundedRect(area, 12, 12);
        painter.fillPath(frame, sky);

        // A heart from two arcs and a point, centred.
        const QPointF centre = area.center() + QPointF(0, 6);
        const qreal size = 44;
        QPainterPath heart;
        // With size 44 the lower point lies 24.2 below the centre and the notch 15.4 above it. The
        // two curves mirror each other: the second takes the first one's control points in reverse
        // order with x negated, so a change to one side needs the same change on the other.
        heart.moveTo(centre + QPointF(0, size * 0.55));
        heart.cubicTo(centre + QPointF(-size * 1.1, -size * 0.1), centre + QPointF(-size * 0.55, -size * 0.9),
                      centre + QPointF(0, -size * 0.35));
        heart.cubicTo(centre + QPointF(size * 0.55, -size * 0.9), centre + QPointF(size * 1.1, -size * 0.1),
                      centre + QPointF(0, size * 0.55));
        painter.fillPath(heart, QColor(255, 255, 255, 235));
    }

private:
    const ThemeWatcher &m_theme;
};

} // namespace

SupportPromptCard::SupportPromptCard(SupportPromptStore &store, std::function<void()> openTipJar, QWidget *parent)
    : QWidget(parent), m_store(store), m_openTipJar(std::move(openTipJar)), m_theme(this, [this] { restyle(); })
{
    setObjectName(QStringLiteral("supportPromptCard"));
    setAccessibleName(QStringLiteral("Support Orvel"));
    setFocusPolicy(Qt::StrongFocus);
    // The widget is wider than the visible card by the shadow's room: 380 + 24 + 24 = 428. Only
    // the width is fixed; the height comes from the layout.
    setFixedWidth(cardWidth + shadowMargins.left() + shadowMargins.right());

    auto *column = new QVBoxLayout(this);
    // The layout starts inside the shadow margins, so nothing is placed on the shadow. The extra
    // 12 sets the picture off from the card's top edge, 16 + 12 = 28 from the widget's.
    column->setContentsMargins(shadowMargins.left(), shadowMargins.top() + 12, shadowMargins.right(),
                               shadowMargins.bottom());
    column->setSpacing(0);

    auto *header = new SupportHeader(m_theme, this);
    column->addWidget(header, 0, Qt::AlignHCenter);

    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(24, 12, 24, 0);
    texts->setSpacing(8);
    auto *title = new QLabel(QStringLiteral("Support Orvel"), this);
    title->setObjectName(QStringLiteral("title"));
    title->setTextFormat(Qt::PlainText);
    title->setFont(TextStyles::headline());
    title->setAlignment(Qt::AlignHCenter);
    texts->addWidget(title);
    m_message = new QLabel(message(), this);
    m_message->setObjectName(QStringLiteral("message"));
    m_message->setTextFormat(Qt::PlainText);
    m_message->setFont(TextStyles::callout());
    m_message->setAlignment(Qt::AlignHCenter);
    m_message->setWordWrap(true);
    texts->addWidget(m_message);
    column->addLayout(texts);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(16, 20, 16, 18);
    buttons->setSpacing(6);
    m_never = new QPushButton(QStringLiteral("Don’t Ask Again"), this);
    m_never->setObjectName(QStringLiteral("dontAskAgain"));
    m_never->setFlat(true);
    buttons->addWidget(m_never);
    buttons->addSpacing(8);
    // The stretch takes the spare width, which keeps the refusal at the left edge and the other
    // two answers together at the right.
    buttons->addStretch(1);
    m_later = new QPushButton(QStringLiteral("Maybe Later"), this);
    m_later->setObjectName(QStringLiteral("maybeLater"));
    buttons->addWidget(m_later);
    m_support = new ThemeProminentButton(QStringLiteral("Support Orvel"), this);
    m_support->setObjectName(QStringLiteral("supportOrvel"));
    m_support->setToolTip(QStringLiteral("Opens ") + Support::tipJarURL().toString() + QStringLiteral(" in your browser"));
    buttons->addWidget(m_support);
    column->addLayout(buttons);

    // restyle() dereferences m_message and m_never, so this first call has to come after both are
    // made. Later calls come from the theme watcher's callback.
    restyle();
    connect(m_never, &QPushButton::clicked, this, [this] { m_store.choose(SupportPromptChoice::never); });
    connect(m_later, &QPushButton::clicked, this, [this] { m_store.choose(SupportPromptChoice::later); });
    // The action goes to the store along with the choice instead of being called here, so this
    // handler does not open the page itself.
    connect(m_support, &QPushButton::clicked, this,
            [this] { m_store.choose(SupportPromptChoice::support, m_openTipJar); });
}

QString SupportPromptCard::message()
{
    return QStringLiteral("Orvel is made by one person at ") + QString::fromLatin1(Support::makerName)
           + QStringLiteral(". If it saves you time, you can chip in on Ko-fi. Thank you!");
}

// Gives the message and the refusing button the quieter secondary colour. A label draws its text
// with WindowText and a button with ButtonText; setting both roles lets one loop serve the two.
// Each starts from its own palette, so its other colours stay as they are.
void SupportPromptCard::restyle()
{
    const QColor secondary = SystemColors::secondary(m_theme.theme().isDark);
    for (QWidget *widget : {static_cast<QWidget *>(m_message), static_cast<QWidget *>(m_never)}) {
        QPalette palette = widget->palette();
        palette.setColor(QPalette::WindowText, secondary);
        palette.setColor(QPalette::ButtonText, secondary);
        widget->setPalette(palette);
    }
}

// The visible card is the widget less its shadow margins: a widget 428 wide gives a card from x =
// 24 to x = 404.
QRectF SupportPromptCard::cardRect() const
{
    return QRectF(rect()).marginsRemoved(QMarginsF(shadowMargins));
}

void SupportPromptCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Qt delivers a resize event before a widget is first painted, so paintEvent() finds the
    // shadow ready. No card size goes into it, which is why later resizes can keep the same one.
    if (m_shadow.isNull())
        m_shadow = SoftShadow::roundedRect(cornerRadius, Qt::NoPen, QColor(0, 0, 0, 64), 24, devicePixelRatioF());
}

void SupportPromptCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = cardRect();
    // The shadow is drawn first and 10 lower than the card, so it shows mostly below; the bottom
    // margin of 36 against 16 at the top leaves room for that.
    m_shadow.draw(painter, card.translated(0, 10));
    QPainterPath shape;
    shape.addRoundedRect(card, cornerRadius, cornerRadius);
    painter.fillPath(shape, palette().color(QPalette::Window));
    QColor border = palette().color(QPalette::WindowText);
    border.setAlphaF(0.08f);
    painter.setPen(QPen(border, 1));
    painter.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius - 0.5, cornerRadius - 0.5);
}

void SupportPromptCard::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Clicking the button keeps one path for this answer. Escape also arrives here from a
        // focused button that leaves it unhandled, since Qt passes ignored keys up to the parent.
        m_later->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

SupportPromptOverlay::SupportPromptOverlay(SupportPromptStore &store, std::function<void()> openTipJar, QWidget *host)
    : QWidget(host), m_store(store), m_host(host), m_theme(this), m_presence(m_theme, [this] { place(); })
{
    setObjectName(QStringLiteral("supportPromptOverlay"));
    m_card = new SupportPromptCard(store, std::move(openTipJar), this);
    // place() casts the card's effect to QGraphicsOpacityEffect without a check, so the effect
    // must be set before follow() runs and must keep this type. The card owns it.
    m_card->setGraphicsEffect(new QGraphicsOpacityEffect(m_card));
    host->installEventFilter(this);
    connect(&m_store, &SupportPromptStore::isShowingChanged, this, &SupportPromptOverlay::follow);
    hide();
    // The store may be showing already, in which case no change signal would come; this call picks
    // up the present state.
    follow();
}

QRect SupportPromptOverlay::coveredRect() const
{
    // A main window's menus stay in reach; its content does not.
    if (const auto *window = qobject_cast<QMainWindow *>(m_host); window && window->centralWidget())
        return window->centralWidget()->geometry();
    return m_host->rect();
}

// Brings the overlay in line with the store. Coming in, it is sized, shown and raised before the
// motion starts. Going out, it stays visible until the motion ends, so the content beneath remains
// covered during the fade.
void SupportPromptOverlay::follow()
{
    const bool showing = m_store.isShowing();
    if (showing) {
        setGeometry(coveredRect());
        show();
        raise();
        m_card->setFocus(Qt::OtherFocusReason);
    }
    const auto done = [this] {
        // The store is asked again because it may have started showing once more while the card
        // was leaving; hiding then would remove a card that is wanted.
        if (!m_store.isShowing())
            hide();
    };
    m_presence.springOrFade(showing ? 1 : 0, MotionCurve::springy(MotionTuning::entrance), MotionTuning::reducedFade,
                            done);
    place();
}

void SupportPromptOverlay::place()
{
    // Opacity is clamped to 0 to 1, but the slide uses the raw value, so a spring may carry the
    // card past its place. At 0.25 it sits 12 too low; at 1.05, (1 - 1.05) * 16 = -0.8 rounds to 1
    // too high.
    const double presence = std::clamp(m_presence.value(), 0.0, 1.0);
    static_cast<QGraphicsOpacityEffect *>(m_card->graphicsEffect())->setOpacity(presence);
    const QSize size = m_card->sizeHint().expandedTo(QSize(m_card->QWidget::width(), 0));
    const double slide = m_theme.reduceMotion() ? 0 : (1 - m_presence.value()) * slideDistance;
    const QPoint topLeft((width() - size.width()) / 2, (height() - size.height()) / 2 + int(std::lround(slide)));
    m_card->setGeometry(QRect(topLeft, size));
}

bool SupportPromptOverlay::eventFilter(QObject *watched, QEvent *event)
{
    // A layout request counts too, since the central widget can move while the host keeps its
    // size. A hidden overlay is skipped because follow() sets its geometry when it next shows.
    if (watched == m_host && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)
        && isVisible()) {
        setGeometry(coveredRect());
        place();
    }
    return QWidget::eventFilter(watched, event);
}
