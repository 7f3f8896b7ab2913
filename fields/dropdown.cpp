// Placement and size of drop-downs. See dropdown.h.
#include "fields/dropdown.h"

#include <algorithm>
#include <numeric>

DROPplacement DROPplace(const qrect& owner, int32_t minWidth, int32_t height, const qrect& work)
{
    DROPplacement p;
    p.width = std::max(minWidth, owner.right - owner.left + 1);
    p.x = owner.left;
    p.y = owner.bottom;
    const int32_t right = p.x + p.width - 1, bottom = p.y + height;
    if (p.x >= work.left && p.y >= work.top && right <= work.right && bottom <= work.bottom)
        return p;
    if (p.x < work.left)
        p.x = work.left;
    if (right > work.right)
        p.x = work.right - p.width;
    if (bottom > work.bottom && owner.top - height - 1 >= work.top)
        p.y = owner.top - height - 1;
    return p;
}

DROPsize DROPmeasure(int32_t listRows, int32_t mostShown, int32_t lineHeight)
{
    DROPsize s;
    s.rows = std::max<int32_t>(0, std::min(listRows, mostShown));
    const int32_t line = lineHeight + (lineHeight & 1);
    s.height = s.rows * line + DROPheightMargin;
    s.scrollBar = listRows > mostShown;
    return s;
}

int32_t DROPfitColumns(std::vector<int32_t>& widths)
{
    const int32_t total = std::accumulate(widths.begin(), widths.end(), int32_t(0));
    if (total <= DROPmaxColumnsWidth || widths.empty())
        return total;
    if (widths.size() == 1) {
        widths[0] = DROPmaxColumnsWidth;
        return DROPmaxColumnsWidth;
    }
    const auto others = int32_t(widths.size() - 1);
    widths[0] = DROPfirstColumnShare;
    for (size_t i = 1; i < widths.size(); ++i)
        widths[i] = (DROPmaxColumnsWidth - DROPfirstColumnShare) / others;
    return DROPmaxColumnsWidth;
}
