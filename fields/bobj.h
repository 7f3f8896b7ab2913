// fields/bobj: background objects, the shapes, lines, texts, pictures and borders drawn on a
// window or a container behind its fields, and the field that wraps one.
//
// A background object (fldbobj) is a record, not a field: its container keeps it in an array and
// draws it, and it has no window of its own. A field object (kind 1065) is a background object
// stored as a field of the first field list: a field wraps it so that a click gives events; the
// design field (kind 1064) wraps one in a design window so that it can be selected and dragged.
//
// Geometry: the rectangle is inclusive and kept with left <= right and top <= bottom; the flip
// flags remember that a line was drawn right to left or bottom to top, and unflipping gives its
// start (left, top) and end (right, bottom) points.
//
// Invariants:
// - An object is in the live-object registry (tag "BOBJ") from construction until its destructor
//   starts; holders keep (pointer, serial) and ask BOBJisValid, which never reads the object.
// - An array owns its objects; a wrapping field owns its one object.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fields/field.h"
#include "fields/textcalc.h"
#include "platform/gdicolours.h"
#include "platform/gdifonts.h"

class fldval;

// ---- kinds
enum : int16_t {
    BOBJkindStyledText = 64,
    BOBJkindRoundRect = 68,
    BOBJkindOval = 69,
    BOBJkindLine = 70,
    BOBJkindRect = 71,
    BOBJkindPicture = 72,
    BOBJkindBorder = 73,
    BOBJkindText = 74,
    BOBJkindComponent = 75,
};
// Properties of component objects: the names of the component library and of the component.
inline constexpr int BOBJpropComponentLibrary = 861, BOBJpropComponentName = 862, BOBJpropExtraValue = 1091;
// A text's text and a picture object's picture.
inline constexpr int BOBJpropText = 444, BOBJpropPicture = 445;
// The stored field type of a field object (its kind is then in column 3).
inline constexpr int32_t BOBJfieldObjectType = 19;
// Field kinds of the wrapping field: in a design window, and a field object.
inline constexpr int32_t FLDkindBackgroundDesign = 1064, FLDkindFieldObject = 1065;

// ---- flags
enum : uint8_t {
    BOBJinDesign = 0x01,
    BOBJwrapped = 0x02,
    BOBJchanged = 0x04,
    BOBJfieldObject = 0x08,
    BOBJreport = 0x10,
    BOBJflipH = 0x20,
    BOBJflipV = 0x40,
    BOBJkeepPixmap = 0x80,
};
enum : uint8_t { BOBJtiled = 0x01, BOBJhidden = 0x02 };
// Floating edges.
enum : int32_t { BOBJfloatLeft = 1, BOBJfloatRight = 2, BOBJfloatTop = 4, BOBJfloatBottom = 8 };

// ---- colours
inline constexpr uint32_t BOBJdefaultFore = 0x8000002e, BOBJdefaultBack = 0x8000002f, BOBJdefaultLine = 0x80000030,
                          BOBJdefaultText = 0x80000008, BOBJdefaultColour = 0x80000031;
// No fill, and no pen.
inline constexpr uint16_t BOBJnoPattern = 15;
// The limits of a text's font style bits and size, and the justification (3, justified) that only
// report objects keep.
inline constexpr int32_t BOBJlargestFontStyle = 31, BOBJlargestFontSize = 255, BOBJjustified = 3;
// The farthest an object's edge lies from the window's origin, and the most lines a text's height
// counts: a damaged record or a method's value beyond them is held at them.
inline constexpr int32_t BOBJlargestCoordinate = 1 << 24, BOBJmostLines = 10000;
// The entries of a library's font table a text object may name.
inline constexpr int32_t BOBJfontTableSize = 16;
// Superclass levels whose objects are built beneath a window's own.
inline constexpr int BOBJmaxDepth = 10;

// The columns of a background object's field record, as the reader of the class format gives
// them: a whole number of a column, and a column's stored bytes.
struct BOBJrecord {
    std::function<int32_t(int column)> number;
    std::function<std::string(int column)> bytes;
};
// A field record being written: the numbers already there (to keep the bits it does not own), a
// number to set, and the bytes of a column.
struct BOBJwriter {
    std::function<int32_t(int column)> number;
    std::function<void(int column, int32_t value)> setNumber;
    std::function<void(int column, const std::string& bytes)> setBytes;
};

// Columns of the field record.
enum : int {
    BOBJcolKind = 2,
    BOBJcolObjectKind = 3,
    BOBJcolLeft = 4,
    BOBJcolTop = 5,
    BOBJcolWidth = 6,
    BOBJcolHeight = 7,
    BOBJcolContent = 11,
    BOBJcolFlags = 12,
    BOBJcolFlags2 = 13,
    BOBJcolBack = 14,
    BOBJcolFore = 15,
    BOBJcolFontStyle = 17,
    BOBJcolJustification = 18,
    BOBJcolLineStyle = 19,
    BOBJcolPattern = 20,
    BOBJcolFloating = 21,
    BOBJcolContainer = 29,
    BOBJcolLineColour = 31,
    BOBJcolTextColour = 32,
    BOBJcolBorderKind = 42,
    BOBJcolComponentLibrary = 45,
    BOBJcolComponentName = 46,
};
// Bits of the second flags word: a line keeps its border kind; a picture draws without a kept
// pixmap; a picture is tiled.
inline constexpr uint32_t BOBJlineKeepsBorder = 0x400, BOBJnoPixmap = 0x100000, BOBJtiledBit = 0x400000;

// A line-style value: the pen width in the low byte, the pen pattern in the next.
inline int32_t BOBJlineStyle(const qpen& pen) { return (pen.width & 0xFF) | (int32_t(pen.pattern & 0xFF) << 8); }

class fldbobj {
public:
    fldbobj();
    virtual ~fldbobj();
    fldbobj(const fldbobj&) = delete;
    fldbobj& operator=(const fldbobj&) = delete;

    void setDefaults();
    bool isText() const { return kind == BOBJkindStyledText || kind == BOBJkindText; }
    bool isLine() const { return kind == BOBJkindLine; }
    // Drawn when not hidden, and always in a design window.
    bool shown() const { return !(moreFlags & BOBJhidden) || (flags & BOBJinDesign); }
    bool isTransparent() const { return !(flags & BOBJfieldObject) || pattern == BOBJnoPattern; }
    bool framed() const { return border.pen.width >= 1 && border.pen.pattern != BOBJnoPattern; }

    // The flip flags from a rectangle as given (right left of left, bottom above top), the
    // rectangle stored in order.
    void setRect(const qrect& given);
    // The flip flags from the rectangle as it stands, the rectangle put in order.
    void updateFlip();
    // The stored rectangle with the flips undone: a line's start and end points.
    qrect unflip() const;
    // A line's rectangle grown (or shrunk) by the pen width + 1 on every side.
    qrect lineInset(const qrect& r, bool outward) const;
    // The area the object covers (a line's grown by its pen).
    qrect area() const;

    // Draws the object into a device context at an offset (the owner's scroll position), clipped
    // to the paint rectangle when one is given.
    void draw(os::Dc* dc, const qrect* paintRect, qpoint offset = qpoint{});
    void invalidate(os::Win win);
    // Moves the floating edges: dx to the left (1) and the right (2), dy to the top (4) and the
    // bottom (8).
    void moveBy(os::Win win, int32_t dx, int32_t dy);

    // Reads the object from its field record (kind, colours, pattern, border, line, text, flags,
    // content and the rectangle, with a text's negative height counting lines of its font).
    void readFromRecord(const BOBJrecord& record);
    // The columns readFromRecord reads, written back; with skipPosition columns 4 to 7 stay as they
    // are (a field object's place is its field's).
    void writeToRecord(const BOBJwriter& record, bool skipPosition) const;
    // The notation properties of the object (requests 0, 9 and 10); false when not served.
    bool attribute(int id, int op, fldval* value, fldval& result);
    // The design environment's undo of one property change (the colours 416, 464, 720 and 721, the
    // pattern 417, shown 446, the font 465, its size 466, style 467 and justification 468, the line
    // style 469 and the border 494): mode 1 answers whether the property can be exchanged (low and
    // high get the range of the constants it takes: 160 to 163, 170 to 179 or 1401 to 1420; 0 for
    // none); mode 2 checks a value and converts it to what the object keeps (a constant to its
    // value); mode 3 stores a value checked so and gives back in value the one it replaced. Nothing
    // is redrawn. False for another property, another mode, or a value out of range.
    bool exchangeProperty(int mode, int id, fldval& value, int32_t* low = nullptr, int32_t* high = nullptr);
    // The entry (1 to 16) of the owner's library's font table (the report table for a report
    // object) whose font the text shows: its table's default entry when none has that font, 0
    // without a table. Setting an entry that names a font gives the text that font in its size;
    // false for another number or an entry without a font. fontEntryOfName answers the entry of a
    // name of the table in any case (0: none).
    int32_t fontTableEntry();
    bool setFontTableEntry(int32_t entry);
    int32_t fontEntryOfName(const strxxx& name);
    // The object's extra value (property 1091): an empty character value while it has none. An
    // empty value given frees it.
    void getExtraValue(fldval& result) const;
    void setExtraValue(fldval& value);
    // The colour a frame is drawn on: the foreground with pattern 1, else the background.
    uint32_t frameColor() const { return pattern == 1 ? fore : back; }

    // The drawing of each kind in its box (in order, in the device context's coordinates): a
    // rounded rectangle and an oval with the object's pen, a border of the window's border styles,
    // a text (its fill, then a plain text's lines or, for kind 64 with an owner, the styled text).
    void drawRoundRect(os::Dc* dc, const qrect& box, os::Handle pen);
    void drawOval(os::Dc* dc, const qrect& box, os::Handle pen);
    void drawBorder(os::Dc* dc, const qrect& box);
    void drawText(os::Dc* dc, const qrect& box);
    void drawPlainLines(os::Dc* dc, const qrect& box, const qfnt& f, const std::string& content) const;
    void drawStyledText(os::Dc* dc, const qrect& box, const qfnt& f, const std::string& content) const;

    int16_t kind = BOBJkindRect;
    int32_t identifier = 0;
    int32_t fieldNumber = 0;
    int32_t inheritedFrom = 0;
    qrect rect;
    int32_t floating = 0;
    uint32_t fore = 0, back = 0;
    uint16_t pattern = 1;
    WNDborderStruct border;
    qfnt font;
    uint32_t justification = 0;
    uint32_t textColour = 0;
    fldbasic* owner = nullptr;
    uint32_t ownerSerial = 0;
    os::Win window = 0;
    std::string content;  // the text (kinds 64, 74) or the picture (72)
    std::string name;     // its name in its class (none for objects made at run time)
    // Kind 75: the component library and the component it shows (the component layer draws it;
    // without that layer the object draws nothing and covers nothing).
    std::string componentLibrary, componentName;
    FLDtextCalc textCalc;  // a text's calculations in square brackets (none: shown as stored)
    uint8_t flags = 0;
    uint8_t moreFlags = 0;
    std::unique_ptr<fldval> extra;
    uint32_t serial = 0;
    // The style of the library's style table the object takes, and its own values meanwhile.
    qstyleslot styleSlot;
};

bool BOBJisValid(const fldbobj* object, uint32_t serial);

// ---- arrays of a container
using BOBJarray = std::vector<std::unique_ptr<fldbobj>>;
// Grows the array by one new object at the position (at the end when it lies outside) and
// answers it.
fldbobj* BOBJinsert(int position, BOBJarray& array);
void BOBJremove(int position, BOBJarray& array);
void BOBJfreeAll(BOBJarray& array);
// Moves the floating objects drawn in the window by the change of its size.
void BOBJfollowResize(os::Win win, int32_t dx, int32_t dy, BOBJarray& array);
// Draws the shown objects of an array, in order, into a paint.
void BOBJpaintAll(BOBJarray& array, os::Dc* dc, const qrect* paintRect, qpoint offset);

// A class's background records, as the container's class format reads them, with its superclass.
class BOBJsource {
public:
    virtual ~BOBJsource() = default;
    virtual int count() = 0;
    // The record n (from 1) and the container value it names (0: the window's background).
    virtual BOBJrecord record(int n) = 0;
    virtual int32_t containerOf(int n) = 0;
    virtual BOBJsource* superclass() = 0;
};
// Builds a container's objects: for the window's background (container value 0) the superclass's
// first, while fewer than BOBJmaxDepth levels lie above, so that inherited objects lie beneath.
// Inherited objects carry their depth in the high 16 bits of inheritedFrom.
void BOBJbuildFromClass(int depth, BOBJsource& source, int32_t container, fldbasic* owner, bool design,
                        BOBJarray& array);

// ---- the wrapping field
class fldbobjfield : public fldbasic {
public:
    explicit fldbobjfield(const FLDCREATE* record, bool fieldObject = true);
    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override;
    void createWindow(FLDCREATE& record) override;
    void setDefaults() override;
    void setDefaultStyle() override;
    void updateState() override { FLDapplyEntryRule(this, false); }
    bool eraseBackground(os::Win win, os::Dc* dc) override;
    bool paint(os::Win win, WNDpaintStruct& ps) override;
    bool mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag) override;

    fldbobj object;
    bool objectRead = false;  // the object holds what its record gave: the defaults stay off it
};

fldbobjfield* FLDasBackgroundField(fldbasic* field);
// The properties of a wrapped object (served before the field base's, except name and type).
bool FLDbackgroundAttribute(fldbasic* field, int id, int op, fldval* value, fldval& result);
