/*
 * Packs data with gzipCompress, unpacks it with gunzip, and checks the two ways they fail:
 * ResourceExhausted past the size bound given as second argument, DataLoss for a damaged stream.
 */
#include "rt2/base/Gzip.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using namespace vorel;

TEST(Gzip, RoundTripsTextAndBinary)
{
    std::mt19937 random(7);
    std::string noise(100000, '\0');
    for (char& c : noise)
        c = char(random());
    for (const std::string& data : { std::string(), std::string("中文 and text"), std::string(1 << 20, 'z'), noise }) {
        // The bound is on the input, not the packed size: an empty string packs under a bound of 0
        // although its stream has at least 18 bytes.
        Result<std::string> packed = gzipCompress(data, data.size());
        ASSERT_TRUE(packed) << packed.status().toString();
        // Gzip puts a 10-byte header and an 8-byte trailer around the deflate data, hence 18 even
        // for empty input.
        ASSERT_GE(packed->size(), 18u);
        EXPECT_EQ(uint8_t((*packed)[0]), 0x1f); // the gzip magic, not zlib's header
        EXPECT_EQ(uint8_t((*packed)[1]), 0x8b);
        Result<std::string> unpacked = gunzip(*packed, data.size());
        ASSERT_TRUE(unpacked) << unpacked.status().toString();
        EXPECT_EQ(*unpacked, data);
    }
}

TEST(Gzip, BoundsRefuseWhatIsTooLarge)
{
    const std::string data(100000, 'a');
    EXPECT_EQ(gzipCompress(data, data.size() - 1).status().code(), StatusCode::ResourceExhausted);
    Result<std::string> packed = gzipCompress(data, data.size());
    ASSERT_TRUE(packed);
    // A small stream that inflates past the bound stops at the bound.
    EXPECT_LT(packed->size(), 1000u);
    EXPECT_EQ(gunzip(*packed, data.size() - 1).status().code(), StatusCode::ResourceExhausted);
}

TEST(Gzip, DamagedStreamsAreDataLoss)
{
    Result<std::string> packed = gzipCompress("the platform's reply", 100);
    ASSERT_TRUE(packed);
    std::string flipped = *packed;
    // The trailer is a 4-byte CRC and then a 4-byte length, so size - 8 to size - 5 hold the CRC
    // and size - 6 falls inside it.
    flipped[flipped.size() - 6] ^= 0x55; // the CRC
    struct {
        const char* name;
        std::string stream;
    } cases[] = {
        { "empty", "" },
        { "not gzip", "plain text, no header" },
        { "cut short", packed->substr(0, packed->size() - 4) },
        { "bad checksum", flipped },
        { "trailing bytes", *packed + "junk" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(gunzip(c.stream, 1 << 20).status().code(), StatusCode::DataLoss);
    }
}
