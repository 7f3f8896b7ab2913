// menus/runtimelines: what the method layer's run-time services read of the standard menus: where
// a standard menu's line texts begin, and the command a line's text names.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class strxxx;

// The text of line 1 of standard menu id (102 to 117), 0 when the menu layer has none.
int MENUstandardLinesBase(int menuId);
// The command number a line text names (its trailing number in the menu line syntax), 0 for none.
int32_t MENUlineTextCommand(const strxxx& lineText);
// Line (from 1) of a menu instance (the class record it uses), else of menu class classNumber of
// the library: the line's text as written and the command it names (0: none). False when there
// is no such line, or the class is not a menu class.
bool MENUclassLine(void* instance, void* library, int32_t classNumber, int line, strxxx& text, int32_t& command);

// The installed menus (bar positions above 200) the running task may see, one row each: the
// instance's name and its class's description (the catalogue of installed menus).
std::vector<std::vector<std::string>> MENUinstalledMenuRows();
