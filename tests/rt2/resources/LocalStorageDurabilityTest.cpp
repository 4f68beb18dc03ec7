// A suite reaches the disk before it takes the place of the old one: the file
// is flushed before the rename and the folder after it. The test binary
// stands in for the C library's fsync and rename (dlsym(RTLD_NEXT) reaches the
// real ones) to see the order of the calls the store makes. Its own
// executable, so no other test runs with these stand-ins.
#include "rt2/resources/LocalStorage.h"
#include "tests/support/TempDir.h"

#include <dlfcn.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::mutex s_callsMutex;
std::vector<std::string> s_calls; // "fsync <path>", "rename <from> <to>"

std::string pathOfDescriptor(int fd)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    const ssize_t length = ::readlink(link, target, sizeof target - 1);
    return length > 0 ? std::string(target, size_t(length)) : std::string("?");
}

void record(std::string call)
{
    std::lock_guard lock(s_callsMutex);
    s_calls.push_back(std::move(call));
}

} // namespace

extern "C" int fsync(int fd)
{
    using Fsync = int (*)(int);
    static const auto real = reinterpret_cast<Fsync>(dlsym(RTLD_NEXT, "fsync"));
    record("fsync " + pathOfDescriptor(fd));
    return real(fd);
}

extern "C" int rename(const char* from, const char* to) noexcept
{
    using Rename = int (*)(const char*, const char*);
    static const auto real = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "rename"));
    record(std::string("rename ") + from + " " + to);
    return real(from, to);
}

namespace {

// Before: the suite was written and renamed with no flush at all, so a power
// cut could leave an empty or partial suite in place of the old one.
TEST(LocalStorageTest, SuiteIsFlushedBeforeAndAfterTheRename)
{
    vorel::test::TempDir dir;
    const std::string folder = std::filesystem::canonical(dir.path()).string();
    vorel::LocalStorage store(folder, "game");
    const std::string suite = vorel::LocalStorage::suitePath(folder, "game");
    {
        std::lock_guard lock(s_callsMutex);
        s_calls.clear();
    }
    store.setItem("level", "7");
    std::vector<std::string> calls;
    {
        std::lock_guard lock(s_callsMutex);
        calls = s_calls;
    }
    const std::vector<std::string> expected
        = { "fsync " + suite + ".tmp", "rename " + suite + ".tmp " + suite, "fsync " + folder };
    EXPECT_EQ(expected, calls);
    vorel::LocalStorage reopened(folder, "game");
    const vorel::Result<std::string> level = reopened.getItem("level");
    ASSERT_TRUE(level.ok()) << level.status().toString();
    EXPECT_EQ("7", *level);
}

} // namespace
