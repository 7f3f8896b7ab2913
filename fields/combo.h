// fields/combo: the combo box. It is an entry area with a drop button at its right edge: the inner
// entry field (fldcomboentry) shows and edits a text, and the button (or Alt+Down) drops down the
// combo box's lines under it. Choosing a line copies its text into the entry; Up and Down step
// through the lines while the list is closed; opening the list first selects the line that matches
// what was typed (the first line equal to it, failing that the first that begins with it, case
// ignored). Every choice is reported as a click (event 5) carrying the line; Escape in the open
// list puts back the line current when it opened and still reports it; losing the focus while it
// is open puts it back without a report.
//
// The window-class combo box (fldcombobound) offers the lines of a list variable (its list name),
// each optionally shown through a calculation evaluated with the line current, or fixed contents
// (lines between carriage returns) when it names no list; its entry is bound to its data name, which
// the entry writes back when the field is left.
//
// The list that drops down is a plain-list popup (dropdown.h): it holds the mouse until it closes,
// takes Up, Down and Return (the rest edits the entry), and its end comes back as message 1032
// with the chosen line (0: none, the drop-down cancelled). One drop-down is open at a time for all
// combo boxes.
//
// Invariants:
// - The inner entry is a child field of the combo box, made with it and freed with it; it never
//   takes the focus itself in the tab order.
// - A click's methods may delete the combo box: after sending one it asks FLDisSame before it
//   touches itself again.
// - UI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "calc/valueref.h"
#include "fields/dropdown.h"
#include "fields/entry.h"
#include "fields/field.h"
#include "fields/textcalc.h"
#include "rows/lsthandle.h"

// The drop button, the gap before it, and the lines shown (1 to 50, 5 by default).
inline constexpr int32_t COMBObuttonWidth = 15, COMBObuttonGap = 1, COMBOdefaultLines = 5, COMBOmostLines = 50;
// The entry's window lies this far inside the box's client area (at left, top and bottom).
inline constexpr int32_t COMBOentryInset = 1;
inline constexpr uint32_t COMBOmClosed = DROPmClosed;
// Properties of combo boxes.
enum : int {
    COMBOpropFixedZero = 0,
    COMBOpropHeight = 403,
    COMBOpropListName = 435,
    COMBOpropCalc = 436,
    COMBOpropDataName = 443,
    COMBOpropListAndCalc = 444,
    COMBOpropFixedZero2 = 463,
    COMBOpropContents = 500,
    COMBOpropDropped = 510,
    COMBOpropLines = 511,
    COMBOpropFindLine = 725,
    COMBOpropFixed = 743,
};

class fldcombo;

class fldcomboentry : public flded {
public:
    fldcomboentry(const FLDCREATE* record, fldcombo* owner);
    ~fldcomboentry() override;

    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override;
    void setDefaultStyle() override;
    bool keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag) override;
    void becomeHot() override;
    void loseHot() override;
    void updateState() override;
    bool sendEventToOwner(fldevent& event, qevent*& result) override;

    // The entry field's own handling, which the combo box calls back.
    bool entryKey(os::Win win, uint32_t message, const qkey& key, bool flag) { return flded::keyEvent(win, message, key, flag); }
    void entryBecomeHot() { flded::becomeHot(); }
    void entryLoseHot() { flded::loseHot(); }
    bool entryEvent(fldevent& event, qevent*& result) { return flded::sendEventToOwner(event, result); }

    fldcombo* owner = nullptr;

private:
    fldcombo* liveOwner() const;
    uint32_t ownerSerial_ = 0;
};

class fldcombo : public fldbasic, public flddropowner {
public:
    explicit fldcombo(const FLDCREATE* record);
    ~fldcombo() override;

    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override;
    void createWindow(FLDCREATE& record) override;
    void setDefaults() override;
    void setDefaultStyle() override;
    bool paint(os::Win win, WNDpaintStruct& ps) override;
    bool mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag) override;
    bool keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag) override;
    void becomeHot() override;
    void loseHot() override;
    void redraw(bool update) override;
    bool sendEventToOwner(fldevent& event, qevent*& result) override;
    fldbasic* getNextFocusable(bool descend, bool forward, int option) override;

    // Opens the drop-down (it ends with message 1032), or closes an open one.
    void dropDown(bool open) override;
    // The text of a line; style marks (escape 27 up to the next "#") removed unless kept.
    virtual std::string lineText(int32_t line, bool keepEscapes);
    // Fetches the list again from its source (nothing here).
    virtual void refreshList() {}

    // The end of the drop-down (message 1032): see combo.cpp.
    void dropClosed(int32_t chosen) override;
    fldbasic* dropField() override { return this; }
    qlist* dropList() override { return getList(); }
    std::string dropLineText(int32_t line) override { return lineText(line, false); }
    std::string dropShownText() override { return entryText(); }
    // Copies the current line's text into the entry, all of it selected.
    void showCurrentLine(bool updateNow);
    // Makes the line that matches the entry's text current (none: no line).
    void matchEntryText(bool update);
    // Replaces the lines by the combo box's own list of these texts (each with its value, 0
    // without one).
    void setLinesFromStrings(const std::vector<std::string>& lines, const std::vector<int32_t>& values = {});
    // The value a line carries.
    int32_t lineValue(int32_t line);
    // Up (-1) or Down (+1) while closed: the next line, shown and reported; false when none.
    bool moveLine(int32_t delta);

    qlist* getList();
    int32_t currentLine();
    void setCurrentLine(int32_t line);
    int32_t lineCount();
    std::string entryText() const;
    void setEntryText(const std::string& text);
    // The line of the list whose text the entry's text picks, as the drop-down's opening does.
    int32_t lineForText(const std::string& text);
    // Puts the entry's window over the box's client area left of the button.
    void placeEntry();

    fldcomboentry* entry = nullptr;
    lsthandle list;
    bool owns = true;
    bool refetch = false;
    bool pressing = false;
    bool pressedLook = false;
    // The values the lines of the box's own list carry (empty: none).
    std::vector<int32_t> lineValues;

protected:
    // Up, Down and Return while dropped: the drop-down's list takes them.
    bool droppedKey(const qkey& key);
    void setList(qlist* other, bool owned);
    // Sends event 5 with a line; false when the methods deleted the combo box.
    bool report(int32_t line);
    qrect buttonRect();
    void copyLookToEntry();
};

class fldcombobound : public fldcombo {
public:
    explicit fldcombobound(const FLDCREATE* record);

    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override;
    void updateState() override;
    void refreshData(bool redraw) override;
    const FVALREF* getDataRef() override;
    std::string lineText(int32_t line, bool keepEscapes) override;
    void refreshList() override;

    // Binds the lines to a list variable (an empty reference: none, the fixed contents in charge).
    void setListRef(const FVALREF& ref);
    // Binds the entry to a variable (an empty reference: none) and shows its value.
    void setDataRef(const FVALREF& ref);
    // The fixed contents: one line per carriage return (two in a row an empty line; the text
    // after the last one a line when not empty). Taken as the lines only while no list is named.
    void fillFromContents();
    // The line calculation read in the context; false (nothing changed) when it does not read.
    bool setCalculation(const std::string& text);

    FVALREF listRef;
    RECREF context;
    FLDtextCalc calc;
    std::string fixedContents;
};

fldcombo* FLDasCombo(fldbasic* field);
// The lines shown as property 511 takes them: outside 1 to 50 they are 5.
int32_t COMBOlinesShown(int32_t value);
// Whether a combo box's drop-down is open anywhere in the program.
bool COMBOanyDropped();
// The properties of combo boxes; false for other fields.
bool FLDcomboAttribute(fldbasic* field, int id, int op, fldval* value, fldval& result);
