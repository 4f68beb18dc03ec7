// The command-buffer executor: command lengths, the effects it hands to the
// nodes, filters and bitmap data, and the rules for bad ids, counts and strings.
#include "rt2/render2d/displaylist/DisplayListCommands.h"
#include "rt2/render2d/displaylist/BitmapBatchNode.h"
#include "rt2/render2d/displaylist/BitmapNode.h"
#include "rt2/render2d/displaylist/ContainerNode.h"
#include "rt2/render2d/displaylist/DisplayListHolder.h"
#include "rt2/render2d/displaylist/DisplayNodeHandle.h"
#include "rt2/render2d/displaylist/FilterTable.h"
#include "rt2/render2d/displaylist/NodeTable.h"
#include "rt2/render2d/displaylist/SpriteNode.h"

#include "tests/rt2/render2d/displaylist/CommandWords.h"
#include "tests/rt2/render2d/displaylist/RecordingKindNodes.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

namespace vorel {
namespace {

using test::CommandWords;

int32_t idOf(const DisplayNode& node)
{
    // Node ids are unsigned while the builder's i() takes signed words; the cast keeps the bit
    // pattern that ends up in the buffer.
    return int32_t(node.id());
}

// FilterTable::create is given an owner to tell when a filter goes away. This one ignores the
// call, so the tests remove the filters they create by id.
struct NoFilterOwner final : FilterOwner {
    void forgetFilter() override { }
};

// Each test writes commands into a CommandWords, lets run() execute them against the holder, and
// then reads the effects from real nodes, from the call lists of recording nodes or from the
// captured log. A probe at the end shows whether the executor was still in step: it takes effect
// only if the commands before it were passed over at their exact length.
class DisplayListCommands : public testing::Test {
protected:
    DisplayListCommands() { holder.setStage(stage); }
    void run(CommandWords& words) { executeDisplayListCommands(holder, words.finish()); }
    // Appends the probe command that the length checks look for: setX(probe, 7).
    static CommandWords& probe(CommandWords& words, const DisplayNode& node) { return words.i(101).i(idOf(node)).f(7); }

    // Members are destroyed in reverse order, so the stage goes before the holder that refers to
    // it. Nodes made inside a test go before both.
    DisplayListHolder holder;
    ContainerNode stage;
    test::LogCapture log;
    NoFilterOwner filterOwner;
};

TEST_F(DisplayListCommands, HeaderLengthBoundsTheBatch)
{
    ContainerNode node;
    // The single setX takes words 2 to 4, so the batch needs a used length of 5. A length of 4
    // cuts the command, 0 and 2 leave no room for one, and 9999 is limited to the five words
    // really there.
    struct {
        uint32_t wordOne;
        size_t bufferWords;
        bool runs;
    } cases[]
        = { { 2, 5, false }, { 0, 5, false }, { 5, 5, true }, { 4, 5, false }, { 9999, 5, true }, { 5, 1, false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "word 1 = " << c.wordOne << ", " << c.bufferWords << " words");
        node.setX(0);
        CommandWords words;
        words.i(101).i(idOf(node)).f(1.5f);
        // Both finishAt calls return a view of the same vector with the same length written, so
        // the begin and end taken from them form one valid range.
        std::vector<uint32_t> buffer(words.finishAt(c.wordOne).begin(), words.finishAt(c.wordOne).end());
        buffer[0] = 77; // the command count is never read
        // With one word left even the length word is gone, so the executor must check the buffer's
        // size before it reads word 1.
        buffer.resize(c.bufferWords);
        executeDisplayListCommands(holder, buffer);
        EXPECT_EQ(c.runs ? 1.5f : 0.0f, node.x());
    }
}

TEST_F(DisplayListCommands, BytesNeedNotStartOnAWord)
{
    ContainerNode node;
    CommandWords words;
    words.i(101).i(idOf(node)).f(2.5f).i(102).i(idOf(node)).f(4);
    const std::span<const uint32_t> buffer = words.finish();
    for (size_t shift : { 0, 1, 3 }) {
        SCOPED_TRACE(testing::Message() << "shift " << shift);
        node.setX(0);
        node.setY(0);
        // The batch is 8 words or 32 bytes and is passed as 34 bytes, which still makes 8 whole
        // words. The spare bytes keep the longer length inside the vector at each shift, and
        // shifts 1 and 3 put the words at odd addresses.
        std::vector<uint8_t> bytes(buffer.size() * 4 + shift + 3);
        std::memcpy(bytes.data() + shift, buffer.data(), buffer.size() * 4);
        // Two bytes more than whole words: ignored.
        executeDisplayListCommands(holder, bytes.data() + shift, buffer.size() * 4 + 2);
        EXPECT_EQ(2.5f, node.x());
        EXPECT_EQ(4, node.y());
    }
}

TEST_F(DisplayListCommands, SetXMarksAncestorsNotTheNode)
{
    ContainerNode node;
    stage.addChildAt(node, 0);
    // Adding the node has marked things dirty, so both flags are cleared to show what setX does by
    // itself.
    stage.clearDirty();
    node.clearDirty();
    CommandWords words;
    words.i(101).i(idOf(node)).f(1.5f);
    // Two header words and the three of setX. The check guards the builder before its output is
    // used to judge the executor.
    ASSERT_EQ(5u, words.size());
    run(words);
    EXPECT_EQ(1.5f, node.x());
    EXPECT_TRUE(stage.isDirty());
    EXPECT_FALSE(node.isDirty());
}

TEST_F(DisplayListCommands, NodeSettersReachTheNode)
{
    ContainerNode node, mask;
    stage.addChildAt(node, 0);
    NoFilterOwner owner;
    const uint32_t filterId = FilterTable::create(&owner).id();
    CommandWords words;
    const int32_t id = idOf(node);
    // All setters go into one batch, so a wrong length for one of them would also spoil those
    // behind it. Each gets a different value where it can, which shows up swapped pairs such as
    // 107 for skewY and 106 for skewX.
    words.i(102)
        .i(id)
        .f(4)
        .i(103)
        .i(id)
        .f(30)
        .i(104)
        .i(id)
        .f(2)
        .i(105)
        .i(id)
        .f(3)
        .i(107)
        .i(id)
        .f(5)
        .i(106)
        .i(id)
        .f(6)
        .i(108)
        .i(id)
        .f(0.5f)
        .i(114)
        .i(id)
        .f(40)
        .i(115)
        .i(id)
        .f(50)
        .i(116)
        .i(id)
        .f(1)
        .i(117)
        .i(id)
        .f(2)
        .i(118)
        .i(id)
        .i(2) // only exactly 1 is true
        .i(126)
        .i(id)
        .i(3)
        .i(127)
        .i(id)
        .f(1)
        .f(2)
        .f(3)
        .f(4)
        .i(128)
        .i(id)
        .f(5)
        .f(6)
        .f(7)
        .f(8)
        .i(131)
        .i(id)
        .i(idOf(mask))
        .i(134)
        .i(id)
        .i(2)
        .u(filterId)
        .i(-9)
        .i(135)
        .i(id)
        .i(1)
        .i(176)
        .i(id)
        .f(9)
        .i(178)
        .i(id)
        .i(1)
        .i(179)
        .i(id)
        .u(0x123456);
    run(words);
    EXPECT_EQ(4, node.y());
    EXPECT_EQ(30, node.rotation());
    EXPECT_EQ(2, node.scaleX());
    EXPECT_EQ(3, node.scaleY());
    EXPECT_EQ(5, node.skewY());
    EXPECT_EQ(6, node.skewX());
    EXPECT_EQ(0.5f, node.alpha());
    // The scale is already 2 by 3 here, so the explicit sizes 40 and 50 are reported without it.
    EXPECT_EQ(40, node.getWidth());
    EXPECT_EQ(50, node.getHeight());
    EXPECT_EQ(1, node.anchorOffsetX());
    EXPECT_EQ(2, node.anchorOffsetY());
    EXPECT_FALSE(node.isVisible());
    EXPECT_EQ(3, node.blendMode());
    EXPECT_EQ((DisplayRect { 1, 2, 3, 4 }), node.maskRect());
    EXPECT_EQ((DisplayRect { 5, 6, 7, 8 }), node.scrollRect());
    EXPECT_EQ(&mask, node.mask());
    // The list keeps the ids as raw words: -9 comes back as its unsigned bit pattern instead of
    // being dropped.
    EXPECT_EQ((std::vector<uint32_t> { filterId, uint32_t(-9) }), node.filters());
    EXPECT_TRUE(node.isCacheAsBitmap());
    EXPECT_EQ(9, node.zIndex());
    EXPECT_TRUE(node.isSortableChildren());
    // The command carries 0x123456 and the node holds 0x563412: the first and last colour bytes
    // change places and the middle one stays.
    EXPECT_EQ(0x563412u, node.tint());

    CommandWords matrix;
    // A matrix replaces the scale and position checked above, so it goes in a batch of its own.
    // Its fourth value, -1, becomes scaleY in place of 3, and the last one, 20, becomes y in place
    // of 4.
    matrix.i(125).i(id).f(1).f(0).f(0).f(-1).f(10).f(20);
    run(matrix);
    EXPECT_EQ(-1, node.scaleY());
    EXPECT_EQ(20, node.y());
    FilterTable::deleteFilter(filterId);
}

TEST_F(DisplayListCommands, ContainerCommands)
{
    ContainerNode a, b, c;
    BitmapNode notAContainer;
    CommandWords words;
    const int32_t s = idOf(stage);
    // Step by step the list is a, then a b since index 5 is clamped to the end, then c a b since
    // -5 is clamped to the front. The swap and the removal of a leave b c, and the two commands
    // that do not apply change nothing.
    words.i(3)
        .i(s)
        .i(idOf(a))
        .i(0)
        .i(3)
        .i(s)
        .i(idOf(b))
        .i(5)
        .i(3)
        .i(s)
        .i(idOf(c))
        .i(-5)
        .i(4)
        .i(s)
        .i(0)
        .i(2) // c a b -> b a c
        .i(2)
        .i(s)
        .i(idOf(a))
        .i(3)
        .i(idOf(notAContainer))
        .i(idOf(a))
        .i(0) // not a container: skipped
        .i(3)
        .i(s)
        .i(999999)
        .i(0); // the child does not resolve
    run(words);
    EXPECT_EQ((std::vector<DisplayNode*> { &b, &c }), stage.children());
    EXPECT_EQ(nullptr, a.parent());

    // Command 177 sorts once by zIndex, which puts c ahead of b with its 3. Command 5 then sets
    // sort mode 1, but the y values are equal, so the sort must leave that order alone.
    b.setZIndex(3);
    CommandWords sorting;
    sorting.i(177).i(s).i(5).i(s).i(1);
    run(sorting);
    EXPECT_EQ((std::vector<DisplayNode*> { &c, &b }), stage.children());
    EXPECT_EQ(1, stage.sortMode());

    // A cycle through commands is refused like one through the node.
    CommandWords cycle;
    // The stage is offered as a child to b, which is already inside it.
    cycle.i(3).i(idOf(b)).i(s).i(0);
    run(cycle);
    EXPECT_NE(std::string::npos, log.text().find("cannot be a child of node"));
    EXPECT_EQ(nullptr, stage.parent());
}

TEST_F(DisplayListCommands, FreedIdSkipsOnlyItsCommand)
{
    ContainerNode node;
    int32_t freed = 0;
    {
        // The inner scope ends this node's life, which leaves an id that no longer resolves for
        // the commands below.
        BitmapNode gone;
        freed = idOf(gone);
    }
    CommandWords words;
    // The three skipped commands have different kinds of length: 125 is a fixed 8 words, 134 with
    // two ids takes 5, and 171 with one entry takes 14. The executor must work these out even
    // though the target is gone, or the probe would be read from the wrong place.
    words.i(125)
        .i(freed)
        .f(1)
        .f(0)
        .f(0)
        .f(1)
        .f(0)
        .f(0)
        .i(134)
        .i(freed)
        .i(2)
        .i(1)
        .i(2)
        .i(171)
        .i(freed)
        .i(0)
        .i(1)
        .f(0)
        .f(0)
        .f(0)
        .f(0)
        .f(0)
        .f(0)
        .f(0)
        .f(0)
        .f(0)
        .f(0);
    probe(words, node);
    run(words);
    EXPECT_EQ(7, node.x());
    // A target that no longer exists is normal for this buffer, so nothing is logged.
    EXPECT_EQ("", log.text());
}

TEST_F(DisplayListCommands, UnknownIdsEndTheBatch)
{
    ContainerNode node;
    // These ids include gaps between valid ones, such as 109, 138 and 143, as well as values
    // outside the used ranges.
    for (int32_t unknown : { 0, 1, 6, 100, 109, 138, 141, 143, 147, 181, 900, 902, 905, -1 }) {
        SCOPED_TRACE(unknown);
        node.setX(0);
        log.take();
        CommandWords words;
        // The command before the unknown id takes effect and the probe behind it does not: with no
        // known length there is no telling where the next command would start.
        words.i(102).i(idOf(node)).f(3).i(unknown).i(idOf(node));
        probe(words, node);
        run(words);
        EXPECT_EQ(3, node.y());
        EXPECT_EQ(0, node.x());
        EXPECT_NE(std::string::npos, log.text().find("undefined cmd id: " + std::to_string(unknown) + " \n"))
            << log.text();
    }
}

TEST_F(DisplayListCommands, ParticleCommands)
{
    BitmapNode bitmap;
    test::RecordingParticleNode particles;
    ContainerNode node;
    CommandWords words;
    // The first two commands aim at a bitmap, which is no particle node. 901 logs an error and 903
    // stays quiet, and in both cases the batch carries on at the next command.
    words.i(901)
        .i(idOf(bitmap))
        .i(2)
        .f(1)
        .f(2) // logs, goes on
        .i(903)
        .i(idOf(bitmap))
        .i(1) // silent
        .i(901)
        .i(idOf(particles))
        .i(2)
        .f(3)
        .f(0.5f)
        .i(904)
        .i(idOf(particles))
        .i(0)
        .i(903)
        .i(idOf(particles))
        .i(1)
        .i(170)
        .i(idOf(particles))
        .i(0)
        .i(167)
        .i(idOf(particles))
        .f(9)
        .f(0)
        .f(0)
        .f(0)
        .f(0)
        .f(0)
        .f(0)
        .f(0)
        .f(0)
        .f(0)
        .i(1);
    probe(words, node);
    run(words);
    EXPECT_EQ(7, node.x());
    const std::string text = log.text();
    EXPECT_NE(std::string::npos, text.find("error: cmdbuffer mdIndex = 901 error \n")) << text;
    EXPECT_EQ(std::string::npos, text.find("903")) << text;
    // Five commands reach the particle node but six calls are expected: 904 with a count of 0
    // passes on an empty configuration and then starts the particles. Bitmap data id 0 arrives as
    // no bitmap data.
    EXPECT_EQ((std::vector<std::string> { "setParticleConfig(3 0.5)", "setParticleConfig()", "startParticles()",
                  "stopParticles(1)", "setBitmapData(0)", "setRegion(9,1)" }),
        particles.calls);
}

TEST_F(DisplayListCommands, CommandLengths)
{
    ContainerNode node;
    BitmapNode bitmap;
    BitmapBatchNode batch;
    test::RecordingGraphicsNode graphics;
    FilterRecord& filter = FilterTable::create(&filterOwner);
    const int32_t f = int32_t(filter.id());
    // Names the uniforms "a" and "b" beforehand, so that the 173 and 175 cases have slots to write
    // to.
    filter.setFilterData("", "", "a b ");
    BitmapDataRefPtr data = holder.bitmapDataTable().create(nullptr);
    const int32_t d = int32_t(data.record()->id());

    struct Case {
        const char* name;
        std::function<void(CommandWords&)> write;
        size_t length;
    };
    // The lengths leave out the two header words. A string takes length / 4 + 1 words, so "abcd"
    // needs two and "" one, which makes the 174 case 3 + 2 + 1 + 1 = 7. The size in 151 covers the
    // payload but not the property id: 4 words plus 2 for "hello" give 6.
    const Case cases[] = {
        { "166 with kind -1 is three words", [&](CommandWords& w) { w.i(166).i(d).i(-1); }, 3 },
        { "166 with kind 0 is four words", [&](CommandWords& w) { w.i(166).i(d).i(0).i(12); }, 4 },
        { "134 with 3 ids", [&](CommandWords& w) { w.i(134).i(idOf(node)).i(3).i(1).i(2).i(3); }, 6 },
        { "153 with 2 stops is 14 words",
            [&](CommandWords& w) {
                // Four words up to the count, six matrix values, then two words for each stop: 4 +
                // 6 + 2 * 2 = 14. Without stops the same sum gives the 10 words of the next case.
                w.i(153)
                    .i(idOf(graphics))
                    .i(0)
                    .i(2)
                    .f(1)
                    .f(0)
                    .f(0)
                    .f(1)
                    .f(0)
                    .f(0)
                    .f(0)
                    .u(0xFF0000FF)
                    .f(1)
                    .u(0x00FF00FF);
            },
            14 },
        { "153 with no stops is 10 words",
            [&](CommandWords& w) { w.i(153).i(idOf(graphics)).i(1).i(0).f(1).f(0).f(0).f(1).f(0).f(0); }, 10 },
        { "171 with one entry",
            [&](CommandWords& w) {
                // Four words up to the count and ten values for the single entry.
                w.i(171).i(idOf(batch)).i(d).i(1);
                for (int i = 0; i < 10; ++i)
                    w.f(float(i));
            },
            14 },
        { "173 starting at an even word carries a pad word",
            [&](CommandWords& w) {
                // The command starts at word 2, so its first value word (6) is even: no pad.
                w.i(173).i(f).i(0).i(1).alignForDoubles().d(0.25);
            },
            6 },
        { "173 starting at an odd word",
            [&](CommandWords& w) {
                w.i(154).i(idOf(graphics)).i(102).i(idOf(node)).f(0); // 5 words: 173 starts at word 7
                // Words 7 to 10 hold the id, filter, slot and count, so the first value would fall
                // on word 11. One pad word moves it to 12, and the command takes 4 + 1 + 2 = 7
                // words.
                w.i(173).i(f).i(0).i(1).alignForDoubles().d(0.25);
            },
            5 + 7 },
        { "175 with a pad word", [&](CommandWords& w) { w.i(175).i(f).i(3).alignForDoubles().d(1).d(0.5).d(0); }, 10 },
        { "174 with a 4-byte string in two words and empty strings in one",
            [&](CommandWords& w) { w.i(174).i(f).i(4).s("abcd").s("").s("x "); }, 7 },
        { "151 text property of 2 words", [&](CommandWords& w) { w.i(151).i(idOf(node)).i(2).i(10).s("hello"); }, 6 },
        { "144 on a bitmap is skipped at full length",
            [&](CommandWords& w) { w.i(144).i(idOf(bitmap)).i(2).f(1).f(2); }, 5 },
        { "904 with 0 values", [&](CommandWords& w) { w.i(904).i(idOf(node)).i(0); }, 3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        node.setX(0);
        log.take();
        CommandWords words;
        c.write(words);
        // Checks the words as written against the table first, so a mistake in a case is not taken
        // for one in the executor. The probe has to come after this, as it adds three words of its
        // own.
        EXPECT_EQ(c.length + 2, words.size());
        probe(words, node);
        run(words);
        // The probe ran, so the executor stepped over exactly the words the case wrote.
        EXPECT_EQ(7, node.x());
        EXPECT_EQ(std::string::npos, log.text().find("past the end")) << log.text();
    }
    // These values are what the cases leave behind, so the order of the table matters: 174 sets
    // the type and sources, and its "x " leaves a single uniform. The 166 case of kind 0 comes
    // after the one of kind -1 and decides the data's kind and source id.
    EXPECT_EQ(4, filter.filterType());
    EXPECT_EQ("abcd", filter.vertexSource());
    EXPECT_EQ("", filter.fragmentSource());
    EXPECT_EQ(1u, filter.uniformSlots().size());
    EXPECT_EQ(0, data.record()->kind());
    EXPECT_EQ(12, data.record()->sourceId());
    FilterTable::deleteFilter(filter.id());
}

TEST_F(DisplayListCommands, FilterUniformCommands)
{
    FilterRecord& filter = FilterTable::create(&filterOwner);
    const int32_t f = int32_t(filter.id());
    CommandWords words;
    // The uniform names have to arrive before the values, because 175 and 173 fill the slots that
    // these names define.
    words.i(174).i(f).i(4).s("vs").s("fs").s("a b ");
    // The values are grouped by slot, each group led by its size: 1, 0.5 for "a" and 2, 1, 2 for
    // "b". Command 173 then writes 7 and 8 over the two values of slot 1 and leaves the sizes
    // alone, which gives 1, 0.5, 2, 7, 8.
    words.i(175).i(f).i(5).alignForDoubles().d(1).d(0.5).d(2).d(1).d(2);
    words.i(173).i(f).i(1).i(2).alignForDoubles().d(7).d(8);
    words.i(136).i(f).f(1).f(2).f(3).f(4);
    run(words);
    ASSERT_EQ(5, filter.valueCount());
    EXPECT_EQ(
        (std::vector<double> { 1, 0.5, 2, 7, 8 }), std::vector<double>(filter.values().begin(), filter.values().end()));
    // The first of the four padding values is the top and the last the right side.
    EXPECT_EQ(1, filter.paddingTop());
    EXPECT_EQ(4, filter.paddingRight());

    // 142 deletes at once, unless the filter already waits in the queue.
    CommandWords queued;
    // Queued before the command runs, so 142 has to leave the filter to the queue. It is still
    // found after the batch and goes when the queue is run.
    holder.pendingDeletions().queueFilter(filter.id());
    queued.i(142).i(f);
    run(queued);
    EXPECT_EQ(&filter, FilterTable::find(filter.id()));
    holder.pendingDeletions().run();
    // Looked up through the id saved at the top, since `filter` refers to a record that no longer
    // exists.
    EXPECT_EQ(nullptr, FilterTable::find(uint32_t(f)));

    FilterRecord& other = FilterTable::create(&filterOwner);
    CommandWords now;
    now.i(142).i(int32_t(other.id()));
    // Read before the batch, as the record and the reference to it are gone afterwards.
    const uint32_t otherId = other.id();
    run(now);
    EXPECT_EQ(nullptr, FilterTable::find(otherId));
}

TEST_F(DisplayListCommands, CountedCommandsStopAtBadCounts)
{
    // Before: a negative count stepped backwards for ever and a large one read
    // past the buffer. Now both stop the batch before the command is applied.
    ContainerNode node;
    test::RecordingGraphicsNode graphics;
    test::RecordingTextFieldNode text;
    BitmapBatchNode batch;
    test::RecordingMeshNode mesh;
    test::RecordingParticleNode particles;
    FilterRecord& filter = FilterTable::create(&filterOwner);
    const int32_t f = int32_t(filter.id());
    struct Case {
        int32_t command, target;
        std::vector<int32_t> before; // words between the target and the count
    };
    // `before` holds the words between the target and the count. For 153, 171 and 173 there is
    // one, so their count is word 3 of the command; for the others it is word 2.
    const Case cases[] = {
        { 134, idOf(node), {} },
        { 144, idOf(mesh), {} },
        { 145, idOf(mesh), {} },
        { 146, idOf(mesh), {} },
        { 151, idOf(text), {} },
        { 153, idOf(graphics), { 0 } },
        { 171, idOf(batch), { 0 } },
        { 173, f, { 0 } },
        { 175, f, {} },
        { 901, idOf(particles), {} },
        { 904, idOf(particles), {} },
    };
    for (const Case& c : cases) {
        // Covers just below zero, the smallest int32_t, a plausible count with too few words
        // behind it, and the largest. With several words per item the last one overflows 32 bits
        // when multiplied, so the check must not rely on such a product. The smallest value is
        // written as a subtraction because 2147483648 does not fit an int.
        for (int32_t count : { -1, -2147483647 - 1, 40, 2147483647 }) {
            SCOPED_TRACE(testing::Message() << c.command << " with count " << count);
            node.setX(0);
            log.take();
            CommandWords words;
            words.i(c.command).i(c.target);
            for (int32_t word : c.before)
                words.i(word);
            words.i(count).i(10); // one word of payload, too few for a count of 40
            probe(words, node);
            run(words);
            // With an unusable count the start of the next command is unknown, so the probe must
            // not run either.
            EXPECT_EQ(0, node.x());
            EXPECT_NE(std::string::npos, log.text().find("runs past the end of the batch")) << log.text();
        }
    }
    // Checked once for all 44 runs: not one of them may have reached its target, not even with the
    // part of the payload that was there.
    EXPECT_TRUE(graphics.calls.empty());
    EXPECT_TRUE(text.calls.empty());
    EXPECT_TRUE(mesh.calls.empty());
    EXPECT_TRUE(particles.calls.empty());
    EXPECT_TRUE(batch.entries().empty());
    EXPECT_EQ(0, filter.valueCount());
    FilterTable::deleteFilter(filter.id());
}

TEST_F(DisplayListCommands, TruncatedCommandsStopTheBatch)
{
    ContainerNode node;
    FilterRecord& filter = FilterTable::create(&filterOwner);
    struct Case {
        const char* name;
        std::function<void(CommandWords&)> write;
    };
    // Each batch ends inside its command. A 166 with kind 0 needs a fourth word for the source id,
    // unlike kind -1, and the 174 case ends before a zero byte closes its second string, so the
    // search for one must stop at the end of the batch.
    const Case cases[] = {
        { "fixed command cut short", [&](CommandWords& w) { w.i(125).i(idOf(node)).f(2).f(0); } },
        { "166 without its source id", [&](CommandWords& w) { w.i(166).i(1).i(0); } },
        { "counted command without its count", [&](CommandWords& w) { w.i(134).i(idOf(node)); } },
        { "174 string without a NUL",
            [&](CommandWords& w) { w.i(174).i(int32_t(filter.id())).i(4).s("vs").u(0x41414141).u(0x41414141); } },
        { "151 without its property id", [&](CommandWords& w) { w.i(151).i(idOf(node)).i(0); } },
        { "171 without its count", [&](CommandWords& w) { w.i(171).i(idOf(node)).i(1); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.take();
        // The cut 125 carries 2 as its first matrix value, so a scaleX other than 1 would mean
        // that it was applied in part.
        node.setScaleX(1);
        CommandWords words;
        c.write(words);
        run(words);
        EXPECT_EQ(1, node.scaleX());
        EXPECT_NE(std::string::npos, log.text().find("runs past the end of the batch")) << log.text();
    }
    // The first string, "vs", was complete, but a command is applied as a whole or not at all.
    EXPECT_EQ("", filter.vertexSource());
    FilterTable::deleteFilter(filter.id());
}

TEST_F(DisplayListCommands, TextFieldProperties)
{
    test::RecordingTextFieldNode text;
    const int32_t t = idOf(text);
    struct {
        int32_t id;
        std::function<void(CommandWords&)> payload;
        const char* call; // empty: ignored
    } cases[] = {
        { 0, [](CommandWords& w) { w.f(24); }, "setFontSize(24)" },
        { 1, [](CommandWords& w) { w.i(4); }, "setLineSpacing(4)" },
        { 2, [](CommandWords& w) { w.i(0xFF00); }, "setTextColor(65280)" },
        { 3, [](CommandWords& w) { w.f(-1); }, "setTextFieldWidth(-1)" },
        { 4, [](CommandWords& w) { w.f(30); }, "setTextFieldHeight(30)" },
        { 7, [](CommandWords& w) { w.s("serif"); }, "setFontFamily(serif)" },
        { 8, [](CommandWords& w) { w.i(2); }, "setTextAlign(2)" },
        { 9, [](CommandWords& w) { w.i(1); }, "setVerticalAlign(1)" },
        { 10, [](CommandWords& w) { w.s("héllo"); }, "setText(héllo)" },
        { 11, [](CommandWords& w) { w.i(1); }, "setBold(1)" },
        { 12, [](CommandWords& w) { w.i(2); }, "setItalic(0)" },
        { 13, [](CommandWords& w) { w.i(1); }, "setWordWrap(1)" },
        { 15, [](CommandWords& w) { w.i(8); }, "setMaxChars(8)" },
        { 16, [](CommandWords& w) { w.i(1); }, "setType(1)" },
        { 17, [](CommandWords& w) { w.i(5); }, "setStrokeColor(5)" },
        { 18, [](CommandWords& w) { w.f(2); }, "setStroke(2)" },
        { 19, [](CommandWords& w) { w.i(3); }, "setScrollV(3)" },
        { 21, [](CommandWords& w) { w.i(1); }, "setMultiline(1)" },
        { 22, [](CommandWords& w) { w.i(1); }, "setBorder(1)" },
        { 23, [](CommandWords& w) { w.i(6); }, "setBorderColor(6)" },
        { 24, [](CommandWords& w) { w.i(0); }, "setBackground(0)" },
        { 25, [](CommandWords& w) { w.i(7); }, "setBackgroundColor(7)" },
        { 26, [](CommandWords& w) { w.i(2); }, "setInputType(2)" },
        { 27,
            [](CommandWords& w) {
                // Two elements: tag 0 is followed by text alone, tag 1 by seven style words and
                // two strings. A style value of -1 means not set and is left out, so 255, -1, 12,
                // -1, 1, -1, 1 arrives as 255 12 1 1.
                w.i(2).i(0).s("plain").i(1).i(255).i(-1).f(12).f(-1).i(1).i(-1).i(1).s("Mono").s("bold");
            },
            "setTextFlow(['plain'][255 12 1 1 'Mono' 'bold'])" },
        { 5, [](CommandWords& w) { w.i(1); }, "" },
        { 28, [](CommandWords& w) { w.i(1); }, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "property " << c.id);
        text.calls.clear();
        // The payload is written once into a scratch buffer just to measure it, because its size
        // has to stand in the command ahead of it.
        CommandWords payload;
        c.payload(payload);
        // Takes off the two header words that each CommandWords starts with. The property id is
        // not part of this size either.
        const size_t size = payload.size() - 2;
        CommandWords command;
        command.i(151).i(t).i(int32_t(size)).i(c.id);
        c.payload(command);
        command.i(137).i(t).i(1); // the next command still runs
        run(command);
        std::vector<std::string> expected;
        if (*c.call)
            expected.push_back(c.call);
        // The call from command 137 proves that the executor went on right behind the payload,
        // which matters most for the ignored properties 5 and 28.
        expected.push_back("setIsTyping(1)");
        EXPECT_EQ(expected, text.calls);
    }
}

TEST_F(DisplayListCommands, TextFlowStaysInsideItsSize)
{
    // Before: a text flow was read by its element count alone, so a count larger
    // than its words read on into the following commands. Now it is dropped.
    test::RecordingTextFieldNode text;
    const int32_t t = idOf(text);
    // In each case the stated size is right and the content is wrong. The text without a NUL would
    // find a zero byte in the words of the following command if the search were not kept inside
    // the payload.
    struct {
        const char* name;
        std::function<void(CommandWords&)> payload;
    } cases[] = {
        { "more elements than words", [](CommandWords& w) { w.i(5).i(0).s("a"); } },
        { "negative count", [](CommandWords& w) { w.i(-1).i(0).s("a"); } },
        { "styled element cut short", [](CommandWords& w) { w.i(1).i(1).i(0).i(0); } },
        { "unknown element tag", [](CommandWords& w) { w.i(1).i(7).s("a"); } },
        { "text without its NUL", [](CommandWords& w) { w.i(1).i(0).u(0x41414141); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        text.calls.clear();
        log.take();
        CommandWords payload;
        c.payload(payload);
        CommandWords command;
        command.i(151).i(t).i(int32_t(payload.size() - 2)).i(27);
        c.payload(command);
        // What follows looks like more text-flow words; it must run as a command.
        command.i(137).i(t).i(1).i(0).i(0);
        // After 137 the batch goes on with a 0, which is an unknown id and ends it. That adds a
        // log line which the checks below do not look at.
        run(command);
        // A text flow that does not fit is dropped as a whole, including elements that were still
        // readable, while the command itself is passed over by its size.
        EXPECT_EQ((std::vector<std::string> { "setIsTyping(1)" }), text.calls);
        EXPECT_NE(std::string::npos, log.text().find("text flow does not fit")) << log.text();
    }
}

TEST_F(DisplayListCommands, GraphicsCommandsReachGraphicsAndSprites)
{
    auto graphics = std::make_unique<test::RecordingGraphicsNode>();
    // The sprite takes ownership of the graphics node, so a plain pointer is kept to read its
    // calls later.
    test::RecordingGraphicsNode* spriteGraphics = graphics.get();
    SpriteNode sprite(std::move(graphics));
    test::RecordingGraphicsNode plain;
    BitmapNode bitmap;
    // The sprite hands its own id to its graphics node on construction. The call is checked and
    // then cleared, so that the list below can be compared with the plain node's.
    EXPECT_EQ((std::vector<std::string> { "setOwnerId(" + std::to_string(sprite.id()) + ")" }), spriteGraphics->calls);
    spriteGraphics->calls.clear();

    // The casts give the braced list one element type, as the three nodes are of different
    // classes.
    for (DisplayNode* target : { (DisplayNode*)&sprite, (DisplayNode*)&plain, (DisplayNode*)&bitmap }) {
        const int32_t g = idOf(*target);
        CommandWords words;
        words.i(152)
            .i(g)
            .u(0xFF0000)
            .f(0.5f)
            .i(155)
            .i(g)
            .i(2)
            .u(0xFF)
            .f(1)
            .i(156)
            .i(g)
            .f(1)
            .f(2)
            .f(3)
            .f(4)
            .i(157)
            .i(g)
            .f(1)
            .f(2)
            .f(3)
            .f(4)
            .f(5)
            .f(6)
            .i(158)
            .i(g)
            .f(1)
            .f(2)
            .f(3)
            .i(159)
            .i(g)
            .f(1)
            .f(2)
            .f(3)
            .f(4)
            .i(160)
            .i(g)
            .f(1)
            .f(2)
            .i(161)
            .i(g)
            .f(3)
            .f(4)
            .i(162)
            .i(g)
            .f(1)
            .f(2)
            .f(3)
            .f(4)
            .i(163)
            .i(g)
            .f(1)
            .f(2)
            .f(3)
            .f(4)
            .f(5)
            .f(6)
            .i(164)
            .i(g)
            .f(1)
            .f(2)
            .f(3)
            .f(0)
            .f(1)
            .i(1)
            .i(154)
            .i(g)
            .i(165)
            .i(g)
            .i(148)
            .i(g);
        run(words);
    }
    // The calls come in the order of the commands. Colours are recorded in decimal, so 0xFF0000
    // reads 16711680 and 0xFF reads 255.
    const std::vector<std::string> expected { "beginFill(16711680,0.5)", "lineStyle(2,255,1)", "drawRect(1,2,3,4)",
        "drawRoundRect(1,2,3,4,5,6)", "drawCircle(1,2,3)", "drawEllipse(1,2,3,4)", "moveTo(1,2)", "lineTo(3,4)",
        "curveTo(1,2,3,4)", "cubicCurveTo(1,2,3,4,5,6)", "drawArc(1,2,3,0,1,1)", "endFill()", "clear()",
        "disposeGraphicData()" };
    // A command aimed at the sprite ends up at the graphics node inside it, with the same values
    // as one sent to a graphics node directly.
    EXPECT_EQ(expected, spriteGraphics->calls);
    EXPECT_EQ(expected, plain.calls);

    CommandWords gradient;
    // One stop, so the command has 12 words. Its colour 0x112233FF is recorded in decimal as
    // 287454207.
    gradient.i(153).i(idOf(plain)).i(1).i(1).f(819.2f).f(0).f(0).f(819.2f).f(5).f(6).f(0.5f).u(0x112233FF);
    plain.calls.clear();
    run(gradient);
    EXPECT_EQ((std::vector<std::string> { "beginGradientFill(1,1,8,819.2,287454207)" }), plain.calls);
}

TEST_F(DisplayListCommands, MeshCommands)
{
    test::RecordingMeshNode mesh;
    BitmapDataRefPtr data = holder.bitmapDataTable().create(nullptr);
    const int32_t m = idOf(mesh);
    CommandWords words;
    // Indices travel as floats like the vertices and UVs. The second 169 names data that does not
    // resolve, and the mesh is then given no bitmap data instead of keeping the former one.
    words.i(144)
        .i(m)
        .i(4)
        .f(0)
        .f(1)
        .f(2)
        .f(3)
        .i(145)
        .i(m)
        .i(2)
        .f(0.5f)
        .f(1)
        .i(146)
        .i(m)
        .i(3)
        .f(0)
        .f(1)
        .f(2)
        .i(169)
        .i(m)
        .i(int32_t(data.record()->id()))
        .i(169)
        .i(m)
        .i(999999)
        .i(167)
        .i(m)
        .f(4)
        .f(0)
        .f(0)
        .f(0)
        .f(0)
        .f(0)
        .f(0)
        .f(0)
        .f(0)
        .f(0)
        .i(0);
    run(words);
    EXPECT_EQ((std::vector<std::string> { "setVertices(0 1 2 3)", "setUVs(0.5 1)", "setIndices(0 1 2)",
                  "setBitmapData(" + std::to_string(data.record()->id()) + ")", "setBitmapData(0)", "setRegion(4,0)" }),
        mesh.calls);
}

TEST_F(DisplayListCommands, BitmapCommands)
{
    BitmapNode bitmap;
    BitmapBatchNode batch;
    ContainerNode container;
    stage.addChildAt(bitmap, 0);
    BitmapDataRefPtr data = holder.bitmapDataTable().create(nullptr);
    const int32_t d = int32_t(data.record()->id());
    const int32_t b = idOf(bitmap);
    CommandWords words;
    // Data, region, grid, fill mode and smoothing in one batch. 180 is also sent to a batch node,
    // which has smoothing too, and 166 changes the data while the bitmap is using it.
    words.i(168)
        .i(b)
        .i(d)
        .i(167)
        .i(b)
        .f(1)
        .f(2)
        .f(3)
        .f(4)
        .f(5)
        .f(6)
        .f(30)
        .f(40)
        .f(64)
        .f(64)
        .i(1)
        .i(124)
        .i(b)
        .f(1)
        .f(1)
        .f(2)
        .f(2)
        .i(150)
        .i(b)
        .i(2)
        .i(180)
        .i(b)
        .i(0)
        .i(180)
        .i(idOf(batch))
        .i(0)
        .i(124)
        .i(idOf(container))
        .f(1)
        .f(1)
        .f(2)
        .f(2) // not a bitmap: skipped
        .i(166)
        .i(d)
        .i(1)
        .i(3);
    run(words);
    EXPECT_EQ(data.record(), bitmap.bitmapData().record());
    // The data record keeps the ids of the nodes that show it, and setting it on the bitmap has
    // entered the bitmap there.
    EXPECT_EQ((std::vector<uint32_t> { bitmap.id() }), data.record()->users());
    // No explicit width was set, so the width comes from the region's seventh value, 30.
    EXPECT_EQ(30, bitmap.getWidth());
    EXPECT_EQ(1, bitmap.region().rotated);
    EXPECT_TRUE(bitmap.hasGrid());
    EXPECT_EQ(2, bitmap.fillMode());
    EXPECT_FALSE(bitmap.isSmoothing());
    EXPECT_FALSE(batch.isSmoothing());
    EXPECT_EQ(1, data.record()->kind());
    EXPECT_EQ(3, data.record()->sourceId());

    // 180 marks any resolved node as setAlpha does.
    stage.clearDirty();
    CommandWords smoothing;
    smoothing.i(180).i(idOf(container)).i(1);
    stage.addChildAt(container, 1);
    // Cleared again because adding the container has just marked the stage.
    stage.clearDirty();
    run(smoothing);
    EXPECT_TRUE(stage.isDirty());

    CommandWords batchData;
    batchData.i(171).i(idOf(batch)).i(d).i(1);
    for (int i = 0; i < 10; ++i)
        batchData.f(float(i));
    // Deletes the data in the same batch, right after the batch node has taken an entry that names
    // it.
    batchData.i(172).i(d);
    run(batchData);
    ASSERT_EQ(1u, batch.entries().size());
    // The entry stores the id alone, so it stays as it was when the data is deleted.
    EXPECT_EQ(uint32_t(d), batch.entries()[0].bitmapDataId);
    // Holding a reference does not keep the record alive against 172: record() turns null, and
    // whoever holds one has to expect that.
    EXPECT_EQ(nullptr, data.record());
    EXPECT_TRUE(bitmap.isDirty());
    EXPECT_EQ(0, bitmap.getWidth()); // explicit −1 and no record: the region no longer counts
}

// The script handle of a node, for deletion by id.
class OwningHandle final : public DisplayNodeHandle {
public:
    explicit OwningHandle(DisplayNode* node)
        : node(node)
    {
        node->setHandle(this);
    }
    // If a command has already deleted the node, forgetNode() has cleared the pointer and this
    // deletes null, which does nothing.
    ~OwningHandle() { delete node; }
    // Called when the node goes away by other means. Without the reset the destructor would delete
    // it a second time.
    void forgetNode() override { node = nullptr; }
    DisplayNode* node;
};

TEST_F(DisplayListCommands, DeleteCommandLeavesQueuedNodes)
{
    // Before: 140 deleted a node that already waited in the deletion queue, so the
    // queue later deleted whatever newer node had taken the id. Now 140 leaves it.
    auto* queued = new ContainerNode;
    // Ids are saved up front, because the nodes may be gone by the time the table is searched for
    // them.
    const uint32_t queuedId = queued->id();
    stage.addChildAt(*queued, 0);
    // Hands the node over to the queue, which deletes it in run() below; the test never deletes it
    // itself.
    holder.pendingDeletions().queueNode(queuedId);
    OwningHandle live(new ContainerNode);
    const uint32_t liveId = live.node->id();
    auto graphics = std::make_unique<test::RecordingGraphicsNode>();
    // Read before the move, which leaves `graphics` empty.
    const uint32_t graphicsId = graphics->id();
    SpriteNode sprite(std::move(graphics));

    CommandWords words;
    // Four kinds of target: a queued node, a free one, one owned by a sprite, and an id that does
    // not resolve. Just the free one may be deleted.
    words.i(140).u(queuedId).i(140).u(liveId).i(140).u(graphicsId).i(140).i(999999);
    run(words);
    EXPECT_EQ(queued, NodeTable::find(queuedId));
    EXPECT_EQ(nullptr, live.node);
    EXPECT_EQ(nullptr, NodeTable::find(liveId));
    // The graphics node belongs to the sprite, so 140 must leave it; deleting it would leave the
    // sprite with a dangling pointer.
    EXPECT_EQ(&sprite.graphics(), NodeTable::find(graphicsId));

    holder.pendingDeletions().run();
    EXPECT_EQ(nullptr, NodeTable::find(queuedId));
    // The destroyed node has also taken itself out of the stage's child list.
    EXPECT_TRUE(stage.children().empty());
}

} // namespace
} // namespace vorel
