/*
 * Pins how HandleTable turns pointers into 1-based ids and back, and when it grows instead of
 * reusing a slot. The first add allocates 4096 slots, and fresh ids are handed out until they run
 * out. Only then do removed ids matter: with more than 100 of them free the first one removed
 * comes back, otherwise the capacity doubles. The last test replays random adds and removes
 * against a plain vector indexed by id.
 */
#include "rt2/base/HandleTable.h"

#include <gtest/gtest.h>
#include <vector>

using vorel::HandleTable;

namespace {

// Distinct, 2-byte aligned fake object addresses.
void* object(uint64_t n)
{
    // Starting at 0x1000 keeps object(0) from being null, which get() returns for an id that holds
    // nothing.
    return reinterpret_cast<void*>(uintptr_t(0x1000 + n * 16));
}

// Needs a table that has not handed out an id yet, since it expects ids 1 to count in order. A
// failed ASSERT here returns from this helper only, not from the calling test.
void fill(HandleTable& table, uint64_t count)
{
    for (uint64_t i = 0; i < count; ++i)
        ASSERT_EQ(i + 1, table.add(object(i)));
}

} // namespace

TEST(HandleTable, FirstAddAllocatesAndIdsAreOneBased)
{
    HandleTable table;
    EXPECT_EQ(0u, table.capacity());
    EXPECT_EQ(1u, table.add(object(0)));
    EXPECT_EQ(4096u, table.capacity());
    EXPECT_EQ(object(0), table.get(1));
}

TEST(HandleTable, FullTableDoublesWhenNothingWasRemoved)
{
    HandleTable table;
    fill(table, 4096);
    EXPECT_EQ(4097u, table.add(object(4096)));
    EXPECT_EQ(8192u, table.capacity());
    // Growing must keep the old entries under their old ids, so the lookups cover both sides of
    // the old 4096 limit.
    for (uint32_t id = 1; id <= 4097; ++id)
        ASSERT_EQ(object(id - 1), table.get(id)) << id;
}

TEST(HandleTable, FreedSlotsAreNotReusedWhileThereIsRoom)
{
    HandleTable table;
    fill(table, 10);
    table.remove(5);
    table.remove(9);
    // Only 10 of the 4096 slots were used, so the next fresh id is 11 and the freed 5 and 9 stay
    // empty.
    EXPECT_EQ(11u, table.add(object(10)));
    EXPECT_EQ(nullptr, table.get(5));
    EXPECT_EQ(nullptr, table.get(9));
}

TEST(HandleTable, FullTableReusesOldestFreedSlotOnlyPastThreshold)
{
    struct Case {
        uint64_t removed;
        uint32_t expectedId;
        uint64_t expectedCapacity;
    } cases[] = {
        { 100, 4097, 8192 }, // exactly 100 free: the array doubles
        { 101, 7, 4096 }, // more than 100: the first removed id (7) comes back
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.removed << " removed");
        HandleTable table;
        fill(table, 4096);
        // Removes 7, 10, 13 and so on. With 101 removals the last id is 7 + 100 * 3 = 307, well
        // inside the filled range.
        for (uint64_t i = 0; i < c.removed; ++i)
            table.remove(uint32_t(7 + i * 3));
        EXPECT_EQ(c.expectedId, table.add(object(9999)));
        EXPECT_EQ(c.expectedCapacity, table.capacity());
        EXPECT_EQ(object(9999), table.get(c.expectedId));
    }
}

TEST(HandleTable, ReuseFollowsFreeOrderOldestFirst)
{
    HandleTable table;
    fill(table, 4096);
    std::vector<uint32_t> removed;
    for (uint32_t id = 4000; id > 3800; id -= 2)
        removed.push_back(id);
    for (uint32_t id : removed)
        table.remove(id);
    // 100 ids came back; the rest stay free and the next add doubles.
    for (size_t i = 0; i < removed.size() - 100; ++i)
        EXPECT_EQ(removed[i], table.add(object(i)));
    EXPECT_EQ(4097u, table.add(object(1)));
}

TEST(HandleTable, BadIdsAreIgnored)
{
    HandleTable table;
    EXPECT_EQ(nullptr, table.get(1));
    table.remove(1); // empty table
    // fill() expects ids from 1, so this also shows that the ignored remove on the empty table did
    // not disturb the numbering.
    fill(table, 3);
    table.remove(0);
    // One past the last id handed out, though inside the allocated capacity.
    table.remove(4);
    table.remove(0x80000001u); // negative as a signed index
    table.remove(2);
    table.remove(2); // twice
    // Three were added and the second remove(2) must not count again: 3 - 1 = 2.
    EXPECT_EQ(2u, table.liveCount());
    EXPECT_EQ(nullptr, table.get(0));
    EXPECT_EQ(nullptr, table.get(2));
    EXPECT_EQ(nullptr, table.get(4));
    EXPECT_EQ(nullptr, table.get(UINT32_MAX));
    EXPECT_EQ(object(0), table.get(1));
    EXPECT_EQ(object(2), table.get(3));
}

// A random walk against a simple model: ids never collide and lookups agree.
TEST(HandleTable, MatchesModelUnderRandomOperations)
{
    HandleTable table;
    std::vector<void*> model(1, nullptr); // index = id
    uint32_t seed = 12345;
    // A linear congruential generator on a fixed seed, wrapping modulo 2^32, so a failing walk can
    // be repeated exactly.
    auto next = [&] { return seed = seed * 1103515245u + 12345u; };
    for (int step = 0; step < 60000; ++step) {
        // About two steps in three remove, and many of those hit an id that is already free. The
        // size check keeps the modulus below from being zero while no id exists.
        if (next() % 3 && model.size() > 1) {
            const uint32_t id = 1 + next() % uint32_t(model.size() - 1);
            table.remove(id);
            model[id] = nullptr;
        } else {
            // The step number makes the pointer unique, so a lookup that returns another entry's
            // pointer cannot pass unnoticed.
            void* pointer = object(uint64_t(step) + 1);
            const uint32_t id = table.add(pointer);
            ASSERT_NE(0u, id);
            if (id >= model.size())
                model.resize(id + 1, nullptr);
            // A null model entry means the id is free; anything else means the table gave out an
            // id that is still live.
            ASSERT_EQ(nullptr, model[id]) << "id " << id << " handed out twice";
            model[id] = pointer;
        }
    }
    for (uint32_t id = 1; id < model.size(); ++id)
        ASSERT_EQ(model[id], table.get(id)) << id;
}
