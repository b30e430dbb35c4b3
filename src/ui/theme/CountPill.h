#pragma once

#include "ui/theme/MotionValue.h"
#include "ui/theme/ThemeWatcher.h"

#include <QWidget>

#include <optional>

// A small capsule with a symbol and a count ("12", "1.4 GB"), tinted in the accent colour unless given a tint of its
// own. A new text rolls in from below as the old one rolls away (not with reduced motion). Shown as plain text.
class CountPill : public QWidget
{
    Q_OBJECT

public:
    CountPill(const QString &text, const QString &symbolName, std::optional<QColor> tint = std::nullopt,
              QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    void setTint(std::optional<QColor> tint);
    // The tint, or the theme's accent.
    QColor pillColor() const;
    // 1 when the text has settled.
    double roll() const { return m_roll.value(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ThemeWatcher m_theme;
    MotionValue m_roll;
    QString m_text;
    QString m_previous;
    QString m_symbol;
    std::optional<QColor> m_tint;
};
