// What the field layer provides to the layers below it: the event manager's questions about
// fields and the field events of window objects' application events (core), and the main loop's
// field work, the root fields' procedures and the focus as the shell and the window objects ask
// them (platform).
#include <cctype>
#include <string>

#include "calc/valueref.h"
#include "core/appevent.h"
#include "core/keys.h"
#include "core/services.h"
#include "datafile/services.h"
#include "exec/services.h"
#include "fields/fieldevent.h"
#include "fields/inplaceedit.h"
#include "fields/styletable.h"
#include "fields/styletableitems.h"
#include "fields/names.h"
#include "fields/services.h"
#include "fields/tree.h"
#include "library/libfile.h"
#include "library/services.h"
#include "notation/item.h"
#include "notation/services.h"
#include "platform/services.h"
#include "platform/wnd.h"
#include "platform/xwnd.h"

namespace {

FLDservices& table()
{
    static FLDservices s;
    return s;
}

}  // namespace

const FLDservices& FLDserviceTable() { return table(); }
void FLDsetServices(FLDservices s) { table() = std::move(s); }

// ---- application events that become field events

// A window object's application event becomes a field event of its root field (withField false:
// of no field), at the event's place and with its key and modifiers.
void FLDappEventToField(qappevent& e, int32_t code, bool withField)
{
    auto* o = static_cast<xwnd*>(e.window);
    fldbasic* f = withField && o && XWNDisObject(o) && FLDisField(o->rootField) ? o->rootField : nullptr;
    if (withField && !f)
        return;
    qpoint p{e.x, e.y};
    if (code == EVtypedKeys) {
        EVsendFieldEventChars(code, f, std::string(e.data.begin(), e.data.end()), nullptr);
        return;
    }
    // A key event carries its key: the code in the low byte, the flags above it.
    qkey key;
    key.code = uint8_t(e.keyCode & 0xFF);
    key.flags = e.keyCode >> 8;
    EVsendFieldEvent(code, f, &p, code == EVkey ? &key : nullptr, 0, true, nullptr, 0, false, 0);
}

// ---- the answers the platform asks of root fields

bool FLDmainLoopWork() { return FLDdoDeferredWork(true, false, true); }
// Application command 8001 and the event reset run the same work as the main loop's turn.
void FLDdeferredWorkNow() { FLDmainLoopWork(); }

int32_t FLDkindOf(fldbasic* f) { return FLDisField(f) ? f->kind : 0; }

os::Win FLDwindowOf(fldbasic* f) { return FLDisField(f) ? FLDgetHwnd(f) : 0; }

intptr_t FLDrootProc(fldbasic* f, os::Win win, uint32_t message, uintptr_t wp, intptr_t lp)
{
    return FLDisField(f) ? f->eventProc(win, message, wp, lp, 0) : 0;
}

fldbasic* FLDfocusField() { return FLDglobals().focus; }

// The context menu key: the focused field hears the context click at (-1, -1), the keyboard's
// form, and picks the place itself (a list its current line).
void FLDkeyboardContextMenu()
{
    fldbasic* f = FLDglobals().focus;
    if (!FLDisField(f) || f->inDesign() || !FLDgetHwnd(f))
        return;
    qpoint keyboard{-1, -1};
    f->eventProc(FLDgetHwnd(f), FLDmContextMenu, FLDcontextFromKeys, reinterpret_cast<intptr_t>(&keyboard), 0);
}

// ---- what application commands ask of fields

// A field event sent at once, through the field's event methods; with no field it goes to the
// focused field, as the field layer resolves a target. The Edit menu's application commands and
// command 8007 (its event 4 once the window's opening is through) send theirs this way, and the
// event manager's default action of a click that waited for its handler sends the click-done.
void FLDfieldEventNow(int32_t code, fldbasic* f)
{
    EVsendFieldEvent(code, FLDisField(f) ? f : nullptr, nullptr, nullptr, 0, true, nullptr, 0, false, 0);
}

// A message to a live field's own procedure; 0 (not taken) for one that is gone.
intptr_t FLDaskField(fldbasic* f, uint32_t message, uintptr_t wp, intptr_t lp)
{
    return FLDisField(f) ? f->eventProc(FLDgetHwnd(f), message, wp, lp, 0) : 0;
}

// The window field that holds a live field (itself for a window field).
fldbasic* FLDwindowFieldOf(fldbasic* f) { return FLDisField(f) ? FLDgetTopParent(f) : nullptr; }

void FLDfocusOn(fldbasic* f) { FLDsetFocusField(FLDisField(f) ? f : nullptr); }

fldbasic* FLDactiveWindowField() { return FLDglobals().activeWindow; }

// A window object's root field gets its layer window over the object's client area.
os::Win FLDcreateRootWindow(fldbasic* root, xwnd* object, os::Win parent, const qrect& client, int border, bool)
{
    if (!FLDisField(root))
        return 0;
    FLDCREATE record;
    record.kind = root->kind;
    record.windowObject = object;
    record.ownerWindow = parent;
    record.parentWindow = parent;
    record.rect = client;
    record.border.kind = int16_t(border);
    record.design = root->inDesign() ? 1 : 0;
    // A window's own area shows the button face until its field sets colours of its own.
    root->background = FLDcolourButtonFace;
    root->pattern = 0;
    root->createWindow(record);
    return FLDgetHwnd(root);
}

// ---- the user events that method commands queue

// The field of the top window whose name is the text (case aside); with mustAcceptEntry only one
// that takes input.
void* FLDfieldOfTopWindow(const strxxx& name, bool mustAcceptEntry)
{
    fldbasic* top = XWNDtopWindowField();
    if (!FLDisField(top))
        return nullptr;
    str255 copy;
    copy = name;
    std::string wanted(copy.cstring(STRtagInternal), size_t(copy.length()));
    auto lower = [](std::string s) {
        for (char& c : s)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    wanted = lower(wanted);
    if (wanted.empty())
        return nullptr;
    for (fldbasic* at = top; FLDnextInTree(top, at, true, false);) {
        if (!at->parent || lower(FLDgetName(at->parent, at)) != wanted)
            continue;
        if (mustAcceptEntry && !FLDacceptsInput(at))
            return nullptr;
        return at;
    }
    return nullptr;
}

// The field events of the queued user events: made current (109), entered (108), clicked (110),
// double-clicked (111), clicked with values (112) and scrolled (113) name a field; a key (21, the
// key's code and flags as a line stores them, with the modifier bits) goes where a typed key goes,
// and a command (31, its number) where a chosen menu line's does. Null for other codes.
qevent* FLDqueuedFieldEvent(int code, void* field, int key, int modifiers, int32_t value1, int32_t)
{
    auto* f = static_cast<fldbasic*>(field);
    if (code == FLDevKey) {
        qkeyCode stored;
        stored.code = uint8_t(key >> 8);
        stored.flags = uint8_t((key & 0xFF) | (modifiers & (qkeyCode::shift | qkeyCode::alt | qkeyCode::ctrl)));
        // Marked as an event's key: a menu shortcut still answers it while a method that ran
        // before it left the program busy.
        qkey k = stored.toQkey();
        k.flags |= qkey::eventBit;
        return new fldevent(FLDevKey, FLDisField(f) ? f : nullptr, nullptr, &k, FLDisField(f) ? FLDgetHwnd(f) : 0, true,
                            0, nullptr);
    }
    if (code == FLDevCommand) {
        auto* e = new fldevent(FLDevCommand, nullptr, nullptr, nullptr, 0, true, 0, nullptr);
        e->detail = value1;
        return e;
    }
    if (!FLDisField(f))
        return nullptr;
    if (code == FLDevQueuedScroll) {
        const qkey k = qkey::qkeyVirtual(uint8_t(key), false, false, false);
        auto* e = new fldevent(code, f, nullptr, &k, FLDgetHwnd(f), true, 0, nullptr);
        e->detail = 1;  // one step; the command queues one event per step
        return e;
    }
    if (code < FLDevFocusEntered || code > 112)
        return nullptr;
    auto* e = new fldevent(code, f, nullptr, nullptr, FLDgetHwnd(f), true, 0, nullptr);
    e->value = value1;
    // Made current only: the window comes forward and the field takes the focus, with no press.
    constexpr int32_t focusOnly = 3;
    if (code == FLDevActivateFocus)
        e->detail = focusOnly;
    return e;
}

// The key of a queued scroll: 23 up, 24 down, 25 left, 26 right, by a page with option 4. A field
// that scrolls only sideways takes up and down as left and right.
int FLDqueuedScrollKey(void* field, int direction, bool byPage)
{
    auto* f = static_cast<fldbasic*>(field);
    if (!FLDisField(f) || direction < 23 || direction > 26)
        return 0;
    const os::Win w = FLDgetHwnd(f);
    const uint32_t style = w ? WNDgetWindowLong(w, -16) : 0;
    if (!(style & FLDstyleVScroll) && (style & FLDstyleHScroll) && direction <= 24)
        direction += 2;
    static const uint8_t lines[] = {VCHup, VCHdown, VCHleft, VCHright};
    static const uint8_t pages[] = {VCHpageUp, VCHpageDown, VCHpageLeft, VCHpageRight};
    return (byPage ? pages : lines)[direction - 23];
}

// A queued message event reaches the field's event procedure with the field's own window.
void FLDsendQueuedMessage(fldbasic* field, uint32_t message, uintptr_t wp, intptr_t lp)
{
    if (FLDisField(field))
        field->eventProc(FLDgetHwnd(field), message, wp, lp, 0);
}

// The library layer cannot free notation items: the field's item it is given lives until it asks again.
void* FLDheldFieldItem(void* field)
{
    // Freed by the next ask, never at exit: the items it could name are gone by then.
    static notationitem* held = nullptr;
    delete held;
    held = static_cast<notationitem*>(FLDfieldItem(field));
    return held;
}

// ---- what the clipboard and data-entry commands ask of fields

// The focus field, while it is a live field of an open window.
void* FLDcommandFocusField()
{
    fldbasic* f = FLDglobals().focus;
    return FLDisField(f) && FLDgetHwnd(f) ? f : nullptr;
}

bool FLDcommandFieldDisabled(void* field)
{
    auto* f = static_cast<fldbasic*>(field);
    return !FLDisField(f) || FLDisDisabled(f);
}

bool FLDcommandFieldDataRef(void* field, FVALREF& out)
{
    auto* f = static_cast<fldbasic*>(field);
    const FVALREF* ref = FLDisField(f) ? f->getDataRef() : nullptr;
    if (!ref || ref->isNull())
        return false;
    out = *ref;
    return true;
}

// The field does the edit work at once, as its own Edit menu line would, and its methods hear the
// event first as they would then; a method that runs the command while handling that very event
// has the work done without hearing it again.
void FLDcommandFieldEvent(void* field, int code)
{
    auto* f = static_cast<fldbasic*>(field);
    if (FLDisField(f))
        EVsendFieldEvent(code, f, nullptr, nullptr, FLDgetHwnd(f), !EVmethodsHear(f, code), nullptr, 0, false, 0);
}

// A window is open for data entry while the top window has a live window field.
bool FLDcommandWindowOpen() { return FLDisField(XWNDtopWindowField()); }

void FLDprovideServices()
{
    SVCservices core = SVCserviceTable();
    core.fields.sendMessage = FLDsendQueuedMessage;
    core.events.eventAncestor = FLDeventAncestor;
    core.events.hasContainer = FLDhasLiveContainer;
    core.appEvents.fieldEvent = FLDappEventToField;
    core.events.fieldEventNow = FLDfieldEventNow;
    core.commands.fieldEvent = FLDfieldEventNow;
    core.commands.focusField = FLDfocusField;
    core.commands.askField = FLDaskField;
    core.commands.windowFieldOf = FLDwindowFieldOf;
    core.runtime.deferredFieldWork = FLDdeferredWorkNow;
    core.runtime.broadcast = FLDbroadcastToRoot;
    core.appEvents.topWindowClick = FLDEDMULframeClick;
    SVCsetServices(std::move(core));

    EXECservices exec = EXECserviceTable();
    exec.fields.findField = FLDfieldOfTopWindow;
    exec.fields.makeEvent = FLDqueuedFieldEvent;
    exec.fields.tieToSetCurrent = EVtieToSetCurrent;
    exec.fields.scrollKey = FLDqueuedScrollKey;
    exec.fields.focusedField = FLDcommandFocusField;
    exec.fields.fieldDisabled = FLDcommandFieldDisabled;
    exec.fields.fieldDataRef = FLDcommandFieldDataRef;
    exec.fields.sendFieldEvent = FLDcommandFieldEvent;
    exec.fields.currentWindow = FLDcommandWindowOpen;
    EXECsetServices(std::move(exec));

    PLATservices platform = PLATserviceTable();
    platform.fields.createWindow = FLDcreateRootWindow;
    platform.fields.deferredWork = FLDmainLoopWork;
    platform.fields.repaintPending = FLDdoAllDeferredUpdates;
    platform.fields.kind = FLDkindOf;
    platform.fields.windowOf = FLDwindowOf;
    platform.fields.fieldOfWindow = FLDfromHwnd;
    platform.fields.proc = FLDrootProc;
    platform.fields.focusField = FLDfocusField;
    platform.fields.setFocusField = FLDfocusOn;
    platform.fields.activeInstance = FLDactiveWindowField;
    platform.fields.setActiveInstance = XWNDsetActiveInstance;
    platform.fields.inPlaceEditing = FLDEDMULisEditing;
    platform.fields.finishEdit = FLDEDMULfinishCurrentInPlaceEdit;
    platform.fields.contextMenu = FLDkeyboardContextMenu;
    PLATsetServices(std::move(platform));

    NOTservices notation = NOTserviceTable();
    notation.fieldStylesGroup = STYLEgroupRequest;
    notation.styleVariantName = NOTstyleVariantNameRequest;
    NOTsetServices(std::move(notation));

    DMservices data = DMserviceTable();
    data.eventParameter = EVeventParameter;
    data.eventParameterPlace = EVeventParameterPlace;
    DMsetServices(std::move(data));

    LIBservices library = LIBserviceTable();
    library.fieldStylesReload = [](libfile& lib) { STYLEload(static_cast<tqappfile&>(lib)); };
    library.fieldItem = FLDheldFieldItem;
    LIBsetServices(std::move(library));
}
