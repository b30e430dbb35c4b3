#pragma once

#include "ui/theme/MotionValue.h"
#include "ui/theme/SoftShadow.h"
#include "ui/theme/ThemeWatcher.h"

#include <QPushButton>

// The button of Orvel's main actions: filled with the theme's button gradient (a solid colour when the theme is
// plain), a fine light border, a soft glow, a sheen under the pointer and a darkening while pressed. Large buttons
// are roomier. The widget keeps a few points around the button for its glow.
class ThemeProminentButton : public QPushButton
{
    Q_OBJECT

public:
    enum class ControlSize { mini, small, regular, large, extraLarge };

    explicit ThemeProminentButton(const QString &text, QWidget *parent = nullptr);

    ControlSize controlSize() const { return m_controlSize; }
    void setControlSize(ControlSize size);

    struct Metrics
    {
        qreal cornerRadius;
        qreal horizontalMargin;
        qreal verticalMargin;
        qreal minimumHeight;
        QFont font;
    };
    // Large buttons use the body text and wider margins; every other size the callout text.
    static Metrics metrics(ControlSize size);
    // The room around the button's shape that its glow may use.
    static constexpr QMargins glowMargins{4, 3, 4, 5};

    // The button's shape inside the widget.
    QRectF shapeRect() const;
    bool isHovering() const { return m_hovering; }
    // 0 at rest, 1 fully pressed (it takes 0.12 seconds).
    double pressAmount() const { return m_press.value(); }
    // Sets the text; when it replaces another, the new text rises into place on a spring as the old one rolls up and
    // away, as a count going up does (at once with reduced motion). A title that arrives while one rolls takes the
    // place of the one coming in, and the roll under way lands it.
    void rollText(const QString &text);
    // How far the new text has risen: 1 at rest.
    double textRoll() const { return m_roll.value(); }
    // The title leaving while a new one rolls in; empty at rest.
    QString leavingText() const { return m_roll.isAnimating() ? m_previousText : QString(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool hitButton(const QPoint &pos) const override;

private:
    bool isPressedNow() const;
    void followPressed();
    void makeGlow();

    ThemeWatcher m_theme;
    MotionValue m_press;
    MotionValue m_roll;
    QString m_previousText; // the text rolling away
    ControlSize m_controlSize = ControlSize::regular;
    bool m_hovering = false;
    bool m_pressedShown = false;
    SoftShadow m_glow;
};
