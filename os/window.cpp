// os/window: classes, creation and destruction, values, family and text.
// Geometry, showing and hit testing are in os/position.cpp.
#include "os/window.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "os/caret.h"
#include "os/input.h"
#include "os/update.h"
#include "os/wmstate.h"

namespace os {
namespace detail {

// Answers the live list itself, not a copy, so callers edit the z-order in place. It depends on
// the current r->parent: take a window out of its old list before changing that pointer.
std::vector<WinRec*>& siblings(WinRec* r) { return r->parent ? r->parent->children : st().top; }

void unlinkFromSiblings(WinRec* r)
{
    auto& sib = siblings(r);
    sib.erase(std::remove(sib.begin(), sib.end(), r), sib.end());
}

// Climbs the parent links only; owners are not followed. A null record gives null, and a top-level
// window is its own root.
WinRec* rootOf(WinRec* r)
{
    while (r && r->parent)
        r = r->parent;
    return r;
}

// Works with clientOrigin by mutual recursion up to the top-level window, whose rect is already in
// screen coordinates. With a top-level window at (100, 50), its client area starting at (4, 23)
// and a child at (10, 5), the child's origin is (114, 78).
Point windowOrigin(const WinRec* r)
{
    if (!r->parent)
        return Point{r->rect.left, r->rect.top};
    Point p = clientOrigin(r->parent);
    return Point{p.x + r->rect.left, p.y + r->rect.top};
}

Point clientOrigin(const WinRec* r)
{
    Point p = windowOrigin(r);
    return Point{p.x + r->client.left, p.y + r->client.top};
}

// One hidden ancestor hides the whole subtree, so the style bit of the window itself is not
// enough. Like the other record walks here it takes no lock; callers hold it.
bool effVisible(const WinRec* r)
{
    for (; r; r = r->parent)
        if (!(r->style & ws::visible))
            return false;
    return true;
}

bool effEnabled(const WinRec* r)
{
    for (; r; r = r->parent)
        if (r->style & ws::disabled)
            return false;
    return true;
}

// Finds the window that keeps a disabled top-level window blocked: the frontmost enabled, visible,
// unminimized window of the same thread whose owner chain leads to top. If A and its dialog B are
// disabled and B owns an enabled C, the chain C, B, A makes C the answer for A. An enabled top
// answers null.
WinRec* modalOver(WinRec* top)
{
    // Owners are top-level windows and a window never owns itself; the bound only guards the walk.
    constexpr int deepestOwnerChain = 64;
    if (!top || !(top->style & ws::disabled))
        return nullptr;
    for (WinRec* t : st().top) {
        // created is 0 while winCreate runs, 1 once creation succeeded and 2 from the start of
        // destruction, so half-made and dying windows are passed over.
        if (t == top || t->thread != top->thread || t->created != 1 || !(t->style & ws::visible) ||
            (t->style & (ws::disabled | ws::minimize)))
            continue;
        WinRec* o = liveRec(t->owner);
        for (int depth = 0; o && depth < deepestOwnerChain; ++depth, o = liveRec(o->owner))
            if (o == top)
                return t;
    }
    return nullptr;
}

namespace {

bool sameName(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); i++)
        if (std::tolower((unsigned char)a[i]) != std::tolower((unsigned char)b[i]))
            return false;
    return true;
}

ClassRec* findClass(const std::string& name)
{
    for (auto& c : st().classes)
        if (sameName(c->info.name, name))
            return c.get();
    return nullptr;
}

// Reuses the most recently freed slot before growing the table, and answers 0 once all 65536 slots
// are in use. The first use of slot 5 gives 0x00010005, the next 0x00020005.
Win allocHandle(WinRec* r)
{
    State& s = st();
    uint32_t slot;
    if (!s.freeSlots.empty()) {
        slot = s.freeSlots.back();
        s.freeSlots.pop_back();
    } else {
        if (s.slots.size() > 0xFFFF)
            return 0;
        slot = uint32_t(s.slots.size());
        s.slots.push_back(nullptr);
        s.gens.push_back(0);
    }
    uint16_t g = uint16_t(s.gens[slot] + 1);
    // The count skips 0 when it wraps from 0xFFFF, so a handle is never below 0x10000 and cannot
    // be mistaken for 0 or for the special value 1.
    if (g == 0)
        g = 1;
    s.gens[slot] = g;
    s.slots[slot] = r;
    return (uint32_t(g) << 16) | slot;
}

// Inserts a new top-level window at the front, below windows that stay on top.
void insertTop(WinRec* r)
{
    auto& v = st().top;
    auto it = v.begin();
    // A topmost window goes to the very front. Any other steps over the leading topmost run: with
    // T1, T2, A in the list, a new plain window lands between T2 and A.
    if (!(r->exStyle & wsx::topmost))
        while (it != v.end() && ((*it)->exStyle & wsx::topmost))
            ++it;
    v.insert(it, r);
}

// Pre-order: the window itself comes first, then each child with its descendants, front first.
// winEnumChildren relies on that first place when it drops the root.
void collectSubtree(WinRec* r, std::vector<Win>& out)
{
    out.push_back(r->handle);
    for (WinRec* c : r->children)
        collectSubtree(c, out);
}

// The handles of a window's children, taken under the lock.
std::vector<Win> childHandles(Win w)
{
    std::vector<Win> kids;
    Lock l(st().mu);
    if (WinRec* r = rec(w))
        for (WinRec* c : r->children)
            kids.push_back(c->handle);
    return kids;
}

// Parents hear of the destruction before their children. The child list is read only after the
// parent's handler returns, so children it destroyed or added are accounted for.
void sendDestroyTree(Win w)
{
    msgSend(w, msg::destroy, 0, 0);
    for (Win k : childHandles(w))
        sendDestroyTree(k);
}

// Runs the other way round from sendDestroyTree: children get their last message and are freed
// first, so a parent's record still exists while its children finish.
void sendNcDestroyTree(Win w)
{
    for (Win k : childHandles(w))
        sendNcDestroyTree(k);
    msgSend(w, msg::ncDestroy, 0, 0);
    Lock l(st().mu);
    // The record is looked up again because the handler just called may have changed things.
    // Children still attached at this point are cut loose so that none keeps a pointer to the
    // record about to be deleted.
    if (WinRec* r = rec(w)) {
        while (!r->children.empty())
            r->children.front()->parent = nullptr, r->children.erase(r->children.begin());
        freeRec(r);
    }
}

}  // namespace

// Must be called with the lock held. Unlinking comes first because it needs r->parent, and the
// handle must stay readable until the device contexts and the slot are released; the delete ends
// all use of r.
void freeRec(WinRec* r)
{
    State& s = st();
    unlinkFromSiblings(r);
    purgeWindow(r);
    releaseDcsOf(r->handle);
    uint32_t slot = r->handle & 0xFFFF;
    r->destroyed = true;
    // Balances the increment in winCreate; classUnregister refuses to remove a class until this
    // count is back to 0.
    if (r->cls)
        r->cls->windows--;
    s.slots[slot] = nullptr;
    s.freeSlots.push_back(uint16_t(slot));
    delete r;
}

}  // namespace detail

using namespace detail;

// ---- Classes ----

uint16_t classRegister(const ClassInfo& info)
{
    // Extra byte counts must lie in 0 to 4096. These failures and a name already registered, in
    // whatever case, all answer 0.
    if (info.name.empty() || info.classExtra < 0 || info.windowExtra < 0 || info.classExtra > 4096 ||
        info.windowExtra > 4096)
        return 0;
    State& s = st();
    Lock l(s.mu);
    if (findClass(info.name))
        return 0;
    auto c = std::make_unique<ClassRec>();
    c->info = info;
    c->atom = s.nextAtom++;
    c->extra.assign(size_t(info.classExtra), 0);
    s.classes.push_back(std::move(c));
    return s.classes.back()->atom;
}

bool classUnregister(const std::string& name)
{
    State& s = st();
    Lock l(s.mu);
    for (auto it = s.classes.begin(); it != s.classes.end(); ++it)
        if (sameName((*it)->info.name, name)) {
            // Window records hold a plain pointer to their class, so erasing it while windows
            // remain would leave them dangling.
            if ((*it)->windows > 0)
                return false;
            s.classes.erase(it);
            return true;
        }
    return false;
}

bool classFind(const std::string& name, ClassInfo& out)
{
    Lock l(st().mu);
    ClassRec* c = findClass(name);
    if (!c)
        return false;
    // Copies the class out under the lock; when the name is unknown, out is left untouched.
    out = c->info;
    return true;
}

intptr_t classGetLong(Win win, int index)
{
    Lock l(st().mu);
    WinRec* r = rec(win);
    if (!r)
        return 0;
    ClassInfo& ci = r->cls->info;
    switch (index) {
    case cl::background: return ci.background;
    case cl::cursor: return ci.cursor;
    case cl::icon: return ci.icon;
    case cl::windowExtra: return ci.windowExtra;
    case cl::classExtra: return ci.classExtra;
    case cl::proc: return reinterpret_cast<intptr_t>(ci.proc);
    case cl::style: return ci.style;
    default:
        // The whole value must fit: with 16 extra bytes and 8-byte pointers, indexes 0 to 8 are
        // valid and 9 is not. memcpy is used because an index need not be aligned. Unknown
        // negative indexes also end here and answer 0.
        if (index >= 0 && size_t(index) + sizeof(intptr_t) <= r->cls->extra.size()) {
            intptr_t v;
            std::memcpy(&v, r->cls->extra.data() + index, sizeof v);
            return v;
        }
        return 0;
    }
}

intptr_t classSetLong(Win win, int index, intptr_t value)
{
    Lock l(st().mu);
    WinRec* r = rec(win);
    if (!r)
        return 0;
    ClassInfo& ci = r->cls->info;
    intptr_t old = 0;
    switch (index) {
    case cl::background:
        old = ci.background;
        ci.background = value;
        break;
    case cl::cursor:
        old = ci.cursor;
        ci.cursor = value;
        break;
    case cl::icon:
        old = ci.icon;
        ci.icon = value;
        break;
    case cl::style:
        old = ci.style;
        ci.style = uint32_t(value);
        break;
    // Affects windows created later only, since winCreate copies the procedure into each window's
    // own record.
    case cl::proc:
        old = reinterpret_cast<intptr_t>(ci.proc);
        ci.proc = reinterpret_cast<WinProc>(value);
        break;
    default:
        // The two size indexes have no case above, so an attempt to change them fails this test
        // and answers 0; the sizes are fixed at registration.
        if (index >= 0 && size_t(index) + sizeof(intptr_t) <= r->cls->extra.size()) {
            std::memcpy(&old, r->cls->extra.data() + index, sizeof old);
            std::memcpy(r->cls->extra.data() + index, &value, sizeof value);
        }
    }
    return old;
}

std::string className(Win win)
{
    Lock l(st().mu);
    WinRec* r = rec(win);
    return r ? r->cls->info.name : std::string();
}

// ---- Creation and destruction ----

Win winCreate(const CreateInfo& info)
{
    State& s = st();
    Win w;
    CreateRecord cr{};
    {
        Lock l(s.mu);
        ThreadQ* q = curQ(l);
        ClassRec* c = findClass(info.className);
        if (!c)
            return 0;
        WinRec* parent = nullptr;
        Win owner = 0;
        // A child needs a live parent. Without the child style the same field names an owner,
        // which is raised to its top-level ancestor, so passing a button inside a dialog makes the
        // dialog's root the owner.
        if (info.style & ws::child) {
            parent = liveRec(info.parent);
            if (!parent)
                return 0;
        } else if (info.parent) {
            WinRec* o = liveRec(info.parent);
            if (!o)
                return 0;
            owner = rootOf(o)->handle;
        }
        auto* r = new WinRec;
        w = allocHandle(r);
        if (!w) {
            delete r;
            return 0;
        }
        r->handle = w;
        r->cls = c;
        c->windows++;
        r->thread = q;
        r->parent = parent;
        r->owner = owner;
        // The window starts hidden whatever was asked for; the visible style is acted on by
        // winShow at the end, after the creation messages have succeeded.
        r->style = info.style & ~ws::visible;
        r->exStyle = info.exStyle;
        // Only a child keeps the id, though the creation record below carries the requested one
        // either way.
        r->id = parent ? info.id : 0;
        r->proc = c->info.proc;
        r->text = info.text;
        r->extra.assign(size_t(c->info.windowExtra), 0);
        // Negative sizes become 0 in the stored rectangle, while the creation record passes on the
        // numbers as given. The client area covers the whole window until recalcClient runs.
        r->rect = Rect{info.x, info.y, info.x + std::max(0, info.width), info.y + std::max(0, info.height)};
        r->client = Rect{0, 0, r->rect.width(), r->rect.height()};
        if (parent)
            parent->children.insert(parent->children.begin(), r);
        else
            insertTop(r);
        cr = CreateRecord{info.param,   info.style & ws::child ? info.parent : owner,
                          info.id,      info.x,
                          info.y,       info.width,
                          info.height,  info.style,
                          info.exStyle, nullptr,
                          nullptr};
    }
    // These pointers borrow the caller's strings and are good only during this call; a handler
    // that wants to keep the text must copy it.
    cr.text = info.text.c_str();
    cr.className = info.className.c_str();
    // By now the window is linked and has a handle, so a refused creation goes through the full
    // winDestroy, with its messages, instead of a bare delete.
    auto fail = [&]() {
        winDestroy(w);
        return Win(0);
    };
    // The two messages refuse differently: ncCreate by answering 0, create by answering -1.
    if (!msgSend(w, msg::ncCreate, 0, reinterpret_cast<intptr_t>(&cr)))
        return fail();
    recalcClient(w);
    if (msgSend(w, msg::create, 0, reinterpret_cast<intptr_t>(&cr)) == -1)
        return fail();
    Rect client, inParent;
    {
        Lock l(s.mu);
        // The handlers may have destroyed the window, so the record is fetched afresh; the earlier
        // pointer must not be used after the lock was dropped.
        WinRec* r = liveRec(w);
        if (!r)
            return 0;
        r->created = 1;
        client = r->client;
        // The move message reports the client area's corner, not the window's: a window at (10,
        // 20) whose client area starts at (4, 23) reports (14, 43).
        inParent = Rect{r->rect.left + client.left, r->rect.top + client.top, 0, 0};
    }
    msgSend(w, msg::size, 0, makeLong(client.width(), client.height()));
    msgSend(w, msg::move, 0, makeLong(inParent.left, inParent.top));
    if (info.style & ws::visible) {
        if (info.style & ws::maximize)
            winShow(w, show::maximize);
        else if (info.style & ws::minimize)
            winShow(w, show::showMinimized);
        else
            winShow(w, show::show);
    }
    // The size, move and show handlers can destroy the window too, in which case the caller gets 0
    // instead of a stale handle.
    return winIsWindow(w) ? w : 0;
}

// Works in a fixed order: owned windows, hiding, focus, marking the tree, capture and caret, then
// the destroy messages. Only the thread that made the window may call it. Locks are dropped
// between the steps because handlers run there.
bool winDestroy(Win win)
{
    State& s = st();
    std::vector<Win> owned;
    bool visible;
    {
        Lock l(s.mu);
        WinRec* r = liveRec(win);
        if (!r || r->thread != curQ(l))
            return false;
        // Handles are collected first because destroying a window edits s.top. Windows already
        // marked 2 are skipped, so a nested destruction is not started twice.
        for (WinRec* t : s.top)
            if (t->owner == win && t->created != 2)
                owned.push_back(t->handle);
        visible = r->style & ws::visible;
    }
    for (Win o : owned)
        winDestroy(o);
    if (visible)
        winSetPos(win, 0, 0, 0, 0, 0, swp::hideWindow | swp::noMove | swp::noSize | swp::noZOrder | swp::noActivate);
    loseFocusFrom(win);
    std::vector<Win> tree;
    {
        Lock l(s.mu);
        WinRec* r = liveRec(win);
        // A handler run by the steps above has already destroyed the window, which counts as
        // success.
        if (!r)
            return true;
        collectSubtree(r, tree);
        // The whole subtree is marked under one lock before any destroy message goes out, so no
        // handler sees part of the tree as still live.
        for (Win t : tree)
            rec(t)->created = 2;
    }
    Win cap = captureGet();
    if (cap && std::find(tree.begin(), tree.end(), cap) != tree.end())
        captureRelease();
    {
        Lock l(s.mu);
        // The decision is made under the lock, but caretDestroy is called after releasing it. The
        // tree list also covers a caret held by a descendant.
        bool caret = s.caretOwner && std::find(tree.begin(), tree.end(), s.caretOwner) != tree.end();
        l.unlock();
        if (caret)
            caretDestroy();
    }
    sendDestroyTree(win);
    sendNcDestroyTree(win);
    return true;
}

bool winIsWindow(Win win)
{
    Lock l(st().mu);
    return rec(win) != nullptr;  // still true while the window handles its destroy messages
}

intptr_t winCallProc(WinProc proc, Win win, uint32_t id, uintptr_t wp, intptr_t lp)
{
    // A null procedure falls back to the default handling.
    return proc ? proc(win, id, wp, lp) : winDefProc(win, id, wp, lp);
}

uint32_t winThreadId(Win win)
{
    Lock l(st().mu);
    WinRec* r = rec(win);
    return r && r->thread ? r->thread->id : 0;
}

// ---- Values ----

namespace {
// Shared bounds test for the extra bytes; n is the width of the access, so the last byte touched
// must also lie inside.
bool extraFits(const WinRec* r, int index, size_t n) { return index >= 0 && size_t(index) + n <= r->extra.size(); }
}  // namespace

intptr_t winGetLong(Win win, int index)
{
    Lock l(st().mu);
    WinRec* r = rec(win);
    if (!r)
        return 0;
    switch (index) {
    case wl::proc: return reinterpret_cast<intptr_t>(r->proc);
    case wl::instance: return 0;
    // For a top-level window this answers the owner, unlike winParent, which answers 0.
    case wl::parent: return r->parent ? r->parent->handle : r->owner;
    case wl::id: return r->id;
    case wl::style: return r->style;
    case wl::exStyle: return r->exStyle;
    case wl::userData: return r->userData;
    default:
        if (!extraFits(r, index, sizeof(intptr_t)))
            return 0;
        intptr_t v;
        std::memcpy(&v, r->extra.data() + index, sizeof v);
        return v;
    }
}

namespace {
// Passed by pointer to both style messages. The changing handler may alter newStyle, and what it
// leaves there is what gets stored.
struct StyleChange {
    uint32_t oldStyle, newStyle;
};
}  // namespace

intptr_t winSetLong(Win win, int index, intptr_t value)
{
    if (index == wl::style || index == wl::exStyle) {
        StyleChange sc{0, uint32_t(value)};
        {
            Lock l(st().mu);
            WinRec* r = rec(win);
            if (!r)
                return 0;
            sc.oldStyle = index == wl::style ? r->style : r->exStyle;
        }
        msgSend(win, msg::styleChanging, uintptr_t(intptr_t(index)), reinterpret_cast<intptr_t>(&sc));
        {
            Lock l(st().mu);
            // Looked up a second time because the styleChanging handler may have destroyed the
            // window; the lock is not held while messages are sent.
            WinRec* r = rec(win);
            if (!r)
                return 0;
            (index == wl::style ? r->style : r->exStyle) = sc.newStyle;
        }
        msgSend(win, msg::styleChanged, uintptr_t(intptr_t(index)), reinterpret_cast<intptr_t>(&sc));
        return sc.oldStyle;
    }
    Lock l(st().mu);
    WinRec* r = rec(win);
    if (!r)
        return 0;
    intptr_t old = 0;
    switch (index) {
    case wl::proc:
        old = reinterpret_cast<intptr_t>(r->proc);
        r->proc = reinterpret_cast<WinProc>(value);
        return old;
    case wl::parent:
        // For a top-level window this index sets the owner, raised to its root; a value that names
        // no live window clears it. A child is refused with 0: moving it takes winSetParent.
        if (r->parent)
            return 0;
        old = r->owner;
        r->owner = liveRec(Win(value)) ? rootOf(liveRec(Win(value)))->handle : 0;
        return old;
    case wl::id:
        old = r->id;
        r->id = value;
        return old;
    case wl::userData:
        old = r->userData;
        r->userData = value;
        return old;
    default:
        if (!extraFits(r, index, sizeof(intptr_t)))
            return 0;
        std::memcpy(&old, r->extra.data() + index, sizeof old);
        std::memcpy(r->extra.data() + index, &value, sizeof value);
        return old;
    }
}

uint32_t winGetLong32(Win win, int index)
{
    // Named values go through the pointer-wide function and keep their low 32 bits. Extra bytes
    // are read here with a 4-byte bound, so with 8 extra bytes indexes 0 and 4 both work.
    if (index < 0)
        return uint32_t(winGetLong(win, index));
    Lock l(st().mu);
    WinRec* r = rec(win);
    if (!r || !extraFits(r, index, 4))
        return 0;
    uint32_t v;
    std::memcpy(&v, r->extra.data() + index, 4);
    return v;
}

uint32_t winSetLong32(Win win, int index, uint32_t value)
{
    if (index < 0)
        return uint32_t(winSetLong(win, index, intptr_t(value)));
    Lock l(st().mu);
    WinRec* r = rec(win);
    if (!r || !extraFits(r, index, 4))
        return 0;
    uint32_t old;
    std::memcpy(&old, r->extra.data() + index, 4);
    std::memcpy(r->extra.data() + index, &value, 4);
    return old;
}

uint32_t winStyle(Win win) { return uint32_t(winGetLong(win, wl::style)); }
uint32_t winExStyle(Win win) { return uint32_t(winGetLong(win, wl::exStyle)); }

// ---- Text ----

bool winSetText(Win win, const std::string& text)
{
    if (!winIsWindow(win))
        return false;
    // The window's own procedure decides what happens to the text and whether it succeeded; only a
    // pointer is passed, so the length is marked by the terminating zero.
    return msgSend(win, msg::setText, 0, reinterpret_cast<intptr_t>(text.c_str())) != 0;
}

std::string winText(Win win)
{
    if (!winIsWindow(win))
        return {};
    intptr_t n = msgSend(win, msg::getTextLength, 0, 0);
    if (n <= 0)
        return {};
    // One byte more than the reported length leaves room for the terminator, and the word
    // parameter includes it. For a length of 5 the buffer is 6 bytes and the result at most 5.
    std::string buf(size_t(n) + 1, '\0');
    intptr_t got = msgSend(win, msg::getText, buf.size(), reinterpret_cast<intptr_t>(buf.data()));
    // The procedure's answer is not taken at face value: negative becomes 0, and more than n
    // becomes n.
    buf.resize(size_t(std::clamp<intptr_t>(got, 0, n)));
    return buf;
}

// ---- Family ----

Win winParent(Win win)
{
    Lock l(st().mu);
    WinRec* r = rec(win);
    return r && r->parent ? r->parent->handle : 0;
}

Win winOwner(Win win)
{
    Lock l(st().mu);
    WinRec* r = rec(win);
    return r && !r->parent ? r->owner : 0;
}

Win winRoot(Win win)
{
    Lock l(st().mu);
    WinRec* r = rec(win);
    return r ? rootOf(r)->handle : 0;
}

bool winIsChild(Win parent, Win win)
{
    Lock l(st().mu);
    WinRec* r = rec(win);
    if (!r || !parent)
        return false;
    // Starts at the parent, so a window is not a child of itself. Owners do not count.
    for (r = r->parent; r; r = r->parent)
        if (r->handle == parent)
            return true;
    return false;
}

Win winRelated(Win win, int relation)
{
    Lock l(st().mu);
    WinRec* r = rec(win);
    if (!r)
        return 0;
    // first, last, next and prev move within the window's own sibling list, which for a top-level
    // window is the list of all top-level windows. next and prev answer 0 at the ends.
    auto& sib = siblings(r);
    auto it = std::find(sib.begin(), sib.end(), r);
    switch (relation) {
    case rel::first: return sib.front()->handle;
    case rel::last: return sib.back()->handle;
    case rel::next: return (it != sib.end() && it + 1 != sib.end()) ? (*(it + 1))->handle : 0;
    case rel::prev: return (it != sib.begin() && it != sib.end()) ? (*(it - 1))->handle : 0;
    case rel::owner: return r->parent ? 0 : r->owner;
    case rel::child: return r->children.empty() ? 0 : r->children.front()->handle;
    default: return 0;
    }
}

bool winEnumChildren(Win parent, const std::function<bool(Win)>& fn, bool deep)
{
    // The handles are copied and the lock released before any callback, so fn may create, destroy
    // or reorder windows. Those gone by their turn are skipped; new ones are not visited.
    std::vector<Win> list;
    {
        Lock l(st().mu);
        WinRec* r = rec(parent);
        if (!r)
            return true;
        if (deep) {
            collectSubtree(r, list);
            list.erase(list.begin());
        } else {
            for (WinRec* c : r->children)
                list.push_back(c->handle);
        }
    }
    for (Win w : list)
        if (winIsWindow(w) && !fn(w))
            return false;
    return true;
}

bool winEnumTop(const std::function<bool(Win)>& fn)
{
    std::vector<Win> list;
    {
        Lock l(st().mu);
        for (WinRec* t : st().top)
            list.push_back(t->handle);
    }
    for (Win w : list)
        if (winIsWindow(w) && !fn(w))
            return false;
    return true;
}

Win winSetParent(Win win, Win parent)
{
    State& s = st();
    Win old;
    {
        Lock l(s.mu);
        WinRec* r = liveRec(win);
        WinRec* p = parent ? liveRec(parent) : nullptr;
        if (!r || (parent && !p))
            return 0;
        // Climbs from the new parent to its root; meeting r on the way, or p being r itself, would
        // close a loop that the parent walks could never leave.
        for (WinRec* a = p; a; a = a->parent)
            if (a == r)
                return 0;  // a window cannot become its own descendant
        // 0 is also the answer for a window that was top-level before, so it does not by itself
        // mean failure.
        old = r->parent ? r->parent->handle : 0;
        if (r->parent == p)
            return old;
        // The uncovered area must be invalidated while r->parent still names the old parent.
        // r->rect already is in that parent's client coordinates.
        if (effVisible(r) && r->parent) {
            Region area(r->rect);
            invalidateLocked(r->parent, &area, redraw::invalidate | redraw::erase | redraw::allChildren);
        }
        unlinkFromSiblings(r);
        r->parent = p;
        if (p) {
            // The window enters in front of its new siblings and keeps its rect numbers, now
            // measured from the new parent. Owner and surface are dropped: only top-level windows
            // have owners, and drawing uses the root's surface.
            p->children.insert(p->children.begin(), r);
            r->owner = 0;
            r->surface.reset();
        } else {
            insertTop(r);
        }
        // Tested again because visibility now depends on the new ancestors. The root needs its
        // surface before the window, frame and children are marked for repainting.
        if (effVisible(r)) {
            ensureSurface(rootOf(r));
            invalidateLocked(r, nullptr, redraw::invalidate | redraw::erase | redraw::frame | redraw::allChildren);
        }
    }
    return old;
}

}  // namespace os
