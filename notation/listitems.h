// The notation of lists: the list's own properties and methods, and the items that stand for a
// column, a row and a cell of a list.
//
// Below an item that holds a list (a variable, a value, a column or property holding a list) the
// notation reaches the list's properties and methods (LSTlistAttribute), its columns, rows and
// cells. Column, row and cell items find their list again at every use: the chain is walked up
// to its first item that is none of them, whose list is taken, and then from the outermost cell
// inwards each cell (row 0 meaning the current line) must hold a list, which becomes the next
// level. A chain of more than 20 cells finds no list.
//
// Calls have the shape of the notation: (id, operation, flag) as (m1, m2, m3), operation 0 get or
// call, 9 assign, 11 whether an assignment is accepted; a flag other than 0 asks of a member
// below, which the base answers.
//
// The smart list methods (341 to 354) and row methods (341 to 348, 356 to 363) are answered here
// for the front list. Calculations given as parameters (searches, totals, filters, sort fields)
// are evaluated in the calling context with the list's current line on the row.
//
// What the layers above answer goes through the notation's services (services.h): a list's table
// instance gets its ids (20, 28, 40 for names no column has, 60 and above, and the column
// attributes 911, 912, 949) first; a list defined from a table class gets its instance there;
// the list property object runs 610 (and every id nobody answered when the list asks for it);
// cells holding objects pass their ids to the object; the inspector hears of changed column
// types and visible rows.
//
// Files: listitems.cpp (finding lists, the items, the list handler), listdefine.cpp (define
// methods, row transfers, the property object, column properties), smartitems.cpp (smart lists).
#pragma once

#include <cstdint>

#include "notation/item.h"
#include "rows/qlist.h"
#include "rows/services.h"

class notationparams;
class fldval;
struct DMkeyDesc;

// Item ids (and kinds) of the list items. A chain that holds a list item is resolved again (its
// steps above it were not yet resolved) with the item standing for itself under the steps'
// result: its id names no child.
inline constexpr int LSTcolumnItemId = 27;
inline constexpr int LSTcellItemId = 28;
inline constexpr int LSTrowItemId = 57;
// The deepest chain of cells whose list is found.
inline constexpr int LSTmaxCellDepth = 20;

class LSTcolumnItem : public notationitem {
public:
    // byNumber: made from a number (its number then stays when the column moves).
    LSTcolumnItem(int16_t column, notationitem* parent, bool byNumber = true);
    int16_t column() const { return column_; }
    // Made from a number: the item keeps its number when its column moves (else it follows).
    bool byNumber() const { return byNumber_ != 0; }
    void setColumn(int16_t column) { column_ = column; }

    notationitem* duplicate(uint32_t* serialOut) override;
    bool isSameItem(const RECREF& ctx, notationitem* other) override;
    int callMethod(int m1, int m2, int m3, notationparams& params, fldval& result) override;
    bool writeTokens(const RECREF& ctx, int32_t capacity, uint8_t* buffer, int32_t& used) override;
    // As a step of a path the column shows its name (the item's own id names no step).
    void getValue(const RECREF& ctx, fldval& result, bool& separator, bool& quote, bool withObjectNames) override;
    notationitem* resolveNext(const RECREF& ctx, notationitem*& soFar, int& error, strxxx& errorText) override;

private:
    int16_t column_;
    uint8_t byNumber_;
};

class LSTrowItem : public notationitem {
public:
    // Row 0 stands for the current line at the time of use.
    LSTrowItem(int32_t row, notationitem* parent);
    int32_t row() const { return row_; }

    notationitem* duplicate(uint32_t* serialOut) override;
    bool isSameItem(const RECREF& ctx, notationitem* other) override;
    int callMethod(int m1, int m2, int m3, notationparams& params, fldval& result) override;
    bool writeTokens(const RECREF& ctx, int32_t capacity, uint8_t* buffer, int32_t& used) override;
    qlist* listLineOf(int32_t& line) override;
    notationitem* resolveNext(const RECREF& ctx, notationitem*& soFar, int& error, strxxx& errorText) override;

private:
    int32_t row_;
};

// A cell keeps a hold on the list that holds it (found at first use, and again by refresh), so
// that the list outlives a change of its variable while the item is in use.
class LSTcellItem : public notationitem {
public:
    LSTcellItem(int16_t column, int32_t row, notationitem* parent);
    ~LSTcellItem() override;
    int16_t column() const { return column_; }
    int32_t row() const { return row_; }
    // The list the hold pins (null when none), and taking the hold again from the chain.
    qlist* heldList() const;
    void refreshHold();

    notationitem* duplicate(uint32_t* serialOut) override;
    bool isSameItem(const RECREF& ctx, notationitem* other) override;
    // The instance behind the cell: a table instance of a list it holds, the instance of an
    // object it holds, or what an item it references answers.
    bool getObjectRef(void** instance, CLASSREF* cls, bool flag) override;
    int callMethod(int m1, int m2, int m3, notationparams& params, fldval& result) override;
    bool writeTokens(const RECREF& ctx, int32_t capacity, uint8_t* buffer, int32_t& used) override;
    // As a step of a path the cell shows its column's name (the item's own id names no step).
    void getValue(const RECREF& ctx, fldval& result, bool& separator, bool& quote, bool withObjectNames) override;
    notationitem* resolveNext(const RECREF& ctx, notationitem*& soFar, int& error, strxxx& errorText) override;

private:
    int16_t column_;
    int32_t row_;
    void* hold_ = nullptr;
};

// The smart list's items. A partner row (kind 64) answers the row methods of its row, hidden or
// not; a column of a partner row's old or current contents (65) answers that cell's value, name
// and type; a filter level (66) answers its level and its calculation's text (355). They find
// their list above them like the other list items.
inline constexpr int LSTsmartRowKind = 64;
inline constexpr int LSTsmartColumnKind = 65;
inline constexpr int LSTfilterKind = 66;

class LSTsmartRowItem : public notationitem {
public:
    LSTsmartRowItem(int32_t partnerRow, notationitem* parent);
    int32_t row() const { return row_; }
    notationitem* duplicate(uint32_t* serialOut) override;
    bool isSameItem(const RECREF& ctx, notationitem* other) override;
    int callMethod(int m1, int m2, int m3, notationparams& params, fldval& result) override;

private:
    int32_t row_;
};

class LSTsmartColumnItem : public notationitem {
public:
    LSTsmartColumnItem(bool old, int16_t column, int32_t partnerRow, notationitem* parent);
    notationitem* duplicate(uint32_t* serialOut) override;
    bool isSameItem(const RECREF& ctx, notationitem* other) override;
    int callMethod(int m1, int m2, int m3, notationparams& params, fldval& result) override;

private:
    bool old_;
    int16_t column_;
    int32_t row_;
};

class LSTfilterItem : public notationitem {
public:
    LSTfilterItem(int level, notationitem* parent);
    int level() const { return level_; }
    notationitem* duplicate(uint32_t* serialOut) override;
    bool isSameItem(const RECREF& ctx, notationitem* other) override;
    int callMethod(int m1, int m2, int m3, notationparams& params, fldval& result) override;

private:
    int level_;
};

// A new cell item of a list below parent (a clone of it is taken): for a list that is no row, a
// row item comes between unless parent is one already.
notationitem* LSTnewCellItem(qlist& list, int16_t column, int32_t row, notationitem* parent);

// The list an item of a chain stands for; null when none (see above).
qlist* LSTlistOfItem(notationitem* item, bool forUpdate);
// The variable at the root of an item's chain of lists, rows and cells: its context and kind;
// false when the chain starts at a value or names no variable.
bool LSTrootVariable(notationitem* item, RECREF& ctx, int32_t& kind);
// The list a chain that names a list holds once it is resolved in ctx: for a path to a cell (a list
// column of a row variable, a cell of a list), the list in that cell; null when it holds none.
qlist* LSTlistOfPath(notationitem* chain, const RECREF& ctx);

// The cell a chain reads when it resolves in ctx to a column, at the current line, of a list that
// a variable holds directly: the variable (holder, kind, number), the list and the column. False
// for any other chain, and for a list with a table instance or a smart list. Resolving reports
// nothing: the caller reads the chain as usual when this says no.
bool LSTboundCell(notationitem* chain, const RECREF& ctx, RECREF& holder, int32_t& kind, int16_t& number, qlist*& list,
                  int& column);

// For an item that is (or resolves in ctx to) a cell of an item-reference column: a copy of the
// item the cell refers to, owned by the caller, so that a reference to the cell reaches what the
// cell names. Null for any other item and for a cell that refers to nothing.
notationitem* LSTcellReferredItem(notationitem* item, const RECREF& ctx);

// Whether a chain resolves in ctx to the current line of what a plain variable holds
// (`lList.$currentline`), and the variable (holder, kind, number): an assignment to such a chain
// is the variable's own (NOTassignCurrentLine). Resolving reports nothing.
bool LSTboundCurrentLine(notationitem* chain, const RECREF& ctx, RECREF& holder, int32_t& kind, int16_t& number);

// Names a cell by a text "CnRm" (either order, either case, each part once, n in 1..400, m >= 0;
// a missing row part is row 0). False when the text is no such name.
bool LSTparseCellName(const unsigned char* text, int32_t length, int& column, int32_t& row);

// The list's properties and methods (and those of its current line); 1 when answered. item is
// the item on whose behalf it is asked (new items hang below a clone of it; it may be null).
int LSTlistAttribute(notationitem* item, qlist& list, int m1, int m2, int m3, notationparams& params, fldval& result);

// The row methods of a list's row (0: the current line); 1 when answered.
int LSTrowMethod(notationitem* item, qlist& list, int32_t row, int m1, int m2, notationparams& params, fldval& result);

// Sort fields (their columns of the list, by reference then by name, or their calculations) as a
// key descriptor: false when no field gives a part. A calculation's type is that of its value for
// the current line; the descriptor takes copies of the calculations.
struct sortfieldlist;
struct calcbuf;
class LSTiterator;
bool LSTkeyFromSortFields(qlist& list, const sortfieldlist& fields, DMkeyDesc& key);
// A row iterator over the list, filtered by the calculation (none, or one without tokens: every
// row) and sorted by the fields (none: unsorted); error gets the iterator's error.
LSTiterator* LSTnewIterator(qlist& list, const calcbuf* calculation, const sortfieldlist* fields, bool checkBreak,
                            int& error);

// What the rows layer asks of the notation and calculation layers for lists: the value of a sort
// field's calculation, and the stored form's filter texts. The start-up registers them.
LSTsortServices LSTnotationSortServices();
LSTsmartServices LSTnotationSmartServices();
