// Waiting for the platform API: the SDK's run loop runs until every request
// the SDK sent has been answered (its callback has run) and the work that
// followed has run too. A quiet spell at the server says nothing of a reply
// still on its way on a busy machine; this asks the SDK's own clients.
#pragma once

#include "platform/foundation/RunLoop.h"
#include "plsdk/core/PLSdkContext.h"

#include <chrono>

namespace vorel::test {

// Runs `loop` until no platform request of the SDK is in flight and nothing
// is left to run now (timers not yet due wait). False after 30 seconds: a
// reply that never comes, the bound only of a broken test.
inline bool runUntilAnswered(RunLoop& loop)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    const auto answered = [] { return PLSdkContext::current().requestsInFlight() == 0; };
    for (;;) {
        const double left = std::chrono::duration<double>(limit - std::chrono::steady_clock::now()).count();
        if (left <= 0 || !loop.runUntil(answered, left))
            return false;
        // What the callbacks queued may send again.
        loop.runUntilIdle();
        if (answered())
            return true;
    }
}

} // namespace vorel::test
