// os/window: windows and window classes.
// A window has a class (procedure, class style, extra bytes), a parent (none
// for a top-level window, whose rectangle is in screen coordinates; else the
// parent's client coordinates), an owner (top-level windows only), a place in
// its parent's z-order (front first), a style and extended style, a text, an
// id, extra bytes and a client area that the window's non-client size message
// carves out of its window rectangle. Rectangles are half-open (right and
// bottom one past the last pixel). A window belongs to the thread that made
// it; its procedure runs on that thread only.
// Handles are 32-bit: a slot number in the low 16 bits and a reuse count
// above, so a stale handle never names a later window; no handle is 0 or 1.
#pragma once
#include "os/message.h"
#include "os/region.h"
#include <cstdint>
#include <functional>
#include <string>

namespace os {

using WinProc = intptr_t (*)(Win win, uint32_t id, uintptr_t wp, intptr_t lp);

// Window styles.
namespace ws {
inline constexpr uint32_t overlapped = 0, popup = 0x80000000, child = 0x40000000, minimize = 0x20000000,
                          visible = 0x10000000, disabled = 0x08000000, clipSiblings = 0x04000000,
                          clipChildren = 0x02000000, maximize = 0x01000000, caption = 0x00C00000, border = 0x00800000,
                          dlgFrame = 0x00400000, vScroll = 0x00200000, hScroll = 0x00100000, sysMenu = 0x00080000,
                          thickFrame = 0x00040000, minimizeBox = 0x00020000, maximizeBox = 0x00010000,
                          overlappedWindow = 0x00CF0000;
}
// Extended styles.
namespace wsx {
inline constexpr uint32_t dlgModalFrame = 0x1, noParentNotify = 0x4, topmost = 0x8, acceptFiles = 0x10,
                          transparent = 0x20, toolWindow = 0x80, windowEdge = 0x100, clientEdge = 0x200,
                          contextHelp = 0x400, leftScrollBar = 0x4000, staticEdge = 0x20000;
}
// Class styles.
namespace cs {
inline constexpr uint32_t vRedraw = 0x1, hRedraw = 0x2, dblClks = 0x8, saveBits = 0x800;
}
// Indexes of winGetLong / winSetLong (non-negative indexes address the extra bytes).
namespace wl {
inline constexpr int proc = -4, instance = -6, parent = -8, id = -12, style = -16, exStyle = -20, userData = -21;
}
// Indexes of classGetLong.
namespace cl {
inline constexpr int background = -10, cursor = -12, icon = -14, windowExtra = -18, classExtra = -20, proc = -24,
                     style = -26;
}
// Show commands.
namespace show {
inline constexpr int hide = 0, normal = 1, showMinimized = 2, maximize = 3, noActivate = 4, show = 5, minimize = 6,
                     minNoActive = 7, showNA = 8, restore = 9, showDefault = 10;
}
// Position flags of winSetPos.
namespace swp {
inline constexpr uint32_t noSize = 0x1, noMove = 0x2, noZOrder = 0x4, noRedraw = 0x8, noActivate = 0x10,
                          frameChanged = 0x20, showWindow = 0x40, hideWindow = 0x80, noCopyBits = 0x100,
                          noOwnerZOrder = 0x200, noSendChanging = 0x400, deferErase = 0x2000, asyncWindowPos = 0x4000;
// Special insert-after values.
inline constexpr Win top = 0, bottom = 1, topmost = 0xFFFFFFFF, notTopmost = 0xFFFFFFFE;
}  // namespace swp
// Non-client hit codes (answers of the hit-test message).
namespace hit {
inline constexpr int error = -2, transparent = -1, nowhere = 0, client = 1, caption = 2, sysMenu = 3, growBox = 4,
                     menu = 5, hScroll = 6, vScroll = 7, minButton = 8, maxButton = 9, left = 10, right = 11, top = 12,
                     topLeft = 13, topRight = 14, bottom = 15, bottomLeft = 16, bottomRight = 17, border = 18,
                     close = 20, help = 21;
}
// Relations of winRelated.
namespace rel {
inline constexpr int first = 0, last = 1, next = 2, prev = 3, owner = 4, child = 5;
}
// System commands (word parameter of the system command message; low 4 bits are free).
namespace sc {
inline constexpr uint32_t size = 0xF000, move = 0xF010, minimize = 0xF020, maximize = 0xF030, nextWindow = 0xF040,
                          prevWindow = 0xF050, close = 0xF060, keyMenu = 0xF100, restore = 0xF120, contextHelp = 0xF180;
}
// Answers of the mouse-activate message; states of the activate message.
namespace ma {
inline constexpr intptr_t activate = 1, activateAndEat = 2, noActivate = 3, noActivateAndEat = 4;
}
namespace wa {
inline constexpr uint32_t inactive = 0, active = 1, clickActive = 2;
}

struct ClassInfo {
    std::string name;    // matched without regard to case
    uint32_t style = 0;  // cs::
    WinProc proc = nullptr;
    int classExtra = 0;       // bytes
    int windowExtra = 0;      // bytes, zero at creation
    intptr_t cursor = 0;      // cursor type kept for the set-cursor default (display.h)
    intptr_t background = 0;  // 0 none; 1..31 a system colour index + 1; else 0x1000000 | RGB colour
    intptr_t icon = 0;
};

struct CreateInfo {
    uint32_t exStyle = 0;
    std::string className;
    std::string text;
    uint32_t style = 0;
    int32_t x = 0, y = 0, width = 0, height = 0;
    Win parent = 0;         // parent for ws::child, else owner
    intptr_t id = 0;        // control id of a child
    void* param = nullptr;  // handed to the creation messages
};

// The record the creation messages carry (long parameter points to it).
struct CreateRecord {
    void* param;
    Win parent;
    intptr_t id;
    int32_t x, y, width, height;
    uint32_t style, exStyle;
    const char* text;
    const char* className;
};

// The record of the position messages (long parameter points to it); the
// changing message may alter it.
struct WinPos {
    Win win = 0;
    Win after = 0;
    int32_t x = 0, y = 0, width = 0, height = 0;
    uint32_t flags = 0;
};

// The record of the non-client size message when its word parameter is 1:
// rect[0] holds the new window rectangle and is to become the client rectangle
// (parent coordinates); rect[1] and rect[2] hold the old window and client rectangles.
struct NcCalc {
    Rect rect[3];
    WinPos* pos = nullptr;
};

// The record of the size limits message: maximised size and place, minimum and
// maximum tracking size.
struct MinMax {
    Point reserved, maxSize, maxPosition, minTrack, maxTrack;
};

struct Placement {
    int showCmd = show::normal;  // normal, showMinimized or maximize
    Point minPosition{-1, -1};
    Point maxPosition{-1, -1};
    Rect normal;  // the restored rectangle (parent coordinates)
};

// Classes. classRegister answers a non-zero class number, 0 when the name is taken or empty.
uint16_t classRegister(const ClassInfo& info);
bool classUnregister(const std::string& name);
bool classFind(const std::string& name, ClassInfo& out);
intptr_t classGetLong(Win win, int index);
intptr_t classSetLong(Win win, int index, intptr_t value);
std::string className(Win win);

// Creation and destruction.
Win winCreate(const CreateInfo& info);
bool winDestroy(Win win);
bool winIsWindow(Win win);
// The system's default handling of a message.
intptr_t winDefProc(Win win, uint32_t id, uintptr_t wp, intptr_t lp);
// Calls a procedure as a message would (used by windows that replace their procedure).
intptr_t winCallProc(WinProc proc, Win win, uint32_t id, uintptr_t wp, intptr_t lp);
uint32_t winThreadId(Win win);

// Values. Negative indexes per wl::, others read pointer-wide extra bytes
// (winGetLong32 reads 4 bytes). A bad index answers 0 and changes nothing.
intptr_t winGetLong(Win win, int index);
intptr_t winSetLong(Win win, int index, intptr_t value);
uint32_t winGetLong32(Win win, int index);
uint32_t winSetLong32(Win win, int index, uint32_t value);
uint32_t winStyle(Win win);
uint32_t winExStyle(Win win);

// Draws the caption the other way (invert) or back as it should be; answers
// whether it was drawn active before.
bool winFlash(Win win, bool invert);

// Text (bytes in the OS character set).
bool winSetText(Win win, const std::string& text);
std::string winText(Win win);

// Family.
Win winParent(Win win);                 // 0 for a top-level window
Win winOwner(Win win);                  // 0 when none
Win winSetParent(Win win, Win parent);  // previous parent; 0 on failure
Win winRelated(Win win, int relation);
Win winRoot(Win win);                  // top-level ancestor
bool winIsChild(Win parent, Win win);  // any descendant
// Children in z-order (front first) or, with deep, every descendant pre-order;
// the callback answers false to stop. Answers false when stopped.
bool winEnumChildren(Win parent, const std::function<bool(Win)>& fn, bool deep = false);
// Top-level windows, front first.
bool winEnumTop(const std::function<bool(Win)>& fn);

// Geometry.
bool winRect(Win win, Rect& out);        // screen coordinates; win 0: the screen
bool winClientRect(Win win, Rect& out);  // (0, 0, width, height); win 0: the screen
bool winRectInParent(Win win, Rect& out);
// Converts points from one window's client coordinates to another's (0: screen).
bool winMapPoints(Win from, Win to, Point* pts, int n);
Point winClientToScreen(Win win, Point p);
Point winScreenToClient(Win win, Point p);
bool winSetPos(Win win, Win after, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flags);
bool winMove(Win win, int32_t x, int32_t y, int32_t width, int32_t height, bool repaint);
bool winBringToTop(Win win);
// Answers whether the window was visible before.
bool winShow(Win win, int cmd);
bool winIsVisible(Win win);  // the window and all its ancestors carry the visible style
bool winIsIconic(Win win);
bool winIsZoomed(Win win);
bool winGetPlacement(Win win, Placement& out);
bool winSetPlacement(Win win, const Placement& p);
// Answers whether the window was disabled before.
bool winEnable(Win win, bool on);
bool winIsEnabled(Win win);

// The window rectangle that gives a window of this style the client rectangle
// (both in the same coordinates), with room for a menu bar of menuHeight.
Rect winRectForClient(const Rect& client, uint32_t style, uint32_t exStyle, int32_t menuHeight = 0);

// Hit testing. winFromPoint: the deepest visible, enabled window under a screen
// point, asking windows with the hit-test message and passing over those that
// answer hit::transparent. winChildFromPoint: the child of parent (or parent
// itself) under a point in parent's client coordinates, by rectangle only;
// 0 when the point is outside parent.
namespace cwp {
inline constexpr uint32_t all = 0, skipInvisible = 1, skipDisabled = 2, skipTransparent = 4;
}
Win winFromPoint(Point screen);
Win winChildFromPoint(Win parent, Point client, uint32_t flags = cwp::all);

}  // namespace os
