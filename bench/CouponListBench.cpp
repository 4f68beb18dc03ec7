// The coupon picker with 500 coupons: from the reply's text to the first
// laid-out table (the reply parsed, the coupons made, the rows in view given
// their cells from the row layout), on the SDK bundle's own layouts.
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/ManualWallClock.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"
#include "plsdk/core/PLSDKResources.h"
#include "plsdk/core/PLSdkContext.h"
#include "plsdk/pay/PLCouponsVC.h"
#include "tests/support/PlatformApiServer.h"
#include "tests/support/TempDir.h"

#include <benchmark/benchmark.h>

namespace {

using namespace vorel;

std::string replyOf(int coupons)
{
    std::string reply = R"({"code":1,"data":[)";
    for (int i = 0; i < coupons; ++i) {
        reply += (i ? "," : "") + std::string(R"({"gamename":"仙侠","cid":)") + std::to_string(1000 + i)
            + R"(,"coupon_name":"满减券)" + std::to_string(i) + R"(","pay_money":)" + std::to_string(10 + i % 90)
            + R"(,"coupon_money":")" + std::to_string(1 + i % 9) + R"(","av_time":"2026-12-31","av":")"
            + (i % 3 ? "1" : "0") + R"(","gid":")" + (i % 2 ? "12" : "0") + "\"}";
    }
    return reply + "]}";
}

void couponListFromReply(benchmark::State& state)
{
    test::PlatformApiServer server { std::string(PlatformSettings::defaultKeyAlphabet) };
    server.replyJson("pay/getcoupons", R"({"code":0})");
    test::TempDir folder;
    ManualClock clock;
    RunLoop runLoop { clock };
    ManualWallClock wallClock { 1700000000 };
    PlatformSettings settings;
    settings.baseURL = server.baseURL();
    PLSdkContext::start(
        runLoop, wallClock, ApplicationPaths(folder.path() / "bundle", folder.path() / "data"), settings);
    PLSDKResources::setApplicationBundle(VOREL_SDK_APP_BUNDLE);
    UIScreen::mainScreen().setBounds({ 0, 0, 375, 667 });
    UIWindow window { CGRect { 0, 0, 375, 667 } };
    auto host = std::make_shared<UIViewController>();
    window.setRootViewController(host.get());

    const std::string reply = replyOf(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto picker = std::make_shared<PLCouponsVC>();
        picker->setMoney("100");
        host->presentViewController(picker, false);
        state.ResumeTiming();

        auto document = parseJson(reply);
        picker->couponsDidLoad(*document);
        picker->view()->layoutIfNeeded();
        benchmark::DoNotOptimize(picker->tableView()->cellCount());

        state.PauseTiming();
        if (picker->dataSource().size() != size_t(state.range(0)) || picker->tableView()->cellCount() == 0)
            state.SkipWithError("the list was not laid out");
        host->dismissViewController(false);
        picker.reset();
        runLoop.runUntilIdle();
        state.ResumeTiming();
    }
    window.setRootViewController(nullptr);
    PLSDKResources::setApplicationBundle({});
    UIScreen::mainScreen().reset();
    PLSdkContext::stop();
}

BENCHMARK(couponListFromReply)->Arg(500)->Unit(benchmark::kMillisecond);

} // namespace
