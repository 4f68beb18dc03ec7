// The coupon picker with 500 coupons: from the reply's text to the first
// laid-out table (the reply parsed, the coupons made, the rows in view given
// their cells from the row layout), on the SDK bundle's own layouts.
#include "bench/SdkBenchContext.h"
#include "platform/uikit/UIWindow.h"
#include "plsdk/pay/PLCouponsVC.h"

#include <benchmark/benchmark.h>

namespace {

using namespace vorel;

// Builds the reply by hand, with values cycling by index so rows differ: i = 3 gives cid 1003,
// pay_money 13 (a number), coupon_money "4" (a string), av "0" and gid "12". For 0 coupons the
// data array is empty.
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
    bench::SdkBenchContext sdk { VOREL_HOST_BUNDLE };
    // This canned reply carries no coupons; the measured rows come only from the direct
    // couponsDidLoad call below.
    sdk.server().replyJson("pay/getcoupons", R"({"code":0})");
    UIWindow window { CGRect { 0, 0, 375, 667 } };
    auto host = std::make_shared<UIViewController>();
    window.setRootViewController(host.get());

    // Built once before the loop, so making the text is not timed.
    const std::string reply = replyOf(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto picker = std::make_shared<PLCouponsVC>();
        picker->setMoney("100");
        host->presentViewController(picker, false);
        state.ResumeTiming();

        // The timed part starts from text, so parsing counts along with filling and laying out the
        // table.
        auto document = parseJson(reply);
        picker->couponsDidLoad(*document);
        picker->view()->layoutIfNeeded();
        benchmark::DoNotOptimize(picker->tableView()->cellCount());

        state.PauseTiming();
        if (picker->dataSource().size() != size_t(state.range(0)) || picker->tableView()->cellCount() == 0)
            state.SkipWithError("the list was not laid out");
        host->dismissViewController(false);
        picker.reset();
        // Pending work from the dismissal runs here, untimed, instead of spilling into the next
        // iteration.
        sdk.loop().runUntilIdle();
        state.ResumeTiming();
    }
    // host is destroyed before window, so the window lets go of it first.
    window.setRootViewController(nullptr);
}

BENCHMARK(couponListFromReply)->Arg(500)->Unit(benchmark::kMillisecond);

} // namespace
