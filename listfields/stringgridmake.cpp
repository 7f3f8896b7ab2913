// The string grid of a window class, made from its field record: the data name (column 9) names
// the list it shows; the row in column 3 holds its grid properties by item number; column 12 its
// scroll bars; bit 31 of column 13 its entry option.
#include "listfields/stringgridmake.h"

#include <algorithm>

#include "calc/fieldref.h"
#include "fields/fldnums.h"
#include "platform/wnd.h"
#include "rows/recdef.h"
#include "listfields/stringgrid.h"
#include "rows/crb.h"
#include "windows/fieldmake.h"
#include "windows/winnums.h"
#include "windows/wrfmt.h"

namespace {

// Items of the grid's property row.
enum : int {
    itemFixedColumns = 1,
    itemFixedRows = 2,
    itemColumnWidth = 3,
    itemRowHeight = 4,
    itemRowCount = 5,
    itemColumnCount = 6,
    itemSizes = 7,
    itemAppendRows = 8,
    itemVersion = 11,
    itemLineColour = 12,
    itemBackColour = 13,
    itemFlags = 14,
    itemLineLimit = 16,
};
constexpr int propertyRowColumn = 3;
constexpr uint32_t verticalBar = 0x4000, horizontalBar = 0x2000, entryOptionBit = 0x80000000u;
constexpr int32_t notSizableBit = 1, headerColoursBit = 2;
constexpr int32_t leastLineLimit = 2, mostLineLimit = 100;
// The data grid keeps one item more.
constexpr int itemCount = 17;
constexpr int32_t writtenVersion = 3;
constexpr int entryOptionBitNumber = 31;

crb* propertyRow(wrfmt& format)
{
    crb* record = WRFMTcurrentFieldRecord(format);
    fldval* held = record ? record->getFieldVal(propertyRowColumn, false) : nullptr;
    return held && held->type() == fftCrb ? held->getCrb(false) : nullptr;
}

int32_t item(crb* row, int n)
{
    fldval* v = row ? row->getFieldVal(n, false) : nullptr;
    bool ok = false;
    const int32_t value = v && !v->isNull() ? v->getLongConv(ok) : 0;
    return ok ? value : 0;
}

// The size list of item 7, copied.
void readSizes(crb* row, fldstrgrid& g)
{
    fldval* v = row ? row->getFieldVal(itemSizes, false) : nullptr;
    qlist* l = v && v->type() == fftList ? v->getList(false, true, false) : nullptr;
    if (!l)
        return;
    lsthandle given(l);
    g.sizeList.free();
    g.sizeList.setList(nullptr);
    g.sizeList.copyFrom(given);
}

}  // namespace

void GRIDscrollBarsOf(wrfmt& format, FLDCREATE& record)
{
    const uint32_t flags = uint32_t(format.fieldLong(WRfldFlags));
    if (flags & verticalBar)
        record.style |= FLDstyleVScroll;
    if (flags & horizontalBar)
        record.style |= 0x100000;
}

int32_t GRIDpropertyItem(wrfmt& format, int n) { return item(propertyRow(format), n); }

void GRIDsetPropertyItem(wrfmt& format, int n, int32_t value)
{
    if (crb* row = propertyRow(format))
        row->setLong(n, value);
}

fldbasic* GRIDmakeStringGrid(wrfmt& format, FLDCREATE& record, fldbasic* container)
{
    GRIDscrollBarsOf(format, record);
    auto* g = new fldstrgrid(&record);
    GRIDreadStringGrid(*g, format, record, container);
    return g;
}

void GRIDreadStringGrid(fldstrgrid& grid, wrfmt& format, FLDCREATE& record, fldbasic* container)
{
    fldstrgrid* g = &grid;
    g->dropLines = 5;
    g->entryOption = (uint32_t(format.fieldLong(WRfldFlags2)) & entryOptionBit) != 0;
    crb* row = propertyRow(format);
    g->formatVersion = item(row, itemVersion);
    if (const int32_t limit = item(row, itemLineLimit); limit >= leastLineLimit && limit <= mostLineLimit)
        g->lineLimit = uint8_t(limit);
    if (g->formatVersion > 0) {
        if (const int32_t c = item(row, itemLineColour))
            g->gridLineColour = uint32_t(c);
        if (const int32_t c = item(row, itemBackColour))
            g->gridBackColour = uint32_t(c);
        g->userSizesColumns = !(item(row, itemFlags) & notSizableBit);
        g->headerColoursStored = (item(row, itemFlags) & headerColoursBit) != 0;
    }
    g->context = WRFMTfieldContext(format, container);
    WRFMTreadDataRef(format, g->context, g->dataRef);
    // Reading the data reference reads the field's record again: the row read before is gone.
    row = propertyRow(format);
    if (row) {
        // A damaged record's counts stay within what a grid can count.
        g->fixedColumns = std::clamp(item(row, itemFixedColumns), 0, GRIDmostColumns);
        g->fixedRows = std::clamp(item(row, itemFixedRows), 0, GRIDmostRows);
    }
    if (!record.design) {
        g->currentRow = std::max(g->currentRow, g->fixedRows + 1);
        g->currentColumn = std::max(g->currentColumn, g->fixedColumns + 1);
    }
    g->storedColumnCount = std::clamp(item(row, itemColumnCount), 0, GRIDmostColumns);
    if (record.design) {
        if (const int32_t n = item(row, itemRowCount); n > 0)
            g->rowCount = std::min(n, GRIDmostRows);
        if (g->storedColumnCount > 0)
            g->columnCount = g->storedColumnCount;
    } else {
        // The list it shows is its data name's; without one the grid keeps its counts and no list.
        g->list.free();
        g->list.setList(nullptr);
        g->ownsList = false;
    }
    if (const int32_t w = item(row, itemColumnWidth); w > 0)
        g->defaultColumnWidth = std::min(w, GRIDmostSize);
    if (const int32_t h = item(row, itemRowHeight); h > 0)
        g->defaultRowHeight = std::min(h, GRIDmostSize);
    g->userSizesRows = false;
    g->appendRows = item(row, itemAppendRows) != 0;
    readSizes(row, *g);
}

namespace {

// A new property row of integer items (the size list's item a list) in column 3 of the current
// field record; null when it cannot be made.
crb* newPropertyRow(wrfmt& format)
{
    int error = 0;
    crb* record = WRFMTfieldRecordAt(format, true);
    fldval* held = record ? record->getFieldVal(propertyRowColumn, true) : nullptr;
    recdef* d = held ? RECDEFinit(error) : nullptr;
    if (!d)
        return nullptr;
    for (int c = 1; c <= itemCount; ++c)
        RECDEFsetColumnType(*d, c, fftdesc{c == itemSizes ? fftList : fftInteger, 0, 0});
    auto* row = new crb(d, true, false, error);
    held->setCrb(row, true);
    return row;
}

}  // namespace

void GRIDstoreStringGrid(fldstrgrid& g, wrfmt& format)
{
    g.storeSizes();
    if (crb* record = WRFMTfieldRecordAt(format, true))
        if (fldval* stored = record->getFieldVal(WRfldDataRef, true); stored && (g.dataRef.isNull() || !FVALsetFieldRef(*stored, g.dataRef)))
            stored->setEmptyChar(0);
    const uint32_t style = g.fieldWindow ? WNDgetWindowLong(g.fieldWindow, -16) : 0;
    uint32_t flags = uint32_t(format.fieldLong(WRfldFlags)) & ~(verticalBar | horizontalBar);
    if (style & FLDstyleVScroll)
        flags |= verticalBar;
    if (style & 0x100000)
        flags |= horizontalBar;
    format.setFieldLong(WRfldFlags, int32_t(flags));
    WRFMTsetFieldFlagBit(format, WRfldFlags2, entryOptionBitNumber, g.entryOption);
    crb* row = newPropertyRow(format);
    if (!row)
        return;
    const int32_t items[][2] = {
        {itemFixedColumns, g.fixedColumns},
        {itemFixedRows, g.fixedRows},
        {itemColumnWidth, g.defaultColumnWidth},
        {itemRowHeight, g.defaultRowHeight},
        {itemRowCount, g.rowCount},
        {itemColumnCount, g.storedColumnCount ? g.storedColumnCount : g.columnCount},
        {itemAppendRows, g.appendRows ? 1 : 0},
        {itemVersion, writtenVersion},
        {itemLineColour, int32_t(g.gridLineColour)},
        {itemBackColour, int32_t(g.gridBackColour)},
        // Explicit header colours are always written.
        {itemFlags, (g.userSizesColumns ? 0 : notSizableBit) | headerColoursBit},
        {itemLineLimit, g.lineLimit},
    };
    for (const auto& [n, value] : items)
        row->setLong(n, value);
    if (g.sizeList.list())
        if (fldval* v = row->getFieldVal(itemSizes, true)) {
            lsthandle copy;
            copy.copyFrom(g.sizeList);
            v->setList(copy.list(), true, false);
        }
}
