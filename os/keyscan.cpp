// os/keyscan: where each key sits on a plain US keyboard, as scan codes
// (set 1; 0x100 marks the keys that send an 0xE0 prefix). Injected keys take
// their scan code from here, and a display driver that knows only a key's
// position finds its key here.
#include <cstdint>

#include "os/input.h"

namespace os {

namespace {

using namespace vk;

// The key at each scan code of the main block (0x00 to 0x58; 0: none). Shift,
// Ctrl and Alt appear as the plain keys that key messages carry.
// One row per 16 scan codes.
// clang-format off
constexpr uint8_t kMain[0x59] = {
    /* 0x00 */ 0, escape, '1', '2', '3', '4', '5', '6', '7', '8', '9', '0', oemMinus, oemPlus, back, tab,
    /* 0x10 */ 'Q', 'W', 'E', 'R', 'T', 'Y', 'U', 'I', 'O', 'P', oem4, oem6, enter, control, 'A', 'S',
    /* 0x20 */ 'D', 'F', 'G', 'H', 'J', 'K', 'L', oem1, oem7, oem3, shift, oem5, 'Z', 'X', 'C', 'V',
    /* 0x30 */ 'B', 'N', 'M', oemComma, oemPeriod, oem2, shift, multiply, alt, space, capital, f1, f2, f3, f4, f5,
    /* 0x40 */ f6, f7, f8, f9, f10, numLock, scroll, numpad0 + 7, numpad0 + 8, numpad0 + 9, subtract,
               numpad0 + 4, numpad0 + 5, numpad0 + 6, add, numpad0 + 1,
    /* 0x50 */ numpad0 + 2, numpad0 + 3, numpad0, decimal, 0, 0, 0xE2, f11, f12,
};
// clang-format on

struct KeyPos {
    uint8_t vk;
    uint16_t scan;
};

// The keys that send an 0xE0 prefix, and the sided Shift, Ctrl and Alt.
constexpr KeyPos kOthers[] = {
    {enter, 0x11C}, {control, 0x11D}, {divide, 0x135},  {snapshot, 0x137}, {alt, 0x138},  {home, 0x147},
    {up, 0x148},    {prior, 0x149},   {left, 0x14B},    {right, 0x14D},    {end, 0x14F},  {down, 0x150},
    {next, 0x151},  {insert, 0x152},  {del, 0x153},     {lWin, 0x15B},     {rWin, 0x15C}, {apps, 0x15D},
    {lShift, 0x2A}, {rShift, 0x36},   {lControl, 0x1D}, {rControl, 0x11D}, {lAlt, 0x38},  {rAlt, 0x138},
};

}  // namespace

uint32_t keyScanCode(int virtualKey)
{
    if (virtualKey <= 0 || virtualKey > 255)
        return 0;
    for (uint32_t scan = 0; scan < sizeof kMain; scan++)
        if (kMain[scan] == virtualKey)
            return scan;
    for (const KeyPos& k : kOthers)
        if (k.vk == virtualKey)
            return k.scan;
    return 0;
}

int keyFromScanCode(uint32_t scan)
{
    if (scan < sizeof kMain)
        return kMain[scan];
    for (const KeyPos& k : kOthers)
        if (k.scan == scan)
            return k.vk;
    return 0;
}

}  // namespace os
