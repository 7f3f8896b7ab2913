// fields/attributes: the properties every field has, whatever its kind: its name and number, place
// and size, colours and pattern, type, visibility and enabling, a few flags. A field class serves its
// own properties first and hands the rest to FLDattribute; what this does not serve answers false.
//
// Operations: 0 get (the value into result), 9 assign (value is the new value; result says whether it
// took effect; the field is marked changed first), 10 can-assign (result the permission), 30 value
// kind (of a property that holds a calculation: the item kind its text is read as, such as 0 a text
// with calculations in square brackets or 1 one calculation, and 16 for a plain text; properties
// that hold none do not answer).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "calc/valueref.h"
#include "fields/field.h"
#include "fields/textcalc.h"

class fldval;

enum : int {
    FLDopGet = 0,
    FLDopAssign = 9,
    FLDopCanAssign = 10,
    FLDopValueList = 29,  // the values a property offers, as a list (column 1 the text)
    FLDopValueKind = 30,
};

// Property ids served here (their notation names are texts 26000 + id).
enum : int {
    FLDpropName = 1,
    FLDpropNumber = 25,
    FLDpropTop = 401,
    FLDpropLeft = 402,
    FLDpropHeight = 403,
    FLDpropWidth = 404,
    FLDpropTextColour = 416,
    FLDpropPattern = 417,
    FLDpropHeightOnly = 439,
    FLDpropType = 441,
    FLDpropVisible = 446,
    FLDpropBackColour = 464,
    // Properties of background objects.
    FLDpropFont = 465,             // a number of the font table, from 1
    FLDpropLineStyle = 469,        // the pen width in the low byte, its pattern in the next
    FLDpropFloatingEdges = 470,    // the edge bits
    FLDpropBorder = 494,           // a border constant
    FLDpropLineColour = 720,
    FLDpropTextOnlyColour = 721,   // the colour of a text object's text
    FLDpropTiled = 1014,           // a picture repeats to fill its place
    FLDpropHasFocus = 505,
    FLDpropEnabled = 506,
    FLDpropActive = 514,
    FLDpropTooltip = 262,          // a text with calculations in square brackets
    FLDpropContextMenu = 760,      // the menu class shown as the context menu
    FLDpropDragMode = 508,         // a constant of 331 to 336, stored as its value
    // The field's event switches (key, mouse, right mouse, enable and show), in the order of its
    // option bits FLDoKeyEvents to FLDoStatusEvents.
    FLDpropKeyEvents = 692,
    FLDpropMouseEvents = 693,
    FLDpropRightMouseEvents = 694,
    FLDpropStatusEvents = 695,
    // The text properties (FLDtextAttribute).
    FLDpropFontSize = 466,
    FLDpropFontStyle = 467,
    FLDpropJustification = 468,
    FLDpropHorzScrollBar = 409,
    FLDpropVertScrollBar = 410,
    FLDpropHorzScrollPos = 498,
    FLDpropVertScrollPos = 499,
};
// Constants of the text properties: font styles 160 to 163 (by value), justifications 170 to 179.
inline constexpr int FLDfirstStyleConstant = 160, FLDlastStyleConstant = 163;
inline constexpr int FLDfirstJustConstant = 170, FLDlastJustConstant = 179;
inline constexpr int FLDlargestFontStyle = 31;
// Drag modes (property 508): the constants 331 to 336, whose values are the stored modes 0 to 5.
inline constexpr int FLDfirstDragConstant = 331, FLDlastDragConstant = 336, FLDlargestDragMode = 5;

// Floating edges (property 470) as the values of the constants 180 to 188 and back. Stored, bit 0
// moves the left edge, 1 the right, 2 the top and 3 the bottom; a constant's value says 1 the
// right edge follows, 2 the object moves across, 4 the bottom edge follows, 8 it moves down.
inline constexpr int FLDfirstEdgesConstant = 180, FLDlastEdgesConstant = 188;
int32_t FLDedgesToConstantValue(uint32_t stored);
uint32_t FLDedgesFromConstantValue(int32_t value);

// Border kinds (property 494) as the constants 1400 to 1420: 1401 to 1420 name the kinds 0 to 19
// (their values), 1400 the system look (255). On assignment the older constants 473 to 484 name the
// kinds 0 to 11, and a plain number is the kind itself.
inline constexpr int FLDfirstBorderConstant = 1400, FLDlastBorderConstant = 1420;
inline constexpr int FLDfirstOldBorderConstant = 473, FLDlastOldBorderConstant = 484;
inline constexpr int16_t FLDsystemBorderKind = 255;
// The constant that names a border kind, 0 when none does.
int FLDborderConstantOf(int32_t kind);
// The border kind a value names (a constant of ranges 1401 (1400 with withSystem) to 1420 or 473
// to 483 (484), or a kind of 0 to 19); false when it names none.
bool FLDborderKindOf(fldval& value, bool withSystem, int16_t& kind);

// The colour value that stands for a property's default colour.
inline constexpr uint32_t FLDcolourDefault = 0x80000031u;
// The first of the notation constants that name field types (441: 87 + type).
inline constexpr int FLDfirstTypeConstant = 87, FLDlastTypeConstant = 129;
// The smallest height and width an assignment gives a field.
inline constexpr int32_t FLDsmallestSize = 4;

bool FLDattribute(fldbasic* field, int id, int op, fldval* value, fldval& result);
// A field's property as a method or another field reaches it: an assignment (or can-assign) of
// what the field's style sets is refused (result false, answered); otherwise FLDattribute.
bool FLDattributeWithStyle(fldbasic* field, int id, int op, fldval* value, fldval& result);
// A property's text: a value read as OS characters, and a result set to OS characters.
std::string FLDvalueText(fldval& value);
void FLDsetResultText(fldval& result, const std::string& text);

// A property whose value is a calculation (a list field's line texts): its source read, or a new one
// read in the context; a text that does not read is refused and changes nothing. changed runs
// after a new one was taken. Its value kind is the calculation's kind.
bool FLDcalcProperty(FLDtextCalc& calc, const RECREF& context, int op, fldval* value, fldval& result,
                     const std::function<void()>& changed);
// Sets or clears the field's changed flag; set in design mode, the window's class changes too.
// Every assignment through FLDattribute sets it.
void FLDmarkChanged(fldbasic* field, bool changed);
// The font size (2 to 255), style bits (0 to 31, or a style constant) and justification (a
// justification constant; the value 3 is stored as 0) of a field's text; its scroll bars (409
// horizontal, 410 vertical: the window's style bits) and scroll positions (498, 499: set through
// the field's own scroll message, as a thumb moved there).
bool FLDtextAttribute(fldbasic* field, int id, int op, fldval* value, fldval& result);
// Assigns a colour property (416 the field's text colour, 464 its back colour, 721 the colour of its
// text specification) and redraws; the default colour becomes the system colour of that part. False
// for a value that is no number, or another property.
bool FLDsetColourAttribute(fldbasic* field, int id, fldval* value);
// A data name (443) of a field bound to a variable or column: get gives the bound reference's name;
// an assignment looks the name up in the context (an empty name unbinds) and hands a reference that
// differs from the bound one to rebind; a name that names nothing answers false and changes nothing.
bool FLDdataNameAttribute(const RECREF& context, const FVALREF& bound, int op, fldval* value, fldval& result,
                          const std::function<void(const FVALREF&)>& rebind);

// A border number of the stored form (1 to 16) and the border it stands for: the kind, the line
// style and the 3-D flag; and back.
struct FLDborder {
    int kind = 0;
    int lineStyle = 0;
    bool threeD = false;
};
FLDborder FLDborderFromNumber(int number);
int FLDborderToNumber(const FLDborder& border);
// The float code of the notation (1 stretch across, 2 move across, 4 stretch down, 8 move down)
// and the float flags of the drawing layer (bits 0 and 1 the left and right edges, 2 and 3 the
// top and bottom edges follow their container's size).
int FLDfloatToCode(int flags);
int FLDcodeToFloat(int code);
// What property 470 and column 21 keep of a field's window: its component kind when it is a
// component of its parent, else the float code of the edges that follow the parent's size.
int32_t FLDfloatOfWindow(os::Win w);
// The type number of a field kind (441), -1 when the kind has none; and the first kind of a type.
int FLDkindToType(int32_t kind);
int32_t FLDtypeToKind(int type);
// Types of fields a window class holds beyond those above: the rich-text entry, and six that
// share a kind with others (the ruler, the static text and the icon field keep the field base's,
// the colour, pattern and line palettes the palettes') and so are told apart by their class.
enum : int { FLDtypeRichText = 33, FLDtypeRuler = 34, FLDtypeStaticText = 35, FLDtypeIcon = 36, FLDtypeColourPalette = 37,
             FLDtypePatternPalette = 38, FLDtypeLinePalette = 39 };
// The type number of a field, -1 when it has none.
int FLDtypeOf(const fldbasic* f);

// The values a constant-valued property offers (operation 29): one row per named constant of
// first to last outside skipFirst to skipLast, its name in column 1 and the constant in column 2.
void FLDconstantList(int first, int last, int skipFirst, int skipLast, fldval& result);
