// print/reportfield: one field of a report class as the report printer reads it. Report fields
// keep horizontal positions and sizes in 1/1000 inch and vertical ones as a line (1 to 1000)
// with an offset in points; the printer works in micrometres.
//
// Where a report field keeps what the printer reads (columns of its field record): 1 ident (the
// list row), 2 kind, 4 left, 5 line, 6 width, 7 height (points; -n a box of n text lines),
// 8 top offset (points), 9 data name, 11 calculation or text, 12 to 13 and 34 the flag set
// (flag n is bit n of column 12 for n below 32, bit n - 32 of column 13 below 64, bit n - 64 of
// column 34; the calculated flag is bit 2 of column 12, where the field's property sets it), 16 font, 17 text style, 18 alignment, 22 section type, 23 page mode, 24 position
// mode, 25 space needed and 26 offset (1/1000 inch), 32 text colour, 36 display format, 38 its
// mode, 39 aggregate kind, 40 print-if calculation, 62 fixed section height (1/1000 inch).
#pragma once

#include <cstdint>
#include <string>

#include "calc/valueref.h"

class wrfmt;
class crb;
class tqappfile;
struct qfnt;

// Field kinds as printed.
enum : int {
    REPkindData = 0,
    REPkindPicture = 6,
    REPkindComponent = 14,
    REPkindTextObject = 64,
    REPkindRoundRect = 68,
    REPkindOval = 69,
    REPkindLine = 70,
    REPkindRect = 71,
    REPkindPictureObject = 72,
    REPkindBox = 73,
    REPkindTextField = 74,
    REPkindComponentObject = 75,
    REPkindMarker = 80,
    REPkindNeverPrinted = 81,
};

// Field flags by number.
enum : int {
    REPflagNeverPrint = 12,  // on a picture field or picture object: print at its own size
    REPflagTotalled = 13,
    REPflagCalculated = 2,
    REPflagLoadRecord = 15,
    REPflagSuppressRepeats = 16,
    REPflagHideLine = 17,
    REPflagHideRest = 18,
    REPflagOwnCharset = 19,
    REPflagBrackets = 20,
    REPflagThousands = 21,
    REPflagPictureScaling = 24,  // a picture prints at its own size, scaled by its resolution
    REPflagNullText = 25,
    REPflagLineOffset = 26,
    REPflagFirstPage = 28,
    REPflagRecordSpacing = 35,
    REPflagNotInSubtotals = 61,
    REPflagEvaluateHidden = 62,
    REPflagWrap = 63,
    REPflagKeepAspect = 53,  // scaled into its field, a picture keeps its proportions
};

// Page modes and position modes of a section marker.
enum : int { REPpageNone = 0, REPpageNew = 1, REPpageIfShort = 2, REPpageKeepTogether = 3 };
enum : int {
    REPplaceBelow = 0,
    REPplaceFromTop = 1,
    REPplaceFromBottom = 2,
    REPplaceFromTopMargin = 3,
    REPplaceAboveBottomMargin = 4,
};

// Columns of a report field record that the window format has no name for.
enum : int {
    REPcolKind = 2,
    REPcolPageMode = 23,
    REPcolPositionMode = 24,
    REPcolSpaceNeeded = 25,
    REPcolSectionOffset = 26,
    REPcolFlagsHigh = 34,
    REPcolDisplayFormat = 36,
    REPcolFormatMode = 38,
    REPcolAggregate = 39,
    REPcolPrintIf = 40,
    REPcolSectionHeight = 62,
    REPcolResolution = 63,  // a picture's dots per inch: horizontal in the high half, vertical in the low
};

struct repfield {
    std::int32_t ident = 0;
    int number = 0;  // the field's number in the class
    int kind = 0;
    int line = 0;
    std::int32_t left = 0, width = 0;   // 1/1000 inch
    std::int32_t height = 0, offset = 0;  // points
    int section = 0, pageMode = 0, positionMode = 0;
    std::int32_t spaceNeeded = 0, sectionOffset = 0, sectionHeight = 0;  // 1/1000 inch
    std::uint32_t flagWords[3] = {};
    bool hasDataName = false;
    FVALREF dataName;
    std::string calculation, printIf, format;
    int formatMode = 0, aggregate = 0;
    std::int32_t font = 0, style = 0, justify = 0, textColour = 0;
    std::int32_t styleNumber = 0;  // a style of the library's style table (column 47), 0 none
    // How a shape looks: its fill (colours and pattern) and its border (kind, the pen's border
    // number and colour).
    std::int32_t backColour = 0, foreColour = 0, pattern = 0;
    std::int32_t borderKind = 0, borderNumber = 0, borderColour = 0;
    // A picture at its own size is measured at these dots per inch; 0 means the screen's.
    std::int32_t hres = 0, vres = 0;
    // A section marker's own background (its decoration) lies inside the section by these
    // margins: left, top, right, bottom (1/1000 inch).
    std::int32_t margins[4] = {};
    // A component field's or component object's library and component, by name.
    std::string library, component;
    // A field a superclass gives the class is read and evaluated in the context of the level
    // that defines it, where its names mean what they mean in that class.
    bool levelled = false;
    RECREF context;

    bool flag(int n) const { return n >= 0 && n < 96 && ((flagWords[n / 32] >> (n % 32)) & 1u) != 0; }
    bool isMarker() const { return kind == REPkindMarker; }
    bool isPicture() const { return kind == REPkindPicture || kind == REPkindPictureObject; }
    // Flag 12 is shared: the picture kinds read it as "no scaling" (the design's $noscale, which
    // a resolution also sets), every other kind as "never print".
    bool neverPrints() const { return kind == REPkindNeverPrinted || (flag(REPflagNeverPrint) && !isPicture()); }
    bool ownSizePicture() const
    {
        return isPicture() && (flag(REPflagNeverPrint) || flag(REPflagPictureScaling));
    }
    // Whether a section marker gives its section a border or a fill of its own.
    bool decorated() const;
    // A field's aggregate property stores its kind and marks flag 20 with it, so a field with an
    // aggregate kind is totalled, and its flag 20 is that mark rather than brackets for negatives.
    bool totalled() const { return flag(REPflagTotalled) || aggregate != 0; }
    bool bracketsNegatives() const { return flag(REPflagBrackets) && aggregate == 0; }
};

// The current field of the format; its data name is read in the context when one is given.
void REPreadField(wrfmt& format, repfield& out, const RECREF* context = nullptr);
// Sets a flag of the current field (for the code that builds report classes).
void REPsetFieldFlag(wrfmt& format, int n, bool on);

// Conversions into micrometres, rounded half up.
// The margins a field or section marker keeps in the record of its column 3, as top, left,
// bottom, right (out is left as it is without such a record).
void REPfieldMargins(crb& r, std::int32_t (&out)[4]);
std::int32_t REPmilsToMicrons(std::int32_t mils);
std::int32_t REPpointsToMicrons(std::int32_t points);

// The font a text field prints in: the entry of the library's report font table that column 16
// names, at its point size, in the style of column 17 (255 keeps the font plain), then the font
// name, size and text style of the library style the field names (column 47). A field whose
// column 16 gives no size, and no style's size, prints in the document's default size.
qfnt REPfieldFont(const repfield& field, tqappfile* library);
// The font name, size and text style a library style (by number) sets, put over a font; a
// style that is not there, or sets none of them, leaves the font as it is.
void REPapplyFieldStyle(std::int32_t styleNumber, tqappfile* library, qfnt& font);
