#include "app/MakeModel.h"
#include "orvel/OrvelApp.h"
#include "ui/main/MainWindow.h"
#include "ui/prompt/ImportPromptPanels.h"

#include <QApplication>
#include <QDeadlineTimer>

namespace {

// Quitting waits this long at most for a running offload to stop and its verified copies to be recorded.
constexpr int quitWaitMsecs = 15000;

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    // Declared first, destroyed last: the log outlives the model and every thread.
    OrvelApp orvel(application, application.arguments());
    std::unique_ptr<AppModel> model = makeModel(orvel.defaults());
    model->importPrompter().setPresenter(std::make_unique<ImportPromptPanels>());

    // While the event loop can still deliver the copy's last records.
    QObject::connect(&application, &QCoreApplication::aboutToQuit, model.get(),
                     [&model] { model->shutDown(QDeadlineTimer(quitWaitMsecs)); });

    MainWindow window;
    window.show();
    const int status = application.exec();
    model.reset();
    return status;
}
