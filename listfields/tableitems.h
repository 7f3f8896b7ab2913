// listfields/tableitems: the notation item of one column of a table field (item kind 36); it
// names the table by pointer and serial, so that a table that went answers nothing.
#pragma once

#include <cstdint>

#include "notation/item.h"

class fldbasic;
class fldtable;

inline constexpr int32_t TBLcolumnItemKind = 36;

class tblcolumnitem : public notationitem {
public:
    tblcolumnitem(fldtable* table, int32_t number, notationitem* parent, int16_t id, uint32_t* serialOut = nullptr);
    notationitem* duplicate(uint32_t* serialOut) override;
    bool isSameItem(const RECREF& ctx, notationitem* other) override;
    int callMethod(int m1, int m2, int m3, notationparams& params, fldval& result) override;
    // The table while it lives, else null.
    fldtable* liveTable() const;
    int32_t number() const { return number_; }

private:
    fldtable* table_;
    uint32_t tableSerial_;
    int32_t number_;
};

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
