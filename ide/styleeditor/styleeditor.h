// ide/styleeditor/styleeditor: the style editor (window 6007), where a developer edits the field
// styles of a library: a grid of the styles (number, name, text; a new style is typed into the
// empty last row), a list of the platforms (all, the four built-in ones, the library's own), and
// buttons that add and delete styles and platforms. The style (or its variant of the platform
// chosen) shows in the property inspector, where its attributes are changed.
//
// Every change goes straight into the library's live style table, so open windows follow at once.
// The editor keeps a copy of the table's lists and counters from the moment it opened: OK keeps
// the changes (the table saved), Cancel puts the copy back (saved, and every open window shows
// the styles of that moment again). One editor per library.
//
// Invariants: the grid shows rows 1 (headings), 2 to n+1 (styles 1 to n of the table) and n+2
// (empty, where a new name is typed); its cells are read from the table, never kept apart.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fields/styletable.h"
#include "listfields/celleditors.h"
#include "listfields/stringgrid.h"
#include "windows/dialogfields.h"

class tqappfile;
class qcmdevent;
class qlist;
class fldlist;
class fldstyleeditor;
class fldstylegrid;

inline constexpr int32_t STYLEeditorId = 6007;
// The template's fields.
enum : int32_t {
    STYLEedGrid = 1,
    STYLEedPlatforms = 2,
    STYLEedNewStyle = 900,
    STYLEedDeleteStyle = 901,
    STYLEedNewPlatform = 902,
    STYLEedDeletePlatform = 903,
};
// Texts: the title ("$" the library), the first platform line, a new entry's name ("$" the kind),
// the kinds, a refused name, the delete question ("$" the name), the headings.
enum : int {
    STYLEtxtTitle = 15319,
    STYLEtxtAllPlatforms = 19500,
    STYLEtxtNewName = 19501,
    STYLEtxtStyleKind = 19502,
    STYLEtxtPlatformKind = 19503,
    STYLEtxtNameRefused = 19505,
    STYLEtxtDelete = 1542,
    STYLEtxtNameHeading = 20454,
    STYLEtxtTextHeading = 14204,
    STYLEtxtReadOnly = 24965,
    STYLEtxtCopyName = 15111,
    STYLEtxtMenuDelete = 19511,
    STYLEtxtMenuProperties = 19512,
    STYLEtxtMenuDuplicate = 19513,
};
// The further properties window of a bound style and its fields.
inline constexpr int32_t STYLEpropertiesId = 6011;
enum : int32_t { STYLEpropSelectAll = 1, STYLEpropSelectNone = 2, STYLEpropList = 3 };
// The name text of a notation property: this plus its id.
inline constexpr int STYLEtxtPropertyNames = 26000;
// The commands of the grid's context menu (the menu's style: the row under the mouse).
enum : int { STYLEcmdDelete = 1000, STYLEcmdProperties = 1001, STYLEcmdDuplicate = 1002 };
// Settings record of the window's rectangle and the width of the names' column (value 10).
inline constexpr int STYLEeditorSettings = 38, STYLEsetNameWidth = 10;
// The grid's first two columns, and the least size of the window.
inline constexpr int32_t STYLEnumberWidth = 25, STYLEnameWidth = 100;
inline constexpr int32_t STYLEminWidth = 480, STYLEminHeight = 280;

// The in-place editor of a grid cell: leaving it commits the cell, and a refused commit keeps it.
class fldstylecelleditor : public fldgridedit {
public:
    fldstylecelleditor(const FLDCREATE* record, fldstylegrid* grid);
    bool sendEventToOwner(fldevent& event, qevent*& result) override;
    fldstylegrid* styleGrid() const;
};

class fldstylegrid : public fldstrgrid {
public:
    fldstylegrid(const FLDCREATE* record, fldstyleeditor* editor);

    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override;
    void createWindow(FLDCREATE& record) override;
    bool mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag) override;
    void getCellText(int32_t row, int32_t column, fldval& out) override;
    int32_t listColumnCount() override { return 3; }
    int32_t listRowCount() override;

    // The cell editor loaded with the current cell's text (nothing in the empty last row), all of
    // it selected; the inspector follows the current row.
    void loadEditor();
    // Whether the current cell may be left for (newRow, newColumn): the name or text typed is
    // taken first. A blank name, or another style's name, shows 19505 and keeps the cell; column 3
    // of the empty row is never entered.
    bool commitCell(int32_t newRow, int32_t newColumn);
    // The cell editor takes the keyboard focus.
    void focusEditor();
    // The style shown in a grid row (0 for the headings and the empty row).
    int32_t styleRowOf(int32_t gridRow) const;
    fldstylecelleditor* cellEditor() const { return static_cast<fldstylecelleditor*>(editor); }
    // The context menu of a style's row (a point of one of the grid's windows; -1, -1: the current
    // row): delete or duplicate that style. False when no style is there or the table is locked.
    bool contextMenu(os::Win win, qpoint at);
    // A command of the context menu on a style (a row of the table).
    void command(int command, int32_t style);

    fldstyleeditor* owner = nullptr;
    bool windowCreated = false;

private:
    void makeEditor();
};

class fldstyleeditor : public fldDialogWindow {
public:
    explicit fldstyleeditor(tqappfile* library);
    ~fldstyleeditor() override;

    void handleChildEvent(fldbasic* child, fldevent& event, qevent*& result) override;
    bool sendEventToOwner(fldevent& event, qevent*& result) override;
    void activate(bool on) override;
    // A style of the library changed (STYLEbroadcastChange): the grid shows the table afresh.
    intptr_t broadcast(int notification, intptr_t first, intptr_t second) override;

    // The grid built again from the table (with selectFirst row 2, column 1 current and the grid
    // focused).
    void fillGrid(bool selectFirst);
    // The platform list built again: the line of that name becomes current (else the current one
    // stays, never past the last); with selectFirst line 1. The inspector follows.
    void fillPlatforms(bool selectFirst, const std::string& name);
    // A new style or platform under the first free name of text 19501 ("New style", "New
    // style2", ...).
    void newEntry(bool isStyle);
    // Deletes a style (row 0: the grid's current one) or the current user platform, after a No/Yes
    // question.
    void deleteEntry(int32_t row, bool isStyle);
    // A copy of a style under text 15111's name ("Copy of Alert", then "Copy of Alert 1", ...):
    // everything but its number and name; the copy becomes the current row. Answers its row.
    int32_t duplicateStyle(int32_t row);
    // OK (keep) saves the table; Cancel puts the copy of the moment of opening back.
    void close(bool keep);
    // The inspector shows the current style, or its variant of the current platform; a non-zero
    // id only tells it that property changed.
    void updateInspector(int id);
    void updateTitle();
    // The platform of the platform list's current line (0: all platforms).
    int32_t currentPlatform();
    bool ownsInstance(const tqappfile* lib) const { return lib == library; }
    // The read-only state follows the lock of "#STYLES".
    void setReadOnly(bool on);

    tqappfile* library = nullptr;
    bool closing = false;
    bool readOnly = false;
    std::unique_ptr<qlist> styleCopy, platformCopy;
    int32_t nextStyleCopy = 0, nextPlatformCopy = 0;
    int32_t stylesClass = 0;  // the class number of "#STYLES"
    fldstylegrid* grid = nullptr;
    fldlist* platformList = nullptr;
    std::vector<int32_t> platformOfLine;  // the platform number of each platform line (from 1)
    // The fields that named a style the editor deleted: Cancel gives them their style back.
    std::vector<STYLEuser> deletedUsers;

private:
    void storePlace();
};

// The further properties of a bound style (the ids of its property list, last first): selected
// ones are removed by OK, and OK with none selected unbinds the style (its variants keep their
// values). One window at a time; opening it for another style fills it afresh.
class fldstyleproperties : public fldDialogWindow {
public:
    fldstyleproperties(fldstyleeditor* editor, int32_t row);
    ~fldstyleproperties() override;

    void handleChildEvent(fldbasic* child, fldevent& event, qevent*& result) override;
    bool sendEventToOwner(fldevent& event, qevent*& result) override;

    // The list built again for a style row: a line per named property, its id the line's value.
    void fill(int32_t row);
    // OK: the selected properties removed, or the binding when none is selected.
    void removeSelected();

    fldstyleeditor* editor = nullptr;
    uint32_t editorSerial = 0;
    int32_t row = 0;
    fldlist* list = nullptr;
    std::vector<int16_t> idOfLine;  // the property id of each line (from 1)
    bool closing = false;
};

// The open further properties window, or null; opening it (for a style row of the editor) brings
// the open one to the front filled for that style.
fldstyleproperties* STYLEfindPropertiesWindow();
fldstyleproperties* STYLEopenProperties(fldstyleeditor& editor, int32_t row);

// Opens the style editor of a library, or brings the open one to the front: 0, or the library's
// refusal to have "#STYLES" edited (1551).
int STYLEopenEditor(tqappfile* library);
// The open style editor of a library, or null.
fldstyleeditor* STYLEfindEditor(const tqappfile* library);
// Application command 6007: the editor of the command's library (else the current one); 22278
// without a library.
int STYLEeditorCommand(qcmdevent& command);
// The title an editor shows: text 15319 with the library's name, and text 24965 when read-only.
std::string STYLEeditorTitle(tqappfile& library, bool readOnly);
