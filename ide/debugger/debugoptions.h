// The debugger's options: six switches and the trace log's maximum, kept per library in the
// system table "#DEBUG" (a 24-byte table header, then the 10-byte block: the switches, then the
// maximum most significant byte first; a block flagged 0x40 in its header's first byte holds the
// maximum least significant byte first). The options menu's lines 1901 to 1913 toggle, store and
// load them.
#pragma once

#include <cstdint>
#include <string>

class tqappfile;

struct DBGoptionBlock {
    bool traceAlways = false;       // 1901
    bool ignoreErrors = false;      // 1903
    bool ignoreCommands = false;    // 1904: the debugger's method commands do nothing
    bool breakKeyOff = false;       // 1905
    bool editorDefault1 = false;    // 1906
    bool editorDefault2 = false;    // 1907
    std::int32_t traceMaximum = 0;  // rows the trace log keeps
};

inline constexpr int DBGoptionBytes = 10;
inline constexpr int DBGoldOptionBytes = 12;

// The options in use (the defaults until loaded or changed).
DBGoptionBlock& DBGoptions();
// The event break option (line 1913), kept apart from the block.
bool& DBGeventBreak();
// The six switches off and the maximum from the settings (23/1001, default 200).
void DBGresetOptions();

// The block as stored, and a stored block read: a 12-byte block is the older form (its
// maximum from the settings), one longer than 10 bytes is ignored, a shorter one is read over
// the defaults. False when the stored block was not taken.
std::string DBGpackOptions(const DBGoptionBlock& options);
bool DBGunpackOptions(const std::string& stored, DBGoptionBlock& out);

// 0, 1212 for a "#DEBUG" class of another kind, or the library's error.
int DBGsaveOptions(tqappfile& library);
// The library's options (the defaults without a usable "#DEBUG"); the trace log takes the maximum.
void DBGloadOptions(tqappfile& library);

// A line of the options menu for a library (null: the current library); the result of storing
// for 1908, else 0.
int DBGoptionCommand(tqappfile* library, int line);
// Whether the line shows a tick; the two further states are always clear.
void DBGoptionState(int line, bool& checked, bool& disabled, bool& unavailable);

// The two debugger windows a web client asks about and is told of (1901, trace always, and 1913,
// the event break): a window is open while its option is ticked. Other ids are never open and
// do not toggle.
bool DBGwindowIsOpen(int window);
void DBGtoggleWindow(int window);

// ---- the nine debugger shortcut keys (Go, set go point, step into, step over, trace, breakpoint,
// one-time breakpoint, clear breakpoints, clear watch flags), kept as setting 5/1102: nine 16-bit
// values, the character (or with bit 11 the virtual key) in the low byte, bit 8 Shift, 9 Alt,
// 10 Ctrl. A key with code 0 is none.
struct qkey;
inline constexpr int DBGshortcutCount = 9;
// The commands of the keys, in order.
extern const int DBGshortcutCommands[DBGshortcutCount];
struct DBGshortcutKeys {
    uint16_t keys[DBGshortcutCount] = {};
};
DBGshortcutKeys DBGdefaultShortcuts();
// The stored keys, or the defaults when the setting is absent or asked for.
DBGshortcutKeys DBGloadShortcuts(bool useDefaults);
void DBGsaveShortcuts(const DBGshortcutKeys& keys);
uint16_t DBGshortcutOf(const qkey& key);
// The command of a key that matches one of the nine, else 0.
int DBGshortcutCommand(const DBGshortcutKeys& keys, const qkey& key);
