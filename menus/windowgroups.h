// menus/windowgroups: the menus of an open window's own menu bar (member 111 of the window) and
// the toolbars of its docking area (member 118) as notation groups. Members are the menu and
// toolbar instances themselves, under the window's item, so that every instance property answers
// through them; the groups find, add, move and remove titles of the bar and toolbars of the area.
#pragma once

class fldbasic;
class fldval;
class notationparams;

// window: the open window's top field. m2 the group method, m3 the sub-operation. False when not
// answered (the caller's base answers).
bool MNUwindowMenuGroup(fldbasic* window, int m1, int m2, int m3, notationparams& params, fldval& result);
bool TOOLwindowToolbarGroup(fldbasic* window, int m1, int m2, int m3, notationparams& params, fldval& result);
