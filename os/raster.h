// os/raster: the raster operation codes and how they combine pixels.
// Binary modes (pen or brush P with destination D) are numbered 1 to 16;
// ternary operations (pattern P, source S, destination D) carry their truth
// table in bits 16 to 23 of the code, the low word being ignored. Both work
// bit by bit on the 24 colour bits; the alpha byte of the result is opaque.
#pragma once
#include <cstdint>

#include "os/color.h"

namespace os {

enum Rop2 : int {
    R2Black = 1,
    R2NotMergePen = 2,
    R2MaskNotPen = 3,
    R2NotCopyPen = 4,
    R2MaskPenNot = 5,
    R2Not = 6,
    R2XorPen = 7,
    R2NotMaskPen = 8,
    R2MaskPen = 9,
    R2NotXorPen = 10,
    R2Nop = 11,
    R2MergeNotPen = 12,
    R2CopyPen = 13,
    R2MergePenNot = 14,
    R2MergePen = 15,
    R2White = 16,
};

using Rop3 = uint32_t;
constexpr Rop3 kSrcCopy = 0x00CC0020;
constexpr Rop3 kSrcPaint = 0x00EE0086;
constexpr Rop3 kSrcAnd = 0x008800C6;
constexpr Rop3 kSrcInvert = 0x00660046;
constexpr Rop3 kSrcErase = 0x00440328;
constexpr Rop3 kNotSrcCopy = 0x00330008;
constexpr Rop3 kNotSrcErase = 0x001100A6;
constexpr Rop3 kMergeCopy = 0x00C000CA;
constexpr Rop3 kMergePaint = 0x00BB0226;
constexpr Rop3 kPatCopy = 0x00F00021;
constexpr Rop3 kPatPaint = 0x00FB0A09;
constexpr Rop3 kPatInvert = 0x005A0049;
constexpr Rop3 kDstInvert = 0x00550009;
constexpr Rop3 kBlackness = 0x00000042;
constexpr Rop3 kWhiteness = 0x00FF0062;
// Paint the pattern where the source is 0, keep the destination where it is 1.
constexpr Rop3 kPatWhereSrcZero = 0x00B8074A;
// Not (pattern and destination).
constexpr Rop3 kNotPatAndDst = 0x005F00E9;

inline uint8_t rop3Index(Rop3 rop) { return uint8_t(rop >> 16); }
// Whether the operation reads the source, the pattern, the destination.
inline bool rop3UsesSrc(Rop3 rop)
{
    uint8_t i = rop3Index(rop);
    return ((i >> 2) & 0x33) != (i & 0x33);
}
inline bool rop3UsesPat(Rop3 rop)
{
    uint8_t i = rop3Index(rop);
    return (i >> 4) != (i & 0x0F);
}
inline bool rop3UsesDst(Rop3 rop)
{
    uint8_t i = rop3Index(rop);
    return ((i >> 1) & 0x55) != (i & 0x55);
}

// Combine by a 4-bit table (bit (p << 1 | d)).
inline Pixel applyRop2(int rop2, Pixel p, Pixel d)
{
    switch (rop2) {
    case R2CopyPen: return p | kOpaque;
    case R2XorPen: return (p ^ d) | kOpaque;
    case R2Not: return ~d | kOpaque;
    case R2NotXorPen: return ~(p ^ d) | kOpaque;
    case R2Nop: return d;
    default: break;
    }
    unsigned t = unsigned(rop2 - 1) & 15;
    Pixel r = 0;
    if (t & 1)
        r |= ~p & ~d;
    if (t & 2)
        r |= ~p & d;
    if (t & 4)
        r |= p & ~d;
    if (t & 8)
        r |= p & d;
    return r | kOpaque;
}

// Combine by an 8-bit table (bit (p << 2 | s << 1 | d)).
inline Pixel applyRop3(uint8_t idx, Pixel p, Pixel s, Pixel d)
{
    Pixel r = 0;
    for (int i = 0; i < 8; i++) {
        if (!((idx >> i) & 1))
            continue;
        r |= (i & 4 ? p : ~p) & (i & 2 ? s : ~s) & (i & 1 ? d : ~d);
    }
    return r | kOpaque;
}

}  // namespace os
