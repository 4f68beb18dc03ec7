// Bitmap data records and their counted links, filter records and their
// uniform layout, and the deletions that wait for the end of a render.
#include "rt2/render2d/displaylist/ContainerNode.h"
#include "rt2/render2d/displaylist/DisplayListHolder.h"
#include "rt2/render2d/displaylist/DisplayNodeHandle.h"
#include "rt2/render2d/displaylist/FilterTable.h"
#include "rt2/render2d/displaylist/NodeTable.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace vorel {
namespace {

// Takes one record through its kinds in turn, so each check depends on the state left by the calls
// before it.
TEST(DisplayListBitmapData, SetSourceKinds)
{
    DisplayListHolder holder;
    BitmapDataRefPtr data = holder.bitmapDataTable().create(nullptr);
    BitmapDataRecord& record = *data.record();
    EXPECT_EQ(BitmapDataRecord::None, record.kind());
    EXPECT_EQ(-1, record.sourceId());
    EXPECT_EQ(-1, record.alphaMaskId());

    // The source and the alpha mask are stored apart: setting the mask to 7 afterwards must leave
    // both the Image kind and source 42 in place.
    record.setSource(0, 42);
    record.setSource(3, 7); // kind 3 only names the alpha mask
    EXPECT_EQ(BitmapDataRecord::Image, record.kind());
    EXPECT_EQ(42, record.sourceId());
    EXPECT_EQ(7, record.alphaMaskId());
    // Kind -1 clears the source, and the id passed with it is dropped: sourceId goes back to -1,
    // not to 99.
    record.setSource(-1, 99);
    EXPECT_EQ(BitmapDataRecord::None, record.kind());
    EXPECT_EQ(-1, record.sourceId());

    const uint8_t bytes[] = { 1, 2, 3, 4, 5 };
    record.addCompressTextureData(bytes, sizeof bytes, 4, 4, 0, 0x8D64);
    EXPECT_EQ(BitmapDataRecord::CompressedData, record.kind());
    // Compressed data has no source id of its own, and the record then reports 0, not the -1 of an
    // empty record.
    EXPECT_EQ(0, record.sourceId());
    ASSERT_NE(nullptr, record.compressed());
    EXPECT_EQ(5u, record.compressed()->bytes.getSize());
    EXPECT_EQ(0x8D64, record.compressed()->internalFormat);
    // Taking the data moves it out of the record, so the next look at compressed() finds null.
    EXPECT_NE(nullptr, record.takeCompressed());
    EXPECT_EQ(nullptr, record.compressed());
}

// Covers both sides of a record's life: the list of node ids using it, and the counted link that
// outlasts it.
TEST(DisplayListBitmapData, UsersAndDisposal)
{
    DisplayListHolder holder;
    BitmapDataTable& table = holder.bitmapDataTable();
    BitmapDataRefPtr data = table.create(nullptr);
    // The id is copied now because the record cannot be asked for it after disposal.
    const uint32_t id = data.record()->id();
    EXPECT_EQ(data.record(), table.find(id));
    EXPECT_EQ(nullptr, table.find(0));
    // refOf takes a signed id, and a negative one gives an empty reference.
    EXPECT_EQ(nullptr, table.refOf(-4).get());

    table.addUser(id, 5);
    table.addUser(id, 6);
    table.addUser(id, 5);
    table.removeUser(id, 5);
    // The list keeps duplicates, and a removal takes out only the first match: 5, 6, 5 without the
    // first 5 leaves 6, 5.
    EXPECT_EQ((std::vector<uint32_t> { 6, 5 }), data.record()->users());

    BitmapDataRefPtr copy = table.refOf(int32_t(id));
    // Three holders: the live record, data and copy. Disposal gives up the record's share, which
    // is why the count is 2 further down.
    EXPECT_EQ(3u, data.get()->count);
    table.dispose(id);
    EXPECT_EQ(nullptr, table.find(id));
    // References stay valid after disposal but lead to no record, so code holding one has to check
    // record() for null.
    EXPECT_EQ(nullptr, data.record());
    EXPECT_EQ(nullptr, copy.record());
    EXPECT_EQ(2u, data.get()->count);
    table.dispose(id); // a second disposal finds nothing
    EXPECT_EQ(0u, table.liveCount());
}

TEST(DisplayListBitmapData, TableDisposesWhatIsLeft)
{
    // Declared outside the inner scope so that it outlives the holder and its table.
    BitmapDataRefPtr survivor;
    {
        DisplayListHolder holder;
        survivor = holder.bitmapDataTable().create(nullptr);
        holder.bitmapDataTable().create(nullptr); // the script object's count dropped at once
    }
    ASSERT_TRUE(survivor);
    EXPECT_EQ(nullptr, survivor.record());
    // Only survivor still counts; the table gave up its share when it was destroyed.
    EXPECT_EQ(1u, survivor.get()->count);
}

// Records the callback so that a test can see whether the deletion reached the owner.
struct TestOwner final : FilterOwner {
    void forgetFilter() override { forgotten = true; }
    bool forgotten { false };
};

// A filter for one test, deleted at the end of it.
struct ScopedFilter {
    // Member order matters here: owner comes first because create receives its address, and record
    // comes before id because id is read from it.
    ScopedFilter()
        : record(FilterTable::create(&owner))
        , id(record.id())
    {
    }
    // Deletes by id, not through record, so a filter that is already gone is simply not found. The
    // body runs before the members are destroyed, so owner is still alive to receive forgetFilter.
    ~ScopedFilter() { FilterTable::deleteFilter(id); }
    TestOwner owner;
    FilterRecord& record;
    const uint32_t id;
};

TEST(DisplayListFilters, PaddingAndSources)
{
    ScopedFilter filter;
    FilterRecord& record = filter.record;
    EXPECT_EQ(&record, FilterTable::find(filter.id));
    EXPECT_FALSE(record.hasPadding());
    // One non-zero side is enough to count as padding.
    record.setPadding(0, 0, 0, 2);
    EXPECT_TRUE(record.hasPadding());
    record.setPadding(0, 0, 0, 0);
    EXPECT_FALSE(record.hasPadding());

    record.setFilterData("vs", "fs", "");
    EXPECT_EQ("vs", record.vertexSource());
    EXPECT_EQ("fs", record.fragmentSource());
}

// A name counts only once a space ends it, so "matrix offset" yields just "matrix". Two spaces in
// a row produce an empty name with its own slot, and a repeated name keeps both slots while the
// index points at the later one: "a  a " has three slots, with "a" at 2.
TEST(DisplayListFilters, UniformNames)
{
    struct {
        const char* names;
        size_t slots;
        std::vector<std::pair<std::string, uint32_t>> index;
    } cases[] = {
        { "matrix offset ", 2, { { "matrix", 0 }, { "offset", 1 } } },
        { "matrix offset", 1, { { "matrix", 0 } } },
        { "noSpace", 0, {} },
        { "a  a ", 3, { { "a", 2 }, { "", 1 } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.names);
        ScopedFilter filter;
        filter.record.setFilterData("", "", c.names);
        EXPECT_EQ(c.slots, filter.record.uniformSlots().size());
        // Comparing sizes as well catches extra names, which the lookups below would not notice.
        EXPECT_EQ(c.index.size(), filter.record.uniformIndex().size());
        for (const auto& [name, slot] : c.index)
            EXPECT_EQ(slot, filter.record.uniformIndex().at(name)) << name;
    }

    // An empty list keeps the earlier names.
    ScopedFilter filter;
    filter.record.setFilterData("", "", "a b ");
    filter.record.setFilterData("", "", "");
    EXPECT_EQ(2u, filter.record.uniformSlots().size());
}

// The value array is a run of groups, each a count followed by that many values. Here 1, 0.5 gives
// slot 0 offset 1 and count 1; the next count, 2, sits at index 2, so slot 1 starts at 3.
TEST(DisplayListFilters, UniformValuesAndSlots)
{
    test::LogCapture log;
    ScopedFilter filter;
    FilterRecord& record = filter.record;
    record.setFilterData("", "", "a b ");
    const double values[] = { 1, 0.5, 2, 1, 2 };
    record.setUniformValues(values);
    ASSERT_EQ(2u, record.uniformSlots().size());
    EXPECT_EQ(1, record.uniformSlots()[0].offset);
    EXPECT_EQ(1, record.uniformSlots()[0].count);
    EXPECT_EQ(3, record.uniformSlots()[1].offset);
    EXPECT_EQ(2, record.uniformSlots()[1].count);

    // Six values where five are held: the new array is refused as a whole and logged, so index 1
    // stays 0.5 and does not become 0.
    const double longer[] = { 1, 0, 1, 0, 0, 0 };
    record.setUniformValues(longer);
    EXPECT_NE(std::string::npos, log.text().find("filter uniform data length error !"));
    EXPECT_EQ(0.5, record.values()[1]);

    const double pair[] = { 7, 8 };
    // Slot 1 starts at offset 3 and holds two values, so the pair lands at indexes 3 and 4.
    record.setUniform(1, pair);
    EXPECT_EQ(7, record.values()[3]);
    EXPECT_EQ(8, record.values()[4]);
    record.setUniform(0, pair); // slot 0 holds one value: ignored
    record.setUniform(2, pair); // no slot 2
    record.setUniform(-1, pair);
    // Had slot 0 accepted the pair, this would now be 7.
    EXPECT_EQ(0.5, record.values()[1]);
}

// A slot the walk does not reach keeps offset 0 and count 0. In 1, 5, 9, 5 the first group is
// sound, but the count 9 at index 2 has only one value after it, so slot 1 stays empty. NaN and
// 1e300 cannot be turned into a usable count and stop the walk at once.
TEST(DisplayListFilters, UniformSlotWalkStopsAtBadCounts)
{
    // Before: the counts walked the values unchecked, so a negative count looped
    // for ever and a large one read past the array. Now the walk ends there.
    struct {
        std::vector<double> values;
        std::vector<FilterRecord::UniformSlot> slots;
    } cases[] = {
        { { -1, 5, 1, 5 }, { { 0, 0 }, { 0, 0 } } },
        { { 1, 5, 9, 5 }, { { 1, 1 }, { 0, 0 } } },
        { { NAN, 5 }, { { 0, 0 }, { 0, 0 } } },
        { { 1e300, 5 }, { { 0, 0 }, { 0, 0 } } },
        { { 1, 5 }, { { 1, 1 }, { 0, 0 } } },
    };
    for (const auto& c : cases) {
        // The modulo keeps the index inside the two-value rows, where it prints the first value
        // again.
        SCOPED_TRACE(testing::Message() << c.values[0] << "," << c.values[2 % c.values.size()]);
        ScopedFilter filter;
        filter.record.setFilterData("", "", "a b ");
        filter.record.setUniformValues(c.values);
        // The number of slots comes from the names, so it stays two even when the values run out
        // early.
        ASSERT_EQ(c.slots.size(), filter.record.uniformSlots().size());
        for (size_t i = 0; i < c.slots.size(); ++i) {
            EXPECT_EQ(c.slots[i].offset, filter.record.uniformSlots()[i].offset) << i;
            EXPECT_EQ(c.slots[i].count, filter.record.uniformSlots()[i].count) << i;
        }
    }
}

TEST(DisplayListFilters, DeletionTellsTheOwner)
{
    TestOwner owner;
    // Only the id is kept, because the reference returned by create would dangle after the
    // deletion.
    const uint32_t id = FilterTable::create(&owner).id();
    FilterTable::deleteFilter(id);
    EXPECT_TRUE(owner.forgotten);
    EXPECT_EQ(nullptr, FilterTable::find(id));
    FilterTable::deleteFilter(id); // already gone
}

// The script handle of a node: owns it until told to forget it.
class TestHandle final : public DisplayNodeHandle {
public:
    explicit TestHandle(DisplayNode* node)
        : m_node(node)
    {
        // Registers this handle with the node, which is what lets a deletion by id reach
        // forgetNode.
        node->setHandle(this);
    }
    // After forgetNode the pointer is null and the delete does nothing, so a node deleted
    // elsewhere is not freed twice.
    ~TestHandle() { delete m_node; }
    void forgetNode() override { m_node = nullptr; }
    DisplayNode* node() const { return m_node; }

private:
    DisplayNode* m_node;
};

// Queues one item of each kind and checks that nothing goes before run() and everything goes
// during it.
TEST(DisplayListPendingDeletions, RunsInOrderAfterTheRender)
{
    // Declared before the holder because the deleter set below captures it by reference.
    std::vector<uint32_t> deletedTargets;
    TestOwner filterOwner;
    const uint32_t filterId = FilterTable::create(&filterOwner).id();
    DisplayListHolder holder;
    holder.pendingDeletions().setRenderTargetDeleter([&](uint32_t id) { deletedTargets.push_back(id); });

    ContainerNode stage;
    holder.setStage(stage);
    auto* queued = new ContainerNode; // its handle is gone: the queue owns it
    const uint32_t queuedId = queued->id();
    stage.addChildAt(*queued, 0);
    TestHandle live(new ContainerNode);

    BitmapDataRefPtr data = holder.bitmapDataTable().create(nullptr);
    // Read before the reference is moved into the queue below.
    const uint32_t dataId = data.record()->id();
    holder.pendingDeletions().queueBitmapData(std::move(data));
    holder.pendingDeletions().queueNode(queuedId);
    holder.pendingDeletions().queueFilter(filterId);
    holder.pendingDeletions().queueRenderTarget(4);
    EXPECT_TRUE(holder.pendingDeletions().hasNode(queuedId));
    EXPECT_NE(nullptr, NodeTable::find(queuedId)); // still drawable until the render ends

    holder.pendingDeletions().run();
    EXPECT_EQ(nullptr, holder.bitmapDataTable().find(dataId));
    EXPECT_EQ(nullptr, NodeTable::find(queuedId));
    // Deleting a node also takes it out of its parent, so the stage is not left with a dangling
    // child.
    EXPECT_TRUE(stage.children().empty());
    EXPECT_EQ(nullptr, FilterTable::find(filterId));
    EXPECT_EQ((std::vector<uint32_t> { 4 }), deletedTargets);
    // The queue is empty after a run, so a later run cannot delete the same node again.
    EXPECT_FALSE(holder.pendingDeletions().hasNode(queuedId));

    // Deleting a handled node by id makes its handle forget it.
    holder.deleteNode(live.node()->id());
    // The handle's destructor now has nothing to delete.
    EXPECT_EQ(nullptr, live.node());
}

TEST(DisplayListPendingDeletions, StageDeletedByIdLeavesTheHolder)
{
    DisplayListHolder holder;
    // On the heap because deleteNode frees it; the stages in other tests are locals and must not
    // be deleted this way.
    auto* stage = new ContainerNode;
    holder.setStage(*stage);
    holder.deleteNode(stage->id());
    // The holder must drop its pointer, or stage() would return freed memory.
    EXPECT_EQ(nullptr, holder.stage());
}

} // namespace
} // namespace vorel
