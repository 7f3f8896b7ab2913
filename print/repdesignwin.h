// print/repdesignwin: the report design window. One window per report class: the window
// (field kind 500), its body (1078) which owns the line table and the design objects, and the
// surface (1077), the body's child that shows the page and carries one design object per field
// of the class: section markers (1072), data and other fields (1073), picture fields (1074) and
// text objects, shapes and text fields (1076).
//
// The window works on the class through the class format; nothing reaches the library file until
// the window saves (on losing activation and on closing) or the library writes its changed
// classes back. The body keeps the design objects by field ident; they are rebuilt after every
// rebuild of the line table.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "fields/container.h"
#include "os/region.h"
#include "print/prinums.h"
#include "print/repdesign.h"
#include "print/repdesignlook.h"

class repdesignbody;
class repdesignsurface;

// The window flags of the design window.
enum : std::uint32_t {
    REPwinClosing = 1u << 0,
    REPwinConstructed = 1u << 2,
    REPwinEmbedded = 1u << 3,
    REPwinChangePending = 1u << 4,
    REPwinShowNames = 1u << 5,
};
// Grid flags.
enum : std::uint8_t { REPgridSnap = 1u << 1, REPgridSnapLines = 1u << 2, REPgridShow = 1u << 3 };

class repdesignwin : public fldwindow {
public:
    repdesignwin(const CLASSREF& cls, bool embedded);
    ~repdesignwin() override;

    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override;
    void createWindow(FLDCREATE& record) override;
    void setDefaults() override;
    void activate(bool on) override;
    // The report class's section properties; the rest as every window answers them.
    bool attribute(int id, int op, fldval* value, fldval& result, notationparams* params) override;
    // Class-change notifications (first: a CLASSREF* naming the class).
    intptr_t broadcast(int notification, intptr_t first, intptr_t second) override;
    bool canClose(int flag, int option) override;
    // The arrow keys move or size the selected fields; other keys take the window's default.
    bool keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag) override;
    fldbasic* getNextFocusable(bool, bool, int) override { return this; }

    // Saves the class (with the flag, also the collapsed set) unless the window is closing.
    void save(bool flag);
    void setTitle();
    // Selects the design object of a field ident; false when the class has no such field.
    bool showField(std::int32_t ident);
    bool embedded() const { return (winFlags & REPwinEmbedded) != 0; }

    CLASSREF cls;
    std::int32_t gridH = 8;   // thousandths of an inch
    std::int16_t gridV = 8;   // points
    std::uint8_t gridFlags = 0;
    repdesignbody* body = nullptr;  // a child field, owned by the field tree
    fldbasic* owningField = nullptr;
    // The answer of the last may-delete event (87) to the owning field: 1 lets fields go.
    int lastMayDelete = 1;
    std::uint32_t winFlags = 0;
    bool readOnly = false;
    // The sort fields dialog the window opened (a top window of its own; null when none).
    fldbasic* sortDialog = nullptr;
};

// The geometry the body keeps of the page (pixels).
struct REPpage {
    qrect page, printable;
    bool cached = false;
    std::int32_t margins[4] = {};  // left, top, bottom, right, thousandths of an inch
    std::int32_t columns = 0, columnWidth = 0;
};

class repdesignbody : public fldbasic {
public:
    explicit repdesignbody(const FLDCREATE* record, repdesignwin* window);
    ~repdesignbody() override;

    void createWindow(FLDCREATE& record) override;
    void setDefaults() override;
    intptr_t broadcast(int notification, intptr_t first, intptr_t second) override;

    // The design object of a field ident (null when none).
    fldbasic* objectOf(std::int32_t ident) const;

    repdesignwin* window = nullptr;
    repdesignsurface* surface = nullptr;
    REPlayout layout;
    REPpage page;
    std::int32_t sideWidth = REPdefaultSideWidth;
    std::map<std::int32_t, fldbasic*> objects;  // by field ident; children of the surface
    // What the window asked of the design environment: change events posted, method editor
    // openings and context menus (the environment's windows take them from here).
    int changeEvents = 0;
    int methodRequests = 0;
    int contextMenus = 0;
    bool changed = false;  // the class changed since it was last saved
};

class repdesignsurface : public fldbasic {
public:
    using fldbasic::fldbasic;
    void createWindow(FLDCREATE& record) override;
    void setDefaults() override;
    // The page: inherited lines shaded, the page framed (page-break lines outside page view),
    // the marked lines and the grid dots.
    bool paint(os::Win win, WNDpaintStruct& ps) override;
    // The sections' own borders and fills, where they print.
    void paintSectionBackgrounds(os::Dc& dc, const qrect& client);
    // A left press highlights the section under the pointer (with Ctrl it marks lines), a right
    // press highlights it for the context menu.
    bool mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag) override;

    repdesignbody* body = nullptr;
    std::uint8_t surfaceFlags = 0;  // bit 0 page view, bit 2 page-break lines, bit 3 embedded
    std::int16_t dragState = -1;
    std::int16_t markedFirst = 0, markedLast = 0;
};
enum : std::uint8_t { REPsurfPageView = 1, REPsurfBreaks = 4, REPsurfEmbedded = 8 };

// The design object of one field: its ident and its number in the field list.
class repdesignobject : public fldbasic {
public:
    using fldbasic::fldbasic;
    repdesignbody* body = nullptr;
    std::int32_t fieldIdent = 0;
    std::int32_t fieldNumber = 0;
    int reportKind = 0;
    std::int32_t line = 0;
    // A drag of the field under way: the point it was grabbed at, in its own pixels, and where
    // its window stood then.
    bool dragging = false;
    qpoint dragGrab{}, dragFrom{};
    // The field's fill and border as the class gives them (print/repdesignlook.h).
    bool framed = false;
    WNDborderStruct frameBorder;
    REPfieldFill frameFill;
};

// The properties of the field a design object shows, read from and written to the class through
// a field accessor (the design objects are rebuilt after a change): true when the class format
// answered the property.
bool REPdesignFieldAttribute(repdesignobject& object, int id, int op, fldval* value, fldval& result);

// The report design commands (message 1037) a field's design object answers before the field
// base: true when one was handled, its answer in answer. Selecting a field clears the marked
// lines; a double click opens the field's methods (not in an embedded window).
bool REPdesignFieldCommand(repdesignobject& object, int command, intptr_t argument, intptr_t& answer);
// The event procedure the field design objects share: the commands above, then the field base's;
// after it, command 12 locks (argument not 0) or unlocks the field and command 23 keeps its
// argument in the field's record.
intptr_t REPdesignFieldEvent(repdesignobject& object, os::Win win, uint32_t message, uintptr_t wp, intptr_t lp,
                             uint32_t flag);
inline constexpr int REPdesignLock = 12, REPdesignKeepValue = 23;
// Command 6: the design layer moved or sized the object. Its new place goes into the field's
// record: the left edge, the line and the offset in it (a field bound to its line gets offset 0
// and a changed line reorders the fields), the width and the height (a text too low for two of
// its lines becomes one line high; a line keeps a negative width or height). Locked, inherited
// and read-only fields stay as they are.
inline constexpr int REPdesignMoved = 6;
// The mouse on a field's design object: a left press selects the field (with Shift it adds it to
// the selection, or takes it out) and, unless the field is locked or the window read-only, starts
// dragging it; the release puts it where it was dragged to (command 6), snapped to the lines when
// the window snaps. A double click opens its methods. True when the message was taken.
bool REPdesignFieldMouse(repdesignobject& object, uint32_t message, const qkey& key, qpoint point);
void REPdesignFieldMoved(repdesignobject& object);
// The drawing layer's rectangle of an object's whole client area: a client rectangle holds its
// last column and row, the drawing layer's ends before them. A pixel left out shows whatever was
// on the screen there before.
inline os::Rect REPclientPixels(const qrect& c) { return os::Rect{c.left, c.top, c.right + 1, c.bottom + 1}; }
// Commands 16 and 20, a button pressed on a field: no marker stays current; a left press on a
// selected field leaves selected only the fields of its own section; the marked lines go.
void REPdesignFieldPressed(repdesignobject& object, bool left);

// An alignment of 3 (or any, when forced) becomes 0 with flag word B bit 27 set, which stands for
// what 3 meant; whether the field changed.
bool REPnormaliseAlignment(wrfmt& format, bool force);

// The design window's parts above a field, by their kinds, walking up its parents (the field
// itself is not looked at): the surface (1077), the body (1078) and the design window (500), or
// null; the class the enclosing design window edits, and the class the enclosing body shows (an
// empty reference when there is none).
repdesignsurface* REPfindDesignSurface(fldbasic* field);
repdesignbody* REPfindDesignBody(fldbasic* field);
repdesignwin* REPfindEnclosingDesignWindow(fldbasic* field);
const CLASSREF* REPdesignWindowClass(fldbasic* field);
CLASSREF REPdesignBodyClassRef(fldbasic* field);

// Data fields and every kind not shown otherwise (1073), showing their data name.
class repdesignfield : public repdesignobject {
public:
    using repdesignobject::repdesignobject;
    bool paint(os::Win win, WNDpaintStruct& ps) override;
    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override
    {
        return REPdesignFieldEvent(*this, win, message, wp, lp, flag);
    }
    bool attribute(int id, int op, fldval* value, fldval& result, notationparams* params) override;
    bool mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag) override
    {
        return REPdesignFieldMouse(*this, message, key, point) || repdesignobject::mouseEvent(win, message, key, point, flag);
    }
    std::string label;
};
// Picture fields (1074): a frame with a placeholder.
class repdesignpicture : public repdesignobject {
public:
    using repdesignobject::repdesignobject;
    bool paint(os::Win win, WNDpaintStruct& ps) override;
    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override
    {
        return REPdesignFieldEvent(*this, win, message, wp, lp, flag);
    }
    bool attribute(int id, int op, fldval* value, fldval& result, notationparams* params) override;
    bool mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag) override
    {
        return REPdesignFieldMouse(*this, message, key, point) || repdesignobject::mouseEvent(win, message, key, point, flag);
    }
};
// Text objects, shapes, picture objects and text fields (1076). Message 36 asks its minimum size
// (lp a qpoint*): 4 by 4 pixels, none for a line.
class repdesigntext : public repdesignobject {
public:
    using repdesignobject::repdesignobject;
    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override;
    bool eraseBackground(os::Win win, os::Dc* dc) override;
    bool paint(os::Win win, WNDpaintStruct& ps) override;
    bool attribute(int id, int op, fldval* value, fldval& result, notationparams* params) override;
    bool mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag) override
    {
        return REPdesignFieldMouse(*this, message, key, point) || repdesignobject::mouseEvent(win, message, key, point, flag);
    }
    std::string label;
};

class repsectionmarker : public repdesignobject {
public:
    using repdesignobject::repdesignobject;
    // The marker's notation: the field properties of its record through a field accessor.
    bool attribute(int id, int op, fldval* value, fldval& result, notationparams* params) override;
    // A subtotal heading or subtotal takes the data name of its sort field as its caption, a
    // position marker its line's name.
    void updateCaption(wrfmt& format);
    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override;
    bool mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag) override;
    bool eraseBackground(os::Win win, os::Dc* dc) override;
    bool paint(os::Win win, WNDpaintStruct& ps) override;
    void setDefaults() override;
    void setCaption(const strxxx& text);
    // The text the marker shows: the caption (after the subtotal message for subtotal markers),
    // else the section's name.
    void captionText(strxxx& out);

    std::string name;     // the field's name
    std::string caption;  // OS character set
    int sectionType = 0, pageMode = 0, positionMode = 0;
    std::int32_t spaceNeeded = 0, positionOffset = 0;  // thousandths of an inch
    std::int32_t extent = 0;
    std::uint32_t columnFlags = 0;  // the column-12 flags 0x8000000 and 0x10000000
    std::string printIf;  // the print-if text
    std::uint8_t options = 0;
    std::int32_t inheritance = 0;
    // A drag under way: the grab point and the marker's top when it started.
    bool dragging = false;
    bool collapsePending = false;
    std::int32_t dragGrab = 0, dragTop = 0;
};
enum : std::uint8_t {
    REPmarkFirstOption = 1,
    REPmarkSecondOption = 2,
    REPmarkAsLine = 4,
    REPmarkCollapsed = 8,
    REPmarkOwnBackground = 16,
    REPmarkClickOnly = 32,
};

// ---- making the design objects (an existing object is kept)
repdesignobject* REPmakeDesignField(repdesignfield*& out, repdesignbody& body, const qrect& rect);
repdesignobject* REPmakeDesignPicture(repdesignpicture*& out, repdesignbody& body, const qrect& rect);
repdesignobject* REPmakeDesignText(repdesigntext*& out, repdesignbody& body, const qrect& rect);
repdesignobject* REPmakeSectionMarker(repsectionmarker*& out, repdesignbody& body, const qrect& rect);

// ---- markers (design commands: message 1037, wp the sub-code, lp a qpoint* for 13, 16, 20)
enum : int {
    REPdesignSelect = 1,
    REPdesignDeselect = 2,
    REPdesignDoubleClick = 13,
    REPdesignLeftDown = 16,
    REPdesignRightDown = 20,
};
// The one-line summary of a marker's print options.
void REPmarkerSummary(const repsectionmarker& marker, strxxx& out);
// The cursor a marker shows at a point (0: the default for the hit).
std::uint32_t REPmarkerCursor(const repsectionmarker& marker, qpoint point, bool onClient);
// A press on a marker: the collapse box, or the marker made current (and dragged on a left
// press, the context menu on a right one).
bool REPmarkerPress(repsectionmarker& marker, int command, qpoint point);
// Opens the method editor on the methods of a design object's field in the real class.
void REPopenFieldMethods(repdesignobject& field);
// Selects a marker as a click would, without dragging it.
void REPclickMarker(repsectionmarker& marker);
// Dragging a marker from a grab point: begun here, then followed and ended with the mouse.
void REPdragMarker(repsectionmarker& marker, qpoint point);
void REPdragMarkerMove(repsectionmarker& marker, qpoint point);
void REPdragMarkerEnd(repsectionmarker& marker, qpoint point);
// Moves the marker so that its line starts at a surface y, not above the lowest line above it
// that holds a field; lines past the end are empty lines.
void REPdragMarkerTo(repsectionmarker& marker, std::int32_t top);
std::int32_t REPmarkerLowestTop(const repsectionmarker& marker);
void REPhighlightMarker(repdesignbody& body, std::int32_t ident);
void REPsetCurrentMarker(repdesignbody& body, repsectionmarker* marker);
// Highlights the marker of the last marker line above y; answers its ident.
std::int32_t REPhighlightAt(repdesignbody& body, std::int32_t y);
std::int32_t REPfirstVisibleMarker(repdesignbody& body);
// The visible marker object nearest below or above a surface y (position markers when asked).
repsectionmarker* REPmarkerNear(repdesignbody& body, std::int32_t y, bool below, bool positions);
void REPmarkerExtentChanged(repdesignbody& body, repsectionmarker& marker, std::int32_t extent);
void REPdeleteAllMarkers(repdesignbody& body);

// ---- editing
// Adds a field of a kind at a surface rectangle (its size used when sized, else the kind's
// default) to the real class; the new field's ident, or 0 when the class refuses it.
std::int32_t REPaddFieldAt(repdesignbody& body, int kind, const qrect& rect, bool sized);
// Snaps a dragged rectangle (surface pixels): moving with snap-to-lines snaps its left and top
// edges, resizing with snap-to-grid the edges the handle (0 to 7) moves.
void REPsnapRect(repdesignwin& window, qrect& rect, int handle, bool resizing, qpoint minimum, bool inclusive);
// Moves the marker below a section down until the section is at least height pixels high.
void REPextendSection(repdesignbody& body, std::int32_t markerIdent, std::int32_t height);
// The arrow keys on the selected fields (Ctrl sizes, Shift steps by the grid); false for
// other keys.
bool REParrowKey(repdesignbody& body, int virtualKey, bool shift, bool ctrl);
// The marked line range: stored in order with marker lines trimmed from both ends (crossed
// ends stay swapped); commands 48 (delete the lines) and 49 (insert one above the range).
void REPmarkLines(repdesignbody& body, std::int32_t first, std::int32_t last);
bool REPhasMarkedLines(const repdesignbody& body);
void REPdeleteMarkedLines(repdesignbody& body);
void REPinsertMarkedLine(repdesignbody& body);
// The pointer's distance from the left and top of its section, in the user's unit; false
// outside every section.
bool REPpointerText(repdesignbody& body, qpoint point, strxxx& out);

// ---- clipboard and deletion (clipboard type 3: the packed class record of the fields)
// The selected own fields as a class record, each at its absolute position (property 5 in
// pixels, offset 0); with put, also on the clipboard. Empty when nothing could be copied.
std::string REPcopySelection(repdesignbody& body, bool put);
// Pastes the fields of a packed class record into the real class, moved by (x, y) pixels.
bool REPpasteClass(repdesignbody& body, const std::string& bytes, std::int32_t x, std::int32_t y);
// The fields on the clipboard into the highlighted section; false without one.
bool REPpaste(repdesignbody& body);
// Deletes the selected fields (not inherited or locked ones), or the current marker's section.
void REPdeleteSelection(repdesignbody& body, bool forced);
void REPcopyToClipboard(repdesignbody& body);
void REPcut(repdesignbody& body);
// The smallest rectangle holding every field of a format, pixels.
qrect REPboundingRect(const REPlayout& layout, wrfmt& format, bool reportUnits);
// An embedded window asks its owning field (event 87) before it deletes fields.
bool REPownerAllowsDelete(repdesignwin& window);

// ---- commands (message 1031: wp the design-menu command)
// A design-menu or toolbar command; false for one the window does not know.
bool REPdesignMenuCommand(repdesignwin& window, int command);
// Command 28: the page set-up dialog on the class's own print set-up (a copy of the global job
// while it has none); a changed set-up is stored in the class and the page is laid out again.
void REPpageSetupChanged(repdesignbody& body);
// Commands 601 to 604: the selected fields move back or forward in the field list, past shapes
// and pictures (kinds 65 to 73) only; the first and the last field stay.
void REPrestackSelected(repdesignwin& window, int command);
// Section properties 213 to 229 and 237 to 244: whether the section exists; setting adds or
// removes it.
bool REPsectionProperty(repdesignwin& window, int id, int op, fldval* value, fldval& result);

// ---- the page (pixels; A4 with 0.2-inch printable insets while no printer page is known)
void REPcomputePage(repdesignbody& body);
// The class's margins (thousandths of an inch); margins that leave less than 9 pixels of page
// are reset to about two pixels each and written back to the class.
void REPreadMargins(repdesignbody& body);
// Whether a margin (property 520, 521, 522 or 568) of that size leaves the page printable.
bool REPmarginFits(repdesignbody& body, int property, std::int32_t mils);
// A class that asks for it (flag 0x100) once gets the printer's unprintable edges added to its
// margins when it is opened.
void REPmakeMarginsPrintable(repdesignwin& window);
// Recomputes the page and the surface's size; callers then rebuild the design objects.
repdesignbody& REPrelayout(repdesignbody& body);
void REPsetPageView(repdesignbody& body, bool on);
void REPsetMarkersHidden(repdesignbody& body, bool hidden);
// View bit 4 takes the first flag, bit 3 the second; the side panel shows while either is set.
void REPsetOutlineMode(repdesignbody& body, bool currentOnly, bool everyBracket);
void REPsetRulers(repdesignbody& body, bool rulers, bool sidePanel);
void REPsetSideWidth(repdesignbody& body, std::int32_t width);

// ---- functions of the window
// Opens the design window of a report class, or brings its open one to the front; with a field
// ident, selects that field. 0, or 1551 for a class that may not be changed.
int REPopenDesignWindow(const CLASSREF& cls, std::int32_t showField = 0);
// The open design window of a class; null when none, or while it has no platform window.
repdesignwin* REPfindDesignWindow(const CLASSREF& cls);
// The design grid of the class (the main record's size settings); a step of 0 becomes 8.
void REPreadDesignGrid(repdesignwin& window, wrfmt& format);
// Creates or updates the design object of every field of the edit copy (first time: markers
// take the default colours and no fill).
void REPbuildDesignObjects(repdesignbody& body, bool selectFirst = false);
// A field's rectangle within its line, pixels (right and bottom inclusive).
qrect REPfieldRect(const REPlayout& layout, wrfmt& format, crb* record);
// After a structural change: rebuild the table and the objects when the body is marked for
// reordering or the fields had to be normalised.
void REPrefreshStructure(repdesignwin& window);
// Notification 11: the whole class again (table with a new copy, objects).
void REPreloadWindow(repdesignwin& window);
void REPdestroyMarkerObject(repdesignwin& window, std::int32_t ident);
// The window stacking of the design objects follows the field order (all, or the selected).
void REPrestackObjects(repdesignwin& window, bool all);
// Closes a design window (saving its class) and frees it.
void REPcloseDesignWindow(repdesignwin* window);
// The window settings of group 18: rectangle, side-panel width, view flags.
void REPsaveWindowSettings(repdesignwin& window);
