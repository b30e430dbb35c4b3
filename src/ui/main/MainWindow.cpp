#include "ui/main/MainWindow.h"

#include "ui/main/ContentView.h"
#include "ui/main/MainToolbar.h"

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("main"));
    // Its name for the desktop too: X11 window managers and session managers tell windows apart by their role.
    setWindowRole(objectName());
    setWindowTitle(QStringLiteral("Orvel"));
    setMinimumSize(minimumWindowSize);
    resize(defaultWindowSize);
    setCentralWidget(new QWidget(this));
}

void MainWindow::setContent(ContentView *content)
{
    if (m_toolbar) {
        removeToolBar(m_toolbar);
        delete m_toolbar;
    }
    m_content = content;
    setCentralWidget(content);
    m_toolbar = new MainToolbar(content->model(), this);
    addToolBar(Qt::TopToolBarArea, m_toolbar);
}
