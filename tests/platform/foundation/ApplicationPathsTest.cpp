/*
 * Checks where an application's bundle and data folders are placed, and that the data folders
 * appear on disk when asked for and not before. The tests build their paths inside a temporary
 * folder. Those that resolve defaults first set XDG_DATA_HOME or HOME through a scoped guard,
 * because resolving reads the environment. That environment is shared by the whole process, so the
 * guards must be in place before the resolve call and end with their test or case.
 */
#include "platform/foundation/ApplicationPaths.h"
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>

using namespace vorel;
using vorel::test::TempDir;

namespace {

// Sets or unsets an environment variable for one scope.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value)
        : m_name(name)
    {
        // The old value is copied at once, since the pointer from getenv may not survive the
        // setenv below. A variable that was unset leaves m_old empty, which differs from one set
        // to "".
        if (const char* old = std::getenv(name))
            m_old = old;
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ~ScopedEnvironment() { m_old ? setenv(m_name, m_old->c_str(), 1) : unsetenv(m_name); }

private:
    // Not owned: the name must outlive the scope, because the destructor uses it again.
    const char* m_name;
    std::optional<std::string> m_old;
};

} // namespace

TEST(ApplicationPaths, CreatesDocumentsLibraryAndTmpUnderTheDataFolder)
{
    TempDir dir;
    const auto data = dir.path() / "games" / "one";
    ApplicationPaths paths(dir.path() / "bundle", data);
    EXPECT_EQ(paths.documents(), data / "Documents");
    EXPECT_EQ(paths.library(), data / "Library");
    EXPECT_EQ(paths.temporary(), data / "tmp");
    EXPECT_FALSE(std::filesystem::exists(data)) << "nothing is made before it is asked for";

    ASSERT_TRUE(paths.createDataFolders());
    for (const auto& folder : { paths.documents(), paths.library(), paths.temporary() })
        EXPECT_TRUE(std::filesystem::is_directory(folder)) << folder;
    EXPECT_TRUE(paths.createDataFolders()) << "existing folders are fine";
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "bundle")) << "the bundle is read-only";
}

TEST(ApplicationPaths, FailsWhenAFolderCannotBeMade)
{
    TempDir dir;
    // A regular file stands where the data folder should be, so making folders beneath it fails
    // whatever rights the user has.
    vorel::test::writeFile(dir.path() / "data", "a file, not a folder");
    ApplicationPaths paths(dir.path(), dir.path() / "data");
    EXPECT_FALSE(paths.createDataFolders());
}

TEST(ApplicationPaths, ResolvesDefaultsFromTheEnvironment)
{
    TempDir dir;
    const std::string xdg = (dir.path() / "xdg").string();
    const std::string home = (dir.path() / "home").string();
    // An empty or relative XDG_DATA_HOME counts as unset: "relative/xdg" falls back to
    // .local/share/game under HOME. With no absolute HOME either, there is no result.
    struct {
        const char* xdgDataHome;
        const char* home;
        std::optional<std::filesystem::path> expected;
    } cases[] = {
        { xdg.c_str(), home.c_str(), dir.path() / "xdg" / "game" },
        { "", home.c_str(), dir.path() / "home" / ".local" / "share" / "game" },
        { "relative/xdg", home.c_str(), dir.path() / "home" / ".local" / "share" / "game" },
        { nullptr, home.c_str(), dir.path() / "home" / ".local" / "share" / "game" },
        { nullptr, nullptr, std::nullopt },
        { nullptr, "relative/home", std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "XDG_DATA_HOME=" << (c.xdgDataHome ? c.xdgDataHome : "(unset)")
                                        << " HOME=" << (c.home ? c.home : "(unset)"));
        ScopedEnvironment xdgScope("XDG_DATA_HOME", c.xdgDataHome);
        ScopedEnvironment homeScope("HOME", c.home);
        auto paths = ApplicationPaths::resolve("game", {}, {});
        ASSERT_EQ(paths.has_value(), c.expected.has_value());
        if (paths) {
            EXPECT_EQ(paths->data(), *c.expected);
        }
    }
}

TEST(ApplicationPaths, FlagsWinAndRelativePathsBecomeAbsolute)
{
    TempDir dir;
    ScopedEnvironment xdgScope("XDG_DATA_HOME", (dir.path() / "xdg").c_str());
    auto defaults = ApplicationPaths::resolve("game", {}, {});
    ASSERT_TRUE(defaults);
    EXPECT_EQ(defaults->bundle().filename(), "bundle");
    EXPECT_EQ(defaults->bundle().parent_path(), std::filesystem::canonical("/proc/self/exe").parent_path());

    auto given = ApplicationPaths::resolve("game", "some/bundle", "some/data");
    ASSERT_TRUE(given);
    // Relative flags are taken from the working directory, and the given data folder wins although
    // XDG_DATA_HOME is still set.
    EXPECT_EQ(given->bundle(), std::filesystem::current_path() / "some" / "bundle");
    EXPECT_EQ(given->data(), std::filesystem::current_path() / "some" / "data");
}
