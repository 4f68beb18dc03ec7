/*
 * Checks which log lines are written, where they go and how they look. Console output is caught
 * with LogCapture, and file output is read back from a temporary directory. Lines from log() pass
 * through a minimum level, while logJS() lines skip it. A file is written only between
 * openLogFile() and closeLogFile(), and openLogFile() picks the path from debugMode or from the
 * logToFile option. The level, the open file and the options are process-wide, so the fixture puts
 * them back after each test.
 */
#include "rt2/base/Log.h"
#include "rt2/base/RuntimeOptions.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

#include <atomic>
#include <filesystem>
#include <gtest/gtest.h>
#include <regex>
#include <thread>
#include <vector>

using namespace vorel;
using vorel::test::readFile;
using vorel::test::TempDir;

namespace {

// Gives a test a known level, no open log file, no leftover options and a directory of its own.
class LogTest : public testing::Test {
protected:
    void SetUp() override
    {
        currentLogThreadId(); // keep the attach line out of captured output
        setLogLevel(2);
    }
    void TearDown() override
    {
        // Runs before m_dir is destroyed, so the log file is no longer open when its directory
        // object goes away.
        closeLogFile();
        setLogLevel(2);
        // Drops logToFile, which would otherwise switch file logging on for a later test that
        // calls openLogFile().
        RuntimeOptions::clear();
    }
    TempDir m_dir;
};

} // namespace

TEST_F(LogTest, LevelFilter)
{
    // A line is written when its level is at or above the minimum: 2 passes Warning but not Info,
    // 4 passes Always but not Error, and 5 stops even Always.
    struct {
        int32_t minimum;
        LogLevel level;
        bool written;
    } cases[] = {
        { 2, LogLevel::Debug, false },
        { 2, LogLevel::Info, false },
        { 2, LogLevel::Warning, true },
        { 2, LogLevel::Error, true },
        { 2, LogLevel::Always, true },
        { 0, LogLevel::Debug, true },
        { 5, LogLevel::Always, false },
        { 4, LogLevel::Error, false },
        { 4, LogLevel::Always, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "minimum " << c.minimum << " level " << int(c.level));
        setLogLevel(c.minimum);
        vorel::test::LogCapture capture;
        log(c.level, "message %d", 7);
        const std::string out = capture.take();
        EXPECT_EQ(c.written, out.find("message 7") != std::string::npos) << out;
    }
}

TEST_F(LogTest, ConsoleLineCarriesThreadIdAndLevelName)
{
    vorel::test::LogCapture capture;
    log(LogLevel::Error, "bad %s", "thing");
    const std::string out = capture.take();
    // Compares the whole output, so it also rules out a timestamp, which only file lines carry,
    // and a stray attach line, which SetUp() has already triggered.
    EXPECT_EQ(":" + std::to_string(currentLogThreadId()) + ":ERROR:bad thing\n", out);
}

TEST_F(LogTest, ScriptConsoleIsNeverFiltered)
{
    // At 5 even LogLevel::Always is dropped by log(), so whatever appears below got past the
    // filter.
    setLogLevel(5);
    const char* names[] = { "JS:DEBUG", "JS:INFO", "JS:WARNING", "JS:ERROR" };
    for (int32_t level = 0; level < 4; ++level) {
        vorel::test::LogCapture capture;
        logJS(level, "from script");
        const std::string out = capture.take();
        EXPECT_NE(std::string::npos, out.find(std::string(":") + names[level] + ":from script")) << out;
    }
}

TEST_F(LogTest, NewThreadAnnouncesItselfFirst)
{
    vorel::test::LogCapture capture;
    uint64_t id = 0;
    // The attach line is set off by the thread's first use of the log and the destroyed line by
    // its exit. Joining before take() ensures that both are in the capture and that id can be read
    // without a race.
    std::thread([&] {
        log(LogLevel::Warning, "worker line");
        id = currentLogThreadId();
    }).join();
    const std::string out = capture.take();
    const std::string prefix = ":" + std::to_string(id) + ":";
    const auto attached = out.find(prefix + "VorelNative:thread_attached");
    const auto line = out.find(prefix + "WARNING:worker line");
    const auto destroyed = out.find(prefix + "VorelNative:thread_destroyed");
    ASSERT_NE(std::string::npos, attached) << out;
    ASSERT_NE(std::string::npos, line) << out;
    ASSERT_NE(std::string::npos, destroyed) << out;
    EXPECT_LT(attached, line);
    EXPECT_LT(line, destroyed);
    EXPECT_NE(currentLogThreadId(), id);
}

TEST_F(LogTest, LogToFileWritesStampedLinesUnderWorkDirectory)
{
    RuntimeOptions::set("logToFile", "true");
    const std::string work = m_dir.withSlash() + "Library/games/";
    // The directory is passed with its trailing slash, and log/log.txt is appended to it.
    // documentsPath plays no part while debugMode is off.
    openLogFile({ .debugMode = false, .workDirectory = work, .documentsPath = m_dir.withSlash() + "Documents" });
    EXPECT_EQ(work + "log/log.txt", logFilePath());
    vorel::test::LogCapture capture;
    log(LogLevel::Warning, "to the file");
    logJS(1, "script says");
    log(LogLevel::Debug, "dropped");
    capture.take();

    const std::string content = readFile(work + "log/log.txt");
    // Group 1 is the level name and group 2 the message. File lines start with a date and time in
    // milliseconds and, unlike console lines, carry no thread id.
    const std::regex line(R"(\[\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3}\]([A-Z:]+):(.*))");
    std::vector<std::pair<std::string, std::string>> lines;
    for (std::sregex_iterator it(content.begin(), content.end(), line), end; it != end; ++it)
        lines.emplace_back((*it)[1], (*it)[2]);
    // Two, not three: the Debug line is below the minimum of 2 set in SetUp().
    ASSERT_EQ(2u, lines.size()) << content;
    EXPECT_EQ(std::make_pair(std::string("WARNING"), std::string("to the file")), lines[0]);
    EXPECT_EQ(std::make_pair(std::string("JS:INFO"), std::string("script says")), lines[1]);

    closeLogFile();
    log(LogLevel::Warning, "after close");
    EXPECT_EQ(content, readFile(work + "log/log.txt"));
}

TEST_F(LogTest, OnlyExactTrueTurnsFileLoggingOn)
{
    // RuntimeOptions::getBool() reads these four as true, but openLogFile() wants the exact text
    // "true". Replacing its comparison with getBool() would break this test.
    for (const char* value : { "YES", "1", "TRUE", "True" }) {
        SCOPED_TRACE(value);
        RuntimeOptions::set("logToFile", value);
        openLogFile({ .debugMode = false, .workDirectory = m_dir.withSlash(), .documentsPath = {} });
        // An empty path means that no log file is open.
        EXPECT_EQ("", logFilePath());
    }
}

TEST_F(LogTest, DebugModeOpensStampedDevelopmentLog)
{
    // logToFile is not set here: debugMode alone is enough to open a file, and it goes under
    // documentsPath instead of workDirectory.
    openLogFile({ .debugMode = true, .workDirectory = m_dir.withSlash(), .documentsPath = m_dir.path().string() });
    const std::string path = logFilePath();
    // Escapes regex metacharacters in the temporary path, so that a dot in it matches only a dot:
    // "a.b" becomes "a\.b". In the replacement, $& stands for the matched character.
    const std::regex expected(std::regex_replace(m_dir.path().string(), std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)")
        + R"(/games/log/\d{8}_\d{2}-\d{2}-\d{2}-log\.txt)");
    EXPECT_TRUE(std::regex_match(path, expected)) << path;
    vorel::test::LogCapture capture;
    log(LogLevel::Error, "dev line");
    capture.take();
    EXPECT_NE(std::string::npos, readFile(path).find("]ERROR:dev line"));
}

// Workers log while the main thread opens and closes the file and changes the level.
TEST_F(LogTest, LoggingRacesOpenAndClose)
{
    RuntimeOptions::set("logToFile", "true");
    std::atomic<bool> stop { false };
    vorel::test::LogCapture capture;
    std::vector<std::thread> workers;
    for (int i = 0; i < 4; ++i)
        workers.emplace_back([&] {
            // The workers log without pause, so that opens, closes and level changes land in the
            // middle of their calls.
            while (!stop)
                log(LogLevel::Error, "racing %d", 1);
        });
    for (int i = 0; i < 200; ++i) {
        openLogFile({ .debugMode = false, .workDirectory = m_dir.withSlash(), .documentsPath = {} });
        // Alternates between two minimums that both let Error through, so the level is written
        // while workers read it but no line is filtered out.
        setLogLevel(i % 2 ? 2 : 3);
        closeLogFile();
    }
    stop = true;
    // Must finish before the file is read, so that it no longer changes, and before the vector
    // goes away, since destroying a joinable std::thread terminates the process.
    for (auto& worker : workers)
        worker.join();
    capture.take();
    const std::string content = readFile(m_dir.path() / "log/log.txt");
    const std::regex line(R"(\[[^\]]+\]ERROR:racing 1)");
    size_t start = 0;
    // Walks the file newline by newline and wants a full match for each line, so two lines mixed
    // together or a line cut in half fails.
    for (size_t end; (end = content.find('\n', start)) != std::string::npos; start = end + 1)
        ASSERT_TRUE(std::regex_match(content.begin() + long(start), content.begin() + long(end), line))
            << "a line was torn: " << content.substr(start, end - start);
    // start is now one past the last newline, which equals the file size only if nothing follows
    // that newline.
    EXPECT_EQ(content.size(), start) << "the last line has no newline";
}
