#include "platform/CoalescingWriter.h"

#include <gtest/gtest.h>

#include <QSemaphore>

#include <atomic>
#include <vector>

// While one job runs, later jobs wait and only the newest of them runs; whatever waits still runs when the writer goes.
TEST(CoalescingWriter, ABurstRunsOnceWithItsLastJobAndNothingWaitingIsLost)
{
    std::vector<int> ran; // touched by the writer's thread only, read after it joined or after waitUntilDone
    QSemaphore started;
    QSemaphore release;
    {
        CoalescingWriter writer;
        writer.submit([&] {
            started.release();
            release.acquire();
            ran.push_back(0);
        });
        started.acquire(); // the first job holds the thread
        for (int i = 1; i <= 5; ++i)
            writer.submit([&ran, i] { ran.push_back(i); });
        EXPECT_FALSE(writer.waitUntilDone(QDeadlineTimer(20))) << "done while a job still ran";
        release.release();
        ASSERT_TRUE(writer.waitUntilDone());
        EXPECT_EQ(ran, (std::vector<int>{0, 5}));

        writer.submit([&] {
            started.release();
            release.acquire();
            ran.push_back(6);
        });
        started.acquire();
        writer.submit([&] { ran.push_back(7); });
        release.release();
    }
    EXPECT_EQ(ran, (std::vector<int>{0, 5, 6, 7}));
}
