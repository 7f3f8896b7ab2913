// menus/menubar: the menu bar, chosen commands and shortcut keys.
//
// The bar is a chain of menus ordered by bar position (equal positions keep the order they came
// in); a menu's place in the chain is its index in the bar. Menu 113 always goes to position 499
// and menu 117 to 500, so they stay last. A menu whose mode bits do not meet the current mode
// stays out of the bar and keeps its position as requested until the mode changes.
//
// Two flags say what the bar needs: changed (titles came or went, or a title turned greyed) and
// states changed (a title's enable state changed otherwise). MENUupdateBar, run on every idle
// event and busy-state change, consumes them.
//
// A chosen line becomes a command object (qevent): the line's attached object makes it, else the
// menu's command factory, else a plain application command; the caller runs or queues it.
#pragma once

#include <cstdint>
#include <vector>

#include "menus/menu.h"

// ---- the chain ----
int16_t MENUbarFirst();
std::vector<int16_t> MENUbarChain();
void MENUputIntoBar(qmenu& m, int32_t position);
void MENUtakeOutOfBar(qmenu& m);
void MENUresetBar();
void MENUflagBarChanged();
void MENUflagBarStatesChanged();
bool MENUbarChanged();
bool MENUbarStatesChanged();

// ---- positions and modes ----
void MENUsetMenuBarPosition(qmenuref ref, int32_t position);
int32_t MENUgetBarPosition(qmenuref ref);
void MENUapplyMode(qmenuref ref);
void MENUapplyModeAll();
qmenu* MENUfindBarMenu(int32_t builtin);
void MENUremoveAdoptedMenus();

// ---- title states ----
uint16_t MENUtitleState(const qmenu& m, bool ignoreBusy);
void MENUapplyTitleState(qmenu& m);
void MENUupdateBar(bool force);

// ---- commands and keys ----
qevent* MENUcommandObject(qmenu& m, int line, const qkey& key, bool check);
qevent* MENUcommandFromItem(uint16_t itemId, const qkey& key);
qevent* MENUfindKey(qmenuref ref, const qkey& key);
qevent* MENUfindKeyInBar(const qkey& key);
bool MENUmatchesMnemonic(qmenuref ref, const qkey& key);
// The menu and line of a cascading item: the parent menu's line that opens the menu in that slot;
// with no such parent line, the menu itself (line 0). Null when neither is there.
qmenu* MENUlocateItem(int16_t parentSlot, int16_t menuSlot, int& line);

// The event hook: codes 19, 38, 39 and 41 (a menu command of an item identifier). Answers the
// command object of code 41, else null.
qevent* MENUeventHook(int32_t code, uint16_t itemId, const qkey& key);

// The frame's bar as the layers below ask for it: a standard menu installed at a position (0: at
// its own number; a menu whose texts are missing, or whose command is hidden or disabled, stays
// out) or taken out of the bar, the bar rebuilt for the mode, and the application's state the bar
// reads (busy, the mode, until a start mode is chosen design, the switch to design, modal).
void RTinstallStandardMenu(int menu, int position);
void RTremoveStandardMenu(int menu);
void MENUrebuildBar();
bool MENUapplicationBusy();
uint16_t MENUapplicationMode();
void MENUswitchToDesign();
bool MENUapplicationModal();
