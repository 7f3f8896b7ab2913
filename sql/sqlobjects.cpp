// SQL session and statement objects: operations by number, statement names, the schema built
// from a server table and the registry of named session objects (see sqlobjects.h).
#include "sql/sqlobjects.h"

#include <atomic>
#include <vector>

#include "core/thread.h"
#include "library/classref.h"
#include "library/objects.h"
#include "library/services.h"
#include "rows/qlist.h"
#include "sql/sessionlist.h"
#include "sql/sqlclasses.h"
#include "values/fldval.h"

namespace {

// Method names of the operations that have one, by number (empty: the operation has an id).
struct operationEntry {
    const char* name;
    int id;
};
constexpr operationEntry operations[SQLOBJopLast + 1] = {
    {nullptr, 0},        {"$logon", 0},       {"$logoff", 0},   {nullptr, 627},      {nullptr, 323},
    {"$prepare", 0},     {"$execute", 0},     {nullptr, 374},   {nullptr, 395},      {nullptr, 394},
    {nullptr, 362},      {nullptr, 363},      {"$newstatement", 0}, {"$columns", 0}, {"$columncount", 0},
    {nullptr, 1128},     {nullptr, 1129},     {"$state", 0},
};

// Columns of the rows "$columns" fetches.
enum : int {
    colName = 3,
    colType = 5,
    colSubtype = 6,
    colLength = 8,
    colNullable = 10,
    colPrimaryKey = 12,
    colDescription = 13,
};

struct registryRow {
    str255 name;  // upper-cased
    EXTOBJlink* link = nullptr;
    int32_t id = 0;
};

struct registryState {
    std::vector<registryRow> rows;
    int32_t nextId = 1;
};

registryState& registry()
{
    static registryState r;
    return r;
}

std::atomic<int32_t> statementCounter{0};

str255 normalName(const strxxx& name)
{
    str255 n(name);
    n.convertCharset(STRtagInternal);
    n.upper();
    return n;
}

registryRow* findRow(const str255& upperName)
{
    for (auto& row : registry().rows)
        if (row.name.length() == upperName.length() && row.name.compare(upperName) == 0)
            return &row;
    return nullptr;
}

}  // namespace

bool SQLobjectMethodForCode(int operation, str255& name, int& id)
{
    name.set("", STRtagInternal);
    id = 0;
    if (operation < 1 || operation > SQLOBJopLast)
        return false;
    if (operations[operation].name)
        name.set(operations[operation].name, STRtagInternal);
    else
        id = operations[operation].id;
    return true;
}

bool SQLcallObjectMethod(objinst& object, void* context, int operation, fldval* p1, fldval* p2, fldval* p3, fldval* p4,
                         fldval& result)
{
    str255 name;
    int id = 0;
    if (!SQLobjectMethodForCode(operation, name, id))
        return false;
    // The call passes the values it was given up to the last one: a gap passes an empty value.
    fldval* given[4] = {p1, p2, p3, p4};
    int count = 0;
    for (int i = 0; i < 4; ++i)
        if (given[i])
            count = i + 1;
    // The method sees one array. An owned value moves into it for the call and back afterwards;
    // one that only refers to its data (a list the caller keeps) is shared, so that what the
    // method puts there reaches the caller either way.
    fldval values[4];  // one stride: the method indexes them as fldval
    bool moved[4] = {};
    for (int i = 0; i < count; ++i) {
        if (!given[i])
            continue;
        moved[i] = given[i]->owns();
        if (moved[i])
            values[i].take(*given[i]);
        else
            values[i].assign(*given[i]);
    }
    bool handled = object.callMethod(nullptr, 0, name.isEmpty() ? nullptr : &name, id, context,
                                     count ? values : nullptr, count ? count : INSTnoParameters, &result);
    for (int i = 0; i < count; ++i)
        if (moved[i])
            given[i]->take(values[i]);
    return handled;
}

int32_t SQLcallObjectMethodLong(objinst& object, void* context, int operation, fldval* p1, fldval* p2, fldval* p3,
                                fldval* p4)
{
    fldvalbuf result;
    return SQLcallObjectMethod(object, context, operation, p1, p2, p3, p4, result) ? result.getLong() : 0;
}

void SQLOBJnextStatementName(str255& out)
{
    std::string text = "oStatement_" + std::to_string(++statementCounter);
    out.set(text.data(), int(text.size()), STRtagInternal);
}

objinst* SQLOBJnewStatement(objinst& session, fldval& out)
{
    str255 name;
    SQLOBJnextStatementName(name);
    fldvalbuf nameValue;
    nameValue.setChar(name, 0);
    out.setUndefined();
    if (!SQLcallObjectMethod(session, nullptr, SQLOBJopNewStatement, &nameValue, nullptr, nullptr, nullptr, out))
        return nullptr;
    objinst* statement = out.getObjectInst();
    if (!statement)
        out.setUndefined();
    return statement;
}

bool SQLOBJmakeSchemaFromTable(objinst& session, const CLASSREF& schema, const strxxx& table)
{
    if (table.isEmpty() || !schema.library)
        return false;
    fldvalbuf holder;
    objinst* statement = SQLOBJnewStatement(session, holder);
    if (!statement)
        return false;
    fldvalbuf tableValue;
    tableValue.setChar(table, 0);
    if (SQLcallObjectMethodLong(*statement, nullptr, SQLOBJopColumns, &tableValue) != 1)
        return false;
    auto* rows = new qlist();
    fldvalbuf listValue, count, append;
    listValue.setList(rows, true, false);
    count.setLong(SQLOBJallRows);
    append.setBool(0, 255);
    fldvalbuf fetched;
    if (!SQLcallObjectMethod(*statement, nullptr, SQLOBJopFetch, &listValue, &count, &append, nullptr, fetched) ||
        fetched.getLong() == SQLOBJfetchError)
        return false;
    qlist* list = listValue.getList(false, true, false);
    int error = 0;
    sctabfmt format(schema.library, schema.number, error);
    if (error)
        return false;
    for (int32_t n = format.SCTABlineCount(); n >= 1; --n) {
        format.SCTABselectLine(n);
        format.SCTABdeleteLine();
    }
    for (int32_t row = 1; list && row <= list->rowCount(); ++row) {
        fldvalbuf name, type, subtype, length, nullable, key, description;
        list->getColVal(row, colName, fftChar, 0, name);
        list->getColVal(row, colType, fftInteger, 0, type);
        list->getColVal(row, colSubtype, fftInteger, 0, subtype);
        list->getColVal(row, colLength, fftInteger, 0, length);
        list->getColVal(row, colNullable, fftInteger, 0, nullable);
        list->getColVal(row, colPrimaryKey, fftInteger, 0, key);
        list->getColVal(row, colDescription, fftChar, 0, description);
        str255 columnName;
        name.getChar(columnName);
        format.setCurrentLine(0);  // appended, in the server's order
        format.addColumn(columnName, type.getLong(), subtype.getLong(), &description, key.getLong() == 1,
                         nullable.getLong() != 0, length.getLong());
    }
    format.setServerTableName(table);
    format.saveClass(true);
    return true;
}

EXTOBJlink* SQLOBJsessionLink(objinst& instance)
{
    const auto& s = LIBserviceTable();
    if (!s.componentIsSession)
        return nullptr;
    for (instlevel* level = &instance; level; level = level->next.get())
        if (auto* link = static_cast<EXTOBJlink*>(level->externalObject);
            link && link->tag == OBJlinkTag && link->library && s.componentIsSession(link->library, link->number))
            return link;
    return nullptr;
}

bool SQLOBJlinkIsValid(const EXTOBJlink* link)
{
    if (!link || link->tag != OBJlinkTag)
        return false;
    objinst* owner = link->liveOwner();
    if (!owner)
        return false;
    for (instlevel* level = owner; level; level = level->next.get())
        if (level->externalObject == link)
            return true;
    return false;
}

int32_t SQLOBJregisterSession(objinst& instance, const strxxx& name)
{
    if (!OBJfromLevel(&instance) || name.isEmpty())
        return 0;
    str255 wanted = normalName(name);
    qlockGuard lock;
    if (findRow(wanted) || SQLfindSessionByName(wanted))
        return 0;
    EXTOBJlink* link = SQLOBJsessionLink(instance);
    if (!link)
        return 0;
    registryRow row;
    row.name = wanted;
    row.link = link;
    row.id = registry().nextId++;
    registry().rows.push_back(row);
    return row.id;
}

bool SQLOBJunregisterSession(const strxxx& name)
{
    str255 wanted = normalName(name);
    qlockGuard lock;
    auto& rows = registry().rows;
    for (auto it = rows.begin(); it != rows.end(); ++it)
        if (it->name.length() == wanted.length() && it->name.compare(wanted) == 0) {
            rows.erase(it);
            return true;
        }
    return false;
}

EXTOBJlink* SQLOBJfindSession(const strxxx& name, int32_t* id)
{
    str255 wanted = normalName(name);
    qlockGuard lock;
    registryRow* row = findRow(wanted);
    if (id)
        *id = row ? row->id : 0;
    return row ? row->link : nullptr;
}

EXTOBJlink* SQLOBJfindSessionById(int32_t id, str255* name)
{
    qlockGuard lock;
    for (auto& row : registry().rows)
        if (row.id == id) {
            if (name)
                *name = row.name;
            return row.link;
        }
    if (name)
        name->set("", STRtagInternal);
    return nullptr;
}

int32_t SQLOBJsessionId(const EXTOBJlink* link)
{
    qlockGuard lock;
    for (auto& row : registry().rows)
        if (link && row.link == link)
            return row.id;
    return 0;
}

int32_t SQLOBJfirstSession()
{
    qlockGuard lock;
    return registry().rows.empty() ? 0 : registry().rows.front().id;
}

int32_t SQLOBJnextSession(int32_t id)
{
    qlockGuard lock;
    auto& rows = registry().rows;
    for (size_t i = 0; i + 1 < rows.size(); ++i)
        if (rows[i].id == id)
            return rows[i + 1].id;
    return 0;
}

void SQLOBJfreeRegistry()
{
    qlockGuard lock;
    registry().rows.clear();
}
