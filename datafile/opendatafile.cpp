// Opening and closing a data file: the version check and conversion, the system blocks, the two
// internal tables through which a file lists its file classes and indexes, exclusive use and the
// localisation table. See datafile.h.
//
// The open runs as one transaction under the update lock: whatever it sets up in a new file (the
// lock table block, the sort order block, the tables' own rows) is committed together, or not at
// all when any step fails.
#include <cstring>
#include <new>

#include "core/byteorder.h"
#include "core/datestamp.h"
#include "core/texts.h"
#include "core/threadrec.h"
#include "datafile/blockcache.h"
#include "datafile/check.h"
#include "datafile/classlayer.h"
#include "datafile/datafile.h"
#include "datafile/errnums.h"
#include "datafile/fileclass.h"
#include "datafile/filemanager.h"
#include "datafile/index.h"
#include "datafile/io.h"
#include "datafile/journal.h"
#include "datafile/keptlock.h"
#include "datafile/locktable.h"
#include "datafile/records.h"
#include "datafile/services.h"
#include "datafile/transaction.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

bool holdsUsedBlocks(dmdatafile& f)
{
    for (int s = 1; s <= f.segmentCount; ++s) {
        int64_t bytes = f.segments[s].isOpen() ? f.segments[s].size() : -1;
        if (bytes < int64_t(f.seg[s].highWater) * DMblockSize)
            return false;
    }
    return true;
}

constexpr int errNotConverted = FILEerrNotConverted;
constexpr int errOldVersion = 25228;
constexpr int errStaysOld = 25236;
constexpr int codeClassTable = 57345;
constexpr int codeIndexTable = 57346;
constexpr uint32_t presenceByte = 0xFFFFFFF0u;

bool openingFile = false;
bool conversionAsked = false;

struct columnSpec {
    int32_t type;
    int subtype;
    int32_t length;
};

const columnSpec classTableColumns[] = {
    {fftSequence, 0, 0}, {fftChar, 0, 255}, {fftChar, 0, 255}, {fftBool, 0, 0}, {fftBinary, 0, 0}, {fftRowDef, 0, 0},
    {fftBinary, 0, 0},   {fftDate, 4, 0},   {fftDate, 4, 0},   {fftDate, 4, 0}, {fftBinary, 0, 0},
};
const columnSpec indexTableColumns[] = {
    {fftSequence, 0, 0}, {fftInteger, 0, 0}, {fftChar, 0, 255}, {fftBinary, 0, 0}, {fftBinary, 0, 0},
    {fftDate, 4, 0},     {fftDate, 4, 0},    {fftDate, 4, 0},   {fftChar, 0, 255},
};

// Asks whether to convert an older file: text 505 (data file) or 508 then 507 (library), with the
// file's name; No when nobody can be asked.
bool askConversion(dmdatafile& f)
{
    const auto& ask = DMserviceTable().askNoYes;
    if (!ask)
        return false;
    str255 text;
    RESloadString(f.isLibrary ? 508 : 505, text);
    str255 name;
    f.name(name);
    if (text.length() + name.length() >= 251) {
        int keep = 251 - text.length() - 4;
        if (keep < 0)
            keep = 0;
        str255 cut;
        cut.set(name.chars() + (name.length() - keep), keep, name.tag());
        name.set("...", STRtagNeutral);
        name.concat(cut);
    }
    if (!text.insertstr(name))
        text.concat(name);
    if (!ask(text))
        return false;
    if (!f.isLibrary)
        return true;
    RESloadString(507, text);
    return ask(text);
}

// The version check of the header block; 0 or an error. remembered gets the byte a conversion
// replaced (0 when none).
int checkVersion(dmdatafile& f, dmtrans& t, unsigned char* h, uint8_t& remembered)
{
    remembered = 0;
    uint8_t b = h[0];
    uint8_t expected = f.isLibrary ? 45 : 44;
    bool trailer = h[510] == 0xFF;
    uint8_t plain = b & ~0x40;
    if (plain == 3 || plain == 4 || plain == 5)
        return DMerrDamaged;
    if (trailer && b == 44 && !f.isLibrary)
        return 0;
    if (trailer && b == 45 && !f.isLibrary) {
        if (!f.readOnly) {
            h[0] = 44;
            DMtouchHeader(f, t);
        }
        return 0;
    }
    if (trailer && b == 45 && f.isLibrary)
        return 0;
    if (b < 40 || !trailer)
        return errOldVersion;
    if (b > expected && b != 96)
        return DMerrDamaged;
    if (f.readOnly)
        return 0;
    conversionAsked = true;
    if (f.option == 0 && !askConversion(f))
        return errNotConverted;
    remembered = b;
    h[0] = expected;
    DMtouchHeader(f, t);
    f.converted = true;
    return 0;
}

// A new system block with its trailer; its address, or none with the error on the transaction.
dmblockaddr systemBlock(dmdatafile& f, dmtrans& t, uint8_t kind, const unsigned char* content, int length)
{
    dmblockaddr a;
    unsigned char* p = nullptr;
    if (!DMallocBlock(f, t, a, p))
        return dmblockaddr{};
    if (content)
        std::memcpy(p, content, static_cast<size_t>(length));
    p[510] = p[511] = kind;
    DMsetBlockDirty(p);
    return a;
}

// Writes an address into the header block itself (offsets that the header fields do not carry).
void putHeaderAddress(dmdatafile& f, dmtrans& t, int offset, const dmblockaddr& a)
{
    unsigned char* h = nullptr;
    if (!DMgetBlock(f.engine, t, f, 1, 0, h, false))
        return;
    DMencodeAddress(f.mode1, a, h + offset);
    DMtouchHeader(f, t);
}

bool systemBlocks(dmdatafile& f, dmtrans& t)
{
    if (!f.lockChain.isSet() && !f.readOnly) {
        f.lockChain = systemBlock(f, t, 0xFA, nullptr, 0);
        if (!f.lockChain.isSet())
            return false;
        putHeaderAddress(f, t, 28, f.lockChain);
    }
    if (f.lockChain.isSet()) {
        f.lockTable = new (std::nothrow) dmlocktable(f, f.lockChain);
        if (!f.lockTable) {
            TRANSsetError(t, ERRnoMemory, false);
            return false;
        }
    }
    if (!f.sortOrder.isSet()) {
        f.localisation = LOCcurrentTable();
        if (f.readOnly)
            return true;
        f.sortOrder = systemBlock(f, t, 0xFC, f.localisation.bytes(), 256);
        if (!f.sortOrder.isSet())
            return false;
        putHeaderAddress(f, t, 12, f.sortOrder);
        return true;
    }
    unsigned char* p = nullptr;
    if (!DMvalidBlock(f, f.sortOrder.segment, f.sortOrder.block)) {
        TRANSsetError(t, DMerrDamaged, false);
        return false;
    }
    if (!DMgetBlock(f.engine, t, f, f.sortOrder.segment, f.sortOrder.block, p, false))
        return false;
    f.localisation.load(p);
    return true;
}

void setChar(dmbuffer& b, int column, const strxxx& text)
{
    fldvalbuf v;
    v.setChar(text, 0);
    b.assignCol(column, v, true, false, false);
}

// The new row of an internal table in its own table: name, system flag, dates, definition and
// the descriptor with its numbering start.
bool writeOwnRow(dmdatafile& f, dmtrans& t, dmbuffer& b, int32_t number, const strxxx& name, recdef& definition,
                 uint32_t numberingStart, dmblockaddr& row)
{
    setChar(b, 2, name);
    fldvalbuf v;
    v.setBool(1, 0);
    b.assignCol(4, v, true, false, false);
    datestamptype now{};
    DATEnow(now);
    v.setDate(now, 4);
    b.assignCol(8, v, true, false, false);
    b.assignCol(9, v, true, false, false);
    int error = 0;
    recdef* copy = RECDEFinitFrom(definition, error);
    if (!copy) {
        TRANSsetError(t, ERRnoMemory, false);
        return false;
    }
    v.setRowDef(copy, true);
    b.assignCol(6, v, true, false, false);
    unsigned char descriptor[DMdescriptorSize] = {};
    BYTEputLongBE(numberingStart, descriptor + 4);
    v.setData(fftBinary, descriptor, DMdescriptorSize, 0);
    b.assignCol(5, v, true, false, false);
    if (DMinsertRecord(t, b, static_cast<uint32_t>(number)) != 0)
        return false;
    row = b.address;
    (void)f;
    return true;
}

// Opens one internal table. Its own row, a row of the file class table like that of every file
// class, is created when the header has none (the file class table's own row goes into the table
// it describes, through a temporary class object), then read; the table's file class object and
// record buffer are made.
bool openTable(dmdatafile& f, dmtrans& t, int code, int32_t number, int nameText, uint32_t setting, dmblockaddr& row,
               dmfileclass*& table, dmbuffer*& buffer)
{
    recdef* definition = nullptr;
    recdef* rowDefinition = nullptr;
    if (!f.internalDefinition(t, code, definition))
        return false;
    if (!f.internalDefinition(t, codeClassTable, rowDefinition)) {
        RECDEFdelete(definition);
        return false;
    }
    auto fail = [&](int error) {
        RECDEFdelete(definition);
        RECDEFdelete(rowDefinition);
        if (error)
            TRANSsetError(t, error, false);
        return false;
    };
    str255 name;
    RESloadString(nameText, name);
    dmfileclass temporary(f, number, name, dmblockaddr{});
    dmfileclass& rows = code == codeClassTable || !f.classTable ? temporary : *f.classTable;
    bool created = false;
    int error = 0;
    if (!row.isSet()) {
        if (f.readOnly)
            return fail(DMerrDamaged);
        dmbuffer writer(rows, rowDefinition, false, true, error);
        if (error || !writeOwnRow(f, t, writer, number, name, *definition, setting, row))
            return fail(DMerrDamaged);
        temporary.generation = f.generation;
        f.sizesChanged = f.headerChanged = true;
        DMtouchHeader(f, t);
        created = true;
    }
    dmbuffer reader(rows, rowDefinition, false, true, error);
    if (error || DMreadRecord(t, reader, row, false) != 0)
        return fail(DMerrDamaged);
    // The table's own row carries the table's class number: another number is a row astray.
    int32_t classNumber = static_cast<int32_t>(reader.sequence);
    if (classNumber != number)
        return fail(DMerrDamaged);
    dmfileclass* c = nullptr;
    if (!f.addFileClass(t, c, classNumber, name, row))
        return fail(0);
    if (created && &rows == &temporary) {
        // The table's own row went into blocks of the temporary object: the table has them now.
        std::memcpy(c->chains, temporary.chains, sizeof c->chains);
        c->recordCount = temporary.recordCount;
        c->dataBytes = temporary.dataBytes;
        c->longest = temporary.longest;
        c->dataBlocksPending = temporary.dataBlocksPending;
    }
    unsigned char* data = nullptr;
    int32_t length = 0;
    if (fldval* v = reader.getFieldVal(5, false))
        v->getRaw(data, length);
    if (!created)
        DMreadDescriptor(*c, data, length);
    else
        c->lastSequence = setting;
    c->system = 1;
    c->generation = f.generation;
    c->descriptorChanged = created ? 1 : 0;
    table = c;
    RECDEFdelete(rowDefinition);
    buffer = new (std::nothrow) dmbuffer(*c, definition, true, false, error);
    if (!buffer) {
        RECDEFdelete(definition);
        TRANSsetError(t, ERRnoMemory, false);
        return false;
    }
    if (error) {
        TRANSsetError(t, error, false);
        return false;
    }
    if (created && !DMwriteClass(*c, t)) {
        TRANSsetError(t, DMerrDamaged, false);
        return false;
    }
    return true;
}

bool visitEarly(const unsigned char* descriptor, int length) { return length > 24 && descriptor[24] != 0; }

}  // namespace

// ---- opening and closing ----

dmdatafile::dmdatafile(dmresolver* dm, DMfileManager& engine_, qfile& segment1, bool shared_, bool readOnly_,
                       bool isLibrary_, int option_, int& error)
    : engine(engine_), dataManager(dm), shared(shared_), readOnly(readOnly_), isLibrary(isLibrary_), option(option_)
{
    error = 0;
    bool wasOpening = openingFile;
    openingFile = true;
    segments[1].copyFrom(segment1);
    journal = new DMjournal(*this);
    if (segments[1].syncsDeferred()) {
        // Every segment object (one opened later keeps the setting of its object), and the journal.
        for (qfile& s : segments)
            s.deferSyncs(true);
        journal->deferSyncs();
    }
    DMaddOpenFile(this);
    if (shared && (DMioLockTestFault(1) || segments[1].probeLocking() != 0)) {
        error = DMerrNoLocks;
        openingFile = wasOpening;
        return;
    }
    if (shared) {
        str255 n;
        name(n);
        // Our mark that this process has the file open; refused while another holds it alone.
        if (presence.openResolvingLink(n, FILEfolder(), true, false) == 0 && !presence.lock(presenceByte, 1)) {
            presence.close();
            error = FILEerrInUse;
            openingFile = wasOpening;
            return;
        }
    }
    dmtrans t(&engine, dm, THRVcontext(), nullptr);
    TRANSbegin(t);
    unsigned char* h = nullptr;
    if (DMtakeUpdateLock(*this, t, true) && !DMgetBlock(engine, t, *this, 1, 0, h, false))
        TRANSsetError(t, DMerrDamaged, true);
    uint8_t remembered = 0;
    if (!t.pendingError && h)
        if (int e = checkVersion(*this, t, h, remembered))
            TRANSsetError(t, e, false);
    if (!t.pendingError && h && h[2] != 0)
        TRANSsetError(t, isLibrary ? DMerrLibraryUnusable : DMerrDataFileUnusable, false);
    if (!t.pendingError && DMreadHeader(*this, t, true, true) && DMgetBlock(engine, t, *this, 1, 0, h, false))
        lastCounter = BYTEgetLongBE(h + 502);
    // A library cut short can keep its header and class table whole while the classes are gone,
    // and would open as a library without them: every block its header hands out must be there.
    if (!t.pendingError && isLibrary && !holdsUsedBlocks(*this))
        TRANSsetError(t, DMerrDamaged, false);
    // The two tables' rows and the root of the index of the index table are made together at
    // the first open: a file that has some of them and not the others lost the rest.
    if (!t.pendingError && !(classRow.isSet() == indexRow.isSet() && indexRow.isSet() == indexRoot.isSet()))
        TRANSsetError(t, DMerrDamaged, false);
    if (!t.pendingError)
        systemBlocks(*this, t);
    if (!t.pendingError && openFileClassTable(t))
        openIndexTable(t);
    if (!t.pendingError && remembered && conversionBlocked(t)) {
        // Ending the open without committing puts the old version byte back with the rest.
        converted = false;
        TRANSsetError(t, errStaysOld, false);
    }
    error = TRANSend(t, t.pendingError == 0, false, false);
    openingFile = wasOpening;
}

dmdatafile::~dmdatafile()
{
    DMdropKeptLock(*this);
    delete lockTable;
    lockTable = nullptr;
    if (DMserviceTable().examinerForget)
        DMserviceTable().examinerForget(this);
    DMforgetProblems(*this);
    delete classTableBuffer;
    delete indexTableBuffer;
    classTableBuffer = indexTableBuffer = nullptr;
    while (classes)
        removeFileClass(classes);
    classTable = indexTable = nullptr;
    delete journal;
    journal = nullptr;
    for (int i = 1; i <= DMmaxSegments; ++i) {
        if (!segments[i].isOpen())
            continue;
        DMcacheDropFile(engine, &segments[i]);
        if (i == 1 && keepSegment1)
            continue;
        segments[i].close();
    }
    presence.close();
}

bool dmdatafile::internalDefinition(dmtrans& t, int code, recdef*& out)
{
    int error = 0;
    out = RECDEFinit(error);
    if (!out) {
        TRANSsetError(t, ERRnoMemory, false);
        return false;
    }
    const columnSpec* columns = nullptr;
    int count = 0;
    const char* prefix = "";
    if (code == codeClassTable) {
        columns = classTableColumns;
        count = static_cast<int>(std::size(classTableColumns));
        prefix = "HS";
    } else if (code == codeIndexTable) {
        columns = indexTableColumns;
        count = static_cast<int>(std::size(indexTableColumns));
        prefix = "HI";
    }
    for (int i = 0; i < count; ++i) {
        RECDEFsetColumnType(*out, i + 1,
                            fftdesc{columns[i].type, static_cast<int16_t>(columns[i].subtype), columns[i].length});
        str15 number;
        stri(i + 1, number);
        str15 name(prefix, STRtagInternal);
        name.concat(number);
        RECDEFsetColumnName(*out, i + 1, name);
    }
    return true;
}

bool dmdatafile::openFileClassTable(dmtrans& t)
{
    return openTable(*this, t, codeClassTable, 257, 25011, 512, classRow, classTable, classTableBuffer);
}

bool dmdatafile::openIndexTable(dmtrans& t)
{
    bool created = !indexRow.isSet();
    if (!openTable(*this, t, codeIndexTable, 258, 25012, 258, indexRow, indexTable, indexTableBuffer))
        return false;
    bool ok = true;
    if (indexRoot.isSet())
        ok = DMattachInternalIndex(*this, t);
    ok = ok && DMreadyInternalTables(*this, t);
    if (ok && created) {
        ok = DMcreateInternalIndexes(*this, t);
        // Indexes made from here on are numbered above the internal ones.
        indexTable->lastSequence = 16640;
        indexTable->descriptorChanged = 1;
        ok = ok && DMwriteClass(*classTable, t) && DMwriteClass(*indexTable, t);
    }
    if (!ok)
        TRANSsetError(t, DMerrDamaged, false);
    return ok;
}

bool dmdatafile::addFileClass(dmtrans& t, dmfileclass*& out, int32_t number, const strxxx& className,
                              const dmblockaddr& row)
{
    out = new (std::nothrow) dmfileclass(*this, number, className, row);
    if (!out) {
        TRANSsetError(t, ERRnoMemory, false);
        return false;
    }
    out->next = classes;
    if (classes)
        classes->prev = out;
    classes = out;
    if (classTable && classTableBuffer && !DMloadClass(*out, t, true, true)) {
        removeFileClass(out);
        out = nullptr;
        return false;
    }
    return true;
}

void dmdatafile::removeFileClass(dmfileclass* c)
{
    if (!c)
        return;
    if (c->prev)
        c->prev->next = c->next;
    else if (classes == c)
        classes = c->next;
    if (c->next)
        c->next->prev = c->prev;
    if (classTable == c)
        classTable = nullptr;
    if (indexTable == c)
        indexTable = nullptr;
    // Buffers still open on the class keep their rows but lose the class.
    while (dmbuffer* b = c->buffers) {
        DMsettled(b);  // the row it was handed, while its class is there to take it
        c->buffers = b->classNext;
        b->classNext = b->classPrev = nullptr;
        b->lockedAddress = dmblockaddr{};
        b->setFileClass(nullptr);
        DMbufferDropEntries(*b);
    }
    while (c->indexes)
        DMremoveIndexObject(*c, c->indexes);
    delete c;
}

int dmdatafile::claimExclusive(dmtrans&, const void* owner)
{
    if (!shared)
        return 0;
    if (exclusiveCount > 0) {
        if (exclusiveOwner != owner)
            return 1;
        ++exclusiveCount;
        return 0;
    }
    if (!readOnly) {
        // Alone when no other process holds its mark: our own is dropped for the test.
        presence.close();
        if (!segments[1].lock(presenceByte, 1)) {
            str255 n;
            name(n);
            if (presence.openResolvingLink(n, FILEfolder(), true, false) == 0)
                presence.lock(presenceByte, 1);
            return 1;
        }
    }
    DMcheckChangeCounter(*this);
    exclusiveCount = 1;
    exclusiveOwner = owner;
    return 0;
}

void dmdatafile::releaseExclusive(const void* owner, bool all)
{
    if (exclusiveCount == 0 || exclusiveOwner != owner)
        return;
    exclusiveCount = all ? 0 : exclusiveCount - 1;
    if (exclusiveCount > 0)
        return;
    exclusiveOwner = nullptr;
    if (readOnly)
        return;
    segments[1].unlock(presenceByte, 1);
    str255 n;
    name(n);
    if (presence.openResolvingLink(n, FILEfolder(), true, false) == 0)
        presence.lock(presenceByte, 1);
}

int dmdatafile::storeLocalisation(dmtrans& t)
{
    bool own = !t.active;
    dmtrans mine(&engine, dataManager, t.context, nullptr);
    dmtrans& use = own ? mine : t;
    if (own)
        TRANSbegin(mine);
    if (readOnly)
        TRANSsetError(use, DMerrReadOnly, false);
    unsigned char* p = nullptr;
    if (!use.pendingError && DMreadHeader(*this, use, false, true)) {
        if (!sortOrder.isSet() || !DMvalidBlock(*this, sortOrder.segment, sortOrder.block)) {
            sortOrder = systemBlock(*this, use, 0xFC, nullptr, 0);
            if (sortOrder.isSet())
                putHeaderAddress(*this, use, 12, sortOrder);
        }
        if (sortOrder.isSet() && DMgetBlock(engine, use, *this, sortOrder.segment, sortOrder.block, p, false)) {
            localisation = LOCcurrentTable();
            std::memset(p, 0, DMblockSize);
            std::memcpy(p, localisation.bytes(), 256);
            p[510] = p[511] = 0xFC;
            DMsetBlockDirty(p);
        }
    }
    return own ? TRANSend(mine, true, false, false) : use.pendingError;
}

bool dmdatafile::conversionBlocked(dmtrans& t) { return DMwalkEarlyClasses(*this, t, visitEarly); }
