// Cells of a list read in place: see cellview.h. The walk and the reading of an entry follow
// crb::cellFromImage (packedrow.cpp), which makes a value of the same entry; the test of the view
// compares the two over generated rows.
#include "rows/cellview.h"

#include "core/byteorder.h"
#include "rows/packedrow.h"
#include "rows/qlist.h"

bool LSTrowView::open(const qlist& list, std::int32_t row)
{
    list_ = source_ = nullptr;
    if (list.getKind() == LSTtext || list.hasFixedLayout() || list.calculatedColumns() || list.loadedForUpdate() ||
        row < 1 || row > list.rowCount())
        return false;
    image_ = list.rowImage(row, length_);
    if (!image_ || length_ < 2)
        return false;
    list_ = source_ = &list;
    pos_ = image_[0] + 1;
    col_ = 1;
    const int defined = list.colCnt();
    columns_ = defined < list.colCount() ? defined : list.colCount();
    return true;
}

bool LSTrowView::anyCell(int c, LSTcell& out)
{
    if (!list_ || c < col_ || c > columns_)
        return false;
    const crbcol& desc = *list_->column(c);
    const std::int32_t T = desc.type;
    const int S = desc.subtype;
    // A cell of no data holds what its column starts with: empty, or NULL when the column says so.
    auto nothing = [&](bool null) {
        out.kind = null ? LSTcellKind::null : LSTcellKind::empty;
        out.type = T;
        out.subtype = S;
        return true;
    };
    const bool startsNull = (desc.flags & 2) != 0;
    std::int32_t n = 0;
    switch (PRfindEntry(image_, length_, pos_, col_, c, n)) {
    case 0: return T == fftChar || T == fftNumber || T == fftInteger ? nothing(startsNull) : false;
    case 1: break;
    default: list_ = nullptr; return false;
    }
    const std::int32_t at = pos_;
    const unsigned char tag = image_[at];
    if (!PRisRun(tag)) {
        // The entry stands for c alone: the next cell starts after it.
        pos_ += 1 + n;
        col_ = c + 1;
    }
    if (T != fftChar && T != fftNumber && T != fftInteger)
        return false;
    const int cls = PRclassOf(tag);
    const int code = PRcodeOf(tag);
    if (tag >= PRend || code == 0 || cls == PRclassInitial)
        return nothing(tag < PRend && cls == PRclassNull    ? true
                       : tag < PRend && cls == PRclassEmpty ? false
                                                            : startsNull);
    auto integer = [&](std::int32_t x) {
        if (S != 0)
            return false;  // the value converts to the column's subtype
        out.kind = LSTcellKind::integer;
        out.type = fftInteger;
        out.subtype = 0;
        out.integer = x;
        return true;
    };
    auto number = [&](double x, int places) {
        out.kind = LSTcellKind::number;
        out.type = fftNumber;
        out.subtype = places == 255 ? FVALfloating : places & 31;
        out.number = x;
        return true;
    };
    const unsigned char* p = image_ + at + 1;
    switch (cls) {
    case PRclassEmpty: return nothing(false);
    case PRclassNull: return nothing(true);
    case PRclassOne: return integer(1);
    case PRclassFixed: break;
    case PRclassVar: {
        int prefix;
        DMreadLength(image_ + at, length_ - at, prefix, n);
        p = image_ + at + prefix;
        break;
    }
    default: return false;  // kept outside the row
    }
    if (code != PRcodeFieldRef && n < DMpackedSize(code))
        return nothing(startsNull);
    switch (code) {
    case PRcodeNumber: return number(DMgetPackedDouble(p), S);
    case PRcodeInteger:
    case PRcodeSequence: return integer(static_cast<std::int32_t>(BYTEgetLongBE(p)));
    case PRcodeByte: return integer(p[0]);
    case PRcodeShort: return integer(static_cast<std::int16_t>(BYTEgetShortBE(p)));
    case PRcodeHundredths: return number(static_cast<std::int32_t>(BYTEgetLongBE(p)) / 100.0, 2);
    case PRcodeChar:
    case PRcodeNatChar:
        out.kind = LSTcellKind::text;
        out.type = fftChar;
        out.subtype = T == fftChar && S != 255 ? S : 0;
        out.text = p;
        out.length = n;
        return true;
    default: return false;
    }
}
