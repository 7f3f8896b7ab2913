// windows/windesignsel: the selection of a design window. Which fields are selected, fields of one
// group selected together, walks over the selection that reach every group once, the primary
// (first selected) field, and the property inspector following the selection. Every design
// window (window classes, remote forms, reports) shares it.
//
// All design operations reach a field through the design command: message 1037 with the code as
// its first argument and one argument as its second (FLDMODsend). A field answers codes 1 to 39
// with FLDMODapplyOperation unless its class answers the code itself.
//
// Visit bits: a walk that must reach each group once opens a visit level (every field's visit
// word shifts left, a fresh zero bit on top), flags what it did in bit 0 and closes the level
// (the words shift back), so a walk started inside another leaves the outer walk's flags as they
// were. Walks nest to 16 levels.
#pragma once

#include <cstdint>
#include <string>

#include "os/window.h"
#include "platform/gdi.h"

class fldbasic;
class fldwindow;

// ---- the design command codes
enum : int {
    FLDMODselect = 1,
    FLDMODdeselect = 2,
    FLDMODaddRect = 3,
    FLDMODaddRegion = 4,
    FLDMODinspect = 5,
    FLDMODapply = 6,
    FLDMODdrawOutline = 7,
    FLDMODselectInRect = 8,
    FLDMODshowLabel = 9,
    FLDMODdelete = 10,
    FLDMODreselectSingle = 11,
    FLDMODsetInherited = 12,
    FLDMODdoubleClick = 13,
    FLDMODdropTarget = 15,
    FLDMODleftClick = 16,
    FLDMODselectsLikeBackground = 17,
    FLDMODdeleteSelection = 18,
    FLDMODsnap = 19,
    FLDMODrightClick = 20,
    FLDMODselectionChanged = 21,
    FLDMODframeClick = 22,
    FLDMODsetGroup = 23,
    FLDMODredraw = 24,
    FLDMODkey = 25,
    FLDMODaddScroll = 26,
    FLDMODadjustRect = 27,
    FLDMODisLine = 28,
    FLDMODrepaintSquares = 37,
    FLDMODsquaresRect = 38,
    FLDMODrefreshHandles = 39,
    FLDMODsquaresWindow = 42,
};
inline constexpr int32_t FLDMODfirstBackgroundNumber = 0x4000;
inline constexpr int FLDMODmaxVisitLevels = 16;

// The rectangle that design command 3 adds the field's window rectangle to (screen coordinates,
// right and bottom one past the edges).
struct FLDMODrectSum {
    qrect rect;
    bool any = false;
};

// Sends a design command to a field: its answer.
intptr_t FLDMODsend(fldbasic* field, int code, intptr_t argument);
// The default answer of a field to a design command (fields/services.h designCommand).
intptr_t FLDMODapplyOperation(fldbasic* field, int code, intptr_t argument);

// ---- bits of a field
bool FLDMODisSelected(const fldbasic* field);
bool FLDMODisEditable(const fldbasic* field);
// A field built from a superclass carries the level and line it came from.
bool FLDMODhasOrigin(const fldbasic* field);
// The design window a field is in (the nearest window field above it, or itself), or null.
fldwindow* FLDMODwindowOf(fldbasic* field);

// ---- selecting
void FLDMODsetSelection(fldbasic* field, bool selected, bool several, bool inherited, bool withGroup);
void FLDMODselectField(fldwindow* window, fldbasic* field, int key, bool select);
void FLDMODselectAll(fldwindow* window, fldbasic* field, bool select, bool update);
void FLDMODdeselectOthers(fldbasic* field, fldbasic* keep);
void FLDMODdeselectOutside(fldbasic* field, os::Win parentWindow);
void FLDMODdeselectByKind(fldwindow* window, int32_t kind, bool state);
// After a selection change: the one-of-several bits, the primary field, the handles and the
// inspector follow the selection.
void FLDMODupdateWindow(fldwindow* window);
fldbasic* FLDMODfirstSelected(fldbasic* field);
// The primary field of the window while it lives, else null.
fldbasic* FLDMODprimary(fldwindow* window);

// ---- counting (groups once, except countAll)
int FLDMODcountAll(fldbasic* field);
int FLDMODcountSelected(fldbasic* field);
int FLDMODcountFixed(fldbasic* field);
int FLDMODcountWithOrigin(fldbasic* field);
bool FLDMODsameParent(fldwindow* window);
bool FLDMODisNotOneGroup(fldwindow* window);
bool FLDMODgroupBounds(fldwindow* window, int32_t group, qrect& out, bool flagAsDone);

// ---- walks
// Opening and closing a visit level over every field below the window.
void FLDMODopenVisitLevel(fldbasic* window);
void FLDMODcloseVisitLevel(fldbasic* window);
bool FLDMODisDone(const fldbasic* field);
// Flags the field, or every member of its group in the window, as done.
void FLDMODflagDone(fldwindow* window, fldbasic* field);
void FLDMODforEachSelected(fldwindow* window, fldbasic* field, int code, intptr_t argument, bool freshLevel,
                           bool intoSubwindows);
void FLDMODforEachField(fldwindow* window, fldbasic* field, int code, intptr_t argument, bool freshLevel);
struct FLDMODoperation;
void FLDMODsendToGroup(fldwindow* window, int32_t group, FLDMODoperation* operation);

// ---- read-only and enabled trees
void FLDMODsetReadOnlyTree(fldbasic* field, bool flag);
void FLDsetEnabledTree(fldbasic* field, bool flag);

// ---- the inspector and the handles
void FLDMODinspectSelection(fldwindow* window);
void FLDMODrefreshSelection(fldwindow* window, bool inspect);

// ---- menu states
struct FLDMODmenuState {
    bool arrange = false;     // align, size, order
    bool originFree = false;  // nothing selected carries an origin
    bool paste = false;
    bool remove = false;      // delete
    bool hasFields = false;
    bool editable = false;
    bool undo = false;
    std::string undoText;  // the undo line's text
};
void FLDMODmenuStates(fldwindow* window, FLDMODmenuState& out);
// The lines of the arrange menu: group (1), inheritance (2), delete (3), and the arrange (4186)
// and order (4212) submenus.
struct FLDMODmenuLines {
    bool groupEnabled = false, groupChecked = false;
    bool inheritEnabled = false, inheritChecked = false;
    bool deleteEnabled = false;
    bool arrangeEnabled = false, orderEnabled = false;
};
void FLDMODupdateMenu(fldwindow* window, FLDMODmenuLines& out);
// The status line texts: the class name (with a blank in front) and the selection's name.
struct FLDMODstatus {
    std::string className;
    std::string selection;
};
void FLDMODstatusText(fldwindow* window, FLDMODstatus& out, const std::string& className);
