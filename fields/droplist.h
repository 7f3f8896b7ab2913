// fields/droplist: the drop list. It shows the current line of a list in a box with a drop button
// at its right edge; another line is chosen from the list that drops down under the box, with Up
// and Down, or by typing the beginning of a line. Its value is the list's current line: a choice
// that changes it is reported as a click (event 5) carrying the line; Escape in the open drop-down
// puts back the line current when it opened and reports nothing.
//
// The window-class drop list (flddlistbound) shows a list variable (its data name), each line
// through an optional calculation evaluated with the line as the list's current line; without a
// data name it shows fixed contents, lines separated by carriage returns.
//
// The drop-down is a headed-list popup (dropdown.h) that starts on the current line; while it is
// open it holds the mouse and takes the keys (Left and Right do nothing, Escape cancels), and its
// end comes back as message 1032 with the chosen line (0: none). One drop-down is open at a time
// for all drop lists.
//
// Invariants:
// - A click's methods may delete the drop list: after sending one it asks FLDisSame before it
//   touches itself again.
// - UI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "calc/valueref.h"
#include "fields/dropdown.h"
#include "fields/field.h"
#include "fields/textcalc.h"
#include "rows/lsthandle.h"

// The drop button, the gap before it, and the lines shown (1 to 50, 5 by default).
inline constexpr int32_t DLISTbuttonWidth = 15, DLISTbuttonGap = 1, DLISTdefaultLines = 5, DLISTmostLines = 50;
inline constexpr uint32_t DLISTmClosed = DROPmClosed;
// Properties of drop lists.
enum : int {
    DLISTpropCalc = 436,
    DLISTpropStyled = 437,
    DLISTpropDataName = 443,
    DLISTpropText = 444,
    DLISTpropContents = 500,
    DLISTpropDropped = 510,
    DLISTpropLines = 511,
    DLISTpropCurrentLine = 622,
    DLISTpropFixed = 743,
};

class flddlist : public fldbasic, public flddropowner {
public:
    explicit flddlist(const FLDCREATE* record);
    ~flddlist() override;

    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override;
    void setDefaults() override;
    bool paint(os::Win win, WNDpaintStruct& ps) override;
    bool mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag) override;
    bool keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag) override;
    void becomeHot() override;
    void loseHot() override;
    bool sendEventToOwner(fldevent& event, qevent*& result) override;

    // The text of a line (column 1 here); empty without a list or for a line it does not have.
    virtual std::string lineText(int32_t line);
    // Fetches the list again from its source (nothing here).
    virtual void refreshList() {}

    void addLine(const std::string& text);
    qlist* getList();
    // Makes a line current and redraws the box.
    void setCurrentLine(int32_t line);
    // The current line and its text; 0 and no text when no line of the list is current.
    int32_t currentLineText(std::string& text);
    // Opens the drop-down (it closes again with message 1032), or closes an open one.
    void dropDown(bool open) override;
    // The end of the drop-down (message 1032): the chosen line (0 none) becomes current unless
    // cancelled, which puts back the line of the opening; a change is reported.
    void dropClosed(int32_t chosen) override;
    fldbasic* dropField() override { return this; }
    qlist* dropList() override { return getList(); }
    std::string dropLineText(int32_t line) override;
    std::string dropShownText() override;
    // Up (-1) or Down (+1) on the closed box: the line next to the current one, reported.
    bool moveLine(int32_t delta);
    // The type-ahead: the first line from line 1 whose trimmed text starts with the typed text
    // (case ignored) becomes current; false, with the typed character dropped, when none does.
    bool typeAhead(char c);
    // The line the first line of the list whose text equals the text (case ignored); 0 for none.
    int32_t findLine(const std::string& text);

    lsthandle list;
    bool owns = true;
    bool refetch = false;
    bool styled = false;
    bool pressedLook = false;
    std::string typed;
    std::string shownText;  // what the box drew last

protected:
    // A key while dropped: Left and Right do nothing, Escape cancels, the rest is the list's.
    bool droppedKey(const qkey& key);
    void setList(qlist* other, bool owned);
    // An empty list of one character column, the field's own.
    void newOwnList();
    void report(int32_t line);
};

class flddlistbound : public flddlist {
public:
    explicit flddlistbound(const FLDCREATE* record);

    std::string lineText(int32_t line) override;
    void refreshList() override;
    void refreshData(bool redraw) override;

    // Binds the field to a list variable (an empty reference: none).
    void setDataRef(const FVALREF& ref);
    // The fixed contents: one line per carriage return (the text after the last one a line when
    // not empty); taken only while the data name names nothing, with line 1 current.
    void setFixedContents(const std::string& text);
    // The line texts' calculation read in the context; false (nothing changed) when it does not
    // read. An empty text takes it away.
    bool setCalculation(const std::string& text);

    FVALREF dataRef;
    RECREF context;
    FLDtextCalc calc;
    std::string fixedContents;
};

flddlist* FLDasDropList(fldbasic* field);
// The lines shown as property 511 takes them: outside 1 to 50 they are 5.
int32_t DLISTlinesShown(int32_t value);
// A styled line's text without its style marks (escape 27 up to and including the next "#").
std::string DLISTwithoutMarks(const std::string& text);
// The properties of drop lists; false for other fields.
bool FLDdropListAttribute(fldbasic* field, int id, int op, fldval* value, fldval& result);
