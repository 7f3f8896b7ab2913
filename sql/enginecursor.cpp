// The built-in SQL engine: cursors, names, opening a SELECT, fetching and describing. See engine.h.
//
// Names: a table is a file class of the statement's context; a column is a field, optionally
// qualified by its table or the table's alias ("a.col" with "FROM t a" becomes "t.col"; a table
// that has an alias must be qualified by it). A table that stands more than once after one FROM
// reads each standing through a group of the cursor's own, and its columns are qualified by the
// standing's name. Cursors are registered while they live, so that an
// address the module hands back is checked before it is used.
#include "sql/engine.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <mutex>
#include <new>
#include <optional>
#include <set>

#include "calc/vartable.h"
#include "core/errors.h"
#include "core/strings.h"
#include "core/textutils.h"
#include "datafile/dataman.h"
#include "datafile/dmforwards.h"
#include "datafile/filemanager.h"
#include "datafile/threadctx.h"
#include "datafile/transaction.h"
#include "sql/callback.h"
#include "sql/engineimpl.h"
#include "sql/gate.h"
#include "sql/session.h"

namespace {

// The cursors alive, under their own lock: methods may run SQL on several threads.
std::mutex cursorLock;
// Moves whenever a cursor goes: a thread's last cursor found live is live while it stays (each
// fetch asks about the cursor it was given).
std::atomic<uint64_t> cursorsGone{0};
struct lastLiveCursor {
    const void* cursor = nullptr;
    uint64_t gone = 0;
};
thread_local lastLiveCursor lastLive;
std::set<const SQLENGcursor*>& liveCursors()
{
    static std::set<const SQLENGcursor*> cursors;
    return cursors;
}

thread_local bool recording = false;
thread_local std::vector<int> recorded;

std::string textOf(const strxxx& s) { return std::string(reinterpret_cast<const char*>(s.chars()), size_t(s.length())); }

// The definition of a table, freed with the holder when it was made for the asking.
struct tableDef {
    recdef* def = nullptr;
    bool owned = false;
    tableDef(const RECREF& ctx, int32_t kind)
    {
        bool ignoreCase = true;
        if (!DMcreate()->findRefTarget(ctx, kind, def, owned, ignoreCase))
            def = nullptr;
    }
    ~tableDef()
    {
        if (owned)
            RECDEFdelete(def);
    }
    tableDef(const tableDef&) = delete;
    tableDef& operator=(const tableDef&) = delete;
};

// The column of that name in a definition, from 1; 0 when none.
int columnIn(recdef* def, const std::string& name)
{
    if (!def)
        return 0;
    int n = 0;
    if (!RECDEFfindColumn(*def, str255(name.c_str(), STRtagInternal), n, true))
        return 0;
    return n;
}

// Splits "q.col" at its last separator.
bool splitName(const std::string& name, std::string& qualifier, std::string& column)
{
    size_t dot = name.rfind('.');
    if (dot == std::string::npos) {
        qualifier.clear();
        column = name;
        return false;
    }
    qualifier = name.substr(0, dot);
    column = name.substr(dot + 1);
    return true;
}

}  // namespace

std::string SQLENGupper(const std::string& s)
{
    std::string u(s);
    for (char& ch : u)
        ch = char(std::toupper(static_cast<unsigned char>(ch)));
    return u;
}

SQLENGcursor::SQLENGcursor()
{
    std::lock_guard<std::mutex> hold(cursorLock);
    liveCursors().insert(this);
}

SQLENGcursor::~SQLENGcursor()
{
    {
        std::lock_guard<std::mutex> hold(cursorLock);
        liveCursors().erase(this);
        cursorsGone.fetch_add(1);
    }
    // What the cursor owns goes in its own context, which goes last (a member).
    SQLENGuseContext use(data);
    if (query)
        DMINSTdeleteObject(query);
    query = nullptr;
    if (search.hasData())
        DMINSTfreeHandle(DMthreadCtx(), search);
    SQLENGremoveComputed(*this);
    SQLENGremoveTwins(*this);
}

void SQLENGdestroy(SQLENGcursor* c) { delete c; }

bool SQLENGisCursor(const void* cursor)
{
    if (cursor && cursor == lastLive.cursor && cursorsGone.load() == lastLive.gone)
        return true;
    std::lock_guard<std::mutex> hold(cursorLock);
    const bool live = cursor && liveCursors().count(static_cast<const SQLENGcursor*>(cursor));
    if (live)
        lastLive = lastLiveCursor{cursor, cursorsGone.load()};
    return live;
}

int SQLENGcursorCount()
{
    std::lock_guard<std::mutex> hold(cursorLock);
    return int(liveCursors().size());
}

void SQLENGrecordSearch(bool on)
{
    recording = on;
    recorded.clear();
}

const int* SQLENGrecordedSearch(int& count)
{
    count = int(recorded.size());
    return recorded.data();
}

RECREF SQLENGcontext()
{
    RECREF ctx;
    SQLconnection* c = SQLglobals().SQLactiveConnection;
    if (c && c->catalogFile && c->catalogLibrary) {
        ctx.owner = c->catalogLibrary.get();
        return ctx;
    }
    if (!SQLcallbackContext(ctx))
        ctx = SQLthreadStateOf().methodContext;
    return ctx;
}

// ---- names ----

bool SQLENGresolveTable(SQLENGcursor& c, const std::string& name, FVALREF& out)
{
    int32_t kind = 0;
    if (name.empty() || name.size() > 255 ||
        !DMcreate()->findFileClassByName(c.ctx, str255(name.c_str(), STRtagInternal), kind))
        return false;
    SQLconnection* conn = SQLglobals().SQLactiveConnection;
    if (conn && conn->catalogFile && DMdbSlotFlag(static_cast<DMfileRef*>(conn->catalogFile), kind))
        return false;  // withheld by the data file
    out = FVALREF(kind, 0);
    out.context = c.ctx;
    return true;
}

int SQLENGapplyAlias(SQLENGcursor& c, std::string& name)
{
    std::string qualifier, column;
    if (c.aliases.empty() || !splitName(name, qualifier, column))
        return 0;
    for (const SQLENGcursor::alias& a : c.aliases)
        if (STRsameNoCase(qualifier, a.name)) {
            name = a.qualifier + "." + column;
            return 0;
        }
    // A table with an alias is named by it, unless it also stands without one.
    for (const SQLENGcursor::alias& a : c.aliases)
        if (STRsameNoCase(qualifier, a.table)) {
            for (size_t i = 0; i < c.tables.size(); ++i)
                if (c.tableTwinned[i] && STRsameNoCase(c.tableQualifiers[i], qualifier))
                    return 0;
            return 1;
        }
    return 0;
}

static int findColumn(SQLENGcursor& c, const std::string& name, FVALREF& out);

int SQLENGfindColumn(SQLENGcursor& c, const std::string& name, FVALREF& out)
{
    // A statement names its columns again and again (its plan, its search, its result columns):
    // each name is looked for once.
    for (const auto& [known, ref] : c.columnsFound)
        if (known == name) {
            out = ref;
            return 0;
        }
    int found = findColumn(c, name, out);
    if (found == 0)
        c.columnsFound.emplace_back(name, out);
    return found;
}

static int findColumn(SQLENGcursor& c, const std::string& name, FVALREF& out)
{
    bool decided = false;
    if (SQLENGcheckInTables(c, out, name, &decided) == 0)
        return 0;
    if (decided)
        return 1;
    // Not a column of the FROM tables: is it one at all?
    FVALREF any;
    return SQLENGresolveName(c, name, any) ? 2 : 1;
}

int SQLENGcheckInTables(SQLENGcursor& c, FVALREF& ref, const std::string& name, bool* decided)
{
    std::string qualifier, column;
    bool qualified = splitName(name, qualifier, column);
    auto noColumn = [&] {
        if (decided)
            *decided = true;
        return 1;
    };
    if (column.empty())
        return noColumn();
    for (size_t i = 0; i < c.tables.size(); ++i) {
        if (qualified && !STRsameNoCase(qualifier, c.tableQualifiers[i]))
            continue;
        tableDef def(c.ctx, c.tables[i].getKind());
        if (int n = columnIn(def.def, column)) {
            // Which standing of a table standing twice a bare name means cannot be told.
            if (!qualified && c.tableTwinned[i])
                return noColumn();
            ref = FVALREF(c.tables[i].getKind(), int16_t(n));
            ref.context = c.ctx;
            return 0;
        }
        if (qualified)
            return noColumn();
    }
    return 1;
}

bool SQLENGresolveName(SQLENGcursor& c, const std::string& name, FVALREF& out)
{
    std::string qualifier, column;
    if (splitName(name, qualifier, column)) {
        if (!SQLENGresolveTable(c, qualifier, out))
            return false;
        tableDef def(c.ctx, out.getKind());
        int n = columnIn(def.def, column);
        if (!n)
            return false;
        out = FVALREF(out.getKind(), int16_t(n));
        out.context = c.ctx;
        return true;
    }
    return DMcreate()->resolveColumnName(c.ctx, str255(name.c_str(), STRtagInternal), out);
}

bool SQLENGcolumnType(SQLENGcursor& c, const FVALREF& column, fftdesc& type, bool& nullable, std::string* name)
{
    if (c.computedKind && column.getKind() == c.computedKind && c.computedDef) {
        RECDEFgetColumnType(c.computedDef, column.getNumber(), type);
        nullable = true;
        if (name) {
            str255 n;
            RECDEFgetColumnName(*c.computedDef, column.getNumber(), n);
            *name = textOf(n);
        }
        return true;
    }
    tableDef def(c.ctx, column.getKind());
    if (!def.def || column.getNumber() < 1 || column.getNumber() > RECDEFcolumnCount(def.def))
        return false;
    RECDEFgetColumnType(def.def, column.getNumber(), type);
    int flags = RECDEFgetColumnFlags(def.def, column.getNumber());
    nullable = (flags & 1) == 0;
    if (name) {
        str255 n;
        RECDEFgetColumnName(*def.def, column.getNumber(), n);
        *name = textOf(n);
    }
    return true;
}

std::string SQLENGcolumnText(SQLENGcursor& c, const FVALREF& column)
{
    std::string table;
    for (size_t i = 0; i < c.tables.size(); ++i)
        if (c.tables[i].getKind() == column.getKind())
            table = c.tableNames[i];
    // A standing of a table that stands twice, by the name of its group of columns.
    for (int32_t kind : c.twinKinds)
        if (kind == column.getKind())
            table = SQLENGtwinNamePrefix + std::to_string(kind);
    if (table.empty()) {
        str255 n;
        DMcreate()->definitionName(c.ctx, column.getKind(), n);
        table = textOf(n);
    }
    fftdesc type;
    bool nullable = true;
    std::string name;
    SQLENGcolumnType(c, column, type, nullable, &name);
    return table + "." + name;
}

int SQLENGaddVariable(SQLENGcursor& c, const FVALREF& ref)
{
    // A statement half translated cannot go on without its variables: the report names the engine.
    try {
        c.variables.push_back(ref);
    } catch (const std::bad_alloc&) {
        ERRoutOfMemory(SQLENGsourceModule, 1);
    }
    return int(c.variables.size());
}

namespace {

std::atomic<int32_t> nextTwinKind{0};

// A kind no group of the context has.
int32_t freeTwinKind(SQLENGcursor& c, qcontext* context)
{
    for (int tries = 0; tries < SQLENGtwinKindCount; ++tries) {
        int32_t k = SQLENGtwinKindFirst + int32_t(uint32_t(nextTwinKind++) % uint32_t(SQLENGtwinKindCount));
        if (!VARTfindGroup(context, c.ctx, k))
            return k;
    }
    return 0;
}

int twinGroup(SQLENGcursor& c, qcontext* context, int32_t kind, const strxxx& name, int mode, void* dataFile,
              const recdef& def, uint8_t modeCode)
{
    int error = 0;
    recdef* copy = RECDEFinitFrom(def, error);
    if (!copy)
        return SQLENGerrMemory;
    VARTsetGroup(context, c.ctx, kind, name, mode, dataFile);
    vargroup* g = VARTfindGroup(context, c.ctx, kind);
    if (!g) {
        RECDEFdelete(copy);
        return SQLENGerrMemory;
    }
    g->modeCode = modeCode;
    RECDEFdelete(g->def);
    g->def = copy;
    return 0;
}

// A group of the cursor's own over the file class of table, under a kind of its own: a table
// that stands again after one FROM reads its rows through the record buffer of that group, so
// that each standing has its own current record and its own step in the join.
int makeTwin(SQLENGcursor& c, const FVALREF& table, FVALREF& out)
{
    qcontext* context = c.ctx.getContext();
    vargroup* original = VARTfindGroup(context, c.ctx, table.getKind());
    recdef* def = VARTgetGroupDef(context, c.ctx, table.getKind());
    if (!original || !original->hasName || !def)
        return SQLENGerrTable;
    int32_t kind = freeTwinKind(c, context), named = kind ? freeTwinKind(c, context) : 0;
    if (!kind || !named)
        return SQLENGerrMemory;
    int mode = original->bufferMode;
    if (mode == 15)
        mode = DMgroupBufferMode(original->owner, original->key);
    if (int e = twinGroup(c, context, kind, original->name, mode, original->dataFile, *def, original->modeCode))
        return e;
    c.twinKinds.push_back(kind);
    const std::string name = SQLENGtwinNamePrefix + std::to_string(kind);
    if (int e = twinGroup(c, context, named, str255(name.c_str(), STRtagInternal), 2, nullptr, *def, 2))
        return e;
    c.twinNameKinds.push_back(named);
    out = FVALREF(kind, 0);
    out.context = c.ctx;
    return 0;
}

}  // namespace

void SQLENGremoveTwins(SQLENGcursor& c)
{
    for (int32_t kind : c.twinKinds)
        VARTremoveGroup(c.ctx.getContext(), c.ctx, kind);
    for (int32_t kind : c.twinNameKinds)
        VARTremoveGroup(c.ctx.getContext(), c.ctx, kind);
    c.twinKinds.clear();
    c.twinNameKinds.clear();
}

int SQLENGsetTables(SQLENGcursor& c, uint32_t chain)
{
    SQLtreeReader& r = *c.tree;
    const size_t firstOfChain = c.tables.size();
    const size_t firstAlias = c.aliases.size();
    // The table each standing reads (before it gets a group of its own) and the name it is
    // known by in the statement: its alias, else its name.
    std::vector<int32_t> families;
    std::vector<std::string> known;
    for (uint32_t t : r.chain(chain)) {
        const char* name = r.text(t, SQLtreeTable::name);
        const char* alias = r.text(t, SQLtreeTable::alias);
        if (!name)
            return SQLENGerrTable;
        FVALREF table;
        if (!SQLENGresolveTable(c, name, table))
            return SQLENGerrTable;
        str255 stored;
        DMcreate()->definitionName(c.ctx, table.getKind(), stored);
        std::string tableName = stored.isEmpty() ? std::string(name) : textOf(stored);
        const bool aliased = alias && !STRsameNoCase(alias, name);
        std::string own = (aliased ? std::string(alias) : tableName).substr(0, 80);
        // Two standings under one name could not be told apart.
        for (const std::string& k : known)
            if (STRsameNoCase(k, own))
                return SQLENGerrTableTwice;
        const int32_t family = table.getKind();
        if (std::find(families.begin(), families.end(), family) != families.end())
            if (int e = makeTwin(c, table, table))
                return e;
        families.push_back(family);
        known.push_back(own);
        if (aliased)
            c.aliases.push_back(SQLENGcursor::alias{tableName.substr(0, 80), own, tableName});
        c.tables.push_back(table);
        c.tableNames.push_back(tableName);
        c.tableQualifiers.push_back(tableName);
        c.tableTwinned.push_back(0);
    }
    if (r.failed)
        return SQLENGerrRefused;
    // The standings of a table that stands more than once are qualified by their own names.
    for (size_t i = 0; i < families.size(); ++i) {
        if (std::count(families.begin(), families.end(), families[i]) < 2)
            continue;
        // No other table may be known by the name of one of them.
        for (size_t j = 0; j < families.size(); ++j)
            if (families[j] != families[i] && STRsameNoCase(c.tableNames[firstOfChain + j], known[i]))
                return SQLENGerrTableTwice;
        c.tableQualifiers[firstOfChain + i] = known[i];
        c.tableTwinned[firstOfChain + i] = 1;
        for (size_t a = firstAlias; a < c.aliases.size(); ++a)
            if (STRsameNoCase(c.aliases[a].name, known[i]))
                c.aliases[a].qualifier = known[i];
    }
    return 0;
}

// One ORDER BY or GROUP BY column: 0, 8809 or 8819.
static int keyColumn(SQLENGcursor& c, uint32_t item, FVALREF& out)
{
    const char* text = c.tree->text(item, SQLtreeColumn::name);
    if (!text)
        return SQLENGerrOrderColumn;
    std::string name = text;
    if (SQLENGapplyAlias(c, name))
        return SQLENGerrOrderColumn;
    int found = SQLENGfindColumn(c, name, out);
    return found == 0 ? 0 : found == 2 ? SQLENGerrOrderNotInTables : SQLENGerrOrderColumn;
}

int SQLENGsetGroup(SQLENGcursor& c, uint32_t chain)
{
    c.grouped = true;
    std::vector<uint32_t> items = c.tree->chain(chain);
    if (items.size() > size_t(SQLENGmaxKeys))
        return SQLENGerrTooManyKeys;
    for (uint32_t item : items) {
        DMsortColumn key;
        if (int e = keyColumn(c, item, key.column))
            return e;
        c.group.push_back(key);
    }
    return 0;
}

// The result column (from 1) a name given in the select list names, else 0.
static int namedItem(SQLENGcursor& c, const char* name)
{
    if (!name || std::strchr(name, '.'))
        return 0;
    for (const auto& [alias, column] : c.itemNames)
        if (STRsameNoCase(alias, name))
            return column;
    return 0;
}

// ORDER BY. A key names a column of the FROM tables, a name the select list gave (which comes
// first, as a name given is what the result shows), a result column by its number, or an
// expression. A plain query sorts its rows by them (an expression as a computed column); an
// aggregate or grouped query sorts its result lines, unless every key is a GROUP BY column,
// which orders the groups as they are found.
int SQLENGsetOrder(SQLENGcursor& c, uint32_t chain)
{
    SQLtreeReader& r = *c.tree;
    std::vector<uint32_t> items = r.chain(chain);
    if (items.size() > size_t(SQLENGmaxKeys))
        return SQLENGerrTooManyKeys;
    struct key {
        uint32_t item;
        int position;
        uint32_t expr;
    };
    std::vector<key> keys;
    bool byLines = false;
    for (uint32_t item : items) {
        key k{item, r.u16added(item, SQLtreeColumn::position), r.linkAdded(item, SQLtreeColumn::expr)};
        if (!k.position && !k.expr)
            k.position = namedItem(c, r.text(item, SQLtreeColumn::name));
        if (k.position && k.position > c.columnCount)
            return SQLENGerrOrderColumn;
        byLines = byLines || k.position || k.expr;
        keys.push_back(k);
    }
    byLines = byLines && c.hasResultList;
    for (const key& k : keys) {
        uint8_t direction = r.u8(k.item, SQLtreeColumn::direction);
        const bool descending = direction != 0 && direction != 1;
        if (byLines) {
            SQLENGlineKey line;
            line.descending = descending;
            line.column = k.position;
            if (k.expr) {
                if (int e = SQLENGgroupTemplate(c, k.expr, line.text))
                    return e;
            } else if (!k.position) {
                FVALREF column;
                if (int e = keyColumn(c, k.item, column))
                    return e;
                int n = 0;
                if (!c.grouped || !SQLENGisGroupColumn(c, column))
                    return SQLENGerrNotGrouped;
                SQLENGaddGroupColumn(c, column, n);
                line.text = "__GRP_COL__" + std::to_string(n) + "__";
            }
            c.lineOrder.push_back(std::move(line));
            continue;
        }
        DMsortColumn sortKey;
        sortKey.descending = descending;
        if (k.position) {
            sortKey.column = c.variables[size_t(k.position - 1)];
        } else if (k.expr) {
            if (SQLENGexpressionHasAggregate(c, k.expr))
                return SQLENGerrNotGrouped;  // an aggregate over the rows of a query that has none
            fftdesc type;
            if (int e = SQLENGcomputedColumn(c, k.expr, true, sortKey.column, type))
                return e;
        } else {
            if (int e = keyColumn(c, k.item, sortKey.column))
                return e;
            if (c.grouped && !SQLENGisGroupColumn(c, sortKey.column))
                return SQLENGerrNotGrouped;
        }
        c.sort.push_back(sortKey);
    }
    return r.failed ? SQLENGerrRefused : 0;
}

static bool sameColumn(const FVALREF& a, const FVALREF& b)
{
    return a.getKind() == b.getKind() && a.getNumber() == b.getNumber();
}

// SELECT DISTINCT: the result columns become sort keys, so that equal rows meet.
void SQLENGdistinctToOrder(SQLENGcursor& c)
{
    if (!c.distinct)
        return;
    if (c.grouped || c.aggregateCount) {
        c.distinct = false;
        return;
    }
    for (int i = 0; i < c.columnCount && c.sort.size() < size_t(SQLENGmaxKeys); ++i) {
        bool present = false;
        for (const DMsortColumn& k : c.sort)
            present = present || sameColumn(k.column, c.variables[size_t(i)]);
        if (!present) {
            DMsortColumn key;
            key.column = c.variables[size_t(i)];
            c.sort.push_back(key);
        }
    }
}

// Grouped queries sort by their GROUP BY columns only, in the order ORDER BY gives them.
void SQLENGalignGroupOrder(SQLENGcursor& c)
{
    if (!c.grouped)
        return;
    for (size_t i = 0; i < c.sort.size() && i < c.group.size(); ++i)
        for (size_t j = i; j < c.group.size(); ++j)
            if (sameColumn(c.group[j].column, c.sort[i].column)) {
                std::swap(c.group[i], c.group[j]);
                c.group[i].descending = c.sort[i].descending;
                break;
            }
}

// Star items: the fields of one table (or of all), leaving out fields whose name holds "?".
static int expandStar(SQLENGcursor& c, const FVALREF* only, bool counting, int& count)
{
    for (const FVALREF& table : c.tables) {
        if (only && table.getKind() != only->getKind())
            continue;
        tableDef def(c.ctx, table.getKind());
        if (!def.def)
            return SQLENGerrTable;
        for (int n = 1; n <= RECDEFcolumnCount(def.def); ++n) {
            str255 name;
            RECDEFgetColumnName(*def.def, n, name);
            if (name.isEmpty() || textOf(name).find('?') != std::string::npos)
                continue;
            ++count;
            if (counting)
                continue;
            FVALREF column(table.getKind(), int16_t(n));
            column.context = c.ctx;
            SQLENGaddVariable(c, column);
            SQLENGcolumnDesc d;
            d.name = textOf(name);
            RECDEFgetColumnType(def.def, n, d.type);
            d.nullable = (RECDEFgetColumnFlags(def.def, n) & 1) == 0;
            d.filled = true;
            c.descriptions.push_back(d);
        }
    }
    return 0;
}

// The table a star item's qualifier names: 0, 8801 or 8802.
static int starTable(SQLENGcursor& c, uint32_t item, FVALREF& out)
{
    const char* q = c.tree->text(item, SQLtreeItem::qualifier);
    if (!q)
        return 0;
    std::string name = std::string(q) + ".*";
    if (SQLENGapplyAlias(c, name))
        return SQLENGerrColumn;
    name.resize(name.size() - 2);
    // A table standing twice: the standing its own name gives.
    for (size_t i = 0; i < c.tables.size(); ++i)
        if (c.tableTwinned[i] && STRsameNoCase(name, c.tableQualifiers[i])) {
            out = c.tables[i];
            return 0;
        }
    FVALREF table;
    if (!SQLENGresolveTable(c, name, table))
        return SQLENGerrTable;
    for (const FVALREF& t : c.tables)
        if (t.getKind() == table.getKind()) {
            out = t;
            return 0;
        }
    return SQLENGerrTable;
}

// The select list into result columns.
int SQLENGsetSelectList(SQLENGcursor& c, uint32_t chain)
{
    SQLtreeReader& r = *c.tree;
    std::vector<uint32_t> items = r.chain(chain);
    int starError = 0;
    for (uint32_t item : items) {
        if (r.u8(item, SQLtreeItem::star)) {
            FVALREF table;
            bool qualified = r.text(item, SQLtreeItem::qualifier) != nullptr;
            int e = starTable(c, item, table);
            if (!e)
                e = expandStar(c, qualified ? &table : nullptr, true, c.columnCount);
            if (e && !starError)
                starError = e;
        } else {
            ++c.columnCount;
        }
    }
    if (starError)
        return starError;
    if (int e = SQLENGcountAggregates(c, chain))
        return e;
    bool plain = !c.aggregateCount && !c.grouped;
    if (!plain) {
        c.hasResultList = true;
        c.templates.assign(size_t(c.columnCount), std::string());
    }
    c.templateColumn = 0;
    int column = 0;  // result columns so far
    for (uint32_t item : items) {
        if (r.u8(item, SQLtreeItem::star)) {
            if (!plain)
                return SQLENGerrNotGrouped;  // a star item cannot stand beside aggregates
            FVALREF table;
            bool qualified = r.text(item, SQLtreeItem::qualifier) != nullptr;
            if (int e = starTable(c, item, table))
                return e;
            int count = 0;
            if (int e = expandStar(c, qualified ? &table : nullptr, false, count))
                return e;
            column += count;
            continue;
        }
        ++c.templateColumn;
        ++column;
        if (int e = SQLENGaddColumnExpr(c, r.link(item, SQLtreeItem::expr), plain))
            return e;
        // A name given to the item is its column's name, and ORDER BY may sort by it.
        if (const char* alias = r.textAdded(item, SQLtreeItem::alias); alias && *alias) {
            c.itemNames.emplace_back(alias, column);
            if (c.descriptions.size() == size_t(column))
                c.descriptions.back().name = std::string(alias).substr(0, 255);
        }
    }
    return r.failed ? SQLENGerrRefused : 0;
}

// The runs of result columns of one table reference each, which a fetch reads checking one binding.
static void findColumnRuns(SQLENGcursor& c)
{
    const size_t n = std::min(c.variables.size(), size_t(std::max(c.columnCount, 0)));
    c.columnRuns.assign(size_t(std::max(c.columnCount, 0)), 1);
    auto plain = [](const FVALREF& r) { return !r.item && r.number >= 1; };
    for (size_t i = n; i-- > 1;) {
        const FVALREF& a = c.variables[i - 1];
        const FVALREF& b = c.variables[i];
        if (plain(a) && plain(b) && a.kind == b.kind && a.context == b.context)
            c.columnRuns[i - 1] = c.columnRuns[i] + 1;
    }
}

int SQLENGopenSelect(SQLtreeReader& tree, uint32_t select, DAMrowSet* parameters, bool collectFirst,
                     SQLENGcursor*& out)
{
    out = nullptr;
    auto* c = new (std::nothrow) SQLENGcursor;
    if (!c)
        return SQLENGerrMemory;
    std::unique_ptr<SQLENGcursor> owner(c);
    // The cursor reads into records of its own, from the start: the application's current records
    // and those of other cursors stay where they are. In manual mode it reads in the connection's
    // transaction.
    c->data = SQLENGmanualContext();
    if (!c->data)
        c->data = SQLENGnewContext();
    SQLENGuseContext use(c->data);
    c->ctx = SQLENGcontext();
    c->tree = &tree;
    c->select = select;
    c->parameters = parameters;
    c->collectFirst = collectFirst;
    if (int e = SQLENGsetTables(*c, tree.link(select, SQLtreeSelect::from)))
        return e;
    uint8_t quantifier = tree.u8(select, SQLtreeSelect::quantifier);
    c->distinct = quantifier != 0 && quantifier != 1;
    uint32_t group = tree.link(select, SQLtreeSelect::group);
    uint32_t groupList = group ? tree.link(group, SQLtreeGroup::list) : 0;
    if (groupList)
        if (int e = SQLENGsetGroup(*c, groupList))
            return e;
    if (int e = SQLENGsetSelectList(*c, tree.link(select, SQLtreeSelect::items)))
        return e;
    uint32_t order = tree.link(select, SQLtreeSelect::order);
    if ((!c->distinctAggregate || c->grouped) && order)
        if (int e = SQLENGsetOrder(*c, order))
            return e;
    SQLENGdistinctToOrder(*c);
    SQLENGalignGroupOrder(*c);
    uint32_t where = tree.link(select, SQLtreeSelect::where);
    uint32_t having = group ? tree.link(group, SQLtreeGroup::having) : 0;
    // A HAVING condition that names an aggregate tests each group, not each row.
    if (having && SQLENGhavingNamesAggregate(*c, having)) {
        if (int e = SQLENGsetHaving(*c, having))
            return e;
        having = 0;
    }
    if (where)
        SQLENGplanJoin(*c, where);
    if (where || having)
        if (int e = SQLENGbuildSearch(*c, where, having))
            return e;
    if (recording)
        recorded = c->searchCodes;
    if (tree.failed)
        return SQLENGerrRefused;

    DMJOINoptions options;
    options.variables = &c->variables;
    std::vector<DMsortColumn> groupThenDistinct;
    if (c->grouped && c->distinctAggregate) {
        groupThenDistinct = c->group;
        groupThenDistinct.push_back(c->distinctKey);
    }
    const std::vector<DMsortColumn>& keys = !c->grouped ? c->sort : c->distinctAggregate ? groupThenDistinct : c->group;
    c->groupsByImage = SQLENGgroupsByImage(*c);
    if (!keys.empty() && !c->groupsByImage)
        options.sort = &keys;
    if (!c->computed.empty())
        options.computed = &c->computed;
    options.distinct = c->distinct;
    options.maximumRows = SQLENGmaxRows;
    // The rows are found when the cursor opens, each kept as its records' places: a fetch puts
    // its row's records back, so cursors over one table never move one another.
    // Grouping by images reads every row while the cursor opens, so the rows may stream.
    options.collectFirst = !c->groupsByImage;
    // Aggregates take every row before the cursor is handed out.
    options.takenAtOpen = c->grouped || c->aggregateCount > 0;
    // The rows' readers read their records' bytes without taking them into the buffers.
    options.lazyRows = !options.takenAtOpen;
    options.context = &c->ctx;
    handle* search = c->search.hasData() ? &c->search : nullptr;
    SQLENGstatement reading(false);
    std::vector<FVALREF> planned;
    if (!c->joinRank.empty()) {
        SQLENGtablesInPlannedOrder(*c, planned);
        options.plannedOrder = true;
    }
    if (int e = DMJOINopen(DMthreadCtx(), planned.empty() ? c->tables : planned, search, options, c->query)) {
        c->query = nullptr;
        return reading.end(e);
    }
    if (c->grouped || c->aggregateCount) {
        if (int e = SQLENGaggregateRows(*c))
            return reading.end(e);
        SQLENGsortLines(*c);
    } else {
        // The fetch reads its plain columns from the kept record bytes; the buffers take them
        // only when something else asks for them.
        c->query->lazyRows = true;
    }
    if (int e = reading.end(0))
        return e;
    c->forUpdate = tree.u8(select, SQLtreeSelect::forUpdate) != 0;
    c->tree = nullptr;
    c->rowValues.clear();
    c->rowOuts.clear();
    for (int i = 0; i < c->columnCount; ++i) {
        c->rowValues.push_back(std::make_unique<fldvalbuf>());
        c->rowOuts.push_back(c->rowValues.back().get());
    }
    findColumnRuns(*c);
    out = owner.release();
    return 0;
}

int SQLENGcountColumns(SQLENGcursor& c) { return c.columnCount; }

void SQLENGreadColumn(dmtrans* t, const FVALREF& column, fldvalbuf& out, DMkeptBinding* kept, bool fromRow)
{
    out.setUndefined();
    // A number straight from the record's bytes, a plain column of the row read where it lies,
    // else the whole way.
    const fldval* at = nullptr;
    const bool read = !kept   ? DMreadOrPeekFieldRef(t, column, out, at)
                      : fromRow ? DMreadOrPeekRow(t, column, out, at, *kept)
                                : DMreadOrPeekKept(t, column, out, at, *kept);
    if (read && !at)
        return;
    if (at) {
        out.assign(*at);
    } else {
        SQLENGstatement whole(false);
        DMreadFieldRef(t, column, out);
        whole.end(0);
    }
    out.makeOwnCopy();
}

fldval* SQLENGcolumnValue(SQLENGcursor& c, int column)
{
    if (column < 0 || column >= int(c.rowValues.size()))
        return nullptr;
    return c.rowValues[size_t(column)].get();
}

namespace {

// Reads the result columns of the row the query stands on; stood: a binding of the row's table
// found standing by the fetch just made (null: none). In line: it runs for every row fetched.
[[gnu::always_inline]] inline void readRow(SQLENGcursor& c, const DMkeptBinding* stood)
{
    dmtrans* t = DMcurrentTrans();
    // The columns read in another transaction find their bindings for themselves.
    if (stood && stood->t != t)
        stood = nullptr;
    c.columnBindings.resize(size_t(c.columnCount));
    // The columns of a row handed out untaken are read from its bytes; the binding of a table is
    // checked for the first of its columns that follow one another, as nothing runs between.
    for (int i = 0; i < c.columnCount; ++i) {
        DMkeptBinding& kept = c.columnBindings[size_t(i)];
        fldvalbuf& out = *c.rowValues[size_t(i)];
        // Columns of one table reference side by side: read together, the binding checked once.
        if (const int run = c.columnRuns[size_t(i)]; run > 1) {
            const int read = DMreadPendingRun(t, &c.variables[size_t(i)], &c.rowOuts[size_t(i)], run, kept, stood);
            if (read > 0) {
                stood = &kept;
                i += read - 1;
                continue;
            }
        }
        // A read from the bytes sets the whole value, and one that cannot read leaves it as it
        // was: the reading the whole way starts it afresh.
        if (DMreadPendingKept(t, c.variables[size_t(i)], out, kept, stood)) {
            stood = &kept;
            continue;
        }
        stood = nullptr;
        SQLENGreadColumn(t, c.variables[size_t(i)], out, &kept, false);
    }
    c.recordPrepared = c.forUpdate;
}

}  // namespace

int SQLENGfetchRow(SQLENGcursor& c, int direction)
{
    if (c.hasResultList) {
        int32_t line = direction == 0 ? 1
                       : direction == 1 ? int32_t(c.lines.size())
                       : direction == 2 ? c.currentLine + 1
                                        : c.currentLine - 1;
        if (line < 1 || line > int32_t(c.lines.size()))
            return SQLENGerrEnd;
        c.currentLine = line;
        for (int i = 0; i < c.columnCount; ++i) {
            c.rowValues[size_t(i)]->setUndefined();
            c.rowValues[size_t(i)]->assign(*c.lines[size_t(line - 1)][size_t(i)]);
        }
        return 0;
    }
    if (!c.query)
        return SQLENGerrEnd;
    if (int e = c.query->fetch(direction, 1, true))
        return e;
    readRow(c, nullptr);
    return 0;
}

// ---- the callback's entries ----

int SQLENGexecute(DAMcbExecute& record)
{
    record.rows = 0;
    SQLtreeReader tree = SQLtreeReader::ofMessage(record.tree);
    if (tree.failed)
        return SQLENGerrRefused;
    if (record.tree[0] < SQLstmtManualMode)
        if (int e = SQLENGheldElsewhere())
            return e;
    switch (record.tree[0]) {
    case SQLstmtSelect: {
        record.cursor = nullptr;
        uint32_t select = tree.link(0, SQLmsgSelect);
        if (!select)
            return SQLENGerrRefused;
        SQLENGcursor* c = nullptr;
        int e = SQLENGopenSelect(tree, select, record.parameters, false, c);
        if (e)
            return e;
        SQLsession* s = SQLglobals().SQLcurrentSession;
        if (s)
            c->name = textOf(s->name);
        record.cursor = c;
        return 0;
    }
    case SQLstmtInsert: return SQLENGinsert(tree, record);
    case SQLstmtUpdate: return SQLENGupdate(tree, record);
    case SQLstmtDelete: return SQLENGdelete(tree, record);
    case SQLstmtUpdateCurrent: return SQLENGupdateCurrent(tree, record);
    case SQLstmtCreateTable:
    case SQLstmtCreateIndex:
    case SQLstmtDropIndex:
    case SQLstmtDropTable:
    case SQLstmtAddColumns:
    case SQLstmtHostFunction: return SQLENGdefine(tree, record);
    case SQLstmtManualMode:
    case SQLstmtAutomaticMode:
    case SQLstmtCommit:
    case SQLstmtRollback: return SQLENGtransaction(record.tree[0]);
    default: return SQLENGerrRefused;
    }
}

int SQLENGfetch(DAMcbFetch& record, int direction)
{
    record.end = 0;
    if (!SQLENGisCursor(record.cursor))
        return SQLENGerrRefused;
    auto& c = *static_cast<SQLENGcursor*>(record.cursor);
    if (!c.hasResultList)
        if (int e = SQLENGheldElsewhere())
            return e;
    SQLENGuseContext use(c.data);
    // A fetch from the result lines or from the records the walk kept reads no file: it takes
    // no transaction (a column read the whole way takes its own).
    const DMkeptBinding* stood = nullptr;
    int e = 0;
    if (!c.hasResultList && c.query && c.query->serveKept(direction, stood)) {
        readRow(c, stood);
    } else {
        std::optional<SQLENGstatement> reading;
        if (!c.hasResultList && c.query && !c.query->keptServes(direction))
            reading.emplace(false);
        e = SQLENGfetchRow(c, direction);
        if (reading)
            reading->end(0);
    }
    if (e == SQLENGerrEnd) {
        record.end = 1;
        return e;
    }
    if (e)
        return e;
    DAMrowSet* set = record.columns;
    if (!set)
        return 0;
    for (int i = 0; i < c.columnCount && i < set->columnCount; ++i) {
        DAMcolumn& column = set->columns[i];
        if (column.lengths)
            column.lengths[0] = int32_t(sizeof(void*));
        if (column.indicators)
            column.indicators[0] = 0;
        if (column.data) {
            const fldval* v = c.rowValues[size_t(i)].get();
            std::memcpy(column.data, &v, sizeof v);
        }
    }
    set->rowsHeld = 1;
    return 0;
}

int SQLENGfreeCursor(void* cursor)
{
    if (!SQLENGisCursor(cursor))
        return 0;
    delete static_cast<SQLENGcursor*>(cursor);
    return 0;
}

int SQLENGcolumnCount(DAMcbColumnCount& record)
{
    record.count = 0;
    if (!SQLENGisCursor(record.cursor))
        return SQLENGerrRefused;
    record.count = static_cast<SQLENGcursor*>(record.cursor)->columnCount;
    return 0;
}

// The number n of the type text 8760 + n that shows a column's type.
static int typeTextNumber(const fftdesc& t)
{
    switch (t.type) {
    case fftChar: return t.subtype == 1 ? 1 : 18;
    case fftBool: return 3;
    case fftDate: return t.subtype <= 2 ? 4 : t.subtype == 6 ? 5 : 9;
    case fftSequence: return 6;
    case fftNumber: return t.subtype == 32 ? 15 : t.subtype == 24 ? 17 : 2;
    case fftInteger: return t.subtype == 32 ? 14 : 16;
    case fftPicture: return 7;
    case fftBinary: return 8;
    case fftList: return 19;
    case fftItemRef: return 21;
    case fftObject: return 22;
    default: return 18;
    }
}

// The type text that shows a column's type.
static int SQLtextForType(const fftdesc& t) { return SQLENGtextTypeBase + typeTextNumber(t); }

int SQLENGdescribeColumn(DAMcbDescribeColumn& record)
{
    if (!SQLENGisCursor(record.cursor) || !record.out)
        return SQLENGerrRefused;
    auto& c = *static_cast<SQLENGcursor*>(record.cursor);
    if (record.column < 1 || record.column > int(c.descriptions.size()))
        return SQLENGerrColumn;
    const SQLENGcolumnDesc& d = c.descriptions[size_t(record.column - 1)];
    record.out->name = d.name.c_str();
    record.out->typeText = SQLtextForType(d.type);
    record.out->length = uint32_t(d.type.length);
    record.out->scale = d.type.subtype;
    record.out->nullable = d.nullable ? 1 : 0;
    return 0;
}

// ---- the statement's transaction ----

std::unique_ptr<DMdataContext> SQLENGnewContext()
{
    if (!DMcurrentTrans())
        return nullptr;
    return std::make_unique<DMdataContext>();
}

SQLENGstatement::SQLENGstatement(bool changes) : t(DMcurrentTrans()), changes_(changes)
{
    if (t && !t->active) {
        own_ = TRANSbegin(*t) == 0;
    }
}

SQLENGstatement::~SQLENGstatement()
{
    if (!ended_)
        end(1);
}

int SQLENGstatement::end(int result)
{
    if (ended_)
        return result;
    ended_ = true;
    if (!own_ || !t)
        return result;
    int e = TRANSend(*t, result == 0, false, changes_);
    return result ? result : e;
}
