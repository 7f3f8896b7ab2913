// fields/paint: what the field base gives every field class for painting: the highlight colours
// of selected text and lines, the focus rectangle of a line, and saving and restoring the colours,
// the text and the scroll state of a field that paints itself somewhere else (list rows, printing,
// drag images). Erasing and the base paint are fldbasic operations (field.h).
#pragma once

#include <cstdint>

#include "fields/field.h"
#include "os/scrollbar.h"

uint32_t FLDhighlightBackground(fldbasic* field);
void FLDfillHighlight(fldbasic* field, os::Dc* dc, const qrect& r);
// A one-pixel line in a colour, both ends painted.
void FLDdrawLine(os::Dc* dc, uint32_t colour, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void FLDdrawLineFocus(fldbasic* field, os::Win win, os::Dc* dc, qrect r, bool selected, bool fullWidth);

struct FLDhighlightRecord {
    fldbasic* field = nullptr;
    os::Win window = 0;
    uint32_t foreground = 0, background = 0, textColour = 0;
    uint16_t pattern = 0;
    uint8_t transparent = 0;
    uint32_t backgroundWord = 0;
};
void FLDhighlightSwap(FLDhighlightRecord& record, fldbasic* field, os::Win win);
void FLDhighlightRestore(FLDhighlightRecord& record);

struct FLDtextHide {
    fldbasic* field = nullptr;
    handle text;
    bool hidden = false;
};
void FLDhideText(FLDtextHide& record, fldbasic* field);
void FLDshowText(FLDtextHide& record);

struct FLDscrollState {
    fldbasic* field = nullptr;
    os::Win window = 0;
    os::ScrollInfo bars[2];  // horizontal, vertical
    uint8_t hot = 0;
    bool reset = false;
};
void FLDsaveScrollState(FLDscrollState& record, fldbasic* field);
void FLDrestoreScrollState(FLDscrollState& record);
void FLDresetScroll(FLDscrollState& record, int32_t h, int32_t v, bool clearHot);
