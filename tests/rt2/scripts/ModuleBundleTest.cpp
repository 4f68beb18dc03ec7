/*
 * Turns module bundles into JavaScript text, evaluates that text in a live context and checks what
 * page code can observe: how often a module body runs, how require paths resolve, what a cycle
 * sees and which globals appear. The loader tests fill a ModuleBundle, hand it to run() and then
 * query the globals the bundle left in the same context. Bundles that must be refused, and the
 * script packer, are tested from C++ alone through return values and error text.
 */
#include "tests/rt2/bindings/ScriptTestContext.h"

#include "rt2/scripts/packer/ModuleBundle.h"
#include "rt2/scripts/packer/ScriptPack.h"

#include <gtest/gtest.h>
#include <zlib.h>

using namespace vorel;
using namespace vorel::packer;

namespace {

class ModuleLoader : public test::ScriptTest {
protected:
    // Evaluates `bundle` and gives the exception text, empty when none.
    std::string run(const ModuleBundle& bundle)
    {
        std::string error;
        // Empty text signals failure, with the reason in `error`. The check below is an EXPECT
        // because gtest's ASSERT macros need a function that returns void.
        const std::string text = moduleBundleText(bundle, error);
        EXPECT_FALSE(text.empty()) << error;
        JSString source(text.c_str());
        JSValueRef exception = nullptr;
        JSEvaluateScript(ctx(), source.get(), nullptr, nullptr, 1, &exception);
        return exception ? formatJSException(ctx(), exception) : std::string();
    }
};

} // namespace

TEST_F(ModuleLoader, RunsEachModuleOnceAndResolvesPaths)
{
    // The counters live outside the bundle because the module bodies write to `runs` as soon as
    // they are evaluated.
    eval("var runs = {};");
    ModuleBundle bundle;
    // './a' and './a.js' must both reach app/a, and 'lib/b' and '../lib/b' must both reach lib/b.
    // The values add up as a = 1 and b = 1 + 10 = 11, so 12 in total. The main source ends in a
    // line comment without a newline, so text placed directly after it would be commented out.
    bundle.modules = {
        { "app/main",
            "runs.main = (runs.main || 0) + 1;\n"
            "var a = require('./a'), again = require('./a.js'), b = require('lib/b'), c = require('../lib/b');\n"
            "module.exports = { same: a === again && b === c, value: a.value + b.value, self: this === exports };\n"
            "// a final line comment" },
        { "app/a", "runs.a = (runs.a || 0) + 1; exports.value = 1;" },
        { "lib/b", "runs.b = (runs.b || 0) + 1; exports.value = require('./../app/a').value + 10;" },
    };
    bundle.entry = "app/main";
    bundle.globalName = "result";
    ASSERT_EQ("", run(bundle));
    EXPECT_TRUE(evalBool("result.same && result.value === 12 && result.self"));
    EXPECT_TRUE(evalBool("runs.main === 1 && runs.a === 1 && runs.b === 1"));
}

TEST_F(ModuleLoader, CycleSeesPartialExports)
{
    ModuleBundle bundle;
    // Module b runs while a is still halfway through, so its require('./a') gets the unfinished
    // exports object. JSON.stringify freezes that moment as text; keeping the object itself would
    // later show `late` as well.
    bundle.modules = {
        { "a", "exports.early = 1; var b = require('./b'); exports.late = 2; module.exports.seen = b.seen;" },
        { "b", "var a = require('./a'); exports.seen = JSON.stringify(a);" },
    };
    bundle.entry = "a";
    bundle.globalName = "a";
    ASSERT_EQ("", run(bundle));
    EXPECT_TRUE(evalBool("a.seen === '{\"early\":1}' && a.late === 2"));
}

TEST_F(ModuleLoader, EntryMemberAndStrictModules)
{
    ModuleBundle bundle;
    bundle.modules = {
        { "parser", "'use strict';\nexports.Parser = function () { return this; };\nexports.Other = 1;" },
    };
    bundle.entry = "parser";
    bundle.globalName = "Parser";
    bundle.entryMember = "Parser";
    ASSERT_EQ("", run(bundle));
    EXPECT_TRUE(evalBool("typeof Parser === 'function' && typeof Other === 'undefined'"));
    // A plain call has an undefined `this` only in strict code; a sloppy function would return the
    // global object.
    EXPECT_TRUE(evalBool("Parser() === undefined")) << "the module's 'use strict' must hold";
}

TEST_F(ModuleLoader, MissingModuleThrows)
{
    ModuleBundle bundle;
    bundle.modules = { { "dir/main", "require('./missing');" } };
    bundle.entry = "dir/main";
    // Position 0 means the text starts with this message, so location details may follow it.
    EXPECT_EQ(0u, run(bundle).find("Error: Cannot find module './missing' from 'dir/main'"));
}

TEST(ModuleBundle, RejectsBundlesItCannotWrite)
{
    // The bundle initialisers give modules, entry, global name and entry member in that order. The
    // NUL source passes its length, since a std::string built from the bare literal would stop
    // after "x".
    struct {
        const char* name;
        ModuleBundle bundle;
        const char* error;
    } cases[] = {
        { "duplicate id", { { { "a", "" }, { "a", "" } }, "a", "", "" }, "module \"a\" appears twice" },
        { "unknown entry", { { { "a", "" } }, "b", "", "" }, "entry module \"b\" is not in the bundle" },
        { "NUL in source", { { { "a", std::string("x\0y", 3) } }, "a", "", "" }, "module \"a\" contains a NUL byte" },
        { "quote in id", { { { "a\"", "" } }, "a\"", "", "" }, "bad module id \"a\"\"" },
        { "absolute id", { { { "/a", "" } }, "/a", "", "" }, "bad module id \"/a\"" },
        { "global not a name", { { { "a", "" } }, "a", "x.y", "" }, "bad global name \"x.y\"" },
        { "member without global", { { { "a", "" } }, "a", "", "m" }, "bad entry member \"m\"" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_EQ("", moduleBundleText(c.bundle, error));
        EXPECT_EQ(c.error, error);
    }
}

TEST(ScriptPack, PacksScriptsWithNulsAndMeasuredOffsets)
{
    std::string error;
    const auto pack = packScripts({ "first();", "", "third(\"\u00e9\");" }, error);
    ASSERT_TRUE(pack) << error;
    // "first();" takes 8 bytes plus its NUL, so the empty script starts at 9 and, being just a
    // NUL, puts the third at 10.
    const std::string expected = std::string("first();") + '\0' + '\0' + "third(\"\u00e9\");" + '\0';
    EXPECT_EQ(expected.size(), pack->inflatedSize);
    EXPECT_EQ((std::vector<size_t> { 0, 9, 10 }), pack->offsets);
    ASSERT_GE(pack->stream.size(), 2u);
    // The first two bytes, read as one big-endian number, must be a multiple of 31: 0x78 0x9c, for
    // instance, is 30876 = 31 * 996.
    EXPECT_EQ(0, (pack->stream[0] * 256 + pack->stream[1]) % 31) << "RFC 1950 header check";
    std::string inflated(pack->inflatedSize, '\0');
    // uncompress() reads the buffer's capacity from `size` and writes the inflated length back to
    // it.
    uLongf size = inflated.size();
    ASSERT_EQ(
        Z_OK, uncompress(reinterpret_cast<Bytef*>(inflated.data()), &size, pack->stream.data(), pack->stream.size()));
    EXPECT_EQ(expected, inflated);

    const std::string source = scriptPackSource(*pack);
    const std::string table = "\n    " + std::to_string(expected.size()) + ",\n    { 0, 9, 10 },\n";
    EXPECT_NE(std::string::npos, source.find(table)) << source;

    // Scripts are counted from one in the message. A NUL inside a script could not be told from
    // the one that ends it.
    EXPECT_FALSE(packScripts({ "a", std::string("b\0c", 3), "d" }, error));
    EXPECT_EQ("script 2 contains a NUL byte", error);
}
