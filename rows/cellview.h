// Cells of a list read in place: a row's cells taken straight from its packed image, in column
// order, without making values, for readers that use integers, numbers and texts as they are
// (the list notation, a calculation's list reads, a loop over every row).
//
// What a view gives for a cell is what qlist::getColVal gives for it with no conversion (type
// 127): the same kind, type, subtype and data. A cell of any other kind, and every cell of a row
// that cannot be read from its image, is left to getColVal: the view answers false.
#pragma once

#include <cstdint>

#include "core/byteorder.h"
#include "rows/packedrow.h"
#include "rows/qlist.h"

enum class LSTcellKind { empty, null, integer, number, text };

// A cell as its row holds it.
struct LSTcell {
    LSTcellKind kind = LSTcellKind::empty;
    std::int32_t type = 0;  // the value's type (for empty and NULL cells the column's)
    int subtype = 0;        // the value's subtype (a number's places)
    std::int32_t integer = 0;
    double number = 0;
    // A text's bytes in the internal character set, in the row itself: valid until the list
    // next changes.
    const unsigned char* text = nullptr;
    std::int32_t length = 0;
};

class LSTrowView {
public:
    // Row n of a list (1 to its row count). False when its cells must be read through getColVal:
    // a text list, a fixed layout, calculated columns, a row loaded for update, a row out of range.
    bool open(const qlist& list, std::int32_t row);
    // Row n of the list this view last opened a row of, when that list has not changed since: as
    // open gives it, without looking at the list's kind and columns again (a loop over the rows).
    [[gnu::always_inline]] bool moveTo(std::int32_t row)
    {
        list_ = nullptr;
        if (!source_ || row < 1 || row > source_->rowCount())
            return false;
        image_ = source_->rowImage(row, length_);
        if (!image_ || length_ < 2)
            return false;
        list_ = source_;
        pos_ = image_[0] + 1;
        col_ = 1;
        return true;
    }
    // Cell c of the open row; cells are taken in ascending column order. False when it is not a
    // cell a view holds (a date, a boolean, an integer of another subtype, data kept outside the
    // row, a column beyond the definition, a damaged row) or c lies below the last cell taken.
    [[gnu::always_inline]] bool cell(int c, LSTcell& out)
    {
        // The common cells inline: an integer, a number or a short text in an entry of its own,
        // next in the walk; anything else (and any doubt) the whole way.
        if (c == col_ && c <= columns_) {
            const unsigned char* e = image_ + pos_;
            const crbcol& d = *list_->column(c);
            switch (e[0]) {
            case PRtag(PRclassFixed, PRcodeInteger):
                if (d.type != fftInteger || d.subtype != 0 || pos_ + 5 >= length_)
                    break;
                out.kind = LSTcellKind::integer;
                out.type = fftInteger;
                out.subtype = 0;
                out.integer = static_cast<std::int32_t>(BYTEgetLongBE(e + 1));
                return next(c, 5);
            case PRtag(PRclassFixed, PRcodeNumber):
                if (d.type != fftNumber || pos_ + 9 >= length_)
                    break;
                out.kind = LSTcellKind::number;
                out.type = fftNumber;
                out.subtype = d.subtype == 255 ? FVALfloating : d.subtype & 31;
                out.number = DMgetPackedDouble(e + 1);
                return next(c, 9);
            case PRtag(PRclassVar, PRcodeChar):
                if (d.type != fftChar || e[1] >= 254 || pos_ + 2 + e[1] >= length_)
                    break;
                out.kind = LSTcellKind::text;
                out.type = fftChar;
                out.subtype = d.subtype != 255 ? d.subtype : 0;
                out.text = e + 2;
                out.length = e[1];
                return next(c, 2 + e[1]);
            default: break;
            }
        }
        return anyCell(c, out);
    }

private:
    bool next(int c, std::int32_t entry)
    {
        pos_ += entry;
        col_ = c + 1;
        return true;
    }
    bool anyCell(int c, LSTcell& out);

    const qlist* list_ = nullptr;    // the list of the open row
    const qlist* source_ = nullptr;  // the list of the last row open gave
    const unsigned char* image_ = nullptr;
    std::int32_t length_ = 0;
    std::int32_t pos_ = 0;  // the entry that stands for columns from col_ on
    int col_ = 1;
    int columns_ = 0;  // the columns a cell is read from
};
