// Event messages and the event manager: see eventmessage.h.
#include "core/eventmessage.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "core/errors.h"
#include "core/queuekinds.h"
#include "core/services.h"
#include "core/texts.h"

namespace {

// Takes one event through the handlers that may answer it and carries out its default action when
// nothing discards it. send() asks the hooked handler layer for one handler after another, with
// stage as the position kept between calls, and runHandler() queues and runs each handler's method
// call. A call still queued afterwards suspends the message, with its parameters copied, until a
// later send() resumes the search. Handler code finds its message through the thread's queue, by
// EVTcurrentMessage(). Targets are looked up in the registry before use, because they can
// disappear while an event waits. The record pool at the end is independent of all this.
constexpr const char* moduleTag = "EVENTMAN";

const SVCevents& hooks() { return SVCeventServices(); }

// A bound on one search, against a handler layer that never reaches its last stage.
constexpr int maxHandlersPerSend = 100000;

qeventqueue* currentQueue()
{
    qcontext* c = THRVcontext();
    const auto& queueOf = SVCexecServices().queueOf;
    return c && queueOf ? queueOf(c) : nullptr;
}

bool onMainContext()
{
    qcontext* c = THRVcontext();
    const auto& main = SVCserviceTable().threads.mainContext;
    return c && main && main() == c;
}

// These are the codes that defaultAction() has a case for. The two lists must agree: a code
// missing here would never be made to wait, and run() would skip its action.
bool hasDefaultAction(int32_t code)
{
    return code == EVclick || code == EVclose || code == EVok || code == EVcancel || code == EVcloseNoAsk;
}

// The hook is called without a test, so a caller must first make sure that copyValue is set. A
// failed copy ends the process, so the result is never null.
fldval* copyOrDie(const fldval& value, int line)
{
    fldval* copy = hooks().copyValue(value);
    if (!copy)
        ERRoutOfMemory(moduleTag, line);
    return copy;
}

// Whether a handler's method call is still queued somewhere (its kind may have re-tagged it).
bool stillQueued(const qevent* call, uint32_t serial)
{
    // The call may already be freed, so the registry is asked before the object is read. The
    // serial tells the old call from a new event at the same address.
    uint32_t tag = 0, now = 0;
    return REGlookup(call, tag, now) && now == serial && call->owner;
}

uint32_t serialOf(const void* object, uint32_t tag)
{
    uint32_t t = 0, serial = 0;
    return object && REGlookup(object, t, serial) && t == tag ? serial : 0;
}

}  // namespace

const str15 EVTlocText("___loc", STRtagNeutral);

// ---- construction

evtmessage::evtmessage(int32_t c) : qevent(EVTkindEventMessage), code(c) { REGenter(this, EVTtag, serial); }

evtmessage::evtmessage(int32_t c, fldbasic* f, const qkey* key, const strxxx* text) : evtmessage(c)
{
    fieldEvent = 1;
    const SVCevents& ev = hooks();
    // The event may be redirected to an ancestor of f, so the serial has to be taken from the
    // field stored here and not from f.
    field = f && ev.eventAncestor ? ev.eventAncestor(f) : f;
    ownerSerial = serialOf(field, FLDtag);
    record.key = key ? *key : qkey::fromModifiers();
    record.code = c;
    setParameterZero(text);
    // While this is set, complete() may still record an outcome for the event; send() clears it
    // when it leaves a handler running.
    deliveryPending = 1;
}

evtmessage::evtmessage(int32_t c, void* inst, int16_t methodId, const strxxx* text, uint8_t modifiers) : evtmessage(c)
{
    instance = inst;
    methodNumber = methodId;
    ownerSerial = serialOf(inst, EVTinstanceTag);
    // Bit 1 means shift, 2 control and 4 alt, so modifiers 5 sets the shift and alt flags. Higher
    // bits are ignored.
    record.key.flags =
        (modifiers & 1 ? qkey::shiftBit : 0) | (modifiers & 2 ? qkey::ctrlBit : 0) | (modifiers & 4 ? qkey::altBit : 0);
    record.code = c;
    setParameterZero(text);
}

// Parameter 0 carries the name when there is one and otherwise the event code. For EVcomponent a
// null text asks the hook for the external name, whereas a given but empty text does not and ends
// up as the code.
void evtmessage::setParameterZero(const strxxx* text)
{
    const SVCevents& ev = hooks();
    str255 name;
    if (text && !text->isEmpty())
        name = *text;
    else if (code == EVcomponent && !text)
        SVCtell(ev.externalName, name);
    if (!name.isEmpty())
        record.text = name;
    fldval* zero = nullptr;
    if (!name.isEmpty() && ev.textValue)
        zero = ev.textValue(name);
    else if (name.isEmpty() && ev.codeValue)
        zero = ev.codeValue(code);
    params[0] = zero;
    owned[0] = zero ? 1 : 0;
    paramKind[0] = 0;
}

evtmessage::~evtmessage()
{
    const SVCevents& ev = hooks();
    // Only values the message owns are freed; borrowed ones still belong to whoever passed them
    // in.
    for (int i = 0; i < paramCount; ++i)
        if (owned[i] && params[i] && ev.freeValue)
            ev.freeValue(params[i]);
    if (item && ev.freeItem)
        ev.freeItem(item);
}

// Copies the target, the record and the parameters, but not the progress of the search: stage,
// result and the running call stay behind. Without a copy hook the clone shares the parameter
// values unowned, so they must outlive it.
qevent* evtmessage::clone() const
{
    auto* c = new evtmessage(code);
    c->field = field;
    c->instance = instance;
    c->methodNumber = methodNumber;
    c->ownerSerial = ownerSerial;
    c->fieldEvent = fieldEvent;
    c->record = record;
    c->deliveryPending = deliveryPending;
    c->paramCount = paramCount;
    const SVCevents& ev = hooks();
    for (int i = 0; i < paramCount; ++i) {
        c->paramKind[i] = paramKind[i];
        bool copy = params[i] && ev.copyValue;
        c->params[i] = copy ? copyOrDie(*params[i], __LINE__) : params[i];
        c->owned[i] = copy ? 1 : 0;
    }
    return c;
}

// ---- the target

fldbasic* evtmessage::liveField() const { return field && REGisLive(field, FLDtag, ownerSerial) ? field : nullptr; }

void* evtmessage::liveInstance() const
{
    return instance && REGisLive(instance, EVTinstanceTag, ownerSerial) ? instance : nullptr;
}

bool evtmessage::targetAlive() const
{
    if (!fieldEvent)
        return liveInstance() != nullptr;
    fldbasic* f = liveField();
    return f && SVCask(hooks().hasContainer, false, f);
}

void* evtmessage::targetItem()
{
    // Made on first request and kept for later ones; the destructor frees it.
    if (!item && hooks().makeItem)
        item = hooks().makeItem(*this);
    return item;
}

void evtmessage::eventName(strxxx& out) const
{
    out.set("", STRtagInternal);
    if (code == EVcomponent)
        out = record.text;
}

// ---- the event manager

bool evtmessage::runHandler(const EVThandler& handler, bool first, bool& stillRunning, int& error, strxxx& errorText)
{
    // True tells send() that the search may go on. False stops it, because of an error, a
    // cancelled message or a call that is still queued.
    const SVCevents& ev = hooks();
    if (first)
        SVCtell(ev.firstHandler, *this);
    qevent* call = ev.makeHandlerCall ? ev.makeHandlerCall(handler, *this) : nullptr;
    if (!call)
        return true;
    qeventqueue* context = currentQueue();
    if (context)
        context->pushHead(call);
    // Read before the call runs, as the call may no longer exist afterwards; stillQueued() needs
    // this number to recognise it.
    uint32_t callSerial = call->serial;
    int32_t returnValue = 0;
    if (ev.runUntilDone)
        ev.runUntilDone(context, call, error, errorText, returnValue);
    if (error) {
        result = EVTresultDiscarded;
        return false;
    }
    if (cancelled) {
        result = EVTresultDiscarded;
        stillRunning = false;
        return false;
    }
    if (stillQueued(call, callSerial)) {
        // It waits in a modal operation: the search goes on (or not) once it has finished.
        if (!finished)
            result = EVTresultHandled;
        stillRunning = true;
        // The call is kept together with its serial so that the next send() can tell whether this
        // very call has ended.
        runningCall_ = call;
        runningCallSerial_ = callSerial;
        return false;
    }
    afterHandler(returnValue);
    return true;
}

// Any other return value leaves the result as it was, so a handler that returns nothing special
// does not undo an earlier outcome.
void evtmessage::afterHandler(int32_t returnValue)
{
    if (returnValue == EVTresultHandled || returnValue == EVTresultDiscarded)
        result = uint8_t(returnValue);
}

void evtmessage::handlerFinished(int32_t returnValue)
{
    afterHandler(returnValue);
    runningCall_ = nullptr;
}

// The answer is false when the event was discarded, or when a running handler holds the default
// action back. The caller must look at stillRunning too before it gives the message up.
bool evtmessage::send(bool& stillRunning, int& error, strxxx& errorText)
{
    stillRunning = false;
    error = 0;
    // complete() has already settled the event and no handler passed it on, so there is nothing
    // left to search for.
    if (finished && result == EVTresultHandled && !passOn && completionValue != 0)
        return true;
    const SVCevents& ev = hooks();
    qeventqueue* context = currentQueue();
    bool onMain = onMainContext();
    // The message has to be in the queue while its handlers run, because EVTcurrentMessage() looks
    // for it there.
    if (!owner && context)
        context->pushHead(this);
    inSearch = 1;
    if (onMain)
        SVCtell(ev.setRefreshDone, false);
    // Remembered so that only a working display that appeared during this search is closed at its
    // end, not one that was already up.
    bool workingBefore = SVCask(ev.workingShown, false);

    // A handler left running by an earlier send: the search goes on only once it has finished
    // and passed the event on.
    bool search = true;
    if (runningCall_) {
        if (stillQueued(runningCall_, runningCallSerial_)) {
            stillRunning = true;
            search = false;
        } else {
            runningCall_ = nullptr;
            search = passOn && stage < 6 && !finished;
        }
    }
    bool first = stage == 0;
    for (int n = 0; search && n < maxHandlersPerSend && targetAlive(); ++n) {
        // Passing on is the default. A handler stops the search by matching the event in
        // EVTcommand(), which clears the flag. After complete() the flag is left as the handler
        // set it.
        if (!finished)
            passOn = 1;
        handled = 0;
        EVThandler handler;
        // The hooks move stage forward, and 6 or more means the end. A miss that moves it from 2
        // to 3 leads to another round, while a miss that leaves it at 2 sets it to 6 and ends the
        // loop.
        int16_t before = stage;
        bool found = false;
        if (fieldEvent && ev.fieldHandler)
            found = ev.fieldHandler(*this, handler, stage);
        else if (!fieldEvent && ev.instanceHandler)
            found = ev.instanceHandler(liveInstance(), code, methodNumber, handler, stage);
        else
            stage = 6;
        if (!found && stage == before)
            stage = 6;  // a search that did not move has nothing left
        if (found && !runHandler(handler, first, stillRunning, error, errorText))
            break;
        // Stays true across misses, so the firstHandler hook is told about the first handler
        // really found, not about the first stage tried.
        first = first && !found;
        if (stage >= 6 || !passOn)
            break;
    }
    if (!workingBefore && SVCask(ev.workingShown, false))
        SVCtell(ev.closeWorking);
    inSearch = 0;
    // The flag was cleared on entry, so false here means that no refresh was marked done during
    // the search, and the pending one is made up for now.
    if (onMain && !stillRunning && !cancelled && !SVCask(ev.refreshDone, false))
        SVCtell(ev.refreshPendingTopWindow);
    // A default action held back earlier is carried out here once no handler is running any more,
    // unless the event was discarded.
    if (waiting && !stillRunning) {
        if (result != EVTresultDiscarded)
            defaultAction();
        waiting = 0;
    }
    if (stillRunning) {
        // Control goes back to the sender while the handler still needs the parameters, so
        // borrowed values are replaced by copies first.
        EVTownParameters(*this);
        deliveryPending = 0;
        if (!finished && hasDefaultAction(code))
            waiting = 1;
        return !waiting && result != EVTresultDiscarded;
    }
    return result != EVTresultDiscarded;
}

// Does two separate things. While delivery is pending it records the outcome; and a default action
// that was already waiting is released, or dropped when discard is set. With keepWaiting the
// action stays held back.
void evtmessage::complete(bool discard, bool keepWaiting, int32_t value)
{
    bool wasWaiting = waiting != 0;
    if (deliveryPending) {
        finished = 1;
        completionValue = value;
        result = discard ? EVTresultDiscarded : EVTresultHandled;
        if (keepWaiting && !discard && hasDefaultAction(code))
            waiting = 1;
    }
    if (wasWaiting && !keepWaiting) {
        if (!discard)
            defaultAction();
        waiting = 0;
    }
}

void evtmessage::defaultAction()
{
    const SVCevents& ev = hooks();
    switch (code) {
    case EVclick:
        // The field may have gone while the event waited; then nothing is done.
        if (fldbasic* f = liveField())
            SVCtell(ev.fieldEventNow, EVclickDone, f);
        break;
    case EVclose:
    case EVcloseNoAsk:
        if (fldbasic* f = liveField())
            SVCtell(ev.closeWindowOf, f, code == EVclose);
        break;
    case EVok:
    // The message's own queue comes first, as the current thread's queue is only a substitute for
    // a message that is in none. The flag is true for EVok and false for EVcancel.
    case EVcancel: SVCtell(ev.finishOpenRequest, owner ? owner : currentQueue(), code == EVok); break;
    default: break;
    }
}

void evtmessage::run()
{
    bool stillRunning = false;
    int error = 0;
    str255 text;
    bool goAhead = send(stillRunning, error, text);
    if (error)
        ERRreportNoLocation(false, error, text.isEmpty() ? nullptr : &text);
    // The message must not be disposed of here: the suspended handler still uses it and its
    // parameters.
    if (stillRunning)
        return;
    // A queued message has no sender left to carry out its default action.
    if (goAhead && hasDefaultAction(code))
        defaultAction();
    dispose();
}

bool EVTisEventMessage(const void* object) { return object && REGisLive(object, EVTtag); }

// ---- parameters

int16_t EVTaddParameter(evtmessage& m, int kind, fldval* value, bool copy)
{
    if (m.paramCount >= EVTmaxParameters)
        return m.paramCount;
    int16_t n = m.paramCount;
    bool makeCopy = copy && value && hooks().copyValue;
    m.params[n] = makeCopy ? copyOrDie(*value, __LINE__) : value;
    m.owned[n] = makeCopy ? 1 : 0;
    m.paramKind[n] = uint8_t(kind);
    return ++m.paramCount;
}

void EVTownParameters(evtmessage& m)
{
    if (!hooks().copyValue)
        return;
    // Values already owned are passed over, so calling this again copies nothing twice. A replaced
    // pointer is not freed, as it belongs to the sender.
    for (int i = 0; i < m.paramCount; ++i)
        if (!m.owned[i] && m.params[i]) {
            m.params[i] = copyOrDie(*m.params[i], __LINE__);
            m.owned[i] = 1;
        }
}

evtmessage* EVTcurrentMessage()
{
    qeventqueue* q = currentQueue();
    qevent* e = q ? q->firstEventMessage(false) : nullptr;
    return e && e->kind == EVTkindEventMessage && EVTisEventMessage(e) ? static_cast<evtmessage*>(e) : nullptr;
}

namespace {

fldval* findParameter(evtmessage* m, int kind)
{
    if (!m)
        return nullptr;
    // With several parameters of one kind the first that has a value wins; null values are
    // skipped.
    for (int i = 0; i < m->paramCount; ++i)
        if (m->paramKind[i] == kind && m->params[i])
            return m->params[i];
    return nullptr;
}

}  // namespace

int EVTgetParameter(int kind, fldval& out, int32_t type, int subtype)
{
    const SVCevents& ev = hooks();
    evtmessage* m = EVTcurrentMessage();
    if (fldval* p = findParameter(m, kind)) {
        SVCtell(ev.readValue, *p, out, type, subtype);
        return 0;
    }
    fldbasic* f = m ? m->liveField() : nullptr;
    // Kind 18 has a second source: when the message holds no such parameter, the value comes from
    // the table cell of its live field. Unless type is 127 it is then read again in place, with
    // out as both source and target.
    if (kind == 18 && f && SVCask(ev.tableCellValue, false, f, out)) {
        if (type != 127)
            SVCtell(ev.readValue, out, out, type, subtype);
        return 0;
    }
    SVCtell(ev.emptyText, out);
    return EVTerrNoParameter;
}

int EVTsetParameter(int kind, fldval& value, bool asReference)
{
    // Kinds 0 and 1 cannot be written, even when the message has them; the caller gets the same
    // error as for a missing parameter.
    if (kind == 0 || kind == 1)
        return EVTerrNoParameter;
    fldval* p = findParameter(EVTcurrentMessage(), kind);
    if (!p)
        return EVTerrNoParameter;
    SVCtell(hooks().assignValue, *p, value, asReference);
    return 0;
}

fldval* EVTparameterValue(int kind) { return findParameter(EVTcurrentMessage(), kind); }

bool EVTparameterType(int kind, int32_t& type, int& subtype)
{
    fldval* p = findParameter(EVTcurrentMessage(), kind);
    // On false neither type nor subtype has been touched.
    if (!p || !hooks().valueType)
        return false;
    hooks().valueType(*p, type, subtype);
    return true;
}

bool EVTbindParameterReference(int kind, void* valueReference)
{
    fldval* p = findParameter(EVTcurrentMessage(), kind);
    return p && SVCask(hooks().bindReference, false, *p, valueReference);
}

void EVTparametersText(strxxx& out)
{
    out.set("", STRtagInternal);
    evtmessage* m = EVTcurrentMessage();
    if (!m || !hooks().valueText)
        return;
    str15 separators;
    RESloadString(712, separators);
    // The third character of text 712 separates the values, with a comma in its place when that
    // text is shorter. Values 5 and 7 then give "5, 7".
    char separator = separators.length() >= 3 ? char(separators.chars()[2]) : ',';
    for (int i = 0; i < m->paramCount; ++i) {
        if (!m->params[i])
            continue;
        if (i > 0) {
            out.concat(separator, separators.tag());
            out.concat(' ', STRtagNeutral);
        }
        str255 text;
        hooks().valueText(*m->params[i], text);
        out.concat(text);
    }
}

// ---- the method commands of the event layer

int EVTcommand(EVTmethodLine& line, int command)
{
    evtmessage* m = line.callEvent();
    if (!m)
        m = EVTcurrentMessage();
    switch (command) {
    case MCMDonEvents:
    case MCMDonOtherEvents: {
        // Reaching another selection line after a match means that the matched block has run to
        // its end, so the method is left.
        if (!m || line.selectionMatched())
            return EVTleaveMethod;
        if (line.inNestedBlock())
            return EVTerrNestedSelection;
        str255 name;
        m->eventName(name);
        bool other = command == MCMDonOtherEvents;
        // The command for other events matches at once without looking at a list. Otherwise the
        // selection lines are tried in turn until one lists the event's code or name, and the
        // method is left when none remains.
        while (!other && !line.listHas(m->code, name))
            if (!line.nextSelectionLine(other))
                return EVTleaveMethod;
        m->handled = 1;
        // A matched event goes to no further handler unless the method later quits with option 2.
        m->passOn = 0;
        line.setSelectionMatched();
        return 0;
    }
    case MCMDquitEventHandler:
        if (m) {
            // Option 1 discards the event and option 2 passes it on; they are independent. The
            // result is also set as the method's return value, so that afterHandler() arrives at
            // the same outcome.
            if (line.hasOption(1)) {
                line.setReturnValue(EVTresultDiscarded);
                m->result = EVTresultDiscarded;
            }
            m->passOn = line.hasOption(2) ? 1 : 0;
        }
        return EVTleaveMethod;
    case MCMDprocessEventNow:
        if (m && onMainContext()) {
            // The outcome is settled while the handler is still running. The value 1 matters:
            // send() returns early only for a completion value other than 0.
            m->complete(line.hasOption(1), false, 1);
            if (qeventqueue* q = currentQueue())
                q->pushHead(new qwaitevent(EVTwaitEventDelivered));
        }
        return 0;
    default: return 0;
    }
}

// ---- the record pool

EVTrecordPool::EVTrecordPool(int recordSize, int blockCount) : size_(recordSize < 1 ? 1 : recordSize)
{
    // A block always spans more than 1048 bytes. Records of 100 bytes need at least 11 per block,
    // so a blockCount of 5 becomes 11 while 20 stays 20.
    int least = 1048 / size_ + 1;
    perBlock_ = blockCount < least ? least : blockCount;
}

EVTrecordPool::~EVTrecordPool()
{
    for (uint8_t* b : blocks_)
        std::free(b);
}

// Released indexes are used again, oldest first, before new ones are made. Growing adds a block
// and moves none, so addresses handed out earlier stay valid. Without memory the answer is -1 and
// the pool is unchanged; a null record gives a zeroed one.
int32_t EVTrecordPool::allocate(const void* record)
{
    int32_t index;
    if (!free_.empty()) {
        index = free_.front();
        free_.erase(free_.begin());
    } else {
        index = next_;
        if (size_t(index / perBlock_) >= blocks_.size()) {
            auto* block = static_cast<uint8_t*>(std::calloc(size_t(perBlock_), size_t(size_)));
            if (!block)
                return -1;
            try {
                blocks_.push_back(block);
            } catch (const std::bad_alloc&) {
                // The list did not take the block, so the destructor would not free it.
                std::free(block);
                return -1;
            }
        }
        // Has to come before the address is taken, because address() refuses indexes from next_
        // upwards.
        ++next_;
    }
    void* at = address(index);
    if (record)
        std::memcpy(at, record, size_t(size_));
    else
        std::memset(at, 0, size_t(size_));
    return index;
}

void EVTrecordPool::release(int32_t index)
{
    void* at = address(index);
    if (!at)
        return;
    // A second release of the same index is ignored; listed twice, it would later be given to two
    // users.
    for (int32_t f : free_)
        if (f == index)
            return;
    std::memset(at, 0, size_t(size_));
    free_.push_back(index);
}

// Null for an index that was never handed out, but a released one still has an address. With 11
// records per block, index 25 is record 3 of block 2, both counted from 0.
void* EVTrecordPool::address(int32_t index) const
{
    if (index < 0 || index >= next_)
        return nullptr;
    size_t block = size_t(index / perBlock_);
    return block < blocks_.size() ? blocks_[block] + size_t(index % perBlock_) * size_t(size_) : nullptr;
}
