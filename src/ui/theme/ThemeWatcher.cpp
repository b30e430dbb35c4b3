#include "ui/theme/ThemeWatcher.h"

#include "ui/theme/ThemeEnvironment.h"

#include <QEvent>
#include <QWidget>

ThemeWatcher::ThemeWatcher(QWidget *widget, std::function<void()> changed)
    : m_widget(widget)
    , m_changed(std::move(changed))
{
    widget->installEventFilter(this);
    m_environment = ThemeEnvironment::of(widget);
    if (m_environment) {
        m_theme = m_environment->theme();
        m_reduceMotion = m_environment->reduceMotion();
    }
}

FrameTicker *ThemeWatcher::ticker() const
{
    return m_environment ? &m_environment->ticker() : nullptr;
}

bool ThemeWatcher::eventFilter(QObject *watched, QEvent *event)
{
    // A widget moved into a window with its children tells only itself, so the children look again when they are
    // polished or shown; both come before the widget's own handlers see the event.
    const QEvent::Type type = event->type();
    if (watched == m_widget
        && (type == ThemeEnvironment::changeEventType() || type == QEvent::ParentChange || type == QEvent::Polish
            || type == QEvent::Show))
        refresh();
    return QObject::eventFilter(watched, event);
}

void ThemeWatcher::refresh()
{
    ThemeEnvironment *const before = m_environment;
    m_environment = ThemeEnvironment::of(m_widget);
    if (!m_environment)
        return;
    const ResolvedTheme theme = m_environment->theme();
    const bool reduceMotion = m_environment->reduceMotion();
    // Another environment is another clock too: what its owner timed on the one it left must be looked at again, even
    // where the two look alike.
    if (theme == m_theme && reduceMotion == m_reduceMotion && m_environment == before)
        return;
    m_theme = theme;
    m_reduceMotion = reduceMotion;
    m_widget->update();
    if (m_changed)
        m_changed();
}
