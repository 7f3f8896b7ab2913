// A statement on its way through a data access module: the cursor of a session prepares it
// (message 26), learns its result columns (27), binds the values of its bind variables and
// executes it (4), and fetches its rows block by block (5), one row per call, into variables, a
// list or an array of values.
//
// The order is reset, assembly of the text (the session is the statement builder), execute, then
// fetchRow once per row. Bind variables are always bound, unless the connection's type map asks
// for a value type to be written as a literal and the literal can be quoted safely (cursor.h);
// such a statement is prepared again on every execute, since its text holds the values.
//
// The module owns the result description it hands back with message 27; the host allocates the
// buffers of its columns, and owns the parameter row set it hands with message 4. Both belong to
// the cursor and go with reset. Messages are sent with the cursor's session current and active.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "calc/evaluator.h"
#include "sql/damproto.h"

class fldval;
class qlist;
class SQLsession;
class sqltypemap;
struct DMtypedesc;
struct RECREF;

// A fetch that finds no further row (the module answers it, or a block comes back empty).
inline constexpr int SQLnoMoreRows = DAMstatusNoResultSet;

// The parameters of one execution: a row set of one row whose columns point into the arrays here.
struct sqlbindblock {
    explicit sqlbindblock(int count);
    DAMrowSet rowSet{};
    std::vector<DAMcolumn> params;
    std::vector<int32_t> lengths, longLengths;
    std::vector<int16_t> indicators;
    std::vector<std::vector<uint8_t>> buffers;  // a value buffer per parameter, capacity + 4 bytes
    std::vector<int> mapRows;                   // the type map row of each parameter, -1 until described
};

// One parameter of the bind block, as the cursor fills it: its record, its value buffer and its
// length, indicator and third slots.
class sqlbindparam {
public:
    sqlbindparam(sqlbindblock& block, size_t n) : block_(block), n_(n) {}
    bool described() const { return block_.mapRows[n_] >= 0; }
    // Fills the record from the variable's declared type and the type map (bind variable number
    // bindNumber, from 1); the slots are cleared.
    void describe(const sqltypemap& map, const DMtypedesc& declared, int bindNumber);
    // No value: the indicator says null and every slot is 0.
    void clear();
    // Converts the value into the buffer, or marks it as long data the module asks for in
    // pieces when the type map's size limit says so. 0 or the conversion's error.
    int setValue(const sqltypemap& map, fldval& value, SQLsession& session);

private:
    sqlbindblock& block_;
    size_t n_;
};

class sqlcursor {
public:
    explicit sqlcursor(SQLsession& session);
    ~sqlcursor();
    sqlcursor(const sqlcursor&) = delete;
    sqlcursor& operator=(const sqlcursor&) = delete;

    // Back to the start: the bind block, the bind variables and the result buffers go, every
    // step is pending again.
    void reset();
    // Sends the statement text (with its literals) when it needs preparing. 0 or the error.
    int prepare();
    // The statement text with the literals the type map asks for; true when one was put in. The
    // variables written as literals are left out of binding.
    bool inlineLiterals(std::string& out);
    // Asks for the result description when it is needed and allocates its columns' buffers.
    int describe();
    // Prepares, binds the values and executes. 0 or the error.
    int execute(int32_t rows = 1);
    int bindValues(int32_t rows = 1);
    // Delivers the next row to the destination; SQLnoMoreRows when there is none.
    int fetchRow(const RECREF& ctx);
    // Long-data modes 23 to 26 on the connection's type map; the session mode as the result.
    int setLongDataMode(int mode, std::string_view limits);
    // Chooses the destination by the SQL layer's code: 17 and 42 take the list (17: the list
    // given, 42: the cursor's own), 19 the variables, 43 the value array, 15 the session's output
    // file and 27 the text writer of a fetch into a class (requests.h). 0, or -1 for another code
    // or a list destination without its list.
    int setDestination(int code, qlist* list = nullptr);

    // Whether bind variable n (from 1) is left out of binding (it was written as a literal).
    bool leftOut(int n) const;

    int destination = 0;
    bool needsPrepare = true, needsDescribe = true, needsBindDescription = true, hasBindValues = true;
    bool textWasChanged = false;
    DAMrowSet* result = nullptr;  // the module's, or null
    std::unique_ptr<sqlbindblock> bind;
    qlist* list = nullptr;        // destinations 2 and 4
    qlist* ownList = nullptr;     // what code 42 fetches into
    int32_t listStartRows = 0;
    std::vector<fldval>* valueArray = nullptr;  // destination 5
    std::vector<std::string> placeholders;      // of each bind variable, as the text holds it
    // Long columns the module handed over in pieces during the last fetch message, by column
    // index: their bytes, and whether the value is whole.
    struct longPieces {
        std::vector<unsigned char> bytes;
        bool whole = false;
    };
    std::vector<longPieces> pieces;

private:
    void freeResultBuffers();
    int send(int code, const void* record);

    SQLsession& session_;
    std::vector<std::unique_ptr<uint8_t[]>> resultBuffers_;
    std::vector<bool> leftOut_;
};

// The long-data procedure handed with every fetch message (DAMhostColumnProc): collects the
// pieces of a long column of the active session's row for the cursor, which delivers the value
// with the row. A column the destination has no place for (one beyond the into variables or the
// value array) is passed over. 0, or -1 for a piece that belongs to no column of the result.
int16_t SQLlongDataPiece(int32_t column, DAMrowSet* result, const void* piece, int32_t length,
                         int32_t* holder) noexcept;

// The cursor of a session (made on first use).
sqlcursor& SQLcursorOf(SQLsession& s);
// Empties the session's statement text and resets its cursor.
void SQLclearStatement(SQLsession& s);
// Releases the parameter row set and buffers of the session's statement.
void SQLreleaseStatementBuffers(SQLsession& s);

// The statement builder the SQL text assembly writes through: the session's statement text, its
// bind references and the placeholders of its cursor. The first error stays in error.
class sqlbuilder final : public CALCsqlBuilder {
public:
    explicit sqlbuilder(SQLsession& session);
    bool isEmpty() override;
    char separator() override { return 0; }
    void appendChar(char c) override;
    void appendText(const uint8_t* text, int32_t length) override;
    void appendPlaceholder(const strxxx& placeholder) override;
    void appendLiteral(const uint8_t* text, int32_t length) override;
    void nextPlaceholder(strxxx& out) override;
    int addBindVariable(const FVALREF& ref) override;
    void registerBindVariable(int number, const strxxx& placeholder) override;
    bool reportsErrors() override { return true; }
    void reportError(int error) override;

    int error = 0;

private:
    SQLsession& session_;
};

// The context of the method whose SQL command is running (names of its statement resolve in
// it); null while none runs.
void SQLsetRunningContext(const RECREF& ctx);
void SQLclearRunningContext();
const RECREF* SQLrunningContext();

// Runs SQL text in token form (kind 32) through the current session's cursor: the statement is
// cleared, the text assembled and, when a session exists, executed. 0 or the error.
int SQLrunText(const RECREF& ctx, const uint8_t* tokens, int32_t length);
