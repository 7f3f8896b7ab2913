// ide/debugger/wordclick: the word under the pointer while the debugger holds a method. A context-menu
// click or a tip request captures the text drawn at the point (the text layer calls a hook for
// every run it draws while one pixel is redrawn), takes the word at the character under the point,
// resolves it as a name in the window's context, and shows a tip with its value or the reference
// menu for it (view the value, trace it, view the reference, the debugger's watch commands).
//
// One capture at a time; the hook is installed only while the pixel is redrawn.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "calc/valueref.h"

class fldbasic;
struct xwnd;
struct FLDtipRequest;
namespace os {
class Dc;
}

struct OPTcapture {
    bool active = false;
    int32_t x = 0, y = 0;  // the point, in the window's coordinates
    xwnd* window = nullptr;
    std::string text;      // the run at or left of the point, with the runs that continue it
    int32_t left = 0, right = 0;
    int32_t index = 0;     // the character under the point, from 1 (0: none)
};
OPTcapture& OPTcaptureState();
// The text layer's hook while a capture is active.
void OPTcaptureHook(os::Dc* dc, int32_t x, int32_t y, const char* text, uint16_t length);
void OPTcancelCapture();

// Whether a character ends a word (below 33, or one of the separators; the library separator
// belongs to a word).
bool OPTendsWord(char c);
// The word at a character (from 1) of a text; empty when the character ends words.
std::string OPTwordAt(const std::string& text, int32_t index, size_t* start = nullptr);

// The word at a character (from 1) of a line resolved in the context, growing by the next word to
// the right while it does not (at most 200 characters); a line with the library separator is
// tried again with it as a blank. Empty when nothing resolved.
std::string OPTresolveWord(const std::string& line, int32_t index, const RECREF& context, FVALREF& ref);

// A text of the text module without everything up to and including its first "~".
std::string OPTloadMenuText(int number);

// The entry point: a context-menu click (tip null) or a tip request at a point of a window.
// True when something was shown or run. Nothing happens while the debugger is not active.
bool OPTclickWord(fldbasic* field, xwnd* window, int32_t x, int32_t y, FLDtipRequest* tip);

// The tip text for a resolved word: the word, " = " and its value (text 19820 without one).
std::string OPTtipText(const std::string& word, const FVALREF& ref);

// The reference menu of a resolved name: its commands.
enum : int32_t {
    OPTcmdViewValue = 3442,
    OPTcmdTraceValue = 3443,
    OPTcmdViewReference = 3444,
    OPTcmdTypeLine = 3445,
};
// The menu's lines built into a fresh menu (its title the name); answers the chosen command after
// tracking at the point of the window (0: none), and runs it.
int32_t OPTreferenceMenu(xwnd* window, const FVALREF& ref, const std::string& name, int32_t x, int32_t y);
// Runs a command of the reference menu.
bool OPTrunReferenceCommand(int32_t command, const FVALREF& ref, const std::string& name);

// The names in a text (a method line's) that resolve in the context to a variable or column, in
// order, each once; a qualified word is read again with its library separators as blanks. A text
// shorter than two characters has none.
std::vector<std::string> OPTwordReferences(const std::string& text, const RECREF& context);
