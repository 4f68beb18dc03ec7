// Waiting for work that other threads finish: runs the main thread's callback
// list until a condition holds. The limit only keeps a broken test from
// hanging the suite; no test relies on it to pass.
#pragma once

#include "rt2/base/AsyncTaskPool.h"

#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <thread>

namespace vorel::test {

// Runs AsyncTaskPool's main-thread callbacks until `done()` is true; after
// 30 seconds fails the test with `what` and returns.
template <typename Done> void drainUntil(Done&& done, const std::string& what = "the work never finished")
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        ASSERT_LT(std::chrono::steady_clock::now(), limit) << what;
        AsyncTaskPool::runMainThreadCallbacks();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

} // namespace vorel::test
