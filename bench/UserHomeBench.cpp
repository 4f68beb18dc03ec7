// One reload of the user centre's home page against the loopback platform
// API: from the request to the filled labels (the reply decoded, the card,
// balances, rows and badges set), laid out in a window. The time includes
// the loopback server's part of the round trip.
#include "bench/SdkBenchContext.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIWindow.h"
#include "plsdk/core/ShareVale.h"
#include "plsdk/ucenter/PLSuUserVC.h"

#include <benchmark/benchmark.h>

using namespace vorel;

namespace {

void BM_UserHomeReload(benchmark::State& state)
{
    bench::SdkBenchContext sdk { VOREL_HOST_BUNDLE };
    sdk.server().replyJson(PLSuUserVC::homePath, R"({"a":1,"b":"","c":{"uinfo":{"avatar":"","vippic":"","paypic":"",
        "nicename":"逍遥","user_login":"player8","money":"120","djq":"5","starcoin":"30","ismobile":1,
        "mobile":"139****0001","id_card":1,"weidu":"3"},"coupon":{"money":"12","count":3}}})");
    RunLoop& loop = sdk.loop();
    ShareVale::sharedInstance().setUserName("player8");
    {
        UIWindow window({ 0, 0, 375, 667 });
        auto navigation = std::make_shared<UINavigationController>();
        window.addSubview(navigation->view());
        auto home = std::make_shared<PLSuUserVC>();
        navigation->pushViewController(home, false);
        auto filled = [&] { return home->nickL() && !home->nickL()->text().empty(); };
        if (!loop.runUntil(filled, 30))
            state.SkipWithError("the page did not load");
        for (auto _ : state) {
            state.PauseTiming();
            home->nickL()->setText("");
            state.ResumeTiming();
            home->loadData();
            if (!loop.runUntil(filled, 30)) {
                state.SkipWithError("a reload did not arrive");
                break;
            }
            window.layoutIfNeeded();
        }
        state.counters["requests"] = double(sdk.server().requests().size());
        navigation->view()->removeFromSuperview();
    }
}
BENCHMARK(BM_UserHomeReload)->Unit(benchmark::kMillisecond);

} // namespace
