// Statements of the ESQL module: prepare, binding the host's values into an input descriptor,
// executing or opening a cursor, the output buffer and the result description the host reads
// rows from, the fetch of one row at a time with each server type converted into the host's
// value kinds, and describing the result columns to the host.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "dams/esql/esqldam.h"
#include "dams/esql/ifxcatalog.h"

namespace esql {

namespace {

// Room kept in the output buffer for a datetime column. buildOutput and fetch treat that room as
// an esqlDatetime, so the number must not be smaller than the struct.
constexpr int32_t datetimeLength = 24;
// Room for a locator in the output buffer, under the same rule for esqlLocator. The long value
// itself lies outside the buffer, where the locator points.
constexpr int32_t locatorLength = 64;
// The same value as ifxcat::datetimeQualifier; input values and output columns both use it, so
// datetimes travel in one precision in both directions.
constexpr int16_t qualifierYearToFraction3 = 4365;

// What an execution builds and frees: the input descriptor and the locators' cells and buffers.
struct inputArea {
    // The descriptor only points at entries, and the entries point into the vectors below, so the
    // whole area has to outlive the call that executes or opens the statement.
    esqlDescriptor descriptor{};
    std::vector<esqlDescriptorEntry> entries;
    // Each cell is its own allocation, so the addresses stored in descriptor entries and locators
    // stay good when this vector grows during binding.
    std::vector<std::unique_ptr<uint8_t[]>> cells;
    // One element per parameter here and in the two vectors below. Entries hold the addresses of
    // these elements, so the vectors must reach full size before the first bindEntry and not be
    // resized afterwards.
    std::vector<int32_t> ints;
    std::vector<double> doubles;
    std::vector<int16_t> indicators;
};

// Turns the host's column i into input entry i. Scalars are copied into the vectors of the input
// area, text and datetimes into cells, while short binary values are only pointed at in the host's
// memory. A result other than statusOk makes execute give up before anything is sent.
int32_t bindEntry(DAMcursor& c, const DAMrowSet* binds, int i, inputArea& in)
{
    const DAMcolumn& b = binds->columns[i];
    esqlDescriptorEntry& e = in.entries[size_t(i)];
    int16_t& indicator = in.indicators[size_t(i)];
    // Only element 0 of the host's arrays is read, so one execution binds one row of values. A
    // missing indicator array means the value is not null.
    indicator = b.indicators ? b.indicators[0] : 0;
    e.indicator = &indicator;
    e.indicatorType = esqlIndicator;
    e.indicatorLength = 2;
    // Any nonzero indicator, not just -1, sends the parameter without data. The host's data
    // pointer is not followed in that case, so it may be null.
    if (indicator != 0) {
        e.type = esqlString;
        e.length = 0;
        e.data = nullptr;
        return statusOk;
    }
    auto* data = static_cast<uint8_t*>(b.data);
    int32_t length = b.lengths ? b.lengths[0] : b.elementSize;
    const int32_t longLength = b.longLengths ? b.longLengths[0] : 0;
    // Hands out zeroed memory that lives as long as the input area. The zeros also serve as the
    // terminator of text copied into a cell one byte larger than the text.
    auto cell = [&](size_t bytes) {
        in.cells.push_back(std::make_unique<uint8_t[]>(bytes));
        std::memset(in.cells.back().get(), 0, bytes);
        return in.cells.back().get();
    };
    // A value read through the host's reader procedure, into a buffer of the module's.
    auto readLong = [&](int32_t size, uint8_t*& out, int32_t& got) {
        // The extra byte keeps a zero behind the value even when the host fills all of size.
        out = cell(size_t(size) + 1);
        got = size;
        auto proc = reinterpret_cast<DAMhostBindDataFn>(binds->procedure);
        if (!proc || proc(i, 1, out, &got, const_cast<DAMcolumn*>(&b)) != 0)
            return false;
        // The count reported by the host's procedure is held between 0 and size, so the locator
        // cannot announce more bytes than the buffer has: with size 1000, a reported 1200 becomes
        // 1000 and -5 becomes 0.
        got = std::min(std::max(got, 0), size);
        return true;
    };
    // Text and binary long values share one locator type; serverType is what tells them apart. The
    // entry's length is that of the locator struct, and the length of the value goes into its
    // size.
    auto locator = [&](int16_t type, uint8_t* bytes, int32_t size) {
        auto* l = reinterpret_cast<esqlLocator*>(cell(sizeof(esqlLocator)));
        l->kind = 0;
        l->buffer = reinterpret_cast<char*>(bytes);
        l->size = size;
        l->bufferSize = size;
        e.type = esqlLocatorType;
        e.serverType = type;
        e.length = int32_t(sizeof(esqlLocator));
        e.data = reinterpret_cast<char*>(l);
    };
    switch (b.transferType) {
    case DAMxferChars:
        // Text goes inline only when it is shorter than the connection's threshold and has no long
        // length. With a threshold of 1000, 999 bytes are copied into a cell and 1000 bytes are
        // read through the host's procedure, even if b.data is set.
        if (length < c.connection->textThreshold && longLength == 0) {
            uint8_t* text = cell(size_t(std::max(length, 0)) + 1);
            if (data && length > 0)
                std::memcpy(text, data, size_t(length));
            e.type = esqlVarchar;
            // The length counts the terminating zero, so 5 bytes of text are announced as 6.
            e.length = length + 1;
            e.data = reinterpret_cast<char*>(text);
        } else {
            uint8_t* bytes = nullptr;
            int32_t got = 0;
            if (!readLong(longLength ? longLength : length, bytes, got))
                return statusFailed;
            locator(ifxcat::typeText, bytes, got);
        }
        return statusOk;
    case DAMxferInt16: {
        // Copied through a local variable because the host's pointer need not be aligned, then
        // widened to the 32-bit element that the entry points at.
        int16_t v = 0;
        std::memcpy(&v, data, 2);
        in.ints[size_t(i)] = v;
        e.type = esqlInteger;
        e.data = reinterpret_cast<char*>(&in.ints[size_t(i)]);
        return statusOk;
    }
    case DAMxferInt32:
        std::memcpy(&in.ints[size_t(i)], data, 4);
        e.type = esqlInteger;
        e.data = reinterpret_cast<char*>(&in.ints[size_t(i)]);
        return statusOk;
    case DAMxferFloat: {
        float v = 0;
        std::memcpy(&v, data, 4);
        in.doubles[size_t(i)] = v;
        e.type = esqlDouble;
        e.data = reinterpret_cast<char*>(&in.doubles[size_t(i)]);
        return statusOk;
    }
    case DAMxferDouble:
    // A DAMxferNumber value is taken as an eight-byte double, just like DAMxferDouble.
    case DAMxferNumber:
        std::memcpy(&in.doubles[size_t(i)], data, 8);
        e.type = esqlDouble;
        e.data = reinterpret_cast<char*>(&in.doubles[size_t(i)]);
        return statusOk;
    case DAMxferUInt8:
    case DAMxferInt8:
        // The signedness of the transfer type decides the value: the byte 0xFF binds as 255 for
        // DAMxferUInt8 and as -1 for DAMxferInt8.
        in.ints[size_t(i)] = b.transferType == DAMxferUInt8 ? data[0] : int8_t(data[0]);
        e.type = esqlInteger;
        e.data = reinterpret_cast<char*>(&in.ints[size_t(i)]);
        return statusOk;
    case DAMxferBytes:
        // Unlike text, binary data ignores the threshold: only a long length sends it through the
        // host's procedure. Otherwise the locator points straight at the host's bytes, which must
        // stay unchanged until the statement has run.
        if (longLength != 0) {
            uint8_t* bytes = nullptr;
            int32_t got = 0;
            if (!readLong(longLength, bytes, got))
                return statusFailed;
            locator(ifxcat::typeByte, bytes, got);
        } else {
            locator(ifxcat::typeByte, data, length);
        }
        return statusOk;
    case DAMxferDateTime:
    case DAMxferDate:
    case DAMxferTime: {
        DAMdateStamp s{};
        std::memcpy(&s, data, sizeof s);
        // A stamp with neither part is bound as null. indicator refers to the element whose
        // address e.indicator already holds, so setting it here is enough.
        if (!s.hasDate && !s.hasTime) {
            e.type = esqlString;
            e.data = nullptr;
            indicator = -1;
            return statusOk;
        }
        char text[40];
        // Missing parts get defaults: a time of 08:05 without a date becomes "1900-01-01
        // 08:05:00.00", and a date without a time becomes midnight. Seconds and hundredths count
        // only if hasTime is set as well.
        std::snprintf(text, sizeof text, "%4d-%02d-%02d %02d:%02d:%02d.%02d", s.hasDate ? s.year : 1900,
                      s.hasDate ? s.month : 1, s.hasDate ? s.day : 1, s.hasTime ? s.hour : 0, s.hasTime ? s.minute : 0,
                      s.hasTime && s.hasSeconds ? s.second : 0, s.hasTime && s.hasHundredths ? s.hundredths : 0);
        auto* dt = reinterpret_cast<esqlDatetime*>(cell(sizeof(esqlDatetime)));
        // The qualifier has to be in place before dtcvasc, which reads it to know which fields the
        // text holds.
        dt->qualifier = qualifierYearToFraction3;
        if (dtcvasc(text, dt) != 0)
            return statusFailed;
        e.type = esqlDatetimeType;
        e.length = int32_t(sizeof(esqlDatetime));
        e.data = reinterpret_cast<char*>(dt);
        return statusOk;
    }
    default: return statusFailed;
    }
}

// Chooses the host type from the transfer type for buildOutput. DAMxferUInt8 maps to the host's
// boolean because that is how server booleans are passed on; kinds without a case, DAMxferTime
// among them, become text.
int16_t hostTypeOf(int16_t kind)
{
    switch (kind) {
    case DAMxferDouble: return hostNumber;
    case DAMxferBytes: return hostBinary;
    case DAMxferDateTime:
    case DAMxferDate: return hostDate;
    case DAMxferInt8:
    case DAMxferInt32: return hostInteger;
    case DAMxferUInt8: return hostBool;
    default: return hostChar;
    }
}

// Prepares the descriptor and the host's column list for fetching, in three passes: give each
// entry a type and length the module can convert, lay the columns out in one buffer, then point
// the entries into it. It overwrites type and length in the descriptor, so the server's own types
// are kept in savedServerTypes for describe.
int32_t buildOutput(DAMcursor& c)
{
    freeSelectList(c);
    esqlDescriptor* d = c.descriptorArea;
    // The column and index questions have fixed host layouts of 7 and 3 columns, whatever number
    // the query returns; otherwise the host sees one column per described entry.
    int count = c.catalogMode[catalogColumns] ? 7 : c.catalogMode[catalogIndexes] ? 3 : d->count;
    c.selectColumns.assign(size_t(count), DAMcolumn{});
    c.selectList = new (std::nothrow) DAMrowSet{};
    if (!c.selectList)
        return statusNoMemory;
    *c.selectList = DAMrowSet{int16_t(count), 1, 0, 0, nullptr, c.selectColumns.empty() ? nullptr : c.selectColumns.data()};
    c.savedServerTypes.assign(size_t(d->count), 0);
    for (int i = 0; i < d->count; ++i) {
        esqlDescriptorEntry& e = d->entries[i];
        int16_t server = e.serverType;
        c.savedServerTypes[size_t(i)] = server;
        switch (server) {
        case ifxcat::typeChar: e.length = rtypmsize(esqlFixedChar, e.length); e.type = esqlFixedChar; break;
        case ifxcat::typeDate: e.length = rtypmsize(esqlDateType, e.length); e.type = esqlDateType; break;
        case ifxcat::typeDatetime: e.type = esqlDatetimeType; e.length = datetimeLength; break;
        case ifxcat::typeByte:
        case ifxcat::typeText: e.type = esqlLocatorType; e.length = locatorLength; break;
        case ifxcat::typeVarchar: e.length = rtypmsize(esqlVarchar, e.length); e.type = esqlVarchar; break;
        // An interval is fetched as text, so its buffer is the printed width plus one byte for the
        // terminator.
        case ifxcat::typeInterval: e.length = rtypwidth(esqlString, e.length) + 1; e.type = esqlString; break;
        case ifxcat::typeSmallint:
        case ifxcat::typeInteger:
        case ifxcat::typeFloat:
        case ifxcat::typeSmallfloat:
        case ifxcat::typeDecimal:
        case ifxcat::typeSerial:
        // All these numeric types are fetched as eight-byte doubles; only the scale given to the
        // host further down tells whole numbers from fractional ones.
        case ifxcat::typeMoney: e.type = esqlDouble; e.length = 8; break;
        // A server boolean is read as 1 or 0 and reaches the host as its own boolean.
        case ifxcat::typeBoolean: e.type = esqlInteger; e.length = 4; break;
        // A type code without a case is read as text of up to 255 characters.
        default: e.type = esqlVarchar; e.length = rtypmsize(esqlVarchar, 255); break;
        }
        // The server's side of the entry is ready by now. For a catalog question the host's
        // columns are left to catalogLayout after the loop.
        if (i >= count || anyCatalog(c))
            continue;
        DAMcolumn& h = c.selectColumns[size_t(i)];
        switch (e.type) {
        case esqlFixedChar:
        case esqlString:
        case esqlVarchar:
            h.transferType = DAMxferChars;
            h.elementSize = e.length;
            break;
        case esqlDouble:
            h.transferType = DAMxferDouble;
            h.elementSize = 8;
            // Decimal, money and both float types get floatingScale; smallint, integer and serial
            // get 0, so the host shows them as whole numbers.
            h.scale = server == ifxcat::typeDecimal || server == ifxcat::typeMoney || server == ifxcat::typeFloat ||
                              server == ifxcat::typeSmallfloat
                          ? floatingScale
                          : 0;
            break;
        case esqlDateType:
            h.transferType = DAMxferDate;
            h.elementSize = 12;
            break;
        case esqlInteger:
            h.transferType = DAMxferUInt8;
            h.elementSize = 1;
            break;
        case esqlDatetimeType:
            h.transferType = DAMxferDateTime;
            h.elementSize = 12;
            break;
        case esqlLocatorType:
            h.transferType = server == ifxcat::typeText ? DAMxferChars : DAMxferBytes;
            h.elementSize = longColumnSize;
            break;
        default: break;
        }
        h.hostType = server == ifxcat::typeText ? hostChar : server == ifxcat::typeByte ? hostBinary : hostTypeOf(h.transferType);
    }
    if (anyCatalog(c))
        catalogLayout(c);
    // The output buffer: an indicator per column, then each column at its alignment.
    int32_t size = 2 * d->count;
    std::vector<int32_t> offsets(size_t(d->count));
    for (int i = 0; i < d->count; ++i) {
        size = rtypalign(size, d->entries[i].type);
        offsets[size_t(i)] = size;
        size += d->entries[i].length;
    }
    // A buffer that is large enough is kept with its old contents; a smaller one is emptied here
    // so that the next step allocates it anew.
    if (c.outputBufferSize < size) {
        c.outputBuffer.clear();
        c.outputBufferSize = 0;
    }
    if (c.outputBuffer.empty()) {
        c.outputBuffer.assign(size_t(size) + 8, 0);
        c.outputBufferSize = size;
    }
    // The pointers are set on every build, even when the buffer is reused, because the offsets
    // belong to the current columns and a new buffer may lie elsewhere.
    for (int i = 0; i < d->count; ++i) {
        esqlDescriptorEntry& e = d->entries[i];
        e.data = reinterpret_cast<char*>(c.outputBuffer.data() + offsets[size_t(i)]);
        e.indicator = reinterpret_cast<int16_t*>(c.outputBuffer.data() + 2 * i);
        e.indicatorType = esqlIndicator;
        e.indicatorLength = 2;
        // Qualifiers and locator fields must be written before the first fetch, since the runtime
        // reads them to decide what to deliver. A bufferSize of -1 leaves the allocation of the
        // long value to the runtime, as in ESQL/C.
        if (e.type == esqlDatetimeType)
            reinterpret_cast<esqlDatetime*>(e.data)->qualifier = qualifierYearToFraction3;
        if (e.type == esqlLocatorType) {
            auto* l = reinterpret_cast<esqlLocator*>(e.data);
            l->kind = 0;
            l->bufferSize = -1;
            l->flags = 0;
        }
    }
    return statusOk;
}

}  // namespace

// Copies at most elementSize bytes, adds no terminator and reports the number copied: 14 bytes
// into a column of 10 store 10 and set the length to 10. Data, length and indicator pointers are
// each optional. As it goes by length and not by a terminator, fetch also uses it for binary
// values.
void setHostText(DAMcolumn& col, const char* text, size_t length)
{
    size_t n = std::min(length, size_t(std::max(col.elementSize, 0)));
    if (col.data && n)
        std::memcpy(col.data, text, n);
    if (col.lengths)
        col.lengths[0] = int32_t(n);
    if (col.indicators)
        col.indicators[0] = 0;
}

void setHostInt(DAMcolumn& col, int32_t value, int16_t transfer)
{
    if (col.data) {
        // One-byte transfers keep only the low byte of value; other transfers copy all four bytes,
        // so the host's cell must have room for them.
        if (transfer == DAMxferInt8 || transfer == DAMxferUInt8) {
            auto b = uint8_t(value);
            std::memcpy(col.data, &b, 1);
        } else {
            std::memcpy(col.data, &value, 4);
        }
    }
    if (col.lengths)
        col.lengths[0] = transfer == DAMxferInt8 ? 1 : 4;
    if (col.indicators)
        col.indicators[0] = 0;
}

// Deletes the row set before the columns it points into are cleared. Setting the pointer to null
// makes a second call harmless, and row sets handed out by describeResults end here.
void freeSelectList(DAMcursor& c)
{
    delete c.selectList;
    c.selectList = nullptr;
    c.selectColumns.clear();
    c.savedServerTypes.clear();
}

// Emptying the buffer leaves the descriptor's data pointers stale until buildOutput sets them
// again. The select list goes only if a cursor was open, and the statement stays prepared, so
// execute can open it again.
void closeCursor(DAMcursor& c)
{
    c.outputBuffer.clear();
    c.outputBufferSize = 0;
    if (c.cursorOpen) {
        freeSelectList(c);
        esqlClose(c.cursorId());
        c.cursorOpen = 0;
    }
    c.resultsPending = 0;
}

// Replaces the cursor's statement. The old cursor is closed before the statement it was declared
// on is freed, and catalogMode is cleared, so a catalog question has to set its mode after this
// call and before execute, whose buildOutput reads it. A null text is prepared as an empty one.
int32_t prepare(DAMcursor& c, const char* text)
{
    if (!c.connection->loggedOn)
        return statusFailed;
    settlePending(c, nullptr);
    std::memset(c.catalogMode, 0, sizeof c.catalogMode);
    c.fetchCount = 0;
    c.resultsPending = 0;
    closeCursor(c);
    if (c.prepared) {
        esqlFree(c.statementId);
        c.prepared = 0;
    }
    esqlPrepare(c.statementId, text ? text : "");
    recordStatus(c);
    if (c.lastStatus != 0)
        return statusFailed;
    c.prepared = 1;
    // The old descriptor is dropped and its pointer nulled before the new describe, so a describe
    // that delivers nothing is recognised by the null pointer.
    esqlFreeDescriptor(c.descriptorArea);
    c.descriptorArea = nullptr;
    esqlDescribe(c.statementId, &c.descriptorArea);
    // After a describe, a positive code tells the kind of statement and is no error. It is reset
    // before recordStatus so that the nonzero test below catches real failures only.
    if (esqlStatusRecord()->code > 0)
        esqlStatusRecord()->code = 0;
    recordStatus(c);
    if (c.lastStatus != 0 || !c.descriptorArea)
        return statusFailed;
    // This decides which way execute goes: through a cursor when the statement describes columns
    // and its kind is not 6, and by direct execution otherwise.
    c.hasResultSet = c.descriptorArea->count > 0 && *esqlStatementKind() != 6;
    return statusOk;
}

// Binds the values, then either opens a cursor or runs the statement directly. The input area
// belongs to this function and is freed on every return, including failed binds.
int32_t execute(DAMcursor& c, const DAMrowSet* binds)
{
    if (!c.connection->loggedOn || !c.prepared)
        return statusFailed;
    auto in = std::make_unique<inputArea>();
    int count = binds ? binds->columnCount : 0;
    // All vectors get their full size here, before bindEntry stores addresses of their elements.
    in->entries.assign(size_t(count), esqlDescriptorEntry{});
    in->ints.assign(size_t(count), 0);
    in->doubles.assign(size_t(count), 0);
    in->indicators.assign(size_t(count), 0);
    for (int i = 0; i < count; ++i)
        if (int32_t e = bindEntry(c, binds, i, *in))
            return e;
    in->descriptor.count = int16_t(count);
    in->descriptor.entries = in->entries.empty() ? nullptr : in->entries.data();
    // Without values a null descriptor is passed instead of an empty one, so placeholders left
    // unbound are reported by the runtime.
    esqlDescriptor* input = count ? &in->descriptor : nullptr;
    if (c.hasResultSet) {
        // Executing again while the cursor is open closes only the server's side. The select list
        // and output buffer stay, and with them the addresses the host has put into its columns;
        // they are built only when no cursor is open.
        if (c.cursorOpen) {
            esqlClose(c.cursorId());
            c.cursorOpen = 0;
        } else if (int32_t e = buildOutput(c)) {
            return e;
        }
        esqlDeclare(c.cursorId(), c.statementId);
        // Open is skipped after a failed declare, so that recordStatus still finds the declare's
        // error.
        if (esqlStatusRecord()->code == 0)
            esqlOpen(c.cursorId(), input);
        recordStatus(c);
        if (c.lastStatus == 0) {
            c.declared = 1;
            c.cursorOpen = 1;
        }
        c.fetchCount = 0;
        return c.cursorOpen ? statusOk : statusFailed;
    }
    esqlExecute(c.statementId, input);
    recordStatus(c);
    return c.lastStatus != 0 ? statusFailed : statusOk;
}

// Fetches one row into the output buffer without converting it, and keeps rowsHeld and fetchCount
// up to date.
int32_t fetchServerRow(DAMcursor& c, int16_t direction)
{
    esqlFetchSpec spec{0, 1, 0};
    // Host modes and runtime directions are numbered differently: 2 and 4 change places, 3 and 5
    // stay, and any other mode, 0 included, becomes 1.
    switch (direction) {
    case 2: spec.direction = 4; break;
    case 3: spec.direction = 3; break;
    case 4: spec.direction = 2; break;
    case 5: spec.direction = 5; break;
    default: spec.direction = 1; break;
    }
    esqlFetch(c.cursorId(), &spec, c.descriptorArea);
    const int32_t code = esqlStatusRecord()->code;
    recordStatus(c);
    // The end of the rows is an outcome and not an error, so lastStatus goes back to 0. The cursor
    // stays open, and a further fetch asks the server again.
    if (code == noMoreRowsCode) {
        c.resultsPending = 0;
        c.lastStatus = 0;
        if (c.selectList)
            c.selectList->rowsHeld = 0;
        return statusNoMoreRows;
    }
    // Only negative codes fail here; a positive code other than noMoreRowsCode still counts as a
    // fetched row.
    if (code < 0)
        return statusFailed;
    if (c.selectList)
        c.selectList->rowsHeld = 1;
    ++c.fetchCount;
    return statusOk;
}

// Brings one row from the server and converts each column into the buffers the host attached to
// selectColumns. It needs a successful execute first. Catalog questions branch off to
// fetchCatalogRow, which has its own row layouts.
int32_t fetch(DAMcursor& c, const DAMfetchRecord* r)
{
    if (!c.connection->loggedOn || !c.cursorOpen || !c.descriptorArea)
        return statusFailed;
    if (c.descriptorArea->count == 0) {
        closeCursor(c);
        return statusNoMoreRows;
    }
    const int16_t direction = r ? r->mode : 1;
    if (anyCatalog(c))
        return fetchCatalogRow(c, direction);
    if (int32_t e = fetchServerRow(c, direction))
        return e;
    auto writer = r ? reinterpret_cast<DAMhostColumnProc>(r->columnProc) : nullptr;
    esqlDescriptor* d = c.descriptorArea;
    // Long values are kept for the current row only; handLongValue has to be called before the
    // next fetch.
    c.keptLongValues.clear();
    for (int i = 0; i < d->count && size_t(i) < c.selectColumns.size(); ++i) {
        esqlDescriptorEntry& e = d->entries[i];
        DAMcolumn& h = c.selectColumns[size_t(i)];
        if (h.longLengths)
            h.longLengths[0] = 0;
        // For a null the host's data bytes are left as they were, so the host must look at the
        // indicator or the length of 0.
        if (e.indicator && *e.indicator == -1) {
            if (h.lengths)
                h.lengths[0] = 0;
            if (h.indicators)
                h.indicators[0] = -1;
            continue;
        }
        if (h.indicators)
            h.indicators[0] = 0;
        switch (e.type) {
        case esqlFixedChar:
        case esqlString:
        // The text ends at the first zero byte in the buffer, so it may be shorter than the
        // column.
        case esqlVarchar: setHostText(h, e.data, std::strlen(e.data)); break;
        case esqlDouble:
            if (h.data)
                std::memcpy(h.data, e.data, 8);
            if (h.lengths)
                h.lengths[0] = 8;
            break;
        case esqlInteger: {
            int32_t v = 0;
            std::memcpy(&v, e.data, 4);
            if (h.data)
                *static_cast<uint8_t*>(h.data) = v != 0;
            if (h.lengths)
                h.lengths[0] = 1;
            break;
        }
        case esqlDateType: {
            int32_t date = 0;
            std::memcpy(&date, e.data, 4);
            int16_t mdy[3] = {};
            // rjulmdy fills month, day and year in that order: 15 March 2004 comes back as 3, 15,
            // 2004, which is why the year is taken from index 2.
            rjulmdy(date, mdy);
            DAMdateStamp s{};
            s.year = mdy[2];
            s.month = uint8_t(mdy[0]);
            s.day = uint8_t(mdy[1]);
            s.hasDate = 1;
            if (h.data)
                std::memcpy(h.data, &s, sizeof s);
            if (h.lengths)
                h.lengths[0] = 12;
            break;
        }
        case esqlDatetimeType: {
            char text[40] = {};
            dttoasc(reinterpret_cast<esqlDatetime*>(e.data), text);
            // Reads digits at fixed positions of the printed datetime. In "2004-03-15
            // 10:20:30.120", position 20 with two digits gives 12 hundredths and the third
            // fraction digit is dropped. The array starts zeroed, so a shorter text yields 0 for
            // the missing fields.
            auto digits = [&](int from, int n) {
                int v = 0;
                for (int k = from; k < from + n && text[k]; ++k)
                    if (text[k] >= '0' && text[k] <= '9')
                        v = v * 10 + (text[k] - '0');
                return v;
            };
            DAMdateStamp s{};
            s.year = int16_t(digits(0, 4));
            s.month = uint8_t(digits(5, 2));
            s.day = uint8_t(digits(8, 2));
            s.hour = uint8_t(digits(11, 2));
            s.minute = uint8_t(digits(14, 2));
            s.second = uint8_t(digits(17, 2));
            s.hundredths = uint8_t(digits(20, 2));
            s.hasDate = s.hasTime = s.hasSeconds = s.hasHundredths = 1;
            if (h.data)
                std::memcpy(h.data, &s, sizeof s);
            if (h.lengths)
                h.lengths[0] = 12;
            break;
        }
        case esqlLocatorType: {
            auto* l = reinterpret_cast<esqlLocator*>(e.data);
            if (l->kind != 0 || l->size < 0) {
                if (h.indicators)
                    h.indicators[0] = -1;
                if (h.lengths)
                    h.lengths[0] = 0;
                break;
            }
            if ((l->size > h.elementSize || l->size > longColumnSize) && !writer) {
                // Too long for the host's buffer and no writer to take it: kept, and handed over in
                // pieces when the host asks for the column's long value.
                try {
                    // Sized to the column count so that the host's column number can be used as
                    // the index; columns that kept nothing have empty strings.
                    c.keptLongValues.resize(c.selectColumns.size());
                    c.keptLongValues[size_t(i)].assign(l->buffer ? l->buffer : "", size_t(l->size));
                } catch (...) {
                    return statusNoMemory;
                }
                // At least 1, because a long length of 0, set at the start of each column, means
                // that no long value is waiting.
                if (h.longLengths)
                    h.longLengths[0] = std::max(l->size, 1);
                if (h.lengths)
                    h.lengths[0] = 0;
                if (h.indicators)
                    h.indicators[0] = 0;
                break;
            }
            if (l->size > h.elementSize || l->size > longColumnSize) {
                // Too long for the host's buffer: through the host's writer.
                int32_t state = 0;
                // The first call passes the whole value and the second, with length 0, ends it;
                // both share state. A nonzero answer from either fails the fetch with
                // piecesStatus.
                if (writer(i, c.selectList, l->buffer, l->size, &state) != 0 ||
                    writer(i, c.selectList, l->buffer, 0, &state) != 0) {
                    esqlStatusRecord()->code = piecesStatus;
                    recordStatus(c);
                    return statusFailed;
                }
                if (h.indicators)
                    h.indicators[0] = DAMindicatorKeep;
                break;
            }
            // A long value that fits, text or binary, is copied by its size, so zero bytes within
            // it survive.
            setHostText(h, l->buffer, size_t(l->size));
            break;
        }
        default: break;
        }
    }
    return statusOk;
}

// Passes a value kept by fetch to the host's procedure in pieces of at most longColumnSize. A
// value two and a half times that size takes three calls with data, then one of length 0 with the
// last argument 1. The value stays kept, so the host can ask again until the next fetch.
int32_t handLongValue(DAMcursor& c, const DAMlongDataProcRecord* r)
{
    // Only row 0 exists, as a fetch holds one row. keptLongValues is empty unless the current row
    // had a value too long for its buffer, so the size test also refuses calls made without one.
    if (!r || !r->proc || r->column < 0 || r->row != 0 || size_t(r->column) >= c.keptLongValues.size())
        return statusFailed;
    const std::string& v = c.keptLongValues[size_t(r->column)];
    for (size_t at = 0; at < v.size(); at += size_t(longColumnSize)) {
        size_t n = std::min(v.size() - at, size_t(longColumnSize));
        if (r->proc(v.data() + at, int32_t(n), 0) != 0)
            return statusFailed;
    }
    return r->proc(v.data(), 0, 1) == 0 ? statusOk : statusFailed;
}

int32_t describe(DAMcursor& c, DAMhostDescribeRowFn proc)
{
    if (!c.cursorOpen || !c.descriptorArea || !proc)
        return statusFailed;
    if (anyCatalog(c))
        return describeCatalog(c, proc);
    for (int i = 0; i < c.descriptorArea->count; ++i) {
        const esqlDescriptorEntry& e = c.descriptorArea->entries[i];
        // The entry's type was replaced by buildOutput, so the server's type is used to name the
        // column to the host.
        int16_t server = i < int(c.savedServerTypes.size()) ? c.savedServerTypes[size_t(i)] : e.serverType;
        DAMdescribeRecord r{e.name, textOther, 0, 0, -1};
        switch (server) {
        case ifxcat::typeChar:
        case ifxcat::typeText:
        case ifxcat::typeVarchar:
        case ifxcat::typeInterval:
            r.typeText = textCharacter;
            // Removes the terminator that buildOutput counted: a varchar(30) has a buffer of 31
            // and is described as 30.
            r.length = uint32_t(std::max(e.length - 1, 0));
            break;
        case ifxcat::typeSmallint:
        case ifxcat::typeInteger:
        case ifxcat::typeSerial: r.typeText = textNumber; break;
        case ifxcat::typeFloat:
        case ifxcat::typeSmallfloat:
        case ifxcat::typeDecimal:
        case ifxcat::typeMoney:
            r.typeText = textFloat;
            r.scale = floatingScale;
            break;
        case ifxcat::typeDate: r.typeText = textDate; break;
        case ifxcat::typeDatetime: r.typeText = textDatetime; break;
        case ifxcat::typeByte: r.typeText = textLongBinary; break;
        default: break;
        }
        // Columns are numbered from 1 for the host. A nonzero answer stops the description and
        // becomes the result of this call.
        if (int16_t answer = proc(i + 1, &r))
            return answer;
    }
    return statusOk;
}

// Lends the cursor's row set without copying it; the cursor still owns it. It is null while no
// result has been built.
int32_t describeResults(DAMcursor& c, DAMresultsRecord* r)
{
    if (r)
        r->rowSet = c.selectList;
    return statusOk;
}

// Adjusts the host's type map entry before binding. The record shows the entry as const, but it is
// written through here, so it must refer to writable memory.
int32_t prepareBind(DAMcursor& c, const DAMtypeMapRecord* r)
{
    if (!r || !r->entry)
        return statusOk;
    auto* e = const_cast<DAMtypeMapEntry*>(r->entry);
    e->furtherFlag = 0;
    e->inlineLiteral = 0;
    if (e->bufferType == DAMxferChars || e->bufferType == DAMxferBytes) {
        // Only text on the standard variant gets the limit standardTextMax; binary data, and text
        // on the other variants, may go up to longColumnSize.
        e->sizeLimit =
            e->bufferType == DAMxferChars && c.connection->serverVariant == variantStandard ? standardTextMax : longColumnSize;
        e->longDataSize = -1;
    } else {
        e->sizeLimit = 0;
    }
    // Hosts mark 16-bit integers by subtype 32; bindEntry then reads two bytes and not four.
    if (e->hostType == hostInteger && e->keySubtype == 32)
        e->bufferType = DAMxferInt16;
    return statusOk;
}

}  // namespace esql
