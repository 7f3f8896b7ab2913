// print/repposition: a place on the pages of a running report, as methods hold it: a print
// position tied to the report printer that interprets it, kept in a list row of nine columns
// (the report instance, mode, reference object, page, horizontal part, top, left, height, width;
// micrometres). Its parts are read and set by property ids; setting the top or the left moves
// the position, setting the height or the width sizes it.
#pragma once

#include <cstdint>

#include "print/units.h"

class fldval;
class qlist;
class repprintobj;

struct repprintarea {
    repprintobj* printer = nullptr;
    PRIposition pos;
};

enum : int {
    REPposColumns = 9,
    REPidPosWhole = 0,
    REPidPosInstance = 28,
    REPidPosMode = 197,
    REPidPosPart = 198,
    REPidPosPage = 199,
    REPidPosObject = 200,
    REPidPosTop = 401,
    REPidPosLeft = 402,
    REPidPosHeight = 403,
    REPidPosWidth = 404,
    REPidPosFromParams = 610,
    REPidPosNormalPage = 611,
    REPidPosNormalLeft = 612,
    REPidPosNormalTop = 613,
    REPidPosMove = 614,
};

// The page and the horizontal part of a position given to another.
inline void REPcopyPagePair(PRIposition& to, const PRIposition& from)
{
    to.page = from.page;
    to.hpart = from.hpart;
}

// The position in row n of a list (false: an empty list, no such row, fewer than seven columns,
// or a mode out of 0 to 6); the printer is null when column 1 holds no running report.
bool REPareaFromRow(qlist& list, std::int32_t row, repprintarea& out);
// The position in the current row of a list (row 1 when it has none).
bool REPareaFromList(qlist& list, repprintarea& out);
// The position made absolute on its page, for a printer whose document is open: a relative
// position resolved, then a flow position in its body's terms and any other in its printable
// area's; false when it cannot be.
bool REPareaNormalise(const repprintarea& area, PRIposition& out);
// Writes the position into row n; a list without rows gets the nine columns first.
bool REPareaToRow(const repprintarea& area, qlist& list, std::int32_t row);
// A new one-row list holding the position (owned by the caller).
qlist* REPareaToList(const repprintarea& area);
// A position from method parameters: a report instance, then mode, reference object, page and
// horizontal part, then top, left, height and width as measurements (missing ones are 0).
bool REPareaFromParams(fldval* const* values, int count, repprintarea& out);
// A part of a position by property id and operation (0 get, 9 assign with value, 10 may
// assign); false for a call it does not answer. changed tells whether the position changed.
bool REPareaAttribute(repprintarea& area, int id, int operation, fldval* value, fldval* second, fldval& result,
                      bool& changed);
// The list property object of the lists that hold positions: 0, or 1 when it does not answer.
int REPpositionListCall(qlist& list, int method, fldval* arguments, int count, fldval& result);
