// Result description, fetch and value conversion of the OCI modules: the select list the host
// reads rows from, the defines into the host's buffers, batches of rows, and the server's values
// in the host's forms (lengths, nulls, floating numbers, the 12-byte date stamp).
#include <algorithm>
#include <cstring>
#include <new>

#include "dams/oracle/ocidam.h"

namespace oci {

namespace {

constexpr int32_t longSize = 65535;
constexpr int32_t rowidDefineSize = 19;
constexpr int32_t dynamicSize = 2147483647;
constexpr int32_t minimumColumnListSize = 4;

int16_t hostTypeOf(int16_t kind)
{
    switch (kind) {
    case DAMxferDouble: return hostNumber;
    case DAMxferBytes: return hostBinary;
    case DAMxferDateTime: return hostDate;
    case DAMxferUInt8: return hostBool;
    default: return hostChar;
    }
}

bool isLong(uint16_t type) { return type == ociTypeLongVarchar || type == ociTypeLongVarraw; }
bool isLob(uint16_t type) { return type == ociTypeClob || type == ociTypeBlob || type == ociTypeBfile; }

// Enters one described column: the type used to define it, its kind and size.
void enterColumn(DAMcursor& c, DAMcolumn& col, uint16_t type, int32_t size, int16_t scale)
{
    uint16_t entered = type;
    int16_t kind = DAMxferChars;
    int32_t element = size;
    switch (type) {
    case ociTypeNumber:
        entered = ociTypeFloat;
        kind = DAMxferDouble;
        element = 8;
        scale = floatingScale;
        break;
    case ociTypeLong:
    case ociTypeLongVarchar: entered = ociTypeLongVarchar; element = longSize; break;
    case ociTypeRowid:
        entered = c.connection->dbVersion == dialectOracle7 ? ociTypeChar : ociTypeVarchar2;
        break;
    case ociTypeDate:
        kind = DAMxferDateTime;
        element = stampBytes;
        break;
    case ociTypeLongRaw:
    case ociTypeLongVarraw:
        entered = ociTypeLongVarraw;
        kind = DAMxferBytes;
        element = longSize;
        break;
    case ociTypeBoolean:
        // A server boolean reaches the host as its own boolean, not as the words the server spells.
        kind = DAMxferUInt8;
        element = 1;
        break;
    case ociTypeRowidDescriptor:
    case ociTypeClob: element = longSize; break;
    case ociTypeBlob:
    case ociTypeBfile:
        kind = DAMxferBytes;
        element = longSize;
        break;
    default:
        if (element == 0)
            element = 1;
        if (c.statementKind == kindColumnList && element < minimumColumnListSize)
            element = minimumColumnListSize;
        break;
    }
    col.moduleWord = int16_t(entered);
    col.transferType = kind;
    col.hostType = hostTypeOf(kind);
    col.scale = scale;
    col.elementSize = element;
}

int32_t rawSize(const DAMcolumn& col)
{
    uint16_t t = uint16_t(col.moduleWord);
    if (isLong(t) || isLob(t) || t == ociTypeRowidDescriptor)
        return bigValueLimit;
    return col.elementSize > 0 ? col.elementSize : 1;
}

// Defines every column before the first fetch of a statement.
int32_t defineColumns(DAMcursor& c)
{
    for (size_t i = 0; i < c.selectColumns.size(); ++i) {
        DAMcolumn& col = c.selectColumns[i];
        columnInfo& info = c.columnInfos[i];
        const uint32_t position = uint32_t(i + 1);
        const bool hidden = int(i) >= (c.selectList ? c.selectList->columnCount : 0);
        uint16_t type = uint16_t(col.moduleWord);
        void* data = col.data;
        int16_t* indicators = col.indicators;
        if (hidden || !data) {
            info.hiddenData.assign(size_t(rowidDefineSize + 1) * size_t(c.rowsPerFetch) + 8, 0);
            info.hiddenIndicators.assign(size_t(c.rowsPerFetch), 0);
            data = info.hiddenData.data();
            indicators = info.hiddenIndicators.data();
        }
        bool ok = true;
        if (type == ociTypeDate) {
            ok = callDefine(c, position, data, dateBytes, ociTypeDate, indicators, info.returnedLengths.data(),
                            info.returnCodes.data(), false);
        } else if (type == ociTypeRowidDescriptor) {
            ok = callDefine(c, position, data, rowidDefineSize, ociTypeVarchar2, indicators,
                            info.returnedLengths.data(), info.returnCodes.data(), false);
        } else if (isLob(type)) {
#ifndef OCIDAM7
            c.lobBindMode = 1;
            lobRecord r;
            r.columnName = info.name;
            r.lobType = int16_t(type);
            void* locator = nullptr;
            OCIDescriptorAlloc(c.connection->envHandle, &locator,
                               type == ociTypeBfile ? ociDescriptorFile : ociDescriptorLob, 0, nullptr);
            r.locator = static_cast<ociLob*>(locator);
            c.lobLocators.insert(c.lobLocators.begin(), r);
            info.locators.assign(1, r.locator);
            ok = callDefine(c, position, info.locators.data(), int32_t(sizeof(void*)), type, indicators,
                            info.returnedLengths.data(), info.returnCodes.data(), false);
#endif
        } else if (isLong(type)) {
            // A LONG value's first piece lands in a buffer of the module's, which holds a length
            // word and a whole piece; the host's buffer gets what fits of it.
            info.hiddenData.assign(size_t(4 + longSize) + 4, 0);
            int32_t room = longSize;
            std::memcpy(info.hiddenData.data(), &room, 4);
#ifdef OCIDAM7
            ok = callDefine(c, position, info.hiddenData.data(), -1, type, indicators, info.returnedLengths.data(),
                            info.returnCodes.data(), false);
#else
            ok = callDefine(c, position, info.hiddenData.data(), dynamicSize,
                            type == ociTypeLongVarchar ? ociTypeLong : ociTypeLongRaw, indicators, nullptr, nullptr,
                            true);
#endif
        } else {
            ok = callDefine(c, position, data, col.elementSize, type, indicators, info.returnedLengths.data(),
                            info.returnCodes.data(), false);
        }
        if (!ok)
            return statusFailed;
    }
    if (!c.rowidAppended)
        c.hiddenColumns = 0;
    return statusOk;
}

// The 7-byte server date of row r (at stride 7) as the 12-byte stamp of row r (at stride 12),
// from the last row to the first so that no row is overwritten before it is read.
void convertDates(DAMcursor& c, DAMcolumn& col, int32_t rows)
{
    auto* base = static_cast<uint8_t*>(col.data);
    for (int32_t r = rows - 1; r >= 0; --r) {
        uint8_t d[dateBytes];
        std::memcpy(d, base + size_t(r) * dateBytes, dateBytes);
        DAMdateStamp stamp{};
        bool isNull = col.indicators && col.indicators[r] == -1;
        if (!isNull) {
            if (d[3] != 0) {
                stamp.year = int16_t((d[0] % 100) * 100 + (d[1] % 100));
                stamp.month = d[2];
                stamp.day = d[3];
                stamp.hasDate = 1;
            }
            if (d[4] != 0) {
                stamp.hour = uint8_t(d[4] - 1);
                stamp.minute = uint8_t(d[5] - 1);
                stamp.second = uint8_t(d[6] - 1);
                stamp.hasTime = 1;
                stamp.hasSeconds = 1;
            }
        }
        std::memcpy(base + size_t(r) * stampBytes, &stamp, stampBytes);
        if (col.lengths)
            col.lengths[r] = stampBytes;
        if (isNull && col.indicators && !c.connection->nullAsEmptyExceptDate)
            col.indicators[r] = 0;
    }
}

void convertRows(DAMcursor& c, int32_t rows)
{
    DAMconnection& conn = *c.connection;
    for (size_t i = 0; i < c.selectColumns.size(); ++i) {
        DAMcolumn& col = c.selectColumns[i];
        columnInfo& info = c.columnInfos[i];
        const uint16_t type = uint16_t(col.moduleWord);
        const bool hidden = int(i) >= (c.selectList ? c.selectList->columnCount : 0);
        if (hidden || !col.data) {
            // A ROWID of a FOR UPDATE query: the first row's goes into its record.
            for (rowidRecord& r : c.rowidList)
                if (r.placeholder == info.name && !info.hiddenData.empty()) {
                    size_t n = std::min<size_t>(info.returnedLengths.empty() ? 0 : info.returnedLengths[0], 31);
                    std::memcpy(r.rowid, info.hiddenData.data(), n);
                    r.rowid[n] = 0;
                }
            continue;
        }
        if (type == ociTypeDate) {
            convertDates(c, col, rows);
            continue;
        }
        for (int32_t r = 0; r < rows; ++r) {
            if (col.lengths)
                col.lengths[r] = info.returnedLengths.empty() ? 0 : info.returnedLengths[size_t(r)];
            bool isNull = col.indicators && col.indicators[r] == -1;
            if (isNull && conn.nullAsEmpty) {
                col.indicators[r] = 0;
                if (col.lengths)
                    col.lengths[r] = 0;
            }
        }
        if (isLong(type) && !info.hiddenData.empty()) {
            if (!c.pieceBuffer.empty()) {
                std::memcpy(info.hiddenData.data(), &c.pieceLength, 4);
                std::memcpy(info.hiddenData.data() + 4, c.pieceBuffer.data() + 4,
                            std::min<size_t>(c.pieceLength, size_t(longSize)));
                c.pieceBuffer.clear();
            }
            int32_t n = 0;
            std::memcpy(&n, info.hiddenData.data(), 4);
            n = std::min(std::max(n, 0), int32_t(longSize));
            auto* p = static_cast<uint8_t*>(col.data);
            int32_t fits = std::min(n, col.elementSize - 4);
            std::memcpy(p, &fits, 4);
            std::memcpy(p + 4, info.hiddenData.data() + 4, size_t(std::max(fits, 0)));
            if (col.lengths)
                col.lengths[0] = n;
        }
        if ((isLong(type) || isLob(type)) && col.indicators && col.indicators[0] != -1) {
            col.indicators[0] = 0;
            if (col.longLengths)
                col.longLengths[0] = longSize;
        }
        if (type == ociTypeRowidDescriptor)
            for (rowidRecord& rr : c.rowidList)
                if (rr.placeholder == info.name) {
                    size_t n = std::min<size_t>(col.lengths ? size_t(col.lengths[0]) : 0, 31);
                    std::memcpy(rr.rowid, col.data, n);
                    rr.rowid[n] = 0;
                }
    }
}

}  // namespace

void freeSelectList(DAMcursor& c)
{
    delete c.selectList;
    c.selectList = nullptr;
    c.selectColumns.clear();
    c.columnInfos.clear();
    c.described = 0;
    c.nameOwned = 0;
}

int32_t buildSelectList(DAMcursor& c)
{
    c.described = 1;
    c.columnCount = 0;
    c.rowsPerFetch = c.batchSize;
    if (!c.selectList)
        c.selectList = new (std::nothrow) DAMrowSet{};
    if (!c.selectList)
        return statusNoMemory;
    c.selectColumns.clear();
    c.columnInfos.clear();
    for (uint32_t position = 1;; ++position) {
        uint16_t type = 0;
        int32_t size = 0;
        std::string name;
        int16_t precision = 0, scale = 0;
        bool ended = false;
        if (!describeColumn(c, position, type, size, name, precision, scale, ended)) {
            if (ended)
                break;
            return statusFailed;
        }
        DAMcolumn col{};
        enterColumn(c, col, type, size, scale);
        c.rowsPerFetch = std::max(1, std::min(c.rowsPerFetch, fetchRoom / rawSize(col)));
        c.selectColumns.push_back(col);
        columnInfo info;
        info.name = name;
        info.precision = precision;
        info.describedType = int16_t(type);
        c.columnInfos.push_back(std::move(info));
        ++c.columnCount;
        c.fetchState = -1;
    }
    clearError(c);
    for (columnInfo& info : c.columnInfos) {
        info.returnedLengths.assign(size_t(c.rowsPerFetch), 0);
        info.returnCodes.assign(size_t(c.rowsPerFetch), 0);
    }
    int16_t visible = int16_t(c.columnCount - (c.rowidAppended ? c.hiddenColumns : 0));
    *c.selectList = DAMrowSet{std::max<int16_t>(visible, 0), c.rowsPerFetch, 0, 0, nullptr,
                              c.selectColumns.empty() ? nullptr : c.selectColumns.data()};
    return statusOk;
}

int32_t DAMdescribeResults(DAMcursor& c, DAMresultsRecord* r)
{
    if (!r)
        return statusFailed;
    if (c.described && c.selectList) {
        r->rowSet = c.selectList;
        r->isNew = uint8_t(c.selectColumns.empty() || !c.selectColumns[0].data ? 1 : 0);
        c.selectList->rowsHeld = 0;
        return statusOk;
    }
    if (!c.returnsRows) {
        r->rowSet = nullptr;
        return statusOk;
    }
    if (int32_t e = buildSelectList(c))
        return e;
    r->rowSet = c.selectList;
    r->isNew = 1;
    return statusOk;
}

int32_t DAMfetch(DAMcursor& c, const DAMfetchRecord* r)
{
    if (r && r->mode != 0 && r->mode != 1)
        return statusFailed;
    c.rowsInBatch = 0;
    if (!c.connection->loggedOn || !c.statementOpen || !c.selectList)
        return statusFailed;
    uint32_t before = callRowCount(c);
    if (c.fetchState == -1) {
        if (before > 0) {
            for (DAMcolumn& col : c.selectColumns)
                if (col.indicators)
                    col.indicators[0] = 0;
        } else if (int32_t e = defineColumns(c)) {
            return e;
        }
        int32_t result = callFetch(c, uint32_t(c.rowsPerFetch));
#ifndef OCIDAM7
        if (result == ociNeedData) {
            if (int32_t e = startLongPiece(c))
                return e;
        }
#else
        (void)result;
#endif
        c.selectPending = 0;
        if (c.errorCode && isQuietError(c.errorCode, c.rowidAppended != 0,
#ifdef OCIDAM7
                                        true
#else
                                        false
#endif
                                        ))
            clearError(c);
        if (c.errorCode)
            return statusFailed;
    }
    uint32_t after = callRowCount(c);
    c.rowsInBatch = int32_t(after - before);
    c.selectList->rowsHeld = c.rowsInBatch;
    c.selectList->nextRow = 0;
    if (c.rowsInBatch < c.rowsPerFetch && !c.needData) {
        c.fetchState = 0;
#ifndef OCIDAM7
        freeLobRecords(c);
#endif
    }
    if (c.rowsInBatch == 0 && !c.needData)
        return statusNoMoreRows;
    convertRows(c, c.rowsInBatch);
    if (c.statementKind == kindColumnList)
        convertColumnList(c);
    return statusOk;
}

int32_t DAMdescribe(DAMcursor& c, DAMhostDescribeRowFn proc)
{
    if (!proc)
        return statusFailed;
    int16_t last = int16_t(c.rowidAppended ? c.columnCount - c.hiddenColumns : c.columnCount);
    for (uint32_t position = 1;; ++position) {
        if (c.rowidAppended && int32_t(position) > last)
            break;
        uint16_t type = 0;
        int32_t size = 0;
        std::string name;
        int16_t precision = 0, scale = 0;
        bool ended = false;
        if (!describeColumn(c, position, type, size, name, precision, scale, ended))
            return ended ? statusOk : statusFailed;
        if (name.size() > 64)
            name.resize(64);
        DAMdescribeRecord record{name.c_str(), textCharacter, uint32_t(size), 0, -1};
        switch (type) {
        case ociTypeNumber: {
            record.typeText = textNumber;
            record.length = 10;
            bool floating = c.connection->dbVersion == dialectOracle7 ? (scale == -127 || precision == 0)
                            : c.connection->dbVersion == dialectOracle6 ? precision == 0
                                                                        : false;
            record.scale = floating ? floatingScale : scale;
            break;
        }
        case ociTypeLong: record.typeText = textLong; break;
        case ociTypeDate:
            record.typeText = textDate;
            record.length = 22;
            break;
        case ociTypeRaw:
        case ociTypeLongRaw:
        case ociTypeLongVarraw: record.typeText = textRaw; break;
        default: break;
        }
        if (int16_t answer = proc(int32_t(position), &record))
            return answer;
    }
    return statusOk;
}

int32_t DAMprepareBind(DAMcursor&, const DAMtypeMapRecord* r)
{
    if (!r || !r->entry)
        return statusOk;
    // The host's own entry: the module adjusts how values of its type are handed over.
    auto* entry = const_cast<DAMtypeMapEntry*>(r->entry);
    switch (entry->hostType) {
    case hostBool:
        entry->bufferType = DAMxferChars;
        entry->furtherFlag = 1;
        break;
    case hostDate:
    case hostSequence:
    case hostNumber:
    case hostInteger:
        if (entry->bufferType == DAMxferNumber)
            entry->bufferType = DAMxferDouble;
        break;
    default:
        entry->sizeLimit = longSize;
        entry->longDataSize = longSize;
        if (entry->bufferType == DAMxferNumber)
            entry->bufferType = DAMxferDouble;
        break;
    }
    return statusOk;
}

}  // namespace oci
