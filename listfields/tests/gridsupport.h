// Test support for the grids: the text a cell of a grid shows.
#pragma once

#include <string>

#include "listfields/grid.h"

namespace gridtest {

inline std::string cellText(fldgrid* g, int32_t row, int column)
{
    fldval v;
    g->getCellText(row, column, v);
    str255 t;
    v.getChar(t);
    return std::string(t.cstring(STRtagOs), size_t(t.length()));
}

}  // namespace gridtest
