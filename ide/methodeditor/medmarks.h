// ide/methodeditor/medmarks: the method editor's line marks (the debugger's breakpoints, go point and stack
// lines of the current method, kept per line while lines are edited), which lines may carry a
// mark, the undo state kept before destructive changes of the class, and the events the code at
// the cursor handles. See medmarks.cpp.
#pragma once

#include <bitset>
#include <cstdint>
#include <vector>

class methodeditor;
class seqnrecbuf;
struct DBGposition;

// The stored place of each line (index n for line n; 0 for a blank line), the end place (one
// after the last line that holds something) and that last line.
struct MEDstoredPlaces {
    int32_t place[241 + 1] = {};
    int32_t end = 1;
    int last = 0;
};
MEDstoredPlaces MEDplacesOf(const seqnrecbuf& lines);
// The debugger's item and method of the editor's current method; false without one.
bool MEDmarkKeys(const methodeditor& editor, int16_t& item, int16_t& method);
// Copies marks of one method between the editor's marks record and its per-line mark words.
void MEDsyncLineMarks(methodeditor& editor, int16_t group, int16_t method, bool load, bool redraw);
// While the debugger is active: the record filled again and the current method's marks loaded.
void MEDreloadLineMarks(methodeditor& editor);
// The debugger's position of a line of the current method: its stored place, or that of the
// first line after it that has one (0 when none does). False without a method of the class.
bool MEDlinePosition(const methodeditor& editor, int line, DBGposition& out);
// Whether a line (0: the current one) may carry a breakpoint or the go point.
bool MEDcanHoldMark(const methodeditor& editor, int line);

// What the code at the cursor handles: its event numbers (1 to 105), whether it stands in no
// event block, and whether it stands in the default block.
struct MEDeventSet {
    std::bitset<106> events;
    bool noEventBlock = true;
    bool defaultBlock = false;
};
MEDeventSet MEDeventContext(const methodeditor& editor);

// The selection noted with the undo state.
struct MEDsnapshot {
    int method = -1;
    int line = 0;
    std::vector<int> methodRows;
    std::bitset<241> lines;
};
// The selection noted with the undo state: the current method and line and the selected rows.
void MEDsnapshotSelection(methodeditor& editor);
// The debugger's mark word of line n of the current method (0 outside 1 to 240).
uint16_t MEDlineState(const methodeditor& editor, int line);
// Makes the current line the debugger's go point (false when the line can carry no mark), in
// the call the editor shows.
bool MEDsetGoPoint(methodeditor& editor);
// Passes a breakpoint's position to the breakpoint list pane: false without one.
bool MEDshowInBreakList(methodeditor& editor, const DBGposition& position);
