// os/input: mouse and keyboard input, focus, activation and mouse capture.
// Input enters at the bottom: inputMouse* and inputKey/inputChar stand for
// the device (a display driver or a test). Each event waits in one global
// raw queue until the thread owning its target looks at its message queue;
// there it travels as a person's input would: the mouse goes to the capture
// window or to the window under the cursor (found with hit-test messages,
// passing over windows that answer transparent and disabled children), after
// the set-cursor and mouse-activate messages, as a client or non-client
// message, a second click in time and place as a double click when the class
// asks for them; keys go to the focus window, or as system keys to the active
// window when nothing has the focus (or Alt is held). Key state exists twice:
// the asynchronous state (now, as the device left it) and each thread's state
// (as of the last input message that thread took from its queue).
// Focus and activation are one per process: the active window is a
// top-level window; the focus window lies inside it.
#pragma once
#include <cstdint>

#include "os/message.h"
#include "os/region.h"

namespace os {

// Virtual key codes.
namespace vk {
inline constexpr int lButton = 0x01, rButton = 0x02, cancel = 0x03, mButton = 0x04, back = 0x08, tab = 0x09,
                     clear = 0x0C, enter = 0x0D, shift = 0x10, control = 0x11, alt = 0x12, pause = 0x13, capital = 0x14,
                     escape = 0x1B, space = 0x20, prior = 0x21, next = 0x22, end = 0x23, home = 0x24, left = 0x25,
                     up = 0x26, right = 0x27, down = 0x28, snapshot = 0x2C, insert = 0x2D, del = 0x2E, help = 0x2F,
                     lWin = 0x5B, rWin = 0x5C, apps = 0x5D, numpad0 = 0x60, multiply = 0x6A, add = 0x6B,
                     separator = 0x6C, subtract = 0x6D, decimal = 0x6E, divide = 0x6F, f1 = 0x70, f2 = 0x71, f3 = 0x72,
                     f4 = 0x73, f5 = 0x74, f6 = 0x75, f7 = 0x76, f8 = 0x77, f9 = 0x78, f10 = 0x79, f11 = 0x7A,
                     f12 = 0x7B, numLock = 0x90, scroll = 0x91, lShift = 0xA0, rShift = 0xA1, lControl = 0xA2,
                     rControl = 0xA3, lAlt = 0xA4, rAlt = 0xA5, oem1 = 0xBA, oemPlus = 0xBB, oemComma = 0xBC,
                     oemMinus = 0xBD, oemPeriod = 0xBE, oem2 = 0xBF, oem3 = 0xC0, oem4 = 0xDB, oem5 = 0xDC, oem6 = 0xDD,
                     oem7 = 0xDE;
}

// Physical mouse buttons.
namespace button {
inline constexpr int left = 0, right = 1, middle = 2;
}

// ---- Device side ----
void inputMouseMove(Point screen);
void inputMouseButton(int physicalButton, bool down);  // at the cursor position
void inputMouseWheel(int delta);                       // 120 per notch; positive: away from the user
void inputKey(int virtualKey, bool down);
// A key from a keyboard that knows its layout (a display driver): a press
// also carries the character it types (OS character set byte; 0: none),
// which msgTranslate then posts instead of the plain US layout's. scan: as
// keyScanCode answers.
void inputKeyTyped(int virtualKey, bool down, uint32_t ch, uint32_t scan);
void inputChar(uint32_t ch);  // a typed character (OS character set byte)
// The modifiers held now, as the display server tells them with each button and
// key event: a modifier whose state differs changes quietly, without key messages
// (it was pressed or let go while another program had the keyboard or held a grab).
void inputModifiers(bool shift, bool control, bool alt);
// Conveniences: a click is a move, a press and a release; keyPress a down and up.
void inputClick(Point screen, int physicalButton = button::left);
void inputKeyPress(int virtualKey);
// Swapped buttons: the physical right button acts as the left one.
void inputSwapButtons(bool on);
bool inputButtonsSwapped();
Point cursorPos();
void cursorSetPos(Point screen);  // as the device moving it: the windows see a mouse move
// Holds the cursor inside a screen rectangle (null: anywhere); moves are clamped.
void cursorSetClip(const Rect* r);
bool cursorClip(Rect& out);  // false when the cursor is free
// Drops raw input nobody has taken yet.
void inputFlush();

// ---- Key state ----
int16_t keyState(int virtualKey);       // this thread's: bit 15 down, bit 0 toggled
int16_t keyAsyncState(int virtualKey);  // the device's now: bit 15 down, bit 0 toggled
// mk:: bits (buttons as messages see them, shift, control) from the asynchronous state.
uint32_t keyMouseState();
// This thread's whole key state table (0x80 down, 0x01 toggled per key).
void keyboardState(uint8_t out[256]);
// The character a key types on the plain US layout the translation uses; 0 for none.
uint32_t keyChar(int virtualKey, bool shift, bool control, bool capsLock);
// The scan code of a key on the plain US layout (bits 0-7, 0x100 for an
// extended key), as key messages carry it in bits 16-24; 0 for none. And the
// key at a scan code (0 for none).
uint32_t keyScanCode(int virtualKey);
int keyFromScanCode(uint32_t scan);

// ---- Focus, activation, capture ----
// Each answers the previous window (0 for none or on failure). A disabled top-level window that
// owns a visible, enabled one (a modal box over it) is never activated: the front such window is,
// and the focus stays out of the disabled one; a press on it brings that window forward.
Win focusSet(Win win);  // activates the window's top-level window first when needed
Win focusGet();
Win activeSet(Win win);  // a top-level window (a child names its top-level window); 0 deactivates
Win activeGet();
Win captureSet(Win win);  // all mouse input goes to win until released
Win captureGet();
bool captureRelease();
// The program gains or loses the user (another program's window came to the front).
void appActivate(bool on);
bool appIsActive();

}  // namespace os
