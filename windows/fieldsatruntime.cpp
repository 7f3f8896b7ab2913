// Fields added to and removed from an open window at run time; see fieldsatruntime.h.
#include "windows/fieldsatruntime.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "core/dde.h"
#include "core/strings.h"
#include "exec/context.h"
#include "fields/field.h"
#include "fields/fldnums.h"
#include "fields/scrollbox.h"
#include "fields/names.h"
#include "fields/tree.h"
#include "library/instance.h"
#include "library/instancevars.h"
#include "library/libfile.h"
#include "notation/errnums.h"
#include "notation/libraryitem.h"
#include "notation/memberitems.h"
#include "notation/params.h"
#include "platform/wnd.h"
#include "platform/wndpaint.h"
#include "platform/xwnd.h"
#include "values/fldval.h"
#include "windows/fieldmake.h"
#include "windows/subwin.h"
#include "windows/subwinfield.h"
#include "windows/windesignedit.h"
#include "windows/winfields.h"
#include "windows/winnums.h"
#include "windows/winst.h"
#include "windows/wrfmt.h"

namespace {

// The pane's request for the page window of a tab, and the note that a child changed.
constexpr uintptr_t pagePlaceCode = 15;
// The longest component library or component name a field record keeps.
constexpr size_t componentNameLength = 80;
constexpr uint32_t childChanged = 1040;
// How many placing values a container takes, and the place the values give (-1: refused).
constexpr uint32_t placingRequest = 1043;
constexpr uintptr_t placingCount = 4, placingValue = 5;

// The levels a window instance runs the methods of fields from classes outside its chain on: one
// per instance and class, made on first use and freed with the instance.
struct foreignLevel {
    appinst* instance = nullptr;
    instlevel* level = nullptr;
};

std::vector<foreignLevel>& foreignLevels()
{
    static std::vector<foreignLevel> levels;
    return levels;
}

void releaseForeignLevel(instlevel* level)
{
    auto& levels = foreignLevels();
    std::erase_if(levels, [&](const foreignLevel& f) { return f.level == level; });
    CTXforgetInstance(level, false);
    delete level;
}

// The highest number of the fields placed directly on the window (menu bars and the like have
// numbers of their own, beyond the named ones).
int32_t lastNumber(fldbasic& w)
{
    int32_t last = 0;
    for (fldbasic* f = w.firstChild; f; f = f->nextSibling)
        if (f->number >= 1 && f->number <= FLDlastNamedNumber)
            last = std::max(last, f->number);
    return last;
}

// Fields numbered from n on move one up, their names with them, to make room for a field at n.
void makeRoomAt(fldbasic& w, int32_t n)
{
    for (fldbasic* f = w.firstChild; f; f = f->nextSibling)
        if (f->number >= n && f->number <= FLDlastNamedNumber)
            ++f->number;
    if (size_t(n) <= w.names.size())
        w.names.insert(w.names.begin() + (n - 1), std::string());
}

// The room made at n closes again (the field for it could not be made).
void closeRoomAt(fldbasic& w, int32_t n)
{
    for (fldbasic* f = w.firstChild; f; f = f->nextSibling)
        if (f->number > n && f->number <= FLDlastNamedNumber)
            --f->number;
    if (size_t(n) <= w.names.size())
        w.names.erase(w.names.begin() + (n - 1));
}

bool madeAtRunTime(int kind)
{
    // Background objects and report kinds are not fields of a window's first list.
    return kind >= WRkindEntry && kind < WRkindFirstSecond;
}

bool isChildOf(fldbasic& w, fldbasic* field)
{
    for (fldbasic* g = w.firstChild; field && g; g = g->nextSibling)
        if (g == field)
            return true;
    return false;
}

// The live field parameter n names when it is placed directly in the container; else null.
fldbasic* windowFieldParam(fldbasic& w, notationparams& params, int n)
{
    fldval v;
    if (!params.get(n, v) || v.type() != fftItemRef)
        return nullptr;
    fldbasic* f = NOTgetItemField(v.getItemRef(false, true));
    return f && isChildOf(w, f) ? f : nullptr;
}

bool addFromParams(fldwininst& w, const SUBWINplace& place, fldbasic* at, notationparams& params, int first,
                   fldval& result)
{
    if (params.count() < first)
        return false;
    fldval kindValue;
    params.get(first, kindValue);
    int error = 0;
    // A live field's item: a copy of that field as it stands.
    if (kindValue.type() == fftItemRef) {
        notationitem* it = kindValue.getItemRef(false, true);
        fldbasic* source = NOTgetItemField(it);
        fldbasic* made = source ? SUBWINaddFieldCopy(w, at, source, error, place) : nullptr;
        // A field of a window class: a field made from the class's stored field.
        auto* member = it && NOTisItem(it) ? dynamic_cast<classfielditem*>(it) : nullptr;
        if (member && member->kind() == NOTkindWindowField)
            made = SUBWINaddFieldFromClass(w, at, member->ref(), member->member(), member->ident(), error, place);
        if (made)
            WINSTanswerField(result, params, made);
        return made != nullptr;
    }
    bool ok = false;
    SUBWINnewField spec;
    spec.kind = kindValue.getConstValue(SUBWINkindFirstConst, SUBWINkindLastConst, ok);
    if (!ok)
        return false;
    // A component field names its component library and component after the kind.
    if (spec.kind == WRkindComponent) {
        str255 text;
        if (params.count() < first + 2)
            return false;
        NOTparamText(params, first + 1, text);
        spec.componentLibrary.assign(text.cstring(STRtagInternal), size_t(text.length()));
        NOTparamText(params, first + 2, text);
        spec.componentName.assign(text.cstring(STRtagInternal), size_t(text.length()));
        first += 2;
    }
    const int given = params.count() - first + 1;
    // The kind and the four numbers of its place are needed; the two settings may follow.
    if (given < 5)
        return false;
    spec.left = SUBWINlongParam(params, first + 1, 0, ok);
    spec.top = SUBWINlongParam(params, first + 2, 0, ok);
    spec.width = SUBWINlongParam(params, first + 3, 0, ok);
    spec.height = SUBWINlongParam(params, first + 4, 0, ok);
    spec.hidden = SUBWINlongParam(params, first + 5, 0, ok) != 0;
    spec.disabled = SUBWINlongParam(params, first + 6, 0, ok) != 0;
    if (!ok)
        return false;
    fldbasic* made = SUBWINaddFieldOfKind(w, at, spec, error, place);
    if (!made)
        return false;
    WINSTanswerField(result, params, made);
    return true;
}

}  // namespace

int32_t SUBWINlongParam(notationparams& params, int n, int32_t absent, bool& ok)
{
    fldval v;
    if (n > params.count() || !params.get(n, v))
        return absent;
    bool converted = false;
    int32_t value = v.getLongConv(converted);
    ok = ok && converted;
    return value;
}

instlevel* SUBWINfindForeignLevel(appinst& instance, const CLASSREF& cls)
{
    for (const foreignLevel& f : foreignLevels())
        if (f.instance == &instance && f.level->cls.library == cls.library && f.level->cls.number == cls.number)
            return f.level;
    return nullptr;
}

instlevel* SUBWINforeignLevel(appinst& instance, const CLASSREF& cls)
{
    if (!CLASSREF::exists(cls))
        return nullptr;
    if (instlevel* found = SUBWINfindForeignLevel(instance, cls))
        return found;
    auto* level = new instlevel(&instance, cls, 0);
    INSTmakeLevelVariables(*level);
    foreignLevels().push_back(foreignLevel{&instance, level});
    instance.attached.push_back([level] { releaseForeignLevel(level); });
    return level;
}

namespace {

// A class's format copied, for lines that never reach the class.
std::unique_ptr<wrfmt> workingCopy(const CLASSREF& cls, int& error)
{
    wrfmt source(cls.library, cls.number, false, &error);
    if (error)
        return nullptr;
    auto copy = std::make_unique<wrfmt>(source.record(), cls.library, false, &error);
    return error ? nullptr : std::move(copy);
}

std::unique_ptr<wrfmt> workingCopy(fldwininst& w, int& error) { return workingCopy(w.cls, error); }

// The field that holds the new field: the container of the place, else the window.
fldbasic& holderOf(fldwininst& w, const SUBWINplace& place) { return place.container ? *place.container : w; }

bool takesFields(fldwininst& w, const SUBWINplace& place, fldbasic* at)
{
    fldbasic& holder = holderOf(w, place);
    if (&holder != &w && (!FLDisField(&holder) || !SUBWINtakesFieldsInside(&holder) ||
                          FLDgetTopParent(&holder) != FLDgetTopParent(&w)))
        return false;
    return w.liveInstance() && !w.closed && !w.inDesign() && (!at || isChildOf(holder, at));
}

// The container value a new line of the working copy names: the holder's line and the tab (0 for
// the window itself).
int32_t containerValueOf(fldwininst& w, const SUBWINplace& place)
{
    fldbasic& holder = holderOf(w, place);
    if (&holder == &w)
        return 0;
    int32_t line = int32_t(holder.classWord & 0x7FFF);
    if (!line)
        line = holder.number;
    return int32_t((uint32_t(place.tab) << 16) | (uint32_t(line) & 0xFFFF));
}

// The class word a field of a line of a class is built with, so that it runs that line's
// methods: for a class of the window's chain its depth there above the line; for another class a
// dynamic method number whose row runs the line on the window's level of that class. 0 when the
// line has no methods to run or no number is free.
int32_t methodWordFor(fldwininst& w, const CLASSREF& cls, int line)
{
    appinst* instance = w.liveInstance();
    if (!instance || line <= 0 || line >= INSTfirstDynamicId)
        return 0;
    int32_t depth = 0;
    for (instlevel* l = instance; l; l = l->next.get(), ++depth)
        if (l->cls.library == cls.library && l->cls.number == cls.number)
            return int32_t((uint32_t(depth) << 16) | uint32_t(line));
    instlevel* level = SUBWINforeignLevel(*instance, cls);
    return level ? INSTaddDynamicMethod(level, line) : 0;
}

// The class and the line of that class whose methods a live field runs; false when it runs none.
bool methodSourceOf(fldbasic* source, CLASSREF& cls, int& line)
{
    subwin* from = SUBWINof(FLDgetEnclosingWindow(source, false));
    appinst* instance = from ? from->liveInstance() : nullptr;
    if (!instance || !source->isClassField())
        return false;
    const int32_t word = int32_t(source->classWord);
    const int low = int(word & 0x7FFF);
    if (low >= INSTfirstDynamicId) {
        instlevel* owner = nullptr;
        int at = 0;
        if (!INSTdynamicMethodRow(low, owner, at) || at <= 0 || owner->instance != instance)
            return false;
        cls = owner->cls;
        line = at;
        return true;
    }
    instlevel* level = low ? INSTnthAncestor(instance, (word >> 16) & 0x7FFF) : nullptr;
    if (!level || !level->hasClass())
        return false;
    cls = level->cls;
    line = low;
    return true;
}

// Makes the format's current field in the holder, at `at` or at the end, with a new ident. It runs
// the methods of a class line of the window's class chain (the class word a field of that line is
// built with), or, with none, it is a field of the window's own level with a dynamic method number.
fldbasic* createField(fldwininst& w, const SUBWINplace& place, fldbasic* at, wrfmt& format, int& error,
                      int32_t methodWord = 0, const CLASSREF* from = nullptr)
{
    fldbasic& holder = holderOf(w, place);
    int32_t order = 0, ident = 0;
    w.numberNewObject(true, true, order, ident);
    WRFMTsetCurrentFieldIdent(format, ident);
    // A field with no methods of its own still takes a line of its own, which runs nothing.
    const int32_t line = methodWord ? 0 : INSTaddDynamicMethod(w.liveInstance(), 0);
    if (!methodWord && !line) {
        error = INSTerrDynamicIds;
        return nullptr;
    }
    const int32_t number = at ? at->number : lastNumber(holder) + 1;
    if (at)
        makeRoomAt(holder, number);
    WRFMTbuild build;
    build.container = &holder;
    build.containerNumber = WRFMTgetFieldContainer(format);
    build.classWord = methodWord ? methodWord : line;
    build.number = number;
    if (from) {
        build.sourceLibrary = from->library;
        build.sourceClass = from->number;
    }
    fldbasic* made = nullptr;
    if (!WRFMTmakeField(format, made, build) || !made) {
        if (line)
            INSTremoveDynamicMethod(line);
        else if ((methodWord & 0x7FFF) >= INSTfirstDynamicId)
            INSTremoveDynamicMethod(methodWord & 0x7FFF);
        if (at)
            closeRoomAt(holder, number);
        return nullptr;
    }
    if (at) {
        // In the tab order too, the new field comes before the one whose number it took.
        FLDunlink(made);
        FLDlink(made, &holder, at->prevSibling);
    }
    if (&holder != &w) {
        // On a pane the field goes on the page of its tab.
        if (place.tab > 0)
            if (auto page = os::Win(holder.eventProc(FLDgetHwnd(&holder), FLDmDesign, pagePlaceCode, place.tab, 0));
                page && FLDgetHwnd(made) && page != FLDgetHwnd(&holder))
                WNDsetParent(FLDgetHwnd(made), page);
        holder.eventProc(FLDgetHwnd(&holder), childChanged, 0, 0, 0);
    }
    made->refreshData(true);
    w.updateScrollRange();
    FLDinvalidateTree(made, true, true, true);
    return made;
}

}  // namespace

fldbasic* SUBWINaddFieldOfKind(fldwininst& w, fldbasic* at, const SUBWINnewField& spec, int& error,
                               const SUBWINplace& place)
{
    error = 0;
    if (!takesFields(w, place, at) || !madeAtRunTime(spec.kind))
        return nullptr;
    // A component field without its component would be an empty stand-in.
    if (spec.kind == WRkindComponent && (spec.componentLibrary.empty() || spec.componentName.empty()))
        return nullptr;
    std::unique_ptr<wrfmt> format = workingCopy(w, error);
    if (!format)
        return nullptr;
    error = WRFMTaddField(*format, spec.kind, true, spec.top, spec.left, spec.height, spec.width,
                             containerValueOf(w, place));
    if (error)
        return nullptr;
    // The colours, border and settings a new field of the kind has in a design.
    WINSTkindDefaults(spec.kind, *format);
    if (spec.kind == WRkindComponent) {
        format->setFieldColumnBytes(WRfldComponentLibrary, spec.componentLibrary.substr(0, componentNameLength));
        format->setFieldColumnBytes(WRfldComponentName, spec.componentName.substr(0, componentNameLength));
    }
    WRFMTsetFieldFlagBit(*format, WRfldFlags, WRflagBitHidden, spec.hidden);
    WRFMTsetFieldFlagBit(*format, WRfldFlags, WRflagBitDisabled, spec.disabled);
    return createField(w, place, at, *format, error);
}

fldbasic* SUBWINaddFieldCopy(fldwininst& w, fldbasic* at, fldbasic* source, int& error, const SUBWINplace& place)
{
    error = 0;
    if (!takesFields(w, place, at) || !FLDisField(source) || source == &w || FLDgetTopParent(source) == source ||
        source == place.container)
        return nullptr;
    std::unique_ptr<wrfmt> format = workingCopy(w, error);
    if (!format)
        return nullptr;
    const int line = FLDstoreField(source, *format, containerValueOf(w, place));
    if (!line)
        return nullptr;
    WRFMTsetCurrentField(*format, line);
    // The copy runs the methods its source runs, whichever class they are of.
    CLASSREF from;
    int sourceLine = 0;
    const int32_t methodWord = methodSourceOf(source, from, sourceLine) ? methodWordFor(w, from, sourceLine) : 0;
    return createField(w, place, at, *format, error, methodWord);
}

fldbasic* SUBWINaddFieldFromClass(fldwininst& w, fldbasic* at, const CLASSREF& cls, int field, int32_t ident,
                                  int& error, const SUBWINplace& place)
{
    error = 0;
    if (!takesFields(w, place, at) || !cls.library || !cls.library->classExists(cls.number) ||
        cls.library->getClassKind(cls.number) != WINclassKindWindow || field < 1 || field >= NOTfirstBackgroundField)
        return nullptr;
    // A copy of the class: the field is given the holder as its container, which the class keeps.
    std::unique_ptr<wrfmt> format = workingCopy(cls, error);
    if (!format)
        return nullptr;
    if (field > WRFMTfieldCount(*format))
        return nullptr;
    WRFMTsetCurrentField(*format, field);
    // The class's field must still be the one the item was taken for.
    if (format->currentField() != field || (ident && WRFMTcurrentFieldIdent(*format) != ident))
        return nullptr;
    const int32_t container = containerValueOf(w, place);
    WRFMTsetFieldContainer(*format, container & 0xFFFF, int(uint32_t(container) >> 16));
    // The working copy does not know its class: the field reads its names in that class's level.
    return createField(w, place, at, *format, error, methodWordFor(w, cls, field), &cls);
}

bool SUBWINremoveField(fldwininst& w, fldbasic* field)
{
    if (!FLDisField(field) || w.inDesign() || !field->parent)
        return false;
    fldbasic& holder = *field->parent;
    if (&holder != &w && !(SUBWINtakesFieldsInside(&holder) && FLDgetTopParent(&holder) == FLDgetTopParent(&w)))
        return false;
    if (!isChildOf(holder, field))
        return false;
    const int32_t line = int32_t(field->classWord & 0x7FFF);
    if (line >= INSTfirstDynamicId)
        INSTremoveDynamicMethod(line);
    FLDremoveName(&holder, field);
    delete field;
    if (&holder != &w)
        holder.eventProc(FLDgetHwnd(&holder), childChanged, 0, 0, 0);
    w.updateScrollRange();
    FLDinvalidateTree(&w, true, true, false);
    return true;
}

bool SUBWINassignField(fldwininst& w, fldbasic* target, const fldval& value)
{
    if (value.type() != fftItemRef || !FLDisField(target) || target == &w || w.inDesign())
        return false;
    notationitem* it = const_cast<fldval&>(value).getItemRef(false, true);
    if (!it || !NOTisItem(it))
        return false;
    fldbasic* source = NOTgetItemField(it);
    if (source && source == target)
        return true;
    auto* member = source ? nullptr : dynamic_cast<classfielditem*>(it);
    if (!source && !(member && member->kind() == NOTkindWindowField))
        return false;
    SUBWINplace place;
    if (target->parent != &w)
        place.container = target->parent;
    // The new field is made before the old one goes, so a failure loses nothing and a source
    // inside the target is still there to be copied.
    int error = 0;
    fldbasic* made = source ? SUBWINaddFieldCopy(w, target, source, error, place)
                            : SUBWINaddFieldFromClass(w, target, member->ref(), member->member(), member->ident(),
                                                      error, place);
    if (!made)
        return false;
    const int32_t ident = target->ident;
    if (!SUBWINremoveField(w, target))
        return true;
    made->ident = ident;
    return true;
}

void SUBWINredrawField(fldwininst& w, fldbasic* target, bool refresh, bool redraw, bool own)
{
    fldbasic& f = target ? *target : w;
    // Refreshed with redraw: a list shows the lines its variable has now.
    if (refresh)
        f.refreshData(true);
    if (own)
        f.redraw(true);
    if (redraw) {
        FLDinvalidateTree(&f, true, true, true);
        if (os::Win win = FLDgetHwnd(&f))
            WNDupdateWindow(win);
    }
}

void SUBWINredrawWindows(bool refresh, bool redraw, bool own)
{
    // Refreshing runs calculations, which may close windows: the list is taken first and each
    // top field asked again before it is used.
    std::vector<std::pair<fldbasic*, uint32_t>> tops;
    for (xwnd* o = nullptr; XWNDnextWindow(o);)
        if (FLDisField(o->rootField))
            tops.emplace_back(o->rootField, FLDserialOf(o->rootField));
    for (const auto& [top, serial] : tops) {
        if (!FLDisSame(top, serial))
            continue;
        const bool window = top->kind == FLDkindWindow;
        if (refresh && window)
            top->refreshData(true);
        if (redraw && FLDisSame(top, serial)) {
            FLDinvalidateTree(top, true, true, true);
            if (os::Win win = FLDgetHwnd(top))
                WNDupdateWindow(win);
        }
        if (own && window && FLDisSame(top, serial))
            top->redraw(true);
    }
    if (refresh)
        DDEpostAdvise();
}

bool SUBWINtakesFieldsInside(fldbasic* field)
{
    return field && FLDisField(field) &&
           (field->kind == FLDkindGroupBox || field->kind == FLDkindScrollBox || field->kind == FLDkindTabPane ||
            field->kind == WINkindPagedPane);
}

bool WINSTfieldsGroupChange(fldwininst& w, int m2, int m3, notationparams& params, fldval& result)
{
    return WINSTcontainerGroupChange(w, SUBWINplace{}, m2, m3, params, result);
}

bool NOTcontainerPlacement(fldbasic* container, int& index, notationparams& params, int& place)
{
    if (!container)
        return true;
    const intptr_t wanted = container->eventProc(FLDgetHwnd(container), placingRequest, placingCount, 0, 0);
    // More placing numbers than a container can be asked with is a container that cannot be used.
    if (wanted < 0 || wanted > SUBWINmostPlacingParams)
        return false;
    if (wanted == 0)
        return true;
    bool ok = true;
    int32_t values[SUBWINmostPlacingParams] = {};
    for (int n = 0; n < int(wanted); ++n)
        values[n] = SUBWINlongParam(params, index + n, -1, ok);
    if (!ok)
        return false;
    // The containers that take placing numbers take one (a pane's tab); it is what they are asked.
    const intptr_t given = container->eventProc(FLDgetHwnd(container), placingRequest, placingValue, values[0], 0);
    if (given < 1)
        return false;
    place = int(given);
    index += int(wanted);
    return true;
}

bool WINSTcontainerGroupChange(fldwininst& w, const SUBWINplace& holderOnly, int m2, int m3, notationparams& params,
                               fldval& result)
{
    const bool adds = m2 == NOTidAdd || m2 == NOTidInsertBefore || m2 == NOTidInsertAfter;
    if (!adds && m2 != NOTidRemove)
        return false;
    if (adds && m3 == NOTidAvailable) {
        result.setLong(1);
        return true;
    }
    if (m3 != 0)
        return false;
    fldbasic& holder = holderOf(w, holderOnly);
    if (m2 == NOTidRemove) {
        fldbasic* f = windowFieldParam(holder, params, 1);
        if (!f || !SUBWINremoveField(w, f))
            return false;
        result.setLong(1);
        return true;
    }
    fldbasic* at = nullptr;
    if (m2 != NOTidAdd) {
        at = windowFieldParam(holder, params, 1);
        if (!at)
            return false;
        // After a field: at the number of the class field that follows it, or at the end.
        if (m2 == NOTidInsertAfter) {
            fldbasic* next = at->nextSibling;
            while (next && !(next->isClassField() && next->number >= 1 && next->number <= FLDlastNamedNumber))
                next = next->nextSibling;
            at = next;
        }
    }
    int first = m2 == NOTidAdd ? 1 : 2;
    SUBWINplace place = holderOnly;
    // A pane takes the tab the field goes on first: a tab it does not have adds nothing.
    if (place.container && place.container->kind != FLDkindGroupBox && place.container->kind != FLDkindScrollBox &&
        !NOTcontainerPlacement(place.container, first, params, place.tab))
        return false;
    return addFromParams(w, place, at, params, first, result);
}
