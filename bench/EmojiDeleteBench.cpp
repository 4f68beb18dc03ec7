// The emoji keyboard's delete key on texts of 100 to 10,000 UTF-16 units
// (emoji, flags and Chinese and ASCII characters mixed), the caret at the
// end: the pattern scan alone, and the whole press through the comment bar
// (scan, edit, restyle and re-measure). Time per delete against text length.
#include "plsdk/ucenter/PLEmojiPattern.h"
#include "plsdk/ucenter/PLInputView.h"
#include "rt2/base/Log.h"
#include "rt2/base/Wtf8.h"

#include <benchmark/benchmark.h>

namespace {

using namespace vorel;

// About `units` UTF-16 units of mixed text, ending in an emoji.
std::string mixedText(size_t units)
{
    static const std::string pieces[] = { "ab", "\xE4\xB8\xAD", "\xF0\x9F\x87\xA8\xF0\x9F\x87\xB3", "c ",
        "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", "\xE2\x9D\xA4\xEF\xB8\x8F" };
    std::string text;
    for (size_t i = 0; utf16LengthOfWtf8(text) + 2 < units; ++i)
        text += pieces[i % std::size(pieces)];
    return text + "\xF0\x9F\x98\xA0";
}

void BM_DeleteRangeScan(benchmark::State& state)
{
    const std::u16string text = utf16FromWtf8(mixedText(size_t(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(PLEmojiPattern::deleteRange(text, { text.size(), 0 }));
    state.counters["units"] = double(text.size());
}
BENCHMARK(BM_DeleteRangeScan)->RangeMultiplier(10)->Range(100, 10000);

void BM_BarDeleteKey(benchmark::State& state)
{
    // No SDK bundle here: the bar's missing images are not what is measured.
    setLogLevel(int32_t(LogLevel::Error));
    const std::string text = mixedText(size_t(state.range(0)));
    PLInputView bar({ 0, 0, 375, 44 });
    for (auto _ : state) {
        state.PauseTiming();
        bar.textView().setText(text);
        state.ResumeTiming();
        bar.stickerKeyboardDidClickDeleteButton();
    }
    state.counters["units"] = double(utf16LengthOfWtf8(text));
}
BENCHMARK(BM_BarDeleteKey)->RangeMultiplier(10)->Range(100, 10000);

} // namespace

BENCHMARK_MAIN();
