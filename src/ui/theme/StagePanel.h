#pragma once

#include "ui/theme/MotionValue.h"
#include "ui/theme/SoftShadow.h"
#include "ui/theme/StageHeader.h"
#include "ui/theme/ThemeWatcher.h"

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

// The container of one stage of the main window: a numbered header above the stage's own content, on a frosted
// panel whose border lights up in the theme's colours while the stage needs the user. Turning active pulses the
// whole panel once, its content with it. The panel keeps `glowMargin` points around its frame for the glow, so its
// visible edge lies that far inside the widget.
class StagePanel : public QWidget
{
    Q_OBJECT

public:
    StagePanel(int number, const QString &title, StageState state, QWidget *parent = nullptr);

    StageState state() const { return m_header->state(); }
    void setState(StageState state);
    // The stage's own view; the panel takes it over, and deletes any content it had.
    void setContent(QWidget *content);
    QWidget *content() const { return m_content; }
    StageHeader *header() const { return m_header; }
    // A widget on the header's line, after the title (the media stage's counts): the line the title leaves empty is
    // height the content would otherwise lose. The panel takes it over; one at most.
    void setHeaderAccessory(QWidget *accessory);

    static constexpr int glowMargin = 8;
    static constexpr int inset = 16;
    static constexpr qreal cornerRadius = 14;

    // How often the panel turned active after it came on screen, with motion allowed: each one pulses.
    int activations() const { return m_activations; }
    // 0 with the resting border, 1 with the active one.
    double activeAmount() const { return m_active.value(); }
    // The pulse's scale (1 at rest).
    double pulseScale() const { return m_pulse.value(); }
    // A scale the stage asks for on top of the pulse (a stage under a dragged folder grows); 1 by default.
    void setGrowth(double scale);
    double growth() const { return m_growth; }
    // The scale the whole panel, content included, is drawn at now.
    double drawnScale() const;
    // The frame: the widget less the glow margin.
    QRectF frameRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void pulse();
    void followScale();
    void makeGlow();

    ThemeWatcher m_theme;
    MotionValue m_active;
    MotionValue m_pulse;
    QVBoxLayout *m_layout;
    StageHeader *m_header;
    QPointer<QWidget> m_content;
    SoftShadow m_glow;
    double m_growth = 1;
    int m_activations = 0;
    bool m_appeared = false;
};
