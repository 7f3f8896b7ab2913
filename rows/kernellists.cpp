// The lists the kernel keeps (the configuration list), as lists of this layer: see SVClists in
// core/services.h and kernellists.h.
#include "rows/kernellists.h"

#include <new>
#include <string>

#include "core/errnums.h"
#include "core/services.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

qlist* asList(void* list) { return qlist::isValid(list) ? static_cast<qlist*>(list) : nullptr; }

bool cellExists(qlist* l, std::int32_t row, int column)
{
    return l && row >= 1 && row <= l->rowCount() && column >= 1 && column <= l->colCnt();
}

int put(void* list, std::int32_t row, int column, fldval& v)
{
    qlist* l = asList(list);
    return cellExists(l, row, column) ? l->putColVal(row, column, v) : 1;
}

// The cell's value; false when there is no such cell.
bool cell(void* list, std::int32_t row, int column, fldvalbuf& v)
{
    qlist* l = asList(list);
    if (!cellExists(l, row, column))
        return false;
    l->getColVal(row, column, 127, 0, v);
    return true;
}

// A list the kernel can keep entries in: a list, not a row, of two or more columns whose first
// column holds a number as it was put (the entry's key) and whose second keeps each value's own
// type (a binary column), as the lists the kernel makes.
bool usableKernelList(qlist& l)
{
    if (l.isRow() || l.colCnt() < 2)
        return false;
    fftdesc key, value;
    l.getColumnType(1, key);
    l.getColumnType(2, value);
    return (key.type == fftChar || key.type == fftNumber || key.type == fftInteger || key.type == fftBinary) &&
           value.type == fftBinary;
}

}  // namespace

void* LSTkernelCreate(const std::vector<SVCcolumn>& columns)
{
    std::vector<LSTcolumnDesc> desc;
    for (const SVCcolumn& c : columns)
        desc.push_back(LSTcolumnDesc{c.type, c.subtype, c.length, 0});
    desc.push_back(LSTcolumnDesc{fftEmpty, 0, 0, 0});
    return qlist::newFromDef(desc.data());
}

void LSTkernelDestroy(void* list) { delete asList(list); }

std::int32_t LSTkernelRowCount(void* list)
{
    qlist* l = asList(list);
    return l ? l->rowCount() : 0;
}

int LSTkernelAddRow(void* list, std::int32_t& row)
{
    qlist* l = asList(list);
    return l ? l->addRow(&row) : 1;
}

std::int32_t LSTkernelGetLong(void* list, std::int32_t row, int column)
{
    fldvalbuf v;
    return cell(list, row, column, v) ? v.getLong() : 0;
}

void LSTkernelGetText(void* list, std::int32_t row, int column, strxxx& out)
{
    out.set("", STRtagOs);
    fldvalbuf v;
    if (cell(list, row, column, v))
        v.getChar(out);
}

bool LSTkernelGetBytes(void* list, std::int32_t row, int column, std::string& out)
{
    out.clear();
    fldvalbuf v;
    if (!cell(list, row, column, v) || v.type() != fftBinary)
        return false;
    unsigned char* data = nullptr;
    std::int32_t length = 0;
    v.getRaw(data, length);
    if (data && length > 0)
        out.assign(reinterpret_cast<const char*>(data), size_t(length));
    return true;
}

int LSTkernelPutLong(void* list, std::int32_t row, int column, std::int32_t value)
{
    fldvalbuf v;
    v.setLong(value);
    return put(list, row, column, v);
}

int LSTkernelPutText(void* list, std::int32_t row, int column, const strxxx& text)
{
    fldvalbuf v;
    v.setChar(text, 255);
    return put(list, row, column, v);
}

int LSTkernelPutBytes(void* list, std::int32_t row, int column, const std::string& bytes)
{
    fldvalbuf v;
    v.setData(fftBinary, bytes.data(), std::int32_t(bytes.size()), 255);
    return put(list, row, column, v);
}

std::int32_t LSTkernelPackedSize(void* list)
{
    qlist* l = asList(list);
    return l ? l->packedSize(false) : 0;
}

void LSTkernelPack(void* list, unsigned char* out)
{
    if (qlist* l = asList(list))
        l->packInto(out, false);
}

void* LSTkernelFromPacked(const unsigned char* bytes, std::int32_t length, int& status)
{
    qlist* l = nullptr;
    try {
        l = qlist::qlistFromData(bytes, length, false, nullptr, status);
    } catch (const std::bad_alloc&) {
        status = ERRnoMemory;
        return nullptr;
    }
    if (status != 0 || !l || !usableKernelList(*l)) {
        delete l;
        status = status == ERRnoMemory ? ERRnoMemory : 1;
        return nullptr;
    }
    // A row limit kept in the bytes would make the kernel's next new entry fail, and a kernel
    // list refuses no row: its lists are as open as the ones it makes.
    l->setMaxRows(LSTmaxRows);
    return l;
}
