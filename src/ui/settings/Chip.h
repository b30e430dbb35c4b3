#pragma once

#include "ui/theme/MotionCurve.h"
#include "ui/theme/MotionTuning.h"
#include "ui/theme/MotionValue.h"
#include "ui/theme/ThemeWatcher.h"

#include <QWidget>

#include <functional>

class MotionEffect;
class QToolButton;

// One entry of a chip list: an optional orange warning mark, the text in a monospaced face and a remove button, on a
// faint capsule. A chip that joins or leaves a list the user is looking at grows from (or shrinks to) 0.8 of its
// size about its centre while it fades, on a quick spring; with reduced motion it simply comes or goes.
class Chip : public QWidget
{
    Q_OBJECT

public:
    Chip(const QString &text, bool warning, std::function<void()> remove, QWidget *parent = nullptr);

    // Comes in from nothing.
    void enter();
    // Goes, then runs `gone`; its remove button no longer takes clicks meanwhile.
    void leave(std::function<void()> gone);
    bool isLeaving() const { return m_leaving; }
    // How far the chip has come: 0 not there, 1 in place (a spring may pass it briefly).
    double presence() const { return m_presence.value(); }
    // The picture's opacity and size as drawn now (1 and 1 at rest).
    double drawnOpacity() const;
    double drawnScale() const;

    static MotionCurve transition() { return MotionCurve::springy(MotionTuning::quick); }
    static constexpr double smallest = 0.8;

    QString text() const { return m_text; }
    bool hasWarning() const { return m_warning; }
    QToolButton *removeButton() const { return m_remove; }
    bool isHovering() const { return m_hovering; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void paintRemove();
    void showPresence();

    QString m_text;
    bool m_warning;
    QToolButton *m_remove;
    bool m_hovering = false;
    bool m_leaving = false;
    ThemeWatcher m_motion;
    MotionValue m_presence;
    MotionEffect *m_effect = nullptr; // only while it comes or goes
};
