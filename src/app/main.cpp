/*
 * Creates the QApplication first, then OrvelApp and the window, and runs the event loop.
 */
#include "app/OrvelApp.h"
#include "ui/main/MainWindow.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    OrvelApp orvel(application, application.arguments());

    MainWindow window;
    window.show();
    return application.exec();
}
