// The running application's values that calculations ask the kernel for: the hash variables of
// the current event (its codes, the fields concerned, the key and its modifiers), the numbered
// values of the system function, and the lines of the standard menus.
//
// The event record is the running execution context's (its queue's first entry that carries one)
// or, when no context supplies one, the default record kept here. Values are answered as RTvalue,
// a small variant the value layer turns into its own values; what belongs to higher layers
// (windows, the print job, libraries, the running method, menus) is asked through SVCruntime
// (services.h), and a number whose layer is missing is not answered.
//
// Everything here runs on the thread of the context that asks; the default record belongs to the
// main thread.
#pragma once

#include <cstdint>
#include <string>

#include "core/eventrecord.h"
#include "core/strings.h"

struct RTvalue {
    enum Kind : uint8_t { kindNone, kindInteger, kindNumber, kindBoolean, kindText, kindEmptyNumber };
    Kind kind = kindNone;
    int32_t integer = 0;
    double number = 0;
    bool boolean = false;
    std::string text;  // internal character set unless tag says otherwise
    uint8_t tag = STRtagInternal;

    void setInteger(int32_t v) { kind = kindInteger, integer = v; }
    void setNumber(double v) { kind = kindNumber, number = v; }
    void setBoolean(bool v) { kind = kindBoolean, boolean = v; }
    void setText(std::string v, uint8_t t = STRtagInternal) { kind = kindText, text = std::move(v), tag = t; }
    void setEmptyNumber() { kind = kindEmptyNumber; }
    // The value as a whole number (texts are read as decimal numbers; none is 0).
    int32_t asInteger() const;
    std::string asText() const;
};

// Hash variable numbers the kernel answers from the event record.
enum : int {
    RThashPrintCount = 61,
    RThashPrintValue = 62,
    RThashTopState = 81,
    RThashContextFlag = 93,
    RThashEventCode = 105,
    RThashFurtherNumber = 106,
    RThashField = 107,
    RThashEventText = 108,
    RThashZero = 111,
    RThashLibraryValue = 112,
    RThashTopClass = 119,
    RThashKeyText = 128,
    RThashVirtualKey = 129,
    RThashOtherField = 134,
    RThashRecordFlag = 156,
    RThashRedraw = 157,
};

// The virtual key codes that hash variables 86 and 87 look for (the keypad's Enter and Enter).
inline constexpr uint8_t RTkeyKeypadEnter = 29;
inline constexpr uint8_t RTkeyEnter = 28;

// The largest maximum line count a list may be given.
inline constexpr int32_t RTmaxListLines = 1000000000;

// The running context's event record, or the default one.
qeventrecord& RTcurrentEventRecord();
qeventrecord& RTdefaultEventRecord();

// Hash variable number into out: false for a number the kernel does not answer (out untouched).
bool RTgetHashVar(int number, RTvalue& out);
// Sets hash variable number: false for a number the kernel does not set.
bool RTsetHashVar(int number, const RTvalue& value);
// The system function's switches of the component option: on and off.
inline constexpr int RTsysComponentOptionOn = 4000, RTsysComponentOptionOff = 4001;
// Switches the component option (the external-call trace) and notes the new state in the trace
// log; system values 4000 and 4001 and application command 4001 come here.
void RTswitchComponentOption(bool on);
// The system function's value number: false for a number that is not a value here. Switches
// (3000 to 3006, 4000, 4001, 4019, 6000, 6001) act and answer 1.
bool RTgetSystemValue(int number, RTvalue& out);
// Outside mode 1: resets the fields' event state, the current event record and the context
// record's event flag byte, frees deferred windows and runs the deferred field work.
void RTresetEvent(int mode);
// The description of the current event (system value 84).
std::string RTeventDescription(const qeventrecord& record);

// Standard menus 102 to 117: their lines are the numbered texts from the menu's base up to the
// first empty one. A line's command is reported as 11000 + n, 0 when it has none.
inline constexpr int RTfirstStandardMenu = 102;
inline constexpr int RTlastStandardMenu = 117;
inline constexpr int32_t RTmenuCommandBase = 11000;
// Line (from 1) of standard menu id: false when the menu or line does not exist.
bool RTmenuLine(int menuId, int line, strxxx& text, int32_t& command);
// The first line of menus 102 to 117, in order, whose reported command is command.
bool RTfindMenuLine(int32_t command, int& menuId, int& line);
// A menu whose lines are walked: a standard menu (its id), an installed menu instance, or a
// menu class of a library (its number); the first that is set counts.
struct RTmenuRef {
    int standardId = 0;
    void* instance = nullptr;
    void* library = nullptr;
    int32_t classNumber = 0;
};
// The line after the cursor (0: the first line); the cursor moves to it. A line of a standard menu
// reports its command as RTmenuLine does; a line of a class or an instance reports the command its
// text names when that is at most 11000, else 0. False after the last line.
bool RTnextMenuLine(const RTmenuRef& menu, int& cursor, strxxx& text, int32_t& command);
