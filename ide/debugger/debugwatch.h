// Variable watches: before every line the debugger looks at each watched variable and halts when
// its value changed (every time, or once), or when its calculation turned from false to true; it
// may also keep the smallest and largest value the variable took.
//
// The table holds at most 3000 entries, in the order they were made; an entry left with none of
// its flags (change, once, calculation, range, listed) is dropped. Neither kind of halt happens on
// the first line after a resume: a value changed while halted halts on the line after it. The
// break calculation window edits an entry's calculation; headless, it is the model below (the
// window's text and its closing).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "calc/valueref.h"
#include "core/strings.h"
#include "menus/menu.h"
#include "values/fldval.h"

struct DBGwatch {
    FVALREF variable;
    bool onChange = false;
    bool once = false;
    bool onCalculation = false;
    bool range = false;  // track the minimum and maximum
    bool armed = false;  // the calculation was false at the last test
    bool listed = false;
    bool disabled = false;
    std::shared_ptr<fldval> last, minimum, maximum;  // null: none
    std::vector<uint8_t> calculation;               // tokens of a calculation (kind 1); empty: none
};

int DBGwatchCount();
DBGwatch* DBGwatchAt(int index);  // 1-based; null when out of range
// Applies a watch command to a variable; tokens is the calculation of command 199.
void DBGwatchCommand(int command, const std::vector<uint8_t>* tokens, const FVALREF& variable);
// The per-line test: true when a watch halts; text gets its halt text.
bool DBGwatchCheck(bool firstLine, strxxx& text);
// The entry of a variable: its index, 0 when none.
int DBGwatchFind(const FVALREF& variable);
bool DBGwatchNext(int& index, FVALREF& out);
// Index 0 deletes every entry; one out of range does nothing.
void DBGwatchDelete(int index);
// Checks one entry, or with 0 every entry from the last.
void DBGwatchPrune(int index);
// The kind (0 change, 1 calculation) and variable of the last watch halt.
int DBGwatchHaltKind();
const FVALREF& DBGwatchHaltVariable();
// A value as text, at most maximum characters ("" for none).
std::string DBGvalueText(const fldval* value, int maximum);
// Whether a variable holds a single value (not a picture, list, row or object).
bool DBGisScalar(const FVALREF& variable);
// The variable's name as the halt and trace texts show it.
std::string DBGvariableName(const FVALREF& variable);

// Appends a variable's watch lines to a context menu: a separator, lines 3461 to 3466 with the
// entry's flags ticked, and the extremes' lines once a range has been recorded.
void DBGvariableMenu(qmenuref menu, const FVALREF& variable);

// ---- the break calculation window (window 1950), as far as it is not drawing
struct DBGcalcWindow {
    bool open = false;
    FVALREF variable;
    std::string title;
    std::string text;  // the calculation as typed
    bool store = true;
};
DBGcalcWindow& DBGcalcWindowState();
void DBGopenCalcWindow(const FVALREF& variable);
// Closing with field event 6 (keep) or 7 (cancel): a kept text that tokenizes becomes the entry's
// calculation; an empty one removes it.
void DBGcloseCalcWindow(bool keep);
