#include "platform/crypto/Des.h"

#include <gtest/gtest.h>
#include <string>

namespace vorel::test {
namespace {

std::string fromHex(std::string_view hex)
{
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    return bytes;
}

DesKey keyFromHex(std::string_view hex)
{
    const std::string bytes = fromHex(hex);
    DesKey key {};
    std::copy(bytes.begin(), bytes.end(), key.begin());
    return key;
}

TEST(Des, FirstBlockMatchesKnownAnswersAndTheRoundTripKeepsTheText)
{
    // Published DES test vectors; each plain block is followed by a full
    // padding block, so the first cipher block is the vector's.
    struct {
        const char* key;
        const char* plain;
        const char* cipher;
    } cases[] = {
        { "133457799BBCDFF1", "0123456789ABCDEF", "85E813540F0AB405" },
        { "0E329232EA6D0D73", "8787878787878787", "0000000000000000" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const DesKey key = keyFromHex(c.key);
        const std::string cipher = desEcbPkcs7Encrypt(key, fromHex(c.plain));
        ASSERT_EQ(cipher.size(), 16u);
        EXPECT_EQ(cipher.substr(0, 8), fromHex(c.cipher));
        EXPECT_EQ(desEcbPkcs7Decrypt(key, cipher), fromHex(c.plain));
    }
    const DesKey key = keyFromHex("133457799BBCDFF1");
    for (std::string plain : { std::string(), std::string("a"), std::string("seven77"), std::string(29, 'x') }) {
        const std::string cipher = desEcbPkcs7Encrypt(key, plain);
        EXPECT_EQ(cipher.size(), (plain.size() / 8 + 1) * 8);
        EXPECT_EQ(desEcbPkcs7Decrypt(key, cipher), plain);
    }
}

TEST(Des, RefusesCipherTextsThatAreNotWholePaddedBlocks)
{
    const DesKey key = keyFromHex("133457799BBCDFF1");
    const DesKey other = keyFromHex("0E329232EA6D0D73");
    const std::string cipher = desEcbPkcs7Encrypt(key, "channel_type=977");
    EXPECT_EQ(desEcbPkcs7Decrypt(key, ""), std::nullopt);
    EXPECT_EQ(desEcbPkcs7Decrypt(key, cipher.substr(0, 12)), std::nullopt);
    // A block of plain zeros enciphered without padding decrypts to a zero pad byte.
    const std::string zeros = desEcbPkcs7Encrypt(key, std::string(8, '\0')).substr(0, 8);
    EXPECT_EQ(desEcbPkcs7Decrypt(key, zeros), std::nullopt);
    // A block whose last byte claims 2 but whose byte before is not 2.
    const std::string unevenPad = desEcbPkcs7Encrypt(key, std::string("abcdef\x01\x02", 8)).substr(0, 8);
    EXPECT_EQ(desEcbPkcs7Decrypt(key, unevenPad), std::nullopt);
    // The wrong key gives noise whose padding does not check out (for this text).
    EXPECT_EQ(desEcbPkcs7Decrypt(other, cipher), std::nullopt);
}

} // namespace
} // namespace vorel::test
