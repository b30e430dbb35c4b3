#include "platform/ProcessEnd.h"

#include "platform/DeviceWork.h"

#include <QThreadPool>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <iostream>
#include <unistd.h>

namespace ProcessEnd {

bool waitForBackgroundWork(QDeadlineTimer deadline)
{
    if (!DeviceWork::waitForAllJobs(deadline))
        return false;
    QThreadPool *const global = QThreadPool::globalInstance();
    if (!global)
        return true;
    const qint64 left = deadline.remainingTime();
    return global->waitForDone(left < 0 ? -1 : int(std::min<qint64>(left, INT_MAX)));
}

int runningJobs()
{
    const QThreadPool *const global = QThreadPool::globalInstance();
    return DeviceWork::runningJobs() + (global ? global->activeThreadCount() : 0);
}

void leaveNow(int status)
{
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    // _exit rather than _Exit or quick_exit: a ThreadSanitizer build intercepts this one, and still turns its reports
    // into the exit status.
    ::_exit(status);
}

} // namespace ProcessEnd
