// The host callback of the data access modules. See callback.h.
#include "sql/callback.h"

#include <cstring>
#include <new>
#include <string>

#include "calc/vartable.h"
#include "core/errors.h"
#include "core/file.h"
#include "core/locale.h"
#include "core/remotefile.h"
#include "core/texts.h"
#include "datafile/dataman.h"
#include "datafile/dmforwards.h"
#include "datafile/filemanager.h"
#include "datafile/threadctx.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "rows/recdef.h"
#include "sql/engine.h"
#include "sql/gate.h"
#include "sql/session.h"

namespace {

// The numbers from here to 101 are statuses that go through dispatch and DAMcallback. 8800 is
// different: it is only the text errorText loads when the last code is 0.
constexpr int errNoTable = 8838;
constexpr int errWithheld = 8802;
constexpr int errRefused = 8851;
constexpr int errNoConnection = 8853;
constexpr int textNoError = 8800;
constexpr int errComposed = 101;
// Internal to the fetch types: DAMcallback turns 22 into 0 for them, so a module sees the end of
// the rows in its record and not as a status.
constexpr int errEndOfRows = 22;

// One record per thread, so the lists and the last error of one thread never mix with another's.
// Its destructor frees whatever lists are left when the thread ends.
thread_local SQLthreadState threadState;

// Takes the head by reference and leaves it null, so freeing the same chain twice does nothing the
// second time. The next pointer is read before the entry that holds it is deleted.
template <class T>
void freeChain(T*& first)
{
    while (first) {
        T* next = first->next;
        delete first;
        first = next;
    }
}

// A name the module wrote into a field of size bytes: false when it has no terminator there.
bool boundedName(const char* field, size_t size, str255& out)
{
    // strnlen stops at size, so n == size means that no terminator was found: a 32-byte field
    // filled to its last byte is refused. The 255 test keeps the length within what a str255
    // holds.
    size_t n = strnlen(field, size);
    if (n >= size || n > 255)
        return false;
    // The bytes come in the system's character set. Callers get the internal one, and
    // openCatalogFile turns the name back because it needs a path.
    out.set(field, int(n), STRtagOs);
    out.convertCharset(STRtagInternal);
    return true;
}

// The context of the method on whose behalf the module works.
RECREF callerContext()
{
    // The context SQLcallbackContext gives comes first; the thread's stored methodContext serves
    // only when there is none.
    RECREF ctx;
    if (!SQLcallbackContext(ctx))
        ctx = threadState.methodContext;
    return ctx;
}

unsigned char separator() { return LOCchars.nameSeparator ? LOCchars.nameSeparator : '.'; }

// The record the catalog file's tables are known under; null without a catalog file.
SQLconnection* activeConnection() { return SQLglobals().SQLactiveConnection; }

bool catalogContext(RECREF& ctx)
{
    SQLconnection* c = activeConnection();
    if (!c || !c->catalogFile || !c->catalogLibrary)
        return false;
    // Only the owner is set. It is the address of the connection's catalogLibrary allocation, used
    // as a key that tells the catalog file's groups from those of real libraries.
    ctx = RECREF{};
    ctx.owner = c->catalogLibrary.get();
    return true;
}

// Whether the catalog file withholds a table.
bool withheld(int32_t kind)
{
    SQLconnection* c = activeConnection();
    return c && c->catalogFile && DMdbSlotFlag(static_cast<DMfileRef*>(c->catalogFile), kind);
}

// A remote data file name that names no server takes the default server, as the data file
// commands give it one.
void withDefaultServer(str255& name)
{
    static const char prefix[] = "xkb://";
    const int p = int(sizeof prefix - 1);
    if (!FILEisRemoteName(name) || name.length() <= p)
        return;
    std::string rest(reinterpret_cast<const char*>(name.chars()) + p, size_t(name.length() - p));
    if (rest.find(':') != std::string::npos)
        return;
    str255 server;
    LIBserverName(server);
    server.convertCharset(STRtagOs);
    std::string full = prefix + std::string(reinterpret_cast<const char*>(server.chars()), size_t(server.length())) +
                       ":" + rest;
    // A result longer than 255 bytes is cut to what the str255 can hold.
    name.set(full.data(), int(full.size() > 255 ? 255 : full.size()), STRtagOs);
}

// Type 13: the connection's catalog file, its file classes known to the name resolver.
int openCatalogFile(const DAMcbFileName& record)
{
    SQLconnection* c = activeConnection();
    // The connection's earlier file is closed before the new name is even checked, so a refused
    // name or a failed open leaves the connection without a catalog file. c is not null here, as
    // DAMcallback answers 8853 first without an active connection.
    SQLcloseCatalogFile(*c);
    str255 name;
    if (!boundedName(record.name, sizeof record.name, name) || name.isEmpty())
        return errRefused;
    name.convertCharset(STRtagOs);
    withDefaultServer(name);
    DMfileRef* file = nullptr;
    if (int e = DMopenDataFile(file, name, FILEfolder(), false, false, 0))
        return e;
    // Stored before the slots are read, so that SQLcloseCatalogFile can close the file and remove
    // the groups registered so far if something throws in the loop.
    c->catalogFile = file;
    // Made once per connection and kept when the file is closed, so a file opened later uses the
    // same key. Its one byte is never read here; only its address counts.
    if (!c->catalogLibrary)
        c->catalogLibrary.reset(new char(0));
    RECREF ctx;
    catalogContext(ctx);
    // DMdbSlotLookup moves slot on by itself, which is why the loop has no step of its own. Slots
    // that are not file classes, or that are columns, are passed over.
    for (int32_t slot = 0; DMdbSlotLookup(file, slot);) {
        if (!REFisFileClassKind(slot) || REFisColumnKind(slot))
            continue;
        str255 table;
        DMdbSlotName(file, slot, table);
        int error = 0;
        recdef* def = DMdbSlotDefinition(file, slot, true, error);
        // A class whose definition can't be read is left out of the tables, and the open still
        // succeeds.
        if (!def)
            continue;
        VARTsetGroup(nullptr, ctx, slot, table, 0, file->file);  // buffer mode 0: read and written
        // VARTsetGroup returns nothing that is looked at, so the group is looked up again. If it
        // is there, it takes over def in place of the definition it had; if not, def is still ours
        // and must be deleted.
        if (vargroup* g = VARTfindGroup(nullptr, ctx, slot)) {
            RECDEFdelete(g->def);
            g->def = def;
            // This list drives both the table list (type 1) and the removal of the groups on
            // closing, so a kind goes in only once its group holds the definition.
            c->catalogKinds.push_back(slot);
        } else {
            RECDEFdelete(def);
        }
    }
    return 0;
}

// Appends a table entry to the end of the list.
void addTable(DAMtableEntry**& tail, const strxxx& prefix, const strxxx& name)
{
    // The braces zero the entry, so its next pointer is null and the chain is ended properly as
    // soon as the entry is linked in.
    auto* e = new (std::nothrow) DAMtableEntry{};
    if (!e)
        ERRoutOfMemory("SQLCALLBACK", 1);
    str255 text(prefix);
    text.concat(name);
    text.convertCharset(STRtagInternal);
    // The name goes over by its length, with no terminator copied. A str255 holds at most 255
    // characters, so the length fits in one byte.
    e->nameLength = uint8_t(text.length());
    std::memcpy(e->name, text.chars(), size_t(text.length()));
    *tail = e;
    // tail points at the link to fill next, first the list head and then the last entry's next. It
    // is passed by reference so that several callers in a row can go on appending.
    tail = &e->next;
}

// The file classes of a library as the variable table holds them: those ctx sees of its own
// library, each named with prefix before it.
void addFileClassesOf(const RECREF& ctx, const strxxx& prefix, DAMtableEntry**& tail)
{
    vargroup* g = nullptr;
    qcontext* c = ctx.getContext();
    while (VARTnextGroup(c, ctx, g)) {
        // Keys from REFclassBias up are not taken as file class kinds and count as 0 here.
        int32_t key = g->key < REFclassBias ? int32_t(g->key) : 0;
        if (!g->hasName || g->owner != ctx.owner || !REFisFileClassKind(key) || REFisColumnKind(key))
            continue;
        addTable(tail, prefix, g->name);
    }
}

// Type 1: the calling method's file classes, then those of every other open library with the
// library's name before them.
int tableList(DAMcbTables& record)
{
    SQLthreadState& s = threadState;
    record.first = nullptr;
    // Entries already in the thread's list stay and new ones go after them, so record.first gives
    // the whole chain. Type 0 with kind 1 empties it.
    DAMtableEntry** tail = &s.tables;
    while (*tail)
        tail = &(*tail)->next;
    RECREF ctx;
    str15 none;
    // With a catalog file open, its tables are the whole answer: neither the calling method's
    // classes nor those of other libraries are added.
    if (catalogContext(ctx)) {
        for (int32_t kind : activeConnection()->catalogKinds)
            if (!withheld(kind)) {
                str255 name;
                DMcreate()->definitionName(ctx, kind, name);
                addTable(tail, none, name);
            }
        record.first = s.tables;
        return 0;
    }
    ctx = callerContext();
    addFileClassesOf(ctx, none, tail);
    for (libfile* lib = nullptr; APPlibNext(lib, false, nullptr);) {
        // The caller's own library was listed above, without a prefix.
        if (lib == ctx.owner)
            continue;
        RECREF other;
        other.init(lib);
        str255 prefix(lib->internalName);
        // A class CUSTOMERS in the library SALES is listed as "SALES.CUSTOMERS" when the separator
        // is a point.
        prefix.concat(char(separator()), STRtagInternal);
        addFileClassesOf(other, prefix, tail);
    }
    record.first = s.tables;
    return 0;
}

// The file class a module names, in the calling method's context (or the catalog file's): its
// kind and definition, freed with it when owned.
struct namedTable {
    RECREF ctx;
    int32_t kind = 0;
    recdef* def = nullptr;
    // Set by findRefTarget when the definition was made for this lookup. The destructor then
    // deletes it, so def must not be used after the namedTable has gone.
    bool owned = false;
    ~namedTable()
    {
        if (owned)
            RECDEFdelete(def);
    }
    // Fills ctx, kind and def and returns 0, or returns 8838 when the name is unreadable, empty,
    // unknown or without a definition, and 8802 when the catalog file withholds the table. Callers
    // may use def only after a 0.
    int find(const char* field, size_t size)
    {
        str255 name;
        if (!boundedName(field, size, name))
            return errNoTable;
        name.trim(true, true);
        // Kept before the lookup, so the thread's record holds the name the module asked for even
        // when no such table is found.
        threadState.tableName = name;
        bool inCatalog = catalogContext(ctx);
        if (!inCatalog)
            ctx = callerContext();
        bool ignore = true;
        if (name.isEmpty() || !DMcreate()->findFileClassByName(ctx, name, kind))
            return errNoTable;
        if (inCatalog && withheld(kind))
            return errWithheld;
        if (!DMcreate()->findRefTarget(ctx, kind, def, owned, ignore) || !def)
            return errNoTable;
        return 0;
    }
};

// Type 2: one entry per named column of the table.
int columnList(DAMcbColumns& record)
{
    SQLthreadState& s = threadState;
    // Entries handed out by an earlier type 2 call are gone from here on, even if the new table
    // name turns out to be wrong.
    freeChain(s.columns);
    record.first = nullptr;
    namedTable table;
    if (int e = table.find(record.table, sizeof record.table))
        return e;
    recdef* def = table.def;
    DAMcolumnEntry** tail = &s.columns;
    for (int n = 1; n <= RECDEFcolumnCount(def); ++n) {
        str255 name, description;
        RECDEFgetColumnName(*def, n, name);
        // A column without a name gives no entry, but the numbering keeps its place: if column 2
        // has no name, the entries carry 1 and 3.
        if (name.isEmpty())
            continue;
        auto* e = new (std::nothrow) DAMcolumnEntry{};
        if (!e)
            ERRoutOfMemory("SQLCALLBACK", 2);
        name.convertCharset(STRtagInternal);
        e->nameLength = uint8_t(name.length());
        std::memcpy(e->name, name.chars(), size_t(name.length()));
        e->column = int16_t(n);
        fftdesc type;
        RECDEFgetColumnType(def, n, type);
        e->length = type.length;
        e->hostType = int16_t(type.type);
        e->subtype = type.subtype;
        e->nullable = (RECDEFgetColumnFlags(def, n) & 1) ? 0 : 1;  // the flag marks NOT NULL
        // The reference names the column by its class kind and number in the context the table was
        // found in, so that the data manager can tell whether the column is stored.
        FVALREF ref(table.kind, int16_t(n));
        ref.context = table.ctx;
        e->stored = DMisColumnRef(DMcurrentTrans(), ref) ? 1 : 0;
        RECDEFgetColumnDesc(*def, n, description);
        description.convertCharset(STRtagInternal);
        e->descriptionLength = uint8_t(description.length());
        std::memcpy(e->description, description.chars(), size_t(description.length()));
        *tail = e;
        tail = &e->next;
    }
    record.first = s.columns;
    return 0;
}

// Cuts the text to size - 1 bytes and always writes the terminator: a 16-byte field takes 15 bytes
// of text and a zero. size must be at least 1, as the subtraction is unsigned.
void copyTerminated(char* out, size_t size, const strxxx& text)
{
    str255 os(text);
    os.convertCharset(STRtagOs);
    size_t n = size_t(os.length()) < size - 1 ? size_t(os.length()) : size - 1;
    std::memcpy(out, os.chars(), n);
    out[n] = 0;
}

// Type 11: one entry per column of every index that passes the filter.
int indexList(DAMcbIndexes& record)
{
    SQLthreadState& s = threadState;
    record.first = nullptr;
    namedTable table;
    if (int e = table.find(record.table, sizeof record.table))
        return e;
    recdef* def = table.def;
    DAMindexEntry** tail = &s.indexes;
    while (*tail)
        tail = &(*tail)->next;
    for (int i = 1; i <= RECDEFindexCount(def); ++i) {
        bool unique = (RECDEFgetIndexOption(*def, i) & 1) != 0;
        // Filter 0 lets only unique indexes through, 1 only those that are not unique, and another
        // value lets both through.
        if ((record.filter == 0 && !unique) || (record.filter == 1 && unique))
            continue;
        str255 indexName;
        RECDEFgetIndexName(*def, i, indexName);
        // An index over three columns gives three entries with the same index name and the
        // positions 1, 2 and 3.
        for (int k = 1; k <= RECDEFindexPartCount(*def, i); ++k) {
            RECDEFkeyPart part;
            RECDEFgetKeyPart(*def, i, k, part);
            auto* e = new (std::nothrow) DAMindexEntry{};
            if (!e)
                ERRoutOfMemory("SQLCALLBACK", 3);
            str255 column;
            RECDEFgetColumnName(*def, part.column, column);
            copyTerminated(e->column, sizeof e->column, column);
            copyTerminated(e->index, sizeof e->index, indexName);
            e->position = int16_t(k);
            *tail = e;
            tail = &e->next;
        }
    }
    record.first = s.indexes;
    return 0;
}

// Type 7: the code of the last failure and its text.
void errorText(DAMcbErrorText& record)
{
    SQLthreadState& s = threadState;
    // A negative code is turned round and stored that way, so -22 is reported as 22 now and by
    // later calls.
    if (s.errorCode < 0)
        s.errorCode = int16_t(-s.errorCode);
    // For 101 the text was saved by DAMcallback when the call failed, and loading a string by
    // number would overwrite it. Other codes load their own text.
    if (s.errorCode != errComposed) {
        str255 text;
        RESloadString(s.errorCode ? s.errorCode : textNoError, text);
        s.errorText = text;
    }
    // The module gets a pointer into the thread's own buffer, good until the next type 7 call on
    // this thread writes over it. Its 256 bytes hold a full str255 and the terminator.
    copyTerminated(s.errorBuffer, sizeof s.errorBuffer, s.errorText);
    record.text = s.errorBuffer;
    record.code = s.errorCode;
}

// A null record is refused with 8851 by the types that must read it. Types 0 and 7 answer 0
// without one, and eDAMcbFreeCursor hands the pointer on untested.
int dispatch(int32_t type, void* record)
{
    switch (type) {
    case eDAMcbFreeList: {
        int16_t kind = record ? static_cast<DAMcbListKind*>(record)->kind : 0;
        if (kind == 1)
            freeChain(threadState.tables);
        else if (kind == 2)
            freeChain(threadState.columns);
        else if (kind == 4)
            freeChain(threadState.indexes);
        return 0;
    }
    case eDAMcbTables: return record ? tableList(*static_cast<DAMcbTables*>(record)) : errRefused;
    case eDAMcbColumns: return record ? columnList(*static_cast<DAMcbColumns*>(record)) : errRefused;
    case eDAMcbIndexes: return record ? indexList(*static_cast<DAMcbIndexes*>(record)) : errRefused;
    case eDAMcbErrorText:
        if (record)
            errorText(*static_cast<DAMcbErrorText*>(record));
        return 0;
    case eDAMcbExecute: return record ? SQLENGexecute(*static_cast<DAMcbExecute*>(record)) : errRefused;
    case eDAMcbFetchFirst:
    case eDAMcbFetchNext:
        return record ? SQLENGfetch(*static_cast<DAMcbFetch*>(record), type == eDAMcbFetchFirst ? 0 : 2) : errRefused;
    case eDAMcbFreeCursor: return SQLENGfreeCursor(record);
    case eDAMcbColumnCount:
        return record ? SQLENGcolumnCount(*static_cast<DAMcbColumnCount*>(record)) : errRefused;
    case eDAMcbDescribe: return record ? SQLENGdescribeColumn(*static_cast<DAMcbDescribeColumn*>(record)) : errRefused;
    case eDAMcbOpenFile: return record ? openCatalogFile(*static_cast<DAMcbFileName*>(record)) : errRefused;
    case eDAMcbCloseFile:
        SQLcloseCatalogFile(*activeConnection());
        return 0;
    case eDAMcbRefused15:
    case eDAMcbRefused16: return errRefused;
    // Types without a case here answer 0 and do nothing.
    default: return 0;
    }
}

// The types left out return their status directly and leave the last error alone. So a module
// whose type 2 call failed can free its lists with type 0 and still read the failure with type 7.
bool setsError(int32_t type)
{
    return (type >= 1 && type <= 6) || type == 9 || type == 10 || type == 11 || (type >= 13 && type <= 16);
}

}  // namespace

SQLthreadState::~SQLthreadState() { SQLfreeCallbackLists(*this); }

SQLthreadState& SQLthreadStateOf() { return threadState; }

void SQLfreeCallbackLists(SQLthreadState& state)
{
    freeChain(state.tables);
    freeChain(state.columns);
    freeChain(state.indexes);
}

// Only the code is cleared. The old text may stay, as errorText replaces it unless the code is
// 101.
void SQLclearError() { threadState.errorCode = 0; }

void SQLcloseCatalogFile(SQLconnection& c)
{
    // Done before the test for a file, so it runs for a connection that has none, too.
    SQLENGendManual(c);
    if (!c.catalogFile)
        return;
    RECREF ctx;
    ctx.owner = c.catalogLibrary.get();
    // The groups are removed while the file is still open, under the same owner they were
    // registered with in openCatalogFile.
    for (int32_t kind : c.catalogKinds)
        VARTremoveGroup(nullptr, ctx, kind);
    c.catalogKinds.clear();
    DMcloseDataFile(static_cast<DMfileRef*>(c.catalogFile));
    // With the pointer null, withheld and catalogContext stop answering for the file, and a second
    // close finds nothing to close.
    c.catalogFile = nullptr;
}

int16_t DAMcallback(int32_t type, void* record) noexcept
{
    try {
        if (!SQLglobals().SQLactiveConnection)
            return int16_t(errNoConnection);
        if (type == eDAMcbSetError) {
            threadState.errorCode = record ? static_cast<DAMcbErrorCode*>(record)->code : 0;
            return 0;
        }
        // An unknown type answers 0 and leaves the last error as it was.
        if (type < 0 || type > eDAMcbNothing17)
            return 0;
        // Names resolve among the catalog file's tables while the module works on them.
        SQLconnection* c = SQLglobals().SQLactiveConnection;
        DMcreate()->setBindLibrary(c->catalogFile ? c->catalogLibrary.get() : nullptr);
        int status = dispatch(type, record);
        // The binding must not outlast the call, or names resolved later by other code would be
        // looked up among the catalog file's tables. The handler below clears it for the same
        // reason.
        DMcreate()->setBindLibrary(nullptr);
        // The end of the rows is no failure: the fetch record's end flag tells it.
        if ((type == eDAMcbFetchFirst || type == eDAMcbFetchNext) && status == errEndOfRows)
            status = 0;
        if (!setsError(type))
            return int16_t(status);
        // Success is stored as well, so a good call wipes the error of the one before it.
        threadState.errorCode = int16_t(status);
        // The composed text is copied at once, so that a later type 7 doesn't depend on what
        // ERRcomposedText holds by then.
        if (status == errComposed)
            threadState.errorText = ERRcomposedText;
        // The module only learns that the call was refused and fetches the number with type 7: an
        // unknown table in type 2 returns DAMstatusRefused and leaves 8838 as the last error.
        return status ? int16_t(DAMstatusRefused) : 0;
    } catch (...) {
        DMcreate()->setBindLibrary(nullptr);
        // Whatever was thrown becomes 8851, also for the types that otherwise leave the last error
        // alone.
        threadState.errorCode = int16_t(errRefused);
        return DAMstatusRefused;
    }
}

// The old builder is saved here and put back by the destructor, so commands may nest as long as
// the objects end in reverse order on the thread that made them. wroteIntoBuilder is only cleared
// at the start, not restored.
SQLinsideCommand::SQLinsideCommand(CALCsqlBuilder* builder) : previous_(threadState.builder)
{
    threadState.builder = builder;
    threadState.wroteIntoBuilder = false;
}

SQLinsideCommand::~SQLinsideCommand() { threadState.builder = previous_; }

// Nests in the same way: the inner request's session hides the outer one until the object ends.
SQLinsideRequest::SQLinsideRequest(SQLsession* session) : previous_(threadState.requestSession)
{
    threadState.requestSession = session;
}

SQLinsideRequest::~SQLinsideRequest() { threadState.requestSession = previous_; }
