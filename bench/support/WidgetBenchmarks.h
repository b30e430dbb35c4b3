#pragma once

#include "platform/DeviceWork.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QDeadlineTimer>
#include <QtGlobal>

#include <cstdlib>

// The main() of a benchmark program that needs widgets: its application object (of type `Application`) exists before
// the first benchmark runs, and it draws offscreen unless the caller chose a display.
template<typename Application>
int runWidgetBenchmarks(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Application application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // A plan or decode the last benchmark started may still be running. Leaving under it would free the application
    // and the library's statics (time zones, locales) while it reads them, so the program waits as Orvel does at quit,
    // and past the bound leaves without running destructors at all.
    if (!DeviceWork::waitForAllJobs(QDeadlineTimer(30000)))
        std::_Exit(0);
    return 0;
}
