// The dialog template reader: walks a dialog template of the text module (dialogsource.h gives
// the form) and hands its window and each item to the window layer, which builds its fields from
// them. An item's window class name selects one of the program's field kinds.
//
// Positions and sizes are dialog units in the template and pixels here: x and widths times the
// horizontal base unit / 4, y and heights times the vertical base unit / 8, both rounded as
// MulDiv does; rectangles are inclusive. The base units are the platform's (SYSinfoServices),
// else those of the standard dialog font (6 by 13).
//
// Templates come from outside the program's code: every read is checked against the template's
// size, and a template cut short reads as far as it is whole (a header that is not whole reads as
// a missing template; an item that is not whole ends the items).
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/strings.h"

// Window kind words (the window objects' kind flags): the kind in bits 0 to 3 and these flags.
enum : uint16_t {
    XWNDsysMenu = 0x100,
    XWNDsizable = 0x200,
    XWNDmaxBox = 0x400,
    XWNDcaption = 0x800,
    XWNDhiddenFromList = 0x1000,
    XWNDminBox = 0x4000,
    XWNDcontextHelp = 0x8000,
};

struct RESrect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;  // inclusive
};

struct RESitem {
    uint16_t kind = 0;  // the field kind of the class name; 0 for a predefined class
    RESrect rect;
    int32_t id = 0;
    uint32_t style = 0;
    str255 title;
};

struct RESreader {
    int32_t dx = 0, dy = 0;  // added to every item rectangle
    int32_t idBase = 0;      // added to every item id
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t position = 0;
    RESrect rect;
    uint16_t kind = 0;
    str255 title;
    uint16_t itemCount = 0;
    uint16_t nextItem = 0;
};

// Opens template n of the text module; false (and an empty reader) when it is missing.
bool RESopen(RESreader& reader, uint32_t templateNumber, int32_t dx, int32_t dy, int32_t idBase);
// Reads a template that is already in memory.
bool RESopenMemory(RESreader& reader, const uint8_t* data, size_t size, int32_t dx, int32_t dy, int32_t idBase);
// The dialog's rectangle (moved right and down by the docked areas at the screen's left and top
// edges), its window kind flags and its title.
void RESgetDialog(const RESreader& reader, RESrect& rect, uint16_t& kind, strxxx& title);
// The next item; false when all were read.
bool RESnextItem(RESreader& reader, RESitem& item);
void RESclose(RESreader& reader);

// The field kind of an item class name (byte for byte, case included); 0 for any other name.
uint16_t RESkindOfClass(const char* name, size_t length);

// The window kind flags of a template style.
uint16_t XWNDkindOfStyle(uint32_t style);
