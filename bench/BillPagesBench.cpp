// Appending footer pages of 20 bill rows to the bill screen, against the
// loopback platform API, laid out in a window after each page: the time of
// one page (request, reply, rows appended, table reloaded and laid out)
// when the list already shows 0, 1,000 or 1,980 rows. A reload should cost
// the rows in view, so the three should be near one another.
#include "bench/SdkBenchContext.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIWindow.h"
#include "plsdk/core/ShareVale.h"
#include "plsdk/ucenter/PLSuBillVC.h"

#include <benchmark/benchmark.h>

using namespace vorel;

namespace {

class BillScreen : public PLSuBillVC {
public:
    void tableViewDidFinishTriggerHeaderReload(bool isHeader, bool reload) override
    {
        ++finishes;
        PLSuBillVC::tableViewDidFinishTriggerHeaderReload(isHeader, reload);
    }
    int finishes { 0 };
};

std::string pageOf20()
{
    std::string rows;
    for (int i = 0; i < 20; ++i)
        rows += std::string(i ? "," : "") + R"({"time":"2026-12-15 06:)" + std::to_string(10 + i)
            + R"(","remark":"充值","money":"10"})";
    return R"({"a":1,"c":{"lists":[)" + rows + R"(],"now_page":2,"total_page":1000}})";
}

void BM_BillFooterPage(benchmark::State& state)
{
    bench::SdkBenchContext sdk { VOREL_HOST_BUNDLE };
    sdk.server().replyJson("Userexpand/getptblog", pageOf20());
    RunLoop& loop = sdk.loop();
    ShareVale::sharedInstance().setUserName("player8");
    {
        UIWindow window({ 0, 0, 375, 667 });
        auto navigation = std::make_shared<UINavigationController>();
        window.addSubview(navigation->view());
        auto screen = std::make_shared<BillScreen>();
        screen->setIsPtb(true);
        navigation->pushViewController(screen, false);
        auto settle = [&](int loads) {
            loop.runUntil([&] { return screen->finishes >= loads; }, 30);
            loop.runUntilIdle();
            window.layoutIfNeeded();
        };
        int loads = 1;
        settle(loads);
        while (int64_t(screen->dataSource().size()) < state.range(0)) {
            screen->tableViewDidTriggerFooterRefresh();
            settle(++loads);
        }
        for (auto _ : state) {
            screen->tableViewDidTriggerFooterRefresh();
            settle(++loads);
        }
        state.counters["rows"] = double(screen->dataSource().size());
        state.counters["cells"] = double(screen->tableView().cellCount());
        navigation->view()->removeFromSuperview();
    }
}
BENCHMARK(BM_BillFooterPage)->Arg(0)->Arg(1000)->Arg(1980)->Unit(benchmark::kMillisecond);

} // namespace
