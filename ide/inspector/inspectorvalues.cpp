// ide/inspector/inspectorvalues: reading a property for display and committing a value to every inspected
// object, the inherited state, and the property design windows show on their fields.
//
// A commit is the notation's own assignment (operation 9 on the object's item), so the checks,
// errors and undo of a method's assignment apply. The objects are asked in order whether the
// value can be assigned before any is changed: when one refuses, none is changed, so a
// selection is never left half-written.
#include <memory>

#include "core/config.h"
#include "core/errors.h"
#include "fields/field.h"
#include "fields/tree.h"
#include "ide/classbrowser/fieldlist.h"
#include "ide/inspector/inspectorgrid.h"
#include "notation/item.h"
#include "notation/params.h"
#include "values/fldval.h"
#include "windows/windesignmove.h"
#include "windows/windesignsel.h"
#include "windows/windesign.h"
#include "library/classref.h"
#include "library/libfile.h"
#include "notation/classitem.h"
#include "windows/winnums.h"

namespace {

constexpr int opGet = 0;
constexpr int opAssign = 9;
constexpr int opCanAssign = 10;
constexpr int opValueKind = 30;
constexpr int opInherited = 31;  // asked as the third id, with 0 get, 9 set, 10 can change
constexpr int propStamp = 141;
constexpr int propCheckedOut = 164;
constexpr int propLocked = 723;
constexpr int propCountsAsDone = 180;
constexpr int propSilent = 1161;
constexpr int msgRefused = 5098;

// Libraries here are not under version control: only an entry its editor locks is not changed.
bool classLocked(const PRPentry& e) { return e.locked; }

int ask(notationitem* item, const RECREF& ctx, int id, int m2, int m3, fldval* param, fldval& out)
{
    fldval* one[1] = {param};
    return item->invoke(id, m2, m3, ctx, 127, 255, param ? one : nullptr, param ? -1 : NOTnoParams, out, false);
}

// An answer counts as yes only when it is a boolean yes or the number 1.
bool truthy(fldval& v)
{
    if (v.type() == fftBool)
        return v.getBool() == fvbYes;
    return v.getLong() == 1;
}

bool canAssign(notationitem* item, const RECREF& ctx, int id)
{
    fldvalbuf answer;
    if (!ask(item, ctx, id, opCanAssign, 0, nullptr, answer))
        return false;
    return truthy(answer);
}

// A design window's own colours, pattern, context menu, edge and skin are properties of its
// window field, which shows them, and of its class, which keeps them: they are read from the class
// and given to both, else they were gone (or read as the field's defaults) when the window was
// designed again.
bool keptByWindowClass(int id)
{
    switch (id) {
    case WRpropForeColour:
    case WRpropBackColour:
    case WRpropPattern:
    case WRpropContextMenu:
    case WRpropEdgeStyle:
    case WRpropSkin:
    case WRpropSkinStyle: return true;
    default: return false;
    }
}

// The class item of a design window whose own field the entry shows, for a property its class
// keeps; null for anything else.
std::unique_ptr<notationitem> windowClassItem(const PRPentry& e, int id, int owner)
{
    fldwindesign* d = owner == 0 && e.field && FLDisField(e.field) ? WINSTdesignOf(e.field) : nullptr;
    if (!d || d != e.field || !keptByWindowClass(id) || !CLASSREF::exists(d->cls))
        return nullptr;
    return std::unique_ptr<notationitem>(APPFMTnewClassItem(e.context, d->cls.library, d->cls.number,
                                                            d->cls.library->getClassKind(d->cls.number), nullptr, 0));
}

bool readsOne(notationitem* item, const RECREF& ctx, int id)
{
    fldvalbuf v;
    return ask(item, ctx, id, opGet, 0, nullptr, v) && v.getLong() == 1;
}

bool isInherited(PRPgrid& grid, int id, int owner)
{
    if (id == 0)
        return false;
    for (const PRPentry& e : grid.entries) {
        std::unique_ptr<notationitem> child;
        notationitem* target = grid.targetItem(e, owner, child);
        fldvalbuf answer;
        if (target && ask(target, e.context, id, opGet, opInherited, nullptr, answer) && truthy(answer))
            return true;
    }
    return false;
}

void fillState(PRPgrid& grid, int id, int owner, PRProwState& state)
{
    const PRPinfo info = grid.info(id);
    state.method = info.has(PRPattrMethodName) ? 1 : 0;
    bool assignable = !(info.has(PRPattrSingleOnly) && grid.entries.size() > 1);
    for (const PRPentry& e : grid.entries) {
        if (!assignable)
            break;
        if (classLocked(e) && id != propCheckedOut && !grid.runtime) {
            assignable = false;
            break;
        }
        std::unique_ptr<notationitem> child;
        notationitem* target = grid.targetItem(e, owner, child);
        if (!target || readsOne(target, e.context, propLocked))
            assignable = false;
        else
            assignable = canAssign(target, e.context, id);
    }
    if (id == propStamp)
        assignable = false;
    state.inherited = isInherited(grid, id, owner) ? 1 : 0;
    if (state.inherited)
        assignable = false;
    state.assignable = assignable ? 1 : 0;
    if (state.askKind && !grid.entries.empty()) {
        std::unique_ptr<notationitem> child;
        notationitem* target = grid.targetItem(grid.entries.front(), owner, child);
        fldvalbuf kind;
        state.valueKind = PRPkindNone;
        if (target && ask(target, grid.entries.front().context, id, opValueKind, 0, nullptr, kind) && !kind.isEmpty())
            state.valueKind = int16_t(kind.getLong());
    }
}

}  // namespace

void PRPgetValue(fldval& result, PRPgrid& grid, int id, int owner, PRProwState* state)
{
    result.setEmpty(fftChar, 0);
    // A method is described, never called to be shown; a hidden value is never read.
    const PRPinfo info = grid.info(id);
    if (info.valueKind == PRPkindMethod || info.has(PRPattrHiddenValue)) {
        if (state) {
            state->method = info.has(PRPattrMethodName) ? 1 : 0;
            state->assignable = 0;
            state->inherited = 0;
            state->hidden = info.has(PRPattrHiddenValue) ? 1 : 0;
        }
        return;
    }
    bool first = true;
    for (const PRPentry& e : grid.entries) {
        std::unique_ptr<notationitem> child;
        notationitem* target = grid.targetItem(e, owner, child);
        if (!target)
            continue;
        fldvalbuf v;
        std::unique_ptr<notationitem> cls = windowClassItem(e, id, owner);
        ask(cls ? cls.get() : target, e.context, id, opGet, 0, nullptr, v);
        if (first) {
            result.take(v);
            result.makeOwnCopy();
            first = false;
        } else if (result.compare(v) != 0) {
            result.setEmpty(PRPtypeDiffering, 0);
            break;
        }
    }
    if (state)
        fillState(grid, id, owner, *state);
}

bool PRPassignValue(fldval& value, PRPgrid& grid, int id, int owner, bool report)
{
    if (id == propStamp || grid.entries.empty())
        return false;
    // Every object must take the value before any is changed.
    bool ok = true;
    for (const PRPentry& e : grid.entries) {
        std::unique_ptr<notationitem> child;
        notationitem* target = grid.targetItem(e, owner, child);
        // A running field that went away takes nothing.
        if (grid.runtime && e.field && !FLDisField(e.field)) {
            ok = false;
            break;
        }
        if (!target || (classLocked(e) && id != propCheckedOut && !grid.runtime) ||
            !canAssign(target, e.context, id)) {
            ok = false;
            break;
        }
    }
    bool changeBegun = false;
    for (std::size_t i = 0; ok && i < grid.entries.size(); ++i) {
        const PRPentry& e = grid.entries[i];
        std::unique_ptr<notationitem> child;
        notationitem* target = grid.targetItem(e, owner, child);
        // A design window starts a new undo step before the first of its objects changes.
        if (e.notify && e.field && !changeBegun && FLDisField(e.field)) {
            FLDMODsend(FLDgetTopParent(static_cast<fldbasic*>(e.field)), FLDMODnewUndoStep, 0);
            changeBegun = true;
        }
        fldvalbuf answer;
        ok = target && ask(target, e.context, id, opAssign, 0, &value, answer) && !answer.isEmpty() &&
             truthy(answer);
        if (std::unique_ptr<notationitem> cls = ok ? windowClassItem(e, id, owner) : nullptr)
            ok = ask(cls.get(), e.context, id, opAssign, 0, &value, answer) && truthy(answer);
    }
    if (ok) {
        grid.refresh = true;
        // A field list showing the objects describes their nodes again (a new name, say).
        for (const PRPentry& e : grid.entries)
            if (e.field && FLDisField(e.field))
                WNDFLobjectChanged(static_cast<fldbasic*>(e.field));
        // A design window's selection handles follow its fields to the place or size given (they
        // stayed where the fields had been); the window itself has none.
        const PRPentry& first = grid.entries.front();
        if (first.field && FLDisField(first.field))
            if (fldwindow* w = FLDMODwindowOf(static_cast<fldbasic*>(first.field)); w && w != first.field && WINSTdesignOf(w))
                FLDMODrefreshSelection(w, false);
        // The design windows that label their fields with this property show the new value.
        CLASSREF cls;
        if (PRPfindClass(grid.entries.front(), cls) && CLASSREF::exists(cls)) {
            const int kind = cls.library->getClassKind(cls.number);
            if (id == PRPgetShownFieldProperty(kind))
                PRPredrawShownProperty(kind);
        }
    } else if (id == propCountsAsDone)
        ok = true;
    else if (report && id != propSilent)
        ERRreportNoLocation(false, msgRefused);
    return ok;
}

bool PRPinheritance(int operation, PRPgrid& grid, int id, int owner)
{
    if (grid.entries.empty() || operation < 1 || operation > 4)
        return false;
    for (const PRPentry& e : grid.entries) {
        std::unique_ptr<notationitem> child;
        notationitem* target = grid.targetItem(e, owner, child);
        if (!target)
            return false;
        fldvalbuf answer;
        bool yes = false;
        if (operation == 1)
            yes = !classLocked(e) && ask(target, e.context, id, opCanAssign, opInherited, nullptr, answer) &&
                  truthy(answer);
        else if (operation == 2)
            yes = ask(target, e.context, id, opGet, opInherited, nullptr, answer) && truthy(answer);
        else {
            fldvalbuf flag;
            flag.setLong(operation == 3 ? 1 : 0);
            yes = ask(target, e.context, id, opAssign, opInherited, &flag, answer) && answer.getLong() != 0;
        }
        if (!yes)
            return false;
    }
    if (operation >= 3)
        grid.refresh = true;
    return true;
}

namespace {

// The shown-field properties, read from the settings at first use and saved with the others.
struct shownProperties {
    int window = 0, remote = 0, report = 0;
    bool loaded = false;
};
constexpr int settingWindow = 1213, settingRemote = 1300, settingReport = 1301;

shownProperties& shown()
{
    static shownProperties s;
    if (!s.loaded) {
        int32_t v = 0;
        s.window = CFGget(PRPsettingsGroup, settingWindow, v, 0);
        s.remote = CFGget(PRPsettingsGroup, settingRemote, v, 0);
        s.report = CFGget(PRPsettingsGroup, settingReport, v, 0);
        s.loaded = true;
    }
    return s;
}

}  // namespace

int PRPgetShownFieldProperty(int classKind)
{
    // A stored 0 reads as the default.
    const shownProperties& s = shown();
    if (classKind == 2)
        return s.window ? s.window : 440;
    if (classKind == 33)
        return s.remote ? s.remote : 440;
    if (classKind == 3)
        return s.report ? s.report : 25;
    return 0;
}

void PRPsetShownFieldProperty(int classKind, int id)
{
    shownProperties& s = shown();
    if (classKind == 2)
        s.window = id;
    else if (classKind == 33)
        s.remote = id;
    else if (classKind == 3)
        s.report = id;
}

void PRPsaveShownFieldProperties()
{
    const shownProperties& s = shown();
    CFGsetValue(PRPsettingsGroup, settingWindow, s.window);
    CFGsetValue(PRPsettingsGroup, settingRemote, s.remote);
    CFGsetValue(PRPsettingsGroup, settingReport, s.report);
}

bool PRPgetItemValue(const PRPentry& entry, int id, int owner, int operation, fldval& result)
{
    result.setEmpty(fftChar, 0);
    if (!entry.item)
        return false;
    std::unique_ptr<notationitem> child;
    notationitem* target = entry.item;
    if (owner != 0) {
        child.reset(entry.item->makeChild(entry.context, int16_t(owner)));
        target = child.get();
    }
    return target && ask(target, entry.context, id, operation, 0, nullptr, result) != 0;
}

int PRPfieldShownProperty(void* field)
{
    if (!field || !FLDisField(field))
        return 0;
    // Only a design window itself has a class kind whose fields are labelled.
    fldwindesign* w = WINSTdesignOf(field);
    if (!w || w != field || !CLASSREF::exists(w->cls))
        return 0;
    return PRPgetShownFieldProperty(w->cls.library->getClassKind(w->cls.number));
}
