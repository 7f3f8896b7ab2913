// ide/popups/popupchoice: the choice list popup, a check list under a property's value cell whose lines
// are the constants of a range, 32 numbered bits, or the events of a remote form. The checked
// lines' values, OR-ed together, become the property's value when the list is left (a click
// outside, the Return key); the file class editor opens it for a column's number set.
//
// The first number of the range says what the lines are: 338 the border flags (constant 346
// first and exclusive), 400 the bits 1 to 32, 401 the same for the file class editor, 402 the
// design environment's start-up libraries (checked: open; leaving the list opens and closes them
// to match), 977 the remote form events, anything else the constants first to last.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ide/popups/popupgrids.h"
#include "listfields/checklist.h"

class fileclasseditor;
class fldval;

inline constexpr int32_t POPchoiceBorder = 338, POPchoiceBits = 400, POPchoiceNumberSet = 401,
                         POPchoiceLibraries = 402, POPchoiceRemoteEvents = 977;
// The icon of the box that reports a library that would not open.
inline constexpr int POPchoiceInfoIcon = 64;
// The border flag listed first: checking or unchecking it clears the other lines.
inline constexpr int32_t POPchoiceBorderFirst = 346, POPchoiceBorderLast = 349;
// The list's own menu: its title text and items follow; command 1000 checks every line, any other
// unchecks every line.
inline constexpr int32_t POPchoiceMenuText = 12701, POPchoiceMenuId = 12701, POPchoiceCheckAll = 1000;
// The line text of a numbered bit ("$" is the number).
inline constexpr int32_t POPchoiceBitText = 12700;

struct POPchoiceLine {
    std::string text;
    uint32_t data = 0;
    bool checked = false;
};

// The lines of a range, checked by the current value.
std::vector<POPchoiceLine> POPchoiceLines(int32_t first, int32_t last, uint32_t current);

class popchoice;

class fldchoicelist : public fldchecklist {
public:
    fldchoicelist(const FLDCREATE* record, popchoice* popup) : fldchecklist(record), popup(popup) {}
    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override;
    bool mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag) override;
    bool keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag) override;
    void checkHook(int32_t line, bool on) override;
    // Hands the checked lines' value on and closes the popup.
    virtual void ok();

    void fill(const std::vector<POPchoiceLine>& lines);
    // The OR of the checked lines' data.
    uint32_t checkedValue();
    // The line's data (0 outside the list).
    uint32_t lineData(int32_t line);
    void checkEvery(bool on);

    popchoice* popup;
};

// The events of a component field: OK assigns the checked lines' events as a list (one integer
// column), or an empty text when none is checked.
class fldeventlist : public fldchoicelist {
public:
    using fldchoicelist::fldchoicelist;
    void ok() override;
    // The checked lines' events as the value OK assigns.
    void checkedEvents(fldval& out);
};

struct extcompinst;
// The event lines of a component: the two standard events (texts 15690 and 15691, "name:number"),
// then the component's own, a built-in one (a negative number) by the name of its constant;
// checked when the current list holds the event.
std::vector<POPchoiceLine> POPeventLines(const extcompinst* instance, const std::vector<int32_t>& current);
// The standard event lines' texts, and how many lines the event list shows before it scrolls.
inline constexpr int POPeventClickText = 15690, POPeventDoubleText = 15691;
inline constexpr int32_t POPeventShownLines = 10;

class popchoice : public popfield {
public:
    popchoice(int32_t first, int32_t last, bool multi) : first(first), last(last), multi(multi) {}
    fldbasic* contentFactory(FLDCREATE& record, int32_t& hMargin, int32_t& vMargin) override;

    int32_t first, last;
    bool multi;
    // The border flags' first line clears the others (set by their factory).
    bool exclusiveFirst = false;
    int32_t width = 200;
    // The number set's editor (range 401); it may close while the popup is open.
    fileclasseditor* editor = nullptr;
    uint32_t current = 0;
    fldchoicelist* list = nullptr;
    // Without multi: the component's event lines.
    std::vector<POPchoiceLine> eventLines;
};

// The factories of the choice popups that the property table of popupeditors.cpp names.
intptr_t POPborderChoiceFactory(qpropedit& record);
intptr_t POPtextStyleChoiceFactory(qpropedit& record);
intptr_t POPstyleChoiceFactory(qpropedit& record);
intptr_t POPmodifierChoiceFactory(qpropedit& record);
intptr_t POPdockChoiceFactory(qpropedit& record);
intptr_t POPlabelChoiceFactory(qpropedit& record);
intptr_t POPtabsChoiceFactory(qpropedit& record);
intptr_t POPbitChoiceFactory(qpropedit& record);
intptr_t POPlibraryChoiceFactory(qpropedit& record);
// The events of the inspected component field; for a remote form class its events as bits.
intptr_t POPeventChoiceFactory(qpropedit& record);
// The start-up libraries made open and closed as the lines of their list say (line n: entry n);
// the list is saved after.
void POPapplyLibraryChoice(const std::vector<bool>& checked);

// The choice of constants first to last (or a special range) at the record's corner.
intptr_t POPopenChoice(qpropedit& record, int32_t first, int32_t last, bool exclusiveFirst = false);
// The number-set choice of the file class editor's current column, at a screen point and width;
// the checked bits go to the editor if it is still open.
intptr_t POPopenNumberSetChoice(fileclasseditor& editor, int16_t x, int16_t y, int32_t width, uint32_t set);
