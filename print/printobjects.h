// print/printobjects: print objects (texts, pictures, lines, shapes, owner-drawn objects), how
// they are placed on the pages of a document and stored in a page's object list, and the areas
// of a document that objects can be placed in.
//
// Placing measures and sizes the object, finds (and makes) its page, keeps it on one page when
// asked, lines up texts that share a line and grow sideways (at most 20 per line), and writes it
// as one row of 24 columns. A stored object keeps its own position: one placed in an area stays
// relative to that area until the area is deleted, when it becomes absolute. An area that may
// still grow holds back the output of the pages it could reach.
#pragma once

#include <cstdint>
#include <memory>

#include "print/document.h"

class fldval;

// Object kinds.
inline constexpr std::int32_t PRIkindLine = 1;  // 1 to 5: lines and shapes
inline constexpr std::int32_t PRIkindLastShape = 5;
inline constexpr std::int32_t PRIkindBitmap = 51;   // the value is a bitmap handle held as an integer
inline constexpr std::int32_t PRIkindPicture = 52;  // the value is picture data
inline constexpr std::int32_t PRIkindDib = 53;      // the value is a device-independent bitmap
inline constexpr std::int32_t PRIkindText = 101;
inline constexpr std::int32_t PRIkindTextDefer = 102;  // text that starts deferred output
inline constexpr std::int32_t PRIkindOwnerDrawn = 201;

// First flag byte.
inline constexpr std::uint8_t PRIf1Align = 0x01;
inline constexpr std::uint8_t PRIf1GrowSideways = 0x02;
inline constexpr std::uint8_t PRIf1GrowDown = 0x04;
inline constexpr std::uint8_t PRIf1StretchWidth = 0x08;
inline constexpr std::uint8_t PRIf1StretchHeight = 0x10;
inline constexpr std::uint8_t PRIf1Wrap = 0x20;
inline constexpr std::uint8_t PRIf1Shorten = 0x40;
inline constexpr std::uint8_t PRIf1Kept = 0x80;
// Second flag byte.
inline constexpr std::uint8_t PRIf2KeepOnPage = 0x01;
inline constexpr std::uint8_t PRIf2GrowArea = 0x02;
inline constexpr std::uint8_t PRIf2FormatNumber = 0x04;
inline constexpr std::uint8_t PRIf2Measure = 0x08;
inline constexpr std::uint8_t PRIf2WrapLine = 0x10;
inline constexpr std::uint8_t PRIf2LastLine = 0x20;
// Third flag byte.
inline constexpr std::uint8_t PRIf3LineProperty = 0x01;
inline constexpr std::uint8_t PRIf3SizeSet = 0x02;
inline constexpr std::uint8_t PRIf3Kept = 0x04;
inline constexpr std::uint8_t PRIf3PlaceOutside = 0x08;
inline constexpr std::uint8_t PRIf3Header = 0x80;

// Justification.
inline constexpr std::int32_t PRIjustLeft = 0;
inline constexpr std::int32_t PRIjustRight = 1;
inline constexpr std::int32_t PRIjustCentre = 2;

// Columns of a page's object list.
enum : int {
    PRIobOwner = 1,
    PRIobKind,
    PRIobFlags,
    PRIobMode,
    PRIobArea,
    PRIobPart,
    PRIobPage,
    PRIobLeft,
    PRIobTop,
    PRIobRight,
    PRIobBottom,
    PRIobValue,
    PRIobHres,
    PRIobVres,
    PRIobPattern,
    PRIobForeground,
    PRIobBackground,
    PRIobBorder,
    PRIobFont,
    PRIobFontByte2,
    PRIobTextColour,
    PRIobStyle,
    PRIobJust,
    PRIobSerial,
    PRIobjectColumns = PRIobSerial,
};

struct PRIborder {
    std::int16_t kind = 0;
    std::uint32_t width = 0;  // magnitude
    std::uint8_t negative = 0;
    std::uint16_t value16 = 0;
    std::uint32_t value32 = 0;
    std::int32_t values[4] = {};
};

struct PRIobject {
    PRIobject();
    std::uint32_t ownerTag = 0;
    std::int32_t kind = 0;
    std::int32_t serial = 0;
    PRIposition position;
    fldval* value = nullptr;
    std::int32_t hres = 0;  // dots per inch; 0 the screen's
    std::int32_t vres = 0;
    std::uint16_t pattern = 0;
    std::uint32_t foreground = 0;
    std::uint32_t background = 0;
    PRIborder border;
    std::uint16_t spare1 = 0;  // copied with the object, never stored
    std::uint16_t spare2 = 0;
    std::int16_t windowFont = 0;  // font-table entries (0: the font is given directly)
    std::int16_t reportFont = 0;
    qfnt font;
    std::int32_t just = 0;
    std::uint32_t textColour = 0;
    std::uint8_t flags1 = 0;
    std::uint8_t flags2 = 0;
    std::uint8_t flags3 = 0;
};

// Area flags.
inline constexpr std::uint8_t PRIareaGrowsSideways = 0x01;
inline constexpr std::uint8_t PRIareaGrowsDown = 0x02;
inline constexpr std::uint8_t PRIareaKeepTogether = 0x04;

struct PRIarea {
    std::uint32_t id = 0;
    PRIposition position;
    std::uint8_t flags = 0;
};

// Columns of the area list.
enum : int {
    PRIarId = 1,
    PRIarFlags,
    PRIarMode,
    PRIarArea,
    PRIarPart,
    PRIarPage,
    PRIarLeft,
    PRIarTop,
    PRIarRight,
    PRIarBottom,
    PRIarGrownWidth,
    PRIarGrownHeight,
    PRIareaColumns = PRIarGrownHeight,
};

// The texts of one line that grow sideways: collected until the line is done, then moved so
// that they do not overlap.
inline constexpr int PRIalignedMax = 20;
struct PRIalignedEntry {
    std::int32_t row = 0;  // of the stored object, -1 while not yet stored
    PRIrect before, after;
    std::int32_t just = 0;
};
struct PRIalignedSet {
    std::int32_t lineTop = 0;
    std::int32_t shiftLeft = 0;
    std::int32_t anchorX = 0;
    std::int32_t shiftRight = 0;
    std::int32_t count = 0;
    std::int32_t page = 0;
    PRIalignedEntry entries[PRIalignedMax + 1];
};

// ---- objects ----
int PRIdocPlaceObject(PRIdocument& document, PRIobject& object);
int PRIdocPrintText(PRIdocument& document, PRIobject& object);
int PRIdocPrintPicture(PRIdocument& document, PRIobject& object);
std::int32_t PRIdocLocatePage(PRIdocument& document, const PRIposition& position, bool mayCreate);
// The position in absolute terms (areas resolved): 0, or 11 when an area is missing.
int PRIdocAbsolutePosition(PRIdocument& document, const PRIposition& position, PRIposition& out);
int PRIdocWriteObject(PRIdocument& document, qlist& list, std::int32_t row, const PRIobject& object);
// Reads a stored object; its value goes into the value given (the object's value points to it).
void PRIdocReadObject(PRIdocument& document, qlist& list, std::int32_t row, PRIobject& object, fldval& value);
int PRIdocMoveOverflow(PRIdocument& document, std::int32_t page);
// Resolves the pending aligned texts (of the page, or any page for 0).
int PRIdocAlignedResolve(PRIdocument& document, std::int32_t page);
// An aligned text measured (its rectangle before and after sizing): false when the line already
// holds 20, and the text is then not aligned.
bool PRIdocAlignedAdd(PRIdocument& document, const PRIobject& object, const PRIrect& before);
// The stored row of the last aligned text added.
void PRIdocAlignedStored(PRIdocument& document, std::int32_t page, std::int32_t row);
// A new empty object list in its stored shape (the document's spare when it has one).
std::unique_ptr<qlist> PRInewObjectListFor(PRIdocument& document);
// Keeps a page's object list that holds no object as the document's spare (list is then null);
// any other list is left as it is.
void PRIdocKeepSpareList(PRIdocument& document, std::unique_ptr<qlist>& list);
// The packed flag column and back.
std::int32_t PRIpackObjectFlags(std::uint8_t f1, std::uint8_t f2, std::uint8_t f3);
void PRIunpackObjectFlags(std::int32_t packed, std::uint8_t& f1, std::uint8_t& f2, std::uint8_t& f3);

// ---- areas ----
int PRIdocAddArea(PRIdocument& document, const PRIarea& area);
int PRIdocEndArea(PRIdocument& document, std::uint32_t id);
int PRIdocDeleteArea(PRIdocument& document, std::uint32_t id);
void PRIdocGetArea(PRIdocument& document, std::int32_t row, PRIarea& area);
int PRIdocUpdateArea(PRIdocument& document, const PRIarea& area, std::int32_t row, bool move);
int PRIdocGrowArea(PRIdocument& document, const PRIposition& position, bool allowShrink);
// The row of an area (0 when missing); without exact, the row it would be inserted at. A negative
// id -n asks for the n-th area.
std::int32_t PRIdocFindArea(PRIdocument& document, std::int64_t id, bool exact);
bool PRIdocAreaFits(PRIdocument& document, const PRIposition& position, bool checkGrowth);
bool PRIdocAreaKeptTogether(PRIdocument& document, const PRIposition& position);
bool PRIdocAreaHoldsPage(PRIdocument& document, std::int32_t page);
