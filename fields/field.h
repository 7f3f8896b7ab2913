// fields/field: the field base class. Every field of a window, and the window's own top field, is
// a fldbasic: a procedure object of the layer windows with a place in a tree of fields, an
// optional layer window, a look (colours, pattern, text specification), a text, a value and six
// bytes of flags. The tree, lookup and focus are in fields/tree.h; the event procedure and input
// in fields/eventproc.cpp; field events in fields/fieldevent.h.
//
// Invariants:
// - A field is in the live-object registry (tag "QFLD") from its construction until its
//   destructor starts; holders keep (pointer, serial) and ask FLDisField / FLDisSame, which never
//   read the object. Serials come from one counter: the first field built gets 1.
// - A field owns its children, text, value and owned texts, and its layer window while
//   FLDwHasWindow is set. The process-wide roles (focus, hot, active window, mouse-over,
//   last clicked, focus button, drag source) never outlive the field: its destructor clears them.
// - UI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/memory.h"
#include "core/queuekinds.h"
#include "core/registry.h"
#include "core/strings.h"
#include "fields/fldnums.h"
#include "fields/textcalc.h"
#include "os/message.h"
#include "platform/gdi.h"
#include "platform/gdifonts.h"
#include "platform/wnd.h"
#include "platform/wndpaint.h"

class fldval;
class fldevent;
class notationparams;
class qevent;
class appinst;
struct xwnd;
struct FLDdragRecord;
struct FLDtipRequest;
struct FVALREF;
class tqappfile;
struct qsavedattrs;  // fields/styletable.h

// The style a field names (fields/styletable.h): its number in the library's style table, the
// hint of its resolved entry, the flags it applies to this field, and the field's own values of
// what the style set (kept to come back when the style goes).
struct qstyleslot {
    int32_t number = 0;
    int32_t cacheIndex = 0;
    int32_t effectiveFlags = 0;
    tqappfile* library = nullptr;
    std::shared_ptr<qsavedattrs> saved;
};

// The text specification: font, size, extra byte, style, text property word and text colour.
struct FLDtextSpec {
    uint32_t font = 0;
    uint16_t size = 0;
    uint8_t extra = 0;
    uint8_t style = 0;
    uint32_t property = 0;
    uint32_t colour = 0;
    bool operator==(const FLDtextSpec&) const = default;
};

// The creation record of a field.
struct FLDCREATE {
    int32_t kind = 0;  // 0: a plain field
    int32_t number = 0;
    xwnd* windowObject = nullptr;
    os::Win ownerWindow = 0;
    fldbasic* parent = nullptr;
    fldbasic* insertAfter = nullptr;
    fldbasic* adopted = nullptr;
    os::Win parentWindow = 0;
    WNDborderStruct border;
    uint32_t style = FLDstyleDefault;
    uint32_t exStyle = 0;
    uint32_t componentKind = 0;
    uint32_t background = 0;
    qrect rect;
    uint8_t design = 0;

    void init() { *this = FLDCREATE{}; }
    void initFromParent(fldbasic* parent, fldbasic* model);
};

class fldbasic : public WNDprocClass {
public:
    explicit fldbasic(const FLDCREATE* record = nullptr);
    ~fldbasic() override;
    fldbasic(const fldbasic&) = delete;
    fldbasic& operator=(const fldbasic&) = delete;

    // ---- the operations a field class overrides (the base bodies are the defaults)
    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override;
    virtual void childRemoved(fldbasic* child);
    virtual void createWindow(FLDCREATE& record);
    virtual void setDefaults();
    virtual bool holdsFields() { return false; }
    virtual void setDefaultStyle();
    virtual fldbasic* getSpecialButton(int which);
    virtual os::Win getOwnerWindow();
    virtual xwnd* getWindowObject();
    virtual fldbasic* getButtonContainer();
    virtual void invalidateRect(const qrect* r);
    virtual bool scroll(os::Win win, uint32_t message, int code, int32_t position, bool report);
    virtual bool eraseBackground(os::Win win, os::Dc* dc);
    virtual bool eraseRect(os::Win win, os::Dc* dc, const qrect& r);
    virtual bool paintForRow(os::Win win, int32_t row, bool highlight);
    virtual bool paint(os::Win win, WNDpaintStruct& ps);
    virtual intptr_t dragDrop(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag);
    virtual bool mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag);
    virtual bool keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag);
    virtual void becomeHot();
    virtual void loseHot();
    virtual void getColours(uint32_t& fore, uint32_t& back, uint16_t& pattern);
    virtual uint32_t getHighlightColour();
    virtual void refreshData(bool redraw);
    virtual void redraw(bool flag);
    virtual bool sendEventToOwner(fldevent& event, qevent*& result);
    virtual void handleChildEvent(fldbasic* child, fldevent& event, qevent*& result);
    virtual intptr_t broadcast(int notification, intptr_t first, intptr_t second);
    // A key no field took, offered to every child in order: the first that has a use for it (a
    // popup menu with a line of that shortcut), none in the base.
    virtual fldbasic* handleShortcut(const qkey& key, bool flag);
    virtual fldbasic* getNextFocusable(bool descend, bool forward, int option);
    virtual bool canDoCommand(int command);
    virtual void* getLibrary(void* fallback);
    virtual bool canClose(int flag, int option);
    virtual void childHot(fldbasic* child, bool on);
    virtual void childFocus(fldbasic* child, bool on);
    virtual void activate(bool on);
    virtual void getValue(fldval& out);
    virtual void setValue(fldval& value);
    // Pixels per scroll step across and down (at least 1), and the steps that fit in the client
    // width or height (at least 1).
    void setScrollUnits(int32_t horizontal, int32_t vertical);
    int32_t pageUnits(bool vertical);
    // The field's enabled and shown states follow its window's data-entry mode and its own and its
    // containers' settings. The base passes it on to the fields a field holds; each field class
    // that takes data applies its own rule.
    virtual void updateState();
    // The variable or column the field shows; null when it shows none.
    virtual const FVALREF* getDataRef() { return nullptr; }
    // The notation methods such a class serves, with their parameters (count of them); false
    // hands the call on.
    virtual bool callMethod(int, fldval*, int, fldval&) { return false; }
    // Push buttons (their class is built elsewhere): whether the button takes the return and
    // cancel keys as clicks itself, and showing the default ring.
    virtual bool takesKeysItself() { return false; }
    virtual void showDefault(bool) {}
    // A field that hosts an instance of its own (a subwindow) constructs or destructs its
    // contents with that instance instead of its window's; true when it did.
    virtual bool runOwnInstance(bool) { return false; }
    // Runs the construct methods (302; children first, from the last child back; stopped when the
    // instance closes) or the destruct methods (303; the field first, then its children in order)
    // of the field and the fields below it, on the instance's methods of each field's line (its
    // order number). The walk ends when the instance goes.
    virtual void constructDestruct(bool destruct, appinst* instance);
    // The notation properties and methods of the field's own class (fields/attributes.h has the
    // operations); a method call brings its parameters, read only by the class that serves it.
    // False hands the request on to what every field has.
    virtual bool attribute(int id, int op, fldval* value, fldval& result, notationparams* params)
    {
        (void)id, (void)op, (void)value, (void)result, (void)params;
        return false;
    }

    // ---- members
    os::Win fieldWindow = 0;
    os::Win clientWindow = 0;
    int32_t number = 0;
    uint32_t serialNumber = 0;
    fldbasic* parent = nullptr;
    fldbasic* prevSibling = nullptr;
    fldbasic* nextSibling = nullptr;
    fldbasic* firstChild = nullptr;
    fldbasic* lastChild = nullptr;
    os::Win hotFrame = 0;
    int32_t hUnit = 8, vUnit = 8;
    handle text;  // the field's own text in the OS character set; no block: none
    uint32_t foreground = 0, background = 0;
    uint16_t pattern = 0;
    FLDtextSpec textSpec;
    int16_t ident = 0;
    uint32_t classWord = 0;  // bits 16 to 30: the class level
    int32_t icon = 0;
    qstyleslot styleSlot;
    uint32_t tipNumber = 0;
    std::string tipText;  // when FLDtTipIsText
    std::string contextMenuName;
    // A container's name list: entry n - 1 names its field of order number n (fields/names.h).
    std::vector<std::string> names;
    // The tooltip: a text with calculations in square brackets, evaluated when the tip shows.
    FLDtextCalc tooltipCalc;
    uint8_t windowFlags = 0, stateFlags = 0, updateFlags = 0, settingFlags = 0, optionFlags = 0, extraFlags = 0;
    uint32_t reserved = 0;
    std::unique_ptr<fldval> value;
    // Words of the property code: the drop options, drag mode and range, the push button's type
    // (1 default, 2 cancel) and mode, and the no-classification flag of built-in windows.
    uint32_t dropOptions = 0;
    uint8_t dragMode = 0;
    uint8_t dragRange = 0;
    uint8_t buttonType = 0;
    uint8_t buttonMode = 0;
    uint8_t noClassification = 0;
    uint8_t closing = 0;  // a top field: its window is being closed
    // Design mode: the FLDd* bits, the group id (fields with one non-zero id are selected and
    // moved as one) and the visit word, a stack of one-bit flags of nested walks over a window.
    uint8_t designBits = 0;
    int32_t groupId = 0;
    uint16_t visitWord = 0;

    int32_t classLevel() const { return int32_t((classWord >> 16) & 0x7FFF); }
    bool isClassField() const { return updateFlags & FLDuClassField; }
    bool inDesign() const { return stateFlags & FLDsDesign; }
    bool hasWindow() const { return windowFlags & FLDwHasWindow; }
};

// ---- liveness (through the registry, never by reading the object)
bool FLDisField(const void* pointer);
bool FLDisSame(const fldbasic* field, uint32_t serial);
// The serial of a live field, 0 otherwise.
uint32_t FLDserialOf(const fldbasic* field);

// The font a field's text is measured and drawn in (the system font when the field names none).
qfnt FLDfontOf(const fldbasic* field);

// ---- tests used everywhere
bool FLDacceptsInput(const fldbasic* field);
bool FLDisDisabled(const fldbasic* field);

// ---- what the layers below ask of a field that may be gone
int32_t FLDkindOf(fldbasic* field);  // 0 for a gone field
// A message to a live field's own procedure, for the given window or the field's own; 0 (not
// taken) for one that is gone.
intptr_t FLDrootProc(fldbasic* field, os::Win win, uint32_t message, uintptr_t wParam, intptr_t lParam);
intptr_t FLDaskField(fldbasic* field, uint32_t message, uintptr_t wParam, intptr_t lParam);
// A gone field counts as disabled.
bool FLDcommandFieldDisabled(void* field);
// The data reference of a live field; false when it has none.
bool FLDcommandFieldDataRef(void* field, FVALREF& out);
// A window object's root field gets its layer window over the object's client area (the size grip
// is the frame's own); 0 for a gone field.
os::Win FLDcreateRootWindow(fldbasic* root, xwnd* object, os::Win parent, const qrect& client, int border,
                            bool sizeGrip);

// ---- text and look
// Hands a notification to a root field's broadcast operation (the kernel's notification of the
// design environment's value windows).
void FLDbroadcastToRoot(fldbasic* root, int32_t code, void* data, int32_t argument);
bool FLDsetText(fldbasic* field, int tag, const void* chars, int32_t length, bool redraw);
void FLDsetTextHandle(fldbasic* field, int tag, handle& text, bool redraw);
void FLDsetTextFromValue(fldbasic* field, fldval& value, bool redraw);
bool FLDgetText(fldbasic* field, strxxx& out);
void FLDgetTextAsValue(fldbasic* field, fldval& out);
int32_t FLDgetTextLength(fldbasic* field);
bool FLDtextDiffers(fldbasic* field, int tag, const void* chars, int32_t length);
void FLDsetColours(fldbasic* field, uint16_t pattern, uint32_t background, uint32_t foreground);
void FLDsetTextSpec(fldbasic* field, const FLDtextSpec& spec);
void FLDenable(fldbasic* field, bool enabled);
void FLDsetDisabled(fldbasic* field, bool disabled);
void FLDshowWindow(fldbasic* field, bool show);
// The field's tooltip: a text with calculations in square brackets, tokenized in the context its
// names are found in (an empty text takes the tip away); false when it does not tokenize (the
// tip is then shown as written).
bool FLDsetTooltipCalc(fldbasic* field, const RECREF& context, const std::string& text);
// The status help of a field (message 1045 with code FLDtipOfField and this record as its last
// parameter): the field's tip, as a text or as a text number of the library; the fourth text is
// the tip's, the fifth the window's title.
inline constexpr uintptr_t FLDtipOfField = 5;
struct FLDstatusTipRequest {
    uint32_t textNumber = 0;
    void* library = nullptr;
    std::string texts[5];
};
// Clears the number, the library and the texts.
void FLDtipRequestInit(FLDstatusTipRequest& request);
// The field's answer to the request; false when it has no tip to give (a class field in design
// mode gives none).
bool FLDstatusTip(fldbasic* field, FLDstatusTipRequest& request);
// A field follows the pointer (hot tracking) only while the visual styles are on: the flag takes
// the value then, and is cleared otherwise.
void FLDsetHotTracking(fldbasic* field, bool on);
// The field's answer to a tip request (message 1035 code 1): outside design mode, a field with a
// tooltip gives its evaluated text over its whole window; false when it gives none.
bool FLDtooltipText(fldbasic* field, FLDtipRequest& request);
// The field's tip (the status help its menus and the window's status line show): a text number
// when it reads as a whole number, else a text of its own; read back as the one or the other.
// Setting a tip frees the text of the one before.
void FLDsetTipText(fldbasic* field, const std::string& text);
void FLDsetTipFromValue(fldbasic* field, fldval& value);
bool FLDgetTipAsValue(fldbasic* field, fldval& value);  // false: the field has no tip
void FLDfreeTip(fldbasic* field);
bool FLDisShown(fldbasic* field, bool visibleTest);
// The data-entry mode of the window instance that holds the field (0 not entering data, 1
// entering, 2 the find variant; 0 outside a window instance) and that window's button-gate flag.
int32_t FLDwindowEntryMode(fldbasic* field, bool& gate);
// The common rule of fields that take data: outside design mode the field is disabled when its
// own or a container's setting disables it or when the window's mode is one that the field has no
// entry in, and shown unless a setting hides it.
void FLDapplyEntryRule(fldbasic* field, bool disabledByMode);

// The process-wide state of the field layer (UI thread). Pointers here are cleared by the
// destructor of the field they name.
struct FLDglobalState {
    fldbasic* focus = nullptr;
    fldbasic* hot = nullptr;
    fldbasic* activeWindow = nullptr;
    fldbasic* mouseOver = nullptr;
    fldbasic* lastClicked = nullptr;
    fldbasic* focusButton = nullptr;
    fldbasic* pendingFocus = nullptr;
    fldbasic* contextMenuField = nullptr;
    uint8_t focusButtonLock = 0;
    uint8_t hotGuard = 0, focusGuard = 0;
    xwnd* lastTargetWindow = nullptr;
    uint32_t lastActivatedSerial = 0;
    uint32_t lastFocusedSerial = 0;
    uint32_t lastFocusGroup = 0;
    uint32_t lastClickedSerial = 0;
    qpoint lastMouse;     // screen coordinates
    qpoint lastMoveSeen;  // the last move the mouse handling took
    int doubleClickNesting = 0;
    int eventSuppression = 0;
    bool sendDirectly = true;  // the program sends field events at once (else posts them)
    bool appActive = true;     // the program is the active application
    bool alwaysActiveHighlight = false;
    bool visualStyles = false;
    bool windowEvents = true;  // cleared while a window is being placed during opening
    bool methodsOpenedModal = false;
    FLDdragRecord* drag = nullptr;
    uint32_t serialCounter = 0;
};
FLDglobalState& FLDglobals();
// Back to the state of a program without fields (tests).
void FLDresetGlobals();

// Fault injection: the next text resize of a field fails as a refusing heap would.
void FLDfailNextTextResize();
