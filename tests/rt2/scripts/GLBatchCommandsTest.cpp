// The script-side table of GL batch commands (the writer's ids and operand
// shapes) against the native command table the executor runs.
#include "ShimTest.h"

#include "rt2/graphics/GLBatchCommandTable.h"
#include "rt2/scripts/packer/ModuleBundle.h"

#include <fstream>
#include <sstream>

using namespace vorel;

namespace {

std::string readModule(const std::string& name)
{
    std::ifstream file(std::string(VOREL_SHIM_SOURCE_DIR) + "/" + name + ".js", std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    // A missing file leaves failbit set from the open, while reading through rdbuf() does not mark
    // the end on `file`, so good() tells the two apart.
    EXPECT_TRUE(file.good()) << name;
    return text.str();
}

class GLBatchCommands : public test::ShimTest { };

} // namespace

TEST_F(GLBatchCommands, ScriptTableMatchesTheNativeOne)
{
    startRuntime(0);
    packer::ModuleBundle bundle;
    bundle.modules.push_back({ "common/GLBatchCommands", readModule("common/GLBatchCommands") });
    bundle.entry = "common/GLBatchCommands";
    bundle.globalName = "table";
    std::string error;
    const std::string text = packer::moduleBundleText(bundle, error);
    ASSERT_FALSE(text.empty()) << error;
    eval(text);

    // The loop proves that what the native table has is in the script; a name that only the script
    // has would pass it, so the rows are counted for the size check below.
    size_t rows = 0;
    for (const GLBatchCommand& command : glBatchCommands()) {
        SCOPED_TRACE(command.name);
        const std::string row = std::string("table.commands['") + command.name + "']";
        // String() of an array joins its elements with commas, so a row [7, 'ab'] compares as
        // "7,ab".
        EXPECT_EQ(std::to_string(command.id) + "," + command.shape, evalString("String(" + row + ")"));
        EXPECT_EQ(command.fixedWords, evalNumber(std::string("table.lengths['") + command.name + "']"));
        ++rows;
    }
    EXPECT_EQ(double(rows), evalNumber("Object.keys(table.commands).length")) << "the script table has extra rows";
}
