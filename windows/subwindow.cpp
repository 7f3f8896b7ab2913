// The subwindow field and its instance; see subwindow.h.
#include "windows/subwindow.h"

#include <algorithm>

#include "calc/evaluator.h"
#include "calc/tokens.h"
#include "datafile/dmforwards.h"
#include "fields/attributes.h"
#include "fields/names.h"
#include "fields/tree.h"
#include "library/libfile.h"
#include "os/display.h"
#include "os/message.h"
#include "os/window.h"
#include "platform/wnd.h"
#include "platform/wndborder.h"
#include "values/fldval.h"
#include "windows/fieldmake.h"
#include "windows/winbackground.h"
#include "windows/winfields.h"
#include "windows/winnums.h"
#include "windows/winst.h"
#include "windows/wrfmt.h"

namespace {

// The most characters the evaluator is asked for when a class calculation is evaluated to a name;
// the result then goes into a str255.
constexpr int32_t classNameLength = 255;

// Bits count from 0 at the low end and n must stay below 32: for the word 6, bits 1 and 2 are set
// and bit 0 is not.
bool bit(uint32_t word, int n) { return (word >> n) & 1u; }

fldbasic* F(void* p) { return FLDisField(p) ? static_cast<fldbasic*>(p) : nullptr; }

std::string textOf(const strxxx& s)
{
    // The length is passed along with the characters, so the result does not depend on a
    // terminating zero.
    str255 copy;
    copy = s;
    return std::string(copy.cstring(STRtagInternal), size_t(copy.length()));
}

// The instance of the window-level container that holds a field (the owner of a subwindow's
// instance).
appinst* instanceAt(fldbasic* container)
{
    subwin* w = SUBWINwindowLevelOf(container);
    return w ? w->liveInstance() : nullptr;
}

// The search begins at the parent because SUBWINwindowLevelOf counts the field it is given: begun
// at a subwindow, it would find that subwindow instead of its owner.
appinst* ownerInstance(fldbasic* field) { return instanceAt(field ? field->parent : nullptr); }

fldwininst* enclosingWindowOf(fldbasic* field) { return WINSTof(FLDgetEnclosingWindow(field, false)); }

// A missing window counts as closing, so callers that must tell the two apart test the pointer
// first, as SUBWINswitchClass does.
bool windowClosing(fldwininst* w) { return !w || w->closed || w->destroying || w->closeRunning; }

// Deletes the current contents: the fields, the instance and the background objects.
void clearContents(subwinfield* f)
{
    // The head is read afresh each time round, so the loop relies on a deleted field taking itself
    // out of the child list. No destruct methods are called from here; callers that need them run
    // SUBWINaddedOrGoing(f, true) beforehand.
    while (fldbasic* c = f->firstChild)
        delete c;
    // The instance is detached before it is deleted, so the field does not refer to it while its
    // destructor runs.
    appinst* going = f->liveInstance();
    f->setInstance(nullptr);
    delete going;
    f->constructed = false;
}

void showChildren(subwinfield* f, bool show)
{
    // Fields that are hidden in their own right are skipped, so bringing a parked state back does
    // not reveal them.
    for (fldbasic* c = f->firstChild; c; c = c->nextSibling)
        if (!(c->settingFlags & FLDtOwnHidden))
            FLDshowWindow(c, show);
}

// The construct parameters, evaluated in the parameter context (count 0: none).
std::unique_ptr<fldval[]> evaluateParameters(subwinfield* f, int& count)
{
    count = 0;
    const auto* data = reinterpret_cast<const uint8_t*>(f->parameterCalc.data());
    const auto length = int32_t(f->parameterCalc.size());
    if (!length)
        return nullptr;
    count = std::max(TOKitemCount(data, length), 0);
    std::unique_ptr<fldval[]> values(count ? new fldval[size_t(count)] : nullptr);
    // Item n goes to slot n - 1. An item that cannot be fetched or has no content leaves its slot
    // as constructed, so later parameters keep their positions: with item 2 of 3 empty, slots 0
    // and 2 are evaluated and the count is still 3.
    for (int n = 1; n <= count; ++n) {
        int kind = 0;
        int32_t offset = 0, size = 0;
        if (TOKgetItem(n, data, length, false, false, kind, offset, size) && size > 0)
            DMevalCalc(f->parameterContext, kind, data + offset, size, CALCasProduced, 255, values[size_t(n - 1)]);
    }
    return values;
}

}  // namespace

// ---- the field

subwinfield::subwinfield(const FLDCREATE* record, const CLASSREF& ref) : subwin(record, ref)
{
    kind = FLDkindSubwindow;
    // A window field inside another window: not the root of a window object.
    windowFieldFlags |= FLDwinDetached;
    // Both calculations start in the context of the instance that owns the container. Without a
    // record, a parent or a live instance there, the contexts stay as they were initialised.
    if (appinst* owner = instanceAt(record ? record->parent : nullptr))
        classContext = parameterContext = owner->levelContext;
}

subwinfield::~subwinfield()
{
    // Parked states go with the field: their fields and instances are not in the child list.
    while (!parked.empty()) {
        // The state leaves the list before its fields are deleted, so code run by those deletions
        // does not find a half-deleted state there.
        std::unique_ptr<subwinstate> p = std::move(parked.front());
        parked.erase(parked.begin());
        for (fldbasic* c = p->firstChild; c;) {
            // The next sibling is read before the links are cleared. The links and the parent are
            // cleared so that deleting the field does not touch its siblings or the child list of
            // this subwindow, which it is no longer in.
            fldbasic* next = c->nextSibling;
            c->prevSibling = c->nextSibling = nullptr;
            c->parent = nullptr;
            delete c;
            c = next;
        }
        // The instance may have been deleted while it was parked; the serial tells it from another
        // one at the same address.
        if (p->hosted && INSTisValid(p->hosted, p->hostedSerial))
            delete p->hosted;
    }
}

void subwinfield::createWindow(FLDCREATE& record)
{
    // The style bit has to be in the record before the base class creates the window from it.
    if (inDesign())
        record.exStyle |= 0x40000u;
    subwin::createWindow(record);
}

intptr_t subwinfield::eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag)
{
    // Message 0 and the seven consecutive numbers from mouseMove on are treated as mouse messages.
    const bool mouse = message == 0 || (message >= os::msg::mouseMove && message <= os::msg::mouseMove + 6);
    if (blend && mouse && parent && !inDesign() && win == fieldWindow && parent->fieldWindow) {
        // Each half of lp is read as a signed 16-bit value, so a position left of or above the
        // window survives: 0xFFFE is -2, not 65534. Repacking goes through uint16_t for the same
        // reason, as a negative x would otherwise spill into the half that holds y.
        os::Point p{int16_t(uint32_t(lp) & 0xFFFF), int16_t(uint32_t(lp) >> 16)};
        os::winMapPoints(win, parent->fieldWindow, &p, 1);
        const intptr_t mapped = intptr_t((uint32_t(uint16_t(p.y)) << 16) | uint16_t(p.x));
        return parent->eventProc(parent->fieldWindow, message, wp, mapped, flag);
    }
    return subwin::eventProc(win, message, wp, lp, flag);
}

bool subwinfield::eraseRect(os::Win win, os::Dc* dc, const qrect& r)
{
    // When blended, the parent erases this window's area, so its background shows through; window,
    // device context and rectangle are passed on unchanged.
    if (blend && parent && !inDesign())
        return parent->eraseRect(win, dc, r);
    return subwin::eraseRect(win, dc, r);
}

void SUBWINrefreshChildren(bool redraw, fldbasic* field)
{
    // The sibling link is read after the child's refresh, so a refresh must not delete the child
    // it runs on.
    for (fldbasic* c = field ? field->firstChild : nullptr; c; c = c->nextSibling)
        c->refreshData(redraw);
}

void subwinfield::refreshData(bool redraw) { SUBWINrefreshChildren(redraw, this); }

void subwinfield::updateState()
{
    fldbasic::updateState();
    for (fldbasic* c = firstChild; c; c = c->nextSibling)
        c->updateState();
}

// Reached when the fields of a container are constructed or destructed; destruct has the same
// sense as the going flag of SUBWINaddedOrGoing.
bool subwinfield::runOwnInstance(bool destruct)
{
    SUBWINaddedOrGoing(this, destruct);
    return true;
}

subwinfield* SUBWINfieldOf(void* field)
{
    fldbasic* f = F(field);
    return f && f->kind == FLDkindSubwindow ? dynamic_cast<subwinfield*>(f) : nullptr;
}

subwin* SUBWINwindowLevelOf(fldbasic* field)
{
    // The walk includes the field itself. A field of a window kind for which SUBWINof gives
    // nothing is passed over and the search goes on upwards.
    for (fldbasic* at = F(field); at; at = at->parent)
        if (at->kind == FLDkindWindow || at->kind == FLDkindSubwindow)
            if (subwin* w = SUBWINof(at))
                return w;
    return nullptr;
}

appinst* SUBWINlineOwnerOf(fldbasic* field)
{
    subwin* w = field && FLDisField(field) ? SUBWINwindowLevelOf(field->parent) : nullptr;
    appinst* i = w ? w->liveInstance() : nullptr;
    return i && INSTisValid(i, 0) ? i : nullptr;
}

// ---- the instance

subwininst::subwininst(const CLASSREF* ref, const strxxx* name, subwinfield* field, appinst* ownerInstance)
    : appinst(ref, name, INSTkindWindow, ownerInstance ? ownerInstance->task : nullptr), host(field),
      hostSerial(field ? field->serialNumber : 0), owner(ownerInstance)
{
    // A task-private owner keeps its subwindows private too.
    if (ownerInstance)
        flags = uint8_t((flags & ~1u) | (ownerInstance->flags & 1u));
}

subwininst::~subwininst()
{
    // The field is told only if it still holds this instance. A parked instance is not the hosted
    // one, so deleting it leaves the contents now shown alone.
    if (subwinfield* f = liveHost(); f && f->hosted == this)
        f->setInstance(nullptr);
}

subwinfield* subwininst::liveHost() const
{
    // The serial guards against a field that has been deleted and whose address now belongs to
    // another.
    return host && FLDisSame(host, hostSerial) ? host : nullptr;
}

fldwininst* subwininst::enclosingWindow() const
{
    subwinfield* f = liveHost();
    return f ? enclosingWindowOf(f) : nullptr;
}

bool subwininst::requestClose(bool runDestruct, bool check)
{
    if (flags & INSTconstructing)
        return appinst::requestClose(runDestruct, check);
    // A repeated request is agreed to at once, which also ends the recursion if closing the window
    // asks this instance again.
    if (flags & INSTclosing)
        return true;
    // Kept so that a refused close can be undone. INSTclosing is not set at this point, so a
    // refusal clears it; INSTdestructed goes back to what it was, and so stays set if it was set
    // before the call.
    const uint8_t before = flags;
    flags |= INSTclosing;
    if (!runDestruct)
        flags |= INSTdestructed;
    // A subwindow closes with its window.
    fldwininst* w = enclosingWindow();
    // With the window already on its way out, or none to close, there is nothing more to ask; the
    // flags set above stay.
    if (!w || windowClosing(w))
        return true;
    // Closing the window can delete this instance, so its members may be touched afterwards only
    // while the watcher reports it alive.
    INSTwatcher watch(this);
    if (WINSTclose(w, true, check, task, true))
        return true;
    // The window's close query said no and the window stays: a later request must be heard.
    if (watch.alive())
        flags = uint8_t((flags & ~(INSTclosing | INSTdestructed)) | (before & (INSTclosing | INSTdestructed)));
    return false;
}

void subwininst::getLineName(int line, strxxx& out)
{
    // Emptied first, so a dead host or an unknown number gives an empty name rather than the
    // caller's old text.
    out.set("", 0, STRtagInternal);
    subwinfield* f = liveHost();
    auto* field = f ? SUBWINfieldOfNumber(f, line) : nullptr;
    if (field && field->parent) {
        std::string name = FLDgetName(field->parent, field);
        out.set(name.data(), int(name.size()), STRtagInternal);
    }
}

int subwininst::findLineByName(const strxxx& name)
{
    subwinfield* f = liveHost();
    if (!f)
        return 0;
    // No container and level 0: the whole subwindow is searched, and the subwindow's own class
    // wins over its superclasses when several define the name.
    auto* field = static_cast<fldbasic*>(SUBWINfindFieldByName(SUBWINfieldLayer(), f, textOf(name), nullptr, 0));
    return field ? field->number : 0;
}

fldwininst* SUBWINwindowOfInstance(appinst* instance)
{
    auto* s = instance && INSTisValid(instance, 0) ? dynamic_cast<subwininst*>(instance) : nullptr;
    return s ? s->enclosingWindow() : nullptr;
}

notationitem* SUBWINinstancePlace(void* instance)
{
    auto* i = instance && INSTisValid(instance, 0) ? dynamic_cast<subwininst*>(static_cast<appinst*>(instance)) : nullptr;
    subwinfield* f = i ? i->liveHost() : nullptr;
    // The field must still host this very instance. One that is parked has a live host too, but
    // the field shows something else, so it has no place in the notation.
    fldwininst* w = f && f->hosted == i ? i->enclosingWindow() : nullptr;
    return w && !f->inDesign() ? NOTnewLiveFieldItem(f, nullptr, 0) : nullptr;
}

bool SUBWINinstanceAttribute(void* level, int m1, int m2, int m3, notationparams& params, fldval& result)
{
    // False tells the caller that the request was not served here, which is also the answer for a
    // parked instance and in design mode.
    if (m1 != WINgroupFields && m1 != WINgroupBackground)
        return false;
    auto* l = level && INSTisValid(level, 0) ? static_cast<instlevel*>(level) : nullptr;
    auto* i = l ? dynamic_cast<subwininst*>(l->instance) : nullptr;
    subwinfield* f = i ? i->liveHost() : nullptr;
    fldwininst* w = f && f->hosted == i ? i->enclosingWindow() : nullptr;
    if (!w || f->inDesign())
        return false;
    return m1 == WINgroupFields ? NOTfieldGroupRequest(*w, f, m2, m3, params, result)
                                : NOTbackgroundGroupRequest(*w, *f, m2, m3, params, result);
}

// ---- the class and its calculations

void SUBWINsetClassCalculation(subwinfield* f, const RECREF& ctx, int16_t kind, const uint8_t* block,
                               int32_t length)
{
    f->classContext = ctx;
    // A null block or a length of 0 or less stores an empty calculation, and the kind then falls
    // back to the expression kind whatever was passed.
    f->classCalc.assign(reinterpret_cast<const char*>(block), block && length > 0 ? size_t(length) : 0);
    f->classKind = f->classCalc.empty() ? SUBWINclassExpression : kind;
}

void SUBWINsetParameterCalculation(subwinfield* f, const RECREF& ctx, int16_t kind, const uint8_t* block,
                                   int32_t length)
{
    f->parameterContext = ctx;
    f->parameterCalc.assign(reinterpret_cast<const char*>(block), block && length > 0 ? size_t(length) : 0);
    f->parameterKind = f->parameterCalc.empty() ? SUBWINparameterList : kind;
}

void SUBWINsetClassByName(subwinfield* f, const strxxx& name, bool noSwitch)
{
    std::string text = textOf(name);
    SUBWINsetClassCalculation(f, f->classContext, SUBWINclassText, reinterpret_cast<const uint8_t*>(text.data()),
                              int32_t(text.size()));
    // The call above resets the kind for empty text, so it is put back: a class set by name stays
    // text even when the name is empty.
    if (text.empty())
        f->classKind = SUBWINclassText;
    if (!noSwitch)
        SUBWINswitchClass(f);
}

namespace {

// A class calculation evaluated in its context and resolved from a library as a window class (a
// remote-form class for remote): SUBWINevaluateClass's answers.
int evaluateClassCalc(const std::string& calc, int16_t kind, const RECREF& ctx, tqappfile* library, bool remote,
                      CLASSREF& out)
{
    // Cleared first, so any answer other than 0 comes with an empty class. The answers are 0 for a
    // class found, 1 for no name, an unknown name or a class of the wrong kind, and otherwise the
    // evaluator's error.
    out = CLASSREF{};
    if (calc.empty())
        return 1;
    str255 name;
    // Text is the name itself; any other kind holds tokens that must be evaluated to get one.
    if (kind == SUBWINclassText) {
        name.set(calc.data(), int(calc.size()), STRtagInternal);
    } else {
        fldval value;
        const auto* tokens = reinterpret_cast<const uint8_t*>(calc.data());
        if (int error = DMevalCalc(ctx, kind, tokens, int32_t(calc.size()), fftChar, classNameLength, value))
            return error;
        value.getChar(name);
    }
    if (name.isEmpty())
        return 1;
    int found = 0;
    CLASSREF cls;
    if (!CLASSREF::findByName(cls, name, library, false, &found))
        return 1;
    // A name that exists but belongs to another kind of class counts as no class, so it clears the
    // subwindow instead of failing.
    if (found != (remote ? INSTkindRemoteForm : INSTkindWindow))
        return 1;
    out = cls;
    return 0;
}

}  // namespace

int SUBWINevaluateClass(subwinfield* f, CLASSREF& out)
{
    // Names resolve from the library of the class shown, else that of the containing window.
    tqappfile* library = f->cls.library;
    if (!library)
        if (subwin* w = SUBWINwindowLevelOf(f->parent))
            library = w->cls.library;
    return evaluateClassCalc(f->classCalc, f->classKind, f->classContext, library, f->remote, out);
}

void SUBWINfitToClass(subwinfield* f, bool redraw)
{
    if (!CLASSREF::exists(f->cls))
        return;
    int error = 0;
    // Opened just to read the size of the class's window; an error or an empty rectangle leaves
    // the field at its present size.
    wrfmt format(f->cls.library, f->cls.number, false, &error);
    if (error)
        return;
    int32_t left = 0, right = 0, top = 0, bottom = 0;
    format.getWindowRect(left, right, top, bottom);
    int32_t width = right - left, height = bottom - top;
    if (width < 1 || height < 1)
        return;
    os::Win win = FLDgetHwnd(f);
    if (!win)
        return;
    const uint32_t style = uint32_t(WNDgetWindowLong(win, -16));
    // A scroll bar widens the field by its own width less one pixel: a class 200 wide with a
    // 17-pixel bar gives 216. The horizontal bar adds to the height likewise.
    if (style & os::ws::vScroll)
        width += os::sysMetric(os::sm::cxVScroll) - 1;
    if (style & os::ws::hScroll)
        height += os::sysMetric(os::sm::cyHScroll) - 1;
    qrect r;
    // The top-left corner is kept; only the size comes from the class.
    FLDgetRectInParent(f, r);
    WNDsetWindowPos(win, 0, r.left, r.top, width, height, os::swp::noZOrder | (redraw ? 0u : os::swp::noRedraw));
}

// ---- building, switching and parking

void SUBWINbuild(subwinfield* f, const strxxx& name)
{
    if (!CLASSREF::exists(f->cls))
        return;
    if (!f->inDesign()) {
        // The instance is created here but not constructed. That is left to SUBWINaddedOrGoing,
        // once the fields exist. In design mode there are fields and no instance.
        auto* instance = new subwininst(&f->cls, &name, f, ownerInstance(f));
        f->setInstance(instance);
    }
    int error = 0;
    wrfmt format(f->cls.library, f->cls.number, false, &error);
    if (!error)
        f->buildContents(format, true);
}

bool SUBWINpark(subwinfield* f, bool hide)
{
    if (!f->keep || f->inDesign() || f->remote)
        return false;
    // Must come before the child list is taken off the field, as showChildren walks that list.
    if (hide)
        showChildren(f, false);
    // Nothing is copied or destroyed: the fields and instance change hands with their values
    // intact, and the field is left as if empty. The serial is kept to notice later if the
    // instance has gone.
    auto p = std::make_unique<subwinstate>();
    p->cls = f->cls;
    p->hosted = f->liveInstance();
    p->hostedSerial = p->hosted ? p->hosted->serial : 0;
    p->identCounter = f->identCounter;
    p->methodGroup = f->methodGroup;
    p->orderCount = f->orderCount;
    p->firstChild = f->firstChild;
    p->lastChild = f->lastChild;
    p->constructed = f->constructed;
    f->firstChild = f->lastChild = nullptr;
    f->hosted = nullptr;
    f->instance = nullptr;
    f->instanceSerial = 0;
    f->identCounter = 1000;
    f->methodGroup = 0;
    f->orderCount = 0;
    f->constructed = false;
    // The newest state goes to the head; SUBWINdiscardParked relies on this.
    f->parked.insert(f->parked.begin(), std::move(p));
    return true;
}

bool SUBWINunpark(subwinfield* f, bool show)
{
    if (!f->keep || f->inDesign() || f->remote)
        return false;
    // States are matched by the class now in f->cls, so the caller sets that first. Of several
    // states of one class the most recently parked is taken.
    auto at = std::find_if(f->parked.begin(), f->parked.end(), [&](const std::unique_ptr<subwinstate>& p) {
        return p->cls.library == f->cls.library && p->cls.number == f->cls.number;
    });
    if (at == f->parked.end())
        return false;
    std::unique_ptr<subwinstate> p = std::move(*at);
    f->parked.erase(at);
    // The child list is overwritten without a look at what was there, so the current contents must
    // have been parked or cleared before.
    f->firstChild = p->firstChild;
    f->lastChild = p->lastChild;
    f->setInstance(p->hosted && INSTisValid(p->hosted, p->hostedSerial) ? p->hosted : nullptr);
    f->identCounter = p->identCounter;
    f->methodGroup = p->methodGroup;
    f->orderCount = p->orderCount;
    f->constructed = p->constructed;
    if (show)
        showChildren(f, true);
    return true;
}

void SUBWINdiscardParked(subwinfield* f)
{
    if (!f->keep || f->inDesign() || f->remote || f->discarding)
        return;
    // Stops SUBWINaddedOrGoing, called in the loop below, from starting this again for the same
    // field.
    f->discarding = true;
    const CLASSREF current = f->cls;
    const uint32_t serial = f->serialNumber;
    SUBWINpark(f, false);
    // The state that was current is at the head; the others follow it.
    while (FLDisSame(f, serial) && f->parked.size() > 1) {
        // Each older state is made current in turn so that its destruct methods run with its
        // fields in place. With A shown and B and C parked, the list becomes A, B, C; B is taken
        // out, destructed and cleared, then C, and A alone remains to be put back.
        f->cls = f->parked[1]->cls;
        SUBWINunpark(f, false);
        SUBWINaddedOrGoing(f, true);
        if (!FLDisSame(f, serial))
            return;
        // Has to follow the destruct step and precede the next unpark, which would otherwise
        // overwrite this child list.
        clearContents(f);
    }
    if (!FLDisSame(f, serial))
        return;
    f->cls = current;
    SUBWINunpark(f, false);
    f->discarding = false;
}

void SUBWINaddedOrGoing(subwinfield* f, bool going)
{
    fldwininst* w = enclosingWindowOf(f);
    // Parked states are destructed before the one shown, and only when the window itself is
    // closing; a mere change of class leaves them parked.
    if (going && windowClosing(w) && !f->discarding && !f->parked.empty())
        SUBWINdiscardParked(f);
    appinst* i = f->liveInstance();
    if (!i)
        return;
    INSTwatcher watch(i);
    if (going) {
        if (f->constructed) {
            // The instance is destructed before its fields, which then follow from first to last.
            // Construction runs the other way: fields from last to first, then the instance.
            i->destruct(false);
            for (fldbasic* c = f->firstChild; c && watch.alive();) {
                // Both are read beforehand because the call may delete the field. If it did, the
                // walk stops, since the saved sibling may be gone as well.
                uint32_t serial = c->serialNumber;
                fldbasic* next = c->nextSibling;
                c->constructDestruct(true, i);
                if (!FLDisSame(c, serial))
                    break;
                c = next;
            }
        }
        return;
    }
    // Contents are constructed once; a state restored from parking carries its flag along and is
    // not constructed again.
    if (f->constructed || (w && w->closed))
        return;
    // The fields first, then the instance with its parameters (as a window constructs).
    for (fldbasic* c = f->lastChild; c && watch.alive() && !(i->flags & INSTclosing);) {
        uint32_t serial = c->serialNumber;
        fldbasic* prev = c->prevSibling;
        c->constructDestruct(false, i);
        if (!FLDisSame(c, serial))
            break;
        c = prev;
    }
    if (!watch.alive())
        return;
    // Set before the parameters are evaluated and the construct method runs, so a call that comes
    // back here from either does not construct a second time.
    f->constructed = true;
    int count = 0;
    std::unique_ptr<fldval[]> values = evaluateParameters(f, count);
    // The values stay owned here until the call returns. An empty list is passed as
    // INSTnoParameters rather than as a count of 0.
    i->construct(i->variables, values.get(), count ? count : INSTnoParameters, nullptr, false);
}

void SUBWINswitchClass(subwinfield* f)
{
    CLASSREF next;
    int answer = SUBWINevaluateClass(f, next);
    // An evaluation error keeps the present contents. Answer 1 goes on with an empty class, which
    // removes the contents and builds nothing.
    if (answer != 0 && answer != 1)
        return;
    if (next.library == f->cls.library && next.number == f->cls.number)
        return;
    // Methods called below can delete the field, so this serial is checked after them before f is
    // used again.
    const uint32_t serial = f->serialNumber;
    const bool design = f->inDesign();
    fldwininst* w = enclosingWindowOf(f);
    bool parkedNow = false;
    if (!design && w) {
        // With keep set, going from class A to B and back to A parks A, builds B, then parks B and
        // brings A back with its values, without constructing it anew. Without keep, the old
        // contents are destructed and cleared each time.
        if (f->keep && CLASSREF::exists(f->cls) && !f->remote) {
            // The method runs before parking, while the instance still has its fields in the
            // window.
            if (appinst* i = f->liveInstance())
                i->callMethod(nullptr, 0, nullptr, SUBWINmethodParked, nullptr, nullptr, INSTnoParameters, nullptr);
            if (!FLDisSame(f, serial))
                return;
            parkedNow = SUBWINpark(f, true);
        } else {
            SUBWINaddedOrGoing(f, true);
            if (!FLDisSame(f, serial) || windowClosing(w))
                return;
        }
    }
    if (!parkedNow)
        clearContents(f);
    // The new class has to be in place before the steps below: unparking, fitting and building all
    // read f->cls.
    f->cls = next;
    f->library = next.library;
    f->classNumber = next.number;
    if (CLASSREF::exists(next)) {
        bool restored = false;
        if (f->keep && !design && SUBWINunpark(f, true)) {
            restored = true;
            if (appinst* i = f->liveInstance())
                i->callMethod(nullptr, 0, nullptr, SUBWINmethodRestored, nullptr, nullptr, INSTnoParameters, nullptr);
            if (!FLDisSame(f, serial))
                return;
        }
        // Applies to restored contents too, as the field may have been resized for the class shown
        // in between.
        if (!f->keepSize)
            SUBWINfitToClass(f, true);
        if (!restored) {
            str255 name;
            name.set(f->instanceName.data(), int(f->instanceName.size()), STRtagInternal);
            SUBWINbuild(f, name);
            if (!design && w && !windowClosing(w))
                SUBWINaddedOrGoing(f, false);
        }
    }
    if (FLDisSame(f, serial)) {
        f->refreshData(true);
        f->invalidateRect(nullptr);
    }
}

// ---- made from a class

int SUBWINcreateFromFormat(wrfmt& format, FLDCREATE& record, const WRFMTbuild& build, subwinfield*& out)
{
    out = nullptr;
    fldbasic* outerWindow = FLDgetEnclosingWindow(build.container, false);
    auto* formWindow = WINSTof(outerWindow);
    const bool remote = formWindow && formWindow->classKind == WRclassRemote;
    // The class calculation and what it names now.
    RECREF ctx = WRFMTfieldContext(format, build.container);
    std::string classCalc = format.fieldColumnBytes(WRfldClassName);
    int16_t classKind = remote ? SUBWINclassText : SUBWINclassExpression;
    if (remote) {
        // A remote form keeps the class name as text.
        str255 text;
        WRFMTdetokenizeText(format, classCalc, text, WRremoteTokenMode);
        classCalc = textOf(text);
    }
    CLASSREF cls;
    int answer = evaluateClassCalc(classCalc, classKind, ctx, format.library(), remote, cls);
    // Design mode accepts a calculation that cannot be evaluated, so that the field can still be
    // shown. Answer 1 is accepted in both modes and makes a subwindow without contents.
    if (answer != 0 && answer != 1 && !build.design)
        return SUBWINerrUnreadableClass;
    // A class that shows itself in a subwindow would build itself again inside each copy without
    // end.
    if (answer == 0 && cls.library == format.library() && cls.number == format.classNumber())
        return SUBWINerrOwnClass;

    record.kind = FLDkindSubwindow;
    const uint32_t flags = uint32_t(format.fieldLong(WRfldFlags));
    const uint32_t flags2 = uint32_t(format.fieldLong(WRfldFlags2));
    // Ownership passes to the caller through out; no step after this returns an error, so the
    // field is not lost.
    auto* f = new subwinfield(&record, cls);
    f->remote = remote;
    f->keep = bit(flags2, SUBWINbitKeep);
    f->blend = bit(flags2, SUBWINbitBlend);
    f->keepSize = bit(flags2, SUBWINbitKeepSize);
    f->ownScrollBars = (bit(flags, SUBWINbitHorzBar) ? uint32_t(os::ws::hScroll) : 0u) |
                       (bit(flags, SUBWINbitVertBar) ? uint32_t(os::ws::vScroll) : 0u);
    // The bars are added to the record's style, which takes effect when the window is created from
    // it. They are remembered in ownScrollBars even when blended, for SUBWINapplyBlend to restore.
    if (!f->blend)
        record.style |= f->ownScrollBars;
    // The calculation itself is stored, not just the class found, so that SUBWINswitchClass can
    // evaluate it again later.
    SUBWINsetClassCalculation(f, ctx, classKind, reinterpret_cast<const uint8_t*>(classCalc.data()),
                              int32_t(classCalc.size()));
    std::string parameters = WRFMTgetFieldTextData(format);
    SUBWINsetParameterCalculation(f, ctx, SUBWINparameterList, reinterpret_cast<const uint8_t*>(parameters.data()),
                                  int32_t(parameters.size()));
    WRFMTreadDataRef(format, ctx, f->dataValue);
    str255 name;
    WRFMTcurrentFieldName(format, name);
    // The field's name becomes the name of each instance built in it, here and after a change of
    // class.
    f->instanceName = textOf(name);
    out = f;
    return 0;
}

void SUBWINfinishFromFormat(subwinfield* f, wrfmt&)
{
    // The blend has an effect only if the field's window exists by now. Construct methods are not
    // run here; they wait for SUBWINaddedOrGoing.
    SUBWINapplyBlend(f);
    str255 name;
    name.set(f->instanceName.data(), int(f->instanceName.size()), STRtagInternal);
    SUBWINbuild(f, name);
}

void SUBWINapplyBlend(subwinfield* f)
{
    if (!f || !f->fieldWindow || f->inDesign())
        return;
    // A subwindow that blends in has no scroll bars of its own; it gets back the class's when it stops.
    const uint32_t bars = uint32_t(os::ws::hScroll) | uint32_t(os::ws::vScroll);
    const uint32_t style = uint32_t(WNDgetWindowLong(f->fieldWindow, -16));
    // Both bar bits are cleared first, then the class's own are added back unless blended: a class
    // with just a vertical bar loses it while blended and gets that one alone afterwards.
    const uint32_t wanted = f->blend ? style & ~bars : (style & ~bars) | f->ownScrollBars;
    if (wanted != style)
        WNDsetWindowLong(f->fieldWindow, -16, wanted);
    // The flag makes sure the border is saved once. A second call while blended would otherwise
    // save the empty border over the real one, and there would be nothing left to restore.
    if (f->blend && !f->holdsOwnBorder) {
        WNDgetBorderSpec(f->fieldWindow, &f->ownBorder);
        f->holdsOwnBorder = true;
        WNDborderStruct none;
        WNDsetBorderSpec(f->fieldWindow, &none, 1);
    } else if (!f->blend && f->holdsOwnBorder) {
        f->holdsOwnBorder = false;
        WNDsetBorderSpec(f->fieldWindow, &f->ownBorder, 1);
    }
}
