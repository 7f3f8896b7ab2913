// ide/fileclasses/fceeditor: the file class editor, the design window in which a developer changes one file
// class of a library: its columns (name, type and subtype or length, description, option bits,
// number set, indexed flag) and its indexes (name, columns, key length, unique and part flags).
//
// The editor keeps no copy of the class: every operation builds a file class format (filefmt)
// over the class record held in the class cache, positions it on the current column and index
// (FCEformatForCurrent) and reads or writes through it, so each committed field changes the
// class at once and marks it changed; saving trims trailing unnamed columns and writes the class
// back. One editor exists per class; a second open request is handed to the open one.
//
// The editor's fields are held here by field number, as its window shows them: a field's text,
// check state, visibility and whether it accepts input. The two headed lists (10 columns, six
// cells a line; 17 indexes, four cells a line) keep their lines and current line. Developer
// actions arrive as child-field events (FCEhandleChildEvent), commands (FCEcommand), window
// messages (FCEeventProc) and notifications (FCEonNotify); the tests drive the same entries.
//
// A commit answers 0 (accepted, unchanged), 2 (changed) or another number that keeps the focus
// in the field; a number above 99 is a message text, shown when asked.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ide/fileclasses/fcetypes.h"
#include "library/classref.h"

class filefmt;
struct FILEFMTtype;
class FCEdialog;

// One field of the editor's window as the editor sets it.
struct FCEfield {
    std::string text;       // entry text, label or caption (internal character set)
    bool checked = false;   // check box and radio button state
    bool shown = true;
    bool refuses = false;   // refuses input
    bool upperCase = false;
    bool digitsOnly = false;
    int maxLength = 0;      // 0: no limit
    int selStart = 0;       // the selection: first character (from 1) and length
    int selLength = 0;
    uint32_t colour = 0;
};

// A headed list of the editor: its lines of cells, its current line (0 none), its column edges
// and (column list) its height.
struct FCElistField {
    std::vector<std::vector<std::string>> lines;
    int current = 0;
    std::vector<int32_t> edges;
    int32_t height = 0;
    int minTrackHeight = 50;
};

// The position an open request asks for: a column's line and the part to select (1 name, 2
// subtype, 3 description).
struct FCEgoTo {
    int32_t line = 0;
    int32_t part = 0;
};

// The window rectangle the editor was placed at (inclusive).
struct FCErect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

class fileclasseditor {
public:
    fileclasseditor(const CLASSREF& cls, const FCEgoTo* goTo);
    ~fileclasseditor();
    fileclasseditor(const fileclasseditor&) = delete;
    fileclasseditor& operator=(const fileclasseditor&) = delete;

    CLASSREF cls;
    std::string title;

    // ---- the editor's own members
    int32_t menuId;
    int16_t minWidth = 0, minHeight = 0;
    int16_t typeEntry = 0;
    int16_t subtypeEntry = 0;
    std::string objectClass;
    int32_t column = 0;      // 1-400; 0 while an index without column is shown
    int32_t focusList = 10;  // 10 or 17
    bool columnView = true;
    int16_t duplicateIndex = 0;
    std::array<int16_t, 9> parsedColumns{};
    int32_t rememberedLine = 0;

    // ---- the window
    bool readOnly = false;
    bool windowExists = true;
    bool active = false;
    bool inFront = false;
    int32_t subtypeIcon = 0;  // the subtype drop list's icon mode (0 off)
    bool chooserWanted = false;  // the object chooser was asked for under field 6
    FCErect rect{100, 100, 699, 499};
    std::map<int, FCEfield> fields;
    FCEchoiceList typeList, subtypeList;
    FCElistField columnList, indexList;
    // Focus events (114) posted to fields, in order; the window takes them.
    std::vector<int> postedFocus;
    // How often the data file browser was told at once of a saved class.
    int browserTold = 0;
    // The window on the display (none without a frame window): its object, serial and top field.
    void* window = nullptr;
    uint32_t windowSerial = 0;
    void* windowRoot = nullptr;
    // The dialog opened last by commands 4, 5 and 6 (closed when another opens).
    std::unique_ptr<FCEdialog> dialog;

    FCEfield& field(int number) { return fields[number]; }
    // The editor's library as a class format wants it.
    tqappfile* library() const { return cls.library; }
};

// ---- opening (the design environment's handler for editor kind 300)
// 1551 (through FMTclassError) for a class that may not be changed; else 0, bringing an open
// editor to the front with the go-to request or making one.
int FCEopen(const CLASSREF& cls, const FCEgoTo* goTo);
// The open editor of a class, or null.
fileclasseditor* FCEfind(const CLASSREF& cls);
// Every open editor, in the order they opened.
const std::vector<fileclasseditor*>& FCEeditors();
// Closes an editor: its closing hook runs, then it is deleted.
void FCEclose(fileclasseditor* editor);
// What the class layer asks of open editors, for the file class editors among them: whether a
// class has one, that its editors reload the class, and an attached editor's pending commit
// (notification 9; false when the window is no file class editor).
bool FCEhasEditor(tqappfile* library, int32_t number);
void FCErefreshEditors(tqappfile* library, int32_t number);
bool FCEeditorCommit(void* window, tqappfile& library, int32_t number);

// ---- the window
// Opens the editor's window on the display (false without a frame window), shows the editor's
// state in its fields after each operation, and closes it.
bool FCEopenWindow(fileclasseditor& e);
void FCEsyncWindow(fileclasseditor& e);
void FCEcloseWindow(fileclasseditor& e);
bool FCEhasWindow(const fileclasseditor& e);
// The number-set button's choice of bits for the current column, under the button and as wide as
// it; false without a window or a column.
bool FCEopenNumberSetPicker(fileclasseditor& e);
// Window messages: answers the message's result; minimum sizes go to minTrack.
struct FCEmessageAnswer {
    int32_t result = 0;
    int32_t minTrackWidth = 0, minTrackHeight = 0;
    uint8_t titleFlags = 0;
    std::array<std::string, 3> titles;
    int32_t dragKind = 0;  // 1 a column, 2 an index, 3 the class
    int32_t dragNumber = 0;
    bool enabled2312 = false;
};
int32_t FCEeventProc(fileclasseditor& e, int message, int32_t param1, int32_t param2, FCEmessageAnswer* answer);
void FCEcommand(fileclasseditor& e, int command, int32_t param1, int32_t param2);
// A child-field event; false when the event was cancelled (the focus stays in the field).
bool FCEhandleChildEvent(fileclasseditor& e, int fieldNumber, int code, int32_t param = 0);
void FCEonNotify(fileclasseditor& e, int notification);
void FCEactivate(fileclasseditor& e, bool on);
void FCEgoToRequest(fileclasseditor& e, const FCEgoTo& request);
void FCEcommit(fileclasseditor& e, bool notify);
void FCEsave(fileclasseditor& e, bool notify, bool post);
void FCEfinish(fileclasseditor& e);
void FCEsetMode(fileclasseditor& e, bool columnViewOn);
void FCEsetReadOnly(fileclasseditor& e, bool on);
void FCEsetFieldReadOnly(fileclasseditor& e, int fieldNumber, bool refuse);
void FCEsaveSettings(fileclasseditor& e);
void FCErestoreSettings(fileclasseditor& e);

// ---- lists
void FCEbuildColumnList(fileclasseditor& e, int first, int last, bool all, bool withIndex);
void FCEbuildIndexList(fileclasseditor& e, int first, int last, int select, bool all);
void FCErefreshColumn(fileclasseditor& e, bool run, bool all, bool withIndex);
void FCEselectColumnLine(fileclasseditor& e);
// The six cells of a column line (a line past the last column: empty cells, not indexed).
std::vector<std::string> FCEcolumnLineTexts(fileclasseditor& e, int line);
void FCEputListLine(FCElistField& list, int line, std::vector<std::string> cells);
std::vector<std::string> FCEindexLineTexts(fileclasseditor& e, int index);
std::string FCEindexColumnNames(filefmt& fmt);
// The number set as ascending ranges: 1-3 5 7-9.
std::string FCEnumberSetText(uint32_t set);
// The third cell of an object column: the class text with its icon escape.
std::string FCEobjectClassCell(const std::string& classText);
// Positions a format on the editor's current column and index.
void FCEformatForCurrent(fileclasseditor& e, filefmt& fmt);

// ---- column properties
int FCEcommitField(fileclasseditor& e, int fieldNumber, bool showMessage);
void FCEshowColumnFields(fileclasseditor& e);
void FCEshowColumnOptions(fileclasseditor& e);
void FCEshowType(fileclasseditor& e);
void FCEshowSubtype(fileclasseditor& e);
void FCEshowSubtypeFields(fileclasseditor& e);
void FCEfillSubtypeList(fileclasseditor& e);
void FCEcommonRefresh(fileclasseditor& e);
void FCEupdateIndexedBox(fileclasseditor& e);
void FCEsetNumberSet(fileclasseditor& e, uint32_t set);
// The object chooser answered the subtype drop list (message 1025) with a class text: it becomes
// the list's only line, the icon follows it and the subtype is committed.
void FCEsubtypeChosen(fileclasseditor& e, const std::string& classText);
// A left press at x in the subtype drop list of the given width: in icon mode the list never drops
// down; a press in the drop button strip (the rightmost 15 pixels) asks for the object chooser
// (answers true and sets chooserWanted).
bool FCEsubtypePress(fileclasseditor& e, int32_t x, int32_t width);
void FCEsetColumnOptions(fileclasseditor& e);
bool FCEisNoNumberSetType(int typeEntry);
bool FCEvalidateColumnName(fileclasseditor& e, filefmt& fmt, const std::string& name);
int FCEsetColumnName(fileclasseditor& e);
int FCEsetColumnType(fileclasseditor& e);
int FCEsetColumnLength(fileclasseditor& e);
int FCEsetColumnDescription(fileclasseditor& e);
bool FCEcheckNameCharacters(const std::string& name);
std::string FCEunderscoreSpaces(std::string name);
// The library options the editor follows.
bool FCEupperCaseNames(tqappfile* library);
bool FCEcrossClassCheck(tqappfile* library);
bool FCEnamesIgnoreCase(tqappfile* library);
// Tests and the library settings set the cross-class check of a library.
void FCEsetCrossClassCheck(tqappfile* library, bool on);

// ---- indexes
void FCEshowIndexFields(fileclasseditor& e);
bool FCEcommitIndexField(fileclasseditor& e, int fieldNumber);
bool FCEremoveIndex(fileclasseditor& e);
void FCEnewIndex(fileclasseditor& e);
void FCEselectIndexLine(fileclasseditor& e);
void FCEdeleteCurrentIndex(fileclasseditor& e);
int FCEcolumnOfIndex(fileclasseditor& e, int index);
bool FCEfirstPartFlagClear(filefmt& fmt);
// Every part's first flag becomes the opposite of the part flag box.
void FCEsetPartFlags(filefmt& fmt, bool partFlagChecked);
// A newly indexed column's defaults: its index takes the column's name when it has none, and a
// character column without key length keys on its length up to 75.
void FCEfillKeyLength(fileclasseditor& e, filefmt& fmt, int column);
// Whether an index other than own has a part on the column; unless report, those parts go.
bool FCEdropColumnFromIndexes(filefmt& fmt, int column, int own, bool report);
// Selects the characters of a bad name in the columns entry and says so (text 4062).
void FCEshowIndexError(fileclasseditor& e, int start, int length);
// An index's columns text names only columns of the class, without empty names between commas;
// false after FCEshowIndexError.
bool FCEvalidateIndexText(fileclasseditor& e, filefmt& fmt, const std::string& text);
// The column numbers the text names, in order; false when it names more than 9 (the first 9 kept).
bool FCEparseIndexColumns(filefmt& fmt, const std::string& text, bool ignoreCase, std::vector<int>& columns);
// Another index than self over exactly these columns in this order (0 none).
int FCEfindSameIndex(filefmt& fmt, const std::vector<int>& columns, int self);
// Rewrites the current index with the columns, each part keeping the setting it had at its place;
// a one-part index without key length keys on the column's length up to 75.
void FCEapplyIndexColumns(fileclasseditor& e, filefmt& fmt, const std::vector<int>& columns);

// ---- messages
// Shows a message text, "$" replaced by the value when given.
void FCEshowMessage(int text, const std::string* value = nullptr, bool icon = false);
// Shows the text of a commit answer above 99.
void FCEshowAnswer(int answer);
