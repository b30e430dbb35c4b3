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
// unless a colour is set). A number not known yet is told by a text in its place; when the text goes, the number
// comes on screen as it does the first time, counting up from 0.
class CountUpText : public QWidget
{
    Q_OBJECT

public:
    using Format = std::function<QString(double)>;

    CountUpText(Format format, QWidget *parent = nullptr);

    double value() const { return m_value; }
    void setValue(double value);
    // Shown in place of the number while it is not known; none: the number.
    void setPendingText(const std::optional<QString> &text);
    const std::optional<QString> &pendingText() const { return m_pending; }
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
    void countFromZero();

    ThemeWatcher m_theme;
    MotionValue m_shown;
    Format m_format;
    double m_value = 0;
    bool m_appeared = false;
    std::optional<QString> m_pending;
    std::optional<QColor> m_color;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
};
