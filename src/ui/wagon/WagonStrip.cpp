/*
 * Runs the wagon scene as a widget. The frame loop only asks for repaints; the scene itself
 * advances in paintEvent(), which steps the driver to the clock's time, renders into the cache,
 * cuts the bottom corners and draws the result. Input and theme changes pass through withTheme()
 * and then updateLoop(), which is also called on show, hide and window events, so the loop runs
 * only while motion is allowed and the window is exposed.
 */
#include "ui/wagon/WagonStrip.h"

#include "ui/theme/FrameClock.h"
#include "ui/theme/ThemeEnvironment.h"
#include "ui/wagon/WagonPainter.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWindow>

#include <cmath>

namespace {

// The strip is decoration: the offload bar says the progress in words. Assistive technology skips it.
class HiddenAccessible : public QAccessibleWidget
{
public:
    explicit HiddenAccessible(QWidget *widget) : QAccessibleWidget(widget, QAccessible::Graphic) {}
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.invisible = true;
        return state;
    }
};

// Qt offers the factory a class name and an object; null for anything but the strip leaves the
// answer to other factories.
QAccessibleInterface *hiddenStrip(const QString &className, QObject *object)
{
    if (className == QLatin1String("WagonStrip") && object && object->isWidgetType())
        return new HiddenAccessible(static_cast<QWidget *>(object));
    return nullptr;
}

// The outline of a bottom-right corner of `radius` in the continuous style: the curve starts farther from the
// corner than a circular arc would and bends in gradually, with the same depth at its middle.
QPainterPath continuousCorner(QPointF corner, double radius)
{
    const double extent = 1.528 * radius;
    // At its middle the curve lies (1.528 + 3 × 0.272) / 8 = 0.293 of the radius from either edge,
    // just as a circle does (1 − 0.707).
    const double handle = 0.178 * extent;
    QPainterPath path;
    path.moveTo(corner + QPointF(0, -extent));
    path.cubicTo(corner + QPointF(0, -handle), corner + QPointF(-handle, 0), corner + QPointF(-extent, 0));
    // Closing through the corner makes the path enclose the part to be cut away, not the part that
    // stays.
    path.lineTo(corner);
    path.closeSubpath();
    return path;
}

} // namespace

WagonStrip::WagonStrip(const WagonStripInput &input, QWidget *parent)
    : QWidget(parent)
    , m_input(input)
    , m_driver(startingDriver(input))
    , m_theme(this, [this] { followTheme(); })
    , m_loop(m_theme, [this] { frame(); })
{
    // The theme can be asked only in the body: m_input and m_driver are initialised before
    // m_theme, which is declared after them.
    m_input = withTheme(m_input);
    // A static local installs the factory once per process, however many strips are made; the
    // comma supplies a value, since installFactory() returns none.
    static const bool accessibleFactory = (QAccessible::installFactory(hiddenStrip), true);
    Q_UNUSED(accessibleFactory);
    setFixedHeight(stripHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_NoSystemBackground);
}

WagonStrip::~WagonStrip() = default;

double WagonStrip::now() const
{
    const ThemeEnvironment *environment = m_theme.environment();
    return environment ? environment->clock().now() : 0.0;
}

int WagonStrip::frameInterval() const
{
    return slow() ? slowInterval : FrameTicker::frameIntervalMs;
}

void WagonStrip::frame()
{
    // Once arrived or stopped, a redraw on every other frame keeps the particles smooth at half the cost. Half a
    // frame of slack lets a ticker a little late still land on every other frame.
    const double since = m_loop.time() - m_lastRedraw;
    // If the ticker ran at 16 ms, the limit would be 25 ms: a frame after 16 ms is skipped and one
    // after 32 ms drawn. A skipped frame leaves m_lastRedraw alone, so the wait adds up.
    if (slow() && since < (slowInterval - FrameTicker::frameIntervalMs / 2.0) / 1000.0)
        return;
    m_lastRedraw = m_loop.time();
    update();
}

WagonStripInput WagonStrip::withTheme(WagonStripInput input) const
{
    input.reduceMotion = m_theme.reduceMotion();
    return input;
}

void WagonStrip::setInput(const WagonStripInput &input)
{
    const WagonStripInput next = withTheme(input);
    // Compared after the theme's value is filled in, so an input that differs only in reduceMotion
    // counts as unchanged.
    if (next == m_input)
        return;
    m_input = next;
    updateLoop();
    update();
}

void WagonStrip::followTheme()
{
    m_input = withTheme(m_input);
    updateLoop();
}

void WagonStrip::setWagonPalette(const WagonPalette &palette)
{
    if (palette == m_palette)
        return;
    m_palette = palette;
    update();
}

QSize WagonStrip::sizeHint() const
{
    return {600, stripHeight};
}

QSize WagonStrip::minimumSizeHint() const
{
    return {0, stripHeight};
}

void WagonStrip::paintEvent(QPaintEvent *)
{
    // The driver moves on only here, whatever caused the repaint, so slow() learns of an arrival
    // from the paint that reached it.
    const WagonStripStep step = stepStrip(m_driver, m_input, now());
    m_driver = step.driver;
    m_frame = step.frame;

    const double scale = devicePixelRatioF();
    if (!WagonPainter(m_frame, width(), m_palette).render(m_cache, scale).isNull()) {
        QImage &frame = m_cache.frame();
        // Cuts the corners into the cache's own image, not a copy.
        roundBottomCorners(frame, scale);
        QPainter p(this);
        p.drawImage(QRectF(0, 0, width(), stripHeight), frame);
    }
}

void WagonStrip::roundBottomCorners(QImage &frame, double scale)
{
    const double extent = 1.528 * cornerRadius;
    const int side = int(std::ceil(extent * scale));
    // The masks depend on the scale alone and are rebuilt when it changes, as when the strip moves
    // to another screen. The initial 0.0 forces the first build. At scale 2, 24.448 points become
    // 49 pixels a side.
    if (m_cornerMaskScale != scale) {
        // Opaque where the strip is, transparent outside its bottom-right corner; mirrored for the left one.
        m_cornerMask = QImage(side, side, QImage::Format_ARGB32_Premultiplied);
        m_cornerMask.fill(Qt::black);
        QPainter p(&m_cornerMask);
        p.setRenderHint(QPainter::Antialiasing);
        // Clear removes coverage whatever the brush colour, and antialiasing leaves a soft edge
        // along the curve.
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        p.scale(scale, scale);
        p.fillPath(continuousCorner(QPointF(side / scale, side / scale), cornerRadius), Qt::black);
        p.end();
        m_cornerMaskLeft = m_cornerMask.mirrored(true, false);
        m_cornerMaskScale = scale;
    }
    const QSize size = frame.size();
    // Too small for two corners side by side: the frame keeps square ones. At scale 2 that means
    // narrower than 98 pixels.
    if (size.width() < 2 * side || size.height() < side)
        return;
    // With a ratio of 1 the painter's coordinates are device pixels, matching the masks and
    // size(). The real ratio is put back once the painter has ended.
    frame.setDevicePixelRatio(1.0);
    QPainter p(&frame);
    // DestinationIn multiplies the frame's alpha by the mask's, so opaque mask pixels change
    // nothing and clear ones erase.
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    p.drawImage(QPoint(size.width() - side, size.height() - side), m_cornerMask);
    p.drawImage(QPoint(0, size.height() - side), m_cornerMaskLeft);
    p.end();
    frame.setDevicePixelRatio(scale);
}

bool WagonStrip::windowVisible() const
{
    if (!isVisible())
        return false;
    const QWidget *top = window();
    if (top->windowState() & Qt::WindowMinimized)
        return false;
    const QWindow *handle = top->windowHandle();
    // The native window does not exist until the top-level widget is created, so a null handle
    // counts as not visible.
    return handle && handle->isExposed();
}

void WagonStrip::updateLoop()
{
    m_loop.setRunning(!m_input.reduceMotion && windowVisible());
}

// Moves the event filters to the current top-level widget and its native window, either of which
// can change when the strip is reparented or first shown. Calling it again without a change does
// nothing. Both are held in QPointers, so a destroyed one reads as null and is not touched.
void WagonStrip::watchWindow()
{
    QWidget *top = window();
    if (top != m_watchedTop) {
        if (m_watchedTop)
            m_watchedTop->removeEventFilter(this);
        m_watchedTop = top;
        // A strip that is its own window gets these events in event() already.
        if (top != this)
            top->installEventFilter(this);
    }
    QWindow *handle = top->windowHandle();
    if (handle != m_watchedWindow) {
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = handle;
        if (handle)
            handle->installEventFilter(this);
    }
}

void WagonStrip::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    watchWindow();
    updateLoop();
}

void WagonStrip::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    updateLoop();
}

bool WagonStrip::event(QEvent *event)
{
    // The base class handles the event first, so the checks below see the state after it.
    const bool handled = QWidget::event(event);
    switch (event->type()) {
    case QEvent::ParentChange:
    case QEvent::WinIdChange:
    case QEvent::WindowStateChange:
        watchWindow();
        updateLoop();
        break;
    default:
        break;
    }
    return handled;
}

bool WagonStrip::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_watchedWindow || watched == m_watchedTop) {
        switch (event->type()) {
        case QEvent::Expose:
        case QEvent::WindowStateChange:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::PlatformSurface:
            // The window's handle may be new (made on first show); keep watching the live one.
            watchWindow();
            updateLoop();
            break;
        default:
            break;
        }
    }
    // Watched events are only observed here, then passed on.
    return QWidget::eventFilter(watched, event);
}
