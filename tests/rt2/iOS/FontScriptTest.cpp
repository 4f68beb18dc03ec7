// Fonts in a started runtime on the platform's services: a game font in the
// game's package is loaded by vorel_native.gameLoadFont under its PostScript
// name, and vorel_native.getTextHeight measures families and font files; the
// runtime's stop clears the font caches.
#include "RecordingRuntime.h"

#include "rt2/bindings/BindingProperties.h"
#include "rt2/bindings/ScriptValueEncoding.h"
#include "rt2/core/ScriptEngine.h"
#include "rt2/iOS/iOSNativeContext.h"
#include "rt2/iOS/iOSRuntimeServices.h"
#include "rt2/render2d/FontFace.h"
#include "rt2/resources/FileUtils.h"
#include "tests/rt2/render2d/FontTestSupport.h"
#include "tests/rt2/resources/ZipBuilder.h"
#include "tests/support/TempDir.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace vorel;
using namespace vorel::test;

namespace {

// Runs font calls from script text against a real iOS native context and compares the answers with
// the font itself. The fixture sets the work directory, starts a context on these services, then
// zips the installed DejaVu Sans with a text file and mounts the zip as the game's package. Tests
// evaluate vorel_native calls through evalString, which turns the script's result into a string,
// and check it against the font file records or FreeType metrics. Work directory, mounted packages
// and runtime options are process-wide, so TearDown resets them for the next test.
class FontServices final : public iOSRuntimeServices {
public:
    std::unique_ptr<BuiltinScriptSource> createBuiltinScriptSource() override { return nullptr; }
};

class FontScriptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT leaves SetUp early and skips the test body, but TearDown still runs,
        // with context and services still null.
        ASSERT_FALSE(dejaVuSansPath().empty()) << "DejaVu Sans is not installed";
        RuntimeOptions::clear();
        RuntimeOptions::set("runtime.mode", "0");
        work = dir.withSlash() + "work/";
        FileUtils::getInstance().setWorkDirectory(work);
        services = std::make_shared<FontServices>();
        context = std::make_unique<iOSNativeContext>(services, m_platform);
        context->init();
        services->initFileSystemRoots();
        // The second entry has a font's extension but holds plain text, so that content and not
        // the name decides whether it loads.
        writeZip(dir.path() / "game.zip",
            { { "fonts/game.ttf", readFile(dejaVuSansPath()), true }, { "fonts/notes.ttf", "plain text" } });
        ASSERT_TRUE(FileUtils::getInstance().mountPackage((dir.path() / "game.zip").string()));
    }
    void TearDown() override
    {
        // The platform is a member declared after the context and so is destroyed before it;
        // dropping the context here keeps that reference from outliving its target.
        context.reset();
        services.reset();
        FileUtils::getInstance().unmountAllPackages();
        FileUtils::getInstance().reset();
        RuntimeOptions::clear();
    }

    std::string evalString(const std::string& source)
    {
        ScriptValue result = context->scriptEngine->evaluate(source, "test.js");
        JSGlobalContextRef ctx = context->scriptEngine->globalContext();
        // A result that holds no JS value is passed on as null rather than read with jsValue().
        return jsValueToStdString(ctx, result.type() == ScriptValueType::JSValue ? result.jsValue() : nullptr);
    }

    TempDir dir;
    std::string work;
    std::shared_ptr<FontServices> services;
    std::unique_ptr<iOSNativeContext> context;

private:
    EventList m_platformEvents;
    RecordingPlatform m_platform { m_platformEvents };
};

TEST_F(FontScriptTest, GameLoadFontRegistersTheFontUnderItsPostScriptName)
{
    const std::string font = work + "package/fonts/game.ttf";
    EXPECT_EQ(
        R"({"name":"DejaVuSans","path":")" + font + R"("})", evalString("vorel_native.gameLoadFont('fonts/game.ttf')"));
    EXPECT_NE(nullptr, findFontFileRecord(font));
    const std::string notes = work + "package/fonts/notes.ttf";
    // An existing file that is no font keeps its path and gets an empty name; a missing file,
    // below, gets neither.
    EXPECT_EQ(R"({"name":"","path":")" + notes + R"("})", evalString("vorel_native.gameLoadFont('fonts/notes.ttf')"))
        << "a text file is no font";
    EXPECT_EQ(R"({"name":"","path":""})", evalString("vorel_native.gameLoadFont('fonts/missing.ttf')"));

    context->stop(false);
    EXPECT_EQ(nullptr, findFontFileRecord(font)) << "the runtime's stop clears the font caches";
}

TEST_F(FontScriptTest, GetTextHeightIsAscentPlusDescent)
{
    evalString("vorel_native.gameLoadFont('fonts/game.ttf')");
    const std::string font = work + "package/fonts/game.ttf";
    for (float size : { 12.0f, 19.0f, 40.0f }) {
        SCOPED_TRACE(size);
        const FreeTypeReference reference(size);
        const double expected = reference.ascent() + reference.descent();
        // std::to_string writes 12 as "12.000000", which JavaScript reads as the same number.
        const std::string sizeText = std::to_string(size);
        EXPECT_NEAR(expected,
            std::stod(evalString("vorel_native.getTextHeight('DejaVu Sans', 'Hg', " + sizeText + ", false, false)")),
            1e-4);
        // The same height is expected when the font is named by its file path instead of its
        // family.
        EXPECT_NEAR(expected,
            std::stod(evalString("vorel_native.getTextHeight('" + font + "', 'Hg', " + sizeText + ", false, false)")),
            1e-4);
    }
    const double bold = std::stod(evalString("vorel_native.getTextHeight('DejaVu Sans', 'Hg', 20, true, false)"));
    // Bold has no reference value here, so the check is just that the height exceeds the font size
    // of 20.
    EXPECT_GT(bold, 20);
}

} // namespace
