// What the files of the built-in SQL engine share among themselves (engine.h is the interface).
//
// A cursor holds what one statement builds: its FROM tables and aliases, the variables the query
// fills (result columns, then hidden ones: aggregate arguments and grouped columns), the sort and
// group keys, the search, the computed columns (a variable group of its own in the statement's
// context, removed with the cursor) and, for aggregate or grouped queries, the result lines.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "calc/evaluator.h"
#include "calc/valueref.h"
#include "core/memory.h"
#include "datafile/cursors.h"
#include "datafile/dataman.h"
#include "datafile/joinquery.h"
#include "datafile/threadctx.h"
#include "rows/recdef.h"
#include "sql/damproto.h"
#include "sql/sqltree.h"
#include "values/fldval.h"

class crb;
class recdef;
class dmtrans;

// The name the engine's fatal error reports give as their source.
inline constexpr const char* SQLENGsourceModule = "ZUDEDUZ";

// Errors of the engine.
enum : int {
    SQLENGerrMemory = 1109,
    SQLENGerrEnd = 22,
    SQLENGerrColumn = 8801,
    SQLENGerrTable = 8802,
    SQLENGerrNotInTables = 8803,
    SQLENGerrInsertCount = 8804,
    SQLENGerrValue = 8805,
    SQLENGerrBadValue = 8806,
    SQLENGerrBadPredicate = 8807,
    SQLENGerrTooManyKeys = 8808,
    SQLENGerrOrderColumn = 8809,
    SQLENGerrInsertNotColumn = 8810,
    SQLENGerrNullColumn = 8811,
    SQLENGerrLikeColumn = 8812,
    SQLENGerrInColumn = 8813,
    SQLENGerrBetweenColumn = 8814,
    SQLENGerrCompareColumn = 8815,
    SQLENGerrExprColumn = 8816,
    SQLENGerrInsertColumn = 8817,
    SQLENGerrSetColumn = 8818,
    SQLENGerrOrderNotInTables = 8819,
    SQLENGerrNullNotInTables = 8820,
    SQLENGerrLikeNotInTables = 8821,
    SQLENGerrExprNotInTables = 8825,
    SQLENGerrSetNotInTable = 8826,
    SQLENGerrIndexTable = 8828,
    SQLENGerrIndexNoColumn = 8829,
    SQLENGerrIndexNotColumn = 8830,
    SQLENGerrIndexSame = 8831,
    SQLENGerrIndexTooMany = 8832,
    SQLENGerrIndexName = 8833,
    SQLENGerrNoIndex = 8834,
    SQLENGerrIndexTwice = 8835,
    SQLENGerrTableExists = 8836,
    SQLENGerrNameTaken = 8837,
    SQLENGerrNoTable = 8838,
    SQLENGerrConnected = 8839,
    SQLENGerrCurrentColumn = 8840,
    SQLENGerrCurrentTable = 8841,
    SQLENGerrCurrentCursor = 8842,
    SQLENGerrDropRecords = 8843,
    SQLENGerrAggregateArgs = 8844,
    SQLENGerrNestedAggregate = 8845,
    SQLENGerrNotGrouped = 8846,
    SQLENGerrTwoDistinct = 8847,
    SQLENGerrOuterJoin = 8848,
    SQLENGerrDistinctGrouped = 8849,
    SQLENGerrFunction = 8850,
    SQLENGerrRefused = 8851,
    SQLENGerrNotNull = 8852,
    SQLENGerrTableTwice = 8854,
    SQLENGerrTooManyRows = 8856,
    SQLENGerrOutOfRange = 8857,
    SQLENGerrTooLong = 8858,
    SQLENGerrNotANumber = 8859,
    SQLENGerrHostFunction = 8921,
    SQLENGerrNoCatalog = 8922,
    SQLENGerrArguments = 1657,
    SQLENGerrNameClash = 8747,
};
// Texts: the function names of the allow-list by result type, and the type names of columns.
inline constexpr int SQLENGtextDateFunctions = 8790;
inline constexpr int SQLENGtextNumberFunctions = 8791;
inline constexpr int SQLENGtextCharFunctions = 8792;
inline constexpr int SQLENGtextTypeBase = 8760;
inline constexpr int SQLENGmaxKeys = 9;
// The kinds of the groups of tables standing again after one FROM, handed out in turn (above those
// of the computed columns' groups, below the data file slots).
inline constexpr int32_t SQLENGtwinKindFirst = 0x3fff0000;
inline constexpr int32_t SQLENGtwinKindCount = 0xf000;
inline constexpr const char* SQLENGtwinNamePrefix = "ZarvoSQLTwin";
// How far the walks over a statement's condition tree go: nested conditions, and the parts one
// AND or OR chain joins (the module's parser allows fewer).
inline constexpr int SQLENGmaxConditionDepth = 200;
inline constexpr int SQLENGmaxConditionParts = 10000;
// The join plan's guesses: the share of a table's rows an equality with a constant leaves (without
// a unique index), a comparison <, >, <=, >= leaves, and LIKE, IS NULL or a computed column
// leave; the rows of a table whose record count is unknown; the fewest rows it estimates; the
// most tables it plans (more keep the order the query gives them).
inline constexpr double SQLENGplanEqualShare = 0.1;
inline constexpr double SQLENGplanRangeShare = 0.33;
inline constexpr double SQLENGplanOtherShare = 0.5;
inline constexpr double SQLENGplanUnknownRows = 1000;
inline constexpr double SQLENGplanLeastRows = 0.5;
inline constexpr size_t SQLENGplanMostTables = 64;
inline constexpr int32_t SQLENGmaxRows = 1000000;
// The most rows one UPDATE or DELETE changes: more is refused before any row changes, where a
// SELECT keeps its first SQLENGmaxRows rows. Tests lower it.
int32_t SQLENGchangeRowLimit();
void SQLENGsetChangeRowLimit(int32_t rows);
// The column name prefix of computed columns.
inline constexpr const char SQLENGcomputedPrefix[] = "ZarvoSQLCalc__";

// A translated expression: a constant value, or calculation text (or its tokens).
struct SQLENGrendered {
    bool calc = false;
    std::string text;  // calculation text when calc
    fldvalbuf value;   // the constant when not calc
    std::vector<uint8_t> tokens;
    bool tokenized = false;
};

struct SQLENGtypeHint {
    fftdesc type{fftChar, 0, 32000};
    bool set = false;
};

struct SQLENGaggregate {
    int column = 0;  // index from 1 of the argument in the variables
    int mode = 1;    // 1 all, 2 distinct, 3 rows
    int kind = 0;    // SQLagg*
    fftdesc type{fftNumber, 24, 0};
    bool typeOpen = true;
    int valueClass = 3;  // 1 character, 2 date-time, 3 numeric, 4 other
    double accumulator = 0;
    fldvalbuf value;
    bool hasValue = false;
    bool unusable = false;
    fldvalbuf lastDistinct;
    bool hasLastDistinct = false;
    // A DISTINCT aggregate after the first: the rows are not sorted by its column, so it keeps
    // the values it met (in the group).
    bool distinctBySet = false;
    std::unordered_set<std::string> seen;
    int32_t count = 0;
};

struct SQLENGgroupColumn {
    fldvalbuf value;
    int variable = 0;  // index from 1 in the variables
    bool groupBy = false;
};

// One step of a HAVING condition over the groups, in the order of a stack: a comparison (its
// template) pushes its truth, AND and OR join the two above, NOT turns the one above.
// A null test pushes whether its template's value is NULL.
enum : int { SQLENGhavingTest = 0, SQLENGhavingAnd = 1, SQLENGhavingOr = 2, SQLENGhavingNot = 3, SQLENGhavingNull = 4 };
struct SQLENGhavingStep {
    int op = SQLENGhavingTest;
    std::string text;
};

// A bind variable's value evaluated once for a statement, under its bind reference number.
struct SQLENGboundValue {
    int bindNumber = 0;
    std::shared_ptr<fldvalbuf> value;
};

// A key that sorts the result lines of an aggregate or grouped query: a result column (from 1), or
// a template over the group (its aggregates and grouped columns as placeholders).
struct SQLENGlineKey {
    int column = 0;
    std::string text;
    bool descending = false;
};

struct SQLENGcolumnDesc {
    std::string name;
    fftdesc type{fftChar, 0, 32000};
    bool nullable = true;
    bool filled = false;
};

struct SQLENGcursor {
    SQLENGcursor();
    ~SQLENGcursor();
    SQLENGcursor(const SQLENGcursor&) = delete;
    SQLENGcursor& operator=(const SQLENGcursor&) = delete;
    // A cursor of the engine's own that the module never gets: it is not registered among the
    // cursors an address from the module is checked against.
    struct unlisted {};
    explicit SQLENGcursor(unlisted) {}
    // Back to what a new cursor is, its containers emptied rather than freed, for one that holds
    // no query, search or computed columns (enginechange.cpp; a member added below is to be reset
    // there too).
    void clearForReuse();

    // The cursor's own current records (a SELECT's; a statement of another kind runs in a context
    // of its own instead), or in manual mode those of the connection's transaction. First, so
    // that it goes last.
    std::shared_ptr<DMdataContext> data;
    RECREF ctx;  // where names resolve and calculations run
    SQLtreeReader* tree = nullptr;  // while a statement is translated
    uint32_t select = 0;            // the SELECT record, for describing
    DAMrowSet* parameters = nullptr;
    std::string name;  // the session name of its statement (positioned updates)

    // FROM
    std::vector<FVALREF> tables;
    std::vector<std::string> tableNames;  // as the file classes name themselves
    // The qualifier a column name of each table carries once its alias is applied: the table's
    // name, or for a table standing more than once after one FROM, its alias (or its name where
    // it stands without one).
    std::vector<std::string> tableQualifiers;
    // Whether the table stands more than once after its FROM: a bare column name cannot tell its
    // standings apart.
    std::vector<uint8_t> tableTwinned;
    struct alias {
        std::string table;
        std::string name;
        std::string qualifier;  // what the alias is replaced with
    };
    std::vector<alias> aliases;
    // The groups of the cursor's own through which a table that stands again after one FROM reads
    // its rows: a record buffer and a place in the join of its own.
    std::vector<int32_t> twinKinds;
    // For each, a group of its columns only, under a name of its own: calculation text names a
    // standing's columns by it, and the references read are turned into the standing's.
    std::vector<int32_t> twinNameKinds;
    // Each table's place in the nesting of the join's loops, outermost 0 (empty: the query's own
    // order).
    std::vector<int> joinRank;
    std::vector<uint32_t> joinSwaps;  // comparisons of two tables' columns to read the other way round
    std::vector<std::pair<std::string, FVALREF>> columnsFound;  // names found among the FROM tables

    // result columns and hidden columns
    std::vector<FVALREF> variables;
    int columnCount = 0;
    std::vector<DMsortColumn> sort;
    std::vector<DMsortColumn> group;
    bool distinct = false;
    bool grouped = false;
    bool forUpdate = false;
    bool recordPrepared = false;
    bool collectFirst = false;

    // translation state
    bool buildingSearch = false;
    bool inAggregate = false;
    bool distinctAggregate = false;
    // A grouped query's DISTINCT aggregate column: its rows come sorted by it within each group.
    DMsortColumn distinctKey;
    int aggregateCount = 0;
    int currentColumn = 0;
    int templateColumn = 0;
    SQLENGtypeHint* hint = nullptr;
    int nextBind = 0;
    bool bindUp = false;
    int whereBinds = 0;
    bool countingBinds = false;
    std::vector<SQLENGboundValue> boundValues;
    std::vector<int> searchCodes;  // recorded when asked
    int depth = 0;                 // of the translation in the tree

    // computed columns
    int32_t computedKind = 0;
    recdef* computedDef = nullptr;  // owned by the group once made
    std::vector<DMJOINcomputed> computed;

    // aggregates and groups
    std::deque<SQLENGaggregate> aggregates;
    std::deque<SQLENGgroupColumn> groupColumns;
    std::vector<std::string> templates;              // one per result column
    std::vector<SQLENGhavingStep> havingSteps;       // a HAVING condition over the groups (empty: none)
    // The keys the result lines are sorted by (empty: the order the groups came in); each line holds
    // its keys' values after its result columns.
    std::vector<SQLENGlineKey> lineOrder;
    // The result column (from 1) each name given in the select list (AS) names.
    std::vector<std::pair<std::string, int>> itemNames;
    std::vector<std::vector<std::unique_ptr<fldvalbuf>>> lines;  // the result lines
    bool hasResultList = false;
    int32_t currentLine = 0;
    // Groups found as the rows stream, each by its key image, instead of sorting the rows first.
    bool groupsByImage = false;
    // While those rows stream, the buffer and column of each variable, found once (by variable
    // from 1; none: read the whole way).
    std::vector<std::pair<crb*, int>> plainReads;

    handle search;
    dmjoincursor* query = nullptr;
    std::vector<SQLENGcolumnDesc> descriptions;
    bool described = false;
    std::vector<std::unique_ptr<fldvalbuf>> rowValues;  // what a fetch hands out
    std::vector<fldval*> rowOuts;                        // the same values, side by side
    std::vector<DMkeptBinding> columnBindings;           // of the result columns, found once
    // From each result column, how many that follow one another name columns of its table
    // reference (the same kind and context, no item): one kept binding serves them all.
    std::vector<int> columnRuns;
};

// Makes a data context the thread's current one for the guard's lifetime, putting the previous
// one back on every path (none given: the current one stays).
class SQLENGuseContext {
public:
    explicit SQLENGuseContext(const std::unique_ptr<DMdataContext>& data)
        : SQLENGuseContext(data ? data->transaction() : nullptr)
    {
    }
    explicit SQLENGuseContext(const std::shared_ptr<DMdataContext>& data)
        : SQLENGuseContext(data ? data->transaction() : nullptr)
    {
    }
    explicit SQLENGuseContext(dmtrans* context)
    {
        if (context)
            switch_.emplace(context);
    }

private:
    std::optional<DMtransSwitch> switch_;
};

// ---- manual transactions (enginetransaction.cpp) ----
// Statement kinds 12 to 15 for the active connection: 0 or an error (a commit's failure).
int SQLENGtransaction(uint8_t kind);
// In manual mode the connection's transaction, begun (null with error 0 in automatic mode).
dmtrans* SQLENGmanualTransaction(int& error);
// In manual mode the data context of the connection's transaction, where its cursors read: they
// see the changes that wait, whose blocks no other transaction may take. Null in automatic mode.
std::shared_ptr<DMdataContext> SQLENGmanualContext();
// 1028 when another connection's manual transaction holds changes over the active connection's
// data file, else 0.
int SQLENGheldElsewhere();
// A statement failed inside the active connection's manual transaction: its commit is to fail.
void SQLENGmanualFailed(int error);

// A new private data context, none while the data manager is stopped (enginecursor.cpp).
std::unique_ptr<DMdataContext> SQLENGnewContext();

// ---- names (enginecursor.cpp) ----
// The context statements run in: the catalog file's, else the calling method's.
RECREF SQLENGcontext();
bool SQLENGresolveTable(SQLENGcursor& c, const std::string& name, FVALREF& out);
// 0, or 1 when the name is refused by the alias rule (a table with an alias qualified by its name).
int SQLENGapplyAlias(SQLENGcursor& c, std::string& name);
// A column of the FROM tables: 0, the reference completed; 1 when it is no column at all; 2 when
// it is a column, but of no FROM table.
int SQLENGfindColumn(SQLENGcursor& c, const std::string& name, FVALREF& out);
// Whether the name is a column of one of the FROM tables: 0, the reference completed, or 1. decided
// (when given) is set when it cannot name any other column either: a FROM table's qualifier with
// a column the table lacks, or a bare name that two standings of one table hold.
int SQLENGcheckInTables(SQLENGcursor& c, FVALREF& ref, const std::string& name, bool* decided = nullptr);
// Whether the name (qualified or not) names a column of a table the statement's context reaches.
bool SQLENGresolveName(SQLENGcursor& c, const std::string& name, FVALREF& out);
int SQLENGsetTables(SQLENGcursor& c, uint32_t chain);
// Removes the groups of the tables that stood again (the cursor's query gone first).
void SQLENGremoveTwins(SQLENGcursor& c);
// The select list into result columns (star items expanded), after GROUP BY.
int SQLENGsetSelectList(SQLENGcursor& c, uint32_t chain);
// SELECT DISTINCT: the result columns not yet sort keys become ascending ones.
void SQLENGdistinctToOrder(SQLENGcursor& c);
// A grouped query: the GROUP BY columns take the ORDER BY keys' places and directions.
void SQLENGalignGroupOrder(SQLENGcursor& c);
int SQLENGsetGroup(SQLENGcursor& c, uint32_t chain);
int SQLENGsetOrder(SQLENGcursor& c, uint32_t chain);
// The qualified name of a column as calculation text ("TABLE.COLUMN").
std::string SQLENGcolumnText(SQLENGcursor& c, const FVALREF& column);
bool SQLENGcolumnType(SQLENGcursor& c, const FVALREF& column, fftdesc& type, bool& nullable, std::string* name);
int SQLENGaddVariable(SQLENGcursor& c, const FVALREF& ref);
// Opens a SELECT into a cursor of its own (freed on failure).
int SQLENGopenSelect(SQLtreeReader& tree, uint32_t select, DAMrowSet* parameters, bool collectFirst,
                     SQLENGcursor*& out);
void SQLENGdestroy(SQLENGcursor* c);
int SQLENGfetchRow(SQLENGcursor& c, int direction);
// The values of the current row, one per result column.
fldval* SQLENGcolumnValue(SQLENGcursor& c, int column);
int SQLENGcountColumns(SQLENGcursor& c);
// A column's value for the current row, as the module gets it (a copy of its own). fromRow: the
// fetch's own read, which takes a plain column from a row its query handed out untaken.
void SQLENGreadColumn(dmtrans* t, const FVALREF& column, fldvalbuf& out, DMkeptBinding* kept = nullptr,
                      bool fromRow = false);
std::string SQLENGupper(const std::string& s);

// ---- expressions and conditions (engineexpr.cpp) ----
int SQLENGrenderExpr(SQLENGcursor& c, uint32_t expr, SQLENGrendered& out, bool tokenize);
// One primary of an expression: a constant, or calculation text.
int SQLENGrenderPrimary(SQLENGcursor& c, uint32_t primary, SQLENGrendered& out);
// A computed column for the expression (make), or its text into the template of the current
// result column (make clear); its type from the leaves.
int SQLENGcomputedColumn(SQLENGcursor& c, uint32_t expr, bool make, FVALREF& out, fftdesc& type);
// A value of an INSERT list, IN list or LIKE pattern: a constant (quotes stripped).
int SQLENGrenderValue(SQLENGcursor& c, uint32_t value, fldvalbuf& out);
int SQLENGaddColumnExpr(SQLENGcursor& c, uint32_t expr, bool plain);
int SQLENGbuildSearch(SQLENGcursor& c, uint32_t where, uint32_t having);
int SQLENGtokenize(SQLENGcursor& c, const std::string& text, std::vector<uint8_t>& tokens);
int SQLENGevaluate(SQLENGcursor& c, const std::vector<uint8_t>& tokens, fldval& out);
// A single unsigned column leaf: its name, else null.
const char* SQLENGplainColumn(SQLENGcursor& c, uint32_t expr);
// A SET value "column + constant" or "column - constant" over an integer or number column: the
// column, the operator's token, and the constant as the calculation takes its literal. Its value
// for a row is the calculation's own operator applied to the column's value and the constant.
struct SQLENGcolumnSum {
    FVALREF column;
    int op = 0;
    calcentry constant;
    DMkeptBinding binding;  // the column's, found once while it stands
};
bool SQLENGcolumnPlusConstant(SQLENGcursor& c, uint32_t expr, SQLENGcolumnSum& out);
int SQLENGcolumnSumValue(SQLENGcursor& c, SQLENGcolumnSum& sum, fldvalbuf& out);
// A constant as calculation text in the calculation language's own form.
std::string SQLENGliteral(fldval& v);
void SQLENGremoveComputed(SQLENGcursor& c);
// The value of a bind slot (NULL beyond the parameters).
void SQLENGbindValue(SQLENGcursor& c, int number, fldvalbuf& out);

// ---- the join's order (enginejoinplan.cpp) ----
// Plans the nesting of a SELECT's loops over two or more tables from the conditions its WHERE
// clause joins by AND, before the search is built (joinRank).
void SQLENGplanJoin(SQLENGcursor& c, uint32_t where);
// The comparison operator with its two sides exchanged (a < b is b > a).
uint8_t SQLENGmirroredOperator(uint8_t op);
// Exchanges the sides of a comparison (true) when the column belongs on the right: a constant or
// an expression compared with a column, or (by the plan) the outer table's column compared with
// the inner's. cmp is the comparison's record (0: a BETWEEN's bound).
bool SQLENGmirrorComparison(SQLENGcursor& c, uint32_t cmp, uint32_t& left, uint32_t& right);
// The FROM tables in the planned order, outermost first.
void SQLENGtablesInPlannedOrder(const SQLENGcursor& c, std::vector<FVALREF>& out);

// ---- aggregates (enginegroup.cpp) ----
int SQLENGcountAggregates(SQLENGcursor& c, uint32_t items);
int SQLENGaddAggregate(SQLENGcursor& c, uint32_t call);
int SQLENGaddGroupColumn(SQLENGcursor& c, const FVALREF& column, int& n);
bool SQLENGisGroupColumn(SQLENGcursor& c, const FVALREF& column);
int SQLENGaggregateRows(SQLENGcursor& c);
// Sorts the result lines by their keys (lineOrder), equal lines kept in their order.
void SQLENGsortLines(SQLENGcursor& c);
// Whether the groups can be told by their key images alone (GROUP BY over integer columns only,
// no DISTINCT aggregate): equal images are then equal values, and the images' order the sort's.
bool SQLENGgroupsByImage(SQLENGcursor& c);
// Whether an expression holds an aggregate call.
bool SQLENGexpressionHasAggregate(SQLENGcursor& c, uint32_t expr);
// 0, or the error of an aggregate inside another or with more than one argument.
int SQLENGcheckAggregates(SQLENGcursor& c, uint32_t expr);

// ---- HAVING over the groups, and the result lines' order (enginehaving.cpp) ----
bool SQLENGhavingNamesAggregate(SQLENGcursor& c, uint32_t having);
// Makes the HAVING condition the test of each group's line (havingSteps), after the select
// list: 0 or the error.
int SQLENGsetHaving(SQLENGcursor& c, uint32_t having);
// An expression over each group as a template (its aggregates and grouped columns registered).
int SQLENGgroupTemplate(SQLENGcursor& c, uint32_t expr, std::string& out);

// ---- changes (enginechange.cpp) and definitions (enginedefine.cpp) ----
int SQLENGinsert(SQLtreeReader& tree, DAMcbExecute& record);
int SQLENGupdate(SQLtreeReader& tree, DAMcbExecute& record);
int SQLENGdelete(SQLtreeReader& tree, DAMcbExecute& record);
int SQLENGupdateCurrent(SQLtreeReader& tree, DAMcbExecute& record);
int SQLENGflushCurrent(SQLENGcursor& c);
int SQLENGdefine(SQLtreeReader& tree, DAMcbExecute& record);
// The name a defined column gets (an identifier of at most 255 characters).
std::string SQLENGcolumnName(const std::string& given, int n);

// The statement's own transaction: begun when the thread's is not active, ended with commit
// exactly when the statement succeeded (a change synced to disk). A reading statement takes one
// too, so that its reads share one look at the files instead of one each.
class SQLENGstatement {
public:
    explicit SQLENGstatement(bool changes = true);
    ~SQLENGstatement();
    int end(int result);
    dmtrans* t = nullptr;

private:
    bool own_ = false;
    bool ended_ = false;
    bool changes_ = true;
};
