/*
 * Checks isMainThread() and the VOREL_ASSERT_MAIN_THREAD() guard, which aborts off the main thread
 * in debug builds and does nothing under NDEBUG.
 */
#include "rt2/base/MainThread.h"

#include <gtest/gtest.h>
#include <thread>

namespace {

int mainThreadOnlyCalls = 0;

void mainThreadOnly()
{
    VOREL_ASSERT_MAIN_THREAD();
    ++mainThreadOnlyCalls;
}

void callFromAnotherThread()
{
    std::thread([] { mainThreadOnly(); }).join();
}

TEST(MainThread, IsTheProcessFirstThreadOnly)
{
    EXPECT_TRUE(vorel::isMainThread());
    bool onWorker = true;
    std::thread([&onWorker] { onWorker = vorel::isMainThread(); }).join();
    EXPECT_FALSE(onWorker);
}

TEST(MainThread, ACheckedFunctionRunsOnTheMainThread)
{
    // The counter is shared between tests, so it is reset before use; a count of 1 shows that
    // control got past the guard.
    mainThreadOnlyCalls = 0;
    mainThreadOnly();
    EXPECT_EQ(mainThreadOnlyCalls, 1);
}

#ifdef NDEBUG
TEST(MainThread, ReleaseBuildsLeaveTheCheckOut)
{
    mainThreadOnlyCalls = 0;
    callFromAnotherThread();
    EXPECT_EQ(mainThreadOnlyCalls, 1);
}
#else
TEST(MainThreadDeathTest, ACallFromAnotherThreadAbortsNamingTheFunction)
{
    // The statement runs in a child process, so the abort does not end the test run.
    EXPECT_DEATH(callFromAnotherThread(), "mainThreadOnly.* must run on the main thread");
}
#endif

} // namespace
