// platform/gdisys: the display's system colours and metrics as the drawing
// layer reads them. The headless display has a fixed colour scheme and fixed
// metrics; the numbers are those callers pass.
#include <cstddef>

#include "os/color.h"
#include "platform/gdistate.h"

namespace {

constexpr os::Color kScheme[] = {
    os::rgb(200, 200, 200),  //  0 scroll bar
    os::rgb(0, 128, 128),    //  1 desktop
    os::rgb(0, 0, 128),      //  2 active caption
    os::rgb(128, 128, 128),  //  3 inactive caption
    os::rgb(192, 192, 192),  //  4 menu
    os::rgb(255, 255, 255),  //  5 window
    os::rgb(0, 0, 0),        //  6 window frame
    os::rgb(0, 0, 0),        //  7 menu text
    os::rgb(0, 0, 0),        //  8 window text
    os::rgb(255, 255, 255),  //  9 caption text
    os::rgb(192, 192, 192),  // 10 active border
    os::rgb(192, 192, 192),  // 11 inactive border
    os::rgb(128, 128, 128),  // 12 application workspace
    os::rgb(0, 0, 128),      // 13 highlight
    os::rgb(255, 255, 255),  // 14 highlight text
    os::rgb(192, 192, 192),  // 15 button face
    os::rgb(128, 128, 128),  // 16 button shadow
    os::rgb(128, 128, 128),  // 17 grey text
    os::rgb(0, 0, 0),        // 18 button text
    os::rgb(192, 192, 192),  // 19 inactive caption text
    os::rgb(255, 255, 255),  // 20 button highlight
    os::rgb(0, 0, 0),        // 21 3-D dark shadow
    os::rgb(223, 223, 223),  // 22 3-D light
    os::rgb(0, 0, 0),        // 23 tooltip text
    os::rgb(255, 255, 225),  // 24 tooltip background
    os::rgb(0, 0, 0),        // 25 (none)
    os::rgb(0, 0, 255),      // 26 hot-tracked item
};

}  // namespace

os::Color GDI_sysColor(int index)
{
    if (index < 0 || size_t(index) >= sizeof kScheme / sizeof kScheme[0])
        return 0;
    return kScheme[index];
}

int32_t GDI_sysMetric(int index)
{
    switch (index) {
    case 2:  // vertical scroll bar width
    case 3:  // horizontal scroll bar height
        return 17;
    case 13:  // cursor width
    case 14:  // cursor height
        return 32;
    case 15:  // menu bar height
        return 19;
    default:
        return 0;
    }
}
