// Test support for the grids: the text a cell of a grid shows.
#pragma once

#include <string>

#include "fields/fieldevent.h"
#include "fields/fldnums.h"
#include "fields/tree.h"
#include "listfields/grid.h"
#include "platform/shell.h"
#include "platform/wnd.h"

namespace gridtest {

inline std::string cellText(fldgrid* g, int32_t row, int column)
{
    fldval v;
    g->getCellText(row, column, v);
    str255 t;
    v.getChar(t);
    return std::string(t.cstring(STRtagOs), size_t(t.length()));
}

// The focus given to a grid as server mode gives it: the frame is hidden, so the program is not
// the active one and no field is made hot; the grid becomes the focus field and hears its focus
// event.
inline void focusUnseen(fldbasic* g)
{
    APPswitches& switches = APPswitchState();
    const bool was = switches.serverMode;
    switches.serverMode = true;
    const os::Win frame = APPshell().frame;
    const bool shown = frame && WNDshowWindow(frame, os::show::hide);
    FLDsetFocusField(g);
    EVsendFieldEvent(FLDevFocused, g, nullptr, nullptr, 0, true, nullptr, 0, false, 0);
    if (shown)
        WNDshowWindow(frame, os::show::show);
    switches.serverMode = was;
}

}  // namespace gridtest
