// toolinst: an open toolbar of a toolbar class — the instance that carries the class's methods
// and variables, owns the toolbar window that shows its controls, and answers the notation: the
// toolbar's properties, the group of its controls ($fields) and each control (an item that names
// the control's line of the class).
//
// A toolbar opens in the docking area of its class's stored position, floating, or in a window's
// docking area (its owner window); it runs its construct method when opened with construction, and
// its destruct method on closing only then. Closing takes its window out of its field.
//
// The commands of the method language that show and hide docking areas and open, close and
// redraw toolbars are here too.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "library/instance.h"
#include "menus/tooldock.h"
#include "notation/item.h"

class notationparams;
class toolfmt;

inline constexpr int32_t TOOLitemKindToolbar = 73, TOOLitemKindControl = 74;
inline constexpr int TOOLgroupControls = 151;
inline constexpr int TOOLpropDocked = 233, TOOLpropDockedToo = 264, TOOLpropTaskBound = 450;
inline constexpr int TOOLgroupToolbars = 85;
// The group's descriptions of $add and $remove, and what $add takes: a class, then any values
// (at least the class, so that $add(class) alone opens one where the class says).
inline constexpr int TOOLtextAdd = 1967, TOOLtextRemove = 1966, TOOLparamsClassAndAny = 32513;
// The docking-position constants (value = position code + 1).
inline constexpr int TOOLconstFirstDock = 450, TOOLconstLastDock = 454;
// The name of the docking constant of area 1 to 5 (top, bottom, left, right, floating); empty
// outside.
std::string TOOLdockConstantName(int area);
inline constexpr int TOOLerrNoClass = 8918;

// Commands of the method language.
enum : int {
    TOOLcmdShowArea = 1805,
    TOOLcmdHideArea = 1806,
    TOOLcmdOpen = 1807,
    TOOLcmdClose = 1808,
    TOOLcmdRedraw = 1809,
};

class toolinst : public appinst {
public:
    toolinst(const CLASSREF& cls, const strxxx* name, appinst* task);
    ~toolinst() override;

    void close(bool runDestruct) override;
    // Answers a control item for a control line of a toolbar (kind 74) below a copy of the path
    // that reached its controls group, or a null reference without one.
    static void controlItem(fldval& result, notationparams& params, toolinst* t, int line, bool numbered);

    void* owner = nullptr;  // the window instance whose docking area shows the toolbar
    std::unique_ptr<toolwindow> window;
    bool taskBound = false;
    bool destructOnClose = false;
};

// A floating toolbar's frame shows the toolbar's title as its caption now (after the title
// changed); nothing for a docked toolbar.
void TOOLrefreshFloatingTitle(toolinst& instance);

// Opens a toolbar of a class: in target (null: the class's stored position), after a toolbar, at a
// point (floating, or a docked drop). 0 with the instance, 1 when its construct refused it or no
// toolbar window could be made (no instance then).
int TOOLopenInstance(const CLASSREF& cls, const strxxx* name, toolbarfld* target, void* ownerWindow,
                     toolwindow* after, bool placeFlag, const qpoint* point, bool construct, fldval* values,
                     int count, toolinst*& out);

// A control line added to a toolbar class at a 1-based place (past the end: appended) from the
// parameters from `first` on: the control type constant (its value less 1 is the kind), the text
// (for the field kinds their field name), the icon, and for the field kinds the width (70 when 0).
// The new line, 0 for a kind outside the constants or a full class.
int TOOLaddControlLine(toolfmt& format, int at, notationparams& params, int first);

// Lookups over the instance list.
toolinst* TOOLfindByName(const CLASSREF& cls, const strxxx& name);
// The first instance of the class without owner window, not hidden from the current task; with
// byName its name must be the class's name.
toolinst* TOOLfindOpen(const CLASSREF& cls, bool byName);
toolinst* TOOLfindByOwner(void* ownerWindow, const CLASSREF& cls);
toolinst* TOOLnextInstance(toolinst* cursor);
// The next instance of the class after the cursor (null: from the first) without owner window and
// not hidden from the current task.
toolinst* TOOLnextOfClass(toolinst* cursor, const CLASSREF& cls);
// A task-bound toolbar shown or hidden as its task becomes active or inactive; true when it was.
bool TOOLshowForTask(void* instance, bool show);
toolinst* TOOLof(void* level);

// Moves a toolbar to area 0 to 3, or floating (4); nothing when it is there.
void TOOLsetDockingArea(toolinst& instance, int area);
int TOOLdockingPosition(toolinst& instance);
// Whether the toolbar (or a control line of it) is available at the library's user level.
bool TOOLclassAvailable(toolinst& instance);
bool TOOLcontrolAvailable(toolinst& instance, int line);

// A control item (kind 74): names one control line of a toolbar instance.
class toolctrlitem : public notationitem {
public:
    toolctrlitem(toolinst* instance, int line, notationitem* parent, int16_t id, uint32_t* serialOut = nullptr);
    notationitem* duplicate(uint32_t* serialOut) override;
    bool isSameItem(const RECREF& ctx, notationitem* other) override;
    int callMethod(int m1, int m2, int m3, notationparams& params, fldval& result) override;
    int contextOf(RECREF& out) override;
    // A live control takes any member name: the methods of its line.
    bool getObjectRef(void** instance, CLASSREF* cls, bool flag) override;
    notationitem* makeChild(const RECREF& ctx, int16_t id) override;
    toolinst* instance() const;
    int line() const { return line_; }
    bool byNumber = false;

private:
    toolinst* instance_;
    uint32_t serial_;
    int line_;
};

// The notation of toolbar instances (the notation's services, menus/provides.cpp).
bool TOOLattribute(void* level, notationitem* item, int m1, int m2, int m3, notationparams& params, fldval& result);
bool TOOLtoolbarsGroup(notationitem* root, int m1, int m2, int m3, notationparams& params, fldval& result);
// Registers the toolbar commands with the command table.
void TOOLregisterCommands();

// The text of command 1807 read from its end: an optional position ("/" constant of 450 to
// 454) and point ("/x/y"), then class and instance name split at the last single "/".
struct TOOLopenText {
    std::string className, instanceName;
    int position = -1;  // 1 to 5 when given
    bool hasPoint = false;
    qpoint point;
};
TOOLopenText TOOLparseOpenText(const std::string& text);
