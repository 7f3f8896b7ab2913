// The host services on lists that a running external routine calls back: list cells read and
// written (39 to 42, 68), the column names (52, 69) and the statistics of a column (54).
//
// A list is named by a field number: 0 the thread's current list, 1 to 8 the list variables
// 1 to 8, any other number as the value services read it. A column is named by the field number
// of the field the column was defined from (found among the list's column sources, then by
// name); row 0 is the list's current line. The list is changed in the value read from its field
// and that value written back, so the field's own assignment rules apply.
#include <algorithm>
#include <cstring>
#include <string>

#include "core/threadrec.h"
#include "datafile/dmforwards.h"
#include "external/extcode.h"
#include "external/extcodeservices.h"
#include "external/extcodetypes.h"
#include "rows/qlist.h"
#include "values/fldval.h"

namespace {

constexpr int listVariableKind = 100;
constexpr int firstListVariableItem = 230;
constexpr int maxListVariable = 8;
constexpr int lastStatisticsColumn = 400;
constexpr int32_t asStored = 127;  // a cell read with its own type
constexpr int asStoredSubtype = 255;

// The reference of a list field number; false when it names none.
bool listRef(const extcallrec& call, int field, FVALREF& out)
{
    if (field == 0)
        return DMgetCurrentListRef(out) && !out.isNull();
    if (field >= 1 && field <= maxListVariable) {
        out = FVALREF(listVariableKind, int16_t(firstListVariableItem + field));
        out.context.copy(call.context);
        return true;
    }
    return EXTCODErefOfNumber(call, field, out);
}

// A list read from its field: the value holding it and the list inside that value.
struct heldList {
    FVALREF ref;
    fldvalbuf value;
    qlist* list = nullptr;
};

bool readList(const extcallrec& call, int field, heldList& out)
{
    if (!listRef(call, field, out.ref))
        return false;
    DMgetFieldVal(out.ref, 0, 0, out.value);
    out.list = out.value.type() == fftList ? out.value.getList(false, true, false) : nullptr;
    return out.list != nullptr;
}

int columnOf(const extcallrec& call, qlist& list, int columnField)
{
    FVALREF ref;
    if (!EXTCODErefOfNumber(call, columnField, ref))
        return 0;
    const int column = list.findColumnByRef(ref, true);

    return column >= 1 && column <= list.colCnt() ? column : 0;
}

// The cell of a list field, row and column field; false when there is none.
bool cellOf(const extcallrec& call, heldList& held, int field, int32_t row, int columnField, int32_t& rowOut,
            int& column)
{
    if (!readList(call, field, held))
        return false;
    rowOut = row == 0 ? held.list->curRow() : row;
    column = columnOf(call, *held.list, columnField);
    return column && rowOut >= 1 && rowOut <= held.list->rowCount();
}

void readCell(const extcallrec& call, int field, int32_t row, int columnField, fldval& out)
{
    out.setEmptyChar(0);
    heldList held;
    int32_t r = 0;
    int column = 0;
    if (cellOf(call, held, field, row, columnField, r, column))
        held.list->getColVal(r, column, asStored, asStoredSubtype, out);
}

void writeCell(const extcallrec& call, int field, int32_t row, int columnField, fldval& value)
{
    heldList held;
    int32_t r = 0;
    int column = 0;
    if (!cellOf(call, held, field, row, columnField, r, column))
        return;
    if (held.list->putColVal(r, column, value) == 0)
        DMputFieldVal(held.ref, held.value);
}

// Service 52: the column names joined by ",", cut to fit the output with its ending zero.
void columnNames(const extcallrec& call, int field, int32_t longest, char* out)
{
    if (!out || longest <= 0)
        return;
    std::string text;
    heldList held;
    if (readList(call, field, held))
        for (int c = 1; c <= held.list->colCnt(); ++c) {
            str255 name;
            held.list->getColumnName(c, 0, name);
            name.convertCharset(STRtagOs);
            if (c > 1)
                text += ',';
            text.append(reinterpret_cast<const char*>(name.chars()), size_t(name.length()));
        }
    const size_t n = std::min(text.size(), size_t(longest - 1));
    std::memcpy(out, text.data(), n);
    out[n] = 0;
}

void putDouble(uint8_t* at, double v) { std::memcpy(at, &v, sizeof v); }

// Service 54: row count and current line, and with a column the bounds, sum and mean of its
// cells (the bounds taking in 0).
int16_t statistics(const extcallrec& call, int field, uint8_t* rec)
{
    heldList held;
    if (!rec || !readList(call, field, held))
        return 0;
    qlist& list = *held.list;
    EXTCODEput32(rec + 6, list.rowCount());
    EXTCODEput32(rec + 10, list.curRow());
    if (list.rowCount() == 0)
        return 0;
    const int columnField = EXTCODEget16(rec);
    if (!columnField)
        return 1;
    const int column = columnOf(call, list, columnField);
    if (!column || column >= lastStatisticsColumn)
        return 0;
    qthreadrec* thread = THRVrecord();
    double low = 0, high = 0, sum = 0;
    for (int32_t r = 1; r <= list.rowCount(); ++r) {
        fldvalbuf v;
        list.getColVal(r, column, asStored, asStoredSubtype, v);
        const double d = v.getNum();
        low = std::min(low, d);
        high = std::max(high, d);
        sum += d;
    }
    EXTCODEput16(rec + 14, int16_t(column));
    putDouble(rec + 16, low);
    putDouble(rec + 24, high);
    putDouble(rec + 32, sum / list.rowCount());
    putDouble(rec + 40, sum);
    return thread ? thread->flag : 0;
}

// Service 69: the names of the columns (qualified when asked) up to the wanted count and the
// longest text, and the field numbers of every column when asked. The two pointers at 12 are
// pointer-wide, the second following the first.
int16_t describeColumns(const extcallrec& call, int field, uint8_t* rec)
{
    heldList held;
    if (!rec || !readList(call, field, held))
        return -1;
    qlist& list = *held.list;
    const bool names = rec[1] != 0, qualified = rec[2] != 0, numbers = rec[3] != 0;
    const int longest = EXTCODEget16(rec + 4);
    int wanted = EXTCODEget16(rec + 6);
    if (wanted == 0 && !numbers)
        wanted = 256;
    char* text = nullptr;
    int16_t* ids = nullptr;
    std::memcpy(&text, rec + 12, sizeof text);
    std::memcpy(&ids, rec + 12 + sizeof text, sizeof ids);
    std::string joined;
    int listed = 0;
    for (int c = 1; names && c <= list.colCnt() && listed < wanted; ++c) {
        str255 name;
        list.getColumnName(c, qualified ? 1 : 0, name);
        name.convertCharset(STRtagOs);
        const size_t grown = joined.size() + (listed ? 1 : 0) + size_t(name.length());
        if (int(grown) > longest)
            break;
        if (listed++)
            joined += ',';
        joined.append(reinterpret_cast<const char*>(name.chars()), size_t(name.length()));
    }
    if (text && longest > 0) {
        std::memcpy(text, joined.data(), joined.size());
        text[joined.size()] = 0;
    }
    EXTCODEput16(rec + 8, int16_t(joined.size() + 4));
    EXTCODEput16(rec + 10, int16_t(listed));
    if (numbers && ids) {
        int c = 1;
        for (; c <= list.colCnt(); ++c) {
            str255 name;
            list.getColumnName(c, 0, name);
            name.convertCharset(STRtagOs);
            EXTCODEput16(ids + c - 1, EXTCODEnameNumber(call, std::string(reinterpret_cast<const char*>(name.chars()),
                                                                           size_t(name.length()))));
        }
        EXTCODEput16(ids + c - 1, 0);
    }
    return 0;
}

}  // namespace

bool EXTCODElistRef(const extcallrec& call, int field, FVALREF& out) { return listRef(call, field, out); }

bool EXTCODElistService(const extcallrec& call, int32_t service, intptr_t p1, intptr_t p2, intptr_t p3, intptr_t p4,
                        intptr_t p5, int16_t& answer)
{
    const int field = int(int16_t(p1));
    fldvalbuf v;
    answer = 0;
    switch (service) {
    case 39: {
        const auto* place = reinterpret_cast<const uint8_t*>(p5);
        if (!place)
            return true;
        readCell(call, field, EXTCODEget32(place), int(int16_t(p2)), v);
        EXTCODEvalueToData(v, int(p3), EXTCODEget32(place + 4), reinterpret_cast<void*>(p4));
        return true;
    }
    case 40:
        readCell(call, field, int32_t(p2), int(int16_t(p3)), v);
        if (p4)
            *reinterpret_cast<double*>(p4) = v.getNum();
        return true;
    case 41:
        EXTCODEdataToValue(v, int(p4), reinterpret_cast<const void*>(p5));
        writeCell(call, field, int32_t(p2), int(int16_t(p3)), v);
        return true;
    case 42:
        if (!p4)
            return true;
        v.setNum(*reinterpret_cast<const double*>(p4), FVALfloating);
        writeCell(call, field, int32_t(p2), int(int16_t(p3)), v);
        return true;
    case 52: columnNames(call, field, int32_t(p2), reinterpret_cast<char*>(p3)); return true;
    case 54: answer = statistics(call, field, reinterpret_cast<uint8_t*>(p2)); return true;
    case 68: {
        heldList held;
        int32_t r = 0;
        int column = 0;
        if (cellOf(call, held, field, int32_t(p3), int(int16_t(p2)), r, column)) {
            held.list->getColVal(r, column, asStored, asStoredSubtype, v);
            answer = v.isNull() ? 1 : 0;
        }
        return true;
    }
    case 69: answer = describeColumns(call, field, reinterpret_cast<uint8_t*>(p2)); return true;
    default: return false;
    }
}
