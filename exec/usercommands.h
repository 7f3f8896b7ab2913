// The commands that talk to the user: message boxes (140 to 142), the bell (144), the working
// message (143, 146, 225) and the prompt (487), all on the main context only; and the commands
// that queue user events (399 to 407, 457, 460 to 462), which are handled as if the user had
// acted once the running methods are done.
//
// Boxes go through the shell's message box, which answers by itself in server mode or when a
// stand-in answers it. The working message is the locale services' one. Field events and the
// prompt window belong to the field and window layers (EXECfields, services.h); without them
// the queuing commands queue nothing.
#pragma once

// Event codes of the queued user events.
inline constexpr int USERcodeKey = 21;
inline constexpr int USERcodeClose = 31;
inline constexpr int USERcodeEnter = 108;
inline constexpr int USERcodeSetCurrent = 109;
inline constexpr int USERcodeClick = 110;
inline constexpr int USERcodeDoubleClick = 111;
inline constexpr int USERcodeClickValues = 112;
inline constexpr int USERcodeScroll = 113;
inline constexpr int USERkeyEscape = 27;

// A queued key as makeEvent carries it: the key's code in bits 8 to 15 and its flags (qkeyCode's:
// Shift, Alt, Ctrl, virtual key) in bits 0 to 7, as the keys of a line are stored.
inline constexpr int USERkeyOf(int code, int flags) { return ((code & 0xFF) << 8) | (flags & 0xFF); }
// The second byte of a typed-keys line that holds a calculation rather than keys.
inline constexpr int USERtypedCalculation = 1;

// Contributes the handlers to the command table (done by the table's first build).
void USERcontribute();
