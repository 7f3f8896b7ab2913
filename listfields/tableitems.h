// listfields/tableitems: the notation item of one column of a table field (item kind 36); it
// names the table by pointer and serial, so that a table that went answers nothing.
#pragma once

#include <cstdint>

#include "library/classref.h"
#include "notation/item.h"

class fldbasic;
class fldtable;
class wrfmt;
class tqappfile;
struct RECREF;

inline constexpr int32_t TBLcolumnItemKind = 36;
inline constexpr int TBLidColumnGroup = 485;

// A column of a live table (by pointer and serial), or of a table field in its stored form in a
// window class (by class and field number; every request opens the class's format again).
class tablecolitem : public notationitem {
public:
    tablecolitem(fldtable* table, int32_t number, notationitem* parent, int16_t id, uint32_t* serialOut = nullptr);
    tablecolitem(const CLASSREF& cls, int16_t field, int32_t number, notationitem* parent, int16_t id,
                 uint32_t* serialOut = nullptr);
    notationitem* duplicate(uint32_t* serialOut) override;
    bool isSameItem(const RECREF& ctx, notationitem* other) override;
    int callMethod(int m1, int m2, int m3, notationparams& params, fldval& result) override;
    bool writeTokens(const RECREF& ctx, int32_t capacity, uint8_t* buffer, int32_t& used) override;
    // The table while it lives, else null.
    fldtable* liveTable() const;
    int32_t number() const { return number_; }
    bool live() const { return live_; }
    const CLASSREF& classRef() const { return cls_; }
    int16_t fieldNumber() const { return field_; }
    bool valid() const;

private:
    // The table field's own item, under a new default parent; null when there is none.
    notationitem* fieldItem() const;
    // A new column group for the item's field (the parent an item made without one gets).
    notationitem* newGroup(const notationparams& params) const;
    int storedAttribute(int m1, int m2, notationparams& params, fldval& result);

    bool live_;
    fldtable* table_;
    uint32_t tableSerial_;
    CLASSREF cls_{};
    int16_t field_;
    int32_t number_;
};

// A column item of a table field of a window class in its stored form (library and class number
// name the class, field the table field's number in it); without a parent it goes under the field's
// column group, made by NOTnewTableColParent. Out of memory is fatal.
tablecolitem* NOTnewTableColItem(const RECREF& ctx, tqappfile* library, int32_t classNumber, int16_t field,
                                 int32_t column, notationitem* parent, int16_t id);
// The column group (485) of a stored table field: the field's item of its window class and its child
// 485; null when the field's item cannot be made.
notationitem* NOTnewTableColParent(const RECREF& ctx, tqappfile* library, int32_t classNumber, int16_t field);
// A column item of a live table; without a parent it goes under the live field's column group.
tablecolitem* NOTnewLiveTableColItem(const RECREF& ctx, fldtable* table, int32_t column, notationitem* parent,
                                     int16_t id);
notationitem* NOTnewLiveTableColParent(const RECREF& ctx, fldtable* table);
// Whether a column item is a column of that live table (table given, or no class), or of that
// stored table field (the class and the field's number).
bool NOTtableColMatches(const tablecolitem& item, fldtable* table, const CLASSREF* cls, int16_t field);

inline constexpr int32_t TBLcellItemKind = 38;

// A cell item (item kind 38): one field of a table on one line. Its property reads and assignments
// are the line's own values of the field (the table's line-specific attributes); a read without
// one gives the field's own.
class tblcellitem : public notationitem {
public:
    tblcellitem(fldtable* table, fldbasic* field, int32_t line, notationitem* parent, int16_t id,
                uint32_t* serialOut = nullptr);
    notationitem* duplicate(uint32_t* serialOut) override;
    bool isSameItem(const RECREF& ctx, notationitem* other) override;
    int callMethod(int m1, int m2, int m3, notationparams& params, fldval& result) override;
    fldtable* liveTable() const;
    fldbasic* field() const;
    int32_t line() const { return line_; }

private:
    fldtable* table_;
    uint32_t tableSerial_;
    fldbasic* field_;
    uint32_t fieldSerial_;
    int32_t line_;
};

// A new cell item of a field of a table on a line, under a parent item (null: none).
tblcellitem* FLDnewCellItem(fldtable* table, fldbasic* field, int32_t line, notationitem* parent, int16_t id);

// The column group (485) of a table field in its stored form: field is the field's number in the
// window class the format holds. Members are stored column items; adding and removing columns
// writes the field's record back. True when answered.
bool TBLstoredColumnGroup(wrfmt& format, const CLASSREF& cls, int16_t field, int m2, int m3, notationparams& params,
                          fldval& result);
