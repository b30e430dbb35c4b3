/*
 * Paints an info button and opens a popover window under it. Hovering and clicks go to
 * m_behaviour, which reports through showingChanged when the text should show or vanish, and that
 * opens or closes the window. While the popover is open, an event filter on the whole application
 * looks for Escape and for presses elsewhere and passes them to m_behaviour as dismissals. Hiding
 * or destroying the button tells m_behaviour that it is removed.
 */
#include "ui/theme/InfoHint.h"

#include "ui/theme/PopupAccess.h"
#include "ui/theme/Symbol.h"
#include "ui/theme/SystemColors.h"
#include "ui/theme/TextStyles.h"

#include <QApplication>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>

namespace {

constexpr int arrowHeight = 7;
constexpr int arrowHalfWidth = 9;
constexpr qreal cornerRadius = 8;

// The popover: a rounded card with an arrow on top pointing at the button, holding the text. A tooltip-type window
// so that it neither takes focus nor grabs the pointer.
class Popover : public QWidget
{
public:
    // The button is the parent, so the popover is destroyed with it at the latest. Only the dark
    // flag is kept from the theme, which is why a theme change needs a new popover.
    Popover(const QString &text, const QString &name, QWidget *button, const ResolvedTheme &theme)
        : QWidget(button, Qt::ToolTip | Qt::FramelessWindowHint)
        , m_dark(theme.isDark)
    {
        PopupAccess::popup(this, name);
        setAttribute(Qt::WA_ShowWithoutActivating);
        // The card paints itself; the window's square background would show in its corners.
        setAttribute(Qt::WA_NoSystemBackground);
        setObjectName(QStringLiteral("InfoHintPopover"));
        auto *layout = new QVBoxLayout(this);
        // The extra 7 at the top leaves room for the arrow, so the text starts 19 below the
        // window's top edge.
        layout->setContentsMargins(InfoHint::popoverInset, InfoHint::popoverInset + arrowHeight,
                                   InfoHint::popoverInset, InfoHint::popoverInset);
        auto *label = new QLabel(this);
        label->setTextFormat(Qt::PlainText);
        label->setText(text);
        label->setWordWrap(true);
        label->setFont(TextStyles::callout());
        label->setFixedWidth(InfoHint::popoverTextWidth);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, SystemColors::label(m_dark));
        label->setPalette(palette);
        layout->addWidget(label);
        // The window takes its size from the layout: 240 of text plus 12 on either side makes it
        // 264 wide, and the wrapped text sets the height.
        layout->setSizeConstraint(QLayout::SetFixedSize);
    }

    QPainterPath outline() const
    {
        // The half-point inset keeps the 1 wide outline stroke wholly inside the window.
        const QRectF body = QRectF(rect()).adjusted(0.5, arrowHeight + 0.5, -0.5, -0.5);
        QPainterPath path;
        path.addRoundedRect(body, cornerRadius, cornerRadius);
        QPainterPath arrow;
        const qreal x = m_arrowX;
        // The arrow's base lies 1 below the card's top edge, so the two shapes overlap and unite
        // into one outline with no line between them.
        arrow.moveTo(x - arrowHalfWidth, body.top() + 1);
        arrow.lineTo(x, 0.5);
        arrow.lineTo(x + arrowHalfWidth, body.top() + 1);
        arrow.closeSubpath();
        return path.united(arrow);
    }

    void setArrowX(qreal x)
    {
        // The mask is cut from the current rect(), so the window must have its final size before
        // this is called.
        m_arrowX = x;
        // Without a compositor a window cannot be see-through: the outline becomes the window's shape.
        setMask(QRegion(outline().toFillPolygon().toPolygon()));
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(outline(), m_dark ? QColor(0x2C, 0x2C, 0x2E) : QColor(0xFF, 0xFF, 0xFF));
        painter.strokePath(outline(), QPen(SystemColors::primary(m_dark, m_dark ? 0.22 : 0.16), 1));
    }

private:
    bool m_dark;
    qreal m_arrowX = 0;
};

} // namespace

// m_ownScheduler is declared before m_behaviour because m_behaviour is given a reference to the
// scheduler: it has to exist first and be destroyed later. With a scheduler passed in, none is
// created here.
InfoHint::InfoHint(const QString &text, const QString &subject, QWidget *parent, DelayScheduler *scheduler)
    : QAbstractButton(parent)
    , m_theme(this, [this] {
        // An open popover is rebuilt in the new theme without going through m_behaviour, so its
        // showing state is untouched. Closing clears m_popover, without which openPopover would
        // return early.
        if (m_popover) {
            closePopover();
            openPopover();
        }
    })
    , m_text(text)
    , m_subject(subject)
    , m_ownScheduler(scheduler ? nullptr : std::make_unique<TimerScheduler>())
    , m_behaviour(scheduler ? *scheduler : *m_ownScheduler, [this](bool showing) { showingChanged(showing); })
{
    PopupAccess::anchor(this, QAccessible::Button);
    setToolTip(text);
    setAccessibleName(QStringLiteral("About ") + subject);
    setAccessibleDescription(text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QAbstractButton::clicked, this, [this] { m_behaviour.click(); });
}

InfoHint::~InfoHint()
{
    m_behaviour.removed();
    // The filter may still be installed if the popover was open; removing it when it is not
    // installed does nothing.
    qApp->removeEventFilter(this);
}

QWidget *InfoHint::popover() const
{
    return m_popover;
}

void InfoHint::enterEvent(QEnterEvent *event)
{
    m_behaviour.hover(true);
    QAbstractButton::enterEvent(event);
}

void InfoHint::leaveEvent(QEvent *event)
{
    m_behaviour.hover(false);
    QAbstractButton::leaveEvent(event);
}

void InfoHint::showEvent(QShowEvent *event)
{
    // A hint that was open when its window went away opens again with it.
    if (isShowing())
        openPopover();
    QAbstractButton::showEvent(event);
}

void InfoHint::hideEvent(QHideEvent *event)
{
    m_behaviour.removed();
    // closePopover can run more than once: with no popover left it only removes the filter again.
    closePopover();
    QAbstractButton::hideEvent(event);
}

bool InfoHint::event(QEvent *event)
{
    // The popover already says it; a tooltip on top of it would only cover it.
    if (event->type() == QEvent::ToolTip && (isShowing() || m_behaviour.hasPendingTask()))
        return true;
    return QAbstractButton::event(event);
}

void InfoHint::showingChanged(bool showing)
{
    if (showing)
        openPopover();
    else
        closePopover();
}

void InfoHint::openPopover()
{
    // One popover at a time, and none for a hidden button, which would give it no place to point
    // at.
    if (m_popover || !isVisible())
        return;
    auto *popover = new Popover(m_text, accessibleName(), this, m_theme.theme());
    // The size must be settled before the position, since centring, clamping and the mask all use
    // it.
    popover->adjustSize();
    const QPoint anchor = mapToGlobal(QPoint(width() / 2, height()));
    QPoint topLeft(anchor.x() - popover->width() / 2, anchor.y());
    if (const QScreen *screen = this->screen()) {
        const QRect available = screen->availableGeometry();
        // The inner max keeps the upper bound from falling below the lower one on a screen
        // narrower than the popover, which std::clamp does not allow. On a screen from 0 to 1919,
        // a button centred at 1900 wants a left edge of 1768 and gets 1919 - 264 = 1655.
        topLeft.setX(std::clamp(topLeft.x(), available.left(), std::max(available.left(), available.right() - popover->width())));
    }
    popover->move(topLeft);
    // The arrow is measured from the clamped position, so it still points at the button when the
    // card had to shift: 1900 - 1655 = 245 rather than the middle, 132.
    popover->setArrowX(anchor.x() - topLeft.x());
    popover->show();
    m_popover = popover;
    qApp->installEventFilter(this);
}

void InfoHint::closePopover()
{
    qApp->removeEventFilter(this);
    if (m_popover) {
        m_popover->hide();
        // Deletion is deferred because closing can be set off from eventFilter, while an event is
        // still being delivered.
        m_popover->deleteLater();
    }
    m_popover = nullptr;
}

bool InfoHint::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_popover)
        return QAbstractButton::eventFilter(watched, event);
    // The popover never takes focus, so Escape arrives at some other widget and is caught here for
    // the whole application. Returning true keeps it from also acting there, such as closing a
    // dialog.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        m_behaviour.dismissed();
        return true;
    }
    // Presses also pass through the filter for objects that are not widgets, and the cast below is
    // valid only for widgets. The press is not consumed, so it still reaches what was clicked.
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        // A press on the button itself is its own click.
        if (widget != this && widget != m_popover && !m_popover->isAncestorOf(widget))
            m_behaviour.dismissed();
    }
    return QAbstractButton::eventFilter(watched, event);
}

void InfoHint::paintEvent(QPaintEvent *)
{
    const ResolvedTheme &theme = m_theme.theme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = isDown() ? SystemColors::label(theme.isDark) : SystemColors::secondary(theme.isDark);
    Symbol::paint(painter, QRectF(rect()), QStringLiteral("info.circle"), color, 15);
    // The ring shows only when the window's focus last moved by keyboard, so a mouse click does
    // not bring it up.
    if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
        painter.setPen(QPen(hexColor(theme.accentHex(), 0.6), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
}
