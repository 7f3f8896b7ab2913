// What the platform layer (drawing and windows) asks of the layers above it: the list of installed
// screen fonts, which the font-list module keeps.
//
// The layers above fill one PLATservices at start-up (app/startup.cpp; tests register fakes) and
// register it with PLATsetServices. A member left empty means the layer is not there: no screen
// font is found, and a font keeps its default character set.
//
// Registration happens before other threads start; afterwards the table is only read.
//
// platform/ holds drawing (GDI*) and layer windows (WND*) over os/. Subject: header (files).
//   device contexts, modes, start-up:   gdi.h (gdi.cpp; clipping and regions, gdiclip.cpp)
//   colours, patterns, pens, shapes:    gdicolours.h
//   bitmaps, masks, icons, cursors:     gdibitmaps.h
//   fonts, measuring and drawing text:  gdifonts.h
//   layer windows and their records:    wnd.h (wnd.cpp; the window procedure, wndproc.cpp)
//   painting, redraw, capture, caret:   wndpaint.h
//   state shared inside the folder:     gdistate.h (system colours and metrics, gdisys.cpp),
//                                       wndstate.h
#pragma once

#include <cstdint>
#include <functional>

class strxxx;

// The list of installed screen fonts (gdifonts.h).
struct GDIfontServices {
    // Searched by face name without regard to case: true with the row's pitch and family, its
    // TrueType flag and its character set.
    std::function<bool(const strxxx& face, int32_t& pitchAndFamily, int32_t& trueType, int32_t& charset)> screenFont{};
};

struct PLATservices {
    GDIfontServices fonts;
};
void PLATsetServices(PLATservices s);
const PLATservices& PLATserviceTable();
