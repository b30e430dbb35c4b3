#pragma once

#include "support/BenchmarkRun.h"

#include <QByteArray>
#include <QtGlobal>

// The main() of a benchmark program that needs widgets: its application object (of type `Application`) exists before
// the first benchmark runs, and it draws offscreen unless the caller chose a display. The program ends as every
// benchmark program does, without destroying the application under a plan or decode the last benchmark started.
template<typename Application>
int runWidgetBenchmarks(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Application application(argc, argv);
    BenchmarkRun::runAndLeave(argc, argv);
}
