// The table of connected remote tasks and the task commands: see tasks.h.
//
// The table is an array of class entries, each with the slots of its class's connected tasks; a
// task id is the entry's index times 65536 plus the slot, so an id stays valid while its task is
// registered and an id of a task that went names an empty slot (or another serial). Entries whose
// last task went are cleared and used again for the next class that needs one.
#include <memory>
#include <vector>

#include "core/errors.h"
#include "core/services.h"
#include "core/texts.h"
#include "core/thread.h"
#include "core/threadrec.h"
#include "exec/assigncommands.h"
#include "exec/classnames.h"
#include "exec/commands.h"
#include "exec/context.h"
#include "exec/errnums.h"
#include "exec/linereader.h"
#include "exec/methodcall.h"
#include "exec/services.h"
#include "exec/taskfmt.h"
#include "exec/tasks.h"
#include "library/libfile.h"
#include "values/fldval.h"

namespace {

// Keeps the connected remote tasks, hands them out by id, by connection id or one after another,
// and carries out the four task commands. TASKregister finds or makes the entry of the task's
// class, TASKaddToEntry checks the maximum and takes a slot, and TASKunregister empties it again.
// The public table functions share one table and hold the global lock while they use it;
// TASKregister counts through TASKregisteredCount under its own lock, so that lock has to be
// re-entrant. The command handlers leave the table alone: they resolve names against the running
// class and report through the command flag.
struct slotRef {
    remotetaskinst* task = nullptr;
    uint32_t serial = 0;
};

// count is the number of slots that hold a task, not the size of slots, which grows ahead of need.
// A count of 0 marks the entry as free.
struct classEntry {
    CLASSREF cls;
    std::vector<slotRef> slots;
    int count = 0;
    uint8_t flag = 0;
};

std::vector<classEntry> table;

constexpr int entryShift = 16;
constexpr int maxSlots = 1 << entryShift;

// A slot can outlast its task, so the pointer may be followed only once the serial shows that the
// registered instance is still there.
bool liveSlot(const slotRef& s) { return s.task && INSTisValid(s.task, s.serial); }

// Takes the id apart: 131077 is entry 2, slot 5, as 2 * 65536 + 5. The pointer goes into the
// entry's vector, so it holds only under the lock and until the slots grow or the entry is
// cleared. An empty slot is answered like a full one; the caller checks its task.
slotRef* slotOf(int32_t id)
{
    if (id < 0)
        return nullptr;
    size_t entry = size_t(id) >> entryShift;
    size_t slot = size_t(id) & (maxSlots - 1);
    if (entry >= table.size() || slot >= table[entry].slots.size())
        return nullptr;
    return &table[entry].slots[slot];
}

// Adds the task to the entry; false (and the thread's error text) when the class is full.
bool TASKaddToEntry(classEntry& entry, remotetaskinst* task, int& slot)
{
    // 0 means no limit, which also applies when the class is gone or its format cannot be read.
    int32_t maximum = 0;
    if (CLASSREF::exists(entry.cls)) {
        int error = 0;
        taskfmt format(entry.cls.library, entry.cls.number, &error);
        if (!error)
            maximum = format.getColumnLong(TASKcolMaximum);
    }
    if (maximum > 0 && entry.count >= maximum) {
        str255 message, name;
        RESloadString(TASKtextClassFull, message);
        if (CLASSREF::exists(entry.cls))
            entry.cls.library->getClassName(entry.cls.number, name);
        message.concat(name);
        // The text goes to the event by reference; if it comes back empty, the general refusal
        // text takes its place.
        TASKsendEvent(task, TASKeventRefused, message, true);
        if (message.isEmpty())
            RESloadString(TASKtextRefused, message);
        TASKsetErrorText(message);
        return false;
    }
    // The lowest empty slot is taken, so the vector grows only when none is left; slot then equals
    // its size, the index of the first new slot.
    for (slot = 0; slot < int(entry.slots.size()); ++slot)
        if (!entry.slots[size_t(slot)].task)
            break;
    // The slot has to fit the lower 16 bits of the id: 65536 would read as slot 0 of the next
    // entry.
    if (slot >= maxSlots)
        return false;
    try {
        if (slot == int(entry.slots.size()))
            entry.slots.resize(entry.slots.size() + 10);
    } catch (const std::bad_alloc&) {
        ERRoutOfMemory("TASKS", __LINE__);
    }
    entry.slots[size_t(slot)] = slotRef{task, task->serial};
    ++entry.count;
    return true;
}

}  // namespace

int32_t TASKregister(const CLASSREF& cls, remotetaskinst* task, uint8_t flag)
{
    if (!task)
        return -1;
    bool first;
    int32_t id;
    {
        qlockGuard lock;
        // Asked before the task is added, since afterwards the count is at least 1.
        first = TASKregisteredCount() == 0;
        size_t at = table.size();
        size_t freeEntry = table.size();
        for (size_t i = 0; i < table.size(); ++i) {
            // Only an entry in use can match. The first free one is remembered on the way, in case
            // the class has none.
            if (table[i].count > 0 && table[i].cls.library == cls.library && table[i].cls.number == cls.number) {
                at = i;
                break;
            }
            if (table[i].count == 0 && freeEntry == table.size())
                freeEntry = i;
        }
        if (at == table.size()) {
            // The first free entry is used again; without one, freeEntry is the old table size,
            // which the growth by 4 turns into a valid index.
            at = freeEntry;
            try {
                if (at == table.size())
                    table.resize(table.size() + 4);
            } catch (const std::bad_alloc&) {
                ERRoutOfMemory("TASKS", __LINE__);
            }
            table[at] = classEntry{};
            table[at].cls = cls;
        }
        // INT32_MAX >> 16 is 32767, so 32766 is the last entry that gives ids and they never turn
        // negative; a negative value means failure here and no id in slotOf.
        if (at >= size_t(INT32_MAX >> entryShift))
            return -1;
        int slot = 0;
        if (!TASKaddToEntry(table[at], task, slot))
            return -1;
        // The flag belongs to the entry: the latest registration sets it for the whole class.
        table[at].flag = flag;
        id = int32_t(at << entryShift) + slot;
    }
    if (first)
        SVCtell(EXECserviceTable().tasks.frameTimers, true);
    return id;
}

void TASKunregister(int32_t id, uint32_t serial)
{
    {
        qlockGuard lock;
        // The serial has to match too: the slot may have gone to a later task, which a late or
        // repeated call must not remove.
        slotRef* s = slotOf(id);
        if (!s || !s->task || s->serial != serial)
            return;
        classEntry& entry = table[size_t(id) >> entryShift];
        *s = slotRef{};
        // Comes after the slot is emptied, because clearing the entry destroys the vector that s
        // points into.
        if (--entry.count <= 0)
            entry = classEntry{};
    }
    SVCtell(EXECserviceTable().tasks.frameTimers, false);
}

remotetaskinst* TASKfindById(int32_t id, uint32_t serial)
{
    qlockGuard lock;
    slotRef* s = slotOf(id);
    if (!s || !liveSlot(*s) || s->serial != serial)
        return nullptr;
    // Marked under the same lock that found the task; TASKrelease takes the mark away. The search
    // by connection id sets no mark.
    s->task->busy = 1;
    return s->task;
}

remotetaskinst* TASKfindByConnectionId(const strxxx& text)
{
    if (text.length() != 32)
        return nullptr;
    qlockGuard lock;
    for (classEntry& entry : table)
        for (slotRef& s : entry.slots)
            if (liveSlot(s)) {
                // A task without a token gets one here, so the search can make tokens for the
                // tasks it passes.
                const str80& own = s.task->connectionId();
                if (own.compare(text) == 0)
                    return s.task;
            }
    return nullptr;
}

void TASKrelease(remotetaskinst* task, uint32_t serial)
{
    qlockGuard lock;
    // The task may have closed since it was found, so pointer and serial are checked again before
    // the write.
    if (task && INSTisValid(task, serial))
        task->busy = 0;
}

remotetaskinst* TASKnextRegistered(int32_t& cursor)
{
    qlockGuard lock;
    size_t entry = cursor < 0 ? 0 : size_t(cursor) >> entryShift;
    // The cursor is the id answered last: after 131077 the walk goes on at entry 2, slot 6. No
    // iterator is kept, so the table may change between two calls.
    size_t slot = cursor < 0 ? 0 : (size_t(cursor) & (maxSlots - 1)) + 1;
    for (; entry < table.size(); ++entry, slot = 0)
        for (; slot < table[entry].slots.size(); ++slot)
            if (liveSlot(table[entry].slots[slot])) {
                cursor = int32_t(entry << entryShift) + int32_t(slot);
                return table[entry].slots[slot].task;
            }
    cursor = -1;
    return nullptr;
}

int TASKregisteredCount()
{
    qlockGuard lock;
    int n = 0;
    for (const classEntry& entry : table)
        n += entry.count;
    return n;
}

void TASKfreeTable()
{
    qlockGuard lock;
    // The tasks themselves are not closed. Ids given out earlier now name nothing, so a later
    // TASKunregister returns early.
    table.clear();
    table.shrink_to_fit();
}

// ---- the task commands

namespace {

void setFlag(qcontext& context, bool on) { context.record.flag = on ? 1 : 0; }

CLASSREF runningClass(const RECREF& ctx)
{
    methodcall* call = EXECcallOf(ctx);
    // The library is checked before the cast, so a call whose library has closed counts as having
    // no class.
    if (!call || !call->classRef.library || !libfile::isRegistered(call->classRef.library))
        return CLASSREF{};
    return CLASSREF{static_cast<tqappfile*>(call->classRef.library), call->classRef.classNumber};
}

// 72: the current task's control method becomes the named one; an empty name acts as 73.
int setControlCommand(seqnrec& line, RECREF& ctx, qcontext& context)
{
    taskinst* task = TASKcurrent();
    str255 name;
    line.getParamText(ctx, name);
    name.trim(true, true);
    if (name.isEmpty()) {
        if (task)
            task->setControl(TASKmethodRef{});
        setFlag(context, true);
        return 0;
    }
    CLASSREF cls;
    int16_t method = -1;
    int r = SEQresolveLineMethod(line, runningClass(ctx), ctx, cls, method);
    // Returns before setControl, so a bad name leaves the former control method in place.
    if (r != SEQnameResolved || !cls.library || method < 0)
        return TASKerrBadControl;
    if (task)
        task->setControl(TASKmethodRef{cls, 0, method});
    setFlag(context, true);
    return 0;
}

// 73: no control method.
int clearControlCommand(seqnrec&, RECREF&, qcontext& context)
{
    if (taskinst* task = TASKcurrent())
        task->setControl(TASKmethodRef{});
    setFlag(context, true);
    return 0;
}

// Splits "class/instance" at the first single "/" ("//" stands for one "/" in the class name).
void splitInstanceName(const strxxx& text, str255& cls, str255& instance)
{
    cls.set("", text.tag());
    instance.set("", text.tag());
    const unsigned char* c = text.chars();
    int n = text.length();
    for (int i = 0; i < n; ++i) {
        // The doubled slash has to be tested first. "a//b/c//d" gives the class "a/b" and the
        // instance "c//d": the rest after the split is taken as it stands.
        if (c[i] == '/' && i + 1 < n && c[i + 1] == '/') {
            cls.concat('/', text.tag());
            ++i;
        } else if (c[i] == '/') {
            instance.set(c + i + 1, n - i - 1, text.tag());
            return;
        } else {
            cls.concat(char(c[i]), text.tag());
        }
    }
}

int resolveTaskClass(const RECREF& ctx, str255& name, CLASSREF& out)
{
    SEQclassQuery query;
    query.defaultClass = runningClass(ctx);
    query.kinds[0] = INSTkindTask;
    query.kinds[1] = INSTkindRemoteTask;
    int16_t method = -1;
    return SEQresolveClassName(name, query, out, method);
}

// 255: opens a task instance of the named class, its construction given the line's values.
int openTaskCommand(seqnrec& line, RECREF& ctx, qcontext& context)
{
    str255 text, clsName, instanceName;
    if (int e = ASSIGNlineHeadText(line, ctx, text))
        return e;
    splitInstanceName(text, clsName, instanceName);
    clsName.trim(true, true);
    if (clsName.isEmpty())
        return TASKerrNoClassName;
    CLASSREF cls;
    int r = resolveTaskClass(ctx, clsName, cls);
    if (r == SEQnameNone)
        return TASKerrNoClassName;
    if (r != SEQnameResolved)
        return r;
    // A task opened without an instance name takes its class's name, which is what the second
    // search of closeTaskCommand looks for.
    if (instanceName.isEmpty())
        cls.library->getClassName(cls.number, instanceName);
    std::vector<fldval> values;
    if (int failed = ASSIGNlineValues(line, ctx, values))
        return failed;
    taskinst* task = nullptr;
    r = TASKopen(cls, &instanceName, values.empty() ? nullptr : values.data(),
                         values.empty() ? INSTnoParameters : int(values.size()), nullptr, task);
    // Codes from 100 are errors that stop the line. A failed construction answers 1, which only
    // sets the flag to 0.
    if (r >= 100)
        return r;
    setFlag(context, r == 0);
    return 0;
}

// 256: closes the named task (by name, else by its class's name).
int closeTaskCommand(seqnrec& line, RECREF& ctx, qcontext& context)
{
    str255 name;
    line.getParamText(ctx, name);
    name.trim(true, true);
    taskinst* task = name.isEmpty() ? nullptr : TASKfindByName(name);
    if (!task && !name.isEmpty()) {
        CLASSREF cls;
        if (resolveTaskClass(ctx, name, cls) == SEQnameResolved) {
            str255 className;
            cls.library->getClassName(cls.number, className);
            task = TASKfindByName(className);
        }
    }
    // The order matters: the null test guards the calls after it, and the close is asked for last.
    // An unknown name or a refusal is no error, only flag 0.
    bool closed = task && !task->isDefault() && !INSTisHiddenFromTask(task, true) && task->requestClose(true, true);
    setFlag(context, closed);
    return 0;
}

}  // namespace

void TASKregisterCommands()
{
    CMDsetHandler(MCMDsetControlMethod, setControlCommand);
    CMDsetHandler(MCMDclearControlMethod, clearControlCommand);
    CMDsetHandler(MCMDopenTask, openTaskCommand);
    CMDsetHandler(MCMDcloseTask, closeTaskCommand);
}
