// The built-in SQL engine: table and index definition.
//
// With a catalog data file, CREATE TABLE makes a file class in the data file and makes it known
// under the catalog's record, as attaching the file does for the classes it holds; CREATE INDEX,
// DROP INDEX and ALTER TABLE ... ADD change the class's definition through slot maintenance (the
// indexes are built again); DROP TABLE deletes the class with its records and forgets its name.
// Without one, a table is a file class of the calling method's library: the class is made,
// changed and deleted there, and the current data file's records of it (when it holds any)
// follow its definition.
//
// Column names are made identifiers: blanks and other characters become "_", a first character
// that is no letter becomes "X", an empty name "XXX" and its number.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "calc/vartable.h"
#include "datafile/dmforwards.h"
#include "datafile/filemanager.h"
#include "library/classref.h"
#include "library/errnums.h"
#include "library/filefmt.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "sql/callback.h"
#include "sql/engineimpl.h"
#include "sql/errnums.h"
#include "sql/gate.h"
#include "sql/session.h"

using namespace SQLtree;

namespace {

std::string textOf(const strxxx& s) { return std::string(reinterpret_cast<const char*>(s.chars()), size_t(s.length())); }

// Where the tables are defined: the connection's catalog data file (a table's key is its slot),
// or the calling method's library (a table's key is its file class's number; its records lie in
// the current data file).
struct catalog {
    SQLconnection* connection = nullptr;
    DMfileRef* file = nullptr;      // the catalog data file; null for a library
    tqappfile* library = nullptr;  // without a catalog file
    RECREF ctx;
    bool open()
    {
        connection = SQLglobals().SQLactiveConnection;
        if (!connection)
            return false;
        if (connection->catalogFile && connection->catalogLibrary) {
            file = static_cast<DMfileRef*>(connection->catalogFile);
            ctx.owner = connection->catalogLibrary.get();
            return true;
        }
        RECREF caller = SQLENGcontext();
        if (!caller.owner || !APPlibIsOpen(caller.owner))
            return false;
        library = dynamic_cast<tqappfile*>(static_cast<libfile*>(caller.owner));
        if (!library)
            return false;
        ctx.init(library);
        return true;
    }
    // The key of a table name; 0 when none.
    int32_t slotOf(const std::string& name)
    {
        if (name.empty() || name.size() > 255)
            return 0;
        str255 text(name.c_str(), STRtagInternal);
        int32_t key = 0;
        if (file)
            return DMdbSlotByName(file, text, key) ? key : 0;
        int kind = 0;
        return library->findClassByName(text, key, kind, true, true) && kind == LIBkindFile ? key : 0;
    }
    // 0 when a new table may take the name, else the error: a file class has it, or another kind
    // of class of the library.
    int nameTaken(const std::string& name)
    {
        if (slotOf(name))
            return SQLENGerrTableExists;
        int32_t number = 0;
        int kind = 0;
        if (library && library->findClassByName(str255(name.c_str(), STRtagInternal), number, kind, true, true))
            return SQLENGerrNameTaken;
        return 0;
    }
    recdef* definition(int32_t key, int& error)
    {
        if (file)
            return DMdbSlotDefinition(file, key, true, error);
        return LIBgetRecordDefinition(library, key);
    }
    bool withheld(int32_t key) { return file && DMdbSlotFlag(file, key); }
    std::vector<int32_t> tables()
    {
        if (file)
            return connection->catalogKinds;
        std::vector<int32_t> keys;
        str255 name;
        for (int32_t number = 0; library->nextClassOfKind(number, LIBkindFile, name, true, true);)
            keys.push_back(number);
        return keys;
    }
    // The current data file's slot of a library table's records; 0 when it holds none.
    int32_t recordSlot(int32_t key, DMfileRef*& rows)
    {
        rows = static_cast<DMfileRef*>(DMgetCurrentDataFile());
        if (!rows || !DMisOpenFile(rows))
            return 0;
        str255 name;
        library->getClassName(key, name);
        int32_t slot = 0;
        return !name.isEmpty() && DMdbSlotByName(rows, name, slot) ? slot : 0;
    }
    // A library table's definition written into its class, and known again to the methods.
    int store(int32_t number, recdef& def)
    {
        int e = 0;
        {
            filefmt format(library, number, &e);
            if (!e)
                e = format.setRecordDefinition(&def, false);
            if (!e)
                e = format.saveClass(true);
        }
        if (e)
            return e;
        library->notifyFileClass(number);
        DMrefreshGroup(ctx, number);
        return 0;
    }
    int create(const std::string& name, recdef& def)
    {
        if (file) {
            int32_t slot = 0;
            if (int e = DMdbNewSlot(file, str255(name.c_str(), STRtagInternal), def, slot))
                return e;
            learn(slot);
            return 0;
        }
        int32_t number = 0;
        if (int e = library->createClass(str255(name.c_str(), STRtagInternal), LIBkindFile, number))
            return e;
        if (int e = store(number, def)) {
            library->deleteClass(number);  // no table without its columns
            return e;
        }
        return 0;
    }
    // The records follow first: a data file that cannot change leaves the class as it was.
    int change(int32_t key, recdef& def)
    {
        if (file) {
            if (int e = DMdbChangeSlot(file, key, def, 0))
                return e;
            learn(key);
            return 0;
        }
        DMfileRef* rows = nullptr;
        if (int32_t slot = recordSlot(key, rows))
            if (int e = DMdbChangeSlot(rows, slot, def, 0))
                return e;
        return store(key, def);
    }
    // The records are deleted first, then the table; a failure leaves the table known.
    int drop(int32_t key)
    {
        DMfileRef* rows = file;
        int32_t slot = file ? key : recordSlot(key, rows);
        // The class's record buffers go with its name, so that nothing holds it while it is deleted.
        if (file)
            forget(key);
        else
            DMdiscardGroup(ctx, key);
        int e = 0;
        if (slot) {
            DMdropFileBuffers(rows->file, slot);
            int32_t blocking = 0, other = 0;
            e = DMdbCheckSlotsDeletable(rows, &slot, 1, blocking, other);
            if (!e)
                e = DMdbDeleteSlots(rows, &slot, 1);
        }
        if (!e && library)
            e = library->deleteClass(key);
        if (e) {
            if (file)
                learn(key);
            else
                library->notifyFileClass(key);
            return e == 1237 ? SQLENGerrDropRecords : e;
        }
        return 0;
    }
    // The class's definition known again under the catalog's record.
    void learn(int32_t slot)
    {
        str255 name;
        DMdbSlotName(file, slot, name);
        int error = 0;
        recdef* def = definition(slot, error);
        if (!def)
            return;
        VARTsetGroup(nullptr, ctx, slot, name, 0, file->file);
        DMrefreshGroup(ctx, slot);  // the holders take the new definition
        vargroup* g = VARTfindGroup(nullptr, ctx, slot);
        if (!g) {
            RECDEFdelete(def);
            return;
        }
        RECDEFdelete(g->def);
        g->def = def;
        auto& kinds = connection->catalogKinds;
        if (std::find(kinds.begin(), kinds.end(), slot) == kinds.end())
            kinds.push_back(slot);
    }
    void forget(int32_t slot)
    {
        VARTremoveGroup(nullptr, ctx, slot);
        auto& kinds = connection->catalogKinds;
        kinds.erase(std::remove(kinds.begin(), kinds.end(), slot), kinds.end());
    }
};

struct ownedDef {
    recdef* def = nullptr;
    ~ownedDef() { RECDEFdelete(def); }
};

// The type of an SQL type code of the tree.
fftdesc typeOfCode(uint8_t code)
{
    switch (code) {
    case typeInteger: return {fftInteger, 0, 0};
    case typeBoolean: return {fftBool, 0, 0};
    case typeDate: return {fftDate, 0, 0};
    case typeCharacter: return {fftChar, 0, RECDEFmaxLength};
    case typeTime: return {fftDate, 6, 0};
    case typeDateTime:
    case typeDateTime2: return {fftDate, 1, 0};
    case typeNumber: return {fftNumber, 24, 0};
    case typeFloat: return {fftNumber, 32 | 32, 0};
    case typeByteInteger: return {fftInteger, 32, 0};
    case typePicture: return {fftPicture, 0, 0};
    case typeBinary: return {fftBinary, 0, 0};
    case typeList: return {fftList, 24, 0};
    case typeTimestamp: return {fftDate, 4, 0};
    case typeSequence: return {fftSequence, 0, 0};
    case typeObject: return {fftObject, 0, 0};
    default: return {fftChar, 0, RECDEFmaxLength};
    }
}

bool identifierChar(unsigned char ch) { return std::isalnum(ch) || ch == '_' || ch >= 0x80; }

}  // namespace

// The name a column gets: trimmed, made an identifier, at most 255 characters.
std::string SQLENGcolumnName(const std::string& given, int n)
{
    size_t b = given.find_first_not_of(' '), e = given.find_last_not_of(' ');
    std::string name = b == std::string::npos ? std::string() : given.substr(b, e - b + 1);
    if (name.empty())
        return "XXX" + std::to_string(n);
    if (name.size() > 255)
        name.resize(255);
    for (size_t i = 0; i < name.size(); ++i) {
        auto ch = static_cast<unsigned char>(name[i]);
        if (i == 0 && (ch < 'A' || !identifierChar(ch)))
            name[i] = 'X';
        else if (!identifierChar(ch))
            name[i] = '_';
    }
    return name;
}

namespace {

bool sameName(const strxxx& a, const std::string& b)
{
    if (size_t(a.length()) != b.size())
        return false;
    for (size_t i = 0; i < b.size(); ++i)
        if (std::tolower(a.chars()[i]) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Defines column n of def from a column definition record.
int SQLdefineColumnFromTree(SQLtreeReader& r, uint32_t column, recdef& def, int n)
{
    if (n > RECDEFmaxColumns)
        return -1;
    const char* given = r.text(column, SQLtreeColumnDef::name);
    std::string name = SQLENGcolumnName(given ? given : "", n);
    // Two columns of one name would leave the second out of reach of every statement.
    for (int k = 1; k < n && k <= RECDEFcolumnCount(&def); ++k) {
        str80 other;
        RECDEFgetColumnName(def, k, other);
        if (sameName(other, name))
            return SQLENGerrNameClash;
    }
    fftdesc type = typeOfCode(r.u8(column, SQLtreeColumnDef::type));
    uint32_t length = r.u32(column, SQLtreeColumnDef::length);
    if (type.type == fftChar && length > 0 && length <= uint32_t(RECDEFmaxLength))
        type.length = int32_t(length);
    int16_t scale = r.s16(column, SQLtreeColumnDef::scale);
    if (type.type == fftNumber && scale) {
        static const int16_t subtypes[] = {0, -6, 8, 10, 12, 14, 24};
        if ((type.subtype & 32) && (scale == 0 || scale == 2 || scale == 32 || scale == 34))
            type.subtype = int16_t(type.subtype | scale);
        else
            for (int16_t s : subtypes)
                if (s == scale)
                    type.subtype = scale;
    }
    RECDEFsetColumnName(def, n, str80(name.c_str(), STRtagInternal));
    RECDEFsetColumnType(def, n, type);
    uint8_t null = r.u8(column, SQLtreeColumnDef::null);
    if (null == 2 || null == 4)
        RECDEFsetColumnFlags(def, n, RECDEFgetColumnFlags(&def, n) | 1);
    return 0;
}

std::vector<int32_t> tablesWithIndex(catalog& cat, const std::string& index);
void putIndex(recdef& def, const std::vector<int>& columns, bool unique, const std::string& name);
bool sameIndex(recdef& def, int i, const std::vector<int>& columns);

// A key over columns named in a chain: a unique index of that name keeps their values apart; a
// primary key's columns also take no NULL.
int keyIndex(catalog& cat, const std::vector<const char*>& names, const std::string& index, recdef& def,
             bool primary)
{
    std::vector<int> columns;
    for (const char* given : names) {
        std::string name = SQLENGcolumnName(given ? given : "", 0);
        int number = 0;
        if (!given || !RECDEFfindColumn(def, str255(name.c_str(), STRtagInternal), number, true))
            return SQLENGerrIndexNoColumn;
        if (std::find(columns.begin(), columns.end(), number) != columns.end())
            return SQLENGerrIndexSame;
        columns.push_back(number);
    }
    if (columns.empty() || columns.size() > size_t(SQLENGmaxKeys))
        return columns.empty() ? SQLENGerrRefused : SQLENGerrIndexTooMany;
    if (!tablesWithIndex(cat, index).empty())
        return SQLENGerrIndexName;
    for (int i = 1; i <= RECDEFindexCount(&def); ++i) {
        str255 other;
        RECDEFgetIndexName(def, i, other);
        if (sameName(other, index))
            return SQLENGerrIndexName;
    }
    if (primary)
        for (int column : columns)
            RECDEFsetColumnFlags(def, column, RECDEFgetColumnFlags(&def, column) | 1);
    // The table's keys so far are all unique: one over the same columns keeps them apart already.
    for (int i = 1; i <= RECDEFindexCount(&def); ++i)
        if (sameIndex(def, i, columns))
            return 0;
    putIndex(def, columns, true, index);
    return 0;
}

std::vector<const char*> chainNames(SQLtreeReader& r, uint32_t keys)
{
    std::vector<const char*> names;
    for (uint32_t k : r.chain(keys))
        names.push_back(r.text(k, SQLtreeColumn::name));
    return names;
}

// The primary key's index is named after the table, a UNIQUE column's after the table and the
// column, a UNIQUE list's after the table and its place among the table's lists.
int tableKeys(catalog& cat, SQLtreeReader& r, uint32_t t, const std::string& table, recdef& def)
{
    const std::string whole = SQLENGcolumnName(table, 0), stem = whole.substr(0, 200);
    if (uint32_t keys = r.link(t, SQLtreeCreateTable::primary))
        if (int e = keyIndex(cat, chainNames(r, keys), whole.substr(0, 240) + "_primary_key", def, true))
            return e;
    for (uint32_t column : r.chain(r.link(t, SQLtreeCreateTable::columns)))
        if (r.u8added(column, SQLtreeColumnDef::unique)) {
            const char* name = r.text(column, SQLtreeColumnDef::name);
            std::string index = stem + "_" + SQLENGcolumnName(name ? name : "", 0).substr(0, 40) + "_unique";
            if (int e = keyIndex(cat, {name}, index, def, false))
                return e;
        }
    int n = 0;
    for (uint32_t u : r.chain(r.linkAdded(t, SQLtreeCreateTable::unique)))
        if (int e = keyIndex(cat, chainNames(r, r.link(u, SQLtreeUnique::columns)),
                             stem + "_unique_" + std::to_string(++n), def, false))
            return e;
    return 0;
}

int SQLcreateTable(catalog& cat, SQLtreeReader& r, uint32_t t)
{
    const char* name = r.text(t, SQLtreeCreateTable::name);
    if (!name)
        return SQLENGerrRefused;
    if (int e = cat.nameTaken(name))
        return e;
    int error = 0;
    ownedDef def{RECDEFinit(error)};
    if (!def.def)
        return SQLENGerrMemory;
    int n = 0;
    for (uint32_t column : r.chain(r.link(t, SQLtreeCreateTable::columns)))
        if (int e = SQLdefineColumnFromTree(r, column, *def.def, ++n))
            return e < 0 ? SQLENGerrRefused : e;
    for (uint32_t connected : r.chain(r.link(t, SQLtreeCreateTable::connected))) {
        const char* other = r.text(connected, SQLtreeTable::name);
        if (!other || !cat.slotOf(other))
            return SQLENGerrConnected;
        RECDEFsetConnection(*def.def, str255(other, STRtagInternal), true);
    }
    if (int e = tableKeys(cat, r, t, name, *def.def))
        return e;
    if (r.failed)
        return SQLENGerrRefused;
    return cat.create(name, *def.def);
}

int changeDefinition(catalog& cat, int32_t slot, recdef& def) { return cat.change(slot, def); }

int SQLaddColumns(catalog& cat, SQLtreeReader& r, uint32_t a)
{
    const char* name = r.text(a, SQLtreeAddColumns::table);
    int32_t slot = name ? cat.slotOf(name) : 0;
    if (!slot)
        return SQLENGerrTable;
    int error = 0;
    ownedDef def{cat.definition(slot, error)};
    if (!def.def)
        return error ? error : SQLENGerrTable;
    int n = RECDEFcolumnCount(def.def);
    for (uint32_t column : r.chain(r.link(a, SQLtreeAddColumns::columns)))
        if (int e = SQLdefineColumnFromTree(r, column, *def.def, ++n))
            return e < 0 ? SQLENGerrRefused : e;
    return r.failed ? SQLENGerrRefused : changeDefinition(cat, slot, *def.def);
}

// Whether two indexes have the same columns in the same order.
bool sameIndex(recdef& def, int i, const std::vector<int>& columns)
{
    if (RECDEFindexPartCount(def, i) != int(columns.size()))
        return false;
    for (int k = 1; k <= int(columns.size()); ++k) {
        RECDEFkeyPart part;
        RECDEFgetKeyPart(def, i, k, part);
        if (part.column != columns[size_t(k - 1)])
            return false;
    }
    return true;
}

// The tables of the catalog that have an index of that name.
std::vector<int32_t> tablesWithIndex(catalog& cat, const std::string& index)
{
    std::vector<int32_t> found;
    for (int32_t slot : cat.tables()) {
        int error = 0;
        ownedDef def{cat.definition(slot, error)};
        if (!def.def)
            continue;
        for (int i = 1; i <= RECDEFindexCount(def.def); ++i) {
            str255 n;
            RECDEFgetIndexName(*def.def, i, n);
            if (!n.isEmpty() && SQLENGupper(textOf(n)) == SQLENGupper(index)) {
                found.push_back(slot);
                break;
            }
        }
    }
    return found;
}

int SQLcreateIndex(catalog& cat, SQLtreeReader& r, uint32_t x)
{
    const char* table = r.text(x, SQLtreeCreateIndex::table);
    int32_t slot = table ? cat.slotOf(table) : 0;
    if (!slot)
        return SQLENGerrIndexTable;
    if (cat.withheld(slot))
        return SQLENGerrTable;
    int error = 0;
    ownedDef def{cat.definition(slot, error)};
    if (!def.def)
        return error ? error : SQLENGerrIndexTable;
    std::vector<uint32_t> names = r.chain(r.link(x, SQLtreeCreateIndex::columns));
    if (names.size() > size_t(SQLENGmaxKeys))
        return SQLENGerrIndexTooMany;
    std::vector<int> columns;
    for (uint32_t c : names) {
        const char* n = r.text(c, SQLtreeColumn::name);
        int number = 0;
        if (!n || !RECDEFfindColumn(*def.def, str255(n, STRtagInternal), number, true)) {
            bool elsewhere = false;
            for (int32_t other : cat.tables()) {
                ownedDef d{cat.definition(other, error)};
                int k = 0;
                elsewhere = elsewhere || (n && d.def && RECDEFfindColumn(*d.def, str255(n, STRtagInternal), k, true));
            }
            return elsewhere ? SQLENGerrIndexNotColumn : SQLENGerrIndexNoColumn;
        }
        columns.push_back(number);
    }
    const char* indexName = r.text(x, SQLtreeCreateIndex::name);
    if (!indexName || r.failed)
        return SQLENGerrRefused;
    if (!tablesWithIndex(cat, indexName).empty())
        return SQLENGerrIndexName;
    for (int i = 1; i <= RECDEFindexCount(def.def); ++i)
        if (sameIndex(*def.def, i, columns))
            return SQLENGerrIndexSame;
    putIndex(*def.def, columns, r.u8(x, SQLtreeCreateIndex::unique) == 0, indexName);
    return changeDefinition(cat, slot, *def.def);
}

// A new index over the columns, in that order.
void putIndex(recdef& def, const std::vector<int>& columns, bool unique, const std::string& name)
{
    int i = RECDEFindexCount(&def) + 1;
    for (size_t k = 0; k < columns.size(); ++k) {
        RECDEFkeyPart part;
        part.column = columns[k];
        fftdesc type;
        RECDEFgetColumnType(&def, part.column, type);
        if (type.type == fftChar)
            part.characters = type.length < 75 ? type.length : 75;
        if (k == 0)
            RECDEFputKey(def, i, part, unique ? 1 : 0);
        else
            RECDEFaddKeyPart(def, i, part);
    }
    RECDEFsetIndexName(def, i, str255(name.c_str(), STRtagInternal));
}

int SQLdropIndex(catalog& cat, SQLtreeReader& r, uint32_t d)
{
    const char* name = r.text(d, SQLtreeDrop::name);
    if (!name)
        return SQLENGerrRefused;
    std::vector<int32_t> tables = tablesWithIndex(cat, name);
    if (tables.empty())
        return SQLENGerrNoIndex;
    if (tables.size() > 1)
        return SQLENGerrIndexTwice;
    int error = 0;
    ownedDef def{cat.definition(tables[0], error)};
    if (!def.def)
        return error ? error : SQLENGerrNoIndex;
    for (int i = 1; i <= RECDEFindexCount(def.def); ++i) {
        str255 n;
        RECDEFgetIndexName(*def.def, i, n);
        if (SQLENGupper(textOf(n)) == SQLENGupper(name)) {
            RECDEFdeleteIndex(*def.def, i);
            break;
        }
    }
    return changeDefinition(cat, tables[0], *def.def);
}

int SQLdropTable(catalog& cat, SQLtreeReader& r, uint32_t d)
{
    const char* name = r.text(d, SQLtreeDrop::name);
    int32_t slot = name ? cat.slotOf(name) : 0;
    if (!slot)
        return SQLENGerrNoTable;
    if (cat.withheld(slot))
        return SQLENGerrTable;
    return cat.drop(slot);
}

// odbc.getaccess: the table (and column) must exist; the access value is 0 (access numbers are
// not kept in data files). odbc.setaccess would let any statement change who may read what: it
// is refused.
int SQLhostFunction(catalog& cat, SQLtreeReader& r, uint32_t h, DAMcbExecute& record)
{
    const char* name = r.text(h, SQLtreeHostFunction::name);
    std::string fn = name ? SQLENGupper(name) : "";
    if (fn != "ODBC.GETACCESS" && fn != "ODBC.SETACCESS")
        return SQLENGerrHostFunction;
    if (!cat.file)
        return SQLENGerrNoCatalog;
    if (fn == "ODBC.SETACCESS")
        return SQLENGerrRefused;
    std::vector<uint32_t> args = r.chain(r.link(h, SQLtreeHostFunction::args));
    if (args.size() != 1 || r.s16(args[0], SQLtreeValue::kind) != SQLvalString || !r.text(args[0], SQLtreeValue::text))
        return SQLENGerrArguments;
    std::string target = r.text(args[0], SQLtreeValue::text);
    if (target.size() >= 2 && target.front() == '\'' && target.back() == '\'')
        target = target.substr(1, target.size() - 2);
    std::string table = target, column;
    if (size_t dot = target.find('.'); dot != std::string::npos) {
        table = target.substr(0, dot);
        column = target.substr(dot + 1);
    }
    int32_t slot = cat.slotOf(table);
    if (!slot || DMdbSlotFlag(cat.file, slot))
        return SQLENGerrTable;
    if (!column.empty()) {
        int error = 0;
        ownedDef def{cat.definition(slot, error)};
        int n = 0;
        if (!def.def || !RECDEFfindColumn(*def.def, str255(column.c_str(), STRtagInternal), n, true))
            return SQLENGerrColumn;
    }
    SQLthreadStateOf().accessValue = 0;
    record.rows = 0;
    return 0;
}

}  // namespace

int SQLENGdefine(SQLtreeReader& tree, DAMcbExecute& record)
{
    catalog cat;
    uint32_t at = tree.link(0, SQLmsgDefinition);
    uint8_t kind = record.tree[0];
    if (!at)
        return SQLENGerrRefused;
    bool open = cat.open();
    if (kind == SQLstmtHostFunction)
        return SQLhostFunction(cat, tree, at, record);
    if (!open)
        return SQLENGerrRefused;
    switch (kind) {
    case SQLstmtCreateTable: return SQLcreateTable(cat, tree, at);
    case SQLstmtCreateIndex: return SQLcreateIndex(cat, tree, at);
    case SQLstmtDropIndex: return SQLdropIndex(cat, tree, at);
    case SQLstmtDropTable: return SQLdropTable(cat, tree, at);
    case SQLstmtAddColumns: return SQLaddColumns(cat, tree, at);
    default: return SQLENGerrRefused;
    }
}
