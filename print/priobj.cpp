// print/priobj: print-output objects and their global list.
#include "print/priobj.h"

#include "core/command.h"
#include "print/destination.h"
#include "print/printapi.h"
#include "print/prinums.h"
#include "platform/shell.h"
#include "windows/working.h"

namespace {

// Runs one print from open to close and keeps a doubly linked list of the objects that do so.
// open() takes a hold on the print system, checks the settings, opens the document and may put up
// a working message; close() undoes this in turn and may delete the object. The document reports
// its own deletion through message(), so either side can go first. The state bits decide which
// path deletes the object, and the list functions at the end work on whatever is still linked.
priobj* head = nullptr;
priobj* workingHolder = nullptr;  // the object whose working message shows
PRIconfirmFn confirmJob = nullptr;
std::int32_t lastPages = 0;
std::int32_t lastRecords = 0;

// A null library matches every object.
bool ownedBy(const priobj& p, void* library) { return !library || p.ownerLibrary == library; }

}  // namespace

priobj::priobj()
{
    PRIsettingsDefaults(settings);
    next = head;
    if (head)
        head->previous = this;
    head = this;
    request.options = PRIoptOutputPages;
    request.settings = &settings;
    request.callbackObject = this;
}

priobj::~priobj()
{
    if (previous)
        previous->next = next;
    else if (head == this)
        head = next;
    if (next)
        next->previous = previous;
    if (workingHolder == this)
        workingHolder = nullptr;
    delete workingToken;
    // An object that goes without closing (its document went first) gives its use back too.
    if (enteredJob_)
        PRIunholdJob();
}

std::int32_t priobj::message(PRIdocument& document, int message, std::int32_t, void*)
{
    if (message == PRImsgDelete) {
        // The document is going: forget it. The object itself goes only when it was asked to and
        // is not in the middle of closing (close deletes it then).
        request.document = nullptr;
        // Example: state 0x11 (open, delete when closed) becomes 0x10 and the object deletes
        // itself; 0x1B becomes 0x1A, whose closed bit 0x02 leaves the deletion to close().
        state &= std::uint8_t(~PRIobjOpen);
        if ((state & PRIobjDeleteWhenClosed) && !(state & PRIobjClosed))
            delete this;
        return 0;
    }
    (void)document;
    return 0;
}

int priobj::open(const strxxx* title, bool confirm)
{
    if (state & PRIobjOpen)
        return 0;
    if (!enteredJob_) {
        // The hold is taken once per object: after a failed open it stays, so a second try does
        // not take another, and close() or the destructor gives it back.
        if (int e = PRIholdJob())
            return e;
        enteredJob_ = true;
    }
    str255 name;
    if (title)
        name = *title;
    if (name.isEmpty() && !ownerName.empty())
        name.set(ownerName.c_str(), STRtagInternal);
    if (int e = PRDcheckSettings(settings))
        return e;
    state |= PRIobjOpen;
    request.name = &name;
    request.fontOwner = fontTables;
    const int e = PRIopenDocument(request);
    // The request pointed at a local string, which must not be reachable once this function
    // returns.
    request.name = nullptr;
    if (e) {
        state &= std::uint8_t(~PRIobjOpen);
        return e;
    }
    if (confirm && settings.destination == PRDprinter && confirmJob) {
        if (int c = confirmJob(settings)) {
            // The open bit stays set on this path, so the caller still has to close the object
            // after a refused job.
            PRIsetDocumentError(request.document, c);
            return c;
        }
    }
    // A server shows no windows.
    if (!APPserverMode() && !PRGisActive() && !workingHolder) {
        PRDinfo info;
        PRDgetInfo(settings.destination, info);
        str255 text;
        text.set(info.name.chars(), info.name.length(), info.name.tag());
        PRGopenWithText(nullptr, true, false, REPtextWorking, &text, 0, false, nullptr);
        workingToken = new qcmdevent(0);
        workingHolder = this;
        state |= PRIobjShowsWorking;
    }
    return 0;
}

int priobj::close(bool force)
{
    state |= PRIobjCloseRequested;
    // With a method still running only the request is recorded, and the object stays as it is; a
    // later close() has to do the work.
    if (!(state & PRIobjOpen) || (state & PRIobjClosed) || methodNesting > 0) {
        if (PRIisPrintObject(this) && !(state & PRIobjOpen) && methodNesting == 0) {
            delete this;  // gives back its use of the print system
        }
        return 0;
    }
    // Set before the document is ended, because message() does not delete the object while this
    // bit is on and the lines below still use it.
    state |= PRIobjClosed;
    const bool showed = (state & PRIobjShowsWorking) != 0;
    if (showed) {
        if (workingHolder == this)
            workingHolder = nullptr;
        delete workingToken;
        workingToken = nullptr;
        state &= std::uint8_t(~PRIobjShowsWorking);
    }
    PRIdocument* d = request.document;
    int e = force ? PRIabortDocument(d) : PRIendDocument(d);
    // A break by the user counts as a normal end.
    if (e == PRIerrBreak)
        e = 0;
    if (showed)
        PRGclose();
    const bool entered = enteredJob_;
    enteredJob_ = false;  // given back below, after the object may have gone
    if (state & PRIobjDeleteWhenClosed) {
        // A document that a destination keeps (a preview) outlives its printer: it stops calling it.
        if (PRIdocIsValid(request.document) && request.document->callbackObject == this) {
            request.document->callbackObject = nullptr;
            request.document->callback = nullptr;
        }
        delete this;
    }
    if (entered)
        PRIunholdJob();
    return e;
}

bool priobj::finish(bool deleteWhenDone, bool force)
{
    if (deleteWhenDone)
        state |= PRIobjDeleteWhenClosed;
    close(force);
    return true;
}

int priobj::closeDeleting(int error)
{
    state |= PRIobjDeleteWhenClosed;
    const int closed = close(error != 0);
    // The first error wins: error 5 gives 5 whatever close() answered, and error 0 gives close()'s
    // result. Only locals are read here, as the object may be gone.
    return error ? error : closed;
}

std::int32_t priobj::lineHeight(const qfnt& font)
{
    if (PRIdocIsValid(request.document))
        return PRIdocLineHeight(*request.document, font);
    PRIdocument scratch;
    scratch.settings = settings;
    // Only the scratch copy loses its job; the object's own settings keep theirs.
    scratch.settings.job = nullptr;
    return PRIdocLineHeight(scratch, font);
}

void PRIsetConfirmJob(PRIconfirmFn confirm) { confirmJob = confirm; }

priobj* PRIfirstPrintObject() { return head; }

bool PRIisPrintObject(const void* object)
{
    for (priobj* p = head; p; p = p->next)
        if (p == object)
            return true;
    return false;
}

bool PRInextPrintObject(priobj*& cursor)
{
    // At the end the cursor is null again, so a further call starts over from the head.
    cursor = cursor ? cursor->next : head;
    return cursor != nullptr;
}

void PRIcloseLibraryPrints(void* library)
{
    for (priobj* p = head; p;) {
        // Read first, since finish() can delete p.
        priobj* after = p->next;
        if (ownedBy(*p, library) && (p->state & PRIobjReport))
            p->finish(true, true);
        p = after;
    }
    // Starts again from the head and does not skip reports, so one that could not close because a
    // method was running has its document aborted here.
    for (priobj* p = head; p;) {
        priobj* after = p->next;
        if (ownedBy(*p, library) && PRIdocIsValid(p->document()))
            PRIabortDocument(p->document());
        p = after;
    }
}

bool PRIisLibraryIdle(void* library)
{
    for (priobj* p = head; p; p = p->next)
        if (ownedBy(*p, library) && p->methodNesting > 0)
            return false;
    return true;
}

bool PRIanyReportPrinting()
{
    for (priobj* p = head; p; p = p->next)
        if ((p->state & PRIobjReport) && !(p->state & PRIobjCloseRequested))
            return true;
    return false;
}

void PRIsetLastReportCounts(std::int32_t pages, std::int32_t records)
{
    lastPages = pages;
    lastRecords = records;
}
std::int32_t PRIlastReportPageNumber() { return lastPages; }
std::int32_t PRIlastReportRecordCount() { return lastRecords; }
