// The line marks record: what a method editor's line pane draws beside the lines of a class (the
// go point, breakpoints, the current lines of the calls halted in it), filled by the debugger
// before the pane draws and given back after the lines were edited, so that breakpoints and
// halted calls follow the lines they stood on.
//
// The record carries the debugger's marks counter from the time it was filled: one applied after
// the breakpoints or the go point changed again is out of date and is ignored. Calls are held
// through the object registry, never as addresses in the record's bytes.
#pragma once

#include <cstdint>
#include <vector>

#include "ide/debugger/debugger.h"

struct DBGmark {
    uint16_t flags = 0;
    int16_t item = 0;
    int16_t method = 0;
    int32_t line = 0;
};

struct DBGlineMarks {
    uint32_t counter = 0;
    DBGcallRef shownCall;
    DBGposition selection;
    DBGcallRef selectionCall;
    std::vector<DBGposition> stack;  // stack position n is stack[n - 1], at most 31
    std::vector<DBGmark> marks;      // merged by item, method and line
    // The mark of a line (0 when it has none).
    uint16_t flagsAt(int16_t item, int16_t method, int32_t line) const;
    void add(int16_t item, int16_t method, int32_t line, uint16_t flags);
};

void DBGbuildLineMarks(void* library, int32_t classNumber, DBGlineMarks& marks);
void DBGapplyLineMarks(const DBGlineMarks& marks);
// Whether the newest call of a debuggable library on the main context runs user code.
bool DBGhaltedInUserCode();
