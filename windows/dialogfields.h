// windows/dialogfields: the fields of the program's own dialog windows, built from the items of a
// dialog template of the text module, and the rules that keep windows on the work area.
//
// A template item names its field class by a code (2000 to 2099, dialogtemplate.h). Each code has
// a maker: the field classes of other layers register theirs (WNDsetFieldMaker); push buttons,
// check boxes, radio buttons, group boxes and entries of one or several lines are the field
// layer's own classes (they draw their boxes and take clicks and typing); any other code gets
// the dialog field below, which keeps the item's kind, number, place, caption and second text
// and draws its caption, so a dialog stays whole while a class is missing. Codes outside the
// table (an ordinal class, an unknown name, 2006, 2019, 2029 to 2097) make nothing and the
// building goes on. A group box takes the items after it as its children until an item of code
// 2026 (or the next group box) comes. The fields are linked in template order, each behind the
// one made before it, so a radio group runs from its first button on; the windows stack as they
// are made, each later one in front.
//
// The work area is the screen less the four docking areas; stored window sizes are clamped so a
// window never gets a width or height below 1.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/dialogtemplate.h"
#include "fields/container.h"
#include "fields/field.h"

struct xwnd;

// Item codes with a meaning of their own.
enum : int {
    WNDcodeList = 2000,
    WNDcodeCombo = 2001,
    WNDcodePopupMenu = 2002,
    WNDcodePalette = 2003,
    WNDcodeToolbar = 2004,
    WNDcodeMenuBar = 2005,
    WNDcodeBackgroundOnly = 2006,
    WNDcodeRuler = 2007,
    WNDcodePopupColours = 2008,
    WNDcodePopupPatterns = 2009,
    WNDcodePopupLines = 2010,
    WNDcodeDropList = 2011,
    WNDcodeStatusBar = 2012,
    WNDcodeButtonArea = 2013,
    WNDcodeCheckBox = 2014,
    WNDcodeTabStrip = 2015,
    WNDcodeRadio = 2016,
    WNDcodePushButton = 2017,
    WNDcodeGroupBox = 2018,
    WNDcodeStatic = 2020,
    WNDcodeTreeList = 2021,
    WNDcodeStringGrid = 2022,
    WNDcodeEntry = 2023,
    WNDcodeMultiLine = 2024,
    WNDcodeComponent = 2025,
    WNDcodeEndGroupBox = 2026,
    WNDcodeTabPane = 2027,
    WNDcodeIconArray = 2028,
    WNDcodeDebugDisplay = 2098,
    WNDcodeStub = 2099,
};
// Item numbers that make a push button the window's default and cancel button.
enum : int32_t { WNDitemDefaultButton = 254, WNDitemCancelButton = 255 };
// Words of the localisation settings that label such a button when its caption is empty.
enum : int { WNDwordOk = 9, WNDwordCancel = 10 };
// The docking areas' edges.
enum : int { WNDedgeTop = 1, WNDedgeBottom = 2, WNDedgeLeft = 3, WNDedgeRight = 4 };

// What building an item asks of a maker: the creation record made from the item (kind, number,
// rectangle, styles, border, parent), the item itself and the flags and arguments read from its
// style bits for its code. A maker answers the new field (not yet given its window) or null.
struct WNDitemBuild {
    int code = 0;
    const RESitem* item = nullptr;
    uint32_t fieldFlags = 0;     // flags of the field (list flags, check box flag 2, ...)
    uint32_t scrollFlags = 0;    // 0x10 and 0x20: the record's scroll bars
    int32_t styleArgument = 0;   // the push button's style, the ruler's mode, the docking mode
    int32_t pictureNumber = 0;   // a picture push button's picture (bits 20 to 23)
    int32_t mode = -1;           // the button's or the text's mode (-1: none given)
    int32_t variant = 0;         // the combo box's variant (1 plain, 2, 3)
    bool firstOfGroup = false;   // a radio button that starts a group
};
using WNDfieldMaker = std::function<fldbasic*(FLDCREATE& record, const WNDitemBuild& build)>;
// Registers the maker of a code (an empty one gives the code back to the dialog field).
void WNDsetFieldMaker(int code, WNDfieldMaker maker);

// The field a code makes when no maker is registered: it shows its caption.
class fldDialogField : public fldbasic {
public:
    fldDialogField(const FLDCREATE* record, int itemCode);
    bool paint(os::Win win, WNDpaintStruct& ps) override;
    // A static text takes neither keys nor the focus, as the field class of static texts does:
    // the first field of a window to take the focus comes to the front, and a stand-in there
    // would cover the fields made in its place.
    void setDefaultStyle() override;
    int itemCode = 0;
    uint32_t fieldFlags = 0;
    int32_t styleArgument = 0, pictureNumber = 0, mode = -1;
};

// Draws a field's text in its font and colour, line by line (CR, LF or CR LF break a line): the
// look of the dialog fields and of the stand-ins of field classes not built yet.
bool WNDpaintTextLines(fldbasic* field, WNDpaintStruct& ps);

// The top field of a window of the program's own made from a template: it belongs to its window
// object, which deletes it when the window goes (WNDdestroyDialogRoot).
class fldDialogWindow : public fldwindow {
public:
    using fldwindow::fldwindow;
};
// Makes the window object of template n for the top field (hidden); null, with the field
// deleted, when the template is missing.
xwnd* WNDopenDialog(fldDialogWindow* root, uint32_t templateNumber);
// Deletes a top field of the program's own windows: false for any other field.
bool WNDdestroyDialogRoot(fldbasic* root);

// The field kind a code makes (0: the code makes no field).
int32_t WNDkindOfCode(int code);
// The border style of an item's style word and code (0 for push buttons; unknown values 0).
int WNDborderStyleOf(uint32_t style, int code);

// Builds the fields of a template's items below the parent field (a window's top field), until
// the reader has no more items. Answers the count of fields made.
int WNDbuildFieldsFromTemplate(RESreader& reader, fldbasic* parent);
// The same for the window objects' service (the count not wanted).
void WNDbuildTemplateFields(RESreader& reader, fldbasic* root);
// Builds the fields of dialog template `templateNumber` inside `root`; false when the template
// does not open.
bool WNDbuildFieldsOfTemplate(uint32_t templateNumber, fldbasic* root);
// The second text of a dialog field (what its item's text held before "~"); empty without one.
std::string WNDsecondTextOf(const fldbasic* field);
// The direct or deeper child of a field with a field number, or null.
fldbasic* WNDfieldByNumber(fldbasic* root, int32_t number);
// A template item that stands in for a field the window makes itself: its place in the window's
// client coordinates (the fallback without one); the stand-in is hidden and gives up its number.
qrect WNDretireStandIn(fldbasic* root, int32_t number, const qrect& fallback);

// ---- the work area
// The work area: the screen less the docking areas of the mask (15: all four).
qrect WNDworkArea(uint32_t mask = 15);
// Centres a window on the work area when it is smaller in both directions; else leaves it.
void WNDcenterOnWorkArea(xwnd* object);
// Moves a window that covers the open property inspector beside it, on the side with more room,
// narrowed to that room when it is wider; true when it moved.
bool WNDplaceClearOfInspector(xwnd* object);
// The rectangle centred (inclusive coordinates), or unchanged when it is not smaller than the area.
qrect WNDcentredRect(const qrect& window, const qrect& area);
// A new window's place: its corner from the cascade placement, its size kept; back to the work
// area's top-left corner when it does not lie wholly inside it.
void WNDkeepOnWorkArea(qrect& rect);
// The work area's size with origin 0,0: 2 less high with a bottom docking area, 2 less wide with
// a right one.
void WNDworkAreaSize(qrect& out);
// The sizes of the docking areas (top, bottom, left, right), as the docking manager reports them;
// 0 while there is none. Tests and the menu layer set them.
struct WNDdockSizes {
    int32_t top = 0, bottom = 0, left = 0, right = 0;
    bool exists = false;  // the first docking area exists
};
WNDdockSizes& WNDdockingAreas();
// Moves and stretches the windows that carry edge-anchoring flags after the work area changed.
void WNDfollowWorkArea();
// Keeps windows clear of a docking area whose size changed from oldSize.
void WNDdockingAreaChanged(int edge, int32_t oldSize);
// One window's new rectangle (left, top, right, bottom exclusive) after the work area grew by dw,
// dh: anchoring bits 0 and 1 move (both) or stretch (one) horizontally, 2 and 3 vertically. The
// stored size is clamped to at least 1 each way.
qrect WNDfollowRect(const qrect& rect, uint32_t anchors, int32_t dw, int32_t dh, int32_t& storedWidth,
                    int32_t& storedHeight);
// Anchoring flags of a window object (bits 0 to 3), kept here by object.
void WNDsetAnchoring(xwnd* object, uint32_t anchors);

// Puts the styled-text escapes of an icon in front of a text: the icon escape (9) with the icon
// number, then escape 3 with 32.
void WNDprependIconEscapes(strxxx& text, int32_t iconNumber);
