// print/positionconvert: a print position turned from one mode into another through the pages of
// its document: flow coordinates (0), a page's paper, printable, body, header or footer rectangle
// (1 to 5), or an area's top-left corner (6). Modes 7 to 12 ask for a page's rectangle itself: its
// flow region (7) or its paper, printable, body, header or footer rectangle (8 to 12), from the
// rectangle's own origin. A position keeps its size in every mode.
#pragma once

#include <cstddef>
#include <cstdint>

#include "print/units.h"

struct PRIdocument;
struct PRIpagePos;

inline constexpr std::int32_t PRImodePrintable = 2;
inline constexpr std::int32_t PRImodeBody = 3;
inline constexpr std::int32_t PRImodeHeader = 4;
inline constexpr std::int32_t PRImodeRegion = 7;      // the page's flow region
inline constexpr std::int32_t PRImodePageRects = 12;  // the last of the page's rectangles

// A mode-6 position made relative to what its area lies in, through as many areas as it takes;
// 11 (and the position unchanged) when an area is missing.
int PRIresolvePosition(PRIdocument& document, PRIposition& position);
// The position in another mode; 10 when no page holds a flow position or the page it names is
// not in the document, 11 when an area is missing; the position is unchanged on an error.
int PRIconvertPosition(PRIdocument& document, PRIposition& position, std::int32_t mode);
void PRIclearPagePos(PRIpagePos& pos);
void PRIzero(void* at, std::size_t bytes);
