// Waiting for the platform API: the SDK's run loop runs until every request
// the SDK sent has been answered (its callback has run) and the work that
// followed has run too. A quiet spell at the server says nothing of a reply
// still on its way on a busy machine; this asks the SDK's own clients.
#pragma once

#include "platform/foundation/RunLoop.h"
#include "plsdk/core/PLSdkContext.h"

#include <chrono>
#include <functional>

namespace vorel::test {

// Runs `loop` until no platform request of the SDK is in flight but the
// `held` ones the test holds at the server, and nothing is left to run now
// (timers not yet due wait), or until `done` holds: a test may wait for one
// reply while it holds another. False after 30 seconds: a reply that never
// comes, the bound only of a broken test.
inline bool runUntilAnsweredOr(RunLoop& loop, const std::function<bool()>& done, size_t held = 0)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    const auto answered = [held] { return PLSdkContext::current().requestsInFlight() <= held; };
    for (;;) {
        const double left = std::chrono::duration<double>(limit - std::chrono::steady_clock::now()).count();
        if (left <= 0 || !loop.runUntil([&] { return done() || answered(); }, left))
            return false;
        // What the callbacks queued may send again.
        loop.runUntilIdle();
        if (done() || answered())
            return true;
    }
}

inline bool runUntilAnswered(RunLoop& loop, size_t held = 0)
{
    return runUntilAnsweredOr(
        loop, [] { return false; }, held);
}

} // namespace vorel::test
