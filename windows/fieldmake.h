// Making the live field of a class format's field, and the small layout utilities beside it:
// scaling to the screen, floating edges, the next section kind of a report divider and bit 4 of
// column 13.
//
// A container builds its children one format field at a time: it names itself, its field number
// and the class word of the level being built in a WRFMTbuild and asks WRFMTmakeField for the
// current field of the format. Field classes that this program does not have yet are made as a
// stand-in that keeps the field's place, size, name, numbers and text; a field that cannot be made
// where it stands (a table inside a table) is made as a read-only stand-in showing the text of
// the error.
#pragma once

#include <cstdint>
#include <string>

#include "calc/valueref.h"
#include "fields/field.h"
#include "windows/winnums.h"

class crb;
class fldbobj;
class wrfmt;


// What a container hands the making of one of its fields.
class tqappfile;

struct WRFMTbuild {
    fldbasic* container = nullptr;  // the window field or the container field being built
    int32_t containerNumber = 0;    // its field number in the format (0: the window)
    // The class word of the level: the depth in bits 16 to 30, the class line in the low half.
    int32_t classWord = 0;
    // The place the field takes in its container (its live field number).
    int32_t number = 0;
    bool design = false;
    bool backgroundObjects = false;  // the window takes background objects
    os::Win parentWindow = 0;        // the window the field's window goes in (0: the container's)
    // The class whose variables the field's names refer to when the format is a copy that does
    // not know its class (a field made at run time from another class's field); 0: the format's.
    tqappfile* sourceLibrary = nullptr;
    int32_t sourceClass = 0;
    // Out: the field's ident and the error the field could not be made for (0: none).
    int32_t ident = 0;
    int error = 0;
};

// The stand-in of a field class that is not built yet: it keeps its record kind and shows its text.
class fldstandin : public fldbasic {
public:
    explicit fldstandin(const FLDCREATE* record, int recordKind);
    bool paint(os::Win win, WNDpaintStruct& ps) override;
    int recordKind = 0;
    bool readOnly = false;
};

// The count of fields under construction (other modules read it to know that a build runs).
int WRFMTfieldsUnderConstruction();

// Makes the live field of the format's current field inside build.container; false when nothing
// is made (no current field, another container's field, a second-list field the window does not
// take).
bool WRFMTmakeField(wrfmt& format, fldbasic*& out, WRFMTbuild& build);

// What the makers of list kinds (listfields/) share with the ones here: the context a field's data
// name and calculations are read in (the window instance's, else the class's), the current field's
// data name (column 9) read in it, and a data name written back as the reference it stands for.
RECREF WRFMTfieldContext(wrfmt& format, fldbasic* container);
// A new row of integer columns held in a column of the current field's record (null when it cannot
// be made); it replaces what the column held.
crb* WRFMTnewIntegerRow(wrfmt& format, int column, int columns);
void WRFMTreadDataRef(wrfmt& format, const RECREF& ctx, FVALREF& ref);
void WRFMTstoreDataName(wrfmt& format, const FVALREF& ref);

// Writes a live field as a new line of a format's first list in the container of that number: its
// kind, rectangle, own hidden and disabled settings, colours, pattern, name and text, with bit 30
// of column 13 (the form the record is written in). Answers the line, 0 when it could not be added.
int FLDstoreField(fldbasic* field, wrfmt& format, int32_t container);
// The current field record's rectangle in its container (columns 4 to 7); a negative height counts
// lines of the record's font (of the library's font table). True when the height was given in lines.
bool FLDreadRectFromRecord(wrfmt& format, tqappfile* library, qrect& out);
// Writes a background object as a new line of the format's second list in that container: its
// kind, place, own colours, border, text, style and name. Answers the line, 0 when it could not be
// added.
int WRFMTstoreObject(fldbobj& object, wrfmt& format, int32_t container);
// A text object's font and size from column 16 of the format's current record (an entry of the
// library's font table), and written back there; a record without a size leaves the object's font.
void WRFMTreadObjectFont(wrfmt& format, tqappfile* library, fldbobj& object);
void WRFMTstoreObjectFont(wrfmt& format, tqappfile* library, const fldbobj& object);

// ---- scaling to the screen (its rectangle: the drawing layer's screen rectangle)
int32_t WRFMTscaleCoordinate(int32_t value, bool vertical, int32_t designHeight, int32_t designWidth);
int32_t WRFMTscaleVertical(int32_t value, int32_t designHeight);
void WRFMTscaleRect(qrect& out, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t designWidth,
                    int32_t designHeight);
// The font at its size scaled by screen height over design height (unchanged for 0).
qfnt WRFMTscaleFont(const qfnt& font, int32_t designHeight);

// ---- bit 4 of column 13 of the current field
void WRFMTclearColumn13Bit4(wrfmt& format);
bool WRFMTcolumn13Bit4Clear(wrfmt& format);
void WRFMTsetColumn13Bit4(wrfmt& format);

// Moves or grows a rectangle by the current field's floating edges (appearance type 10).
void WRFMTfloatRect(wrfmt& format, qrect& r, int32_t dx, int32_t dy, bool keepPosition);
// A report divider's section kind from the divider above it.
void WRFMTnextSectionKind(wrfmt& format);

// A masked field's display format (column 36) or mask (column 37) as text, the stored reference
// to an entry of the library's table of its format kind (0 number, 1 date, 2 boolean, 3
// character) resolved; and a text stored there (by its entry number when the table holds it).
std::string WRFMTfieldFormatText(wrfmt& format, int column, int formatKind);
void WRFMTstoreFieldFormat(wrfmt& format, int column, int formatKind, const std::string& text);
