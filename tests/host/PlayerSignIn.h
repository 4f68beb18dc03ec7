// The typed sign-in of the host tests that script a player: the replies of
// the loopback platform API for the account "player8" and what the player
// does on the login card.
#pragma once

#include "plsdk/core/PLLoginVC.h"
#include "tests/host/PlayerScript.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PlatformApiServer.h"

#include <string>

namespace vorel::test {

// The replies of one sign-in of "player8" up to the sub-account list, with
// the one sub-account "player8x1".
inline void replySignIn(PlatformApiServer& server)
{
    server.replyJson("login/dologin",
        R"({"z":1,"b":"player8","c":"pw123456","sid":"s1","d":"mainsign","e":"1700000000","rz":0,"nrz":"1"})");
    server.replyJson("Sdkmsg/getmsg", R"({"code":1,"msg":"ok","data":{"content":null,"status":0,"id":1}})");
    server.replyJson("login/xiaohao", R"({"code":1,"msg":"","data":[
        {"nickname":"主号","username":"player8x1","sign":"sub-sign","login_time":"1700000300","lasttime":1}]})");
    server.replyJson("Index/adddllog", R"({"a":1})");
}

constexpr const char* typedName = "player8";
constexpr const char* typedPassword = "pw123456";

// Waits until the login card has come in.
inline void scriptLoginCard(PlayerScript& script)
{
    script.waitFor("the login card", [] {
        PLLoginVC* card = PLLoginVC::shown();
        return card && card->loginView() && card->loginView()->transform() == CGAffineTransform {};
    });
}

// What a player does on the login card once it has come in: the account
// page, the account and the password typed and the login button; done once
// the login is sent, with the sub-account choice to come.
inline void scriptTypedLogin(PlayerScript& script, const PlatformApiServer& server)
{
    scriptLoginCard(script);
    script.tap("账号登录")
        .tap("pwdName")
        .type(typedName)
        .tap("pwdPassword")
        .type(typedPassword)
        .tap("pwdLogin")
        .waitForRequest(server, "login/dologin");
}

// The typed login, then the sub-account; done once the game logs that it is
// signed in.
inline void scriptTypedSignIn(PlayerScript& script, const PlatformApiServer& server, const LogCapture& capture)
{
    scriptTypedLogin(script, server);
    script.tap("subName").waitFor("the game signed in",
        [&capture] { return capture.text().find("Signed in as player8x1") != std::string::npos; });
}

} // namespace vorel::test
