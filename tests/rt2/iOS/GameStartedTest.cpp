// "@vorelGameStarted" reaches the host once per process, the first time the
// script rate is at least 1, with or without a board. This runs alone in its
// program because the report is process-wide.
#include "platform/foundation/RunLoop.h"
#include "rt2/core/ExternalInterface.h"
#include "rt2/core/NativeContext.h"
#include "rt2/core/RuntimeServices.h"
#include "rt2/iOS/FPSBoardIos.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace vorel {
namespace {

TEST(GameStartedTest, ReachesTheHostOnceWithTheNativeRate)
{
    // Once per process: a repeated run of this test starts afresh.
    FPSBoardIos::forgetGameStarted();
    std::vector<std::string> received;
    ExternalInterface::addHandler("@vorelGameStarted", [&](const std::string& value) { received.push_back(value); });
    NativeContext context(std::make_shared<RuntimeServices>());
    context.debugMode = true;

    int64_t microseconds = 5'000'000;
    const auto frame = [&](bool drew) {
        microseconds += 20'000; // 50 frames a second
        const TimeOfDay now { microseconds / 1000000, int32_t(microseconds % 1000000) };
        context.tickFps.tickAt(now);
        if (drew)
            context.presentFps.tickAt(now);
        fpsBoardUpdate(context);
        RunLoop::main().runUntilIdle();
    };

    for (int i = 0; i < 51; ++i)
        frame(false);
    EXPECT_TRUE(received.empty()) << "nothing drew yet";

    for (int i = 0; i < 51; ++i)
        frame(i % 5 == 0);
    ASSERT_EQ(std::vector<std::string> { "50" }, received);

    for (int i = 0; i < 200; ++i)
        frame(true);
    EXPECT_EQ(1u, received.size());
    ExternalInterface::reset();
}

} // namespace
} // namespace vorel
