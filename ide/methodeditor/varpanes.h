// ide/methodeditor/varpanes: the method editor's variable panes below the lines of a method. The definitions
// pane (field 9991) lists the variables of one group of the edited class (task, class, instance,
// local, or the parameters) with name, type, subtype, initial value and description, and lets the
// developer change them in place; the values pane (field 9990) lists variable names with their
// current values while methods run under the debugger.
//
// Both grids derive from vargrid, a string grid whose cells are not kept in its list: the texts
// come from the variable table (definitions) or from the names listed (values). Row 1 holds the
// headings; variable i is row i + 1. The definitions pane keeps one empty row after the last
// variable, where typing a name adds a variable.
//
// A heading text ends in three digits that give the column's default width; they are never drawn.
// Stored column edges (settings 1020 and 1021 of group 5: 0 and then the running sum of the
// widths) win over them.
//
// Invariants: a variable row names a column of the group's record definition of the class that
// defines it (the edited class, or a superclass for an inherited row); the table is rebuilt from
// the definitions whenever a group is shown or a definition changed, so a row never names a
// column that is gone. Changes reach the class only through VARstoreGroupDef.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "library/classref.h"
#include "listfields/celleditors.h"
#include "listfields/stringgrid.h"
#include "fields/tabstrip.h"
#include "windows/dialogfields.h"
#include "rows/recdef.h"

class methodeditor;
class vargrid;

// ---- fields, groups, texts, settings and commands
inline constexpr int32_t VARvaluesPaneId = 9990, VARdefinitionsPaneId = 9991, VARtabStripId = 9992;
inline constexpr int32_t VARgroupTask = 125, VARgroupClass = 121, VARgroupInstance = 126, VARgroupLocal = 127;
enum : int {
    VARtxtTabs = 22300,
    VARtxtDefinitionHeadings = 22299,  // + column (2 to 6)
    VARtxtValueHeadings = 22309,       // + column (1 and 2)
    VARtxtPaneMenu = 22320,
    VARtxtPaneMenuReadOnly = 22347,
    VARtxtOrphansLine = 22350,
    VARtxtNewVariable = 15106,
    VARtxtNameInUse = 1547,
    VARtxtNoGroup = 1594,
    VARtxtDeleteQuestion = 1542,
    VARtxtNoDetail = 14026,
    VARtxtTaskVariableWarning = 15906,
    VARtxtCannotMoveInherited = 25147,
    VARtxtHasInstances = 25166,
    // Numbers the method editor's other messages took already.
    VARtxtUsedByMethod = 22352,
    VARtxtNoSuperclassVariable = 22353,
    VARtxtGiveBackQuestion = 22354,
    VARtxtUnknownVariable = 20053,
    VARtxtCannotShow = 22314,  // the values layer's 25015 is its NULL text
    VARtxtValuesMenu = 20290,
};
inline constexpr int VARsettingsGroup = 5;
enum : int {
    VARsetDefinitionEdges = 1020,
    VARsetValueEdges = 1021,
    VARsetTaskWarningOff = 1111,
    VARsetAutomaticValues = 1114,
};
enum : int {
    VARcmdAdd = 8000,
    VARcmdDelete = 8001,
    VARcmdWatch = 8002,
    VARcmdOverride = 8003,
    VARcmdOpenDefining = 8004,
    VARcmdGiveBack = 8005,
    VARcmdOpenSuperclass = 8006,
    VARcmdOrphans = 8007,
    VARcmdAutomaticValues = 1000,
};
// The widths of the drop list's opened list in the type and subtype columns.
inline constexpr int32_t VARtypeDropWidth = 90, VARsubtypeDropWidth = 135;
// The columns of the definitions pane.
enum : int32_t { VARcolNumber = 1, VARcolName = 2, VARcolType = 3, VARcolSubtype = 4, VARcolInitial = 5, VARcolDescription = 6 };
inline constexpr int32_t VARdefinitionColumns = 6, VARvalueColumns = 2;

// ---- the in-place editors
// The entry field over a cell: leaving it commits the grid's cell (a refused commit keeps the
// focus), field event 6 runs the grid's secondary cell operation.
class varcelledit : public fldgridedit {
public:
    varcelledit(const FLDCREATE* record, vargrid* grid);
    bool keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag) override;
    bool sendEventToOwner(fldevent& event, qevent*& result) override;
    vargrid* varGrid() const;
    bool digitsOnly = false;
};

// The drop list over a cell of the definitions pane (types and subtypes).
class varcelllist : public fldgriddlist {
public:
    varcelllist(const FLDCREATE* record, vargrid* grid);
    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override;
    bool sendEventToOwner(fldevent& event, qevent*& result) override;
    // For a class choice the object class chooser opens instead of the list; its answer
    // becomes the current line and is committed.
    void dropDown(bool open) override;
    vargrid* varGrid() const;
    // The opened list is at least this wide.
    int32_t minimumDropWidth = 0;
    // The subtype of object and reference types: the object class chooser stands for the list.
    bool classChoice = false;
    bool choicePending = false;
    std::vector<std::string> lines;
};

// One variable of the table.
struct VARrow {
    std::string name;
    bool inherited = false;
    CLASSREF owner;  // the class whose group holds it
    int16_t column = 0;
};

// ---- the grid base
class vargrid : public fldstrgrid {
public:
    vargrid(const FLDCREATE* record, methodeditor* editor, int headingBase, int32_t columns);

    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override;
    void createWindow(FLDCREATE& record) override;
    void getCellText(int32_t row, int32_t column, fldval& out) override;
    int32_t listColumnCount() override { return columnCount; }
    int32_t listRowCount() override { return rowCount; }

    // The text of a body cell (index 0 for the first variable row).
    virtual std::string cellText(int32_t index, int32_t column, int32_t* icon) = 0;
    // The current cell's edit taken: false refuses the move (the editor keeps the focus).
    virtual bool commitCell() { return true; }
    virtual void chooseEditor();
    virtual void secondaryCell() {}
    // The texts the drop list offers for the current cell.
    virtual std::vector<std::string> dropLines() { return {}; }
    // A tab of the list of variable groups was chosen (1 task ... 5 parameters, as shown).
    virtual void tabChosen(int tab) { (void)tab; }
    // A command of the pane's menus (message 1031): false when it is not the pane's.
    virtual bool command(int id) { (void)id; return false; }

    // A heading without its three width digits, and the width they give (0: none).
    std::string headingText(int32_t column) const;
    int32_t headingWidth(int32_t column) const;
    // The column widths from the heading texts, then from the stored edges of setting id.
    void applyColumnWidths(int settingId);
    // The column edges stored when the editor closes.
    void storeColumnEdges(int settingId);
    // The editor (entry field or drop list) loaded with the current cell's text, all selected.
    void startEditing();
    // The active editor's text.
    std::string editorText();

    methodeditor* medit = nullptr;
    fldbasic* activeEditor = nullptr;
    varcelllist* dropList = nullptr;
    int32_t dragRow = -1;
    int headingBase = 0;
    bool editorHidden = false;
    bool windowMade = false;
    int32_t firstEditColumn = 1;
    bool referenceSubtype = false;
    bool reloadAllowed = true;
    int32_t group = 0;
    bool parameters = false;
    std::vector<VARrow> rows;
    int32_t contextRow = -1;

    // Dragging a variable's name out of the definitions pane, and dropping it on the values pane
    // (watched) or on another parameter (moved there).
    intptr_t dragDrop(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override;

    // A body cell: filled with the window colour, framed on its right and bottom, its text one
    // pixel in (indent pixels with an icon), vertically centred.
    void paintBodyCell(os::Dc* dc, const qrect& r, int32_t row, int32_t column, const std::string& text,
                       uint32_t colour, int32_t indent);

protected:
    intptr_t answerOwner(int code, intptr_t lp, os::Win win);
    void makeEditors();
    void placeActive(const qrect& cell);
    uint32_t serial_ = 0;
};

// ---- the definitions pane
class vardefgrid : public vargrid {
public:
    vardefgrid(const FLDCREATE* record, methodeditor* editor);
    std::string cellText(int32_t index, int32_t column, int32_t* icon) override;
    bool commitCell() override;
    void chooseEditor() override;
    std::vector<std::string> dropLines() override;
    void tabChosen(int tab) override;
    bool command(int id) override;
    void paintCell(os::Dc* dc, const qrect& r, int32_t row, int32_t column, bool skip) override;
    // The colour a body cell's text is drawn in.
    uint32_t cellTextColour(int32_t index, int32_t column);
    // The question about another class's task variables was answered while the group shows.
    bool taskWarningAnswered = false;

private:
    bool commitName(int32_t index, const std::string& text);
    bool commitType(int32_t index);
    bool commitSubtype(int32_t index);
    bool commitValueOrDescription(int32_t index, int32_t column, const std::string& text);
};

// ---- small rules the panes share
// Whether a type's subtype names a class or a row definition (lists and rows, 36, objects and
// object references) rather than a length or a format.
bool VARisClassNamedType(int32_t type);
// Variable names compared as the panes compare them: without regard to case.
bool VARsameName(const std::string& a, const std::string& b);
// A definition the caller owns, freed with the holder.
using VARdefHolder = std::unique_ptr<recdef, void (*)(recdef*)>;
VARdefHolder VARownDef(recdef* definition);

// ---- loading and reading the definitions pane
void VARshowGroup(vardefgrid& pane, int32_t group, bool parameters);
bool VARisInheritedRow(const vargrid& pane, int32_t index);
// Whether the editor's context gives a definition for the group (0: the pane's).
bool VARgroupEditable(const vargrid& pane, int32_t group = 0);
// The group's definition in the editor's context: a copy the caller frees (null: none).
recdef* VARgroupRecordDef(const vargrid& pane, int32_t group = 0);
// The definition of the class that defines a row's variable (a copy the caller frees), and its
// column.
recdef* VARrowColumnDef(const vargrid& pane, int32_t index, int16_t& column);
// A row's type and its subtype text.
bool VARrowTypeInfo(const vargrid& pane, int32_t index, fftdesc& type, std::string& subtypeText);
// Writes the group's definition into the editor's context (locals: the editor's lines). 0 or an error.
int VARstoreGroupDef(vargrid& pane, recdef& definition);
// First row (index + 1) whose name is the text (inherited rows only when asked); 0 none.
int32_t VARfindRowByName(const vargrid& pane, const std::string& name, bool withInherited);
int32_t VARfindRowByColumn(const vargrid& pane, int16_t column);
// Hides both in-place editors; in edit mode the current cell's text is committed.
void VARendCellEdit(vargrid& pane);

// What a drag of a variable carries: its name, in single quotes with Ctrl, followed by the
// library separator with Shift.
std::string VARdragText(const vargrid& pane, int32_t index, bool ctrl, bool shift);
// Whether a drag from source (its drag row) may drop on target at a row (index + 1), and the drop.
bool VARmayDrop(const vargrid& target, const vargrid* source, int32_t row);
void VARdrop(vargrid& target, vargrid& source, int32_t row);

// ---- changing definitions
// Blanks become "_"; with number, 1, 2, ... are appended until the name is free in the group.
// Whether the (final) name is free.
bool VARuniqueName(vargrid& pane, std::string& name, bool number);
// A new variable (a given name, else the default one), or an own copy of an inherited row (row
// index + 1). 0 or the error (1547, 1594 or the class format's).
int VARaddVariable(vardefgrid& pane, const std::string* name, int32_t inheritedRow);
void VARdeleteVariable(vardefgrid& pane, int32_t row, bool confirm);
bool VARinheritVariable(vardefgrid& pane, int32_t row);
void VARmoveParameter(vardefgrid& pane, int32_t fromRow, int32_t toRow);
bool VARmoveToGroup(vardefgrid& pane, int32_t tab, int32_t row);
bool VARcontextCommand(vardefgrid& pane, int command);
// The variables of the shown group that no method of the class uses (inherited ones left out).
std::vector<std::string> VARorphanNames(vardefgrid& pane);

// ---- the window of the variables no method uses
inline constexpr int32_t VARorphanWindowId = 220;
inline constexpr int VARtxtDeleteOrphans = 22351;
class orphanvarwindow : public fldDialogWindow {
public:
    explicit orphanvarwindow(vardefgrid* pane);
    void handleChildEvent(fldbasic* child, fldevent& event, qevent*& result) override;
    // The pane the window belongs to, null once it is gone.
    vardefgrid* owner() const;
    vardefgrid* pane = nullptr;
    uint32_t paneSerial = 0;
    std::vector<std::string> names;
    std::vector<bool> selected;
    bool busy = false;
};
// A question in the message window with a tick box: the option of group 5 set answers 1 (the
// first button) at once; a ticked box sets it. 0 (no answer), 1 or 2.
int VARaskWithTick(const std::string& text, int option);
// The open window refilled and brought to the front; without one, a new one when open is set.
orphanvarwindow* VARopenOrphanWindow(vardefgrid& pane, bool open);
// The names of the pane's own variables that no method uses (the editors of the class save first).
void OVWfill(orphanvarwindow& window);
void OVWselectAll(orphanvarwindow& window, bool on);
// OK: the selected variables deleted (asked once unless option 1100 is set); false keeps the window.
bool OVWdeleteSelected(orphanvarwindow& window);

// ---- the values pane
class varvaluegrid : public vargrid {
public:
    varvaluegrid(const FLDCREATE* record, methodeditor* editor);
    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override;
    std::string cellText(int32_t index, int32_t column, int32_t* icon) override;
    bool commitCell() override;
    void chooseEditor() override;
    void secondaryCell() override;
    // A double click on a variable's name opens the value viewer on it (its value cell may be
    // one that cannot be typed into: a list, a row, a picture).
    bool mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag) override;
    // Command 1000 switches between automatic values and the watched variables.
    bool command(int id) override;
    void paintCell(os::Dc* dc, const qrect& r, int32_t row, int32_t column, bool skip) override;
    // 14 (the debugger's state changed) clears the rows; 16 rebuilds them (automatic mode) and
    // evaluates every value again.
    intptr_t broadcast(int notification, intptr_t first, intptr_t second) override;

    // The names listed and, for each, its value text of the last refresh and its change byte
    // (1 changed at this refresh, 2 at the one before, 0 unchanged).
    struct valueRow {
        std::string name;
        std::string value;
        uint8_t change = 0;
    };
    std::vector<valueRow> values;
    bool automatic = true;
    // The line the rows were built for, and the names of the current line kept from the last
    // rebuild with the position they belong to.
    int32_t lastLine = -1;
    std::vector<std::string> keptNames;
    CLASSREF keptClass;
    int16_t keptGroup = 0, keptMethod = -1;
    int32_t keptLine = 0;
};

// Automatic mode: the rows become the variables of the editor's current and next lines (and
// those kept from earlier lines of the same method); with forget, the last line is forgotten.
void VALrebuildAuto(varvaluegrid& pane, bool forget);
// The debugger stopped or stepped: the values pane of the first editor that has one is told.
void VALnotifyDebuggerPane();

// Adds a row for a name not listed (names compare in any case), or removes the listed one.
// The row (index + 1) added or removed; 0 when nothing changed.
int32_t VALsetRow(varvaluegrid& pane, const std::string& name, bool add, bool repaint);
// The value text of a name; store mode 1 (refresh) or 2 (new row) keeps it in the row with its
// change byte. Whether the value changed (bytes 1 and 2).
bool VALvalueText(varvaluegrid& pane, const std::string& name, int32_t index, int storeMode, std::string& out,
                  int32_t* type, bool* cannotShow);
// Every row evaluated again (store mode 1).
void VALrefreshValues(varvaluegrid& pane);
void VALrenameRows(varvaluegrid& pane, const std::string& newName, const std::string& oldName);
void VALclear(varvaluegrid& pane);
void VALupdateEditable(varvaluegrid& pane);

// The list of variable groups above the definitions pane (field 9992): choosing a tab shows that
// group in the definitions pane.
class vartabstrip : public fldtabstrip {
public:
    vartabstrip(const FLDCREATE* record, methodeditor* editor);
    // A variable dragged from the definitions pane onto a tab moves to that tab's group.
    intptr_t dragDrop(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override;
    // The tab at a point of the strip (0: none).
    int tabAt(qpoint point);
    methodeditor* medit = nullptr;
    int tabBeforeDrag = 0;
};
// A drop of the pane's drag row on a tab: the variable moves to the tab's group and that tab
// is shown; a refused move shows the tab of before again.
bool VARdropOnTab(vartabstrip& tabs, vardefgrid& pane, int tab);
// The group of a tab as shown (a code class has no instance tab), and the tab of a group.
int32_t VARgroupOfTab(const methodeditor& editor, int tab, bool& parameters);
int VARtabOfGroup(const methodeditor& editor, int32_t group, bool parameters);
// Makes the tab list and both panes inside the editor's lower pane (once).
void VARbuildPanes(methodeditor& editor);
// The current method changed: new tab captions show the task variables, else the shown group is
// read again (the locals of the new method).
void VARmethodChanged(methodeditor& editor, bool captionsChanged);
// The pane's own menu at a point of it (the definitions pane's menu 22320, the values pane's
// menu 20290); the chosen command is run. The command, 0 when none was chosen.
int32_t VARopenPaneMenu(vargrid& pane, qpoint at);
// The panes' column edges and the values pane's width kept in the settings.
void VARstorePaneSettings(methodeditor& editor);

// The panes of an editor (null while it has none), and making them inside its window.
vardefgrid* VARdefinitionsPane(methodeditor& editor);
varvaluegrid* VARvaluesPane(methodeditor& editor);
