// ide/notationbrowser/catalogwindow: the catalog on the display (window 60, at most one): the tab
// strip of the shown tabs, the group list on the left and the name list on the right, and the
// info line below them. It follows the window behind it whenever it becomes active; the current
// group and name line of every tab outlive the window. See catalog.h.
#include <algorithm>
#include <array>
#include <memory>
#include <new>

#include "core/config.h"
#include "core/strings.h"
#include "fields/entry.h"
#include "fields/field.h"
#include "fields/fieldevent.h"
#include "fields/tabstrip.h"
#include "ide/compstore/compstorewindow.h"
#include "ide/methodeditor/methodeditor.h"
#include "ide/notationbrowser/catalog.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "listfields/headedlist.h"
#include "platform/shell.h"
#include "platform/xwnd.h"
#include "windows/dialogfields.h"
#include "windows/standins.h"

namespace {

// The notifications that refill the lists: a library closed or opened, classes changed, and the
// general change (whose value 6006 also rebuilds the name tables).
enum : int { noteLibraryClosed = 28, noteLibraryOpened = 29, noteClassesChanged = 30, noteChanged = 35 };
constexpr intptr_t rebuildTables = 6006;
// The window's settings.
constexpr int settingsGroup = 7;
constexpr int cfgTabMask = 1003;
// The default rectangle keeps this margin from the work area's edges.
constexpr int16_t screenMargin = 5;
// The system colour of a button's text, which the tab names take.
constexpr uint32_t buttonText = 0x80000012;
// The component store's window, which the catalog looks past for its context.
constexpr int32_t storeWindowId = 1600;

// Both arrays are indexed by the tab number itself, and tabs count from 1, so they have one slot
// more than there are tabs and slot 0 stands for no tab. The stored lines also count from 1; 0
// means that no line is current.
struct CATstate {
    int tab = CATtabVariables;
    std::array<int32_t, CATtabCount + 1> groupLine{0, 1, 1, 1, 1, 1, 1, 1, 0};
    std::array<int32_t, CATtabCount + 1> nameLine{0, 1, 1, 1, 1, 1, 1, 1, 0};
    // Bit t - 1 stands for tab t: a mask of 5 shows tabs 1 and 3.
    uint32_t tabMask = CATallTabs;
};
// The state lives in one static, not in the window, so it can be read and changed while no catalog
// is open.
CATstate& state()
{
    static CATstate s;
    return s;
}

// A null field is ignored. The length is cut to 255 while it is still a size_t, before it is
// narrowed to int32_t.
void setText(fldbasic* f, const std::string& text)
{
    if (f)
        FLDsetText(f, STRtagInternal, text.data(), int32_t(std::min<size_t>(text.size(), 255)), true);
}

// The record is static, so the pointer given to the base constructor stays valid after that
// constructor returns.
const FLDCREATE* windowRecord()
{
    static FLDCREATE r = [] {
        FLDCREATE c;
        c.kind = CATwindowId;
        return c;
    }();
    return &r;
}

class catalogwindow : public fldDialogWindow {
public:
    catalogwindow() : fldDialogWindow(windowRecord()) {}

    // The strip reports a position counted from 1, not a tab number. With tabs 1, 3 and 4 shown,
    // lp 2 selects shownTabs[1], which is tab 3. A position outside the strip goes on to the base
    // class.
    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override
    {
        if (message == TABmChanged && lp >= 1 && size_t(lp) <= shownTabs.size()) {
            selectTab(shownTabs[size_t(lp - 1)]);
            return 1;
        }
        return fldDialogWindow::eventProc(win, message, wp, lp, flag);
    }

    void activate(bool on) override
    {
        fldDialogWindow::activate(on);
        if (!on)
            return;
        // Only the library of this copy may be used after takeContext: its locals pointer can
        // refer to a record that takeContext frees.
        const CATcontext before = context;
        // From CATtabHash on, an unchanged library keeps the group list and has just the names
        // read again. The test compares tab numbers, so it depends on the order in which the tabs
        // are numbered.
        takeContext();
        // Only the class-based tabs depend on more than the context library.
        if (state().tab >= CATtabHash && before.library == context.library)
            fillNames(state().nameLine[size_t(state().tab)]);
        else
            fillGroups(state().groupLine[size_t(state().tab)], state().nameLine[size_t(state().tab)]);
    }

    intptr_t broadcast(int notification, intptr_t first, intptr_t second) override
    {
        if (notification == noteLibraryClosed || notification == noteLibraryOpened ||
            notification == noteClassesChanged || notification == noteChanged) {
            // The tables are replaced before the refill below, so that the lists are filled with
            // the new tables in place.
            if (notification == noteChanged && first == rebuildTables) {
                CATfreeGroupTables();
                CATbuildGroupTables();
            }
            // The context holds a plain pointer to its library, which may be the very one that has
            // closed, so it is taken afresh before anything is filled from it.
            takeContext();
            fillGroups(state().groupLine[size_t(state().tab)], state().nameLine[size_t(state().tab)]);
        }
        return fldDialogWindow::broadcast(notification, first, second);
    }

    void handleChildEvent(fldbasic* child, fldevent& event, qevent*& result) override
    {
        // An event without a child gets number 0 and falls through to the base class.
        const int32_t n = child ? child->number : 0;
        if ((n == CATfieldGroups || n == CATfieldNames) && (event.code == FLDevClick || event.code == FLDevDoubleClick)) {
            auto* list = dynamic_cast<fldhlist*>(child);
            const int32_t line = list ? list->current : 0;
            if (n == CATfieldGroups) {
                // A click on the group that is already current leaves the names and the chosen
                // name line alone; another group starts at its first name.
                if (line != state().groupLine[size_t(state().tab)]) {
                    state().groupLine[size_t(state().tab)] = line;
                    fillNames(1);
                }
            } else {
                // The line is stored even when it is 0; showInfo then shows the group alone. A
                // double click pastes only when the line lies within the names, since the lookup
                // uses line - 1.
                state().nameLine[size_t(state().tab)] = line;
                showInfo();
                if (event.code == FLDevDoubleClick && line >= 1 && size_t(line) <= names.lines.size())
                    CATpasteEntry(names.lines[size_t(line - 1)].name);
            }
            return;
        }
        fldDialogWindow::handleChildEvent(child, event, result);
    }

    void build()
    {
        groupList = WNDreplaceStandIn<fldhlist>(this, CATfieldGroups);
        nameList = WNDreplaceStandIn<fldhlist>(this, CATfieldNames);
        tabStrip = WNDreplaceStandIn<fldtabstrip>(this, CATfieldTabs);
        info = WNDfieldByNumber(this, CATfieldInfo);
        // One column of names each: no header over them.
        for (fldhlist* l : {groupList, nameList})
            if (l) {
                l->setColumnCount(1);
                l->headerHidden = true;
            }
        // The strip around its tabs is the window's face, not a colour of its own.
        if (tabStrip) {
            tabStrip->windowFlags |= FLDwTransparent;
            tabStrip->selectedText = tabStrip->unselectedText = buttonText;
        }
        showTabs();
    }

    // Builds shownTabs and the captions in the same pass, so that strip position n always belongs
    // to shownTabs[n - 1]. state().tabMask must be set before.
    void showTabs()
    {
        shownTabs.clear();
        std::string captions;
        for (int t = 1; t <= CATtabCount; ++t)
            if (state().tabMask & (1u << (t - 1))) {
                shownTabs.push_back(t);
                captions += (captions.empty() ? "" : ",") + CATtabCaption(t);
            }
        // A remembered tab that the mask now hides gives way to the first one shown.
        if (std::find(shownTabs.begin(), shownTabs.end(), state().tab) == shownTabs.end() && !shownTabs.empty())
            state().tab = shownTabs.front();
        if (tabStrip) {
            tabStrip->setTabs(captions, false);
            tabStrip->setCurrentTab(stripIndex(state().tab));
        }
    }

    // The way back from a tab number to its strip position, counted from 1: with tabs 1 and 3
    // shown, tab 3 is at 2. A hidden tab gives 0, which callers use as the test for being shown.
    int stripIndex(int tab) const
    {
        const auto at = std::find(shownTabs.begin(), shownTabs.end(), tab);
        return at == shownTabs.end() ? 0 : int(at - shownTabs.begin()) + 1;
    }

    bool selectTab(int tab)
    {
        if (!stripIndex(tab))
            return false;
        // The tab is stored first because the fill methods read it to find their slots in the
        // state.
        state().tab = tab;
        // When the call comes from the strip's own change message the strip may already stand on
        // this tab, and it is then not set again.
        if (tabStrip && tabStrip->current != stripIndex(tab))
            tabStrip->setCurrentTab(stripIndex(tab));
        fillGroups(state().groupLine[size_t(tab)], state().nameLine[size_t(tab)]);
        return true;
    }

    // The class of the first window behind that has one: a method editor's; else the first open
    // library.
    void takeContext()
    {
        // Starting from an empty context makes a null library after the loop mean that no usable
        // method editor was found.
        context = CATcontext{};
        for (xwnd* o = nullptr; XWNDnextWindow(o);) {
            if (o->closed || o->id == CATwindowId || o->id == storeWindowId)
                continue;
            if (methodeditor* e = MEDeditorOf(o)) {
                // An editor whose class library is missing or no longer open is passed over, and
                // the search goes on behind it.
                if (!e->cls.library || !APPlibIsOpen(e->cls.library))
                    continue;
                context.library = e->cls.library;
                context.classNumber = e->cls.number;
                // The member locals owns the record and context.locals only borrows it, so the
                // borrowed pointer is good until the next reset. An editor without a current
                // method leaves it null.
                locals.reset();
                if (e->currentMethod >= 1)
                    locals.reset(e->lines.getVariables(true));
                context.locals = locals.get();
                break;
            }
        }
        if (!context.library)
            context.library = static_cast<tqappfile*>(APPlibFirst(false));
        if (windowObject) {
            str255 title(CATtitle(context.library).c_str(), STRtagInternal);
            XWNDsetTitle(windowObject, title);
        }
    }

    // Refills the group list and then the names, ending with the info line. The wanted lines are
    // passed by value, so the stored ones can be overwritten on the way.
    void fillGroups(int32_t groupLine, int32_t nameLine)
    {
        groups = CATfillGroups(state().tab, context);
        if (groupList) {
            groupList->clearLines();
            for (const CATgroupLine& g : groups)
                groupList->insertLine(groupList->getLineCount() + 1, g.name);
        }
        if (groupLine < 1 || size_t(groupLine) > groups.size())
            groupLine = groups.empty() ? 0 : 1;
        // Must be stored before fillNames runs, which takes its group from the state and not from
        // a parameter.
        state().groupLine[size_t(state().tab)] = groupLine;
        if (groupList && groupLine)
            groupList->setCurrentLine(groupLine, true);
        fillNames(nameLine);
    }

    void fillNames(int32_t nameLine)
    {
        const int32_t g = state().groupLine[size_t(state().tab)];
        // Without a valid group the names become empty, so the list is cleared instead of keeping
        // those of the group before.
        names = g >= 1 && size_t(g) <= groups.size() ? CATfillNames(state().tab, groups[size_t(g - 1)], context)
                                                     : CATlines{};
        if (nameList) {
            nameList->clearLines();
            for (const CATline& l : names.lines)
                nameList->insertLine(nameList->getLineCount() + 1, l.name);
        }
        if (nameLine < 1 || size_t(nameLine) > names.lines.size())
            nameLine = names.lines.empty() ? 0 : 1;
        state().nameLine[size_t(state().tab)] = nameLine;
        if (nameList && nameLine)
            nameList->setCurrentLine(nameLine, true);
        showInfo();
    }

    // Joins the current group and name as "group: name". If only one of them is valid it stands
    // alone, without the colon, and with neither the info line is emptied.
    void showInfo()
    {
        const int32_t g = state().groupLine[size_t(state().tab)];
        const int32_t n = state().nameLine[size_t(state().tab)];
        std::string text;
        if (g >= 1 && size_t(g) <= groups.size())
            text = groups[size_t(g - 1)].name;
        if (n >= 1 && size_t(n) <= names.lines.size())
            text += (text.empty() ? "" : ": ") + names.lines[size_t(n - 1)].name;
        setText(info, text);
    }

    fldhlist* groupList = nullptr;
    fldhlist* nameList = nullptr;
    fldtabstrip* tabStrip = nullptr;
    fldbasic* info = nullptr;
    // Element i holds the number of the tab at strip position i + 1.
    std::vector<int> shownTabs;
    CATcontext context;
    // Owner of the record that context.locals points to; RECDEFdelete frees it.
    std::unique_ptr<recdef, void (*)(recdef*)> locals{nullptr, RECDEFdelete};
    // Kept in step with the list on the display: line n of the group list is groups[n - 1], and
    // the same holds for names and the name list.
    std::vector<CATgroupLine> groups;
    CATlines names;
};

// The window is looked up by its id each time instead of being kept in a pointer, so there is none
// to go stale. A window already marked closed counts as not open.
catalogwindow* openCatalog()
{
    xwnd* o = XWNDfindById(CATwindowId);
    if (!o || o->closed)
        return nullptr;
    return dynamic_cast<catalogwindow*>(o->rootField);
}

// The template's size at the right edge of the work area, inset by the margin. The lists keep the
// template's place, so the window keeps its height too.
void placeWindow(xwnd* o)
{
    qrect r{};
    XWNDgetWindowRect(o, r);
    const int32_t width = r.right - r.left, height = r.bottom - r.top;
    const qrect area = WNDworkArea();
    const int32_t top = area.top + screenMargin;
    // On a work area from 0 to 1000, a template 400 wide is placed from 595 to 995. On an area too
    // narrow for it the left margin wins and the window becomes narrower; the bottom is cut in the
    // same way.
    qrect placed{int16_t(std::max<int32_t>(area.left + screenMargin, area.right - screenMargin - width)), int16_t(top),
                 int16_t(area.right - screenMargin),
                 int16_t(std::min<int32_t>(area.bottom - screenMargin, top + height))};
    CFGrect stored;
    CFGgetRect(settingsGroup, stored);
    // A stored rectangle without width or height counts as none and leaves the default.
    if (stored.right > stored.left && stored.bottom > stored.top)
        placed = qrect{int16_t(stored.left), int16_t(stored.top), int16_t(stored.right), int16_t(stored.bottom)};
    WNDkeepOnWorkArea(placed);
    XWNDsetRect(o, &placed);
}

}  // namespace

bool CATopenWindow(bool schemas)
{
    if (catalogwindow* w = openCatalog()) {
        XWNDbringToFront(w->windowObject, 1, 0);
        // If the schemas tab is hidden, selectTab refuses it and the window stays on its present
        // tab; the result is still true.
        if (schemas && state().tab != CATtabSchemas)
            w->selectTab(CATtabSchemas);
        return true;
    }
    if (!APPshell().frame)
        return false;
    auto* w = new (std::nothrow) catalogwindow();
    if (!w)
        return false;
    xwnd* o = WNDopenDialog(w, CATtemplate);  // deletes the window when it cannot be made
    if (!o)
        return false;
    // openCatalog finds the window by this id, so it is set before anything else is done with the
    // window.
    o->id = CATwindowId;
    // The default of -1 has every bit set and so shows all tabs. A stored mask without any known
    // tab, such as 0, also gives all of them, so the strip is not left empty.
    int32_t mask = -1;
    CFGget(settingsGroup, cfgTabMask, mask, -1);
    state().tabMask = uint32_t(mask) & CATallTabs ? uint32_t(mask) & CATallTabs : CATallTabs;
    // The order from here on matters: the tables come before the first fill, build sets up
    // shownTabs for stripIndex, and the context must be known when selectTab fills the lists.
    CATbuildGroupTables();
    w->build();
    placeWindow(o);
    if (schemas && w->stripIndex(CATtabSchemas))
        state().tab = CATtabSchemas;
    w->takeContext();
    if (!w->selectTab(state().tab))
        w->fillGroups(0, 0);
    // Shown only after the lists are filled and the window has its place.
    XWNDshow(o, 1);
    XWNDbringToFront(o, 1, 0);
    return true;
}

// Answers from the remembered tab, even while no catalog is open; CATcurrentTab gives 0 in that
// case.
bool CATisSchemaTab() { return state().tab == CATtabSchemas; }

int CATcurrentTab() { return openCatalog() ? state().tab : 0; }

bool CATselectTab(int tab)
{
    catalogwindow* w = openCatalog();
    return w && w->selectTab(tab);
}

// Unlike a click, this refills the names and goes back to the first one even when the group is
// already current.
bool CATselectGroup(int line)
{
    catalogwindow* w = openCatalog();
    if (!w || line < 1 || size_t(line) > w->groups.size())
        return false;
    state().groupLine[size_t(state().tab)] = line;
    if (w->groupList)
        w->groupList->setCurrentLine(line, true);
    w->fillNames(1);
    return true;
}

std::vector<std::string> CATshownGroups()
{
    std::vector<std::string> out;
    if (catalogwindow* w = openCatalog())
        for (const CATgroupLine& g : w->groups)
            out.push_back(g.name);
    return out;
}

std::vector<std::string> CATshownNames()
{
    std::vector<std::string> out;
    if (catalogwindow* w = openCatalog())
        for (const CATline& l : w->names.lines)
            out.push_back(l.name);
    return out;
}

// The first window that is neither closed, the catalog nor the component store decides alone: if
// its focus is not in an entry field the result is false, and windows further behind are not
// tried.
bool CATpasteEntry(const std::string& name)
{
    for (xwnd* o = nullptr; XWNDnextWindow(o);) {
        if (o->closed || o->id == CATwindowId || o->id == storeWindowId)
            continue;
        if (!o->focusField || !FLDisField(o->focusField))
            return false;
        auto* entry = dynamic_cast<flded*>(o->focusField);
        if (!entry)
            return false;
        // The name replaces the selected text; when start and end are equal, nothing is replaced
        // and it is inserted there.
        entry->replaceRange(name.data(), int32_t(name.size()), entry->selStart(), entry->selEnd());
        return true;
    }
    return false;
}

// 0 means the command was taken, 1 that it belongs to someone else. It is 0 even when the window
// could not be opened.
int CATapplicationCommand(int32_t command)
{
    if (command != CATwindowId)
        return 1;
    CATopenWindow(false);
    return 0;
}
