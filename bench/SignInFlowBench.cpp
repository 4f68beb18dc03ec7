// The whole automatic sign-in through the login window on a manual clock:
// the window opens, signs in with the kept account, asks for the notice,
// lists the sub-accounts, reports the chosen one and closes, to the success
// callback; beside it the same four requests sent straight through the
// account API and the two clients, which is what the loopback server and
// the transfer cost. The difference is the window's own time per sign-in.
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/ManualWallClock.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"
#include "plsdk/core/NetWorkManager.h"
#include "plsdk/core/PLAccountApi.h"
#include "plsdk/core/PLLoginVC.h"
#include "plsdk/core/PLSDKResources.h"
#include "plsdk/core/PLSdkContext.h"
#include "plsdk/core/ShareVale.h"
#include "plsdk/core/TSQZamNetTool.h"
#include "tests/support/PlatformApiServer.h"
#include "tests/support/TempDir.h"

#include <benchmark/benchmark.h>
#include <stb_image_write.h>
#include <vector>

namespace {

using namespace vorel;

// One signed-out phone screen with its own server, folder and clocks, shared by both benchmarks so
// that they meet the same canned replies. The constructor prepares the bundle, the SDK and the
// kept account; after that signIn or requestsOnly can be called again and again.
class SignInScreen {
public:
    SignInScreen()
    {
        UIScreen::mainScreen().setBounds({ 0, 0, 375, 667 });
        m_window.setOpaque(true);
        m_window.makeKeyAndVisible();
        const auto images = m_folder.path() / "bundle" / "PLSDK.bundle";
        // The directories have to exist first, as neither the PNG writer nor copy_file creates
        // them.
        std::filesystem::create_directories(images);
        std::vector<uint8_t> pixels(60 * 60 * 4, 180);
        for (const char* name : { "pl_suIcon_left.png", "pl_suIcon_right.png", "pl_suIcon_center.png", "pl_noPic.png" })
            stbi_write_png((images / name).c_str(), 60, 60, 4, pixels.data(), 60 * 4);
        for (const char* name : { "PLUserShow.json", "PLPhoneLoginView.json", "PLPwdLoginView.json",
                 "PLRandomLoginView.json", "PLLoginRzView.json", "PLSubView.json", "PLSubViewCell.json" })
            std::filesystem::copy_file(std::filesystem::path(VOREL_SDK_RESOURCES) / name, images / name);
        // The path given is the folder that holds PLSDK.bundle, not PLSDK.bundle itself.
        PLSDKResources::setApplicationBundle(m_folder.path() / "bundle");
        PlatformSettings settings;
        settings.baseURL = m_server.baseURL();
        PLSdkContext::start(
            m_loop, m_wallClock, ApplicationPaths(m_folder.path() / "bundle", m_folder.path() / "data"), settings);
        m_server.replyJson(
            "login/dologin", R"({"z":1,"b":"tester01","c":"pw123456","sid":"s9","d":"m","rz":0,"nrz":"1"})");
        // The notice's id, 7, equals the notice id kept in ShareVale below.
        m_server.replyJson("Sdkmsg/getmsg", R"({"code":1,"msg":"ok","data":{"content":"公告","status":0,"id":7}})");
        // The list has a single sub-account, so row 0, the row signIn selects, exists.
        m_server.replyJson("login/xiaohao", R"({"code":1,"msg":"","data":[
            {"nickname":"小号一","username":"sub1","sign":"s1","login_time":"1","lasttime":true}]})");
        m_server.replyJson("Index/adddllog", R"({"a":1})");
        m_server.replyJson("login/oneRegister", R"({"z":1,"b":"auto1234"})");
        ShareVale& values = ShareVale::sharedInstance();
        values.setUserName("tester01");
        values.setPassWord("pw123456");
        values.setNoticeId("7");
        values.setIsHideSuspend(true);
    }
    ~SignInScreen()
    {
        // A sign-in that stalled can leave its window shown, so the window is dropped before the
        // SDK and the resources it uses are taken away.
        PLLoginVC::dropShown();
        PLSdkContext::stop();
        PLSDKResources::setApplicationBundle({});
        UIScreen::mainScreen().reset();
    }

    // One automatic sign-in to the success callback; false when it stalls.
    bool signIn()
    {
        // Set again for each sign-in, so an iteration doesn't depend on what the one before left
        // behind.
        ShareVale::sharedInstance().setLoginStyle(1);
        bool succeeded = false;
        // No failure callback is given; a sign-in that fails shows up only as `succeeded` staying
        // false.
        PLLoginVC::loadAlterLoginVCResultSuccessFailed(
            [&](const std::string&, const std::string&, const std::string&, const std::string&) { succeeded = true; },
            nullptr);
        bool chosen = false;
        // The loop ends when the window has closed, or after 200 steps, which move the manual
        // clock by 200 × 0.1 = 20 at most. The window is looked up anew in each step because it
        // may have gone in the last one.
        for (int step = 0; step < 200 && PLLoginVC::shown(); ++step) {
            PLLoginVC* screen = PLLoginVC::shown();
            PLSubView* list = screen->subNameView();
            // The row can be chosen only once the list is on screen and its data has come.
            // `chosen` keeps later steps from selecting it a second time while the window is still
            // closing.
            if (!chosen && list && list->superview() && !list->dataSource().empty()) {
                list->didSelectRowAtIndexPath(*list->tableView(), { 0, 0 });
                chosen = true;
            }
            // The condition is never true, so the loop runs for the full 0.002 and gives replies
            // from the server time to arrive. This waiting is part of the time measured for the
            // flow.
            m_loop.runUntil([&] { return false; }, 0.002);
            // Timers on the manual clock move only when it is advanced; runUntilIdle then runs
            // what has come due.
            m_clock.advance(0.1);
            m_loop.runUntilIdle();
        }
        // Both are needed: the callback may have come while the window still stands at the step
        // limit, and a window may close without success.
        return succeeded && !PLLoginVC::shown();
    }

    // The flow's four requests, one after the other, without the window.
    bool requestsOnly()
    {
        // Each success adds one, and each wait asks for the next number, so a request is sent only
        // after the one before it was answered. A failure adds nothing, so its wait runs out and
        // the method returns false.
        int done = 0;
        PLAccountApi::LonginWithUsernamePassWorldSuccessFailed(
            "tester01", "pw123456", [&](const LoginResult&) { ++done; }, nullptr);
        if (!m_loop.runUntil([&] { return done == 1; }, 10))
            return false;
        PLAccountApi::GetNoticeWithSuccessFailed([&](const GetNotice&) { ++done; }, nullptr);
        if (!m_loop.runUntil([&] { return done == 2; }, 10))
            return false;
        JsonDocument list;
        // The empty object is the parameter set of both remaining requests.
        list.SetObject();
        NetWorkManager::sharedInstance().PostCouponURLParametersSuccessFailure(
            "login/xiaohao", list, [&](const JsonValue&) { ++done; }, [](const platform::URLError&) {});
        if (!m_loop.runUntil([&] { return done == 3; }, 10))
            return false;
        TSQZamNetTool::sharedTool().PostWithURLStringParametersSuccessFailure(
            "Index/adddllog", list, [&](const JsonValue&) { ++done; }, [](const platform::URLError&) {});
        return m_loop.runUntil([&] { return done == 4; }, 10);
    }

private:
    test::TempDir m_folder;
    test::PlatformApiServer m_server { std::string(PlatformSettings::defaultKeyAlphabet) };
    ManualClock m_clock;
    RunLoop m_loop { m_clock };
    ManualWallClock m_wallClock { 1700000000 };
    // Declared last, so it is destroyed first, before the loop, the clocks and the server.
    UIWindow m_window { CGRect { 0, 0, 375, 667 } };
};

void signInFlow(benchmark::State& state)
{
    // Files, server and SDK are set up once, outside the timed loop.
    SignInScreen screen;
    for (auto _ : state) {
        if (!screen.signIn()) {
            state.SkipWithError("the sign-in did not reach the success callback");
            // SkipWithError only marks the run as failed, so the loop has to be left explicitly.
            break;
        }
    }
}
BENCHMARK(signInFlow)->Unit(benchmark::kMillisecond);

void signInRequestsOnly(benchmark::State& state)
{
    SignInScreen screen;
    for (auto _ : state) {
        // Uses the same fixture as signInFlow, so the difference between the two times is what the
        // window adds, including its short waits in each step.
        if (!screen.requestsOnly()) {
            state.SkipWithError("a request did not come back");
            break;
        }
    }
}
BENCHMARK(signInRequestsOnly)->Unit(benchmark::kMillisecond);

} // namespace
