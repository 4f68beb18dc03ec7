// The mini-game loader's cost per module: a cold launch whose "game.js"
// requires 200 small modules (each read through fs.readFile, wrapped and
// evaluated under its own source name), against evaluating the same 200
// sources once, concatenated. Each iteration uses a fresh script context with
// the shim evaluated; only the launch or the one evaluation is timed. The
// "us_per_module" counters are the figures to compare.
#include "rt2/scripts/BuiltinScriptBundle.h"

#include <JavaScriptCore/JavaScript.h>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <string>

using namespace vorel;

namespace {

constexpr int moduleCount = 200;

// The text must hold no single quote, backslash or line break, because makeMiniGameContext puts it
// inside a single-quoted script literal. For n = 3 the loop adds 3 * (0 + ... + 15), so
// exports.value is 360.
std::string moduleSource(int n)
{
    return "var total = 0; for (var i = 0; i < 16; ++i) total += i * " + std::to_string(n)
        + "; exports.value = total; exports.name = \"m" + std::to_string(n) + "\";";
}

std::string argumentText(JSContextRef ctx, JSValueRef value)
{
    JSStringRef text = JSValueToStringCopy(ctx, value, nullptr);
    std::string result(JSStringGetMaximumUTF8CStringSize(text), '\0');
    // The count returned includes the closing zero byte, hence the - 1: for "m7" three bytes are
    // written and a string of two remains.
    result.resize(JSStringGetUTF8CString(text, result.data(), result.size()) - 1);
    JSStringRelease(text);
    return result;
}

// Prints a script exception to stderr and returns null for it, so a failure differs from a script
// that yields undefined. The result is not protected from garbage collection; callers here use it
// at once or hold it in a local.
JSValueRef evaluate(JSContextRef ctx, const std::string& text, const char* sourceName = nullptr)
{
    JSStringRef source = JSStringCreateWithUTF8CString(text.c_str());
    JSStringRef name = sourceName ? JSStringCreateWithUTF8CString(sourceName) : nullptr;
    JSValueRef exception = nullptr;
    JSValueRef result = JSEvaluateScript(ctx, source, nullptr, name, 1, &exception);
    JSStringRelease(source);
    if (name)
        JSStringRelease(name);
    if (exception)
        fprintf(stderr, "%s\n", argumentText(ctx, exception).c_str());
    return exception ? nullptr : result;
}

// vorel_native.requireSource as the runtime has it: evaluates under a source name.
JSValueRef requireSource(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t argc, const JSValueRef argv[], JSValueRef*)
{
    if (argc < 2)
        return JSValueMakeUndefined(ctx);
    const std::string name = argumentText(ctx, argv[1]);
    // An exception in the module text is printed by evaluate and reaches the calling script as
    // undefined, not as a throw.
    JSValueRef result = evaluate(ctx, argumentText(ctx, argv[0]), name.c_str());
    return result ? result : JSValueMakeUndefined(ctx);
}

// A mode-1 runtime object whose fs serves the modules from a script table.
JSGlobalContextRef makeMiniGameContext()
{
    JSGlobalContextRef ctx = JSGlobalContextCreate(nullptr);
    // readFile calls back before it returns, so reading a module adds no wait to the launch. The
    // table's keys end in ".js" while game.js requires "mods/m" + n, so the loader has to add the
    // ending. The name files is looked up only when readFile runs, so it may be defined after
    // vorel_native.
    std::string setup = "this.vorel_native = { global: this, jsengine: 'jsc', nativeConsole: true, mode: 1,"
                        " getOption: function () { return null; }, createCanvas: function () { return {}; },"
                        " fs: { readFile: function (path, callback) {"
                        "   if (files.hasOwnProperty(path)) callback.onSuccess(files[path]);"
                        "   else callback.onError('{}'); } } };"
                        "var files = { 'game.js': 'var sum = 0; for (var n = 0; n < "
        + std::to_string(moduleCount) + "; ++n) sum += require(\"mods/m\" + n).value; GameGlobal.sum = sum;' };";
    for (int n = 0; n < moduleCount; ++n)
        setup += "files['mods/m" + std::to_string(n) + ".js'] = " + "'" + moduleSource(n) + "';";
    evaluate(ctx, setup);
    JSObjectRef native = JSValueToObject(ctx, evaluate(ctx, "vorel_native"), nullptr);
    JSStringRef name = JSStringCreateWithUTF8CString("requireSource");
    JSObjectSetProperty(ctx, native, name, JSObjectMakeFunctionWithCallback(ctx, name, requireSource),
        kJSPropertyAttributeNone, nullptr);
    JSStringRelease(name);
    return ctx;
}

void reportPerModule(benchmark::State& state, std::chrono::steady_clock::duration elapsed)
{
    const double micros = double(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count()) / 1000;
    // elapsed is the sum over the iterations: 40 ms over 10 iterations is 40,000 / (10 * 200) = 20
    // microseconds per module.
    state.counters["us_per_module"] = micros / (double(state.iterations()) * moduleCount);
}

void coldRequire(benchmark::State& state)
{
    // Static, so the bundle is inflated once however often the library calls this function to
    // settle the iteration count.
    static const std::optional<BuiltinScriptBundle> bundle = BuiltinScriptBundle::inflate();
    const BuiltinScript shim = bundle->script(BuiltinScriptId::MiniGameShim);
    std::chrono::steady_clock::duration elapsed {};
    for (auto _ : state) {
        JSGlobalContextRef ctx = makeMiniGameContext();
        evaluate(ctx, std::string(shim.text), shim.sourceName);
        JSValueRef launch = evaluate(ctx, "vorel_native.launch");
        const auto start = std::chrono::steady_clock::now();
        JSValueRef exception = nullptr;
        JSObjectCallAsFunction(ctx, JSValueToObject(ctx, launch, nullptr), nullptr, 0, nullptr, &exception);
        elapsed += std::chrono::steady_clock::now() - start;
        // game.js sets GameGlobal.sum in its last statement, so a number there shows that its loop
        // of requires ran to the end.
        if (exception || !JSValueIsNumber(ctx, evaluate(ctx, "GameGlobal.sum"))) {
            state.SkipWithError(exception ? argumentText(ctx, exception).c_str() : "game.js did not run");
            // The break skips the release at the end of the body, so it is done here, after the
            // message has been read from the exception.
            JSGlobalContextRelease(ctx);
            break;
        }
        JSGlobalContextRelease(ctx);
    }
    reportPerModule(state, elapsed);
}

void concatenatedOnce(benchmark::State& state)
{
    std::string text = "var sum = 0;";
    // The function around each module keeps its total and i local and gives it an exports object
    // of its own.
    for (int n = 0; n < moduleCount; ++n)
        text += "(function (exports) { " + moduleSource(n) + "\n sum += exports.value; })({});";
    std::chrono::steady_clock::duration elapsed {};
    for (auto _ : state) {
        JSGlobalContextRef ctx = JSGlobalContextCreate(nullptr);
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(evaluate(ctx, text, "game:///all.js"));
        elapsed += std::chrono::steady_clock::now() - start;
        JSGlobalContextRelease(ctx);
    }
    reportPerModule(state, elapsed);
}

} // namespace

// The library's own time covers the whole loop body, with context creation and, for coldRequire,
// the shim; us_per_module leaves these out.
BENCHMARK(coldRequire)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(concatenatedOnce)->Unit(benchmark::kMillisecond)->UseRealTime();
