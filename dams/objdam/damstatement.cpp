// The statement of the object data access framework: its methods and properties, the statement
// states, bind variables through the host's parser, the fetch of results into lists, rows,
// variables and files, and the catalog result sets.
#include <cstdio>
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "dams/objdam/damframework.h"
#include "dams/objdam/damids.h"

namespace dam {

namespace {

constexpr int cursorBusy = 3;
constexpr int32_t rowSubtype = 1;

int32_t memberOf(EXTCompInfo* info) { return info && info->params ? info->params->memberId : 0; }

// Treats a parameter without a value like one that was not passed, so callers need a single null
// test before they read it.
EXTParamInfo* paramEntry(EXTCompInfo* info, int n)
{
    EXTParamInfo* p = ECOfindParamNum(info, n);
    return p && p->value ? p : nullptr;
}

void returnLong(EXTCompInfo* info, int32_t n)
{
    EXTfldval v;
    v.setLong(n);
    ECOaddParam(info, &v);
}

void returnBool(EXTCompInfo* info, bool b)
{
    EXTfldval v;
    v.setBool(b);
    ECOaddParam(info, &v);
}

void returnText(EXTCompInfo* info, const std::string& text)
{
    EXTfldval v;
    v.setChar(text.data(), int32_t(text.size()));
    ECOaddParam(info, &v);
}

void returnConstant(EXTCompInfo* info, int32_t first, int32_t last, int32_t n)
{
    EXTfldval v;
    v.setConstOrLong(first, last, n);
    ECOaddParam(info, &v);
}

}  // namespace

// The delimiters start as tab (9) between columns and carriage return (13) between rows;
// fetchToFileMethod writes them and the properties can replace them.
DAMstatement::DAMstatement()
{
    columnDelimiter_.assign(std::string(1, char(9)));
    rowDelimiter_.assign(std::string(1, char(13)));
}

// A statement that was attached takes itself off its session, which would otherwise keep a pointer
// to a destroyed object.
DAMstatement::~DAMstatement()
{
    if (session_)
        session_->removeStatement(this);
}

void DAMstatement::attach(DAMsession* session, const std::string& name, bool stripSpaces)
{
    session_ = session;
    name_.assign(name);
    stripSpaces_ = stripSpaces;
}

// The error record gets a callback along with the code, through which it can ask the server side
// for the native code and text belonging to this failure.
void DAMstatement::setError(int32_t code)
{
    errors_.record(code, [this](int32_t& native, std::string& text) { return nextNativeError(native, text); });
}

// Brings the statement back to stateCleared from whatever state it is in. The server's clear()
// runs first, while the buffers and binds still exist. Its answer is only returned: the reset
// below happens even if it fails.
bool DAMstatement::clearStatement()
{
    bool ok = clear();
    results_.clear();
    parameters_.clear();
    binds_.free();
    bindCount_ = 0;
    sqlText_.clear();
    rpcReturnValue_.reset();
    state_ = stateCleared;
    executedOnce_ = false;
    resultsPending_ = false;
    columnCount_ = 0;
    target_.reset();
    return ok;
}

// Gives up unread results but keeps the prepared text and its binds. If closeResults fails, the
// pending flag and the state stay as they were. The comparison with statePrepared relies on the
// numeric order of the state constants; executedOnce_ is not touched.
bool DAMstatement::closeOpenResults()
{
    if (resultsPending_ && !closeResults())
        return false;
    resultsPending_ = false;
    if (state_ > statePrepared)
        state_ = statePrepared;
    return true;
}

// Builds one parameter buffer for each bind variable the host's parser found, sized by the
// session's type table and then by the bind's own length. It needs session_ and a filled binds_,
// so prepareStatementText checks the one and fills the other first. With no binds it succeeds
// without calling the server side.
bool DAMstatement::describeBindParameters()
{
    const DAMtypeTable* types = session_->typeTable();
    if (!types) {
        setError(errNoTypeTable);
        return false;
    }
    bindCount_ = int16_t(binds_.count());
    parameters_.resize(bindCount_);
    for (int i = 1; i <= bindCount_; ++i) {
        DAMcolumnBuffer& b = *parameters_.at(i);
        // Binds count from 0 and parameter buffers from 1, hence the i - 1 in each access to
        // binds_.
        const int32_t type = binds_.type(i - 1), subtype = binds_.subtype(i - 1);
        const DAMtypeEntry& e = types->entryOf(type, subtype);
        b.typeClass = e.typeClass;
        b.bufferKind = e.bufferKind;
        b.rowSize = e.bufferLength;
        // Text gets one place more than its declared length: a bind of length 10 needs at least
        // 11, and the table's size is kept if that is larger.
        if (type == fftChar && binds_.length(i - 1) > 0)
            b.rowSize = std::max(b.rowSize, binds_.length(i - 1) + 1);
        // For types that can hold large values the buffer is raised to the smaller of the blob
        // size and the chunk size. With a blob size of 1000 and a chunk size of 400, rowSize
        // becomes at least 400.
        if (type == fftPicture || type == fftBinary || type == fftList || type == fftRow || type == fftObject)
            b.rowSize = std::max(b.rowSize, std::min(session_->blobSize(), session_->lobChunkSize()));
        b.hostType = type;
        b.hostSubtype = subtype;
        // The low five bits of a number's subtype are its decimal places, so subtype 2 gives 2;
        // other types get 0.
        b.decimalPlaces = int16_t(type == fftNumber ? (subtype & 0x1F) : 0);
        b.direction = binds_.direction(i - 1);
        b.transferState = b.direction == directionOut ? transferOutOnly : transferNone;
        b.statement = this;
        b.bindPosition = i;
        if (!b.allocate(1)) {
            setError(errBufferAlloc);
            return false;
        }
    }
    return bindCount_ == 0 || defineBindParameters();
}

bool DAMstatement::prepareMethod(EXTCompInfo* info)
{
    EXTfldval textValue;
    if (EXTParamInfo* p = paramEntry(info, 1)) {
        EXTfldval v(p->value);
        textValue.assign(v);
    }
    return prepareStatementText(info, textValue);
}

// Parses the binds, maps the text, describes the parameters, prepares and then binds the input
// parameters, in that order. A failure in any of these steps clears the statement again, so it is
// never left half prepared. The session tests come before this and leave the existing statement
// untouched.
bool DAMstatement::prepareStatementText(EXTCompInfo* info, EXTfldval& textValue)
{
    const std::string text = textValue.getChar();
    if (!session_) {
        setError(errNoSessionObject);
        return false;
    }
    if (!session_->loggedOn()) {
        setError(errRpcNotLoggedOn);
        return false;
    }
    // Results, buffers and binds of an earlier statement must go before new ones are described.
    // This also resets executedOnce_, which would make executeMethod refuse.
    if (state_ != stateCleared)
        clearStatement();
    // The host replaces every bind variable by the session's placeholder and lists them.
    EXTfldval replaced;
    binds_.free();
    if (!text.empty() &&
        ECOsqlParseBinds(info->context, textValue, session_->bindPlaceholder().text().c_str(), replaced, binds_.host()) != 0) {
        setError(errPrepareFailed);
        clearStatement();
        return false;
    }
    // Mapping works on the text after the bind variables were replaced, so their names do not pass
    // through it. Empty text skips both the parser and prepare() and still ends as a prepared
    // statement.
    std::string sql = text.empty() ? std::string() : replaced.getChar();
    session_->mapOut(sql);
    if (!describeBindParameters()) {
        setError(errPrepareFailed);
        clearStatement();
        return false;
    }
    ECOsetCursor(cursorBusy);
    bool ok = sql.empty() || prepare(sql);
    // Only input parameters are bound at this point. Output and in-out parameters wait for
    // executeMethod. The test of ok in the loop condition stops at the first failure.
    for (int i = 1; ok && i <= bindCount_; ++i)
        if (parameters_.at(i)->direction == directionIn)
            ok = bindParameter(i);
    if (!ok) {
        setError(errPrepareFailed);
        clearStatement();
        return false;
    }
    state_ = statePrepared;
    // The text is kept as the caller wrote it, with its bind variables, and not in the form sent
    // to the server. It is stored last because clearStatement empties it.
    sqlText_ = text;
    return true;
}

// Rebuilds the result buffers for columnCount_ columns, so describeResults() or moreResults() must
// have run before. It runs after an execute, after a catalog call and when fetchRows reaches a
// further result set.
bool DAMstatement::describeResultColumns()
{
    if (!session_) {
        setError(errNoSessionObject);
        return false;
    }
    results_.resize(columnCount_);
    // Setting the state here also takes it out of stateFetching, which makes the next fetchRows
    // allocate and prepare the new buffers.
    state_ = executedOnce_ ? stateExecutedOnce : stateExecuted;
    for (int i = 1; i <= columnCount_; ++i) {
        DAMcolumnBuffer& c = *results_.at(i);
        c.statement = this;
        if (!describeColumn(i, c))
            return false;
        const bool large = c.bufferKind == kindBinary || c.dataLength >= largeLength;
        int32_t length = c.dataLength + (c.bufferKind == kindText ? 1 : 0);
        // A size given by describeColumn is kept. Otherwise a text column of length 20 gets 21 and
        // a column of length 0 that is not text gets 1. Binary columns, those of largeLength or
        // more and those above the session's threshold are read in chunks instead.
        if (!large && c.dataLength <= session_->lobThreshold()) {
            if (c.rowSize <= 0)
                c.rowSize = std::max(length, 1);
        } else {
            c.setChunked(true);
            c.rowSize = session_->lobChunkSize();
        }
    }
    afterDescribing();
    return true;
}

// Runs a prepared statement, and may do so repeatedly: it closes results still open, reads the
// bind values again, binds, executes, and describes the columns if there are any. After true,
// resultsPending_ tells whether there is something to fetch.
bool DAMstatement::executeMethod()
{
    // Accepts the states from statePrepared to stateFetching, which depends on their numeric
    // order. A statement run by execDirectMethod or a catalog call has executedOnce_ set and must
    // be prepared anew.
    if (!session_ || executedOnce_ || state_ < statePrepared || state_ > stateFetching) {
        setError(errCannotExecute);
        return false;
    }
    if (resultsPending_)
        closeResults();
    resultsPending_ = false;
    rowsFetched_ = 0;
    batchPosition_ = batchRows_ = 0;
    if (bindCount_ > 0) {
        // The host reads the variables now and not at prepare time, so each run uses their current
        // values. record_ gives it the context of the call in progress.
        if (ECOsqlReadBinds(record_ ? record_->context : nullptr, binds_.host()) == 0) {
            for (int i = 1; i <= bindCount_; ++i) {
                DAMcolumnBuffer& b = *parameters_.at(i);
                b.value = std::make_unique<EXTfldval>(binds_.value(i - 1));
                if (!b.fillFromValue(*this, true)) {
                    setError(errReadParameters);
                    return false;
                }
            }
        }
        // One in-out parameter is enough: inOutParameters() is called once for the whole
        // statement, with the state set back to statePrepared, and the loop ends. Output and then
        // input parameters are bound after it.
        for (int i = 1; i <= bindCount_; ++i)
            if (parameters_.at(i)->direction == directionInOut) {
                state_ = statePrepared;
                inOutParameters();
                break;
            }
        for (int i = 1; i <= bindCount_; ++i)
            if (parameters_.at(i)->direction == directionOut && !bindParameter(i)) {
                setError(errBindOutput);
                return false;
            }
        for (int i = 1; i <= bindCount_; ++i)
            if (parameters_.at(i)->direction == directionIn && !bindParameter(i)) {
                setError(errReadParameters);
                return false;
            }
    }
    ECOsetCursor(cursorBusy);
    // In the automatic transaction mode, and only where the session allows transactions, a failed
    // execute rolls back and one without result columns commits. With result columns no commit is
    // made here, since the rows are still to be fetched.
    const bool automatic = session_->transactionMode() == 0 && session_->allowsTransactions();
    if (!execute()) {
        if (automatic)
            session_->rollback();
        setError(errExecuteFailed);
        return false;
    }
    if (!readOutputParameters()) {
        setError(errReadOutput);
        return false;
    }
    state_ = stateExecuted;
    describeResults();
    if (columnCount_ == 0) {
        if (automatic)
            session_->commit();
        return true;
    }
    resultsPending_ = true;
    return describeResultColumns();
}

// Executes text once, without leaving a statement that executeMethod would accept. Where the
// session supports it the text goes to executeDirect as given, without the host's bind parser;
// otherwise prepareMethod and executeMethod do the work.
bool DAMstatement::execDirectMethod(EXTCompInfo* info)
{
    if (!session_) {
        setError(errNoSession);
        return false;
    }
    bool ok;
    if (session_->supportsDirectExecution()) {
        std::string text;
        if (EXTParamInfo* p = paramEntry(info, 1)) {
            EXTfldval v(p->value);
            text = v.getChar();
        }
        if (state_ != stateCleared)
            clearStatement();
        ok = executeDirect(text);
        if (ok) {
            executedOnce_ = true;
            describeResults();
            resultsPending_ = columnCount_ > 0;
        }
    } else {
        ok = prepareMethod(info) && executeMethod();
        // Set only after executeMethod, which refuses to run while this flag is on.
        executedOnce_ = true;
        if (ok)
            state_ = stateExecutedOnce;
    }
    // The direct path describes its columns here for the first time. The other path has already
    // done so in executeMethod and does it again, now with executedOnce_ set, so that state_ ends
    // as stateExecutedOnce.
    if (ok && resultsPending_)
        ok = describeResultColumns();
    return ok;
}

// Lists name and type of each column of a catalog result, chosen by resultKind_. The value indexes
// all three tables, so a new kind or column has to be entered in layouts, names and counts alike,
// and in the counts that getProperty keeps.
void DAMstatement::catalogLayout(std::vector<std::pair<std::string, int32_t>>& columns) const
{
    // Catalog result layouts: column names from the module's string table and their types.
    static const int32_t layouts[6][15] = {
        {0},
        {fftChar, fftChar, fftInteger, fftChar, fftRow},
        {fftChar, fftChar, fftChar, fftChar, fftInteger, fftInteger, fftChar, fftInteger, fftInteger, fftInteger,
         fftInteger, fftInteger, fftChar, fftRow},
        {fftChar, fftChar, fftChar, fftChar, fftInteger, fftInteger, fftRow},
        {fftChar, fftChar, fftChar, fftRow},
        {fftInteger, fftInteger, fftInteger, fftInteger, fftInteger, fftInteger, fftChar, fftChar, fftChar, fftChar,
         fftChar, fftInteger, fftRow},
    };
    static const int32_t names[6][15] = {
        {0},
        {12001, 12002, 12003, 12004, 12005},
        {12006, 12001, 12007, 12008, 12009, 12010, 12011, 12012, 12013, 12014, 12015, 12016, 12004, 12005},
        {12006, 12001, 12007, 12017, 12018, 12019, 12005},
        {12006, 12001, 12020, 12005},
        {12009, 12010, 12012, 12022, 12021, 12021, 12006, 12001, 12023, 12008, 12011, 12013, 12005},
    };
    static const int counts[6] = {0, 5, 14, 7, 4, 13};
    columns.clear();
    for (int i = 0; i < counts[resultKind_]; ++i)
        columns.emplace_back(RESloadString(ECOownModule(), names[resultKind_][i]), layouts[resultKind_][i]);
}

// Gives columns only to a target that has none; a list the caller already defined keeps its
// columns, and fetchRows converts the values to their types. SQL results take the described
// columns, catalog results the fixed layout with length 255 for text.
void DAMstatement::defineTarget(EXTqlist& target)
{
    if (target.colCnt() > 0)
        return;
    if (resultKind_ == resultsSql) {
        for (int i = 1; i <= results_.count(); ++i) {
            DAMcolumnBuffer& c = *results_.at(i);
            target.defineCol(i, c.hostType, c.hostSubtype, c.dataLength, 0, &c.name);
        }
        return;
    }
    std::vector<std::pair<std::string, int32_t>> layout;
    catalogLayout(layout);
    for (size_t i = 0; i < layout.size(); ++i) {
        str255 name;
        name.assign(layout[i].first);
        target.defineCol(int32_t(i + 1), layout[i].second, 0, layout[i].second == fftChar ? 255 : 0, 0, &name);
    }
}

// Answers 0 when the wanted rows were read, 1 at the end of the result set and 2 on error. The end
// can come with rows: asking for 10 when 3 are left gives 1 with rowsFetched_ at 3. When exactly
// 10 are left the answer is 0, and the next call finds the end.
int DAMstatement::fetchRows(EXTqlist& target, int32_t count, bool rowMode)
{
    // Buffers are allocated and columns prepared once per result set. Later calls find
    // stateFetching and go on reading.
    if (state_ != stateFetching) {
        for (int i = 1; i <= results_.count(); ++i) {
            DAMcolumnBuffer& c = *results_.at(i);
            if (!c.allocate(batchSize_)) {
                setError(errAllocate);
                return 2;
            }
            if (!prepareColumn(i, c)) {
                setError(errPrepareColumn);
                return 2;
            }
        }
        state_ = stateFetching;
    }
    rowsFetched_ = 0;
    int answer = 0;
    while (rowMode ? rowsFetched_ < 1 : rowsFetched_ < count) {
        int r = fetchNextRow();
        if (r == 1) {
            answer = 1;
            break;
        }
        if (r == 2) {
            setError(errFetchFailed);
            return 2;
        }
        // A row that acceptRow turns down is neither stored nor counted, so the loop reads on
        // until enough accepted rows are there.
        if (!acceptRow())
            continue;
        int32_t row = 1;
        if (rowMode) {
            if (target.rowCnt() < 1)
                target.insertRow(1);
            target.setCurRow(1);
        } else {
            row = target.insertRow(0);
            if (row <= 0) {
                setError(errStoreRow);
                return 2;
            }
        }
        // The shorter side decides: result columns beyond the target's are dropped, and target
        // columns beyond the result's are not written.
        for (int i = 1; i <= results_.count() && i <= target.colCnt(); ++i) {
            DAMcolumnBuffer& c = *results_.at(i);
            // A chunked column is read to its end before it becomes a cell; the loop calls
            // fetchChunk again as long as it answers 2.
            if (c.chunked())
                while (fetchChunk(i, c) == 2) {
                }
            else
                convertColumn(i, c);
            EXTfldval cell;
            int32_t type = 0, subtype = 0;
            target.getColType(i, type, subtype);
            if (!c.toCell(0, cell, type, subtype)) {
                setError(errToCell);
                return 2;
            }
            if (stripSpaces_ && cell.getType() == fftChar) {
                std::string t = cell.getChar();
                // Cuts spaces, tabs and line feeds from the end only. Text made up of nothing else
                // finds no last character and becomes empty.
                size_t end = t.find_last_not_of(" \t\n");
                t.erase(end == std::string::npos ? 0 : end + 1);
                cell.setChar(t.data(), int32_t(t.size()));
            }
            target.putColVal(row, i, cell);
        }
        ++rowsFetched_;
        ++rowCount_;
    }
    if (answer == 1) {
        // At the end the server side is asked for another result set. If there is one, its columns
        // are described at once and results stay pending, so the caller's next fetch reads from
        // it.
        resultsPending_ = moreResults();
        if (resultsPending_)
            describeResultColumns();
    }
    return answer;
}

// Fetches into the list or row passed as the first parameter, or into the one kept from an earlier
// call when none is passed. target_ is a copy owned by the statement, and rowMode_ is kept with it
// for such later calls.
int DAMstatement::fetchMethod(EXTCompInfo* info)
{
    if (!resultsPending_) {
        setError(errNoResults);
        return 2;
    }
    EXTParamInfo* p = paramEntry(info, 1);
    if (p) {
        EXTfldval v(p->value);
        if (v.getType() != fftList && v.getType() != fftRow) {
            setError(errNotList);
            return 2;
        }
        target_.reset(v.getList(true));
        int32_t type = 0, subtype = 0;
        v.getType(type, &subtype);
        rowMode_ = type == fftRow || subtype != 0;
    }
    if (!target_) {
        setError(errNoTarget);
        return 2;
    }
    // One row is the default, and a count of zero or less leaves it at one.
    int32_t count = 1;
    if (EXTParamInfo* c = paramEntry(info, 2)) {
        EXTfldval v(c->value);
        if (v.getLong() > 0)
            count = v.getLong();
    }
    bool append = false;
    if (EXTParamInfo* a = paramEntry(info, 3)) {
        EXTfldval v(a->value);
        append = v.getBool();
    }
    // Rows are cleared unless the caller wants to append. This comes before the limit below is
    // worked out, so a cleared list offers its full room.
    if (!append)
        target_->clearRows();
    defineTarget(*target_);
    if (target_->getCurRow() == 1 && target_->rowMax() == 1)
        rowMode_ = true;
    // Limits the count to the room left in a list with a maximum: a maximum of 10 with 8 rows
    // present turns a count of 5 into 2.
    if (!rowMode_ && target_->rowMax() > 0)
        count = std::min(count, target_->rowMax() - target_->rowCnt());
    int answer = fetchRows(*target_, count, rowMode_);
    // Answer 1 is copied back too, since rows may have been read before the end was met. Without a
    // first parameter the rows stay in target_ alone.
    if (answer != 2 && p) {
        // The caller's list gets what was fetched into the copy.
        EXTfldval v(p->value);
        target_->into(v);
        ECOsetParamChanged(info, 1);
        ECOsetParamListFlag(info, 1);
    }
    return answer;
}

// Reads one row into separate variables by way of a temporary one-line list, in which column i has
// the type of parameter i. fetchRows can thus convert values as it does for any row.
int DAMstatement::fetchIntoMethod(EXTCompInfo* info)
{
    if (!resultsPending_) {
        setError(errNoResults);
        return 2;
    }
    int n = ECOcountParams(info);
    if (n == 0) {
        setError(errMissingParameter);
        return 2;
    }
    EXTqlist temp(int32_t(1));
    for (int i = 1; i <= n; ++i) {
        EXTParamInfo* p = ECOfindParamNum(info, i);
        EXTfldval v(p->value);
        int32_t type = 0, subtype = 0;
        v.getType(type, &subtype);
        temp.defineCol(i, type, subtype, type == fftChar ? 100000000 : 0, 0, nullptr);
    }
    temp.insertRow(1);
    int answer = fetchRows(temp, 1, true);
    // On answer 1 the variables are written as well. If no row was read, they get the cells of the
    // line inserted above, as it was before the fetch.
    if (answer != 2)
        for (int i = 1; i <= n; ++i) {
            EXTParamInfo* p = ECOfindParamNum(info, i);
            EXTfldval v(p->value), cell;
            temp.getColVal(1, i, cell);
            int32_t type = 0, subtype = 0;
            temp.getColType(i, type, subtype);
            EXTfldval typed;
            temp.getColVal(1, i, type, subtype, typed);
            v.assign(typed);
            ECOsetParamChanged(info, i);
        }
    return answer;
}

// Fetches rows into a temporary list, builds the whole file content in memory and writes it in one
// go. The fetch comes before the file is opened, so a failed fetch neither creates nor changes it.
int DAMstatement::fetchToFileMethod(EXTCompInfo* info)
{
    EXTParamInfo* f = paramEntry(info, 1);
    if (!f) {
        setError(errNoFile);
        return 2;
    }
    EXTfldval fileValue(f->value);
    if (fileValue.getType() != fftChar) {
        setError(errNotList);
        return 2;
    }
    std::string file = fileValue.getChar();
    int32_t count = 1;
    bool append = true, names = true;
    int32_t encoding = constEncodingDefault;
    if (EXTParamInfo* p = paramEntry(info, 2)) {
        EXTfldval v(p->value);
        if (v.getLong() > 0)
            count = v.getLong();
    }
    if (EXTParamInfo* p = paramEntry(info, 3)) {
        EXTfldval v(p->value);
        append = v.getBool();
    }
    if (EXTParamInfo* p = paramEntry(info, 4)) {
        EXTfldval v(p->value);
        names = v.getBool();
    }
    if (EXTParamInfo* p = paramEntry(info, 5)) {
        EXTfldval v(p->value);
        encoding = v.getLong();
    }
    if (!resultsPending_) {
        setError(errNoResults);
        return 2;
    }
    EXTqlist temp(int32_t(1));
    defineTarget(temp);
    int answer = fetchRows(temp, count, false);
    if (answer == 2)
        return 2;
    const int kind = encoding == constEncodingDefault ? 2 : 1;
    auto encode = [&](const std::string& bytes, bool signature) {
        return eco::CHRconvToUnicodeEncoding(bytes, kind, encoding, signature);
    };
    // This mode creates a missing file and keeps the content of an existing one, so its size can
    // be measured before deciding what to do.
    std::FILE* out = std::fopen(file.c_str(), "ab+");
    if (!out) {
        setError(errMapTableOpen);
        return 2;
    }
    std::fseek(out, 0, SEEK_END);
    const bool empty = std::ftell(out) == 0;
    // Only a file that has content and is not to be appended to needs the second open, which
    // empties it.
    if (!append && !empty) {
        std::fclose(out);
        out = std::fopen(file.c_str(), "wb");
        if (!out) {
            setError(errMapTableOpen);
            return 2;
        }
    }
    bool fresh = !append || empty;
    std::string content;
    // The signature is asked for with the first piece written to a new or emptied file; add() then
    // turns it off, so it cannot turn up in the middle of the content.
    bool signature = fresh;
    auto add = [&](const std::string& bytes) {
        content += encode(bytes, signature);
        signature = false;
    };
    if (append && !empty)
        add(rowDelimiter_.text());
    // Column names head a file that starts out empty. When rows are added to existing content they
    // are left out, even if the caller asked for names.
    if (fresh && names) {
        for (int c = 1; c <= temp.colCnt(); ++c) {
            str255 name;
            temp.getColName(c, name);
            add((c > 1 ? columnDelimiter_.text() : std::string()) + name.text());
        }
        add(rowDelimiter_.text());
    }
    for (int32_t r = 1; r <= temp.rowCnt(); ++r) {
        // Delimiters go before every row and column except the first, so nothing trails the last
        // row. Columns a and b with the row 1, 2 give a, tab, b, carriage return, 1, tab, 2 under
        // the default delimiters.
        if (r > 1)
            add(rowDelimiter_.text());
        for (int c = 1; c <= temp.colCnt(); ++c)
            add((c > 1 ? columnDelimiter_.text() : std::string()) + temp.getText(r, c));
    }
    std::fwrite(content.data(), 1, content.size(), out);
    std::fclose(out);
    return answer;
}

// Fills the caller's list with one line for each result column: name, host type, server type,
// length, decimal places and whether nulls are allowed. It reads descriptions only and does not
// move the fetch position.
bool DAMstatement::resultsMethod(EXTCompInfo* info)
{
    EXTParamInfo* p = paramEntry(info, 1);
    if (!p) {
        setError(errMissingParameter);
        return false;
    }
    EXTfldval v(p->value);
    if (v.getType() != fftList && v.getType() != fftRow) {
        setError(errNotListOrRow);
        return false;
    }
    std::unique_ptr<EXTqlist> list(v.getList(true));
    if (!list) {
        setError(errNoVariable);
        return false;
    }
    list->clearRows();
    // A list that already has columns keeps them, and the values below are put in by position, so
    // its columns must follow the same order.
    if (list->colCnt() == 0) {
        const int32_t types[6] = {fftChar, fftChar, fftChar, fftInteger, fftInteger, fftInteger};
        const int32_t ids[6] = {12024, 12008, 12011, 12012, 12013, 12014};
        for (int i = 0; i < 6; ++i) {
            str255 name;
            name.assign(RESloadString(ECOownModule(), ids[i]));
            list->defineCol(i + 1, types[i], 0, types[i] == fftChar ? 255 : 0, 0, &name);
        }
    }
    if (resultKind_ == resultsSql) {
        for (int i = 1; i <= results_.count(); ++i) {
            DAMcolumnBuffer& c = *results_.at(i);
            int32_t row = list->insertRow(0);
            list->put(row, 1, c.name.text());
            str255 hostText;
            ECOsqlTypeText(c.hostType, c.hostSubtype, c.dataLength, hostText);
            list->put(row, 2, hostText.text());
            std::string serverText;
            int32_t length = c.dataLength;
            int32_t type = c.hostType, subtype = c.hostSubtype;
            // length is passed along and can be changed by the server side; the list gets the
            // value it has after the call.
            serverTypeText(i, serverText, length);
            adjustResultType(i, type, subtype);
            list->put(row, 3, serverText);
            list->put(row, 4, length);
            // Decimal places count only for numbers with fixed places; floating numbers and other
            // types show 0.
            list->put(row, 5, c.hostType == fftNumber && c.hostSubtype != floatingPlaces ? c.decimalPlaces : 0);
            list->put(row, 6, c.nullsAllowed() ? constTrue : constFalse);
        }
    } else {
        std::vector<std::pair<std::string, int32_t>> layout;
        catalogLayout(layout);
        // Catalog columns are described from the fixed layout and not from the result buffers:
        // text has length 255, other types 0.
        for (const auto& column : layout) {
            int32_t row = list->insertRow(0);
            list->put(row, 1, column.first);
            str255 hostText, sqlText;
            ECOsqlTypeText(column.second, 0, column.second == fftChar ? 255 : 0, hostText);
            sqlTypeText(column.second, 0, 255, sqlText);
            list->put(row, 2, hostText.text());
            list->put(row, 3, sqlText.text());
            list->put(row, 4, column.second == fftChar ? 255 : 0);
            list->put(row, 5, 0);
            list->put(row, 6, constFalse);
        }
    }
    list->into(v);
    ECOsetParamChanged(info, 1);
    return true;
}

// Steps shared by the catalog calls: the session must exist and be logged on, and an earlier
// statement is cleared so that its results and buffers do not mix with the catalog result.
bool DAMstatement::catalogPrelude()
{
    if (!session_) {
        setError(errNoSession);
        return false;
    }
    if (!session_->loggedOn()) {
        setError(errNotLoggedOn);
        return false;
    }
    if (state_ != stateCleared && !clearStatement()) {
        setError(errClearFailed);
        return false;
    }
    ECOsetCursor(cursorBusy);
    return true;
}

// Entry point for the statement's methods. The method's own success goes back to the caller as a
// return parameter, while the answer here only says whether the member was known: a failed method
// still answers 1.
int32_t DAMstatement::callMethod(EXTCompInfo* info)
{
    record_ = info;
    const int32_t id = memberOf(info);
    // Errors of the previous call are dropped before each method except smethNextNativeError,
    // which exists to read what that call left behind.
    if (id != smethNextNativeError) {
        errors_.clear();
        clearNativeErrorCapture();
    }
    if (session_)
        session_->setCurrentRecord(info);
    // Turns a catalog call that went well into pending results. resultKind_ must be set before
    // anything asks for the layout, and executedOnce_ keeps executeMethod from running a statement
    // that has no text of its own.
    auto catalog = [&](int32_t kind, bool ok, int32_t failure) {
        if (!ok) {
            setError(failure);
            return false;
        }
        resultKind_ = kind;
        executedOnce_ = true;
        describeResults();
        resultsPending_ = true;
        return describeResultColumns();
    };
    auto text = [&](int n, bool* given) {
        EXTParamInfo* p = paramEntry(info, n);
        if (given)
            *given = p != nullptr;
        if (!p)
            return std::string();
        EXTfldval v(p->value);
        return v.getChar();
    };
    switch (id) {
    case smethPrepare: returnBool(info, prepareMethod(info)); return 1;
    case smethExecute: returnBool(info, executeMethod()); return 1;
    case smethExecDirect: returnBool(info, execDirectMethod(info)); return 1;
    case smethFetch: returnLong(info, fetchMethod(info)); return 1;
    case smethFetchInto: returnLong(info, fetchIntoMethod(info)); return 1;
    case smethFetchToFile: returnLong(info, fetchToFileMethod(info)); return 1;
    case smethClear: {
        bool ok = clearStatement();
        if (!ok)
            setError(errClearStatement);
        returnBool(info, ok);
        return 1;
    }
    case smethTables: {
        int32_t type = 0;
        if (EXTParamInfo* p = paramEntry(info, 1)) {
            EXTfldval v(p->value);
            type = v.getLong();
            // The type is tested before catalogPrelude, so a value outside 0 to 3 leaves the
            // current statement and its results as they are.
            if (type < 0 || type > 3) {
                setError(errBadTableType);
                returnBool(info, false);
                return 1;
            }
        }
        std::string owner = text(2, nullptr);
        // The && keeps the order: tables() is an argument of catalog and runs only once the
        // prelude has succeeded and cleared the old statement.
        bool ok = catalogPrelude() && catalog(resultsTables, tables(type, owner), errTables);
        returnBool(info, ok);
        return 1;
    }
    case smethColumns:
    case smethIndexes: {
        bool given = false;
        std::string table = text(1, &given);
        bool ok = false;
        if (!given)
            setError(errMissingParameter);
        else if (table.empty())
            setError(errNoVariable);
        else if (catalogPrelude()) {
            if (id == smethColumns) {
                ok = catalog(resultsColumns, columns(table), errColumns);
            } else {
                // Without a second parameter the type is 2, and 0 to 2 are accepted. This test
                // follows the prelude, so here the earlier statement is already cleared when the
                // type is refused.
                int32_t type = 2;
                if (EXTParamInfo* p = paramEntry(info, 2)) {
                    EXTfldval v(p->value);
                    type = v.getLong();
                }
                if (type < 0 || type > 2)
                    setError(errBadIndexType);
                else
                    ok = catalog(resultsIndexes, indexes(table, type), errIndexes);
            }
        }
        returnBool(info, ok);
        return 1;
    }
    case smethRpcProcedures: {
        bool ok = catalogPrelude() && catalog(resultsRpcs, rpcProcedures(text(1, nullptr)), errRpcProcedures);
        returnBool(info, ok);
        return 1;
    }
    case smethRpcParameters: {
        bool ok = catalogPrelude() && catalog(resultsRpcParameters, rpcParameters(text(1, nullptr)), errRpcParameters);
        returnBool(info, ok);
        return 1;
    }
    case smethResults: returnBool(info, resultsMethod(info)); return 1;
    case smethNextNativeError: {
        // Each call takes one further native error, and false with errNoPending tells the caller
        // that none is left.
        bool ok = false;
        if (errors_.pending())
            ok = errors_.takeNextNative([this](int32_t& code, std::string& text) { return nextNativeError(code, text); });
        else
            setError(errNoPending);
        returnBool(info, ok);
        return 1;
    }
    case smethRpc: {
        std::string name = text(1, nullptr);
        // The name must be known to the session before the call is made. A missing session gives
        // no definition and so ends in the same error as an unknown name, which is why loggedOn()
        // can be asked afterwards without another null test.
        const DAMrpcDef* def = session_ ? session_->findRpc(name) : nullptr;
        bool ok = false;
        if (!def)
            setError(errRpcUnknown);
        else if (!session_->loggedOn())
            setError(errRpcNotLoggedOn);
        else if (!(ok = callRpc(*def, info)))
            setError(errRpcCall);
        returnBool(info, ok);
        return 1;
    }
    default: {
        EXTfldval result;
        bool handled = false;
        // Members not listed above belong to the server's own methods; only if they do not know
        // the id either is 0 answered.
        serverMethods(info, result, handled);
        if (!handled) {
            setError(errUnknownMember);
            return 0;
        }
        return 1;
    }
    }
}

// Four properties can be assigned. Other ids from spropStatementName to spropRowDelimiter are
// read-only, and those outside that range are left to the server side. This relies on the shared
// ids being numbered without a gap for server properties.
int32_t DAMstatement::canAssign(EXTCompInfo* info)
{
    const int32_t id = memberOf(info);
    switch (id) {
    case spropUseCursor:
    case spropSqlStripSpaces:
    case spropColumnDelimiter:
    case spropRowDelimiter: return 1;
    default: return id >= spropStatementName && id <= spropRowDelimiter ? 0 : serverCanAssign(id);
    }
}

int32_t DAMstatement::getProperty(EXTCompInfo* info)
{
    record_ = info;
    static const int32_t catalogCounts[6] = {0, 5, 14, 7, 4, 13};
    switch (memberOf(info)) {
    case spropStatementName: returnText(info, name_.text()); return 1;
    case spropSqlText: returnText(info, sqlText_); return 1;
    case spropResultsPending: returnBool(info, resultsPending_); return 1;
    case spropState: returnConstant(info, constStatementStateFirst, constStatementStateLast, state_); return 1;
    case spropRowsAffected: returnLong(info, rowsAffected_); return 1;
    // A catalog result reports the fixed size of its layout, 14 for kind 2 for example, and not
    // the number of columns the server described.
    case spropColumnCount: returnLong(info, resultKind_ == resultsSql ? columnCount_ : catalogCounts[resultKind_]); return 1;
    case spropRowCount: returnLong(info, rowCount_); return 1;
    case spropRowsFetched: returnLong(info, rowsFetched_); return 1;
    case spropErrorCode: returnConstant(info, constErrorFirst, constErrorLast, errors_.errorCode); return 1;
    case spropNativeErrorCode: returnLong(info, errors_.nativeErrorCode); return 1;
    case spropNativeErrorText: returnText(info, errors_.nativeErrorText); return 1;
    case spropNativeErrorPending: returnConstant(info, constFalse, constBoolLast, errors_.pending() ? 1 : 0); return 1;
    case spropRpcReturnValue: {
        // Without a return value from a remote procedure the property is still answered, with a
        // value nothing was assigned to.
        EXTfldval v;
        if (rpcReturnValue_)
            v.assign(*rpcReturnValue_);
        ECOaddParam(info, &v);
        return 1;
    }
    case spropUseCursor: returnBool(info, useCursor_); return 1;
    case spropSqlStripSpaces: returnBool(info, stripSpaces_); return 1;
    case spropErrorText: returnText(info, DAMerrorText(errors_.errorCode)); return 1;
    case spropMaxBufferSize: returnLong(info, maxBufferSize_); return 1;
    case spropBatchSize: returnLong(info, batchSize_); return 1;
    case spropColumnDelimiter: returnText(info, columnDelimiter_.text()); return 1;
    case spropRowDelimiter: returnText(info, rowDelimiter_.text()); return 1;
    default: {
        EXTfldval v;
        if (!serverGetProperty(memberOf(info), v))
            return 0;
        ECOaddParam(info, &v);
        return 1;
    }
    }
}

// Answers 0 only when there is no value to set. A property that the server side refuses is
// reported through the error code, with the answer still 1.
int32_t DAMstatement::setProperty(EXTCompInfo* info)
{
    record_ = info;
    EXTParamInfo* first = info ? info->params : nullptr;
    if (!first || !first->value)
        return 0;
    EXTfldval v(first->value);
    switch (first->memberId) {
    case spropUseCursor: useCursor_ = v.getBool(); return 1;
    case spropSqlStripSpaces: stripSpaces_ = v.getBool(); return 1;
    // Delimiters may have several characters, but what goes beyond 15 is cut off.
    case spropColumnDelimiter: columnDelimiter_.assign(v.getChar().substr(0, 15)); return 1;
    case spropRowDelimiter: rowDelimiter_.assign(v.getChar().substr(0, 15)); return 1;
    default:
        if (!serverSetProperty(first->memberId, v))
            setError(errSetProperty);
        return 1;
    }
}

}  // namespace dam
