// Modules that the shims use internally (the colour parser and the UTF-8
// helper), bundled from the same sources as the built-in scripts with an entry
// that hands them to the test.
#include "ShimTest.h"

#include "rt2/scripts/packer/ModuleBundle.h"

#include <fstream>
#include <sstream>

using namespace vorel;

namespace {

class ShimModules : public test::ShimTest {
protected:
    // Builds the bundle anew for each test and leaves its exports in the global `modules`.
    void SetUp() override
    {
        ShimTest::SetUp();
        startRuntime(0);
        packer::ModuleBundle bundle;
        for (const char* name : { "common/Native", "common/ColorParser", "common/Utf8" })
            bundle.modules.push_back({ name, test::shimModuleSource(name) });
        // The paths are relative to the entry's own id: from test/expose, '../common/Utf8' leads
        // to common/Utf8. A required module has to be in the bundle, or require() throws.
        bundle.modules.push_back({ "test/expose",
            "module.exports = { color: require('../common/ColorParser'), utf8: require('../common/Utf8') };" });
        bundle.entry = "test/expose";
        bundle.globalName = "modules";
        std::string error;
        const std::string text = packer::moduleBundleText(bundle, error);
        // A fatal failure in SetUp() makes gtest skip the test body, so no test runs without
        // `modules`.
        ASSERT_FALSE(text.empty()) << error;
        eval(text);
    }
};

} // namespace

TEST_F(ShimModules, ColorParser)
{
    // Red is the top byte and alpha the lowest. Short hex digits are doubled, so #F008 gives
    // ff000088. Channels are clamped and truncated: 300, -5 and 10.7 become ff, 00 and 0a, and
    // alpha 0.5 is 127.5, stored as 7f. Failure gives opaque white, which is also a valid colour,
    // so only the log tells the two apart. 'toString' must fail although plain JavaScript objects
    // inherit a member of that name.
    struct {
        const char* value;
        uint32_t rgba;
        const char* logged; // the runtime log's lines for the call, joined by "|"
    } cases[] = {
        { "'#f00'", 0xff0000ff, "" },
        { "'#F008'", 0xff000088, "" },
        { "'#123456'", 0x123456ff, "" },
        { "'#12345678'", 0x12345678, "" },
        { "'rgba(0, 0, 0, 0.5)'", 0x0000007f, "" },
        { "'rgb(300, -5, 10.7)'", 0xff000aff, "" },
        { "'rgba(1,2,3,7)'", 0x010203ff, "" },
        { "'RGB(16, 32, 48)'", 0x102030ff, "" },
        { "'hsl(120, 100%, 50%)'", 0x00ff00ff, "" },
        { "'hsla(240,100%,50%,0.5)'", 0x0000ff7f, "" },
        { "'hsl(0, 0%, 100%)'", 0xffffffff, "" },
        { "'magenta'", 0xff00ffff, "" },
        { "'orange'", 0xffa500ff, "" },
        { "'Gray'", 0x808080ff, "" },
        { "'transparent'", 0x00000000, "" },
        { "'unknown'", 0xffffffff, "2 parseColorString failed: (unknown)" },
        { "'#ff'", 0xffffffff, "2 parseColorString failed: (#ff)" },
        { "'toString'", 0xffffffff, "2 parseColorString failed: (toString)" },
        { "5", 0xffffffff, "2 parseColorString failed: (5)" },
        { "'hsl(10, 50, 50%)'", 0xffffffff,
            "3 parseColorString error: hsl(10, 50, 50%) wrong format|2 parseColorString failed: (hsl(10, 50, 50%))" },
        { "'rgb(1, 2)'", 0xffffffff,
            "3 parseColorString error: rgb(1, 2) wrong format|2 parseColorString failed: (rgb(1, 2))" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // The log grows across the cases, so only lines from this index on belong to the current
        // call.
        const size_t before = m_runtime->logLines().size();
        EXPECT_EQ(c.rgba, uint32_t(evalNumber(std::string("modules.color.parseColorString(") + c.value + ")")));
        std::string logged;
        for (size_t i = before; i < m_runtime->logLines().size(); ++i) {
            const auto& line = m_runtime->logLines()[i];
            logged += (logged.empty() ? "" : "|") + std::to_string(line.level) + " " + line.text;
        }
        EXPECT_EQ(c.logged, logged);
    }
    // map() also passes the index and the array, which must not affect the code. 'butt' and an
    // unknown name both give 0.
    EXPECT_EQ("1,2,0,0", evalString("['round', 'square', 'butt', 'other'].map(modules.color.lineCapCode).join()"));
}

TEST_F(ShimModules, Utf8)
{
    struct {
        const char* text; // a JS string literal
        const char* bytes;
    } cases[] = {
        { "''", "" },
        { "'a'", "61" },
        { "'\\u00e9'", "c3,a9" },
        { "'\\u20ac'", "e2,82,ac" },
        { "'\\ud83d\\ude00'", "f0,9f,98,80" },
        { "'\\ud800x'", "ed,a0,80,78" },
        { "'\\ude00'", "ed,b8,80" },
        { "'ab\\u0000cd'", "61,62" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Writing starts at index 2 in a buffer three bytes longer than the text, leaving two
        // guard bytes before it and one after. For 'a' the buffer has 4 bytes and only index 2 may
        // change.
        eval(std::string("var text = ") + c.text + "; var length = modules.utf8.byteLength(text);"
            + "var bytes = new Uint8Array(length + 3);"
              "var written = modules.utf8.encode(text, bytes, 2);");
        // A new Uint8Array is all zeros, so a nonzero guard byte reveals a write outside the
        // range. `written` is a byte count, not an end position.
        EXPECT_TRUE(evalBool("written === length && bytes[0] === 0 && bytes[1] === 0 && bytes[length + 2] === 0"));
        // Array's map() collects the hex strings in an ordinary array; the typed array's own map()
        // would turn them back into numbers.
        EXPECT_EQ(c.bytes,
            evalString("Array.prototype.map.call(bytes.subarray(2, 2 + length), function (b) {"
                       "  return b.toString(16); }).join()"));
    }
}
