// windows/windesigncmds: the design messages a design window answers (message 1037 sent to the
// window), the undo of a deletion, and opening the methods of a field from its design.
#include <memory>
#include <string>

#include "core/texts.h"
#include "core/ticks.h"
#include "fields/bobj.h"
#include "fields/container.h"
#include "fields/fieldevent.h"
#include "fields/services.h"
#include "fields/texteditor.h"
#include "fields/fldnums.h"
#include "fields/names.h"
#include "fields/tree.h"
#include "library/classformat.h"
#include "library/classref.h"
#include "library/libfile.h"
#include "platform/wnd.h"
#include "rows/crb.h"
#include "windows/messageboxes.h"
#include "windows/services.h"
#include "windows/windesign.h"
#include "windows/windesignedit.h"
#include "windows/windesignmove.h"
#include "windows/windesigntrack.h"
#include "windows/windesignsel.h"
#include "windows/subwinfield.h"
#include "windows/wrfmt.h"
#include "notation/classitem.h"
#include "notation/memberitems.h"

namespace {

// Design message 13 opens the floating text editor instead for these component kinds.
constexpr intptr_t msgStatusText = 35, msgResetDesign = 41, msgRebuildFrom = 60, msgFieldMethods = 34;

void openMethods(fldwindesign& w, int command, int32_t line)
{
    if (const auto& open = WINserviceTable().openDesignMethods)
        open(&w, command, line);
}

// Null stands for a missing class, a load error or a format without a record, so a caller needs
// one test to give up on all three.
std::unique_ptr<wrfmt> formatOf(fldwindesign& w)
{
    if (!CLASSREF::exists(w.cls))
        return nullptr;
    int error = 0;
    auto f = std::make_unique<wrfmt>(w.cls.library, w.cls.number, false, &error);
    return error || !f->hasRecord() ? nullptr : std::move(f);
}

// Message arguments arrive as plain integers. FLDisField must accept the address before it is used
// as a field; zero and anything else become null.
fldbasic* fieldArgument(intptr_t argument)
{
    return argument && FLDisField(reinterpret_cast<void*>(argument)) ? reinterpret_cast<fldbasic*>(argument) : nullptr;
}

}  // namespace

// Returns 0 or the number of the message it has shown. 0 also covers the cases where nothing could
// be opened, so it is no proof that the methods are on screen.
int WINSTopenFieldMethods(fldwindesign& w, fldbasic* f)
{
    if (!f || !CLASSREF::exists(w.cls))
        return 0;
    if (f->classLevel() == 0) {
        openMethods(w, WINdesignKeyFieldMethods, int32_t(f->classWord & 0xFFFF));
        return 0;
    }
    // An inherited field's methods live in a line of this class named like the field.
    const std::string name = FLDgetName(&w, f);
    if (name.empty()) {
        MSGshowBox(MSGkindOk, FMTerrOverrideNoName, nullptr, true, true, false);
        return FMTerrOverrideNoName;
    }
    auto format = formatOf(w);
    if (!format)
        return 0;
    const str255 text(name.c_str(), STRtagInternal);
    int32_t line = format->findLineByName(text, true, true);
    // Only a result from FMToverrideBase upwards is an existing override line and can be opened at
    // once. With a lower result an override has to be added, and first the tree is searched for
    // another class field of the same name, because the name is what ties an override to its
    // field. The inherited field itself is skipped, as it bears that name by nature.
    if (line < FMToverrideBase) {
        line = 0;
        for (fldbasic* at = nullptr; !line && FLDnextInTree(&w, at, true, false);)
            if (at != f && at->isClassField() && FLDgetName(at->parent, at).size() == name.size() &&
                str255(FLDgetName(at->parent, at).c_str(), STRtagInternal).compare(text, true) == 0) {
                MSGshowBox(MSGkindOk, FMTerrOverrideDuplicate, nullptr, true, true, false);
                return FMTerrOverrideDuplicate;
            }
        // The new line number is needed for opening; 0 means that no override was added, and the
        // method ends without opening anything.
        line = format->addOverride(text);
        if (!line)
            return 0;
    }
    openMethods(w, WINdesignKeyFieldMethods, line);
    return 0;
}

// Works on the single selected field, or on the class when nothing is selected. Each refusal has
// its own text and the first match wins: several fields, an inherited field, then a component host
// in a window design or a field numbered from FLDMODfirstBackgroundNumber in a remote form design.
void fldwindesign::propertyEvents()
{
    const int selected = FLDMODcountAll(this);
    fldbasic* one = selected == 1 ? FLDMODfirstSelected(this) : nullptr;
    int refusal = 0;
    if (selected > 1)
        refusal = WINtextEventsSeveral;
    else if (one && FLDMODhasOrigin(one))
        refusal = WINtextEventsInherited;
    else if (one && !isRemoteFormDesign() && one->kind == FLDkindComponentHost)
        refusal = WINtextEventsNone;
    else if (one && isRemoteFormDesign() && one->number >= FLDMODfirstBackgroundNumber)
        refusal = WINtextEventsNone;
    if (refusal) {
        MSGshowBox(MSGkindOk, refusal, nullptr, true, true, false);
        return;
    }
    // The popup opens under the selection, or under the window's top left for the class.
    qrect r{0, 0, 0, 0};
    // Without a window handle the rectangle stays all zero and the popup is asked for at 0, 0.
    if (os::Win win = FLDgetHwnd(one ? one : this))
        WNDgetWindowRect(win, &r);
    // The position is passed vertical first, then horizontal. A field whose window spans top 100
    // to bottom 120 with left 40 gives 120, 40; the class would give its window's top instead.
    if (const auto& popup = WINserviceTable().popupPropertyEvents)
        popup(this, one ? static_cast<void*>(one) : static_cast<void*>(this), one ? r.bottom : r.top, r.left);
}

// Exchanges the class's packed bytes with savedClass, so calling it twice returns to the starting
// state. An empty savedClass means there is nothing to undo.
void fldwindesign::undoDeletion()
{
    if (savedClass.empty() || !CLASSREF::exists(cls))
        return;
    auto format = formatOf(*this);
    if (!format)
        return;
    // The class as it is now becomes the state a second undo brings back.
    const unsigned char* data = nullptr;
    int32_t length = 0;
    format->packedData(data, length);
    // The bytes are copied into a string of their own before loadPacked runs on the same format. A
    // null pointer or a negative length gives an empty string; savedClass is then empty after the
    // swap, and a second undo does nothing.
    std::string now(reinterpret_cast<const char*>(data ? data : reinterpret_cast<const unsigned char*>("")),
                    size_t(std::max(length, 0)));
    format->loadPacked(reinterpret_cast<const unsigned char*>(savedClass.data()), int32_t(savedClass.size()));
    // The format object is destroyed before the broadcast, so none held by this method is alive
    // while the receivers react to the changed class.
    format.reset();
    savedClass.swap(now);
    // The flag is toggled, not set: one undo flips it and a second one puts it back, in step with
    // the swapped class data.
    windowFieldFlags ^= FLDwinChangeNotice;
    broadcast(WINdesignNoteClassChanged, reinterpret_cast<intptr_t>(cls.library), intptr_t(cls.number));
}

// The meaning of argument depends on the code: a field, a request structure, a record, a window
// handle or a field number. 0 stands for an unknown code or a failed request; most handled codes
// answer 1.
intptr_t fldwindesign::designMessage(uintptr_t code, intptr_t argument)
{
    switch (code) {
    case FLDMODdoubleClick: {
        writeBack(false);
        fldbasic* f = fieldArgument(argument);
        // A text object is edited in place, in the floating text editor over it.
        if (fldbobjfield* b = FLDasBackgroundField(f); b && b->kind == FLDkindBackgroundDesign && b->object.isText()) {
            TEDopenOver(b->object.kind == BOBJkindStyledText, b);
            return 1;
        }
        // A double click on no field, on the window itself or on a component host leads to the
        // class methods.
        if (!f || f == this || f->kind == FLDkindComponentHost)
            openMethods(*this, WINdesignKeyClassMethods, 0);
        else
            WINSTopenFieldMethods(*this, f);
        return 1;
    }
    case FLDMODdeleteSelection: WINSTdeleteSelection(*this); return 1;
    case msgFieldMethods: {
        writeBack(false);
        if (!argument) {
            openMethods(*this, WINdesignKeyClassMethods, 0);
            return 1;
        }
        // A nonzero argument only tells that a field is meant; which one is taken from the
        // selection. It must be the only one selected, a class field and numbered below
        // FLDMODfirstBackgroundNumber, otherwise there is a beep. The message counts as handled
        // either way.
        fldbasic* one = FLDMODcountAll(this) == 1 ? FLDMODfirstSelected(this) : nullptr;
        if (one && one->isClassField() && one->number < FLDMODfirstBackgroundNumber)
            WINSTopenFieldMethods(*this, one);
        else
            SYSbeep();
        return 1;
    }
    case msgStatusText: return os::Win(argument) == FLDgetHwnd(this) ? 1 : 0;
    case msgResetDesign:
        FLDMODselectAll(this, this, false, false);
        FLDMODupdateWindow(this);
        return 1;
    case msgRebuildFrom: {
        auto* record = reinterpret_cast<crb*>(argument);
        // replaceClassRecord reports success with 0. The change is broadcast only after that, so
        // the receivers never hear of a replacement that failed.
        if (!record || !CLASSREF::exists(cls) || cls.library->replaceClassRecord(cls.number, *record) != 0)
            return 0;
        broadcast(WINdesignNoteClassChanged, reinterpret_cast<intptr_t>(cls.library), intptr_t(cls.number));
        return 1;
    }
    case WINSTmsgDeleteRecord: return WINSTdeleteFieldRecord(*this, int32_t(argument)) ? 1 : 0;
    case WINSTmsgCopyFields: {
        auto* request = reinterpret_cast<FLDMODcopyRequest*>(argument);
        auto copy = std::make_shared<WINScopyRecord>();
        if (!request || !WINSTcopyFields(*this, *copy, false))
            return 0;
        // The request is given its share of the copy only once the fields are in it. Shared
        // ownership lets the copy outlive this message until a paste asks for it.
        request->copy = copy;
        return 1;
    }
    case WINSTmsgPasteFields: {
        auto* request = reinterpret_cast<FLDMODcopyRequest*>(argument);
        // The cast relies on the request holding a WINScopyRecord, which is what the copy message
        // stores there.
        auto* copy = request ? static_cast<WINScopyRecord*>(request->copy.get()) : nullptr;
        if (!copy || !copy->format)
            return 0;
        // Window and remote form fields do not cross over.
        if ((copy->kind == WRclassRemote) != isRemoteFormDesign())
            return 0;
        // WINSTpasteCopy returns 0 on success, while this message answers 1, so the result is
        // turned round.
        return WINSTpasteCopy(*this, *copy, request->placement, request->container) == 0 ? 1 : 0;
    }
    case WINSTmsgAddField: {
        auto* request = reinterpret_cast<WINSTaddRequest*>(argument);
        return request ? WINSTaddField(*this, request->kindCode, request->drop) : 0;
    }
    case WINSTmsgCreateObjects:
        // A number makes that record's field; none makes every record's of the window that lacks one.
        if (argument > 0)
            return WINSTcreateDesignField(*this, int32_t(argument)) ? 1 : 0;
        // Here the result of WINSTcreateFieldObjects is passed on as it is, not reduced to 0 or 1.
        return WINSTcreateFieldObjects(*this, 0, false);
    case WINSTmsgCreateField: return WINSTcreateDesignField(*this, int32_t(argument)) ? 1 : 0;
    case WINSTmsgMoveOrder: {
        auto* request = reinterpret_cast<FLDMODorderMove*>(argument);
        return request && WINSTmoveFieldOrder(*this, request->from, request->to) ? 1 : 0;
    }
    case FLDMODselectionChanged: return 1;
    default: return 0;
    }
}

// ---- the notation item the inspector shows for a field

namespace {

// The class of a field's level: the design window's class, or the superclass the field comes from.
CLASSREF levelClass(fldwindesign& w, int level)
{
    // Level 0 returns the window's own class without loading anything; level 2 takes two steps up.
    // Each step loads the format of the class reached so far, and a failed load or a missing
    // superclass gives an empty CLASSREF.
    CLASSREF at = w.cls;
    for (int i = 0; i < level && CLASSREF::exists(at); ++i) {
        int error = 0;
        wrfmt f(at.library, at.number, false, &error);
        if (error)
            return CLASSREF{};
        auto super = SUBWINsuperclassFormat(f);
        if (!super)
            return CLASSREF{};
        // Only library and number are carried over, because both formats of this step are gone
        // when the next one begins.
        at = CLASSREF{super->library(), super->classNumber()};
    }
    return at;
}

}  // namespace

// Falls back to the item of the class whenever the field can't have one of its own. The walk up
// the parents goes on after the first subwindow it meets, so the last one assigned, the outermost,
// is the field that counts.
notationitem* WINSTdesignItem(fldwindesign& w, fldbasic* f)
{
    if (!CLASSREF::exists(w.cls))
        return nullptr;
    const RECREF ctx;
    const int kind = w.isRemoteFormDesign() ? WRclassRemote : WRclassWindow;
    auto classItem = [&]() { return APPFMTnewClassItem(ctx, w.cls.library, w.cls.number, kind, nullptr, 0); };
    if (!f || f == &w)
        return classItem();
    // A field inside a subwindow stands for the outermost subwindow above it.
    for (fldbasic* at = f->parent; at && at != &w; at = at->parent)
        if (at->kind == FLDkindSubwindow)
            f = at;
    if (!f->isClassField() || f->kind == FLDkindToolbar || f->kind == FLDkindToolbarField)
        return classItem();
    const CLASSREF defining = levelClass(w, f->classLevel());
    if (!CLASSREF::exists(defining))
        return classItem();
    // The field's number is looked up in the class that defines the field, not in the window's
    // class, as an inherited field has its record there.
    notationitem* item =
        NOTnewFieldItem(ctx, defining.library, defining.number, kind, int16_t(f->classWord & 0xFFFF), nullptr, 0);
    return item ? item : classItem();
}

// ---- the window editor's menu

namespace {

std::string textOf(int number)
{
    str255 t;
    RESloadString(number, t);
    return std::string(t.cstring(STRtagInternal), size_t(t.length()));
}

}  // namespace

void WINSTeditorMenuStates(fldwindesign& w, WINSTeditorMenu& out)
{
    // Everything is reset first, so for a missing class the caller gets the defaults and no states
    // of an earlier call.
    out = WINSTeditorMenu{};
    if (!CLASSREF::exists(w.cls))
        return;
    out.saveText = textOf(WINtextEditorSave);
    out.removeRunSuper = !CLASSREF::isDerivedFromKindRoot(w.cls);
    out.rulersTicked = w.rulers[0] != nullptr;
    out.gridTicked = (w.designFlags & FLDdesignShowGrid) != 0;
    fldbasic* one = FLDMODcountAll(&w) == 1 ? FLDMODfirstSelected(&w) : nullptr;
    // A lone selected class field below FLDMODfirstBackgroundNumber. With none or several
    // selected, one is null and the field lines are off.
    const bool firstList = one && one->isClassField() && one->number < FLDMODfirstBackgroundNumber;
    out.fieldMethods = firstList;
    out.shownClassMethods = firstList && one->kind == FLDkindSubwindow && one->classLevel() == 0;
    bool hasSuper = false;
    if (auto format = formatOf(w))
        hasSuper = SUBWINsuperclassFormat(*format) != nullptr;
    // For a single field the question is whether it is inherited; with none or several selected it
    // is whether the class has a superclass.
    out.superMethods = one ? FLDMODhasOrigin(one) : hasSuper;
    FLDMODupdateMenu(&w, out.design);
    out.blocked = FMTcheckChange(w.cls) != 0;
    str255 kind;
    APPFMTkindName(w.isRemoteFormDesign() ? WRclassRemote : WRclassWindow, false, false, kind);
    // The leading space is part of the suffix, since the menu appends it directly to the line's
    // text.
    out.gridSuffix = " " + std::string(kind.cstring(STRtagInternal), size_t(kind.length()));
    if (w.isRemoteFormDesign())
        out.testText = textOf(WINtextEditorTest);
}

namespace {

// What a line of the design context menu runs.
enum class lineKind { key, file, edit, arrange };
// Ties a visible line to the command it runs. The position in the vector matters: the popup
// answers with a number counted from 1, and that number less one is the index here.
struct contextLine {
    FLDpopupLine shown;
    lineKind kind;
    int code;
};

}  // namespace

// True means that a command was sent. A dismissed menu, a greyed line, a missing popup service or
// a field that vanished meanwhile gives false.
bool DESshowContextMenu(fldwindesign& w, os::Point screen, fldbasic* clicked)
{
    const auto& track = FLDserviceTable().trackPopupLines;
    if (!track || !CLASSREF::exists(w.cls))
        return false;
    WINSTeditorMenu states;
    // The states are fetched by sending the window its own context menu event, with the
    // structure's address as the argument.
    w.eventProc(FLDgetHwnd(&w), FLDmContextMenu, 0, reinterpret_cast<intptr_t>(&states), 0);
    std::vector<contextLine> lines;
    // A line that cannot run now stands greyed in its place, so that the menu keeps one shape.
    const auto add = [&](int text, lineKind kind, int code, bool enabled = true, bool checked = false,
                         const std::string& suffix = {}) {
        lines.push_back(contextLine{FLDpopupLine{textOf(text) + suffix, checked, !enabled}, kind, code});
    };
    add(WINtextMenuFieldMethods, lineKind::key, WINdesignKeyFieldMethods, states.fieldMethods);
    add(WINtextMenuClassMethods, lineKind::key, WINdesignKeyClassMethods);
    add(WINtextMenuShownClass, lineKind::key, WINdesignKeyShownClass, states.shownClassMethods);
    add(WINtextMenuSuperMethods, lineKind::key, WINdesignKeySuperMethods, states.superMethods);
    const FLDMODmenuLines& d = states.design;
    add(WINtextMenuCut, lineKind::edit, WINdesignEditCut, d.deleteEnabled);
    add(WINtextMenuCopy, lineKind::edit, WINdesignEditCopy, d.deleteEnabled);
    add(WINtextMenuPaste, lineKind::edit, WINdesignEditPaste, !states.blocked);
    add(WINtextMenuDelete, lineKind::edit, WINdesignEditDelete, d.deleteEnabled);
    add(WINtextMenuSelectAll, lineKind::edit, WINdesignEditSelectAll);
    add(d.groupChecked ? WINtextMenuUngroup : WINtextMenuGroup, lineKind::arrange, FLDMODcmdGroup, d.groupEnabled);
    add(WINtextMenuAlignLeft, lineKind::arrange, FLDMODcmdAlignLeft, d.arrangeEnabled);
    add(WINtextMenuAlignTop, lineKind::arrange, FLDMODcmdAlignTop, d.arrangeEnabled);
    add(WINtextMenuToFront, lineKind::arrange, FLDMODcmdToFront, d.orderEnabled);
    add(WINtextMenuToBack, lineKind::arrange, FLDMODcmdToBack, d.orderEnabled);
    // The property events line is gone for a class not derived from its kind's root.
    if (!states.removeRunSuper)
        add(WINtextMenuPropertyEvents, lineKind::key, WINdesignKeyPropertyEvents, !states.blocked);
    add(WINtextMenuRulers, lineKind::key, WINdesignKeyRulers, !states.blocked, states.rulersTicked);
    add(WINtextMenuGrid, lineKind::key, WINdesignKeyGrid, true, states.gridTicked, states.gridSuffix);
    add(WINtextMenuFieldList, lineKind::key, WINdesignKeyFieldTree);
    add(WINtextMenuProperties, lineKind::file, WINdesignFileInspector);
    // Added without the helper because its text is already a string in the states, whereas the
    // helper takes a text number.
    lines.push_back(contextLine{FLDpopupLine{states.saveText, false}, lineKind::file, WINdesignFileSave});
    add(WINtextMenuRun, lineKind::key, WINdesignKeyRun);

    std::vector<FLDpopupLine> shown;
    for (const contextLine& l : lines)
        shown.push_back(l.shown);
    // The clicked field's own lines, or those of the nearest field it lies in that has some.
    WINfieldMenuLines own;
    // The climb starts at the clicked field and stops below the design window, which is not asked.
    fldbasic* owner = nullptr;
    for (fldbasic* f = clicked; f && f != &w && !owner; f = f->parent)
        if (f->eventProc(FLDgetHwnd(f), FLDmDesign, WINdesignFieldLines, reinterpret_cast<intptr_t>(&own), 0))
            owner = f;
    if (owner)
        shown.insert(shown.end(), own.lines.begin(), own.lines.end());
    // Other code may run while the popup is open. The serial number, read beforehand, lets
    // FLDisSame tell afterwards whether the pointer still means the same field.
    const uint32_t ownerSerial = owner ? owner->serialNumber : 0;
    const int32_t chosen = track(shown, screen.x, screen.y, screen.x, screen.y);
    // Numbers past the window's lines belong to the owner. With 21 window lines, a choice of 23 is
    // own.ids[23 - 21 - 1], the owner's second line, so ids and lines must be in the same order.
    if (chosen > int32_t(lines.size()) && owner && size_t(chosen) <= lines.size() + own.ids.size()) {
        if (!FLDisSame(owner, ownerSerial) || shown[size_t(chosen) - 1].disabled)
            return false;
        owner->eventProc(FLDgetHwnd(owner), FLDmCommand, uintptr_t(own.ids[size_t(chosen) - lines.size() - 1]), 0, 0);
        return true;
    }
    // The window too is checked again after the popup, before its handle is fetched.
    if (chosen < 1 || size_t(chosen) > lines.size() || !FLDisField(&w))
        return false;
    const contextLine& l = lines[size_t(chosen) - 1];
    if (l.shown.disabled)
        return false;
    const os::Win win = FLDgetHwnd(&w);
    switch (l.kind) {
    case lineKind::key: w.eventProc(win, FLDmCommand, uintptr_t(l.code), 0, 0); break;
    case lineKind::file: w.eventProc(win, FLDmEditCommand, WINdesignGroupFile, l.code, 0); break;
    case lineKind::edit: w.eventProc(win, FLDmEditCommand, WINdesignGroupEdit, l.code, 0); break;
    // An arrange command goes straight to FLDMODcommand instead of through the window's events.
    // The menu event follows only if the window still exists after it.
    case lineKind::arrange:
        FLDMODcommand(&w, l.code, false);
        if (FLDisField(&w))
            EVsendFieldEvent(FLDevEditMenu, nullptr, nullptr, nullptr, 0, false, nullptr, 0, false, 0);
        break;
    }
    return true;
}
