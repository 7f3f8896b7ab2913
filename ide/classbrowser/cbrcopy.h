// ide/classbrowser/cbrcopy: copying classes into a library: the copy procedure that carries a class's stored
// record, dates and description into a library (creating, replacing or renaming the target),
// and the clipboard's class list ("ZARVO_CLASSLIST", clipboard type 25).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/strings.h"
#include "library/classref.h"
#include "values/fldval.h"

class notationparams;
class tbrowserlist;
class tclassbrowser;

// One class to copy: what the clipboard row or the source class gives.
struct CBRclassData {
    str255 name;
    int kind = 0;
    std::string record;  // the stored record in its packed form
    fldvalbuf created, modified;
    str255 description;
};

// What a walk over several classes keeps between copies.
struct CBRcopyState {
    int32_t highest = 0;
    bool first = true;
    CLASSREF firstClass;
};

// The kind, stored record, dates and description of a class (its name is the caller's): 0, or the
// error that kept its record from being read.
int CBRclassDataOf(const CLASSREF& cls, int kind, CBRclassData& data);

// A new class of the kind under the name in the library, made from a packed record (an empty one
// leaves it as the kind starts): false, with the error shown and no class left behind, when it
// cannot be made or does not take the record.
bool CBRcreateClassFrom(tqappfile* library, const str255& name, int kind, const std::string& record, CLASSREF& made);

// The end of a copy of several classes: the browser leaves its batch, shows its counts again and
// redraws its views.
void CBRfinishCopy(tclassbrowser* browser);

// Copies one class into the target list's library: continue (true) or stop (false). With
// renameOnConflict a taken name becomes text 15111 with the name, made unique; without, the
// existing class is offered for replacing (15305), a locked one refused (15307).
bool CBRcopyOneClass(tclassbrowser* browser, tbrowserlist* target, const CBRclassData& data, bool renameOnConflict,
                     bool forceNew, CBRcopyState& state);
// The selected classes of the browser's class view onto the clipboard (file classes first): 0,
// or the message shown (15015 the settings, 15014 a locked class, 4065 the clipboard refused).
int CBRcopyToClipboard(tclassbrowser* browser);
// The clipboard's classes into the browser's current library: 0, or the message shown.
int CBRpasteFromClipboard(tclassbrowser* browser);

// Copies the selected rows of a source list into a target list (file classes first), under a
// given name (a new class) or their own; the settings record and locked classes are asked about
// (No stops, Yes skips them). The counts follow and, in class view, the view.
void CBRcopyClasses(tclassbrowser* browser, tbrowserlist& source, tbrowserlist* target, bool renameOnConflict,
                    const str255* givenName);

// Dragging classes between browsers: the list a drop at a line lands in (class view: the current
// list; library view: the list of the library row at the line, null outside the rows); whether
// a drag from a browser may drop there (never within one browser, only from a class view, only
// into another library); and the drop, which copies the source's selected classes.
tbrowserlist* CBRtargetList(tclassbrowser* browser, int32_t line);
bool CBRcanDrop(tclassbrowser* target, tclassbrowser* source, int32_t line);
// The last browser a drop was allowed into (null when none or closed since).
tclassbrowser* CBRdropTarget();
// A browser that goes is no drop target any more: another one made where it was is not it.
void CBRforgetDropTarget(const tclassbrowser* browser);
// In the drop-target browser: the classes named in a library's list become its selection, the
// last one found its current row (the list must be filled); false without such a browser or row.
bool CBRselectByNames(const strxxx& libraryName, const std::vector<str255>& classNames);
// The design item's browser call: parameter 1 a library name, the others class names, for
// CBRselectByNames; false with fewer than two parameters.
bool CBRforwardCall(notationparams& params);
void CBRdrop(tclassbrowser* target, tclassbrowser* source, int32_t line);
