// Table instances: the instance (kind 10) that binds one list or row to a schema or query class.
// It defines the list's columns from the class, keeps what the SQL statements of the list need
// (the schema list with the server table names, the session name, the extra text, counters) and
// answers the list's table properties and SQL methods (tableinstance.cpp: life, definition and
// properties; tablestatements.cpp: the statement texts and the methods that run them).
//
// Every column of the bound list carries a 32-bit SQL flag word and a server name in its record
// definition: the low 16 bits name the schema-list row of the column's table (0 counts as row 1),
// 0x10000 primary key, 0x20000 left out of INSERT, 0x40000 left out of UPDATE, 0x80000 a
// calculated column (the server name is its expression), 0x100000 a sequence column, 0x200000
// left out of WHERE. The server name, when set, is what SQL text calls the column.
//
// Values never become SQL text: each column value a statement needs is written as a bind
// variable, "@[" prefix "." column "]", and bound when the statement runs. The prefix names
// whose value is meant: the instance's own current row ($cinst), the current row of the rows
// work (text 14251) or the old row of an update (text 14250).
//
// An UPDATE or DELETE whose WHERE clause would have no column is refused unless the caller asked
// for no WHERE clause: such a statement would change every row of the table.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/strings.h"
#include "library/instance.h"
#include "values/fldval.h"

class qlist;
class notationitem;
class objinst;
class notationparams;
class sctablist;
class SQLconnection;
struct RECREF;

// SQL flag word bits of a column.
enum : int32_t {
    TABcolTableMask = 0xFFFF,
    TABcolPrimaryKey = 0x10000,
    TABcolNoInsert = 0x20000,
    TABcolNoUpdate = 0x40000,
    TABcolCalculated = 0x80000,
    TABcolSequence = 0x100000,
    TABcolNoWhere = 0x200000,
};

// Notation ids of table instances.
enum : int {
    TABpropExtraText = 135,
    TABpropExtraTextToo = 136,
    TABpropServerTables = 367,
    TABpropSqlClass = 371,
    TABpropRowsProcessed = 394,
    TABpropRowsFetched = 395,
    TABpropAllFetched = 396,
    TABpropSessionName = 397,
    TABpropPrimaryKeysOnly = 868,
    TABpropSessionObject = 983,
    TABpropStatementObject = 1007,
    TABpropTableNames = 1009,
    TABcolPropNoInsert = 911,
    TABcolPropNoUpdate = 912,
    TABcolPropNoWhere = 949,

    TABmethSelect = 373,
    TABmethFetch = 374,
    TABmethInsert = 375,
    TABmethUpdate = 376,
    TABmethDelete = 377,
    TABmethInsertRows = 378,
    TABmethDeleteRows = 379,
    TABmethUpdateRows = 380,
    TABmethDoWork = 381,
    TABmethUndoInserts = 382,
    TABmethUndoDeletes = 383,
    TABmethUndoChanges = 384,
    TABmethUndoAll = 385,
    TABmethSqlError = 386,
    TABmethSelectNames = 388,
    TABmethUpdateNames = 389,
    TABmethInsertNames = 390,
    TABmethWhereNames = 391,
    TABmethInsertOneRow = 392,
    TABmethResultColumns = 393,
    TABmethUpdateOneRow = 398,
    TABmethDeleteOneRow = 399,
    TABmethCreateNames = 867,
    TABmethSelectDistinct = 913,
};

// Operation kinds of the error method.
enum : int { TABopSelect = 1, TABopFetch = 2, TABopInsert = 3, TABopUpdate = 4, TABopDelete = 5, TABopSession = 6 };

// What $fetch answers: the values of the catalogue constants 800 (rows fetched, more may follow),
// 801 (the end was reached) and 802 (an error).
enum : int { TABfetchRows = 0, TABfetchEnd = 1, TABfetchError = 2 };

// Texts.
inline constexpr int TABtextOldRow = 14250;
inline constexpr int TABtextCurrentRow = 14251;
inline constexpr int TABtextNoSession = 14252;
inline constexpr int TABtextNoSuchSession = 14253;
inline constexpr int TABtextNotLoggedOn = 14254;
inline constexpr int TABtextEveryRow = 14255;
inline constexpr int TABtextTooManyTables = 14256;

inline constexpr int TABerrWrongKind = 1061;
inline constexpr int32_t TABmaxListRows = 1000000000;
inline constexpr int TABsavedColumns = 8;

// A row of values the statements bind (a work row of the rows methods, or an old row).
struct TABrow {
    std::vector<fldvalbuf> values;  // by list column, from 1 (entry 0 unused)
};

// What a statement method changed to work on its session, to be put back when it ends.
struct tabsessionsaved {
    bool switched = false;  // a named session was made current
    str255 name;            // the session current before it
    SQLconnection* connection = nullptr;
    unsigned char decimal = 0, thousands = 0;  // the program's characters before the method
};

class tabinst : public appinst {
public:
    // A new instance for the list (null or not a valid list: none) of the table class (null: no
    // class) with its SQL class (null: the one the table class names). columnNames, when not
    // empty, are the schema columns to take, in order. A saved row restores a saved instance.
    tabinst(qlist* list, const CLASSREF* tableClass, const CLASSREF* sqlClass, const std::vector<std::string>& columnNames,
            const fldval* savedRow, bool classTyped);
    // A copy of another instance for a copied list.
    tabinst(qlist* list, const tabinst& other);
    ~tabinst() override;

    // ---- notation
    // Properties and methods (operation 0 read or call, 9 assign, 10 or 11 may assign); true when
    // the id was handled.
    bool attribute(int id, int operation, notationparams& params, fldval& result);
    // Column properties 911, 912, 949 of a column of the bound list.
    bool columnFlagAttribute(int column, int id, int operation, notationparams& params, fldval& result);

    // ---- the saved row (eight columns) and the construct row
    void saveToRow(fldval& out);
    void setConstructRow(const fldval& value);

    // ---- statement texts (internal characters); empty when refused
    std::string selectNames();
    std::string insertNames(const std::string& prefix);
    // withWhere: the WHERE clause with the where prefix follows the SET list.
    std::string updateNames(const std::string& wherePrefix, const std::string& setPrefix, bool withWhere);
    // The WHERE clause; qualified says whether a column is in it.
    std::string appendWhere(const std::string& comparison, const std::string& prefix, bool& qualified);
    std::string buildSelect(bool distinct, const std::string& parameters);
    std::string buildInsert(const std::string& prefix);
    std::string buildUpdate(const std::string& prefix, bool noWhere, bool& qualified);
    std::string buildDelete(const std::string& prefix, bool noWhere, bool& qualified);
    std::string createNames();
    std::string appendExtraText();

    // A bind variable ("prefix.COLUMN") of the statement running now, as the instance binds it:
    // from its row or the rows the statement runs with. False when it names nothing.
    bool bindValue(const std::string& name, fldval& out);

    // The prefixes of bind variables: the instance itself, and the two row variables.
    static std::string defaultPrefix();
    static std::string oldRowPrefix();
    static std::string currentRowPrefix();

    // ---- what the instance keeps
    qlist* list() const { return list_; }
    sctablist& tables() { return *tables_; }
    void getSqlClassName(strxxx& out) const { out = sqlClassName_; }
    int32_t rowsProcessed = 0;
    int32_t rowsFetched = 0;
    bool allFetched = false;
    bool primaryKeysOnly = false;
    int32_t primaryKeyCount = 0;
    int32_t columnCount = 0;
    str15 sessionName;
    // The session's last error as the error method reports it.
    int32_t lastErrorCode = 0;
    std::string lastErrorText;
    bool classTyped = false;
    CLASSREF sqlClass;

    // ---- session-object mode: statements go through a statement object made from the session
    // object (each held by a value that owns it; none: the current-session mode)
    objinst* sessionObject() const;
    // The statement object, made from the session object when missing (make); null without one.
    objinst* statementObject(bool make);
    // For 983 and 1007: a new item that stands for the session or statement object (the
    // statement made first when missing); null for other ids or when there is no object.
    notationitem* resolveSqlObjectItem(int id);
    // Assigning 983 and 1007: true when the value was taken.
    bool setSessionObject(fldval& value);
    bool setStatementObject(fldval& value);
    int32_t lastNativeCode = 0;
    std::string lastNativeText;

    // ---- the methods (tablestatements.cpp)
    // Every statement method starts by choosing its session: the session object, or the named
    // session made current (the current one remembered in saved), or the current one; the
    // session's decimal and thousands characters become the program's. False, with the error
    // reported, when there is none or it is not logged on (what was changed is put back then).
    bool useSession(tabsessionsaved& saved);
    // The remembered session current again and the program's characters back; nothing twice.
    void restoreSession(tabsessionsaved& saved);
    bool select(bool distinct, notationparams& params);
    int fetch(notationparams& params);
    bool insertOneRow();
    bool updateOneRow(notationparams& params);
    bool deleteOneRow(notationparams& params);
    bool runRowsWork(int method, bool noWhere, notationparams& params);
    bool doWork(bool noWhere, notationparams& params);
    bool historyMethod(int id);
    bool runOneRow(int method, notationparams& params);
    int resultColumnCount();

private:
    friend struct tabattributes;
    void bindList(qlist* list);
    void defineFromSchema(const std::vector<std::string>& columnNames);
    void defineFromQuery();
    void addSchemaColumn(class sctabfmt& schema, const strxxx& listName, const strxxx* serverName, int table);
    void addCalculatedColumn(const strxxx& name, const strxxx& expression, int table);
    void restore(const fldval& savedRow);
    void resolveSqlClassName(const CLASSREF& tableClass);
    // The column's SQL name, table name and flag word.
    int32_t flagsOf(int column);
    std::string sqlColumnName(int column);
    std::string tableNameOf(int column);
    std::string listColumnName(int column);
    std::string replaceClassNames(const std::string& text);
    bool singleTable();

    // Runs a statement text on the current session: its bind variables take their values from
    // the instance's row or the given rows. 0 or the error; the error method is called with kind.
    bool execute(const std::string& text, int kind, const TABrow* current, const TABrow* old);
    bool executeChange(const std::string& text, bool qualified, int kind, const TABrow* old);
    bool oneRowOfWork(int method, int kind, const TABrow& current, const TABrow& old);
    void reportSqlError(int kind, int code, const std::string& text);
    void reportSessionError(int textNumber);
    bool valueOf(const std::string& prefix, const std::string& column, const TABrow* current, const TABrow* old,
                 fldval& out);

    qlist* list_ = nullptr;
    uint32_t listSerial_ = 0;
    str255 sqlClassName_;
    std::unique_ptr<sctablist> tables_;
    fldvalbuf extraText_;
    fldvalbuf tableNames_;
    std::string prepared_;
    // The WHERE clause the last UPDATE or DELETE was built with, and where it stands in that
    // text: a NULL bound there is compared with IS NULL, which "=" never matches.
    std::string changeWhere_;
    size_t changeWhereAt_ = 0;
    std::unique_ptr<fldvalbuf> constructRow_;
    bool rowsWorkBusy_ = false;
    bool inRowMethod_ = false;
    // The session current before a named-session method, made current again after it.
    str15 savedSessionName_;
    SQLconnection* savedConnection_ = nullptr;
    bool sessionSwitched_ = false;
    std::unique_ptr<fldvalbuf> sessionObject_;
    std::unique_ptr<fldvalbuf> statementObject_;
    // Session-object mode: the statement's error into the last error, and the error method told.
    void reportStatementError(int kind);
    bool executeThroughStatement(const std::string& text, int kind, const TABrow* current, const TABrow* old);
    // The rows of the statement a statement object runs now (for its bind variables).
    const TABrow* bindCurrent_ = nullptr;
    const TABrow* bindOld_ = nullptr;
    // The calling method's context while a method runs: bind variables of its own variables
    // (those that name no column of the instance's rows) are read there.
    const RECREF* callerContext_ = nullptr;
    friend struct tabcaller;
    bool callerValue(const std::string& name, fldval& out);
    int fetchThroughStatement(int32_t wanted, bool append);
};

// The table instance a list's owner pointer stands for; null when it is none (or gone).
tabinst* TABINSTof(void* instance);
// The SQL class of a class: a table class keeps its class and has none here; a schema or query
// class is the SQL class and the class becomes none (the default table class).
void TABINSTresolveTableClass(CLASSREF& cls, CLASSREF& sqlClass);

// What the notation asks of table instances (services): a call of the list's table instance, and
// defining a list from a table, schema or query class.
// The notation's steps 983 and 1007 after an item that holds a list with a table instance, or
// stands for one (NOTservices::tableObjectItem).
// heldByTable (when given) tells whether previous holds or stands for a table instance at all.
notationitem* TABINSTsqlObjectItem(int id, notationitem* previous, bool* heldByTable = nullptr);
bool TABINSTnotationCall(void* instance, qlist& list, int column, int m1, int m2, int m3, notationparams& params,
                         fldval& result);
bool TABINSTdefineList(qlist& list, const RECREF& ctx, fldval& classParam, notationparams& params, int first);
// The list as the rows of a new table instance of the table, schema or query class of the name
// (looked up in the library given first), constructed with the values: 0, or 8216 when there is
// no such class.
int TABINSTnewForList(qlist& list, const strxxx& className, void* library, fldval* values, int count, void* listItem);
// A copy of a table instance for a copied list.
void* TABINSTcopyForList(qlist& list, void* instance);
