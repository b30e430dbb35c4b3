#pragma once

#include "ui/theme/MotionContext.h"
#include "ui/theme/ResolvedTheme.h"
#include "ui/theme/ThemeEnvironment.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

// A widget's view of the theme environment it lives in: the resolved theme and the reduced-motion switch, kept up to
// date when the environment changes or the widget moves to another window, so that paint code only reads them.
// After a change it repaints the widget and calls `changed`.
class ThemeWatcher : public QObject, public MotionContext
{
    Q_OBJECT

public:
    explicit ThemeWatcher(QWidget *widget, std::function<void()> changed = {});

    const ResolvedTheme &theme() const { return m_theme; }
    bool reduceMotion() const override { return m_reduceMotion; }
    FrameTicker *ticker() const override;
    ThemeEnvironment *environment() const { return m_environment; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();

    QWidget *m_widget;
    std::function<void()> m_changed;
    QPointer<ThemeEnvironment> m_environment;
    ResolvedTheme m_theme;
    bool m_reduceMotion = false;
};
