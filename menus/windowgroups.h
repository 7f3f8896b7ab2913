// menus/windowgroups: the menus of an open window's own menu bar (member 111 of the window) and
// the toolbars of its docking area (member 118) as notation groups. Members are the menu and
// toolbar instances themselves, under the window's item, so that every instance property answers
// through them; the groups find, add, move and remove titles of the bar and toolbars of the area.
#pragma once

class fldbasic;
class fldval;
class notationitem;
class notationparams;

// window: the open window's top field. m2 the group method, m3 the sub-operation. False when not
// answered (the caller's base answers).
bool NOTwindowMenuGroupRequest(fldbasic* window, int m1, int m2, int m3, notationparams& params, fldval& result);
bool NOTwindowToolbarGroupRequest(fldbasic* window, int m1, int m2, int m3, notationparams& params, fldval& result);

// The group step (WINgroupWindowMenus or WINgroupWindowToolbars) a member of an open window's
// menus or toolbars belongs to: a copy of the step in the path that reached it (item's chain),
// else a new step under the window's item, so that a member kept in a reference still names the
// window ($root.$windows.wMain.$menuclasses.mFile) and answers its group. Null without a window.
notationitem* MNUwindowGroupStep(notationitem* item, void* windowInstance, int group);
