// menus/menubar: the bar chain, its title states, chosen commands and shortcut keys.
//
// Invariants: a menu is in the chain exactly when its bar position is non-zero; first and last
// name the ends of the chain and each member links its neighbours by slot.
#include "menus/menubar.h"
#include "menus/services.h"

#include "core/command.h"
#include "core/errors.h"
#include "core/queue.h"
#include "menus/menustates.h"
#include "platform/wndcursor.h"
#include "menus/helpmenu.h"
#include "platform/corestartup.h"
#include "platform/services.h"
#include "platform/shell.h"

namespace {

// Keeps the menus of the bar in a doubly linked chain ordered by position, and works out each
// title's state, the command behind a chosen line and the line a shortcut key belongs to. The ends
// of the chain and two change flags sit in one shared BarState, while positions and links sit in
// the menus themselves. Position and mode calls relink menus and raise a flag; MENUupdateBar later
// recomputes the titles, clears the flags and asks the redrawBar service to draw. Key searches
// test each menu with MENUtitleState and end in MENUcommandObject, whose result the caller owns.
struct BarState {
    int16_t first = 0, last = 0;
    bool changed = false, statesChanged = false;
};

BarState& bar()
{
    static BarState b;
    return b;
}

uint16_t currentMode()
{
    // Without a mode service the bar behaves as in design mode.
    const MNUservices& h = MNUserviceTable();
    return h.mode ? h.mode() : MENUmodeDesign;
}

// An unset service counts as a no, so callers need not test for it first.
bool ask(const std::function<bool()>& f) { return f && f(); }

// Joins the two neighbours; where one is missing, the matching end in BarState takes the link
// instead. With slots 3, 5, 8 in the chain, unlinking 3 makes first 5 and clears the prevInBar of
// 5. barPosition is left alone, so the caller must set it to keep the invariant.
void unlink(qmenu& m)
{
    BarState& b = bar();
    qmenu* prev = MENUinSlot(m.prevInBar);
    qmenu* next = MENUinSlot(m.nextInBar);
    (prev ? prev->nextInBar : b.first) = m.nextInBar;
    (next ? next->prevInBar : b.last) = m.prevInBar;
    m.nextInBar = m.prevInBar = 0;
}

int32_t standsFor(const qmenu& m)
{
    const MNUservices& h = MNUserviceTable();
    // Only a class menu with an instance can stand for another menu; any other answers its own
    // number.
    if (m.builtin == MENUclassMenu && m.instance && h.instanceStandsFor)
        return h.instanceStandsFor(m.instance);
    return m.builtin;
}

bool sameKey(const qkey& a, const qkey& b)
{
    // The event bit steers the search (see MENUfindKey) and is not part of the shortcut, so it is
    // masked out on both sides.
    return a.code == b.code && (a.flags & ~qkey::eventBit) == (b.flags & ~qkey::eventBit);
}

// Searches depth first in line order and returns the first match as a new command object. A menu
// whose title is not enabled hides its whole subtree, and visited stops menus that open each other
// from recursing for ever.
qevent* searchMenu(qmenu& m, const qkey& key, bitset& visited, bool ignoreBusy)
{
    visited.set(m.slot());
    if (MENUtitleState(m, ignoreBusy) != MENUtitleEnabled)
        return nullptr;
    for (int i = 1; i <= m.lineCount(); ++i) {
        qmenuline& line = m.lines[size_t(i)];
        if (!line.enabled())
            continue;
        qmenu* sub = MENUinSlot(line.submenu);
        // A line that opens a menu not yet visited is searched through that menu only; its own key
        // is not compared.
        if (sub && !visited.test(sub->slot())) {
            if (qevent* e = searchMenu(*sub, key, visited, ignoreBusy))
                return e;
            continue;
        }
        if (sameKey(line.key, key))
            return MENUcommandObject(m, i, key, false);
    }
    return nullptr;
}

// An empty key would equal the key of a line that has none, so the searches refuse it at the
// start.
bool keyIsEmpty(const qkey& key) { return key.code == 0 && key.flags == 0; }

}  // namespace

// ---- the chain ----

int16_t MENUbarFirst() { return bar().first; }

std::vector<int16_t> MENUbarChain()
{
    std::vector<int16_t> out;
    for (qmenu* m = MENUinSlot(bar().first); m; m = MENUinSlot(m->nextInBar))
        out.push_back(m->slot());
    return out;
}

void MENUputIntoBar(qmenu& m, int32_t position)
{
    // Unlinking first lets the same call move a menu that is already in the chain.
    if (m.barPosition)
        unlink(m);
    if (position != 0 && m.builtin == MENUhelp)
        position = MENUhelpPosition;
    else if (position != 0 && m.builtin == MENUwindow)
        position = MENUwindowPosition;
    // Position 0 clears the requested position too, so a caller that wants the menu to come back
    // must restore it, as MENUapplyMode does.
    m.barPosition = m.requestedPosition = position;
    if (position == 0)
        return;
    BarState& b = bar();
    qmenu* before = MENUinSlot(b.first);
    // Passing equal positions puts a newcomer behind them: with positions 10, 20, 20, 30, a new 20
    // goes in just before 30.
    while (before && before->barPosition <= position)
        before = MENUinSlot(before->nextInBar);
    if (before) {
        m.nextInBar = before->slot();
        m.prevInBar = before->prevInBar;
        if (qmenu* prev = MENUinSlot(before->prevInBar))
            prev->nextInBar = m.slot();
        else
            b.first = m.slot();
        before->prevInBar = m.slot();
    } else {
        m.prevInBar = b.last;
        m.nextInBar = 0;
        if (qmenu* last = MENUinSlot(b.last))
            last->nextInBar = m.slot();
        else
            b.first = m.slot();
        b.last = m.slot();
    }
}

// Unlike MENUputIntoBar with 0, this keeps requestedPosition, so MENUapplyMode can put the menu
// back.
void MENUtakeOutOfBar(qmenu& m)
{
    if (!m.barPosition)
        return;
    unlink(m);
    m.barPosition = 0;
    bar().changed = true;
}

// Resets only the ends and the flags; positions and links held in the menus are not touched.
void MENUresetBar() { bar() = BarState{}; }
void MENUflagBarChanged() { bar().changed = true; }
void MENUflagBarStatesChanged() { bar().statesChanged = true; }
bool MENUbarChanged() { return bar().changed; }
bool MENUbarStatesChanged() { return bar().statesChanged; }

// ---- positions and modes ----

void MENUsetMenuBarPosition(qmenuref ref, int32_t position)
{
    qmenu* m = MENUfromRef(ref);
    if (!m)
        return;
    // Equal positions need no relinking. For a menu outside the bar that is asked for 0, this
    // still drops a position it was waiting for.
    if (position == m->barPosition) {
        m->requestedPosition = position;
        return;
    }
    if (position > 0) {
        const MNUservices& h = MNUserviceTable();
        // A menu that belongs to design mode but not to the current one may pull the application
        // into design mode. The mode is read again below because this call can change it.
        if (ask(h.modeSwitchAllowed) && (m->modeBits & MENUmodeDesign) && !(m->modeBits & currentMode()) &&
            h.switchToDesign)
            h.switchToDesign();
        // The menu does not fit the mode, so only the wish is stored; MENUapplyMode acts on it
        // once the mode fits.
        if (!m->barPosition && !(m->modeBits & currentMode())) {
            m->requestedPosition = position;
            return;
        }
        MENUputIntoBar(*m, position);
    } else {
        MENUputIntoBar(*m, 0);
    }
    bar().changed = true;
}

int32_t MENUgetBarPosition(qmenuref ref)
{
    qmenu* m = MENUfromRef(ref);
    return !m ? 0 : m->barPosition ? m->barPosition : m->requestedPosition;
}

void MENUapplyMode(qmenuref ref)
{
    qmenu* m = MENUfromRef(ref);
    if (!m || (!m->barPosition && !m->requestedPosition))
        return;
    bool meets = m->modeBits & currentMode();
    if (meets && !m->barPosition) {
        MENUputIntoBar(*m, m->requestedPosition);
        bar().changed = true;
    } else if (!meets && m->barPosition) {
        // MENUputIntoBar with 0 wipes both positions, so the old one is saved and put back as
        // requested. A menu at 40 leaves with barPosition 0 and requestedPosition 40, and returns
        // to 40 later.
        int32_t kept = m->barPosition;
        MENUputIntoBar(*m, 0);
        m->requestedPosition = kept;
        bar().changed = true;
    }
}

void MENUapplyModeAll()
{
    for (int s = 1; s <= MENUtableCount(); ++s)
        if (MENUinSlot(s))
            MENUapplyMode(qmenuref{int16_t(s)});
}

qmenu* MENUlocateItem(int16_t parentSlot, int16_t menuSlot, int& line)
{
    line = 0;
    if (menuSlot <= 0)
        return nullptr;
    // If several lines open the same menu, the first one is reported.
    if (qmenu* parent = parentSlot > 0 ? MENUinSlot(parentSlot) : nullptr)
        for (int i = 1; i <= parent->lineCount(); ++i)
            if (parent->lines[size_t(i)].submenu == menuSlot) {
                line = i;
                return parent;
            }
    return MENUinSlot(menuSlot);
}

qmenu* MENUfindBarMenu(int32_t builtin)
{
    for (qmenu* m = MENUinSlot(bar().first); m; m = MENUinSlot(m->nextInBar))
        if (m->builtin == builtin)
            return m;
    return nullptr;
}

void MENUremoveAdoptedMenus()
{
    for (int s = MENUtableCount(); s >= 1; --s) {
        qmenu* m = MENUinSlot(s);
        if (!m || m->adopted < MENUadoptedBase)
            continue;
        // The menu leaves the chain before it is destroyed, so that no neighbour goes on naming
        // its slot.
        MENUputIntoBar(*m, 0);
        bar().changed = true;
        MENUdestroy(s);
    }
}

// ---- title states ----

uint16_t MENUtitleState(const qmenu& m, bool ignoreBusy)
{
    const MNUservices& h = MNUserviceTable();
    // Restriction, modal state and busy state count only for menus in the bar or waiting to enter
    // it. Other menus, such as most submenus, depend on their own title line alone.
    if (m.barPosition || m.requestedPosition) {
        int32_t stood = standsFor(m);
        bool free106 = stood == MENUtools && MENUallows106();
        bool freePosition = m.barPosition >= MENUrestrictFreeLow && m.barPosition <= MENUrestrictFreeHigh;
        if (MENUrestricted() && stood != MENUedit && stood != MENUeditRuntime && !free106 && !freePosition)
            return MENUtitleDisabled;
        // The tests run in order and the first that applies wins: a restricted menu is disabled
        // even while a modal state would grey it.
        if (ask(h.modal) && m.builtin != MENUedit && m.builtin != MENUsystem && m.builtin != MENUwindow &&
            stood != MENUeditRuntime)
            return MENUtitleGreyed;
        if (ask(h.busy) && !ignoreBusy && m.builtin != MENUsystem && m.builtin != MENUwindow)
            return MENUtitleDisabled;
    }
    return m.lines[0].disabled ? MENUtitleGreyed : MENUtitleEnabled;
}

void MENUapplyTitleState(qmenu& m)
{
    uint16_t state = MENUtitleState(m, false);
    if (state == m.barState)
        return;
    // Moving into or out of greyed counts as a bar change, any other move as a state change:
    // enabled to disabled raises statesChanged, disabled to greyed raises changed.
    if ((state == MENUtitleGreyed) != (m.barState == MENUtitleGreyed))
        bar().changed = true;
    else
        bar().statesChanged = true;
    m.barState = state;
}

void MENUupdateBar(bool force)
{
    // The restriction is refreshed before anything else because the title states computed below
    // depend on it.
    MENUrefreshRestriction();
    BarState& b = bar();
    bool any = b.changed || b.statesChanged;
    // With no flag and no force the titles are not even recomputed. Force recomputes them, but the
    // bar is redrawn only if a flag was up or a state really changed.
    if (!any && !force)
        return;
    for (qmenu* m = MENUinSlot(b.first); m; m = MENUinSlot(m->nextInBar))
        MENUapplyTitleState(*m);
    // A state that changed just now shows as well as one flagged before.
    any = any || b.changed || b.statesChanged;
    // Cleared before the redraw, so a flag raised while drawing survives for the next update.
    b.changed = b.statesChanged = false;
    const MNUservices& h = MNUserviceTable();
    if (any && h.redrawBar)
        h.redrawBar();
}

// ---- commands and keys ----

qevent* MENUcommandObject(qmenu& m, int line, const qkey& key, bool check)
{
    if (line < 1 || line > m.lineCount() || m.lines[size_t(line)].command == 0)
        return nullptr;
    qmenuline& l = m.lines[size_t(line)];
    qevent* e = nullptr;
    bool attached = false;
    if (l.attached) {
        e = l.attached->makeCommand(l.command);
        attached = true;
    } else if (m.factory) {
        e = m.factory->makeCommand(l.command);
    } else {
        e = new qcmdevent(0);
    }
    if (!e) {
        ERRreport("XMENU", 2697, true, MENUerrNoMemory);
        return nullptr;
    }
    e->setKey(key);
    // An attached object was given the command when it was made, so setCommand is left out for it;
    // objects from the factory or the plain event get it here.
    if (!attached)
        e->setCommand(l.command, nullptr, 0);
    const MNUservices& h = MNUserviceTable();
    // A refused command is deleted here, so the caller gets either an object it owns or null.
    if (check && h.canRun && !h.canRun(e)) {
        delete e;
        return nullptr;
    }
    return e;
}

qevent* MENUcommandFromItem(uint16_t itemId, const qkey& key)
{
    // Identifiers from MENUitemCommandFirst up name application commands directly. Below that, the
    // high byte is the menu slot and the low byte the line's place: 0x0305 would mean slot 3,
    // place 5.
    if (itemId >= MENUitemCommandFirst) {
        int32_t command = itemId == MENUitemQuit ? MENUcmdQuit : MENUcmdReservedBase + (itemId & 0xFF);
        auto* e = new qcmdevent(command);
        e->setKey(key);
        return e;
    }
    qmenu* m = MENUinSlot(itemId >> 8);
    uint8_t place = uint8_t(itemId & 0xFF);
    if (!m || !place)
        return nullptr;
    // Matches the line's place, not its index, as the two can differ.
    for (int i = 1; i <= m->lineCount(); ++i)
        if (m->lines[size_t(i)].place() == place)
            return MENUcommandObject(*m, i, key, false);
    return nullptr;
}

qevent* MENUfindKey(qmenuref ref, const qkey& key)
{
    qmenu* m = MENUfromRef(ref);
    if (!m || keyIsEmpty(key))
        return nullptr;
    bitset visited = bitset::bitset256();
    // A key that carries the event bit also finds commands in menus that are disabled only because
    // the application is busy.
    return searchMenu(*m, key, visited, key.flags & qkey::eventBit);
}

qevent* MENUfindKeyInBar(const qkey& key)
{
    if (keyIsEmpty(key))
        return nullptr;
    bitset visited = bitset::bitset256();
    // Runs from the last menu to the first, so with a duplicate shortcut the later menu wins. One
    // visited set serves the whole walk, so a submenu shared by two menus is searched once.
    for (qmenu* m = MENUinSlot(bar().last); m; m = MENUinSlot(m->prevInBar)) {
        if (visited.test(m->slot()))
            continue;
        if (qevent* e = searchMenu(*m, key, visited, key.flags & qkey::eventBit))
            return e;
    }
    return nullptr;
}

bool MENUmatchesMnemonic(qmenuref ref, const qkey& key)
{
    qmenu* m = MENUfromRef(ref);
    uint32_t ch = key.getChar();
    // The test below 256 keeps the value within what toupper accepts. The typed letter is
    // upper-cased, so f matches a stored F.
    return m && m->titleMnemonic && ch && ch < 256 && uint8_t(std::toupper(int(ch))) == m->titleMnemonic;
}

qevent* MENUeventHook(int32_t code, uint16_t itemId, const qkey& key)
{
    const MNUservices& h = MNUserviceTable();
    switch (code) {
    case MENUevCursor: WNDsetCursorType(MENUcursorArrow); return nullptr;
    case MENUevIdle:
        if (MENUcollectPending())
            MENUfreeUnused();
        MENUupdateBar(false);
        return nullptr;
    case MENUevBusyChanged: {
        qmenuref ref;
        if (MENUfindCommandMenu(ref, MENUcmdClose)) {
            // The close command is available only while the application is neither busy nor modal.
            bool enable = !ask(h.busy) && !ask(h.modal);
            if (MENUisCommandEnabled(ref, MENUcmdClose) != enable)
                MENUenableCommand(ref, MENUcmdClose, enable);
        }
        MENUrelease(ref, false, true);
        // Forced, because busy and modal are read from services and a change in them raises no
        // flag here.
        MENUupdateBar(true);
        return nullptr;
    }
    case MENUevMenuCommand: return MENUcommandFromItem(itemId, key);
    default: return nullptr;
    }
}

// ---- the frame's bar, as the layers below ask for it

// A standard menu goes into the bar at its position, or at its own number for position 0 (so
// that the standard menus keep their order). A menu whose command the application has hidden,
// or whose texts the text module lacks, stays out. A disabled one goes in: several menus'
// commands are disabled while no library is open, and the menus are what opens one.
void RTinstallStandardMenu(int menu, int position)
{
    bool disabled = false, hidden = false, checked = false;
    MENUsystemCommandState(menu, disabled, hidden, checked);
    if (hidden)
        return;
    if (menu == MENUhelp) {
        WNDinstallHelpMenu();
        return;
    }
    // A menu someone already holds goes back as it is; a new one needs its texts.
    qmenuref held;
    // Asked before MENUloadBuiltin, since afterwards a menu that was already there could not be
    // told from a new one.
    const bool loaded = MENUselect(held, menu);
    MENUrelease(held, false, true);
    qmenuref ref;
    MENUloadBuiltin(ref, menu, 0);
    qmenu* m = MENUfromRef(ref);
    // A new menu with neither title nor lines is left out of the bar.
    if (m && (loaded || !m->title.empty() || m->lineCount() > 0))
        MENUsetMenuBarPosition(ref, position ? position : menu);
    MENUrelease(ref, false, true);
}

void RTremoveStandardMenu(int menu)
{
    if (qmenu* m = MENUfindBarMenu(menu))
        MENUsetMenuBarPosition(qmenuref{m->slot()}, 0);
}

void MENUrebuildBar()
{
    MENUapplyModeAll();
    MENUupdateBar(true);
}

bool MENUapplicationBusy() { return APPshell().busy; }

uint16_t MENUapplicationMode()
{
    int mode = BASErunMode();
    // Mode 0 means none has been chosen yet and is reported as design.
    return mode ? uint16_t(mode) : MENUmodeDesign;
}

void MENUswitchToDesign() { BASEsetRunMode(BASEmodeDesign); }

bool MENUapplicationModal()
{
    const auto& modal = PLATserviceTable().fields.inModalState;
    return modal && modal();
}
