// The FFmpeg plug-in's loader: the first of the paths that holds a plug-in
// of this build's version wins; a missing path is passed over quietly; a
// file that is no library, a library without the table and one with another
// version's table are each logged and passed over. The real plug-in is
// looked for beside the program, then where the build put it, and decodes
// the sounds libsndfile cannot read. (That a run without such sounds or
// videos never maps it is checked on the real host: HostExecutableTest.)
#include "platform/audio/FFmpegModule.h"
#include "platform/audio/AudioFileReader.h"
#include "tests/platform/audio/AudioTestFiles.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MappedLibraries.h"
#include "tests/support/TempDir.h"

#include <fstream>
#include <gtest/gtest.h>

namespace vorel::test {
namespace {

TEST(FFmpegModuleTest, TheFirstUsableModuleOfThePathsIsLoaded)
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
        { "no paths", {}, false, {}, { "FFmpegModule" } },
        { "missing", { missing }, false, {}, { "FFmpegModule" } },
        { "not a library", { notALibrary }, false, { "FFmpegModule: cannot load " + notALibrary }, {} },
        { "no table", { noTable }, false, { "FFmpegModule: " + noTable + " has no vorel_ffmpeg_module" }, {} },
        { "another version", { stale }, false,
            { "FFmpegModule: " + stale + " is of another build (version "
                + std::to_string(FFmpegModuleTable::currentVersion + 1) + ", this build's "
                + std::to_string(FFmpegModuleTable::currentVersion) + ")" },
            {} },
        { "the usable one after the others", { missing, notALibrary, noTable, stale, usable }, true,
            { "cannot load " + notALibrary, "has no vorel_ffmpeg_module", "another build" }, {} },
        { "the first usable one wins", { usable, stale }, true, {}, { "another build" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        const FFmpegModuleTable* table = FFmpegModule::load(c.paths);
        ASSERT_EQ(c.loads, table != nullptr);
        if (table) {
            EXPECT_EQ(FFmpegModuleTable::currentVersion, table->version);
            // The stand-in's, which opens nothing.
            long error = 0;
            EXPECT_FALSE(table->openAudio("a.m4a", error));
            EXPECT_EQ(-2, error);
        }
        const std::string text = log.text();
        for (const std::string& line : c.logged)
            EXPECT_NE(std::string::npos, text.find(line)) << text;
        for (const std::string& line : c.notLogged)
            EXPECT_EQ(std::string::npos, text.find(line)) << text;
    }
    // Only the usable stand-in stays loaded.
    const auto libraries = mappedLibraries();
    EXPECT_TRUE(isMapped(libraries, "libtest_ffmpeg_module_usable"));
    if (closedLibrariesAreUnmapped) {
        EXPECT_FALSE(isMapped(libraries, "libtest_ffmpeg_module_stale"));
        EXPECT_FALSE(isMapped(libraries, "libtest_ffmpeg_module_no_table"));
    }
}

TEST(FFmpegModuleTest, ThePluginIsLookedForBesideTheProgramThenInTheBuild)
{
    const std::vector<std::string> paths = FFmpegModule::searchPaths();
    ASSERT_EQ(2u, paths.size());
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe");
    EXPECT_EQ((program.parent_path() / "vorel_platform_ffmpeg.so").string(), paths[0]);
    EXPECT_EQ("vorel_platform_ffmpeg.so", std::filesystem::path(paths[1]).filename());
    EXPECT_TRUE(std::filesystem::is_regular_file(paths[1])) << paths[1];
}

TEST(FFmpegModuleTest, AacIsDecodedByThePlugin)
{
    TempDir dir;
    const std::string m4a = (dir.path() / "tone.m4a").string();
    ToneSpec tone;
    ASSERT_TRUE(writeM4a(m4a, tone));
    long error = -1;
    auto reader = AudioFileReader::open(m4a, error);
    ASSERT_TRUE(reader);
    EXPECT_EQ(0, error);
    std::vector<int16_t> samples(1024);
    EXPECT_EQ(1024, reader->read(samples.data(), 1024));
    ASSERT_TRUE(FFmpegModule::table());
    EXPECT_TRUE(isMapped(mappedLibraries(), "vorel_platform_ffmpeg.so"));
}

} // namespace
} // namespace vorel::test
