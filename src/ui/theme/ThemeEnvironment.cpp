/*
 * Holds a theme choice and the desktop's appearance, resolves them to one theme and hands it to
 * widgets. The setters store their input and call recompute(), which updates palettes, sends the
 * widgets in scope a change event and emits signals, but only when something differs. A dynamic
 * property on a root widget or on the application points to its environment, and of() finds it by
 * walking up from a widget. Crossfades over the open windows run on the environment's own ticker.
 */
#include "ui/theme/ThemeEnvironment.h"

#include "platform/AppearancePortal.h"
#include "ui/theme/ApplicationPalette.h"
#include "ui/theme/Crossfade.h"
#include "ui/theme/FrameClock.h"
#include "ui/theme/MotionContext.h"
#include "ui/theme/ThemeResolution.h"
#include "ui/theme/ThemeStyle.h"

#include <QApplication>
#include <QStyle>
#include <QWidget>

namespace {

constexpr char environmentProperty[] = "orvelThemeEnvironment";
constexpr char fallbackName[] = "orvelFallbackThemeEnvironment";

ThemeEnvironment *environmentOn(const QObject *object)
{
    return qobject_cast<ThemeEnvironment *>(object->property(environmentProperty).value<QObject *>());
}

// The environment's own frames and switch, for the fades it lays over its windows.
class EnvironmentMotion final : public MotionContext
{
public:
    explicit EnvironmentMotion(ThemeEnvironment &environment) : m_environment(environment) {}
    FrameTicker *ticker() const override { return &m_environment.ticker(); }
    bool reduceMotion() const override { return m_environment.reduceMotion(); }

private:
    ThemeEnvironment &m_environment;
};

} // namespace

ThemeEnvironment::ThemeEnvironment(QObject *parent)
    : ThemeEnvironment(std::make_unique<SystemFrameClock>(), FrameTicker::Mode::automatic, parent)
{
}

// Order matters: the ticker takes the clock by reference after it has been moved into m_clock, so
// m_clock must be declared before m_ticker, and the choice, appearance and desktop need their
// values before resolve() reads them.
ThemeEnvironment::ThemeEnvironment(std::unique_ptr<FrameClock> clock, FrameTicker::Mode mode, QObject *parent)
    : QObject(parent)
    , m_clock(std::move(clock))
    , m_ticker(std::make_unique<FrameTicker>(*m_clock, mode))
    , m_motion(std::make_unique<EnvironmentMotion>(*this))
    , m_theme(ThemeResolution::resolve(m_themeID, m_appearance, m_desktop))
{
}

ThemeEnvironment::~ThemeEnvironment()
{
    // The fades move on this environment's frames: they go with it.
    for (const QPointer<Crossfade> &fade : std::as_const(m_fades))
        delete fade;
    // A root may have been attached to another environment since, so the property is cleared only
    // while it still points here.
    for (const QPointer<QWidget> &root : std::as_const(m_roots))
        if (root && environmentOn(root) == this)
            root->setProperty(environmentProperty, QVariant());
    if (m_appWide && qApp && environmentOn(qApp) == this)
        qApp->setProperty(environmentProperty, QVariant());
}

QEvent::Type ThemeEnvironment::changeEventType()
{
    // Registered once, so that every environment sends the same event type.
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

void ThemeEnvironment::setThemeID(ThemeID id)
{
    m_themeID = id;
    recompute();
}

void ThemeEnvironment::setChoice(ThemeID id, AppAppearance appearance)
{
    // Both values are stored before the one recompute(), so widgets never see the new theme with
    // the old appearance.
    m_themeID = id;
    m_appearance = appearance;
    recompute();
}

void ThemeEnvironment::setAppearance(AppAppearance appearance)
{
    m_appearance = appearance;
    recompute();
}

void ThemeEnvironment::setDesktop(const DesktopAppearance &desktop)
{
    m_desktop = desktop;
    recompute();
}

void ThemeEnvironment::follow(const AppearancePortal *portal)
{
    // With `this` as context, the connection ends when either the portal or the environment is
    // destroyed.
    connect(portal, &AppearancePortal::appearanceChanged, this, [this, portal] { setDesktop(portal->appearance()); });
    // The connection only brings later changes, so the present appearance is read at once.
    setDesktop(portal->appearance());
}

void ThemeEnvironment::applyToApplication()
{
    // From here openWindows(), widgetsInScope() and recompute() cover the whole application. The
    // theme itself has not changed, so recompute() would send nothing, and the events are sent
    // here.
    m_appWide = true;
    qApp->setProperty(environmentProperty, QVariant::fromValue(static_cast<QObject *>(this)));
    QApplication::setStyle(new ThemeStyle);
    QApplication::setPalette(applicationPalette(m_theme));
    QEvent event(changeEventType());
    for (QWidget *widget : QApplication::allWidgets())
        QCoreApplication::sendEvent(widget, &event);
}

void ThemeEnvironment::attach(QWidget *root)
{
    if (!root)
        return;
    // Roots that have been deleted leave null pointers behind; they are dropped here, and a root
    // attached twice is kept once.
    m_roots.removeAll(nullptr);
    if (!m_roots.contains(root))
        m_roots.append(root);
    // Set before the palette and the events, so that a widget calling of() while handling them
    // already finds this environment.
    root->setProperty(environmentProperty, QVariant::fromValue(static_cast<QObject *>(this)));
    // Child windows (popovers, dialogs) take the window's palette too.
    root->setAttribute(Qt::WA_WindowPropagation);
    root->setPalette(applicationPalette(m_theme));
    QEvent event(changeEventType());
    QCoreApplication::sendEvent(root, &event);
    for (QWidget *widget : root->findChildren<QWidget *>())
        QCoreApplication::sendEvent(widget, &event);
}

QList<QWidget *> ThemeEnvironment::openWindows() const
{
    QList<QWidget *> candidates;
    if (m_appWide)
        candidates = QApplication::topLevelWidgets();
    for (const QPointer<QWidget> &root : m_roots)
        if (root)
            candidates.append(root->window());
    QList<QWidget *> windows;
    for (QWidget *window : std::as_const(candidates)) {
        const Qt::WindowType type = window->windowType();
        // Skips hidden windows, popups, tooltips, duplicates (two roots in one window) and windows
        // that another environment governs.
        if (window->isVisible() && type != Qt::Popup && type != Qt::ToolTip && !windows.contains(window)
            && of(window) == this)
            windows.append(window);
    }
    return windows;
}

void ThemeEnvironment::crossfadeWindows(const std::function<void()> &change, const MotionCurve &curve)
{
    // Every window's look is taken before the change, which then recolours them all at once.
    for (QWidget *window : openWindows())
        fadeOver(window)->play([] {}, curve);
    change();
}

Crossfade *ThemeEnvironment::fadeOver(QWidget *window)
{
    static const QString name = QStringLiteral("themeFade");
    if (auto *fade = window->findChild<Crossfade *>(name, Qt::FindDirectChildrenOnly))
        return fade;
    auto *fade = new Crossfade(window, *m_motion);
    fade->setObjectName(name);
    m_fades.removeAll(nullptr);
    m_fades.append(fade);
    return fade;
}

// The nearest environment wins: the widget, its ancestors (through parentWidget(), so from a
// dialog to its parent window), the application, and last a shared fallback. Null comes back only
// when no application object exists.
ThemeEnvironment *ThemeEnvironment::of(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget())
        if (ThemeEnvironment *environment = environmentOn(w))
            return environment;
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return nullptr;
    if (ThemeEnvironment *environment = environmentOn(app))
        return environment;
    auto *fallback = app->findChild<ThemeEnvironment *>(QLatin1String(fallbackName), Qt::FindDirectChildrenOnly);
    if (!fallback) {
        // Owned by the application and found by name next time. It sets no property, so a later
        // applyToApplication() takes over.
        fallback = new ThemeEnvironment(app);
        fallback->setObjectName(QLatin1String(fallbackName));
        fallback->setAppearance(AppAppearance::light);
    }
    return fallback;
}

// A widget can be listed twice, as when a root lies inside another root or the environment is also
// app-wide.
QList<QWidget *> ThemeEnvironment::widgetsInScope() const
{
    QList<QWidget *> widgets;
    if (m_appWide)
        widgets = QApplication::allWidgets();
    for (const QPointer<QWidget> &root : m_roots) {
        if (!root)
            continue;
        widgets.append(root);
        widgets.append(root->findChildren<QWidget *>());
    }
    return widgets;
}

void ThemeEnvironment::recompute()
{
    const ResolvedTheme theme = ThemeResolution::resolve(m_themeID, m_appearance, m_desktop);
    // Compared with what was last handed out, so setting the same value again sends no events.
    const bool themeChanged = theme != m_theme;
    const bool motionChanged = reduceMotion() != m_reduceMotionSeen;
    if (!themeChanged && !motionChanged)
        return;
    // Stored before anything is announced, so that handlers read the new values.
    m_theme = theme;
    m_reduceMotionSeen = reduceMotion();
    if (themeChanged) {
        const QPalette palette = applicationPalette(m_theme);
        if (m_appWide)
            QApplication::setPalette(palette);
        for (const QPointer<QWidget> &root : std::as_const(m_roots))
            if (root)
                root->setPalette(palette);
    }
    if (motionChanged && reduceMotion())
        m_ticker->finishAll();
    // A widget may be deleted while others handle the event: only widgets that still exist receive it.
    QList<QPointer<QWidget>> widgets;
    for (QWidget *widget : widgetsInScope())
        widgets.append(widget);
    // A style sheet reads the palette once, when it polishes its widgets (palette(highlight) and the colours it
    // leaves to the style): set again, it reads the new one.
    if (themeChanged)
        for (const QPointer<QWidget> &widget : std::as_const(widgets))
            if (widget && !widget->styleSheet().isEmpty())
                widget->setStyleSheet(widget->styleSheet());
    for (const QPointer<QWidget> &widget : std::as_const(widgets)) {
        if (!widget)
            continue;
        QEvent event(changeEventType());
        QCoreApplication::sendEvent(widget, &event);
    }
    // Signals come last, when the widgets have already had their events; `this->` is needed
    // because the local bool hides the signal's name.
    if (themeChanged)
        Q_EMIT this->themeChanged();
    if (motionChanged)
        Q_EMIT reduceMotionChanged();
}
