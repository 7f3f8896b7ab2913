// guilib/wndproc: the window procedure of the library's windows and its routing, the window
// record, window longs, the mouse and keyboard capture, the caret and the cursors.
//
// Every window of the class "ZARVO_CHILD" holds the address of its window record in its extra
// bytes (window long 0). The record names the window's procedure object, which the code that
// made the window supplies and the layer never deletes; the record itself is the window's and is
// freed when the window is destroyed. A message reaches the object only while the record's flag
// "receives messages" is set, and the many messages the layer does not name only with "receives
// all messages" too; messages from 1025 up always reach it.
#pragma once

#include <cstdint>

#include "guilib/borders.h"
#include "guilib/library.h"
#include "guilib/regions.h"
#include "os/objects.h"

namespace klpw {

class WNDprocClass {
public:
    virtual std::int32_t proc(GUIwindow win, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam,
                              int reserved) = 0;

protected:
    ~WNDprocClass() = default;
};

// Layer flags of a window record.
enum eWNDflags : std::uint32_t {
    eWNDfloatEdges = 0xF,
    eWNDgrowBoxToComponents = 0x10000,
    eWNDtransparent = 0x20000,
    eWNDrepaintOnSize = 0x40000,
    eWNDsizingBorder = 0x80000,
    eWNDdescendantKeys = 0x100000,
    eWNDneverFloats = 0x200000,
    eWNDlayoutHeld = 0x400000,
    eWNDwantsGrowBox = 0x800000,
    eWNDreceivesAll = 0x1000000,
    eWNDreceives = 0x2000000,
    eWNDchildrenNotFloated = 0x4000000,
    eWNDleftScrollBar = 0x20000000,
};
inline constexpr std::uint32_t WNDsettableFlags = 0x25FF0000;
inline constexpr std::uint32_t WNDordinaryChild = 16;

struct WNDwindowRecord {
    WNDprocClass* procClass = nullptr;
    std::uint32_t flags = 0;
    std::uint32_t componentId = WNDordinaryChild;
    std::uint32_t backgroundKind = 0;
    std::uintptr_t windowCursor = 0;
    std::uint32_t backgroundColour = 0;
    std::uint8_t skinAlignment = 0;
    // The skin shown (guilib/themes): the listed bitmap, its mask and the id it is listed under.
    os::Handle skinBitmap = 0, skinMask = 0;
    std::uint32_t skinId = 0;
    std::int16_t transparentChildren = 0;
    bool noNonClientBorder = false;
    bool nonClientHeld = false;  // while a border changes without repainting
    bool scrollBarsChanging = false;  // while the layer hides a scroll bar the system showed
    WNDborderStruct border;
    // Layout work left for the position-changed message.
    bool layoutPending = false, floatPending = false;
    std::int32_t floatDx = 0;
    std::int16_t floatDy = 0;
    GUIwindow layoutParent = 0;
    struct WNDchildPaintRecord* childPaint = nullptr;  // while painted into its parent's context
};

// Private messages the layer sends to procedure objects.
enum eWNDmessage : std::uint32_t {
    eWNDmsgKeyDown = 28675,
    eWNDmsgKeyUp = 28676,
    eWNDmsgGrowBox = 28679,
};

std::intptr_t WNDgenericProc(GUIwindow win, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);
// Files dropped on the window: the record of them to its object, asked (phase 1) then given
// (phase 2); the drop is finished either way.
std::intptr_t WNDdispatchDropFiles(GUIwindow win, std::uintptr_t drop);
// Redraws the window and all its children now, the window's object asked (message 28674: wParam
// the paint message's, lParam 3 for the client, 1 for the frame) whether each may paint and
// painting them (with the painting window as its window argument).
void WNDredrawChildren(GUIwindow win, const qrgn* rgn);
GUIwindow WND_redrawRoot();

// The window's record; null for a window that is not one of the layer's. During a creation the
// record about to be attached stands for the window until it is.
WNDwindowRecord* WND_recordOf(GUIwindow win);
void WND_attachRecord(GUIwindow win, WNDwindowRecord* record);
void WND_setCreatingRecord(WNDwindowRecord* record);

WNDprocClass* WNDgetProcInst(GUIwindow win);
void WNDsetProcInst(GUIwindow win, WNDprocClass* proc);
std::intptr_t WNDsendMessage(GUIwindow win, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);

// Capture kinds: 1 the mouse (with a 1 ms tracking timer, id 1), 2 the keyboard.
inline constexpr int WNDcaptureMouse = 1, WNDcaptureKeys = 2;
inline constexpr std::uintptr_t WNDcaptureTimer = 1;
void WNDsetCapture(GUIwindow win, int kinds);
GUIwindow WNDgetCapture(int kinds);
void WNDreleaseCapture(int kinds);
bool WNDhasCapture(GUIwindow win, int kinds);
bool WNDmouseLeftButtonDown();
bool WNDmouseRightButtonDown();
bool WNDmouseTrackLeftButton();

void WNDcreateCaret(GUIwindow win, std::int32_t width, std::int32_t height);
void WNDdestroyCaret(GUIwindow win);
void WNDdestroyCaret();
void WNDshowCaret();
void WNDhideCaret();
void WNDgetCaretPos(qpoint* p);
void WNDsetCaretPos(const qpoint* p);

// Cursor types 0 to 27 (26 changes nothing); a value above 27 is a cursor handle.
inline constexpr std::uintptr_t WNDcursorLastType = 27, WNDcursorNoChange = 26, WNDcursorGrowBox = 8;
std::uintptr_t WNDsetCursor(std::uintptr_t type);
std::uintptr_t WNDgetCursor();
// The cursor for a hit code: the client area takes the window's cursor or its nearest ancestor's.
void WNDcheckCursor(GUIwindow win, int hit);
std::uintptr_t WNDgetWindowCursor(GUIwindow win);
void WNDsetWindowCursor(GUIwindow win, std::uintptr_t value);
// While locked (a sizing drag) the cursor does not change.
void WND_setCursorLock(bool on);
// The shape the display is given for a cursor type (resource cursors as their group number above
// 0x20000, which the display shows as the arrow until it has their pictures).
std::intptr_t WNDcursorShapeOfType(std::uintptr_t type);

// Window longs -36, -28, -27, -26, -25, -22, -21, -20 and -16; others read 0 and set nothing.
enum eWNDlong : int {
    eWNDlongNoBorder = -36,
    eWNDlongBackColour = -28,
    eWNDlongSkinAlign = -27,
    eWNDlongSkinId = -26,
    eWNDlongBackKindQuiet = -25,
    eWNDlongBackKind = -22,
    eWNDlongComponent = -21,
    eWNDlongFlags = -20,
    eWNDlongStyle = -16,
};
std::int32_t WNDgetWindowLong(GUIwindow win, int index);
std::int32_t WNDsetWindowLong(GUIwindow win, int index, std::int32_t value);

// What a window's object gets with message 563 (files dropped), phase 1 then, when it answered
// true, phase 2: the drop point in client coordinates, the number of files, their full names in a
// block of 256 UTF-16 units per file, one after another, each ended by a zero unit, and their
// extensions (after the last "." of the file's own name) in a block of 10 bytes per file, one
// after another, each ended by a zero unit (an extension is cut to 4 units to fit).
struct WNDdropFilesRecord {
    qpoint point;
    std::int32_t count = 0;
    std::uint16_t* names = nullptr;
    std::uint16_t* extensions = nullptr;
};
inline constexpr std::int32_t WNDdropNameUnits = 256, WNDdropExtensionBytes = 10;
void WNDdragAcceptFiles(GUIwindow win, bool on);

// The layer window under a screen point (or its nearest layer ancestor) and the hit code there.
bool WNDgetWindowFromPt(GUIwindow& win, std::int16_t& hit, const qpoint* screen);

}  // namespace klpw
