// Fixture pictures for the metafile players: one small picture in each
// format, written record by record, 40 x 40 units: a red square with a
// black outline at (0, 0, 10, 10), a blue part of the circle in (20, 0, 40,
// 20) (the upper right quarter as a pie in the older format, the upper half
// as a chord in the enhanced one) and a black line from (1, 35) to (39, 35).
#pragma once
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace mftest {

struct Bytes {
    std::vector<uint8_t> b;
    void u16(uint32_t v)
    {
        b.push_back(uint8_t(v));
        b.push_back(uint8_t(v >> 8));
    }
    void u32(uint32_t v)
    {
        u16(v & 0xFFFF);
        u16(v >> 16);
    }
    void set32(size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; i++)
            b[at + size_t(i)] = uint8_t(v >> (8 * i));
    }
};

// A record of the older format: size in words, function, 16-bit parameters.
inline void wmfRecord(Bytes& o, uint16_t fn, std::initializer_list<int> params)
{
    o.u32(uint32_t(3 + params.size()));
    o.u16(fn);
    for (int p : params)
        o.u16(uint32_t(p));
}

inline std::vector<uint8_t> sampleMetafile()
{
    Bytes o;
    // Header: memory kind, 9 words, version 3, size (set below), 3 objects,
    // largest record, no parameters.
    o.u16(1), o.u16(9), o.u16(0x300), o.u32(0), o.u16(3), o.u32(0), o.u16(0);
    wmfRecord(o, 0x020B, {0, 0});                 // window origin
    wmfRecord(o, 0x020C, {40, 40});               // window extent (y, x)
    wmfRecord(o, 0x02FA, {0, 1, 0, 0, 0});        // solid pen, width 1, black -> 0
    wmfRecord(o, 0x02FC, {0, 0x00FF, 0x0000, 0}); // solid red brush -> 1
    wmfRecord(o, 0x012D, {0});
    wmfRecord(o, 0x012D, {1});
    wmfRecord(o, 0x041B, {10, 10, 0, 0});         // rectangle: bottom, right, top, left
    wmfRecord(o, 0x02FC, {0, 0x0000, 0x00FF, 0}); // solid blue brush -> 2
    wmfRecord(o, 0x012D, {2});
    // Pie: end (30, -10) north, start (45, 10) east, box bottom, right, top, left.
    wmfRecord(o, 0x081A, {-10, 30, 10, 45, 20, 40, 0, 20});
    wmfRecord(o, 0x01F0, {1});                    // the red brush, no longer selected
    wmfRecord(o, 0x0214, {35, 1});                // move to (y, x)
    wmfRecord(o, 0x0213, {35, 39});               // line to
    wmfRecord(o, 0x0000, {});
    o.set32(6, uint32_t(o.b.size() / 2));
    return o.b;
}

// An enhanced-format record: type, size in bytes, 32-bit parameters.
inline void emfRecord(Bytes& o, uint32_t type, std::initializer_list<int32_t> params)
{
    o.u32(type);
    o.u32(uint32_t(8 + 4 * params.size()));
    for (int32_t p : params)
        o.u32(uint32_t(p));
}

inline std::vector<uint8_t> sampleEnhMetafile()
{
    Bytes o;
    // Header: bounds 0..39, frame 0..999 hundredths of a millimetre (40
    // pixels of a reference device of 1000 x 1000 pixels on 250 x 250 mm).
    o.u32(1), o.u32(88);
    for (int32_t v : {0, 0, 39, 39, 0, 0, 999, 999})
        o.u32(uint32_t(v));
    o.u32(0x464D4520), o.u32(0x10000), o.u32(0), o.u32(0);  // signature, version, bytes, records
    o.u16(4), o.u16(0);                                     // handles, reserved
    o.u32(0), o.u32(0), o.u32(0);                           // description, palette entries
    o.u32(1000), o.u32(1000), o.u32(250), o.u32(250);       // device pixels, millimetres
    emfRecord(o, 38, {1, 0, 1, 0, 0x000000});          // pen 1: solid, width 1, black
    emfRecord(o, 39, {2, 0, 0x0000FF, 0});             // brush 2: solid red
    emfRecord(o, 37, {1});
    emfRecord(o, 37, {2});
    emfRecord(o, 43, {0, 0, 10, 10});                  // rectangle
    emfRecord(o, 39, {3, 0, 0xFF0000, 0});             // brush 3: solid blue
    emfRecord(o, 37, {3});
    emfRecord(o, 46, {20, 0, 40, 20, 45, 10, 15, 10}); // chord from east to west: the upper half
    emfRecord(o, 37, {int32_t(0x80000007)});           // the stock black pen
    emfRecord(o, 40, {2});
    emfRecord(o, 27, {1, 35});                         // move to
    emfRecord(o, 54, {39, 35});                        // line to
    emfRecord(o, 14, {0, 16, 20});                     // end
    o.set32(48, uint32_t(o.b.size()));
    return o.b;
}

}  // namespace mftest
