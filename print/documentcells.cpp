// print/documentcells: cell helpers of the document's lists.
#include "print/documentcells.h"

#include <cstring>
#include <vector>

#include "core/strings.h"
#include "print/units.h"
#include "rows/qlist.h"
#include "values/fldval.h"

// Reads and writes typed cells of a qlist through a temporary fldvalbuf, so callers deal in plain
// integers, strings and owned lists. The position functions build on the integer pair, and the
// shaped-list, pack and unpack functions create whole lists or turn them into bytes and back. No
// state is kept between calls.
std::int32_t PRIcellLong(qlist& list, std::int32_t row, int col)
{
    fldvalbuf v;
    list.getColVal(row, col, fftInteger, 0, v);
    return v.getLong();
}

void PRIcellSetLong(qlist& list, std::int32_t row, int col, std::int32_t value)
{
    fldvalbuf v;
    v.setLong(value);
    list.putColVal(row, col, v);
}

std::string PRIcellText(qlist& list, std::int32_t row, int col)
{
    fldvalbuf v;
    list.getColVal(row, col, fftChar, 0, v);
    str255 s;
    v.getChar(s);
    // The string is built from the stored length, so it doesn't depend on a terminating zero.
    return std::string(reinterpret_cast<const char*>(s.chars()), std::size_t(s.length()));
}

void PRIcellSetText(qlist& list, std::int32_t row, int col, const std::string& text)
{
    str255 s;
    s.set(text.data(), int(text.size()), 1);
    fldvalbuf v;
    v.setChar(s, 0);
    list.putColVal(row, col, v);
}

// The caller owns the returned list and may keep it after the row changes.
std::unique_ptr<qlist> PRIcellList(qlist& list, std::int32_t row, int col)
{
    fldvalbuf v;
    list.getColVal(row, col, fftList, 0, v);
    return std::unique_ptr<qlist>(v.getList(true, true, false));
}

// Works on the cell itself through getColValRef; the caller must not delete the result.
qlist* PRIcellListIn(qlist& list, std::int32_t row, int col)
{
    fldval* cell = list.getColValRef(row, col, false);
    return cell ? cell->getList(false, true, false) : nullptr;
}

void PRIcellSetList(qlist& list, std::int32_t row, int col, std::unique_ptr<qlist> value)
{
    fldvalbuf v;
    // release() gives up the caller's ownership here, so the list has to be reached through the
    // cell from now on.
    v.setList(value.release(), true, false);
    list.putColVal(row, col, v);
}

void PRIcellReadPosition(qlist& list, std::int32_t row, int first, PRIposition& p)
{
    p.mode = PRIcellLong(list, row, first);
    // The id is stored as a signed integer: 0xFFFFFFFF is written as -1 and reads back as
    // 0xFFFFFFFF.
    p.areaId = std::uint32_t(PRIcellLong(list, row, first + 1));
    p.hpart = std::int16_t(PRIcellLong(list, row, first + 2));
    p.page = std::int16_t(PRIcellLong(list, row, first + 3));
    p.left = PRIcellLong(list, row, first + 4);
    p.top = PRIcellLong(list, row, first + 5);
    p.right = PRIcellLong(list, row, first + 6);
    p.bottom = PRIcellLong(list, row, first + 7);
}

void PRIcellWritePosition(qlist& list, std::int32_t row, int first, const PRIposition& p)
{
    // The order must match PRIcellReadPosition. With first = 10, the mode goes to column 10 and
    // the bottom to column 17.
    const std::int32_t cells[] = {p.mode, std::int32_t(p.areaId), p.hpart, p.page, p.left, p.top, p.right, p.bottom};
    for (int c = 0; c < 8; ++c)
        PRIcellSetLong(list, row, first + c, cells[c]);
}

std::unique_ptr<qlist> PRInewShapedList(const char* shape)
{
    std::vector<LSTcolumnDesc> columns;
    for (const char* c = shape; *c; ++c) {
        switch (*c) {
        case 't': columns.push_back({fftChar, 0, 255, 0}); break;
        case 'l': columns.push_back({fftList, 0, 0, 0}); break;
        case 'b': columns.push_back({fftBinary, 0, 0, 0}); break;
        default: columns.push_back({fftInteger, 0, 0, 0}); break;
        }
    }
    // newFromDef gets no count, so this entry ends the array: "lit" makes three columns from four
    // descriptors.
    columns.push_back({fftEmpty, 0, 0, 0});
    return std::unique_ptr<qlist>(qlist::newFromDef(columns.data()));
}

std::string PRIpackList(qlist& list)
{
    list.unloadRow();
    // The buffer gets exactly the size packedSize reports, so the list must not change before
    // packInto fills it.
    std::string bytes(std::size_t(list.packedSize(false)), '\0');
    list.packInto(reinterpret_cast<unsigned char*>(bytes.data()), false);
    return bytes;
}

std::unique_ptr<qlist> PRIunpackList(const unsigned char* bytes, std::int32_t length, int& error)
{
    error = 0;
    std::unique_ptr<qlist> list(qlist::qlistFromData(bytes, length, false, nullptr, error, false));
    if (error) {
        list.reset();
        if (error == 0)
            error = 1;
    }
    return list;
}
