/*
 * Covers small helpers that share no state: clamping doubles to integers, version and architecture
 * queries, thread names, file handles and compact JSON output. Each test stands alone and compares
 * results with a table, with the system's own answer or with a file written on the spot.
 */
#include "rt2/base/JsonValueToString.h"
#include "rt2/base/NumericClamp.h"
#include "rt2/base/OpenFile.h"
#include "rt2/base/PlatformInfo.h"
#include "rt2/base/ThreadName.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <pthread.h>
#include <sys/utsname.h>
#include <thread>

using namespace vorel;

TEST(NumericClamp, HugeAndNonFiniteDoublesSaturate)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr int64_t max64 = std::numeric_limits<int64_t>::max();
    constexpr int64_t min64 = std::numeric_limits<int64_t>::min();
    // Fractions are cut toward zero, NaN becomes 0 and values out of range stop at the nearest
    // limit. 9223372036854775808 is 2^63, one more than int64_t holds, so it saturates there but
    // fits uint64_t unchanged; negative values become 0 when unsigned.
    struct {
        double value;
        int64_t as64;
        int32_t as32;
        uint64_t asU64;
    } cases[] = {
        { 0, 0, 0, 0 },
        { 1.9, 1, 1, 1 },
        { -1.9, -1, -1, 0 },
        { nan, 0, 0, 0 },
        { inf, max64, INT32_MAX, UINT64_MAX },
        { -inf, min64, INT32_MIN, 0 },
        { 1e30, max64, INT32_MAX, UINT64_MAX },
        { -1e30, min64, INT32_MIN, 0 },
        { 2147483647.9, 2147483647, INT32_MAX, 2147483647 },
        { 2147483648.0, 2147483648LL, INT32_MAX, 2147483648ULL },
        { -2147483649.0, -2147483649LL, INT32_MIN, 0 },
        { 9223372036854775808.0, max64, INT32_MAX, 9223372036854775808ULL },
        { -9223372036854775808.0, min64, INT32_MIN, 0 },
        { 18446744073709551616.0, max64, INT32_MAX, UINT64_MAX },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(c.as64, clampToInteger<int64_t>(c.value));
        EXPECT_EQ(c.as32, clampToInteger<int32_t>(c.value));
        EXPECT_EQ(c.asU64, clampToInteger<uint64_t>(c.value));
    }
}

TEST(PlatformInfo, VersionNumbers)
{
    // The major number sits in the top 8 bits, the minor in the next 8 and the patch in the low
    // 16. Missing parts count as 0, text after the patch number is ignored, and parts too large
    // for their field stop at its maximum: 300 becomes 255 and 70000 becomes 65535.
    struct {
        const char* text;
        uint32_t number;
    } cases[] = {
        { "14.2", 14u << 24 | 2u << 16 },
        { "12.1.3", 12u << 24 | 1u << 16 | 3u },
        { "6.1.0-13-amd64", 6u << 24 | 1u << 16 },
        { "10", 10u << 24 },
        { "", 0 },
        { "x.y", 0 },
        { "1.300.70000", 1u << 24 | 255u << 16 | 65535u },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.number, parseVersionNumber(c.text));
    }
    utsname name {};
    ASSERT_EQ(0, uname(&name));
    EXPECT_EQ(parseVersionNumber(name.release), systemVersionNumber());
    EXPECT_EQ(systemVersionNumber(), systemVersionNumber());
    EXPECT_NE(0u, systemVersionNumber() >> 24);
}

// The name follows the target the code was compiled for, and aarch64 is reported as arm64.
TEST(PlatformInfo, CpuArchitectureNameIsTheBuildsArchitecture)
{
#if defined(__x86_64__)
    EXPECT_STREQ("x86_64", cpuArchitectureName());
#elif defined(__aarch64__)
    EXPECT_STREQ("arm64", cpuArchitectureName());
#else
    EXPECT_STRNE("", cpuArchitectureName());
#endif
}

TEST(ThreadName, NamesTheCallingThreadAndCutsLongNames)
{
    // Linux keeps at most 15 characters of a thread name plus the NUL, so the long name is cut
    // after "Thread" instead of being refused.
    struct {
        const char* given;
        const char* seen;
    } cases[] = {
        { "VorelAsyncTask", "VorelAsyncTask" },
        { "AVeryLongThreadNameIndeed", "AVeryLongThread" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        char seen[32] {};
        // Uses a thread of its own so the test runner keeps its name; join() makes the buffer
        // ready to read.
        std::thread([&] {
            setCurrentThreadName(c.given);
            pthread_getname_np(pthread_self(), seen, sizeof(seen));
        }).join();
        EXPECT_STREQ(c.seen, seen);
    }
}

TEST(OpenFile, OpensAndClosesThroughItsHandle)
{
    vorel::test::TempDir dir;
    const std::string path = (dir.path() / "a.txt").string();
    {
        // The handle closes the file at the end of this block, which flushes the text before it is
        // read back below.
        FileHandle file = openFile(path.c_str(), "wb");
        ASSERT_TRUE(file);
        std::fputs("hello", file.get());
    }
    EXPECT_EQ("hello", vorel::test::readFile(path));
    EXPECT_FALSE(openFile((dir.path() / "missing").c_str(), "rb"));
    // A null path or mode gives an empty handle, just as a missing file does.
    EXPECT_FALSE(openFile(nullptr, "rb"));
    EXPECT_FALSE(openFile(path.c_str(), nullptr));
}

TEST(JsonValueToString, CompactAndEscaped)
{
    // The spaces between tokens disappear, members keep their order, and the quote and line break
    // inside the string are escaped again.
    auto document = parseJson(R"({ "a" : [1, 2.5, "x\"y\n"], "b" : null, "c" : { } })");
    ASSERT_TRUE(document);
    EXPECT_EQ(R"({"a":[1,2.5,"x\"y\n"],"b":null,"c":{}})", jsonValueToString(*document));
}
