// The pay centre's money over a million amounts: the discounted amount
// (calculateMoney with "*") and the platform coins of an amount, exact from
// the decimal text, beside the single-precision ceil(x × 10) that the exact
// coins replace (which is fast and wrong for amounts like 104857.91).
#include "plsdk/pay/PLMoney.h"
#include "plsdk/pay/PLNewPayVC.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace vorel;

constexpr size_t amountCount = 1000000;

// A million amounts from 0.01 to 200000.00, as the game hands them over.
const std::vector<std::string>& amounts()
{
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> made;
        made.reserve(amountCount);
        uint64_t seed = 88172645463325252ull;
        for (size_t i = 0; i < amountCount; ++i) {
            seed ^= seed << 13;
            seed ^= seed >> 7;
            seed ^= seed << 17;
            made.push_back(PLMoney::fromHundredths(int64_t(1 + seed % 20000000)).textWithPlaces(2));
        }
        return made;
    }();
    return texts;
}

void BM_DiscountedAmount(benchmark::State& state)
{
    const auto& texts = amounts();
    for (auto _ : state) {
        for (const std::string& amount : texts)
            benchmark::DoNotOptimize(PLNewPayVC::calculateMoneyMoney1Way(amount, "0.850000", "*"));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(texts.size()));
}
BENCHMARK(BM_DiscountedAmount)->Unit(benchmark::kMillisecond);

void BM_ExactCoins(benchmark::State& state)
{
    const auto& texts = amounts();
    for (auto _ : state) {
        for (const std::string& amount : texts)
            benchmark::DoNotOptimize(PLMoney::fromText(amount)->coins());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(texts.size()));
}
BENCHMARK(BM_ExactCoins)->Unit(benchmark::kMillisecond);

int64_t singlePrecisionCoins(const std::string& amount)
{
    return int64_t(std::ceil(std::strtof(amount.c_str(), nullptr) * 10.0f));
}

void BM_SinglePrecisionCoins(benchmark::State& state)
{
    const auto& texts = amounts();
    for (auto _ : state) {
        for (const std::string& amount : texts)
            benchmark::DoNotOptimize(singlePrecisionCoins(amount));
    }
    // How many of the million the float formula gets wrong.
    int64_t wrong = 0;
    for (const std::string& amount : texts)
        wrong += singlePrecisionCoins(amount) != PLMoney::fromText(amount)->coins();
    state.counters["wrong"] = double(wrong);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(texts.size()));
}
BENCHMARK(BM_SinglePrecisionCoins)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
