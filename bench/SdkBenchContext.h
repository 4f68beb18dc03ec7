// The platform SDK started for a benchmark as the host starts it: a loopback
// platform API server, the SDK context on a manual clock and the host's
// bundle (its "PLSDK.bundle" layouts and pictures), on a 375 × 667 screen.
// The SDK is stopped and the screen put back when the context goes; screens
// and windows made on it go first.
#pragma once

#include "platform/foundation/ApplicationPaths.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/ManualWallClock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/UIScreen.h"
#include "plsdk/core/PLSDKResources.h"
#include "plsdk/core/PLSdkContext.h"
#include "tests/support/PlatformApiServer.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <string>

namespace vorel::bench {

class SdkBenchContext {
public:
    explicit SdkBenchContext(const std::filesystem::path& hostBundle)
    {
        PlatformSettings settings;
        settings.baseURL = m_server.baseURL();
        UIScreen::mainScreen().setBounds({ 0, 0, 375, 667 });
        PLSdkContext::start(m_loop, m_wallClock, ApplicationPaths(hostBundle, m_data.path()), settings);
        PLSDKResources::setApplicationBundle(hostBundle);
    }
    ~SdkBenchContext()
    {
        PLSdkContext::stop();
        PLSDKResources::setApplicationBundle({});
        UIScreen::mainScreen().reset();
    }
    SdkBenchContext(const SdkBenchContext&) = delete;
    SdkBenchContext& operator=(const SdkBenchContext&) = delete;

    test::PlatformApiServer& server() { return m_server; }
    RunLoop& loop() { return m_loop; }

private:
    test::PlatformApiServer m_server { std::string(PlatformSettings::defaultKeyAlphabet) };
    test::TempDir m_data;
    ManualClock m_clock;
    RunLoop m_loop { m_clock };
    ManualWallClock m_wallClock { 1700000000 };
};

} // namespace vorel::bench
