// Message digests: SHA-256, its keyed form (HMAC) and the password stretching built on it
// (PBKDF2), for anything that must keep a secret only as a salted hash.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int DIGsha256Bytes = 32;

// A running SHA-256: add bytes in any pieces, then finish once.
class digestSha256 {
public:
    void add(const unsigned char* data, size_t length);
    void finish(unsigned char out[DIGsha256Bytes]);

private:
    void compress();
    uint32_t h[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    unsigned char block[64] = {};
    size_t used = 0;
    uint64_t total = 0;
};

void DIGsha256(const unsigned char* data, size_t length, unsigned char out[DIGsha256Bytes]);
void DIGhmacSha256(const unsigned char* key, size_t keyLength, const unsigned char* data, size_t length,
                   unsigned char out[DIGsha256Bytes]);
// PBKDF2 with HMAC-SHA-256: outLength bytes derived from the password and salt.
void DIGpbkdf2Sha256(const unsigned char* password, size_t passwordLength, const unsigned char* salt, size_t saltLength,
                     int iterations, unsigned char* out, size_t outLength);
