// Fitting content into a box: shrinking the box to the content's aspect ratio, or placing a
// content-sized rectangle in the box by an alignment. Rectangles are inclusive (width is
// right - left + 1).
#pragma once

#include <cstdint>

struct LIBrect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const LIBrect&) const = default;
};

// Alignment byte: low nibble horizontal (1 centre, 2 right, else left), high nibble vertical
// (1 centre, 2 bottom, else top). In scale mode false (box unchanged) when the ratio is not kept
// or the content has no size.
bool RECTfitContent(LIBrect& box, const LIBrect& content, uint8_t alignment, bool scale, bool keepRatio,
                    bool keepHorizontal, bool keepVertical);
