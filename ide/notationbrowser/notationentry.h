// ide/notationbrowser/notationentry: the design environment's entry for calculations and notation
// paths. After a pause in typing it opens a small list under the word being typed with the names
// that may follow what was typed (notationcandidates.h); typing on narrows the open list without
// building it again; Up and Down move in it, Return or a click on a name takes it, Tab the first
// name that begins with the typed word, Escape or a click outside closes it. A taken name replaces the word
// before the caret. The focus stays in the entry throughout: the list shows without taking it.
//
// UI thread only. At most one list is open at a time, for all such entries.
#pragma once

#include <cstdint>
#include <string>

#include "calc/valueref.h"
#include "fields/dropdown.h"
#include "fields/entry.h"
#include "ide/notationbrowser/notationcandidates.h"
#include "ide/notationbrowser/typeahead.h"
#include "rows/lsthandle.h"

// The pause timer's number, and the typing delay's setting (group 0; 1000 ms when not set).
inline constexpr uintptr_t NHtimerId = 102;
inline constexpr int NHcfgGroup = 0, NHcfgTypingDelay = 1021;
inline constexpr int32_t NHdefaultTypingDelay = 1000;
// Messages the entry answers: a name to insert when it next becomes hot (parameter 1, the text a
// null-ended string), the popup closed with the pending insertion made, the popup closed.
inline constexpr uint32_t NHmInsertObject = 1025, NHmPopupDone = 1032, NHmClosePopup = 1069;

class nhpopup;

class fldnotationentry : public flded, public flddropowner {
public:
    explicit fldnotationentry(const FLDCREATE* record);
    ~fldnotationentry() override;

    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override;
    bool keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag) override;
    void becomeHot() override;
    void loseHot() override;

    // 1 the whole text is a calculation, 0 only text inside "[...]", 16 no type-ahead.
    void setMode(int newMode);

    fldbasic* dropField() override { return this; }
    qlist* dropList() override { return names.list(); }
    std::string dropLineText(int32_t line) override;
    // The list never starts on a line: the developer picks one.
    std::string dropShownText() override { return std::string(); }
    void dropDown(bool open) override;
    void dropClosed(int32_t chosen) override;

    // The text up to the caret, as the candidates see it (internal character set).
    std::string textBeforeCaret() const;
    // The popup's candidates, while it is open (tests).
    const nhpopuplist& candidateList() const { return candidates; }
    bool popupOpen() const { return dropped && popup; }

    RECREF context;
    int16_t mode = NHmodeCalculation;
    uint8_t timerRunning = 0;

private:
    friend class nhpopup;
    friend void NHstopTimer(fldnotationentry* entry);
    // After a key: (re)starts the pause timer, or closes the popup when the caret's place offers
    // nothing.
    void NHstartTimer();
    // The pause is over: the open popup narrows to what was typed, or a new one opens.
    void timerExpired();
    // Builds the candidates for the text and opens the popup; nothing opens without candidates.
    bool openFor(const std::string& before);
    void insertName(const std::string& name);

    nhpopuplist candidates;
    lsthandle names;
    std::string popupText;  // the text up to the caret the open popup was built for
    std::string matchPrefix;  // the typed word, upper case
    std::string pendingInsertion;
};

// The popup of a notation entry: a list of names under the typed word (above the entry when the
// work area ends below it), ten lines at most, a scroll bar for more.
class nhpopup : public fldpopuplines {
public:
    explicit nhpopup(fldnotationentry* entry);
    void fill(fldpopupwindow* window) override;
    // Creates and fills the list in the popup's window.
    bool build(fldpopupwindow* window);

    fldnotationentry* entry = nullptr;
    int32_t visibleLines = 0;
    int32_t candidateCount = 0;
    bool above = false;
};

// What the deriving fields call when they lose the focus or end editing.
void NHstopTimer(fldnotationentry* entry);
void NHclosePopup(fldnotationentry* entry);
// Up and Down while a popup is open: the first line becomes current when none is, and the key
// moves in the list. False when no popup is open.
bool NHforwardKeyToList(fldnotationentry* entry, const qkey& key);
// Whether a field event comes from the open popup's list.
bool NHisPopupListEvent(const fldevent& event);
// The height of a popup line in the entry's font (raised to an even number).
int32_t NHpopupLineHeight(fldbasic* entry);
// The text before the word being typed (all of it up to the word, path included).
std::string NHprefixBeforeWord(const std::string& text, int mode);
// The entry with the open popup, or null.
fldnotationentry* NHopenEntry();
