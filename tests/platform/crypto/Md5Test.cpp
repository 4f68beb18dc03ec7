#include "platform/crypto/Md5.h"

#include <gtest/gtest.h>
#include <string>

namespace vorel::test {
namespace {

TEST(Md5, MatchesTheReferenceSuite)
{
    // The test suite of RFC 1321, appendix A.5.
    struct {
        const char* input;
        const char* hex;
    } cases[] = {
        { "", "d41d8cd98f00b204e9800998ecf8427e" },
        { "a", "0cc175b9c0f1b6a831c399e269772661" },
        { "abc", "900150983cd24fb0d6963f7d28e17f72" },
        { "message digest", "f96b697d7cb7938d525a2f31aaf161d0" },
        { "abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b" },
        { "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f" },
        { "12345678901234567890123456789012345678901234567890123456789012345678901234567890",
            "57edf4a22be3c955ac49da2e2107b67a" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(md5Hex(c.input), c.hex);
    }
}

TEST(Md5, DigestBytesAndEmbeddedNul)
{
    const Md5Digest digest = md5("abc", 3);
    EXPECT_EQ(digest[0], 0x90);
    EXPECT_EQ(digest[15], 0x72);
    EXPECT_EQ(md5(nullptr, 0), md5("", 0));
    // Bytes after a NUL count: the digest is of the bytes, not of a C string.
    EXPECT_NE(md5Hex(std::string("a\0b", 3)), md5Hex("a"));
}

} // namespace
} // namespace vorel::test
