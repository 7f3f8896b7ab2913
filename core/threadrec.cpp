// Per-thread state: see threadrec.h.
#include "core/threadrec.h"

#include <string>

#include "core/errors.h"
#include "core/services.h"
#include "core/texts.h"
#include "core/thread.h"

namespace {

// What the calling thread is running now: method context, record and execution context. The three
// belong together, so they are set and restored as one.
thread_local void* slotMethod = nullptr;
thread_local qthreadrec* slotRecord = nullptr;
thread_local qcontext* slotContext = nullptr;

// Without the null test, a record with no owner would count as main while no main context is
// registered.
bool isMainContext(qcontext* c) { return c && c == THRmainContext(); }

}  // namespace

void THRVsetSlots(void* methodContext, qthreadrec* record, qcontext* context)
{
    slotMethod = methodContext;
    slotRecord = record;
    slotContext = context;
}

void* THRVmethodContext() { return slotMethod; }
qthreadrec* THRVrecord() { return slotRecord; }
qcontext* THRVcontext() { return slotContext; }

// Makes context the current one of this thread for the lifetime of the object. The old slots are
// saved even when nothing is switched, so the destructor can restore them in every case.
qcontextSwitch::qcontextSwitch(qcontext* context)
    : entered_(THRlockEnter()), savedMethod_(slotMethod), savedRecord_(slotRecord), savedContext_(slotContext)
{
    // A null or already current context needs no lookup; the lock, if it is switched on, is still
    // held.
    if (!context || context == slotContext)
        return;
    const SVCexec& x = SVCexecServices();
    if (!x.recordsOf)
        return;
    void* method = nullptr;
    qthreadrec* record = nullptr;
    x.recordsOf(context, method, record);
    THRVsetSlots(method, record, context);
}

qcontextSwitch::~qcontextSwitch()
{
    // The slots go back before the lock is left. entered_ remembers whether the constructor took
    // the lock, as the switch may have changed since.
    THRVsetSlots(savedMethod_, savedRecord_, savedContext_);
    if (entered_)
        THRlockLeave();
}

// ---- qthreadrec

qthreadrec::qthreadrec(qcontext* o, const qthreadrec* templ) : owner(o)
{
    // A new record inherits the three options and the current data file from its template; error
    // state, search class and report class are not taken over.
    if (templ) {
        for (int i = 0; i < 3; ++i)
            options[i] = templ->options[i];
        currentDataFile = templ->currentDataFile;
    }
    // Services are function pointers that may be unset, so each is tested before its call, here
    // and throughout.
    const SVCprint& p = SVCprintServices();
    if (p.createSettings)
        printSettings = p.createSettings();
    const SVCexec& x = SVCexecServices();
    if (x.defaultTask)
        currentTask = x.defaultTask();
}

qthreadrec::~qthreadrec()
{
    // The compiled search and the report format are freed first, then the data and method layers
    // are told to drop the record while its members still exist. The print settings go last.
    const SVCdata& d = SVCdataServices();
    if (compiledSearch && d.freeSearch)
        d.freeSearch(compiledSearch);
    if (reportFormat && d.freeReportFormat)
        d.freeReportFormat(reportFormat);
    if (d.releaseRecord)
        d.releaseRecord(this);
    if (const SVCexec& x = SVCexecServices(); x.forgetRecord)
        x.forgetRecord(this);
    const SVCprint& p = SVCprintServices();
    if (printSettings && p.destroySettings)
        p.destroySettings(printSettings);
}

// ---- error variables

int RTsetErrCode(int n, const strxxx* t)
{
    // Stores an error in the record of the calling thread and hands back the number, so that
    // callers can return it directly. Without a record, or while capture is suspended, nothing is
    // stored.
    qthreadrec* rec = slotRecord;
    if (!rec || rec->suspendErrorCapture)
        return n;
    qcontextSwitch sw(rec->owner);
    rec->secondErrorValue = 0;
    str255 text;
    // A text from the caller is taken as it is and the number is not looked up.
    if (t && !t->isEmpty()) {
        text = *t;
    } else if (n != 0) {
        // Numbers above 100000 are looked up without that offset but stored with it: 101700 takes
        // text 1700 and is kept as 101700.
        int m = n > 100000 ? n - 100000 : n;
        // These numbers, given without a text, leave the stored code and text as they were.
        if (m >= 1650 && m <= 1681)
            return n;
        if (m == ERRcomposed) {
            text = ERRcomposedText;
            // The composed error brings its own number, which replaces n in the record and in the
            // result; the offset is put back on top.
            n = ERRcomposedNumber() + (n > 100000 ? 100000 : 0);
        } else if (m >= 100) {
            RESloadString(m, text);
        } else {
            // Numbers below 100 are not looked up themselves: they share text 1501, into which the
            // digits are inserted.
            RESloadString(1501, text);
            std::string digits = std::to_string(m);
            str15 value(digits.c_str(), STRtagNeutral);
            text.markersToNul();
            text.insertstrNul(value);
        }
    }
    // The code and its text are replaced together, so RTgetErrCode never pairs a new number with
    // an old text. Code 0 is stored like any other.
    rec->errorCode = n;
    rec->errorText = text;
    rec->lastErrorCode = n;
    return n;
}

void RTgetErrCode(int32_t& number, strxxx& text)
{
    qthreadrec* rec = slotRecord;
    // A thread without a record reads as no error: number 0 and an empty text.
    if (!rec) {
        number = 0;
        text.set("", STRtagNeutral);
        return;
    }
    qcontextSwitch sw(rec->owner);
    number = rec->errorCode;
    text = rec->errorText;
}

int32_t THRVlastErrorCode(const qthreadrec* record) { return record ? record->lastErrorCode : 0; }

// ---- current data file, main file, classes

void THRVsetCurrentDataFile(qthreadrec* rec, void* file, bool notify)
{
    if (!rec)
        return;
    qcontextSwitch sw(rec->owner);
    const SVCdata& d = SVCdataServices();
    // The file is checked against the data layer because the pointer may belong to a file that has
    // been closed.
    bool stillOpen = file && d.isOpenFile && d.isOpenFile(file);
    // Null always goes through, even when no file was current. Another file is accepted only while
    // it is open; otherwise the record keeps its present one.
    if (!file || (file != rec->currentDataFile && stillOpen)) {
        void* old = rec->currentDataFile;
        // The record changes before the libraries are told, and each of them gets both the old and
        // the new file.
        rec->currentDataFile = file;
        const SVClibrary& lib = SVClibraryServices();
        if (lib.openLibraries && d.dataFileChanged)
            for (void* library : lib.openLibraries())
                d.dataFileChanged(library, old, file, notify);
    }
    // The IDE and the debugger are told about the main context's data file alone; worker records
    // change silently.
    if (isMainContext(rec->owner)) {
        if (file && SVClibraryServices().sendIdeEvent) {
            str255 name;
            if (d.dataFileName)
                d.dataFileName(file, name);
            SVClibraryServices().sendIdeEvent("$v4_curdatafile", name);
        }
        const SVCdebugger& design = SVCdebuggerServices();
        if (design.showDataFile)
            design.showDataFile(file);
    }
    // Binds to the record's file and not to the argument, since a file that was refused above
    // leaves the old one current.
    if (d.mainFileDataFile && d.bindMainFile && d.mainFileDataFile(rec))
        d.bindMainFile(rec, rec->currentDataFile);
}

void THRVdataFileClosed(qthreadrec* rec, void* file)
{
    if (!rec || !file)
        return;
    qcontextSwitch sw(rec->owner);
    const SVCdata& d = SVCdataServices();
    // A main file that lives in the closing data file is unbound first, whether or not that data
    // file is the current one.
    if (d.mainFileDataFile && d.bindMainFile && d.mainFileDataFile(rec) == file)
        d.bindMainFile(rec, nullptr);
    if (rec->currentDataFile == file) {
        // Another open data file takes over with full notification. When there is none, the field
        // is simply cleared and the libraries are not called.
        void* other = d.otherOpenDataFile ? d.otherOpenDataFile(file) : nullptr;
        if (other)
            THRVsetCurrentDataFile(rec, other, true);
        else
            rec->currentDataFile = nullptr;
    }
}

void THRVinstanceClosed(qthreadrec* rec, void* library)
{
    if (!rec || !library)
        return;
    qcontextSwitch sw(rec->owner);
    const SVCdata& d = SVCdataServices();
    // Clearing goes through the setters so that the compiled search and the report format built
    // from the library's classes are freed along with the references.
    if (rec->searchClass.library == library)
        THRVsetSearchClass(rec, {});
    if (rec->reportClass.library == library)
        THRVsetReportClass(rec, {});
    if (d.forgetListOf)
        d.forgetListOf(rec, library);
}

void THRVsetMainFile(qthreadrec* rec, const FVALREF* reference)
{
    if (!rec)
        return;
    qcontextSwitch sw(rec->owner);
    const SVCdata& d = SVCdataServices();
    if (d.setMainFile)
        d.setMainFile(rec, reference);
}

THRVmainFileAnswers THRVmainFileQueries(qthreadrec* rec)
{
    const SVCdata& d = SVCdataServices();
    THRVmainFileAnswers a;
    // Without a main file the default answers are returned, with set left as it was constructed.
    if (!rec || !d.mainFileDataFile || !d.mainFileDataFile(rec))
        return a;
    a.set = true;
    a.countIsZero = d.mainFileCountIsZero && d.mainFileCountIsZero(rec);
    a.recordState = d.mainFileRecordState ? d.mainFileRecordState(rec) : 0;
    return a;
}

void THRVsetReportClass(qthreadrec* rec, THRVclassRef ref)
{
    if (!rec)
        return;
    const SVCdata& d = SVCdataServices();
    if (rec->reportFormat && d.freeReportFormat)
        d.freeReportFormat(rec->reportFormat);
    // Cleared before the rebuild: with a null class or no build service, the field would otherwise
    // keep pointing at the freed format.
    rec->reportFormat = nullptr;
    rec->reportClass = ref;
    if (!ref.isNull() && d.buildReportFormat)
        rec->reportFormat = d.buildReportFormat(ref);
}

void THRVsetSearchClass(qthreadrec* rec, THRVclassRef ref)
{
    if (!rec)
        return;
    qcontextSwitch sw(rec->owner);
    const SVCdata& d = SVCdataServices();
    if (rec->compiledSearch && d.freeSearch)
        d.freeSearch(rec->compiledSearch);
    // The compiled form belongs to the old class. Unlike the report format it is not rebuilt here;
    // the pointer and the state are just reset.
    rec->compiledSearch = nullptr;
    rec->searchState = 0;
    rec->searchClass = ref;
}

void THRVendDataWork(qthreadrec* rec)
{
    if (!rec)
        return;
    qcontextSwitch sw(rec->owner);
    const SVCdata& d = SVCdataServices();
    // slotMethod is read after the switch, so the call gets the method context belonging to the
    // record's owner and not the caller's.
    if (d.endWork)
        d.endWork(slotMethod, rec->options[1]);
    rec->workCounter = 0;
}
