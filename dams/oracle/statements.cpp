// Statement inspection, binding and execution of the OCI modules: the host's text is walked token
// by token (scanner.cpp) into the statements the server receives, "[][]" bind marks become
// generated placeholders, host variables of PL/SQL blocks are bound by name, FOR UPDATE queries
// fetch the ROWIDs of their tables, and WHERE CURRENT OF selects the current row by its ROWID.
#include <cstdio>
#include <cstring>

#include "dams/oracle/ocidam.h"

namespace oci {

namespace {

constexpr int lettersPerPlace = 26;

// What one walk over a statement found.
struct inspection {
    bool first = true;       // no significant token yet
    bool grant = false;      // GRANT first: SELECT, UPDATE, DELETE and INSERT are ignored
    bool star = false;
    size_t starPosition = 0;
    bool fromRead = false;
    size_t fromPosition = std::string::npos;
    std::string rowidSelect;
    std::string conditions;
    std::string statementTable, statementOwner;
    bool currentOf = false;
    size_t currentPosition = 0;  // where CURRENT begins
    size_t afterCursorName = 0;  // where the text after the cursor name begins
    DAMcursor* otherCursor = nullptr;
    int tablePosition = 255;
    bool isInsert = false, isUpdate = false;
    std::vector<std::pair<size_t, size_t>> blanks;  // parts of the text that become spaces
};

void splitOwner(const DAMconnection& conn, const std::string& name, std::string& owner, std::string& table)
{
    size_t dot = name.find('.');
    if (dot == std::string::npos) {
        owner = conn.userName;
        table = name;
    } else {
        owner = name.substr(0, dot);
        table = name.substr(dot + 1);
    }
}

std::string hex2(int n)
{
    char t[4];
    std::snprintf(t, sizeof t, "%02X", n & 0xFF);
    return t;
}

// Reads the table list after the first FROM of a query; the token after the list is left in
// code/start/end for the walk to go on with.
int32_t readTables(DAMcursor& c, inspection& in, uint16_t& code, uint16_t& start, uint16_t& end)
{
    DAMsqlScanner& s = c.scanner;
    const std::string text = s.text;
    setExtraIdentChar(s, '.');
    for (;;) {
        s.lastToken = code;
        code = nextToken(s, start, end, true);
        if (code != tokIdentifier)
            break;
        std::string name = upperText(text.substr(start, size_t(end - start + 1)));
        std::string owner, table;
        splitOwner(*c.connection, name, owner, table);
        if (in.star)
            in.conditions += "(table_name = '" + table + "' AND owner = '" + owner + "')  OR ";
        s.lastToken = code;
        code = nextToken(s, start, end, true);
        std::string alias = table;
        if (code == tokIdentifier) {
            alias = upperText(text.substr(start, size_t(end - start + 1)));
            s.lastToken = code;
            code = nextToken(s, start, end, true);
        }
        int position = int(c.bindPairs.size());
        c.bindPairs.push_back({table, alias});
        c.bindPairCount = int16_t(c.bindPairs.size());
        rowidRecord r;
        r.placeholder = "ROWID" + hex2(position);
        in.rowidSelect += alias + ".ROWID " + r.placeholder + " , ";
        c.rowidList.push_back(r);
        if (code != kwComma)
            break;
    }
    setExtraIdentChar(s, 0);
    if (in.rowidSelect.size() >= 2)
        in.rowidSelect.erase(in.rowidSelect.size() - 2);  // the trailing ", " of " , "
    if (in.conditions.size() >= 3)
        in.conditions.erase(in.conditions.size() - 3);
    return statusOk;
}

// The text of a FOR UPDATE query over every column of its tables ("*"), each column named by
// its table's alias.
int32_t expandStar(DAMcursor& c, const inspection& in, const std::string& working, std::string& out)
{
    std::vector<std::string> rows;
    if (!callQueryTexts(c, "select table_name || '.' || column_name || ', ' from ALL_TAB_COLUMNS where " + in.conditions,
                        rows, 200))
        return statusFailed;
    std::string columns;
    for (const std::string& row : rows) {
        size_t dot = row.find('.');
        if (dot == std::string::npos)
            return statusFailed;
        std::string table = row.substr(0, dot);
        const bindPair* pair = nullptr;
        for (const bindPair& p : c.bindPairs)
            if (p.table == table)
                pair = &p;
        if (!pair)
            return statusFailed;
        columns += pair->alias + row.substr(dot) + " ";
    }
    out = working.substr(0, in.starPosition) + columns + in.rowidSelect + working.substr(in.fromPosition);
    return statusOk;
}

// Binds one host variable named in a block; the token is 1007 or 1009.
int32_t bindBlockVariable(DAMcursor& c, inspection& in, uint16_t code, uint16_t start, uint16_t end)
{
    DAMsqlScanner& s = c.scanner;
    std::string text = s.text;
    std::string name = text.substr(size_t(start) + 1, size_t(end - start));
    std::string sizeText;
    int16_t listRef = 0;
    int16_t externalType = 0, fieldRef = -1;
    uint16_t oracleType = 0;
    int32_t size = 0;
    bool arrays = false;
    if (code == tokHostVarPart) {
        if (describeHostVar(c, name, "", externalType, oracleType, size, fieldRef, arrays) != statusOk)
            return statusFailed;
        if (externalType == 16 && arrays) {
            listRef = fieldRef;
            uint16_t a = 0, b = 0;
            s.lastToken = code;
            uint16_t next = nextToken(s, a, b, true);
            if (next == tokSubscript) {
                in.blanks.push_back({a, b});
                s.lastToken = tokHostVarPart;
                next = nextToken(s, a, b, true);
            }
            if (next == tokField) {
                std::string column = text.substr(size_t(a) + 1, size_t(b - a));
                name += "." + column;
                end = b;
            }
        }
    } else {
        uint16_t a = 0, b = 0;
        uint16_t saved = s.position;
        s.lastToken = code;
        if (nextToken(s, a, b, false) == tokColonDigits && a == end + 1) {
            sizeText = text.substr(size_t(a) + 1, size_t(b - a));
            nextToken(s, a, b, true);
            in.blanks.push_back({a, b});
        } else {
            s.position = saved;
        }
    }
    if (describeHostVar(c, name, sizeText, externalType, oracleType, size, fieldRef, arrays) != statusOk)
        return statusFailed;
    if (int32_t e = addHostVar(c, name, size, externalType, oracleType, fieldRef, listRef, 0))
        return e;
    // The text names the placeholder as the record's bind name does.
    for (uint16_t i = start; i <= end && s.text[i]; ++i) {
        if (i == start + 1 && s.text[i] == '#')
            s.text[i] = 'Z';
        else if (i > start && s.text[i] == '.')
            s.text[i] = '_';
    }
    return statusOk;
}

std::string statementText(DAMcursor& c, inspection& in, const std::string& working, size_t endPosition, int32_t& status)
{
    status = statusOk;
    std::string upTo = working.substr(0, endPosition);
    if (c.rowidAppended && in.fromPosition != std::string::npos) {
        if (in.star) {
            std::string out;
            status = expandStar(c, in, upTo, out);
            return out;
        }
        return upTo.substr(0, in.fromPosition) + ", " + in.rowidSelect + upTo.substr(in.fromPosition);
    }
    if (in.currentOf) {
        DAMcursor* other = in.otherCursor;
        if (!other || !other->rowidAppended) {
            setOwnError(c, ociErrInvalidCursor);
            status = statusFailed;
            return std::string();
        }
        int32_t row = other->selectList ? other->selectList->nextRow : 0;
        if (row < 1) {
            setOwnError(c, ociErrNoCurrentRow);
            status = statusFailed;
            return std::string();
        }
        std::string rowid;
        std::string wanted = "ROWID" + hex2(in.tablePosition);
        for (const rowidRecord& r : other->rowidList)
            if (r.placeholder == wanted)
                rowid = r.rowid;
        std::string quoted;
        for (char ch : rowid)
            quoted += ch == '\'' ? std::string("''") : std::string(1, ch);
        std::string out = upTo.substr(0, in.currentPosition) + " ROWID = '" + quoted + "' " +
                          (in.afterCursorName < upTo.size() ? upTo.substr(in.afterCursorName) : std::string());
        while (!out.empty() && (out.back() == ' ' || out.back() == ';'))
            out.pop_back();
        return out;
    }
    return upTo;
}

// Collects a long value through the host's piece procedure.
int32_t collect(const DAMrowSet* items, int n, std::vector<uint8_t>& out, bool lengthWord)
{
    const DAMcolumn& item = items->columns[n];
    auto proc = reinterpret_cast<DAMhostBindDataFn>(items->procedure);
    int32_t total = item.lengths ? item.lengths[0] : 0;
    if (total < 0)
        total = 0;
    if (total > bigValueLimit)
        return ociErrValueTooLarge;
    size_t front = lengthWord ? 4 : 0;
    out.assign(front + size_t(total), 0);
    int32_t have = 0;
    while (proc && have < total) {
        int32_t count = total - have;
        if (proc(n, 0, out.data() + front + size_t(have), &count, const_cast<DAMcolumn*>(&item)) != 0)
            return statusFailed;
        if (count <= 0)
            break;
        have += std::min(count, total - have);
    }
    out.resize(front + size_t(have));
    if (lengthWord)
        std::memcpy(out.data(), &have, 4);
    return statusOk;
}

int32_t bindItems(DAMcursor& c, const DAMrowSet* items)
{
    if (!items)
        return statusOk;
    DAMconnection& conn = *c.connection;
    const int32_t limit = limitOf(conn);
    for (int n = c.placeholderBase; n <= c.placeholderCount; ++n) {
        if (n >= items->columnCount)
            break;
        const DAMcolumn& item = items->columns[n];
        std::string placeholder = placeholderName(n);
        c.executeBuffers.emplace_back();
        std::vector<uint8_t>& buffer = c.executeBuffers.back();
        static int16_t nullIndicator = -1;
        int16_t* indicator = item.indicators;
        bool isNull = indicator && *indicator == -1;
        int32_t length = item.lengths ? item.lengths[0] : item.elementSize;
        bool pieces = item.longLengths && item.longLengths[0] > 0;
        const auto* data = static_cast<const uint8_t*>(item.data);
        switch (item.hostType) {
        case hostDate: {
            DAMdateStamp stamp{};
            if (data && !isNull)
                std::memcpy(&stamp, data, sizeof stamp);
            buffer.assign(conn.defaultDate, conn.defaultDate + dateBytes);
            if (stamp.hasDate) {
                buffer[0] = uint8_t(stamp.year / 100 + 100);
                buffer[1] = uint8_t(stamp.year % 100 + 100);
                buffer[2] = stamp.month;
                buffer[3] = stamp.day;
            }
            if (stamp.hasTime) {
                buffer[4] = uint8_t(stamp.hour + 1);
                buffer[5] = uint8_t(stamp.minute + 1);
                if (stamp.hasSeconds)
                    buffer[6] = uint8_t(stamp.second + 1);
            }
            indicator = isNull || (!stamp.hasDate && !stamp.hasTime) ? &nullIndicator : nullptr;
            if (!callBind(c, placeholder.c_str(), buffer.data(), dateBytes, ociTypeDate, indicator))
                return statusFailed;
            continue;
        }
        case hostSequence:
        case hostInteger: {
            int32_t v = 0;
            if (data && !isNull) {
                if (item.transferType == DAMxferInt8 || item.transferType == DAMxferUInt8)
                    v = item.transferType == DAMxferInt8 ? int8_t(data[0]) : data[0];
                else if (item.transferType == DAMxferInt16) {
                    int16_t x;
                    std::memcpy(&x, data, 2);
                    v = x;
                } else if (item.transferType == DAMxferDouble || item.transferType == DAMxferNumber) {
                    double d;
                    std::memcpy(&d, data, 8);
                    v = int32_t(d);
                } else
                    std::memcpy(&v, data, 4);
            }
            buffer.resize(4);
            std::memcpy(buffer.data(), &v, 4);
            if (!callBind(c, placeholder.c_str(), buffer.data(), 4, ociTypeInteger, isNull ? &nullIndicator : nullptr))
                return statusFailed;
            continue;
        }
        case hostNumber: {
            double v = 0;
            if (data && !isNull) {
                if (item.transferType == DAMxferDouble) {
                    std::memcpy(&v, data, 8);
                } else if (item.transferType == DAMxferNumber) {
                    std::memcpy(&v, data, 8);
                    if (!(v > -1.7e308 && v < 1.7e308))
                        return statusFailed;
                } else if (item.transferType == DAMxferInt32) {
                    int32_t x;
                    std::memcpy(&x, data, 4);
                    v = x;
                } else {
                    return statusFailed;
                }
            }
            buffer.resize(8);
            std::memcpy(buffer.data(), &v, 8);
            if (!callBind(c, placeholder.c_str(), buffer.data(), 8, ociTypeFloat, isNull ? &nullIndicator : nullptr))
                return statusFailed;
            continue;
        }
        case hostPicture:
        case hostList:
        case hostObject:
        case hostBinary: {
            if (isNull) {
                buffer.assign(5, 0);
                if (!callBind(c, placeholder.c_str(), buffer.data(), 5, ociTypeLongVarraw, &nullIndicator))
                    return statusFailed;
                continue;
            }
#ifdef OCIDAM7
            int32_t e = pieces || length > 0 ? collect(items, n, buffer, true) : statusOk;
            if (e == ociErrValueTooLarge) {
                setOwnError(c, ociErrValueTooLarge);
                return statusFailed;
            }
            if (e)
                return e;
            if (buffer.empty())
                buffer.assign(5, 0);
            c.statementNumber = 999;
            if (!callBind(c, placeholder.c_str(), buffer.data(), -1, ociTypeLongVarraw, nullptr))
                return statusFailed;
#else
            std::vector<uint8_t> bytes;
            if (pieces) {
                int32_t e = collect(items, n, bytes, false);
                if (e == ociErrValueTooLarge) {
                    setOwnError(c, ociErrValueTooLarge);
                    return statusFailed;
                }
                if (e)
                    return e;
                c.statementNumber = 999;
            } else if (data && length > 0) {
                if (length > bigValueLimit) {
                    setOwnError(c, ociErrValueTooLarge);
                    return statusFailed;
                }
                bytes.assign(data, data + length);
            }
            if (int32_t e = bindTemporaryLob(c, placeholder, ociTypeBlob, bytes.data(), int32_t(bytes.size()), n))
                return e;
#endif
            continue;
        }
        default: break;
        }
        // Characters, booleans and every other type: text.
        if (isNull) {
            buffer.assign(1, 0);
            if (!callBind(c, placeholder.c_str(), buffer.data(), 1, ociTypeVarchar2, &nullIndicator))
                return statusFailed;
            continue;
        }
        if (pieces || item.elementSize > limit) {
#ifdef OCIDAM7
            int32_t e = collect(items, n, buffer, true);
            if (e == ociErrValueTooLarge) {
                setOwnError(c, ociErrValueTooLarge);
                return statusFailed;
            }
            if (e)
                return e;
            c.statementNumber = 999;
            if (!callBind(c, placeholder.c_str(), buffer.data(), -1, ociTypeLongVarchar, nullptr))
                return statusFailed;
#else
            std::vector<uint8_t> bytes;
            if (pieces) {
                if (int32_t e = collect(items, n, bytes, false))
                    return e == ociErrValueTooLarge ? (setOwnError(c, ociErrValueTooLarge), statusFailed) : e;
                c.statementNumber = 999;
            } else if (data && length > 0) {
                bytes.assign(data, data + length);
            }
            if (int32_t e = bindTemporaryLob(c, placeholder, ociTypeClob, bytes.data(), int32_t(bytes.size()), n))
                return e;
#endif
            continue;
        }
        std::string text = data && length > 0 ? std::string(reinterpret_cast<const char*>(data), size_t(length)) : "";
        if (!conn.trailingSpaces)
            text = trimText(text);
        buffer.assign(text.begin(), text.end());
        buffer.push_back(0);
        uint16_t type = conn.dbVersion == dialectOracle7 ? ociTypeChar : ociTypeVarchar2;
        if (!callBind(c, placeholder.c_str(), buffer.data(), int32_t(text.size()), type,
                      text.empty() ? &nullIndicator : nullptr))
            return statusFailed;
    }
    return statusOk;
}

int32_t bindHostVars(DAMcursor& c)
{
    for (DAMhostVar* v = c.hostVars; v; v = v->next) {
        int32_t size = v->valueSize;
        void* value = v->values.data();
        uint16_t type = v->oracleType;
        if ((type == ociTypeChar || type == ociTypeVarchar2) && !c.connection->trailingSpaces && !v->listRef &&
            v->indicators[0] != -1) {
            size = int32_t(strnlen(static_cast<const char*>(value), size_t(size)));
            while (size > 0 && static_cast<const char*>(value)[size - 1] == ' ')
                --size;
            if (size == 0)
                size = v->valueSize;
        }
        if (type == ociTypeLongVarchar || type == ociTypeLongVarraw)
            size = -1;
        if (!callBind(c, v->bindName, value, v->listRef ? v->valueSize + 1 : size, type, v->indicators.data(),
                      v->listRef ? v->lengths.data() : nullptr, v->listRef ? v->returnCodes.data() : nullptr,
                      v->listRef ? v->maxElements : 0, v->listRef ? &v->currentElements : nullptr))
            return statusFailed;
    }
    return statusOk;
}

}  // namespace

std::string placeholderName(int number)
{
    std::string name = ":X";
    name += char('a' + (number / lettersPerPlace) % lettersPerPlace);
    name += char('a' + number % lettersPerPlace);
    return name;
}

int32_t prepareStatement(DAMcursor& c, std::string text)
{
    if (!c.connection->loggedOn || !c.statementOpen)
        return statusFailed;
    c.placeholderBase = int16_t(c.placeholderCount + 1);
    for (size_t at; (at = text.find("[][]")) != std::string::npos;) {
        ++c.placeholderCount;
        text.replace(at, 4, placeholderName(c.placeholderCount).substr(0, 4));
    }
    c.sentText = text;
    if (!callPrepare(c, text))
        return statusFailed;
    if (c.returnsRows) {
        c.rowCount = callRowCount(c);
        c.described = 0;
        if (int32_t e = buildSelectList(c))
            return e;
    }
    return statusOk;
}

int32_t DAMprepare(DAMcursor& c, const DAMprepareRecord* r)
{
    if (r) {
        std::string source = trimText(r->text ? std::string(r->text) : std::string());
        if (source.empty())
            return statusFailed;
        if (source.back() != ';')
            source += ';';
        c.sourceText = source;
    }
    freeHostVars(c);
    c.returnsRows = c.isBlock = c.isTrigger = c.selectPending = c.rowidAppended = 0;
    if (c.sourceOffset >= c.sourceText.size())
        return statusNoStatement;
    const std::string working = c.sourceText.substr(c.sourceOffset);
    DAMsqlScanner& s = c.scanner;
    if (!s.initialised) {
        initialise(s);
        if (int32_t e = loadKeywords(s))
            return e == scanNoMemory ? statusNoMemory : statusFailed;
    }
    if (setText(s, working.c_str()) != 0)
        return statusNoMemory;
    s.lastToken = tokEnd;
    inspection in;
    uint16_t start = 0, end = 0;
    uint16_t code = nextToken(s, start, end, true);
    bool haveToken = true;
    for (;;) {
        if (!haveToken) {
            s.lastToken = code;
            code = nextToken(s, start, end, true);
        }
        haveToken = false;
        if (code == tokEnd)
            break;
        if (code == tokComment || (code == tokParenFirst && in.first))
            continue;
        const bool wasFirst = in.first;
        in.first = false;
        const bool inBlock = c.isBlock != 0;
        switch (code) {
        case kwGrant:
            if (wasFirst)
                in.grant = true;
            break;
        case kwSelect:
            if (wasFirst && !inBlock && !in.grant) {
                c.returnsRows = 1;
                c.selectPending = 1;
                uint16_t a = 0, b = 0;
                s.lastToken = code;
                uint16_t next = nextToken(s, a, b, true);
                if (next == kwAll || next == kwDistinct) {
                    s.lastToken = next;
                    uint16_t after = nextToken(s, a, b, true);
                    if (after == kwStar) {
                        in.star = true;
                        in.starPosition = a;
                    } else {
                        code = after;
                        start = a;
                        end = b;
                        haveToken = true;
                    }
                } else if (next == kwStar) {
                    in.star = true;
                    in.starPosition = a;
                } else {
                    code = next;
                    start = a;
                    end = b;
                    haveToken = true;
                }
            }
            break;
        case kwDeclare:
        case kwProcedure:
        case kwFunction:
        case kwBegin:
        case kwPackage:
            if (wasFirst) {
                c.isBlock = 1;
                c.returnsRows = 0;
            }
            break;
        case kwCreate:
            if (wasFirst) {
                uint16_t a = 0, b = 0;
                s.lastToken = code;
                uint16_t next = nextToken(s, a, b, true);
                if (next == kwOr) {
                    s.lastToken = next;
                    nextToken(s, a, b, true);
                    s.lastToken = kwReplace;
                    next = nextToken(s, a, b, true);
                }
                if (next == kwProcedure || next == kwFunction || next == kwTrigger || next == kwPackage) {
                    c.isBlock = 1;
                    c.returnsRows = 0;
                    if (next == kwTrigger)
                        c.isTrigger = 1;
                } else {
                    code = next;
                    start = a;
                    end = b;
                    haveToken = true;
                }
            }
            break;
        case kwUpdate:
            if (!inBlock && !in.grant && wasFirst) {
                in.isUpdate = true;
                setExtraIdentChar(s, '.');
                uint16_t a = 0, b = 0;
                s.lastToken = code;
                if (nextToken(s, a, b, true) == tokIdentifier)
                    splitOwner(*c.connection, upperText(working.substr(a, size_t(b - a + 1))), in.statementOwner,
                               in.statementTable);
                setExtraIdentChar(s, 0);
#ifndef OCIDAM7
                if (!c.rowidAppended)
                    if (int32_t e = prepareLobUpdate(c, working, in.statementTable))
                        return e;
#endif
            }
            break;
        case kwDelete:
            if (!inBlock && !in.grant && wasFirst) {
                setExtraIdentChar(s, '.');
                uint16_t a = 0, b = 0;
                s.lastToken = code;
                uint16_t next = nextToken(s, a, b, true);
                if (next == kwFrom) {
                    s.lastToken = next;
                    next = nextToken(s, a, b, true);
                }
                if (next == tokIdentifier)
                    splitOwner(*c.connection, upperText(working.substr(a, size_t(b - a + 1))), in.statementOwner,
                               in.statementTable);
                setExtraIdentChar(s, 0);
            }
            break;
        case kwInsert:
            if (!inBlock && !in.grant) {
                in.isInsert = true;
#ifndef OCIDAM7
                if (int32_t e = prepareLobInsert(c, working))
                    return e;
#endif
            }
            break;
        case kwFrom:
            if (c.returnsRows && !in.fromRead) {
                in.fromRead = true;
                in.fromPosition = start;
                if (int32_t e = readTables(c, in, code, start, end))
                    return e;
                haveToken = true;
            }
            break;
        case kwFor:
            if (c.returnsRows) {
                uint16_t a = 0, b = 0;
                s.lastToken = code;
                uint16_t next = nextToken(s, a, b, false);
                if (next == kwUpdate) {
                    nextToken(s, a, b, true);
                    c.rowidAppended = 1;
                    c.hiddenColumns = int16_t(c.bindPairs.size());
                }
            }
            break;
        case kwCurrent:
            if (!inBlock) {
                uint16_t a = 0, b = 0;
                s.lastToken = code;
                uint16_t saved = s.position;
                if (nextToken(s, a, b, true) == kwOf) {
                    s.lastToken = kwOf;
                    if (nextToken(s, a, b, true) == tokIdentifier) {
                        std::string cursorName = upperText(working.substr(a, size_t(b - a + 1)));
                        in.currentOf = true;
                        in.currentPosition = start;
                        in.afterCursorName = size_t(b) + 1;
                        for (DAMcursor* k = c.connection->firstCursor; k; k = k->next)
                            if (k != &c && upperText(k->name) == cursorName)
                                in.otherCursor = k;
                        if (!in.otherCursor) {
                            setOwnError(c, ociErrInvalidCursor);
                            return statusFailed;
                        }
                        for (size_t i = 0; i < in.otherCursor->bindPairs.size(); ++i)
                            if (in.otherCursor->bindPairs[i].table == in.statementTable)
                                in.tablePosition = int(i);
                        break;
                    }
                }
                s.position = saved;
            }
            break;
        case kwSemicolon:
            if (!inBlock) {
                int32_t status = statusOk;
                std::string text = statementText(c, in, s.text, start, status);
                if (status)
                    return status;
                if (!text.empty() && text.front() == '\r')
                    text.front() = ' ';
                if (!text.empty() && text.back() == '\r')
                    text.back() = ' ';
                text = trimText(text);
                if (text.empty())
                    return statusNoStatement;
                if (c.hasReturningBinds)
                    text += " " + c.returningClause;
                if (int32_t e = prepareStatement(c, text))
                    return e;
                ++c.statementNumber;
                c.sourceOffset += uint32_t(end) + 1;
                if (c.sourceOffset >= c.sourceText.size())
                    c.moreStatements = 0;
                return statusOk;
            }
            break;
        case tokHostVar:
        case tokHostVarPart:
            if (inBlock && !c.isTrigger)
                if (int32_t e = bindBlockVariable(c, in, code, start, end))
                    return e;
            break;
        case tokColonDigits:
        case tokSubscript:
        case tokField:
            if (inBlock && !c.isTrigger)
                return statusFailed;
            break;
        case tokOpenString:
        case tokOpenComment:
        case tokBadHostVar: return statusFailed;
        default: break;
        }
    }
    // No ";" outside a block: the whole working text is one statement (a PL/SQL block).
    std::string text = s.text;
    for (const auto& b : in.blanks)
        for (size_t i = b.first; i <= b.second && i < text.size(); ++i)
            text[i] = ' ';
    if (c.isBlock)
        for (char& ch : text)
            if (ch == '\r')
                ch = '\n';
    text = trimText(text);
    if (text.empty())
        return statusNoStatement;
    if (int32_t e = prepareStatement(c, text))
        return e;
    ++c.statementNumber;
    c.sourceOffset = uint32_t(c.sourceText.size());
    c.moreStatements = 0;
    return statusOk;
}

int32_t DAMexecute(DAMcursor& c, const DAMrowSet* items)
{
    if (!c.statementOpen || !c.connection->loggedOn)
        return statusFailed;
    clearError(c);
    if (c.executed && c.statementNumber != 1) {
        std::string source = c.sourceText;
        if (reopenCursor(c) != statusOk)
            return statusFailed;
        c.executed = 1;
        c.sourceText = source;
        if (int32_t e = DAMprepare(c, nullptr))
            return e == statusNoStatement ? statusFailed : e;
    }
    int32_t status = statusOk;
    for (;;) {
        status = bindHostVars(c);
        if (status == statusOk)
            status = bindItems(c, items);
#ifndef OCIDAM7
        if (status == statusOk && c.hasReturningBinds)
            status = bindReturningBinds(c);
#endif
        if (status == statusOk && !callExecute(c, c.returnsRows ? 0 : 1))
            status = statusFailed;
#ifndef OCIDAM7
        if (status == statusOk)
            status = writeLobValues(c);
#endif
        c.fetchState = -1;
        if (c.selectList)
            c.selectList->rowsHeld = 0;
        c.rowCount = callRowCount(c);
        if (status != statusOk || !c.moreStatements)
            break;
        int32_t next = DAMprepare(c, nullptr);
        if (next == statusNoStatement)
            break;
        if (next != statusOk) {
            status = next;
            break;
        }
    }
    if (status == statusOk && c.isBlock && c.hostVars)
        status = copyOutHostVars(c);
    c.executed = 1;
    c.executeBuffers.clear();
#ifndef OCIDAM7
    freeLobRecords(c);
    freeReturningBinds(c);
    freeBfileValues(c);
#endif
    return status;
}

}  // namespace oci
