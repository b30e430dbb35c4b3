#include "orvel/OrvelApp.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    // Everything else lives in the application object, which quits within its budget: QApplication, which goes last,
    // finds no work of Orvel's left to wait for.
    OrvelApp orvel(application, OrvelApp::executableOptions(application.arguments()));
    return orvel.run();
}
