// Exception texts. Reading an exception's properties can run script code that
// throws again, so every read here uses its own exception slot and a depth
// counter stops a formatting from starting inside another.
#include "rt2/bindings/BindingException.h"

#include "rt2/base/MainThread.h"
#include "rt2/bindings/JSString.h"
#include "rt2/bindings/ScriptValueConversion.h"
#include "rt2/bindings/ScriptValueEncoding.h"

#include <cstdio>
#include <string_view>

namespace vorel {

namespace {

// Turns script exceptions and stacks into text and hands exceptions to an installed reporter, or
// prints them when there is none. Property reads go through quietProperty and quietText, which
// drop any second exception, so formatting a broken error object still gives a text. The depth
// counter and the reporter are process-wide state without a lock, which is why the entry points
// assert the main thread.
int s_formatDepth = 0;
// Made on first use and returned by reference, so the setter assigns to the same object that
// reporting reads.
ScriptExceptionReporter& reporter()
{
    static ScriptExceptionReporter* instance = new ScriptExceptionReporter; // lives for the process
    return *instance;
}

JSValueRef quietProperty(JSContextRef ctx, JSObjectRef object, const char* name)
{
    JSString string(name);
    JSValueRef ignored = nullptr;
    return JSObjectGetProperty(ctx, object, string.get(), &ignored);
}

std::string quietText(JSContextRef ctx, JSValueRef value)
{
    // Values that are not strings give an empty text instead of being converted, so no script
    // toString runs here.
    if (!value || jsValueGetType(ctx, value) != kJSTypeString)
        return {};
    JSValueRef ignored = nullptr;
    return jsValueToUtf8String(ctx, value, &ignored);
}

// Appends the lines of an engine stack text, up to its first empty line.
void appendStackLines(StringBuffer& buffer, std::string_view stack, int skip)
{
    int index = 0;
    while (!stack.empty()) {
        const size_t end = stack.find('\n');
        const std::string_view line = stack.substr(0, end);
        if (line.empty())
            break;
        // Skipped lines still advance the index: with `skip` 1 the first line is dropped and the
        // second is written.
        if (index++ >= skip) {
            const size_t at = line.find('@');
            if (at == std::string_view::npos)
                buffer.printf("    at %.*s\n", int(line.size()), line.data());
            else
                buffer.printf(
                    "    at %.*s (%.*s)\n", int(at), line.data(), int(line.size() - at - 1), line.data() + at + 1);
        }
        if (end == std::string_view::npos)
            break;
        stack.remove_prefix(end + 1);
    }
}

} // namespace

std::string formatJSException(JSContextRef ctx, JSValueRef exception)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (s_formatDepth)
        return "[!!recursive exception!!]\n";
    // Raised before the first conversion, because that conversion may run a script's toString and
    // lead back here.
    ++s_formatDepth;
    StringBuffer buffer;
    JSValueRef ignored = nullptr;
    buffer.printf("%s\n", exception ? jsValueToUtf8String(ctx, exception, &ignored).c_str() : "undefined");
    if (jsValueIsObject(ctx, exception)) {
        auto* object = const_cast<JSObjectRef>(exception);
        if (quietText(ctx, quietProperty(ctx, object, "name")) == "SyntaxError") {
            const std::string url = quietText(ctx, quietProperty(ctx, object, "sourceURL"));
            const int32_t line = jsValueToInt32(ctx, quietProperty(ctx, object, "line"));
            const int32_t column = jsValueToInt32(ctx, quietProperty(ctx, object, "column"));
            // The line is left out when the error carries no location at all; one known part is
            // enough to print it.
            if (line || column || !url.empty())
                buffer.printf("%s:%d:%d\n", url.c_str(), line, column);
        }
        appendStackLines(buffer, quietText(ctx, quietProperty(ctx, object, "stack")), 0);
    }
    // A nested call returns before raising the counter, so 0 is the value it had on entry.
    s_formatDepth = 0;
    return std::string(buffer.view());
}

void reportJSException(JSContextRef ctx, JSValueRef exception)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!exception)
        return;
    std::fputs(formatJSException(ctx, exception).c_str(), stdout);
    // Flushed at once so that the text is not left in the buffer if the process ends abruptly.
    std::fflush(stdout);
}

void appendJSStack(JSContextRef ctx, StringBuffer& buffer, int skip)
{
    VOREL_ASSERT_MAIN_THREAD();
    JSValueRef ignored = nullptr;
    // The error is never thrown; it is made for the stack text the engine attaches to it.
    JSObjectRef error = JSObjectMakeError(ctx, 0, nullptr, &ignored);
    if (!error)
        return;
    appendStackLines(buffer, quietText(ctx, quietProperty(ctx, error, "stack")), skip);
}

void setScriptExceptionReporter(ScriptExceptionReporter newReporter)
{
    VOREL_ASSERT_MAIN_THREAD();
    reporter() = std::move(newReporter);
}

void reportScriptException(JSContextRef ctx, JSValueRef exception)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!exception)
        return;
    // An empty std::function tests false, so installing one brings back the printing.
    if (reporter())
        reporter()(ctx, exception);
    else
        reportJSException(ctx, exception);
}

} // namespace vorel
