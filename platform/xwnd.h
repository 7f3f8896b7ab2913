// platform/xwnd: window objects and the window lists.
//
// Every top-level window of the application (window instances, design windows, palettes, dialogs
// from templates, floating toolbars) is a window object: a system window that is a child of the
// frame window, with one root field (a field of the field layer) whose layer window fills its
// client area. The program keeps the objects in two ordered lists, the normal list and the floating
// list (palettes made as floating windows stay above the normal ones); the head of a list is its
// frontmost window. Kinds 5 and 6 are in no list.
//
// Invariants:
// - The z-order of the system windows follows the lists; the top window is the object most
//   recently brought to the front (the head of its list), or none.
// - Closing only sets the closed flag: a closed object stays in its list, invisible to iteration
//   and lookup, until XWNDfreePending (the top of the next main-loop turn) destroys and frees it.
//   Its system window exists until then.
// - Objects are allocated with new by their creators (zero-filled by the constructor) and freed
//   here with delete; each is in the live-object registry (tag "XWND") from its creation until it
//   is freed, so a (pointer, serial) pair can always be checked.
// - The system window's control id is the object's address and its extra word 0 holds the object;
//   its procedure is WOBwindowProc (wobproc.h).
// - Rectangles of window objects are in the frame's client coordinates with right and bottom
//   exclusive, except where a function says inclusive (creation, dialog templates).
// - The root field and its owner belong to the field layer, reached through SHELLfields
//   (services.h); without it a window object has no content.
// UI thread only.
#pragma once

#include <cstdint>

#include "core/dialogtemplate.h"
#include "core/registry.h"
#include "core/strings.h"
#include "os/window.h"
#include "platform/gdi.h"

class fldbasic;
class qevent;
class qappevent;

constexpr uint32_t XWNDtag = REGtag("XWND");
// Fatal error: the system window of a window object could not be created.
constexpr int XWNDerrNotCreated = 1443;
// The field kind of a toolbar and of a window instance's window field.
constexpr int32_t XWNDtoolbarKind = 10151;
constexpr int32_t XWNDinstanceWindowId = 700;

// State flags.
enum : uint8_t { XWNDshowInactiveFlag = 1, XWNDsizePending = 2, XWNDmovePending = 4 };

struct xwnd {
    xwnd() = default;
    xwnd(const xwnd&) = delete;
    xwnd& operator=(const xwnd&) = delete;

    os::Win window = 0;
    xwnd* next = nullptr;  // towards the back of its list
    xwnd* prev = nullptr;  // towards the front
    xwnd** listHead = nullptr;
    xwnd** listTail = nullptr;
    int32_t iconId = 0;
    uint16_t kind = 0;  // low 4 bits the frame kind, then the flags of dialogtemplate.h
    fldbasic* rootField = nullptr;
    fldbasic* focusField = nullptr;
    fldbasic* owner = nullptr;
    int32_t id = 0;  // the root field's kind (700 for a window instance's window)
    uint8_t closed = 0;
    uint8_t instanceBound = 0;
    uint8_t alive = 0;
    uint32_t serial = 0;
    uint8_t destroyed = 0;   // the system window is gone
    uint8_t destroying = 0;  // XWNDdestroy is under way
    uint32_t templateNumber = 0;
    uint8_t minimised = 0;
    uint16_t lastSysCommand = 0;
    intptr_t iconHandle = 0;
    str255* title = nullptr;  // kept for palettes that show their title
    uint8_t keptHidden = 0;
    uint8_t restoreRequest = 0;
    uint8_t sizeFrozen = 0;
    int32_t normalWidth = 0, normalHeight = 0;
    uint8_t state = 0;
    uint8_t mayCoverToolbars = 0;
    uint8_t captionActive = 0;  // a small caption's last activation state
};

// ---- creation
// With a rectangle (inclusive, frame client coordinates); floating puts palettes (kinds 4, 7 and
// 12 to 15) in the floating list and gives the object id 700.
xwnd* XWNDcreateAt(xwnd* object, fldbasic* root, const qrect* rect, uint16_t kind, uint8_t floating);
// From dialog template n of the text module; a missing template leaves the object without a
// system window.
xwnd* XWNDcreate(xwnd* object, fldbasic* root, uint32_t templateNumber);
// A template caption: the title is the text after the first "~" (all of it without one); a "+"
// before the "~" introduces the icon number, the digits up to the "~". Answers the icon (2000
// without one).
int32_t XWNDsplitCaption(const strxxx& caption, strxxx& title);
// The system window was created (its create message): stores it and links the object in.
void XWNDattach(xwnd* object, os::Win window);
// The normalised kind word (minBox: a titled window with system menu and maximise box gets the
// minimise box too).
uint16_t XWNDnormaliseKind(uint16_t kind, bool minBox);

// ---- closing and freeing
uint8_t XWNDclose(xwnd* object, uint8_t freeNow, int argument);
void XWNDcloseAll();
void XWNDcloseByCommand(int command);  // 42, 47 or 48
uint8_t XWNDfreePending();
void XWNDdestroy(xwnd* object);
void XWNDdestroyAll();

// ---- order and activation
void XWNDbringToFront(xwnd* object, uint8_t activate, uint8_t restore);
void XWNDsendToBack(xwnd* object, uint8_t activate);
void XWNDplaceBehind(xwnd* object, xwnd* other);
void XWNDupdateCaptions();
void XWNDsetCaptionActive(xwnd* object, uint8_t on);
void XWNDsetFocus(xwnd* object);
fldbasic* XWNDsetFocusField(xwnd* object, fldbasic* field);
xwnd* XWNDtopWindow();
// The window shown maximised in the frame, whose caption buttons the frame's menu bar carries
// while it is in front; null when the front window is not maximised.
xwnd* XWNDmaximisedInFrame();
// The frame's menu bar is drawn again (a window in it was maximised, restored or closed).
void XWNDredrawFrameBar();
xwnd* XWNDnormalHead();
xwnd* XWNDfloatingHead();
xwnd* XWNDlistHeadOf(const xwnd* object);

// ---- iteration and lookup (closed objects are skipped)
uint8_t XWNDnextWindow(xwnd*& object);
uint8_t XWNDprevWindow(xwnd*& object);
xwnd* XWNDfindById(int32_t id);
uint8_t WNDisLiveTopWindow(const void* object);
// Whether a pointer is a live window object.
bool XWNDisObject(const void* object);
// The serial the next created object gets (windows opened after a point are those above it).
uint32_t XWNDnextSerial();

// ---- the lists as other layers ask them
uint8_t XWNDisFloating(const xwnd* object);
uint8_t XWNDisDocumentWindow(const xwnd* object);
uint8_t XWNDisFloatingOrDocument(const xwnd* object);
void XWNDnoteActivation(xwnd* object);
xwnd* XWNDlastDocumentWindow();
void XWNDraiseFloating();

// ---- the docking manager's windows
uint8_t XWNDhasDockManager();
uint8_t XWNDisToolbarWindow(xwnd* object);
xwnd* XWNDfrontToolbarWindow();
void XWNDbringToolbarToFront(xwnd* object);
void XWNDbringWindowToTop(xwnd* object);
void XWNDredrawDocks();
xwnd* XWNDfirstUndockedWindow(xwnd* object);
// The z-order rule against toolbars, applied to a position change about to happen.
void XWNDapplyZOrderRule(xwnd* object, os::WinPos& pos);

// ---- geometry (geometry of kinds: XWNDstyleOfKind and the rectangle conversions)
uint32_t XWNDstyleOfKind(uint16_t kind, bool extended);
qrect XWNDwindowRectFromClient(uint16_t kind, const qrect& client);
qrect XWNDclientRectFromWindow(uint16_t kind, const qrect& window);
// A window's rectangle: relative to its parent's client area (when it has one), else moved to the
// origin; with caption, shifted down by the small caption's height less the caption's.
qrect XWNDwindowRectOf(os::Win window, bool relative, bool caption);
int XWNDgetWindowText(os::Win window, strxxx& out);
os::Win XWNDactiveHwnd();
bool XWNDactiveIsOther();

void XWNDsetRect(xwnd* object, const qrect* rect);
void XWNDsetRectEx(xwnd* object, const qrect* rect, uint8_t repaint);
void XWNDsetClientRect(xwnd* object, const qrect* rect);
void XWNDgetWindowRect(xwnd* object, qrect& out);
void XWNDgetClientRect(xwnd* object, qrect& out);
void XWNDgetNormalRect(xwnd* object, qrect& out);
void XWNDgetNormalClientRect(xwnd* object, qrect& out);
void XWNDcascadeRect(xwnd* object, const qrect& area, qrect& out);
void XWNDframeRectToClient(xwnd* object, qrect& rect);

// ---- title, icon and state
void XWNDsetTitle(xwnd* object, const strxxx& text);
int16_t XWNDgetTitle(xwnd* object, strxxx& out);
void XWNDsetIcon(xwnd* object, int32_t iconId);
void XWNDshow(xwnd* object, uint8_t show);
void XWNDshowInactive(xwnd* object);
void XWNDshowOnTop(xwnd* object);
uint8_t XWNDisVisible(xwnd* object);
uint8_t XWNDisZoomed(xwnd* object);
void XWNDminimize(xwnd* object, uint8_t command);
void XWNDmaximize(xwnd* object, uint8_t synchronous);
void XWNDrestore(xwnd* object, uint8_t command, uint8_t post);
void XWNDsetSizable(xwnd* object, uint8_t on);
void XWNDsetOwner(xwnd* object, fldbasic* owner, uint8_t instanceBound);
void XWNDredraw(xwnd* object);
void XWNDredrawAll();

// Window-level events of the event system (an application event for the object): sets the slot
// to the empty event when it handled the event.
void XWNDhandleEvent(xwnd* object, qappevent& event, qevent*& slot);

// The frame's notices (shell services): maximised objects take the frame's free area; after a
// restore or maximise of the frame each maximised object gets event 26; the frame got the focus.
void XWNDframeSized(int32_t width, int32_t height);
void XWNDframeRestored();
void XWNDframeFocus(os::Win lostFocus);

// What the kernel and the shell ask of the window objects (their services, filled by
// platform/provides.cpp): whether a window of an id is open, whether an object is the top window,
// the top object and its root field (null when it is closing), the closing of windows for the quit
// (the data file browser asking, the value viewers without asking, then every window but the
// toolbars), freeing the deferred objects (true when any went), an object's minimised state and
// system window, and an application event for the event's window.
bool XWNDisOpen(int32_t id);
bool XWNDisTopWindow(void* object);
void* XWNDtopObject();
fldbasic* XWNDtopWindowField();
void XWNDcloseForQuit();
bool XWNDfreeDeferred();
bool XWNDisMinimisedObject(void* object);
// The window objects in window order for the kernel (after null: the first; null: no more), an
// object's id and its root field.
void* XWNDnextObject(void* after);
int32_t XWNDobjectId(void* object);
fldbasic* XWNDobjectRoot(void* object);
os::Win XWNDwindowOfObject(void* object);
void XWNDhandleAppEvent(qappevent& event, qevent*& result);

// Skips leading blanks (byte 32) and overwrites trailing ones with zero bytes in place; answers the
// first other character (the terminating zero for an empty or blank text).
char* STRtrimSpacesInPlace(char* text);

// Back to no window objects (tests): frees every object without closing it.
void XWNDreset();
