// Table instances: their life, the list they define and their properties. See tableinstance.h.
#include "sql/tableinstance.h"

#include <algorithm>

#include "calc/calcbuf.h"
#include "core/errors.h"
#include "core/locale.h"
#include "core/texts.h"
#include "library/classref.h"
#include "library/libfile.h"
#include "library/objects.h"
#include "notation/classitem.h"
#include "notation/errnums.h"
#include "notation/instanceitem.h"
#include "notation/item.h"
#include "notation/listitems.h"
#include "notation/params.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "sql/errnums.h"
#include "sql/schemalist.h"
#include "sql/sqlclasses.h"
#include "sql/sqlobjects.h"

namespace {

// The value addSchemaColumn gives a column's flags from the schema's nulls(). The two values share
// one bit and differ in the lowest: 3 where nulls are allowed, 2 where they are not.
constexpr int nullAllowed = 3;
constexpr int nullRefused = 2;
constexpr int rowColumnType = 36;
constexpr int dateTimeType = 23;

// Both questions about assigning get the same reply, so the instance's properties and the column
// flags share this test.
bool mayAssignOperation(int operation) { return operation == NOTidCanAssign || operation == NOTidAvailable; }

// The length goes along with the bytes, so a zero byte inside the text counts as data. saveToRow
// relies on this for the marker it puts before a class name.
void setText(fldval& out, const std::string& text) { out.setCharData(STRtagInternal, text.data(), int32_t(text.size()), 0); }

// A name longer than a str255 can hold is cut, not refused: 300 bytes in give the first 255.
str255 internalName(const std::string& s)
{
    str255 t;
    t.set(s.data(), int(std::min<size_t>(s.size(), 255)), STRtagInternal);
    return t;
}



}  // namespace

// ---- life ---------------------------------------------------------------------------------------

tabinst::tabinst(qlist* list, const CLASSREF* tableClass, const CLASSREF* sqlClassIn,
                 const std::vector<std::string>& columnNames, const fldval* savedRow, bool typed)
    : appinst(tableClass && tableClass->library ? tableClass : nullptr, nullptr, INSTkindTable, nullptr)
{
    // The kind comes from the base constructor, so it is tested before the members below are
    // filled for a table instance.
    if (kind != INSTkindTable)
        ERRreport("TABINST", __LINE__, true, TABerrWrongKind);
    classTyped = typed;
    // A table instance never runs a destruct method.
    flags |= INSTdestructed;
    // The names start empty but with their character set tag. The saved session name is tagged for
    // the operating system, the other two for internal text.
    sessionName.set("", STRtagInternal);
    savedSessionName_.set("", STRtagOs);
    sqlClassName_.set("", STRtagInternal);
    if (list && qlist::isValid(list)) {
        list_ = list;
        // The serial is kept beside the pointer because the list may be freed and its address used
        // again. The destructor touches the list only when both still agree.
        listSerial_ = list->serial();
    }
    // Only a new instance defines columns. With a saved row this whole block is skipped, and
    // restore fills the members from the row instead.
    if (!savedRow && list_) {
        list_->setMaxRows(TABmaxListRows);
        // An SQL class passed in goes first; the one the table class names is looked up only when
        // none was given.
        if (sqlClassIn && sqlClassIn->library) {
            sqlClass = *sqlClassIn;
            str255 name;
            // The library part is added only when the SQL class lies outside the table class's
            // library. Without a table class the plain name is kept.
            if (tableClass && tableClass->library && tableClass->library != sqlClass.library)
                CLASSREF::fullName(sqlClass, name);
            else
                sqlClass.library->getClassName(sqlClass.number, name);
            sqlClassName_ = name;
        } else if (tableClass && tableClass->library) {
            resolveSqlClassName(*tableClass);
        }
        // Without an SQL class the kind is 0, neither branch runs, and the list gets no columns
        // from here.
        const int sqlKind = sqlClass.library ? sqlClass.library->getClassKind(sqlClass.number) : 0;
        if (sqlKind == SQLkindSchema)
            defineFromSchema(columnNames);
        else if (sqlKind == SQLkindQuery)
            defineFromQuery();
        // Taken after the definition, so columns added to the list later lie beyond it;
        // columnFlagAttribute treats those as outside the SQL columns.
        columnCount = list_->colCnt();
        // primaryKeyCount was raised by addSchemaColumn for each key column, so this turns on as
        // soon as one key column was defined.
        primaryKeysOnly = primaryKeyCount != 0;
    }
    // From here the list holds the instance. Letting it go with setOwner(nullptr) closes the
    // instance, which newInstanceForList makes use of.
    if (list_)
        list_->setOwner(this);
    if (savedRow)
        restore(*savedRow);
    // Covers the paths that set no tables: no SQL class, or a saved row that could not be read.
    // saveToRow, the copy constructor and the server table property use tables_ without testing
    // it.
    if (!tables_)
        tables_ = std::make_unique<sctablist>();
}

// Makes an instance for another list with the same SQL class, tables and texts. No columns are
// defined here and the list's owner is not set, so the caller has to see to both. The row
// counters, the all-fetched flag and the construct row are not carried over.
tabinst::tabinst(qlist* list, const tabinst& other)
    : appinst(other.cls.library ? &other.cls : nullptr, nullptr, INSTkindTable, nullptr)
{
    flags |= INSTdestructed;
    sqlClassName_ = other.sqlClassName_;
    tables_ = std::make_unique<sctablist>(*other.tables_);
    sessionName = other.sessionName;
    savedSessionName_.set("", STRtagOs);
    primaryKeysOnly = other.primaryKeysOnly;
    primaryKeyCount = other.primaryKeyCount;
    extraText_.assign(other.extraText_);
    // assign alone may leave the text shared with the other instance; the own copy lets either one
    // change or go without the other.
    extraText_.makeOwnCopy();
    tableNames_.assign(other.tableNames_);
    tableNames_.makeOwnCopy();
    sqlClass = other.sqlClass;
    columnCount = other.columnCount;
    classTyped = other.classTyped;
    if (list && qlist::isValid(list)) {
        list_ = list;
        listSerial_ = list->serial();
    }
    // The copy works through copies of the session and statement objects.
    for (auto [from, to] : {std::pair{other.sessionObject_.get(), &sessionObject_},
                            std::pair{other.statementObject_.get(), &statementObject_}}) {
        // Any step may give null: no value held, no instance in it, or an instance that cannot be
        // copied. The new instance then simply starts without that object, and a missing statement
        // can be made later from the session.
        objinst* object = from ? from->getObjectInst() : nullptr;
        int error = 0;
        if (objinst* copy = object ? OBJcopyInstance(*object, error) : nullptr) {
            *to = std::make_unique<fldvalbuf>();
            (*to)->setObject(copy, true);
        }
    }
}

tabinst::~tabinst()
{
    // The list may let go of its owner while this goes: nothing closes this twice.
    flags |= INSTclosing;
    // The order of the tests matters: the list may be read only once isValid has accepted the
    // pointer, the serial then proves it is the same list, and the last test leaves a list alone
    // that has another owner by now.
    if (list_ && qlist::isValid(list_) && list_->serial() == listSerial_ && list_->getOwner() == this)
        list_->setOwner(nullptr);
    // The statement goes before the session it was made from, the order setSessionObject keeps
    // too.
    statementObject_.reset();
    sessionObject_.reset();
}

// ---- session-object mode ----------------------------------------------------------------------

namespace {

// A value that owns a copy of an object instance (null when it cannot be copied).
std::unique_ptr<fldvalbuf> ownedCopy(objinst& object)
{
    // The error code is not passed on; a null result is the only sign of failure the callers get.
    int error = 0;
    objinst* copy = OBJcopyInstance(object, error);
    if (!copy)
        return nullptr;
    auto value = std::make_unique<fldvalbuf>();
    value->setObject(copy, true);
    return value;
}

// Decides whether an assign means "drop the object". An object or object reference is empty when
// it leads to no instance; any other value is empty when its text is.
bool isEmptyParameter(fldval& v)
{
    if (v.type() == fftObject || v.type() == fftObjRef)
        return v.getObjectInst() == nullptr;
    str255 t;
    v.getChar(t);
    return t.isEmpty();
}

}  // namespace

// Null has two causes the callers need not tell apart: no value is held, or the value held leads
// to no instance.
objinst* tabinst::sessionObject() const { return sessionObject_ ? sessionObject_->getObjectInst() : nullptr; }

// Returns the statement object held, and with make creates one from the session object when there
// is none. Without a session object the answer is null even with make.
objinst* tabinst::statementObject(bool make)
{
    objinst* statement = statementObject_ ? statementObject_->getObjectInst() : nullptr;
    if (statement || !make)
        return statement;
    objinst* session = sessionObject();
    if (!session)
        return nullptr;
    auto value = std::make_unique<fldvalbuf>();
    statement = SQLOBJnewStatement(*session, *value);
    // The value is kept only on success, so a failed attempt leaves the member empty and the next
    // request tries again. Moving the pointer does not move the value, so statement stays usable.
    if (statement)
        statementObject_ = std::move(value);
    return statement;
}

notationitem* tabinst::resolveSqlObjectItem(int id)
{
    // Asking for the statement object may create it, while the session object is only looked up.
    // Any other id gives null.
    objinst* object = id == TABpropSessionObject     ? sessionObject()
                      : id == TABpropStatementObject ? statementObject(true)
                                                     : nullptr;
    return object ? INSTnewItemRef(object, nullptr, 0) : nullptr;
}

// heldByTable lets the caller tell two null results apart: false when the item belongs to no table
// instance, true when it does but the object asked for is missing.
notationitem* TABINSTsqlObjectItem(int id, notationitem* previous, bool* heldByTable)
{
    if (heldByTable)
        *heldByTable = false;
    if (!previous)
        return nullptr;
    void* instance = nullptr;
    // The item may stand for the instance itself or for its list. The instance is tried first,
    // then the owner of the list.
    tabinst* t = previous->getObjectRef(&instance, nullptr, false) ? TABINSTof(instance) : nullptr;
    if (!t)
        if (qlist* list = LSTlistOfItem(previous, false))
            t = TABINSTof(list->getOwner());
    if (t && heldByTable)
        *heldByTable = true;
    return t ? t->resolveSqlObjectItem(id) : nullptr;
}

// Takes a new session object, or drops both objects for an empty value. The answer is false when
// the value leads to no instance or no copy could be made, and then the session and statement held
// before stay in place.
bool tabinst::setSessionObject(fldval& value)
{
    if (isEmptyParameter(value)) {
        statementObject_.reset();
        sessionObject_.reset();
        return true;
    }
    objinst* object = value.getObjectInst();
    if (!object)
        return false;
    std::unique_ptr<fldvalbuf> held;
    if (value.type() == fftObject && object->firstLink()) {
        // A component object an owning value hands over is taken; otherwise a copy is kept.
        held = std::make_unique<fldvalbuf>();
        held->assign(value);
        // The value is taken over only when the assigned one still leads to the same instance. If
        // it leads to another, that one is let go and a copy of the original is kept instead.
        if (held->getObjectInst() != object) {
            held = ownedCopy(*object);
        } else {
            held->take(value);
        }
    } else {
        held = ownedCopy(*object);
    }
    if (!held)
        return false;
    // The old statement belonged to the old session, so it goes first. The next request for it
    // makes one from the new session.
    statementObject_.reset();
    sessionObject_ = std::move(held);
    return true;
}

// Stricter than setSessionObject: an object reference is refused, and the object is copied in
// every case, never taken from the value. An empty value only drops the statement, which the next
// read makes again if there is a session object.
bool tabinst::setStatementObject(fldval& value)
{
    if (isEmptyParameter(value)) {
        statementObject_.reset();
        return true;
    }
    objinst* object = value.type() == fftObject ? value.getObjectInst() : nullptr;
    if (!object || !object->firstLink())
        return false;
    auto held = ownedCopy(*object);
    if (!held)
        return false;
    statementObject_ = std::move(held);
    return true;
}

tabinst* TABINSTof(void* instance)
{
    // The pointer carries no type, so the instance must be known as live before the cast touches
    // it. The dynamic_cast then gives null for live instances of other kinds.
    if (!instance || !INSTisLive(instance, 0, false, false))
        return nullptr;
    return dynamic_cast<tabinst*>(static_cast<appinst*>(instance));
}

// Sorts one class into two places, leaving the other empty. A table class T stays in cls with
// sqlClassOut empty; a schema class S moves to sqlClassOut and cls is emptied. Any other kind goes
// the way of S, so callers check the kind beforehand.
void TABINSTresolveTableClass(CLASSREF& cls, CLASSREF& sqlClassOut)
{
    const int k = cls.library ? cls.library->getClassKind(cls.number) : 0;
    if (k == SQLkindTable) {
        sqlClassOut = CLASSREF{};
        return;
    }
    sqlClassOut = cls;
    cls = CLASSREF{};
}

// The table class names its SQL class, by name, with a library part when it lies in another.
void tabinst::resolveSqlClassName(const CLASSREF& tableClass)
{
    int error = 0;
    tablefmt table(tableClass.library, tableClass.number, error);
    if (error)
        return;
    str255 name;
    table.sqlClassName(name);
    // The name is kept before the lookup, so the property and the saved row still show it when the
    // class is not found. sqlClass then stays empty and no columns are defined.
    sqlClassName_ = name;
    CLASSREF found;
    int foundKind = 0;
    if (name.isEmpty() || !CLASSREF::findByName(found, name, tableClass.library, false, &foundKind))
        return;
    // A class of the right name but another kind is not used, since only schema and query classes
    // can define columns.
    if (foundKind == SQLkindSchema || foundKind == SQLkindQuery)
        sqlClass = found;
}

// Defines the list from one schema: the columns named, in the order of the names, or the whole
// schema when no names are given. A schema that cannot be opened leaves the list without columns.
void tabinst::defineFromSchema(const std::vector<std::string>& columnNames)
{
    tables_ = sctablist::fromSchema(sqlClass.library, sqlClass.number);
    int error = 0;
    sctabfmt schema(sqlClass.library, sqlClass.number, error);
    if (error)
        return;
    if (!columnNames.empty()) {
        for (const std::string& name : columnNames) {
            // The first empty name ends the list of names: "A", "", "B" defines A alone. Names the
            // schema lacks are passed over.
            if (name.empty())
                break;
            str255 n = internalName(name);
            // Finding the line also makes it the schema's current line, which addSchemaColumn
            // reads. The table number is 1, as a schema is a single table.
            if (schema.SCTABfindLineByName(n))
                addSchemaColumn(schema, n, nullptr, 1);
        }
        return;
    }
    schema.setCurrentLine(0);
    while (schema.SCTABnextLine()) {
        str255 n;
        schema.SCTABlineName(n);
        addSchemaColumn(schema, n, nullptr, 1);
    }
}

// Adds the schema's current line as a list column, so the caller must have placed the schema on
// it. listName is the name in the list; serverName is passed only when the server knows the column
// by a different one. table is its number in tables_.
void tabinst::addSchemaColumn(sctabfmt& schema, const strxxx& listName, const strxxx* serverName, int table)
{
    fftdesc type;
    type.type = schema.type();
    type.subtype = int16_t(schema.subtype());
    // Subtype 1000 of a date and time column is replaced by 4 before the length is worked out and
    // the column defined.
    if (type.type == dateTimeType && type.subtype == 1000)
        type.subtype = 4;
    // Only character columns take their length from the schema; other types get the greatest
    // length of the type.
    type.length = type.type == fftChar ? schema.getLength() : DMmaxLength(type);
    str255 className;
    if (type.type == fftObject || type.type == fftList || type.type == rowColumnType) {
        schema.className(className);
        const char separator = char(LOCchars.nameSeparator);
        // A class name without a library part belongs to the schema's library. The list may be
        // used from another one, so the part is added: "item" in library "shop" becomes "shop",
        // the separator, "item". A name that has a separator already is left as it is.
        if (!className.isEmpty() && className.pos(separator, STRtagInternal) == 0 && schema.library()) {
            const str255& library = schema.library()->internalName;
            str255 full;
            full.set(library.chars(), library.length(), library.tag());
            full.concat(separator, STRtagInternal);
            full.concat(className);
            className = full;
        }
    }
    int column = 0;
    // When the column cannot be defined nothing else is recorded: no flags, and no primary key
    // counted. On success column holds its number in the list.
    if (list_->defineColumn(column, nullptr, &type, className.isEmpty() ? nullptr : &className, &listName, true) != 0)
        return;
    recdef* def = list_->definition();
    if (!def || column < 1)
        return;
    RECDEFsetColumnFlags(*def, column, schema.nulls() ? nullAllowed : nullRefused);
    // The table number sits in the low bits and the flags are added above it: a key column of
    // table 2 gets 2 combined with TABcolPrimaryKey.
    int32_t flags = table & TABcolTableMask;
    if (schema.primaryKey()) {
        ++primaryKeyCount;
        flags |= TABcolPrimaryKey;
    }
    if (type.type == fftSequence)
        flags |= TABcolSequence;
    RECDEFsetSqlFlags(*def, column, flags);
    if (serverName && !serverName->isEmpty())
        RECDEFsetSqlName(*def, column, *serverName);
}

// Adds a column whose value the server works out. It is text of the greatest length, as the
// expression does not tell its type, and it starts left out of inserts, updates and WHERE clauses
// because no stored column stands behind it. The expression takes the place of the SQL name.
void tabinst::addCalculatedColumn(const strxxx& name, const strxxx& expression, int table)
{
    fftdesc type{fftChar, 0, RECDEFmaxLength};
    int column = 0;
    if (list_->defineColumn(column, nullptr, &type, nullptr, &name, true) != 0)
        return;
    if (recdef* def = list_->definition(); def && column >= 1) {
        RECDEFsetSqlFlags(*def, column,
                          (table & TABcolTableMask) | TABcolCalculated | TABcolNoInsert | TABcolNoUpdate | TABcolNoWhere);
        RECDEFsetSqlName(*def, column, expression);
    }
}

// Defines the list from the lines of a query class. A line gives a whole schema, one of its
// columns or a calculated expression; a line that is none of these, or whose schema cannot be
// found or opened, is skipped and the rest still count.
void tabinst::defineFromQuery()
{
    int error = 0;
    queryfmt query(sqlClass.library, sqlClass.number, error);
    if (error)
        return;
    query.extraText(extraText_);
    extraText_.makeOwnCopy();
    tables_ = sctablist::fromQuery(query);
    query.setCurrentLine(0);
    while (query.SCTABnextLine()) {
        str255 schemaName, columnText, alias;
        query.schemaName(schemaName);
        query.columnName(columnText);
        query.alias(alias);
        tqappfile* lib = nullptr;
        int32_t number = 0;
        const int32_t table = tables_->find(schemaName, lib, number);
        // Table number 0 means the schema is not among the query's tables, so its columns could
        // not be given a table.
        if (!table || !lib)
            continue;
        int e = 0;
        sctabfmt schema(lib, number, e);
        if (e)
            continue;
        // No column text means the whole schema, with the alias as a prefix. Alias "c_" and column
        // "name" give the list column "c_name" with "name" as its SQL name.
        if (columnText.isEmpty()) {
            schema.setCurrentLine(0);
            while (schema.SCTABnextLine()) {
                str255 column;
                schema.SCTABlineName(column);
                if (alias.isEmpty()) {
                    addSchemaColumn(schema, column, nullptr, table);
                } else {
                    str255 listName = alias;
                    listName.concat(column);
                    addSchemaColumn(schema, listName, &column, table);
                }
            }
            continue;
        }
        // One column of the schema. Here the alias replaces the name: column "name" with alias
        // "customer" is "customer" in the list and "name" in the SQL.
        if (schema.SCTABfindLineByName(columnText)) {
            if (alias.isEmpty())
                addSchemaColumn(schema, columnText, nullptr, table);
            else
                addSchemaColumn(schema, alias, &columnText, table);
        } else if (!alias.isEmpty() && columnText.pos('(', STRtagInternal) > 0 &&
                   columnText.pos(')', STRtagInternal) > 0) {
            // Text that is no column of the schema counts as an expression only with an alias,
            // which the list column needs as its name, and with both parentheses: "SUM(amount)"
            // with alias "total" is added, "amount + 1" is not.
            addCalculatedColumn(alias, columnText, table);
        }
    }
}

void tabinst::setConstructRow(const fldval& value)
{
    // The first row given stays; later calls change nothing.
    if (constructRow_)
        return;
    constructRow_ = std::make_unique<fldvalbuf>();
    constructRow_->assign(value);
    constructRow_->makeOwnCopy();
}

// ---- the saved row ------------------------------------------------------------------------------

void tabinst::saveToRow(fldval& out)
{
    // Packs the instance into a list of one row for restore to read back. The session and
    // statement objects, the counters and the all-fetched flag are not part of it.
    int e = 0;
    recdef* def = RECDEFinit(e);
    const fftdesc name{fftChar, 0, 255}, list{fftList, 0, 0}, integer{fftInteger, 0, 0},
        text{fftChar, 0, RECDEFmaxLength};
    // The order is the layout of the saved row, and restore reads the columns by number. A change
    // here has to be made there as well, and rows saved earlier still have the old order.
    const fftdesc* types[TABsavedColumns] = {&name, &list, &name, &integer, &integer, &text, &integer, &text};
    for (int c = 1; def && c <= TABsavedColumns; ++c)
        RECDEFsetColumnType(*def, c, *types[c - 1]);
    auto* row = new qlist(def, true, false, e);
    row->setIsRow(true);
    int32_t r = 1;
    row->setRowCount(1, false);
    fldvalbuf v;
    std::string className(reinterpret_cast<const char*>(sqlClassName_.chars()), size_t(sqlClassName_.length()));
    if (sqlClass.library) {
        str255 full;
        CLASSREF::fullName(sqlClass, full);
        // A leading zero byte says the class was resolved and its full name follows. Without it
        // the text is just the name the instance was given, and restore does not look it up.
        className = std::string(1, '\0') + std::string(reinterpret_cast<const char*>(full.chars()), size_t(full.length()));
    }
    setText(v, className);
    row->putColVal(r, 1, v);
    tables_->toValue(v);
    row->putColVal(r, 2, v);
    v.setChar(sessionName, 0);
    row->putColVal(r, 3, v);
    // Column 4 is written as 0 and restore skips it; it has to stay so that the later columns keep
    // their numbers.
    v.setLong(0);
    row->putColVal(r, 4, v);
    v.setLong(primaryKeysOnly ? 1 : 0);
    row->putColVal(r, 5, v);
    setText(v, SQLvalueText(extraText_));
    row->putColVal(r, 6, v);
    v.setLong(columnCount);
    row->putColVal(r, 7, v);
    setText(v, SQLvalueText(tableNames_));
    row->putColVal(r, 8, v);
    out.setList(row, true, true);
}

// The reverse of saveToRow, called by the constructor once the list is known. The class comes
// first because reading the tables needs it.
void tabinst::restore(const fldval& savedRow)
{
    fldvalbuf holder;
    holder.assign(savedRow);
    qlist* row = holder.type() == fftList ? holder.getList(false, true, false) : nullptr;
    // A value that is no list, or one with too few columns, changes nothing; the instance then
    // starts with an empty table list.
    if (!row || row->colCnt() < TABsavedColumns)
        return;
    const int32_t r = 1;
    fldvalbuf v;
    row->getColVal(r, 1, fftChar, 0, v);
    std::string name = SQLvalueText(v);
    // The zero byte marks a class to be looked up, and it must come off before the name is used.
    // The class may be gone or be of another kind by now; the name is then kept and sqlClass stays
    // empty.
    if (!name.empty() && name[0] == '\0') {
        name.erase(0, 1);
        CLASSREF found;
        int foundKind = 0;
        str255 n = internalName(name);
        if (CLASSREF::findByName(found, n, cls.library, true, &foundKind) &&
            (foundKind == SQLkindSchema || foundKind == SQLkindQuery))
            sqlClass = found;
    }
    sqlClassName_ = internalName(name);
    row->getColVal(r, 2, 127, 0, v);
    tables_ = sctablist::fromValue(v, sqlClass.library, sqlClassName_);
    row->getColVal(r, 3, fftChar, 0, v);
    str255 session;
    v.getChar(session);
    sessionName = session;
    row->getColVal(r, 5, fftInteger, 0, v);
    primaryKeysOnly = v.getLong() != 0;
    row->getColVal(r, 6, fftChar, 0, extraText_);
    extraText_.makeOwnCopy();
    row->getColVal(r, 7, fftInteger, 0, v);
    // A saved count of 0 falls back on the list itself: with 5 columns in the list the count
    // becomes 5, and without a list it stays 0.
    columnCount = v.getLong() ? v.getLong() : (list_ ? list_->colCnt() : 0);
    row->getColVal(r, 8, fftChar, 0, tableNames_);
    tableNames_.makeOwnCopy();
}

// ---- properties ---------------------------------------------------------------------------------

// The handlers of the instance's properties and methods, found by id in two tables.
struct tabattributes {
    // A property: its read, and its assign (none: it cannot be assigned), which answers whether
    // the value was taken.
    struct property {
        int id;
        void (*read)(tabinst& t, int id, fldval& result);
        bool (*assign)(tabinst& t, int id, fldval& value);
    };
    // A method: it is only called (read), with its first parameter read already.
    struct method {
        int id;
        void (*call)(tabinst& t, int id, fldval& p1, notationparams& params, fldval& result);
    };

    // ---- the properties
    static fldvalbuf& textOf(tabinst& t, int id) { return id == TABpropTableNames ? t.tableNames_ : t.extraText_; }
    // The two extra text ids lead to the same text, since textOf tells only the table names apart.
    // The result gets its own copy, so changing it does not reach the instance.
    static void readText(tabinst& t, int id, fldval& result)
    {
        result.assign(textOf(t, id));
        result.makeOwnCopy();
    }
    static bool assignText(tabinst& t, int id, fldval& value)
    {
        fldvalbuf& text = textOf(t, id);
        text.assign(value);
        text.makeOwnCopy();
        return true;
    }
    static void readServerTables(tabinst& t, int, fldval& result) { t.tables_->joinServerNames(result); }
    static bool assignServerTables(tabinst& t, int, fldval& value) { return t.tables_->splitServerNames(value); }
    static void readSqlClass(tabinst& t, int, fldval& result) { result.setChar(t.sqlClassName_, 0); }
    // Any id but TABpropRowsProcessed means the fetched counter, so only the ids listed for this
    // handler may come here. The reference serves both the read and the assign.
    static int32_t& counterOf(tabinst& t, int id)
    {
        return id == TABpropRowsProcessed ? t.rowsProcessed : t.rowsFetched;
    }
    static void readCounter(tabinst& t, int id, fldval& result) { result.setLong(counterOf(t, id)); }
    static bool assignCounter(tabinst& t, int id, fldval& value)
    {
        counterOf(t, id) = value.getLong();
        return true;
    }
    // As with the counters, one id is tested and the other is taken for granted.
    static bool& flagOf(tabinst& t, int id) { return id == TABpropAllFetched ? t.allFetched : t.primaryKeysOnly; }
    static void readFlag(tabinst& t, int id, fldval& result) { NOTsetBool(result, flagOf(t, id)); }
    static bool assignFlag(tabinst& t, int id, fldval& value)
    {
        flagOf(t, id) = SQLisTrue(value);
        return true;
    }
    static void readSessionName(tabinst& t, int, fldval& result) { result.setChar(t.sessionName, 0); }
    // A session name is kept in upper case, cut to 15 characters.
    static bool assignSessionName(tabinst& t, int, fldval& value)
    {
        str255 name;
        value.getChar(name);
        // The steps depend on each other: the text is made internal before the case change and the
        // cut, so both work on internal characters. "warehouse_session" is kept as
        // "WAREHOUSE_SESSI".
        name.convertCharset(STRtagInternal);
        name.convcase(true);
        t.sessionName.set(name.chars(), std::min(name.length(), 15), STRtagInternal);
        return true;
    }
    // Reading the statement object makes it from the session object when it is missing.
    static void readSqlObject(tabinst& t, int id, fldval& result)
    {
        objinst* o = id == TABpropSessionObject ? t.sessionObject() : t.statementObject(true);
        // The table instance keeps the object and the result only refers to it. When there is none
        // the answer is the number 0, not an empty object.
        if (o)
            result.setObject(o, false);
        else
            result.setLong(0);
    }
    static bool assignSqlObject(tabinst& t, int id, fldval& value)
    {
        return id == TABpropSessionObject ? t.setSessionObject(value) : t.setStatementObject(value);
    }

    // A null assign makes a property read only. Handlers shared by several ids get the id and
    // choose the member by it, so a new id needs its entry here and its case in the handler.
    static constexpr property properties[] = {
        {TABpropExtraText, readText, assignText},
        {TABpropExtraTextToo, readText, assignText},
        {TABpropTableNames, readText, assignText},
        {TABpropServerTables, readServerTables, assignServerTables},
        {TABpropSqlClass, readSqlClass, nullptr},
        {TABpropRowsProcessed, readCounter, assignCounter},
        {TABpropRowsFetched, readCounter, assignCounter},
        {TABpropAllFetched, readFlag, assignFlag},
        {TABpropPrimaryKeysOnly, readFlag, assignFlag},
        {TABpropSessionName, readSessionName, assignSessionName},
        {TABpropSessionObject, readSqlObject, assignSqlObject},
        {TABpropStatementObject, readSqlObject, assignSqlObject},
    };

    // Read, assign (the answer says whether the value was taken) and the two questions of
    // assigning; any other operation is not the property's.
    static bool answer(const property& p, tabinst& t, int operation, fldval& p1, fldval& result)
    {
        if (operation == NOTidValue) {
            p.read(t, p.id, result);
            return true;
        }
        if (operation == NOTidAssign) {
            // A read-only property and a refused value both answer false, yet the operation counts
            // as handled, so the caller looks no further.
            NOTsetBool(result, p.assign && p.assign(t, p.id, p1));
            return true;
        }
        if (mayAssignOperation(operation)) {
            NOTsetBool(result, p.assign != nullptr);
            return true;
        }
        return false;
    }

    // ---- the methods
    static void select(tabinst& t, int id, fldval&, notationparams& params, fldval& result)
    {
        NOTsetBool(result, t.select(id == TABmethSelectDistinct, params));
    }
    static void fetch(tabinst& t, int, fldval&, notationparams& params, fldval& result)
    {
        result.setLong(t.fetch(params));
    }
    static void insert(tabinst& t, int, fldval&, notationparams&, fldval& result) { NOTsetBool(result, t.insertOneRow()); }
    static void update(tabinst& t, int, fldval&, notationparams& params, fldval& result)
    {
        NOTsetBool(result, t.updateOneRow(params));
    }
    static void remove(tabinst& t, int, fldval&, notationparams& params, fldval& result)
    {
        NOTsetBool(result, t.deleteOneRow(params));
    }
    // The first parameter of the delete and update rows methods says to work without a WHERE.
    static void rowsWork(tabinst& t, int id, fldval& p1, notationparams& params, fldval& result)
    {
        NOTsetBool(result, t.runRowsWork(id, id != TABmethInsertRows && SQLisTrue(p1), params));
    }
    static void doWork(tabinst& t, int, fldval& p1, notationparams& params, fldval& result)
    {
        NOTsetBool(result, t.doWork(SQLisTrue(p1), params));
    }
    static void history(tabinst& t, int id, fldval&, notationparams&, fldval& result)
    {
        NOTsetBool(result, t.historyMethod(id));
    }
    static void sqlError(tabinst&, int, fldval&, notationparams&, fldval& result) { result.setEmptyChar(0); }
    static void selectNames(tabinst& t, int, fldval&, notationparams&, fldval& result)
    {
        setText(result, t.selectNames());
    }
    static void insertNames(tabinst& t, int, fldval& p1, notationparams& params, fldval& result)
    {
        // The count tells a prefix left out from one given empty: left out means the default
        // prefix, while an empty one is used as it is.
        const std::string prefix = params.count() >= 1 ? SQLvalueText(p1) : tabinst::defaultPrefix();
        // The text names one table, so an instance over several tables gives empty text.
        setText(result, t.singleTable() ? t.insertNames(prefix) : std::string());
    }
    // A where prefix gives the update text its WHERE clause.
    static void updateNames(tabinst& t, int, fldval& p1, notationparams& params, fldval& result)
    {
        fldvalbuf p2;
        params.get(2, p2);
        // The first parameter is the where prefix and the second the set prefix. Only the set
        // prefix has a default; without a where prefix the text has no WHERE clause.
        const std::string where = SQLvalueText(p1),
                          set = params.count() >= 2 ? SQLvalueText(p2) : tabinst::defaultPrefix();
        setText(result, t.singleTable() ? t.updateNames(where, set, !where.empty()) : std::string());
    }
    static void whereNames(tabinst& t, int, fldval& p1, notationparams& params, fldval& result)
    {
        fldvalbuf p2;
        params.get(2, p2);
        std::string comparison = SQLvalueText(p1);
        // Unlike the prefix, a comparison given as empty text also gets the default, since a
        // condition needs an operator.
        if (comparison.empty())
            comparison = "=";
        bool qualified = false;
        const bool defined = t.list_ && t.list_->definition();
        const std::string prefix = params.count() >= 2 ? SQLvalueText(p2) : tabinst::defaultPrefix();
        setText(result, defined ? t.appendWhere(comparison, prefix, qualified) : std::string());
    }
    static void oneRow(tabinst& t, int id, fldval&, notationparams& params, fldval& result)
    {
        NOTsetBool(result, t.runOneRow(id, params));
    }
    static void resultColumns(tabinst& t, int, fldval&, notationparams&, fldval& result)
    {
        result.setLong(t.resultColumnCount());
    }
    static void createNames(tabinst& t, int, fldval&, notationparams&, fldval& result)
    {
        setText(result, t.createNames());
    }

    // Where several ids share a handler, the id passed to it picks the variant: select compares it
    // with the distinct one, and history, rowsWork and oneRow hand it on.
    static constexpr method methods[] = {
        {TABmethSelect, select},
        {TABmethSelectDistinct, select},
        {TABmethFetch, fetch},
        {TABmethInsert, insert},
        {TABmethUpdate, update},
        {TABmethDelete, remove},
        {TABmethInsertRows, rowsWork},
        {TABmethDeleteRows, rowsWork},
        {TABmethUpdateRows, rowsWork},
        {TABmethDoWork, doWork},
        {TABmethUndoInserts, history},
        {TABmethUndoDeletes, history},
        {TABmethUndoChanges, history},
        {TABmethUndoAll, history},
        {TABmethSqlError, sqlError},
        {TABmethSelectNames, selectNames},
        {TABmethInsertNames, insertNames},
        {TABmethUpdateNames, updateNames},
        {TABmethWhereNames, whereNames},
        {TABmethInsertOneRow, oneRow},
        {TABmethUpdateOneRow, oneRow},
        {TABmethDeleteOneRow, oneRow},
        {TABmethResultColumns, resultColumns},
        {TABmethCreateNames, createNames},
    };

    // Searches from the start, so an id entered twice would reach its first entry only. Null means
    // the table lacks the id.
    template <typename Entry, size_t N>
    static const Entry* find(const Entry (&table)[N], int id)
    {
        const auto* found =
            std::find_if(std::begin(table), std::end(table), [id](const Entry& e) { return e.id == id; });
        return found == std::end(table) ? nullptr : found;
    }
};

// Properties are looked up before methods, so an id in both tables would act as a property. A
// method answers only the value operation; asking whether it can be assigned returns false, which
// says the id was not handled here.
bool tabinst::attribute(int id, int operation, notationparams& params, fldval& result)
{
    fldvalbuf p1;
    params.get(1, p1);
    if (const auto* p = tabattributes::find(tabattributes::properties, id))
        return tabattributes::answer(*p, *this, operation, p1, result);
    const auto* m = operation == NOTidValue ? tabattributes::find(tabattributes::methods, id) : nullptr;
    if (!m)
        return false;
    m->call(*this, id, p1, params, result);
    return true;
}

bool tabinst::columnFlagAttribute(int column, int id, int operation, notationparams& params, fldval& result)
{
    // Any id but the first two picks the last bit, so the test below must turn away ids that are
    // not column flags before the bit is used.
    int32_t bit = id == TABcolPropNoInsert ? TABcolNoInsert : id == TABcolPropNoUpdate ? TABcolNoUpdate
                                                                                      : TABcolNoWhere;
    if (id != TABcolPropNoInsert && id != TABcolPropNoUpdate && id != TABcolPropNoWhere)
        return false;
    recdef* def = list_ ? list_->definition() : nullptr;
    // Both limits are needed: columnCount shuts out columns added after the SQL ones, and the
    // definition may by now have fewer columns than were counted.
    const bool inside = def && column >= 1 && column <= columnCount && column <= RECDEFcolumnCount(def);
    if (mayAssignOperation(operation)) {
        NOTsetBool(result, inside);
        return true;
    }
    if (operation == NOTidValue) {
        // A column outside reads as true: it takes no part in inserts, updates or WHERE clauses.
        // The test comes first because def may be null then.
        NOTsetBool(result, !inside || (RECDEFgetSqlFlags(*def, column) & bit));
        return true;
    }
    if (operation != NOTidAssign)
        return false;
    if (!inside) {
        NOTsetBool(result, false);
        return true;
    }
    fldvalbuf p1;
    params.get(1, p1);
    // The flags are read and written back whole, since the same number holds the table number and
    // the key flag; only the one bit may change.
    int32_t flags = RECDEFgetSqlFlags(*def, column);
    RECDEFsetSqlFlags(*def, column, SQLisTrue(p1) ? flags | bit : flags & ~bit);
    NOTsetBool(result, true);
    return true;
}

// ---- what the notation asks ---------------------------------------------------------------------

bool TABINSTnotationCall(void* instance, qlist& list, int column, int m1, int m2, int m3, notationparams& params,
                         fldval& result)
{
    tabinst* t = TABINSTof(instance);
    // The instance must belong to the very list asked, or its column numbers would mean another
    // list's columns. m1 is the id and m2 the operation; a call with anything in m3 is not handled
    // here.
    if (!t || t->list() != &list || m3 != 0)
        return false;
    return column > 0 ? t->columnFlagAttribute(column, m1, m2, params, result) : t->attribute(m1, m2, params, result);
}

void* TABINSTcopyForList(qlist& list, void* instance)
{
    tabinst* t = TABINSTof(instance);
    return t ? new tabinst(&list, *t) : nullptr;
}

namespace {

// Whether lists defined from the SQL class are plain lists: a schema whose table-instance switch
// is off gives its columns and no table instance.
bool givesPlainLists(const CLASSREF& sqlClass)
{
    // Only a schema class can switch table instances off; query classes and table classes, which
    // arrive here without an SQL class of their own, keep theirs.
    if (!sqlClass.library || sqlClass.library->getClassKind(sqlClass.number) != SQLkindSchema)
        return false;
    int e = 0;
    sctabfmt schema(sqlClass.library, sqlClass.number, e);
    return e == 0 && !schema.getTableInstanceFlag();
}

// The list as the rows of a new table instance of the table, schema or query class of the name
// (the library given first) with the columns named (empty: all); false when there is no such
// class. made is the instance, or null when the class gives plain lists.
bool newInstanceForList(qlist& list, const strxxx& className, void* library, const std::vector<std::string>& columns,
                        tabinst*& made)
{
    // Cleared first, so the caller sees null on every path that makes no instance.
    made = nullptr;
    str255 name(className);
    name.convertCharset(STRtagInternal);
    name.trim(true, true);
    CLASSREF cls;
    int k = 0;
    auto* lib = static_cast<tqappfile*>(library);
    // A library that is no longer registered is not used for the search; the lookup then goes on
    // without one. Nothing has touched the list so far, so a wrong name leaves it as it was.
    if (name.isEmpty() || !CLASSREF::findByName(cls, name, libfile::isRegistered(lib) ? lib : nullptr, false, &k) ||
        (k != SQLkindSchema && k != SQLkindQuery && k != SQLkindTable))
        return false;
    CLASSREF sqlClass;
    TABINSTresolveTableClass(cls, sqlClass);
    // The old definition goes before the constructor adds columns, which would otherwise join
    // those already there.
    list.redefine(LSTstandard);
    made = new tabinst(&list, cls.library ? &cls : nullptr, sqlClass.library ? &sqlClass : nullptr, columns, nullptr,
                       false);
    // The instance is built even for a plain list, because its constructor is what defines the
    // columns.
    if (givesPlainLists(sqlClass)) {
        // The columns stay; the instance that defined them is closed as the list lets it go.
        list.setOwner(nullptr);
        // The instance is closed by now, so the pointer must not reach the caller.
        made = nullptr;
        list.setMaxRows(TABmaxListRows);
    }
    return true;
}

}  // namespace

int TABINSTnewForList(qlist& list, const strxxx& className, void* library, fldval* values, int count, void* listItem)
{
    tabinst* t = nullptr;
    // No column names are passed, so a schema gives all its columns. The values serve the
    // construct method only.
    if (!newInstanceForList(list, className, library, {}, t))
        return SQLerrNoTableClass;
    // A plain list is a success without an instance, so no construct method runs.
    if (!t)
        return 0;
    // Its construct method sees the list as $cinst, as every method called through the list does.
    instrootscope scope(t, static_cast<notationitem*>(listItem));
    // The scope above must last through this call. A count of 0 is passed as INSTnoParameters.
    t->construct(t->variables, values, count > 0 ? count : INSTnoParameters, nullptr, false);
    return 0;
}

bool TABINSTdefineList(qlist& list, const RECREF& ctx, fldval& classParam, notationparams& params, int first)
{
    str255 name;
    // Names are looked up from the caller's library unless an item reference below brings its own.
    void* library = ctx.owner;
    if (classParam.type() == fftItemRef) {
        // An item reference to the class names it in its own library.
        notationitem* item = classParam.getItemRef(false, true);
        auto* cls = item && NOTisItem(item) ? dynamic_cast<APPFMTclassItem*>(item) : nullptr;
        // The class must still exist before its library is read; a stale or foreign item ends here
        // with the list untouched.
        if (!cls || !CLASSREF::exists(cls->ref()))
            return false;
        cls->ref().library->getClassName(cls->ref().number, name);
        library = cls->ref().library;
    } else {
        classParam.getChar(name);
    }
    std::vector<std::string> columns;
    // first is the number of the first parameter after the class: 5 parameters with first 3 give
    // values 3, 4 and 5. The limit at 0 covers calls with fewer parameters, where 1 with first 3
    // would give -1.
    std::vector<fldvalbuf> values(size_t(std::max(params.count() - first + 1, 0)));
    for (size_t n = 0; n < values.size(); ++n) {
        params.get(first + int(n), values[n]);
        // The values serve twice, as text for the column names and unchanged for the construct
        // method. A schema takes them as its columns; a query ignores the names.
        columns.push_back(SQLvalueText(values[n]));
    }
    tabinst* made = nullptr;
    if (!newInstanceForList(list, name, library, columns, made))
        return false;
    // The same values construct the new instance, which sees the list as $cinst.
    if (made) {
        // construct takes an array of plain values, and an array of the derived fldvalbuf cannot
        // stand in for it. The originals stay alive until the call is over, as the assigned values
        // may refer to their data.
        std::vector<fldval> construct(values.size());
        for (size_t n = 0; n < values.size(); ++n)
            construct[n].assign(values[n]);
        // The call may name its own step (a plain item of the id): the list is the item above.
        notationitem* listItem = params.item;
        if (listItem && NOTisItem(listItem) && listItem->kind() == NOTkindPlain &&
            listItem->id() == NOTidDefineFromClass && listItem->parent())
            listItem = listItem->parent();
        instrootscope scope(made, listItem);
        made->construct(made->variables, construct.data(), construct.empty() ? INSTnoParameters : int(construct.size()),
                        nullptr, false);
    }
    // Also true for a plain list, where made is null and nothing was constructed.
    return true;
}
