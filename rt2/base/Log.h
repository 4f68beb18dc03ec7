// The runtime's one logger: printf-style messages with a level, filtered by a
// process-wide minimum, written to the console with a small per-thread id and,
// while file logging is on, appended with a time stamp to a log file.
// Every function here may be called from any thread and never fails.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace vorel {

enum class LogLevel : int32_t { Debug = 0, Info = 1, Warning = 2, Error = 3, Always = 4 };

// Logs at `level` unless the minimum level is higher.
void log(LogLevel level, const char* format, ...) __attribute__((format(printf, 2, 3)));
// A script console line, level 0-3 ("JS:DEBUG" .. "JS:ERROR"); never filtered.
void logJS(int32_t level, std::string_view text);

// Messages below `level` are dropped by log(); 5 and above drop all of them.
void setLogLevel(int32_t level);
int32_t logLevel();

// What opening the log file needs to know of the runtime that starts it.
struct LogFileSettings {
    bool debugMode { false }; // the development folder exists
    std::string workDirectory; // the file system's work directory, ending in "/"
    std::string documentsPath; // the application's Documents folder
};

// Turns file logging on for a starting runtime: the development log in debug
// mode, else "<work>/log/log.txt" when the option "logToFile" is exactly "true".
// Nothing when file logging is already on.
void openLogFile(const LogFileSettings& settings);
void closeLogFile();
// The path written to, or empty while file logging is off.
std::string logFilePath();

// Hands a script console line to the JS console view, when one is registered.
void forwardToJSConsoleView(std::string_view text);
void setJSConsoleViewHandler(std::function<void(std::string_view)> handler);

// Where console lines go instead of stderr while a sink is set: each line as
// it would be printed (":<thread>:<LEVEL>:<text>\n"), from the logging thread.
// Returns the sink it replaces; an empty sink restores stderr. Used by tests
// to read what the runtime logs.
using LogConsoleSink = std::function<void(std::string_view line)>;
LogConsoleSink setLogConsoleSink(LogConsoleSink sink);

// The calling thread's small id; the first thread that logs gets 1.
uint64_t currentLogThreadId();

} // namespace vorel
