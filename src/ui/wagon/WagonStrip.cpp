#include "ui/wagon/WagonStrip.h"

#include "ui/wagon/WagonPainter.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QWindow>

#include <chrono>
#include <cmath>

namespace {

constexpr int slowInterval = 33; // 30 frames a second once the wagon has arrived or stopped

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

QAccessibleInterface *hiddenStrip(const QString &className, QObject *object)
{
    if (className == QLatin1String("WagonStrip") && object && object->isWidgetType())
        return new HiddenAccessible(static_cast<QWidget *>(object));
    return nullptr;
}

int displayInterval(const QWidget *widget)
{
    const QScreen *screen = widget->screen();
    const double rate = screen && screen->refreshRate() > 1.0 ? screen->refreshRate() : 60.0;
    return std::max(1, int(1000.0 / rate));
}

// The outline of a bottom-right corner of `radius` in the continuous style: the curve starts farther from the
// corner than a circular arc would and bends in gradually, with the same depth at its middle.
QPainterPath continuousCorner(QPointF corner, double radius)
{
    const double extent = 1.528 * radius;
    const double handle = 0.178 * extent;
    QPainterPath path;
    path.moveTo(corner + QPointF(0, -extent));
    path.cubicTo(corner + QPointF(0, -handle), corner + QPointF(-handle, 0), corner + QPointF(-extent, 0));
    path.lineTo(corner);
    path.closeSubpath();
    return path;
}

} // namespace

WagonStrip::WagonStrip(const WagonStripInput &input, QWidget *parent)
    : QWidget(parent)
    , m_input(input)
    , m_driver(startingDriver(input))
    , m_clock(&WagonStrip::referenceClock)
{
    static const bool accessibleFactory = (QAccessible::installFactory(hiddenStrip), true);
    Q_UNUSED(accessibleFactory);
    setFixedHeight(stripHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_NoSystemBackground);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

WagonStrip::~WagonStrip() = default;

double WagonStrip::referenceClock()
{
    using namespace std::chrono;
    constexpr double referenceEpoch = 978307200.0; // 2001-01-01T00:00:00Z in Unix time
    const auto now = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    return double(now) / 1e6 - referenceEpoch;
}

void WagonStrip::setInput(const WagonStripInput &input)
{
    if (input == m_input)
        return;
    m_input = input;
    updateTimer();
    update();
}

void WagonStrip::setWagonPalette(const WagonPalette &palette)
{
    if (palette == m_palette)
        return;
    m_palette = palette;
    update();
}

void WagonStrip::setClock(std::function<double()> clock)
{
    m_clock = std::move(clock);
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
    const WagonStripStep step = stepStrip(m_driver, m_input, m_clock());
    m_driver = step.driver;
    m_frame = step.frame;

    const double scale = devicePixelRatioF();
    if (!WagonPainter(m_frame, width(), m_palette).render(m_cache, scale).isNull()) {
        QImage &frame = m_cache.frame();
        roundBottomCorners(frame, scale);
        QPainter p(this);
        p.drawImage(QRectF(0, 0, width(), stripHeight), frame);
    }
    // The pace depends on the frame just drawn: once the arrival has run its course the strip slows down.
    updateTimer();
}

void WagonStrip::roundBottomCorners(QImage &frame, double scale)
{
    const double extent = 1.528 * cornerRadius;
    const int side = int(std::ceil(extent * scale));
    if (m_cornerMaskScale != scale) {
        // Opaque where the strip is, transparent outside its bottom-right corner; mirrored for the left one.
        m_cornerMask = QImage(side, side, QImage::Format_ARGB32_Premultiplied);
        m_cornerMask.fill(Qt::black);
        QPainter p(&m_cornerMask);
        p.setRenderHint(QPainter::Antialiasing);
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        p.scale(scale, scale);
        p.fillPath(continuousCorner(QPointF(side / scale, side / scale), cornerRadius), Qt::black);
        p.end();
        m_cornerMaskLeft = m_cornerMask.mirrored(true, false);
        m_cornerMaskScale = scale;
    }
    const QSize size = frame.size();
    if (size.width() < 2 * side || size.height() < side)
        return;
    frame.setDevicePixelRatio(1.0);
    QPainter p(&frame);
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
    return handle && handle->isExposed();
}

void WagonStrip::updateTimer()
{
    if (m_input.reduceMotion || !windowVisible()) {
        m_timer.stop();
        return;
    }
    const int interval = m_driver.arrival >= 1.0 || m_input.stopped ? slowInterval : displayInterval(this);
    if (!m_timer.isActive() || m_timer.interval() != interval)
        m_timer.start(interval);
}

void WagonStrip::watchWindow()
{
    QWidget *top = window();
    if (top != m_watchedTop) {
        if (m_watchedTop)
            m_watchedTop->removeEventFilter(this);
        m_watchedTop = top;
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
    updateTimer();
}

void WagonStrip::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    updateTimer();
}

bool WagonStrip::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    switch (event->type()) {
    case QEvent::ParentChange:
    case QEvent::WinIdChange:
    case QEvent::WindowStateChange:
        watchWindow();
        updateTimer();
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
            updateTimer();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}
