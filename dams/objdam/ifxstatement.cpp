// objdam's statement: statements through the object interface client, rows through cursors,
// values between the client's printable texts and the column buffers, positioned updates and
// deletes, and the catalog methods over the system catalog.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dams/objdam/damids.h"
#include "dams/objdam/ifxdam.h"

namespace dam {

namespace {

// Runs SQL text through either a cursor, for texts that begin with SELECT or EXECUTE, or a plain
// statement for the rest. Parameter type names are gathered first, because preparing passes them
// to the server; then come binding, execution, description of the columns and the fetch.
// Describing stores a type code per column, which the type texts and the positioned update use
// later. The catalog methods instead read their whole answer into string rows, and the same
// describe and fetch methods then serve those rows by result kind. The host's own method numbers
// lead to the prepare for update and to the update or delete of the cursor's current row.
enum : int32_t {
    codeChar = 0, codeSmallint = 1, codeInteger = 2, codeFloat = 3, codeSmallfloat = 4, codeDecimal = 5, codeSerial = 6,
    codeDate = 7, codeMoney = 8, codeNull = 9, codeDatetime = 10, codeByte = 11, codeText = 12, codeVarchar = 13,
    codeInterval = 14, codeNchar = 15, codeNvarchar = 16, codeInt8 = 17, codeSerial8 = 18, codeOpaqueVarying = 40,
    codeOpaqueFixed = 41, codeBoolean = 50, codeYearFraction = 51, codeHourMinute = 52, codeBlob = 53, codeClob = 54
};
constexpr int32_t smallintFlag = 0x20;
constexpr int updateSignificantDigits = 14;
constexpr int32_t constPassFirst = 1191;
constexpr size_t ownerLimit = 32;

// The host type a server type code is read as (the table of describing a column).
void hostTypeOfCode(int32_t code, int32_t& type, int32_t& subtype)
{
    // The subtype is cleared first, so only the floating and date cases need to set it.
    // rpcParameters uses this mapping, while describeColumn has a switch of its own that also
    // picks buffers; a new type code needs a place in both.
    subtype = 0;
    switch (code) {
    case codeSmallint:
    case codeInteger:
    case codeSerial: type = fftNumber; break;
    case codeFloat:
    case codeSmallfloat:
    case codeDecimal:
    case codeMoney:
        type = fftNumber;
        subtype = floatingPlaces;
        break;
    case codeDate:
        type = fftDate;
        subtype = 1;
        break;
    case codeDatetime:
    case codeInterval:
    case codeYearFraction:
        type = fftDate;
        subtype = 4;
        break;
    case codeBoolean: type = fftBool; break;
    case codeChar:
    case codeNull:
    case codeVarchar:
    case codeInt8:
    case codeSerial8:
    case codeText:
    case codeClob: type = fftChar; break;
    default: type = fftBinary; break;
    }
}
constexpr int32_t methPrepareForSpl = 2301, methPrepareForUpdate = 2302, methPosUpdate = 2303, methPosDelete = 2304;
constexpr int32_t propWarnCode = 2600, propWarnText = 2601, propSqlState = 2602, propErrorLevel = 2603;
constexpr int32_t constTableTypeTable = 1158, constTableTypeView = 1159, constUniqueFirst = 1;

std::string lowerText(std::string s)
{
    // The cast to uint8_t matters: tolower is undefined for a negative value, which a plain char
    // above 127 can be.
    for (char& ch : s)
        ch = char(std::tolower(uint8_t(ch)));
    return s;
}

std::string upperText(std::string s)
{
    // Changes byte for byte, so the result is as long as the input. prepareText and
    // routineParameters rely on this when they search the upper-case copy and cut the original at
    // the same offsets.
    for (char& ch : s)
        ch = char(std::toupper(uint8_t(ch)));
    return s;
}

std::string trimmed(const std::string& s)
{
    // A text of blanks only has no first character to keep and gives an empty string; the early
    // return also keeps npos out of the length computed below.
    size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos)
        return std::string();
    size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

std::string quoted(const std::string& s)
{
    // Doubles each quote inside the text, so it cannot end the SQL literal early: o'neil becomes
    // 'o''neil'. The catalog methods pass names through here before they join them into a query.
    std::string out = "'";
    for (char ch : s)
        out += ch == '\'' ? std::string("''") : std::string(1, ch);
    return out + "'";
}

// The words of a text, split at blanks.
std::vector<std::string> words(const std::string& text)
{
    std::vector<std::string> out;
    std::string w;
    for (char ch : text) {
        // An opening parenthesis and a comma end a word too, so "insert into orders(id,name)"
        // gives "orders" as its third word and not "orders(id,name)". A closing parenthesis does
        // not split and stays in its word.
        if (ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '(' || ch == ',') {
            if (!w.empty())
                out.push_back(w);
            w.clear();
        } else {
            w += ch;
        }
    }
    // The last word has no separator after it, so it is added here. Runs of separators add
    // nothing, because empty words are dropped.
    if (!w.empty())
        out.push_back(w);
    return out;
}

}  // namespace

// A virtual call made in a destructor runs this class's own close(), so the cursor is closed while
// the members it needs still exist.
INFORMIXstatement::~INFORMIXstatement() { close(); }

int INFORMIXstatement::nextNativeError(int32_t& code, std::string& text)
{
    // Reports at most one message: 1 when there is an error text, 0 when there is none. The code
    // is written in both cases. Nothing is used up here, so the same message comes back until
    // clearNativeErrorCapture is called.
    code = capture_.nativeCode;
    text = capture_.errorText;
    return text.empty() ? 0 : 1;
}

int32_t INFORMIXstatement::typeCodeOf(const std::string& typeName) const
{
    std::string name = lowerText(typeName);
    // Drops an owner before the type name, as in "informix.boolean". The dot counts only when no
    // parenthesis comes before it; with no parenthesis at all, find gives npos, which is larger
    // than any position, and the test still holds.
    if (size_t dot = name.find('.'); dot != std::string::npos && name.find('(') > dot)
        name = name.substr(dot + 1);
    // Cuts off the length, so "varchar(20)" is looked up as "varchar" and "datetime year to
    // fraction(3)" as "datetime year to fraction", the exact spelling of the table.
    if (size_t paren = name.find('('); paren != std::string::npos)
        name = trimmed(name.substr(0, paren));
    struct entry {
        const char* name;
        int32_t code;
    };
    static const entry table[] = {
        {"char", codeChar}, {"varchar", codeVarchar}, {"date", codeDate}, {"datetime", codeDatetime},
        {"datetime hour to minute", codeHourMinute}, {"datetime year to fraction", codeYearFraction},
        {"smallint", codeSmallint}, {"integer", codeInteger}, {"int", codeInteger}, {"interval", codeInterval},
        {"serial", codeSerial}, {"money", codeMoney}, {"decimal", codeDecimal}, {"dec", codeDecimal},
        {"float", codeFloat}, {"smallfloat", codeSmallfloat}, {"int8", codeInt8}, {"text", codeText},
        {"byte", codeByte}, {"clob", codeClob}, {"blob", codeBlob}, {"boolean", codeBoolean},
        {"opaque fixed", codeOpaqueFixed}, {"opaque varying", codeOpaqueVarying},
    };
    for (const entry& e : table)
        if (name == e.name)
            return e.code;
    // A name the table does not hold is not an error: it becomes codeByte, which describeColumn
    // turns into a binary column.
    return codeByte;
}

bool INFORMIXstatement::prepareText(const std::string& raw)
{
    std::string text = trimmed(raw);
    std::string up = upperText(text);
    // Decides which of the two client objects runs the text, and with it how execute,
    // describeResults and bindParameter behave. A text shorter than the keyword compares unequal,
    // so an empty text counts as a plain statement.
    isCursor_ = up.compare(0, 6, "SELECT") == 0 || up.compare(0, 7, "EXECUTE") == 0;
    // A prepare for update has already stored its table name, and execute opens the cursor with
    // it, so the name is not worked out again from the text.
    if (!positionedUpdate_) {
        std::string table;
        if (isCursor_) {
            // Needs a blank on both sides of FROM. The six characters of " FROM " are skipped and
            // the next word is the table: "select a from Orders where a = 1" gives "Orders",
            // stored in lower case below.
            size_t from = up.find(" FROM ");
            if (from != std::string::npos) {
                std::vector<std::string> after = words(text.substr(from + 6));
                if (!after.empty())
                    table = after[0];
            }
        } else {
            std::vector<std::string> w = words(text);
            std::string first = w.empty() ? std::string() : lowerText(w[0]);
            // The table is the third word of "insert into orders" and the second of "update
            // orders".
            size_t k = first == "insert" ? 2 : first == "update" ? 1 : 0;
            if (k < w.size())
                table = w[k];
        }
        tableName_ = lowerText(trimmed(table));
    }
    // Comes after the table name is taken and before a new object is made: the earlier cursor is
    // closed and released first. The parameter type names survive this, as clear() empties them
    // and close() does not.
    close();
    it::ITConnection* c = ifx() ? ifx()->connection() : nullptr;
    if (!c)
        return false;
    const int count = int(paramTypeNames_.size());
    if (isCursor_) {
        cursor_ = std::make_unique<it::ITCursor>(*c);
        // The callback is added before Prepare, so that messages raised by preparing reach
        // capture_ as well.
        cursor_->AddCallback(messageCallback, &capture_);
        cursor_->Prepare(text, count, paramTypeNames_.empty() ? nullptr : paramTypeNames_.data());
        return !cursor_->Error();
    }
    stmt_ = std::make_unique<it::ITStatement>(*c);
    stmt_->AddCallback(messageCallback, &capture_);
    // The parameter type names go along only with UPDATE and DELETE. For other statements, INSERT
    // among them, the count is 0 and the pointer null, even when defineBindParameters has
    // collected names.
    const bool typed = up.compare(0, 6, "UPDATE") == 0 || up.compare(0, 6, "DELETE") == 0;
    stmt_->Prepare(text, typed ? count : 0, typed && count ? paramTypeNames_.data() : nullptr);
    return !stmt_->Error();
}

bool INFORMIXstatement::prepare(const std::string& text) { return prepareText(text); }

void INFORMIXstatement::readNullsAllowed()
{
    // The list is emptied before the checks. When there is no connection, no table name or the
    // query fails, it stays empty, and describeColumn then takes each column as one that allows
    // nulls.
    nullsAllowed_.clear();
    it::ITConnection* c = ifx() ? ifx()->connection() : nullptr;
    if (!c || tableName_.empty())
        return;
    it::ITQuery query(*c);
    std::string sql = "select is_nullable from columns where table_name = " + quoted(tableName_);
    if (!query.ExecForIteration(sql))
        return;
    while (it::ITRow* row = query.NextRow()) {
        const it::ITValue* v = row->Column(0);
        nullsAllowed_.push_back(v && !v->Printable().empty() && upperText(v->Printable())[0] == 'Y' ? 1 : 0);
    }
}

bool INFORMIXstatement::execute()
{
    partCounter_ = 0;
    if (isCursor_ && cursor_) {
        // Only a positioned update hands its table name to the cursor, with 0 as the first
        // argument; the other cursors open with 4 and no name. The names come from prepareText or
        // from the prepare for update.
        if (!cursor_->Open(positionedUpdate_ ? 0 : 4, positionedUpdate_ ? tableName_ : std::string()))
            return false;
        // Runs here, before the columns are described, because describeColumn looks up each
        // column's answer in nullsAllowed_.
        readNullsAllowed();
        return !cursor_->Error();
    }
    // A plain statement needs both a true result from Exec and no error left on the object. With
    // neither object prepared, the method fails.
    if (stmt_)
        return stmt_->Exec() && !stmt_->Error();
    return false;
}

bool INFORMIXstatement::executeDirect(const std::string& text) { return prepare(text) && execute(); }

bool INFORMIXstatement::describeResults()
{
    if (resultKind_ != resultsSql) {
        // Indexed by result kind. Each count must equal the number of cells that the matching
        // catalog method puts in a row and the length of the matching layout in describeColumn;
        // columns(), for one, writes 14.
        static const int counts[6] = {0, 5, 14, 7, 4, 13};
        columnCount_ = int16_t(counts[resultKind_]);
        rowCount_ = 0;
        return true;
    }
    if (isCursor_ && cursor_) {
        columnCount_ = int16_t(cursor_->RowType()->ColumnCount());
        // The cursor hands out its rows one by one, so -1 stands in place of a row count. A plain
        // statement has no columns and reports the affected rows instead.
        rowCount_ = -1;
    } else {
        columnCount_ = 0;
        rowsAffected_ = stmt_ ? int32_t(stmt_->RowCount()) : 0;
    }
    return true;
}

bool INFORMIXstatement::describeColumn(int i, DAMcolumnBuffer& c)
{
    if (resultKind_ != resultsSql) {
        // The catalog layouts: character columns of 255 and integers.
        static const int32_t layouts[6][14] = {
            {0},
            {fftChar, fftChar, fftInteger, fftChar, fftChar},
            {fftChar, fftChar, fftChar, fftChar, fftInteger, fftInteger, fftChar, fftInteger, fftInteger, fftInteger,
             fftInteger, fftInteger, fftChar, fftChar},
            {fftChar, fftChar, fftChar, fftChar, fftInteger, fftInteger, fftChar},
            {fftChar, fftChar, fftChar, fftChar},
            {fftInteger, fftInteger, fftInteger, fftInteger, fftInteger, fftInteger, fftChar, fftChar, fftChar, fftChar,
             fftChar, fftInteger, fftChar},
        };
        // Column numbers start at 1 and the layout at 0, so column 3 of a tables result reads
        // entry 2, an integer. Numbers past the 14 entries are taken as character columns, which
        // keeps the read inside the array.
        int32_t type = i <= 14 ? layouts[resultKind_][i - 1] : fftChar;
        c.hostType = type;
        c.hostSubtype = 0;
        // An integer takes 4 bytes. A text gets 256, one more than its data length of 255.
        // fetchNextRow picks its conversion by this buffer kind.
        c.bufferKind = type == fftInteger ? kindInt32 : kindText;
        c.dataLength = type == fftInteger ? 4 : 255;
        c.rowSize = type == fftInteger ? 4 : 256;
        c.setNullsAllowed(true);
        return true;
    }
    const it::ITTypeInfo* row = cursor_ ? cursor_->RowType() : nullptr;
    if (!row || i < 1 || i > row->ColumnCount())
        return false;
    const it::ITTypeInfo* type = row->ColumnType(i - 1);
    c.name.assign(row->ColumnName(i - 1));
    int32_t code = typeCodeOf(type->Name());
    // Columns may be described one at a time, so the list grows to the highest number seen. The
    // codes stay for serverTypeText and for the positioned update, which picks each value's format
    // by them.
    if (typeCodes_.size() < size_t(i))
        typeCodes_.resize(size_t(i));
    typeCodes_[size_t(i - 1)] = code;
    c.serverType = code;
    switch (code) {
    // An int8 is read as text and keeps all its digits. A double is exact only up to 2^53, so
    // 9007199254740993 would come back as 9007199254740992.
    case codeChar:
    case codeNull:
    case codeVarchar:
    case codeInt8:
    case codeSerial8:
        c.hostType = fftChar;
        c.hostSubtype = 0;
        // A precision of 0 or less becomes 1, so the column has a length of at least one
        // character.
        c.dataLength = std::max(type->Precision(), 1);
        c.bufferKind = kindText;
        break;
    // Whole numbers also travel as 8-byte doubles, and fetchNextRow copies exactly 8 bytes for
    // this kind. The subtype 0 tells them apart from the floating columns below.
    case codeSmallint:
    case codeInteger:
    case codeSerial:
        c.hostType = fftNumber;
        c.hostSubtype = 0;
        c.dataLength = 8;
        c.bufferKind = kindDouble;
        break;
    case codeFloat:
    case codeSmallfloat:
    case codeDecimal:
    case codeMoney:
        c.hostType = fftNumber;
        c.hostSubtype = floatingPlaces;
        c.decimalPlaces = floatingPlaces;
        c.dataLength = 8;
        c.bufferKind = kindDouble;
        break;
    case codeDate:
        c.hostType = fftDate;
        c.hostSubtype = 1;
        c.dataLength = 12;
        c.bufferKind = kindDate;
        break;
    case codeDatetime:
    case codeInterval:
    case codeYearFraction:
        c.hostType = fftDate;
        c.hostSubtype = 4;
        c.dataLength = 12;
        c.bufferKind = kindDateTime;
        break;
    case codeByte:
    case codeNchar:
    case codeNvarchar:
    case codeBlob:
    case codeOpaqueFixed:
    case codeOpaqueVarying:
        c.hostType = fftBinary;
        c.hostSubtype = 0;
        c.dataLength = largeLength;
        c.bufferKind = kindBinary;
        break;
    case codeText:
    case codeClob:
        c.hostType = fftChar;
        c.hostSubtype = 0;
        c.dataLength = largeLength;
        c.bufferKind = kindText;
        break;
    case codeBoolean:
        c.hostType = fftBool;
        c.hostSubtype = 0;
        c.dataLength = 4;
        c.bufferKind = kindBoolean;
        break;
    default: return false;
    }
    c.rowSize = 0;
    // nullsAllowed_ is matched by position. A column past its end is taken as one that allows
    // nulls.
    c.setNullsAllowed(size_t(i) <= nullsAllowed_.size() ? nullsAllowed_[size_t(i - 1)] != 0 : true);
    return true;
}

void INFORMIXstatement::afterDescribing()
{
    // A chunked column switches chunking off for every column: each value arrives whole.
    bool any = false;
    for (int i = 1; i <= results_.count(); ++i)
        any = any || results_.at(i)->chunked();
    if (!any)
        return;
    for (int i = 1; i <= results_.count(); ++i) {
        DAMcolumnBuffer& c = *results_.at(i);
        if (c.chunked()) {
            c.setChunked(false);
            // With a row size of 1 only an empty text fits, since fetchNextRow compares the text's
            // size plus 1 with it. A longer text makes that method switch chunking on again for
            // the value and hand it over as one block.
            c.rowSize = std::max(c.rowSize, 1);
        }
    }
}

// Returns 0 when a row was read, 1 at the end and 2 on an error. Catalog results come from
// catalogRows_ in memory, SQL results from the cursor.
int INFORMIXstatement::fetchNextRow()
{
    if (resultKind_ != resultsSql) {
        if (catalogNext_ >= catalogRows_.size())
            return 1;
        const std::vector<std::string>& row = catalogRows_[catalogNext_++];
        // Kept as a copy for acceptRow, which looks at the row's index type after the fetch.
        currentCatalog_ = row;
        for (int i = 1; i <= results_.count(); ++i) {
            DAMcolumnBuffer& c = *results_.at(i);
            const std::string cell = size_t(i) <= row.size() ? row[size_t(i - 1)] : std::string();
            if (c.bufferKind == kindInt32) {
                int32_t v = std::atoi(cell.c_str());
                std::memcpy(c.row(0), &v, 4);
                // An empty cell counts as null for an integer column: the buffer receives 0 from
                // atoi, but the indicator says -1. A cell holding "0" gets the indicator 4.
                c.indicators[0] = cell.empty() ? -1 : 4;
            } else {
                c.setText(0, cell);
            }
        }
        return 0;
    }
    if (!cursor_)
        return 2;
    currentRow_ = cursor_->NextRow();
    // NextRow gives null both at the end and on failure; only the cursor's error state tells the
    // two apart.
    if (!currentRow_)
        return cursor_->Error() ? 2 : 1;
    // Stops at the shorter of the two, so neither a buffer nor a server column is read past its
    // end.
    for (int i = 1; i <= results_.count() && i <= currentRow_->NumColumns(); ++i) {
        DAMcolumnBuffer& c = *results_.at(i);
        it::ITValue* v = currentRow_->Column(i - 1);
        if (!v || v->IsNull()) {
            // A null value sets only the indicator. The bytes in the row buffer stay as they were,
            // so the indicator must be checked before the value is read.
            c.indicators[0] = -1;
            continue;
        }
        const std::string& text = v->Printable();
        switch (c.bufferKind) {
        case kindText: {
            std::string data = v->Data();
            // The 1 added leaves room for a terminator: with a row size of 21, a text of 20 bytes
            // goes into the row and one of 21 bytes takes the block. The indicator then carries
            // the full length.
            if (int32_t(data.size()) + 1 > c.rowSize) {
                // Whole, as a growing block.
                c.setChunked(true);
                c.chunkData = data;
                c.ownsBlock = true;
                c.indicators[0] = int32_t(data.size());
            } else {
                c.setText(0, data);
            }
            break;
        }
        case kindBoolean:
            c.row(0)[0] = !text.empty() && (text[0] == 't' || text[0] == 'T') ? 1 : 0;
            c.indicators[0] = 1;
            break;
        case kindDouble: {
            eco::str255 t;
            t.assign(text);
            double d = 0;
            int places = 0;
            // When TEXTtoReal cannot read the text, strtod takes the leading number it finds, and
            // gives 0 when there is none.
            if (!eco::TEXTtoReal(t, d, places))
                d = std::strtod(text.c_str(), nullptr);
            std::memcpy(c.row(0), &d, 8);
            c.indicators[0] = 8;
            break;
        }
        case kindDate:
        case kindDateTime: {
            ECOdate d;
            int y = 0, mo = 0, day = 0, h = 0, mi = 0, s = 0;
            double seconds = 0;
            // The count of fields read decides which parts are set. "2024-03-05" gives 3 and sets
            // only the date; "2024-03-05 14:07:09.25" gives 6 and sets both. Text in another form
            // stops the scan early and leaves its parts unset.
            int n = std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%lf", &y, &mo, &day, &h, &mi, &seconds);
            s = int(seconds);
            if (n >= 3 && y >= 0 && y <= 9999 && mo >= 1 && mo <= 12 && day >= 1 && day <= 31) {
                d.year = int16_t(y);
                d.month = uint8_t(mo);
                d.day = uint8_t(day);
                d.hasDate = 1;
            }
            // Five fields are enough for a time, and the seconds are then 0.
            if (n >= 5 && h >= 0 && h <= 23 && mi >= 0 && mi <= 59 && s < 60) {
                d.hour = uint8_t(h);
                d.minute = uint8_t(mi);
                d.second = uint8_t(s);
                // For 9.25 seconds, s is 9 and the rest 0.25, which gives 25. The 0.5 rounds, as a
                // fraction such as 0.29 times 100 can fall just below 29; the remainder keeps the
                // field between 0 and 99.
                d.hundredths = uint8_t(int((seconds - s) * 100 + 0.5) % 100);
                d.hasTime = 1;
                d.hasSeconds = 1;
                d.hasHundredths = 1;
            }
            std::memcpy(c.row(0), &d, sizeof d);
            c.indicators[0] = int32_t(sizeof d);
            break;
        }
        case kindBinary: {
            std::string data = v->Data();
            // Binary data takes the block whatever its size, and its length is in the indicator,
            // so zero bytes inside it do not end it.
            c.setChunked(true);
            c.chunkData = data;
            c.ownsBlock = true;
            c.indicators[0] = int32_t(data.size());
            break;
        }
        default: c.setText(0, text); break;
        }
    }
    return 0;
}

bool INFORMIXstatement::acceptRow()
{
    // Rows of other results pass untested, and so do index rows when the filter is 2. Otherwise
    // cell 4 is compared, where indexes() wrote "2" for "U" and "1" for "D"; filter 0 therefore
    // keeps the rows with "2".
    if (resultKind_ != resultsIndexes || indexType_ == 2)
        return true;
    // The row's index type against the filter: the server's single letters name it.
    const std::string type = currentCatalog_.size() > 4 ? currentCatalog_[4] : std::string();
    return indexType_ == 0 ? type == "2" : type == "1";
}

bool INFORMIXstatement::clear()
{
    // Also ends the positioned update and stored procedure modes. Code that wants one of these
    // modes must set it, and the table name, after clearing.
    storedProcedureMode_ = positionedUpdate_ = false;
    tableName_.clear();
    paramTypeNames_.clear();
    primaryKey_.clear();
    indexed_.clear();
    catalogRows_.clear();
    catalogNext_ = 0;
    resultKind_ = resultsSql;
    return close();
}

bool INFORMIXstatement::close()
{
    stmt_.reset();
    // The cursor is closed before it is released, and currentRow_ is nulled because its row came
    // from that cursor. Calling this twice does no harm, as both pointers are empty the second
    // time.
    if (cursor_)
        cursor_->Close();
    cursor_.reset();
    currentRow_ = nullptr;
    return true;
}

bool INFORMIXstatement::closeResults()
{
    // Closes the cursor but keeps the object, unlike close(), so execute can open the prepared
    // text again.
    if (cursor_)
        cursor_->Close();
    return true;
}

bool INFORMIXstatement::defineBindParameters()
{
    // Rebuilds the type names that prepareText hands to Prepare, so this has to run before the
    // text is prepared. A host type outside the switch returns false and leaves the list holding
    // the names collected up to there.
    paramTypeNames_.clear();
    INFORMIXsession* s = ifx();
    for (int i = 1; i <= parameters_.count(); ++i) {
        DAMcolumnBuffer& b = *parameters_.at(i);
        int32_t code = codeChar;
        switch (b.hostType) {
        // A text is sent as char up to the session's text size and as text above it. Without a
        // session the limit is 32767, the value a session starts with.
        case fftChar: code = b.rowSize > (s ? s->textSize() : 32767) ? codeText : codeChar; break;
        case fftBool: code = s && s->useBoolean() ? codeBoolean : codeSmallint; break;
        // Subtypes 3 to 5 carry date and time, 6 carries hours and minutes, and the others are
        // plain dates.
        case fftDate: code = b.hostSubtype >= 3 && b.hostSubtype <= 5 ? codeYearFraction : b.hostSubtype == 6 ? codeHourMinute : codeDate; break;
        case fftSequence: code = codeSerial; break;
        // The low five bits hold the number of decimal places; the mask removes higher bits such
        // as 0x20, which marks a smallint in the integer case below.
        case fftNumber: code = (b.hostSubtype & 0x1F) == floatingPlaces ? codeFloat : codeDecimal; break;
        case fftInteger: code = (b.hostSubtype & smallintFlag) ? codeSmallint : codeInteger; break;
        case fftPicture:
        case fftBinary:
        case fftList:
        case fftItemRef:
        case fftObject: code = codeByte; break;
        default: return false;
        }
        b.serverType = code;
        str255 text;
        if (s)
            s->sqlTypeText(b.hostType, b.hostSubtype, b.rowSize, text);
        paramTypeNames_.push_back(text.text());
    }
    return true;
}

bool INFORMIXstatement::bindParameter(int i)
{
    DAMcolumnBuffer* b = parameters_.at(i);
    if (!b)
        return false;
    // Parameters count from 1 in the framework and from 0 in the client. The cursor is asked
    // first; without a cursor or a statement there is no value and nothing is bound.
    it::ITValue* v = cursor_ ? cursor_->Param(i - 1) : stmt_ ? stmt_->Param(i - 1) : nullptr;
    if (!v)
        return true;  // the server's statement names fewer values; nothing to bind
    // No indicator, or a negative one, means null. This test comes before the row is touched, as a
    // null has no value to read there.
    if (b->indicators.empty() || b->indicators[0] < 0)
        return v->SetNull();
    const uint8_t* p = b->row(0);
    switch (b->bufferKind) {
    case kindInt16: {
        int16_t x;
        std::memcpy(&x, p, 2);
        return v->FromPrintable(std::to_string(x));
    }
    case kindInt32:
    case kindInt32b: {
        int32_t x;
        std::memcpy(&x, p, 4);
        return v->FromPrintable(std::to_string(x));
    }
    case kindInt8:
    case kindUInt8: return v->FromPrintable(std::to_string(int(p[0])));
    case kindBoolean: return v->FromPrintable(p[0] ? "t" : "f");
    case kindDouble:
    case kindNumber: {
        double x;
        std::memcpy(&x, p, 8);
        char t[40];
        // Seventeen significant digits are enough for a double to read back as the same number:
        // 0.1 is sent as 0.10000000000000001.
        std::snprintf(t, sizeof t, "%.17g", x);
        return v->FromPrintable(t);
    }
    case kindDate:
    case kindTime:
    case kindDateTime: {
        ECOdate d;
        std::memcpy(&d, p, sizeof d);
        char t[48];
        std::snprintf(t, sizeof t, "%04d-%02d-%02d %02d:%02d:%02d.%02d", d.year, d.month, d.day, d.hour, d.minute,
                      d.second, d.hundredths);
        // The first ten characters are the date alone: "2024-03-05 00:00:00.00" becomes
        // "2024-03-05". The other kinds send the whole text.
        return v->FromPrintable(b->bufferKind == kindDate ? std::string(t).substr(0, 10) : t);
    }
    case kindBinary: {
        // A chunked value is taken whole from its block. Otherwise the indicator gives the number
        // of bytes, so zero bytes inside the data are kept.
        std::string data = b->chunked() ? b->chunkData : std::string(reinterpret_cast<const char*>(p), size_t(b->indicators[0]));
        v->setTypeName("byte");
        return v->SetData(data);
    }
    default: {
        std::string data = b->chunked() ? b->chunkData : std::string(reinterpret_cast<const char*>(p), size_t(b->indicators[0]));
        return v->FromPrintable(data);
    }
    }
}

bool INFORMIXstatement::sqlTypeText(int32_t type, int32_t, int32_t, strxxx& out)
{
    // Names only the character and integer types and returns true for the others as well.
    // defineBindParameters takes its type names from the session's method, not from this one.
    out.assign(type == fftChar ? "char" : type == fftInteger ? "integer" : "");
    return true;
}

bool INFORMIXstatement::serverTypeText(int i, std::string& text, int32_t& length)
{
    // A column that has not been described has no stored code and is named as char.
    int32_t code = size_t(i) <= typeCodes_.size() ? typeCodes_[size_t(i - 1)] : codeChar;
    // Indexed by type code, so the order must follow the codes from 0 (codeChar) to 17 (codeInt8).
    // The codes after that have gaps and are picked one by one below.
    static const char* names[] = {"char", "smallint", "integer", "float", "smallfloat", "decimal", "serial", "date",
                                  "money", "null", "datetime", "byte", "text", "varchar", "interval", "nchar",
                                  "nvarchar", "int8"};
    text = code >= 0 && code < int32_t(sizeof names / sizeof names[0]) ? names[code]
           : code == codeBoolean                                       ? "boolean"
           : code == codeBlob                                          ? "blob"
           : code == codeClob                                          ? "clob"
                                                                       : "byte";
    // The length comes in from the caller and is kept only for the four character types; the
    // others have it set to 0.
    if (code != codeChar && code != codeVarchar && code != codeNchar && code != codeNvarchar)
        length = 0;
    return true;
}

bool INFORMIXstatement::runCatalog(const std::string& sql, int32_t kind)
{
    it::ITConnection* c = ifx() ? ifx()->connection() : nullptr;
    if (!c)
        return false;
    // The old rows go and the result kind changes before the query runs. After a failure the
    // result is therefore an empty catalog list, not the rows of an earlier call.
    catalogRows_.clear();
    catalogNext_ = 0;
    resultKind_ = kind;
    it::ITQuery query(*c);
    query.AddCallback(messageCallback, &capture_);
    if (!query.ExecForIteration(sql))
        return false;
    // Reads all rows into strings at once. The query is local and ends with this method, while
    // fetchNextRow later reads from catalogRows_ without the server.
    while (it::ITRow* row = query.NextRow()) {
        if (!setCatalogRow(*row))
            break;
    }
    return true;
}

bool INFORMIXstatement::setCatalogRow(it::ITRow& row)
{
    auto text = [&](int k) {
        // A null cell and a missing one both become an empty string, and the blanks that pad
        // fixed-length catalog columns are trimmed.
        it::ITValue* v = row.Column(k);
        return v && !v->IsNull() ? trimmed(v->Printable()) : std::string();
    };
    switch (catalogKind_) {
    case resultsTables: {
        std::string type = text(2);
        // The order of the cells must match the tables layout in describeColumn, whose third
        // column is an integer: "T" gives 1158, "V" gives 1159 and another type 3.
        catalogRows_.push_back({text(0), text(1),
                                std::to_string(type == "T" ? constTableTypeTable : type == "V" ? constTableTypeView : 3), "",
                                ""});
        return true;
    }
    case resultsRpcs:
        // The query names the procedure first and its owner second; the row wants the owner before
        // the name, so the two change places.
        catalogRows_.push_back({database_, text(1), text(0), ""});
        return true;
    default: return true;
    }
}

bool INFORMIXstatement::tables(int32_t type, const std::string& owner)
{
    std::string sql = "select owner, tabname, tabtype from systables";
    bool where = false;
    if (type == 1 || type == 2) {
        sql += type == 1 ? " where tabtype = 'T'" : " where tabtype = 'V'";
        where = true;
    }
    // The first condition brings "where" and a second one "and", so an owner works with or without
    // a table type.
    if (!owner.empty())
        sql += std::string(where ? " and" : " where") + " owner = " + quoted(owner);
    // Set before runCatalog, because setCatalogRow picks the row's form by it.
    catalogKind_ = resultsTables;
    return runCatalog(sql, resultsTables);
}

bool INFORMIXstatement::columns(const std::string& name)
{
    it::ITConnection* c = ifx() ? ifx()->connection() : nullptr;
    if (!c)
        return false;
    std::string table = lowerText(name), owner;
    // Splits "joe.orders" into the owner "joe" and the table "orders". Without a dot the owner
    // stays empty and the query does not ask for it.
    if (size_t dot = table.find('.'); dot != std::string::npos) {
        owner = table.substr(0, dot);
        table = table.substr(dot + 1);
    }
    it::ITQuery query(*c);
    query.AddCallback(messageCallback, &capture_);
    std::string sql = "select tabid, owner, ncols, dbname from systables where tabname = " + quoted(table);
    if (!owner.empty())
        sql += " and owner = " + quoted(owner);
    it::ITRow* row = query.ExecOneRow(sql);
    if (!row)
        return false;
    // The cells are copied into strings before query runs its next statement, so nothing below
    // depends on this row still being there. The owner and database are members, because rows of
    // later calls carry the database name too.
    std::string tabid = row->Column(0)->Printable();
    owner_ = trimmed(row->Column(1)->Printable());
    database_ = trimmed(row->Column(3)->Printable());
    // Index parts of primary key constraints and of other indexes.
    std::vector<std::string> keyIndexes;
    if (query.ExecForIteration("select constrtype, idxname from sysconstraints where tabid = " + tabid))
        while (it::ITRow* r = query.NextRow())
            if (trimmed(r->Column(0)->Printable()) == "P")
                keyIndexes.push_back(trimmed(r->Column(1)->Printable()));
    std::vector<int> keyColumns, indexedColumns;
    if (query.ExecForIteration("select * from sysindexes where tabid = " + tabid))
        while (it::ITRow* r = query.NextRow()) {
            bool key = std::find(keyIndexes.begin(), keyIndexes.end(), trimmed(r->Column(0)->Printable())) != keyIndexes.end();
            for (int k = 4; k < r->NumColumns(); ++k) {
                int part = std::atoi(r->Column(k)->Printable().c_str());
                if (part == 0)
                    break;
                (key ? keyColumns : indexedColumns).push_back(part);
            }
        }
    catalogRows_.clear();
    catalogNext_ = 0;
    resultKind_ = resultsColumns;
    catalogKind_ = resultsColumns;
    if (!query.ExecForIteration("select * from syscolumns where tabid = " + tabid + " order by colno"))
        return false;
    while (it::ITRow* r = query.NextRow()) {
        std::string column = trimmed(r->Column(1)->Printable());
        int colno = std::atoi(r->Column(2)->Printable().c_str());
        int coltype = std::atoi(r->Column(3)->Printable().c_str());
        int length = std::atoi(r->Column(4)->Printable().c_str());
        // The type number carries a not-null mark of 256 on top of the code: 258 is a not-null
        // integer (258 % 256 = 2), and a plain 2 is an integer that allows nulls.
        bool notNull = coltype >= 256;
        int code = coltype % 256;
        static const char* names[] = {"char", "smallint", "integer", "float", "smallfloat", "decimal", "serial", "date",
                                      "money", "null", "datetime", "byte", "text", "varchar", "interval"};
        std::string serverName = code >= 0 && code <= 14 ? names[code] : code == 45 ? "boolean" : "byte";
        int scale = 0;
        int32_t hostType = fftChar, hostSubtype = 0;
        switch (code) {
        case codeSmallint:
        case codeInteger:
        case codeSerial: hostType = fftNumber; break;
        case codeFloat:
        case codeSmallfloat: hostType = fftNumber; hostSubtype = floatingPlaces; break;
        case codeDecimal:
        case codeMoney:
            // The catalog keeps the precision in the high byte and the scale in the low one: the
            // row's length is the precision (the whole word would read as a length of 1538 for
            // NUMERIC(6,2)).
            hostType = fftNumber;
            scale = length & 0xFF;
            hostSubtype = scale;
            length = (length >> 8) & 0xFF;
            break;
        case codeDate: hostType = fftDate; hostSubtype = 1; break;
        case codeDatetime: {
            static const char* fields[] = {"YEAR", "", "MONTH", "", "DAY", "", "HOUR", "", "MINUTE", "", "SECOND",
                                           "FRACTION(1)", "FRACTION(2)", "FRACTION(3)", "FRACTION(4)", "FRACTION(5)"};
            // Two groups of four bits give the first and the last field: 0x0A reads as 0 and 10,
            // "YEAR TO SECOND", and 0x0D as "YEAR TO FRACTION(3)". Four bits reach 15 at most,
            // which is the last entry of the array.
            int from = (length >> 4) & 0xF, to = length & 0xF;
            serverName += std::string(" ") + fields[from] + " TO " + fields[to];
            hostType = fftDate;
            hostSubtype = 4;
            break;
        }
        case codeByte: hostType = fftBinary; break;
        case 45: hostType = fftBool; break;
        default: break;
        }
        str255 hostText;
        ECOsqlTypeText(hostType, hostSubtype, length, hostText);
        bool key = std::find(keyColumns.begin(), keyColumns.end(), colno) != keyColumns.end();
        // A key column counts as indexed too, even when no other index names it.
        bool indexed = key || std::find(indexedColumns.begin(), indexedColumns.end(), colno) != indexedColumns.end();
        // Fourteen cells in the order of the columns layout in describeColumn; a cell added or
        // moved here needs the same change there and in the counts. The flags use 1 and 2: "1"
        // marks a not-null column, but "2" marks an indexed one and a key column.
        catalogRows_.push_back({database_, owner_, column, hostText.text(), std::to_string(hostType),
                                std::to_string(hostSubtype), serverName, std::to_string(length), std::to_string(scale),
                                notNull ? "1" : "2", indexed ? "2" : "1", key ? "2" : "1", "", ""});
    }
    return true;
}

bool INFORMIXstatement::indexes(const std::string& name, int32_t indexType)
{
    it::ITConnection* c = ifx() ? ifx()->connection() : nullptr;
    if (!c)
        return false;
    std::string table = lowerText(name);
    it::ITQuery query(*c);
    query.AddCallback(messageCallback, &capture_);
    it::ITRow* row = query.ExecOneRow("select tabid, ncols from systables where tabname = " + quoted(table));
    if (!row)
        return false;
    std::string tabid = row->Column(0)->Printable();
    std::string sql = "select * from sysindexes where tabid = " + tabid;
    // Filter 1 asks for "D" and other values except 2 ask for "U". The same choice is tested again
    // row by row in acceptRow, through indexType_.
    if (indexType != 2)
        sql += std::string(" and idxtype = '") + (indexType == 1 ? "D" : "U") + "'";
    indexType_ = indexType;
    catalogRows_.clear();
    catalogNext_ = 0;
    resultKind_ = resultsIndexes;
    catalogKind_ = resultsIndexes;
    // The index rows are all copied out first, because the loop below runs a further statement on
    // the same query for each column name.
    std::vector<std::vector<std::string>> server;
    if (!query.ExecForIteration(sql))
        return false;
    while (it::ITRow* r = query.NextRow()) {
        std::vector<std::string> cells;
        for (int k = 0; k < r->NumColumns(); ++k)
            cells.push_back(trimmed(r->Column(k)->Printable()));
        server.push_back(cells);
    }
    for (const auto& cells : server) {
        for (size_t k = 4, position = 1; k < cells.size(); ++k, ++position) {
            if (cells[k] == "0" || cells[k].empty())
                break;
            it::ITRow* col = query.ExecOneRow("select colname from syscolumns where tabid = " + tabid + " and colno = " + cells[k]);
            std::string column = col && col->Column(0) ? trimmed(col->Column(0)->Printable()) : std::string();
            // acceptRow reads this cell, the fifth of the row, so its values must stay in step
            // with the comparison there.
            const std::string unique = cells[3] == "D" ? "1" : cells[3] == "U" ? "2" : "3";
            catalogRows_.push_back({database_, cells[1], column, cells[0], unique, std::to_string(position), ""});
        }
    }
    (void)constUniqueFirst;
    return true;
}

bool INFORMIXstatement::rpcProcedures(const std::string& owner)
{
    std::string sql = "select procname, owner from sysprocedures";
    if (!owner.empty())
        sql += " where owner = " + quoted(owner);
    catalogKind_ = resultsRpcs;
    bool ok = runCatalog(sql, resultsRpcs);
    // Set after the query, because its callback fills the same capture_. The warning is left even
    // when the list was read, so a true result can come with the code "-1".
    capture_.warningCode = "-1";
    capture_.warningText = RESloadString(ECOownModule(), strNotSupported);
    return ok;
}

// The parameters of a routine's text: between the first "(" and its match, split at the commas
// outside parentheses (a type's "(8,2)" stays whole), each an optional OUT, a name, a type and an
// optional (length, scale); after RETURN the types returned.
std::vector<INFORMIXstatement::rpcItem> INFORMIXstatement::routineParameters(const std::string& body)
{
    std::vector<rpcItem> items;
    size_t open = body.find('(');
    if (open == std::string::npos)
        return items;
    size_t close = std::string::npos;
    // Starts with one piece, since a list has one more piece than it has commas. An empty list
    // "()" leaves one empty piece, which is skipped below for having too few words.
    std::vector<std::string> pieces(1);
    // In "(a int, b decimal(8,2))" the inner parenthesis raises depth to 1, so the comma after 8
    // does not split; its closing one brings depth back to 0, and the last one, met at depth 0,
    // ends the list.
    for (size_t k = open + 1, depth = 0; k < body.size(); ++k) {
        char ch = body[k];
        if (ch == '(')
            ++depth;
        else if (ch == ')' && depth-- == 0) {
            close = k;
            break;
        }
        if (ch == ',' && depth == 0)
            pieces.emplace_back();
        else
            pieces.back() += ch;
    }
    // Without a matching parenthesis the text is not complete enough to read, and no items are
    // given.
    if (close == std::string::npos)
        return items;
    // Splits a type from its size: "decimal(8,2)" gives the type "decimal", length 8 and scale 2.
    // atoi stops at the comma, so the length needs no cutting first.
    auto typed = [](rpcItem& item, std::string type) {
        type = trimmed(type);
        if (size_t paren = type.find('('); paren != std::string::npos) {
            item.length = std::atoi(type.c_str() + paren + 1);
            if (size_t comma = type.find(',', paren); comma != std::string::npos)
                item.scale = std::atoi(type.c_str() + comma + 1);
            type = trimmed(type.substr(0, paren));
        }
        item.type = type;
    };
    for (const std::string& piece : pieces) {
        std::vector<std::string> w = words(trimmed(piece));
        if (w.size() < 2)
            continue;
        rpcItem item;
        size_t k = 0;
        if (upperText(w[0]) == "OUT") {
            item.passType = passOut;
            ++k;
        }
        // After an OUT, a name and a type are still needed: "OUT total" has two words but no type
        // and is skipped.
        if (k + 1 >= w.size())
            continue;
        item.name = w[k];
        std::string type;
        // Joins the remaining words with single blanks, so a type of several words such as
        // "datetime hour to minute" gets the spelling that typeCodeOf looks up, however it was
        // spaced in the routine.
        for (size_t j = k + 1; j < w.size(); ++j)
            type += (type.empty() ? "" : " ") + w[j];
        typed(item, type);
        items.push_back(item);
    }
    const std::string up = upperText(body);
    // The search starts at the closing parenthesis, so a parameter whose name contains the word is
    // not taken for it.
    size_t ret = up.find("RETURN", close);
    if (ret != std::string::npos) {
        // Goes to the first blank after the keyword, which skips the rest of the word when it is
        // RETURNING. Without a blank there are no return types to read.
        size_t from = up.find(' ', ret);
        // The types end at a semicolon or a line end, or at the end of the text when neither
        // follows.
        size_t end = body.find_first_of(";\n", from == std::string::npos ? body.size() : from);
        if (from != std::string::npos) {
            std::string rest = body.substr(from, end == std::string::npos ? std::string::npos : end - from);
            std::vector<std::string> types(1);
            for (size_t k = 0, depth = 0; k < rest.size(); ++k) {
                char ch = rest[k];
                // Adding size_t(-1) wraps around and takes 1 away. The test for depth above 0
                // keeps a stray closing parenthesis from wrapping depth to a huge number, after
                // which no comma would split.
                depth += ch == '(' ? 1 : ch == ')' && depth > 0 ? size_t(-1) : 0;
                if (ch == ',' && depth == 0)
                    types.emplace_back();
                else
                    types.back() += ch;
            }
            for (const std::string& t : types) {
                if (trimmed(t).empty())
                    continue;
                rpcItem item;
                item.passType = passReturn;
                typed(item, t);
                items.push_back(item);
            }
        }
    }
    return items;
}

bool INFORMIXstatement::rpcParameters(const std::string& name)
{
    // The empty result is set up before the connection is checked, so a failure leaves no rows of
    // an earlier call behind.
    catalogRows_.clear();
    catalogNext_ = 0;
    resultKind_ = resultsRpcParameters;
    catalogKind_ = resultsRpcParameters;
    it::ITConnection* c = ifx() ? ifx()->connection() : nullptr;
    if (!c)
        return false;
    it::ITQuery query(*c);
    query.AddCallback(messageCallback, &capture_);
    it::ITRow* row = query.ExecOneRow("select owner,procid from sysprocedures where procname = " + quoted(name));
    // A name the server does not know is no failure: the list stays empty and the method still
    // returns true.
    if (row) {
        std::string owner = trimmed(row->Column(0)->Printable()).substr(0, ownerLimit);
        std::string procid = trimmed(row->Column(1)->Printable());
        std::string body;
        if (it::ITRow* text = query.ExecOneRow("select data from informix.sysprocbody where datakey = 'T' and procid = " + procid))
            body = text->Column(0)->Printable();
        for (const rpcItem& item : routineParameters(body)) {
            int32_t hostType = fftChar, hostSubtype = 0;
            hostTypeOfCode(typeCodeOf(item.type), hostType, hostSubtype);
            str255 hostText;
            ECOsqlTypeText(hostType, hostSubtype, item.length, hostText);
            // Thirteen cells in the order of the parameter layout in describeColumn. The pass type
            // becomes a host constant: in gives 1191 + 1 - 1 = 1191, out 1192 and a return value
            // 1194.
            catalogRows_.push_back({std::to_string(hostType), std::to_string(hostSubtype), std::to_string(item.length),
                                    std::to_string(constPassFirst + item.passType - 1), "", "", database_, owner,
                                    item.name, hostText.text(), item.type, std::to_string(item.scale), ""});
        }
    }
    capture_.warningCode = "-1";
    capture_.warningText = RESloadString(ECOownModule(), strNotSupported);
    return true;
}

bool INFORMIXstatement::callRpc(const DAMrpcDef&, EXTCompInfo*)
{
    // Calls nothing on the server: each call fails with this error, and the not-supported warning
    // is left for the host to read through the warning properties.
    setError(errUnknownMember);
    capture_.warningCode = "-1";
    capture_.warningText = RESloadString(ECOownModule(), strNotSupported);
    return false;
}

// A row's value for a positioned update, in the form the column's server type takes: the list
// cell's own text would give a date or a boolean in the program's display form, which the server
// cannot read.
bool INFORMIXstatement::setUpdateValue(const EXTfldval& cell, int32_t code, int32_t length, it::ITValue& v)
{
    if (cell.isNull())
        return v.SetNull();
    switch (code) {
    case codeChar:
    case codeVarchar: {
        std::string text = cell.getChar();
        // Cuts the text to the column's length in bytes. A length of 0, which the caller passes
        // when it has no column buffer, means no limit.
        if (length > 0 && int32_t(text.size()) > length)
            text.resize(size_t(length));
        return v.FromPrintable(text);
    }
    case codeSmallint:
    case codeInteger:
    case codeSerial:
    case codeInt8:
    case codeSerial8: {
        char t[32];
        // Written without decimals or exponent, so 41.7 goes out as "42" and a million as
        // "1000000".
        std::snprintf(t, sizeof t, "%.0f", cell.getNum());
        return v.FromPrintable(t);
    }
    case codeFloat:
    case codeSmallfloat:
    case codeDecimal:
    case codeMoney: {
        int32_t places = floatingPlaces;
        // getNum also gives the cell's own number of decimal places, and the text is made with
        // those and at most 14 significant digits.
        double number = cell.getNum(&places);
        str255 t;
        eco::REALtoText(number, places, updateSignificantDigits, t);
        return v.FromPrintable(t.text());
    }
    case codeDate:
    case codeDatetime:
    case codeYearFraction:
    case codeHourMinute: {
        // An empty date is no date: the server keeps it as null.
        ECOdate d;
        // A cell that gives no date is sent as null when it is empty. One that holds something
        // unreadable fails, which stops the update before UpdateCurrent runs.
        if (!cell.getDate(d))
            return cell.isEmpty() ? v.SetNull() : false;
        if (!d.hasDate && !d.hasTime)
            return v.SetNull();
        char t[48];
        // Each type gets only the fields it has: "2024-03-05" for a date, "14:07" for hour to
        // minute. A value without a date sends only its time, and the rest send both parts down to
        // hundredths.
        if (code == codeDate)
            std::snprintf(t, sizeof t, "%04d-%02d-%02d", d.year, d.month, d.day);
        else if (code == codeHourMinute)
            std::snprintf(t, sizeof t, "%02d:%02d", d.hour, d.minute);
        else if (!d.hasDate)
            std::snprintf(t, sizeof t, "%02d:%02d:%02d.%02d", d.hour, d.minute, d.second, d.hundredths);
        else
            std::snprintf(t, sizeof t, "%04d-%02d-%02d %02d:%02d:%02d.%02d", d.year, d.month, d.day, d.hour, d.minute,
                          d.second, d.hundredths);
        return v.FromPrintable(t);
    }
    case codeByte: return v.SetData(cell.getBinary());
    case codeText: return v.SetData(cell.getChar());
    case codeBoolean: return v.FromPrintable(cell.getBool() ? "t" : "f");
    default: return v.FromPrintable(cell.getChar());
    }
}

bool INFORMIXstatement::serverMethods(EXTCompInfo* info, EXTfldval&, bool& handled)
{
    const int32_t id = info && info->params ? info->params->memberId : 0;
    // Gives the result to the host as the method's return value and hands the same flag back, so a
    // branch can end in one statement.
    auto answer = [&](bool b) {
        EXTfldval v;
        v.setBool(b);
        ECOaddParam(info, &v);
        return b;
    };
    // The first parameter as a list or row; null (with the error set) when it is missing or not one.
    auto listParam = [&]() -> EXTParamInfo* {
        EXTParamInfo* p = ECOfindParamNum(info, 1);
        if (!p || !p->value) {
            setError(errMissingParameter);
            return nullptr;
        }
        EXTfldval v(p->value);
        // A row is accepted as well as a list, because the update passes one row and the prepare a
        // definition.
        if (v.getType() != fftList && v.getType() != fftRow) {
            setError(errNotList);
            return nullptr;
        }
        return p;
    };
    switch (id) {
    case methPrepareForSpl: {
        handled = true;
        // Clearing comes before the mode is set, since clear() puts the mode back to false.
        clearStatement();
        storedProcedureMode_ = true;
        EXTParamInfo* p = ECOfindParamNum(info, 1);
        EXTfldval text;
        if (p && p->value) {
            EXTfldval v(p->value);
            text.assign(v);
        }
        return answer(prepareStatementText(info, text));
    }
    case methPrepareForUpdate: {
        handled = true;
        EXTParamInfo* p = listParam();
        if (!p)
            return answer(false);
        EXTfldval def(p->value);
        // getList hands over a list that is freed here by the unique_ptr. It may be null, which
        // the loop below tests for.
        std::unique_ptr<EXTqlist> list(def.getList(true));
        std::string names;
        for (int32_t col = 1; list && col <= list->colCnt(); ++col) {
            str255 n;
            list->getColName(col, n);
            // The names end at the first column without one. Columns id and name give "id,name"
            // for the select.
            if (!n.length())
                break;
            names += (names.empty() ? "" : ",") + n.text();
        }
        std::string table, where;
        if (EXTParamInfo* t = ECOfindParamNum(info, 2); t && t->value) {
            EXTfldval v(t->value);
            table = v.getChar();
        }
        if (table.empty()) {
            // With no table name given, the name of the variable passed as the list is used, so a
            // list called orders selects from orders.
            ECOparamRef ref;
            if (ECOgetParamRef(p, ref))
                table = ref.name;
        }
        if (EXTParamInfo* w = ECOfindParamNum(info, 3); w && w->value) {
            EXTfldval v(w->value);
            where = v.getChar();
        }
        // The third parameter goes in after a blank as it stands, so it has to bring its own
        // "where". With it the text reads "select id,name from orders where id = 5 for update".
        std::string text = "select " + names + " from " + table + (where.empty() ? "" : " " + where) + " for update";
        clearStatement();
        // Both are set after clearStatement, because clear() empties them, and before the text is
        // prepared, because prepareText keeps the stored name only in this mode.
        tableName_ = lowerText(table);
        positionedUpdate_ = true;
        EXTfldval textValue;
        textValue.setChar(text);
        return answer(prepareStatementText(info, textValue));
    }
    case methPosDelete: {
        handled = true;
        it::ITConnection* c = ifx() ? ifx()->connection() : nullptr;
        // Tested from left to right, so DeleteCurrent is reached only in update mode, in state 3,
        // with an open transaction and a cursor. When one test fails, the answer is false and
        // nothing is sent.
        bool ok = positionedUpdate_ && state() == 3 && c && c->GetTransactionState() == it::transactionOpen &&
                  cursor_ && cursor_->DeleteCurrent();
        return answer(ok);
    }
    case methPosUpdate: {
        handled = true;
        EXTParamInfo* p = listParam();
        if (!p)
            return answer(false);
        EXTfldval rowValue(p->value);
        it::ITConnection* c = ifx() ? ifx()->connection() : nullptr;
        if (!positionedUpdate_ || state() != 3 || !c || c->GetTransactionState() != it::transactionOpen || !cursor_) {
            setError(errNoTarget);
            return answer(false);
        }
        it::ITRow* current = cursor_->NextRow(5);
        std::unique_ptr<EXTqlist> list(rowValue.getList(true));
        if (!current || !list) {
            setError(errReadOutput);
            return answer(false);
        }
        // Works on a row built from the current one, so server columns past the end of the list go
        // back with the values just read.
        it::ITRow values = *current;
        bool ok = true;
        // Stops at the first value that cannot be converted, and UpdateCurrent is then not called,
        // so the server does not get a half-filled row.
        for (int k = 0; ok && k < values.NumColumns() && k < list->colCnt(); ++k) {
            EXTfldval cell;
            // The values come from the first line of the list, whose columns count from 1; the
            // server's columns count from 0.
            list->getColVal(1, k + 1, cell);
            // The codes were stored by describeColumn, so the value formats depend on the columns
            // having been described. A column without a code is treated as char.
            int32_t code = size_t(k) < typeCodes_.size() ? typeCodes_[size_t(k)] : codeChar;
            DAMcolumnBuffer* column = results_.at(k + 1);
            ok = setUpdateValue(cell, code, column ? column->dataLength : 0, *values.Column(k));
        }
        ok = ok && cursor_->UpdateCurrent(values);
        if (!ok)
            setError(errReadOutput);
        batchPosition_ = 0;
        return answer(ok);
    }
    default: return false;
    }
}

bool INFORMIXstatement::serverGetProperty(int32_t id, EXTfldval& out)
{
    // Reads what the message callback or a not-supported routine call left in capture_. The values
    // last until the next message or until clearNativeErrorCapture empties them; an unknown number
    // returns false.
    switch (id) {
    case propWarnCode: out.setChar(capture_.warningCode); return true;
    case propWarnText: out.setChar(capture_.warningText); return true;
    case propSqlState: out.setNum(capture_.sqlState, floatingPlaces); return true;
    case propErrorLevel: out.setNum(capture_.errorLevel, floatingPlaces); return true;
    default: return false;
    }
}

}  // namespace dam
