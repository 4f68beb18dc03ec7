// The session the pay tests run with: the SDK started against the loopback
// platform API, with a signed-in player and the game's identifiers.
#pragma once

#include "plsdk/core/PLSdkContext.h"
#include "plsdk/core/ShareVale.h"
#include "tests/plsdk/core/PlatformSdkTest.h"

namespace vorel::test {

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
