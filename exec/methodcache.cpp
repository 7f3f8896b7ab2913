// The method cache: see methodcache.h.
#include "exec/methodcache.h"

#include <algorithm>
#include <memory>
#include <new>

#include "core/errors.h"
#include "core/services.h"
#include "exec/compiledloops.h"
#include "exec/instcallsinplace.h"
#include "exec/commands.h"
#include "exec/compiler.h"
#include "exec/errnums.h"
#include "exec/linereader.h"
#include "exec/methodcachetable.h"
#include "exec/methodline.h"
#include "exec/services.h"
#include "calc/vartable.h"
#include "rows/recdef.h"

namespace {

// Keeps parsed methods in one table and lends them out by use count. Acquiring tries the entry
// found last, then the table, and may then build a new entry from the stored bytes; the caller
// holds a raw pointer until its release. Discarding deletes an idle entry at once and flags a busy
// one, which goes with its last release. All of this state is shared without a lock, and each path
// that deletes an entry first clears it from lastFound.
methodcachetable* table = nullptr;
// Raised by each discard call and by freeing the cache, even when no entry matches.
uint64_t generation = 1;

methodcachetable& theTable()
{
    if (!table) {
        try {
            table = new methodcachetable;
        } catch (const std::bad_alloc&) {
            // Running out of memory is fatal here, so the return below has a table to refer to.
            ERRoutOfMemory("MCACHE", __LINE__);
        }
    }
    return *table;
}

methodcacheentry* entryOf(uintptr_t value) { return reinterpret_cast<methodcacheentry*>(value); }

// The entry found last and its key: a method called again and again is found without the table's
// search. Forgotten when the entry leaves the table.
struct {
    THRVclassRef cls;
    int16_t id = 0;
    int16_t index = 0;
    methodcacheentry* entry = nullptr;
} lastFound;

void forget(const methodcacheentry* e)
{
    // Must run before the entry is deleted, or the next acquire would read freed memory through
    // lastFound.
    if (lastFound.entry == e)
        lastFound.entry = nullptr;
}

void noteFound(const THRVclassRef& cls, int16_t id, int16_t index, methodcacheentry* e)
{
    lastFound.cls = cls;
    lastFound.id = id;
    lastFound.index = index;
    lastFound.entry = e;
}

// Whether a stored line's command is one the builder writes: an empty line, an external
// command's line, a command of the language's range (the builder writes comments and the lines
// that name a method there too), or another that something runs.
bool storableCommand(uint16_t command)
{
    if (command == MCMDempty || command == MCMDexternalLine || INSTFMT2isTextCommand(command))
        return true;
    const CMDhandler handler = CMDhandlerOf(command);
    return handler != CMDunknown && handler != CMDinvalid;
}

// Reads the method's lines and parses each one; an unreadable method gives an empty block.
methodcacheentry* build(const THRVclassRef& cls, int16_t id, int16_t index)
{
    std::unique_ptr<methodcacheentry> e;
    try {
        e = std::make_unique<methodcacheentry>();
        // Goes on counting when the table is freed and made again, so a serial tells two entries
        // apart even if they get the same address.
        static uint64_t serials = 0;
        e->serial = ++serials;
        e->cls = cls;
        e->id = id;
        e->index = index;
        const auto& read = EXECserviceTable().library.readLines;
        // An unreadable method ends up as one zero byte, like an empty one: it has no lines, and
        // it is not damaged because end starts at 1.
        if (!read || !read(cls, id, index, e->block))
            e->block.setSize(0);
        if (e->block.size() < 1) {
            if (!e->block.setSize(1))
                ERRoutOfMemory("MCACHE", __LINE__);
            e->block.data()[0] = 0;
        }
        const auto& variables = EXECserviceTable().library.readVariables;
        if (variables && !cls.isNull())
            e->variables = variables(cls, id, index);
        const uint8_t* bytes = e->block.data();
        int32_t used = e->block.size();
        // Record 0 is a filler in both vectors, so that line i stands at index i.
        e->lines.push_back(MCACHEline{});
        e->offsets.push_back(0);
        int32_t p = 0;
        int32_t end = 1;  // where the lines read so far end
        // A damaged line ends the block, and the entry says so.
        while (SEQnextLineRaw(bytes, used, p) && e->lines.size() <= 0x7ffe) {
            MCACHEline line;
            int32_t total = 0;
            SEQreadHeader(bytes + p, used - p, line.command, line.dataOffset, line.dataLength, total);
            if (!storableCommand(line.command)) {
                e->damaged = true;
                break;
            }
            end = p + total;
            line.offset = p;
            // The header reader counts from the line's own start. For a line at 9 whose row begins
            // 4 bytes in, this makes the offset 13 in the block.
            line.dataOffset += p;
            line.bound = SEQbindLine(e->block, p);
            e->lines.push_back(line);
            e->offsets.push_back(p);
        }
        // Bytes after the last whole line mean damage: with 30 bytes used and the last line ending
        // at 20, the entry is flagged.
        if (end < used && e->lines.size() <= 0x7ffe)
            e->damaged = true;
        // The loop stops after 32766 lines, so the count fits an int16_t.
        e->lineCount = int16_t(e->lines.size() - 1);
        e->lines.push_back(MCACHEline{});
        e->offsets.push_back(used + 1);
    } catch (const std::bad_alloc&) {
        ERRoutOfMemory("MCACHE", __LINE__);
    }
    return e.release();
}

void removeAt(int position, methodcacheentry* e)
{
    forget(e);
    theTable().remove(position, reinterpret_cast<uintptr_t>(e));
    delete e;
}

// Discards the entry at a position: removed now, or flagged when in use.
void discardAt(int position, methodcacheentry* e)
{
    // Users hold raw pointers, so an entry in use can only be flagged; MCACHErelease finishes the
    // removal.
    if (e->useCount > 0)
        e->discard = true;
    else
        removeAt(position, e);
}

template <class Pred>
void discardWhere(Pred wanted)
{
    if (!table)
        return;
    int i = -1;
    uintptr_t value = 0;
    while (table->previous(i, value))
        if (methodcacheentry* e = entryOf(value); wanted(*e))
            discardAt(i, e);
}

}  // namespace

// Both ends are refused: 24575 and 32513 pass, 24576 and 32512 do not.
bool MCACHEallowedId(int16_t id) { return id < 24576 || id > 32512; }

methodcacheentry* MCACHEacquire(const THRVclassRef& cls, int16_t id, int16_t index, bool create)
{
    // A flagged entry can still be the one found last, so the flag is tested here too; the request
    // then goes on to the table.
    if (methodcacheentry* e = lastFound.entry; e && !e->discard && lastFound.id == id && lastFound.index == index &&
                                                lastFound.cls.library == cls.library &&
                                                lastFound.cls.classNumber == cls.classNumber) {
        ++e->useCount;
        return e;
    }
    uintptr_t value = 0;
    int position = 0;
    methodcachetable& t = theTable();
    if (t.lookup(cls, id, index, value, position)) {
        methodcacheentry* e = entryOf(value);
        if (!e->discard) {
            ++e->useCount;
            noteFound(cls, id, index, e);
            return e;
        }
        // The flagged entry keeps its key until its last release. Until then the method gets no
        // second entry, and the caller must manage without one.
        if (e->useCount > 0)
            return nullptr;
        removeAt(position, e);
    }
    if (!create)
        return nullptr;
    methodcacheentry* e = build(cls, id, index);
    // The first use belongs to the caller, who owes a release for it just as for an entry that was
    // found.
    e->useCount = 1;
    t.insert(cls, id, index, reinterpret_cast<uintptr_t>(e));
    noteFound(cls, id, index, e);
    return e;
}

void MCACHErelease(methodcacheentry* e)
{
    // Without a table the entries are already deleted, so this test comes before e is read.
    if (!e || !table)
        return;
    // The test keeps an unsigned count of 0 from wrapping to 65535.
    if (e->useCount > 0)
        --e->useCount;
    if (e->useCount > 0 || !e->discard)
        return;
    uintptr_t value = 0;
    int position = 0;
    // The slot is removed only if it holds this very entry; otherwise the entry is deleted without
    // touching the table.
    if (table->lookup(e->cls, e->id, e->index, value, position) && entryOf(value) == e)
        removeAt(position, e);
    else {
        forget(e);
        delete e;
    }
}

uint64_t MCACHEgeneration() { return generation; }

void MCACHEdiscard(const THRVclassRef& cls, int16_t id, int16_t index)
{
    ++generation;
    uintptr_t value = 0;
    int position = 0;
    if (table && table->lookup(cls, id, index, value, position))
        discardAt(position, entryOf(value));
}

void MCACHEdiscardClass(const THRVclassRef& cls)
{
    ++generation;
    discardWhere([&](const methodcacheentry& e) {
        return e.cls.library == cls.library && e.cls.classNumber == cls.classNumber;
    });
}

void MCACHEdiscardLibrary(void* library)
{
    ++generation;
    discardWhere([&](const methodcacheentry& e) { return e.cls.library == library; });
}

methodcacheentry* MCACHEbind(const THRVclassRef& cls, int16_t storedId, int16_t index, bool useCache, int32_t position,
                             int& line)
{
    line = 0;
    if (cls.isNull() || !MCACHEallowedId(storedId))
        return nullptr;
    if (SVCask(SVCdebuggerServices().isActive, false) && !SVCask(EXECserviceTable().cache.debuggerAllows, false))
        return nullptr;
    // The flag only decides whether an entry may be built; one that is already there is used even
    // when the flag is off.
    methodcacheentry* e = MCACHEacquire(cls, storedId, index, useCache);
    if (e && position > 0)
        line = e->lineIndexOfOffset(position);
    return e;
}

int MCACHEcount() { return table ? table->count() : 0; }

void MCACHEfreeAll()
{
    ++generation;
    if (!table)
        return;
    int i = -1;
    uintptr_t value = 0;
    while (table->previous(i, value)) {
        methodcacheentry* e = entryOf(value);
        // Entries go whatever their use count, so no pointer handed out earlier may be used after
        // this.
        forget(e);
        table->remove(i, value);
        delete e;
    }
    delete table;
    table = nullptr;
}

// ---- lines of an entry

methodcacheentry::~methodcacheentry()
{
    VARTdestroyDetached(spare);
    RECDEFdelete(variables);
    EXECfreeLoopPlans(loopPlans);
    EXECfreeInPlaceCallPlan(inPlaceCall);
}

int methodcacheentry::lineIndexOfOffset(int32_t offset) const
{
    if (offset <= 1)
        return 1;
    auto first = offsets.begin() + 1;
    auto last = offsets.begin() + 1 + lineCount;
    auto it = std::lower_bound(first, last, offset);
    if (it == last || *it != offset)
        return lineCount + 1;
    return int(it - offsets.begin());
}

int methodcacheentry::findBlockLine(int fromLine, CMDset set, uint16_t& command) const
{
    command = 0;
    int depth = 0;
    // Starting at 1 at the lowest keeps the filler record out of the search.
    for (int i = std::max(fromLine + 1, 1); i <= lineCount; ++i) {
        uint16_t c = lines[size_t(i)].command;
        if (!CMDisFlowCommand(c))
            continue;
        if (depth == 0 && CMDinSet(set, c)) {
            command = c;
            return i;
        }
        if (CMDinSet(CMDset::openers, c))
            ++depth;
        else if (depth > 0 && CMDinSet(CMDset::closers, c))
            --depth;
    }
    return 0;
}

int methodcacheentry::findEventLine(int fromLine, int32_t code, const strxxx& name) const
{
    for (int i = std::max(fromLine + 1, 1); i <= lineCount; ++i) {
        uint16_t c = lines[size_t(i)].command;
        // This line takes any event, so the search ends here and event lines after it are not
        // looked at.
        if (c == MCMDonOtherEvents)
            return i;
        if (c == MCMDonEvents) {
            // A reader is bound only for these lines, because the event list is not among the
            // values kept per line.
            seqnrec line(block, lines[size_t(i)].offset);
            if (line.eventListHas(code, name))
                return i;
        }
    }
    return 0;
}
