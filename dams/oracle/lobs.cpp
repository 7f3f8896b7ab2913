// LONG and LOB values of the OCI modules: LONG columns fetched in pieces, LOB columns read through
// their locators, large host values bound as temporary LOBs and written after the statement ran
// (an INSERT gets a RETURNING clause that hands back the new rows' locators, an UPDATE is
// followed by a select of the row's locator FOR UPDATE), and BFILE values named by a directory,
// "&" and a file name. The older interface has no LOBs: only reading LONG pieces is left.
#include <algorithm>
#include <cstring>
#include <new>

#include "dams/oracle/ocidam.h"

namespace oci {

namespace {

// The most that one LONG piece can hold. A record of pieceRecordSize bytes has a 4-byte length in
// front of the piece and 4 bytes to spare behind it.
constexpr int32_t longPiece = 65535;
constexpr int32_t pieceRecordSize = 65543;
constexpr int32_t returningClauseSize = 1024;

#ifndef OCIDAM7
// The module-wide out-bind table, indexed by the out-bind index (entry 0 unused): two statements
// with RETURNING binds must not run at the same time.
struct outBindEntry {
    // Allocated by bindReturningBinds, filled by the server through outBind, read by
    // writeLobValues and freed by freeReturningBinds.
    ociLob* locator = nullptr;
    uint32_t length = 0;
    int16_t indicator = 0;
    uint16_t returnCode = 0;
};
outBindEntry outBinds[maxOutBinds + 1];

// Supplies the input side of a RETURNING bind, which has no input value: it reports NULL. The
// indicator is static because OCI reads it through the pointer after this function has returned.
int32_t inBind(void*, ociBind*, uint32_t, uint32_t, void** buffer, uint32_t* length, uint8_t* piece, void** indicator)
{
    static int16_t nullIndicator = -1;
    *buffer = nullptr;
    *length = 0;
    *piece = ociPieceOne;
    *indicator = &nullIndicator;
    return ociContinue;
}

// Tells OCI where to put a returned locator. The context is no real pointer but the out-bind index
// that bindReturningBinds passed. Iteration and row index are ignored, so each call for a bind
// points to the same entry, which has room for one locator.
int32_t outBind(void* context, ociBind*, uint32_t, uint32_t, void** buffer, uint32_t** length, uint8_t* piece,
                void** indicator, uint16_t** returnCode)
{
    auto index = size_t(reinterpret_cast<intptr_t>(context));
    outBindEntry& e = outBinds[index];
    e.length = 4;
    e.indicator = 0;
    e.returnCode = 0;
    *buffer = &e.locator;
    *length = &e.length;
    *piece = ociPieceOne;
    *indicator = &e.indicator;
    *returnCode = &e.returnCode;
    return ociContinue;
}

// The parts of "INSERT INTO t (a, b) VALUES (x, y)": the table, the columns, the values.
bool splitInsert(const std::string& text, std::string& table, std::vector<std::string>& columns,
                 std::vector<std::string>& values)
{
    // The upper-cased copy serves to find keywords; the parts are cut from the original text at
    // the same positions, so both must have equal length.
    std::string up = upperText(text);
    size_t into = up.find("INTO");
    if (into == std::string::npos)
        return false;
    size_t i = into + 4;
    while (i < text.size() && text[i] == ' ')
        ++i;
    size_t j = i;
    while (j < text.size() && text[j] != ' ' && text[j] != '(')
        ++j;
    table = text.substr(i, j - i);
    // Splits the list after an opening parenthesis at its top-level commas and returns where it
    // ends. Commas inside nested parentheses or quotes do not split: "(1, f(a,b), 'x,y')" gives
    // three items. A doubled quote toggles the state twice and so stays inside the string.
    auto list = [&](size_t open, std::vector<std::string>& out) {
        int depth = 0;
        std::string item;
        bool quote = false;
        for (size_t k = open + 1; k < text.size(); ++k) {
            char ch = text[k];
            if (ch == '\'')
                quote = !quote;
            if (!quote && ch == '(')
                ++depth;
            // At depth 0 the parenthesis closes the list itself; deeper down it closes a nested
            // one and lowers the depth.
            if (!quote && ch == ')' && depth-- == 0) {
                out.push_back(trimText(item));
                return k;
            }
            if (!quote && ch == ',' && depth == 0) {
                out.push_back(trimText(item));
                item.clear();
                continue;
            }
            item += ch;
        }
        return text.size();
    };
    size_t valuesAt = up.find("VALUES", j);
    size_t open = text.find('(', j);
    // A parenthesis counts as the column list when it comes before VALUES. "INSERT INTO t VALUES
    // (1)" therefore leaves columns empty, which callers take as all columns in table order.
    if (open != std::string::npos && (valuesAt == std::string::npos || open < valuesAt))
        list(open, columns);
    if (valuesAt != std::string::npos) {
        size_t vopen = text.find('(', valuesAt);
        if (vopen != std::string::npos)
            list(vopen, values);
    }
    return !table.empty();
}
#endif

}  // namespace

// The descriptors belong to the records and must be freed before the list is cleared, since it
// holds the pointers to them.
void freeLobRecords(DAMcursor& c)
{
#ifndef OCIDAM7
    for (lobRecord& r : c.lobLocators)
        if (r.locator)
            OCIDescriptorFree(r.locator, ociDescriptorLob);
#endif
    c.lobLocators.clear();
    for (columnInfo& info : c.columnInfos)
        info.locators.clear();
}

// Resets the entries of the module-wide table that this cursor used. The indexes come from
// returningBinds, so the entries are cleared before that list, and the next bindReturningBinds
// allocates new locators.
void freeReturningBinds(DAMcursor& c)
{
#ifndef OCIDAM7
    for (const returningBind& b : c.returningBinds) {
        outBindEntry& e = outBinds[size_t(b.outIndex)];
        if (e.locator)
            OCIDescriptorFree(e.locator, ociDescriptorLob);
        e = outBindEntry();
    }
#endif
    c.returningBinds.clear();
    c.hasReturningBinds = 0;
}

void freeBfileValues(DAMcursor& c)
{
#ifndef OCIDAM7
    // A value that was noted by a prepare function but never bound has no locator yet.
    for (bfileValue& b : c.bfileValues)
        if (b.locator)
            OCIDescriptorFree(b.locator, ociDescriptorFile);
#endif
    c.bfileValues.clear();
}

// Fetches the first piece of a LONG column after a fetch has stopped to ask for data. pieceBuffer
// then holds a 4-byte length followed by the bytes, and needData stays 1 while more pieces are
// waiting for DAMreadPieces.
int32_t startLongPiece(DAMcursor& c)
{
#ifdef OCIDAM7
    (void)c;
    return statusOk;
#else
    c.needData = 1;
    c.pieceBuffer.assign(size_t(pieceRecordSize), 0);
    void* handle = nullptr;
    uint32_t type = 0, iteration = 0, index = 0;
    uint8_t inOut = 0, piece = 0;
    ociErr* err = c.connection->errorHandle;
    if (OCIStmtGetPieceInfo(c.statementHandle, err, &handle, &type, &inOut, &iteration, &index, &piece) != ociSuccess)
        return statusFailed;
    c.pieceLength = longPiece;
    // Hands OCI the address of pieceLength: the room available going in, the size of the piece
    // after the fetch. That is why the length is copied into the buffer after the fetch and not
    // before.
    OCIStmtSetPieceInfo(handle, type, err, c.pieceBuffer.data() + 4, &c.pieceLength, piece, nullptr, nullptr);
    // With a piece pending, this call continues the current row instead of moving to the next one.
    int32_t r = OCIStmtFetch(c.statementHandle, err, 1, ociFetchNext, ociDefault);
    if (r == ociSuccess || r == ociNoData)
        c.needData = 0;
    else if (r != ociNeedData) {
        recordResult(c, r);
        return statusFailed;
    }
    std::memcpy(c.pieceBuffer.data(), &c.pieceLength, 4);
    return statusOk;
#endif
}

// Passes a column's value to the host's procedure piece by piece, with a flag of 1 on the closing
// piece. A value read to its end gives statusNoMoreRows, not statusOk. A non-zero answer from the
// procedure to an earlier piece stops the reading and becomes the result.
int32_t DAMreadPieces(DAMcursor& c, const DAMlongDataProcRecord* r)
{
    if (!r || !r->proc || r->column < 0 || size_t(r->column) >= c.selectColumns.size())
        return statusFailed;
    DAMcolumn& col = c.selectColumns[size_t(r->column)];
    const uint16_t type = uint16_t(col.moduleWord);
    std::vector<uint8_t> buffer(size_t(pieceRecordSize), 0);
    int32_t room = longPiece;
    std::memcpy(buffer.data(), &room, 4);
    uint8_t* piece = buffer.data() + 4;
    const bool isLongType = type == ociTypeLongVarchar || type == ociTypeLongVarraw;
#ifdef OCIDAM7
    if (!isLongType)
        return statusFailed;
    // The row's fetch already brought the first piece, stored as a 4-byte length and the bytes.
    // The length is clamped, and the bytes are copied just when the stored data is long enough.
    const std::vector<uint8_t>& held = c.columnInfos[size_t(r->column)].hiddenData;
    int32_t first = 0;
    if (held.size() >= 4)
        std::memcpy(&first, held.data(), 4);
    first = std::min(std::max(first, 0), longPiece);
    if (held.size() >= size_t(first) + 4)
        std::memcpy(piece, held.data() + 4, size_t(first));
    int32_t amount = first;
    int32_t offset = 0;
    for (;;) {
        // A piece shorter than 65535 bytes ends the value. A value of exactly 65535 goes out as a
        // piece that is not the last; the next read then gets 0 bytes, and an empty closing call
        // follows.
        bool last = amount < longPiece;
        if (last)
            return r->proc(piece, amount, 1) != 0 ? statusFailed : statusNoMoreRows;
        if (int16_t answer = r->proc(piece, amount, 0))
            return answer;
        if (c.connection->dbVersion == dialectOracle6)
            return statusNoMoreRows;
        offset += amount;
        uint32_t got = 0;
        // Columns are counted from 1 in this call but from 0 in the record. offset is the number
        // of bytes already delivered.
        if (oflng(&c.v7CursorArea, r->column + 1, piece, longPiece, type, &got, offset) != 0)
            return statusFailed;
        amount = int32_t(got);
        if (offset + amount == 0)
            return statusFailed;
    }
#else
    ociErr* err = c.connection->errorHandle;
    lobRecord* lob = nullptr;
    if (!isLongType) {
        const std::string& name = c.columnInfos[size_t(r->column)].name;
        // The locator is found by column name. A column without one fails here, before the
        // procedure has been called.
        for (lobRecord& l : c.lobLocators)
            if (l.columnName == name)
                lob = &l;
        if (!lob || !lob->locator)
            return statusFailed;
        // The server reads a BFILE only while it is open, so it is opened here if needed and
        // closed after the loop.
        if (type == ociTypeBfile) {
            int open = 0;
            OCILobFileIsOpen(c.connection->serviceContext, err, lob->locator, &open);
            if (!open) {
                int32_t rr = OCILobFileOpen(c.connection->serviceContext, err, lob->locator, ociFileReadOnly);
                if (rr != ociSuccess) {
                    recordResult(c, rr);
                    return statusFailed;
                }
            }
        }
    }
    uint32_t total = 0;
    bool haveLength = false;
    // LOB offsets count from 1.
    uint32_t offset = 1;
    bool firstPiece = true;
    int32_t status = statusOk;
    for (;;) {
        uint32_t amount = 0;
        bool pending = false;
        if (lob) {
            if (!haveLength) {
                int32_t rr = OCILobGetLength(c.connection->serviceContext, err, lob->locator, &total);
                if (rr != ociSuccess) {
                    recordResult(c, rr);
                    status = statusFailed;
                    break;
                }
                haveLength = true;
            }
            // Goes in as the amount wanted and comes back as the amount read, so it is set again
            // for each piece.
            amount = lobPieceSize;
            int32_t rr = OCILobRead(c.connection->serviceContext, err, lob->locator, &amount, offset, piece,
                                    lobPieceSize, nullptr, nullptr, 0, 1);
            if (rr != ociSuccess) {
                recordResult(c, rr);
                status = statusFailed;
                break;
            }
            offset += amount;
            // offset now points just behind what was read. With a total of 100 read in one piece
            // it is 101, so nothing is pending and the piece is the last one.
            pending = offset <= total;
        } else if (firstPiece) {
            // The first LONG piece was fetched before this call, by the row's fetch or by
            // startLongPiece, and is taken from the column's stored data. needData tells whether
            // the server has more.
            const std::vector<uint8_t>& held = c.columnInfos[size_t(r->column)].hiddenData;
            int32_t have = 0;
            if (held.size() >= 4)
                std::memcpy(&have, held.data(), 4);
            amount = uint32_t(std::min(std::max(have, 0), longPiece));
            if (held.size() >= amount + 4)
                std::memcpy(piece, held.data() + 4, amount);
            pending = c.needData != 0;
        } else {
            void* handle = nullptr;
            uint32_t htype = 0, iteration = 0, index = 0;
            uint8_t inOut = 0, p = 0;
            // OCI has to name the define that is waiting for data before a buffer can be set for
            // it, and the fetch then fills that buffer. This order is repeated for each further
            // piece.
            if (OCIStmtGetPieceInfo(c.statementHandle, err, &handle, &htype, &inOut, &iteration, &index, &p) !=
                ociSuccess) {
                status = statusFailed;
                break;
            }
            amount = longPiece;
            OCIStmtSetPieceInfo(handle, htype, err, piece, &amount, p, nullptr, nullptr);
            int32_t rr = OCIStmtFetch(c.statementHandle, err, 1, ociFetchNext, ociDefault);
            if (rr == ociError) {
                recordResult(c, rr);
                status = statusFailed;
                break;
            }
            pending = rr == ociNeedData;
            if (!pending)
                c.needData = 0;
        }
        firstPiece = false;
        // A LONG value that ends without further bytes still gets a closing call with length 0, so
        // the procedure learns that the value is complete.
        if (amount == 0 && !lob && !pending) {
            status = r->proc(piece, 0, 1) != 0 ? statusFailed : statusNoMoreRows;
            break;
        }
        bool last = int32_t(amount) < (lob ? lobPieceSize : longPiece) && !pending;
        if (lob && !pending)
            last = true;
        // With the Oracle 6 dialect a LONG value ends with its first piece, whatever its length.
        if (last || (!lob && c.connection->dbVersion == dialectOracle6)) {
            int16_t answer = r->proc(piece, int32_t(amount), 1);
            status = answer ? answer : statusNoMoreRows;
            break;
        }
        if (int16_t answer = r->proc(piece, int32_t(amount), 0)) {
            status = answer;
            break;
        }
    }
    // Errors inside the loop break out instead of returning, so the BFILE is closed on those paths
    // too.
    if (lob && type == ociTypeBfile)
        OCILobFileClose(c.connection->serviceContext, err, lob->locator);
    return status;
#endif
}

#ifndef OCIDAM7

// Finds out which columns of an INSERT are LOBs and prepares the RETURNING clause that brings back
// their locators. It must run before the values are bound, because bindTemporaryLob uses
// lobColumnOfMark, lobColumnNames and bfileValues. A statement that cannot be split, or a table
// that cannot be described, counts as success without LOB handling, and the describe error is
// cleared.
int32_t prepareLobInsert(DAMcursor& c, const std::string& statement)
{
    std::string table;
    std::vector<std::string> columns, values;
    c.lobColumnOfMark.clear();
    if (!splitInsert(statement, table, columns, values))
        return statusOk;
    std::vector<describedColumn> described;
    if (!callDescribeQuery(c, "select * from " + table, described)) {
        clearError(c);
        return statusOk;
    }
    // A value that begins with '[' is a mark standing for a bound host value.
    auto isMark = [](const std::string& v) { return !v.empty() && v[0] == '['; };
    std::vector<std::string> lobColumns;
    bool bfileMade = false;
    if (!columns.empty()) {
        int marks = 0;
        for (size_t k = 0; k < columns.size(); ++k) {
            std::string wanted = upperText(columns[k]);
            // Removes a qualifier, so "t.doc" is compared as "DOC".
            if (size_t dot = wanted.find('.'); dot != std::string::npos)
                wanted = wanted.substr(dot + 1);
            bool mark = k < values.size() && isMark(values[k]);
            if (mark)
                ++marks;
            for (const describedColumn& d : described) {
                std::string name = upperText(d.name);
                bool same = wanted.compare(0, name.size(), name) == 0;
                if (d.type == ociTypeLong || d.type == ociTypeLongRaw) {
                    c.errorCode = -1;
                    c.errorText = longInsertText;
                    return statusFailed;
                }
                if (!same)
                    continue;
                if (d.type == ociTypeClob || d.type == ociTypeBlob) {
                    lobColumns.push_back(name);
                    break;
                }
                if (d.type == ociTypeBfile) {
                    if (mark) {
                        // A BFILE column gets no RETURNING bind. The number of its mark is noted
                        // instead, so that bindTemporaryLob can recognize the value and build a
                        // file locator from it.
                        c.bfileValues.push_back({int16_t(marks), name, nullptr});
                        bfileMade = true;
                    }
                    break;
                }
            }
        }
    }
    int16_t index = 0;
    std::string returned, into;
    for (size_t k = 0; k < described.size(); ++k) {
        const describedColumn& d = described[k];
        std::string name = upperText(d.name);
        if (d.type == ociTypeClob || d.type == ociTypeBlob) {
            // With a column list, the LOB columns it names are returned; without one, each LOB
            // column of the table is.
            if (!columns.empty() && std::find(lobColumns.begin(), lobColumns.end(), name) == lobColumns.end())
                continue;
            // outBinds has entries 1 to maxOutBinds, so an insert with more LOB columns fails
            // instead of running past the table.
            if (index == maxOutBinds)
                return statusFailed;
            ++index;
            returningBind b;
            b.outIndex = index;
            b.placeholder = ":out" + std::to_string(index);
            b.column = name;
            b.externalType = d.type;
            c.returningBinds.push_back(b);
            returned += (returned.empty() ? "" : ",") + name;
            into += (into.empty() ? "" : ",") + b.placeholder;
        } else if (d.type == ociTypeBfile && !bfileMade && columns.empty() && k < values.size() && isMark(values[k])) {
            c.bfileValues.push_back({int16_t(k + 1), name, nullptr});
        }
    }
    for (size_t k = 0; k < lobColumns.size(); ++k)
        c.lobColumnNames += (k ? ";" : "") + lobColumns[k];
    // Adds one entry for each mark, in order, left empty when the mark's column is no LOB. For
    // columns ID, NAME and DOC with values 1, mark, mark the entries are "" and "DOC". The empty
    // ones keep the positions aligned with the mark numbers in bindTemporaryLob.
    for (size_t k = 0; k < values.size(); ++k) {
        if (!isMark(values[k]))
            continue;
        std::string column;
        if (columns.empty()) {
            if (k < described.size() && (described[k].type == ociTypeClob || described[k].type == ociTypeBlob))
                column = upperText(described[k].name);
        } else if (k < columns.size()) {
            std::string wanted = upperText(columns[k]);
            if (size_t dot = wanted.find('.'); dot != std::string::npos)
                wanted = wanted.substr(dot + 1);
            for (const describedColumn& d : described)
                if (upperText(d.name) == wanted && (d.type == ociTypeClob || d.type == ociTypeBlob))
                    column = wanted;
        }
        c.lobColumnOfMark.push_back(column);
    }
    if (!c.returningBinds.empty()) {
        // For LOB columns DOC and PIC this gives "RETURNING DOC,PIC INTO :out1,:out2". Columns and
        // placeholders are collected in the same loop, so their order agrees.
        c.returningClause = "RETURNING " + returned + " INTO " + into;
        if (c.returningClause.size() > size_t(returningClauseSize))
            return statusFailed;
        c.hasReturningBinds = 1;
    }
    return statusOk;
}

// Looks for BFILE columns alone: CLOB and BLOB values of an update travel in their temporary
// locators and need no preparation. A missing table name, a failed describe or a text without "
// SET " ends it with success.
int32_t prepareLobUpdate(DAMcursor& c, const std::string& statement, const std::string& table)
{
    if (table.empty())
        return statusOk;
    std::vector<describedColumn> described;
    if (!callDescribeQuery(c, "select * from " + table, described)) {
        clearError(c);
        return statusOk;
    }
    std::string up = upperText(statement);
    size_t set = up.find(" SET ");
    if (set == std::string::npos)
        return statusOk;
    for (const describedColumn& d : described) {
        if (d.type != ociTypeBfile)
            continue;
        std::string name = upperText(d.name);
        size_t at = up.find(name, set);
        if (at == std::string::npos)
            continue;
        size_t eq = up.find('=', at);
        if (eq == std::string::npos)
            continue;
        size_t v = up.find_first_not_of(' ', eq + 1);
        if (v != std::string::npos && up[v] == '[') {
            int marks = 0;
            for (size_t k = 0; k <= v; k = up.find("[][]", k) == std::string::npos ? v + 1 : up.find("[][]", k) + 4)
                if (up.compare(k, 4, "[][]") == 0 && k <= v)
                    ++marks;
            c.bfileValues.push_back({int16_t(marks), name, nullptr});
        }
    }
    return statusOk;
}

// Binds a large host value through a locator. A value noted for a BFILE column becomes a file
// locator; otherwise the value is written to a temporary LOB and recorded in lobLocators, from
// which writeLobValues can write it again after the statement has run. data is copied into the
// record, so the caller's buffer need not last until then.
int32_t bindTemporaryLob(DAMcursor& c, const std::string& placeholder, int16_t lobType, const uint8_t* data,
                         int32_t length, int itemNumber)
{
    // A BFILE value of this item: a file locator named by the value.
    for (bfileValue& b : c.bfileValues)
        if (b.item == itemNumber - c.placeholderBase + 1 && lobType == ociTypeBlob) {
            std::string value(reinterpret_cast<const char*>(data), size_t(std::max(length, 0)));
            // "docs&a.txt" gives the directory DOCS and the file a.txt. Without "&" the whole
            // value is the directory and the file name is empty.
            size_t amp = value.find('&');
            std::string directory = upperText(value.substr(0, amp));
            std::string file = amp == std::string::npos ? std::string() : value.substr(amp + 1);
            void* locator = nullptr;
            if (OCIDescriptorAlloc(c.connection->envHandle, &locator, ociDescriptorFile, 0, nullptr) != ociSuccess)
                return statusNoMemory;
            b.locator = static_cast<ociLob*>(locator);
            OCILobFileSetName(c.connection->envHandle, c.connection->errorHandle, &b.locator, directory.c_str(),
                              uint16_t(directory.size()), file.c_str(), uint16_t(file.size()));
            // The bind receives the address of a locator pointer, which must stay valid until
            // execution, so the pointer is copied into a buffer that the cursor keeps.
            c.executeBuffers.emplace_back(sizeof(void*));
            std::memcpy(c.executeBuffers.back().data(), &b.locator, sizeof(void*));
            return callBind(c, placeholder.c_str(), c.executeBuffers.back().data(), int32_t(sizeof(void*)),
                            ociTypeBfile, nullptr)
                       ? statusOk
                       : statusFailed;
        }
    lobRecord r;
    r.lobType = lobType;
    r.placeholder = placeholder;
    r.data.assign(reinterpret_cast<const char*>(data), size_t(std::max(length, 0)));
    // Numbers the LOB values of an insert from 1. Without column names, writeLobValues pairs this
    // number with the out-bind index.
    int lobNumber = 1;
    for (const lobRecord& l : c.lobLocators)
        if (!l.isUpdate)
            ++lobNumber;
    r.itemIndex = int16_t(lobNumber);
    void* locator = nullptr;
    if (OCIDescriptorAlloc(c.connection->envHandle, &locator, ociDescriptorLob, 0, nullptr) != ociSuccess)
        return statusNoMemory;
    r.locator = static_cast<ociLob*>(locator);
    uint32_t empty = 0;
    // Marks the locator as an empty LOB, which is what gets bound when the value has no bytes.
    OCIAttrSet(r.locator, ociDescriptorLob, &empty, 0, ociAttrLobEmpty, c.connection->errorHandle);
    // The locator carries the value itself, as a temporary LOB: a column that is no LOB (which
    // hands back no locator to write it through) gets it whole instead of an empty value.
    if (length > 0) {
        uint32_t amount = uint32_t(length);
        int32_t made = OCILobCreateTemporary(c.connection->serviceContext, c.connection->errorHandle, r.locator, 0, 0,
                                             lobType == ociTypeBlob ? ociTemporaryBlob : ociTemporaryClob, 0,
                                             ociDurationSession);
        if (made == ociSuccess)
            made = OCILobWrite(c.connection->serviceContext, c.connection->errorHandle, r.locator, &amount, 1,
                               const_cast<uint8_t*>(data), uint32_t(length), 0, nullptr, nullptr, 0, 0);
        if (made != ociSuccess) {
            recordResult(c, made);
            // The record is not in lobLocators yet, so freeLobRecords could not reach the
            // descriptor; it has to be freed here.
            OCIDescriptorFree(r.locator, ociDescriptorLob);
            return statusFailed;
        }
    }
    std::string up = upperText(c.sentText);
    if (up.compare(0, 6, "UPDATE") == 0) {
        // The temporary locator carries the value into the update itself: a locator selected
        // apart from it could not see the update's own bound conditions.
        r.isUpdate = 1;
    } else {
        std::vector<std::string> names;
        size_t start = 0;
        // Takes "DOC;PIC" apart into its names. The test for an empty list prevents a single empty
        // name.
        while (start <= c.lobColumnNames.size() && !c.lobColumnNames.empty()) {
            size_t semi = c.lobColumnNames.find(';', start);
            names.push_back(c.lobColumnNames.substr(start, semi == std::string::npos ? std::string::npos : semi - start));
            if (semi == std::string::npos)
                break;
            start = semi + 1;
        }
        // Turns the item number into a mark number counted from 1: item 5 with placeholderBase 4
        // is mark 2. If the marks were mapped to columns, that mapping decides, and an empty name
        // means no LOB column; otherwise the nth LOB value gets the nth LOB column.
        const int mark = itemNumber - c.placeholderBase + 1;
        if (!c.lobColumnOfMark.empty())
            r.columnName = mark >= 1 && size_t(mark) <= c.lobColumnOfMark.size() ? c.lobColumnOfMark[size_t(mark - 1)]
                                                                                 : std::string();
        else if (size_t(lobNumber) <= names.size())
            r.columnName = names[size_t(lobNumber - 1)];
    }
    // The newest record goes to the front, which moves the others. The bind therefore uses a copy
    // of the locator pointer in executeBuffers and not the address inside the record.
    c.lobLocators.insert(c.lobLocators.begin(), r);
    c.lobBindMode = 1;
    c.executeBuffers.emplace_back(sizeof(void*));
    std::memcpy(c.executeBuffers.back().data(), &c.lobLocators.front().locator, sizeof(void*));
    return callBind(c, placeholder.c_str(), c.executeBuffers.back().data(), int32_t(sizeof(void*)), uint16_t(lobType),
                    nullptr)
               ? statusOk
               : statusFailed;
}

// Registers the RETURNING placeholders on the prepared statement; this must happen before it is
// executed. A locator already present in the table entry is used again.
int32_t bindReturningBinds(DAMcursor& c)
{
    for (const returningBind& b : c.returningBinds) {
        outBindEntry& e = outBinds[size_t(b.outIndex)];
        if (!e.locator) {
            void* locator = nullptr;
            if (OCIDescriptorAlloc(c.connection->envHandle, &locator, ociDescriptorLob, 0, nullptr) != ociSuccess)
                return statusNoMemory;
            e.locator = static_cast<ociLob*>(locator);
        }
        ociBind* handle = nullptr;
        // No buffer is given here. The data-at-execution mode makes OCI ask for it through the
        // callbacks, which OCIBindDynamic attaches to the handle obtained by this call.
        int32_t r = OCIBindByName(c.statementHandle, &handle, c.connection->errorHandle, b.placeholder.c_str(), -1,
                                  nullptr, -1, b.externalType, nullptr, nullptr, nullptr, 0, nullptr,
                                  ociBindDataAtExecution);
        if (r != ociSuccess) {
            recordResult(c, r);
            return statusFailed;
        }
        r = OCIBindDynamic(handle, c.connection->errorHandle, nullptr, inBind,
                           reinterpret_cast<void*>(intptr_t(b.outIndex)), outBind);
        if (r != ociSuccess) {
            recordResult(c, r);
            return statusFailed;
        }
    }
    return statusOk;
}

// Writes the values into the rows' own LOBs. It must run after the statement, since the execution
// is what fills the locators in outBinds, and before freeReturningBinds and freeLobRecords release
// them.
int32_t writeLobValues(DAMcursor& c)
{
    ociErr* err = c.connection->errorHandle;
    for (lobRecord& r : c.lobLocators) {
        ociLob* target = nullptr;
        if (!r.isUpdate) {
            // A value whose column is known goes to that column's locator alone; one for a column
            // that is no LOB went with the statement itself (its locator carries it).
            const bool byName = !c.lobColumnNames.empty() || !c.lobColumnOfMark.empty();
            if (byName && r.columnName.empty())
                continue;
            // With known names the value goes to the bind of its column, otherwise the first value
            // goes to :out1, the second to :out2 and so on. If no bind matches, target stays null
            // and the value is skipped below.
            for (const returningBind& b : c.returningBinds)
                if ((byName && b.column == upperText(r.columnName)) || (!byName && b.outIndex == r.itemIndex))
                    target = outBinds[size_t(b.outIndex)].locator;
        } else if (r.columnName.empty()) {
            // An update record without a column name needs no write, because its temporary locator
            // carried the value into the statement.
            continue;
        } else {
            // The row's locator, selected FOR UPDATE on a statement of its own.
            void* h = nullptr;
            if (OCIHandleAlloc(c.connection->envHandle, &h, ociHandleStatement, 0, nullptr) != ociSuccess)
                return statusFailed;
            auto* stmt = static_cast<ociStmt*>(h);
            std::string sql = "select " + r.columnName + " from " + r.tableName +
                              (r.condition.empty() ? std::string() : " where " + r.condition) + " for update";
            ociDefine* d = nullptr;
            // Each step runs just when the ones before it succeeded, so rr keeps the first
            // failure. The row is selected FOR UPDATE because Oracle requires it to be locked
            // before its LOB is written.
            int32_t rr = OCIStmtPrepare(stmt, err, sql.c_str(), uint32_t(sql.size()), ociSyntaxNative, ociDefault);
            for (const lobRecord::conditionBind& b : r.conditionBinds)
                if (rr == ociSuccess)
                    rr = OCIBindByName(stmt, nullptr, err, b.name.c_str(), -1, const_cast<char*>(b.value.data()),
                                       b.size, b.type, nullptr, nullptr, nullptr, 0, nullptr, ociDefault);
            if (rr == ociSuccess)
                rr = OCIDefineByPos(stmt, &d, err, 1, &r.locator, int32_t(sizeof(void*)), uint16_t(r.lobType), nullptr,
                                    nullptr, nullptr, ociDefault);
            // One iteration executes the query and fetches its row at once, which places the row's
            // locator in r.locator.
            if (rr == ociSuccess)
                rr = OCIStmtExecute(c.connection->serviceContext, stmt, err, 1, 0, nullptr, nullptr, ociDefault);
            // Freed before the result is tested, so that the failing path releases the statement
            // too. The locator is a descriptor of its own and outlives it.
            OCIHandleFree(stmt, ociHandleStatement);
            if (rr != ociSuccess && rr != ociNoData) {
                recordResult(c, rr);
                return statusFailed;
            }
            target = r.locator;
        }
        // An empty value needs no write.
        if (!target || r.data.empty())
            continue;
        uint32_t amount = uint32_t(r.data.size());
        int32_t rr = OCILobWrite(c.connection->serviceContext, err, target, &amount, 1, r.data.data(),
                                 uint32_t(r.data.size()), ociPieceOne, nullptr, nullptr, 0, 1);
        if (rr != ociSuccess) {
            recordResult(c, rr);
            return statusFailed;
        }
    }
    return statusOk;
}

#endif

}  // namespace oci
