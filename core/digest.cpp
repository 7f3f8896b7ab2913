// Message digests: see digest.h.
#include "core/digest.h"

#include <algorithm>
#include <cstring>

#include "core/byteorder.h"

namespace {

// Computes SHA-256 over input that arrives in pieces and builds HMAC and PBKDF2 on top of it.
// Bytes go through add, which collects 64-byte blocks and runs compress on each full one; finish
// pads through that same add and writes the state big-endian. hmacStart leaves two digests that
// have each absorbed one key block. Digests are plain values, so PBKDF2 copies that pair for every
// HMAC it needs and hashes the password blocks only once.
constexpr uint32_t roundK[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

uint32_t rotr(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

// The two padded key blocks of HMAC, started: the inner and outer digests only need the data.
void hmacStart(const unsigned char* key, size_t keyLength, digestSha256& inner, digestSha256& outer)
{
    // The zero fill is the padding of a short key. A key of 64 bytes is used as it is; one of 65
    // is hashed, and its 32 bytes leave the second half zero.
    unsigned char k[64] = {};
    if (keyLength > 64)
        DIGsha256(key, keyLength, k);
    else if (keyLength)
        std::memcpy(k, key, keyLength);
    unsigned char pad[64];
    for (int i = 0; i < 64; ++i)
        pad[i] = k[i] ^ 0x36;
    inner.add(pad, 64);
    for (int i = 0; i < 64; ++i)
        pad[i] = k[i] ^ 0x5c;
    outer.add(pad, 64);
}

// Both digests come by value, so finishing changes only the copies; PBKDF2 passes the same outer
// digest again and again.
void hmacFinish(digestSha256 inner, digestSha256 outer, unsigned char out[DIGsha256Bytes])
{
    unsigned char innerHash[DIGsha256Bytes];
    inner.finish(innerHash);
    outer.add(innerHash, DIGsha256Bytes);
    outer.finish(out);
}

}  // namespace

void digestSha256::compress()
{
    uint32_t w[64];
    for (int i = 0; i < 16; ++i)
        w[i] = BYTEgetLongBE(block + 4 * i);
    for (int i = 16; i < 64; ++i) {
        uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
        uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    // The eighth working variable is named k because h is the member holding the state.
    uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], k = h[7];
    for (int i = 0; i < 64; ++i) {
        uint32_t t1 = k + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + roundK[i] + w[i];
        uint32_t t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
        k = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    h[0] += a, h[1] += b, h[2] += c, h[3] += d, h[4] += e, h[5] += f, h[6] += g, h[7] += k;
}

void digestSha256::add(const unsigned char* p, size_t n)
{
    total += n;
    // With 60 bytes waiting and 10 coming, the first pass takes 4 and compresses, the second
    // leaves 6 in the block. The block is therefore never full between calls, and finish relies on
    // a free byte for its 0x80.
    while (n) {
        size_t take = std::min(n, sizeof block - used);
        std::memcpy(block + used, p, take);
        used += take, p += take, n -= take;
        if (used == sizeof block) {
            compress();
            used = 0;
        }
    }
}

void digestSha256::finish(unsigned char out[DIGsha256Bytes])
{
    // Taken before padding, because add counts the padding bytes in total as well.
    uint64_t bits = total * 8;
    unsigned char pad = 0x80;
    add(&pad, 1);
    pad = 0;
    // Position 56 leaves exactly the 8 bytes of the length. After a 60-byte message the marker
    // makes 61, so 3 zeros complete that block and 56 more open the next.
    while (used != 56)
        add(&pad, 1);
    unsigned char length[8];
    for (int i = 0; i < 8; ++i)
        length[i] = static_cast<unsigned char>(bits >> (56 - 8 * i));
    add(length, 8);
    for (int i = 0; i < 8; ++i)
        BYTEputLongBE(h[i], out + 4 * i);
}

void DIGsha256(const unsigned char* data, size_t length, unsigned char out[DIGsha256Bytes])
{
    digestSha256 s;
    s.add(data, length);
    s.finish(out);
}

void DIGhmacSha256(const unsigned char* key, size_t keyLength, const unsigned char* data, size_t length,
                   unsigned char out[DIGsha256Bytes])
{
    digestSha256 inner, outer;
    hmacStart(key, keyLength, inner, outer);
    inner.add(data, length);
    hmacFinish(inner, outer, out);
}

void DIGpbkdf2Sha256(const unsigned char* password, size_t passwordLength, const unsigned char* salt, size_t saltLength,
                     int iterations, unsigned char* out, size_t outLength)
{
    digestSha256 inner, outer;
    hmacStart(password, passwordLength, inner, outer);
    // For 40 bytes of output, block 1 gives 32 and block 2 the first 8 of its own; an outLength of
    // 0 writes nothing.
    for (uint32_t blockNumber = 1; outLength; ++blockNumber) {
        unsigned char number[4];
        BYTEputLongBE(blockNumber, number);
        digestSha256 first = inner;
        first.add(salt, saltLength);
        first.add(number, 4);
        unsigned char u[DIGsha256Bytes], t[DIGsha256Bytes];
        hmacFinish(first, outer, u);
        std::memcpy(t, u, sizeof t);
        // The HMAC above was the first iteration, so counts of 1 or less all stop there.
        for (int i = 1; i < iterations; ++i) {
            digestSha256 next = inner;
            next.add(u, sizeof u);
            hmacFinish(next, outer, u);
            for (size_t j = 0; j < sizeof t; ++j)
                t[j] ^= u[j];
        }
        size_t take = std::min<size_t>(outLength, sizeof t);
        std::memcpy(out, t, take);
        out += take, outLength -= take;
    }
}
