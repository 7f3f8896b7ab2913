// The built-in SQL engine: INSERT, UPDATE and DELETE, and the positioned UPDATE.
//
// Every searched statement finds all its rows before it changes the first (the query collects
// them), so a change never meets its own rows again: INSERT INTO t SELECT * FROM t doubles the
// table once, UPDATE t SET a = a + 1 changes each row once. SET values are all computed from the
// row as it was, then assigned (SET a = b, b = a swaps). The statement is one transaction: a
// failure at any row leaves the table as it was before the statement.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <atomic>
#include <deque>
#include <memory>

#include "calc/vartable.h"
#include "datafile/dataman.h"
#include "datafile/dmforwards.h"
#include "datafile/errnums.h"
#include "datafile/threadctx.h"
#include "sql/engine.h"
#include "sql/engineimpl.h"
#include "sql/session.h"

using namespace SQLtree;

void SQLENGcursor::clearForReuse()
{
    ctx = RECREF{};
    tree = nullptr;
    select = 0;
    parameters = nullptr;
    name.clear();
    tables.clear();
    tableNames.clear();
    tableQualifiers.clear();
    tableTwinned.clear();
    aliases.clear();
    twinKinds.clear();
    twinNameKinds.clear();
    joinRank.clear();
    joinSwaps.clear();
    columnsFound.clear();
    variables.clear();
    columnCount = 0;
    sort.clear();
    group.clear();
    distinct = grouped = forUpdate = recordPrepared = collectFirst = false;
    buildingSearch = inAggregate = distinctAggregate = false;
    distinctKey = DMsortColumn();
    aggregateCount = currentColumn = templateColumn = 0;
    hint = nullptr;
    nextBind = 0;
    bindUp = false;
    whereBinds = 0;
    countingBinds = false;
    boundValues.clear();
    searchCodes.clear();
    depth = 0;
    computedKind = 0;
    computedDef = nullptr;
    computed.clear();
    aggregates.clear();
    groupColumns.clear();
    templates.clear();
    havingSteps.clear();
    lineOrder.clear();
    itemNames.clear();
    lines.clear();
    hasResultList = false;
    currentLine = 0;
    groupsByImage = false;
    plainReads.clear();
    descriptions.clear();
    described = false;
    rowValues.clear();
    columnBindings.clear();
}

namespace {

std::string textOf(const strxxx& s) { return std::string(reinterpret_cast<const char*>(s.chars()), size_t(s.length())); }

struct target {
    FVALREF table;
    recdef* def = nullptr;
    bool owned = false;  // made for the asking; else the file class's own, only read
    target() = default;
    target(const target&) = delete;
    target& operator=(const target&) = delete;
    ~target()
    {
        if (owned)
            RECDEFdelete(def);
    }
};

bool acceptsNull(recdef* def, int n) { return (RECDEFgetColumnFlags(def, n) & 1) == 0; }

int32_t typeOf(recdef* def, int n)
{
    fftdesc t;
    RECDEFgetColumnType(def, n, t);
    return t.type;
}

// A whole-number field holds 32 bits (a byte field 0 to 255) and a character field its length;
// storing a number beyond that would cut it to the nearest end, and a longer text to the field's
// length, without a word, so the statement is refused instead: 0, 8857 or 8858.
// Whether a text reads as a number whole (blanks around it aside); an empty text is let through,
// as the empty value of the column.
bool readsAsNumber(fldval& v)
{
    fldvalbuf inside;
    inside.assign(v);
    inside.convCharset(STRtagInternal);
    const unsigned char* data = nullptr;
    int32_t n = 0;
    int encoding = 0;
    inside.getCharPtr(data, n, encoding);
    std::string text(reinterpret_cast<const char*>(data), size_t(n > 0 ? n : 0));
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return true;
    text = text.substr(first, text.find_last_not_of(' ') - first + 1);
    char* end = nullptr;
    std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size() && text.find_first_of("xXpP") == std::string::npos &&
           text.find_first_of("iInN") == std::string::npos;
}

int misfit(const fftdesc& t, fldval& v)
{
    if (v.isNull())
        return 0;
    // A text that is no number would be stored as 0 without a word.
    if ((t.type == fftInteger || t.type == fftSequence || t.type == fftNumber) && v.type() == fftChar &&
        !readsAsNumber(v))
        return SQLENGerrNotANumber;
    if (t.type == fftChar) {
        if (t.length <= 0 || v.type() != fftChar)
            return 0;
        const unsigned char* data = nullptr;
        int32_t n = 0;
        int encoding = 0;
        v.getCharPtr(data, n, encoding);
        if (n <= t.length)
            return 0;
        if (encoding == STRtagInternal || encoding == STRtagNeutral)
            return SQLENGerrTooLong;
        fldvalbuf inside;  // counted in the set the field keeps
        inside.assign(v);
        inside.convCharset(STRtagInternal);
        inside.getCharPtr(data, n, encoding);
        return n > t.length ? SQLENGerrTooLong : 0;
    }
    if (t.type != fftInteger && t.type != fftSequence)
        return 0;
    if (v.type() != fftNumber && v.type() != fftInteger)
        return 0;
    const bool byte = t.type == fftInteger && (t.subtype & 0x20);
    // A fraction is rounded to the whole number the field takes.
    const double d = std::round(v.getNum());
    const bool fits = byte ? d >= 0 && d <= 255 : d >= double(INT32_MIN) && d <= double(INT32_MAX);
    return fits ? 0 : SQLENGerrOutOfRange;
}

int misfitField(recdef* def, int n, fldval& v)
{
    fftdesc t;
    RECDEFgetColumnType(def, n, t);
    return misfit(t, v);
}

// The table of a change as its name was last found, by thread: a statement run again and again
// finds it without a walk through every entry of its context while the same context asks for the
// same name the same way and no entry has come, gone or been renamed since (the bindings' count
// stands). Whether the data file withholds it, and its definition, are asked every time.
struct keptTable {
    bool found = false;
    RECREF ctx;
    std::string name;
    bool strict = false;    // only the classes of the context's own library are seen
    bool ignoreCase = true;
    uint64_t generation = 0;
    int32_t kind = 0;
    std::string stored;  // as the file class names itself
};
thread_local keptTable lastTable;

// The one table of a change: resolved into the cursor as its FROM table.
int setTable(SQLENGcursor& c, SQLtreeReader& tree, uint32_t record, uint32_t field, target& out)
{
    const char* name = tree.text(record, field);
    if (!name)
        return SQLENGerrTable;
    keptTable& kept = lastTable;
    const uint64_t generation = VARTbindingGeneration();
    const bool strict = DMcreate()->bindLibrary() && DMcreate()->bindLibrary() == c.ctx.owner;
    const bool known = kept.found && kept.generation == generation && kept.strict == strict && kept.ctx == c.ctx &&
                       kept.name == name;
    if (known) {
        SQLconnection* conn = SQLglobals().SQLactiveConnection;
        if (conn && conn->catalogFile && DMdbSlotFlag(static_cast<DMfileRef*>(conn->catalogFile), kept.kind))
            return SQLENGerrTable;  // withheld by the data file
        out.table = FVALREF(kept.kind, 0);
        out.table.context = c.ctx;
    } else {
        kept.found = false;
        if (!SQLENGresolveTable(c, name, out.table))
            return SQLENGerrTable;
    }
    // The definition is only read while the statement runs: no copy of it is made per execution.
    bool ignoreCase = true;
    if (!DMcreate()->findRefTarget(c.ctx, out.table.getKind(), out.def, out.owned, ignoreCase))
        out.def = nullptr;
    if (known && ignoreCase != kept.ignoreCase) {
        // The names are now told apart another way: the name is looked for again.
        kept.found = false;
        target again;
        int e = setTable(c, tree, record, field, again);
        std::swap(out.def, again.def);
        std::swap(out.owned, again.owned);
        out.table = again.table;
        return e;
    }
    if (!known) {
        str255 stored;
        DMcreate()->definitionName(c.ctx, out.table.getKind(), stored);
        kept.stored = stored.isEmpty() ? std::string(name) : textOf(stored);
        kept.ctx = c.ctx;
        kept.name = name;
        kept.strict = strict;
        kept.ignoreCase = ignoreCase;
        kept.generation = generation;
        kept.kind = out.table.getKind();
        kept.found = true;
    }
    c.tables.push_back(out.table);
    c.tableNames.push_back(kept.stored);
    c.tableQualifiers.push_back(kept.stored);
    c.tableTwinned.push_back(0);
    return out.def ? 0 : SQLENGerrTable;
}

// A column of the change's table (qualified with the table when it is not): 0, or unknown /
// notInTable.
int tableColumn(SQLENGcursor& c, const char* text, int unknown, int notInTable, FVALREF& out)
{
    if (!text)
        return unknown;
    std::string name = text;
    if (name.find('.') == std::string::npos)
        name = c.tableNames[0] + "." + name;
    int found = SQLENGfindColumn(c, name, out);
    return found == 0 ? 0 : found == 2 ? notInTable : unknown;
}

// The fields of a definition that have names, in order, into out. A statement run again and again
// (an INSERT with bound values) asks for the same definition's: they are kept, by thread, while it
// stands unchanged (copied out: what runs while they are used may ask for another definition's).
void existingFields(recdef* def, std::vector<int>& out)
{
    thread_local struct {
        const recdef* def = nullptr;
        std::uint64_t stamp = 0;
        std::vector<int> fields;
    } kept;
    if (!(def && kept.def == def && kept.stamp == def->stamp)) {
        kept.def = nullptr;
        kept.fields.clear();
        for (int n = 1; n <= RECDEFcolumnCount(def); ++n) {
            str255 name;
            RECDEFgetColumnName(*def, n, name);
            if (!name.isEmpty())
                kept.fields.push_back(n);
        }
        if (def) {
            kept.def = def;
            kept.stamp = def->stamp;
        }
    }
    out.assign(kept.fields.begin(), kept.fields.end());
}

std::vector<int> existingFields(recdef* def)
{
    std::vector<int> fields;
    existingFields(def, fields);
    return fields;
}

FVALREF field(const target& t, int n)
{
    FVALREF ref(t.table.getKind(), int16_t(n));
    ref.context = t.table.context;
    return ref;
}

// Assigns each value to its field (NULL only where the field takes it) and writes the record:
// inserted, or written back. at(i) gives the field and the value of the i-th pair; binding keeps
// the table's holder from row to row of the statement.
template <class F>
int assignAndWrite(dmtrans* tr, target& t, size_t count, bool insert, const F& at, DMkeptBinding& binding)
{
    for (size_t i = 0; i < count; ++i) {
        auto [column, value] = at(i);
        if (value->isNull() && !acceptsNull(t.def, column.getNumber()))
            return SQLENGerrNotNull;
        if (int e = misfitField(t.def, column.getNumber(), *value))
            return e;
        if (int a = DMassignKept(tr, column, *value, binding))
            return a;
    }
    return DMwriteKept(tr, t.table, insert, binding);
}

std::unique_ptr<SQLENGcursor> newCursor(SQLtreeReader& tree, DAMrowSet* parameters)
{
    auto c = std::make_unique<SQLENGcursor>();
    c->ctx = SQLENGcontext();
    c->tree = &tree;
    c->parameters = parameters;
    return c;
}

// What an INSERT works with, kept by thread between statements: one run again and again (prepared,
// with bound values) then builds no cursor and makes no lists for its row. Between statements the
// cursor is as a new one and the values hold nothing; the lists keep only their room.
struct insertWork {
    std::unique_ptr<SQLENGcursor> cursor;
    std::vector<uint32_t> named, values;
    std::vector<int> columns, fields;
    std::vector<fldvalbuf> given;
    std::vector<bool> assigned;
    bool inUse = false;
};

// The kept work for one INSERT; a statement that starts while it is in use (one run from inside
// another) gets work of its own.
class insertLease {
public:
    insertLease(SQLtreeReader& tree, DAMrowSet* parameters)
    {
        thread_local insertWork kept;
        if (kept.inUse) {
            own_ = std::make_unique<insertWork>();
            work_ = own_.get();
            work_->cursor = std::make_unique<SQLENGcursor>();
        } else {
            work_ = &kept;
            kept.inUse = true;
            if (!kept.cursor)
                kept.cursor = std::make_unique<SQLENGcursor>(SQLENGcursor::unlisted{});
        }
        SQLENGcursor& c = *work_->cursor;
        c.ctx = SQLENGcontext();
        c.tree = &tree;
        c.parameters = parameters;
    }
    ~insertLease()
    {
        if (own_)
            return;
        SQLENGcursor& c = *work_->cursor;
        if (c.query || c.search.hasData() || c.computedKind || !c.twinKinds.empty())
            work_->cursor.reset();
        else
            c.clearForReuse();
        for (fldvalbuf& v : work_->given) {
            std::destroy_at(&v);
            std::construct_at(&v);
        }
        work_->inUse = false;
    }
    insertLease(const insertLease&) = delete;
    insertLease& operator=(const insertLease&) = delete;
    insertWork& operator*() { return *work_; }

private:
    std::unique_ptr<insertWork> own_;
    insertWork* work_ = nullptr;
};

// The SET list of a change: the columns and their translations.
struct setItem {
    FVALREF column;
    SQLENGrendered value;
    // "column + constant": worked out without a calculation per row.
    bool summed = false;
    SQLENGcolumnSum sum;
};

int setList(SQLENGcursor& c, uint32_t chain, int unknown, int notInTable, std::deque<setItem>& out)
{
    SQLtreeReader& r = *c.tree;
    for (uint32_t s : r.chain(chain)) {
        setItem& item = out.emplace_back();
        if (int e = tableColumn(c, r.text(s, SQLtreeSet::column), unknown, notInTable, item.column))
            return e;
    }
    return r.failed ? SQLENGerrRefused : 0;
}

int translateSet(SQLENGcursor& c, uint32_t chain, std::deque<setItem>& items)
{
    SQLtreeReader& r = *c.tree;
    std::vector<uint32_t> records = r.chain(chain);
    for (size_t i = 0; i < records.size() && i < items.size(); ++i) {
        int e = SQLENGrenderExpr(c, r.link(records[i], SQLtreeSet::value), items[i].value, true);
        if (e)
            return e == SQLENGerrBadValue ? SQLENGerrValue : e;
        items[i].summed = SQLENGcolumnPlusConstant(c, r.link(records[i], SQLtreeSet::value), items[i].sum);
    }
    return 0;
}

// The value of a SET item for the current row.
int setValueNow(SQLENGcursor& c, setItem& item, fldvalbuf& out)
{
    out.setUndefined();
    if (!item.value.calc) {
        out.assign(item.value.value);
        out.makeOwnCopy();
        return 0;
    }
    if (int e = item.summed ? SQLENGcolumnSumValue(c, item.sum, out) : SQLENGevaluate(c, item.value.tokens, out))
        return e;
    out.makeOwnCopy();
    return 0;
}

std::atomic<int32_t> changeRowLimit{SQLENGmaxRows};

int openRows(SQLENGcursor& c, uint32_t where)
{
    if (where)
        if (int e = SQLENGbuildSearch(c, where, 0))
            return e;
    DMJOINoptions options;
    options.collectFirst = true;
    // One row past the limit tells a statement that would change more rows than it may.
    options.maximumRows = SQLENGchangeRowLimit() + 1;
    options.context = &c.ctx;
    if (!c.computed.empty())
        options.computed = &c.computed;
    std::vector<DMsortColumn> none;
    handle* search = c.search.hasData() ? &c.search : nullptr;
    int e = DMJOINopen(DMthreadCtx(), c.tables, search, options, c.query);
    if (e)
        c.query = nullptr;
    else if (c.query->rowCount > SQLENGchangeRowLimit())
        return SQLENGerrTooManyRows;
    return e;
}

int SQLENGinsertSelect(SQLENGcursor& c, SQLtreeReader& tree, uint32_t insert, target& t, int32_t& rows)
{
    uint32_t select = tree.link(insert, SQLtreeInsert::select);
    if (!select)
        return SQLENGerrRefused;
    SQLENGcursor* source = nullptr;
    if (int e = SQLENGopenSelect(tree, select, c.parameters, true, source))
        return e;
    std::unique_ptr<SQLENGcursor> owner(source);
    int count = source->columnCount;
    std::vector<int> columns;
    std::vector<uint32_t> named = tree.chain(tree.link(insert, SQLtreeInsert::columns));
    std::vector<int> unnamedNotNull;
    if (!named.empty()) {
        for (uint32_t n : named) {
            FVALREF ref;
            if (int e = tableColumn(c, tree.text(n, SQLtreeColumn::name), SQLENGerrInsertColumn,
                                    SQLENGerrInsertNotColumn, ref))
                return e;
            columns.push_back(ref.getNumber());
        }
        for (int f : existingFields(t.def))
            if (std::find(columns.begin(), columns.end(), f) == columns.end() &&
                (!acceptsNull(t.def, f) || typeOf(t.def, f) == fftSequence))
                unnamedNotNull.push_back(f);
        if (int(columns.size()) != count)
            return SQLENGerrInsertCount;
    } else {
        std::vector<int> fields = existingFields(t.def);
        if (count > int(fields.size()) || count > RECDEFmaxColumns)
            return SQLENGerrInsertCount;
        columns.assign(fields.begin(), fields.begin() + count);
    }
    // Every row is read before the first one is inserted, so rows inserted now are never read.
    std::vector<std::vector<std::unique_ptr<fldvalbuf>>> found;
    {
        // The source's rows are read in its own context.
        SQLENGuseContext reading(source->data);
        for (int e = SQLENGfetchRow(*source, 0); e != SQLENGerrEnd; e = SQLENGfetchRow(*source, 2)) {
            if (e)
                return e;
            auto& row = found.emplace_back();
            for (int i = 0; i < count; ++i) {
                auto v = std::make_unique<fldvalbuf>();
                v->assign(*SQLENGcolumnValue(*source, i));
                v->makeOwnCopy();
                row.push_back(std::move(v));
            }
        }
    }
    owner.reset();
    dmtrans* tr = DMcurrentTrans();
    DMkeptBinding binding;
    for (auto& row : found) {
        if (!unnamedNotNull.empty())
            return SQLENGerrNotNull;
        if (int e = DMclearFile(tr, t.table))
            return e;
        if (int w = assignAndWrite(tr, t, size_t(count), true, [&](size_t i) {
                return std::make_pair(field(t, columns[i]), row[i].get());
            }, binding))
            return w;
        ++rows;
    }
    return 0;
}

int insertRows(SQLtreeReader& tree, DAMcbExecute& record, int32_t& rows)
{
    uint32_t insert = tree.link(0, SQLmsgInsert);
    if (!insert)
        return SQLENGerrRefused;
    insertLease lease(tree, record.parameters);
    insertWork& w = *lease;
    SQLENGcursor& c = *w.cursor;
    target t;
    if (int e = setTable(c, tree, insert, SQLtreeInsert::table, t))
        return e;
    if (tree.u8(insert, SQLtreeInsert::isSelect))
        return SQLENGinsertSelect(c, tree, insert, t, rows);
    std::vector<int>& columns = w.columns;
    columns.clear();
    tree.chain(tree.link(insert, SQLtreeInsert::columns), w.named);
    for (uint32_t n : w.named) {
        FVALREF ref;
        if (int e =
                tableColumn(c, tree.text(n, SQLtreeColumn::name), SQLENGerrInsertColumn, SQLENGerrInsertNotColumn, ref))
            return e;
        columns.push_back(ref.getNumber());
    }
    if (w.named.empty())
        existingFields(t.def, columns);
    std::vector<uint32_t>& values = w.values;
    tree.chain(tree.link(insert, SQLtreeInsert::values), values);
    if (values.size() != columns.size())
        return SQLENGerrInsertCount;
    dmtrans* tr = DMcurrentTrans();
    // The values first: the fields they go to are not emptied before they are assigned. (Made all
    // at once: one block for the row's values, not one for each.)
    if (w.given.size() < values.size())
        w.given = std::vector<fldvalbuf>(values.size());
    std::vector<fldvalbuf>& given = w.given;
    std::vector<bool>& assigned = w.assigned;
    assigned.clear();
    for (size_t i = 0; i < values.size(); ++i) {
        fldvalbuf& v = given[i];
        if (SQLENGrenderValue(c, values[i], v))
            return SQLENGerrValue;
        int n = columns[i];
        // A sequence field numbers itself when it is given NULL.
        if (v.isNull() && typeOf(t.def, n) == fftSequence)
            continue;
        if (v.isNull() && !acceptsNull(t.def, n))
            return SQLENGerrNotNull;
        if (int e = misfitField(t.def, n, v))
            return e;
        if (assigned.size() <= size_t(n))
            assigned.resize(size_t(n) + 1, false);
        assigned[size_t(n)] = true;
    }
    if (int e = DMclearFile(tr, t.table, assigned))
        return e;
    // The table's holder is found for its first column and taken again for the others.
    DMkeptBinding binding;
    for (size_t i = 0; i < values.size(); ++i) {
        int n = columns[i];
        if (given[i].isNull() && typeOf(t.def, n) == fftSequence)
            continue;
        if (size_t(n) < assigned.size() && assigned[size_t(n)])
            if (int e = DMassignKept(tr, field(t, n), given[i], binding))
                return e;
    }
    if (!w.named.empty()) {
        existingFields(t.def, w.fields);
        for (int f : w.fields) {
            if (std::find(columns.begin(), columns.end(), f) != columns.end() || typeOf(t.def, f) == fftSequence)
                continue;
            if (!acceptsNull(t.def, f))
                return SQLENGerrNotNull;
            fldvalbuf null;
            null.setNull(typeOf(t.def, f), 0);
            if (int e = DMassignFieldRef(tr, field(t, f), null, 0))
                return e;
        }
    }
    if (int e = DMwriteRecord(tr, t.table, true, 0))
        return e;
    rows = 1;
    return tree.failed ? SQLENGerrRefused : 0;
}

int updateRows(SQLtreeReader& tree, DAMcbExecute& record, int32_t& rows)
{
    uint32_t update = tree.link(0, SQLmsgUpdate);
    if (!update)
        return SQLENGerrRefused;
    auto c = newCursor(tree, record.parameters);
    target t;
    if (setTable(*c, tree, update, SQLtreeUpdate::table, t))
        return SQLENGerrTable;
    std::deque<setItem> items;
    if (int e = setList(*c, tree.link(update, SQLtreeUpdate::set), SQLENGerrSetColumn, SQLENGerrSetNotInTable, items))
        return e;
    if (int e = openRows(*c, tree.link(update, SQLtreeUpdate::where)))
        return e;
    if (int e = translateSet(*c, tree.link(update, SQLtreeUpdate::set), items))
        return e;
    dmtrans* tr = DMcurrentTrans();
    std::vector<std::unique_ptr<fldvalbuf>> values;
    for (size_t i = 0; i < items.size(); ++i)
        values.push_back(std::make_unique<fldvalbuf>());
    // What each SET column takes, asked of the definition once for the statement, not per row.
    struct columnTakes {
        fftdesc type;
        bool null = true;
    };
    std::vector<columnTakes> takes(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        RECDEFgetColumnType(t.def, items[i].column.getNumber(), takes[i].type);
        takes[i].null = acceptsNull(t.def, items[i].column.getNumber());
    }
    DMkeptBinding binding;
    for (int e = c->query->fetch(0, 1, true); e != SQLENGerrEnd; e = c->query->fetch(2, 1, true)) {
        if (e)
            return e;
        for (size_t i = 0; i < items.size(); ++i)
            if (int v = setValueNow(*c, items[i], *values[i]))
                return v;
        // The values are checked, then handed on where they are kept, not copied for each row.
        for (size_t i = 0; i < items.size(); ++i) {
            if (values[i]->isNull() && !takes[i].null)
                return SQLENGerrNotNull;
            if (int m = misfit(takes[i].type, *values[i]))
                return m;
            if (int a = DMassignKept(tr, items[i].column, *values[i], binding))
                return a;
        }
        if (int w = DMwriteKept(tr, t.table, false, binding))
            return w;
        ++rows;
    }
    return 0;
}

int deleteRows(SQLtreeReader& tree, DAMcbExecute& record, int32_t& rows)
{
    uint32_t del = tree.link(0, SQLmsgDelete);
    if (!del)
        return SQLENGerrRefused;
    auto c = newCursor(tree, record.parameters);
    target t;
    if (int e = setTable(*c, tree, del, SQLtreeDelete::table, t))
        return e;
    if (int e = openRows(*c, tree.link(del, SQLtreeDelete::where)))
        return e;
    dmtrans* tr = DMcurrentTrans();
    for (int e = c->query->fetch(0, 1, true); e != SQLENGerrEnd; e = c->query->fetch(2, 1, true)) {
        if (e)
            return e;
        if (int d = DMdeleteBinding(tr, t.table, false))
            return d;
        ++rows;
    }
    return 0;
}

// Errors raised before a statement's first write: the engine's own (its statement checked and
// resolved, its values made), and the data manager's key and NULL checks, made before it writes
// anything of the record. Any other error may come from a write left part way.
bool refusedBeforeWriting(int e)
{
    return (e >= SQLENGerrColumn && e <= SQLENGerrNoCatalog) || e == DMerrDuplicate || e == DMerrNotNull;
}

// A change as one transaction: committed when the whole statement succeeded, its row count
// reported only then. Its rows are read and written in a data context of its own, so the
// application's current records stay where they were: the thread's statement context, whose
// buffers serve one statement after another, or a new one for a statement run inside another.
int inOneTransaction(int (*change)(SQLtreeReader&, DAMcbExecute&, int32_t&), SQLtreeReader& tree,
                     DAMcbExecute& record)
{
    thread_local int running = 0;
    struct depth {
        depth() { ++running; }
        ~depth() { --running; }
    } inside;
    std::unique_ptr<DMdataContext> own;
    int manualError = 0;
    dmtrans* manual = running == 1 ? SQLENGmanualTransaction(manualError) : nullptr;
    if (manualError)
        return manualError;
    dmtrans* context = manual ? manual : running == 1 ? DMstatementContext() : nullptr;
    if (!context) {
        own = SQLENGnewContext();
        context = own ? own->transaction() : nullptr;
    }
    SQLENGuseContext use(context);
    SQLENGstatement statement;
    int32_t rows = 0;
    int e = statement.end(change(tree, record, rows));
    // In manual mode a statement refused before it wrote a row undoes only itself, as a server's
    // does; the rows a statement changed before it failed stay in the transaction, whose commit
    // is then to fail rather than write them.
    if (e && manual && (rows > 0 || !refusedBeforeWriting(e)))
        SQLENGmanualFailed(e);
    record.rows = e ? 0 : rows;
    return e;
}

}  // namespace

int32_t SQLENGchangeRowLimit() { return changeRowLimit.load(); }
void SQLENGsetChangeRowLimit(int32_t rows) { changeRowLimit.store(rows > 0 ? rows : SQLENGmaxRows); }

int SQLENGinsert(SQLtreeReader& tree, DAMcbExecute& record) { return inOneTransaction(insertRows, tree, record); }

int SQLENGupdate(SQLtreeReader& tree, DAMcbExecute& record) { return inOneTransaction(updateRows, tree, record); }

int SQLENGdelete(SQLtreeReader& tree, DAMcbExecute& record) { return inOneTransaction(deleteRows, tree, record); }

int SQLENGflushCurrent(SQLENGcursor& c)
{
    c.recordPrepared = false;
    return 0;
}

int SQLENGupdateCurrent(SQLtreeReader& tree, DAMcbExecute& record)
{
    uint32_t u = tree.link(0, SQLmsgUpdateCurrent);
    if (!u)
        return SQLENGerrRefused;
    SQLENGcursor* c = SQLENGisCursor(record.cursor) ? static_cast<SQLENGcursor*>(record.cursor) : nullptr;
    const char* cursorName = tree.text(u, SQLtreeUpdateCurrent::cursor);
    SQLsession* session = SQLglobals().SQLcurrentSession;
    std::string active = session ? textOf(session->name) : "";
    if (!cursorName || SQLENGupper(cursorName) != SQLENGupper(active)) {
        if (c)
            SQLENGflushCurrent(*c);
        return SQLENGerrCurrentCursor;
    }
    if (!c || !c->recordPrepared || c->tables.empty())
        return SQLENGerrValue;
    c->parameters = record.parameters;
    c->tree = &tree;
    struct treeReset {
        SQLENGcursor* c;
        ~treeReset() { c->tree = nullptr; }
    } reset{c};
    FVALREF table;
    const char* name = tree.text(u, SQLtreeUpdateCurrent::table);
    if (!name || !SQLENGresolveTable(*c, name, table) || table.getKind() != c->tables[0].getKind()) {
        SQLENGflushCurrent(*c);
        return SQLENGerrCurrentTable;
    }
    c->recordPrepared = false;  // one positioned update per fetched row
    std::vector<uint32_t> sets = tree.chain(tree.link(u, SQLtreeUpdateCurrent::set));
    // The row is the one the cursor's own context stands on; in manual mode that is the
    // connection's transaction, where the change waits with the others.
    int manualError = 0;
    dmtrans* manual = SQLENGmanualTransaction(manualError);
    if (manualError)
        return manualError;
    if (manual && (!c->data || c->data->transaction() != manual))
        manual = nullptr;
    SQLENGuseContext use(c->data);
    SQLENGstatement statement;
    dmtrans* tr = DMcurrentTrans();
    int e = 0;
    for (uint32_t s : sets) {
        FVALREF column;
        const char* text = tree.text(s, SQLtreeSet::column);
        std::string n = text ? text : "";
        // A bare name is a column of the cursor's first table (its first standing).
        const bool bare = n.find('.') == std::string::npos;
        if (bare)
            n = c->tableQualifiers[0] + "." + n;
        if (!text || (!bare && SQLENGapplyAlias(*c, n)) || SQLENGfindColumn(*c, n, column) != 0 ||
            column.getKind() != c->tables[0].getKind()) {
            e = SQLENGerrCurrentColumn;
            SQLENGflushCurrent(*c);
            break;
        }
        setItem item;
        item.column = column;
        if ((e = SQLENGrenderExpr(*c, tree.link(s, SQLtreeSet::value), item.value, true)))
            break;
        fldvalbuf v;
        if ((e = setValueNow(*c, item, v)))
            break;
        fftdesc type;
        bool nullable = true;
        if (SQLENGcolumnType(*c, column, type, nullable, nullptr) && (e = misfit(type, v)))
            break;
        if ((e = DMassignFieldRef(tr, column, v, 0)))
            break;
    }
    if (!e)
        e = DMwriteRecord(tr, c->tables[0], false, 0);
    e = statement.end(e);
    if (e && manual)
        SQLENGmanualFailed(e);
    record.rows = e ? 0 : 1;
    return e;
}
