#include "engine/BufferPool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>

TEST(BufferPool, LendsAlignedBuffersAndAWaitEndsOnStop)
{
    BufferPool pool(2, 1000);
    ASSERT_TRUE(pool.ready());
    EXPECT_EQ(pool.bufferSize(), BufferPool::alignment);
    char *a = pool.acquire();
    char *b = pool.acquire();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(a) % BufferPool::alignment, 0u);

    // All lent out: a waiting thread gets nothing once it is asked to stop, and a returned buffer goes to the next.
    std::jthread waiter([&](std::stop_token stop) { EXPECT_EQ(pool.acquire(stop), nullptr); });
    waiter.request_stop();
    waiter.join();
    pool.release(a);
    EXPECT_EQ(pool.acquire(), a);
    pool.release(a);
    pool.release(b);
}

TEST(BufferPool, MemoryThatCannotBeHadLeavesAPoolThatSaysSoAndNeverWaits)
{
    // Far beyond any address space: the mapping fails, and nothing is thrown on the copy thread.
    BufferPool pool(4, qint64(1) << 60);
    EXPECT_FALSE(pool.ready());
    EXPECT_EQ(pool.acquire(), nullptr);
}
