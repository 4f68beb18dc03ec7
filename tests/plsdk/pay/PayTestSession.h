// The session the pay tests run with: the SDK started against the loopback
// platform API, with a signed-in player and the game's identifiers.
#pragma once

#include "plsdk/core/PLSdkContext.h"
#include "plsdk/core/ShareVale.h"
#include "tests/plsdk/core/PlatformSdkTest.h"

#include <cstdlib>
#include <optional>
#include <string>

namespace vorel::test {

// While it lives, web views fetch pages through URLSession and show their
// addresses, as where there is no display.
class WithoutDisplay {
public:
    WithoutDisplay()
    {
        if (const char* display = std::getenv("DISPLAY"))
            m_saved = display;
        unsetenv("DISPLAY");
    }
    ~WithoutDisplay()
    {
        if (m_saved)
            setenv("DISPLAY", m_saved->c_str(), 1);
    }
    WithoutDisplay(const WithoutDisplay&) = delete;
    WithoutDisplay& operator=(const WithoutDisplay&) = delete;

private:
    std::optional<std::string> m_saved;
};

class PayTestSession : public PlatformSdkTest {
protected:
    static constexpr const char* userName = "玩家一号";
    static constexpr const char* subUserName = "小号-2";
    static constexpr const char* gameID = "1089";
    static constexpr const char* appID = "77";
    static constexpr const char* channelID = "agent-9";

    void startSession(PlatformSettings settings = {})
    {
        startSdk(std::move(settings));
        ShareVale& share = ShareVale::sharedInstance();
        share.setUserName(userName);
        share.setSubUserName(subUserName);
        share.setGameID(gameID);
        share.setAppID(appID);
        share.setChanelid(channelID);
    }
    std::string advertisingIdentifier()
    {
        return PLSdkContext::current().advertisingIdentifierManager().advertisingIdentifier();
    }
};

} // namespace vorel::test
