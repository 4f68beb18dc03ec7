// The fixture of the platform SDK's tests: the SDK started on a run loop over
// a manual clock, with a settable wall clock, fresh bundle and data folders
// and the loopback platform API server as its base URL.
#pragma once

#include "platform/foundation/ManualClock.h"
#include "platform/foundation/ManualWallClock.h"
#include "platform/foundation/RunLoop.h"
#include "plsdk/core/PLSdkContext.h"
#include "tests/plsdk/core/RunUntilAnswered.h"
#include "tests/support/PlatformApiServer.h"
#include "tests/support/TempDir.h"

#include <functional>
#include <gtest/gtest.h>

namespace vorel::test {

class PlatformSdkTest : public testing::Test {
protected:
    ~PlatformSdkTest() override { PLSdkContext::stop(); }

    // Starts the SDK; the base URL is the server's unless `settings` names another.
    void startSdk(PlatformSettings settings = {})
    {
        if (settings.baseURL == PlatformSettings {}.baseURL)
            settings.baseURL = server.baseURL();
        PLSdkContext::start(runLoop, wallClock, ApplicationPaths(bundle(), data()), std::move(settings));
    }

    // Runs the SDK's run loop until `condition` holds (false after 30 s).
    bool runUntil(const std::function<bool()>& condition) { return runLoop.runUntil(condition, 30); }

    std::filesystem::path bundle() const { return folder.path() / "bundle"; }
    std::filesystem::path data() const { return folder.path() / "data"; }

    PlatformApiServer server { std::string(PlatformSettings::defaultKeyAlphabet) };
    TempDir folder;
    ManualClock clock;
    RunLoop runLoop { clock };
    ManualWallClock wallClock { 1700000000.75 };
};

} // namespace vorel::test
