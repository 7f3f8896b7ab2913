/*
 * Checks SHA-256, HMAC and PBKDF2 against fixed hexadecimal answers. The inputs cross the edges of
 * the 64-byte block and the 32-byte digest: data fed in pieces, a key and a salt longer than a
 * block, and output longer or shorter than one digest. Two small helpers convert between strings
 * and raw bytes.
 */
#include "core/digest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string hex(const unsigned char* p, size_t n)
{
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i)
        s += digits[p[i] >> 4], s += digits[p[i] & 15];
    return s;
}

const unsigned char* bytes(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }

}  // namespace

TEST(Digest, Sha256KnownAnswersAcrossBlockEdges)
{
    unsigned char out[DIGsha256Bytes];
    DIGsha256(bytes("abc"), 3, out);
    EXPECT_EQ(hex(out, 32), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");

    // A million bytes fed in uneven pieces: padding and the length across many blocks.
    digestSha256 s;
    // 997 shares no factor with 64, so the pieces end at changing places within a block; 1003 full
    // pieces make 999,991 bytes and the last one has 9.
    std::string chunk(997, 'a');
    size_t left = 1000000;
    while (left) {
        size_t n = std::min(left, chunk.size());
        s.add(bytes(chunk), n);
        left -= n;
    }
    s.finish(out);
    EXPECT_EQ(hex(out, 32), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

TEST(Digest, HmacShortAndLongKeys)
{
    unsigned char out[DIGsha256Bytes];
    std::string text = "The quick brown fox jumps over the lazy dog";
    DIGhmacSha256(bytes("key"), 3, bytes(text), text.size(), out);
    EXPECT_EQ(hex(out, 32), "f7bc83f430538424b13298e6aa6fb143ef4d59a14946175997479dbc2d1a3cd8");
    // A key longer than a block is hashed first.
    std::string key(100, 'k');
    DIGhmacSha256(bytes(key), key.size(), bytes("data"), 4, out);
    EXPECT_EQ(hex(out, 32), "09380ee4b802da2363bc96e8e0d133ba275458ea8ddbc564f986fc12b31f8cb1");
}

TEST(Digest, Pbkdf2SeveralBlocksLongSaltsAndCutOutput)
{
    std::vector<unsigned char> out(64);
    // One iteration; 64 bytes of output take two 32-byte blocks.
    DIGpbkdf2Sha256(bytes("passwd"), 6, bytes("salt"), 4, 1, out.data(), out.size());
    EXPECT_EQ(hex(out.data(), 64), "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
                                   "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783");
    std::string salt(200, 's');
    // 15 bytes are less than one block, so the rest of it is dropped.
    DIGpbkdf2Sha256(bytes("pw"), 2, bytes(salt), salt.size(), 4000, out.data(), 15);
    EXPECT_EQ(hex(out.data(), 15), "163f8f0b019a60d15e035ca75c556f");
}
