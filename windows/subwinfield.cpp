// The class-instance window over live fields; see subwinfield.h.
#include "windows/subwinfield.h"

#include <algorithm>
#include <tuple>

#include "fields/names.h"
#include "fields/tree.h"
#include "library/instance.h"
#include "library/instfmt.h"
#include "library/services.h"
#include "library/libfile.h"
#include "os/scrollbar.h"
#include "platform/wnd.h"
#include "windows/fieldmake.h"
#include "windows/winbackground.h"
#include "windows/wrfmt.h"

namespace {

// eventProc answers the second and third of these itself, before the base class sees them. The
// first goes to the base class and is acted on only afterwards.
constexpr uint32_t msgPositionChanged = 71;
constexpr uint32_t msgUpdateScrollRange = 1040;
constexpr uint32_t msgBackgroundObjects = 1042;

}  // namespace

// No instance is hosted yet: until setInstance is called liveInstance() answers null, so method
// lookup finds nothing.
subwin::subwin(const FLDCREATE* record, const CLASSREF& ref) : fldwindow(record), cls(ref)
{
    updateFlags |= FLDuClassField;
    library = ref.library;
    classNumber = ref.number;
}

subwin::~subwin()
{
    // The instance goes before the fields: its destructor may still ask for them.
    appinst* going = liveInstance();
    // Both pointers are cleared before the delete, so code that the instance's destructor calls
    // back into finds liveInstance() null rather than an object half taken down. If the instance
    // was no longer valid, going is null and the delete does nothing.
    hosted = nullptr;
    instance = nullptr;
    delete going;
}

appinst* subwin::liveInstance() const
{
    // The raw pointer cannot tell by itself whether its object still exists, so it is checked
    // together with the serial noted in setInstance. Callers must treat null as an ordinary
    // answer.
    return hosted && INSTisValid(hosted, instanceSerial) ? hosted : nullptr;
}

void subwin::setInstance(appinst* i)
{
    // The two pointers and the serial must change together, as liveInstance() checks one against
    // the other. An instance held before is not deleted here.
    hosted = i;
    instance = i;
    instanceSerial = i ? i->serial : 0;
}

intptr_t subwin::eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag)
{
    if (message == msgUpdateScrollRange) {
        updateScrollRange();
        return 1;
    }
    // lp is the address of the sender's pointer variable, which receives the address of the member
    // itself, not a copy; it is good only as long as this window lives. In design mode, or with lp
    // zero, the message goes on to the base class.
    if (message == msgBackgroundObjects && lp && !inDesign()) {
        // Where the window keeps its background objects, for the style refresh and redraws.
        *reinterpret_cast<BOBJarray**>(lp) = &background;
        return 1;
    }
    // The base class goes first, so the range is measured after its handling of the move or
    // resize. FLDisField(this) is tested before inDesign() and kind, so those are read only while
    // this object is still known as a field.
    intptr_t answer = fldwindow::eventProc(win, message, wp, lp, flag);
    // A design window sized by hand needs its pages again, or the end of a range falls short.
    if (message == msgPositionChanged && FLDisField(this) && (!inDesign() || kind != FLDkindSubwindow))
        updateScrollRange();
    return answer;
}

// One step up the class chain. Null stands both for the top of the chain and for a superclass that
// cannot be opened, so a build simply ends at that level.
std::unique_ptr<wrfmt> SUBWINsuperclassFormat(wrfmt& level)
{
    tqappfile* library = level.library();
    if (!library)
        return nullptr;
    libfile* superLibrary = nullptr;
    int32_t superclass = 0;
    if (!library->getSuperclass(level.classNumber(), superLibrary, superclass, nullptr) || !superLibrary ||
        !superclass)
        return nullptr;
    // The superclass may live in another library than the class, so its format is opened on the
    // library that getSuperclass names.
    auto* owner = dynamic_cast<tqappfile*>(superLibrary);
    if (!owner || !owner->classExists(superclass))
        return nullptr;
    int error = 0;
    auto format = std::make_unique<wrfmt>(owner, superclass, level.isReport(), &error);
    return error ? nullptr : std::move(format);
}

// The instance should be set before this runs outside design mode, because refreshMethodRefs finds
// nothing without one. The ident counter and scroll range are brought up to date whether or not
// fields are built.
int subwin::buildContents(wrfmt& format, bool build)
{
    const bool design = inDesign();
    inheritedFirst = false;
    fieldsBuilt = 0;
    if (build) {
        int32_t place = 0;
        SUBWINmakeField make = [&](wrfmt& levelFormat, int depth, int field, int32_t) {
            WRFMTbuild b;
            b.container = this;
            // Depth goes in the upper half and the class's field number in the lower: field 5 of a
            // class two levels up gives 2 * 65536 + 5 = 131077, while the window's own field 5, at
            // depth 0, stays plain 5.
            b.classWord = (int32_t(depth) << 16) | field;
            // place moves on only after a field was really made, so a failure leaves no gap: with
            // two fields made and the third failing, the fourth is numbered 3.
            b.number = place + 1;
            b.design = design;
            fldbasic* made = nullptr;
            if (!WRFMTmakeField(levelFormat, made, b) || !made)
                return;
            ++place;
            // Inherited fields are marked in design mode, where editing tells them from own ones.
            if (depth > 0 && design)
                made->updateFlags |= FLDuInherited;
        };
        if (format.getInheritPosition() <= 0 && SUBWINsuperclassFormat(format))
            inheritedFirst = true;
        fieldsBuilt = int16_t(SUBWINbuildLevels(
            format, [](wrfmt& level, int) { return SUBWINsuperclassFormat(level); }, make));
        // Fields made at run time carry on from here: after 17 built fields, numberNewObject
        // starts at 18.
        orderCount = place;
    }
    inheritedFirst = false;
    if (!design)
        refreshMethodRefs();
    // This replaces the starting value of 1000. numberNewObject raises the counter before handing
    // it out, so the value stored here is itself not given to a new field.
    identCounter = SUBWINidentCounter(format);
    if (build && !design)
        SUBWINbuildBackground(*this, format);
    // A design shows the class's own background objects as fields to select, move and edit.
    if (build && design && kind != FLDkindSubwindow)
        for (int32_t i = 1, count = WRFMTsecondListCount(format); i <= count; ++i) {
            WRFMTsetCurrentField(format, WRsecondBase + i);
            // The current field is read back because selecting an entry may not take effect.
            // Entries that sit inside a container are skipped.
            if (format.currentField() != WRsecondBase + i || WRFMTgetFieldContainer(format) != 0)
                continue;
            WRFMTbuild b;
            b.container = this;
            b.classWord = WRsecondBase + i;
            b.number = WRsecondBase + i;
            b.design = true;
            b.backgroundObjects = true;
            fldbasic* made = nullptr;
            WRFMTmakeField(format, made, b);
        }
    // This comes last because it measures the children made above.
    updateScrollRange();
    return fieldsBuilt;
}

bool subwin::paint(os::Win win, WNDpaintStruct& ps)
{
    const bool painted = fldwindow::paint(win, ps);
    paintBackgroundObjects(win, ps);
    return painted;
}

void subwin::paintBackgroundObjects(os::Win win, WNDpaintStruct& ps)
{
    if (!ps.dc || background.empty())
        return;
    // Objects that have no window handle yet get the one being painted; a handle already set is
    // kept.
    for (auto& o : background)
        if (o && !o->window)
            o->window = win;
    // The paint rectangle excludes its right and bottom edges, while a qrect includes them: a
    // paint area from 0 to 100 becomes 0 to 99.
    const qrect area{ps.rect.left, ps.rect.top, ps.rect.right - 1, ps.rect.bottom - 1};
    BOBJpaintAll(background, ps.dc, &area, qpoint{});
}

void subwin::updateScrollRange()
{
    os::Win win = FLDgetHwnd(this);
    if (!win)
        return;
    int32_t right = 0, bottom = 0;
    // Only direct children are measured. The maxima start at 0, so a window without fields, or
    // with fields wholly left of or above the origin, has an extent of 0.
    for (fldbasic* f = firstChild; f; f = f->nextSibling) {
        qrect r;
        FLDgetRectInParent(f, r);
        right = std::max<int32_t>(right, r.right);
        bottom = std::max<int32_t>(bottom, r.bottom);
    }
    int32_t h = 0, v = 0, hPage = 1, vPage = 1;
    SUBWINscrollRanges(right, bottom, h, v);
    qrect client;
    WNDgetClientRect(win, &client);
    // The client rectangle includes its last pixel, hence the + 1: 0 to 299 is 300 wide.
    SUBWINscrollPages(client.right - client.left + 1, client.bottom - client.top + 1, hPage, vPage);
    // With its page, the end of a range shows the last field at the client's edge.
    for (auto [bar, max, page] : {std::tuple{os::bar::horz, h, hPage}, std::tuple{os::bar::vert, v, vPage}}) {
        os::ScrollInfo info;
        info.mask = os::sif::range | os::sif::page;
        info.max = max;
        info.page = page;
        os::scrollSetInfo(win, bar, info, false);
    }
}

// order and ident are read as well as written, so the caller must set order before the call. ident
// changes only with newIdent; in design mode both stay as given.
void subwin::numberNewObject(bool noOrder, bool newIdent, int32_t& order, int32_t& ident)
{
    if (inDesign())
        return;
    appinst* i = liveInstance();
    // An order the caller gave is kept when neither flag is set and the instance has no further
    // level.
    if (!noOrder && !newIdent && order && !(i && i->next))
        return;
    // With orderCount at 12 the new place is at least 13. It is stored back below, so the next
    // object gets a higher one.
    int32_t place = orderCount + 1;
    if (inheritedFirst && order)
        place = std::max(place, order + fieldsBuilt);
    order = place;
    orderCount = place;
    if (newIdent)
        ident = ++identCounter;
}

namespace {

// The field event codes a class method handles: those of its On lines, every code when it has
// none or its class cannot be read.
std::bitset<256> handledEvents(const METHODREF& ref, int id)
{
    // The fallback errs towards calling: a method whose events cannot be read is offered every
    // code rather than silently skipped.
    std::bitset<256> every;
    every.set();
    const auto& s = LIBserviceTable();
    if (!CLASSREF::exists(ref.cls) || !s.notationName)
        return every;
    str255 name;
    // The instance knows methods by id but the class format finds them by name, so the id is
    // turned into its name first.
    s.notationName(id, name);
    int error = 0;
    INSTFMT format(ref.cls.library, ref.cls.number, error);
    const int32_t index = error || name.isEmpty() ? -1 : format.findMethodByName(ref.item, name);
    return index < 0 ? every : format.getHandledEvents(ref.item, int(index));
}

}  // namespace

void subwin::refreshMethodRefs()
{
    // Everything is cleared first, so an early return or a method since removed leaves an empty
    // reference, not the previous one.
    controlMethod = eventMethod = METHODREF{};
    controlEvents.reset();
    eventEvents.reset();
    appinst* i = liveInstance();
    if (!i)
        return;
    const auto find = [&](int id, METHODREF& ref, std::bitset<256>& events) {
        if (!i->hasMethod(0, id, true))
            return;  // an empty method is no method here
        const std::vector<appinst::methodHit> hits = i->findMethod(0, id, false);
        if (hits.empty())
            return;
        // Only the first hit counts. ref.level is a raw pointer to a level of the instance, so the
        // reference must not be used after the instance is gone.
        ref.cls = hits.front().cls;
        ref.item = int16_t(hits.front().line);
        ref.level = hits.front().level;
        events = handledEvents(ref, id);
    };
    find(SUBWINcontrolMethod, controlMethod, controlEvents);
    find(SUBWINeventMethod, eventMethod, eventEvents);
}

bool subwin::methodHandles(int id, int code) const
{
    // Any id other than the control method's is taken as the event method. The answer comes from
    // the last refreshMethodRefs.
    const METHODREF& ref = id == SUBWINcontrolMethod ? controlMethod : eventMethod;
    const std::bitset<256>& events = id == SUBWINcontrolMethod ? controlEvents : eventEvents;
    // The range check must precede test(), which throws for a position of 256 or more; a negative
    // code would become a huge position.
    return !ref.empty() && code >= 0 && code < 256 && events.test(size_t(code));
}

bool subwin::ownsInstance(const appinst* i) const
{
    // i is only compared by address, never dereferenced.
    if (!i || !hosted)
        return false;
    const instlevel* level = hosted;
    // n runs from 0 to 9, so the instance itself and at most nine levels above it are compared.
    for (int n = 0; level && n <= 9; ++n, level = level->next.get())
        if (static_cast<const void*>(level) == static_cast<const void*>(i))
            return true;
    return false;
}

subwin* SUBWINof(void* field) { return FLDisField(field) ? dynamic_cast<subwin*>(static_cast<fldbasic*>(field)) : nullptr; }

// ---- the window layer over live fields

namespace {

// The layer's field handles are untyped, so they pass through here before use; one that is not a
// field becomes null, and the callers then give a neutral answer such as 0, null or an empty
// string.
fldbasic* F(void* p) { return FLDisField(p) ? static_cast<fldbasic*>(p) : nullptr; }

}  // namespace

int SUBWINinstanceLineOf(appinst& i, fldbasic* f)
{
    int line = i.lineOfClassWord(f->classWord);
    return line ? line : f->number;
}

// out is written only on success.
bool SUBWINfindFieldMethod(subwin* window, fldbasic* field, int id, SUBWINfieldMethodHit& out)
{
    appinst* i = window ? window->liveInstance() : nullptr;
    if (!i)
        return false;
    // The field's line (its own, or for the window its class methods); the instance walks the
    // levels that may define it, a field taken from another class's to that class's level.
    const int line = field && field != window ? SUBWINinstanceLineOf(*i, field) : 0;
    if (!i->hasMethod(line, id, true))
        return false;  // an empty method is no method here
    const std::vector<appinst::methodHit> hits = i->findMethod(line, id, false);
    if (hits.empty())
        return false;
    out.level = hits.front().level;
    out.cls = hits.front().cls;
    out.line = hits.front().line;
    return true;
}

namespace {

// It keeps no state: each question is answered from the fields and instance as they are at that
// moment, which lets one object serve all windows.
class fieldLayer : public SUBWINwindowLayer {
public:
    int kind(void* field) override
    {
        fldbasic* f = F(field);
        return f ? f->kind : 0;
    }
    void* parent(void* field) override
    {
        fldbasic* f = F(field);
        return f ? f->parent : nullptr;
    }
    bool hasInstance(void* window) override
    {
        subwin* w = SUBWINof(window);
        return w && w->liveInstance();
    }
    void* enclosingWindow(void* window) override
    {
        // The search starts at the field itself, so a window instance is its own enclosing window.
        for (fldbasic* f = F(window); f; f = f->parent)
            if (f->kind == SUBWINkindWindow)
                return f;
        return nullptr;
    }
    bool methodSet(void* window, int id) override
    {
        appinst* i = instanceOf(window);
        return i && i->hasMethod(0, id, true);
    }
    bool windowMethod(void* window, int id, int code, SUBWINmethod& out) override
    {
        subwin* w = SUBWINof(window);
        appinst* i = instanceOf(window);
        if (!w || !i)
            return false;
        // methodHandles reads stored references, so they must be looked up again first or a method
        // changed meanwhile would be judged by its old events.
        w->refreshMethodRefs();
        if (!w->methodHandles(id, code))
            return false;
        out = SUBWINmethod{i, 0, 0, id, 0};
        return true;
    }
    bool fieldMethod(void* window, void* field, int id, SUBWINmethod& out) override
    {
        appinst* i = instanceOf(window);
        fldbasic* f = F(field);
        SUBWINfieldMethodHit hit;
        if (!i || !f || !SUBWINfindFieldMethod(SUBWINof(window), f, id, hit))
            return false;
        // hit only proves that the method exists. The line passed on is the instance's own, since
        // hit.line is the line in the class that defines the method, which may be a superclass.
        out = SUBWINmethod{i, SUBWINinstanceLineOf(*i, f), 0, id, f->number};
        return true;
    }
    bool windowEventsToControl(void*) override { return false; }
    bool taskControl(void* window, int, SUBWINmethod& out) override
    {
        appinst* i = instanceOf(window);
        appinst* task = i ? i->task : nullptr;
        // The task pointer is checked for validity before a method is called on it.
        if (!task || !INSTisValid(task, 0) || !task->hasMethod(0, SUBWINcontrolMethod, true))
            return false;
        out = SUBWINmethod{task, 0, 0, SUBWINcontrolMethod, 0};
        return true;
    }
    bool toolbarHasOwner(void*) override { return false; }
    int toolbarCurrentControl(void*) override { return 0; }
    bool toolbarControl(void*, SUBWINmethod&) override { return false; }

    std::vector<void*> children(void* container) override
    {
        std::vector<void*> out;
        if (fldbasic* c = F(container))
            for (fldbasic* f = c->firstChild; f; f = f->nextSibling)
                out.push_back(f);
        return out;
    }
    int number(void* field) override
    {
        fldbasic* f = F(field);
        return f ? f->number : 0;
    }
    int32_t ident(void* field) override
    {
        fldbasic* f = F(field);
        return f ? f->ident : 0;
    }
    int level(void* field) override
    {
        fldbasic* f = F(field);
        return f ? f->classLevel() : 0;
    }
    std::string name(void* field) override
    {
        fldbasic* f = F(field);
        return f && f->parent ? FLDgetName(f->parent, f) : std::string{};
    }
    void* focusField(void* window) override
    {
        fldbasic* focus = FLDglobals().focus;
        // The focus counts only if its topmost parent is this very field, so a window nested
        // inside another gets null.
        return focus && FLDgetTopParent(focus) == F(window) ? focus : nullptr;
    }
    bool enabled(void* field) override
    {
        fldbasic* f = F(field);
        return f && !FLDisDisabled(f);
    }
    std::string text(void* field) override
    {
        str255 t;
        fldbasic* f = F(field);
        if (!f || !FLDgetText(f, t))
            return {};
        return std::string(t.cstring(STRtagInternal), size_t(t.length()));
    }
    bool classField(void* field) override
    {
        fldbasic* f = F(field);
        return f && f->isClassField();
    }

private:
    appinst* instanceOf(void* window)
    {
        subwin* w = SUBWINof(window);
        return w ? w->liveInstance() : nullptr;
    }
};

}  // namespace

SUBWINwindowLayer& SUBWINfieldLayer()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static fieldLayer layer;
    return layer;
}

fldbasic* SUBWINfieldOfNumber(fldbasic* window, int32_t number)
{
    if (window)
        return FLDisField(window) ? static_cast<fldbasic*>(SUBWINfindField(SUBWINfieldLayer(), window, number, nullptr, 0))
                                  : nullptr;
    fldbasic* active = FLDglobals().activeWindow;
    if (!active || !FLDisField(active) || number < 0)
        return nullptr;
    // If the active field is not a window instance, the search moves up one parent, and only one.
    if (active->kind != SUBWINkindWindow && active->parent && FLDisField(active->parent))
        active = active->parent;
    if (number == 0)
        return active;
    if (active->kind == SUBWINkindWindow)
        return static_cast<fldbasic*>(SUBWINfindField(SUBWINfieldLayer(), active, number, nullptr, 0));
    // The walk starts from null and the first field with the number wins, even if a later one
    // shares it.
    for (fldbasic* f = nullptr; FLDnextInTree(active, f, true, false);)
        if (f->number == number)
            return f;
    return nullptr;
}
