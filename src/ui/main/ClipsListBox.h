#pragma once

#include <QWidget>

// The frame of the media stage's list: a rounded, lightly filled box with a hairline border.
class ClipsListBox : public QWidget
{
public:
    ClipsListBox(QWidget *child, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;
};
