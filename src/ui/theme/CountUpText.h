#pragma once

#include "ui/theme/MotionValue.h"
#include "ui/theme/ThemeWatcher.h"

#include <QWidget>

#include <functional>
#include <optional>

// A number shown as one line of text that counts to its value instead of jumping: from 0 over 0.8 seconds when it
// first comes on screen, and from the number shown to the new one over 0.45 seconds whenever the value changes.
// `format` writes every number shown, fractional ones included while counting; it decides the rounding. The
// accessible name is always the final number's text. Font and colour are the widget's (the palette's window text
// unless a colour is set).
class CountUpText : public QWidget
{
    Q_OBJECT

public:
    using Format = std::function<QString(double)>;

    CountUpText(Format format, QWidget *parent = nullptr);

    double value() const { return m_value; }
    void setValue(double value);
    void setTextColor(const QColor &color);
    void setAlignment(Qt::Alignment alignment);

    // The text on screen now.
    QString text() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    double numberShown() const;

    ThemeWatcher m_theme;
    MotionValue m_shown;
    Format m_format;
    double m_value = 0;
    bool m_appeared = false;
    std::optional<QColor> m_color;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
};
