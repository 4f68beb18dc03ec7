// The script console as the engine hooks it: the engine's own console
// functions are replaced by native ones that log each call (logToNative),
// optionally call the engine's own function as well (callPrevious), and
// optionally send a JSON record to the player's JS console view (toConsoleView).
// REQUIRES: main thread only.
#pragma once

#include "rt2/bindings/JSProtectedValue.h"

#include <JavaScriptCore/JavaScript.h>
#include <array>
#include <cstdint>
#include <string>

namespace vorel {

enum class ConsoleLevel : int32_t { Debug = 0, Info = 1, Log = 2, Warn = 3, Error = 4 };

struct ConsoleState {
    static constexpr size_t levelCount = 5;

    JSGlobalContextRef context { nullptr };
    JSProtectedValue console;
    // The engine's own function of each level, when it had one.
    std::array<JSProtectedValue, levelCount> previous;
    bool logToNative { true };
    bool callPrevious { false };
    bool toConsoleView { false };
    bool hooked { false };
};

// The level's name: "debug", "info", "log", "warn" or "error".
const char* consoleLevelName(ConsoleLevel level);

// Puts a native function on `console` for each level it has a function for,
// keeping the engine's own. Only once per state.
void hookConsole(ConsoleState& state, JSGlobalContextRef ctx, JSObjectRef console);

// Sends `record` as JSON text to the player's JS console view.
void sendConsoleRecord(JSContextRef ctx, JSObjectRef record);

// The current script stack without its first line, as "at" lines.
std::string currentScriptStack(JSContextRef ctx);

} // namespace vorel
