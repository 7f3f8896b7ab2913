// Component events: a component's call of the host's event service becomes an event of the
// program: the event message of its field (code 99, its parameters numbered by the catalog
// numbers of the event's parameter names), or, for ids -5 and -6, the field base's field events
// 5 and 6. See compevents.h.
#include "external/compevents.h"

#include "core/eventmessage.h"
#include "core/keys.h"
#include "core/texts.h"
#include "core/thread.h"
#include "exec/context.h"
#include "external/compfield.h"
#include "external/compproto.h"
#include "external/compstore.h"
#include "external/extnums.h"
#include "fields/fieldevent.h"
#include "fields/tree.h"
#include "platform/wnd.h"
#include "values/fldval.h"

namespace {

// Turns a component's call of the host's event service into a field event or an event message.
// EXTCOMPdeliverEvent goes from the window to its host field, asks that field for its component
// instance, and notes library, entry, id and item row in the shared current record. It then passes
// the call to standardEvent for the two standard ids or to componentEvent for the rest. Both read
// the record, so it has to be filled before they run. It is kept when the delivery ends, and the
// two functions that name the current event read it from there.
struct currentEvent {
    extcomplib* lib = nullptr;
    extcompentry* entry = nullptr;
    int32_t id = 0;
    int32_t row = 0;
    int32_t flag = 0;
} current;

// The position of the event's parameter named like text 29121 (before its colon); 0 when none.
int standardParameter(extcomplib& lib, int32_t row)
{
    // Both names are cut before their colon and then compared: for "abc:def" the colon is at
    // position 4, so three characters stay. The wanted text is converted to the OS character set,
    // while the descriptor's name is only tagged with it, its bytes being taken as they are.
    str255 wanted;
    RESloadString(EXTtextStandardEventParam, wanted);
    int colon = wanted.pos(':', wanted.tag());
    if (colon > 0)
        wanted.setLength(colon - 1);
    wanted.convertCharset(STRtagOs);
    for (int n = 1, count = EXTCOMPparamCount(lib, row, false); n <= count; ++n) {
        str255 name;
        EXTCOMPreadDescriptorEntry(lib, row, n, &name, nullptr);
        int c = name.pos(':', name.tag());
        if (c > 0)
            name.setLength(c - 1);
        name.setTag(STRtagOs);
        if (name.compare(wanted, true) == 0)
            return n;
    }
    return 0;
}

// The record's entries numbered 1 up to position, without a gap: the integer of the last one.
int32_t entryInteger(EXTCompInfo* info, int position)
{
    // Position 0, which standardParameter returns for no match, gives 0. A gap does too: for
    // position 3 with entries 1 and 3 only, the loop stops at 2.
    if (!info || position < 1)
        return 0;
    for (int i = 1; i <= position; ++i)
        if (!ECIfindParam(*info, i))
            return 0;
    EXTParamInfo* p = ECIfindParam(*info, position);
    return p->value ? static_cast<fldval*>(p->value)->getLong() : 0;
}

void queueOrPost(qevent* event, int32_t flag)
{
    // A thread without an execution context of its own falls back on the main queue, so the event
    // still has somewhere to go.
    qeventqueue* queue = THRcurrentContext();
    if (!queue)
        queue = EVTmainQueue();
    if (flag == 2)
        queue->insertAfterPending(event);
    else
        queue->pushHead(event);
}

uint8_t standardEvent(fldbasic& field, int32_t id, EXTCompInfo* info, int32_t flag, const qkey& key)
{
    int32_t value = 0;
    // An event that is not among the component's items leaves the value 0 but is still raised.
    if (current.row)
        value = entryInteger(info, standardParameter(*current.lib, current.row));
    const int32_t code = -id;
    if (flag == 1) {
        auto* e = new fldevent(code, &field, nullptr, &key, field.fieldWindow, true, 0, nullptr);
        e->detail = value;
        return EVdeliverFieldEvent(e, nullptr) ? 1 : 0;
    }
    auto* e = new fldevent(code, &field, nullptr, &key, field.fieldWindow, true, 0, nullptr);
    e->detail = value;
    queueOrPost(e, flag);
    return 1;
}

uint8_t componentEvent(fldbasic& field, EXTCompInfo* info, int32_t flag, const qkey& key)
{
    extcomplib& lib = *current.lib;
    const int count = EXTCOMPparamCount(lib, current.row, false);
    auto* m = new evtmessage(EVcomponent, &field, &key);
    // The first missing number ends the loop, whereas an entry without a value or beyond the
    // declared count is only passed over. With two declared parameters and entries 1 to 3, the
    // third is skipped and the missing fourth ends it.
    for (int i = 1; info; ++i) {
        EXTParamInfo* p = ECIfindParam(*info, i);
        if (!p)
            break;
        if (!p->value || i > count)
            continue;
        int32_t number = 0;
        EXTCOMPreadDescriptorEntry(lib, current.row, i, nullptr, &number);
        // With flag 1 the message runs while the component's call record still exists, so its
        // values need no copy. In the other cases the message is handled after this call has
        // returned.
        EVTaddParameter(*m, number, static_cast<fldval*>(p->value), flag != 1);
    }
    if (flag != 1) {
        queueOrPost(m, flag);
        return 1;
    }
    bool stillRunning = false;
    int error = 0;
    str255 errorText;
    const bool goAhead = m->send(stillRunning, error, errorText);
    // A message that is still running after send is still in use and must not be deleted here.
    if (!stillRunning)
        delete m;
    return goAhead && !error ? 1 : 0;
}

}  // namespace

uint8_t EXTCOMPdeliverEvent(os::Win win, EXTCompInfo* info, int32_t eventId, int32_t flag)
{
    extcompstore& store = EXTCOMPstore();
    extcomplib* saved = store.delivering;
    // The previous library is put back on every return path, so a delivery started inside another
    // one leaves the outer one's library in place.
    struct restore {
        extcompstore& s;
        extcomplib* v;
        ~restore() { s.delivering = v; }
    } back{store, saved};
    WNDprocClass* proc = win ? WNDgetProcInst(win) : nullptr;
    extcomphost* host = EXTFLDhostOf(proc);
    fldbasic* field = host ? &host->hostField() : nullptr;
    if (!field)
        return 0;
    current.id = eventId;
    auto* inst = reinterpret_cast<extcompinst*>(field->eventProc(win, EXTmsgFieldQuery, EXTqueryInstance, 0, 0));
    if (!inst)
        return 0;
    current.lib = inst->lib;
    current.entry = inst->entry;
    if (!current.lib || !current.entry)
        return 0;
    store.delivering = current.lib;
    current.row = EXTCOMPfindItemRow(*current.lib, eventId, current.entry->first[EXTmemberEvents],
                                      current.entry->last[EXTmemberEvents]);
    const qkey key = qkey::fromModifiers();
    // The standard ids are tested before the row, since they need no item of their own in the
    // component's list.
    if (eventId == EXTeventStandardClick || eventId == EXTeventStandardDouble)
        return standardEvent(*field, eventId, info, flag, key);
    // Clearing the library and entry keeps EXTCOMPcurrentEventName from naming an event for an id
    // the component does not list.
    if (!current.row) {
        current.lib = nullptr;
        current.entry = nullptr;
        return 0;
    }
    current.flag = flag;
    return componentEvent(*field, info, flag, key);
}

void EXTCOMPcurrentEvent(extcomplib*& lib, extcompentry*& entry, int32_t& eventId)
{
    lib = current.lib;
    entry = current.entry;
    eventId = current.id;
}

void EXTCOMPcurrentEventName(strxxx& out)
{
    out.setLength(0);
    if (!current.lib || !current.entry || !current.row)
        return;
    EXTCOMPgetItemText(*current.lib, current.row, out, true, true);
}
