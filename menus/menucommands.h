// menus/menucommands: the menu commands of the method language (install and remove menus, test
// and change their lines, pop menus and lists up), registered in the command table.
#pragma once

#include <cstdint>

void MNUregisterCommands();
// How many lines a list of rows shows as a popup menu (at most 255).
int MNUpopupListLines(int32_t rows);
