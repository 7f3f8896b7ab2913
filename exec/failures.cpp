// Method failures and error handlers: see failures.h.
#include "exec/failures.h"

#include <atomic>
#include <string>

#include "core/command.h"
#include "core/handlers.h"
#include "core/queue.h"
#include "core/services.h"
#include "core/strings.h"
#include "core/texts.h"
#include "core/thread.h"
#include "exec/assigncommands.h"
#include "exec/context.h"
#include "exec/errnums.h"
#include "exec/methodcall.h"
#include "exec/services.h"

namespace {

const EXECservices& svc() { return EXECserviceTable(); }

std::atomic<int> unhandledFailures{0};

ERRhandlerList& listFor(qcontext& context, methodcall* running)
{
    return running && running->handlerDepth > 0 ? running->handlers : context.registeredHandlers;
}

// The first registration after `after` (null: from the head) whose range holds the error, that
// takes errors of the library and whose handler is not active.
const ERRhandler* findHandler(const qcontext& context, const ERRhandlerList& list, int32_t error, const void* library,
                                const ERRhandler* after = nullptr)
{
    for (const ERRhandler* e = ERRHfind(list, error, library, after); e; e = ERRHfind(list, error, library, e))
        if (!ERRHisActive(context.activeHandlers, *e))
            return e;
    return nullptr;
}

// Builds and queues the call of a handler for the failed call's error; failedFlag is the flag as
// the failing line left it.
void startHandler(qcontext& context, const ERRhandler& h, methodcall* failed, uint8_t depth, int32_t error,
                  const strxxx& text, uint8_t failedFlag)
{
    THRVclassRef cls = ERRHclassOf(h);
    void* instance = nullptr;
    if (failed) {
        void* own = failed->getInstance();
        const auto& lib = svc().library;
        auto sameClass = [&](void* inst) {
            if (!inst || !lib.instanceClass)
                return false;
            THRVclassRef c = lib.instanceClass(inst);
            return c.library == cls.library && c.classNumber == cls.classNumber;
        };
        if (sameClass(own))
            instance = own;
        else if (void* parent = own && lib.parentInstance ? lib.parentInstance(own) : nullptr; sameClass(parent))
            instance = parent;
    }
    auto* call = new methodcall(instance, cls.library, cls.classNumber, int16_t(h.number1), int16_t(h.number1),
                                int16_t(h.number2));
    call->handlerDepth = depth;
    call->failedCall = REGref<methodcall>(failed, EXECcallTag);
    call->failedFlag = failedFlag;
    call->assignErrorParameters(error, text);
    ERRHactivate(context.activeHandlers, h, error, text);
    // The handler goes ahead of the failed call it stands in for: whatever runs that call runs
    // the handler first, even while the program quits and takes no new work.
    if (failed && context.contains(failed))
        context.pushHeadToRunNow(call);
    else
        context.pushHead(call);
}

const void* libraryOf(const methodcall* call) { return call ? call->classRef.library : nullptr; }

// Looks for a handler of the error: the failed call's own list first (when it runs as a
// handler), then the context's. True when one was started.
bool offerToHandlers(qcontext& context, methodcall* failed, int32_t error, const strxxx& text)
{
    if (!context.handlersRegistered)
        return false;
    const void* library = libraryOf(failed);
    const ERRhandler* h = nullptr;
    if (failed && failed->handlerDepth > 0)
        h = findHandler(context, failed->handlers, error, library);
    if (!h)
        h = findHandler(context, context.registeredHandlers, error, library);
    if (!h)
        return false;
    startHandler(context, *h, failed, uint8_t((failed ? failed->handlerDepth : 0) + 1), error, text,
                 context.record.flag);
    return true;
}

int32_t currentNumber(const qthreadrec& r) { return r.errorCode > 100000 ? r.errorCode - 100000 : r.errorCode; }

// A handler call ended: it leaves the active list and its error is current again. After a normal
// end the next handler of that error starts; after "repeat" the failed call goes back to the
// start of its failing line. True when an error is left to report.
bool handlerEnded(qcontext& context, methodcall* call, int result, int& error, strxxx& text)
{
    THRVclassRef cls = call->classRef;
    int16_t id = call->storedId, idx = call->index;
    uint8_t depth = call->handlerDepth;
    methodcall* failed = call->failedCall.get();
    int32_t handled = call->handledError;
    str255 handledText = call->handledText;
    const uint8_t failedFlag = call->failedFlag;
    int32_t value = 0;
    str255 activeText;
    if (ERRHdeactivate(context.activeHandlers, cls, id, idx, value, activeText)) {
        handled = value;
        handledText = activeText;
    }
    int32_t left = context.pending();
    if (result == EXECfinishedWithError || left > 99999) {
        // Reported with the handler's place; the dispatch removes the call.
        call->handlerDepth = 0;
        if (left > 100000) {
            error = left - 100000;
            text = context.record.errorText;
        } else {
            error = handled;
            text = handledText;
        }
        context.clearPending();
        return true;
    }
    delete call;
    RTsetErrCode(handled + 100000, &handledText);
    // The failed method goes on with the flag its failing line left (false after a failed
    // read): what the handler's own commands set (an OK message sets it) would otherwise keep a
    // "While flag true" loop going over the same failure for ever.
    context.record.flag = failedFlag;
    if (result == EXECrepeatLine) {
        if (failed && failed->lineStart > 0) {
            failed->position = failed->lineStart;
            --failed->lineNumber;
        }
        if (failed)
            failed->startRefused = 0;  // a call the full chain refused tries to start again
        return false;
    }
    if (result != EXECended)
        return false;
    // The next registration of that error after the one that just ran.
    const ERRhandlerList& list = failed && failed->handlerDepth > 0 ? failed->handlers : context.registeredHandlers;
    ERRowner owner{uintptr_t(cls.library), uint32_t(cls.classNumber)};
    const ERRhandler* self = nullptr;
    for (const ERRhandler* e = list.head(); e; e = e->next)
        if (e->owner == owner && e->number1 == uint16_t(id) && e->number2 == uint16_t(idx))
            self = e;
    if (const ERRhandler* next = self ? findHandler(context, list, handled, libraryOf(failed), self) : nullptr)
        startHandler(context, *next, failed, depth, handled, handledText, failedFlag);
    return false;
}

}  // namespace

bool CTXhandleResult(qcontext& context, methodcall* call, int result, int& error, strxxx& text)
{
    error = 0;
    if (result == EXECended || result == EXECfinished || result == EXECfinishedWithError ||
        (result == EXECrepeatLine && call && call->handlerDepth > 0)) {
        if (!call)
            return false;
        if (call->handlerDepth > 0) {
            bool left = handlerEnded(context, call, result, error, text);
            if (left)
                ++unhandledFailures;
            return left;
        }
        if (result == EXECended)
            ASSIGNendedWithoutValue(*call);
        delete call;
        return false;
    }
    if (result == EXECrepeatLine) {
        if (call && call->lineStart > 0) {
            call->position = call->lineStart;
            --call->lineNumber;
        }
        return false;
    }
    if (result < EXECnoNumber && result != EXECrecorded)
        return false;

    qthreadrec& r = context.record;
    int number = result;
    if (number == EXECerrFromCurrent) {
        if (currentNumber(r) == 0)
            RTsetErrCode(EXECerrFromCurrent + 100000, nullptr);
        number = currentNumber(r);
    } else if (number == EXECnoNumber || number == EXECrecorded || number == EXECerrAsRecorded) {
        if (number != EXECnoNumber && currentNumber(r) != 0)
            number = currentNumber(r);
    } else {
        RTsetErrCode(number + 100000, nullptr);
        context.clearPending();
    }
    str255 message = r.errorText;
    if (offerToHandlers(context, call, number, message))
        return false;
    if (number == EXECnoNumber) {
        // Not reported, but not lost either: the trace log keeps it.
        str255 place, detail;
        CTXmethodPlaceAndLine(call, place);
        RESloadString(EXECtextNoNumber, detail);
        SVCtell(SVCdebuggerServices().addTraceLine, detail, place, false, false);
        return false;
    }
    error = number ? number : EXECerrNoErrorNumber;
    text = message;
    ++unhandledFailures;
    return true;
}

int CTXunhandledFailures() { return unhandledFailures.load(); }

bool CTXregisterHandler(qcontext& context, methodcall* running, const THRVclassRef& cls, int16_t method, int16_t index,
                        int32_t first, int32_t last)
{
    if (!ERRHinstall(listFor(context, running), cls, method, index, first, last))
        return false;
    context.handlersRegistered = 1;
    return true;
}

bool CTXremoveHandler(qcontext& context, methodcall* running, const THRVclassRef& cls, int16_t method, int16_t index)
{
    // A handler may take off a registration its own method did not make: the one that started it,
    // made by the method that failed, is in the context's list.
    ERRhandlerList& own = listFor(context, running);
    return ERRHremove(own, cls, method, index) ||
           (&own != &context.registeredHandlers && ERRHremove(context.registeredHandlers, cls, method, index));
}

void CTXmethodPlace(const methodcall* call, strxxx& out)
{
    out.set("", STRtagInternal);
    if (!call)
        return;
    if (svc().library.methodPlace) {
        svc().library.methodPlace(call->classRef, call->storedId, call->index, out);
        return;
    }
    std::string s = "/" + std::to_string(call->storedId) + "/";
    out.set(s.data(), int(s.size()), STRtagInternal);
}

void CTXmethodPlaceAndLine(const methodcall* call, strxxx& out)
{
    CTXmethodPlace(call, out);
    if (!call || call->lineNumber <= 0)
        return;
    str255 framed;
    RESloadString(EXECtextPlaceAndLine, framed);
    framed.markersToNul();  // a method's name begins with "$"
    framed.insertstrNul(out);
    std::string number = std::to_string(call->lineNumber);
    framed.insertstrNul(str15(number.c_str(), STRtagInternal));
    out = framed;
}

// ---- the two failure reports

namespace {

void append(strxxx& text, const strxxx& more)
{
    text.concat(more.chars(), more.length(), more.tag());
}

// The calls that wait below the failed one: the methods that called it, newest first. A call
// that has not started yet was only queued, and ends the chain.
void appendCallers(const methodcall* call, strxxx& text)
{
    if (!call)
        return;
    qlockGuard guard;
    for (const qevent* e = call->next; e; e = e->next) {
        if (e->kind != EVTkindMethodCall || e->cancelled)
            continue;
        auto* caller = static_cast<const methodcall*>(e);
        if (caller->position <= 0)
            break;
        str255 place, line;
        CTXmethodPlaceAndLine(caller, place);
        RESloadString(EXECtextCalledFrom, line);
        line.insertstr(place);
        // A line that no longer fits is left out whole, with the ones below it.
        if (text.length() + 2 + line.length() > 255)
            break;
        text.concat("//", 2, STRtagInternal);
        append(text, line);
    }
}

// Text 8100 with the place and line put in, then "//", the text as it was and the callers.
void withPlace(const methodcall* call, strxxx& text)
{
    str255 place, framed;
    CTXmethodPlaceAndLine(call, place);
    RESloadString(EXECerrFailedPlace, framed);
    framed.insertstr(place);
    framed.concat("//", 2, STRtagInternal);
    append(framed, text);
    appendCallers(call, framed);
    text = framed;
}

}  // namespace

void CTXdescribeFailureMain(qcontext& context, methodcall* call, int& error, strxxx& text, bool& keepGoing)
{
    keepGoing = true;
    if (context.errorSink)
        *context.errorSink = text;
    if (call && SVCask(svc().debugger.takesError, false, *call, error, text)) {
        keepGoing = false;
        return;
    }
    if (call && uint32_t(call->classRef.classNumber) < 0xFF00000u)
        withPlace(call, text);
}

void CTXdescribeFailureWorker(qcontext& context, methodcall* call, int& error, strxxx& text, bool& keepGoing)
{
    qlockGuard guard;
    keepGoing = true;
    str255 title, place;
    RESloadString(EXECtextWorkerTitle, title);
    CTXmethodPlaceAndLine(call, place);
    if (!SVCask(svc().shell.logFailure, false, title, text, place)) {
        str255 line = text;
        if (!place.isEmpty()) {
            line.concat(" (", 2, STRtagInternal);
            append(line, place);
            line.concat(")", 1, STRtagInternal);
        }
        SVCtell(SVCdebuggerServices().addTraceLine, title, line, false, false);
    }
    if (context.errorSink)
        *context.errorSink = text;
    if (!SVCask(svc().debugger.traceWindowOpen, false))
        if (qeventqueue* q = EVTmainQueue())
            q->pushHead(new qcmdevent(EXECcmdTraceLog));
    if (context.connectionKey) {
        str255 reply;
        if (call)
            RESloadString(EXECtextRequestFailed, reply);
        else
            reply = text;
        SVCtell(svc().shell.replyRequest, context.connectionKey, reply);
    }
    error = 0;
}

bool qmainContext::describeFailure(methodcall* call, int& error, strxxx& text)
{
    bool keepGoing = true;
    CTXdescribeFailureMain(*this, call, error, text, keepGoing);
    return keepGoing;
}

bool qworkercontext::describeFailure(methodcall* call, int& error, strxxx& text)
{
    bool keepGoing = true;
    CTXdescribeFailureWorker(*this, call, error, text, keepGoing);
    return keepGoing;
}
