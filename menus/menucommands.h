// menus/menucommands: the menu commands of the method language (install and remove menus, test
// and change their lines, pop menus and lists up), registered in the command table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fields/services.h"
#include "listfields/services.h"

#include "menus/menunums.h"

class seqnrec;
struct RECREF;
class qcontext;
class menuinst;

// Every command number the menu commands' one handler serves.
inline constexpr int MENUcommandNumbers[] = {
    MENUcmdReplace103, MENUcmdReplace105,  MENUcmdInstall,    MENUcmdRemove,      MENUcmdRemoveLast,
    MENUcmdRemoveAll,  MENUcmdRebuildAll,  MENUcmdTestEnabled, MENUcmdTestChecked, MENUcmdTestInstalled,
    MENUcmdDisableLine, MENUcmdEnableLine, MENUcmdCheckLine,  MENUcmdUncheckLine, MENUcmdMenuModeOn,
    MENUcmdMenuModeOff, MENUcmdRemove107,  MENUcmdPopup,      MENUcmdPopupList};

void MNUregisterCommands();
// The handler of every menu command: the line's command number says which.
int MNUcommand(seqnrec& line, RECREF& ctx, qcontext& context);

// What a change recorded inside a reversible block names: a menu instance (with its serial number,
// so that one closed since is left alone) or a built-in menu (its id; 0 none).
struct MNUreversal {
    menuinst* instance = nullptr;
    uint32_t serial = 0;
    int32_t builtin = 0;
};
// Undoes a recorded change of a command. The value: for 180 and 181 the instance's position
// before (for a built-in menu whether it was in the bar), for 67 and 69 the place replaced, for
// 280 to 283 the line (of a built-in menu its command).
void MNUreverse(int command, int32_t value, const MNUreversal& data);

// Line (from 1) of a standard menu as it is made: its command id plus 11000 and its text; false
// when the menu has no such line, or the line is a separator.
bool APPbuiltinLineCommand(int32_t menuId, int line, int32_t& command, std::string& text);
// The popup of a popup list field (the field layer's service): its lines below a screen rectangle
// (a press there closes it as a click elsewhere would); the chosen line (from 1), 0 when none.
int32_t MNUtrackFieldLines(const std::vector<FLDpopupLine>& lines, int32_t left, int32_t top, int32_t right,
                           int32_t bottom);
// A list field's own menu (a headed list's column menu) with its title at a screen point: the id
// of the chosen line, 0 when none.
int32_t MNUtrackColumnMenu(const std::string& title, const std::vector<LSTmenuLine>& lines, int32_t x, int32_t y);
// How many lines a list of rows shows as a popup menu (at most 255).
int MNUpopupListLines(int32_t rows);
// The application's menu mode flag (the application-wide menu restriction): set or cleared, the
// menus' restriction follows. The task that set it (null when clear).
void APPsetMenuModeFlag(bool on);
void* MNUmenuModeOwner();

class appinst;
struct MENUplace;
// A toolbar's menu button: the menu class of the name ("class[/instance]") in the library of the
// toolbar's task, or the built-in menu of "*" and its number or a standard menu's name, popped up
// at a screen point; whether a line was chosen (and run).
bool MNUopenMenuButton(const std::string& menu, appinst* task, const MENUplace& at);
struct CLASSREF;
// A menu's name as a toolbar's menu button gives it: "*" and a number, or "*" and a standard
// menu's name, is that built-in menu (builtin set); any other a menu class of the context's
// library (cls set). False when it names none.
bool MENUresolveName(const RECREF& ctx, const std::string& name, CLASSREF& cls, int32_t& builtin);
class strxxx;
// A "*" name in method text ("*Edit", "*102"): the standard menu it names, as a class reference
// with no library and the menu's number; false for any other name.
bool MENUfindBuiltinClass(const strxxx& name, CLASSREF& out);

// The menu layer's turn at an application event, while no other handler has produced a result.
struct qappevent;
class qevent;
void MENUappEvent(qappevent& e, qevent*& result);
