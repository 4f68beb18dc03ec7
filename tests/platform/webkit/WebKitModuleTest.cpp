// The WebKit module's loader: the first of the paths that holds a module of
// this build's version wins and the ones after it are not opened; a path
// that does not exist is passed over quietly; a file that is no library, a
// library without the table and one with another version's table are each
// logged and passed over. The module is looked for beside the program, then
// where the build put it.
#include "platform/webkit/WebKitModule.h"

#include "tests/support/LogCapture.h"
#include "tests/support/MappedLibraries.h"
#include "tests/support/TempDir.h"

#include <fstream>
#include <gtest/gtest.h>

namespace vorel::test {
namespace {

TEST(WebKitModuleTest, TheFirstUsableModuleOfThePathsIsLoaded)
{
    TempDir folder;
    const std::string missing = (folder.path() / "missing.so").string();
    const std::string notALibrary = (folder.path() / "text.so").string();
    std::ofstream(notALibrary) << "not a library";
    const std::string usable = TEST_MODULE_USABLE;
    const std::string stale = TEST_MODULE_STALE;
    const std::string noTable = TEST_MODULE_NO_TABLE;

    struct Case {
        const char* name;
        std::vector<std::string> paths;
        bool loads;
        std::vector<std::string> logged;
        std::vector<std::string> notLogged;
    };
    const Case cases[] = {
        { "no paths", {}, false, {}, { "WebKitModule" } },
        { "missing", { missing }, false, {}, { "WebKitModule" } },
        { "not a library", { notALibrary }, false, { "cannot load " + notALibrary }, {} },
        { "no table", { noTable }, false, { noTable + " has no vorel_webkit_module" }, {} },
        { "another version", { stale }, false,
            { stale + " is of another build (version " + std::to_string(WebKitModuleTable::currentVersion + 1)
                + ", this build's " + std::to_string(WebKitModuleTable::currentVersion) + ")" },
            {} },
        { "the usable one after the others", { missing, notALibrary, noTable, stale, usable }, true,
            { "cannot load " + notALibrary, "has no vorel_webkit_module", "another build" }, {} },
        { "the first usable one wins", { usable, stale }, true, {}, { "another build" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        const WebKitModuleTable* table = WebKitModule::load(c.paths);
        ASSERT_EQ(c.loads, table != nullptr);
        if (table) {
            EXPECT_EQ(WebKitModuleTable::currentVersion, table->version);
            // The stand-in's, whose GTK never starts.
            EXPECT_FALSE(table->startGtk());
        }
        const std::string text = log.text();
        for (const std::string& line : c.logged)
            EXPECT_NE(std::string::npos, text.find(line)) << text;
        for (const std::string& line : c.notLogged)
            EXPECT_EQ(std::string::npos, text.find(line)) << text;
    }
    // Only the usable module stays loaded.
    const auto libraries = mappedLibraries();
    EXPECT_TRUE(isMapped(libraries, "libtest_webkit_module_usable"));
    if (closedLibrariesAreUnmapped) {
        EXPECT_FALSE(isMapped(libraries, "libtest_webkit_module_stale"));
        EXPECT_FALSE(isMapped(libraries, "libtest_webkit_module_no_table"));
    }
}

TEST(WebKitModuleTest, TheModuleIsLookedForBesideTheProgramThenInTheBuild)
{
    const std::vector<std::string> paths = WebKitModule::searchPaths();
    ASSERT_EQ(2u, paths.size());
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe");
    EXPECT_EQ((program.parent_path() / "vorel_platform_webkit_gtk.so").string(), paths[0]);
    EXPECT_EQ("vorel_platform_webkit_gtk.so", std::filesystem::path(paths[1]).filename());
    EXPECT_TRUE(std::filesystem::is_regular_file(paths[1])) << paths[1];
}

} // namespace
} // namespace vorel::test
