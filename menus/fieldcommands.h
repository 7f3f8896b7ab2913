// The commands of a window's own menu bar: a chosen line sends its command to the window's root
// field as message FLDmCommand, once the menu has closed. The window may be gone by then: the
// command then does nothing.
#pragma once

#include <cstdint>

#include "core/registry.h"
#include "menus/menu.h"

class fldbasic;

// The factory a window's menus take (qmenu::factory).
class MNUfieldCommandMaker : public menumaker {
public:
    explicit MNUfieldCommandMaker(fldbasic* root);
    qevent* makeCommand(int32_t command) override;

private:
    REGref<fldbasic> root_;
};

// One of the program's own menus for a window's menu bar: made into ref, titled and filled from
// its texts, its lines' commands sent to root. Answers the menu (null when it could not be made).
qmenu* MNUmakeWindowMenu(int32_t menu, fldbasic* root, qmenuref& ref);
