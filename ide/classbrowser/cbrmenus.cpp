// The class browser's menus on the screen: see cbrmenus.h.
#include "ide/classbrowser/cbrmenus.h"

#include <map>
#include <string>

#include "core/config.h"
#include "core/keys.h"
#include "core/queue.h"
#include "core/registry.h"
#include "core/texts.h"
#include "fields/field.h"
#include "fields/tree.h"
#include "ide/classbrowser/browser.h"
#include "ide/compstore/templatechooser.h"
#include "ide/idenums.h"
#include "menus/menubarfield.h"
#include "menus/popup.h"
#include "platform/wnd.h"
#include "windows/standins.h"

namespace {

// Builds the browser's menus from texts each time they are needed and turns a chosen line into a
// queued event. CBRprepareMenu refills one menu, applies the states the browser reports and has
// fillSubmenus do the same for nested menus, which calls back into CBRprepareMenu. A chosen line
// goes through the menu's factory, browsermaker, to a browsercommand, whose run sends
// CBRmsgMenuCommand to the browser. Both hold registered references, so a command for a browser
// that has gone does nothing. The order of browserMenus is also the order of the titles on the
// bar.
constexpr int32_t browserMenus[] = {CBRmenuLibrary, CBRmenuClass, CBRmenuView};
constexpr int recentLibraries = 10;
constexpr int recentPathGroup = 4, recentPathFirst = 1050;

// The line a chosen menu line queues: the browser's own message 1031 with the command.
class browsercommand : public qevent {
public:
    browsercommand(tclassbrowser& b, int32_t command) : qevent(EVTkindSendMessage), browser_(&b, FLDtag), command_(command)
    {
    }
    // The browser may have closed between the choice and this call; then no message is sent, but
    // the event is still disposed of.
    void run() override
    {
        if (fldbasic* b = browser_.get())
            b->eventProc(FLDgetHwnd(b), CBRmsgMenuCommand, uintptr_t(command_), 0, 0);
        dispose();
    }
    // Null once the browser has gone, as there is nothing left to send the command to.
    qevent* clone() const override
    {
        auto* b = static_cast<tclassbrowser*>(browser_.get());
        return b ? new browsercommand(*b, command_) : nullptr;
    }

private:
    REGref<fldbasic> browser_;
    int32_t command_;
};

class browsermaker : public menumaker {
public:
    explicit browsermaker(tclassbrowser& b) : browser_(&b, FLDtag) {}
    qevent* makeCommand(int32_t command) override
    {
        auto* b = static_cast<tclassbrowser*>(browser_.get());
        // Command 0, which separator lines carry, makes no event.
        return b && command ? CBRmakeMenuCommand(*b, command) : nullptr;
    }

private:
    REGref<fldbasic> browser_;
};

// The menu bar of a browser: its class menu opens only in class view, and every menu is
// prepared as it opens.
class browsermenubar : public FLDmenuBar {
public:
    browsermenubar(const FLDCREATE* record, tclassbrowser& b) : FLDmenuBar(record), browser_(b)
    {
        // Runs prepareTitle before a menu opens, so its lines and states are those of that moment;
        // a false answer is for a title that does not exist.
        mayOpen = [this](int title) { return prepareTitle(title); };
    }
    // Titles count from 1. The same index serves titles_ and browserMenus, so the bar must hold
    // exactly those menus in that order, as CBRbuildMenuBar adds them.
    bool prepareTitle(int title)
    {
        if (title < 1 || title > titleCount())
            return false;
        CBRprepareMenu(browser_, titles_[size_t(title - 1)].menu, browserMenus[title - 1]);
        return true;
    }

protected:
    bool titleEnabled(int title) const override
    {
        // Title 2 is CBRmenuClass, the second entry of browserMenus.
        return (title != 2 || browser_.classView) && FLDmenuBar::titleEnabled(title);
    }

private:
    // A plain reference, unlike those in the events, so the bar must not outlive its browser.
    tclassbrowser& browser_;
};

std::string textOf(int number)
{
    str255 t;
    RESloadStringConv(number, t, STRtagOs);
    return std::string(reinterpret_cast<const char*>(t.chars()), size_t(t.length()));
}

// Every line's submenu gets a fresh menu of its own, with the browser's commands.
void fillSubmenus(tclassbrowser& b, qmenuref ref)
{
    qmenu* m = MENUfromRef(ref);
    for (int i = 1; m && i <= m->lineCount(); ++i) {
        qmenu* sub = MENUinSlot(m->lines[size_t(i)].submenu);
        if (!sub)
            continue;
        sub->factory = std::make_unique<browsermaker>(b);
        qmenuref subRef{sub->slot()};
        // Prepares the submenu by its own built-in number, and that call fills any submenus
        // further down. The outer menu is fetched again afterwards from its reference, and the
        // loop ends if it is no longer there.
        CBRprepareMenu(b, subRef, sub->builtin);
        m = MENUfromRef(ref);
    }
}

// The new-class lines: one per kind in the order of the texts 15211 on.
void fillNewClassMenu(qmenuref ref)
{
    // The position in this table picks the text and the entry gives the command: the first line
    // takes text 15211 and command 1170, the fourth text 15214 and command 1174. Moving an entry
    // therefore pairs it with another text.
    static constexpr struct {
        int kind;
        int32_t command;
    } lines[] = {{2, 1170}, {5, 1171}, {8, 1173}, {3, 1174}, {7, 1172}, {6, 1175}, {9, 1178},
                 {12, 1184}, {10, 1179}, {1, 1176}, {4, 1177}, {11, 1183}, {32, 1185}, {33, 1186}};
    MENUclear(ref);
    for (size_t i = 0; i < std::size(lines); ++i) {
        const std::string text = textOf(CSTtxtNewClassLines + int(i));
        // An empty text drops its line only; the lines after it keep their own texts and commands.
        if (!text.empty())
            MENUappendLine(ref, lines[i].command, text);
    }
}

// The library menu ends with the recently opened libraries, each with its place and path.
void addRecentLibraries(qmenuref ref)
{
    // The separator waits for the first path, so an empty history adds nothing to the menu.
    bool first = true;
    for (int n = 0; n < recentLibraries; ++n) {
        str255 path;
        // Entries 1050 to 1059 are read in order up to the first empty one, so paths stored after
        // a gap are not listed.
        CFGgetText(recentPathGroup, recentPathFirst + n, path, str255("", STRtagOs));
        if (path.isEmpty())
            break;
        path.convertCharset(STRtagOs);
        if (first)
            MENUappendLine(ref, 0, "");
        first = false;
        const std::string text =
            "&" + std::to_string(n + 1) + " " +
            CBRrecentPathText(std::string(reinterpret_cast<const char*>(path.chars()), size_t(path.length())));
        // The command carries the place in the history: the third path is listed as "&3" with its
        // shortened text and has the command CBRcmdRecentFirst + 2.
        MENUappendLine(ref, CBRcmdRecentFirst + n, text);
    }
}

// States for commands the menu lacks are passed over, which lets one set serve several menus. A
// line the states do not mention stays as it was built.
void applyStates(qmenuref ref, const CBRmenuStates& states)
{
    for (const auto& [command, state] : states) {
        qmenu* m = MENUfromRef(ref);
        if (!m || !MENUlineOfCommand(*m, command))
            continue;
        if (!state.present) {
            MENUdeleteCommand(ref, command);
            continue;
        }
        MENUenableCommand(ref, command, state.enabled);
        MENUcheckCommand(ref, command, state.checked);
    }
}

}  // namespace

qevent* CBRmakeMenuCommand(tclassbrowser& b, int32_t command) { return new browsercommand(b, command); }

// Paths under 31 characters come back whole. "/home/dev/projects/client/main/app.lbs" has 38: the
// first folder ends at 5 and the last begins at 25, so the result is "/home/../main/app.lbs".
std::string CBRrecentPathText(const std::string& path)
{
    constexpr size_t shortened = 31;
    if (path.size() < shortened)
        return path;
    // The first folder stays (after the root of an absolute path), as does the last with the file.
    const size_t first = path.find('/', path[0] == '/' ? 1 : 0);
    const size_t last = path.rfind('/');
    // A slash at position 0 is ruled out first, because last - 1 would wrap round to the largest
    // size and search the whole path.
    const size_t lastFolder = last == std::string::npos || last == 0 ? std::string::npos : path.rfind('/', last - 1);
    // With no folder between the first and the last there is nothing to leave out, so even a long
    // path stays whole.
    if (first == std::string::npos || lastFolder == std::string::npos || lastFolder <= first)
        return path;
    return path.substr(0, first + 1) + ".." + path.substr(lastFolder);
}

// The two new-class menus build their own lines and return early. Any other menu is cleared,
// rebuilt and given its states, and its submenus come last.
void CBRprepareMenu(tclassbrowser& b, qmenuref ref, int32_t menu)
{
    qmenu* m = MENUfromRef(ref);
    if (!m)
        return;
    if (menu == CBRmenuNewClass) {
        fillNewClassMenu(ref);
        applyStates(ref, b.newClassMenuStates());
        return;
    }
    if (menu == CSTmenuNewClass) {
        CSTbuildNewClassMenu(ref);
        return;
    }
    // The base text is the menu's title, which CBRbuildMenuBar reads, so the lines start one after
    // it.
    m->baseText = MENUbuiltinTextBase(menu);
    MENUclear(ref);
    MENUbuildFromTexts(ref, m->baseText + 1, false);
    switch (menu) {
    case CBRmenuLibrary:
        // Comes after the built lines, so that the paths stand at the end, and before the states,
        // so that these can reach them too.
        addRecentLibraries(ref);
        applyStates(ref, b.updateLibraryMenu());
        break;
    case CBRmenuClass: applyStates(ref, b.updateClassMenu()); break;
    case CBRmenuView:
    case CBRmenuPanes:
    // The view menu and its two submenus share one set of states; applyStates picks out those each
    // of them has lines for.
    case CBRmenuSort: applyStates(ref, b.updateViewMenu()); break;
    default: break;
    }
    fillSubmenus(b, ref);
}

void CBRbuildMenuBar(tclassbrowser& b)
{
    auto* bar = WNDmakeInPlaceOf<browsermenubar>(&b, CBRfieldMenuBar, qrect{0, 0, 299, 18}, 0, b);
    for (int32_t menu : browserMenus) {
        qmenuref ref;
        MENUcreate(ref, menu, "");
        const std::string title = textOf(MENUbuiltinTextBase(menu));
        // Only what follows the first tilde is shown as the title: "a~b" gives "b", and a text
        // without one is used whole.
        const size_t tilde = title.find('~');
        MENUsetTitle(ref, tilde == std::string::npos ? title : title.substr(tilde + 1));
        if (qmenu* m = MENUfromRef(ref))
            m->factory = std::make_unique<browsermaker>(b);
        CBRprepareMenu(b, ref, menu);
        bar->addMenu(ref);
        // Gives up the local reference once the bar has been handed the menu.
        MENUrelease(ref);
    }
    b.menuBar = bar;
}

// Leaves the key alone when the bar is missing, hidden or already in menu mode. A key that opens a
// menu goes before a shortcut.
bool CBRmenuKey(tclassbrowser& b, const qkey& key)
{
    auto* bar = dynamic_cast<browsermenubar*>(b.menuBar);
    if (!bar || !FLDisShown(bar, true) || bar->inMenuMode())
        return false;
    if (bar->openByKey(key))
        return true;
    // Menus are otherwise refreshed only on opening, so all are prepared here first; the shortcut
    // is then looked up among current lines and states.
    for (int title = 1; title <= bar->titleCount(); ++title)
        bar->prepareTitle(title);
    return MENUqueueChosen(bar->shortcutCommand(key));
}

void CBRcontextMenu(tclassbrowser& b, int32_t line, os::Win win, const qpoint& at)
{
    const int32_t menu = b.classView ? CBRmenuClassContext : CBRmenuLibraryContext;
    qmenuref ref;
    MENUcreate(ref, menu, "");
    qmenu* m = MENUfromRef(ref);
    if (!m)
        return;
    m->factory = std::make_unique<browsermaker>(b);
    m->baseText = MENUbuiltinTextBase(menu);
    MENUbuildFromTexts(ref, m->baseText + 1, false);
    std::string testText;
    const CBRmenuStates states = b.contextMenu(line, testText);
    applyStates(ref, states);
    if (b.classView) {
        // The test line takes the text of the class's test, and the command that runs it.
        auto test = states.find(CBRcmdTestClass);
        // With the test enabled the line changes its command from CBRcmdTestOpenClass to
        // CBRcmdTestClass, so the calls below choose the command by the same condition to find it
        // again.
        if (test != states.end() && test->second.enabled)
            MENUsetCommand(ref, CBRcmdTestOpenClass, CBRcmdTestClass);
        // Without a test text the line is removed, so no blank line is offered.
        if (testText.empty())
            MENUdeleteCommand(ref, test != states.end() && test->second.enabled ? CBRcmdTestClass : CBRcmdTestOpenClass);
        else
            MENUsetText(ref, test != states.end() && test->second.enabled ? CBRcmdTestClass : CBRcmdTestOpenClass,
                        testText);
    }
    fillSubmenus(b, ref);
    // Tracking comes last, when the lines, states and submenus are all in place.
    MENUtrackAndQueue(ref, at.x, at.y, win);
}
