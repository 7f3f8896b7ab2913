// menus/idelines: the design environment's menu 115, its tools menu 1532 and its toolbar 19145 as
// the library layer fills them (library/idetable.h): lines by menu line text, buttons by their
// template text ("P", "T" or "M", the command, the label: a push, toggle or menu button).
#pragma once

#include <cstdint>

class BASEmenuLines;
class BASEtoolbarButtons;

// The lines of an existing menu 115 or 1532; null when it is not there (or another number).
BASEmenuLines* MENUideMenuLines(int menu);
// The buttons of the installed toolbar 19145; null when it is not installed.
BASEtoolbarButtons* MENUideToolbarButtons();
