#pragma once

#include "platform/DesktopAppearance.h"
#include "stores/SettingsEnums.h"
#include "ui/theme/FrameTicker.h"
#include "ui/theme/MotionCurve.h"
#include "ui/theme/ResolvedTheme.h"

#include <QEvent>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class AppearancePortal;
class Crossfade;
class FrameClock;
class MotionContext;
class QWidget;

// The theme of a set of windows: it resolves the user's theme and appearance and the desktop's facts into one
// ResolvedTheme, keeps the reduced-motion switch and the one frame ticker that every animated widget uses, and
// re-themes its windows whenever any of it changes. Orvel has one for the whole application (applyToApplication);
// a window can be given its own (attach), which tests and previews use to show light and dark side by side.
// Widgets find the nearest environment through ThemeWatcher.
class ThemeEnvironment : public QObject
{
    Q_OBJECT

public:
    explicit ThemeEnvironment(QObject *parent = nullptr);
    // With its own clock and ticker mode: a manual ticker with a manual clock freezes every animation in time.
    ThemeEnvironment(std::unique_ptr<FrameClock> clock, FrameTicker::Mode mode, QObject *parent = nullptr);
    ~ThemeEnvironment() override;

    ThemeID themeID() const { return m_themeID; }
    AppAppearance appearance() const { return m_appearance; }
    const DesktopAppearance &desktop() const { return m_desktop; }
    void setThemeID(ThemeID id);
    void setAppearance(AppAppearance appearance);
    // Both of the user's choices at once, re-theming once.
    void setChoice(ThemeID id, AppAppearance appearance);
    void setDesktop(const DesktopAppearance &desktop);

    const ResolvedTheme &theme() const { return m_theme; }
    bool reduceMotion() const { return m_desktop.reducedMotion; }
    FrameTicker &ticker() { return *m_ticker; }
    const FrameClock &clock() const { return *m_clock; }

    // Follows the desktop portal's facts from now on.
    void follow(const AppearancePortal *portal);

    // Makes this the environment of every window that has none of its own: the Fusion style, this theme's palette
    // for the whole application, and re-theming of every widget on a change.
    void applyToApplication();
    // Makes this the environment of `root` and everything in it, including its child windows.
    void attach(QWidget *root);

    // The windows on screen that take their theme from this environment (menus and tooltips aside).
    QList<QWidget *> openWindows() const;
    // Makes `change` (of the theme or the appearance) with every open window fading from its look before the change
    // to its look after it, all on `curve`, so that no window changes a step ahead of another. With reduced motion
    // the change simply happens.
    void crossfadeWindows(const std::function<void()> &change, const MotionCurve &curve);
    // The fade laid over `window` when the theme changes (made on first use, one per window).
    Crossfade *fadeOver(QWidget *window);

    // The environment `widget` lives in: the nearest attached one above it, else the application's, else a default
    // one (the light Default theme) that exists as long as the application.
    static ThemeEnvironment *of(const QWidget *widget);
    // Sent to every widget of an environment's windows after its theme or reduced-motion switch changed.
    static QEvent::Type changeEventType();

Q_SIGNALS:
    void themeChanged();
    void reduceMotionChanged();

private:
    void recompute();
    QList<QWidget *> widgetsInScope() const;

    std::unique_ptr<FrameClock> m_clock;
    std::unique_ptr<FrameTicker> m_ticker;
    std::unique_ptr<MotionContext> m_motion; // the fades' view of this environment
    ThemeID m_themeID = ThemeID::standard;
    AppAppearance m_appearance = AppAppearance::system;
    DesktopAppearance m_desktop;
    ResolvedTheme m_theme;
    bool m_reduceMotionSeen = false;
    bool m_appWide = false;
    QList<QPointer<QWidget>> m_roots;
    QList<QPointer<Crossfade>> m_fades;
};
