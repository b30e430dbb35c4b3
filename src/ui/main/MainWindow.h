#pragma once

#include <QMainWindow>

class ContentView;
class MainToolbar;

// The main window: the card, media and destination stages live in it.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);

    static constexpr QSize minimumWindowSize{940, 580};
    static constexpr QSize defaultWindowSize{1080, 660};

    // The window's root, with the toolbar that goes with it; the window takes it over and deletes any root it had.
    void setContent(ContentView *content);
    // None until a root is set.
    ContentView *content() const { return m_content; }
    MainToolbar *toolbar() const { return m_toolbar; }

private:
    ContentView *m_content = nullptr;
    MainToolbar *m_toolbar = nullptr;
};
