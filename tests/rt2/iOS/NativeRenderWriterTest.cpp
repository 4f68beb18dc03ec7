// The window shim's display-list command writer in a started runtime with
// "nativeRender" on. The display-list natives it calls (nrInit, nrUpdate,
// NrNode, NativeBitmapData, ...) are small recording stand-ins installed by
// the test script before the shim; each flushed batch is copied out and read
// back by a decoder that knows the command layout, so every writer method is
// checked word by word.
#include "RunningContext.h"

#include "rt2/base/RuntimeOptions.h"
#include "rt2/render2d/displaylist/ContainerNode.h"
#include "rt2/render2d/displaylist/DisplayListCommandTable.h"
#include "rt2/render2d/displaylist/DisplayListCommands.h"
#include "rt2/render2d/displaylist/DisplayListHolder.h"
#include "rt2/render2d/displaylist/DisplayListOperands.h"
#include "rt2/render2d/displaylist/ParticleSystemNode.h"
#include "rt2/render2d/displaylist/UpdateCallbackList.h"
#include "rt2/scripts/BuiltinScriptBundle.h"
#include "rt2/scripts/BuiltinScriptOrder.h"
#include "tests/support/LogCapture.h"

#include <JavaScriptCore/JSTypedArray.h>
#include <cstring>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace vorel::test {
namespace {

// Recording stand-ins of the display-list natives and of the engine's
// `vorel` object (its clock is driven by the test).
constexpr const char* standIns = R"JS(
var nr = { calls: [], batches: [] };
var nextNativeId = 1;
vorel_native.nrInit = function () { nr.calls.push('nrInit'); };
vorel_native.nrUpdate = function (buffer) {
    var used = new Int32Array(buffer)[1];
    nr.batches.push(new Uint8Array(buffer.slice(0, used * 4)));
    nr.calls.push('nrUpdate');
};
vorel_native.nrUpdateCallbackList = function (ms) { nr.calls.push('callbacks ' + ms); };
vorel_native.nrActiveBuffer = function (id, w, h) { nr.calls.push('active ' + id + ' ' + w + 'x' + h); };
vorel_native.NrNode = function (kind) { this.kind = kind; this.nativeId = nextNativeId++; };
vorel_native.NativeBitmapData = function () { this.nativeId = nextNativeId++; };
vorel_native.NativeBitmapData.prototype.addCompressTextureData = function (bytes, w, h, level, format) {
    nr.calls.push('compressed ' + [bytes.length, w, h, level, format].join(' '));
};
vorel_native.NativeFilter = function () { this.nativeId = nextNativeId++; };
vorel_native.NativeRenderBuffer = function () { this.nativeId = nextNativeId++; };
vorel_native.rootWebGLBuffer = { width: 640, height: 360 };
var vorel = {
    now: 1000,
    getTimer: function () { return this.now; },
    startTick: function (f, o) { this.tick = f; this.tickThis = o; },
    error: function (text) { nr.calls.push('error ' + text); }
};
function takeCalls() { var c = nr.calls.join(); nr.calls = []; return c; }
)JS";

// Reads a flushed batch back into text: one line per command, "id target
// operands", f64 runs after "|" (with "pad" where a pad word precedes them),
// texts quoted.
class BatchDecoder {
public:
    // The decoder keeps its own copy of the bytes, so it stays valid after the script context that
    // produced them is restarted. Use one decoder per batch: decode() puts the position back to
    // word 2 but does not clear the text gathered so far.
    explicit BatchDecoder(std::vector<uint8_t> bytes)
        : m_bytes(std::move(bytes))
    {
    }

    // Walks the batch from word 2, behind the count word and the length word, one command at a
    // time. Faults come back as text inside the result rather than as assertions, so a caller
    // comparing with an expected string sees what was decoded before the fault.
    std::string decode()
    {
        // Two header words need 8 bytes, and a batch is made of whole 32-bit words. An empty
        // vector, which batchBytes() returns when it gets no array, ends here as "bad size 0".
        if (m_bytes.size() < 8 || m_bytes.size() % 4)
            return "bad size " + std::to_string(m_bytes.size());
        const int32_t count = word(0);
        const int32_t used = word(1);
        // The length word counts the two header words too, so 2 is the least it can hold. Testing
        // that first also turns away a negative length before the cast to size_t could make it
        // huge. A batch holding a single setX has 5 here: 2 header words and 3 for the command.
        if (used < 2 || size_t(used) != m_bytes.size() / 4)
            return "bad length word " + std::to_string(used);
        m_at = 2;
        int32_t commands = 0;
        while (m_at < size_t(used)) {
            if (!m_out.str().empty())
                m_out << "\n";
            if (!command())
                return m_out.str() + " <undecodable>";
            ++commands;
        }
        // Reads past the end give zero instead of failing, so a command cut short is noticed here,
        // by the position having moved beyond the length word.
        if (m_at != size_t(used))
            return m_out.str() + " <overran the length word>";
        // The count word is checked against the commands really walked. A difference is appended
        // to the text, which makes the comparison in the test fail even when every command decoded
        // well.
        if (commands != count)
            m_out << "\n<count word " << count << ", decoded " << commands << ">";
        return m_out.str();
    }

private:
    // Reads a word as a signed integer, which is why an absent value shows up as -1 in the
    // expected strings. The bytes are copied out with memcpy because a byte vector may not be read
    // through an int32_t pointer. An index past the end gives 0.
    int32_t word(size_t index) const
    {
        int32_t value = 0;
        if ((index + 1) * 4 <= m_bytes.size())
            std::memcpy(&value, m_bytes.data() + index * 4, 4);
        return value;
    }
    // The same bounds rule as word(), with the bits taken as an f32. The stream prints six
    // significant digits, so a value such as 409.6 that f32 cannot hold exactly still prints as
    // written in the tests.
    float floatWord(size_t index) const
    {
        float value = 0;
        if ((index + 1) * 4 <= m_bytes.size())
            std::memcpy(&value, m_bytes.data() + index * 4, 4);
        return value;
    }
    void i() { m_out << " " << word(m_at++); }
    void f() { m_out << " " << floatWord(m_at++); }
    void fs(int n)
    {
        for (int k = 0; k < n; ++k)
            f();
    }
    // Reads UTF-8 bytes up to a zero byte and moves on by whole words. A text of n bytes takes n /
    // 4 + 1 words, so there is room for the terminator: "hé" is 3 bytes and takes 1 word, "abcd"
    // is 4 bytes and takes 2, and an empty text still takes 1. The scan stops at the end of the
    // batch when no zero byte is found.
    void text()
    {
        const size_t start = m_at * 4;
        size_t end = start;
        while (end < m_bytes.size() && m_bytes[end])
            ++end;
        m_out << " \"" << std::string(m_bytes.begin() + start, m_bytes.begin() + end) << "\"";
        m_at += (end - start) / 4 + 1;
    }
    // A run of n f64 values; a pad word comes first exactly when the run
    // would start on an odd word.
    bool doubles(int32_t n)
    {
        m_out << " |";
        // The parity is that of the word index in the whole batch, header included, so an even
        // index is a byte offset divisible by 8, as a Float64Array view needs. The same command
        // can therefore be one word longer or shorter depending on what was written before it. A
        // pad word that is not zero makes the command undecodable.
        if (m_at & 1) {
            if (word(m_at) != 0)
                return false;
            m_out << " pad";
            ++m_at;
        }
        for (int32_t k = 0; k < n; ++k) {
            double value = 0;
            // An f64 takes two words, and both must lie inside the batch. Unlike word(), this
            // fails the command instead of giving zero.
            if ((m_at + 2) * 4 > m_bytes.size())
                return false;
            std::memcpy(&value, m_bytes.data() + m_at * 4, 8);
            m_out << " " << value;
            m_at += 2;
        }
        return true;
    }
    // Prints a word and also returns it, for words that decide how many operands follow. The value
    // is read before i() moves the position on.
    int32_t counted()
    {
        const int32_t n = word(m_at);
        i();
        return n;
    }
    // Command 151 carries its own size: the number of words after the property word. The text flow
    // in the tests gives 14: 1 for the run count, 1 for the flag and 1 for "ab" of the plain run,
    // then 1 for the flag, 7 style words, 2 for "Sans" and 1 for "c" of the styled run.
    void textProperty()
    {
        const int32_t size = counted();
        const int32_t property = counted();
        const size_t end = m_at + size_t(size);
        // The property decides how the value is read. These four are f32, the next two are texts,
        // 27 is a list of text runs, and the rest are a single integer. A new f32 or text property
        // must be added here, or its bits are printed as an integer.
        switch (property) {
        case 0:
        case 3:
        case 4:
        case 18:
            f();
            break;
        case 7:
        case 10:
            text();
            break;
        case 27:
            // A run starts with a flag word. With 1 there follow seven style words and a font
            // family before the run's text; otherwise the text comes at once. Style members the
            // script leaves out are sent as -1, which keeps them apart from a false one, sent as
            // 0.
            for (int32_t runs = counted(); runs > 0; --runs) {
                if (counted() == 1) {
                    i(), i(), f(), f(), i(), i(), i();
                    text();
                }
                text();
            }
            break;
        default:
            i();
        }
        // The operands were read by the layout known here, and the size word must agree with it.
        // On a mismatch a note goes into the text and decoding goes on from where the size word
        // points.
        if (m_at != end)
            m_out << " <size word " << size << " is off>";
        m_at = end;
    }

    // Reads the id and the target, then the operands, with ids grouped by operand shape. The
    // layouts are spelled out here and not taken from the native command table, so the string
    // comparisons and the walk over that table in a later test are two separate checks. Returns
    // false for an id it does not know or a broken f64 run.
    bool command()
    {
        const int32_t id = word(m_at++);
        m_out << id;
        i(); // target
        switch (id) {
        case 2:
        case 5:
        case 118:
        case 126:
        case 131:
        case 135:
        case 137:
        case 150:
        case 168:
        case 169:
        case 170:
        case 178:
        case 179:
        case 180:
        case 903:
            i();
            return true;
        case 3:
        case 4:
            i(), i();
            return true;
        case 101:
        case 102:
        case 103:
        case 104:
        case 105:
        case 106:
        case 107:
        case 108:
        case 114:
        case 115:
        case 116:
        case 117:
        case 176:
            f();
            return true;
        case 124:
        case 127:
        case 128:
        case 136:
        case 156:
        case 159:
        case 162:
            fs(4);
            return true;
        case 125:
        case 157:
        case 163:
            fs(6);
            return true;
        case 158:
            fs(3);
            return true;
        case 160:
        case 161:
            fs(2);
            return true;
        case 148:
        case 149:
        case 154:
        case 165:
        case 172:
        case 177:
            return true;
        case 134:
            // The count is read once, when the loop starts, and the filter ids follow it. A count
            // of 0 is how an emptied filter list is sent.
            for (int32_t n = counted(); n > 0; --n)
                i();
            return true;
        case 144:
        case 145:
        case 146:
        case 901:
        case 904:
            // A count, then that many f32 values. Mesh indices (146) are in this group as well, so
            // they travel as floats: an index 1 written as an integer would print as a tiny
            // fraction instead of 1.
            fs(counted());
            return true;
        case 151:
            textProperty();
            return true;
        case 152:
            i(), f();
            return true;
        case 153: {
            i();
            // The stop count stands before the six matrix values, while the stops themselves come
            // after them, so it has to be kept until then.
            const int32_t stops = counted();
            fs(6);
            for (int32_t k = 0; k < stops; ++k) {
                f();
                // A stop's colour is printed in hex, without leading zeros. It holds red, green,
                // blue and alpha from the high byte down: 0x0000ff with alpha 0.5 prints as
                // 0xff80. The stream is put back to decimal, or the integers that follow would
                // print in hex too.
                m_out << " 0x" << std::hex << uint32_t(word(m_at++)) << std::dec;
            }
            return true;
        }
        case 155:
            i(), i(), f();
            return true;
        case 164:
            fs(5), i();
            return true;
        case 166:
            // Source kind -1 means no source and ends the command. Other kinds are followed by the
            // id of the source, so this command is 3 or 4 words long.
            if (counted() != -1)
                i();
            return true;
        case 167:
            fs(10), i();
            return true;
        case 171: {
            i();
            // The count is of quads, not of values: a quad has ten f32 values, so a count of 2 is
            // followed by 20.
            fs(counted() * 10);
            return true;
        }
        case 173:
            i();
            // The uniform's index comes first, then the number of f64 values. The values start
            // four words after the command does, so a pad word is needed when the command itself
            // begins on an odd word.
            return doubles(counted());
        case 174:
            i(), text(), text(), text();
            return true;
        case 175:
            return doubles(counted());
        }
        // An unknown id has an unknown length, so nothing after it could be found. decode() stops
        // there and marks the text as undecodable.
        return false;
    }

    std::vector<uint8_t> m_bytes;
    // The position in words, not bytes, from the start of the batch. The f64 alignment rule
    // depends on it counting the header words too.
    size_t m_at = 0;
    std::ostringstream m_out;
};

// Runs the real writer script against the recording natives. A test calls writer methods through
// eval() or frame(), the writer collects commands in its buffer, a flush reaches the recording
// nrUpdate, and the copied batch is fetched here and decoded.
class NativeRenderWriterTest : public RunningContextTest {
protected:
    void SetUp() override
    {
        RunningContextTest::SetUp();
        startShim(true);
    }

    // A new context with "nativeRender" set as given, the stand-ins, then the
    // built-in scripts of a web-page game.
    void startShim(bool nativeRender)
    {
        // The option is set before the restart, so the new context and the built-in scripts loaded
        // into it start with the chosen value.
        RuntimeOptions::set("nativeRender", nativeRender ? "YES" : "NO");
        restartContext();
        // Running this source again also empties the record of calls and batches and sets the id
        // counter back to 1. The tests rely on that: the literal ids in their expected strings are
        // the order in which the script created its native objects.
        eval(standIns);
        // The bundle is inflated once and shared by the tests of the process. The assertion leaves
        // only this function when it fails, not the test that called it.
        static const std::optional<BuiltinScriptBundle> bundle = BuiltinScriptBundle::inflate();
        ASSERT_TRUE(bundle);
        for (BuiltinScriptId id : builtinScriptsForMode(0))
            context->scriptEngine->loadScript(bundle->script(id).text, bundle->script(id).sourceName, 0);
    }

    int batchCount() { return int(JSValueToNumber(ctx(), eval("nr.batches.length"), nullptr)); }

    // Copies a recorded batch out of the script engine. When the value is no object or has no
    // bytes the result is empty, which the decoder reports as a bad size.
    std::vector<uint8_t> batchBytes(int index)
    {
        JSValueRef value = eval("nr.batches[" + std::to_string(index) + "]");
        JSObjectRef array = JSValueToObject(ctx(), value, nullptr);
        if (!array)
            return {};
        // The length is asked for before the pointer, because JavaScriptCore does not promise that
        // a typed array's byte pointer survives further API calls. The bytes are copied right
        // after the pointer is taken.
        const size_t length = JSObjectGetTypedArrayByteLength(ctx(), array, nullptr);
        const auto* bytes = static_cast<const uint8_t*>(JSObjectGetTypedArrayBytesPtr(ctx(), array, nullptr));
        return bytes ? std::vector<uint8_t>(bytes, bytes + length) : std::vector<uint8_t>();
    }

    std::string decodedBatch(int index) { return BatchDecoder(batchBytes(index)).decode(); }

    // Runs `script`, flushes, and decodes what that flush sent ("" for no
    // flush; batches the script flushed itself come first, one per line group).
    std::string frame(const std::string& script)
    {
        // The number of batches before the script runs marks where this frame's begin, so earlier
        // frames in the same test do not show up in the result.
        const int before = batchCount();
        // The line break and the semicolon close a script that ends in a comment or without a
        // semicolon, so the flush still runs. The scripts are evaluated globally, so a var from
        // one frame is still there in the next.
        eval(script + "\n;vorel_native.updateNativeRender();");
        std::string text;
        for (int k = before; k < batchCount(); ++k)
            text += (text.empty() ? "" : "\n--\n") + decodedBatch(k);
        return text;
    }
};

// The shim's members are looked up with typeof where they may be absent, which gives "undefined"
// instead of an exception. Both ways of starting are covered in one test.
TEST_F(NativeRenderWriterTest, InstalledOnVorelNativeOnlyWithNativeRender)
{
    EXPECT_EQ("5 5.2.14 1 false function function function function",
        evalString("var n = vorel_native; [n.nrABIVersion, n.nrMinVorelVersion, n.nrParticleABIVersion, n.forHitTest,"
                   " typeof n.NativeDisplayObject, typeof n.NativeRenderSurface, typeof n.updateNativeRender,"
                   " typeof n.NativeBitmapData.prototype.$init].join(' ')"));
    EXPECT_EQ("14 true",
        evalString("var a = vorel_native.nrCreateArmatureDisplay(); [a.$nrNode.kind,"
                   " a instanceof vorel_native.NativeDisplayObject].join(' ')"));

    // This replaces the context, so what the first half of the test defined is gone and the
    // members looked up next can come only from the new start.
    startShim(false);
    EXPECT_EQ("undefined undefined",
        evalString("[typeof vorel_native.NativeDisplayObject,"
                   " typeof vorel_native.initNativeRender].join(' ')"));
}

TEST_F(NativeRenderWriterTest, InitRunsModuleCallbacksOnceAndTicksTheCallbackList)
{
    // A callback registered before the start is kept, not run: the call record is still empty
    // here, and the first initNativeRender() is what puts 'dragon' into the seen list.
    EXPECT_EQ("",
        evalString("var seen = [];"
                   "vorel_native.addModuleCallback(function () { seen.push(this.name); }, { name: 'dragon' });"
                   "takeCalls()"));
    // The array's elements are evaluated from left to right, so the calls are taken and cleared
    // before the tick adds its own. A second start neither calls nrInit again nor repeats the
    // callback. The tick function returns false.
    EXPECT_EQ("nrInit|dragon|true|false",
        evalString("vorel_native.initNativeRender(); vorel_native.initNativeRender();"
                   "[takeCalls(), seen.join(), vorel_native.nativeRenderActive, vorel.tick(1016)].join('|')"));
    // Milliseconds since the previous tick: the first from the engine's time at init.
    eval("vorel.tick(1016); vorel.tick(1050);");
    // The test clock stands at 1000 when the renderer starts, so the ticks at 1016, 1016 and 1050
    // give 16, 0 and 34. A repeated time is passed on as 0, not skipped.
    EXPECT_EQ("callbacks 16,callbacks 0,callbacks 34", evalString("takeCalls()"));
    // Registered after the start: runs at once.
    EXPECT_EQ("dragon,late",
        evalString("vorel_native.addModuleCallback(function () { seen.push(this.name); },"
                   " { name: 'late' }); seen.join()"));
}

TEST_F(NativeRenderWriterTest, UpdateActivatesAndAFrameWithoutChangesCallsNoUpdate)
{
    // updateNativeRender() starts the renderer itself when nobody has, and only the first time.
    // With nothing written there is no nrUpdate at all, so no batch of two bare header words is
    // sent.
    EXPECT_EQ(
        "nrInit", evalString("vorel_native.updateNativeRender(); vorel_native.updateNativeRender(); takeCalls()"));
    EXPECT_EQ(0, batchCount());
    EXPECT_EQ("101 1 2.5", frame("var node = new vorel_native.NativeDisplayObject(1); node.setX(2.5);"));
    // The flushed setX must not be sent again: the buffer starts afresh after a flush, and the
    // batch count stays at 1.
    EXPECT_EQ("", frame(""));
    EXPECT_EQ(1, batchCount());
}

TEST_F(NativeRenderWriterTest, EachMethodWritesItsCommand)
{
    // The numbers in the expected strings come from the order of creation: the node is target 1
    // and the bitmap 2. The texture has a different value in every numeric member, so swapped
    // operands of command 167 would show.
    eval(R"JS(
        var node = new vorel_native.NativeDisplayObject(2);     // id 1
        var bitmap = new vorel_native.NativeBitmapData();       // id 2
        bitmap.$init();
        var texture = { $bitmapData: { source: { $nrImageId: 9 }, $nativeBitmapData: bitmap },
            $bitmapX: 1, $bitmapY: 2, $bitmapWidth: 30, $bitmapHeight: 40, $offsetX: 5, $offsetY: 6,
            $textureWidth: 32, $textureHeight: 48, $sourceWidth: 64, $sourceHeight: 128, $rotated: true };
    )JS");
    // The rows run in order in one context and share its state. The mask node takes id 3, the
    // render surface 4 and the second bitmap 5, so a row that creates a native object shifts the
    // ids expected by the rows below it.
    struct Case {
        // Several inputs are normalised before they are written: a line width of 2.7 becomes 2,
        // and one of -1 or undefined becomes 0, a text width of NaN becomes -1, an unknown sort
        // mode or alignment becomes 0, and an empty font family writes no command. Of 21 values
        // for a bitmap node, two quads of ten are sent and the last is left out.
        const char* script;
        // The decoded batch, one command per line. The gradient's linear part is scaled by 819.2:
        // 0.5 gives 409.6 and 0.25 gives 204.8, while 10 and 20, the offset, stay as they are, and
        // a null matrix goes as the scaled identity. Stop positions go from 0 to 255 down to 0 to
        // 1. A texture writes its region (167) before its bitmap.
        const char* words;
    } cases[] = {
        { "node.addChildAt(7, 2)", "3 1 7 2" },
        { "node.removeChild(7)", "2 1 7" },
        { "node.swapChild(0, 3)", "4 1 0 3" },
        { "node.setChildrenSortMode('increaseY'); node.setChildrenSortMode('decreaseY');"
          " node.setChildrenSortMode('other')",
            "5 1 1\n5 1 2\n5 1 0" },
        { "node.sortChildren(); node.setSortableChildren(true); node.setZIndex(-3.5)", "177 1\n178 1 1\n176 1 -3.5" },
        { "node.setX(1.5); node.setY(-2); node.setRotation(90); node.setScaleX(2); node.setScaleY(0.5);"
          " node.setSkewX(10); node.setSkewY(20); node.setAlpha(0.25)",
            "101 1 1.5\n102 1 -2\n103 1 90\n104 1 2\n105 1 0.5\n106 1 10\n107 1 20\n108 1 0.25" },
        { "node.setAnchorOffsetX(3); node.setAnchorOffsetY(4); node.setVisible(false); node.setBlendMode(2)",
            "116 1 3\n117 1 4\n118 1 0\n126 1 2" },
        { "node.setMaskRect(1, 2, 3, 4); node.setScrollRect({ x: 5, y: 6, width: 7, height: 8 });"
          " node.setMaskRect(null)",
            "127 1 1 2 3 4\n128 1 5 6 7 8\n127 1 0 0 0 0" },
        { "node.setMask(new vorel_native.NativeDisplayObject(1)); node.setMask(null)", "131 1 3\n131 1 -1" },
        { "node.setTint(0x112233); node.setWidth(100); node.setHeight(50); node.setCacheAsBitmap(1)",
            "179 1 1122867\n114 1 100\n115 1 50\n135 1 1" },
        { "node.setMatrix(1, 0, 0, 2, 10, 20); node.setSmoothing(false); node.setIsTyping(true)",
            "125 1 1 0 0 2 10 20\n180 1 0\n137 1 1" },
        { "node.setTexture(texture)", "167 1 1 2 30 40 5 6 32 48 64 128 1\n168 1 2" },
        { "texture.scale9Grid = { x: 1, y: 2, width: 3, height: 4 }; node.setTexture(texture);"
          " delete texture.scale9Grid",
            "167 1 1 2 30 40 5 6 32 48 64 128 1\n168 1 2\n124 1 1 2 3 4" },
        { "node.setTexture(null); node.setBitmapDataToMesh({ $bitmapData: {} })", "168 1 0\n169 1 0" },
        { "node.setBitmapDataToParticle(texture)", "167 1 1 2 30 40 5 6 32 48 64 128 1\n170 1 2" },
        { "node.setBitmapFillMode('repeat'); node.setBitmapFillMode('clip'); node.setBitmapFillMode('scale');"
          " node.setScale9Grid(1, 2, 3, 4)",
            "150 1 1\n150 1 2\n150 1 0\n124 1 1 2 3 4" },
        { "node.setDataToBitmapNode(texture, [0,1,2,3,4,5,6,7,8,9, 10,11,12,13,14,15,16,17,18,19, 99])",
            "171 1 2 2 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19" },
        { "node.setDataToMesh([1, 2], [0, 1, 2], new Float32Array([0.5]))", "144 1 2 1 2\n146 1 3 0 1 2\n145 1 1 0.5" },
        { "node.setParticleConfig([3, 50, 10, 1000]); node.setStartToParticle([2, -1]); node.setStopToParticle(true)",
            "901 1 4 3 50 10 1000\n904 1 2 2 -1\n903 1 1" },
        { "node.setFontSize(24); node.setLineSpacing(3); node.setTextColor(0xff0000); node.setTextFieldWidth(NaN);"
          " node.setTextFieldHeight(20)",
            "151 1 1 0 24\n151 1 1 1 3\n151 1 1 2 16711680\n151 1 1 3 -1\n151 1 1 4 20" },
        { "node.setFontFamily('Arial'); node.setFontFamily(''); node.setText('hé'); node.setText('abcd')",
            "151 1 2 7 \"Arial\"\n151 1 1 10 \"hé\"\n151 1 2 10 \"abcd\"" },
        { "node.setTextAlign('center'); node.setTextAlign('contentJustify'); node.setVerticalAlign('middle');"
          " node.setVerticalAlign('nowhere')",
            "151 1 1 8 2\n151 1 1 8 4\n151 1 1 9 2\n151 1 1 9 0" },
        { "node.setBold(true); node.setItalic(0); node.setWordWrap(1); node.setMaxChars(12); node.setType('input');"
          " node.setType('dynamic')",
            "151 1 1 11 1\n151 1 1 12 0\n151 1 1 13 1\n151 1 1 15 12\n151 1 1 16 1\n151 1 1 16 0" },
        { "node.setStrokeColor(255); node.setStroke(1.5); node.setScrollV(2); node.setMultiline(true);"
          " node.setBorder(false); node.setBorderColor(7)",
            "151 1 1 17 255\n151 1 1 18 1.5\n151 1 1 19 2\n151 1 1 21 1\n151 1 1 22 0\n151 1 1 23 7" },
        { "node.setBackground(true); node.setBackgroundColor(8); node.setInputType('tel');"
          " node.setInputType('password'); node.setInputType('text')",
            "151 1 1 24 1\n151 1 1 25 8\n151 1 1 26 1\n151 1 1 26 2\n151 1 1 26 0" },
        { "node.setTextFlow([{ text: 'ab' }, { text: 'c', style: { textColor: 0xff, size: 20, bold: false,"
          " underline: true, fontFamily: 'Sans' } }])",
            "151 1 14 27 2 0 \"ab\" 1 255 -1 20 -1 0 -1 1 \"Sans\" \"c\"" },
        { "node.setBeginFill(0x00ff00); node.setBeginFill(0x0000ff, 0.5); node.setEndFill()",
            "152 1 65280 1\n152 1 255 0.5\n154 1" },
        { "node.setBeginGradientFill('linear', [0xff0000, 0x0000ff], [1, 0.5], [0, 255],"
          " { a: 0.5, b: 0, c: 0, d: 0.25, tx: 10, ty: 20 }); node.setBeginGradientFill('radial', [], [], [], null)",
            "153 1 0 2 409.6 0 0 204.8 10 20 0 0xff0000ff 1 0xff80\n153 1 1 0 819.2 0 0 819.2 0 0" },
        { "node.setLineStyle(2.7, 0x123456, 0.5); node.setLineStyle(-1, 1, 1); node.setLineStyle(undefined, 1)",
            "155 1 2 1193046 0.5\n155 1 0 1 1\n155 1 0 1 1" },
        { "node.setDrawRect(1, 2, 3, 4); node.setDrawRoundRect(1, 2, 3, 4, 5, 6); node.setDrawCircle(1, 2, 3);"
          " node.setDrawEllipse(1, 2, 3, 4)",
            "156 1 1 2 3 4\n157 1 1 2 3 4 5 6\n158 1 1 2 3\n159 1 1 2 3 4" },
        { "node.setMoveTo(1, 2); node.setLineTo(3, 4); node.setCurveTo(1, 2, 3, 4);"
          " node.setCubicCurveTo(1, 2, 3, 4, 5, 6); node.setDrawArc(1, 2, 3, 0, 3.5, true); node.setGraphicsClear()",
            "160 1 1 2\n161 1 3 4\n162 1 1 2 3 4\n163 1 1 2 3 4 5 6\n164 1 1 2 3 0 3.5 1\n165 1" },
        { "var S = vorel_native.NativeDisplayObject; S.disposeTextData(node); S.disposeGraphicData(5);"
          " S.disposeNativeBitmapData(bitmap)",
            "149 1\n148 5\n172 2" },
        { "var S = vorel_native.NativeDisplayObject; S.setSourceToNativeBitmapData(bitmap, null);"
          " S.setSourceToNativeBitmapData(bitmap, { $nrImageId: 4 });"
          " S.setSourceToNativeBitmapData(bitmap, new vorel_native.NativeRenderSurface(null, 8, 8, false));"
          " var other = new vorel_native.NativeBitmapData(); other.$init();"
          " S.setSourceToNativeBitmapData(bitmap, other)",
            "166 2 -1\n166 2 0 4\n166 2 1 4\n166 2 3 5" },
        { "vorel_native.NativeDisplayObject.setValuesToNativeBitmapData(texture, 7);"
          " vorel_native.NativeDisplayObject.setValuesToNativeBitmapData({ $bitmapData: {} }, 7)",
            "167 7 1 2 30 40 5 6 32 48 64 128 1" },
        { "node.setCustomData({})", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // The text of the whole frame is compared, so a command too many fails as well as a wrong
        // one. The last row expects an empty text because setCustomData() writes nothing.
        EXPECT_EQ(c.words, frame(c.script));
    }
}

// Every command the writer writes, walked with the native command table alone:
// each id has a row, and the length the row lays out ends where the next
// command starts and the last one where the batch ends.
TEST_F(NativeRenderWriterTest, TheWriterLaysCommandsOutAsTheNativeTableSays)
{
    eval(R"JS(
        var S = vorel_native.NativeDisplayObject;
        var node = new vorel_native.NativeDisplayObject(2);
        var bitmap = new vorel_native.NativeBitmapData();
        bitmap.$init();
        var texture = { $bitmapData: { source: { $nrImageId: 9 }, $nativeBitmapData: bitmap },
            $bitmapX: 1, $bitmapY: 2, $bitmapWidth: 30, $bitmapHeight: 40, $offsetX: 5, $offsetY: 6,
            $textureWidth: 32, $textureHeight: 48, $sourceWidth: 64, $sourceHeight: 128, $rotated: true };
        var custom = { type: 'custom', $vertexSrc: 'vs', $fragmentSrc: 'fs', $uniforms: { time: 0, tint: [1, 2] } };
        S.createFilter(custom);
    )JS");
    // A row lists the command names the script must produce, in order and with repeats. One call
    // may give several: setting a texture with a scale-9 grid writes the region, the texture and
    // the grid.
    struct Case {
        const char* script;
        const char* names;
    } cases[] = {
        { "node.addChildAt(7, 2); node.removeChild(7); node.swapChild(0, 3); node.setChildrenSortMode('x');"
          " node.sortChildren(); node.setSortableChildren(true); node.setZIndex(2)",
            "addChildAt removeChild swapChild setChildrenSortMode sortChildren setSortableChildren setZIndex" },
        { "node.setX(1); node.setY(2); node.setRotation(3); node.setScaleX(4); node.setScaleY(5); node.setSkewX(6);"
          " node.setSkewY(7); node.setAlpha(1); node.setWidth(8); node.setHeight(9)",
            "setX setY setRotation setScaleX setScaleY setSkewX setSkewY setAlpha setWidth setHeight" },
        { "node.setAnchorOffsetX(1); node.setAnchorOffsetY(2); node.setVisible(true); node.setBlendMode(1);"
          " node.setMaskRect(1, 2, 3, 4); node.setScrollRect(null); node.setMask(null); node.setTint(5);"
          " node.setCacheAsBitmap(true); node.setMatrix(1, 0, 0, 1, 0, 0); node.setSmoothing(true);"
          " node.setIsTyping(false)",
            "setAnchorOffsetX setAnchorOffsetY setVisible setBlendMode setMaskRect setScrollRect setMask setTint"
            " setCacheAsBitmap setMatrix setSmoothing setIsTyping" },
        { "texture.scale9Grid = { x: 1, y: 2, width: 3, height: 4 }; node.setTexture(texture);"
          " node.setBitmapFillMode('clip'); node.setBitmapDataToMesh(texture); node.setBitmapDataToParticle(texture)",
            "setTextureRegion setTexture setScale9Grid setBitmapFillMode setTextureRegion setBitmapDataToMesh"
            " setTextureRegion setBitmapDataToParticle" },
        { "node.setDataToBitmapNode(texture, [0,1,2,3,4,5,6,7,8,9]); node.setDataToMesh([1, 2], [0], [0.5, 1])",
            "setDataToBitmapNode setVertices setIndices setUVs" },
        { "node.setParticleConfig([3, 50]); node.setStartToParticle([2]); node.setStopToParticle(true)",
            "setParticleConfig setStartToParticle setStopToParticle" },
        { "node.setFontSize(24); node.setFontFamily('Arial'); node.setText('h\u00e9'); node.setBold(true);"
          " node.setTextFlow([{ text: 'ab' }, { text: 'c', style: { fontFamily: 'Sans' } }])",
            "setTextFieldProperty setTextFieldProperty setTextFieldProperty setTextFieldProperty"
            " setTextFieldProperty" },
        { "node.setBeginFill(1, 0.5); node.setBeginGradientFill('linear', [1, 2], [1, 1], [0, 255], null);"
          " node.setLineStyle(1, 2, 1); node.setDrawRect(1, 2, 3, 4); node.setDrawRoundRect(1, 2, 3, 4, 5, 6);"
          " node.setDrawCircle(1, 2, 3); node.setDrawEllipse(1, 2, 3, 4); node.setMoveTo(1, 2);"
          " node.setLineTo(3, 4); node.setCurveTo(1, 2, 3, 4); node.setCubicCurveTo(1, 2, 3, 4, 5, 6);"
          " node.setDrawArc(1, 2, 3, 0, 1, false); node.setEndFill(); node.setGraphicsClear()",
            "beginFill beginGradientFill lineStyle drawRect drawRoundRect drawCircle drawEllipse moveTo lineTo"
            " curveTo cubicCurveTo drawArc endFill clear" },
        { "S.disposeTextData(node); S.disposeGraphicData(5); S.setSourceToNativeBitmapData(bitmap, null);"
          " S.setSourceToNativeBitmapData(bitmap, { $nrImageId: 4 }); S.disposeNativeBitmapData(bitmap)",
            "disposeTextData disposeGraphicData setSourceToNativeBitmapData setSourceToNativeBitmapData"
            " disposeNativeBitmapData" },
        // The f64 runs, with and without a pad word before them.
        { "S.setDataToFilter(custom); custom.$uniforms.time = 2; node.setX(1); custom.$uniforms.tint = [3, 4];"
          " node.setFilters([custom, null]); S.setFilterPadding(custom, 1, 2, 3, 4)",
            "setDataToFilter setFilterUniformValues setFilterUniform setX setFilterUniform setFilters"
            " setFilterPadding" },
    };
    // The holder has no nodes or bitmaps in it. The commands are only measured in this test, never
    // executed, so their targets need not exist.
    DisplayListHolder holder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const int before = batchCount();
        eval(std::string(c.script) + "\n;vorel_native.updateNativeRender();");
        // A row has to arrive as a single batch, as only the batch at index `before` is looked at.
        // The assertion ends the test at once, before a missing batch could be read.
        ASSERT_EQ(before + 1, batchCount());
        const std::vector<uint8_t> bytes = batchBytes(before);
        std::vector<uint32_t> words(bytes.size() / 4);
        // Copied as a whole, header included, so a position in `words` equals the position in the
        // batch. Dropping the header from a batch is not needed, and moving the start by an odd
        // number of words would upset the f64 padding.
        std::memcpy(words.data(), bytes.data(), words.size() * 4);
        std::string names;
        uint64_t position = 2;
        // The position moves by nothing but the measured length, so a wrong length lands on an
        // operand and gives a wrong name or an unknown id. In the first row the commands take 4,
        // 3, 4, 3, 2, 3 and 3 words: from 2 the position goes to 6, 9, 13, 16, 18, 21 and ends at
        // 24.
        while (position < words.size()) {
            const DisplayListCommand* row = findDisplayListCommand(int32_t(words[position]));
            if (!row) {
                names += " <unknown id " + std::to_string(words[position]) + ">";
                break;
            }
            const std::optional<DisplayListOperands> operands
                = DisplayListOperands::measure(*row, holder, words, position, words.size());
            // The name is added before the measured result is tested, so the failure text tells
            // which command ran past the batch.
            names += std::string(names.empty() ? "" : " ") + row->name;
            if (!operands) {
                names += " <runs past the batch>";
                break;
            }
            position += operands->length();
        }
        EXPECT_EQ(c.names, names);
        // This catches what the names cannot: a last command whose length is wrong. It fails too
        // after either break above, since the position then stays short of the end.
        EXPECT_EQ(words.size(), position) << "the last command ends where the batch does";
    }
}

TEST_F(NativeRenderWriterTest, FiltersAreCreatedDefinedAndListed)
{
    // The blur object takes id 3 for itself before its two part filters take 4 and 5. Its vertical
    // part is zero, so the tests can tell which of the three ids the writer sends.
    eval(R"JS(
        var S = vorel_native.NativeDisplayObject;
        var node = new vorel_native.NativeDisplayObject(1);                              // id 1
        var glow = { type: 'glow', $uniforms: { color: { x: 1, y: 0.5, z: 0, w: 1 }, alpha: 0.5 } };
        var blur = { type: 'blur', blurX: 4, blurY: 0,
            blurXFilter: { type: 'blurX', $uniforms: { blur: { x: 4, y: 0 } } },
            blurYFilter: { type: 'blurY', $uniforms: { blur: { x: 0, y: 0 } } } };
        S.createFilter(glow);                                                           // id 2
        S.createFilter(blur);                                                           // ids 3, 4, 5
    )JS");
    EXPECT_EQ("2 4 3", evalString("[glow.$id, blur.blurXFilter.$id, blur.$id].join(' ')"));
    // Each uniform name ends with a space. 174 takes words 2 to 10, so the
    // f64 run of 175 starts at word 14, even: no pad.
    EXPECT_EQ("174 2 3 \"\" \"\" \"color alpha \"\n175 2 7 | 4 1 0.5 0 1 1 0.5", frame("S.setDataToFilter(glow)"));
    // The blur goes as its x filter only (its y blur is 0), with the blur kind.
    EXPECT_EQ("174 4 2 \"\" \"\" \"blur \"\n175 4 3 | 2 4 0", frame("S.setDataToFilter(blur)"));
    // A null entry is skipped and not counted, so four entries give a count of 3. The blur is
    // listed by the id of its x filter, 4, not by its own 3, and an object that has an $id is
    // listed by that id. A null list is sent as a count of 0.
    EXPECT_EQ("134 1 3 2 4 7\n136 2 1 2 3 4\n134 1 0",
        frame("node.setFilters([glow, null, blur, { $id: 7 }]); S.setFilterPadding(glow, 1, 2, 3, 4);"
              " node.setFilters(null)"));
    // This filter never went through createFilter(), yet it is sent with the next free id, 6. A
    // type the writer does not know goes as kind 0. The pad word is written even with no values
    // behind it: 174 fills words 2 to 7 and 175 fills 8 to 10, so the empty run starts at 11,
    // which is odd.
    EXPECT_EQ(
        "174 6 0 \"\" \"\" \"\"\n175 6 0 | pad", frame("var plain = { type: 'unknown' }; S.setDataToFilter(plain)"));
}

// A vector uniform sends its x, y, z and w that are numbers, in that order,
// whatever order the object lists its members in and whatever else it holds.
TEST_F(NativeRenderWriterTest, VectorUniformsSendTheirNumbersInXyzwOrder)
{
    eval(R"JS(
        var S = vorel_native.NativeDisplayObject;
        var colour = { type: 'colorTransform',
            $uniforms: { colorAdd: { w: 0.25, z: 1, label: 'tint', y: 0.5, x: 0.125, q: 9 } } };
        var custom = { type: 'custom', $vertexSrc: 'vs', $fragmentSrc: 'fs', $uniforms: { offset: { y: 2, x: 1 } } };
        S.createFilter(colour);                                                         // id 1
        S.createFilter(custom);                                                         // id 2
    )JS");
    // The run holds a component count and then the components, hence 5 values for a four-part
    // vector. "colorAdd " is 9 bytes and takes 3 words, so 174 fills words 2 to 9, 175 starts at
    // 10 and its run would start at 13, which is odd: a pad word comes first.
    EXPECT_EQ("174 1 1 \"\" \"\" \"colorAdd \"\n175 1 5 | pad 4 0.125 0.5 1 0.25", frame("S.setDataToFilter(colour)"));
    EXPECT_EQ("174 2 4 \"vs\" \"fs\" \"offset \"\n175 2 3 | 2 1 2", frame("S.setDataToFilter(custom)"));
    // Here w is the string '4', not a number, so it is left out and three values remain. A change
    // goes as 173 with the uniform's index and the plain values, without the component count that
    // 175 puts in front.
    EXPECT_EQ("173 2 0 3 | 7 8 9", frame("custom.$uniforms.offset = { z: 9, w: '4', y: 8, x: 7 }"));
}

TEST_F(NativeRenderWriterTest, CustomUniformsWriteTheirChangesAndDoublesAreAligned)
{
    eval(R"JS(
        var S = vorel_native.NativeDisplayObject;
        var custom = { type: 'custom', $vertexSrc: 'vs', $fragmentSrc: 'fs',
            $uniforms: { time: 0, tint: [1, 0.5, 0.25] } };
        S.createFilter(custom);                                                         // id 1
    )JS");
    // A plain number is sent as one component and an array as its length and elements: 1 0 for
    // time, then 3 1 0.5 0.25 for tint, 6 values together. Sending the definition comes first in
    // this test, and the assignments after it are written as single changes.
    EXPECT_EQ(
        "174 1 4 \"vs\" \"fs\" \"time tint \"\n175 1 6 | pad 1 0 3 1 0.5 0.25", frame("S.setDataToFilter(custom)"));
    // 173 at word 2: its values start at word 6, even, no pad; after a
    // 3-word command they would start at word 9, odd, so a pad comes first.
    EXPECT_EQ("173 1 0 1 | 2.5", frame("custom.$uniforms.time = 2.5"));
    // setX is borrowed with a bare object as its target, so the three words come from a call that
    // needs no node and takes no native id.
    EXPECT_EQ("101 0 1\n173 1 0 1 | pad 3",
        frame("vorel_native.NativeDisplayObject.prototype.setX.call({ id: 0 }, 1);"
              " custom.$uniforms.time = 3"));
    // Reading a watched uniform gives back the value last assigned, so scripts can go on using it
    // like an ordinary member.
    EXPECT_EQ("3", evalString("custom.$uniforms.time"));
    // An element set to its current value writes nothing; a change sends the whole array.
    EXPECT_EQ("", frame("custom.$uniforms.tint[1] = 0.5"));
    EXPECT_EQ("173 1 1 3 | 1 0.75 0.25", frame("custom.$uniforms.tint[1] = 0.75"));
    // An array put in place of another is watched as well: changing its element 1 sends it whole
    // again. Setting the same 7 a second time sends nothing. The new array may be shorter than the
    // one it replaces, and the count follows it.
    EXPECT_EQ("173 1 1 2 | 9 8\n173 1 1 2 | 9 7",
        frame("custom.$uniforms.tint = [9, 8]; custom.$uniforms.tint[1] = 7; custom.$uniforms.tint[1] = 7"));
    EXPECT_EQ("9,7", evalString("Array.prototype.join.call(custom.$uniforms.tint)"));
}

TEST_F(NativeRenderWriterTest, BitmapSourcesThatAreNeitherImageNorTextureReportAnError)
{
    // The renderer is started and the calls are cleared here, so that nrInit does not turn up in
    // the calls expected below.
    eval("var bitmap = new vorel_native.NativeBitmapData(); bitmap.$init();"
         "vorel_native.initNativeRender(); takeCalls();");
    EXPECT_EQ("", frame("vorel_native.NativeDisplayObject.setSourceToNativeBitmapData(bitmap, { src: 'a.png' })"));
    // The refused source is reported through the engine's error function, and as the frame was
    // empty no nrUpdate stands beside it in the record.
    EXPECT_EQ("error -----bitmapData source error-----", evalString("takeCalls()"));

    // A compressed texture goes straight to the native bitmap, after the pending commands.
    EXPECT_EQ("101 2 4",
        frame("var node = new vorel_native.NativeDisplayObject(1); node.setX(4);"
              "vorel_native.NativeDisplayObject.setSourceToNativeBitmapData(bitmap,"
              " { compressedTextureData: [[{ byteArray: new Uint8Array(16), width: 4, height: 4,"
              " level: 0, glInternalFormat: 0x8c00 }]] })"));
    // The order matters: the upload is a direct native call, so the commands waiting in the buffer
    // are flushed before it and keep their place ahead of it. The flush at the end of frame() then
    // finds nothing to send. 35840 is 0x8c00 in decimal.
    EXPECT_EQ("nrUpdate,compressed 16 4 4 0 35840", evalString("takeCalls()"));
}

TEST_F(NativeRenderWriterTest, ActivateBufferNamesTheSurfaceOrTheScreen)
{
    eval("vorel_native.initNativeRender(); takeCalls();"
         "var surface = new vorel_native.NativeRenderSurface({}, 0, 0, false);"
         "var root = new vorel_native.NativeRenderSurface({}, 100, 50, true);");
    // A size of 0 is raised to 1 by 1. An ordinary surface gets a render buffer of its own with
    // the first native id, 1, whereas the root surface has id 0.
    EXPECT_EQ("1 1 1 0",
        evalString("[surface.width, surface.height, surface.$nrRenderTextureId,"
                   " root.$nrRenderTextureId].join(' ')"));
    // Id 0 means the screen. A root surface brings its own size, and without an argument the size
    // is that of rootWebGLBuffer, 640 by 360. For the other surface the size is the one set by
    // resize(), not the one it was created with.
    EXPECT_EQ("active 1 256x128,active 0 100x50,active 0 640x360",
        evalString("surface.resize(256, 128); vorel_native.activateBuffer({ surface: surface });"
                   "vorel_native.activateBuffer({ surface: root }); vorel_native.activateBuffer(); takeCalls()"));
}

TEST_F(NativeRenderWriterTest, ALargeTextFlushesThePendingCommandsFirst)
{
    // 266,600 setX commands fill 799,800 of the 800,000 words; a text of
    // 40,000 bytes does not fit behind them.
    eval("var node = new vorel_native.NativeDisplayObject(1); vorel_native.initNativeRender(); takeCalls();"
         "for (var k = 0; k < 266600; ++k) node.setX(k);"
         "var big = new Array(40001).join('x'); node.setText(big);");
    // The flush came from inside setText(), as the test has not asked for one yet. The text itself
    // is still waiting in the buffer.
    EXPECT_EQ("nrUpdate", evalString("takeCalls()"));
    ASSERT_EQ(1, batchCount());
    const std::vector<uint8_t> first = batchBytes(0);
    // Two header words and 3 words for each setX, in bytes. The text is not part of it, not even
    // in part: a command is never split between two batches here.
    ASSERT_EQ(size_t(2 + 3 * 266600) * 4, first.size());
    int32_t count = 0;
    std::memcpy(&count, first.data(), 4);
    EXPECT_EQ(266600, count);

    // In the second batch word 2 is the id, 3 the target, 4 the size and 5 the property. The size
    // is 40000 / 4 + 1 = 10001 words, so taking off the terminator's word gives 10001 * 4 - 4 =
    // 40000 bytes.
    EXPECT_EQ("text 40000",
        evalString("vorel_native.updateNativeRender(); var b = nr.batches[1];"
                   "var w = new Int32Array(b.buffer, b.byteOffset, b.length / 4);"
                   "[w[0] === 1 && w[2] === 151 && w[5] === 10 ? 'text' : 'other', w[4] * 4 - 4]"
                   ".join(' ')"));
}

TEST_F(NativeRenderWriterTest, ACommandLargerThanTheBufferIsDroppedWithAnError)
{
    // The log is captured from before the script runs, as the message is written during setText().
    // The text has 3,200,000 bytes and needs 800,001 words, so it could not fit even into an empty
    // buffer. The setX commands on both sides of it arrive in one batch, without a flush between
    // them.
    LogCapture log;
    EXPECT_EQ("101 1 1\n101 1 2",
        frame("var node = new vorel_native.NativeDisplayObject(1); node.setX(1);"
              "node.setText(new Array(3200001).join('y')); node.setX(2);"));
    EXPECT_NE(std::string::npos, log.text().find("does not fit in the 800000-word buffer")) << log.text();
}

TEST_F(NativeRenderWriterTest, TheDisplayListRunsWhatTheWriterWrites)
{
    // Real nodes and bitmap data; the stand-in handles hand out their ids.
    DisplayListHolder holder;
    // These are declared after the holder, so they are destroyed before it.
    ContainerNode container;
    ParticleSystemNode particles;
    BitmapDataRefPtr bitmap = holder.bitmapDataTable().create(nullptr);
    // nextNativeId now serves as an index into `ids`, so the script must create its objects in the
    // order of that list: container, particle node, bitmap. A native node or bitmap created in
    // between would take the wrong id.
    eval("nextNativeId = 0; var ids = [" + std::to_string(container.id()) + ", " + std::to_string(particles.id()) + ", "
        + std::to_string(bitmap.record()->id()) + "];"
        + "vorel_native.NrNode = function () { this.nativeId = ids[nextNativeId++]; };"
          "vorel_native.NativeBitmapData = function () { this.nativeId = ids[nextNativeId++]; };");
    // $init() is not called on this bitmap, so its $id is set by hand. The moves of the emitter
    // are placed between the filter commands on purpose: x comes before them, y after the
    // definition and the first change, alpha after the second.
    eval(R"JS(
        var container = new vorel_native.NativeDisplayObject(0);
        var emitter = new vorel_native.NativeDisplayObject(10);
        var bitmap = new vorel_native.NativeBitmapData();
        bitmap.$id = bitmap.nativeId;
        var texture = { $bitmapData: { source: { $nrImageId: 1 }, $nativeBitmapData: bitmap },
            $bitmapX: 0, $bitmapY: 0, $bitmapWidth: 16, $bitmapHeight: 8, $offsetX: 0, $offsetY: 0,
            $textureWidth: 16, $textureHeight: 8, $sourceWidth: 16, $sourceHeight: 8, $rotated: false };
        // Filter commands for a filter the display list does not know: skipped
        // by their length, f64 padding included, so the commands after them run.
        var S = vorel_native.NativeDisplayObject;
        var custom = { type: 'custom', $id: 999, $nrFilter: {}, $vertexSrc: 'v', $fragmentSrc: 'f',
            $uniforms: { a: 1, b: [1, 2, 3] } };
        container.addChildAt(emitter.id, 0);
        emitter.setX(12.5);
        S.setDataToFilter(custom);
        custom.$uniforms.b[0] = 7;
        emitter.setY(-4);
        custom.$uniforms.a = 2;
        emitter.setAlpha(0.5);
        emitter.setBitmapDataToParticle(texture);
        emitter.setStartToParticle([10, 1000, 3, 50, 14, 16, 16, 16, 26, 1, 28, 1]);
        vorel_native.updateNativeRender();
    )JS");
    ASSERT_EQ(1, batchCount());
    const std::vector<uint8_t> bytes = batchBytes(0);
    std::vector<uint32_t> words(bytes.size() / 4);
    std::memcpy(words.data(), bytes.data(), words.size() * 4);
    // The batch is handed over whole, with its two header words, just as the writer flushed it.
    executeDisplayListCommands(holder, words);

    EXPECT_EQ(&container, particles.parent());
    EXPECT_EQ(12.5f, particles.x());
    // y and alpha follow filter commands that are skipped by length alone. A skip that is wrong by
    // one word, for example through a missed pad, would leave them at their old values. The
    // numbers are exact in f32, so they can be compared with EXPECT_EQ.
    EXPECT_EQ(-4.0f, particles.y());
    EXPECT_EQ(0.5f, particles.alpha());
    EXPECT_EQ(16.0f, particles.region().bitmapWidth);
    EXPECT_EQ(bitmap.record(), particles.bitmapData().record());
    EXPECT_TRUE(particles.isRunning());
    EXPECT_EQ(20.0f, particles.emitInterval());

    // The engine's tick advances it through the update list.
    UpdateCallbackList::shared().run(40);
    // 40 covers two emit intervals of 20, so two particles are alive.
    EXPECT_EQ(2, particles.liveCount());
    eval("emitter.setStopToParticle(true); vorel_native.updateNativeRender();");
    // The script has flushed once before, so the stop command is in the batch at index 1.
    const std::vector<uint8_t> stopBytes = batchBytes(1);
    std::vector<uint32_t> stopWords(stopBytes.size() / 4);
    std::memcpy(stopWords.data(), stopBytes.data(), stopWords.size() * 4);
    executeDisplayListCommands(holder, stopWords);
    EXPECT_FALSE(particles.isRunning());
    // With true the stop also removes the particles that are alive: the count drops from 2 to 0 at
    // once, without another run of the update list.
    EXPECT_EQ(0, particles.liveCount());
}

} // namespace
} // namespace vorel::test
