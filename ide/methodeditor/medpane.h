// ide/methodeditor/medpane: the method editor's command pane, under the line list in view 101: the command list
// (field 4) and the fields that show and edit the parts of the current line (fields 5 to 38 with
// their labels 905 to 907 and 931, the buttons 27, 28, 38, 51, 52 and 100 to 103).
//
// Which fields a command uses comes from its pane layout (MEDgetPaneLayout), read from the
// command table's line layout; the line itself is read and written through the line codec
// (seqnrec, seqnrec2), so the pane never parses a line of its own.
//
// The pane is a model the editor owns: every field's text, visibility, enabled state, check and
// rows. MEDsyncPaneWindow mirrors it onto the fields of template 199 in the editor's window, so
// the pane works (and is tested) the same with and without a display.
//
// Invariants:
// - The pane shows the layout of paneCommand (and paneParameter for command 510); fields the
//   layout does not use are hidden outside view 100 and hold no text.
// - The pane writes into the edited line (the editor's lineCopy) only after the developer changed
//   one of its fields (changed set); a line moved to without a change keeps its bytes.
// UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "library/classref.h"

class methodeditor;
class seqnrec;
class seqnrec2;

// ---- numbers of the pane
inline constexpr uint32_t MEDpaneTemplate = 199;
enum : int {
    MEDpCommandList = 4,
    MEDpLineText = 5,
    MEDpName1 = 6,
    MEDpName2 = 7,
    MEDpClassList = 12,
    MEDpClassesList = 13,
    MEDpMethodList = 14,
    MEDpMethodList2 = 15,
    MEDpValueList = 17,
    MEDpEditStart = 27,
    MEDpEditEnd = 28,
    MEDpParameter1 = 31,
    MEDpChoiceList = 36,
    MEDpTargetList = 37,
    MEDpChooseName = 38,
    MEDpReparse = 51,
    MEDpDataParam = 52,
    MEDpViewLines = 100,
    MEDpViewCommands = 101,
    MEDpViewDebugger = 102,
    MEDpViewFixed = 103,
    MEDpLabelOffset = 900,
    MEDpFirstField = 5,
    MEDpLastField = 38,
};
// Bit of a named value field's flags: names may be qualified by the library's name.
inline constexpr int32_t MEDpaneQualifiedNames = 8;
// Icons of button 103 with the view fixed and free, and of the three view buttons.
inline constexpr int32_t MEDiconViewFixed = 1870, MEDiconViewFree = 1871;
inline constexpr int32_t MEDiconViewLines = 1872, MEDiconViewCommands = 1610, MEDiconViewDebugger = 2024;
// The status line of the editor's top strip.
inline constexpr int MEDfieldStatus = 80;
// Shows the view in the top strip: the button of the view pressed, button 103's icon by whether
// the view is fixed, button 101 disabled while the editor is read-only.
void MEDshowViewButtons(methodeditor& editor);
// The top strip's buttons take the places of their stand-ins; drawn again after their states
// changed.
void MEDmakeViewButtons(methodeditor& editor);
void MEDredrawViewButtons(methodeditor& editor);
// Texts of the pane.
enum : int {
    MEDtextNumberRange = 2891,
    MEDtextBadName = 2892,
    MEDtextValueNames = 20460,
    MEDtextKeywordsTop = 24101,
    MEDtextKeywordsA = 24151,
    MEDtextKeywordsB = 24201,
    MEDtextKeywordsC = 24251,
    MEDtextKeywordsD = 24301,
    MEDtextFileKinds = 10001,
    MEDtextPorts = 10304,
    MEDtextListHeads = 20461,
};
// Choice kinds of fields 12 and 13 with their own fillings.
enum : int {
    MEDchoiceFileKinds = 28,
    MEDchoicePorts = 29,
    MEDchoiceClassKinds = 31,
    MEDchoiceObjects = 36,
    MEDchoiceFields = 37,
    MEDchoiceMatchValue = 33,
};
// Value kinds of fields 6 and 7.
enum : int16_t { MEDvalueRef = 0, MEDvalueReadOnly = 1, MEDvalueText = 2, MEDvalueNumber = 3, MEDvalueName = 4 };
// Target kinds of the target list (field 37).
enum : int { MEDtargetOwn = 77, MEDtargetTask = 79, MEDtargetGroup = 89 };
// Commands whose method lists read the line's class reference and method.
bool MEDcallsClassMethod(int command);

// The pane layout of a command: entry n (5 to 38) for pane field n, 0 when the command does not
// use the field, else the field's label text (5 to 7), option text (check boxes), choice kind
// (lists) or mode bits (method lists).
struct MEDpaneLayout {
    uint8_t lead = 0;
    int32_t entries[39] = {};
    int16_t calcKind = 0;   // the kind field 5's calculation is tokenized in
    int16_t valueKind = 0;  // fields 6 and 7 (MEDvalue...)
    int32_t value = 0;
    int16_t low = 0, high = 0;  // the numbers value kind 3 accepts
    int32_t nameText = 0;       // the command's name text
    bool cutAtSlash = false;    // field 12 compares field 5's text up to "/" ...
    bool cutAtParen = false;    // ... or up to "("
    bool used(int field) const { return field >= 0 && field <= 38 && entries[field] > 0; }
};
// Fills the layout (cleared first) of a command; an external command (510) by its number.
void MEDgetPaneLayout(int command, int32_t external, MEDpaneLayout& out);
// Whether two layouts let a pane keep its fields' contents: same lead, equal list entries (12 to
// 15, 17 to 22, 36, 37), every other entry used in both or in neither, equal further values.
bool MEDlayoutsAlike(const MEDpaneLayout& a, const MEDpaneLayout& b);

// One row of a pane list: its text and what it stands for (a class, a class and a method, a
// target kind and a method id).
struct MEDpaneRow {
    std::string text;
    CLASSREF cls;
    int32_t line = 0;
    int32_t method = 0;  // -1 for a header row
    int32_t kind = 0;
};

// One field of the pane.
struct MEDpaneField {
    int number = 0;
    bool exists = false;
    bool shown = false;
    bool enabled = true;
    bool checked = false;
    bool readOnly = false;
    std::string text;
    std::vector<MEDpaneRow> rows;
    int current = 0;  // 1-based; 0 none
    std::set<int> selected;
    // A check box or text bound to an option's variable (its second text's name).
    std::string boundName;
    bool autoHeight = false;
    int32_t flags = 0;
    int32_t icon = 0;  // the icon of a button of the top strip
};

struct MEDpane {
    bool built = false;
    int32_t command = -1;  // the shown command (-1 none)
    int32_t parameter = 0;
    MEDpaneLayout layout;
    bool editable = false;  // the current line was editable at set-up
    bool changed = false;   // a field was changed since the line was shown
    bool inPlaceEditing = false;
    int32_t lineTextHeight = 0;
    std::vector<MEDpaneField> fields;  // by number, created by MEDbuildPanes
    // The command list's current command (510 with the external number).
    int32_t listCommand = 0;
    int32_t listExternal = 0;
    // The method list's expanded class and the target list's state.
    CLASSREF expandedClass;
    int32_t expandedTarget = 0;
    CLASSREF targetClass;
    int32_t targetGroup = -1;
    bool targetRefill = true;
    // Focus events the pane queued (field numbers), and whether select-all came first.
    std::vector<int> focusQueue;
    std::string lastMessage;  // the last message the pane showed (for the status and tests)
    MEDpaneField* field(int number);
    const MEDpaneField* field(int number) const;
};

// ---- set-up (medpane.cpp)
void MEDbuildPanes(methodeditor& editor);
// Sets the pane up for a command; answers the parameter.
int32_t MEDsetupPane(methodeditor& editor, int32_t command, int32_t parameter, bool keep, bool force, bool compare,
                     bool list);
void MEDfillChoiceList(methodeditor& editor, int field, int32_t kind, int32_t extra);
// Texts first, first + 1, ... until an empty one, each without its first "~".
void MEDfillFromTexts(std::vector<MEDpaneRow>& rows, int first);
void MEDbindOptionField(methodeditor& editor, int32_t option, int field);
// Whether the editor's current line may be edited (line 1 or more, state byte 0).
bool MEDlineEditable(const methodeditor& editor);

// ---- line and pane (medpaneline.cpp)
void MEDlineToPane(methodeditor& editor, seqnrec& line, bool setCommand);
void MEDpaneToLine(methodeditor& editor, seqnrec2& line);
void MEDreparseLine(methodeditor& editor);
void MEDinitPane(methodeditor& editor);
// The field Tab (or Shift+Tab) moves to from a field for the commands with their own order; 0
// for the window's tab order.
int MEDtabTarget(int command, int field, bool backwards);
// Moves the focus as MEDtabTarget says: true when it did (the key is used up).
bool MEDtabKey(methodeditor& editor, int field, bool backwards);
void MEDshowPaneButtons(methodeditor& editor, bool show);

// ---- lists (medpanelists.cpp)
void MEDfillClassList(methodeditor& editor, MEDpaneField& list, int32_t kind);
void MEDfillMethodList(methodeditor& editor, MEDpaneField& list, int32_t mode);
void MEDfillTargetList(methodeditor& editor, MEDpaneField& list, bool force);
// Expands a target kind and selects a method id (or the first method of the kind).
void MEDselectTarget(methodeditor& editor, int32_t kind, int32_t method);
// The text field 5 takes from a method list row (see the pane's events).
std::string MEDmethodRowText(const methodeditor& editor, int32_t command, int32_t mode, const MEDpaneRow& row);

// ---- events (medpaneevents.cpp)
// Event kinds the pane reacts to: 3 a value was accepted, 4 a click or change.
enum : int { MEDpaneAccepted = 3, MEDpaneClicked = 4 };
// The editor's handler of the pane's events: false when the value is refused (the field keeps
// the focus and the line is not changed).
bool MEDpaneEvent(methodeditor& editor, int field, int kind, int code);
// An event of a window field of the pane (its field number, a field event code): the field's
// text taken into the pane first; true when the pane used the event up.
bool MEDpaneFieldEvent(methodeditor& editor, int field, const std::string& text, int code);
// Validates field 6 or 7 for the command's value kind: 0, or the text shown.
int MEDcheckNameField(methodeditor& editor, int field, std::string& message);

// ---- the data parameter of external commands (medpaneevents.cpp)
// Decodes a data literal ("DATA(" pairs ")") from a parameter text into a 256-byte buffer whose
// first byte is the count: false when the text holds none.
bool MEDdecodeDataLiteral(const std::string& text, uint8_t buffer[256]);
std::string MEDencodeDataLiteral(const uint8_t buffer[256]);
// The text with its literal replaced by the buffer's (removed for a count of 0).
std::string MEDreplaceDataLiteral(const std::string& text, const uint8_t buffer[256]);
// Button 52: asks the external code for the data and puts the new literal into field 5.
void MEDeditDataParameter(methodeditor& editor);
// The external code's answer to the data parameter: called with the command's number, its name
// and the buffer, which it may change; false when there is no code to ask.
void MEDsetDataParameterCall(std::function<bool(int32_t external, const std::string& name, uint8_t* buffer)> call);

// ---- the window (medpane.cpp)
// Builds template 199's fields in the editor's window (once) and shows the model in them.
void MEDsyncPaneWindow(methodeditor& editor);
