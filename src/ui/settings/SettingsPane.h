#pragma once

#include <QScrollArea>

// The frame of the form panes: exactly 560 points wide and as tall as the form, but never taller than `maxHeight`;
// beyond that the form scrolls.
class SettingsPane : public QScrollArea
{
    Q_OBJECT

public:
    static constexpr int paneWidth = 560;

    SettingsPane(QWidget *form, int maxHeight, QWidget *parent = nullptr);
    QSize sizeHint() const override;

private:
    int m_maxHeight;
};
