// windows/windesignedit: changing the field records of a design window's class. Copying, cutting,
// pasting and deleting the selection (through the program's clipboard), adding a field with the
// defaults of its kind, making the live fields of new records, and keeping the container
// references of the records right when fields are renumbered or moved.
//
// The class record is the truth: every change here first writes the design back (so that moves
// made in the window are not lost), changes the records, and then makes the window's live fields
// follow (new records get their fields; a deletion or a reordering builds the fields again).
//
// A copy is a temporary class held in memory: the class record with only the copied fields left
// in its two lists, their rectangles moved to the copy's origin. On the clipboard it travels as the
// packed class record under the program's type of its kind (2 window, 3 report, 33 remote form).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi.h"

class crb;
class fldbasic;
class fldwindesign;
class tqappfile;
class wrfmt;
class xwnd;

// The clipboard types of class data, and the design messages of this file.
inline constexpr int WINSTclipWindow = 2, WINSTclipReport = 3, WINSTclipRemote = 33, WINSTclipPicture = 18;
enum : int {
    WINSTmsgDeleteRecord = 61,
    WINSTmsgCopyFields = 62,
    WINSTmsgPasteFields = 63,
    WINSTmsgAddField = 64,
    WINSTmsgCreateObjects = 65,
    WINSTmsgCreateField = 66,
    WINSTmsgMoveOrder = 67,
};
// The messages that refuse a paste between a remote form and a window class.
inline constexpr int WINSTtextNoWindowIntoForm = 8927, WINSTtextNoFormIntoWindow = 8926;
// The record kind of a pasted picture, and the field attribute that takes its picture data.
inline constexpr int WINSTpictureKind = 72, WINSTpictureData = 445;
// The undo step that keeps the class as it was before a deletion.
inline constexpr int WINSTundoDeletion = 5;
// The height a placed field whose type settles its own height starts with.
inline constexpr int32_t WINSTlineHeight = 20;
// The first ident a field may have: an ident of 1000 or less is moved above it.
inline constexpr int32_t WINSTidentFloor = 1000;

// A copy record: the temporary class and what kind of class it was copied from.
struct WINScopyRecord {
    tqappfile* library = nullptr;
    std::unique_ptr<wrfmt> format;
    int kind = 0;  // 2 window, 3 report, 33 remote form
};

// What a drop hands the adding of a field (design message 64).
struct WINSTdropRecord {
    int32_t container = 0;  // the container's field number in the class (0: the window)
    qrect rect;             // the field's rectangle in its container (inclusive edges)
    bool sized = false;     // the drag sized the field (else the kind's default size may apply)
    // A field of a class dragged in (the source record and its kind code), else null.
    crb* sourceRecord = nullptr;
    int sourceKind = 0;
    std::string componentLibrary, componentName;  // a component dragged from the store (kind 14)
};

// The argument of design message 64 (62 and 63 take an FLDMODcopyRequest, 67 an FLDMODorderMove).
struct WINSTaddRequest {
    int kindCode = 0;
    WINSTdropRecord drop;
};

// ---- copying and pasting
// Copies the selected own fields (with every field inside them) into a temporary class; false, the
// record untouched, when the class cannot be read. With write the copy is checked by packing and
// reading it back.
bool WINSTcopyFields(fldwindesign& w, WINScopyRecord& out, bool write);
// Pastes the fields of a copy into the class at the placement offset (top-level fields only; they go
// into the container given, 0 the window); the new field numbers come back in pasted. 0, or an
// error number with nothing pasted.
int WINSTpasteFields(fldwindesign& w, WINScopyRecord& copy, qpoint placement, int32_t container, bool check,
                     std::vector<int32_t>* pasted);
// Pastes a copy at the placement into the container and makes the window's fields follow, the
// pasted ones selected: 0, or an error number.
int WINSTpasteCopy(fldwindesign& w, WINScopyRecord& copy, qpoint placement, int32_t container);
// The edit commands: 0, or an error number.
int WINSTcopy(fldwindesign& w);
int WINSTcut(fldwindesign& w);
int WINSTpaste(fldwindesign& w);
void WINSTdeleteSelection(fldwindesign& w);
// Reads class data of the clipboard into a copy record: 0, 1 when the clipboard holds none, or the
// message that refuses it here.
int WINSTreadClipboard(fldwindesign& w, WINScopyRecord& out);
// The union of the rectangles of the copy's top-level fields (both lists), in pixels.
bool WINSTcopyBounds(WINScopyRecord& copy, qrect& out);

// ---- records and their fields
// Removes the record of a field number (design message 61): whether one was removed.
bool WINSTdeleteFieldRecord(fldwindesign& w, int32_t number);
// Removes tab n of the tab or paged pane of record number from the class (the fields on the tab
// must be deleted first), and builds the design again with the pane selected; false when it
// could not.
bool WINSTremovePaneTab(fldwindesign& w, int32_t number, int n);
// The fields of the records lines shown on every page of the tab or paged pane of record number,
// or on their own tab only, and the design built again with them selected.
bool WINSTsetPaneShared(fldwindesign& w, int32_t number, const std::vector<int32_t>& lines, bool shared);
// Makes the live fields of the records inside the container (0: the window) that have none: the
// count made; with select the new ones are selected.
int WINSTcreateFieldObjects(fldwindesign& w, int32_t container, bool select);
// The live field of a record of the class's own in the window, or null.
fldbasic* WINSTfieldOfRecord(fldwindesign& w, int32_t number);
// Adds a field (design message 64): the new field number, 0 when nothing was added.
int32_t WINSTaddField(fldwindesign& w, int kindCode, const WINSTdropRecord& drop);
// Inserts a new record of the kind after a number (0: at the end of its list) with a new ident:
// the new field number (16384 added for the second list), 0 on failure.
int32_t WINSTinsertFieldRecord(wrfmt& format, int kindCode, int32_t after);
// The colours, border, flags and settings a new field of the kind has in the format's current
// record (its text, place and size left as they are).
void WINSTkindDefaults(int kindCode, wrfmt& format);
// The defaults of a new field of the kind in the format's current record.
void WINSTfieldDefaults(int kindCode, int32_t container, const qrect& rect, bool unsized, wrfmt& format);
// The rectangle and colours of a new window class.
void WINSTnewWindowDefaults(wrfmt& format);

// Places a component into the front design window (a double click in the component store): a new
// field of the type code, or a copy of the stored field record, centred in the window's client
// area. The new field number, 0 when no design window takes it.
int32_t FLDMODinsertComponent(int typeCode, crb* fieldRecord, const std::string& componentLibrary,
                              const std::string& componentName);
// Drops a component at a screen point (a drag from the component store): into the design window
// under the point, the field's top left at the point. The new field number, 0 when no design
// window is there.
int32_t FLDMODdropComponent(os::Point screen, int typeCode, crb* fieldRecord, const std::string& componentLibrary,
                            const std::string& componentName);
// The front design window of a window or remote form class, or null.
fldwindesign* WINSTfrontDesignWindow();

// ---- renumbering
// Every container reference of both lists mapped through the table (index the old number, value
// the new one; numbers outside it stay).
void WINSTshiftContainers(wrfmt& format, const std::vector<int32_t>& renumbering);
// The container references of the fields from the starts moved by delta; one without a container
// takes the base.
void WINSTrenumberContainers(wrfmt& format, int32_t delta, int32_t base, int32_t firstStart, int32_t secondStart);
// The container references of one list between from and to (inclusive): from becomes to and the
// others shift one place toward from (up) or away from it.
void WINSTmoveFieldNumbers(wrfmt& format, bool second, int32_t from, int32_t to, bool up);
// Moves a field within its list (design message 67); false between the lists or out of range.
bool WINSTmoveFieldOrder(fldwindesign& w, int32_t from, int32_t to);
bool WINSTmoveRecordOrder(wrfmt& format, int32_t from, int32_t to);
// Every top-level field from the start to the end of its list moved by the offset.
void WINSTmoveRects(wrfmt& format, int32_t start, qpoint offset);

// ---- small helpers
// Frames the client area's inner rectangle four times, a visual cue.
void WINSTflashRect(xwnd* window);
// Whether a container above the field is a table.
bool WINSTisInTable(fldbasic* field);
