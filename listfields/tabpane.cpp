// The tab pane's tabs, pages, current tab and the fields on its pages: see tabpane.h.
#include "listfields/tabpane.h"

#include <algorithm>

#include "core/texts.h"
#include "fields/fieldevent.h"
#include "fields/tree.h"
#include "platform/wnd.h"

namespace {

// Bits of a tab's flags. They are independent, so each setter below changes its own bit and leaves
// the other as it was.
constexpr uint8_t tabHidden = 1, tabDisabled = 2;

// Looks at every record in tabs, also those beyond tabCount, so the page of a tab dropped by a
// lower count still counts as a page.
bool isPage(fldtpane& pane, fldbasic* f)
{
    for (const auto& t : pane.tabs)
        if (t->page == f)
            return true;
    return false;
}

}  // namespace

// Returns a reference to one value shared by all panes, so a caller can assign to it. createWindow
// adds it to a pane that has no draw style of its own.
uint32_t& TPANEdefaultStyle()
{
    static uint32_t flags = 0;
    return flags;
}

// Loads the text, converts it to the system's character set and puts n in place of the first '$':
// a text "Tab $" with n = 3 gives "Tab 3". Further '$' signs stay, and a text without one comes
// back unchanged.
std::string TPANEnumberedText(int text, int n)
{
    str255 loaded;
    RESloadString(text, loaded);
    loaded.convertCharset(STRtagOs);
    std::string out(loaded.cstring(STRtagOs), size_t(loaded.length()));
    if (size_t at = out.find('$'); at != std::string::npos)
        out.replace(at, 1, std::to_string(n));
    return out;
}

fldtpane* TPANEof(fldbasic* field)
{
    // The pointer has to pass FLDisField before its kind is read. Both kinds are accepted because
    // a paged pane is a tab pane too.
    if (!field || !FLDisField(field) || (field->kind != FLDkindTabPane && field->kind != FLDkindPagedPane))
        return nullptr;
    return dynamic_cast<fldtpane*>(field);
}

fldtpane::fldtpane(const FLDCREATE* record) : fldcontainer(record)
{
    kind = FLDkindTabPane;
    FLDsetHotTracking(this, true);
}

fldppane::fldppane(const FLDCREATE* record) : fldtpane(record)
{
    // The base constructor has already set the plain tab pane's kind, so this one has to come
    // after it.
    kind = FLDkindPagedPane;
    state |= TPANEnoStrip;
}

fldtpane::~fldtpane()
{
    // Makes childRemoved leave tabs and shared alone while the children are deleted below.
    dying = 1;
    shared.clear();
    // The fields on the pages go before the pages, whose windows hold theirs.
    for (fldbasic* f = firstChild; f;) {
        // The next sibling is read first, since f may be gone when the loop goes on.
        fldbasic* next = f->nextSibling;
        if (!isPage(*this, f))
            delete f;
        f = next;
    }
    // Each page once, however many tabs name it.
    for (size_t i = 0; i < tabs.size(); ++i) {
        // Later tabs naming the same page are cleared before it is deleted. With pages P, Q, P the
        // third tab loses its pointer in the first round, so P is deleted once and the last round
        // finds nothing to do.
        fldpane* page = tabs[i]->page;
        for (size_t j = i + 1; j < tabs.size(); ++j)
            if (tabs[j]->page == page)
                tabs[j]->page = nullptr;
        if (page && FLDisField(page))
            delete page;
        tabs[i]->page = nullptr;
    }
    tabs.clear();
}

// ---- numbering

qpanetab* fldtpane::findTab(int n, bool skipHidden)
{
    // Tabs have two numberings, both from 1. The absolute one counts every tab up to tabCount, the
    // visible one (skipHidden) only those not hidden. With A, B hidden and C, number 2 is B in
    // absolute terms and C in visible terms. The member current holds a visible number, while
    // selectTab, setTabHidden, setTabDisabled and the home tabs use absolute ones, so convert with
    // toVisible or toAbsolute when passing between them.
    if (n < 1)
        return nullptr;
    if (!skipHidden)
        return n <= tabCount && n <= int(tabs.size()) ? tabs[size_t(n - 1)].get() : nullptr;
    qpanetab* t = nextVisibleTab(nullptr);
    while (t && --n > 0)
        t = nextVisibleTab(t);
    return t;
}

// absoluteNumber counts from 1, so used as an index from 0 it already points at the tab after the
// given one. Null starts at the first tab.
qpanetab* fldtpane::nextVisibleTab(const qpanetab* after)
{
    // After a record that is no tab of the pane, the first one.
    for (int i = after ? absoluteNumber(after) : 0; i < tabCount && i < int(tabs.size()); ++i)
        if (!tabs[size_t(i)]->hidden())
            return tabs[size_t(i)].get();
    return nullptr;
}

// Finds the record by identity. 0 means no tab, which includes a record kept beyond tabCount.
int fldtpane::absoluteNumber(const qpanetab* t) const
{
    for (int i = 0; i < tabCount && i < int(tabs.size()); ++i)
        if (tabs[size_t(i)].get() == t)
            return i + 1;
    return 0;
}

// With A, B hidden and C, absolute 3 gives 2. A hidden tab or a number out of range gives one more
// than the visible count, here 3, which findTab turns into null and which never equals the number
// of a shown tab.
int fldtpane::toVisible(int absolute)
{
    int visible = 0;
    for (int i = 0; i < tabCount && i < int(tabs.size()); ++i) {
        if (!tabs[size_t(i)]->hidden())
            ++visible;
        if (i + 1 == absolute)
            return tabs[size_t(i)]->hidden() ? visibleTabCount() + 1 : visible;
    }
    return visibleTabCount() + 1;
}

// Gives 0 when no shown tab has that number.
int fldtpane::toAbsolute(int visible) { return absoluteNumber(findTab(visible, true)); }

int fldtpane::visibleTabCount()
{
    int n = 0;
    for (int i = 0; i < tabCount && i < int(tabs.size()); ++i)
        n += tabs[size_t(i)]->hidden() ? 0 : 1;
    return n;
}

bool fldtpane::isTabSelectable(int n)
{
    qpanetab* t = findTab(n, false);
    return t && !t->hidden() && !t->disabled();
}

int fldtpane::firstSelectable()
{
    for (int n = 1; n <= tabCount; ++n)
        if (isTabSelectable(n))
            return n;
    return 0;
}

// 0 stands for no window: no tab, no page, or a page that is no longer a field.
os::Win fldtpane::pageWindow(const qpanetab* t) const
{
    return t && t->page && FLDisField(t->page) ? FLDgetHwnd(t->page) : 0;
}

qpanetab* fldtpane::findTabOfWindow(os::Win win)
{
    // The test of win matters: pageWindow gives 0 for a tab without a page, so a zero window would
    // otherwise match such a tab.
    for (int i = 0; win && i < tabCount && i < int(tabs.size()); ++i)
        if (pageWindow(tabs[size_t(i)].get()) == win)
            return tabs[size_t(i)].get();
    return nullptr;
}

// ---- adding and removing

int16_t fldtpane::addTab(fldpane* page, int position)
{
    auto t = std::make_unique<qpanetab>();
    t->page = page;
    if (page)
        page->owner = this;
    // Records beyond the count belong to no tab: a new one goes before them.
    size_t at = size_t(tabCount);
    // The position is the number of tabs that stay in front: with 5 tabs, position 2 makes the new
    // one the third. Zero, a negative value or one not below tabCount appends it.
    if (position > 0 && position < tabCount)
        at = size_t(position);
    tabs.insert(tabs.begin() + ptrdiff_t(at), std::move(t));
    ++tabCount;
    requestLayout();
    if (paged() && page) {
        page->foreground = foreground;
        page->background = background;
        page->pattern = pattern;
    }
    // The result is the new count, which is the new tab's number only if it was appended.
    return tabCount;
}

fldtpage* fldtpane::newPage()
{
    FLDCREATE record;
    record.initFromParent(this, nullptr);
    // The page starts hidden; currentTab shows its window when its tab becomes current.
    record.style &= ~uint32_t(FLDstyleVisible);
    record.insertAfter = lastChild;
    // A pane too narrow for a page yields an inverted or empty rectangle, which is replaced by an
    // all-zero one.
    getPageRect(record.rect);
    if (record.rect.right <= record.rect.left)
        record.rect = qrect{0, 0, 0, 0};
    auto* page = new fldtpage(&record);
    page->setDefaults();
    page->createWindow(record);
    if (os::Win w = FLDgetHwnd(page))
        WNDshowWindow(w, 0);
    addTab(page, 0);
    return page;
}

void fldtpane::removeTab(int n)
{
    if (n < 1 || n > int(tabs.size()))
        return;
    // The record leaves the list before anything is deleted, so the searches below see only the
    // remaining tabs. It stays alive in t until the end of the method.
    std::unique_ptr<qpanetab> t = std::move(tabs[size_t(n - 1)]);
    tabs.erase(tabs.begin() + (n - 1));
    // A record beyond the count is not a tab, so removing it changes neither tabCount nor current.
    if (n <= tabCount) {
        --tabCount;
        if (toVisible(n) == current || current > visibleTabCount())
            current = int16_t(std::max(0, current - 1));
    }
    // Another tab may name the same page; then the page and what lies on it stay.
    bool sharedPage = false;
    for (const auto& other : tabs)
        sharedPage |= other->page == t->page;
    if (t->page && FLDisField(t->page) && !sharedPage) {
        // The fields on the page go with it.
        const os::Win w = FLDgetHwnd(t->page);
        for (fldbasic* f = firstChild; f;) {
            fldbasic* next = f->nextSibling;
            // The page is compared by itself because isPage no longer finds it: its record has
            // already left tabs.
            if (f != t->page && !isPage(*this, f) && FLDgetHwnd(f) &&
                os::winParent(FLDgetHwnd(f)) == w)
                delete f;
            f = next;
        }
        // So do the objects drawn on it that are not shown on every page.
        for (size_t i = objects.size(); i-- > 0;)
            if (objects[i] && objects[i]->window == w && !findShared(objects[i].get()))
                objects.erase(objects.begin() + ptrdiff_t(i));
        delete t->page;
    }
    requestLayout();
}

// ---- the current tab

void fldtpane::currentTab(int n, bool storeOnly)
{
    // Only the number is kept here: no page is opened, closed, shown or hidden.
    if (storeOnly) {
        current = int16_t(n);
        return;
    }
    // Has to run while current still names the tab being left, as objects without a page are
    // placed on the current one.
    adoptObjects();
    qpanetab* old = current ? findTab(current, true) : nullptr;
    qpanetab* next = findTab(n, true);
    fldpane* oldPage = old && old->page && FLDisField(old->page) ? old->page : nullptr;
    fldpane* newPage = next && next->page && FLDisField(next->page) ? next->page : nullptr;
    if (oldPage) {
        // Two tabs can share a page. Its window then stays visible, though the page is still
        // closed and opened again.
        if (oldPage != newPage)
            WNDshowWindow(FLDgetHwnd(oldPage), 0);
        oldPage->closePage();
    }
    current = int16_t(n);
    if (singleRow())
        scrollToTab(n);
    // With n = 0 or a tab without a page, the old page has been hidden and no other takes its
    // place.
    if (!next || !newPage)
        return;
    newPage->openPage();
    if (oldPage == newPage)
        return;
    // The shared fields and objects move onto the new page.
    const os::Win w = FLDgetHwnd(newPage);
    for (const qpaneshared& s : shared) {
        if (s.object && holdsObject(s.object))
            s.object->window = w;
        else if (s.field && FLDisField(s.field) && FLDgetHwnd(s.field))
            WNDsetParent(FLDgetHwnd(s.field), w);
    }
    WNDshowWindow(w, 1);
}

bool fldtpane::selectTab(int n, const qpoint* point)
{
    // n is an absolute number. Choosing the tab that is already current succeeds below without
    // sending an event.
    if (!isTabSelectable(n))
        return false;
    const int visible = toVisible(n);
    if (visible == current)
        return true;
    eventTab = int16_t(n);
    // The handler may delete the pane. The serial number is taken beforehand, and if FLDisSame
    // then fails no member may be touched, not even to reset eventTab.
    const uint32_t serial = serialNumber;
    const bool accepted =
        EVsendFieldEvent(FLDevTabChanging, this, point, nullptr, FLDgetHwnd(this), true, nullptr, 0, false, n);
    if (!FLDisSame(this, serial))
        return false;
    // A refusal leaves no pending tab behind, so the same tab can be asked for again.
    eventTab = 0;
    if (!accepted)
        return false;
    if (inDesign())
        previousTab = current;
    currentTab(toVisible(n));
    redrawPane();
    return true;
}

// ---- hidden and disabled tabs

bool fldtpane::setTabDisabled(int n, bool disabled)
{
    qpanetab* t = findTab(n, false);
    if (!t)
        return false;
    if (t->disabled() == disabled)
        return true;
    // The bit is set before firstSelectable is asked, so the search cannot return this very tab.
    // If it finds none, the bit is taken back and the call fails with the current tab unchanged.
    t->flags = uint8_t(disabled ? t->flags | tabDisabled : t->flags & ~tabDisabled);
    if (disabled && toVisible(n) == current) {
        const int to = firstSelectable();
        if (!to) {
            t->flags &= uint8_t(~tabDisabled);
            return false;
        }
        currentTab(toVisible(to));
    }
    redrawPane();
    return true;
}

bool fldtpane::setTabHidden(int n, bool hidden)
{
    qpanetab* t = findTab(n, false);
    if (!t)
        return false;
    if (t->hidden() == hidden)
        return true;
    // Taken before the flag changes, because current is a visible number and may mean another tab
    // afterwards.
    qpanetab* old = currentRecord();
    const bool hidingCurrent = hidden && t == old;
    const bool hasLater = hidingCurrent && current < visibleTabCount();
    t->flags = uint8_t(hidden ? t->flags | tabHidden : t->flags & ~tabHidden);
    // Hiding the current tab needs another tab that can be current, whichever way it is found.
    const int to = hidingCurrent ? firstSelectable() : 0;
    if (hidingCurrent && !to) {
        t->flags &= uint8_t(~tabHidden);
        return false;
    }
    // A current tab that is the first or has shown tabs after it gives way to the first selectable
    // one: with A, B, C and B current, hiding B makes A current.
    if (hidingCurrent && (current == 1 || hasLater)) {
        if (old->page && FLDisField(old->page))
            WNDshowWindow(FLDgetHwnd(old->page), 0);
        current = 0;
        computeTabWidths();
        currentTab(toVisible(to));
    } else {
        if (old && old->page && FLDisField(old->page))
            WNDshowWindow(FLDgetHwnd(old->page), 0);
        // The old number no longer fits the new numbering. With 0, currentTab looks up no old tab
        // and so cannot close the wrong page; that is why the old page is hidden by hand just
        // above.
        current = 0;
        int again = 0, lastSelectable = 0;
        // Finds the new number of the tab that was current: with A, B, C and C at 3, hiding A
        // gives again = 2. If C itself is hidden, again stays 0 and lastSelectable is 2, so B
        // becomes current, provided it is not disabled.
        for (int v = 1; v <= visibleTabCount(); ++v) {
            if (findTab(v, true) == old)
                again = v;
            if (!findTab(v, true)->disabled())
                lastSelectable = v;
        }
        computeTabWidths();
        // The current tab hidden as the last visible one: the last tab that can be current.
        currentTab(again ? again : lastSelectable);
    }
    computeTabWidths();
    redrawPane();
    return true;
}

// ---- fields on pages

qpaneshared* fldtpane::findShared(fldbasic* field)
{
    // The result points into the vector, so it is valid only until an entry is added or erased.
    for (qpaneshared& s : shared)
        if (field && s.field == field)
            return &s;
    return nullptr;
}

qpaneshared* fldtpane::findShared(fldbobj* object)
{
    for (qpaneshared& s : shared)
        if (object && s.object == object)
            return &s;
    return nullptr;
}

bool fldtpane::holdsObject(const fldbobj* object) const
{
    for (const auto& o : objects)
        if (object && o.get() == object)
            return true;
    return false;
}

void fldtpane::adoptObjects()
{
    // An object removed from the pane leaves no shared entry behind.
    for (size_t i = shared.size(); i-- > 0;)
        if (shared[i].object && !holdsObject(shared[i].object))
            shared.erase(shared.begin() + ptrdiff_t(i));
    // Without a current page window there is nowhere to put stray objects, and they stay as they
    // are until a later call.
    const os::Win page = pageWindow(currentRecord());
    if (!page)
        return;
    for (auto& o : objects)
        if (o && !findTabOfWindow(o->window))
            o->window = page;
}

int fldtpane::objectTab(fldbobj* object, int newTab)
{
    // Both tab numbers are absolute. newTab = 0 only asks, and a result of 0 means that the object
    // is not the pane's, the new tab has no page window, or no tab was found.
    if (!holdsObject(object))
        return 0;
    adoptObjects();
    // Looked up after adoptObjects, which can erase entries and would leave an earlier pointer
    // stale.
    qpaneshared* s = findShared(object);
    if (newTab != 0) {
        qpanetab* to = findTab(newTab, false);
        if (!to || !pageWindow(to))
            return 0;
        if (s) {
            // A shared object stays on the page where it is now; only the tab it returns to
            // changes.
            s->homeTab = int16_t(newTab);
        } else {
            // Invalidated in both windows, so that the old place is repainted without the object
            // and the new one with it.
            object->invalidate(object->window);
            object->window = pageWindow(to);
            object->invalidate(object->window);
        }
    }
    if (s)
        return s->homeTab;
    qpanetab* t = findTabOfWindow(object->window);
    return t ? absoluteNumber(t) : 0;
}

void fldtpane::setObjectShared(fldbobj* object, bool on, int homeTab)
{
    if (!holdsObject(object))
        return;
    adoptObjects();
    qpaneshared* s = findShared(object);
    // An object already shared keeps its home tab; objectTab changes that. In design mode a newly
    // shared object stays on its own page instead of moving to the current one.
    if (on && !s) {
        shared.push_back(qpaneshared{nullptr, object, int16_t(homeTab)});
        if (!inDesign() && homeTab != currentAbsolute())
            if (os::Win page = pageWindow(currentRecord()))
                object->window = page;
    } else if (!on && s) {
        // Copied first, because s points into the vector that the next line erases from.
        const int home = s->homeTab;
        shared.erase(shared.begin() + (s - shared.data()));
        if (os::Win page = pageWindow(findTab(home, false)))
            object->window = page;
    }
}

int fldtpane::fieldTab(fldbasic* field, int newTab)
{
    if (!field || !FLDisField(field))
        return 0;
    qpaneshared* s = findShared(field);
    if (newTab != 0) {
        qpanetab* to = findTab(newTab, false);
        if (!to)
            return 0;
        if (s)
            s->homeTab = int16_t(newTab);
        else if (FLDgetHwnd(field) && pageWindow(to))
            WNDsetParent(FLDgetHwnd(field), pageWindow(to));
    }
    if (s)
        return s->homeTab;
    // Climbs through the parent windows, so a field inside another container on a page is still
    // traced to its tab.
    for (os::Win w = FLDgetHwnd(field) ? os::winParent(FLDgetHwnd(field)) : 0; w; w = os::winParent(w))
        if (qpanetab* t = findTabOfWindow(w))
            return absoluteNumber(t);
    return 0;
}

void fldtpane::setFieldShared(fldbasic* field, bool on, int homeTab)
{
    if (!field || !FLDisField(field))
        return;
    // Works as setObjectShared does, but moves the field by giving its window a new parent. A
    // field without a window is only recorded.
    qpaneshared* s = findShared(field);
    if (on && !s) {
        shared.push_back(qpaneshared{field, nullptr, int16_t(homeTab)});
        if (!inDesign() && homeTab != currentAbsolute())
            if (os::Win page = pageWindow(currentRecord()); page && FLDgetHwnd(field))
                WNDsetParent(FLDgetHwnd(field), page);
    } else if (!on && s) {
        const int home = s->homeTab;
        shared.erase(shared.begin() + (s - shared.data()));
        if (os::Win page = pageWindow(findTab(home, false)); page && FLDgetHwnd(field))
            WNDsetParent(FLDgetHwnd(field), page);
    }
}

void fldtpane::childRemoved(fldbasic* child)
{
    // Drops the child's shared entry and every tab's pointer to it, so that neither outlives it.
    // The tab itself remains, without a page.
    if (!dying) {
        if (qpaneshared* s = findShared(child))
            shared.erase(shared.begin() + (s - shared.data()));
        for (const auto& t : tabs)
            if (t->page == child)
                t->page = nullptr;
    }
    fldcontainer::childRemoved(child);
}

// ---- captions, tooltips, icons

bool fldtpane::setTabCaption(qpanetab& t, const std::string& text)
{
    // Built apart and copied only on success, so a text that cannot be set leaves the old caption
    // in place.
    FLDtextCalc made;
    if (!made.set(context, text))
        return false;
    t.caption = made;
    requestLayout();
    return true;
}

bool fldtpane::setTabTooltip(qpanetab& t, const std::string& text)
{
    // Like the caption, but no new layout is requested.
    FLDtextCalc made;
    if (!made.set(context, text))
        return false;
    t.tooltip = made;
    return true;
}

void fldtpane::setTabIcon(qpanetab& t, int32_t iconId, bool redraw)
{
    t.iconId = iconId;
    if (redraw) {
        requestLayout();
        redrawPane();
    }
}

std::string fldtpane::tabCaptionText(const qpanetab& t)
{
    if (t.caption.empty())
        return {};
    // In design mode the caption is shown as it was written, otherwise as its evaluated result.
    return inDesign() ? t.caption.source : t.caption.evaluate(255);
}

bool fldtpane::setTabCount(int n)
{
    if (n < 1 || n > TPANEmaxTabs)
        return false;
    // Lowering the count keeps the records, so raising it again restores their pages and captions
    // first. Going from 5 to 3 and then to 6 brings two records back and creates one new page.
    while (tabCount < n) {
        if (tabCount < int(tabs.size())) {
            ++tabCount;  // a record kept from an earlier reduction comes back
            continue;
        }
        fldtpage* page = newPage();
        // newPage has already raised tabCount through addTab, so the new tab is at tabCount - 1.
        qpanetab* t = tabs[size_t(tabCount - 1)].get();
        setTabCaption(*t, TPANEnumberedText(TPANEtextNewTab, tabCount));
        (void)page;
    }
    while (tabCount > n) {
        // The tab before the last one takes over; a hidden one cannot be current, so the nearest
        // shown tab before it does (its page is shown).
        if (currentAbsolute() == tabCount) {
            // With A, B hidden and C current, going from 3 to 2 skips B and makes A current. If no
            // shown tab is left, 0 leaves the pane without a current one.
            int before = tabCount - 1;
            while (before >= 1 && findTab(before, false)->hidden())
                --before;
            currentTab(before >= 1 ? toVisible(before) : 0);
        }
        // Comes after currentTab, which still has to find the last tab to hide and close its page.
        --tabCount;
    }
    if (singleRow() && firstShown > tabCount)
        firstShown = tabCount;
    if (current > visibleTabCount())
        currentTab(visibleTabCount());
    requestLayout();
    redrawPane();
    return true;
}

void fldtpane::redrawPane()
{
    if (os::Win w = FLDgetHwnd(this))
        WNDinvalidateRect(w, nullptr);
}

// ---- the field base's operations

void fldtpane::setDefaults()
{
    fldcontainer::setDefaults();
    FLDtextSpec spec = textSpec;
    spec.style = 0;
    spec.colour = 0x80000008u;
    if (drawStyle() == TPANEstacked)
        spec.property = (spec.property & ~0x3u) | 2u;  // captions centred
    textSpec = spec;
    extra1 = 0;
    foreground = 0x80000005u;
    background = TPANEfaceColour;
    currentColour = otherColour = TPANEfaceColour;
    extra2 = (drawStyle() == TPANEslanted || drawStyle() == TPANEcurved) ? 0x808080 : 0;
}

void fldtpane::setDefaultStyle()
{
    fldcontainer::setDefaultStyle();
    // The focus passes to the fields on the pages unless the strip takes it.
    if (!(style & TPANEstripFocus) || paged())
        windowFlags |= FLDwNoFocus;
}

void fldtpane::createWindow(FLDCREATE& record)
{
    record.exStyle |= 0x40000;
    fldcontainer::createWindow(record);
    // The shared default is added only when the pane has no draw style, so a style chosen for the
    // pane is not mixed with it.
    if (!drawStyle())
        style |= TPANEdefaultStyle();
    if (parent && FLDisField(parent))
        parent->eventProc(FLDgetHwnd(parent), 1034, 0, record.number, 0);
    // Number 1 is a visible number, so hidden tabs at the front are passed over.
    if (tabCount) {
        computeTabWidths();
        currentTab(1);
    }
}

bool fldtpane::eraseBackground(os::Win win, os::Dc*) { return win == FLDgetHwnd(this); }

void fldtpane::getColours(uint32_t& fore, uint32_t& back, uint16_t& pat)
{
    if (paged() || (style & TPANEerasingStrip)) {
        fldcontainer::getColours(fore, back, pat);
        return;
    }
    fore = foreground;
    // The default colour is a marker, not a colour to paint with, so the face colour replaces it.
    back = currentColour == TPANEdefaultColour ? TPANEfaceColour : currentColour;
    pat = 0;
}

void fldtpane::becomeHot()
{
    fldcontainer::becomeHot();
    if (style & TPANEstripFocus)
        redrawPane();
}

void fldtpane::loseHot()
{
    fldcontainer::loseHot();
    if (style & TPANEstripFocus)
        redrawPane();
}

void fldtpane::updateState()
{
    if (!inDesign())
        FLDapplyEntryRule(this, false);
    fldcontainer::updateState();
}

void fldtpane::setIdeStyle(bool themed, bool withIcons)
{
    // The old draw style and row bits are cleared first, so that nothing of the former look mixes
    // with the new one.
    style &= ~(uint32_t(TPANEdrawStyle) | TPANEsingleRow | 0xF0000000u);
    style |= themed ? TPANEthemed : TPANEsingleRow;
    if (withIcons)
        style |= TPANEicons;
    requestLayout();
    // The strip starts again at its first tab, as the former scroll position belonged to the old
    // layout.
    firstShown = 1;
    redrawPane();
}
