// listfields/listbox: the list box of window classes. It shows the list that its data name
// designates (a list variable or a list column), borrowed afresh whenever the field reads it, so
// that it always shows the list the name designates at that moment; a line calculation, when it has
// one, gives the text of each line, evaluated with the list's current row set to the line (and put
// back afterwards). The current line and the selection are the list's own.
//
// Made from a field record of a window class (type 5) by FLDcreateBoundList; its own columns are
// written back by fldboundlist::storeProperties: column 9 the data name, column 11 the calculation, column 12
// bits 13 and 14 the scroll bars and bit 18 multiple selection, bit 30 drops between lines;
// column 13 bit 13 styled text and bit 14 accepts drops.
//
// UI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "calc/valueref.h"
#include "fields/textcalc.h"
#include "listfields/listbase.h"

class crb;
class wrfmt;

// Properties of list boxes (names: texts 26000 + id).
enum : int {
    LBOXpropCalc = 436,
    LBOXpropStyled = 437,
    LBOXpropDataName = 443,
    LBOXpropText = 444,
    LBOXpropMultiple = 463,
    LBOXpropContents = 500,
    LBOXpropLineSpacing = 1085,
};
// Bits of the field record's flag columns (12 and 13).
inline constexpr int LBOXbitHorzBar = 13, LBOXbitVertBar = 14, LBOXbitMultiple = 18, LBOXbitDropsBetween = 30;
inline constexpr int LBOXbitStyled = 13, LBOXbitAcceptsDrops = 14;
// The type constant of a list value (the value kind property asks).
inline constexpr int32_t LBOXlistType = 29;
// Type-ahead over more lines than this shows the busy cursor.
inline constexpr int32_t LBOXbusyLines = 2000;

class fldboundlist : public fldlist {
public:
    explicit fldboundlist(const FLDCREATE* record);

    std::string getLineText(int32_t n) override;
    std::string getSearchText(int32_t n) override;
    void syncFromList() override;
    bool searchLines(const std::vector<std::string>& terms, bool backward, bool continuing, int32_t& found) override;
    void refreshData(bool reload) override;
    void updateState() override;
    bool sendEventToOwner(fldevent& event, qevent*& result) override;
    bool attribute(int id, int op, fldval* value, fldval& result, notationparams* params) override;
    // Writes the list box's own columns into the format's current field record.
    void storeProperties(wrfmt& format);
    const FVALREF* getDataRef() override { return dataRef.isNull() ? nullptr : &dataRef; }

    // Binds the field to what a reference designates (an empty one: nothing, no lines).
    void setDataRef(const FVALREF& ref);
    // The line calculation read in the context; false (nothing changed) when it does not read. An
    // empty text leaves no calculation.
    bool setCalculation(const std::string& text);
    // A boolean option changed by the notation: set, then the lines are shown again.
    void setOption(uint8_t& flags, uint8_t bit, bool on);

    FVALREF dataRef;
    RECREF context;
    FLDtextCalc calc;
    // The field holds a line calculation of its own, empty or not (a window class's field
    // always does): a headed list then shows every column of a line that has no calculation.
    bool calcHeld = false;
};

fldboundlist* LSTasListBox(fldbasic* field);
// A styled line's text without its style marks (each escape up to and including the next "#").
std::string LSTwithoutStyleMarks(const std::string& text);

// The window style a list box's field record asks for (its scroll bars), before the field is made.
void LSTlistBoxStyle(wrfmt& format, FLDCREATE& record);
// What a list box (or a field derived from it) reads of its field record: data name, options and
// calculation, in the context of its container.
void LSTreadListBox(fldboundlist& box, wrfmt& format, fldbasic* container);
// The list box of a window class's current field record, in its container.
fldboundlist* FLDcreateBoundList(wrfmt& format, FLDCREATE& record, fldbasic* container);
// The settings record that a list field of a derived kind keeps in column 3 of its field record
// (made when writing), or null.
crb* LSTsubRecord(wrfmt& format, bool forWriting);
// A number of such a record, 0 when it has none.
int32_t LSTsubLong(crb* row, int column);
void LSTsubPutLong(crb* row, int column, int32_t n);
