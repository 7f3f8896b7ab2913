// toolinstall: built-in toolbars installed in the frame's docking areas or the floating holder by
// their toolbar id, found again by it and removed. The toolbar window of an installed built-in
// toolbar is built from its numbered texts (toolwindow::buildFromTexts) and owned by the docking
// manager (tooldock::installed), so it goes with the manager; the field that shows it only points
// at it.
//
// A toolbar counts as installed while a field of the docking manager holds it: a floating
// built-in toolbar closed by its close box (TOOLFLOATclose) leaves its field and is no longer
// installed, and a later install builds it afresh.
#pragma once

#include <cstdint>

#include "menus/tooldock.h"

class toolobject;

// The installed built-in toolbar with that id, or null.
toolwindow* TOOLDOCKfindBuiltin(int32_t toolbarId);
// Installs a built-in toolbar in docking area 0 to 3 or the floating holder (4): at a point of the
// field (floating: of the frame's client area), else at its default place. Answers the toolbar, the
// one already installed when there is one, or null when there is no docking manager, the texts
// give no control, or the field refuses it. With relayout the docking areas are laid out again.
toolwindow* TOOLinstall(int area, int32_t toolbarId, const qpoint* point, bool relayout);
// Takes an installed built-in toolbar out of its field and frees it; nothing when none is.
void TOOLDOCKcloseBuiltin(int32_t toolbarId);
// Lays the four docking areas out again.
void TOOLrelayoutDocking();
// A control's value: a check or radio button is checked by a value not 0, a radio group selects
// its member of that number (from 1), a list button makes that line current. Answers whether the
// shown state changed.
bool TOOLsetControlValue(toolobject& control, int32_t value);
// Enables or disables a control; answers whether it changed.
bool TOOLenableControl(toolobject& control, bool on);
// The display flags of a docking area, the holder or a window's toolbar field: show labels, large
// icons, labels to the right (ignored by vertical fields).
void TOOLsetDisplayFlags(toolbarfld& field, bool flag1, bool flag2, bool flag3, bool redraw);
