// The script-side table of GL batch commands (the writer's ids and operand
// shapes) against the native command table the executor runs, and the 2D
// writer's output walked with the native table.
#include "tests/rt2/scripts/ShimTest.h"

#include "rt2/graphics/GLBatchCommandTable.h"
#include "rt2/scripts/packer/ModuleBundle.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

using namespace vorel;

namespace {

class GLBatchCommands : public test::ShimTest { };

} // namespace

TEST_F(GLBatchCommands, ScriptTableMatchesTheNativeOne)
{
    // The script modules are evaluated as real script in the runtime, so the native rows are
    // compared with the values scripts see, not with the module's text.
    startRuntime(0);
    packer::ModuleBundle bundle;
    for (const char* name : { "common/CommandShapes", "common/GLBatchCommands" })
        bundle.modules.push_back({ name, test::shimModuleSource(name) });
    bundle.entry = "common/GLBatchCommands";
    // The eval strings below reach the entry module's exports through this global name, so the two
    // must change together.
    bundle.globalName = "table";
    std::string error;
    const std::string text = packer::moduleBundleText(bundle, error);
    // An empty text is the failure result, with the reason in `error`. Stopping here keeps the
    // checks below from failing once for each row.
    ASSERT_FALSE(text.empty()) << error;
    eval(text);

    size_t rows = 0;
    for (const GLBatchCommand& command : glBatchCommands()) {
        SCOPED_TRACE(command.name);
        const std::string row = std::string("table.commands['") + command.name + "']";
        // String() of a script array joins its elements with commas, so a row holding id 5 and
        // shape S compares as "5,S". A missing row gives "undefined" and fails under the traced
        // command name.
        EXPECT_EQ(std::to_string(command.id) + "," + command.shape, evalString("String(" + row + ")"));
        EXPECT_EQ(command.fixedWords, evalNumber(std::string("table.lengths['") + command.name + "']"));
        ++rows;
    }
    // The loop only proves that native commands exist in the script table. Equal counts rule out
    // script rows with no native partner.
    EXPECT_EQ(double(rows), evalNumber("Object.keys(table.commands).length")) << "the script table has extra rows";
}

namespace {

// A 2D context class whose native methods do nothing, and a GLBatch that
// keeps the words of each flush.
constexpr const char* recordingNatives = R"JS(
function Canvas2D() {}
['scale', 'rotate', 'translate', 'transform', 'setTransform', 'save', 'restore', 'nativeDrawImage',
 'nativeDrawCanvas', 'nativeSetComposite', 'nativeSetGlobalAlpha', 'nativeSetFillStyle', 'nativeSetLineWidth',
 'nativeSetLineCap', 'nativeSetStrokeStyle', 'nativeSetFontInfo', 'clearRect', 'beginPath', 'closePath', 'clip',
 'fill', 'stroke', 'fillRect', 'rect', 'moveTo', 'lineTo', 'quadraticCurveTo', 'bezierCurveTo', 'nativeArc',
 'nativeSetFontPath', 'nativeGetTextWidth', 'nativeSetTextBaseline', 'nativeSetTextAlign', 'strokeText', 'fillText',
 'nativeGetImageData', 'nativePutImageData', 'toTempFilePathSync', 'setWidth', 'setHeight'].forEach(function (name) {
    Canvas2D.prototype[name] = function () {};
});
function Canvas() { this.width = 8; this.height = 8; }
vorel_native.CanvasRenderingContext2D = Canvas2D;
vorel_native.HTMLCanvasElement = Canvas;
vorel_native.getContext = function (canvas, kind) { return kind === 0 ? new Canvas2D() : null; };
var flushes = [];
function RecordingBatch() {}
RecordingBatch.prototype.nativeFlushCmd = function (words, count) {
    flushes.push(Array.prototype.slice.call(words, 0, count).join(' '));
};
RecordingBatch.prototype.getContextBatchId = function () { return 1; };
vorel_native.nativeGLBatch = true;
vorel_native.GLBatch = RecordingBatch;
)JS";

// The command names of `words`, walked with the native table's lengths.
std::vector<std::string> commandNames(const std::string& words)
{
    // Flushes arrive as decimal text separated by spaces. Reading through double loses nothing,
    // since it holds any 32-bit word exactly.
    std::vector<uint32_t> run;
    std::istringstream numbers(words);
    for (double value; numbers >> value;)
        run.push_back(uint32_t(value));
    std::vector<std::string> names;
    // `at` stands on a command's id word. A wrong length in the table moves the next step onto an
    // operand, which then shows up as another name or as "?".
    for (size_t at = 0; at < run.size();) {
        const GLBatchCommand* command = findGLBatchCommand(run[at]);
        // Without a table row there is no length to step over, so the walk ends. The "?" keeps the
        // failure visible in the joined names.
        if (!command) {
            names.push_back("?");
            break;
        }
        // The fixed length includes the id word, because the next command starts at `at + length`.
        size_t length = command->fixedWords;
        if (command->hasString) {
            const auto* bytes = reinterpret_cast<const uint8_t*>(run.data());
            // The text starts right after the fixed words and ends at a zero byte. With at = 0,
            // three fixed words and "abcd", the bytes begin at 12, the zero is at 16, and the
            // length is 16 / 4 + 1 = 5 words. An empty text still takes one word, giving 4. With
            // no zero byte the scan stops at the end of the run, and the length then ends the
            // walk.
            size_t byte = (at + length) * 4;
            while (byte < run.size() * 4 && bytes[byte])
                ++byte;
            length = byte / 4 + 1 - at;
        } else if (command->hasCountedTail)
            length += run[at + 1];
        names.push_back(command->name);
        at += length;
    }
    return names;
}

} // namespace

TEST_F(GLBatchCommands, EveryTwoDWriterCommandMatchesTheNativeTable)
{
    startWindowShim(recordingNatives);
    eval("var ctx = new Canvas().getContext('2d');");
    // The second column lists the commands a call must write, in order and separated by spaces.
    // All three argument forms of drawImage must give the one command. 'abcd' fills a whole word,
    // which pushes its zero byte into the next, and '' has no bytes before the zero: both are
    // edges of the string walk above.
    struct {
        const char* call;
        const char* command;
    } cases[] = {
        { "ctx.rotate(1)", "rotate" },
        { "ctx.scale(1, 2)", "scale" },
        { "ctx.translate(1, 2)", "translate" },
        { "ctx.transform(1, 0, 0, 1, 2, 3)", "transform" },
        { "ctx.setTransform(1, 0, 0, 1, 2, 3)", "setTransform" },
        { "ctx.save()", "save" },
        { "ctx.restore()", "restore" },
        { "ctx.beginPath()", "beginPath" },
        { "ctx.closePath()", "closePath" },
        { "ctx.moveTo(1, 2)", "moveTo" },
        { "ctx.lineTo(1, 2)", "lineTo" },
        { "ctx.fill()", "fill" },
        { "ctx.stroke()", "stroke" },
        { "ctx.bezierCurveTo(1, 2, 3, 4, 5, 6)", "bezierCurveTo" },
        { "ctx.quadraticCurveTo(1, 2, 3, 4)", "quadraticCurveTo" },
        { "ctx.arc(1, 2, 3, 0, 1)", "arc" },
        { "ctx.font = '12px \u5b8b\u4f53'", "setFontPath setFontInfo" },
        { "ctx.textBaseline = 'top'", "setTextBaseline" },
        { "ctx.textAlign = 'center'", "setTextAlign" },
        { "ctx.drawImage({nativeImage: {imageId: 3}}, 1, 2)", "drawImage" },
        { "ctx.drawImage({nativeImage: {imageId: 3}}, 1, 2, 3, 4)", "drawImage" },
        { "ctx.drawImage({nativeImage: {imageId: 3}}, 1, 2, 3, 4, 5, 6, 7, 8)", "drawImage" },
        { "ctx.globalAlpha = 0.5", "setGlobalAlpha" },
        { "ctx.fillStyle = 'red'", "setFillColor" },
        { "ctx.lineWidth = 3", "setLineWidth" },
        { "ctx.lineCap = 'round'", "setLineCap" },
        { "ctx.strokeStyle = 'blue'", "setStrokeColor" },
        { "ctx.clearRect(0, 0, 8, 8)", "clearRect" },
        { "ctx.clip()", "clip" },
        { "ctx.fillRect(0, 0, 8, 8)", "fillRect" },
        { "ctx.rect(0, 0, 8, 8)", "rect" },
        { "ctx.strokeText('abcd', 1, 2)", "strokeText" },
        { "ctx.fillText('', 1, 2)", "fillText" },
        { "ctx.setWidth(8)", "setWidth" },
        { "ctx.setHeight(8)", "setHeight" },
    };
    // Gathers names over all the cases, for the coverage check after the loop.
    std::vector<std::string> written;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        // The words are read only after a tick, by which time the writer must have flushed them.
        eval(std::string(c.call) + "; vorel_native.onTick(16);");
        std::vector<std::string> names = commandNames(evalString("flushes.join(' ')"));
        // Emptied so that the next case sees only its own words.
        eval("flushes.length = 0;");
        // front() and erase() below need at least one name.
        ASSERT_FALSE(names.empty());
        // The run must open by selecting the context. That name is dropped so the comparison
        // covers only what the call itself wrote.
        EXPECT_EQ("selectContext", names.front());
        names.erase(names.begin());
        std::string joined;
        for (const std::string& name : names) {
            joined += (joined.empty() ? "" : " ") + name;
            written.push_back(name);
        }
        EXPECT_EQ(c.command, joined);
    }
    // Every 2D command has a writer, save the copies the native context writes itself.
    for (const GLBatchCommand& command : glBatchCommands()) {
        // rfind() with position 0 can match only at the start, so this is a prefix test.
        if (command.target != GLBatchTarget::Canvas2D || std::string(command.name).rfind("copyTo", 0) == 0)
            continue;
        SCOPED_TRACE(command.name);
        // A Canvas2D command added to the native table fails here until a case above writes it.
        EXPECT_NE(written.end(), std::find(written.begin(), written.end(), command.name));
    }
}
