#include "ui/main/MainWindow.h"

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
