// fields/nameentry: entry fields in which the developer types names that a method context must
// resolve. A reference entry field (fldrefentry) holds a calculation or a name path, tokenized in
// its context when the focus would leave it: a syntax error selects the wrong part and keeps the
// focus. A name entry field (fldnameentry) names one variable, column or item: a name that does not
// resolve, or a bare column name that several file classes may have, opens a candidate list
// (fldnamelist) of the names in the context that begin with the text; a chosen line becomes the
// field's reference.
//
// Invariants:
// - Without a context the fields check nothing and hand out no tokens or reference.
// - A check that finds the text wrong cancels the event that would take the focus away: the
//   focus stays in the field.
// - One candidate list is open at a time; it never touches an owner that is gone (held by serial).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "calc/valueref.h"
#include "core/memory.h"
#include "fields/container.h"
#include "fields/entry.h"

// The errors of the checks: a tokenized text longer than the field takes, a name with no candidate.
inline constexpr int NEerrTooLong = 823;
inline constexpr int NEerrNoCandidate = 822;
// The reference entry field's longest tokenized text at construction, and the name entry field's
// longest name.
inline constexpr int32_t NEmaxTokens = 32000;
inline constexpr int32_t NEmaxName = 255;
// The tokenizer's mode for a checked text, and the kind that stands for the field's own kind.
inline constexpr int NEtokenizeMode = 2;
inline constexpr int NEownKind = 16;
// The notification that carries a new context (its first value points to a RECREF).
inline constexpr int NEnoteContext = 40;
// A single digit names a numbered item: kind 100, numbers 231 to 238.
inline constexpr int32_t NEdigitKind = 100, NEdigitBase = 230;
// The candidate list: its field number, the lines it shows at once, its line margin.
inline constexpr int32_t NEcandidateField = 4002;
inline constexpr int32_t NEvisibleLines = 10;
inline constexpr int32_t NElistFrame = 2;
// The window kind whose activation or close never triggers a check (the design environment's).
inline constexpr int32_t NEfreeWindowKind = 60;
// The command that never triggers a check.
inline constexpr int32_t NEfreeCommand = 60;

class fldrefentry : public flded {
public:
    explicit fldrefentry(const FLDCREATE* record = nullptr);
    ~fldrefentry() override;

    bool sendEventToOwner(fldevent& event, qevent*& result) override;
    intptr_t broadcast(int notification, intptr_t first, intptr_t second) override;

    // A new context or kind clears the text; the maximum (flded::maxLength) always applies.
    void setContext(const RECREF& context, int16_t kind, int32_t maximum);
    // The text made from tokens (kind NEownKind: the field's own kind); nothing without a context.
    void setTokens(const uint8_t* data, int32_t length, int16_t kind);
    void setTokensHandle(const handle& tokens, int16_t kind);
    // The present text tokenized; false (the handle emptied) when it does not tokenize.
    bool getTokens(handle& out);
    // The check made when the focus would leave: 0, or the error shown (the text's wrong part
    // selected for a syntax error).
    int checkText();

    RECREF context;
    int16_t nameKind = 0;
};

class fldnamelist;

class fldnameentry : public flded {
public:
    explicit fldnameentry(const FLDCREATE* record = nullptr);
    ~fldnameentry() override;

    bool keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag) override;
    bool sendEventToOwner(fldevent& event, qevent*& result) override;
    intptr_t broadcast(int notification, intptr_t first, intptr_t second) override;

    void setContext(const RECREF& context);
    // The text becomes the reference's name (a digit for a numbered item with digitRefs set).
    void setReference(const RECREF& context, const FVALREF& reference, bool digitRefs);
    // The reference the text names; false (the reference emptied) when it names nothing.
    bool getReference(FVALREF& out);
    // The check made when the focus would leave: true when the focus may go.
    bool checkName();

    RECREF context;
    uint8_t digitRefs = 0;
};

class fldnamelist : public fldwindow {
public:
    // Fills the list with the names in the context that begin with the text (sorted, the first
    // current); placed under the owner, as wide as it.
    fldnamelist(fldnameentry* owner, const RECREF& context, const std::string& text, bool digitRefs);
    ~fldnamelist() override;

    bool paint(os::Win win, WNDpaintStruct& ps) override;
    bool mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag) override;
    bool keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag) override;

    // Resolves a line (from 1) and gives it to the owner, then closes; false when it names nothing.
    bool take(int32_t line);
    bool takeFirst() { return take(1); }
    // Makes the window and brings it to the front; false when none could be made.
    bool show();
    void close();
    // The list's place on the screen (window rectangle, reaching one past its edges).
    qrect windowRect() const;
    int32_t lineHeight() const;

    fldnameentry* owner = nullptr;
    uint32_t ownerSerial = 0;
    RECREF context;
    uint8_t digitRefs = 0;
    std::vector<std::string> lines;
    int32_t candidateCount = 0;
    int32_t current = 1;
    int32_t top = 1;
    bool closed = false;
};

// The names in the context that begin with the text (any case), sorted, each once: variables by
// their names, columns of file classes as "class.column".
std::vector<std::string> NEcandidates(const RECREF& context, const std::string& text);
// The candidate list open now (null: none).
fldnamelist* NEcurrentList();
