// Fitting content into a box: see rectfit.h.
#include "library/rectfit.h"

// Sizes are inclusive and held in 64 bits, so right - left + 1 cannot overflow. Scaling keeps the
// top left corner and pulls in one side; placing moves the corner by the alignment, then gives the
// box the content's size, even where that is larger than the box.
bool RECTfitContent(LIBrect& box, const LIBrect& content, uint8_t alignment, bool scale, bool keepRatio,
                    bool keepHorizontal, bool keepVertical)
{
    int64_t cw = int64_t(content.right) - content.left + 1;
    int64_t ch = int64_t(content.bottom) - content.top + 1;
    int64_t bw = int64_t(box.right) - box.left + 1;
    int64_t bh = int64_t(box.bottom) - box.top + 1;
    if (scale) {
        if (!keepRatio || cw == 0 || ch == 0)
            return false;
        double fx = double(bw) / double(cw);
        double fy = double(bh) / double(ch);
        if (fx == fy)
            return true;
        // A 100 by 100 box at 0,0 with 200 by 100 content has factors 0.5 and 1, so bottom becomes
        // 49.
        if (fx < fy)
            box.bottom = int32_t(double(ch) * fx + box.top - 1);
        else
            box.right = int32_t(double(cw) * fy + box.left - 1);
        return true;
    }
    int horizontal = alignment & 0x0F;
    int vertical = alignment >> 4;
    if (!keepHorizontal) {
        if (horizontal == 1)
            box.left = int32_t(box.left + (bw - cw) / 2);
        else if (horizontal == 2)
            box.left = int32_t(box.right - cw + 1);
    }
    if (!keepVertical) {
        if (vertical == 1)
            box.top = int32_t(box.top + (bh - ch) / 2);
        else if (vertical == 2)
            box.top = int32_t(box.bottom - ch + 1);
    }
    box.right = int32_t(box.left + cw - 1);
    box.bottom = int32_t(box.top + ch - 1);
    return true;
}
