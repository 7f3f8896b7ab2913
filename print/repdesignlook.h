// print/repdesignlook: how a report field looks in the design window, as the class gives it: its
// fill and border (REPfieldFrame) and its font, text style, text colour and alignment
// (REPapplyTextProperties). The design objects draw themselves with what these leave on them, so
// a field the developer coloured, framed or set in a bold font shows so while it is designed.
#pragma once

#include <cstdint>
#include <string>

#include "platform/wnd.h"

class crb;
class wrfmt;
class repdesignobject;
namespace os {
class Dc;
}

// A field's fill: the pattern (of the drawing layer's 16; 15 the back colour alone), the
// background and foreground colours.
struct REPfieldFill {
    std::uint16_t pattern = 0;
    std::uint32_t back = 0, fore = 0;
};

// The frame of a field record: true when the field has a fill or a border; the margins (left,
// top, right, bottom, 1/1000 inch) are filled in only then. A fill is there when the complement
// of column 20 (the pattern) has any of its low four bits set and the field gives a colour (a
// colour of 0 or the default value gives none): its colours are columns 14 (back) and 15 (fore). A border is there when column
// 42 gives its kind: the pen of column 19's border number in column 31's colour (unless that is
// the default value); with the plain flag the pen is a plain one (colour 0x80000008, pattern
// 15). The edges are 2 pixels wide.
bool REPfieldFrame(crb& record, WNDborderStruct& border, REPfieldFill& fill, std::int32_t (&margins)[4], bool plain);

// Puts on a design object the text look of the format's current field: the font of column 16
// (resolved through the report font table of the class's library), the style of 17 (unless 255),
// the text colour of 32 (unless the default value) and the alignment of 18, then the text look of
// the style column 47 names (its font, size, style, alignment and text colour); and the frame of
// the field (REPfieldFrame).
void REPapplyTextProperties(repdesignobject& object, wrfmt& format);

// Draws an object's fill and border inside its client rectangle (right and bottom inclusive);
// false when it has neither.
bool REPpaintFieldFrame(repdesignobject& object, os::Win win, os::Dc* dc, const qrect& client);
// Draws a label in the object's font and text colour, lined up in the client rectangle by the
// object's alignment (left, right or centred), inset by the given pixels.
void REPdrawFieldLabel(repdesignobject& object, os::Dc* dc, const qrect& client, const std::string& label,
                       std::int32_t insetX, std::int32_t insetY);
