// The menus and toolbars groups of an open window. See windowgroups.h.
#include "menus/windowgroups.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "core/errors.h"
#include "fields/field.h"
#include "library/classref.h"
#include "library/errnums.h"
#include "library/instance.h"
#include "library/libfile.h"
#include "menus/menuinst.h"
#include "menus/menunums.h"
#include "menus/toolbarfield.h"
#include "menus/toolinst.h"
#include "menus/windowmenubar.h"
#include "notation/classitem.h"
#include "notation/errnums.h"
#include "notation/instanceitem.h"
#include "notation/item.h"
#include "notation/libraryitem.h"
#include "notation/names.h"
#include "notation/params.h"
#include "notation/rootitem.h"
#include "values/fldval.h"
#include "windows/winfields.h"
#include "windows/winnums.h"
#include "windows/winst.h"

namespace {

// Answers notation requests on two groups of an open window: the menus of its bar and its
// toolbars. Both request functions deal with sub-operations first, then switch on the group
// method, and leave what they do not know to NOTgetCommonProperty. Members go out as item
// references under the step MNUwindowGroupStep supplies, so a reference keeps its path to the
// window. Menus are addressed by title number, from 1, with 0 for none, and toolbars by walking
// the instance list. A built-in menu is answered by winmenuitem itself, while a menu with an
// instance passes nearly everything on to instanceitem.
constexpr int menuKind = 50, toolbarKind = 73;
constexpr int menuMemberText = 1985, toolbarMemberText = 2004;
constexpr int addSyntaxText = 1972, removeSyntaxText = 1940;
constexpr int menuNumberInName = 5, toolbarNumberInName = 8;
constexpr int makeBarLine = 1520;

std::string textOf(const strxxx& s) { return std::string(reinterpret_cast<const char*>(s.chars()), size_t(s.length())); }

std::string lower(std::string s)
{
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A member under the group's own step of the calling path (or a new one under the window), as an
// item reference to the instance; an empty reference for none.
void answerMember(fldval& result, notationparams& params, int group, void* window, instlevel* level)
{
    // Without an instance no step is built, so a missing member and a missing window end in the
    // same empty reference.
    notationitem* base = level ? MNUwindowGroupStep(params.item, window, group) : nullptr;
    if (!base) {
        NOTsetEmptyRef(result);
        return;
    }
    result.setItemRef(INSTnewItemRef(level, base, 0), true);
}

// The instance a parameter's item reference names (null: none).
instlevel* levelOfParameter(notationparams& params, int n)
{
    fldvalbuf v;
    params.getItem(n, v);
    // The type is tested before the item is read, and NOTisItem before the pointer is used as an
    // item.
    notationitem* it = v.type() == fftItemRef ? v.getItemRef(false, true) : nullptr;
    return it && NOTisItem(it) ? INSTgetFromObject(it) : nullptr;
}

int32_t longParameter(notationparams& params, int n, bool& given)
{
    fldvalbuf v;
    // A missing parameter and an empty one both count as not given and yield 0, which callers read
    // as "no place" or "no such member".
    given = params.get(n, v) && !v.isEmpty();
    bool ok = false;
    return given ? v.getLongConv(ok) : 0;
}

// A class of a kind named by a parameter: an item reference to a class item, or a class name.
bool classOfParameter(notationparams& params, int n, tqappfile* library, int wantedKind, CLASSREF& cls)
{
    fldvalbuf v;
    if (!params.get(n, v))
        return false;
    int kind = 0;
    // The kind must match on both routes. A class item of another kind is not refused here but
    // falls through to the lookup by name, which needs a library and a name that is not empty.
    if (APPFMTclassOfRequest(nullptr, v, params, cls, kind) && kind == wantedKind)
        return true;
    str255 name;
    v.getChar(name);
    return library && name.length() && CLASSREF::findByName(cls, name, library, false, &kind) && kind == wantedKind;
}

// ---- the menus ----

fldwindowmenubar* barOf(fldbasic* window)
{
    fldwininst* w = WINSTof(window);
    // Null covers a window without an instance, one without a bar, and a bar of some other field
    // type.
    return w ? dynamic_cast<fldwindowmenubar*>(w->menuBar()) : nullptr;
}

menuinst* titleInstance(fldwindowmenubar& bar, int title)
{
    void* i = MENUgetInstance(bar.titleMenu(title));
    // The bar hands out an untyped pointer, so MNUisLive has to accept it before the cast.
    return MNUisLive(i) ? static_cast<menuinst*>(i) : nullptr;
}

int titleOfLevel(fldwindowmenubar& bar, instlevel* level)
{
    // Instances are compared by address and the level is not followed. The test for a null level
    // matters: a title without an instance gives null too, and would otherwise match it.
    for (int n = 1; n <= bar.titleCount(); ++n)
        if (level && titleInstance(bar, n) == level)
            return n;
    return 0;
}

// Installs a menu class on the bar at a place (0: the end), or moves it there when it is on the
// bar already; the instance shown, or null.
menuinst* installMenu(fldbasic* window, fldwindowmenubar*& bar, const CLASSREF& cls, int32_t place)
{
    str255 className;
    cls.library->getClassName(cls.number, className);
    // A class is shown at most once through this function: library and class number together
    // identify it. The search comes before the check for a full bar, so a menu already there can
    // still be moved when no title is free.
    if (bar)
        for (int n = 1; n <= bar->titleCount(); ++n) {
            menuinst* i = titleInstance(*bar, n);
            if (i && i->cls.library == cls.library && i->cls.number == cls.number) {
                // With no place given, a menu already on the bar goes to title 1, whereas a newly
                // added one stays at the end.
                bar->moveTitle(n, place > 0 ? place : 1, true);
                return i;
            }
        }
    // The bar is passed by reference, so one created here reaches the caller, which needs it to
    // find the new title.
    if (!bar) {
        MENUnewWindowMenuBar(window, FLDbarLineNone, std::string());
        if (!(bar = barOf(window)))
            return nullptr;
    }
    // Tested before the menu is opened, so a full bar leaves no instance behind.
    if (bar->titleCount() >= FLDmenuBarTitles)
        return nullptr;
    // Named after the class, the class kind of menus and the bar's serial number.
    const std::string name = textOf(className) + "_" + std::to_string(menuNumberInName) + "_" +
                             std::to_string(bar->serialNumber);
    int16_t slot = 0;
    if (!MNUopenForField(bar, textOf(className), name, slot))
        return nullptr;
    qmenuref menu{slot};
    const bool added = bar->addMenu(menu);
    // Released before the outcome is looked at, so that the local reference is dropped whether or
    // not the bar took the menu.
    MENUrelease(menu);
    if (!added)
        return nullptr;
    // A new title is appended and only then moved. With three titles and place 2, the menu becomes
    // title 4 and is then moved to 2; the last line reads the instance back from title 2. A place
    // beyond the end, such as 9, is read back from the last title, 4.
    if (place > 0)
        bar->moveTitle(bar->titleCount(), place, false);
    bar->relayout();
    return titleInstance(*bar, place > 0 ? std::min(place, bar->titleCount()) : bar->titleCount());
}

// The item of the menu at a title of the bar, under the group's own step of the calling path; an
// empty reference when there is none.
void answerMenu(fldval& result, notationparams& params, fldbasic* window, fldwindowmenubar* bar, int title)
{
    fldwininst* w = WINSTof(window);
    // The range test lets callers pass a title without checking it: 0 for "not found", or one past
    // the last when stepping on from the final menu. Both give an empty reference.
    menuinst* i = bar && title >= 1 && title <= bar->titleCount() ? titleInstance(*bar, title) : nullptr;
    const int32_t builtin = bar && title >= 1 && title <= bar->titleCount() ? bar->titleRef(title) : 0;
    // The step is made only when the title holds an instance or a built-in menu, so none is
    // created for an empty answer.
    notationitem* base =
        w && (i || builtin) ? MNUwindowGroupStep(params.item, w->windowInstance(), WINgroupWindowMenus) : nullptr;
    // With an instance the item carries its library and class number. A built-in menu has a null
    // library and its own number in place of the class number, and winmenuitem::position relies on
    // that difference.
    notationitem* item = base ? NOTnewWinMenuItem(window, NOTcallContext(params), i ? i->cls.library : nullptr,
                                                  i ? i->cls.number : builtin, i, base, 0)
                              : nullptr;
    if (item)
        result.setItemRef(item, true);
    else
        NOTsetEmptyRef(result);
}

// The title of the bar that the menu item in parameter n stands for; 0 when none.
int titleOfParameter(fldwindowmenubar& bar, notationparams& params, int n)
{
    fldvalbuf v;
    params.getItem(n, v);
    notationitem* it = v.type() == fftItemRef ? v.getItemRef(false, true) : nullptr;
    if (!it || !NOTisItem(it))
        return 0;
    // A winmenuitem is tried first because it can stand for a built-in menu, which has no instance
    // to search for. An item from another window's bar counts as none, even if the same menu is on
    // this bar.
    if (auto* m = dynamic_cast<winmenuitem*>(it))
        return barOf(m->window()) == &bar ? m->position() : 0;
    return titleOfLevel(bar, INSTgetFromObject(it));
}

// The name a title of the bar is known by: the menu class's, or "*" and a built-in menu's title.
std::string titleName(fldwindowmenubar& bar, int title)
{
    // A nonzero reference marks a built-in title and is asked first; other titles take their name
    // from the instance, or have an empty name when it is no longer live.
    if (const int32_t builtin = bar.titleRef(title))
        return MENUbuiltinName(nullptr, builtin);
    menuinst* i = titleInstance(bar, title);
    return i ? MNUclassNameOf(i) : std::string{};
}

// A built-in menu named in parameter n by "*" and its title; 0 for any other parameter.
int32_t builtinOfParameter(notationparams& params, int n, tqappfile* library)
{
    str255 text;
    NOTparamText(params, n, text);
    tqappfile* found = nullptr;
    int32_t id = 0;
    const std::string name = textOf(text);
    // The order of the tests matters: found is filled by MENUfindByName and must still be null
    // afterwards. A match that comes from a library is a class, not a built-in menu, and so yields
    // 0.
    return !name.empty() && name[0] == '*' && MENUfindByName(name, library, found, id) && !found ? id : 0;
}

// Puts a built-in menu on the bar at a place (0: the end), or moves it there when the bar holds
// it; its title, or 0.
int installBuiltin(fldbasic* window, fldwindowmenubar*& bar, int32_t builtin, int32_t place)
{
    if (!bar) {
        MENUnewWindowMenuBar(window, FLDbarLineNone, std::string());
        if (!(bar = barOf(window)))
            ERRoutOfMemory("DMNOTE5", makeBarLine);
    }
    // As with menu classes, a built-in menu is moved instead of being added twice, and goes to
    // title 1 when no place is given.
    if (int title = bar->findStandard(builtin)) {
        bar->moveTitle(title, place > 0 ? place : 1, true);
        // The title is looked up again after the move, so the answer is where the menu really
        // stands and not merely the place asked for.
        return bar->findStandard(builtin);
    }
    if (!bar->addStandard(builtin))
        return 0;
    if (place > 0)
        bar->moveTitle(bar->titleCount(), place, false);
    bar->relayout();
    return bar->findStandard(builtin);
}

}  // namespace

// Climbs from the item towards the root and takes the nearest step whose id is the group's, so the
// path by which the caller came is kept.
notationitem* MNUwindowGroupStep(notationitem* item, void* windowInstance, int group)
{
    notationitem* step = nullptr;
    for (notationitem* it = item; it && !step; it = it->parent())
        if (it->id() == group)
            step = it;
    // A copy is handed out because the new member gets the step as its parent, while the original
    // still belongs to the chain being evaluated. If cloning fails, a new step is built below.
    if (step)
        if (notationitem* copy = step->clone())
            return copy;
    auto* window = static_cast<instlevel*>(windowInstance);
    // The window instance is checked for validity before an item is made for it.
    if (!window || !INSTisValid(window, 0))
        return nullptr;
    return NOTnewPlainItem(int16_t(group), INSTnewItemRef(window, nullptr, 0));
}

// ---- a menu of an open window's bar ----

namespace {

constexpr int makeItemLine = 1604, makeParentLine = 1739, makeMenuItemLine = 1746;

// Passes an item through unchanged, or reports the failure with the caller's own line constant, so
// callers can use the result without a test.
template <class T>
T* madeOrFatal(T* item, int line)
{
    if (!item)
        ERRoutOfMemory("DMNOTE5", line);
    return item;
}

// An item keeps a plain pointer to its window and can outlive it, so FLDisField must approve the
// pointer before barOf follows it.
fldwindowmenubar* liveBarOf(fldbasic* window) { return window && FLDisField(window) ? barOf(window) : nullptr; }

}  // namespace

// Menu, parent, id and serial go to instanceitem. The window, library and class number are kept
// here because a built-in menu has no instance to ask for them.
winmenuitem::winmenuitem(fldbasic* window, tqappfile* library, int32_t classNumber, instlevel* menu,
                         notationitem* parent, int16_t id, uint32_t* serialOut)
    : instanceitem(NOTkindWinMenu, menu, parent, id, serialOut), window_(window), library_(library),
      classNumber_(classNumber)
{}

// Worked out anew on each call, since titles can be moved or removed while a reference is held.
// Callers must not keep the number across a change to the bar.
int winmenuitem::position() const
{
    fldwindowmenubar* bar = liveBarOf(window_);
    if (!bar)
        return 0;
    if (instlevel* l = level())
        return titleOfLevel(*bar, l);
    // Without an instance only a built-in menu can be found, by its number. A library here means
    // the item stood for a menu class whose instance is gone, hence 0.
    return library_ ? 0 : bar->findStandard(classNumber_);
}

notationitem* winmenuitem::duplicate(uint32_t* serialOut)
{
    // The copy starts without a parent; the flags are not constructor arguments and are carried
    // over separately.
    auto* d = madeOrFatal(new winmenuitem(window_, library_, classNumber_, level(), nullptr, id(), serialOut),
                          makeItemLine);
    giveFlagsTo(*d);
    return d;
}

bool winmenuitem::isSameItem(const RECREF&, notationitem* other)
{
    // Items are the same when window, library, class number and instance all agree. The parent is
    // left out, so the path by which each was reached makes no difference.
    auto* o = other && other->kind() == NOTkindWinMenu ? dynamic_cast<winmenuitem*>(other) : nullptr;
    return o && o->window_ == window_ && o->library_ == library_ && o->classNumber_ == classNumber_ &&
           o->level() == level();
}

// Returns 1 when answered and 0 to let callMethod try the base class. Sub-operations, a closed
// window and a menu no longer on the bar all give 0 before the switch.
int winmenuitem::ownRequest(int m1, int m2, int m3, notationparams& params, fldval& result)
{
    fldwindowmenubar* bar = liveBarOf(window_);
    const int title = m3 == 0 ? position() : 0;
    if (!bar || !title)
        return 0;
    // The library is held by plain pointer and may have been closed since, so it is used only
    // while still registered.
    const bool libraryLive = library_ && libfile::isRegistered(library_);
    fldval owner;
    // With a further name to follow, the reference goes into owner, leaving result free for what
    // that name answers. Otherwise the reference is itself the answer.
    fldval& answer = m2 == 0 ? result : owner;
    switch (m1) {
    case NOTidValue: answer.setItemRef(clone(), true); break;
    case NOTidName:
        if (m2 == NOTidCanAssign) {
            NOTsetBool(result, false);
            return 1;
        }
        if (m2 != 0)
            return 0;
        result.setChar(str255(MENUbuiltinName(libraryLive ? library_ : nullptr, classNumber_).c_str(), STRtagInternal),
                       0);
        return 1;
    case NOTidClass:
    case NOTidLib: {
        // A built-in menu has no library and therefore leaves class and library requests
        // unanswered here.
        if (!libraryLive || library_->getClassKind(classNumber_) != INSTkindMenu)
            return 0;
        const RECREF& ctx = NOTcallContext(params);
        answer.setItemRef(m1 == NOTidLib ? NOTnewLibraryItem(ctx, library_, nullptr, 0)
                                         : APPFMTnewClassItem(ctx, library_, classNumber_, INSTkindMenu, nullptr, 0),
                          true);
        break;
    }
    case NOTidGroup:
        if (m2 == NOTidAvailable) {
            result.setLong(1);
            return 1;
        }
        answer.setItemRef(NOTnewWinMenuParent(window_), true);
        // The group's members are the window's: asked of the window item that holds the step.
        if (m2 != 0 && m2 > NOTidAvailable) {
            notationitem* g = owner.type() == fftItemRef ? owner.getItemRef(false, true) : nullptr;
            // The step's own id goes in as the first method and the group method as the second, so
            // the request arrives as if it had been asked of the window directly.
            if (g && g->parent())
                return g->parent()->callMethod(g->id(), m2, m3, params, result) != 0 ? 1 : 0;
        }
        break;
    case NOTidIdent:
    case WRpropOrder:
        if (m2 != 0 && m2 != NOTidAvailable)
            return 0;
        // Both properties give the title number, so the second menu of the bar answers 2.
        result.setLong(m2 == 0 ? title : 1);
        return 1;
    case MENUpropTitle:
        if (m2 == NOTidAssign) {
            str255 text;
            NOTparamText(params, 1, text);
            bar->setTitleText(title, textOf(text), true);
        }
        // An assignment runs on into this answer after changing the text, so assigning and asking
        // whether one may assign both return true.
        if (m2 == NOTidAssign || m2 == NOTidCanAssign) {
            NOTsetBool(result, true);
            return 1;
        }
        if (m2 != 0)
            return 0;
        result.setChar(str255(bar->titleText(title).c_str(), STRtagInternal), 0);
        return 1;
    case MENUpropEnabled:
        if (m2 == NOTidAssign) {
            bool given = false;
            bar->setTitleEnabled(title, longParameter(params, 1, given) != 0, true);
        }
        if (m2 == NOTidAssign || m2 == NOTidCanAssign) {
            NOTsetBool(result, true);
            return 1;
        }
        if (m2 != 0)
            return 0;
        NOTsetBool(result, bar->isTitleEnabled(title));
        return 1;
    default: return 0;
    }
    // A name after an item reference is that item's own.
    if (m2 != 0)
        return NOTfollowsReference(m2) ? NOTcallReferred(owner, m2, m3, params, result) : 0;
    return 1;
}

int winmenuitem::callMethod(int m1, int m2, int m3, notationparams& params, fldval& result)
{
    // A menu with an instance answers as the instance does, but for the item itself and its group.
    const bool live = level() != nullptr;
    // The instance is bypassed only for the item itself and its group, because those must keep the
    // window's menu path.
    if (live && m1 != NOTidValue && m1 != NOTidGroup)
        return instanceitem::callMethod(m1, m2, m3, params, result);
    if (int answered = ownRequest(m1, m2, m3, params, result))
        return answered;
    // Without an instance the call goes straight to notationitem, skipping instanceitem, which
    // would have no instance to answer from.
    return live ? instanceitem::callMethod(m1, m2, m3, params, result)
                : notationitem::callMethod(m1, m2, m3, params, result);
}

notationitem* NOTnewWinMenuParent(fldbasic* window)
{
    // The field is validated first, since the pointer may come from an item that outlived its
    // window.
    fldwininst* w = window && FLDisField(window) ? WINSTof(window) : nullptr;
    notationitem* owner = w ? NOTnewWindowItem(w, nullptr, 0) : nullptr;
    return owner ? madeOrFatal(NOTnewPlainItem(int16_t(WINgroupWindowMenus), owner), makeParentLine) : nullptr;
}

notationitem* NOTnewWinMenuItem(fldbasic* window, const RECREF&, tqappfile* library, int32_t classNumber,
                                instlevel* menu, notationitem* parent, int16_t id)
{
    // The assignment inside the test supplies the default parent; only when that cannot be made
    // either is the answer null.
    if (!parent && !(parent = NOTnewWinMenuParent(window)))
        return nullptr;
    return madeOrFatal(new winmenuitem(window, library, classNumber, menu, parent, id), makeMenuItemLine);
}

bool NOTwindowMenuGroupRequest(fldbasic* window, int m1, int m2, int m3, notationparams& params, fldval& result)
{
    fldwininst* w = WINSTof(window);
    if (!w)
        return false;
    fldwindowmenubar* bar = barOf(window);
    if (m3 == 11 && m2 >= NOTidAdd && m2 <= NOTidInsertAfter) {
        result.setLong(m2 == NOTidAdd ? 1 : 0);
        return true;
    }
    // The remaining sub-operations go to the common property code, with a text number chosen by
    // method, or 0 for none.
    if (m3 != 0) {
        const int description = m2 >= NOTidAdd && m2 <= NOTidInsertAfter ? addSyntaxText
                                : m2 == NOTidRemove                      ? removeSyntaxText
                                : m2 == 2                                ? menuMemberText
                                                                         : 0;
        return NOTgetCommonProperty(params.item, menuKind, 0, 0, description, m1, m2, m3, params, result) != 0;
    }
    const int count = bar ? bar->titleCount() : 0;
    // Returns true so that a case can answer and leave in one statement; an empty reference still
    // counts as answered.
    auto member = [&](int title) {
        answerMenu(result, params, window, bar, title);
        return true;
    };
    switch (m2) {
    case NOTidCount: result.setLong(count); return true;
    case NOTidFirst: return member(1);
    case NOTidMember: {
        bool given = false;
        return member(longParameter(params, 1, given));
    }
    case NOTidFindName: {
        str255 name;
        NOTparamText(params, 1, name);
        // Both sides are lowered, so the search ignores case. Built-in menus take part under their
        // "*" names, and the leftmost match wins.
        const std::string wanted = lower(textOf(name));
        for (int n = 1; n <= count; ++n)
            if (lower(titleName(*bar, n)) == wanted)
                return member(n);
        return member(0);
    }
    case NOTidNext: {
        const int title = bar ? titleOfParameter(*bar, params, 1) : 0;
        return member(title ? title + 1 : 0);
    }
    case NOTidRemove: {
        const int title = bar ? titleOfParameter(*bar, params, 1) : 0;
        if (title) {
            bar->removeTitle(title);
            // The layout is redone only when a title was really taken off; the answer tells the
            // caller which it was.
            bar->relayout();
        }
        NOTsetBool(result, title != 0);
        return true;
    }
    case NOTidAdd:
    case NOTidInsertBefore:
    case NOTidInsertAfter: {
        // Add reads the menu from parameter 1 and the place from 2; the two insert methods read
        // them from 2 and 3.
        const int first = m2 == NOTidAdd ? 1 : 2;
        wininst* owner = w->windowInstance();
        if (const int32_t builtin = owner ? builtinOfParameter(params, first, owner->cls.library) : 0) {
            bool given = false;
            const int32_t place = longParameter(params, first + 1, given);
            answerMenu(result, params, window, bar, installBuiltin(window, bar, builtin, place));
            return true;
        }
        CLASSREF cls;
        if (!owner || !classOfParameter(params, first, owner->cls.library, INSTkindMenu, cls)) {
            NOTsetEmptyRef(result);
            return true;
        }
        bool given = false;
        const int32_t place = longParameter(params, first + 1, given);
        // installMenu may create the bar and set it through the reference, so it runs first and
        // the answer reads bar afterwards. The title is then searched for by instance, which also
        // holds when an existing menu was moved.
        menuinst* made = installMenu(window, bar, cls, place);
        answerMenu(result, params, window, bar, made && bar ? titleOfLevel(*bar, made) : 0);
        return true;
    }
    default: return NOTgetCommonProperty(params.item, menuKind, 0, 0, 0, m1, m2, m3, params, result) != 0;
    }
}

// ---- the toolbars ----

namespace {

// The toolbars whose window is this window, in the order of the instance list.
toolinst* nextOfWindow(void* owner, toolinst* after)
{
    // A null start begins at the head of the list, so the same call serves for first and next.
    // Toolbars hidden from the current task are passed over, and so are missing from the count and
    // the numbering too.
    for (toolinst* t = TOOLnextInstance(after); t; t = TOOLnextInstance(t))
        if (owner && t->owner == owner && !INSTisHiddenFromTask(t, true))
            return t;
    return nullptr;
}

// The last toolbar shown in the area (last set), or the one shown in front of the toolbar given.
toolinst* dockedNear(toolbarfld& area, toolwindow& of, bool last)
{
    if (!area.holds(of))
        return nullptr;
    toolwindow* found = nullptr;
    if (last) {
        if (!area.shown.empty())
            found = area.shown.back();
    } else {
        // With A, B and C shown, the toolbar before C is B, and A has none. One that the area
        // holds but does not show has none either.
        auto at = std::find(area.shown.begin(), area.shown.end(), &of);
        if (at != area.shown.end() && at != area.shown.begin())
            found = *(at - 1);
    }
    return found ? TOOLof(found->instance) : nullptr;
}

// A toolbar of the class that parameter n names, made in the window's docking area beside
// another (to its right with the flag, else at its left edge) or at the first free place. Its
// name is the class's, the class kind of toolbars and the area's serial number.
toolinst* addToolbar(fldwininst& w, wininst& owner, notationparams& params, int n, toolwindow* beside, bool right)
{
    CLASSREF cls;
    auto* area = dynamic_cast<fldtoolbar*>(w.dockingArea());
    // The area and the class are settled before anything is opened, so a wrong parameter changes
    // nothing in the window.
    if (!area || !classOfParameter(params, n, owner.cls.library, TOOLclassKind, cls))
        return nullptr;
    str255 className;
    cls.library->getClassName(cls.number, className);
    const std::string name =
        textOf(className) + "_" + std::to_string(toolbarNumberInName) + "_" + std::to_string(area->serialNumber);
    str255 instanceName(name.c_str(), STRtagInternal);
    toolinst* made = nullptr;
    TOOLopenInstance(cls, &instanceName, &area->area, &owner, beside, right, nullptr, true, nullptr, INSTnoParameters,
                     made);
    // The area is fitted after the opening, whatever came of it; made stays null unless
    // TOOLopenInstance sets it.
    area->TOOLFLDfit();
    return made;
}

}  // namespace

bool NOTwindowToolbarGroupRequest(fldbasic* window, int m1, int m2, int m3, notationparams& params, fldval& result)
{
    fldwininst* w = WINSTof(window);
    wininst* owner = w ? w->windowInstance() : nullptr;
    if (!owner)
        return false;
    if (m3 == 11 && m2 >= NOTidAdd && m2 <= NOTidInsertAfter) {
        result.setLong(1);
        return true;
    }
    if (m3 != 0)
        return NOTgetCommonProperty(params.item, toolbarKind, 0, 0, m2 == 2 ? toolbarMemberText : 0, m1, m2, m3,
                                    params, result) != 0;
    // The method number the group was asked under serves as the id of the step, so the member
    // hangs below the right group.
    auto member = [&](toolinst* t) {
        answerMember(result, params, m1, owner, t);
        return true;
    };
    // A toolbar that belongs to another window is treated as no toolbar at all, which keeps the
    // methods below within this window.
    auto ofParameter = [&](int n) -> toolinst* {
        toolinst* t = TOOLof(levelOfParameter(params, n));
        return t && t->owner == owner ? t : nullptr;
    };
    switch (m2) {
    case NOTidCount: {
        int32_t n = 0;
        for (toolinst* t = nextOfWindow(owner, nullptr); t; t = nextOfWindow(owner, t))
            ++n;
        result.setLong(n);
        return true;
    }
    case NOTidFirst: return member(nextOfWindow(owner, nullptr));
    case NOTidMember: {
        bool given = false;
        int32_t n = longParameter(params, 1, given);
        toolinst* t = n >= 1 ? nextOfWindow(owner, nullptr) : nullptr;
        // For n = 3 the loop steps while n falls to 2 and then 1, and stops at 0 on the third
        // toolbar. Running out of toolbars leaves t null, and so an empty reference.
        while (t && --n > 0)
            t = nextOfWindow(owner, t);
        return member(t);
    }
    case NOTidFindName: {
        str255 name;
        NOTparamText(params, 1, name);
        // Compares class names, not instance names; with several toolbars of one class, the first
        // in list order is returned.
        for (toolinst* t = nextOfWindow(owner, nullptr); t; t = nextOfWindow(owner, t)) {
            str255 className;
            t->cls.library->getClassName(t->cls.number, className);
            if (className.length() == name.length() && className.compare(name, true) == 0)
                return member(t);
        }
        return member(nullptr);
    }
    case NOTidNext: {
        toolinst* after = ofParameter(1);
        return member(after ? nextOfWindow(owner, after) : nullptr);
    }
    case NOTidRemove: {
        toolinst* t = ofParameter(1);
        // The answer is false when the toolbar is not this window's, and also when requestClose
        // declines.
        NOTsetBool(result, t && t->requestClose(true, true));
        return true;
    }
    case NOTidLastDocked:
    case NOTidDockedBefore: {
        toolinst* t = ofParameter(1);
        auto* area = dynamic_cast<fldtoolbar*>(w->dockingArea());
        // Even the last docked toolbar is asked for by way of a given one, because dockedNear
        // first checks that the area holds it.
        return member(t && t->window && area ? dockedNear(area->area, *t->window, m2 == NOTidLastDocked) : nullptr);
    }
    case NOTidAdd:
    case NOTidInsertBefore:
    case NOTidInsertAfter: {
        // 45 and 46 place the new toolbar at the left edge of the one given, or to its right.
        toolinst* beside = nullptr;
        // Inserting without a valid neighbour adds nothing, instead of falling back to a free
        // place.
        if (m2 != NOTidAdd && !(beside = ofParameter(1)))
            return member(nullptr);
        // For the insert methods parameter 1 is the neighbour, so the class moves to parameter 2.
        return member(addToolbar(*w, *owner, params, m2 == NOTidAdd ? 1 : 2, beside ? beside->window.get() : nullptr,
                                 m2 == NOTidInsertAfter));
    }
    default:
        return NOTgetCommonProperty(params.item, toolbarKind, 0, 0, 0, m1, m2, m3, params, result) != 0;
    }
}
