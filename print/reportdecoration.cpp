// print/reportdecoration: a section's own background. A section marker may give its section a
// border and a fill (its colours, pattern, border kind, pen and border colour), inset from the
// section's edges by the marker's margins. The frame that draws them is the first object of the
// section, so the section's fields print over it. It lives in an area of its own, opened with
// the section's area; when the section ends, that area takes the section's final place and size
// (a section grows with its lines, shrinks by hidden lines, moves whole to the next page when it
// is kept together) and is closed, so the frame covers what the section printed and no more.
#include <algorithm>

#include "fields/attributes.h"
#include "print/printapi.h"
#include "print/printobjects.h"
#include "print/prinums.h"
#include "print/repposition.h"
#include "print/reportprinter.h"

namespace {

// The complement a marker keeps its fill pattern as: 15 (no fill) is stored as 0.
constexpr std::int32_t patternComplement = 15;
constexpr std::int32_t noFill = 15, solidForeground = 0;
// As a frame's pattern: 0 no fill, 1 the background colour alone, any other a fill pattern.
constexpr std::uint16_t frameNoFill = 0, frameSolid = 1;

// The frame of a decoration: its fill and its border (drawn whole, in the border's own kind).
void decorationLook(const repfield& m, PRIobject& o)
{
    o.kind = PRIkindLastShape;
    const std::int32_t pattern = patternComplement - m.pattern;
    o.foreground = std::uint32_t(m.foreColour);
    o.background = std::uint32_t(m.backColour);
    if (pattern == noFill) {
        o.pattern = frameNoFill;
    } else if (pattern == solidForeground) {
        o.pattern = frameSolid;
        o.background = o.foreground;
    } else {
        o.pattern = std::uint16_t(pattern);
    }
    if (m.borderKind != 0) {
        const FLDborder pen = FLDborderFromNumber(m.borderNumber);
        o.border.kind = std::int16_t(m.borderKind);
        o.border.width = std::uint32_t(std::max(1, pen.kind));
        o.border.value16 = std::uint16_t(pen.lineStyle);
        o.border.value32 = std::uint32_t(m.borderColour);
    }
}

}  // namespace

void repprintobj::openDecoration()
{
    if (!decorated || decorationOpen || !areaOpen)
        return;
    PRIarea a;
    a.id = nextAreaId;
    a.position = section;
    a.position.areaId = 0;
    // It follows the section's size when the section closes, never the frame's.
    a.flags = PRIareaGrowsDown | PRIareaGrowsSideways;
    if (int e = PRIdefineArea(document(), a)) {
        pendingError = e;
        return;
    }
    decorationArea = a.id;
    decorationOpen = true;
    const repfield& m = decorationMarker;
    PRIobject frame;
    decorationLook(m, frame);
    frame.ownerTag = a.id;
    frame.position = PRIposition{REPmilsToMicrons(m.margins[0]),
                                 REPmilsToMicrons(m.margins[1]),
                                 section.right - section.left - REPmilsToMicrons(m.margins[2]),
                                 section.bottom - section.top - REPmilsToMicrons(m.margins[3]),
                                 0,
                                 0,
                                 a.id,
                                 PRImodeArea};
    // The frame stretches with the area to the section's final size; a section that starts
    // without a height still gets its frame.
    frame.flags1 |= PRIf1StretchWidth | PRIf1StretchHeight;
    frame.flags3 |= PRIf3PlaceOutside;
    if (int e = PRIaddObject(document(), frame))
        pendingError = e;
}

void repprintobj::closeDecoration()
{
    if (!decorationOpen)
        return;
    decorationOpen = false;
    PRIarea d;
    d.id = decorationArea;
    if (PRIgetArea(document(), d) == 0) {
        // The section's final place: where its area ended up, as tall as what it printed.
        const std::int32_t height = std::max(0, lastSection.bottom - lastSection.top + 1);
        const std::int32_t grow = (d.position.top + height - 1) - d.position.bottom;
        if (grow != 0)
            PRIgrowArea(document(), d.id, 0, grow);
        if (PRIgetArea(document(), d) == 0 &&
            (d.position.mode != lastSection.mode || d.position.top != lastSection.top)) {
            const std::int32_t h = d.position.bottom - d.position.top;
            d.position.mode = lastSection.mode;
            REPcopyPagePair(d.position, lastSection);
            d.position.top = lastSection.top;
            d.position.bottom = d.position.top + h;
            PRIupdateArea(document(), d);
        }
    }
    PRIendArea(document(), decorationArea);
    PRIdeleteArea(document(), decorationArea);
    decorationArea = 0;
}
