/*
 * Checks how DataBuffer owns its bytes: copying in, handing them over by move or swap, adopting a
 * block and erasing from the front. After each step the contents and the pointer are compared,
 * which tells a kept allocation from a new or freed one.
 */
#include "rt2/base/DataBuffer.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string_view>

using vorel::DataBuffer;

namespace {

std::string_view text(const DataBuffer& buffer)
{
    // Built from pointer and size, because the bytes need not end in a NUL.
    return { reinterpret_cast<const char*>(buffer.getBytes()), size_t(buffer.getSize()) };
}

} // namespace

TEST(DataBuffer, CopyMoveSwapAndAdopt)
{
    DataBuffer a;
    EXPECT_TRUE(a.isNull());
    a.copy("hello", 5);
    EXPECT_EQ("hello", text(a));

    DataBuffer b;
    b.move(a);
    EXPECT_EQ("hello", text(b));
    EXPECT_EQ(nullptr, a.getBytes());
    EXPECT_EQ(0u, a.getSize());

    a.copy("xy", 2);
    a.swap(b);
    EXPECT_EQ("hello", text(a));
    EXPECT_EQ("xy", text(b));

    void* block = std::malloc(3);
    std::memcpy(block, "abc", 3);
    // The buffer takes over this very block, as the equal pointer shows, so the test must not free
    // it.
    b.adopt(block, 3);
    EXPECT_EQ(block, b.getBytes());
    EXPECT_EQ("abc", text(b));

    DataBuffer c(std::move(b));
    EXPECT_EQ("abc", text(c));
    EXPECT_TRUE(b.isNull());
}

TEST(DataBuffer, CopyOfNothingLeavesItEmpty)
{
    DataBuffer buffer;
    buffer.copy("old", 3);
    // Copying zero bytes still replaces the old contents, and no empty allocation is kept.
    buffer.copy("ignored", 0);
    EXPECT_EQ(nullptr, buffer.getBytes());
    EXPECT_EQ(0u, buffer.getSize());
}

TEST(DataBuffer, EraseFront)
{
    // Erasing all 6 bytes or more frees the block; 100 is treated like 6 and the size does not
    // wrap below zero.
    struct {
        uint64_t n;
        std::string_view left;
        bool freed;
    } cases[] = {
        { 0, "abcdef", false },
        { 2, "cdef", false },
        { 5, "f", false },
        { 6, "", true },
        { 100, "", true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        DataBuffer buffer;
        buffer.copy("abcdef", 6);
        uint8_t* before = buffer.getBytes();
        buffer.eraseFront(c.n);
        EXPECT_EQ(c.left, text(buffer));
        if (c.freed)
            EXPECT_EQ(nullptr, buffer.getBytes());
        else
            EXPECT_EQ(before, buffer.getBytes()) << "the allocation is kept";
    }
}

TEST(DataBuffer, IsNullWithBytesButNoSize)
{
    DataBuffer buffer;
    // isNull() goes by the size, so a buffer can own a block and still count as null.
    buffer.adopt(std::malloc(8), 0);
    EXPECT_NE(nullptr, buffer.getBytes());
    EXPECT_TRUE(buffer.isNull());
}
