// ide/debugger/vvwvarlist: the variable list viewer (window 1930). It lists the variables of one group
// (task, class or instance variables, the local variables or the parameters of the current method
// call) with their type, their watch extremes and their value, lets the developer change a value
// in place, and shows the selected variable in a value pane when that is switched on.
//
// An instance's or a class's variables come first, then those of its superclasses (inherited
// rows), a superclass variable whose name is listed already being left out. The viewer's tabs
// switch between the groups of its class: task, class, instance, local variables and parameters
// (the last two only while a method call is current).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ide/debugger/vvwviewer.h"

inline constexpr int32_t VVWlistTemplate = 1930;
// The list's columns.
enum : int { VVWcolName = 1, VVWcolType = 2, VVWcolMinimum = 3, VVWcolMaximum = 4, VVWcolValue = 5 };
// Commands of its own (the others are the value viewer's).
inline constexpr int VVWcmdValuePane = 21;
enum : int {
    VVWtxtListOther = 20048,
    VVWtxtListClass = 20050,
    VVWtxtListLocals = 20051,
    VVWtxtListParameters = 20074,
    VVWtxtListInstance = 20082,
    VVWtxtListTask = 20086,
    VVWtxtListRow = 20084,
    VVWtxtListTabs = 20415,
    VVWtxtListHeaders = 20454,  // 20454 to 20458: the five column headings
    VVWtxtNotTracked = 14026,
    VVWtxtLongText = 20072,
};
inline constexpr int VVWlistSettingsGroup = 11;
// Character values longer than this show only their length and cannot be edited in the list.
inline constexpr int32_t VVWlongCell = 31999;
// How many superclasses the list walks at most.
inline constexpr int VVWmaxLevels = 199;

struct VVWvarRow {
    FVALREF variable;
    std::string name;
};

// A tab: the group it lists (kind 127 twice: local variables, then parameters).
struct VVWtab {
    int32_t kind = 0;
    bool parameters = false;
};

class VVWrefWindow : public fldDialogWindow {
public:
    explicit VVWrefWindow(VVWprompts& prompts);
    ~VVWrefWindow() override;
    intptr_t broadcast(int notification, intptr_t first, intptr_t second) override;
    bool canClose(int flag, int option) override;
    void activate(bool on) override;

    // Takes a reference: its group's tabs, title and rows; the reference's variable is selected.
    void setReference(const FVALREF& reference, bool parameters);
    // Lists the rows of the current group again.
    void fill();
    void chooseTab(int tab);
    std::string title() const;
    std::string cellText(int row, int column) const;
    std::string headerText(int column) const;
    bool editable(int row) const;
    // Makes a row current (the value cell's edit written first) and loads its value cell.
    void selectRow(int row);
    // Writes the value cell's text to the current row's variable; forced writes it unchanged too.
    bool applyCell(bool forced);
    // Loads the current row's value into the value cell.
    void loadCell();
    bool command(int command);
    std::vector<VVWmenuLine> menuState() const;
    // The row of a variable, 0 when it is not listed.
    int rowOf(const FVALREF& variable) const;

    FVALREF reference;
    bool parameters = false;
    std::vector<VVWtab> tabs;
    int tab = 0;  // index into tabs, from 1; 0 when the group has no tabs
    std::vector<VVWvarRow> rows;
    int firstInherited = -1;  // the first inherited row, -1 none
    int current = 0;
    VVWentry cell;
    bool valuePane = false;
    bool reuse = false;
    bool options[3] = {false, false, false};
    bool closing = false;
    bool applyOnClose = true;
    VVWvaluePane pane;

private:
    void makeTabs();
    void addGroup(const RECREF& context, int32_t kind, bool params, bool inherited);
    void nullCell();
};

// Opens a variable list viewer on a reference's group, with its variable selected: one that lists
// the group already comes to the front (not for a column kind); else one that is reused takes it;
// else a new one opens. Null when none could open.
VVWrefWindow* VVWopenForRef(const FVALREF& reference, bool modal, bool parameters);
// The open variable list viewers, front to back.
std::vector<VVWrefWindow*> VVWrefViewers();
