#pragma once

#include <QMainWindow>

// The main window: the card, media and destination stages live in it.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);

    static constexpr QSize minimumWindowSize{940, 580};
    static constexpr QSize defaultWindowSize{1080, 660};
};
