// The class-instance window's building order and event road; see subwin.h.
#include "windows/subwin.h"

#include <algorithm>
#include <functional>
#include <cctype>
#include <deque>

#include "windows/wrfmt.h"

namespace {

// Builds the fields of a class and its superclasses by recursion: a level makes its own fields in
// list order and steps into its superclass at the position its format gives. The callbacks are
// borrowed, so the builder must not outlive the call that supplied them; built adds up the counts
// of the levels visited.
struct levelBuilder {
    const SUBWINsuperFormat& superclass;
    const SUBWINmakeField& make;
    int built = 0;

    // Depth 0 is the window's own class, and each superclass is one deeper. With 3 own fields and
    // position 2 the order is field 1, the superclass's fields, then fields 2 and 3.
    void build(wrfmt& format, int depth)
    {
        int32_t count = format.firstListCount();
        std::unique_ptr<wrfmt> super;
        // The depth limit ends the recursion even if the superclasses lead back to one another.
        bool hasSuper = depth < SUBWINmaxDepth;
        int32_t position = std::max(format.getInheritPosition(), 0);
        // Position 9 with 3 fields becomes 4, which puts the superclass after field 3. Left at 9,
        // it would never be reached, because the loop stops at 4.
        if (position > count)
            position = count + 1;
        // The loop has no bound of its own: the step after the last field still has to look for
        // the superclass before the test on count ends it. A level without fields thus still gets
        // its superclass, at i = 1.
        for (int32_t i = 1;; ++i) {
            // Position 0 puts the superclass first at this level too: a lower level's own fields
            // never hide its superclass's.
            if (hasSuper && (i == position || (position == 0 && i == 1))) {
                super = superclass ? superclass(format, depth) : nullptr;
                if (super)
                    build(*super, depth + 1);
                // The superclass's format is released before this level goes on with its own
                // fields.
                super.reset();
            }
            if (i > count)
                break;
            // The format is set to field i before make receives it.
            WRFMTsetCurrentField(format, i);
            // The last argument holds the depth in the upper half and the field in the lower:
            // field 3 at depth 1 gives 65536 + 3 = 65539. The window's own level passes 0 instead.
            make(format, depth, i, depth == 0 ? 0 : (int32_t(depth) << 16) + i);
        }
        built += count;
    }
};

}  // namespace

// Answers the number of fields handed to make over the levels: 3 fields over a superclass with 2
// give 5, whatever make did with them.
int SUBWINbuildLevels(wrfmt& top, const SUBWINsuperFormat& superclass, const SUBWINmakeField& make)
{
    levelBuilder b{superclass, make};
    b.build(top, 0);
    return b.built;
}

int32_t SUBWINidentCounter(wrfmt& format) { return std::max(format.mainLong(WRmainLastIdent), WRfirstIdent); }

void SUBWINscrollRanges(int32_t right, int32_t bottom, int32_t& horizontal, int32_t& vertical)
{
    // A negative edge counts as 0, and the division drops a part unit: an extent of two and a half
    // units gives a range of 2.
    horizontal = std::max(right, 0) / SUBWINscrollUnit;
    vertical = std::max(bottom, 0) / SUBWINscrollUnit;
}

void SUBWINscrollPages(int32_t clientWidth, int32_t clientHeight, int32_t& horizontal, int32_t& vertical)
{
    // A page is at least one unit, even for a client area smaller than that or empty.
    horizontal = std::max(clientWidth / SUBWINscrollUnit, 1);
    vertical = std::max(clientHeight / SUBWINscrollUnit, 1);
}

// One step of an event's way through the methods, with state carrying the place between calls; it
// starts at 0. False says this step has no method, not that the way is over: only SUBWINroadDone
// says that. A plain field of a top window passes 0, 5, 1 and 2.
bool SUBWINnextEventMethod(SUBWINwindowLayer& layer, void* window, int code, void* field, SUBWINmethod& out,
                           int& state)
{
    out.number = 0;
    if (state == SUBWINroadDone)
        return false;
    // The window is looked up again at each step, so if an earlier method closed it, the way ends
    // here.
    if (!window || !field || !layer.hasInstance(window)) {
        state = SUBWINroadDone;
        return false;
    }
    switch (state) {
    case 0:
        if (layer.kind(window) == SUBWINkindToolbarField) {
            if (field == window) {
                if (!layer.toolbarHasOwner(window)) {
                    state = SUBWINroadDone;
                    return false;
                }
                // The toolbar's own event goes on to its control method in state 3. The number is
                // written after the call, so it replaces whatever the call left there.
                state = 3;
                bool found = layer.fieldMethod(window, window, SUBWINeventMethod, out);
                out.number = layer.toolbarCurrentControl(window);
                return found;
            }
            state = 5;
            return layer.fieldMethod(window, field, SUBWINeventMethod, out);
        }
        if (field == window) {
            bool nested = layer.parent(window) != nullptr;
            // A window inside another goes on through the field that holds it (state 4); a top
            // window goes straight to the task (state 2).
            state = nested ? 4 : 2;
            if (layer.methodSet(window, SUBWINeventMethod))
                return layer.windowMethod(window, SUBWINeventMethod, code, out);
            // A top window without an event method of its own can have its control method called
            // instead, if it asks for that.
            return !nested && layer.windowEventsToControl(window) &&
                   layer.windowMethod(window, SUBWINcontrolMethod, code, out);
        }
        state = 5;
        return layer.fieldMethod(window, field, SUBWINeventMethod, out);
    case 5: {
        // After the field, a subwindow's own control method comes next; other windows go on with
        // the window that holds them.
        state = layer.kind(window) == SUBWINkindSubwindow ? 3 : 1;
        void* above = layer.parent(field);
        // A field inside another container offers the event to that container's control method
        // first. A field directly in the window has no such step and returns false, with the state
        // already moved on.
        if (above && above != window)
            return layer.fieldMethod(window, above, SUBWINcontrolMethod, out);
        int kind = layer.kind(field);
        // The lists and combos placed in a toolbar field are answered by the toolbar's control,
        // and the way ends there.
        if (above && layer.kind(above) == SUBWINkindToolbarField &&
            (kind == SUBWINkindDropList || kind == SUBWINkindCombo || kind == SUBWINkindFontNameCombo ||
             kind == SUBWINkindFontSizeCombo)) {
            state = SUBWINroadDone;
            bool found = layer.toolbarControl(above, out);
            out.number = layer.toolbarCurrentControl(above);
            return found;
        }
        return false;
    }
    case 1: {
        // The control method of the window that holds this one (a top window holds itself); the
        // task's comes next.
        state = 2;
        void* above = layer.parent(window);
        void* outer = above ? layer.enclosingWindow(above) : window;
        return outer && layer.windowMethod(outer, SUBWINcontrolMethod, code, out);
    }
    case 3: state = SUBWINroadDone; return layer.windowMethod(window, SUBWINcontrolMethod, code, out);
    case 2: state = SUBWINroadDone; return layer.taskControl(window, code, out);
    case 4: {
        state = 1;
        void* outer = layer.enclosingWindow(layer.parent(window));
        if (!outer)
            return false;
        // The field just below the enclosing window on the way up from this window.
        void* below = window;
        // Stops at the field whose parent is the enclosing window. With a subwindow in a page in
        // the outer window, below moves from the subwindow to the page, and the page's event
        // method is called.
        while (layer.parent(below) && layer.parent(below) != outer)
            below = layer.parent(below);
        return layer.fieldMethod(outer, below, SUBWINeventMethod, out);
    }
    default: state = SUBWINroadDone; return false;
    }
}

std::vector<SUBWINmethod> SUBWINeventRoad(SUBWINwindowLayer& layer, void* window, int code, void* field)
{
    std::vector<SUBWINmethod> road;
    int state = 0;
    // The transitions above take four steps at the longest, such as 0, 4, 1, 2, so 16 leaves ample
    // room and still ends the loop should a state ever repeat.
    for (int steps = 0; state != SUBWINroadDone && steps < 16; ++steps) {
        SUBWINmethod m;
        if (SUBWINnextEventMethod(layer, window, code, field, m, state))
            road.push_back(m);
    }
    return road;
}

// ---- fields of an open window

namespace {

// Every field below a container, nearest first (a container's own children before theirs), not
// entering the kinds given.
template <class Visit>
void walkFields(SUBWINwindowLayer& layer, void* start, std::initializer_list<int> closed, Visit visit)
{
    // The queue gives the order: a container's children are visited before any of theirs are
    // queued up for their turn.
    std::deque<void*> queue{start};
    while (!queue.empty()) {
        void* container = queue.front();
        queue.pop_front();
        for (void* child : layer.children(container)) {
            // A visitor that returns false ends the whole walk, not just this container.
            if (!visit(child))
                return;
            int kind = layer.kind(child);
            // A field of a closed kind has been visited itself; just its children are left out.
            if (std::find(closed.begin(), closed.end(), kind) == closed.end())
                queue.push_back(child);
        }
    }
}

bool sameName(const std::string& a, const std::string& b)
{
    // The sizes are compared first because std::equal reads as many characters of b as a has. The
    // casts are needed since tolower is not defined for a negative char.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

// The container a field sits in, with null standing for the window itself, so "directly in the
// window" and "no container" are the same to callers.
void* SUBWINfieldOwner(SUBWINwindowLayer& layer, void* window, void* field)
{
    void* above = field ? layer.parent(field) : nullptr;
    return above == window ? nullptr : above;
}

namespace {

// Every field below a container depth first, each container's fields right after it.
void allBelow(SUBWINwindowLayer& layer, void* container, std::vector<void*>& out, bool subwindowsOnly)
{
    // With subwindowsOnly the walk enters subwindows but not other containers, whose children are
    // then missing from the list.
    for (void* child : layer.children(container)) {
        out.push_back(child);
        if (!subwindowsOnly || layer.kind(child) == SUBWINkindSubwindow)
            allBelow(layer, child, out, subwindowsOnly);
    }
}

// The entry after a position in a walk (the first for none); null after the last or for a
// position the walk does not hold.
void* after(const std::vector<void*>& walk, void* position, const std::function<bool(void*)>& wanted)
{
    // The walk is built anew for each call and the position searched in it, so a field removed in
    // between gives null, not a jump to some other field.
    auto at = walk.begin();
    if (position) {
        at = std::find(walk.begin(), walk.end(), position);
        if (at == walk.end())
            return nullptr;
        ++at;
    }
    for (; at != walk.end(); ++at)
        if (wanted(*at))
            return *at;
    return nullptr;
}

}  // namespace

void* SUBWINnextClassField(SUBWINwindowLayer& layer, void* window, void* position, void* container)
{
    if (!window)
        return nullptr;
    // With a container just its direct children are walked; without one, the window's whole tree
    // is.
    std::vector<void*> walk;
    if (container)
        walk = layer.children(container);
    else
        allBelow(layer, window, walk, false);
    return after(walk, position, [&](void* f) { return layer.classField(f); });
}

void* SUBWINnextField(SUBWINwindowLayer& layer, void* window, void* position)
{
    if (!window)
        return nullptr;
    std::vector<void*> walk;
    allBelow(layer, window, walk, true);
    return after(walk, position, [](void*) { return true; });
}

int32_t SUBWINrelativeNumber(SUBWINwindowLayer& layer, void* window, void* field, int32_t number)
{
    if (!window || !field)
        return 0;
    if (field == window)
        return number;
    // Climbs from the field until the parent is the window and answers that ancestor's number. For
    // an edit in a page in the window, it is the page's number. A field that is not below the
    // window gives 0.
    for (void* f = field; f; f = layer.parent(f))
        if (layer.parent(f) == window)
            return layer.number(f);
    return 0;
}

void* SUBWINfindField(SUBWINwindowLayer& layer, void* window, int32_t number, void* container, int level)
{
    if (!window)
        return nullptr;
    // Numbers up to SUBWINlastFieldNumber are places and larger ones are idents, so one parameter
    // serves both searches.
    bool byIdent = number > SUBWINlastFieldNumber;
    void* found = nullptr;
    // Numbers count within a container: the walk starts there, or the window's own field of that
    // number would hide the container's.
    // A number is a field's place, one to a place whatever class defined the field, so that every
    // field the count and the walks of $fields reach can be reached by number; an ident is its
    // class's, and is looked for at one class level.
    walkFields(layer, container ? container : window, {SUBWINkindSubwindow, SUBWINkindHiddenList}, [&](void* f) {
        if (byIdent ? layer.level(f) == level && layer.ident(f) == number : layer.number(f) == number)
            found = f;
        return found == nullptr;
    });
    // The walk also goes below the container, and a match deeper down does not count as the
    // container's own field.
    if (found && container && SUBWINfieldOwner(layer, window, found) != container)
        return nullptr;
    return found;
}

void* SUBWINfindFieldByName(SUBWINwindowLayer& layer, void* window, const std::string& name, void* container,
                            int level)
{
    void* start = container ? container : window;
    if (!start || name.empty())
        return nullptr;
    // The best so far: the requested level, else the nearest level above it, else the lowest.
    void* best = nullptr;
    int bestLevel = 0;
    // With level 1 requested and fields met at levels 0, 3 and 2, 0 is taken first, 3 replaces it
    // for being above, and 2 replaces 3 for being nearer. On equal levels the field met first
    // stays.
    auto better = [level](int candidate, int current) {
        if (candidate == level || current == level)
            return candidate == level && current != level;
        bool above = candidate > level, currentAbove = current > level;
        if (above != currentAbove)
            return above;
        return candidate < current;
    };
    walkFields(layer, start, {SUBWINkindSubwindow, SUBWINkindToolbarField}, [&](void* f) {
        std::string own = layer.name(f);
        // A field without a name can be found by its ident written as a decimal number.
        if (own.empty())
            own = std::to_string(layer.ident(f));
        if (sameName(own, name)) {
            int l = layer.level(f);
            if (!best || better(l, bestLevel))
                best = f, bestLevel = l;
        }
        // A field at the requested level cannot be bettered, so the walk ends there; otherwise it
        // has to run to the end.
        return !(best && bestLevel == level);
    });
    return best;
}

void* SUBWINcreateField(SUBWINwindowLayer& layer, void* window, void* container, bool keepContainer, void* replace,
                        wrfmt& format, int field)
{
    if (!window || !layer.hasInstance(window))
        return nullptr;
    // With keepContainer set, replace is left alone and the field is made in the container given.
    bool replaced = replace && !keepContainer;
    int32_t ident = 0;
    int number = 0;
    if (replaced) {
        // The container, its note of the place, the ident and the number are all taken from the
        // old field before removeField, since they cannot be asked of it afterwards.
        container = SUBWINfieldOwner(layer, window, replace);
        if (container)
            layer.tellContainer(container, SUBWINcontainerPlace, replace);
        ident = layer.ident(replace);
        number = layer.number(replace);
        layer.removeField(window, replace);
    }
    // The window itself is no container here; turning it into null skips the container messages
    // for it.
    if (container == window)
        container = nullptr;
    if (container && !layer.tellContainer(container, SUBWINcontainerAccepts, nullptr))
        return nullptr;
    void* made = layer.makeField(window, container, format, field);
    if (!made)
        return nullptr;
    // References by ident (and by number) to the field replaced stay good.
    if (replaced)
        layer.setIdentAndNumber(made, ident, number);
    // The container hears of the field after its ident and number are final.
    if (container)
        layer.tellContainer(container, SUBWINcontainerMade, made);
    return made;
}

// ---- the source of an event

int32_t SUBWINfieldNumber(SUBWINwindowLayer& layer, void* field, void*& container)
{
    // The field's number when a window encloses its parent, otherwise its ident. The caller learns
    // which one it got from container, which is null for an ident.
    void* above = field ? layer.parent(field) : nullptr;
    container = above ? layer.enclosingWindow(above) : nullptr;
    return container ? layer.number(field) : layer.ident(field);
}

bool SUBWINeventSource(SUBWINwindowLayer& layer, void* window, void* field, const SUBWINeventParams* event,
                       SUBWINsource& out, bool& handled)
{
    handled = false;
    if (!event)
        return false;
    // A copy is worked on because the number, the name and the event number can change below; the
    // copy goes out in out.event.
    SUBWINeventParams e = *event;
    void* top = field ? layer.enclosingWindow(field) : nullptr;
    int mode = top ? layer.windowMode(top) : 0;
    bool offer = true, accept = true, direct = false, hasField = false, fromTable = false, focus = false;
    int kind = e.sourceKind;
    if (kind >= 1 && kind <= 7) {
        if (field && e.number > 0) {
            hasField = true;
            int type = layer.fieldType(field);
            // Kinds 6 and 7 are direct just in window mode 1 and for field types outside 1 to 4;
            // the other kinds need an enabled field and a mode other than 2.
            if (kind == 6 || kind == 7) {
                direct = mode == 1 && (type < 1 || type > 4);
            } else {
                direct = layer.enabled(field) && mode != 2;
                if (kind == 5 && (type == 5 || type == 25 || type == 30) && e.virtualChar == SUBWINreturnChar &&
                    layer.returnEntersData())
                    e.eventNumber = SUBWINeventEnter;
            }
            // In mode 2 direct is never set above, so a field's event is dropped here unless its
            // event number brings it back below.
            if (mode == 2 && !direct)
                offer = accept = false;
            handled = true;
        }
    } else if (kind == SUBWINsourceObject) {
        if (e.objectName) {
            e.name = e.object;
            if (layer.isTopWindow(window))
                e.number = field ? layer.number(field) : 0;
        }
        handled = true;
    } else if (kind == SUBWINsourceWindow) {
        if (e.windowObject) {
            if (!e.liveTopWindow) {
                direct = offer = accept = false;
            } else if (e.otherWindow && e.otherWindow != window) {
                // Another window's own event: that window decides.
                SUBWINeventParams passed = e;
                // Cleared so that the inner call takes the other branch and does not pass the
                // event on again.
                passed.otherWindow = nullptr;
                return SUBWINeventSource(layer, e.otherWindow, e.otherWindow, &passed, out, handled);
            } else {
                if (e.platformClass)
                    offer = accept = false;
                e.name = layer.instanceName(window);
                // Direct follows offer, so an event of a platform class stays undirected as well,
                // though handled is still set.
                direct = offer;
                handled = true;
            }
        }
    } else if (kind >= 11 && kind <= 13) {
        handled = true;
    }
    // The number is read after the source kind was looked at, since a return may have become
    // SUBWINeventEnter.
    int n = e.eventNumber;
    // These two skip both the list below and the test that drops an event, so they are reported
    // whatever the source kind decided.
    bool always = n == 28 || n == 29;
    if (!always) {
        if (n == 6 || n == 7 || n == 9 || n == 10 || n == 14 || n == 33 || n == 34 || n >= SUBWINfirstUserEvent) {
            // The event number overrides what the source kind refused: number 6 from a field in
            // mode 2 is offered and accepted after all.
            offer = accept = handled = true;
        } else if (n == 15) {
            direct = offer = accept = handled = true;
        } else if ((n >= 16 && n <= 27) || (n >= 30 && n <= 32)) {
            direct = offer = accept = focus = true;
        } else if (n == 35) {
            direct = offer = accept = true;
        }
        void* above = field ? layer.parent(field) : nullptr;
        if (direct && above && layer.kind(above) == SUBWINkindTable)
            fromTable = true;
        if (!direct && !offer && !accept)
            return false;
    }
    out = SUBWINsource{};
    out.key = e.key;
    out.sourceKind = e.sourceKind;
    out.eventNumber = e.eventNumber;
    out.number = e.number;
    out.name = hasField ? layer.text(field) : e.name;
    out.fromTable = fromTable;
    out.event = e;
    // Numbers 16 to 27 and 30 to 32 name the field with the focus as their source. If none has it,
    // the event's own field and window are used.
    void* focused = focus ? layer.focusField(window) : nullptr;
    if (focused) {
        out.sourceField = focused;
        out.number = SUBWINfieldNumber(layer, focused, out.container);
        // The event field's ancestor just below its window-level container.
        void* holder = field ? layer.enclosingWindow(layer.parent(field) ? layer.parent(field) : field) : nullptr;
        void* below = field;
        while (below && layer.parent(below) && layer.parent(below) != holder)
            below = layer.parent(below);
        out.field = below;
        out.fieldNumber = below ? layer.number(below) : 0;
    } else {
        out.sourceField = field;
        out.container = window;
        out.field = window;
        out.fieldNumber = 0;
    }
    return true;
}

// ---- the item of a field

namespace {

bool isWindowLevel(int kind)
{
    return kind == SUBWINkindWindow || kind == SUBWINkindSubwindow || kind == SUBWINkindToolbarField;
}

// The nearest window-level container above a field.
void* windowLevelContainer(SUBWINwindowLayer& layer, void* field)
{
    // The search starts at the parent, so a subwindow passed in gives the window around it, not
    // itself.
    for (void* p = field ? layer.parent(field) : nullptr; p; p = layer.parent(p))
        if (isWindowLevel(layer.kind(p)))
            return p;
    return nullptr;
}

bool isToolbarCombo(int kind)
{
    return kind == SUBWINkindDropList || kind == SUBWINkindCombo || kind == SUBWINkindFontNameCombo ||
           kind == SUBWINkindFontSizeCombo;
}

// A toolbar field's control: the one under the point, or the current one without a point.
int toolbarControl(SUBWINwindowLayer& layer, void* toolbar, const SUBWINpoint* point)
{
    return point ? layer.controlAt(toolbar, *point) : layer.toolbarCurrentControl(toolbar);
}

}  // namespace

SUBWINitem SUBWINfieldItem(SUBWINwindowLayer& layer, void* field, bool taskCheck, bool itemFlag,
                           const SUBWINpoint* point)
{
    SUBWINitem item;
    if (!field)
        return item;
    void* f = field;
    // Declared here and not in the branch below, because point keeps its address until the end of
    // the method.
    SUBWINpoint corner;
    void* window = layer.enclosingWindow(f);
    void* holder = windowLevelContainer(layer, f);
    if (holder && layer.kind(holder) == SUBWINkindToolbarField) {
        // A combo in a toolbar field stands in for a control; without a point, its top left corner
        // is used to find which one.
        if (isToolbarCombo(layer.kind(f)) && !point) {
            corner = layer.topLeft(f);
            point = &corner;
        }
        // From here on the toolbar field represents what it holds. The field itself is kept just
        // when the item flag is set and no control is current.
        if (!itemFlag || layer.toolbarCurrentControl(holder) != 0)
            f = holder;
    }
    int kind = layer.kind(f);
    // Without a window, or with one the task cannot reach, there is no root to start from: toolbar
    // kinds get an item of their own and other fields an empty one.
    if (!window || (taskCheck && !layer.reachable(window))) {
        if (kind == SUBWINkindToolbar) {
            item.kind = SUBWINitemToolbar;
            item.number = layer.number(f) + 1;
        } else if (kind == SUBWINkindToolbarField && layer.hasInstance(f)) {
            int control = toolbarControl(layer, f, point);
            item.kind = control ? SUBWINitemControl : SUBWINitemToolbar;
            item.number = control ? control : layer.number(f);
        } else if (kind != SUBWINkindHiddenList && holder && layer.kind(holder) == SUBWINkindToolbarField) {
            item.kind = SUBWINitemControl;
            item.number = layer.methodLine(f);
        }
        return item;
    }
    if (f == window) {
        item.kind = SUBWINitemRoot;
        item.flagged = itemFlag;
        return item;
    }
    // These parts of the window hang on its root by kind; 0 leaves ordinary fields to the climb
    // below.
    int child = kind == SUBWINkindMenuBar                                                              ? SUBWINchildMenus
                : kind == SUBWINkindToolbar || kind == SUBWINkindToolbarField || kind == SUBWINkindHiddenList ? SUBWINchildToolbars
                : kind == SUBWINkindStatusBar                                                          ? SUBWINchildStatusBar
                                                                                                       : 0;
    if (child) {
        item.kind = SUBWINitemRootChild;
        item.childKind = child;
        if (kind == SUBWINkindMenuBar && point) {
            item.number = layer.menuAt(f, *point);
        } else if (kind == SUBWINkindToolbarField) {
            // A toolbar field with a control found answers that control's number; with 0 it stays
            // the toolbar itself.
            if (int control = toolbarControl(layer, f, point)) {
                item.childKind = SUBWINchildControls;
                item.number = control;
            }
        }
        return item;
    }
    // The nearest field at or above it that was built from a field of the class.
    void* named = f;
    // The climb starts at the field itself, so a field of the class names itself and an inner part
    // is answered by the class field around it. Reaching the window gives an empty item.
    while (named && named != window && !layer.classField(named))
        named = layer.parent(named);
    if (!named || named == window)
        return item;
    item.kind = SUBWINitemField;
    item.field = named;
    item.flagged = itemFlag;
    return item;
}
