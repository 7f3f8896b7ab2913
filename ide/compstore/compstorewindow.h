// ide/compstore/compstorewindow: the component store window (window 1600, at most one) and its display.
//
// The display decides, from a mask of eCSTmask bits, which of the catalogue's groups show (the
// group strip) and lists the templates of the current group (the template array). Field groups
// lead with a pointer entry, which arms no template. The window serves one design window at a
// time (its target) and follows the active one; a double click on a template (or Return) puts
// that template's field into the design window it serves, where the user then moves it.
//
// The display's choice of groups (tcstoredisplay) needs no window, so that it is tested alone.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ide/compstore/compstore.h"
#include "os/window.h"

class fldbasic;
class libfile;
class tqappfile;

class tcstoredisplay {
public:
    // Re-fills the group list for a mask (< 1: every group); true when it changed. targetKind is
    // the field kind of the design window served (0 without one).
    bool showMask(tcstore& store, int32_t mask, bool force, int32_t targetKind);
    // Makes a group (1-based) the current one; false when it is already or out of range.
    bool selectGroup(int row);
    const CSTgroup* currentGroup() const;
    // The status line's text: the current group's number of templates and its description.
    std::string statusText(const tcstore& store) const;
    // Entry n (1-based) of the current group.
    bool entryOfRow(tcstore& store, int row, qdragitem& out) const;
    // The first entry that draws, when it is not the pointer; false for the pointer or none.
    bool offersTemplate(int row) const;

    std::vector<CSTgroup> groups;
    bool defined = false;
    int currentRow = 1;
    int selectedEntry = 1;
    std::shared_ptr<CSTentryList> entries;
    std::shared_ptr<CSTentryList> defaults;  // the group of default templates' own list
    int32_t maskShown = 0;
    int viewMode = 1;
    bool showNames = false;

private:
    void addGroups(tcstore& store, int groupKind, int32_t mask, const int32_t* masks, int maskCount,
                   int32_t targetKind);
    void addPointers(tcstore& store, int groupKind, int32_t mask, const int32_t* masks, int maskCount);
    void addDefaultsGroup(tcstore& store);
};

// Adds the pointer entry to a field group's list when none of its entries is one.
void CSTaddPointerEntry(tcstore& store, CSTgroup& group);

// The program's catalogue, built when first asked for.
tcstore& CSTglobalStore();

// ---- the window's entry points
// Opens (or finds) the store window for a design window with a mask: 0, or 1249 when it cannot be made.
int CSTopenWindow(fldbasic* design, int32_t mask);
fldbasic* CSTfindWindow();
void CSTsetTarget(fldbasic* design, int32_t mask);
fldbasic* CSTgetTarget();
// True when the store does not offer a template to draw with for this design window.
bool CSTisPointerSelected(fldbasic* design);
void CSTresetSelection();
void CSTrefreshWindow();
// The mask of the topmost window that the store can serve, and its root field; 0 for none.
int32_t CSTdesignMaskOfTopWindow(fldbasic*& out);
void CSTfollowTopWindow(bool activate);
// The mask the open store window shows; 0 when it is not open.
int32_t CSTgetMask();
// A design window became active: the field list follows it, and the open store serves it.
void CSTdesignActivated(void* window);
// After the program's start: the store is made and its template library opened (or, opened before
// the design environment's task was there, bound to that task now).
void CSTstartUp();
// The store's template library while it is open, else null.
tqappfile* CSTtemplateLibrary();
// Whether the library is the store's template library.
bool CSTisTemplateLibrary(const tqappfile* library);
// Whether the library is one the design environment opens for itself (its own library, the
// store's templates): not the developer's, so not searched or offered in the editors' lists.
bool CSTisDesignEnvironmentLibrary(const libfile* library);
// Shows the store window for the topmost window it can serve (brought to the front when open), or
// closes it.
void CSTOREtoggleWindow(bool show);
// The current entry of the open store window's current group: false without the window or an entry.
bool CSTgetSelection(qdragitem& out);
// The open display (null when the window is not open): for tests and the design windows.
tcstoredisplay* CSTopenDisplay();
// Puts the template of entry n of the current group into the target design window: the new
// field's number, 0 when none was made (pointer entry, no target, a read-only class).
int32_t CSTinsertEntry(int row);
// A template row dragged out of the store and let go at a screen point: the design window under
// the point takes the field there. The new field number, 0 when none took it.
int32_t CSTdropEntry(int row, os::Point screen);
