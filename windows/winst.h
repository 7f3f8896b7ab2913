// Window instances: an open window class is a window instance (wininst), which runs the class's
// methods and takes part in everything instances do, and its window field (fldwininst), the top
// field of the window, which owns the fields, the window object and the instance. Opening builds
// both from the class (WINSTopen); closing runs the close query, the destruct methods and frees
// the window in that order (WINSTclose).
//
// Invariants: the window field owns the instance and deletes it when it goes; the instance's
// window pointer always names its window field; the destroying flag never goes back to clear; a
// close asked for while a field event is delivered to the window hides it at once and finishes
// after the event (application command 8003), one asked for during construction when construction
// returns.
#pragma once

#include <cstdint>
#include <string>

#include "calc/valueref.h"
#include "library/instance.h"
#include "windows/subwinfield.h"
#include "windows/winnums.h"

class fldval;
class wrfmt;
struct xwnd;
class fldwininst;

// ---- the position request of an open
enum : int32_t {
    WINSTmodeNone = 0,
    WINSTmodeCentre = 1,
    WINSTmodeStack = 2,
    WINSTmodeMinimise = 3,
    WINSTmodeMaximise = 4,
    WINSTmodeCentreOver = 5,
};
inline constexpr int32_t WINSTnotGiven = -32767;
inline constexpr int32_t WINSTlargestNumber = 32766;

struct WINSTposition {
    int32_t mode = WINSTmodeNone;
    fldbasic* reference = nullptr;
    int32_t numbers[4] = {WINSTnotGiven, WINSTnotGiven, WINSTnotGiven, WINSTnotGiven};
    int16_t count = 0;
    void clear() { *this = WINSTposition{}; }
    // Modes 6 and 7 to 11 reach the open only when stored directly: 6 becomes 5, the others 0.
    void setMode(int32_t m) { mode = m == 6 ? WINSTmodeCentreOver : (m >= 7 && m <= 11) ? WINSTmodeNone : m; }
};

// Reads position suffixes ("/" items) off the end of an instance name: the keywords of texts
// 8210, 8211, 8212 and 8217 set the mode, numbers are taken until four are held; anything else
// ends the reading and stays in the name.
void WINSTparseSuffixes(std::string& name, WINSTposition& out);

class wininst : public appinst {
public:
    wininst(const CLASSREF* cls, const strxxx* name, int kind, fldwininst* window);
    ~wininst() override;

    bool isUsableFrom(bool ask, appinst* task, bool force) override;
    bool requestClose(bool runDestruct, bool check) override;
    void getLineName(int line, strxxx& out) override;
    int findLineByName(const strxxx& name) override;
    void destruct(bool linesToo) override;
    void close(bool runDestruct) override;
    bool closePending() const override;

    fldwininst* window = nullptr;
    bool inCloseQuery = false;
};

class fldwininst : public subwin {
public:
    fldwininst(const FLDCREATE* record, const CLASSREF& cls);
    ~fldwininst() override;

    void createWindow(FLDCREATE& record) override;
    bool canClose(int destroy, int ask) override;
    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override;

    wininst* windowInstance() const;
    xwnd* frame() const;
    // The window's menu bar (field 31998), null when it has none.
    fldbasic* menuBar() const;
    // The docking area (field 31997), or null.
    fldbasic* dockingArea() const;

    int32_t entryMode = -1;
    bool entryRequest = false;
    bool entering = false;
    bool buttonGate = false;  // the program's button-gate option as the mode was last set
    bool destroying = false;
    bool eventBusy = false;
    bool closed = false;
    bool closeAwaitsMethod = false;  // closed: the close comes when a held method of it has ended
    bool closeRunning = false;
    bool constructing = false;  // the construct methods run
    int32_t firstField = 0;
    std::string titleCalc;  // the tokenized title calculation
    int32_t styleRef = 0;
    int32_t classKind = 0;
    // The window type word: the type in the low 4 bits, the window flags above (class column 5).
    uint16_t typeWord = 0;
    bool scrollBars[2] = {};  // horizontal, vertical
    int16_t originMethod = 0;
    FVALREF mainFile;  // the window's main file; names nothing while it has none
    int16_t menuBarLine = 0;  // the bottom line style of the menu bar
    bool objectFlag = false;     // the window object's own flag (class column 16, command 397)
    int32_t statusBarPlace = 0;  // where the status bar goes: 1 the top, else the bottom
    bool hidden = true;       // not shown by the open yet
    // The class's colours and pattern, read by the open before the client window is made.
    bool classColoursRead = false;
    uint32_t classForeground = 0, classBackground = 0;
    uint16_t classPattern = 0;
};

// The window field a field is, or null.
fldwininst* WINSTof(void* field);
// The task of a window instance's window field (null for any other field).
void* WINSTtaskOfWindowField(void* field);
// A key no field of the window took goes to the window's own menu bar, whose lines' shortcuts
// may take it; false when the window has no bar or no line took the key.
bool WINSTmenuBarKey(fldbasic* field, const qkey& key);
// A field in design mode changed: the class of its window is marked changed in its library and the
// commands' states are worked out again.
void WINSTdesignFieldChanged(fldbasic* field);

// ---- opening
// The whole open: 0, 1 (a maximise the window cannot honour: success), or the error. Command 184
// creates; 1824 to 1826 show an open instance. values and count are the construct parameters;
// call the calling method's context (null: none).
int WINSTopen(const RECREF* call, int command, CLASSREF& cls, const strxxx& instanceName, const WINSTposition& position,
              fldval* values, int count, fldwininst*& out);
// Builds the window of a new window field from its class: the frame, the instance (none in
// design mode), the menu bar, docking area and status bar, the fields and the title. 0 or the error.
int WINSTbuildFromClass(fldwininst& window, const strxxx* name);
// The top-level window of a window field being built from its class's format: hidden, of the
// frame kind given, its client area the class's size (with room for the class's scroll bars; the
// default place and size when the class has none), under the work area's top. 0 or an error.
int WINSTcreateFrame(fldwininst& window, wrfmt& format, uint16_t frame);
// The menu bar of a class that asks for one, with the menus the class installs (its line too), and
// the docking area of a class whose window mode names a side, with the class's toolbars: each put
// into the opening window by the menu layer.
void WRFMTinstallMenus(wrfmt& format, fldwininst& window);
void WRFMTinstallToolbars(wrfmt& format, fldwininst& window);
// The open window whose instance bears the name (not hidden from the running task).
fldwininst* WINSTfindByName(const strxxx& name);
// The open window instances the running task may see, in the instance list's order: the one
// after another (null: the first); null after the last.
wininst* WINSTnextListed(wininst* after);
fldwininst* WINSTfindForClass(const CLASSREF& cls);
// The window field of a serial number (null: none open); with subwindows a subwindow field of
// that serial inside any window too.
fldbasic* WINSTfindBySerial(uint32_t serial, bool subwindows);
// The design environment's open of a class: an open instance of it the running task sees comes
// to the front; else a new one opens, under the class's name, or a name of its own when that is
// taken. 0, or the error of the open.
int WINSTopenForClass(const CLASSREF& cls);
// The window methods act on: that of the calling instance when it is a window, else the first
// window instance of the window list.
fldwininst* WINSTtopInstance(const RECREF* call);
// Application command 701: when the window in front is not a window instance, the first window
// instance that is not minimised comes to the front with the focus in its focus field. Nothing
// happens with no window, with a window instance in front, or with a design environment window
// (kind 900) in front outside run mode 1.
void WINSTactivateTopInstance();
// A task's window first in the window order (task: the task instance), its instance's notation
// item (null: the task has no open window), and bringing that window to the front.
fldwininst* WINSTfirstOfTask(void* task);
void* WINSTtaskTopWindowItem(void* task);
void WINSTtaskToFront(void* task);
// The open method of a window class's notation item: the instance name (with its suffixes), a
// position constant (704 to 715: modes 0 to 11), the construct parameters from firstParameter
// on; the instance, or null with the error.
class notationitem;
class notationparams;
void* WINSTopenThroughNotation(const CLASSREF& cls, const strxxx& name, int positionConstant, notationitem* place,
                               notationparams& params, int firstParameter, int openMode, int& error);
// Runs the fields' and the instance's construct methods; true when the window survived.
bool WINSTconstruct(fldwininst* window, const RECREF* call, fldval* values, int count);

// ---- closing
// Closes the window, or defers the close while a field event is delivered to it: true when it
// closed or will close. ask runs the close query first.
bool WINSTclose(fldwininst* window, bool freeNow, bool ask, appinst* task, bool allowForeign);
// Every toolbar docked in the window's docking area closes (nothing without an area).
void WINSTcloseDockedToolbars(fldwininst& window);
// What follows a window's open or a method's close of windows on the method's context (the main
// one when none is given): the running event's state is reset and the field work left pending
// is done.
void WINSTqueueAfterClose(qcontext* context);
// A window closed while Enter data holds a method of its instance is hidden and flagged closed,
// and closes once that method has ended: whether its close was put off so.
bool WINSTdeferCloseForHeldMethod(fldwininst* window);
// The default action of the close events: the window that holds the field closes, with its
// close query when confirm is set.
void WINSTcloseWindowOf(fldbasic* field, bool confirm);
// Finishes the deferred closes (application command 8003).
void WINSTcloseDeferred(bool restart);
// Sets the event-busy flag of a window and answers its old value.
bool WINSTsetEventBusy(fldwininst* window, bool busy);

// ---- the window's title
// Evaluates the title calculation in the instance's context and shows it; a design window shows
// its class, library-qualified, in the design text of its kind.
void WINSTapplyTitle(fldwininst* window);
// The window's title calculation in its stored (tokenized) form, and its replacement; with apply
// the new calculation is evaluated at once and becomes the title.
void WINSTtitleCalc(const fldwininst* window, std::string& out);
void WINSTsetTitleCalc(fldwininst* window, const std::string& calc, bool apply);
// The title of a design window of a class (text 4000, or 4110 for a remote form, with the
// library-qualified class name for its "$"); empty for a class that does not exist.
void WINSTdesignTitle(const CLASSREF& cls, bool remoteForm, strxxx& out);

// ---- what the window instances answer the layers below (windows/provides.cpp)
// The event manager's handler search for a field event: for a field of a window instance the
// road through the field's, its container's, the window's and the task's methods (subwin.h);
// for any other window the field layer's own search.
class evtmessage;
struct EVThandler;
bool WINSTeventHandler(evtmessage& message, EVThandler& out, int16_t& stage);
// Whether a window object's root field lets it close (a window instance runs its close query and
// destruct here), and the end of a root field when its window object goes.
bool WINSTrootCanClose(fldbasic* root, int argument);
void WINSTrootDestroy(fldbasic* root);
// The application commands of the window layer: the deferred close (8003), and the method
// layer's own (the end of the start-up).
class qcmdevent;
int WINSTappCommand(qcmdevent& command);
