// The display-list command table: how its shapes lay commands out, and the
// script-side writer's table (ids, shapes and lengths) against it row by row.
#include "tests/rt2/scripts/ShimTest.h"

#include "rt2/render2d/displaylist/DisplayListCommandTable.h"
#include "rt2/scripts/packer/ModuleBundle.h"

#include <gtest/gtest.h>

#include <string>

using namespace vorel;

namespace {

// Gives this suite its own name on top of the ShimTest fixture, which supplies the script runtime.
// The layout tests need no runtime and use plain TEST under another suite name, because googletest
// does not allow both kinds in one suite.
class DisplayListCommandTable : public test::ShimTest { };

} // namespace

TEST(DisplayListCommandLayout, ShapesGiveTheirLayout)
{
    // fixedWords includes the command id and the count. In "oic6f*fu" the id and target are words
    // 0 and 1, `i` is word 2, the count word 3 and the six floats words 4 to 9: ten fixed words,
    // then two for each item.
    struct {
        const char* shape;
        int fixedWords; // 0: malformed
        int countWord;
        int itemWords;
        bool doubleTail;
        int optionalAfter;
        int strings;
    } cases[] = {
        { "o", 2, 0, 0, false, 0, 0 },
        { "of", 3, 0, 0, false, 0, 0 },
        { "o10fi", 13, 0, 0, false, 0, 0 },
        { "oni", 4, 0, 0, false, 0, 0 },
        { "oc*f", 3, 2, 1, false, 0, 0 },
        { "oci*u", 4, 2, 1, false, 0, 0 },
        { "oic6f*fu", 10, 3, 2, false, 0, 0 },
        { "omc*10f", 4, 3, 10, false, 0, 0 },
        { "oic*d", 4, 3, 2, true, 0, 0 },
        { "oi?i", 3, 0, 0, false, 2, 0 },
        { "oisss", 3, 0, 0, false, 0, 3 },
        // Malformed: no target first, a count without a tail or a tail
        // without a count, strings before fixed operands, stray letters.
        { "", 0, 0, 0, false, 0, 0 },
        { "f", 0, 0, 0, false, 0, 0 },
        { "ofo", 0, 0, 0, false, 0, 0 },
        { "oc", 0, 0, 0, false, 0, 0 },
        { "of*f", 0, 0, 0, false, 0, 0 },
        { "oc*", 0, 0, 0, false, 0, 0 },
        { "osf", 0, 0, 0, false, 0, 0 },
        { "oc*df", 0, 0, 0, false, 0, 0 },
        { "oc*x", 0, 0, 0, false, 0, 0 },
        { "o?i", 0, 0, 0, false, 0, 0 },
        { "oi?ii", 0, 0, 0, false, 0, 0 },
        { "o4", 0, 0, 0, false, 0, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shape);
        const DisplayListCommand::Layout layout = DisplayListCommand::layoutOf(c.shape);
        EXPECT_EQ(c.fixedWords, layout.fixedWords);
        // A malformed shape is recognised by fixedWords being 0 alone; the other fields are not
        // compared for it.
        if (!c.fixedWords)
            continue;
        EXPECT_EQ(c.countWord, layout.countWord);
        EXPECT_EQ(c.itemWords, layout.itemWords);
        EXPECT_EQ(c.doubleTail, layout.doubleTail);
        EXPECT_EQ(c.optionalAfter, layout.optionalAfter);
        EXPECT_EQ(c.strings, layout.strings);
    }
}

TEST(DisplayListCommandLayout, EveryRowIsFoundByItsId)
{
    for (const DisplayListCommand& command : displayListCommands()) {
        SCOPED_TRACE(command.name);
        // Comparing addresses also catches two rows with the same id, since the lookup could
        // return just one of them.
        EXPECT_EQ(&command, findDisplayListCommand(command.id));
        EXPECT_NE(0, command.layout.fixedWords);
    }
    for (int32_t unknown : { 0, 1, 6, 100, 141, 181, 902, 905, -101 })
        EXPECT_EQ(nullptr, findDisplayListCommand(unknown)) << unknown;
}

TEST_F(DisplayListCommandTable, ScriptTableMatchesTheNativeOne)
{
    // The runtime has to be running before the bundle text is evaluated, and the bundle before
    // `table` is read.
    startRuntime(0);
    packer::ModuleBundle bundle;
    for (const char* name : { "common/CommandShapes", "webgame/DisplayListCommands" })
        bundle.modules.push_back({ name, test::shimModuleSource(name) });
    bundle.entry = "webgame/DisplayListCommands";
    bundle.globalName = "table";
    std::string error;
    const std::string text = packer::moduleBundleText(bundle, error);
    // An empty text is how the packer reports failure, with the reason in `error`.
    ASSERT_FALSE(text.empty()) << error;
    eval(text);

    size_t rows = 0;
    for (const DisplayListCommand& command : displayListCommands()) {
        SCOPED_TRACE(command.name);
        const std::string row = std::string("table.commands['") + command.name + "']";
        // String() joins an array with commas, so a script row holding 101 and "of" reads
        // "101,of", the same form as is built from the native row.
        EXPECT_EQ(std::to_string(command.id) + "," + command.shape, evalString("String(" + row + ")"));
        EXPECT_EQ(command.layout.fixedWords, evalNumber(std::string("table.lengths['") + command.name + "']"));
        ++rows;
    }
    // The loop has already found each native row in the script table, so equal counts rule out
    // rows known to the script alone.
    EXPECT_EQ(double(rows), evalNumber("Object.keys(table.commands).length")) << "the script table has extra rows";
}
