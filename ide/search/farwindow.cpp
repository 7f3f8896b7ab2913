// The find and replace window over the open libraries: see findwindow.h.
#include "ide/search/findwindow.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/config.h"
#include "core/queue.h"
#include "core/strings.h"
#include "core/ticks.h"
#include "fields/buttons.h"
#include "fields/checkbox.h"
#include "fields/combo.h"
#include "fields/entry.h"
#include "fields/field.h"
#include "fields/fieldevent.h"
#include "fields/fldnums.h"
#include "fields/tabstrip.h"
#include "ide/methodeditor/medmarks.h"
#include "ide/methodeditor/medshared.h"
#include "ide/methodeditor/methodeditor.h"
#include "ide/search/findresults.h"
#include "ide/search/libstore.h"
#include "ide/search/searchengine.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "listfields/headedlist.h"
#include "listfields/listbase.h"
#include "menus/menu.h"
#include "menus/popup.h"
#include "os/display.h"
#include "platform/gdicolours.h"
#include "platform/wndcomponents.h"
#include "platform/xwnd.h"
#include "print/textprint.h"
#include "rows/qlist.h"
#include "values/fldval.h"
#include "windows/dialogfields.h"
#include "windows/messageboxes.h"
#include "windows/standins.h"

namespace {

// The fields of the window; the three lists take the places of stand-ins 25, 30 and 31.
constexpr int32_t fieldTabs = 1, fieldFind = 11, fieldReplace = 13, fieldCase = 14, fieldWholeWord = 15,
                  fieldSelectedResults = 16, fieldRegex = 17, fieldCurrentMethod = 20, fieldSelectedLines = 21,
                  fieldFindFirst = 254, fieldFindNext = 3, fieldFindAll = 4, fieldReplaceOne = 5,
                  fieldReplaceAll = 6, fieldClear = 18, fieldPrint = 19, fieldResults = 25, fieldLibraries = 21,
                  fieldClasses = 24, placeLibraries = 30, placeClasses = 31, labelFind = 901, labelReplace = 902;
// The fields of the search page (the rest of the window is the scope page's).
constexpr int32_t searchPageFields[] = {fieldFind,          fieldReplace,   labelFind,       labelReplace,
                                        fieldCase,          fieldWholeWord, fieldRegex,      fieldSelectedResults,
                                        fieldCurrentMethod, fieldSelectedLines, fieldFindFirst, fieldFindNext,
                                        fieldFindAll,       fieldReplaceOne, fieldReplaceAll, fieldClear,
                                        fieldPrint};
// The buttons that start a search. update() enables or disables them as one group, then narrows
// the group to Find All and Replace All when the search is held to a method.
constexpr int32_t searchButtons[] = {fieldFindFirst, fieldFindNext, fieldFindAll, fieldReplaceOne, fieldReplaceAll};
// The bits of the options word kept in the settings.
constexpr int32_t optCaseSensitive = 1, optWholeWord = 2, optSelectedResults = 4, optRegex = 8;
// These numbers are what the tab strip reports and also what storeSettings() keeps, so renumbering
// them would change the meaning of a stored setting.
constexpr int tabSearch = 1, tabScope = 2;
constexpr int textTitle = 3148, textSelectedLinesScope = 3149, textCurrentMethodScope = 3150, textOneLibrary = 3141, textSomeLibraries = 3142, textAllLibraries = 3143,
              textOneClass = 3145, textSomeClasses = 3146, textAllClasses = 3147, textSearchTab = 15944,
              textScopeTab = 15945;
// The strip is built one pixel shorter than this, and the lists are placed in the client area that
// begins at this height, so both must change together.
constexpr int32_t tabHeight = 22;
// The notifications of a library closed and opened.
constexpr int FARnoteLibraryClosed = 28, FARnoteLibraryOpened = 29;
// The column titles and widths of the three lists.
constexpr int textResultWidths = 20011, textLibraryWidths = 20012, textClassWidths = 20013,
              textResultTitles = 15949, textLibraryTitles = 15950, textClassTitles = 15951;
// Class names in the title are cut to this length.
constexpr size_t titleClassLength = 128;

// Returned by reference so that FARopenWindow() can create the record and FARcloseWindow() can
// drop it. It is null before the first opening and after FARcloseWindow(); the window's own
// methods dereference it without a test, so the record must exist for as long as they run.
std::unique_ptr<FARsettings>& settingsRecord()
{
    static std::unique_ptr<FARsettings> s;
    return s;
}

// The caption of a tab: the text up to its first "~".
std::string tabCaption(int text)
{
    const std::string t = FARtext(text);
    // Without a "~" find() gives npos, and substr() then returns the whole text; "Search~x" would
    // give "Search".
    return t.substr(0, t.find('~'));
}

const FLDCREATE* windowRecord()
{
    // Static because a pointer to it is handed out: the record is filled once, on the first call,
    // and stays valid for each window constructed from it.
    static FLDCREATE r = [] {
        FLDCREATE c;
        c.kind = FARwindowId;
        return c;
    }();
    return &r;
}

// Reads either kind of text field. A combo is tested first because its text is taken from its
// entry part, while other fields go through FLDgetText(). A null field reads as an empty text.
std::string fieldText(fldbasic* f)
{
    if (!f)
        return std::string();
    if (auto* c = dynamic_cast<fldcombo*>(f))
        return c->entryText();
    str255 t;
    FLDgetText(f, t);
    return std::string(t.cstring(STRtagInternal), size_t(t.length()));
}

// The counterpart of fieldText(), with the same split between a combo and other fields. A null
// field is passed over: the cast of null yields null, and the second branch tests the pointer
// itself.
void setFieldText(fldbasic* f, const std::string& text)
{
    if (auto* c = dynamic_cast<fldcombo*>(f)) {
        c->setEntryText(text);
        return;
    }
    if (f)
        FLDsetText(f, STRtagInternal, text.data(), int32_t(text.size()), true);
}

// A field that is missing or isn't a check box counts as unticked, so a caller needs no test of
// its own.
bool isChecked(fldbasic* f)
{
    auto* c = dynamic_cast<fldcheck*>(f);
    return c && c->isTicked();
}

// Sets the tick and asks for a redraw; a field that is missing or of another type is ignored.
void setChecked(fldbasic* f, bool on)
{
    if (auto* c = dynamic_cast<fldcheck*>(f)) {
        c->setTicked(on);
        c->invalidateRect(nullptr);
    }
}

// A headed list in the place of a stand-in: its column titles and widths from texts ("," between
// columns).
template <class L = fldhlist>
L* makeList(fldbasic* parent, int32_t number, int32_t place, int titlesText, int widthsText)
{
    qrect client{};
    WNDgetClientRect(FLDgetHwnd(parent), &client);
    const qrect r = WNDretireStandIn(parent, place, qrect{0, tabHeight, client.right, client.bottom});
    FLDCREATE rec;
    rec.initFromParent(parent, nullptr);
    rec.number = number;
    rec.rect = r;
    rec.style |= FLDstyleVisible | FLDstyleVScroll;
    auto* list = new L(&rec);
    list->setDefaults();
    list->optionsA |= LSTaMultiple;
    const std::string titles = FARtext(titlesText);
    // The column count is the number of commas plus one: "A,B,C" has two commas and gives three
    // columns. The title text and the width text therefore have to describe the same number of
    // columns.
    list->setColumnCount(int32_t(std::count(titles.begin(), titles.end(), ',') + 1));
    list->setTitles(titles);
    list->setWidths(FARtext(widthsText));
    list->createWindow(rec);
    return list;
}

// The results list below has to reach the window before that class is defined. Only pointers and
// references to it can be used here, so the call of its command() goes through a free function
// defined after the class.
class FARwindow;
FARwindow* openWindow();
void runWindowCommand(FARwindow& window, int32_t command);

// The results list: its context menu offers clearing, printing, deleting the selected lines and
// the two sort orders.
class farResultsList : public fldhlist {
public:
    using fldhlist::fldhlist;
    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override
    {
        // The parameter carries a pointer to the point where the menu opens; without one the
        // message goes on to the base class. Once the menu has been shown the message counts as
        // handled, even if nothing was chosen.
        if (message == FLDmContextMenu && lp) {
            const qpoint at = *reinterpret_cast<const qpoint*>(lp);
            qmenuref ref;
            MENUcreateFresh(ref, FARresultsMenu);
            MENUbuildFromTexts(ref, FARresultsMenu + 1, false);
            bool anySelected = false;
            // List lines count from 1. The loop stops at the first selected line, as one is enough
            // to enable the delete command.
            for (int32_t n = 1; n <= getLineCount() && !anySelected; ++n)
                anySelected = isLineSelected(n);
            MENUenableCommand(ref, FARcmdDeleteSelected, anySelected);
            const int32_t command = MENUtrackCommand(ref, at.x, at.y, FLDgetHwnd(this));
            MENUrelease(ref);
            // A command of 0 means that nothing was chosen, and the window is then not looked up.
            // The menu has already been released here, so a command that rebuilds the list runs
            // with no menu left open.
            if (FARwindow* w = command ? openWindow() : nullptr)
                runWindowCommand(*w, command);
            return 1;
        }
        return fldhlist::eventProc(win, message, wp, lp, flag);
    }
};

// Walks the window chain from a null start, each call replacing the pointer with the next window.
// run() passes the count to FARcheckOpenWindows() before a single find or replace step.
int openWindows()
{
    int count = 0;
    xwnd* o = nullptr;
    while (XWNDnextWindow(o) && o)
        ++count;
    return count;
}

// The window between the user and the search engine. Fields are read into the shared settings
// record, the scope pages' choices into "scope", and run() hands both to FARsearch(), which goes
// on from "position". The result rows live outside the window and are only shown here, so they
// outlast it. Scope, lists and title must agree: whoever changes the scope calls showLibraries()
// or showClasses(), then update().
class FARwindow : public fldDialogWindow {
public:
    FARwindow() : fldDialogWindow(windowRecord()) {}
    // The histories are written when the window dies, by whichever way it was closed.
    // storeHistories() uses only members, not the settings record, so it does not depend on that
    // record still being there.
    ~FARwindow() override { storeHistories(); }

    // The order matters. The fields must stand before options and histories are put into them, and
    // the lists before fillScope() fills them. "constructed" is set near the end, so calls of
    // update() made on the way do nothing and the title and buttons are set once, from complete
    // data.
    void build(void* library, const std::string& className)
    {
        qrect client{};
        WNDgetClientRect(FLDgetHwnd(this), &client);
        tabs = WNDmakeInPlaceOf<fldtabstrip>(this, fieldTabs, qrect{0, 0, client.right, tabHeight - 1}, FLDstyleVisible);
        tabs->windowFlags |= FLDwTransparent;
        // Its captions in the face's text colour, as the catalog's: the strip's default grey reads
        // as a disabled strip on the window's face.
        tabs->selectedText = tabs->unselectedText = GDIcolourNumber(os::sys::btnText);
        // The strip takes its captions as one text with a comma between tabs, in the order of the
        // tab numbers: search is 1 and scope is 2.
        tabs->setTabs(tabCaption(textSearchTab) + "," + tabCaption(textScopeTab), false);
        // Makes this window the receiver of the strip's notifications; eventProc() answers them by
        // changing the page.
        tabs->notify = this;
        tabs->notifySerial = serialNumber;
        // The two texts are entries with their histories dropping down under them.
        for (int32_t n : {fieldFind, fieldReplace})
            if (auto* c = WNDreplaceStandIn<fldcombo>(this, n))
                c->linesShown = FARhistoryEntries;
        for (int32_t n : {fieldCase, fieldWholeWord, fieldRegex, fieldSelectedResults, fieldCurrentMethod})
            WNDreplaceStandIn<fldcheckbound>(this, n, 0, PUSHstyleNone);
        // The check box numbered as the scope page's library list is kept before the list takes
        // its number.
        selectedLines = WNDreplaceStandIn<fldcheckbound>(this, fieldSelectedLines, 0, PUSHstyleNone);
        results = makeList<farResultsList>(this, fieldResults, fieldResults, textResultTitles, textResultWidths);
        libraries = makeList(this, fieldLibraries, placeLibraries, textLibraryTitles, textLibraryWidths);
        classes = makeList(this, fieldClasses, placeClasses, textClassTitles, textClassWidths);
        WNDsetFloat(results->fieldWindow, 10);
        loadOptions();
        loadHistories();
        fillScope(library, className);
        reloadResults();
        showPage(currentTabSetting());
        // From here on update() and activate() do their work; both return early or skip it while
        // this is false.
        constructed = true;
        update();
    }

    // Number 21 belongs to both a check box and the library list, so a search by number could find
    // the wrong one. This function settles it for the check box; the list has to be reached
    // through its member pointer. showPage() depends on this, since 21 stands among the search
    // page's fields.
    fldbasic* field(int32_t number) { return number == fieldSelectedLines ? selectedLines : WNDfieldByNumber(this, number); }

    // ---- options and histories
    void loadOptions()
    {
        // The first option is stored the other way round from the record: its bit means case
        // sensitive, the record holds ignoreCase. A word of 5 is 1 + 4, so case counts and only
        // selected results are replaced, with whole word and regular expression off. Without a
        // stored word all four bits are 0 and case is ignored.
        FARsettings& s = *settingsRecord();
        int32_t word = 0;
        CFGget(FARhistoryGroup, FARoptionsKey, word, 0);
        s.ignoreCase = (word & optCaseSensitive) == 0;
        s.wholeWord = (word & optWholeWord) != 0;
        s.regularExpression = (word & optRegex) != 0;
        options.selectedResultsOnly = (word & optSelectedResults) != 0;
        setChecked(field(fieldCase), !s.ignoreCase);
        setChecked(field(fieldWholeWord), s.wholeWord);
        setChecked(field(fieldRegex), s.regularExpression);
        setChecked(field(fieldSelectedResults), options.selectedResultsOnly);
        setChecked(field(fieldCurrentMethod), false);
        setChecked(selectedLines, false);
        // Being held to a method is not kept between windows, since it depends on an editor that
        // is open now. It starts off, and findTargetEditor() then decides which boxes can be
        // ticked.
        options.currentMethodOnly = options.selectedLinesOnly = false;
        findTargetEditor();
    }

    // ---- the method editor a search may be held to: the frontmost one that shows one method of
    // its own class
    methodeditor* targetEditor()
    {
        // The conditions are tested at each call and not just when the target is found, because
        // the editor may since have moved to another method. Null means that a search can't be
        // held: no editor, no current method, no class, or a method that is inherited.
        fldbasic* f = target.get();
        methodeditor* e = f ? dynamic_cast<methodeditor*>(f) : nullptr;
        return e && e->currentMethod >= 1 && MEDhasClass(e->cls) && !MEDisInheritedMethod(*e, e->currentMethod) ? e
                                                                                                              : nullptr;
    }

    void findTargetEditor()
    {
        target = REGref<fldbasic>();
        // The callback returns false to stop at the first editor that fits and true to go on. An
        // editor fits if one method is selected in its tree, or if no selected node is a child,
        // provided that it has a current method. Class and inheritance are judged afterwards by
        // targetEditor().
        MEDforEachEditor([&](methodeditor& e) {
            const bool none = std::none_of(e.tree.nodes.begin(), e.tree.nodes.end(),
                                           [](const MEDtreeNode& n) { return n.selected && n.child; });
            if ((MEDoneMethodSelected(e) || none) && e.currentMethod >= 1) {
                target = REGref<fldbasic>(&e, FLDtag);
                return false;
            }
            return true;
        });
        // An editor that has gone takes the restriction with it; otherwise the title and buttons
        // would still speak of a method that can't be searched.
        if (!targetEditor())
            options.currentMethodOnly = options.selectedLinesOnly = false;
        scopeStates();
    }

    // Current Method Only needs an editor; Selected Lines Only needs Current Method Only; held to
    // a method, the scope page has nothing to choose.
    void scopeStates()
    {
        // Brings options, ticks and enabled states into line, in that order. Clearing the lines
        // option first means its box is drawn from the corrected value: turning Current Method off
        // while Selected Lines is on clears both boxes and disables the second.
        const bool editor = targetEditor() != nullptr;
        if (!options.currentMethodOnly)
            options.selectedLinesOnly = false;
        setChecked(field(fieldCurrentMethod), options.currentMethodOnly);
        setChecked(selectedLines, options.selectedLinesOnly);
        FLDenable(field(fieldCurrentMethod), editor);
        FLDenable(selectedLines, editor && options.currentMethodOnly);
        setChecked(field(fieldSelectedResults), options.selectedResultsOnly);
    }

    // The method scope of the engine for a search held to the target editor's method.
    void holdToMethod(FARsettings& s)
    {
        // Cleared before any test, so an early return leaves the scope off and run() searches the
        // window's ordinary scope. No line or class of an earlier search can remain in it.
        s.methodScope = FARmethodScope{};
        methodeditor* e = targetEditor();
        int16_t item = 0, method = 0;
        if (!options.currentMethodOnly || !e || !MEDmarkKeys(*e, item, method))
            return;
        // The editor's lines are stored before its method is handed to the search by library,
        // class, item and method keys.
        MEDstoreLines(*e);
        s.methodScope.on = true;
        s.methodScope.library = e->cls.library;
        s.methodScope.classNumber = uint32_t(e->cls.number);
        s.methodScope.item = item;
        s.methodScope.method = method;
        s.methodScope.linesOnly = options.selectedLinesOnly;
        // Line numbers are used as the set's indexes unchanged, from 1, so index 0 stays unused.
        // The lines are gathered whether or not linesOnly is set; that flag tells the engine if
        // they are meant to count.
        for (int line = 1; line <= MEDmaxLines; ++line)
            if (MEDisLineSelected(*e, line))
                s.methodScope.lines.set(size_t(line));
        // No line chosen: the current one is.
        if (s.methodScope.lines.none() && e->currentLine >= 1)
            s.methodScope.lines.set(size_t(e->currentLine));
    }

    // The scope of a search held to a method: its class alone.
    FINDscope methodClassScope(const FARsettings& s)
    {
        // Built from the open libraries and not from the window's scope, so the choices on the
        // scope page have no influence and are not altered. If the library or the class is no
        // longer there, the result is an empty scope or a library without classes.
        FINDscope only;
        for (const FINDscopeLibrary& l : FARscopeOfOpenLibraries())
            if (l.library == s.methodScope.library) {
                FINDscopeLibrary lib = l;
                lib.selected = true;
                lib.classes.clear();
                for (const FINDscopeClass& c : l.classes)
                    if (c.number == s.methodScope.classNumber) {
                        FINDscopeClass cls = c;
                        cls.selected = true;
                        lib.classes.push_back(cls);
                    }
                only.push_back(lib);
            }
        return only;
    }

    // The inverse of loadOptions(), with the same turned sense for case: case sensitive with whole
    // word gives 1 + 2 = 3. The method options are left out, as they are not kept.
    int32_t optionsWord() const
    {
        const FARsettings& s = *settingsRecord();
        return (s.ignoreCase ? 0 : optCaseSensitive) | (s.wholeWord ? optWholeWord : 0) |
               (s.regularExpression ? optRegex : 0) | (options.selectedResultsOnly ? optSelectedResults : 0);
    }

    void loadHistories()
    {
        for (FARhistory* h : {&findHistory, &replaceHistory}) {
            h->entries.clear();
            // Read from the highest key down, so the text of the first key is pushed last.
            // storeHistories() writes entry i under firstKey + i, and this direction is what
            // restores the same order.
            for (int i = FARhistoryEntries - 1; i >= 0; --i) {
                str255 t;
                CFGgetText(FARhistoryGroup, h->firstKey + i, t, str255());
                h->push(std::string(t.cstring(STRtagInternal), size_t(t.length())));
            }
        }
        showHistories();
        FARsettings& s = *settingsRecord();
        // A find text already in the record wins, such as one given to FARopenWindow() or left by
        // an earlier window. Only when it is empty does the first history entry stand in. The
        // replace text has no such fallback.
        setFieldText(field(fieldFind), s.findText.empty() && !findHistory.entries.empty() ? findHistory.entries[0]
                                                                                             : s.findText);
        setFieldText(field(fieldReplace), s.replaceText);
    }

    // The histories as the lines that drop down under the two entries, the text typed kept.
    void showHistories()
    {
        for (const auto& [number, history] : {std::pair{fieldFind, &findHistory}, std::pair{fieldReplace, &replaceHistory}})
            if (auto* c = dynamic_cast<fldcombo*>(field(number))) {
                // Saved and put back around the change of lines, so that refilling the drop-down
                // can't alter what stands in the entry.
                const std::string typed = c->entryText();
                c->setLinesFromStrings(history->entries);
                c->setEntryText(typed);
            }
    }

    void storeHistories()
    {
        for (const FARhistory* h : {&findHistory, &replaceHistory})
            for (int i = 0; i < FARhistoryEntries; ++i) {
                // Slots beyond the history's length are written as empty texts, so older entries
                // under those keys don't come back at the next load.
                const std::string t = size_t(i) < h->entries.size() ? h->entries[size_t(i)] : std::string();
                str255 s;
                s.set(t.c_str(), STRtagInternal);
                CFGsetText(FARhistoryGroup, h->firstKey + i, s);
            }
        CFGsave();
    }

    // Needs the settings record, through optionsWord(), and the tab strip of a window still alive.
    // It therefore has to run before the window is closed and before FARcloseWindow() resets the
    // record.
    void storeSettings()
    {
        CFGsetValue(FARhistoryGroup, FARoptionsKey, optionsWord());
        CFGsetValue(FARhistoryGroup, FARtabKey, tabs ? tabs->current : tabSearch);
        CFGsave();
    }

    static int currentTabSetting()
    {
        int32_t tab = tabSearch;
        CFGget(FARhistoryGroup, FARtabKey, tab, tabSearch);
        // A missing or unknown stored number falls back to the search page.
        return tab == tabScope ? tabScope : tabSearch;
    }

    // ---- the pages
    void showPage(int tab)
    {
        // Anything but the scope tab shows the search page. Each field is either shown or hidden
        // on every call, so the result doesn't depend on which page stood before.
        const bool search = tab != tabScope;
        for (int32_t n : searchPageFields)
            FLDshowWindow(field(n), search);
        FLDshowWindow(results, search);
        FLDshowWindow(libraries, !search);
        FLDshowWindow(classes, !search);
        // The strip is moved only if it stands elsewhere, as when run() or a click on an option
        // changes the page without the user touching the tabs.
        if (tabs && tabs->current != tab)
            tabs->setCurrentTab(tab);
        FLDinvalidateTree(this, true, true, true);
    }

    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override
    {
        // The new tab's number arrives in lp. Before the scope page is shown the scope is rebuilt,
        // so its lists show the libraries open at that moment.
        if (message == TABmChanged) {
            if (int(lp) == tabScope)
                rebuildScope();
            showPage(int(lp));
            return 1;
        }
        return fldDialogWindow::eventProc(win, message, wp, lp, flag);
    }

    // ---- the scope
    void fillScope(void* library, const std::string& className)
    {
        // With neither library nor class given, the current library is taken, unless it is private
        // to a task. Without a class name the classes of all libraries are marked, even of those
        // not chosen, so a library picked later in the list starts with all its classes. With a
        // name, only that class of the given library is marked.
        scope = FARscopeOfOpenLibraries();
        if (!library && className.empty()) {
            libfile* current = APPgetCurrentLibrary();
            auto* lib = dynamic_cast<tqappfile*>(current);
            library = lib && !lib->isPrivateToTask() ? lib : nullptr;
        }
        for (FINDscopeLibrary& l : scope) {
            l.selected = l.library == library;
            for (FINDscopeClass& c : l.classes)
                c.selected = className.empty() || (l.selected && c.name == className);
        }
        // Covers a library that is null or not among the open ones: the first library is chosen,
        // so a scope that isn't empty starts with a choice.
        if (std::none_of(scope.begin(), scope.end(), [](const FINDscopeLibrary& l) { return l.selected; }) &&
            !scope.empty())
            scope.front().selected = true;
        showLibraries();
    }

    // The libraries opened or closed since: a closed library leaves the scope with its results
    // (a search that stood in it starts again from the start); a new one joins unchosen; the
    // classes keep their choice. With no library chosen any more, the first is.
    void rebuildScope()
    {
        // Carries the old choices over into a fresh scope. Libraries are matched by pointer and
        // classes by number, not by name, so a rename keeps the choice. A class that was not there
        // before comes in unchosen.
        FINDscope fresh = FARscopeOfOpenLibraries();
        for (FINDscopeLibrary& l : fresh) {
            const auto old = std::find_if(scope.begin(), scope.end(), [&](const FINDscopeLibrary& o) { return o.library == l.library; });
            if (old == scope.end())
                continue;
            l.selected = old->selected;
            for (FINDscopeClass& c : l.classes) {
                const auto was = std::find_if(old->classes.begin(), old->classes.end(),
                                              [&](const FINDscopeClass& o) { return o.number == c.number; });
                c.selected = was != old->classes.end() && was->selected;
            }
        }
        bool removed = false;
        for (const FINDscopeLibrary& o : scope) {
            if (std::any_of(fresh.begin(), fresh.end(), [&](const FINDscopeLibrary& l) { return l.library == o.library; }))
                continue;
            removed = true;
            // A class number of 0 stands for the whole library here.
            FARremoveResults(o.library, 0);
            // The kept position may point into the closed library, either where the class was
            // found or where the walk stands. It is freed and then emptied, and the restart flag
            // makes the next search begin anew instead of going on from there.
            if (position.classLibrary == o.library || position.walkLibrary == o.library) {
                position.free();
                position.clear();
                settingsRecord()->restart = true;
            }
        }
        if (std::none_of(fresh.begin(), fresh.end(), [](const FINDscopeLibrary& l) { return l.selected; }) && !fresh.empty())
            fresh.front().selected = true;
        // The old scope is replaced only after the loop above has compared it with the new one.
        // Pointers from singleLibrary() taken before this line are no longer valid.
        scope = std::move(fresh);
        showLibraries();
        if (removed)
            reloadResults();
        update();
    }

    intptr_t broadcast(int notification, intptr_t first, intptr_t second) override
    {
        // The base class receives the notification too, whether or not it was acted on here.
        if (notification == FARnoteLibraryClosed || notification == FARnoteLibraryOpened)
            rebuildScope();
        return fldDialogWindow::broadcast(notification, first, second);
    }

    // A library is chosen alone, with every one of its classes (a class rename opens so).
    void chooseLibrary(void* library)
    {
        // Unlike fillScope() this has no fallback: a library that isn't open leaves nothing
        // chosen, and scopeText() is then empty. Classes of the other libraries lose their marks
        // as well.
        scope = FARscopeOfOpenLibraries();
        for (FINDscopeLibrary& l : scope) {
            l.selected = l.library == library;
            for (FINDscopeClass& c : l.classes)
                c.selected = l.selected;
        }
        showLibraries();
        update();
    }

    void showLibraries()
    {
        // Line i + 1 of the list is scope[i], and takeLibrarySelection() reads the selection back
        // by that rule. The list must be refilled whenever the scope's libraries change or move.
        // The class list depends on the choice made here, so it follows.
        libraries->clearLines();
        for (const FINDscopeLibrary& l : scope)
            libraries->insertLine(libraries->getLineCount() + 1, l.name);
        for (size_t i = 0; i < scope.size(); ++i)
            libraries->setLineSelected(int32_t(i + 1), scope[i].selected);
        showClasses();
        libraries->invalidateRect(nullptr);
    }

    // Returns the chosen library only if exactly one is chosen; none and several both give null.
    // The pointer leads into "scope" and ends with the next replacement of it.
    FINDscopeLibrary* singleLibrary()
    {
        FINDscopeLibrary* one = nullptr;
        for (FINDscopeLibrary& l : scope)
            if (l.selected) {
                if (one)
                    return nullptr;
                one = &l;
            }
        return one;
    }

    void showClasses()
    {
        classes->clearLines();
        // Classes can be chosen one by one only within a single library. In other cases the list
        // is left empty and disabled, while the marks in "scope" stay as they are and reappear
        // when one library is chosen again.
        FINDscopeLibrary* one = singleLibrary();
        if (one) {
            for (const FINDscopeClass& c : one->classes)
                classes->insertLine(classes->getLineCount() + 1, c.name);
            for (size_t i = 0; i < one->classes.size(); ++i)
                classes->setLineSelected(int32_t(i + 1), one->classes[i].selected);
        }
        FLDenable(classes, one != nullptr);
        classes->invalidateRect(nullptr);
    }

    void takeLibrarySelection()
    {
        // The opposite direction of showLibraries(): the list's selection is copied to the scope,
        // then the class list is refilled for the new choice.
        for (size_t i = 0; i < scope.size(); ++i)
            scope[i].selected = libraries->isLineSelected(int32_t(i + 1));
        showClasses();
        update();
    }

    void takeClassSelection()
    {
        // With no library or several chosen the class list is empty, so the marks are left alone
        // instead of being read from lines that don't exist.
        if (FINDscopeLibrary* one = singleLibrary())
            for (size_t i = 0; i < one->classes.size(); ++i)
                one->classes[i].selected = classes->isLineSelected(int32_t(i + 1));
        update();
    }

    // The scope as the title names it.
    std::string scopeText()
    {
        // Goes from coarse to fine. Of three open libraries, two chosen give the "some libraries"
        // text and three the "all libraries" text. With one chosen, the number of its marked
        // classes decides: none, one, some or all, each with a text of its own.
        const auto selected = std::count_if(scope.begin(), scope.end(), [](const FINDscopeLibrary& l) { return l.selected; });
        if (selected == 0)
            return std::string();
        if (selected > 1)
            return FARtext(size_t(selected) == scope.size() ? textAllLibraries : textSomeLibraries);
        // The count is exactly 1 at this point, which is the case in which singleLibrary() returns
        // a library.
        const FINDscopeLibrary& l = *singleLibrary();
        const auto chosen = std::count_if(l.classes.begin(), l.classes.end(), [](const FINDscopeClass& c) { return c.selected; });
        if (chosen == 0)
            return FARtext(textOneLibrary, {l.name});
        if (chosen == 1) {
            const auto c = std::find_if(l.classes.begin(), l.classes.end(), [](const FINDscopeClass& k) { return k.selected; });
            // The limit leaves room for the library's name and one separator besides the class
            // name: for a library name of 5 characters the text is cut at 5 + 1 + 128 = 134.
            return FARtext(textOneClass, {FARclassNameOf(l.library, c->number).substr(0, l.name.size() + 1 + titleClassLength)});
        }
        return FARtext(size_t(chosen) < l.classes.size() ? textSomeClasses : textAllClasses, {l.name});
    }

    // The title and which buttons may be used.
    void update()
    {
        if (!constructed)
            return;
        // Being held to a method takes precedence over the scope lists in the title, as it does in
        // run(). An empty scope text leaves the bare title, without a colon.
        const std::string scopeName = options.currentMethodOnly
                                          ? FARtext(options.selectedLinesOnly ? textSelectedLinesScope : textCurrentMethodScope)
                                          : scopeText();
        const std::string title = scopeName.empty() ? FARtext(textTitle) : FARtext(textTitle) + ": " + scopeName;
        str255 t;
        t.set(title.c_str(), STRtagInternal);
        if (windowObject)
            XWNDsetTitle(windowObject, t);
        int libs = 0, chosen = 0;
        for (const FINDscopeLibrary& l : scope)
            if (l.selected) {
                ++libs;
                // Assigned and not added up, so with several libraries chosen the number is that
                // of the last one; with a single library it is that library's count of marked
                // classes.
                chosen = int(std::count_if(l.classes.begin(), l.classes.end(), [](const FINDscopeClass& c) { return c.selected; }));
            }
        // run() sets "searching" and calls this before the engine starts, so the buttons reflect
        // the running search, and calls it again afterwards to bring them back.
        const bool enabled = FARbuttonsEnabled(libs, chosen, false, searching);
        for (int32_t n : searchButtons)
            FLDenable(field(n), enabled);
        // Held to a method only Find All and Replace All run.
        if (options.currentMethodOnly && !searching)
            for (int32_t n : searchButtons)
                FLDenable(field(n), n == fieldFindAll || n == fieldReplaceAll);
    }

    // The button's state is the answer, so the menu command and the button can't disagree; it is
    // as fresh as the last call of update().
    bool canFindNext() { return !FLDisDisabled(field(fieldFindNext)); }

    // ---- the results
    void reloadResults()
    {
        // Refills the list from the kept rows, one line per row in the same order. Opening,
        // deleting and replacing by line number rely on that match. The refill also drops the
        // list's selection, so whoever needs the selected lines must collect them first.
        if (!results)
            return;
        results->clearLines();
        if (const FARresultsList* list = FARresults())
            for (const FARresultRow& r : list->rows) {
                // Tabs separate the three columns; escapes are stripped from each part for display
                // only, the kept rows stay unchanged.
                const std::string line = FARstripEscapes(r.text) + "\t" + FARstripEscapes(r.description) + "\t" +
                                         FARstripEscapes(r.found);
                results->insertLine(results->getLineCount() + 1, line);
            }
        if (const int32_t count = results->getLineCount(); count > 0)
            results->scrollToLine(count, false);
        results->invalidateRect(nullptr);
    }

    void openResult(int32_t line)
    {
        // Some lines lead to no place in a method; FARpositionOfLine() then returns false and the
        // double click does nothing.
        FINDPOS at;
        if (FARpositionOfLine(line, at))
            at.open();
    }

    // ---- searching
    void run(int type, bool restart)
    {
        // The path of each search: read the fields, check the text, refresh the scope, settle
        // where to begin, then call the engine and show what it left. Find Next and a single
        // replace go on from the kept position; Find First and the two All commands begin again.
        FARsettings& s = *settingsRecord();
        if ((type == FARtypeFind || type == FARtypeReplace) && FARcheckOpenWindows(openWindows()) != 0) {
            MSGokText(FARerrTooManyWindows, true);
            return;
        }
        showPage(tabSearch);
        const std::string find = fieldText(field(fieldFind));
        const std::string replace = fieldText(field(fieldReplace));
        // The texts enter the histories before the check, so a find text that is refused can still
        // be picked again. The settings record receives them only after the check has passed.
        findHistory.push(find);
        replaceHistory.push(replace);
        showHistories();
        // The check returns 0 for a usable text and otherwise the number of the message to show.
        if (const int message = FARcheckFindText(find); message != 0) {
            MSGokText(message, true);
            return;
        }
        s.findText = find;
        s.replaceText = replace;
        // Comes before the test of the position, because it may empty a position that stood in a
        // library closed since; isEmpty() below then makes the search start again.
        rebuildScope();
        if (restart || type == FARtypeFindAll || type == FARtypeReplaceAll || position.isEmpty()) {
            position.free();
            position.clear();
            s.restart = true;
        }
        if (type == FARtypeReplaceAll && options.selectedResultsOnly) {
            replaceSelectedResults();
            return;
        }
        int libs = 0;
        for (const FINDscopeLibrary& l : scope)
            libs += l.selected ? 1 : 0;
        s.allClasses = libs > 1;
        searching = true;
        update();
        // Decided anew for each search from the editor as it is now. If the hold fails,
        // methodScope.on stays false and the ordinary scope below is searched.
        holdToMethod(s);
        if (s.methodScope.on) {
            s.allClasses = false;
            FARsearch(s, FARopenLibraries(), methodClassScope(s), type, position, true, false,
                      FARtext(s.methodScope.linesOnly ? textSelectedLinesScope : textCurrentMethodScope));
            // Taken off again at once, so that the record doesn't hold the next search to this
            // method.
            s.methodScope = FARmethodScope{};
        } else {
            FARsearch(s, FARopenLibraries(), scope, type, position, true, false, scopeText());
        }
        searching = false;
        // A class the search changed may have moved in name order.
        for (FINDscopeLibrary& l : scope)
            std::sort(l.classes.begin(), l.classes.end(),
                      [](const FINDscopeClass& a, const FINDscopeClass& b) { return FARbeforeByName(a.name, b.name); });
        // Needed after the sort: the list's lines correspond to the classes by index, and a list
        // in the old order would assign selections to the wrong classes.
        showClasses();
        reloadResults();
        update();
        if (type == FARtypeFindAll || type == FARtypeReplaceAll)
            SYSbeep();
    }

    // Replace All over the chosen lines of the results: each place is searched again as one
    // replace step, under a header of its own and with a count after them.
    void replaceSelectedResults()
    {
        FARsettings& s = *settingsRecord();
        // The places are collected before anything is replaced. The engine's showLine callback
        // refills the list during a search, which would lose the selection and shift lines under
        // the loop. Lines without a position are passed over.
        std::vector<FINDPOS> places;
        for (int32_t line = 1; line <= results->getLineCount(); ++line) {
            FINDPOS at;
            if (results->isLineSelected(line) && FARpositionOfLine(line, at))
                places.push_back(at);
        }
        // Every class of the open libraries: a place may lie outside the scope page's choice.
        FINDscope everything = FARscopeOfOpenLibraries();
        for (FINDscopeLibrary& l : everything) {
            l.selected = true;
            for (FINDscopeClass& c : l.classes)
                c.selected = true;
        }
        searching = true;
        update();
        // Both counters start at 0 here and run on over the separate steps, so that the closing
        // line can give one total.
        s.hitCount = 0;
        s.errorCount = 0;
        int rowsBefore = 0;
        FARwriteHeader(s, FARtypeReplaceAll, true, rowsBefore, FARtext(FARtextSelectedResults), false);
        s.allClasses = true;
        for (FINDPOS& at : places) {
            // Each step starts at its own place, never at the start of the scope.
            s.restart = false;
            FARsearch(s, FARopenLibraries(), everything, FARtypeReplace, at, false, true, std::string());
        }
        // Ordinary searches begin afresh after this; run() has already emptied the window's own
        // position.
        s.restart = true;
        // One hit has a text of its own; any other number, 0 included, is put into the general
        // text.
        const std::string count =
            s.hitCount == 1 ? FARtext(FARtextOneHit) : FARtext(FARtextHitCount, {std::to_string(s.hitCount)});
        FARaddResultText(&count, nullptr, FARiconCount);
        searching = false;
        reloadResults();
        update();
        SYSbeep();
    }

    // The window's commands of its menus: the results cleared, printed, thinned or sorted.
    void command(int32_t id)
    {
        // Deleting and sorting leave the switch by break and share the refill below. Clearing
        // refills the list itself, printing changes no rows, and an unknown command does nothing,
        // so these return directly.
        switch (id) {
        case FARcmdClearResults: clearResults(); return;
        case FARcmdPrintResults: FARprintResults(); return;
        case FARcmdDeleteSelected: {
            std::vector<int32_t> rows;
            for (int32_t n = 1; results && n <= results->getLineCount(); ++n)
                if (results->isLineSelected(n))
                    rows.push_back(n);
            // The numbers are gathered first and passed together, so none of them is shifted by
            // the removal of another row.
            FARdeleteResultRows(rows);
            break;
        }
        case FARcmdSortByOrder:
        case FARcmdSortByDescription: FARsortResults(id == FARcmdSortByDescription); break;
        default: return;
        }
        reloadResults();
        if (results)
            results->setCurrentLine(0, true);
    }

    void clearResults()
    {
        if (FARresultsList* list = FARresults()) {
            list->rows.clear();
            // The remembered header type goes with the rows, since the header it refers to is no
            // longer in the list.
            list->lastHeaderType = -1;
        }
        reloadResults();
    }


    void optionClicked(int32_t number)
    {
        FARsettings& s = *settingsRecord();
        // Reads the tick as it stands after the click. Case is stored inverted, and the two method
        // options are accepted only if their condition holds; scopeStates() then writes the boxes
        // back from the options, so a tick that was refused disappears.
        const bool on = isChecked(field(number));
        switch (number) {
        case fieldCase: s.ignoreCase = !on; break;
        case fieldWholeWord: s.wholeWord = on; break;
        case fieldRegex: s.regularExpression = on; break;
        case fieldSelectedResults: options.setSelectedResultsOnly(on); break;
        case fieldCurrentMethod: options.setCurrentMethodOnly(on && targetEditor()); break;
        case fieldSelectedLines: options.selectedLinesOnly = on && options.currentMethodOnly; break;
        default: break;
        }
        scopeStates();
        // Held to a method, the search page is the one to use.
        if (options.currentMethodOnly && tabs && tabs->current != tabSearch)
            showPage(tabSearch);
        update();
    }

    void handleChildEvent(fldbasic* child, fldevent& event, qevent*& result) override
    {
        // The lists are compared by pointer before any number is looked at. The library list
        // shares its number with the Selected Lines box, and a click on it would otherwise be
        // taken for that option. Setting the result to the empty event marks the event as used;
        // buttons not known here go to the base class.
        const int32_t number = child ? child->number : 0;
        if (event.code == FLDevClick) {
            if (child == libraries) {
                takeLibrarySelection();
            } else if (child == classes) {
                takeClassSelection();
            } else if (child == results) {
            } else if (number == fieldCase || number == fieldWholeWord || number == fieldRegex ||
                       number == fieldSelectedResults || number == fieldCurrentMethod || number == fieldSelectedLines) {
                optionClicked(number);
            } else if (number == fieldFindFirst) {
                run(FARtypeFind, true);
            } else if (number == fieldFindNext) {
                run(FARtypeFind, false);
            } else if (number == fieldFindAll) {
                run(FARtypeFindAll, true);
            } else if (number == fieldReplaceOne) {
                run(FARtypeReplace, false);
            } else if (number == fieldReplaceAll) {
                run(FARtypeReplaceAll, true);
            } else if (number == fieldClear) {
                clearResults();
            } else if (number == fieldPrint) {
                FARprintResults();
            } else {
                fldDialogWindow::handleChildEvent(child, event, result);
                return;
            }
            result = &EVTemptyEvent;
            return;
        }
        if (event.code == FLDevDoubleClick && child == results) {
            openResult(results->getCurrentLine());
            result = &EVTemptyEvent;
            return;
        }
        if (event.code == FLDevClose || event.code == FLDevCancel) {
            // Saved while the strip and the record are still there; the histories follow when the
            // window is destroyed.
            storeSettings();
            if (windowObject)
                XWNDclose(windowObject, 1, 0);
            result = &EVTemptyEvent;
            return;
        }
        fldDialogWindow::handleChildEvent(child, event, result);
    }

    // Coming to the front, the window looks again for the method editor it may be held to.
    void activate(bool on) override
    {
        fldDialogWindow::activate(on);
        // Activation can come before build() has finished, when the fields used here don't exist
        // yet.
        if (on && constructed) {
            findTargetEditor();
            update();
        }
    }

    // A reference and not a plain pointer, asked again through targetEditor() each time, because
    // the editor can close while this window stays open.
    REGref<fldbasic> target;
    // This pointer and those of the lists are null until build() sets them, which is why several
    // methods test them.
    fldtabstrip* tabs = nullptr;
    fldhlist* results = nullptr;
    fldhlist* libraries = nullptr;
    fldhlist* classes = nullptr;
    // Kept as a pointer because its number leads to two fields; field() returns this one for it.
    fldbasic* selectedLines = nullptr;
    FINDscope scope;
    // Where the last single step stopped. It survives between calls of run(), which is what lets
    // Find Next go on; it is freed before it is emptied.
    FINDPOS position;
    FARwindowOptions options;
    FARhistory findHistory{FARhistoryFindKey, {}};
    FARhistory replaceHistory{FARhistoryReplaceKey, {}};
    bool constructed = false;
    bool searching = false;
};

void runWindowCommand(FARwindow& window, int32_t command) { window.command(command); }

FARwindow* openWindow()
{
    // A window already marked as closed but still in the chain counts as absent, so nothing is
    // sent to it. The cast also gives null if the root field is of another type.
    xwnd* o = XWNDfindById(FARwindowId);
    return o && !o->closed ? dynamic_cast<FARwindow*>(o->rootField) : nullptr;
}

// ---- what the results list and the engine ask of the window

void showResultLine(int, bool)
{
    // Both parameters are ignored: the whole list is refilled whichever row was added. Without a
    // window the row is still kept among the results.
    if (FARwindow* w = openWindow())
        w->reloadResults();
}

void showMessage(int textId) { MSGokText(textId, true); }

void beepOnce() { SYSbeep(); }

void openHit(const FINDPOS& at) { at.open(); }

// The engine's question whether to stop is answered with no, so a search runs to its end.
bool neverInterrupted() { return false; }

// Connects the engine's name lookups and callbacks to the open libraries and this window. It
// writes into the settings record, so that must have been created before.
void useOpenLibraries()
{
    FARnamers& n = FARgetNamers();
    n.className = FARclassNameOf;
    n.classKind = FARclassKindOf;
    n.groupName = FARgroupNameAt;
    n.methodName = FARmethodNameAt;
    n.showLine = showResultLine;
    FARsettings& s = *settingsRecord();
    s.message = showMessage;
    s.beep = beepOnce;
    s.openHit = openHit;
    s.interrupted = neverInterrupted;
}

}  // namespace

// Opens the window or brings the open one forward; returns 0 or an error number. A null find text
// leaves the record's texts alone, while a find text without a replace text empties the latter.
// The record outlives a window closed by the user, so its texts are there at the next opening.
int FARopenWindow(void* library, const std::string* findText, const std::string* replaceText)
{
    if (!settingsRecord()) {
        settingsRecord() = std::make_unique<FARsettings>();
        if (!settingsRecord())
            return FARerrNoMemory;
    }
    useOpenLibraries();
    FARensureResults();
    FARsettings& s = *settingsRecord();
    if (findText) {
        s.findText = *findText;
        s.replaceText = replaceText ? *replaceText : std::string();
    }
    // For a window already open the library counts only together with a find text; a library given
    // alone leaves the scope as the user set it.
    if (FARwindow* open = openWindow()) {
        XWNDbringToFront(open->windowObject, 1, 0);
        if (findText) {
            open->findHistory.push(s.findText);
            open->replaceHistory.push(s.replaceText);
            setFieldText(open->field(fieldFind), s.findText);
            setFieldText(open->field(fieldReplace), s.replaceText);
            if (library)
                open->chooseLibrary(library);
        }
        return 0;
    }
    auto* w = new FARwindow();
    xwnd* o = WNDopenDialog(w, uint32_t(FARwindowId));
    if (!o)
        return FARerrNoWindow;
    // The id is set before build(), so openWindow() can find the window from then on.
    o->id = FARwindowId;
    w->build(library, std::string());
    // Narrows what build() chose: fillScope() also marks the classes of libraries not chosen,
    // chooseLibrary() marks only those of this one.
    if (findText && library)
        w->chooseLibrary(library);
    XWNDshow(o, 1);
    XWNDbringToFront(o, 1, 0);
    FLDinvalidateTree(w, true, true, true);
    return 0;
}

void FARprintResults()
{
    // Three text columns, closed by an empty entry that ends the table.
    static const LSTcolumnDesc columns[] = {
        {fftChar, 0, 255, 0}, {fftChar, 0, 255, 0}, {fftChar, 0, 255, 0}, {fftEmpty, 0, 0, 0}};
    std::unique_ptr<qlist> rows(qlist::newFromDef(columns));
    if (!rows)
        return;
    for (const auto& r : FARprintableResults()) {
        int32_t row = 0;
        // A row that can't be added ends the function without printing, so no partial list reaches
        // the printer; the smart pointer frees the rows already made.
        if (rows->addRow(&row) != 0)
            return;
        for (int col = 1; col <= 3; ++col) {
            // Columns count from 1 and the row's texts from 0, hence the shift by one.
            str255 t;
            t.set(r[size_t(col - 1)].c_str(), STRtagInternal);
            fldvalbuf v;
            v.setChar(t, 0);
            rows->putColVal(row, col, v);
        }
    }
    PRIprintListTexts(*rows, FARtextPrintResults, true, false, false);
}

// Returns 1 only if there is no window to search with. A search that ran gives 0, whether or not
// it found anything.
int FARfindNext()
{
    FARwindow* w = openWindow();
    if (!w)
        return 1;
    w->run(FARtypeFind, false);
    return 0;
}

void FARcloseWindow()
{
    // The order is needed: storeSettings() reads the record that is reset below. Unlike closing by
    // the user, this also drops the texts and the results, so the next opening starts with a new
    // record.
    if (FARwindow* w = openWindow()) {
        w->storeSettings();
        if (w->windowObject)
            XWNDclose(w->windowObject, 1, 0);
    }
    settingsRecord().reset();
    FARfreeResults();
}

bool FARcanFindNext()
{
    FARwindow* w = openWindow();
    return w && w->canFindNext();
}

bool FARwindowOpen() { return openWindow() != nullptr; }

void FARclassChanged(void* library, int32_t classNumber, bool deleted)
{
    // The results are kept without a window too: a deleted class's hit lines go either way.
    if (deleted && library && classNumber != 0)
        FARremoveResults(library, uint32_t(classNumber));
    if (FARwindow* w = openWindow())
        w->rebuildScope();
}

void FARlibraryRenamed(void*)
{
    // The scope is matched by library pointer, so a rebuild fetches the new name and keeps the
    // choices; the parameter isn't needed.
    if (FARwindow* w = openWindow())
        w->rebuildScope();
}

std::vector<std::string> FARhistoryLines(bool replaceText)
{
    std::vector<std::string> out;
    FARwindow* w = openWindow();
    // The lines are read from the drop-down of the open window, counted from 1. Without a window,
    // or if the field is no combo, the loop doesn't start and the result is empty.
    auto* c = w ? dynamic_cast<fldcombo*>(w->field(replaceText ? fieldReplace : fieldFind)) : nullptr;
    for (int32_t n = 1; c && n <= c->lineCount(); ++n)
        out.push_back(c->lineText(n, false));
    return out;
}

int FARwindowResultLines()
{
    FARwindow* w = openWindow();
    // A count of 0 can mean an empty list or no window; the kept results themselves aren't asked.
    return w && w->results ? w->results->getLineCount() : 0;
}
