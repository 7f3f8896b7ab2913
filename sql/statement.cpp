// The cursor's message path: prepare, describe, bind, execute and fetch. See statement.h.
#include "sql/statement.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "calc/evaluator.h"
#include "calc/valueref.h"
#include "calc/vartable.h"
#include "core/strings.h"
#include "core/texts.h"
#include "datafile/dataman.h"
#include "datafile/dmforwards.h"
#include "datafile/threadctx.h"
#include "rows/qlist.h"
#include "sql/cursor.h"
#include "sql/callback.h"
#include "sql/errnums.h"
#include "sql/fetchvalues.h"
#include "sql/gate.h"
#include "sql/requesttext.h"
#include "sql/requests.h"
#include "sql/session.h"
#include "values/fldval.h"

namespace {

// Makes the session current and active for the length of an operation, as every message and
// callback of the SQL layer expects, and puts back what was there.
class activeSession {
public:
    // The old values are read in the initialiser list, before the body overwrites the globals. g_
    // has to stay the first member declared, because the three saved values are initialised
    // through it.
    explicit activeSession(SQLsession& s) : g_(SQLglobals()), current_(g_.SQLcurrentSession), active_(g_.SQLactiveSession),
                                            connection_(g_.SQLactiveConnection)
    {
        g_.SQLcurrentSession = &s;
        g_.SQLactiveSession = &s;
        g_.SQLactiveConnection = s.connection;
    }
    // Restoring here covers each way out of a scope, such as the early error returns in fetchRow,
    // and lets guards nest: an inner one gives back the session the outer one had set.
    ~activeSession()
    {
        g_.SQLcurrentSession = current_;
        g_.SQLactiveSession = active_;
        g_.SQLactiveConnection = connection_;
    }

private:
    SQLsessionGlobals& g_;
    SQLsession* current_;
    SQLsession* active_;
    SQLconnection* connection_;
};

const sqltypemap& mapOf(SQLsession& s)
{
    // One shared empty map stands in for a session without a connection or type map, so callers
    // can look up facts without a null test. It is const: setLongDataMode makes a real map before
    // changing anything.
    static const sqltypemap none;
    return s.connection && s.connection->typeMap ? *s.connection->typeMap : none;
}

void referenceValue(const FVALREF& ref, fldval& out);
// The value of bind reference i (from 0) as it is now.
void boundValue(SQLsession& s, size_t i, fldval& out);

// Encoded placeholders become the module's placeholder for their reference; the placeholder of
// each goes to placeholders (for the literals that may stand in for it).
void expandEncoded(SQLsession& s, std::string& text, std::vector<std::string>& placeholders)
{
    // An encoded placeholder contains the byte 0xFF, so a text without that byte is left as it is
    // and placeholders is not touched.
    if (text.find('\xFF') == std::string::npos)
        return;
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        // The encoded form is six bytes: @ [ 0xFF, the number's low byte, its high byte, and ].
        // The bytes 02 01 for the number give 2 + 1 * 256 = 258. The length test comes first so
        // that no byte past the end is read.
        if (i + 6 <= text.size() && text[i] == '@' && text[i + 1] == '[' && uint8_t(text[i + 2]) == 0xFF &&
            text[i + 5] == ']') {
            int n = uint8_t(text[i + 3]) | (uint8_t(text[i + 4]) << 8);
            FVALREF ref;
            // A number that SQLgetReference does not find and that is also outside bindReferences
            // is not expanded. Its bytes then go through to the output one at a time like ordinary
            // text.
            if (SQLgetReference(s, n, ref) || (n >= 1 && size_t(n) <= s.bindReferences.size())) {
                str255 placeholder;
                s.placeholderText(placeholder);
                s.appendPlaceholder(placeholder, n, ref);
                placeholder.convertCharset(STRtagInternal);
                std::string p(reinterpret_cast<const char*>(placeholder.chars()), size_t(placeholder.length()));
                // Entry n - 1 belongs to reference n. Numbers skipped on the way keep an empty
                // string, and a reference that occurs twice in the text simply stores its
                // placeholder again.
                if (placeholders.size() < size_t(n))
                    placeholders.resize(size_t(n));
                placeholders[size_t(n - 1)] = p;
                out += p;
                i += 6;
                continue;
            }
        }
        out += text[i++];
    }
    text.swap(out);
}

// The statement's bytes as the server takes them.
std::string statementBytes(SQLsession& s, std::vector<std::string>& placeholders)
{
    fldval copy;
    copy.assign(s.statementText);
    if (copy.type() != fftChar)
        copy.convToChar(0, false);
    if (copy.getEncoding() != STRtagInternal)
        copy.convCharset(STRtagInternal);
    const unsigned char* data = nullptr;
    int32_t length = 0;
    int encoding = 0;
    copy.getCharPtr(data, length, encoding);
    std::string out(reinterpret_cast<const char*>(data), size_t(length > 0 ? length : 0));
    // Expansion has to precede SQLbytesOut: it looks for the marker bytes in the internal
    // character set, and the placeholders it records are matched against internal text.
    // SQLbytesOut gets only a pointer and a length by value, so the statement keeps the length it
    // has here.
    expandEncoded(s, out, placeholders);
    SQLbytesOut(s, reinterpret_cast<unsigned char*>(out.data()), int32_t(out.size()));
    return out;
}

void boundValue(SQLsession& s, size_t i, fldval& out)
{
    // A value stored with the entry wins over its reference. Otherwise the variable is read at the
    // time of the call, so a repeated execute picks up its new contents. The caller keeps i below
    // bindReferences.size().
    const SQLbindReference& entry = s.bindReferences[i];
    if (entry.value) {
        out.assign(*entry.value);
        return;
    }
    referenceValue(entry.ref, out);
}

// The value of a bind reference as it is now.
void referenceValue(const FVALREF& ref, fldval& out)
{
    // The output is made a null character value first, so a reference that isValidRef turns down
    // is bound as null instead of keeping what out held before.
    out.setNull(fftChar, 0);
    if (DMcreate()->isValidRef(ref))
        DMgetFieldVal(ref, 0, 0, out);
}

bool isScalarNumber(int t) { return t == fftNumber || t == fftInteger; }

// The parameter's column size from the type map row's size limit and the variable's type.
int32_t columnSize(int hostType, int32_t declaredLength, int32_t limit)
{
    // A negative limit marks a type that setValue passes as long data, so no room is reserved for
    // it in the parameter's buffer.
    if (limit < 0)
        return 0;
    // With a limit of 255, a character variable declared with length 20 gets 20 and a number gets
    // 255. With a limit of 0 the type decides below: the same character variable gets 20 + 4 = 24
    // and a number gets 40.
    if (limit > 0)
        return hostType == fftChar && declaredLength > 0 ? std::min(limit, declaredLength) : limit;
    switch (hostType) {
    case fftChar: return declaredLength + 4;
    case fftBool: return 10;
    case fftDate:
    case fftSequence:
    case fftNumber:
    case fftInteger: return 40;
    default: return 0;
    }
}

}  // namespace

// ---- the bind block ------------------------------------------------------------------------------------

sqlbindblock::sqlbindblock(int count)
    : params(size_t(count)), lengths(size_t(count)), longLengths(size_t(count)), indicators(size_t(count)),
      buffers(size_t(count)), mapRows(size_t(count), -1)
{
    rowSet.columnCount = int16_t(count);
    rowSet.rowsPerBatch = 1;
    rowSet.rowsHeld = 1;
    rowSet.nextRow = 0;
    rowSet.procedure = reinterpret_cast<void*>(&DAMhostBindDataProc);
    rowSet.columns = params.data();
    // The parameters point into the block's own vectors, so these must keep the size given in the
    // constructor; a resize could move the elements and leave the module with stale addresses.
    for (size_t i = 0; i < params.size(); ++i) {
        params[i].lengths = &lengths[i];
        params[i].indicators = &indicators[i];
        params[i].longLengths = &longLengths[i];
    }
}

// ---- the cursor ------------------------------------------------------------------------------------------

sqlcursor::sqlcursor(SQLsession& session) : session_(session) {}

sqlcursor::~sqlcursor() { freeResultBuffers(); }

int sqlcursor::send(int code, const void* record)
{
    // The guard lives until the whole return expression is evaluated, so SQLmapStatus too runs
    // with this session as the active one.
    activeSession guard(session_);
    return SQLmapStatus(session_.connection, SQLsendDamMessage(session_.connection, code, record));
}

void sqlcursor::freeResultBuffers()
{
    // The description is the module's and may be gone already: it is not touched. The module
    // writes into the buffers only after a new description has given it new ones.
    resultBuffers_.clear();
    // With result null, fetchRow reports no more rows unless describe finds a row set, and
    // describe cannot take its keep path, so the next row set gets new buffers.
    result = nullptr;
}

void sqlcursor::reset()
{
    bind.reset();
    needsPrepare = needsDescribe = needsBindDescription = hasBindValues = true;
    textWasChanged = false;
    // The placeholders and the leftOut_ marks are indexed by reference number, so they have to go
    // together with the references; otherwise the next statement's variables would inherit marks
    // of this one.
    SQLfreeReferences(session_);
    placeholders.clear();
    leftOut_.clear();
    freeResultBuffers();
}

// n counts from 1. A number outside the vector, as before the first prepare, counts as not left
// out, so its variable is bound.
bool sqlcursor::leftOut(int n) const { return n >= 1 && n <= int(leftOut_.size()) && leftOut_[size_t(n - 1)]; }

bool sqlcursor::inlineLiterals(std::string& out)
{
    std::string text = statementBytes(session_, placeholders);
    size_t count = session_.bindReferences.size();
    // Sized up front and not grown afterwards, because each entry of variables holds a pointer to
    // its element here.
    std::vector<fldval> values(count);
    std::vector<SQLinlineVariable> variables(count);
    for (size_t i = 0; i < count; ++i) {
        boundValue(session_, i, values[i]);
        variables[i].value = &values[i];
        if (i < placeholders.size())
            variables[i].placeholder = placeholders[i];
    }
    str255 nullText;
    RESloadString(SQLtextNullable, nullText);
    nullText.convertCharset(STRtagInternal);
    bool changed = SQLinlineLiterals(mapOf(session_), text, variables,
                                     std::string_view(reinterpret_cast<const char*>(nullText.chars()),
                                                      size_t(nullText.length())),
                                     out);
    // A change in the set shifts the parameter positions. With three variables and the second
    // written as a literal, variables 1 and 3 fill parameters 0 and 1; once the second is bound
    // again, three parameters are needed and the old block no longer fits.
    std::vector<bool> was = leftOut_;
    leftOut_.assign(count, false);
    for (size_t i = 0; i < count; ++i)
        leftOut_[i] = variables[i].inlined;
    if (was != leftOut_)
        needsBindDescription = true;  // another set of variables is bound this time
    textWasChanged = changed;
    return changed;
}

int sqlcursor::prepare()
{
    // Tested ahead of needsPrepare, so that a statement prepared earlier is also refused once the
    // connection is no longer logged on.
    if (!session_.connection || !session_.connection->loggedOn)
        return SQLmapStatus(session_.connection, DAMstatusRefused);
    if (!needsPrepare)
        return 0;
    std::string text;
    inlineLiterals(text);
    SQLcleanStatementText(session_, text);
    // The record carries the length as a 16-bit number, so 32767 bytes is the most it can express.
    // The test follows the cleaning because the cleaned text is what is sent.
    if (text.size() > size_t(INT16_MAX))
        return SQLmapStatus(session_.connection, -SQLerrTextTooLong);
    DAMprepareRecord record{text.c_str(), int16_t(text.size()), 0, session_.intoReferences.get()};
    if (int error = send(eDAMmsgPrepare, &record))
        return error;
    // A text with literals in it holds the values of this moment, so the next execute has to
    // prepare again. Without literals the statement stays prepared and only its values are bound
    // anew. After a failed message the flag is still set, so the next call tries again.
    needsPrepare = textWasChanged;
    // A new statement has a new result: its description is asked again.
    freeResultBuffers();
    needsDescribe = true;
    return 0;
}

int sqlcursor::describe()
{
    if (!needsDescribe)
        return 0;
    DAMresultsRecord record{session_.intoReferences.get(), nullptr, 1};
    if (int error = send(eDAMmsgGetResultInfo, &record))
        return error;
    DAMrowSet* rows = record.rowSet;
    // No row set means there is nothing to fetch. needsDescribe stays set here, so a later call
    // asks the module again.
    if (!rows) {
        freeResultBuffers();
        return 0;
    }
    // These counts serve as loop bounds and buffer sizes below, so they are checked first. A row
    // set with no columns may have a null column array.
    if (rows->columnCount < 0 || rows->rowsPerBatch < 1 || (rows->columnCount > 0 && !rows->columns))
        return SQLmapStatus(session_.connection, DAMstatusModuleError);
    // The buffers survive only if the module returns the same row set and does not call it new.
    // This can happen after fetchRow has met the end of the rows, which sets needsDescribe without
    // freeing anything; execute and prepare free the buffers and so force new ones.
    bool keep = rows == result && !record.isNew;
    if (!keep) {
        freeResultBuffers();
        const sqltypemap& map = mapOf(session_);
        int64_t rowCount = rows->rowsPerBatch;
        for (int i = 0; i < rows->columnCount; ++i) {
            DAMcolumn& c = rows->columns[i];
            int32_t limit = map.facts(c.hostType, 0).sizeLimit;
            int64_t element = c.elementSize > 0 ? c.elementSize : 0;
            // A negative limit shrinks the element to 4 bytes, and a limit above 255 caps it: an
            // element of 4000 with a limit of 1000 becomes 1000. A limit from 0 to 255 leaves the
            // module's size alone.
            if (limit < 0)
                element = 4;
            else if (limit > 255)
                element = std::min<int64_t>(element, limit);
            // A column handed over as the addresses of host values holds one address a row,
            // whatever the type map says of its type's long data.
            if (c.transferType == DAMxferHostValue)
                element = std::max<int64_t>(element, int64_t(sizeof(void*)));
            // Data, lengths, indicators and long lengths, in that order. For 100 rows of 40 bytes
            // these are 4000, 400, 200 and 400 bytes. The products are 64-bit so that an oversized
            // one is caught by the test below instead of wrapping.
            int64_t bytes[4] = {rowCount * element, rowCount * 4, rowCount * 2, rowCount * 4};
            uint8_t* got[4] = {};
            for (int k = 0; k < 4; ++k) {
                if (bytes[k] > INT32_MAX)
                    return SQLmapStatus(session_.connection, -SQLerrNoMemory);
                // At least one byte is allocated, and the buffer starts zeroed. If an allocation
                // fails, result is still null and needsDescribe still set, so the next describe
                // starts over.
                auto* b = new (std::nothrow) uint8_t[size_t(std::max<int64_t>(bytes[k], 1))]();
                if (!b)
                    return SQLmapStatus(session_.connection, -SQLerrNoMemory);
                resultBuffers_.emplace_back(b);
                got[k] = b;
            }
            c.elementSize = int32_t(element);
            c.data = got[0];
            c.lengths = reinterpret_cast<int32_t*>(got[1]);
            c.indicators = reinterpret_cast<int16_t*>(got[2]);
            c.longLengths = reinterpret_cast<int32_t*>(got[3]);
        }
        // Equal counters tell fetchRow that no row is held, so its first call asks for a batch.
        rows->rowsHeld = 0;
        rows->nextRow = 0;
    }
    result = rows;
    needsDescribe = false;
    return 0;
}

int sqlcursor::execute(int32_t rows)
{
    // prepare comes first because it decides which variables become literals, and the parameter
    // count below depends on that.
    if (int error = prepare())
        return error;
    if (needsBindDescription) {
        int count = 0;
        for (size_t i = 0; i < session_.bindReferences.size(); ++i)
            if (!leftOut(int(i + 1)))
                ++count;
        // The new block starts with each map row at -1, so its parameters are described afresh.
        // With no variable left to bind there is no block, and the execute message carries 0 in
        // its place.
        bind.reset();
        if (count > 0) {
            bind.reset(new (std::nothrow) sqlbindblock(count));
            if (!bind)
                return SQLmapStatus(session_.connection, -SQLerrNoMemory);
        }
        hasBindValues = count > 0;
        needsBindDescription = false;
    }
    if (hasBindValues)
        if (int error = bindValues(rows))
            return error;
    intptr_t argument = hasBindValues && bind ? reinterpret_cast<intptr_t>(&bind->rowSet) : 0;
    int error;
    {
        activeSession guard(session_);
        error = SQLmapStatus(session_.connection, SQLsendDamMessage(session_.connection, eDAMmsgExecute, argument));
    }
    if (error)
        return error;
    // The executed statement may have a result of its own.
    freeResultBuffers();
    needsDescribe = true;
    return 0;
}

int sqlcursor::bindValues(int32_t)
{
    if (!bind)
        return 0;
    const sqltypemap& map = mapOf(session_);
    size_t n = 0;  // the parameter being filled
    // v walks the variables and n the parameters; n moves only for a variable that is really
    // bound, so the parameters stay without gaps.
    for (size_t v = 0; v < session_.bindReferences.size() && n < bind->params.size(); ++v) {
        if (leftOut(int(v + 1)))
            continue;
        sqlbindparam param(*bind, n++);
        fldval value;
        boundValue(session_, v, value);
        // A parameter is described once in the life of its block. The variable's declared type is
        // preferred; when there is none, the type of the current value is used, and only a
        // character value brings its length along.
        if (!param.described()) {
            DMtypedesc declared;
            if (!DMcreate()->getRefType(session_.bindReferences[v].ref, declared, nullptr, false) || !declared.type) {
                declared.type = ffttype(value.type());
                declared.subtype = int16_t(value.subtype());
                declared.length = value.type() == fftChar ? value.getDataSize() : 0;
            }
            param.describe(map, declared, int(v + 1));
        }
        if (int error = param.setValue(map, value, session_))
            return error;
    }
    // A parameter left without a variable goes as null, not with a value of an earlier execute.
    for (; n < bind->params.size(); ++n)
        sqlbindparam(*bind, n).clear();
    return 0;
}

// ---- one bind parameter ----------------------------------------------------------------------------------

void sqlbindparam::describe(const sqltypemap& map, const DMtypedesc& declared, int bindNumber)
{
    DAMcolumn& p = block_.params[n_];
    int hostType = int(declared.type);
    int key = SQLtypeMapKey(hostType, declared.subtype);
    int row = map.find(hostType, key);
    SQLtypeFacts facts = map.facts(hostType, declared.subtype);
    p.hostType = int16_t(hostType);
    p.transferType = int16_t(row ? map.rows[row - 1].bufferType : facts.bufferType);
    // For the two number types the scale is what the subtype exceeds the map key by: subtype 2
    // with key 0 gives scale 2. Other types get 0.
    p.scale = int16_t(isScalarNumber(hostType) ? declared.subtype - key : 0);
    p.elementSize = columnSize(hostType, declared.length, facts.sizeLimit);
    p.bindNumber = int16_t(bindNumber);
    // find counts rows from 1 and gives 0 for none, while mapRows holds an index from 0. Either
    // way the entry leaves its initial -1.
    block_.mapRows[n_] = row ? row - 1 : 0;
    block_.lengths[n_] = 0;
    block_.indicators[n_] = 0;
    block_.longLengths[n_] = 0;
}

void sqlbindparam::clear()
{
    // The data buffer is not emptied: the null indicator and the zero lengths mark the parameter
    // as having no value.
    DAMcolumn& p = block_.params[n_];
    p.handedOver = 0;
    p.totalLength = 0;
    p.finished = 0;
    block_.indicators[n_] = DAMindicatorNull;
    block_.lengths[n_] = 0;
    block_.longLengths[n_] = 0;
}

int sqlbindparam::setValue(const sqltypemap& map, fldval& value, SQLsession& session)
{
    DAMcolumn& p = block_.params[n_];
    std::vector<uint8_t>& buffer = block_.buffers[n_];
    // Made on the first value and reused by later executes. The size comes from describe, which
    // therefore has to run before this.
    if (buffer.empty())
        buffer.assign(size_t(p.elementSize) + 4, 0);
    p.data = buffer.data();
    if (value.isNull()) {
        clear();
        return 0;
    }
    p.handedOver = 0;
    p.totalLength = 0;
    p.finished = 0;
    block_.indicators[n_] = 0;
    SQLtypeFacts facts = map.facts(value.type(), value.subtype());
    int32_t size = value.getDataSize();
    // The limit is looked up for the value's present type. With a limit of 255, a value of 300
    // bytes goes as long data and one of 255 bytes is converted into the buffer; a limit of 0
    // always means conversion.
    if (facts.sizeLimit < 0 || (facts.sizeLimit > 0 && facts.sizeLimit < size)) {
        // Passed as long data: the module asks for the pieces (DAMhostBindDataProc).
        block_.lengths[n_] = size;
        block_.longLengths[n_] = facts.longDataSize < 0 ? size : facts.longDataSize;
        return 0;
    }
    // Starts as the parameter's column size; what it holds after the conversion is recorded as the
    // value's length.
    int32_t length = p.elementSize;
    int32_t third = 0;
    const char* format = value.type() == fftDate && !facts.dateFormat.empty() ? facts.dateFormat.c_str() : nullptr;
    if (int error = SQLvalueToBuffer(value, buffer.data(), length, third, p.transferType, p.scale, format, &session))
        return SQLmapStatus(session.connection, -error);
    block_.lengths[n_] = length;
    block_.longLengths[n_] = third;
    return 0;
}

int sqlcursor::fetchRow(const RECREF& ctx)
{
    if (int error = describe())
        return error;
    if (!result)
        return SQLnoMoreRows;
    // Each call delivers one row. With 100 rows held, rows 0 to 99 come from the buffers and the
    // next call sends a fetch message. rowsHeld is zeroed first, so afterwards it tells what this
    // message brought.
    if (result->nextRow >= result->rowsHeld) {
        result->nextRow = 0;
        result->rowsHeld = 0;
        int32_t listMax = list ? list->maxRows() : 0;
        int32_t listRows = list ? list->rowCount() : 0;
        DAMfetchRecord record{SQLfetchBudget(destination, listMax, listRows, false, 0), 0,
                              reinterpret_cast<void*>(&SQLlongDataPiece)};
        // Must precede the message, since SQLlongDataPiece fills pieces while the module is
        // handling it.
        pieces.clear();
        int16_t status;
        {
            activeSession guard(session_);
            status = SQLsendDamMessage(session_.connection, eDAMmsgFetch, &record);
        }
        if (status == SQLnoMoreRows) {
            needsDescribe = true;
            return SQLnoMoreRows;
        }
        if (status)
            return SQLmapStatus(session_.connection, status);
        if (result->rowsHeld <= 0)
            return SQLnoMoreRows;
        // The buffers were sized for rowsPerBatch rows, so a higher count would make the
        // conversions read past their ends.
        if (result->rowsHeld > result->rowsPerBatch)
            return SQLmapStatus(session_.connection, DAMstatusModuleError);
    }
    int32_t row = result->nextRow;
    activeSession guard(session_);
    int mode = session_.connection ? session_.connection->capability : 0;
    // Taken once, before the first column is stored, so that all columns land in the same row
    // although storing the first may already have grown the list.
    int32_t listRow = list ? list->rowCount() + 1 : 0;
    for (int i = 0; i < result->columnCount; ++i) {
        DAMcolumn& column = result->columns[i];
        // A column the module handed over in pieces comes from them; any other it keeps is left
        // as it is.
        longPieces* held = nullptr;
        if (column.indicators && column.indicators[row] == DAMindicatorKeep) {
            if (size_t(i) >= pieces.size() || !pieces[size_t(i)].whole)
                continue;
            held = &pieces[size_t(i)];
        }
        // Pieces are kept per column, not per row, so they are dropped as soon as one row has used
        // them; a later row of the batch cannot take the same value again.
        auto convert = [&](const FVALREF* target, fldval& value) {
            if (!held)
                return SQLconvertColumn(column, value, target, ctx, row, session_, mode, false, i, false);
            SQLpiecesValue(column, held->bytes, target, session_, value);
            *held = longPieces{};
            return 0;
        };
        switch (destination) {
        case SQLintoVariables: {
            SQLintoBlock* into = session_.intoReferences.get();
            // The break leaves only the switch: a column beyond the given variables is skipped and
            // the loop goes on. The value array case does the same.
            if (!into || i >= into->count)
                break;
            const FVALREF& target = into->entries[i].ref;
            fldval value;
            if (int error = convert(&target, value))
                return error;
            if (int error = DMassignFieldRef(nullptr, target, value, 0))
                return error;
            break;
        }
        case SQLintoList:
        case SQLintoListAgain: {
            if (!list)
                return SQLmapStatus(session_.connection, DAMstatusRefused);
            fldval value;
            if (int error = convert(nullptr, value))
                return error;
            if (int error = list->putColValGrow(listRow, i + 1, value, false))
                return error;
            break;
        }
        case SQLintoValueArray: {
            if (!valueArray || size_t(i) >= valueArray->size())
                break;
            fldval value;
            if (int error = convert(nullptr, value))
                return error;
            (*valueArray)[size_t(i)].take(value);
            break;
        }
        case SQLintoFile:
        case SQLintoText: {
            fldval value;
            if (int error = convert(nullptr, value))
                return error;
            if (destination == SQLintoText) {
                if (int error = SQLwriteTextColumn(session_, i + 1, value))
                    return error;
            } else if (SQLwriteFileColumn(session_, i + 1, value)) {
                return SQLmapStatus(session_.connection, DAMstatusRefused);
            }
            break;
        }
        default: return SQLmapStatus(session_.connection, DAMstatusRefused);
        }
    }
    // Reached only when the whole row is delivered. After an error in some column the position
    // stays, and the next call starts the same row again.
    ++result->nextRow;
    return 0;
}

namespace {

// The host's word of a long value the module hands over in pieces.
constexpr int32_t longCollecting = 1;
constexpr int32_t longPassedOver = 2;

}  // namespace

int16_t SQLlongDataPiece(int32_t column, DAMrowSet* result, const void* piece, int32_t length,
                         int32_t* holder) noexcept
{
    // The module's callback carries no session, so the active one is used; the guard in fetchRow
    // has set it for the length of the fetch message.
    SQLsession* s = SQLglobals().SQLactiveSession;
    if (!s || !holder || column < 0 || length < 0 || (length > 0 && !piece))
        return DAMstatusRefused;
    sqlcursor& c = SQLcursorOf(*s);
    const DAMrowSet* described = c.result ? c.result : result;
    if (!described || column >= described->columnCount)
        return DAMstatusRefused;
    try {
        // The holder keeps the state between calls. Pieces of 4000, 4000 and 100 bytes and then a
        // length of 0 take it from 0 to collecting, gather 8100 bytes, mark the value whole and
        // return it to 0. A first call with length 0 gives a whole, empty value.
        if (*holder == 0) {  // the first piece of the value: is there a place for it?
            const SQLintoBlock* into = s->intoReferences.get();
            bool place = false;
            switch (c.destination) {
            case SQLintoVariables: place = into && column < into->count; break;
            case SQLintoList:
            case SQLintoFile:
            case SQLintoText:
            case SQLintoListAgain: place = true; break;
            case SQLintoValueArray: place = c.valueArray && size_t(column) < c.valueArray->size(); break;
            default: break;
            }
            // A column the destination has no place for is passed over, as a short one is: refusing
            // it would fail the whole fetch for a value nobody asked for.
            if (c.pieces.size() < size_t(described->columnCount))
                c.pieces.resize(size_t(described->columnCount));
            c.pieces[size_t(column)] = sqlcursor::longPieces{};
            *holder = place ? longCollecting : longPassedOver;
        }
        if (*holder == longPassedOver) {
            if (length == 0)
                *holder = 0;
            return 0;
        }
        if (*holder != longCollecting || size_t(column) >= c.pieces.size())
            return DAMstatusRefused;
        sqlcursor::longPieces& p = c.pieces[size_t(column)];
        if (length > 0) {
            const auto* bytes = static_cast<const unsigned char*>(piece);
            p.bytes.insert(p.bytes.end(), bytes, bytes + length);  // grows geometrically
            return 0;
        }
        p.whole = true;
        *holder = 0;
        return 0;
    } catch (...) {
        // Growing the vectors can throw, and an exception leaving a noexcept function would end
        // the program, so it is turned into a status for the module.
        return DAMstatusNoMemory;
    }
}

int sqlcursor::setLongDataMode(int mode, std::string_view limits)
{
    if (!session_.connection)
        return mode;
    if (!session_.connection->typeMap)
        session_.connection->typeMap = std::make_unique<sqltypemap>();
    return SQLtypeMapLongDataMode(*session_.connection->typeMap, mode, limits);
}

int sqlcursor::setDestination(int code, qlist* given)
{
    int d = SQLdestinationOfCode(code);
    // Both refusals come before any member is changed, so a failed call leaves the earlier
    // destination and list in force.
    if (d < 0)
        return -1;
    qlist* target = d == SQLintoList ? given : d == SQLintoListAgain ? ownList : nullptr;
    if ((d == SQLintoList || d == SQLintoListAgain) && !target)
        return -1;
    destination = d;
    list = target;
    // Noted only for a list with a row maximum; otherwise the start is 0.
    listStartRows = list && list->maxRows() > 0 ? list->rowCount() : 0;
    return 0;
}

// ---- the statement builder over a session ----------------------------------------------------------

sqlbuilder::sqlbuilder(SQLsession& session) : session_(session) {}

bool sqlbuilder::isEmpty() { return session_.statementText.getDataSize() == 0; }

void sqlbuilder::appendChar(char c) { appendLiteral(reinterpret_cast<const uint8_t*>(&c), 1); }

// A calculation's result: never SQL of its own (requesttext.h). The empty result of a text function
// that wrote its part into the statement itself adds nothing more.
void sqlbuilder::appendText(const uint8_t* text, int32_t length)
{
    if (std::exchange(SQLthreadStateOf().wroteIntoBuilder, false) && length <= 0)
        return;
    int e = SQLappendValueText(session_, text, length);
    // Only the first error is kept, while later parts are still appended. SQLrunText looks at it
    // once the whole text is assembled.
    if (e && !error)
        error = e;
}

void sqlbuilder::appendPlaceholder(const strxxx& placeholder)
{
    int e = 0;
    session_.appendText(placeholder.chars(), placeholder.length(), e, placeholder.tag());
    if (e && !error)
        error = e;
}

void sqlbuilder::appendLiteral(const uint8_t* text, int32_t length)
{
    int e = 0;
    session_.appendText(text, length, e, STRtagInternal);
    if (e && !error)
        error = e;
}

void sqlbuilder::nextPlaceholder(strxxx& out)
{
    session_.placeholderText(out);
    int n = session_.referenceCount();
    FVALREF ref;
    // Without a reference under the current count, the plain placeholder text is returned with no
    // number-specific part added.
    if (SQLgetReference(session_, n, ref))
        session_.appendPlaceholder(out, n, ref);
    out.convertCharset(STRtagInternal);
}

int sqlbuilder::addBindVariable(const FVALREF& ref) { return session_.addReference(ref); }

void sqlbuilder::registerBindVariable(int number, const strxxx& placeholder)
{
    sqlcursor& c = SQLcursorOf(session_);
    if (number < 1)
        return;
    if (c.placeholders.size() < size_t(number))
        c.placeholders.resize(size_t(number));
    // The placeholder is stored in the internal character set, as expandEncoded stores it, because
    // inlineLiterals hands both to the same search of the statement.
    str255 internal;
    internal = placeholder;
    internal.convertCharset(STRtagInternal);
    c.placeholders[size_t(number - 1)].assign(reinterpret_cast<const char*>(internal.chars()),
                                              size_t(internal.length()));
}

void sqlbuilder::reportError(int e)
{
    if (!error)
        error = e;
    SQLmapStatus(session_.connection, -e);
}

sqlcursor& SQLcursorOf(SQLsession& s)
{
    // Made on first use and owned by the session, so the returned reference is good only as long
    // as the session keeps this cursor.
    if (!s.cursor)
        s.cursor = std::make_unique<sqlcursor>(s);
    return *s.cursor;
}

void SQLclearStatement(SQLsession& s)
{
    s.statementText.setCharData(STRtagInternal, "", 0, 0);
    SQLcursorOf(s).reset();
}

void SQLreleaseStatementBuffers(SQLsession& s)
{
    sqlcursor& c = SQLcursorOf(s);
    c.bind.reset();
    // The flag has to go with the block: without it execute would not build a new one, bindValues
    // would return at once, and the statement would be sent without its values.
    c.needsBindDescription = true;
}

int SQLrunText(const RECREF& ctx, const uint8_t* tokens, int32_t length)
{
    SQLsession* s = SQLglobals().SQLcurrentSession;
    if (!s)
        return SQLmapStatus(nullptr, DAMstatusRefused);
    SQLconnection* c = s->connection;
    // Cleared at the start so that the lastError read after the execute belongs to this run and
    // not to an earlier one.
    if (c)
        c->lastError = 0;
    SQLsetRunningContext(ctx);
    s->inUse = 1;
    SQLclearStatement(*s);
    sqlbuilder builder(*s);
    int error = 0;
    {
        // The scope ends before the statement is executed, so the builder is announced as the
        // current command only while the text is assembled.
        SQLinsideCommand inside(&builder);
        error = CALCassembleSqlText(DMcurrentTrans(), ctx, 32, tokens, length, builder, true);
    }
    // The assembly's own error comes first, then the first one the builder kept; the statement is
    // executed only if there is neither. All these paths reach the clean-up at the end.
    if (!error)
        error = builder.error;
    if (!error)
        error = SQLcursorOf(*s).execute(1);
    if (!error && c)
        error = c->lastError;
    s->inUse = 0;
    SQLclearRunningContext();
    return error;
}

namespace {
RECREF runningContext;
bool running = false;
}  // namespace

void SQLsetRunningContext(const RECREF& ctx)
{
    runningContext = ctx;
    running = true;
}

void SQLclearRunningContext()
{
    running = false;
    runningContext = RECREF{};
}

// The pointer leads to the one shared context, so its contents change with the next set or clear;
// it is null while nothing runs.
const RECREF* SQLrunningContext() { return running ? &runningContext : nullptr; }
