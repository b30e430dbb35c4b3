#include "orvel/OrvelApp.h"
#include "platform/ProcessEnd.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    int status = 0;
    {
        // Everything else lives in the application object, which quits within its budget: by its end the ledger and
        // the settings are on disk, every job of Orvel's has ended and the log is written.
        OrvelApp orvel(application, OrvelApp::executableOptions(application.arguments()));
        status = orvel.run();
    }
    // What is left is the libraries' own ending (QApplication's, then the exit handlers of the fonts, the codecs, the
    // display and the bus), which holds nothing of the user's and kept a loaded machine's process a fifth of a second
    // past the quit: the process leaves without it.
    ProcessEnd::leaveNow(status);
}
