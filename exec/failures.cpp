// Method failures and error handlers: see failures.h.
#include "exec/failures.h"

#include "core/command.h"
#include "core/queue.h"
#include "core/services.h"
#include "core/strings.h"
#include "core/texts.h"
#include "core/thread.h"
#include "exec/context.h"
#include "exec/errnums.h"
#include "exec/methodcall.h"
#include "exec/services.h"

namespace {

const EXECservices& svc() { return EXECserviceTable(); }

ERRowner ownerOf(const THRVclassRef& cls) { return ERRowner{uintptr_t(cls.library), uint32_t(cls.classNumber)}; }

ERRhandlerList& listFor(qcontext& context, methodcall* running)
{
    return running && running->handlerDepth > 0 ? running->handlers : context.registeredHandlers;
}

// The first registration in the list whose range holds the error and that is not active.
const ERRhandler* findHandler(const ERRhandlerList& list, const ERRhandlerList& active, int32_t error,
                              const ERRhandler* after = nullptr)
{
    const ERRhandler* e = list.head();
    if (after) {
        while (e && e != after)
            e = e->next;
        if (e)
            e = e->next;
    }
    for (; e; e = e->next)
        if (ERRhandlerList::matches(*e, error) && !active.contains(e->owner, e->number1, e->number2))
            return e;
    return nullptr;
}

// Builds and queues the call of a handler for the failed call's error.
void startHandler(qcontext& context, const ERRhandler& h, methodcall* failed, uint8_t depth, int32_t error,
                  const strxxx& text)
{
    THRVclassRef cls{reinterpret_cast<void*>(h.owner.object), int32_t(h.owner.serial)};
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
    call->assignErrorParameters(error, text);
    context.activeHandlers.add(h.owner, h.number1, h.number2, false, 0, 0, &text, error);
    context.pushHead(call);
}

// Looks for a handler of the error: the failed call's own list first (when it runs as a
// handler), then the context's. True when one was started.
bool offerToHandlers(qcontext& context, methodcall* failed, int32_t error, const strxxx& text)
{
    if (!context.handlersRegistered)
        return false;
    const ERRhandler* h = nullptr;
    if (failed && failed->handlerDepth > 0)
        h = findHandler(failed->handlers, context.activeHandlers, error);
    if (!h)
        h = findHandler(context.registeredHandlers, context.activeHandlers, error);
    if (!h)
        return false;
    startHandler(context, *h, failed, uint8_t((failed ? failed->handlerDepth : 0) + 1), error, text);
    return true;
}

int32_t currentNumber(const qthreadrec& r) { return r.errorCode > 100000 ? r.errorCode - 100000 : r.errorCode; }

// A handler call ended: it leaves the active list and its error is current again. After a normal
// end the next handler of that error starts; true when an error is left to report.
bool handlerEnded(qcontext& context, methodcall* call, int result, int& error, strxxx& text)
{
    THRVclassRef cls = call->classRef;
    int16_t id = call->storedId, idx = call->index;
    uint8_t depth = call->handlerDepth;
    methodcall* failed = call->failedCall.get();
    int32_t handled = call->handledError;
    str255 handledText = call->handledText;
    int32_t value = 0;
    str255 activeText;
    ERRowner owner = ownerOf(cls);
    if (context.activeHandlers.take(owner, uint16_t(id), uint16_t(idx), value, activeText)) {
        handled = value;
        handledText = activeText;
    }
    int32_t left = context.pending();
    if (result == EXECfinishedWithError || left > 99999) {
        // Reported with the handler's place; the dispatch removes the call.
        call->handlerDepth = 0;
        error = left > 100000 ? left - 100000 : currentNumber(context.record);
        text = context.record.errorText;
        context.clearPending();
        return true;
    }
    delete call;
    RTsetErrCode(handled + 100000, &handledText);
    if (result != EXECended)
        return false;
    // The next registration of that error after the one that just ran.
    const ERRhandlerList& list = failed && failed->handlerDepth > 0 ? failed->handlers : context.registeredHandlers;
    const ERRhandler* self = nullptr;
    for (const ERRhandler* e = list.head(); e; e = e->next)
        if (e->owner == owner && e->number1 == uint16_t(id) && e->number2 == uint16_t(idx))
            self = e;
    if (const ERRhandler* next = self ? findHandler(list, context.activeHandlers, handled, self) : nullptr)
        startHandler(context, *next, failed, depth, handled, handledText);
    return false;
}

}  // namespace

bool CTXhandleResult(qcontext& context, methodcall* call, int result, int& error, strxxx& text)
{
    error = 0;
    if (result == EXECended || result == EXECfinished || result == EXECfinishedWithError) {
        if (!call)
            return false;
        if (call->handlerDepth > 0)
            return handlerEnded(context, call, result, error, text);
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
        CTXmethodPlace(call, place);
        RESloadString(EXECtextNoNumber, detail);
        SVCtell(SVCdebuggerServices().addTraceLine, detail, place, false, false);
        return false;
    }
    error = number ? number : EXECerrNoErrorNumber;
    text = message;
    return true;
}

bool CTXregisterHandler(qcontext& context, methodcall* running, const THRVclassRef& cls, int16_t method, int16_t index,
                        int32_t first, int32_t last)
{
    ERRhandlerList& list = listFor(context, running);
    if (!list.add(ownerOf(cls), uint16_t(method), uint16_t(index), false, first, last))
        return false;
    context.handlersRegistered = 1;
    return true;
}

bool CTXunregisterHandler(qcontext& context, methodcall* running, const THRVclassRef& cls, int16_t method,
                          int16_t index)
{
    return listFor(context, running).remove(ownerOf(cls), uint16_t(method), uint16_t(index));
}

void CTXclearHandlers(qcontext& context, void* library)
{
    context.registeredHandlers.removeAll(uintptr_t(library));
    if (!library || context.registeredHandlers.count() == 0)
        context.handlersRegistered = context.registeredHandlers.count() > 0;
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

// ---- the two failure reports

namespace {

// Text 8100 with the place put in, then "//" and the text as it was.
void withPlace(const methodcall* call, strxxx& text)
{
    str255 place, framed;
    CTXmethodPlace(call, place);
    RESloadString(EXECerrFailedPlace, framed);
    framed.insertstr(place);
    framed.concat("//", 2, STRtagInternal);
    framed.concat(text.chars(), text.length(), text.tag());
    text = framed;
}

}  // namespace

bool qmaincontext::describeFailure(methodcall* call, int& error, strxxx& text)
{
    if (errorSink)
        *errorSink = text;
    if (call && SVCask(svc().debugger.takesError, false, *call, error, text))
        return false;
    if (call && uint32_t(call->classRef.classNumber) < 0xFF00000u)
        withPlace(call, text);
    return true;
}

bool qworkercontext::describeFailure(methodcall* call, int& error, strxxx& text)
{
    qlockGuard guard;
    str255 title, place;
    RESloadString(EXECtextWorkerTitle, title);
    CTXmethodPlace(call, place);
    if (!SVCask(svc().shell.logFailure, false, title, text, place)) {
        str255 line = text;
        if (!place.isEmpty()) {
            line.concat(" (", 2, STRtagInternal);
            line.concat(place.chars(), place.length(), place.tag());
            line.concat(")", 1, STRtagInternal);
        }
        SVCtell(SVCdebuggerServices().addTraceLine, title, line, false, false);
    }
    if (errorSink)
        *errorSink = text;
    if (!SVCask(svc().debugger.traceWindowOpen, false))
        if (qeventqueue* q = EVTmainQueue())
            q->pushHead(new qcmdevent(EXECcmdTraceLog));
    if (connectionKey) {
        str255 reply;
        if (call)
            RESloadString(EXECtextRequestFailed, reply);
        else
            reply = text;
        SVCtell(svc().shell.replyRequest, connectionKey, reply);
    }
    error = 0;
    return true;
}
