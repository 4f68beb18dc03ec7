/*
 * Checks the built-in scripts from their compressed form to the globals they leave behind. The
 * data is one zlib stream that inflates to three scripts laid end to end, each closed by a NUL and
 * found through an offset table. The first tests compare the raw inflation with the bundle built
 * on it and feed both damaged data. The later ones check which scripts a mode gets and evaluate
 * them in a runtime, where the order matters because a later shim can find services that an
 * earlier one installed.
 */
#include "ShimTest.h"

#include "rt2/base/Log.h"
#include "rt2/scripts/BuiltinScriptBundle.h"
#include "rt2/scripts/BuiltinScriptOrder.h"
#include "tests/support/LogCapture.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>
#include <zlib.h>

using namespace vorel;

TEST(BuiltinScriptBundle, InflatesToThreeNulTerminatedScripts)
{
    std::string text;
    ASSERT_EQ(Z_OK, inflateBuiltinScripts(text));
    // Asserted rather than expected, since the checks below index into the text by these sizes.
    ASSERT_EQ(builtinScriptData.inflatedSize, text.size());
    ASSERT_EQ('\0', text.back());
    EXPECT_EQ(0u, builtinScriptData.offsets[0]);
    for (size_t i = 0; i < builtinScriptCount; ++i) {
        const size_t end = i + 1 < builtinScriptCount ? builtinScriptData.offsets[i + 1] : text.size();
        SCOPED_TRACE(testing::Message() << "script " << i << " at " << builtinScriptData.offsets[i]);
        ASSERT_LT(builtinScriptData.offsets[i], end);
        EXPECT_EQ('\0', text[end - 1]);
        // strlen stops at the first NUL, so matching the full length proves that the one at the
        // end is the only NUL in this script.
        EXPECT_EQ(end - 1 - builtinScriptData.offsets[i], std::strlen(text.data() + builtinScriptData.offsets[i]));
    }

    const auto bundle = BuiltinScriptBundle::inflate();
    ASSERT_TRUE(bundle);
    EXPECT_EQ(text, bundle->text());
    // The rows must stay in the order of the scripts in the text, because the loop below adds up
    // their lengths to find where the next one starts.
    struct {
        BuiltinScriptId id;
        const char* name;
        const char* begins;
        const char* contains;
    } cases[] = {
        { BuiltinScriptId::XmlParser, "vorel://native/EXMLParser.js", "/*\n", "global.DOMParser = load(" },
        { BuiltinScriptId::MiniGameShim, "vorel://native/WAGame.js", "(function (global) {", "global.wx = load(" },
        { BuiltinScriptId::WindowShim, "vorel://native/WebGame.js", "(function (global) {", "\"webgame/main\"" },
    };
    size_t offset = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const BuiltinScript script = bundle->script(c.id);
        EXPECT_STREQ(c.name, script.sourceName);
        // Compares addresses, not content: a script has to be a view into the bundle's own text,
        // so it is valid only as long as the bundle lives.
        EXPECT_EQ(bundle->text().data() + offset, script.text.data());
        EXPECT_EQ('\0', script.text.data()[script.text.size()]);
        EXPECT_TRUE(script.text.starts_with(c.begins));
        EXPECT_NE(std::string_view::npos, script.text.find(c.contains));
        // The extra one steps over the closing NUL, which the view's size leaves out. After the
        // last script the sum must be the whole text, with no gap or remainder.
        offset += script.text.size() + 1;
    }
    EXPECT_EQ(text.size(), offset);
}

TEST(BuiltinScriptBundle, DamagedStreamIsReportedAndGivesNoBundle)
{
    // Damage is done on copies, so the program's own script data stays intact for the other tests.
    const std::vector<unsigned char> original(
        builtinScriptData.stream, builtinScriptData.stream + builtinScriptData.streamSize);
    std::vector<unsigned char> flipped = original;
    flipped[flipped.size() / 2] ^= 0x5a;
    std::vector<unsigned char> badChecksum = original;
    // The last byte belongs to the checksum that ends a zlib stream. The text itself still
    // inflates fully, and only the final check fails.
    badChecksum.back() ^= 1;
    const size_t size = builtinScriptData.inflatedSize;
    const auto& offsets = builtinScriptData.offsets;

    struct {
        const char* name;
        BuiltinScriptData data;
        // Tells which step has to catch the damage: true if the inflation itself reports an error,
        // false if it succeeds and the bundle must refuse the sizes or offsets. A size one too
        // small fails in zlib because the output does not fit, while one too large leaves zlib
        // content and the text short.
        bool zlibFails;
    } cases[] = {
        { "flipped byte", { flipped.data(), flipped.size(), size, offsets }, true },
        { "bad checksum", { badChecksum.data(), badChecksum.size(), size, offsets }, true },
        { "truncated stream", { original.data(), original.size() / 2, size, offsets }, true },
        { "empty stream", { original.data(), 0, size, offsets }, true },
        { "inflated size too small", { original.data(), original.size(), size - 1, offsets }, true },
        { "inflated size too large", { original.data(), original.size(), size + 1, offsets }, false },
        { "offset off by one", { original.data(), original.size(), size, { 0, offsets[1] + 1, offsets[2] } }, false },
        { "offsets out of order", { original.data(), original.size(), size, { 0, offsets[2], offsets[1] } }, false },
        { "offset past the end", { original.data(), original.size(), size, { 0, offsets[1], size + 5 } }, false },
    };
    setLogLevel(2);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text;
        EXPECT_EQ(c.zlibFails, inflateBuiltinScripts(c.data, text) != Z_OK);
        // Starts after the direct inflation above, so the message looked for can come only from
        // the bundle.
        vorel::test::LogCapture capture;
        EXPECT_FALSE(BuiltinScriptBundle::inflate(c.data));
        const std::string logged = capture.take();
        EXPECT_NE(std::string::npos, logged.find("inflating the built-in scripts failed")) << logged;
    }
    // Passes undamaged data through the same overload, which shows that the refusals above come
    // from the damage and not from the way the data is handed in.
    BuiltinScriptData intact = builtinScriptData;
    EXPECT_TRUE(BuiltinScriptBundle::inflate(intact));
}

TEST(BuiltinScriptOrder, ScriptsPerMode)
{
    using enum BuiltinScriptId;
    // Only 0 and 1 select a subset; the other values tried, -1 included, get all three scripts.
    // The comparison covers the order too, and the mini-game shim has to come after the window
    // shim so that it finds the services already installed.
    struct {
        int mode;
        std::vector<BuiltinScriptId> scripts;
    } cases[] = {
        { 0, { XmlParser, WindowShim } },
        { 1, { MiniGameShim } },
        { 2, { XmlParser, WindowShim, MiniGameShim } },
        { 3, { XmlParser, WindowShim, MiniGameShim } },
        { -1, { XmlParser, WindowShim, MiniGameShim } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        const auto scripts = builtinScriptsForMode(c.mode);
        EXPECT_EQ(c.scripts, std::vector<BuiltinScriptId>(scripts.begin(), scripts.end()));
    }
}

namespace {

// Adds nothing to ShimTest; it only gives the tests below their own suite name.
class BuiltinScriptLaunch : public test::ShimTest { };

} // namespace

// Evaluates each mode's scripts as the launch does and looks at what each
// script leaves on the global object.
TEST_F(BuiltinScriptLaunch, EachModeGetsItsScripts)
{
    struct {
        int mode;
        bool xmlParser;
        bool wx;
    } cases[] = { { 0, true, false }, { 1, false, true }, { 2, true, true } };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        restart({});
        // A new runtime for each mode keeps globals such as wx from an earlier round out of the
        // checks that expect them to be missing.
        m_runtime = test::FakeRuntime::create();
        startRuntime(c.mode, test::FakeRuntime::pageNatives);
        for (BuiltinScriptId id : builtinScriptsForMode(c.mode))
            evaluate(id);
        EXPECT_EQ(c.xmlParser, evalBool("typeof DOMParser === 'function'"));
        EXPECT_EQ(c.wx, evalBool("typeof wx === 'object' && wx !== null"));
        EXPECT_TRUE(evalBool("typeof requestAnimationFrame === 'function' && typeof setTimeout === 'function'"));
        EXPECT_TRUE(evalBool("typeof vorel_native.onTick === 'function'"
                             " && typeof vorel_native.tickPendingReject === 'function'"
                             " && typeof vorel_native.encodeArgs === 'function'"));
        // Whichever shim installed them, the services answer to the runtime's tick.
        eval("var frames = 0; requestAnimationFrame(function () { ++frames; });");
        EXPECT_TRUE(m_runtime->tick());
        EXPECT_EQ(1, evalNumber("frames"));
        EXPECT_TRUE(m_reports.empty());
    }
}

// In mode 2 the mini-game shim leaves the window shim's services in place.
TEST_F(BuiltinScriptLaunch, MiniGameShimInstallsServicesOnlyInMode1)
{
    startRuntime(2, test::FakeRuntime::pageNatives);
    evaluate(BuiltinScriptId::XmlParser);
    evaluate(BuiltinScriptId::WindowShim);
    // Keeps the objects themselves, so the strict comparisons below notice a replacement even if
    // it behaves the same.
    eval("var installed = [requestAnimationFrame, setTimeout, Promise, vorel_native.onTick];");
    evaluate(BuiltinScriptId::MiniGameShim);
    EXPECT_TRUE(evalBool("installed[0] === requestAnimationFrame && installed[1] === setTimeout"
                         " && installed[2] === Promise && installed[3] === vorel_native.onTick"));
}

TEST_F(BuiltinScriptLaunch, XmlParserExportsOnlyDOMParser)
{
    startRuntime(0);
    // The variable is declared before its initializer runs, so "before" is already among the names
    // it collects and does not show up as an export of the parser.
    eval("var before = Object.getOwnPropertyNames(globalThis);");
    evaluate(BuiltinScriptId::XmlParser);
    EXPECT_EQ("DOMParser",
        evalString("Object.getOwnPropertyNames(globalThis).filter(function (name) {"
                   "  return before.indexOf(name) < 0; }).join()"));
    // The three parts are the element's name, its attribute x and its text, so one string covers
    // parsing, attributes and child text.
    EXPECT_EQ("b:1:text",
        evalString("var doc = new DOMParser().parseFromString('<a><b x=\"1\">text</b></a>', 'text/xml');"
                   "var b = doc.documentElement.firstChild;"
                   "b.nodeName + ':' + b.getAttribute('x') + ':' + b.textContent"));
}
