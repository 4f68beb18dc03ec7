// The host runs of the SDK's flows as a player goes, scripted with
// PlayerScript against the loopback platform API (the host's
// "platformBaseUrl"): a game page that asks for the SDK and a login and may
// pay after it, the typed sign-in, and the user centre that the helper
// button opens.
#pragma once

#include "host/HostApplication.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIWindow.h"
#include "plsdk/core/PlatformSettings.h"
#include "plsdk/core/TSQHelperBtn.h"
#include "plsdk/core/TSQWindowManager.h"
#include "plsdk/pay/PLNewPayVC.h"
#include "plsdk/ucenter/PLSuTabBarVC.h"
#include "tests/host/PlayerScript.h"
#include "tests/host/PlayerSignIn.h"
#include "tests/host/SdkHostGame.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"
#include "tests/support/XTestInput.h"
#include "tests/support/XvfbDisplay.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace vorel::test {

// A game page that draws green frames, asks for the SDK and a login and,
// when `payAmount` is given, orders 60 gems for it once the player is in
// (a second later, as a player would).
inline void writePlatformGamePage(const std::filesystem::path& folder, const std::string& payAmount)
{
    writeGreenGamePage(folder, "flowgame");
    writeFile(folder / "index.html",
        "<!DOCTYPE html><html><body><script src=\"game.js\"></script><script src=\"platform.js\"></script>"
        "</body></html>");
    writeFile(folder / "platform.js",
        R"JS(
(function () {
    function send(name, value) { ExternalInterface.call(name, value); }
    window.onInitializeComplete = function () { send('onClickLogin', ''); };
    window.onUserInfo = function (value) {
        console.log('Signed in as ' + JSON.parse(value).userName);
        var amount = ')JS"
            + payAmount + R"JS(';
        if (!amount)
            return;
        setTimeout(function () {
            send('onClickPay', JSON.stringify({ orderID: 'cp-1', amount: amount, productId: 'gem60',
                productName: '元宝', moneyCount: 60, extension: 'x=1', serverID: '1', serverName: 'S1',
                roleID: 'r1', roleName: 'Ann', roleLevel: '1', vip: '0', moneyNum: '0', guildName: '' }));
        }, 1000);
    };
    send('initializationSDK', '');
})();
)JS");
}

// The host over that page, signing in at `server`.
class FlowRun {
public:
    FlowRun(const std::string& payAmount, bool headless)
    {
        writePlatformGamePage(dir.path() / "page", payAmount);
        replySignIn(server);
        options.headless = headless;
        options.frames = 60000; // only a bound for a broken run
        options.dataFolder = (dir.path() / "data").string();
        options.entryUrl = (dir.path() / "page").string();
        options.bundleFolder = sdkHostBundle().string();
        options.memoryEventsPath = quietMemoryEvents();
        options.settings = { { "platformBaseUrl", server.baseURL() } };
    }

    // Types the account and password on the login card and picks the sub-account.
    void signIn() { scriptTypedSignIn(script, server, capture); }

    // Runs the host with the script; false (with why) when it did not end well.
    testing::AssertionResult run()
    {
        HostApplication application(options);
        const auto outputPath = dir.path() / "messages.txt";
        FILE* output = std::fopen(outputPath.c_str(), "w");
        if (!output)
            return testing::AssertionFailure() << "no messages file";
        const int exitCode = script.run(application, output);
        std::fclose(output);
        if (exitCode != 0 || !script.finished())
            return testing::AssertionFailure() << "exit " << exitCode << ": " << script.failure() << "\n"
                                               << readFile(outputPath) << capture.text();
        return testing::AssertionSuccess();
    }

    std::vector<ApiRequest> requestsTo(const std::string& path) const
    {
        std::vector<ApiRequest> found;
        for (const ApiRequest& request : server.requests()) {
            if (request.path == path)
                found.push_back(request);
        }
        return found;
    }

    TempDir dir;
    PlatformApiServer server { std::string(PlatformSettings::defaultKeyAlphabet) };
    HostOptions options;
    LogCapture capture;
    PlayerScript script;
};

// The part of `view` on the screen, in screen points (the host's frames and
// windows have one pixel per point).
inline CGRect screenRect(UIView& view)
{
    const CGRect rect = view.convertRectToWindow(view.bounds());
    const CGRect window = view.window() ? view.window()->frame() : CGRect {};
    return { rect.x + window.x, rect.y + window.y, rect.width, rect.height };
}

// The user centre the helper button presented, or null.
inline PLSuTabBarVC* shownUserCentre()
{
    UIViewController* screen = TSQWindowManager::topScreen();
    return dynamic_cast<PLSuTabBarVC*>(screen);
}

template <typename Screen> Screen* tabRoot(size_t index)
{
    PLSuTabBarVC* tabs = shownUserCentre();
    if (!tabs || index >= tabs->viewControllers().size())
        return nullptr;
    auto* container = dynamic_cast<UINavigationController*>(tabs->viewControllers()[index].get());
    return container ? dynamic_cast<Screen*>(container->viewControllers().front().get()) : nullptr;
}

// Opens the user centre with the helper button, as it rests at its edge.
inline void openUserCentre(PlayerScript& script)
{
    script.tapView("the helper button", [] { return &TSQHelperBtn::shared(); }).waitFor("the user centre", [] {
        return shownUserCentre() != nullptr;
    });
}

// Opens the user centre by the helper button, then the tab `index` by its button.
inline void openUserCentreTab(PlayerScript& script, size_t index)
{
    openUserCentre(script);
    script
        .tapView("the tab " + std::to_string(index),
            [index]() -> UIView* {
                PLSuTabBarVC* centre = shownUserCentre();
                return centre ? centre->tabButtons().at(index).get() : nullptr;
            })
        .waitFor("the tab shown", [index] { return shownUserCentre() && shownUserCentre()->selectedIndex() == index; });
}

// An X display on Xvfb that takes XTest input, named in DISPLAY while it
// lives, for a flow in a window; why there is none, when there is none.
class XSession {
public:
    XSession()
    {
        if (!m_display.isRunning()) {
            m_unavailable = "no X display for a window: " + m_display.failure();
            return;
        }
        m_input = std::make_unique<XTestInput>(m_display.name());
        if (!m_input->isAvailable()) {
            m_unavailable = "the X server takes no XTest input";
            return;
        }
        m_variable = std::make_unique<DisplayVariableScope>(m_display.name());
    }

    const std::string& unavailable() const { return m_unavailable; }
    XTestInput& input() { return *m_input; }

private:
    XvfbDisplay m_display;
    std::unique_ptr<XTestInput> m_input;
    std::unique_ptr<DisplayVariableScope> m_variable;
    std::string m_unavailable;
};

inline bool payCentreIsOnPlatformCoins()
{
    PLNewPayVC* screen = PLNewPayVC::openScreen();
    return screen && screen->payStyle() == PLNewPayVC::PayStylePtb;
}

} // namespace vorel::test
