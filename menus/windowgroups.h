// menus/windowgroups: the menus of an open window's own menu bar (member 111 of the window) and
// the toolbars of its docking area (member 118) as notation groups. Members are the menu and
// toolbar instances themselves, under the window's item, so that every instance property answers
// through them; the groups find, add, move and remove titles of the bar and toolbars of the area.
#pragma once

#include <cstdint>

#include "notation/instanceitem.h"

class fldbasic;
class fldval;
class notationitem;
class notationparams;
class tqappfile;
struct RECREF;

inline constexpr int32_t NOTkindWinMenu = 50;

// A menu on an open window's own bar: the window's top field, the menu class (no library and a
// built-in menu's number for a built-in menu) and the menu instance, when the menu has one. While
// the instance lives it answers as the instance does; otherwise (a built-in menu) the item answers
// its name, class and library, its place on the bar, the bar's text and enabled state for it.
class winmenuitem : public instanceitem {
public:
    winmenuitem(fldbasic* window, tqappfile* library, int32_t classNumber, instlevel* menu, notationitem* parent,
                int16_t id, uint32_t* serialOut = nullptr);

    fldbasic* window() const { return window_; }
    // The menu's title on the window's bar, from 1; 0 when the window or the menu is gone from it.
    int position() const;

    notationitem* duplicate(uint32_t* serialOut) override;
    bool isSameItem(const RECREF& ctx, notationitem* other) override;
    int callMethod(int m1, int m2, int m3, notationparams& params, fldval& result) override;

private:
    int ownRequest(int m1, int m2, int m3, notationparams& params, fldval& result);

    fldbasic* window_;
    tqappfile* library_;
    int32_t classNumber_;
};

// A menu item of an open window's bar; without a parent it hangs under a new menu group of the
// window (NOTnewWinMenuParent). Null without a live window.
notationitem* NOTnewWinMenuItem(fldbasic* window, const RECREF& ctx, tqappfile* library, int32_t classNumber,
                                instlevel* menu, notationitem* parent, int16_t id);
// The menu group of an open window: the window's item with the group step (111) below it.
notationitem* NOTnewWinMenuParent(fldbasic* window);

// window: the open window's top field. m2 the group method, m3 the sub-operation. False when not
// answered (the caller's base answers).
bool NOTwindowMenuGroupRequest(fldbasic* window, int m1, int m2, int m3, notationparams& params, fldval& result);
bool NOTwindowToolbarGroupRequest(fldbasic* window, int m1, int m2, int m3, notationparams& params, fldval& result);

// The group step (WINgroupWindowMenus or WINgroupWindowToolbars) a member of an open window's
// menus or toolbars belongs to: a copy of the step in the path that reached it (item's chain),
// else a new step under the window's item, so that a member kept in a reference still names the
// window ($root.$windows.wMain.$menuclasses.mFile) and answers its group. Null without a window.
notationitem* MNUwindowGroupStep(notationitem* item, void* windowInstance, int group);
