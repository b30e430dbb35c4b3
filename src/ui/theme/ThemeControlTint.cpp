/*
 * Writes the theme's accent colours into a control's palette once at creation and again whenever
 * its watcher calls back. The tint is a child of the control and ends with it.
 */
#include "ui/theme/ThemeControlTint.h"

#include "ui/theme/ThemeWatcher.h"

#include <QWidget>

ThemeControlTint *ThemeControlTint::apply(QWidget *control)
{
    // A second call returns the first tint instead of stacking another.
    if (auto *existing = control->findChild<ThemeControlTint *>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new ThemeControlTint(control);
}

ThemeControlTint::ThemeControlTint(QWidget *control)
    : QObject(control)
    , m_control(control)
    , m_theme(new ThemeWatcher(control, [this] { tint(); }))
{
    // The watcher's callback holds `this`, so the watcher must not outlive the tint.
    m_theme->setParent(this);
    tint();
}

void ThemeControlTint::tint()
{
    const ResolvedTheme &theme = m_theme->theme();
    QPalette palette = m_control->palette();
    // The disabled group keeps its own colours.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Highlight, theme.accentFillColor());
        palette.setColor(group, QPalette::HighlightedText, hexColor(theme.onAccent()));
        palette.setColor(group, QPalette::Link, theme.accentTextColor());
    }
    m_control->setPalette(palette);
}
