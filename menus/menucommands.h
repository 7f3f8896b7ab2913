// menus/menucommands: the menu commands of the method language (install and remove menus, test
// and change their lines, pop menus and lists up), registered in the command table.
#pragma once

#include <cstdint>

void MNUregisterCommands();
// How many lines a list of rows shows as a popup menu (at most 255).
int MNUpopupListLines(int32_t rows);
// The application's menu mode flag (the application-wide menu restriction): set or cleared, the
// menus' restriction follows. The task that set it (null when clear).
void APPsetMenuModeFlag(bool on);
void* MNUmenuModeOwner();
