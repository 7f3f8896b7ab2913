// os/message: messages and the per-thread message queues of the window system.
// Every thread that owns windows (or calls these functions) has one queue.
// A message is (window, number, word parameter, long parameter); parameters
// are pointer-wide so that records can travel by address inside the process.
// Retrieval order of msgGet / msgPeek: messages sent from other threads (run
// in place), posted messages in order, the quit message once no posted
// message is left, input (mouse and keys, in the order injected), paint for a
// window with a non-empty update region, and last the timers that are due.
// msgSend to a window of the calling thread calls its procedure directly; to
// a window of another thread it waits for that thread to run it, and while it
// waits it runs the messages other threads send to it, so two threads that
// send to each other do not lock up.
#pragma once
#include "os/region.h"
#include <cstdint>

namespace os {

// Window handle: a small number; 0 stands for no window (or the desktop).
using Win = uint32_t;

struct Msg {
    Win win = 0;
    uint32_t id = 0;
    uintptr_t wp = 0;
    intptr_t lp = 0;
    uint32_t time = 0;  // tick count when queued
    Point pt;           // cursor position (screen) when queued
};

// Message numbers.
namespace msg {
inline constexpr uint32_t null = 0x0000, create = 0x0001, destroy = 0x0002, move = 0x0003, size = 0x0005,
                          activate = 0x0006, setFocus = 0x0007, killFocus = 0x0008, enable = 0x000A, setRedraw = 0x000B,
                          setText = 0x000C, getText = 0x000D, getTextLength = 0x000E, paint = 0x000F, close = 0x0010,
                          queryEndSession = 0x0011, quit = 0x0012, eraseBkgnd = 0x0014, sysColorChange = 0x0015,
                          endSession = 0x0016, showWindow = 0x0018, settingChange = 0x001A, activateApp = 0x001C,
                          cancelMode = 0x001F, setCursor = 0x0020, mouseActivate = 0x0021, childActivate = 0x0022,
                          getMinMaxInfo = 0x0024, drawItem = 0x002B, measureItem = 0x002C, queryDragIcon = 0x0037,
                          inputLangChange = 0x0051, windowPosChanging = 0x0046, windowPosChanged = 0x0047,
                          contextMenu = 0x007B, styleChanging = 0x007C, styleChanged = 0x007D, displayChange = 0x007E,
                          getIcon = 0x007F, setIcon = 0x0080, ncCreate = 0x0081, ncDestroy = 0x0082,
                          ncCalcSize = 0x0083, ncHitTest = 0x0084, ncPaint = 0x0085, ncActivate = 0x0086,
                          ncMouseMove = 0x00A0, ncLButtonDown = 0x00A1, ncLButtonUp = 0x00A2, ncLButtonDblClk = 0x00A3,
                          ncRButtonDown = 0x00A4, ncRButtonUp = 0x00A5, ncRButtonDblClk = 0x00A6,
                          ncMButtonDown = 0x00A7, ncMButtonUp = 0x00A8, ncMButtonDblClk = 0x00A9, keyDown = 0x0100,
                          keyUp = 0x0101, character = 0x0102, deadChar = 0x0103, sysKeyDown = 0x0104, sysKeyUp = 0x0105,
                          sysChar = 0x0106, command = 0x0111, sysCommand = 0x0112, timer = 0x0113, hScroll = 0x0114,
                          vScroll = 0x0115, initMenu = 0x0116, initMenuPopup = 0x0117, menuSelect = 0x011F,
                          menuChar = 0x0120, enterIdle = 0x0121, mouseMove = 0x0200, lButtonDown = 0x0201,
                          lButtonUp = 0x0202, lButtonDblClk = 0x0203, rButtonDown = 0x0204, rButtonUp = 0x0205,
                          rButtonDblClk = 0x0206, mButtonDown = 0x0207, mButtonUp = 0x0208, mButtonDblClk = 0x0209,
                          mouseWheel = 0x020A, parentNotify = 0x0210, enterMenuLoop = 0x0211, exitMenuLoop = 0x0212,
                          sizing = 0x0214, captureChanged = 0x0215, moving = 0x0216, enterSizeMove = 0x0231,
                          exitSizeMove = 0x0232, dropFiles = 0x0233, powerBroadcast = 0x0218,
                          objectQuery = 0x0360,  // a window asks for its object procedure
                          user = 0x0400, app = 0x8000;
// Numbers handed out by msgRegister lie in [registeredFirst, registeredLast].
inline constexpr uint32_t registeredFirst = 0xC000, registeredLast = 0xFFFF;
inline constexpr uint32_t keyFirst = keyDown, keyLast = 0x0108, mouseFirst = mouseMove, mouseLast = 0x020D;
}  // namespace msg

// Remove flags of msgPeek.
namespace peek {
inline constexpr uint32_t keep = 0, remove = 1;
}

// Mouse key state in the word parameter of mouse messages.
namespace mk {
inline constexpr uint32_t lButton = 1, rButton = 2, shift = 4, control = 8, mButton = 0x10;
}

// Packing helpers: two 16-bit halves of a parameter; points travel as signed halves.
inline constexpr intptr_t makeLong(int32_t lo, int32_t hi)
{
    return static_cast<intptr_t>(
        static_cast<int32_t>((static_cast<uint32_t>(lo) & 0xFFFF) | (static_cast<uint32_t>(hi) << 16)));
}
inline constexpr uint16_t loWord(uintptr_t v) { return static_cast<uint16_t>(v & 0xFFFF); }
inline constexpr uint16_t hiWord(uintptr_t v) { return static_cast<uint16_t>((v >> 16) & 0xFFFF); }
inline constexpr Point pointFromLong(intptr_t lp)
{
    return Point{static_cast<int16_t>(lp & 0xFFFF), static_cast<int16_t>((lp >> 16) & 0xFFFF)};
}
inline constexpr intptr_t longFromPoint(Point p) { return makeLong(p.x, p.y); }

// Posts a message to the queue of the window's thread; false for a dead window.
// Window 0 posts to the calling thread's own queue.
bool msgPost(Win win, uint32_t id, uintptr_t wp, intptr_t lp);

// Posts a message with no window to a thread (by msgThreadId); false when unknown.
bool msgPostThread(uint32_t threadId, uint32_t id, uintptr_t wp, intptr_t lp);

// Calls the window's procedure, on its own thread; 0 for a dead window.
intptr_t msgSend(Win win, uint32_t id, uintptr_t wp, intptr_t lp);

// Waits for the next message for filter (0: any of the thread's) with a number in
// [first, last] (both 0: any). 1: a message; 0: the quit message (in m); -1: the
// filter is not a window of this thread.
int msgGet(Msg& m, Win filter = 0, uint32_t first = 0, uint32_t last = 0);

// The same without waiting; true when a message was found (removed with peek::remove).
bool msgPeek(Msg& m, Win filter = 0, uint32_t first = 0, uint32_t last = 0, uint32_t flags = peek::remove);

// Blocks until the queue has something for msgPeek, or timeoutMs passes (-1: no limit;
// on the test clock the time passes only as a test steps the clock).
// True when something is there.
bool msgWait(int32_t timeoutMs = -1);

// Hands a retrieved message to its window's procedure and returns the answer.
intptr_t msgDispatch(const Msg& m);

// Posts the character message that a key-down message types, if any; true when it did.
// A key from a display driver types what the keyboard's layout gives; others
// what the plain US layout gives.
bool msgTranslate(const Msg& m);

// Asks the calling thread's loop to end: msgGet answers 0 once the queue is empty of posts.
void msgPostQuit(int32_t code);

// A process-wide message number for a name (case-insensitive); the same name gives
// the same number. 0 for an empty name or when the range is used up.
uint32_t msgRegister(const char* name);

// Small id of the calling thread (creates its queue on first use).
uint32_t msgThreadId();

// Time and cursor position of the last message the thread retrieved.
uint32_t msgTime();
Point msgPos();

}  // namespace os
