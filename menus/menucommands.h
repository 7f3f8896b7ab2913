// menus/menucommands: the menu commands of the method language (install and remove menus, test
// and change their lines, pop menus and lists up), registered in the command table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fields/services.h"
#include "listfields/services.h"

void MNUregisterCommands();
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
struct qpoint;
// A toolbar's menu button: the menu class of the name ("class[/instance]") in the library of the
// toolbar's task, popped up at a screen point; whether a line was chosen (and run).
bool MNUopenMenuButton(const std::string& menu, appinst* task, qpoint at);

// The menu layer's turn at an application event, while no other handler has produced a result.
struct qappevent;
class qevent;
void MENUappEvent(qappevent& e, qevent*& result);
