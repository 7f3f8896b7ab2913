// The library file: opening, creating and closing, the transaction of an operation, the row
// buffer and the library block. See libfile.h.
#include "library/libfile.h"

#include <cstring>

#include "calc/vartable.h"
#include "core/errors.h"
#include "core/texts.h"
#include "datafile/datafile.h"
#include "datafile/dataman.h"
#include "datafile/errnums.h"
#include "datafile/fileclass.h"
#include "datafile/filemanager.h"
#include "datafile/index.h"
#include "datafile/records.h"
#include "datafile/slotmaint.h"
#include "datafile/threadctx.h"
#include "datafile/transaction.h"
#include "library/classcache.h"
#include "library/classrecords.h"
#include "library/conversion.h"
#include "library/errnums.h"
#include "library/openlibs.h"
#include "library/services.h"
#include "library/systables.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

// Opens, creates, converts and closes the data file behind one library, and gives the class table
// code its transactions and row buffer. open() runs openFile and prepareClassTable, then makes the
// library record of a new file and checks the block inside one update, and only afterwards looks
// at the record version and converts. A work object joins the transaction in progress or begins
// its own, so nested operations commit or fail together. dataFile, classTable_ and row_ belong
// together: the last two are dropped before the data file is removed.
constexpr const char* moduleTag = "APPFILE";

constexpr int textClassTable = 25013;
constexpr int textOlderExtension = 455;
constexpr int errNoLocks = 1276;
constexpr int errNoList = 25228;
constexpr int errFileInUse = 1204;
constexpr int libraryRecordConstant = 627;
constexpr int32_t defaultColour = static_cast<int32_t>(0x80000031);
constexpr int libraryRecordVersion = 8193;

// The data manager the libraries use when none runs: attached with the first open library and
// detached with the last.
dmresolver* ownManager = nullptr;
// Counts only the libraries that acquireManager gave ownManager through its own attach path; a
// manager found running is handed out uncounted.
int managerUsers = 0;

dmresolver* acquireManager()
{
    if (dmresolver* running = DMdataManager())
        return running;
    if (!ownManager && DMattachDataManager(ownManager) != 0)
        ownManager = nullptr;
    if (ownManager)
        ++managerUsers;
    return ownManager;
}

void releaseManager(dmresolver* dm)
{
    // The order of the tests matters: the count goes down only for ownManager, so releasing null
    // or another manager changes nothing.
    if (dm && dm == ownManager && --managerUsers == 0) {
        DMdetachDataManager(ownManager);
        ownManager = nullptr;
    }
}

void classTableName(str255& out) { RESloadString(textClassTable, out); }

}  // namespace

// ---- the record definition of the class table ----

recdef* tqappfile::classTableDefinition()
{
    static recdef* shared = nullptr;
    if (!shared) {
        int error = 0;
        shared = RECDEFinit(error);
        if (!shared)
            ERRoutOfMemory(moduleTag, __LINE__);
        // The order must follow the LIBcol numbers: types[0] describes column 1, types[10] column
        // 11, the class record. prepareClassTable compares the stored table with this definition,
        // so a change here makes existing libraries go through DMchangeSlotDef at their next
        // writable open.
        const fftdesc types[LIBcolumnCount] = {
            {fftSequence, 0, 0}, {fftChar, 0, 255},  {fftChar, 0, 255}, {fftInteger, 32, 0}, {fftInteger, 0, 0},
            {fftDate, 7, 0},     {fftDate, 7, 0},    {fftBinary, 0, 0}, {fftBinary, 0, 0},   {fftInteger, 0, 0},
            {fftBinary, 0, 0},   {fftInteger, 0, 0}, {fftBinary, 0, 0}, {fftBinary, 0, 0},   {fftBinary, 0, 0},
        };
        for (int c = 1; c <= LIBcolumnCount; ++c) {
            RECDEFsetColumnType(*shared, c, types[c - 1]);
            char name[8];
            std::snprintf(name, sizeof name, "HA%d", c);
            RECDEFsetColumnName(*shared, c, str255(name, STRtagInternal));
        }
        RECDEFkeyPart part;
        part.column = LIBcolName;
        // Names that agree in their first 12 characters share this part of the key, for instance
        // CustomerOrderList and CustomerOrderLine, so an index hit alone does not prove that the
        // whole name matches.
        part.characters = 12;
        part.first = 1;  // without regard to case
        RECDEFputKey(*shared, 1, part, 0);
        RECDEFkeyPart kind;
        kind.column = LIBcolKind;
        RECDEFaddKeyPart(*shared, 1, kind);
        RECDEFkeyPart flags;
        flags.column = LIBcolFlags;
        RECDEFaddKeyPart(*shared, 1, flags);
        shared->changed = 0;
    }
    int error = 0;
    recdef* copy = RECDEFinitFrom(*shared, error);
    if (!copy)
        ERRoutOfMemory(moduleTag, __LINE__);
    return copy;
}

// ---- construction ----

tqappfile::tqappfile() { fileName_.set("", STRtagOs); }

tqappfile::~tqappfile()
{
    // Its file class and class variable groups go with it, in every context.
    VARTfreeOwnerGroups(this);
    // Before the cache is dropped, because close() still saves changed classes from it.
    close();
    LIBcache::get().dropLibrary(this);
}

void tqappfile::release() { libfile::release(); }

// ---- the transaction of an operation ----

tqappfile::work::work(tqappfile& library) : lib_(library)
{
    // Joined: own_ stays false, so end() neither commits nor discards anything and only hands the
    // result back. The caller has to pass an error on to whoever owns the transaction.
    if (lib_.update_) {
        t_ = lib_.update_;
        return;
    }
    t_ = new dmtrans(DMfileManagerGet(), lib_.dm_, nullptr, nullptr);
    own_ = true;
    TRANSbegin(*t_);
    // Published in the library, so that a work made further down the call chain joins this
    // transaction instead of beginning a second one.
    lib_.update_ = t_;
}

tqappfile::work::~work()
{
    // A path that leaves without calling end() is thrown away, since any result other than 0
    // prevents the commit.
    if (own_ && !ended_)
        end(1);
}

int tqappfile::work::ready()
{
    if (!lib_.dataFile || !lib_.classTable_ || !lib_.row_)
        return LIBerrNotOpen;
    if (!DMprepareClass(*lib_.classTable_, *t_, false))
        return t_->pendingError ? t_->pendingError : DMerrClassGone;
    return 0;
}

int tqappfile::work::end(int result)
{
    if (!own_ || ended_)
        return result;
    ended_ = true;
    // An error left pending in the transaction prevents the commit even when the caller reports
    // success.
    bool commit = result == 0 && t_->pendingError == 0;
    int e = TRANSend(*t_, commit, false, false);
    // The row buffer may still point at the transaction that is deleted below.
    if (lib_.row_)
        lib_.row_->transaction = nullptr;
    lib_.update_ = nullptr;
    delete t_;
    // After this t() must not be called any more; arguments of end() that use it are evaluated
    // before the call and are fine.
    t_ = nullptr;
    return result ? result : e;
}

bool tqappfile::beginUpdate()
{
    if (!dataFile)
        return false;
    // The depth goes up on every call, but only the outermost one begins a transaction, and only
    // if no work has one open. Two nested calls give depth 2; the first endUpdate lowers it to 1
    // and the second ends the transaction.
    if (updateDepth_++ == 0 && !update_) {
        update_ = new dmtrans(DMfileManagerGet(), dm_, nullptr, nullptr);
        TRANSbegin(*update_);
        ownsUpdate_ = true;
    }
    return true;
}

void tqappfile::endUpdate()
{
    // An extra call at depth 0 is ignored. At the outermost level a transaction that a work began
    // is left for that work to end.
    if (updateDepth_ == 0 || --updateDepth_ > 0 || !ownsUpdate_)
        return;
    ownsUpdate_ = false;
    dmtrans* t = update_;
    update_ = nullptr;
    // updateFailed_ and flushOnEnd_ apply to this one update and are reset below, so that the next
    // one does not inherit them.
    TRANSend(*t, t->pendingError == 0 && !updateFailed_, false, flushOnEnd_);
    updateFailed_ = false;
    flushOnEnd_ = false;
    if (row_)
        row_->transaction = nullptr;
    delete t;
}

// ---- rows ----

int tqappfile::seekRow(dmtrans& t, int32_t number)
{
    if (!row_)
        return LIBerrNotOpen;
    DMindexEntry* e = row_->findColumnIndex(LIBcolNumber);
    if (!e)
        return DMerrNoIndex;
    dmindex& ix = *e->index;
    // The key is made from the row buffer itself: the wanted number stands in for the sequence
    // while makeKey runs, then the kept value goes back, so a failed search leaves the buffer's
    // row as it was.
    int32_t kept = row_->getHidden(-1);
    row_->setHidden(-1, number);
    unsigned char wanted[DMindexMaxKey + 1] = {};
    ix.key.makeKey(row_, wanted);
    row_->setHidden(-1, kept);
    DMindexHit hit;
    int r = DMindexSeek(ix, t, wanted, ix.valueParts(), false, hit);
    if (r)
        return r;
    // A successful seek is not yet a match: if 300 is wanted and the entry found is 305, the class
    // does not exist.
    if (ix.key.compare(hit.key, wanted, ix.valueParts()) != 0)
        return DMerrNoRecord;
    // The row already current is not read again, unless the file changed since it was read.
    if (row_->hasCurrent() && row_->address == hit.address && row_->isLoaded() && row_->sequence == uint32_t(number) &&
        row_->loadedGeneration == dataFile->generation && !row_->isChangedDeep())
        return 0;
    // Reached for another row, for a row read before the file changed, and for a buffer with
    // unsaved changes, which this read replaces.
    row_->transaction = &t;
    return DMreadRecord(t, *row_, hit.address, false);
}

dmbuffer* tqappfile::newRow(dmtrans& t) { return classTable_ ? DMmakeClassBuffer(*classTable_, t) : nullptr; }

int tqappfile::updateRow(dmtrans& t)
{
    // Set again here because the end of an earlier operation clears it and seekRow does not set it
    // when the row was already current. row_ itself is not tested: a row must have been made
    // current first.
    row_->transaction = &t;
    return mapError(DMupdateRecord(t, *row_));
}

int32_t tqappfile::validatedFlags()
{
    int32_t flags = row_->getLong(LIBcolFlags);
    int32_t check = row_->getLong(LIBcolCheck);
    int32_t number = static_cast<int32_t>(row_->sequence);
    // A mismatch drops all stored flags and answers hidden. If the flags of a row go from 0 to 2
    // without a new check value, the answer is 1, not 2. identityStamp must be set before this is
    // used.
    return check == LIBflagsCheck(identityStamp, number, flags) ? flags : LIBflagHidden;
}

int tqappfile::mapError(int error)
{
    // Turns data file errors into the library's own numbers; codes not listed, and 0 for success,
    // pass unchanged.
    switch (error) {
    case DMerrDamaged: return LIBerrNotLibrary;
    case DMerrFull:
    case LIBdmErrFileDamaged1206: return LIBerrFileDamaged;
    case DMerrNotOpen:
    case LIBdmErrTableDamaged1029:
    case DMerrIndexBroken:
    case DMerrIndexNotMade:
    case DMerrClassGone:
    case LIBdmErrTableDamaged1271: return LIBerrClassTableDamaged;
    default: return error;
    }
}

void tqappfile::runtimeError(int code, const strxxx& text)
{
    str255 message;
    message.set("appfile ", STRtagNeutral);
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d: ", code);
    // Code 3 with the text Orders reads "appfile 3: Orders".
    message.concat(digits, static_cast<int>(std::strlen(digits)), STRtagNeutral);
    message.concat(text);
    RTreportRuntimeError("appfile", code, ERRruntime, &message);
}

void tqappfile::runtimeError(int code, int32_t number)
{
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", number);
    runtimeError(code, str255(digits, STRtagNeutral));
}

// ---- the library block ----

bool tqappfile::readBlock(dmtrans&, LIBblock& out, int& error)
{
    error = 0;
    crb* record = nullptr;
    if (int e = getClassRecord(LIBlibraryRecord, record, false)) {
        // Only "too old" keeps its own number; any other failure to get the record means that this
        // is not a library.
        error = e == LIBerrTooOld ? LIBerrTooOld : LIBerrNotLibrary;
        return false;
    }
    bool ok = LIBreadSlotBytes(*record, LIBslotBlock, out.bytes, LIBblockSize);
    // The bytes are copied by now, so the record goes back on both outcomes, before ok is looked
    // at.
    releaseClassRecord(LIBlibraryRecord);
    if (!ok) {
        error = LIBerrNotLibrary;
        return false;
    }
    LIBscramble(out.bytes, LIBblockSize);
    return true;
}

int tqappfile::writeBlock(dmtrans&, const LIBblock& block)
{
    crb* record = nullptr;
    if (int e = getClassRecord(LIBlibraryRecord, record, false))
        return e;
    // A copy is scrambled, so the caller's block stays readable. Scrambling the same bytes twice
    // would store them plain.
    LIBblock scrambled = block;
    LIBscramble(scrambled.bytes, LIBblockSize);
    LIBwriteSlotBytes(*record, LIBslotBlock, scrambled.bytes, LIBblockSize);
    setClassChanged(LIBlibraryRecord, true);
    int e = writeBackClass(LIBlibraryRecord, nullptr);
    releaseClassRecord(LIBlibraryRecord);
    return e;
}

int tqappfile::makePrivateToTask()
{
    if (!dataFile)
        return LIBerrNotOpen;
    work w(*this);
    LIBblock block;
    int error = 0;
    if (!readBlock(w.t(), block, error))
        return w.end(error);
    block.setPrivateToTask();
    error = writeBlock(w.t(), block);
    if (!error)
        privateToTask = true;
    return w.end(error);
}

int tqappfile::setReadOnly(bool on)
{
    if (!dataFile)
        return LIBerrNotOpen;
    if (dataFile->readOnly == on)
        return 0;
    // The data file is opened again in the other mode; the class table's objects go with it.
    str255 name;
    dataFile->name(name);
    bool shared = dataFile->shared;
    // The row buffer and the class pointer hang on the data file object, so they go before it does
    // and are made anew after the reopening.
    delete row_;
    row_ = nullptr;
    classTable_ = nullptr;
    DMremoveOpenFile(dataFile, false);
    dataFile = nullptr;
    int error = DMopenDataFileObject(dm_, dataFile, name, FILEfolder(), shared, on, 1, nullptr, true);
    // If the new mode is refused, the old one is tried, so that the library stays usable.
    if (error)
        error = DMopenDataFileObject(dm_, dataFile, name, FILEfolder(), shared, !on, 1, nullptr, true);
    if (error) {
        dataFile = nullptr;
        close();
        return error;
    }
    readOnly = dataFile->readOnly;
    work w(*this);
    str255 table;
    classTableName(table);
    classTable_ = DMclassByName(*dataFile, w.t(), table, true, true);
    row_ = classTable_ ? newRow(w.t()) : nullptr;
    // A fallback to the old mode shows here: with writing asked for and only reading granted,
    // readOnly differs from on and the answer is DMerrReadOnly, although the library is open.
    return w.end(row_ ? (readOnly == on ? 0 : DMerrReadOnly) : LIBerrNotLibrary);
}

// ---- opening ----

int tqappfile::openFile(const strxxx& fileName, const FILEfolder& folder, const LIBopenArgs& args)
{
    createdFile_ = false;
    if (args.create) {
        if (int e = DMcreateDataFile(fileName, folder, true, false, nullptr, !args.writtenWhole))
            return e;
        // Set only after the file was really made: if DMcreateDataFile fails, open() must not
        // delete whatever stands under that name.
        createdFile_ = true;
    }
    int option = libfile::noQuestions() ? 1 : 0;
    const bool durable = !args.writtenWhole;
    int error = DMopenDataFileObject(dm_, dataFile, fileName, folder, args.shared, args.readOnly, option, nullptr,
                                     true, durable);
    // A shared open that fails for want of locks is tried once more unshared.
    if (error == errNoLocks && args.shared)
        error = DMopenDataFileObject(dm_, dataFile, fileName, folder, false, args.readOnly, option, nullptr, true,
                                     durable);
    if (!error) {
        // The engine hands out the one object of a file that is open already: a second library
        // object must not share it (its close would free the file under the first).
        for (libfile* l = libfile::firstObject(); l; l = l->nextObject())
            if (l != this && l->isOpen() && static_cast<tqappfile*>(l)->dataFile == dataFile) {
                // Only the pointer is forgotten. The file belongs to the other library, and with
                // dataFile null the close() that follows leaves it alone.
                dataFile = nullptr;
                return errFileInUse;
            }
    }
    if (error) {
        dataFile = nullptr;
        str255 text;
        // The comma loads the text and then tests its length: an error number without a text is
        // answered as LIBerrNotLibrary, so the caller gets a number that can be shown.
        if (error == errNoList || (RESloadString(error, text), text.length() == 0))
            error = LIBerrNotLibrary;
        return error;
    }
    // Taken from the file, not from the arguments, because the mode obtained can differ from the
    // one asked for.
    readOnly = dataFile->readOnly;
    dataFile->name(fileName_);
    return 0;
}

// The class table: found (its definition brought up to date), or made when creating.
int tqappfile::prepareClassTable(const LIBopenArgs& args)
{
    str255 table;
    classTableName(table);
    int32_t number = 0;
    {
        // This lookup has a work of its own that ends before the definition is changed below. Only
        // the class number is kept, not the pointer.
        work w(*this);
        dmfileclass* c = DMclassByName(*dataFile, w.t(), table, true, true);
        number = c ? c->number : 0;
        w.end(0);
    }
    if (number && !args.create && !readOnly) {
        recdef* def = classTableDefinition();
        DMslotComparison cmp;
        int converted = 0;
        // If the comparison itself fails, nothing is converted and the open goes on with the
        // stored definition.
        if (DMcompareSlotDef(*dataFile, number, *def, cmp) == 0 && (cmp.category != 0 || cmp.definitionChanged)) {
            const LIBservices& s = LIBserviceTable();
            str255 text;
            RESloadString(12023, text);
            if (s.workingOpen)
                s.workingOpen(text);
            // Despite its name, converted holds an error number: 0 means that the change
            // succeeded.
            converted = DMchangeSlotDef(*dataFile, number, *def, cmp.category ? 0 : 3);
            if (s.workingClose)
                s.workingClose();
        }
        RECDEFdelete(def);
        // A class table that could not be brought up to date (its stored definition damaged, say)
        // is left as it was and the library does not open: read through the old definition its
        // rows would not say what they hold.
        if (converted)
            return converted;
    }
    work w(*this);
    if (number)
        classTable_ = DMclassByNumber(*dataFile, w.t(), number, true);
    else if (args.create) {
        recdef* def = classTableDefinition();
        classTable_ = DMcreateClass(w.t(), *dataFile, table, *def, nullptr, 0);
        RECDEFdelete(def);
    }
    if (!classTable_)
        return w.end(w.t().pendingError ? w.t().pendingError : LIBerrNotLibrary);
    row_ = newRow(w.t());
    if (!row_)
        return w.end(w.t().pendingError ? w.t().pendingError : LIBerrNotLibrary);
    return w.end(0);
}

int tqappfile::createLibraryRecord(dmtrans& t)
{
    LIBblock block;
    block.initialise();
    // Set before the row is inserted, because the check value of a class's flags depends on the
    // stamp.
    identityStamp = block.stamp();
    int error = 0;
    crb* record = LIBnewClassRecord(LIBkindLibraryRecord, error);
    if (!record)
        return error ? error : LIBerrNoMemory;
    // writeBlock cannot be used yet: it fetches the library record, which exists only after the
    // insert below.
    LIBblock scrambled = block;
    LIBscramble(scrambled.bytes, LIBblockSize);
    LIBwriteSlotBytes(*record, LIBslotBlock, scrambled.bytes, LIBblockSize);
    record->setLong(34, libraryRecordConstant);
    record->setLong(32, defaultColour);
    record->setLong(38, libraryRecordVersion);
    str255 none;
    int32_t number = LIBlibraryRecord;
    error = LIBinsertClassRow(*this, t, none, LIBkindLibraryRecord, number, *record);
    // The record still belongs to this method after the insert and is deleted whether that
    // succeeded or not.
    delete record;
    return error;
}

int tqappfile::checkBlock(const LIBopenArgs&)
{
    work w(*this);
    LIBblock block;
    int error = 0;
    if (!readBlock(w.t(), block, error))
        return w.end(error);
    int version = block.version();
    identityStamp = block.stamp();
    privateToTask = block.privateToTask();
    uint32_t check = block.checkWord();
    // LIBcheckWordOf never answers the stamp itself, so equality marks an older block: stamp 5
    // with check word 5 gives version 0, which is brought up to date below. Any other word has to
    // match the computed one.
    if (check == block.stamp())
        version = 0;
    else if (check == 0 || check != LIBcheckWordOf(block.stamp()))
        return w.end(LIBerrNotLibrary);
    // Comes before the test for a newer version, so a read-only library passes with any version
    // number and is not rewritten.
    if (readOnly || version == LIBblockVersion)
        return w.end(0);
    if (version > LIBblockVersion)
        return w.end(LIBerrNotLibrary);
    if (!libfile::noQuestions() && !libfile::confirmConversion(508, fileName_))
        return w.end(LIBerrNotLibrary);
    block.setVersion(LIBblockVersion);
    block.renewCheckWord();
    // In open() this work joins the update, so the end() calls here only return the error; open()
    // then marks the update as failed.
    if (writeBlock(w.t(), block))
        return w.end(LIBerrNotLibrary);
    return w.end(0);
}

int tqappfile::open(const strxxx& fileName, const FILEfolder& folder, const LIBopenArgs& args, bool& convertedOut)
{
    convertedOut = false;
    if (isOpen())
        close();
    rowListingReported_ = false;
    rowsLost_ = false;
    dm_ = acquireManager();
    if (!dm_)
        return LIBerrNoMemory;
    const LIBservices& s = LIBserviceTable();
    int error = openFile(fileName, folder, args);
    if (!error)
        error = prepareClassTable(args);
    // From here the library record, the block check and the system tables share one transaction.
    // What prepareClassTable did has been ended before.
    if (!error && !beginUpdate())
        error = LIBerrUpdateRefused;
    bool updating = !error;
    if (!error && args.create) {
        flushOnEnd_ = true;
        error = createLibraryRecord(*update_);
    }
    if (!error)
        error = checkBlock(args);
    if (!error) {
        // checkBlock put the record through the class cache; dropping it makes the next reader
        // load it afresh.
        dropClass(LIBlibraryRecord);
        if (args.setUp && args.create && s.createSystemTables)
            error = s.createSystemTables(*this);
    }
    if (updating) {
        // Must be set before endUpdate, which would otherwise commit what was written before the
        // error.
        if (error)
            updateFailed_ = true;
        endUpdate();
    }
    if (error) {
        // The manager is released exactly once: without a data file close() returns at once and
        // the next line releases it; otherwise close() has done so and set dm_ to null, which
        // releaseManager ignores.
        close();
        releaseManager(dm_);
        dm_ = nullptr;
        // After close(), so that the file is no longer open when it is deleted.
        if (createdFile_ && !args.keepFile)
            FILEdelete(fileName, folder);
        return mapError(error);
    }
    // The format version of the library record's class record.
    crb* record = nullptr;
    error = getClassRecord(LIBlibraryRecord, record, false);
    int version = error ? 0 : record->getLong(LIBslotVersion);
    if (!error)
        releaseClassRecord(LIBlibraryRecord);
    // Versions up to 2 are refused; 3 to 5 are converted if the library can be written and open
    // unconverted if it is read-only; 6 and above open as they are.
    if (!error && version <= 2)
        error = LIBerrTooOld;
    else if (!error && version < LIBrecordVersion && !readOnly) {
        bool classesConverted = false;
        if (!CONVlibrary(*this, version, classesConverted))
            error = LIBerrConversion;
        else {
            converted = true;
            convertedOut = true;
        }
    }
    if (error) {
        close();
        return error;
    }
    if (args.setUp && s.loadIcons)
        s.loadIcons(*this);
    if (args.setUp)
        LIBloadSystemTables(*this);
    // Last, so that the listener finds the library converted and its system tables loaded.
    if (s.ideNotify)
        s.ideNotify("$v4_openlibrary", *this);
    return 0;
}

// ---- closing ----

void tqappfile::close()
{
    if (!dataFile)
        return;
    const LIBservices& s = LIBserviceTable();
    bool matched = false;
    if (converted) {
        str255 older;
        RESloadString(textOlderExtension, older);
        int n = fileName_.length();
        // Looks for a dot and three characters after at least one other: "x.abc" has length 5 and
        // its dot at index 1, while ".abc" with length 4 is passed over.
        matched = older.length() == 3 && n > 4 && fileName_.chars()[n - 4] == '.' &&
                  str255(3, fileName_.chars() + n - 3, fileName_.tag()).compare(older, true) == 0;
    }
    release();
    // Saving needs the data file and its class table, so it comes before both are dropped, and
    // before the classes leave the cache.
    saveChangedClasses();
    dropLibraryClasses();
    // Unwinds updates left open; the outermost endUpdate commits unless the update has failed.
    while (updateDepth_ > 0)
        endUpdate();
    delete row_;
    row_ = nullptr;
    classTable_ = nullptr;
    DMremoveOpenFile(dataFile, false);
    dataFile = nullptr;
    releaseManager(dm_);
    dm_ = nullptr;
    // The data file is gone by now, so getFileName answers an empty text to the listener.
    if (s.ideNotify)
        s.ideNotify("$v4_closelibrary", *this);
    // Only now, with the data file closed, is it renamed on disk.
    renameConverted(matched);
    converted = false;
    systemTables.reset();
}

void tqappfile::renameConverted(bool matched)
{
    if (!matched)
        return;
    str255 extension;
    RESloadString(APPlibOptionFlag() ? 458 : 440, extension);
    // The new extension is copied over the last three characters in place, so another length would
    // not fit.
    if (extension.length() != 3)
        return;
    str255 renamed = fileName_;
    int n = renamed.length();
    std::memcpy(renamed.chars() + n - 3, extension.cstring(renamed.tag()), 3);
    // A failed rename is not an error: the file and fileName_ both keep the old name.
    if (LIBrenameFile(fileName_, renamed) != 0)
        return;
    const LIBservices& s = LIBserviceTable();
    if (s.recentReplace)
        s.recentReplace(fileName_, renamed);
    fileName_ = renamed;
}

void tqappfile::getFileName(strxxx& out) const
{
    // fileName_ keeps its text after closing, so the test makes a closed library answer an empty
    // name.
    if (dataFile)
        out.set(fileName_.chars(), fileName_.length(), fileName_.tag());
    else
        out.set("", STRtagOs);
}

bool tqappfile::isSameFile(const strxxx& name, const FILEfolder& folder) const
{
    if (!dataFile)
        return false;
    str255 full;
    full.set(name.chars(), name.length(), name.tag());
    // The name is completed with its folder first, because fileName_ is compared as a whole path.
    FILEprefixFolder(full, folder);
    return LIBsamePath(full, fileName_);
}
