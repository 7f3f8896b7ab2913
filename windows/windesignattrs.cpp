// windows/windesignattrs: what a design window answers: the window editor's commands (keys, the
// file and edit groups, design messages), the design-mode attributes of the class's window, its
// field events and its notifications.
#include <memory>
#include <string>

#include "core/command.h"
#include "core/queue.h"
#include "core/rootapp.h"
#include "core/services.h"
#include "platform/services.h"
#include "fields/attributes.h"
#include "fields/fieldevent.h"
#include "fields/names.h"
#include "fields/services.h"
#include "fields/tree.h"
#include "library/classformat.h"
#include "library/classref.h"
#include "library/libfile.h"
#include "notation/item.h"
#include "notation/params.h"
#include "notation/services.h"
#include "platform/framebar.h"
#include "platform/xwnd.h"
#include "values/fldval.h"
#include "windows/messageboxes.h"
#include "windows/services.h"
#include "windows/windesign.h"
#include "windows/windesignedit.h"
#include "windows/windesignhandles.h"
#include "windows/windesignsel.h"
#include "windows/windesigntrack.h"
#include "windows/wingeometry.h"
#include "windows/wrfmt.h"

namespace {

// Most requests enter through eventProc, broadcast, sendEventToOwner or attribute; whatever is not
// taken there goes on to the fldwininst method of the same name. Setters for values stored in the
// class first write the pending design back, then load a fresh format of the class, change it and
// report the change. Grid settings and the zoom box also live in the window's own members, which
// later reads and the write-back use. Anything that must close the window and open another is
// queued as an event that finds the window or class again by its CLASSREF when it runs.
constexpr int opGet = 0, opSet = 9, opCanAssign = 10;
constexpr int typeFirstConst = 130, typeLastConst = 139;
// The type word's flag bits (window flag n at bit n + 8; flag 12 at bit 11, flags 15 and 16 at
// bits 14 and 15), the scroll bars among the six booleans, and the remote-form type.
constexpr int typeModal = 4;

// Gives the bit to shift by in the type word, for example 14 for the size limit, whose mask is
// then 0x4000. The -1 for other attributes is no valid shift count, so an attribute routed to
// flagAttribute needs a case here too.
int wordBitOf(int attribute)
{
    switch (attribute) {
    case WRpropCloseBox: return 8;
    case WRpropZoomBox: return 9;
    case WRpropGrowBox: return 10;
    case WRpropModal: return 11;
    case WRpropSizeLimited: return 14;
    case WRpropKeepOnScreen: return 15;
    default: return -1;
    }
}

// Does nothing while no propertyChanged service is installed. The now argument is only handed on
// to that service.
void changed(int id, bool now = false)
{
    if (const auto& s = NOTserviceTable().propertyChanged)
        s(id, now);
}

void editMenuChanged() { EVsendFieldEvent(FLDevEditMenu, nullptr, nullptr, nullptr, 0, false, nullptr, 0, false, 0); }

// Answers null when the class is gone or its format cannot be loaded, so callers must test it
// before use. A new format is built on each call; edits still held in the design's fields are not
// in it until writeBack has run.
std::unique_ptr<wrfmt> classFormat(fldwindesign& w)
{
    int error = 0;
    if (!CLASSREF::exists(w.cls))
        return nullptr;
    auto f = std::make_unique<wrfmt>(w.cls.library, w.cls.number, false, &error);
    return error ? nullptr : std::move(f);
}

// Opens the class's window as it is stored once the design window has gone.
class qrundesignevent : public qevent {
public:
    explicit qrundesignevent(const CLASSREF& cls) : qevent(EVTkindCommand), cls_(cls) {}
    // The class is checked here and not when the event is queued, because the library or the class
    // may have gone in between. In that case nothing opens and the event only disposes of itself.
    void run() override
    {
        // An instance of the class that is open already comes to the front; it is not closed,
        // so that nothing the user entered in it is lost.
        if (fldwininst* open = CLASSREF::exists(cls_) ? WINSTfindForClass(cls_) : nullptr) {
            // An instance found without a frame is left as it is; no second one is opened for it.
            if (xwnd* o = open->frame())
                XWNDbringToFront(o, 1, 1);
        } else if (CLASSREF::exists(cls_)) {
            fldwininst* opened = nullptr;
            CLASSREF ref = cls_;
            WINSTopen(nullptr, WINSTcommandOpen, ref, str255(), WINSTposition{}, nullptr, INSTnoParameters, opened);
        }
        dispose();
    }
    qevent* clone() const override { return new qrundesignevent(cls_); }

private:
    CLASSREF cls_;
};

// The frame of a design window follows its class's type and flags only when it is made: the design
// window is closed (writing its design back) and opened again once the attribute that changed them
// has returned, the field selected before selected again.
class qreframeevent : public qevent {
public:
    qreframeevent(const CLASSREF& cls, bool remote, int32_t field)
        : qevent(EVTkindCommand), cls_(cls), remote_(remote), field_(field)
    {
    }
    void run() override
    {
        // The window is looked up by its class and not kept as a pointer, since it may be closed
        // before the event runs. When it has already gone, nothing is reopened.
        if (fldwindesign* w = CLASSREF::exists(cls_) ? WINSTfindDesignWindow(cls_) : nullptr) {
            XWNDclose(w->frame(), 1, 0);
            // Looks again after the close: a window that stayed open must not get a second design
            // window beside it. The field number is passed on so that the new window selects it.
            if (!WINSTfindDesignWindow(cls_))
                remote_ ? WINSTopenFormDesign(cls_, field_) : WINSTopenDesign(cls_, field_);
        }
        dispose();
    }
    qevent* clone() const override { return new qreframeevent(cls_, remote_, field_); }

private:
    CLASSREF cls_;
    bool remote_;
    int32_t field_;
};

// Remembers the selection only when it is exactly one class field at class level 0; otherwise the
// number is 0 and no field is selected after reopening. The number is the low 16 bits of
// classWord, so 0x00030007 gives 7.
void queueReframe(fldwindesign& w)
{
    fldbasic* one = FLDMODcountAll(&w) == 1 ? FLDMODfirstSelected(&w) : nullptr;
    const int32_t field = one && one->isClassField() && one->classLevel() == 0 ? int32_t(one->classWord & 0xFFFF) : 0;
    // Closing right here would take the window down while one of its own attribute methods is
    // still running. Without a main queue the window keeps its present frame.
    if (qeventqueue* q = EVTmainQueue())
        q->insertAfterPending(new qreframeevent(w.cls, w.isRemoteFormDesign(), field));
}

}  // namespace

// ---- commands

intptr_t fldwindesign::eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag)
{
    switch (message) {
    // The pointer is packed into lp, x in the low and y in the high 16 bits. The casts to int16_t
    // keep the sign, which matters once the mouse is captured and leaves the window to the left or
    // top: a low word of 0xFFF6 is x = -10, not 65526.
    case FLDmMouseMove:
    case FLDmLeftUp: {
        // A rubber band drawn over the window, or the selection dragged, ends here.
        const os::Point screen =
            os::winClientToScreen(win, os::Point{int16_t(lp & 0xFFFF), int16_t((uintptr_t(lp) >> 16) & 0xFFFF)});
        // The status line follows the pointer over the window.
        if (message == FLDmMouseMove && win == FLDgetHwnd(this)) {
            const std::string text = FLDMODpositionText(this, screen);
            WNDsetStatusText(str255(text.c_str(), STRtagInternal));
        }
        // Only the window that captured the mouse may drive the tracking. A message the tracking
        // does not take falls through to the running window's handling.
        if (FLDMODtrack().kind != FLDMODtrackNone && FLDMODtrack().captured == win && FLDMODtrackMouse(message, screen))
            return 0;
        break;
    }
    case FLDmContextMenu:
        // The window editor's menu is being prepared: its line states (not the keyboard's click).
        if (lp && wp != FLDcontextFromKeys) {
            // With a record given, lp must point to a WINSTeditorMenu that the sender owns; it is
            // filled in place. A null lp or a click made from the keyboard goes to the base class
            // instead.
            WINSTeditorMenuStates(*this, *reinterpret_cast<WINSTeditorMenu*>(lp));
            return 1;
        }
        break;
    case WINdesignMsgItem: return reinterpret_cast<intptr_t>(WINSTdesignItem(*this, reinterpret_cast<fldbasic*>(lp)));
    case FLDmCommand: {
        // The command code comes from the first value of the array lp points to, or from wp when
        // lp is null.
        const auto* values = reinterpret_cast<const intptr_t*>(lp);
        // The command may have been the one that runs the class and closes this window, so what
        // follows must not use members. editMenuChanged passes no field and fits that.
        if (intptr_t done = keyCommand(int(values ? values[0] : intptr_t(wp)))) {
            editMenuChanged();
            return done;
        }
        break;
    }
    // Here wp names the group and lp the command within it. A handler that answers 0 lets the
    // command go on to the base class.
    case FLDmEditCommand:
        if (wp == WINdesignGroupFile && fileCommand(int(lp)))
            return 1;
        if (wp == WINdesignGroupEdit && editCommand(int(lp)))
            return 1;
        break;
    case FLDmDesign:
        if (intptr_t done = designMessage(wp, lp))
            return done;
        break;
    case FLDmDragDrop: {
        intptr_t answer = 0;
        // Whether the protocol took the message and what it answers are kept apart, so that 0 can
        // be a real answer and is not mistaken for an unhandled message.
        if (FLDMODdragProtocol(this, win, int(wp), reinterpret_cast<FLDdragRecord*>(lp), answer))
            return answer;
        break;
    }
    default: break;
    }
    return fldwininst::eventProc(win, message, wp, lp, flag);
}

// Answers 1 for each code it knows, even when the service or queue needed is missing, and 0 for
// others so that the base class gets them.
intptr_t fldwindesign::keyCommand(int code)
{
    switch (code) {
    case WINdesignKeyInspector:
        if (qeventqueue* q = EVTmainQueue())
            q->insertAfterPending(new qcmdevent(ACMDshowInspector));
        return 1;
    // An existing first ruler means that the rulers are on, so the command toggles them.
    case WINdesignKeyRulers: setRulers(rulers[0] == nullptr); return 1;
    case WINdesignKeyGrid: FLDMODsetShowGrid(this, !(designFlags & FLDdesignShowGrid)); return 1;
    case WINdesignKeyRun:
        // Has to come before runClass, which marks the window as closing to run; from then on
        // writeBack writes nothing and the edits would be lost.
        writeBack(false);
        runClass();
        return 1;
    case WINdesignKeyFieldTree:
        if (const auto& show = WINserviceTable().showFieldTree)
            show(this);
        return 1;
    case WINdesignKeyPropertyEvents: propertyEvents(); return 1;
    case WINdesignKeyFieldMethods:
    case WINdesignKeyClassMethods:
    case WINdesignKeyShownClass:
    case WINdesignKeySuperMethods: {
        // The methods are opened on the class as it now stands in the design, so pending edits go
        // into it first.
        writeBack(false);
        fldbasic* first = FLDMODfirstSelected(this);
        int32_t line = 0;
        // A line is passed only for the field methods command and only when the first selected
        // field is at class level 0. In the other cases the service gets 0 and goes by the code.
        if (code == WINdesignKeyFieldMethods && first && first->classLevel() == 0)
            line = int32_t(first->classWord & 0xFFFF);
        if (const auto& open = WINserviceTable().openDesignMethods)
            open(this, code, line);
        return 1;
    }
    default: return 0;
    }
}

intptr_t fldwindesign::fileCommand(int code)
{
    switch (code) {
    // Save is the one command here that writes back with notify set, so that the class's editors
    // and instances learn of the change.
    case WINdesignFileSave: writeBack(true); return 1;
    // Answering no still returns 1: the command is handled and must not reach the base class.
    case WINdesignFileRun:
        // Running from the file menu goes back to the class as last written: the question says so.
        if (MSGshowBox(MSGkindNoYes, WINtextRunClassQuestion, nullptr, false, true, false))
            runClass();
        return 1;
    case WINdesignFileInspector: FLDMODsend(this, FLDMODinspect, 1); return 1;
    case WINdesignFilePrint:
        // The fields selected, each alone; without a selection the class's definition: its
        // properties and those of its fields.
        writeBack(false);
        // With no service for single fields the class's definition is printed even when fields are
        // selected. With neither service nothing is printed, yet the command counts as handled.
        if (const auto& selected = WINserviceTable().printSelectedFields; selected && FLDMODcountSelected(this) > 0)
            selected(cls, this, false);
        else if (const auto& print = WINserviceTable().printClassDefinition)
            print(cls, nullptr, false);
        return 1;
    default: return 0;
    }
}

// Undo, cut, paste and delete leave the switch by break, to have the states of the menu commands
// refreshed at the end. Copy and select all return at once, and an unknown code answers 0 without
// a refresh.
intptr_t fldwindesign::editCommand(int code)
{
    switch (code) {
    case WINdesignEditUndo:
        // A deletion is undone by putting the class back; moves and sizes by the window.
        if (lastChangeKind == WINSTundoDeletion)
            undoDeletion();
        else
            undoDesignChange();
        break;
    case WINdesignEditCut: WINSTcut(*this); break;
    case WINdesignEditPaste: WINSTpaste(*this); break;
    case WINdesignEditCopy: WINSTcopy(*this); return 1;
    case WINdesignEditSelectAll: FLDMODselectAll(this, this, true, true); return 1;
    case WINdesignEditDelete: WINSTdeleteSelection(*this); break;
    default: return 0;
    }
    SVCtell(PLATserviceTable().frame.menuCommandStates);
    return 1;
}

void fldwindesign::runClass()
{
    if (!CLASSREF::exists(cls))
        return;
    // The stored class is what the running window reads: edits reach the library first.
    cls.library->writeBackClass(cls.number, nullptr);
    // Set before the window is closed, because the close would otherwise write the design back
    // once more.
    designFlags |= FLDdesignClosingToRun;
    // The class reference and the queue are fetched before the close, since the window's members
    // may not be used after it. The running window is opened by a queued event, behind those
    // already pending.
    const CLASSREF ref = cls;
    qeventqueue* queue = EVTmainQueue();
    FLDcloseWindow(this, false, 0);
    if (queue)
        queue->insertAfterPending(new qrundesignevent(ref));
}

// Makes the class's fields anew from the stored class, so edits not yet written back are dropped
// with the old fields. The steps keep an order: first everything that points at fields is
// released, then the fields are deleted and built, and last the field list is told.
void fldwindesign::rebuildFields()
{
    // The handles and the primary field refer to fields deleted below and would be left pointing
    // at freed objects.
    FLDMODhideHandles();
    primaryField = nullptr;
    primarySerial = 0;
    if (const auto& detach = WINserviceTable().detachDesign)
        detach(this);
    for (fldbasic* f = firstChild; f;) {
        // Taken before the delete, as the sibling link is gone with the field.
        fldbasic* next = f->nextSibling;
        // Only class fields and those numbered from the first background number up are deleted
        // here. Other direct children of the window stay.
        if (f->isClassField() || f->number >= FLDMODfirstBackgroundNumber)
            delete f;
        f = next;
    }
    // If the class cannot be read, the window stays open without these fields; the field list and
    // the display are still brought up to date.
    if (auto format = classFormat(*this)) {
        buildContents(*format, true);
        // Starting from null, the call moves the pointer on through the tree until it answers
        // false. New class fields need the selectable bit set here, or the developer could not
        // select them after a rebuild.
        fldbasic* at = nullptr;
        while (FLDnextInTree(this, at, true, false))
            if (at->isClassField())
                at->designBits |= FLDdSelectable;
    }
    if (const auto& rebuilt = WINserviceTable().fieldListRebuilt)
        rebuilt(this);
    FLDMODupdateWindow(this);
}

// ---- notifications and field events

intptr_t fldwindesign::broadcast(int notification, intptr_t first, intptr_t second)
{
    switch (notification) {
    case WINdesignNoteWriteBack: writeBack(false); return 1;
    case WINdesignNoteClassChanged:
        // The first argument names the library, the second the class.
        if (reinterpret_cast<tqappfile*>(first) == cls.library && second == intptr_t(cls.number)) {
            rebuildFields();
            return 1;
        }
        break;
    case WINdesignNoteRun: runClass(); return 1;
    default: break;
    }
    return fldwininst::broadcast(notification, first, second);
}

bool fldwindesign::sendEventToOwner(fldevent& event, qevent*& result)
{
    // Without a frame the events go straight to the base class, so a move or size sent at that
    // stage does not mark the design as changed.
    if (frame()) {
        if (event.code == FLDevWindowMoved || event.code == FLDevWindowResized) {
            const bool moved = event.code == FLDevWindowMoved;
            // A move reports left and top, a resize width and height; a resize that also shifts
            // the window's origin relies on the moved event for its place.
            changed(moved ? WRpropLeft : WRpropWidth);
            changed(moved ? WRpropTop : WRpropHeight);
            FLDmarkChanged(this, true);
        } else if (event.code == FLDevActivated) {
            // Activation drops a selection of several fields, while a single selected one is kept
            // for the inspector to show.
            if (FLDMODcountAll(this) > 1) {
                FLDMODselectAll(this, this, false, false);
                FLDMODupdateWindow(this);
            }
            // The inspector shows what is selected: a click on a field activates the window
            // after selecting it, and must not put the window's own properties back.
            if (!closed)
                FLDMODinspectSelection(this);
            // The inspector may have opened just now, over the window that first opened.
            if (!closed && !placementTried) {
                // Set before the call, so that another activation raised during the move does not
                // start it again. The window is tried once here, even when it did not have to
                // move.
                placementTried = true;
                WINSTplaceClearOfInspector(*this);
            }
        }
    }
    return fldwininst::sendEventToOwner(event, result);
}

// ---- attributes

bool fldwindesign::attribute(int id, int op, fldval* value, fldval& result, notationparams* params)
{
    if (op == opSet)
        FLDmarkChanged(this, true);
    // Placed beside the inspector, the window shows the class's place and size, not its own.
    if (op == opGet && (id == WRpropLeft || id == WRpropTop || id == WRpropWidth || id == WRpropHeight) &&
        keepsClassPlace()) {
        // The edges are stored in pairs, horizontal ones first. With 100, 500, 80, 380 the window
        // shows left 100, top 80, width 500 - 100 = 400 and height 380 - 80 = 300.
        const int32_t* c = classPlace;  // left, right, top, bottom
        result.setLong(id == WRpropLeft ? c[0] : id == WRpropTop ? c[2] : id == WRpropWidth ? c[1] - c[0] : c[3] - c[2]);
        return true;
    }
    // Asked before the geometry and the base class, so that design mode's own answers win over
    // those of a running window. False sends the request on to them.
    if (designAttribute(id, op, value, result))
        return true;
    if (params && (id == WRpropTop || id == WRpropLeft || id == WRpropHeight || id == WRpropWidth))
        return WINSTgeometryAttribute(*this, id, op, 0, *params, result);
    return fldwininst::attribute(id, op, value, result, params);
}

// The return value and the result say different things: true means the request was answered here,
// and a set that was refused then carries false in the result. False means the request was not
// answered and attribute tries the next handler.
bool fldwindesign::designAttribute(int id, int op, fldval* value, fldval& result)
{
    bool ok = true;
    switch (id) {
    case WINpropClassName: {
        if (op == opGet) {
            str255 name;
            cls.library->getClassName(cls.number, name);
            result.setChar(name, 0);
            return true;
        }
        if (op == opCanAssign) {
            NOTsetBool(result, true);
            return true;
        }
        if (op != opSet || !value)
            return false;
        str255 name;
        value->getChar(name);
        // renameClass answers 0 on success. A name it refuses gives a false result, but the
        // attribute still counts as handled.
        NOTsetBool(result, cls.library->renameClass(cls.number, name) == 0);
        WINSTapplyTitle(this);
        return true;
    }
    case WRpropStyle: return typeAttribute(op, value, result);
    case WRpropIconId: {
        // The window's icon is kept in the class: read and set there, as the class item does.
        if (op == opSet && value)
            writeBack(false);
        // Loaded after the write-back above, so that a set works on a format that has the current
        // design.
        auto format = classFormat(*this);
        if (!format || (op != opGet && op != opCanAssign && (op != opSet || !value)))
            return false;
        if (!format->classAttribute(id, op, 0, op == opSet ? value : nullptr, result))
            return false;
        if (op == opSet)
            changed(id, true);
        return true;
    }
    case WRpropCloseBox:
    case WRpropGrowBox:
    case WRpropModal:
    case WRpropSizeLimited:
    case WRpropKeepOnScreen:
    case WRpropZoomBox: return flagAttribute(id, op, value, result);
    case WRpropMenuFlag:
    case WRpropHostingFlag:
    case WRpropSecondFlag:
    case WRpropInvertedStyleFlag:
    case WRpropMinimizeBox:
    case WRpropEntryRequest:
    case WRpropFrameOption12: return frameAttribute(id, op, value, result);
    case WRpropGridSnap:
    case WRpropGridShown:
    case WRpropGridLines: {
        // Snapping stands for two bits: it reads as on when either is set, and a set changes both
        // together. The shown grid is a flag in designFlags, so the bits chosen here do not matter
        // for it.
        const uint8_t bits = id == WRpropGridSnap ? uint8_t(FLDgridSnapSize | FLDgridSnapMove) : FLDgridLines;
        if (op == opGet) {
            NOTsetBool(result, id == WRpropGridShown ? (designFlags & FLDdesignShowGrid) != 0 : (gridBits & bits) != 0);
            return true;
        }
        if (op == opCanAssign) {
            NOTsetBool(result, true);
            return true;
        }
        if (op != opSet || !value)
            return false;
        const bool on = value->getLongConv(ok) != 0;
        if (id == WRpropGridShown)
            FLDMODsetShowGrid(this, on);
        else
            gridBits = uint8_t(on ? gridBits | bits : gridBits & ~bits);
        changed(id, true);
        NOTsetBool(result, true);
        return true;
    }
    case WRpropGridWidth:
    case WRpropGridHeight: {
        if (op == opGet) {
            result.setLong(id == WRpropGridWidth ? gridX : gridY);
            return true;
        }
        if (op == opCanAssign) {
            NOTsetBool(result, true);
            return true;
        }
        if (op != opSet || !value)
            return false;
        const int32_t step = value->getLongConv(ok);
        // A value that does not convert to a number never reaches the grid setter, and the setter
        // may refuse a step itself. Only an accepted step is reported as a change; otherwise the
        // result is false.
        const bool done = ok && (id == WRpropGridWidth ? FLDMODsetGridX(this, step) : FLDMODsetGridY(this, step));
        if (done)
            changed(id, true);
        NOTsetBool(result, done);
        return true;
    }
    default: return false;
    }
}

bool fldwindesign::typeAttribute(int op, fldval* value, fldval& result)
{
    if (op == opSet && value)
        writeBack(false);
    auto format = classFormat(*this);
    if (!format)
        return false;
    // The six flags are read with the word and handed back with it, so that those not touched
    // below keep their stored values.
    bool flags[6];
    uint16_t word = WRFMTgetWindowStyle(*format, flags);
    if (op == opGet) {
        result.setConstOrLong(typeFirstConst, typeLastConst, word & 0xF);
        return true;
    }
    if (op == opCanAssign) {
        NOTsetBool(result, true);
        return true;
    }
    if (op != opSet || !value)
        return false;
    bool ok = true;
    const int32_t type = value->getConstValue(typeFirstConst, typeLastConst, ok);
    // Only a constant or a text is taken as a type. A plain number is refused with a false result
    // even if it converts.
    if (!ok || (value->type() != fftConstant && value->type() != fftChar)) {
        NOTsetBool(result, false);
        return true;
    }
    const uint16_t before = word;
    // Replaces the low four bits and keeps the flags above them. From 0x0701, type 3 gives 0x0703,
    // and clearing bit 9 below leaves 0x0503.
    word = uint16_t((word & ~0xFu) | (uint32_t(type) & 0xFu));
    // Type 3 has no zoom box. Both places that hold it are cleared, since flagAttribute reads the
    // box from designFlags and not from the word.
    if (type == 3) {
        designFlags &= uint8_t(~FLDdesignZoomBox);
        word = uint16_t(word & ~(1u << 9));
    }
    if (type == typeModal) {
        // The scroll bars go; the hosting and second flags are forced on.
        flags[0] = flags[1] = false;
        openedByMethod = false;
        hostingFlag = secondFlag = true;
    }
    WRFMTsetWindowStyle(*format, word, flags);
    // Which of these flags may be turned on depends on the type word, so their rows are reported
    // even when their own values stayed the same.
    for (int id : {WRpropModal, WRpropSizeLimited, WRpropGrowBox, WRpropZoomBox, WRpropCloseBox})
        changed(id);
    // Setting the type the window already has leaves the word equal and spares closing and
    // reopening it.
    if (word != before)
        queueReframe(*this);
    NOTsetBool(result, true);
    return true;
}

// The class's format does the reading and storing here; the window only keeps its copies of three
// flags in step and bars changes that type 4 does not allow.
bool fldwindesign::frameAttribute(int id, int op, fldval* value, fldval& result)
{
    if (op == opSet && value)
        writeBack(false);
    auto format = classFormat(*this);
    if (!format)
        return false;
    bool flags[6];
    const bool modalType = (WRFMTgetWindowStyle(*format, flags) & 0xF) == typeModal;
    // A window of type 4 keeps its frame flags, but for its menu and its entry request.
    const bool fixed = modalType && id != WRpropMenuFlag && id != WRpropEntryRequest;
    if (op == opCanAssign) {
        if (fixed) {
            NOTsetBool(result, false);
            // The refusal counts as answered, so that the base class is not asked and cannot allow
            // the change after all.
            return true;
        }
        return format->classAttribute(id, opCanAssign, 0, nullptr, result);
    }
    if (op == opGet)
        return format->classAttribute(id, opGet, 0, nullptr, result);
    if (op != opSet || !value)
        return false;
    if (fixed) {
        NOTsetBool(result, false);
        return true;
    }
    // The class's own answer goes into a separate value, because result must in the end say
    // whether the set was accepted, not what was set.
    fldval answer;
    if (!format->classAttribute(id, opSet, 0, value, answer))
        return false;
    bool ok = true;
    const bool on = value->getLongConv(ok) != 0;
    // These copies are also changed by typeAttribute. The third is stored inverted: turning the
    // attribute on makes openedByMethod false.
    if (id == WRpropHostingFlag)
        hostingFlag = on;
    else if (id == WRpropSecondFlag)
        secondFlag = on;
    else if (id == WRpropInvertedStyleFlag)
        openedByMethod = !on;
    changed(id, true);
    NOTsetBool(result, answer.getLongConv(ok) != 0);
    return true;
}

bool fldwindesign::flagAttribute(int id, int op, fldval* value, fldval& result)
{
    if (op == opSet && value)
        writeBack(false);
    auto format = classFormat(*this);
    if (!format)
        return false;
    bool flags[6];
    uint16_t word = WRFMTgetWindowStyle(*format, flags);
    const int bit = wordBitOf(id);
    if (op == opGet) {
        // The zoom box is read from designFlags, the other five from their bit in the stored word.
        NOTsetBool(result, id == WRpropZoomBox ? (designFlags & FLDdesignZoomBox) != 0 : ((word >> bit) & 1) != 0);
        return true;
    }
    if (op == opCanAssign) {
        // The answer depends on the current type, so it can change after each set of the style.
        NOTsetBool(result, WINSTflagAllowed(word, id));
        return true;
    }
    if (op != opSet || !value)
        return false;
    bool ok = true;
    const bool on = value->getLongConv(ok) == 1;
    // Only turning on is checked; a flag can be turned off under whatever type the window has.
    if (on && !WINSTflagAllowed(word, id)) {
        NOTsetBool(result, false);
        return true;
    }
    if (id == WRpropZoomBox)
        designFlags = uint8_t(on ? designFlags | FLDdesignZoomBox : designFlags & ~FLDdesignZoomBox);
    // Only the one bit changes. Turning the grow box (bit 10, 0x0400) off in 0x0501 gives 0x0101.
    const uint16_t edited = uint16_t(on ? word | (1u << bit) : word & ~(1u << bit));
    // An unchanged word is neither stored nor followed by a reframe, so setting a flag to the
    // value it has does not make the window close and reopen.
    if (edited != word) {
        WRFMTsetWindowStyle(*format, edited, flags);
        queueReframe(*this);
    }
    changed(WRpropCloseBox);
    changed(WRpropSizeLimited);
    NOTsetBool(result, true);
    return true;
}
