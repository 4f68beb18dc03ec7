// The welfare page with 200 VIP levels and a 10 KB welfare text: from the
// reply's text to the laid-out page (the reply parsed, the rows made, the
// text measured, the sections sized and the rows in view given their cells
// from the row layout), on the SDK bundle's own layouts.
#include "bench/SdkBenchContext.h"
#include "platform/uikit/UIWindow.h"
#include "plsdk/ucenter/PLWelfareVC.h"

#include <benchmark/benchmark.h>

namespace {

using namespace vorel;

std::string replyOf(int levels, size_t textBytes)
{
    std::string text;
    while (text.size() < textBytes)
        text += "每日登录领取元宝，累计充值满额赠送限定坐骑与称号。\\n";
    std::string reply
        = R"({"a":1,"b":"","c":{"fanli":"单日充值满100返10%","box_content":")" + text + R"(","vipList":[)";
    for (int i = 1; i <= levels; ++i)
        reply += (i > 1 ? "," : "") + std::string(R"({"item1":"VIP)") + std::to_string(i) + R"(","item2":")"
            + std::to_string(i * 100) + "\"}";
    return reply + "]}}";
}

void welfarePageFromReply(benchmark::State& state)
{
    bench::SdkBenchContext sdk { VOREL_HOST_BUNDLE };
    sdk.server().replyJson("Sdkdetail/fuli", R"({"a":0})");
    UIWindow window { CGRect { 0, 0, 375, 667 } };
    auto host = std::make_shared<UIViewController>();
    window.setRootViewController(host.get());

    const std::string reply = replyOf(int(state.range(0)), 10 * 1024);
    for (auto _ : state) {
        state.PauseTiming();
        auto page = std::make_shared<PLWelfareVC>();
        host->presentViewController(page, false);
        // The page's own request is refused; the benchmark hands it the reply.
        state.ResumeTiming();

        auto document = parseJson(reply);
        page->welfareDidLoad(*document);
        page->view()->setNeedsLayout();
        page->view()->layoutIfNeeded();
        benchmark::DoNotOptimize(page->tableView()->cellCount());

        state.PauseTiming();
        if (page->dataSource().size() != size_t(state.range(0)) + 1 || page->tableView()->cellCount() == 0
            || page->fuliL()->rows() < 4)
            state.SkipWithError("the page was not laid out");
        host->dismissViewController(false);
        page.reset();
        sdk.loop().runUntilIdle();
        state.ResumeTiming();
    }
    window.setRootViewController(nullptr);
}

BENCHMARK(welfarePageFromReply)->Arg(200)->Unit(benchmark::kMillisecond);

} // namespace
