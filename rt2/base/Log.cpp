// The level is an atomic and the file state sits behind one mutex, because
// worker threads log while the main thread opens and closes the file. Each file
// line is one open-append-close so that a missing folder or a full disk costs
// only that line.
#include "rt2/base/Log.h"

#include "rt2/base/RuntimeOptions.h"
#include "rt2/base/StringBuffer.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <mutex>
#include <sys/time.h>
#include <utility>

namespace vorel {

namespace {

// Indexed by LogLevel for 0 to 4, then by script level from firstJSLevel on; adding a native level
// means moving that constant too.
constexpr const char* levelNames[]
    = { "DEBUG", "INFO", "WARNING", "ERROR", "ALWAYS", "JS:DEBUG", "JS:INFO", "JS:WARNING", "JS:ERROR" };
constexpr int32_t firstJSLevel = 5;

std::atomic<int32_t> s_minimumLevel { int32_t(LogLevel::Warning) };
std::atomic<uint64_t> s_lastThreadId { 0 };

// `lock` guards all the other fields. It is not recursive, so no callback may run and no other
// locking function here may be called while it is held.
struct LoggerState {
    std::mutex lock;
    bool on { false };
    std::string path;
    std::function<void(std::string_view)> consoleView;
    std::shared_ptr<const LogConsoleSink> consoleSink;
};

LoggerState& loggerState()
{
    static LoggerState state;
    return state;
}

// Returns a share in the sink, so it can be called without the lock and survives being replaced by
// another thread meanwhile.
std::shared_ptr<const LogConsoleSink> consoleSink()
{
    LoggerState& state = loggerState();
    std::lock_guard guard(state.lock);
    return state.consoleSink;
}

// The id is a parameter because currentLogThreadId() and the thread's farewell call this
// themselves. Thread 3 warning "x" gives ":3:WARNING:x".
void logToConsole(uint64_t threadId, const char* name, std::string_view text)
{
    if (auto sink = consoleSink()) {
        std::string line = ":" + std::to_string(threadId) + ":" + name + ":";
        line.append(text).push_back('\n');
        (*sink)(line);
        return;
    }
    std::fprintf(
        stderr, ":%llu:%s:%.*s\n", static_cast<unsigned long long>(threadId), name, int(text.size()), text.data());
}

void writeLogFile(const char* name, std::string_view text)
{
    LoggerState& state = loggerState();
    std::lock_guard guard(state.lock);
    if (!state.on)
        return;
    FILE* file = std::fopen(state.path.c_str(), "ab");
    if (!file)
        return;
    // Read under the lock, so the order of the stamps follows the order in which lines are
    // written.
    timeval now {};
    gettimeofday(&now, nullptr);
    tm local {};
    localtime_r(&now.tv_sec, &local);
    std::fprintf(file, "[%04d-%02d-%02d %02d:%02d:%02d.%03d]%s:%.*s\n", local.tm_year + 1900, local.tm_mon + 1,
        local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, int(now.tv_usec / 1000), name, int(text.size()),
        text.data());
    std::fclose(file);
}

void writeLine(const char* name, std::string_view text)
{
    // The id is fetched before the line goes out, so a new thread's "thread_attached" precedes its
    // first message.
    logToConsole(currentLogThreadId(), name, text);
    writeLogFile(name, text);
}

// Says goodbye for its thread when the thread ends.
struct ThreadIdentity {
    // 0 means the thread never logged, and then it ends without a farewell.
    uint64_t id { 0 };
    ~ThreadIdentity()
    {
        if (id)
            logToConsole(id, "VorelNative", "thread_destroyed");
    }
};

thread_local ThreadIdentity t_identity;

void turnFileLoggingOn(const std::string& path)
{
    // A failure here is ignored: writeLogFile() then cannot open the file and drops the line.
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    LoggerState& state = loggerState();
    std::lock_guard guard(state.lock);
    state.path = path;
    state.on = true;
}

} // namespace

uint64_t currentLogThreadId()
{
    if (!t_identity.id) {
        t_identity.id = ++s_lastThreadId;
        logToConsole(t_identity.id, "VorelNative", "thread_attached");
    }
    return t_identity.id;
}

void log(LogLevel level, const char* format, ...)
{
    const auto index = int32_t(level);
    // The range test also keeps a cast value from reaching the JS names. With the minimum at
    // Warning (2), Info (1) returns before any formatting and Error (3) passes.
    if (s_minimumLevel.load(std::memory_order_relaxed) > index || index < 0 || index >= firstJSLevel)
        return;
    StringBuffer text;
    va_list arguments;
    va_start(arguments, format);
    text.appendFormat(format, arguments);
    va_end(arguments);
    writeLine(levelNames[index], text.view());
}

void logJS(int32_t level, std::string_view text)
{
    // Unknown levels count as errors: 7 becomes 3 and prints as "JS:ERROR", entry 8.
    if (level < 0 || level > 3)
        level = 3;
    writeLine(levelNames[firstJSLevel + level], text);
}

void setLogLevel(int32_t level)
{
    s_minimumLevel.store(level, std::memory_order_relaxed);
}

int32_t logLevel()
{
    return s_minimumLevel.load(std::memory_order_relaxed);
}

void openLogFile(const LogFileSettings& settings)
{
    {
        // This scope ends before turnFileLoggingOn(), which takes the same mutex and would
        // otherwise deadlock.
        LoggerState& state = loggerState();
        std::lock_guard guard(state.lock);
        if (state.on)
            return;
    }
    if (settings.debugMode) {
        const time_t now = std::time(nullptr);
        tm local {};
        localtime_r(&now, &local);
        // Eight date digits, an underscore and eight characters of time make 17, plus the NUL.
        char stamp[18];
        std::strftime(stamp, sizeof stamp, "%Y%m%d_%H-%M-%S", &local);
        turnFileLoggingOn(settings.documentsPath + "/games/log/" + stamp + "-log.txt");
        return;
    }
    if (RuntimeOptions::get("logToFile", "") == "true")
        turnFileLoggingOn(settings.workDirectory + "log/log.txt");
}

void closeLogFile()
{
    LoggerState& state = loggerState();
    std::lock_guard guard(state.lock);
    state.on = false;
    state.path.clear();
}

std::string logFilePath()
{
    LoggerState& state = loggerState();
    std::lock_guard guard(state.lock);
    return state.path;
}

void forwardToJSConsoleView(std::string_view text)
{
    // Copied under the lock and called after it is released, so the handler may itself log or
    // register another handler.
    std::function<void(std::string_view)> handler;
    {
        LoggerState& state = loggerState();
        std::lock_guard guard(state.lock);
        handler = state.consoleView;
    }
    if (handler)
        handler(text);
}

LogConsoleSink setLogConsoleSink(LogConsoleSink sink)
{
    // An empty sink is stored as null, which logToConsole() reads as stderr. A thread that fetched
    // the old sink just before the exchange may still be calling it after this returns.
    auto next = sink ? std::make_shared<const LogConsoleSink>(std::move(sink)) : nullptr;
    LoggerState& state = loggerState();
    std::lock_guard guard(state.lock);
    std::shared_ptr<const LogConsoleSink> previous = std::exchange(state.consoleSink, std::move(next));
    return previous ? *previous : LogConsoleSink();
}

void setJSConsoleViewHandler(std::function<void(std::string_view)> handler)
{
    LoggerState& state = loggerState();
    std::lock_guard guard(state.lock);
    state.consoleView = std::move(handler);
}

} // namespace vorel
