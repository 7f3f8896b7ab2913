// fields/dropdown: where and how large the list that drops down under a field opens. A drop-down
// opens under its field, as wide as the field or its widest line, whichever is more; one that would
// leave the work area at the bottom opens above the field instead (when that stays inside), and one
// that would leave it at the right is moved left until its right edge meets the work area's.
//
// Its height is that of the lines it shows: the list's lines, but no more than the field shows at
// most; a list with more lines than that gets a scroll bar. Columns of a headed drop-down are as
// wide as their widest cell, but 800 pixels at most together: past that the first gets 200 and the
// others share 600 (a single column is cut to 800).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gdi.h"

// The widest the columns of a drop-down are together, and the first column's share past that.
inline constexpr int32_t DROPmaxColumnsWidth = 800, DROPfirstColumnShare = 200;
// The room a line's text is given beside its width, and the frame and margin of the popup.
inline constexpr int32_t DROPcellMargin = 10, DROPwidthMargin = 6, DROPheightMargin = 2;

// The placement of a drop-down (screen coordinates; the rectangles inclusive).
struct DROPplacement {
    int32_t x = 0, y = 0, width = 0;
};
DROPplacement DROPplace(const qrect& owner, int32_t minWidth, int32_t height, const qrect& workArea);

// The lines a drop-down shows and its height: rows is the smaller of the list's lines and the most
// the field shows; the line height is raised to the next even number.
struct DROPsize {
    int32_t rows = 0, height = 0;
    bool scrollBar = false;
};
DROPsize DROPmeasure(int32_t listRows, int32_t mostShown, int32_t lineHeight);

// Cuts measured column widths to 800 together as above; answers the total.
int32_t DROPfitColumns(std::vector<int32_t>& widths);
