// The list table: a component's list handles, each a one-pointer holder of a host list.
//
// Handles come from slot 0 only and are entered in the live-object registry, so a slot given a
// pointer that is no handle of ours (or one already deleted) answers its neutral result instead
// of following it. Every slot then checks the held list as well: a handle without a valid list
// answers 0, 1 or an empty value.
#include <cstring>

#include "core/errors.h"
#include "core/memory.h"
#include "core/registry.h"
#include "core/strings.h"
#include "external/cbguard.h"
#include "external/extnums.h"
#include "rows/lsthandle.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

using cbslot::lax;
using cbslot::strict;

// newHandle enters handles under this tag and live() looks them up under it, so a pointer
// registered under another tag does not pass as a list handle.
constexpr uint32_t handleTag = REGtag("XLHD");
REGcounter handleSerials;

// Answers h itself or null. Callers test the result before they touch any member of h.
lsthandle* live(lsthandle* h) { return h && REGisLive(h, handleTag) ? h : nullptr; }
// Null has two meanings: h is no live handle, or it is live but holds no list. Functions that
// create a missing list (setDefineKind, copyList, addCol, copyColumns) therefore test live() on
// its own first.
qlist* listOf(lsthandle* h) { return live(h) ? h->list() : nullptr; }

// A null or invalid list still gives a live handle, only an empty one; define can give it a list
// later.
lsthandle* newHandle(qlist* list)
{
    auto* h = ZVnew<lsthandle>(qlist::isValid(list) ? list : nullptr);
    REGenter(h, handleTag, handleSerials.take());
    return h;
}

void deleteHandle(lsthandle* h)
{
    if (!live(h))
        return;
    // The handle leaves the registry before its memory goes, so no freed address stays registered.
    // A second delete finds no entry and ends at the test above.
    REGleave(h);
    ZVdelete(h);
}

qlist* heldList(lsthandle* h) { return listOf(h); }

void define(lsthandle* h, int32_t kind)
{
    if (live(h))
        h->define(kind);
}

void flush(lsthandle* h)
{
    if (qlist* l = listOf(h))
        l->unloadRow();
}

// Writes the current line back first; a handle without a list gets a new one.
void setDefineKind(lsthandle* h, int32_t kind)
{
    if (!live(h))
        return;
    if (qlist* l = h->list()) {
        l->unloadRow();
        l->setKind(kind);
    } else {
        h->define(kind);
    }
}

// Packs nothing itself: it only writes the current line back, as flush does. The packed bytes come
// from packIntoBlock.
void pack(lsthandle* h) { flush(h); }

// Answers 0 when the block holds the packed list and 1 on any refusal.
int16_t packIntoBlock(lsthandle* h, handle* block)
{
    qlist* l = listOf(h);
    if (!l || !block)
        return 1;
    std::int32_t n = l->packedSize(false);
    if (n < 0 || !block->setSize(n))
        return 1;
    // data() is asked for only after setSize has succeeded, so the pointer belongs to the block at
    // its new size, which is exactly the n bytes measured above.
    l->packInto(block->data(), false);
    return 0;
}

// Only the column is checked here, against 1..colCnt; the line goes to the list as given.
uint8_t getColVal(lsthandle* h, int32_t line, int32_t column, int32_t type, int32_t subtype, fldval* out)
{
    qlist* l = listOf(h);
    if (!l || !out || column < 1 || column > l->colCnt())
        return 0;
    l->getColVal(line, column, type, subtype, *out);
    // The value gets its own copy, so it does not depend on the list's row once the slot has
    // returned.
    out->makeOwnCopy();
    return 1;
}

// Unlike getColVal this hands out the list's own value and not a copy. *out is cleared before the
// other checks, so a refused call leaves null there and not an old pointer.
uint8_t getColValRef(lsthandle* h, int32_t line, int32_t column, fldval** out, uint8_t forUpdate)
{
    qlist* l = listOf(h);
    if (!out)
        return 0;
    *out = nullptr;
    if (!l || column < 1 || column > l->colCnt())
        return 0;
    *out = l->getColValRef(line, column, forUpdate);
    return *out != nullptr;
}

void putColVal(lsthandle* h, int32_t line, int32_t column, fldval* v)
{
    qlist* l = listOf(h);
    if (l && v && column >= 1 && column <= l->colCnt())
        l->putColVal(line, column, *v);
}

// Columns 401 to 405 are numbers; a column outside 1..405 or a list without columns answers
// binary, and no list at all the empty type.
void columnType(lsthandle* h, int32_t column, int32_t* type, int32_t* subtype)
{
    qlist* l = listOf(h);
    int32_t t = fftEmpty, s = 0;
    if (l) {
        // This range is tested before the real columns. In a list of 3 columns, 403 answers number
        // with subtype 0, 3 answers its defined type and 4 answers binary.
        if (column >= 401 && column <= 405) {
            t = fftNumber;
        } else if (column >= 1 && column <= l->colCnt()) {
            fftdesc d;
            l->getColumnType(column, d);
            t = d.type;
            s = d.subtype;
        } else {
            t = fftBinary;
        }
    }
    // Either result pointer may be null, for a component that wants only the other one.
    if (type)
        *type = t;
    if (subtype)
        *subtype = s;
}

void columnText(lsthandle* h, int32_t column, int32_t kind, strxxx* out)
{
    if (!out)
        return;
    out->setLength(0);
    qlist* l = listOf(h);
    if (!l || column < 1 || column > l->colCnt())
        return;
    l->getColumnName(column, kind, *out);
    // The name is cut before the first '?'. Positions count from 1: in "Price?x" the mark is at 6,
    // so 5 characters stay. A name that begins with the mark becomes empty.
    int cut = out->pos('?', out->tag());
    if (cut > 0)
        out->setLength(cut - 1);
    out->convertCharset(STRtagOs);
}

// A negative result from the list is turned into 0, so a failed insert and a dead handle look
// alike to the component.
int32_t insertRow(lsthandle* h, int32_t line, const strxxx* text, int32_t flags)
{
    if (!live(h))
        return 0;
    std::int32_t n = h->insertRow(line, text, flags);
    return n < 0 ? 0 : n;
}

int16_t deleteRow(lsthandle* h, int32_t line) { return live(h) ? int16_t(h->deleteRow(line)) : 1; }

int16_t setLineText(lsthandle* h, int32_t line, const strxxx* text, int32_t data, uint8_t keep)
{
    qlist* l = listOf(h);
    return l ? int16_t(l->setTextRow(line, text, data, keep)) : 1;
}

int16_t truncate(lsthandle* h, int32_t line)
{
    qlist* l = listOf(h);
    if (!l || line < 1)
        return 1;
    if (line <= l->rowCount())
        l->setRowCount(line - 1, false);
    return 0;
}

// Selection is row flag 0: setRowFlag with which 0 and on 1 makes the same call.
int16_t selectRow(lsthandle* h, int32_t line) { return live(h) ? int16_t(h->setRowFlag(line, true, 0)) : 1; }
int16_t setCurRow(lsthandle* h, int32_t line) { return live(h) ? int16_t(h->setCurRow(line)) : 1; }
int16_t setMaxRows(lsthandle* h, int32_t n) { return live(h) ? int16_t(h->setMaxRows(n)) : 1; }

int16_t setRowFlag(lsthandle* h, int32_t line, uint8_t on, int32_t which)
{
    return live(h) ? int16_t(h->setRowFlag(line, on, which)) : 1;
}

// Gives the text of a line and drops its number; lineData does the reverse. The output is emptied
// first, so a refused call leaves no old text in it.
void lineText(lsthandle* h, int32_t line, strxxx* out)
{
    if (!out)
        return;
    out->setLength(0);
    qlist* l = listOf(h);
    if (!l || line == 0)
        return;
    std::int32_t value = 0;
    l->getTextRow(line, *out, value);
}

void lineData(lsthandle* h, int32_t line, int32_t* out)
{
    if (!out)
        return;
    *out = 0;
    qlist* l = listOf(h);
    // Only a list of kind LSTtext is asked for a line's number; any other kind answers 0.
    if (!l || line == 0 || l->getKind() != LSTtext)
        return;
    str255 text;
    l->getTextRow(line, text, *out);
}

int32_t colCnt(lsthandle* h) { return live(h) ? h->colCnt() : 0; }
int32_t rowCnt(lsthandle* h) { return live(h) ? h->rowCnt() : 0; }
// A list that is a single row answers 1, whatever maximum it stores.
int32_t maxRows(lsthandle* h)
{
    qlist* l = listOf(h);
    return !l ? 0 : l->isRow() ? 1 : l->maxRows();
}
int32_t curRow(lsthandle* h) { return live(h) ? h->getCurRow() : 0; }

// Consecutive zero-terminated strings ended by an empty one, read no further than the first
// 64 KB: a component that forgets the ending stops there.
int16_t setFromStrings(lsthandle* h, const uint8_t* buffer)
{
    if (!live(h) || !buffer)
        return 1;
    constexpr std::int32_t limit = 65536;
    std::int32_t size = 0;
    // Adds up the strings with their zeros. For "ab", "c" and the empty ending, size goes 3, 5, 6,
    // so the ending zero is counted too.
    while (size < limit) {
        std::int32_t n = std::int32_t(strnlen(reinterpret_cast<const char*>(buffer + size), size_t(limit - size)));
        size += n + 1;
        if (n == 0)
            break;
    }
    // When no zero is found before the limit, the n + 1 above makes size 65537, one byte past what
    // was read; the clamp takes it back to 65536.
    return int16_t(h->setFromStringsNew(STRtagOs, buffer, size > limit ? limit : size, false));
}

uint8_t noSort(lsthandle*, const void*) { return 0; }

// The source is checked before the target is touched, so a bad source leaves the target as it was.
// A target without a list first gets one of the source's kind.
uint8_t copyList(lsthandle* h, lsthandle* source)
{
    qlist* from = listOf(source);
    if (!live(h) || !from)
        return 0;
    if (!h->list())
        h->define(from->getKind());
    // list() is asked again because define may have left the handle without one. copyFrom answers
    // 0 for success, which becomes 1 here.
    return h->list() && h->list()->copyFrom(*from) == 0;
}

int16_t addCol(lsthandle* h, int32_t type, int32_t subtype, int32_t length, const strxxx* name, int32_t, int32_t)
{
    if (!live(h))
        return 1;
    if (!h->list())
        h->define(LSTstandard);
    fftdesc d;
    d.type = type;
    d.subtype = int16_t(subtype);
    d.length = length;
    // The column number stays in this local; the component gets only the result code. The last two
    // parameters are ignored.
    int column = 0;
    return int16_t(h->list()->defineColumn(column, nullptr, &d, nullptr, name, true));
}

uint8_t copyColumns(lsthandle* h, lsthandle** source, uint8_t replace)
{
    if (!live(h) || !source || !live(*source))
        return 0;
    if (!h->list())
        h->define(LSTstandard);
    // A source without a list is given an empty standard one, so this call can change the source
    // handle as well.
    if (!(*source)->list())
        (*source)->define(LSTstandard);
    return h->addColumnsFrom(**source, replace, true) == 0;
}

uint8_t getRowFlag(lsthandle* h, int32_t line, int32_t which) { return live(h) && h->getRowFlag(line, which); }

// The handle stays registered after this and can be defined again; only deleteHandle ends it.
void freeList(lsthandle* h)
{
    if (live(h))
        h->free();
}

int16_t search(lsthandle* h, void*)
{
    if (!listOf(h)) {
        RTreportRuntimeError("callback.cpp", EXTcallbackListSearch, EXTcallbackListSearch);
        return 1;
    }
    return 1;
}

qlist* loadRow(lsthandle* h, int32_t line, uint8_t forUpdate)
{
    qlist* l = listOf(h);
    if (!l || line < 1 || line > l->rowCount())
        return nullptr;
    l->loadRow(line, forUpdate);
    return l;
}

void columnTypeLength(lsthandle* h, int32_t column, int32_t* type, int32_t* subtype, int32_t* length)
{
    columnType(h, column, type, subtype);
    qlist* l = listOf(h);
    if (!length)
        return;
    *length = 0;
    // Only real columns have a length: column 402 of a list with 3 columns answers number from
    // columnType, but length 0.
    if (l && column >= 1 && column <= l->colCnt()) {
        fftdesc d;
        l->getColumnType(column, d);
        *length = d.length;
    }
}

lsthandle* listFromData(const unsigned char* data, int32_t length, int32_t* error)
{
    int e = 0;
    qlist* l = length > 0 ? qlist::qlistFromData(data, length, true, nullptr, e) : nullptr;
    // A failure never reports 0: when the reader gave no number of its own, as for length 0 where
    // it is not called, the error is 1.
    if (error)
        *error = l ? 0 : (e ? e : 1);
    // A handle is made only for a list that was built, so null here means failure, whereas
    // newHandle would make an empty handle from a null.
    return l ? newHandle(l) : nullptr;
}

uint8_t noColumnFlags(lsthandle*, void*) { return 0; }
int32_t noColumnAttribute(lsthandle*, int32_t) { return 0; }
uint8_t noDefineFromClass(lsthandle*, void*) { return 0; }

void convertText(lsthandle* h, uint8_t toOs, uint8_t fromOs)
{
    qlist* l = listOf(h);
    // The slot takes the target set first, the list takes the source set first, hence the swapped
    // arguments. Equal sets need no work.
    if (l && toOs != fromOs)
        l->convertText(fromOs, toOs);
}

// clang-format off
const cbslot::entry listEntries[] = {
    {0, lax<newHandle>()}, {1, lax<deleteHandle>()}, {2, lax<heldList>()}, {3, lax<define>()},
    {4, lax<flush>()}, {5, lax<setDefineKind>()}, {6, lax<pack>()}, {7, lax<packIntoBlock>()},
    {8, lax<getColVal>()}, {9, lax<getColValRef>()}, {10, lax<putColVal>()}, {11, lax<columnType>()},
    {12, lax<columnText>()}, {13, lax<insertRow>()}, {14, lax<deleteRow>()}, {15, lax<setLineText>()},
    {16, lax<truncate>()}, {17, lax<selectRow>()}, {18, lax<setCurRow>()}, {19, lax<setMaxRows>()},
    {21, lax<setRowFlag>()}, {22, lax<lineText>()}, {23, lax<lineData>()}, {24, lax<colCnt>()},
    {25, lax<rowCnt>()}, {26, lax<maxRows>()}, {27, lax<curRow>()}, {28, lax<setFromStrings>()},
    {29, lax<noSort>()}, {30, lax<copyList>()}, {31, lax<addCol>()}, {32, lax<copyColumns>()},
    {33, lax<getRowFlag>()}, {34, lax<freeList>()}, {35, lax<search>()}, {36, lax<loadRow>()},
    {37, lax<columnTypeLength>()}, {38, lax<listFromData>()}, {39, lax<noColumnFlags>()},
    {40, lax<noColumnAttribute>()}, {41, lax<noDefineFromClass>()}, {42, lax<convertText>()},
};
// clang-format on

}  // namespace

// The host's way to the same handles: one made here is registered like a slot's own, so live()
// accepts it. These three calls have no guard around them, so an exception would reach the host
// caller.
lsthandle* CALLBACKnewListHandle(qlist* list) { return newHandle(list); }
void CALLBACKdeleteListHandle(lsthandle* handle) { deleteHandle(handle); }
qlist* CALLBACKlistOf(lsthandle* handle) { return listOf(handle); }

void CALLBACKfillList(ECOslot* table)
{
    // Entries are placed by their slot number and not by their position, so the gap at 20 in
    // listEntries does not shift those after it.
    CALLBACKfill(table, ECOtableListSlots, listEntries, int(std::size(listEntries)));
}
