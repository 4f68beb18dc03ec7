// Crossing costs between scripts and native code, on the fast value-bit path
// and on the API-only path: a script calling a native function with 4 numbers,
// and native code calling a script function, 1,000,000 times per iteration.
// The "ns_per_call" counter is the figure to compare.
#include "rt2/bindings/BindingArguments.h"
#include "rt2/bindings/JSGlobalContext.h"
#include "rt2/bindings/JSString.h"
#include "rt2/bindings/JSValueHolder.h"
#include "rt2/bindings/ScriptValueEncoding.h"

#include <benchmark/benchmark.h>
#include <chrono>

using namespace vorel;

namespace {

// The loop bound inside the script text of scriptToNative repeats this number by hand, so the two
// must change together or ns_per_call is wrong there.
constexpr double callsPerIteration = 1000000;

JSValueRef addFour(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t argc, const JSValueRef argv[], JSValueRef*)
{
    Arguments args(ctx, argc, argv);
    // With the script's arguments the sum is i + 0.5, for example 0.5 for i = 0, so each result is
    // a fraction and not a whole number.
    return makeJSNumber(ctx, args.number(0) + args.number(1) + args.number(2) + args.number(3));
}

JSGlobalContext makeContext(bool fastValueBits)
{
    JSGlobalContext context(Adopt, JSGlobalContextCreate(nullptr));
    EngineCapabilities capabilities;
    capabilities.fastValueBits = fastValueBits;
    // The caller's choice of path is handed over here, before the context has run any script.
    probeValueEncoding(context.get(), capabilities);
    return context;
}

void reportPerCall(benchmark::State& state, std::chrono::steady_clock::duration elapsed)
{
    const double nanoseconds = double(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count());
    // For example, 10 iterations in 500 ms give 500,000,000 / (10 × 1,000,000) = 50 ns.
    state.counters["ns_per_call"] = nanoseconds / (double(state.iterations()) * callsPerIteration);
}

void scriptToNative(benchmark::State& state)
{
    JSGlobalContext context = makeContext(state.range(0));
    JSGlobalContextRef ctx = context.get();
    JSString name("addFour");
    // As a property of the global object, the function can be called by its bare name in the
    // script.
    JSObjectSetProperty(ctx, JSContextGetGlobalObject(ctx), name.get(),
        JSObjectMakeFunctionWithCallback(ctx, name.get(), addFour), kJSPropertyAttributeNone, nullptr);
    // The closing `s` makes the last sum, 999999.5, the value of the script. The million calls run
    // inside one evaluation, so the cost of starting it is spread over them, but the script's own
    // loop is counted.
    JSString source("var s = 0; for (var i = 0; i < 1000000; i++) s = addFour(i, 1.5, 2, -3); s");
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        benchmark::DoNotOptimize(JSEvaluateScript(ctx, source.get(), nullptr, nullptr, 0, nullptr));
    reportPerCall(state, std::chrono::steady_clock::now() - start);
}

void nativeToScript(benchmark::State& state)
{
    JSGlobalContext context = makeContext(state.range(0));
    JSGlobalContextRef ctx = context.get();
    JSString source("(function (a, b) { return a + b; })");
    // The parentheses make this an expression whose value is the function; without them a nameless
    // function is a syntax error.
    auto function = jsFunctionToCoreObject(ctx, JSEvaluateScript(ctx, source.get(), nullptr, nullptr, 0, nullptr));
    ScriptValue arguments[] = { ScriptValue::number(1), ScriptValue::number(2.5) };
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < int(callsPerIteration); ++i) {
            // Only the first argument changes and the array is reused, so no argument is built per
            // call. One iteration sums to 500,002,000,000.
            arguments[0].setNumber(i);
            sum += function->invoke(ScriptValueType::Number, nullptr, 2, arguments).numberValue();
        }
        benchmark::DoNotOptimize(sum);
    }
    reportPerCall(state, std::chrono::steady_clock::now() - start);
    // Runs while the context and the function are still alive, as both are locals that go after
    // it.
    resetAllHolders();
}

} // namespace

// Argument 1 asks for the fast value-bit path and 0 for the API-only path. Real time is used, in
// line with the steady clock behind the counter.
BENCHMARK(scriptToNative)->ArgName("fastValueBits")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(nativeToScript)->ArgName("fastValueBits")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
