// The notation browser's window: making and numbering it, placing it, its commands and its
// settings; see notationtree.h.
#include <algorithm>
#include <new>

#include "calc/valueref.h"
#include "core/clipboard.h"
#include "core/config.h"
#include "core/strings.h"
#include "fields/field.h"
#include "ide/notationbrowser/notationbrowser.h"
#include "ide/notationbrowser/notationtree.h"
#include "ide/inspector/inspectorgrid.h"
#include "ide/treedialog.h"
#include "menus/menu.h"
#include "menus/menunums.h"
#include "menus/popup.h"
#include "menus/menustates.h"
#include "notation/item.h"
#include "platform/shell.h"
#include "platform/wndcursor.h"
#include "platform/wndpaint.h"
#include "values/fldval.h"
#include "platform/xwnd.h"

namespace {

// The browsers in the order they were opened, the latest at the back. The constructor adds and the
// destructor removes, and the list owns none of them.
std::vector<notationbrowser*>& openBrowsers()
{
    static std::vector<notationbrowser*> browsers;
    return browsers;
}

// The edit commands' groups (the File menu's and the Edit menu's), Copy and Properties in them,
// and Copy's place among the Edit menu's states.
constexpr uintptr_t nbMenuFile = 1, nbMenuEdit = 2;
// Both commands have the number 4 and are told apart only by the menu group that comes with them.
constexpr intptr_t nbCommandCopy = 4, nbCommandProperties = 4;
constexpr int nbCopyState = 2;

// Gathers the options from their two homes: the panes and tooltips belong to one browser, while
// reuse is shared by all.
NBoptions browserOptions(const notationbrowser& b) { return NBoptions{b.paneFlags, NBreuse(), b.tooltips}; }

notationbrowser* makeBrowserWindow()
{
    // The numbers and the last browser must be collected before the new one is constructed. Its
    // constructor adds it to the list, and it would otherwise be cascaded from itself.
    std::vector<int> numbers;
    for (const notationbrowser* b : openBrowsers())
        numbers.push_back(b->number);
    notationbrowser* before = openBrowsers().empty() ? nullptr : openBrowsers().back();
    FLDCREATE rec;
    auto* root = new (std::nothrow) notationbrowser(&rec);
    if (!root)
        return nullptr;
    root->number = int16_t(NBchooseNumber(numbers));
    xwnd* o = IDEopenTreeDialog<notationtree>(root, NBwindowTemplate, NBwindowId, NBfieldTree, qrect{0, 16, 220, 270});
    if (!o)
        return nullptr;
    str255 title;
    XWNDgetTitle(o, title);
    title.convertCharset(STRtagInternal);
    const std::string text = std::string(reinterpret_cast<const char*>(title.chars()), size_t(title.length())) + " " +
                             std::to_string(root->number);
    XWNDsetTitle(o, str255(text.c_str(), STRtagInternal));
    int32_t value = 0;
    // An absent setting takes the default of NBoptions, which is 7.
    CFGget(NBsettingsGroup, NBkeyPaneFlags, value, NBoptions{}.paneFlags);
    root->paneFlags = value;
    // Reuse is shared, so each newly made browser sets it again for all of them from the settings.
    CFGget(NBsettingsGroup, NBkeyReuse, value, 0);
    NBreuse() = value != 0;
    CFGget(NBsettingsGroup, NBkeyTooltips, value, 0);
    root->tooltips = value != 0;
    root->applyPanes();
    // Beside the last browser opened, cascaded from it; else where the settings keep it.
    qrect place{};
    // The last browser may have no window; the stored place is then used, as for the first one.
    if (xwnd* last = before ? before->getWindowObject() : nullptr) {
        XWNDgetWindowRect(last, place);
        // All four edges move by the same step, so the new window takes over the size of the last
        // one.
        place = qrect{int16_t(place.left + NBcascadeStep), int16_t(place.top + NBcascadeStep),
                      int16_t(place.right + NBcascadeStep), int16_t(place.bottom + NBcascadeStep)};
        WNDkeepOnWorkArea(place);
        XWNDsetRect(o, &place);
    } else {
        CFGrect stored;
        CFGgetRect(NBsettingsGroup, stored);
        // An empty stored rectangle leaves the window where it was opened.
        if (stored.right > stored.left && stored.bottom > stored.top) {
            place = qrect{int16_t(stored.left), int16_t(stored.top), int16_t(stored.right), int16_t(stored.bottom)};
            XWNDsetRect(o, &place);
        }
    }
    return root;
}

}  // namespace

bool& NBreuse()
{
    static bool reuse = false;
    return reuse;
}

notationbrowser::notationbrowser(const FLDCREATE* record) : fldDialogWindow(record) { openBrowsers().push_back(this); }

notationbrowser::~notationbrowser()
{
    auto& all = openBrowsers();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
    // The tree points back at its browser, so that pointer is cleared before the browser is gone.
    if (tree)
        tree->owner = nullptr;
    // inspectCurrent hands this browser to the inspector, so the tie is undone here.
    PRPdetach(this);
}

// Starts a pick: the mouse is captured through the tree's window and the old cursor is kept for
// endPick, which must follow to give both back.
void notationbrowser::pick()
{
    if (!tree)
        return;
    tree->picking = true;
    WNDsetCapture(FLDgetHwnd(tree), 1);
    cursorBefore = WNDsetCursorType(NBcursorPicking);
}

void notationbrowser::endPick(bool take)
{
    // Without a running pick nothing happens, so a second call does not release the capture or set
    // the cursor again.
    if (!tree || !tree->picking)
        return;
    // The flag, capture and cursor are restored before the first return below, so a cancelled pick
    // or one over nothing also ends cleanly.
    tree->picking = false;
    WNDreleaseCapture(1);
    WNDsetCursorType(cursorBefore);
    fldvalbuf under;
    if (!take || !NBitemAtCursor(under))
        return;
    std::unique_ptr<notationitem> item(under.getItemRef(true, true));
    if (!item)
        return;
    // If the path cannot be read back as an item, the item found under the cursor becomes the root
    // itself.
    const std::string path = NBitemPath(item.get());
    // The item read from its path carries the chain that its children's paths need.
    if (std::unique_ptr<notationitem> rooted = NBitemFromText(path))
        item = std::move(rooted);
    tree->clearTree();
    NBaddRootNode(*tree, path, std::move(item), 0);
}

bool notationbrowser::canGoUp()
{
    TREEnode* current = tree ? tree->currentNode() : nullptr;
    if (!current)
        return false;
    const std::string parent = NBparentPath(tree->plainPathOf(current));
    // Having a parent path is not enough: it must also lead to an item. The item made for this
    // test is freed at once.
    return !parent.empty() && NBitemFromText(parent) != nullptr;
}

// Only shows the menu and returns the choice; carrying it out is left to the caller, through
// command.
int32_t notationbrowser::trackMenu(int32_t x, int32_t y, os::Win win)
{
    qmenuref ref;
    MENUcreateFresh(ref, NBmenu);
    MENUbuildFromTexts(ref, NBmenuFirstLine, false);
    const bool current = tree && tree->currentNode();
    MENUenableCommand(ref, NBcmdRootAtCurrent, current);
    MENUenableCommand(ref, NBcmdUp, canGoUp());
    MENUcheckCommand(ref, NBcmdToggleStatusLine, paneFlags & NBpaneStatusLine);
    MENUcheckCommand(ref, NBcmdToggleReuse, NBreuse());
    MENUcheckCommand(ref, NBcmdToggleTooltips, tooltips);
    const int32_t command = MENUtrackCommand(ref, x, y, win);
    MENUrelease(ref);
    return command;
}

bool notationbrowser::copyPath()
{
    TREEnode* node = tree ? tree->currentNode() : nullptr;
    if (!node)
        return false;
    const std::string path = tree->pathOf(node);
    // CLIPputData reports success as 0.
    return CLIPputData(CLIPtypeText, path.data(), int32_t(path.size()), true) == 0;
}

void notationbrowser::inspectCurrent(bool again)
{
    TREEnode* node = tree ? tree->currentNode() : nullptr;
    NBnode* d = tree ? tree->dataOf(node) : nullptr;
    if (!d || !d->item || !NBitemIsLive(d->item.get()))
        return;
    // The serial tells whether the same node of this browser is already being inspected, which
    // spares a needless refresh. With again set the node is inspected anew regardless.
    if (!again && PRPgetInspected() == this && inspectedSerial == node->serial)
        return;
    // The node keeps its own item and the inspector is given a clone.
    notationitem* item = d->item->clone();
    if (!item)
        return;
    inspectedSerial = node->serial;
    RECREF ctx;
    d->item->getContextRecord(ctx, false);
    PRPbeginSelection(true);
    PRPinspect(ctx, this, 0, item, nullptr, false, false, false);
    PRPendSelection();
}

void notationbrowser::applyPanes()
{
    if (fldbasic* f = WNDfieldByNumber(this, NBfieldTop))
        FLDshowWindow(f, paneFlags & NBpaneField2);
    if (fldbasic* f = WNDfieldByNumber(this, NBfieldStatus))
        FLDshowWindow(f, paneFlags & NBpaneStatusLine);
}

void notationbrowser::setStatus(const std::string& text)
{
    // Cut to 255 characters and kept in statusText even when the window has no status field.
    statusText = text.substr(0, 255);
    if (fldbasic* f = WNDfieldByNumber(this, NBfieldStatus))
        FLDsetText(f, STRtagInternal, statusText.data(), int32_t(statusText.size()), true);
}

bool notationbrowser::command(int command)
{
    // The toggle works on a copy that is then written back to its separate homes, after which the
    // panes are brought into line.
    NBoptions options = browserOptions(*this);
    if (NBtoggle(options, command)) {
        paneFlags = options.paneFlags;
        NBreuse() = options.reuse;
        tooltips = options.tooltips;
        applyPanes();
        return true;
    }
    TREEnode* current = tree ? tree->currentNode() : nullptr;
    switch (command) {
    case NBcmdNewRoot: NBsetRoot(*this, std::string()); return true;
    case NBcmdPick: pick(); return true;
    case NBcmdRootAtCurrent:
        // A known command returns true even when there is nothing to act on; false is kept for
        // commands that are not the browser's.
        if (current && tree->dataOf(current))
            NBsetRoot(*this, tree->plainPathOf(current));
        return true;
    case NBcmdUp:
        // canGoUp is true only with a current node, so current needs no test of its own here.
        if (canGoUp())
            NBsetRoot(*this, NBparentPath(tree->plainPathOf(current)));
        return true;
    case NBcmdSaveSettings:
        if (xwnd* o = getWindowObject()) {
            qrect r;
            XWNDgetWindowRect(o, r);
            CFGsetRect(NBsettingsGroup, CFGrect{r.left, r.top, r.right, r.bottom});
        }
        CFGsetValue(NBsettingsGroup, NBkeyPaneFlags, paneFlags);
        CFGsetValue(NBsettingsGroup, NBkeyReuse, NBreuse() ? 1 : 0);
        CFGsetValue(NBsettingsGroup, NBkeyTooltips, tooltips ? 1 : 0);
        CFGsave();
        return true;
    default: return false;
    }
}

intptr_t notationbrowser::eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag)
{
    switch (message) {
    case NBmsgCommand: return command(int(wp)) ? 1 : 0;
    case NBmsgEditStates:
        // Of the Edit menu only Copy, and only while a line is current.
        if (wp == MENUeditStandard && lp) {
            // For this message lp carries the address of the menu states, which are changed in
            // place.
            auto* states = reinterpret_cast<MENUeditStates*>(lp);
            for (bool& on : states->enable)
                on = false;
            states->enable[nbCopyState] = tree && tree->currentNode();
            return 1;
        }
        break;
    case NBmsgEditCommand:
        if (wp == nbMenuEdit && lp == nbCommandCopy) {
            copyPath();
            return 1;
        }
        if (wp == nbMenuFile && lp == nbCommandProperties) {
            // An explicit request for the properties inspects the node again even if it is the one
            // already shown.
            inspectCurrent(true);
            PRPopenWindow();
            return 1;
        }
        break;
    default: break;
    }
    return fldDialogWindow::eventProc(win, message, wp, lp, flag);
}

notationbrowser* NBopen(const std::string& path)
{
    if (NBreuse() && !openBrowsers().empty()) {
        // Reuse takes the browser opened last, which need not be the frontmost one.
        notationbrowser* b = openBrowsers().back();
        NBsetRoot(*b, path);
        if (xwnd* o = b->getWindowObject())
            XWNDbringToFront(o, 1, 0);
        return b;
    }
    if (!APPshell().frame)
        return nullptr;
    notationbrowser* b = makeBrowserWindow();
    if (!b)
        return nullptr;
    // The root is set before the window is shown, so it appears with its tree.
    NBsetRoot(*b, path);
    if (xwnd* o = b->getWindowObject()) {
        XWNDshow(o, 1);
        XWNDbringToFront(o, 1, 0);
    }
    return b;
}

std::string NBcurrentPath(bool* live)
{
    // Set first, so that it is also defined when no browser is found.
    if (live)
        *live = false;
    // The frontmost browser: the first window in the window order that is one.
    for (xwnd* o = nullptr; XWNDnextWindow(o);) {
        if (o->closed || o->id != NBwindowId)
            continue;
        auto* b = dynamic_cast<notationbrowser*>(o->rootField);
        if (!b || !b->tree)
            continue;
        TREEnode* node = b->tree->currentNode();
        const NBnode* d = b->tree->dataOf(node);
        if (live)
            *live = d && d->item && NBitemIsLive(d->item.get());
        // The first browser with a tree decides, even if it has no current node; the path is then
        // empty.
        return node ? b->tree->pathOf(node) : std::string();
    }
    return std::string();
}

// Hands out a copy of the list, so a caller can loop over it while browsers open or close; the
// pointers themselves are only good while their browsers exist.
std::vector<notationbrowser*> NBbrowsers() { return openBrowsers(); }

int NBapplicationCommand(int32_t command)
{
    if (command != NBwindowId)
        return 1;
    NBopen(std::string());
    return 0;
}
