#pragma once

#include "ui/theme/ThemeWatcher.h"

#include <QWidget>

// The key of the tree's two folder symbols: "New" (outline, accent) and "Already there" (filled, secondary).
class Legend : public QWidget
{
    Q_OBJECT

public:
    explicit Legend(QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ThemeWatcher m_theme;
};
