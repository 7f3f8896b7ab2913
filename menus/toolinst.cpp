// Toolbar instances, their notation and the toolbar commands: see toolinst.h.
#include "menus/toolinst.h"
#include "menus/toolscreen.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <new>
#include <vector>

#include "core/errors.h"
#include "core/texts.h"
#include "exec/assigncommands.h"
#include "exec/commands.h"
#include "exec/context.h"
#include "exec/linereader.h"
#include "exec/tasks.h"
#include "library/libfile.h"
#include "menus/menunotation.h"
#include "menus/windowgroups.h"
#include "notation/childlists.h"
#include "notation/classitem.h"
#include "notation/errnums.h"
#include "notation/instanceitem.h"
#include "notation/libraryitem.h"
#include "notation/names.h"
#include "notation/params.h"
#include "notation/rootitem.h"
#include "notation/services.h"
#include "values/fldval.h"
#include "windows/winnums.h"

namespace {

// Operations and group requests arrive in the same argument, m2. The two sets cannot clash: these
// operations run up to 10, while the group codes are characters from '(' (40) upwards.
constexpr int opGet = 0, opText = 2, opAssign = 9, opCanAssign = 10;
// Group requests (the character codes of the notation's group protocol).
constexpr int byName = '(', byNumber = ')', first = '*', append = ',', before = '-', after = '.', next = '/',
              removeOne = '1', count = 53;

std::string textOf(const strxxx& s) { return std::string(reinterpret_cast<const char*>(s.chars()), size_t(s.length())); }

std::string trimmed(const std::string& s)
{
    // Only spaces are cut, not tabs. A text of nothing but spaces has no first position and gives
    // an empty string; otherwise both positions exist, so the length b - a + 1 is at least 1.
    size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

std::string upper(std::string s)
{
    for (char& c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

void setBool(fldval& result, bool on) { result.setBool(on ? fvbYes : fvbNo, 0); }

appinst* currentTask() { return TASKcurrent(); }

// The task of the method a notation request comes from (its instance's task, or the instance when
// it is a task), else the current task.
appinst* callerTask(notationparams& params)
{
    // The level is checked before its instance is read, because the context may name none or one
    // that is no longer valid; both cases fall back to the current task. A task instance has to
    // stand for itself here, since only other instances are asked for their task member.
    const RECREF& ctx = NOTcallContext(params);
    auto* level = static_cast<instlevel*>(ctx.instance);
    if (!level || !INSTisValid(level, 0))
        return currentTask();
    appinst* i = level->instance;
    return i->kind == INSTkindTask || i->kind == INSTkindRemoteTask ? i : i->task;
}

// The field a position code of a class (0 to 5 stored) selects; outside, the top area.
toolbarfld* fieldOfStoredPosition(int stored)
{
    // Stored positions count from 1, with 0 meaning unset, while area codes are one lower: stored
    // 0 and 1 both give the top area, and stored 3 gives area code 2. A stored number beyond the
    // last area also ends at the top, so a class record with an odd value still opens somewhere.
    int code = stored <= 1 ? TOOLposTop : stored - 1;
    if (code < 0 || code > TOOLposFloating)
        code = TOOLposTop;
    return TOOLDOCKfield(code);
}

uint16_t* controlChildren()
{
    // One static list serves every control item, because the item constructor passes this result
    // to its base. It has to be static: a local vector would be gone while items still point into
    // it.
    static std::vector<uint16_t> list;
    return NOTownChildList(list, {TOOLpropName, TOOLpropIdent, TOOLpropIcon, TOOLpropTooltip, TOOLpropWidth,
                                  TOOLpropMenuName, TOOLpropSecondRef, TOOLpropListCalc, TOOLpropKind,
                                  TOOLpropDataRef, TOOLpropText, TOOLpropActive, TOOLpropListLines,
                                  TOOLpropChecked, TOOLpropLevels, TOOLpropContent, TOOLpropHelp, TOOLpropFlags,
                                  TOOLpropNoLine, TOOLpropLineValue});
}

}  // namespace

// A control item below a copy of the path that reached the group, or a null reference.
void toolinst::controlItem(fldval& result, notationparams& params, toolinst* t, int line, bool numbered)
{
    // A line of 0 is how the searches in this file say "not found", so callers can pass their
    // result straight on and the notation receives an empty item reference.
    if (!t || line < 1) {
        result.setEmpty(fftItemRef, 0);
        return;
    }
    // Climbs from the item that made the request to the controls group, so the new control keeps
    // the route by which it was reached. The path is cloned because the new item takes it as its
    // parent; if no group is found the control has no parent.
    notationitem* path = params.item;
    while (path && !(path->id() == TOOLgroupControls && path->kind() == 0))
        path = path->parent();
    auto* item = new toolctrlitem(t, line, path ? path->clone() : nullptr, 0);
    item->byNumber = numbered;
    result.setItemRef(item, true);
}

namespace {

// The control line a parameter's control item names in this toolbar (0: none).
int lineOfParameter(toolinst& t, notationparams& params, int n)
{
    fldvalbuf v;
    params.getItem(n, v);
    notationitem* it = v.type() == fftItemRef ? v.getItemRef(false, true) : nullptr;
    auto* c = dynamic_cast<toolctrlitem*>(it);
    // A control of another toolbar counts as no control, since its line number would point at an
    // unrelated line here. An item whose toolbar has closed gives a null instance() and so fails
    // the same comparison.
    return c && c->instance() == &t ? c->line() : 0;
}

}  // namespace

void toolwindow::TOOLWINbindInstance(toolinst& t, toolfmt& format)
{
    instance = &t;
    cls = t.cls;
    buildFromClass(format);
}

// The controls built again from the class the instance uses, laid out, and the toolbar put back
// where it was (docked at its place, or floating); while the instance constructs, only noted.
void toolwindow::TOOLWINrebuild(toolinst& t)
{
    // While the construct method runs, each change to the controls would otherwise rebuild the
    // window. The pending flag collects them, and TOOLopenInstance does a single rebuild once
    // construction is over.
    if (flags & TOOLWINconstructing) {
        flags |= TOOLWINrebuildPending;
        return;
    }
    int error = 0;
    // The format is opened on the instance rather than on its class, so an instance with a record
    // of its own is rebuilt from that record. If it cannot be opened, the controls on show stay as
    // they are.
    toolfmt format(t, &error);
    if (error)
        return;
    buildFromClass(format);
    if (toolbarfld* f = field) {
        // The place is noted before the toolbar leaves its field, because it is needed to put it
        // back. The new size comes from the rebuilt controls, so only the left and top survive.
        // Rectangles include their last pixel: left 20 with width 100 ends at 119, hence the - 1
        // below.
        qrect r = rect;
        f->TOOLFLDremove(*this, nullptr, nullptr, true);
        int32_t w = 0, h = 0;
        sizeInField(*f, w, h);
        TOOLWINlayoutControls(w, h, f->options, !f->horizontal(), f->isHolder(), true);
        if (f->isHolder())
            TOOLFLOATdock(*this, nullptr);
        else
            f->TOOLFLDdropAt(*this, qrect{r.left, r.top, r.left + w - 1, r.top + h - 1});
    }
}

bool toolwindow::TOOLWINsetClass(const CLASSREF& ref)
{
    if (!CLASSREF::exists(ref))
        return false;
    // The new class is opened before anything is changed, so a missing or unreadable class returns
    // false and leaves the toolbar showing its old one.
    int error = 0;
    toolfmt format(ref.library, ref.number, &error);
    if (error)
        return false;
    cls = ref;
    buildFromClass(format);
    // Unlike TOOLWINrebuild, this keeps the toolbar in its field and lays the new controls out
    // within the present rectangle. A window without a field gets default options and counts as
    // not floating.
    const TOOLoptions options = field ? field->options : TOOLoptions{};
    const bool floating = field && field->isHolder();
    TOOLWINlayoutControls(rect.right - rect.left + 1, rect.bottom - rect.top + 1, options, TOOLWINisVertical(),
                          floating, true);
    return true;
}

// Adds one control from four parameters starting at first: kind, text, icon and width. Returns the
// new line, or 0 when the kind is out of range or the class is full. The kind is checked before
// addLine, so a refused kind leaves no line behind. The caller rebuilds any open window.
int TOOLaddControlLine(toolfmt& format, int at, notationparams& params, int first)
{
    fldvalbuf kindValue, text, icon, width;
    params.get(first, kindValue);
    params.get(first + 1, text);
    params.get(first + 2, icon);
    params.get(first + 3, width);
    bool ok = false;
    // Kind constants have the value kind + 1, so 2 means a button (kind 1) and 1 a separator (kind
    // 0). An empty value that converts to 0 becomes -1 and is refused by the range check.
    int kind = kindValue.getLongConv(ok) - 1;
    if (kind < TOOLkindSeparator || kind > TOOLkindPattern)
        return 0;
    int line = format.addLine(at);
    if (!line)
        return 0;
    format.setKind(line, kind);
    // The line was named while it was still a separator: name it after its kind.
    format.nameNewLine(line);
    format.setControlLong(line, TOOLctlActive, 1);
    format.setControlLong(line, TOOLctlIcon, icon.getLongConv(ok));
    str255 s;
    text.getChar(s);
    // For the field kinds, drop list to font size, the text becomes the line's text and a width of
    // 0 is replaced by 70. For the other kinds the width parameter is ignored and the text becomes
    // the label, tokenised with encoding 0 so that bracketed calculations work. A label that
    // cannot be tokenised is left out, but the line is kept.
    if (kind >= TOOLkindDropList && kind <= TOOLkindFontSize) {
        int32_t w = width.getLongConv(ok);
        format.setControlLong(line, TOOLctlWidth, w ? w : TOOLdefaultFieldWidth);
        if (!s.isEmpty())
            format.setLineText(line, s);
    } else if (!s.isEmpty()) {
        TOOLtokens tokens;
        if (format.tokenize(textOf(s), 0, tokens))
            format.setTextCalc(line, tokens, false);
    }
    format.ensureDefaultMethod(line, true);
    return line;
}

namespace {

// After a control of an open toolbar was changed: the class keeps what the control shows, so that
// reading the property back gives it. A container's width is bounded by the control; a radio
// button checked unchecks the others of its set (the radio lines next to it).
void keepClassAsShown(toolfmt& format, int line, int id, toolobject& live)
{
    // The width is read back from the live control instead of taken from the assignment, because
    // the control may have limited it. Storing the assigned number would make the class report a
    // width that is not on screen.
    if (id == TOOLpropWidth && live.kind == TOOLrtContainer) {
        fldvalbuf width;
        if (live.attribute(TOOLpropWidth, opGet, nullptr, width))
            format.setControlLong(line, TOOLctlWidth, int32_t(width.getLong()));
        return;
    }
    if (id != TOOLpropChecked || format.kind(line) != TOOLkindRadio || !format.controlLong(line, TOOLctlChecked))
        return;
    for (int other = line - 1; other >= 1 && format.kind(other) == TOOLkindRadio; --other)
        format.setControlLong(other, TOOLctlChecked, 0);
    for (int other = line + 1; other <= format.lineCount() && format.kind(other) == TOOLkindRadio; ++other)
        format.setControlLong(other, TOOLctlChecked, 0);
}

// The controls group of a toolbar.
bool controlsGroup(toolinst& t, int m2, notationparams& params, fldval& result)
{
    // A format that cannot be opened still counts as handled: the answer is an empty reference and
    // true, whichever group request was made.
    int error = 0;
    toolfmt format(t, &error);
    if (error) {
        result.setEmpty(fftItemRef, 0);
        return true;
    }
    switch (m2) {
    case 0: result.setItemRef(NOTnewPlainItem(TOOLgroupControls, INSTnewItemRef(&t, nullptr, 0)), true); return true;
    case byName: {
        str255 name;
        NOTparamText(params, 1, name);
        toolinst::controlItem(result, params, &t, name.isEmpty() ? 0 : int(format.findLineByName(name, true, false)), false);
        return true;
    }
    case byNumber: {
        fldvalbuf v;
        params.get(1, v);
        bool ok = false;
        toolinst::controlItem(result, params, &t, format.lineOfId(v.getLongConv(ok)), true);
        return true;
    }
    case first: toolinst::controlItem(result, params, &t, format.lineCount() >= 1 ? 1 : 0, false); return true;
    case next: {
        // The last line yields 0 and so an empty reference, which ends a walk through the group. A
        // parameter that is not a control of this toolbar ends it as well.
        int line = lineOfParameter(t, params, 1);
        toolinst::controlItem(result, params, &t, line && line < format.lineCount() ? line + 1 : 0, false);
        return true;
    }
    case count: result.setLong(format.lineCount()); return true;
    case append:
    case before:
    case after: {
        int first = 1;
        int at = format.lineCount() + 1;
        if (m2 != append)
            if (int line = lineOfParameter(t, params, 1)) {
                at = m2 == before ? line : line + 1;
                first = 2;
            }
        int line = TOOLaddControlLine(format, at, params, first);
        if (!line) {
            result.setEmpty(fftItemRef, 0);
            return true;
        }
        if (t.window)
            t.window->TOOLWINrebuild(t);
        toolinst::controlItem(result, params, &t, line, false);
        return true;
    }
    case removeOne: {
        int line = lineOfParameter(t, params, 1);
        if (line)
            format.deleteLine(line);
        if (line && t.window)
            t.window->TOOLWINrebuild(t);
        setBool(result, line != 0);
        return true;
    }
    default: return false;
    }
}

}  // namespace

// ---- the instance ----

namespace {

// A construct method's answer that refuses the instance: false (a boolean, kFalse or a zero
// number).
bool refused(fldval& answer)
{
    // Only a value that can say no is considered. A null answer, a text or an object keeps the
    // toolbar, so a construct method that returns nothing, or returns something for another
    // purpose, does not close it by accident.
    const int32_t type = answer.type();
    if (answer.isNull() || (type != fftBool && type != fftConstant && type != fftInteger && type != fftNumber))
        return false;
    bool ok = false;
    return answer.getLongConv(ok) == 0 && ok;
}

}  // namespace

toolinst::toolinst(const CLASSREF& c, const strxxx* n, appinst* t) : appinst(&c, n, TOOLclassKind, t) {}

toolinst::~toolinst()
{
    // The window is taken out of its docking field while it still exists, since TOOLFLDremove
    // needs the window object. Resetting the pointer first would leave nothing to hand over.
    if (window) {
        if (toolbarfld* f = window->field)
            f->TOOLFLDremove(*window, nullptr, nullptr, false);
        window.reset();
    }
}

// Destruct runs only when the caller asks for it and the toolbar was opened with construct. A
// toolbar opened without construct therefore never gets a destruct that has no counterpart.
void toolinst::close(bool runDestruct) { appinst::close(runDestruct && destructOnClose); }

// Opens a toolbar in four stages: create the instance, find its field, create the window there,
// then run construct. Returns 0 with the toolbar in out, or 1 with out null; each failure after
// creation closes the instance without destruct. A null target means the area stored in the class.
// Without construct, the toolbar is returned as soon as its window exists.
int TOOLopenInstance(const CLASSREF& cls, const strxxx* name, toolbarfld* target, void* ownerWindow,
                     toolwindow* afterToolbar, bool placeFlag, const qpoint* point, bool construct, fldval* values,
                     int count, toolinst*& out)
{
    out = nullptr;
    if (!CLASSREF::exists(cls) || cls.library->getClassKind(cls.number) != TOOLclassKind)
        return 1;
    // A toolbar owned by a window runs in the task of that window rather than in whichever task is
    // current. The current task remains the fallback if the owner is not valid or has no task.
    appinst* task = currentTask();
    if (ownerWindow)
        if (auto* level = static_cast<instlevel*>(ownerWindow); INSTisValid(level, 0) && level->instance->task)
            task = level->instance->task;
    toolinst* t = nullptr;
    try {
        t = new toolinst(cls, name, task);
    } catch (const std::bad_alloc&) {
        ERRoutOfMemory("TOOLINST", __LINE__);
    }
    t->owner = ownerWindow;
    t->destructOnClose = construct;
    int error = 0;
    toolfmt format(*t, &error);
    if (!target && !error)
        target = fieldOfStoredPosition(format.dockPosition());
    if (error || !target) {
        t->close(false);
        return 1;
    }
    if (!target->TOOLFLDcreateToolbar(TOOLWINrecord{target, t, &format, 0}, t->window, point, afterToolbar, placeFlag)) {
        t->close(false);
        return 1;
    }
    toolwindow& w = *t->window;
    if (!construct) {
        out = t;
        return 0;
    }
    // An old pending mark is cleared together with setting the constructing flag, so the test
    // after construct sees only rebuilds asked for by this construct method.
    w.flags = uint8_t((w.flags | TOOLWINconstructing) & ~TOOLWINrebuildPending);
    // The construct method can close its own toolbar. The watcher is therefore asked before t is
    // touched again; without it, the lines after construct could use an instance that no longer
    // exists.
    INSTwatcher watch(t);
    // The construct method refuses the toolbar by returning false; one that returns nothing
    // leaves the answer empty and keeps it.
    fldval answer;
    answer.setUndefined();
    bool done = t->construct(t->variables, values, count < 0 ? INSTnoParameters : count, &answer, false);
    if (!watch.alive())
        return 1;
    if (t->window) {
        // Pending is read before both flags are cleared, and the flags are cleared before the
        // rebuild. With the constructing flag still set, TOOLWINrebuild would only note the
        // request again and the controls would stay out of date.
        bool pending = t->window->flags & TOOLWINrebuildPending;
        t->window->flags &= uint8_t(~(TOOLWINconstructing | TOOLWINrebuildPending));
        if (pending)
            t->window->TOOLWINrebuild(*t);
    }
    if (!done || refused(answer)) {
        t->close(false);
        return 1;
    }
    out = t;
    return 0;
}

// Shows or hides a task-bound toolbar. Toolbars that are not bound, or have no window, are left
// alone and answer false, so a caller can offer any instance. The field and the window are both
// told, because each is given the state separately.
bool TOOLshowForTask(void* instance, bool show)
{
    toolinst* t = TOOLof(instance);
    if (!t || !t->taskBound || !t->window)
        return false;
    if (toolbarfld* f = t->window->field)
        f->showToolbar(*t->window, show);
    t->window->TOOLWINsetHidden(!show);
    return true;
}

toolinst* TOOLof(void* level)
{
    // Validity is tested before the cast because dynamic_cast reads the object, which must not
    // happen through a stale pointer. An instance of another class kind gives null.
    auto* l = static_cast<instlevel*>(level);
    return l && INSTisValid(l, 0) ? dynamic_cast<toolinst*>(l) : nullptr;
}

// Steps through all open instances and stops at toolbars only; null starts from the beginning.
// Instances already closing are skipped, so the searches built on this never return one. The
// cursor must still exist, since its link to the next instance is read.
toolinst* TOOLnextInstance(toolinst* cursor)
{
    for (appinst* i = cursor ? cursor->nextInstance : INSTfirst(); i; i = i->nextInstance)
        if (auto* t = dynamic_cast<toolinst*>(i); t && !(t->flags & INSTclosing))
            return t;
    return nullptr;
}

// Searches every toolbar that is not closing, including those owned by windows or hidden from the
// current task. TOOLnextOfClass and TOOLfindOpen leave both of these out, so the two kinds of
// search can disagree about whether a toolbar is open.
toolinst* TOOLfindByName(const CLASSREF& cls, const strxxx& name)
{
    for (toolinst* t = TOOLnextInstance(nullptr); t; t = TOOLnextInstance(t))
        if (t->cls.library == cls.library && t->cls.number == cls.number && t->name.length() == name.length() &&
            t->name.compare(name, true) == 0)
            return t;
    return nullptr;
}

toolinst* TOOLnextOfClass(toolinst* cursor, const CLASSREF& cls)
{
    for (toolinst* t = TOOLnextInstance(cursor); t; t = TOOLnextInstance(t))
        if (!t->owner && t->cls.library == cls.library && t->cls.number == cls.number && !INSTisHiddenFromTask(t, true))
            return t;
    return nullptr;
}

toolinst* TOOLfindOpen(const CLASSREF& cls, bool byName)
{
    // With byName, only a toolbar that carries its class's own name matches. A second toolbar of
    // the class opened under another name is passed over, which lets a command that gives no
    // instance name mean the one with the default name.
    str255 className;
    if (byName && CLASSREF::exists(cls))
        cls.library->getClassName(cls.number, className);
    for (toolinst* t = TOOLnextOfClass(nullptr, cls); t; t = TOOLnextOfClass(t, cls))
        if (!byName || (t->name.length() == className.length() && t->name.compare(className, true) == 0))
            return t;
    return nullptr;
}

toolinst* TOOLfindByOwner(void* ownerWindow, const CLASSREF& cls)
{
    for (toolinst* t = TOOLnextInstance(nullptr); t; t = TOOLnextInstance(t))
        if (t->owner == ownerWindow && t->cls.library == cls.library && t->cls.number == cls.number &&
            !INSTisHiddenFromTask(t, true))
            return t;
    return nullptr;
}

int TOOLdockingPosition(toolinst& t)
{
    return t.window && t.window->field ? t.window->field->position : TOOLposTop;
}

// Moves a toolbar to an area given by its code from 0, one less than the docking constant.
// Toolbars owned by a window stay where they are, and asking for the present area does nothing, so
// the toolbar is not pulled out and docked again needlessly.
void TOOLsetDockingArea(toolinst& t, int area)
{
    if (!t.window || area < 0 || area > TOOLposFloating || t.owner)
        return;
    toolbarfld* to = TOOLDOCKfield(area);
    toolbarfld* from = t.window->field;
    if (!to || from == to)
        return;
    if (from)
        from->TOOLFLDremove(*t.window, nullptr, nullptr, false);
    // The old field is recorded between leaving and docking, from the local copy taken before the
    // removal.
    t.window->previousField = from;
    to->TOOLFLDdock(*t.window, nullptr, nullptr, false);
}

bool TOOLclassAvailable(toolinst& t) { return !t.window || t.window->TOOLWINavailable(); }

bool TOOLcontrolAvailable(toolinst& t, int line)
{
    int error = 0;
    toolfmt format(t, &error);
    if (error || !TOOLclassAvailable(t))
        return false;
    // A line without a live control counts as available, because there is nothing on screen that
    // could be disabled. The order of the tests also guards the pointers: a control is only found
    // through a window, so t.window is known to exist once c is not null.
    toolobject* c = t.window ? t.window->findControl(format.fullIdOfLine(line), true) : nullptr;
    return !c || !t.window->instance || c->TOOLCTLenabledNow() || c->enabled;
}

// ---- control items ----

toolctrlitem::toolctrlitem(toolinst* t, int line, notationitem* parent, int16_t id, uint32_t* serialOut)
    : notationitem(TOOLitemKindControl, parent, id, controlChildren(), serialOut), instance_(t),
      serial_(t ? t->serial : 0), line_(line)
{
}

// The serial taken when the item was made is checked along with the pointer, so an item that
// outlives its toolbar gives null here. The other methods go through this instead of reading
// instance_ directly.
toolinst* toolctrlitem::instance() const { return instance_ && INSTisValid(instance_, serial_) ? instance_ : nullptr; }

notationitem* toolctrlitem::duplicate(uint32_t* serialOut)
{
    // The copy starts without a parent. The number form and the item's flags have to be carried
    // over by hand, since the constructor sets neither from the original.
    auto* d = new toolctrlitem(instance(), line_, nullptr, id(), serialOut);
    d->byNumber = byNumber;
    giveFlagsTo(*d);
    return d;
}

bool toolctrlitem::isSameItem(const RECREF&, notationitem* other)
{
    auto* o = dynamic_cast<toolctrlitem*>(other);
    // The final test keeps two items of closed toolbars from being equal, as both would otherwise
    // compare null with null.
    return o && o->instance() == instance() && o->line_ == line_ && instance();
}

bool toolctrlitem::getObjectRef(void** instancePtr, CLASSREF*, bool) { return !instancePtr && instance() && line_ >= 1; }

// The control's methods group stands for the control itself: a method named under it is the
// control's own.
notationitem* toolctrlitem::makeChild(const RECREF& ctx, int16_t id)
{
    if (id == NOTidMethods && instance() && line_ >= 1) {
        auto* group = new toolctrlitem(instance(), line_, this, id);
        group->byNumber = byNumber;
        return group;
    }
    return notationitem::makeChild(ctx, id);
}

int toolctrlitem::contextOf(RECREF& out)
{
    toolinst* t = instance();
    if (!t || line_ < 1)
        return 0;
    // The context is the toolbar's class, not the open instance, and is built afresh so that
    // nothing from the caller's context remains in it.
    out = RECREF{};
    out.setClass(t->cls.library, t->cls.number);
    return 1;
}

int toolctrlitem::callMethod(int m1, int m2, int m3, notationparams& params, fldval& result)
{
    // A request with all three numbers 0 asks for the item itself and gets a clone, which the
    // result then owns. This works even after the toolbar has closed, because it comes before the
    // instance test.
    if (m1 == 0 && m2 == 0 && m3 == 0) {
        result.setItemRef(clone(), true);
        return 1;
    }
    toolinst* t = instance();
    if (!t || m3 != 0)
        return notationitem::callMethod(m1, m2, m3, params, result);
    if (id() == NOTidMethods && m1 == NOTidFindName && m2 == opGet)
        return MNUlineMethodByName(*this, params, result);
    if (m1 == NOTidEvent && m2 == opGet && MNUrunLineEvent(this, params, result))
        return 1;
    if (MNUasksGroup(m1, m2, m3))
        return MNUanswerGroup(NOTnewPlainItem(TOOLgroupControls, INSTnewItemRef(t, nullptr, 0)), m2, m3, params, result);
    // This has to happen before the format is opened below: a format made on an instance uses the
    // instance's own record when there is one, so opening it first would send the copied control
    // into the shared class.
    if (m1 == TOOLpropCopyControl && m2 == opGet)
        t->buildLineMap(true);  // the copy goes into the instance's own record, not its class's
    int error = 0;
    toolfmt format(*t, &error);
    if (error)
        return notationitem::callMethod(m1, m2, m3, params, result);
    fldvalbuf value;
    bool given = m2 == opAssign && params.get(1, value);
    fldvalbuf stored;
    const bool copy = m1 == TOOLpropCopyControl && m2 == opGet;  // the other control comes as parameter 1
    // The request goes to the stored class line and then to the live control, if there is one. The
    // stored answer is preferred, and the live one is used only when the class format does not
    // know the property. Methods under the control's own id rather than its line number find the
    // live control, so it is found by fullIdOfLine.
    bool handled = format.lineProperty(given ? &value : nullptr, line_, m1, m2, 0, copy ? &params : nullptr, stored);
    toolobject* live = t->window ? t->window->findControl(format.fullIdOfLine(line_), true) : nullptr;
    fldvalbuf shown;
    bool liveHandled = live && live->attribute(m1, m2, given ? &value : nullptr, shown);
    if (liveHandled && m2 == opAssign)
        TOOLSCREENchanged();  // the control is drawn again as it is now
    if (m2 == opAssign && handled && liveHandled && m1 == TOOLpropText && live)
        live->label = format.buildControlDesc(line_, false)->text;  // the text as evaluated
    if (m2 == opAssign && handled && liveHandled)
        keepClassAsShown(format, line_, m1, *live);
    if (handled && copy && stored.getBool() == fvbYes) {
        t->holdLineMethods(line_);  // the control now runs the method copied into the instance
        if (live) {
            live->label = format.buildControlDesc(line_, false)->text;
            TOOLSCREENchanged();
        }
    }
    if (handled) {
        // Stored is a local buffer, so the result must take its own copy of the data before this
        // method returns. The same holds for shown below.
        result.assign(stored);
        result.makeOwnCopy();
        return 1;
    }
    if (liveHandled) {
        result.assign(shown);
        result.makeOwnCopy();
        return 1;
    }
    return notationitem::callMethod(m1, m2, m3, params, result);
}

// ---- the toolbar's notation ----

bool TOOLattribute(void* level, notationitem* item, int m1, int m2, int m3, notationparams& params, fldval& result)
{
    toolinst* t = TOOLof(level);
    if (!t || !t->isInstance())
        return false;
    // A toolbar of a window's docking area belongs to the window's toolbars: its group, and the
    // reference kept of it, name the window.
    if ((MNUasksGroup(m1, m2, m3) || MNUasksValue(m1, m2, m3)) && t->owner)
        if (notationitem* group = MNUwindowGroupStep(item, t->owner, WINgroupWindowToolbars))
            return MNUanswerGroupOrValue(group, t, m1, m2, m3, params, result);
    if (m2 == opAssign)
        TOOLSCREENchanged();  // the toolbar is drawn again once the change is made
    if (m1 == TOOLgroupControls)
        return m3 == 0 && controlsGroup(*t, m2, params, result);
    if (m3 != 0)
        return false;
    switch (m1) {
    case TOOLpropDocked:
    case TOOLpropDockedToo:
        // The comma form sets the answer and still returns true. True means the request was
        // handled, even when the answer is no; a plain false tells the caller that the toolbar
        // does not know the request.
        if (m2 == opCanAssign)
            return setBool(result, false), true;
        if (m2 != opGet)
            return false;
        // Area codes start at 0 and docking constants at 1, hence the + 1: area code 2 is reported
        // as the constant with value 3.
        result.setConstOrLong(TOOLconstFirstDock, TOOLconstLastDock, TOOLdockingPosition(*t) + 1);
        return true;
    case TOOLpropTaskBound:
        if (m2 == opCanAssign)
            return setBool(result, true), true;
        if (m2 == opGet)
            return setBool(result, t->taskBound), true;
        if (m2 == opText) {
            str255 s;
            NOTgetItemText(1982, s);
            result.setChar(s, 0);
            return true;
        }
        if (m2 == opAssign) {
            // Only the toolbar's own task may bind it.
            if (callerTask(params) != t->task)
                return setBool(result, false), true;
            fldvalbuf v;
            params.get(1, v);
            bool ok = false;
            t->taskBound = v.getLongConv(ok) != 0;
            // The private flag of the instance and the window's own copy both follow the binding.
            // A toolbar bound while another task is current disappears at once, and unbinding
            // always shows it again because hide is then false.
            t->flags = uint8_t(t->taskBound ? t->flags | INSTprivate : t->flags & ~INSTprivate);
            if (t->window) {
                t->window->taskBound = t->taskBound;
                bool hide = t->taskBound && t->task != currentTask();
                if (toolbarfld* f = t->window->field)
                    f->showToolbar(*t->window, !hide);
                t->window->TOOLWINsetHidden(hide);
            }
            return setBool(result, true), true;
        }
        return false;
    default: break;
    }
    // The toolbar window's own properties, then the class's.
    toolwindow* w = t->window.get();
    // These four belong to the open window: an assignment changes this window and returns before
    // the class format is reached, so the class keeps its setting. Without a window they fall
    // through to the class. In a window's own docking field only the active state can be changed.
    if (w && (m1 == TOOLpropMovable || m1 == TOOLpropResizable || m1 == TOOLpropActive || m1 == TOOLpropTitle)) {
        // The bit is meaningful for the three yes/no properties only; the title is handled
        // separately in each branch before bit would be used.
        uint8_t bit = m1 == TOOLpropMovable ? TOOLWINgrip : m1 == TOOLpropResizable ? TOOLWINresizable : TOOLWINenabled;
        bool inWindow = w->inWindowField;
        if (m2 == opCanAssign)
            return setBool(result, m1 == TOOLpropActive || !inWindow), true;
        if (m2 == opGet) {
            if (m1 == TOOLpropTitle)
                result.setCharData(1, w->title.data(), int32_t(w->title.size()), 0);
            else
                setBool(result, (w->flags & bit) != 0);
            return true;
        }
        if (m2 == opAssign) {
            if (inWindow && m1 != TOOLpropActive)
                return setBool(result, false), true;
            fldvalbuf v;
            params.get(1, v);
            if (m1 == TOOLpropTitle) {
                str255 s;
                v.getChar(s);
                w->title = textOf(s);
                TOOLrefreshFloatingTitle(*t);
            } else {
                bool ok = false;
                bool on = v.getLongConv(ok) != 0;
                if (m1 == TOOLpropActive)
                    w->TOOLWINsetEnabled(on);
                else
                    w->flags = uint8_t(on ? w->flags | bit : w->flags & ~bit);
            }
            // The grip, the size grip and the caption show what changed.
            TOOLSCREENchanged();
            return setBool(result, true), true;
        }
        return false;
    }
    int error = 0;
    toolfmt format(*t, &error);
    if (error)
        return false;
    fldvalbuf value;
    bool given = m2 == opAssign && params.get(1, value);
    // An assignment without a value is refused here, so that classProperty does not receive a null
    // item for it.
    if (m2 == opAssign && !given)
        return false;
    return format.classProperty(given ? &value : nullptr, m1, m2, 0, nullptr, result);
}

namespace {

// $toolbars.$add (class, instance name, docking area, construct values...), or a toolbar class's
// own open call on behalf of its class item (its values begin with the instance name). A toolbar
// of that name that is open already moves to the area instead.
toolinst* addThroughGroup(notationparams& params)
{
    int k = 1;
    CLASSREF cls;
    int kind = 0;
    if (!APPFMTclassOfGroupAdd(params, k, cls, kind) || kind != TOOLclassKind)
        return nullptr;
    // From here k is the position of the class parameter as APPFMTclassOfGroupAdd left it: the
    // name follows at k + 1, the area at k + 2 and the construct values from k + 3.
    str255 instanceName;
    NOTparamText(params, k + 1, instanceName);
    instanceName.trim(true, true);
    // A docking constant (value 1 to 5) or the number; anything else: the class's own area.
    fldvalbuf area;
    params.get(k + 2, area);
    bool ok = false;
    int position = area.isNull() ? 0 : area.getLongConv(ok);
    if (position < 1 || position > TOOLposFloating + 1)
        position = 0;
    str255 name = instanceName;
    if (name.isEmpty())
        cls.library->getClassName(cls.number, name);
    // An open toolbar is returned as it is: the construct values are not used, and it moves only
    // if a valid area was given. The search uses the class name when no instance name was given,
    // while opening passes null in that case.
    if (toolinst* open = TOOLfindByName(cls, name)) {
        if (position)
            TOOLsetDockingArea(*open, position - 1);
        return open;
    }
    const int first = k + 3;
    std::vector<fldval> values = NOTparamValuesFrom(params, first);
    toolinst* made = nullptr;
    // The returned code is not needed, because made stays null on any failure and the group then
    // answers with an empty reference.
    TOOLopenInstance(cls, instanceName.isEmpty() ? nullptr : &instanceName,
                     position ? TOOLDOCKfield(position - 1) : nullptr, nullptr, nullptr, true, nullptr, true,
                     values.empty() ? nullptr : values.data(), values.empty() ? INSTnoParameters : int(values.size()),
                     made);
    return made;
}

}  // namespace

bool TOOLtoolbarsGroup(notationitem* root, int m1, int m2, int m3, notationparams& params, fldval& result)
{
    if (m1 != TOOLgroupToolbars)
        return false;
    // What the group's members take: only $add of the three adding names is available.
    if (m3 == NOTidAvailable && m2 >= append && m2 <= after) {
        result.setLong(m2 == append ? 1 : 0);
        return true;
    }
    if (m3 != 0) {
        // The range test relies on ',', '-' and '.' being consecutive character codes, 44 to 46. A
        // new request code placed between them would be taken for an adding name.
        const int description = m2 >= append && m2 <= after ? TOOLtextAdd : m2 == removeOne ? TOOLtextRemove : 0;
        return NOTgetCommonProperty(root, TOOLitemKindToolbar, TOOLparamsClassAndAny, 0, description, m1, m2, m3,
                                    params, result) != 0;
    }
    auto member = [&](toolinst* t) {
        if (!t) {
            result.setEmpty(fftItemRef, 0);
            return true;
        }
        // The new reference hangs below a clone of the group step through which the request came.
        // If the path has no such step, a fresh one is made so that the toolbar still has a group
        // above it.
        notationitem* step = params.item ? params.item->findAncestor(m1, m1) : nullptr;
        notationitem* base = step ? step->clone() : nullptr;
        if (!base)
            base = NOTnewPlainItem(int16_t(m1), NOTnewItem());
        result.setItemRef(INSTnewItemRef(t, base, 0), true);
        return true;
    };
    auto ofParameter = [&](int n) -> toolinst* {
        fldvalbuf v;
        params.getItem(n, v);
        notationitem* it = v.type() == fftItemRef ? v.getItemRef(false, true) : nullptr;
        instlevel* level = it && NOTisItem(it) ? INSTgetFromObject(it) : nullptr;
        return level ? TOOLof(level) : nullptr;
    };
    // The same test serves lookup by name, first, next, count and remove, so the count agrees with
    // the number of toolbars a walk returns. Toolbars owned by windows are left out, as they
    // belong to the window's own group.
    auto visible = [](toolinst* t) { return t && !t->owner && !INSTisHiddenFromTask(t, true); };
    switch (m2) {
    case byName: {
        str255 name;
        NOTparamText(params, 1, name);
        for (toolinst* t = TOOLnextInstance(nullptr); t; t = TOOLnextInstance(t))
            if (visible(t) && t->name.length() == name.length() && t->name.compare(name, true) == 0)
                return member(t);
        return member(nullptr);
    }
    case first:
        for (toolinst* t = TOOLnextInstance(nullptr); t; t = TOOLnextInstance(t))
            if (visible(t))
                return member(t);
        return member(nullptr);
    case next: {
        // Without a valid toolbar as parameter the walk ends; it does not start again from the
        // first one.
        toolinst* after = ofParameter(1);
        for (toolinst* t = after ? TOOLnextInstance(after) : nullptr; t; t = TOOLnextInstance(t))
            if (visible(t))
                return member(t);
        return member(nullptr);
    }
    case count: {
        int32_t n = 0;
        for (toolinst* t = TOOLnextInstance(nullptr); t; t = TOOLnextInstance(t))
            n += visible(t) ? 1 : 0;
        result.setLong(n);
        return true;
    }
    case removeOne: {
        toolinst* t = ofParameter(1);
        // The answer is true only if the toolbar is visible to this group and agreed to close, so
        // a refusal can be seen by the caller.
        setBool(result, visible(t) && t->requestClose(true, true));
        return true;
    }
    case append: return member(addThroughGroup(params));
    default: return false;
    }
}

// ---- commands ----

std::string TOOLdockConstantName(int area)
{
    // The area counts from 1 here, like the docking constants and unlike the area codes of
    // TOOLDOCKfield. Numbers outside the constants give an empty name, which TOOLparseOpenText
    // skips.
    if (area < 1 || area > TOOLconstLastDock - TOOLconstFirstDock + 1)
        return std::string();
    str255 s;
    RESloadString(31000 + TOOLconstFirstDock + area - 1, s);
    // The catalogue entry is "group~name:value:text:description".
    std::string entry = textOf(s);
    size_t tilde = entry.find('~'), colon = entry.find(':');
    // For "g~n:1:t:d" the tilde is at 1 and the colon at 3, so one character, "n", is taken.
    // Without a tilde the unsigned arithmetic wraps round and the length comes out as the colon's
    // position, which is what is wanted from the start of the text.
    return entry.substr(tilde == std::string::npos ? 0 : tilde + 1,
                        colon == std::string::npos ? std::string::npos : colon - tilde - 1);
}

// Splits class/instance/position/x/y, working from the right because the trailing parts are
// optional and the names are free text. "Main/Second/10/20" gives y 20, then x 10; "Second" is no
// docking name, so it stays and becomes the instance name.
TOOLopenText TOOLparseOpenText(const std::string& given)
{
    TOOLopenText out;
    std::string text = given;
    int numbers = 0;
    for (;;) {
        size_t slash = text.rfind('/');
        // A doubled slash belongs to a name and does not separate parts, so the search for
        // trailing parts stops there. The split into class and instance further down skips doubled
        // slashes in the same way.
        if (slash == std::string::npos || (slash > 0 && text[slash - 1] == '/'))
            break;
        std::string part = upper(trimmed(text.substr(slash + 1)));
        // The length limit of six characters keeps stol within range, and the lone minus sign is
        // excluded because stol would throw on it. Values beyond 32766 either way are not taken as
        // coordinates.
        bool number = !part.empty() && part.size() <= 6 &&
                      part.find_first_not_of("0123456789", part[0] == '-' ? 1 : 0) == std::string::npos &&
                      part != "-";
        if (number && numbers < 2 && std::abs(std::stol(part)) <= 32766) {
            int32_t v = int32_t(std::stol(part));
            if (numbers == 0)
                out.point.y = v;
            else
                out.point.x = v;
            ++numbers;
            out.hasPoint = numbers == 2;
            text.resize(slash);
            continue;
        }
        int position = 0;
        // The position is compared without regard to case. Once it is found the loop ends, so the
        // position must stand to the left of the coordinates, and whatever is left of it is class
        // and instance name.
        for (int n = 1; n <= TOOLconstLastDock - TOOLconstFirstDock + 1 && !position; ++n) {
            std::string name = TOOLdockConstantName(n);
            if (!name.empty() && upper(name) == part)
                position = n;
        }
        if (!position)
            break;
        out.position = position;
        text.resize(slash);
        break;
    }
    if (numbers == 1) {
        // A single number is part of the name.
    }
    size_t split = std::string::npos;
    // Looks for the last single slash. Text before it is the class and text after it the instance;
    // without one the whole text names the class and the instance name stays empty.
    for (size_t i = text.size(); i-- > 0;)
        if (text[i] == '/' && (i == 0 || text[i - 1] != '/') && (i + 1 >= text.size() || text[i + 1] != '/')) {
            split = i;
            break;
        }
    out.className = trimmed(split == std::string::npos ? text : text.substr(0, split));
    out.instanceName = split == std::string::npos ? std::string() : trimmed(text.substr(split + 1));
    return out;
}

namespace {

void setFlag(qcontext& context, bool on) { context.record.flag = on ? 1 : 0; }

bool classNamed(const RECREF& ctx, const std::string& name, CLASSREF& out)
{
    str255 text;
    text.set(name.data(), int(name.size()), STRtagInternal);
    int kind = 0;
    // A class that exists but is not a toolbar class is treated as not found, so no command goes
    // on to open or search for it as a toolbar.
    return CLASSREF::findByName(out, text, static_cast<tqappfile*>(ctx.owner), false, &kind) && kind == TOOLclassKind;
}

// The open toolbar a command's text names: class[/instance].
toolinst* toolbarNamed(const RECREF& ctx, const std::string& text)
{
    // The same parser as for opening is used, so a position or coordinates at the end are accepted
    // here too, but they play no part in the search.
    TOOLopenText t = TOOLparseOpenText(text);
    CLASSREF cls;
    if (!classNamed(ctx, t.className, cls))
        return nullptr;
    if (!t.instanceName.empty()) {
        str255 name;
        name.set(t.instanceName.data(), int(t.instanceName.size()), STRtagInternal);
        return TOOLfindByName(cls, name);
    }
    return TOOLfindOpen(cls, true);
}

int showArea(seqnrec& line, RECREF& ctx, qcontext& context)
{
    // The area is a calculation.
    fldval value;
    if (int error = line.evalParam(0, ctx, value))
        return error;
    bool ok = false;
    const int32_t area = value.getLongConv(ok);
    // Areas are numbered from 1 in the command and from 0 in the dock layer. The floating area,
    // constant 5, cannot be shown or hidden this way. An area out of range is no error: the
    // command ends and leaves the flag as it was.
    if (area < 1 || area > 4)
        return 0;
    toolbarfld* f = TOOLDOCKfield(area - 1);
    if (!f)
        return 0;
    // Both commands share this handler, so the command number decides. The three options are put
    // on the field before the area is shown.
    if (line.command() == TOOLcmdShowArea) {
        f->TOOLFLDsetOptions(line.hasOption(1), line.hasOption(2), line.hasOption(3), true);
        TOOLDOCKshowArea(area - 1);
    } else {
        TOOLDOCKhideArea(area - 1);
    }
    setFlag(context, true);
    return 0;
}

int openToolbar(seqnrec& line, RECREF& ctx, qcontext& context)
{
    str255 parameter;
    if (int error = line.getParamText(ctx, parameter))
        return error;
    TOOLopenText t = TOOLparseOpenText(textOf(parameter));
    CLASSREF cls;
    if (!classNamed(ctx, t.className, cls))
        return TOOLerrNoClass;
    str255 name;
    name.set(t.instanceName.data(), int(t.instanceName.size()), STRtagInternal);
    toolinst* open = t.instanceName.empty() ? TOOLfindOpen(cls, true) : TOOLfindByName(cls, name);
    // A toolbar that is already open is neither moved nor constructed again, unlike with $add;
    // only the flag reports it. This test comes before the parameters are evaluated, so their
    // calculations do not run for nothing.
    if (open) {
        setFlag(context, false);
        return 0;
    }
    toolbarfld* target = t.position >= 1 ? TOOLDOCKfield(t.position - 1) : nullptr;
    // The values in parentheses after the name go to the toolbar's construct method.
    std::vector<std::unique_ptr<fldval>> given;
    if (int error = ASSIGNlineParameters(line, ctx, given))
        return error;
    // TOOLopenInstance takes one contiguous array of values, while the line parameters come as
    // separate objects. Each value is given its own copy of its data so that it does not depend on
    // the object it came from.
    std::vector<fldval> values(given.size());
    for (size_t n = 0; n < given.size(); ++n) {
        values[n].assign(*given[n]);
        values[n].makeOwnCopy();
    }
    toolinst* made = nullptr;
    int answer = TOOLopenInstance(cls, t.instanceName.empty() ? nullptr : &name, target, nullptr, nullptr, true,
                                  t.hasPoint ? &t.point : nullptr, true, values.empty() ? nullptr : values.data(),
                                  values.empty() ? INSTnoParameters : int(values.size()), made);
    // A failed opening, including a construct method that refuses, clears the flag and is not
    // returned as a command error. Only an unknown class or a faulty parameter gives an error.
    setFlag(context, answer == 0 && made);
    return 0;
}

int closeToolbar(seqnrec& line, RECREF& ctx, qcontext& context)
{
    str255 parameter;
    if (int error = line.getParamText(ctx, parameter))
        return error;
    toolinst* t = toolbarNamed(ctx, textOf(parameter));
    // The flag tells whether the toolbar was found, not whether it agreed to close. It is set
    // before the close request, after which t must not be relied on.
    setFlag(context, t != nullptr);
    if (t)
        t->requestClose(true, true);
    return 0;
}

int redrawToolbar(seqnrec& line, RECREF& ctx, qcontext& context)
{
    str255 parameter;
    if (int error = line.getParamText(ctx, parameter))
        return error;
    // If no such toolbar is open the flag is not touched, in contrast to the close command, which
    // clears it.
    if (toolinst* t = toolbarNamed(ctx, textOf(parameter))) {
        if (t->window)
            t->window->TOOLWINredrawLists(line.hasOption(4));
        setFlag(context, true);
    }
    return 0;
}

}  // namespace

void TOOLregisterCommands()
{
    CMDsetHandler(TOOLcmdShowArea, showArea);
    CMDsetHandler(TOOLcmdHideArea, showArea);
    CMDsetHandler(TOOLcmdOpen, openToolbar);
    CMDsetHandler(TOOLcmdClose, closeToolbar);
    CMDsetHandler(TOOLcmdRedraw, redrawToolbar);
}
