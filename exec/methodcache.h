// The method cache: one shared entry per method holding its lines already parsed, so that a
// method switched to the cache parses each line once however often its loops run it.
//
// An entry is keyed by (class, stored method id, index) and holds the method's line block and its
// variable definition, the line count, the command, place and size of every line (index 1 to the
// count) with the columns that nearly every line reads already read out (linereader.h), and the
// byte offset of every line, with the block's length + 1 after the last, so that a call's byte
// position turns into its line by binary search. Entries stay when their users end: later calls
// of the method use them too. They leave only when discarded (their method, class or library
// changed or closed, or the cache was switched off for the method); an entry in use is only
// flagged, and its last release removes it. A flagged entry is never handed out again.
//
// The cache is used only by the thread that holds the baton. Out of memory while building an
// entry is fatal (1109, "MCACHE").
#pragma once

#include <cstdint>
#include <vector>

#include "core/memory.h"
#include "core/threadrec.h"
#include "exec/commands.h"
#include "exec/linereader.h"

class strxxx;
class recdef;
struct vargroup;
struct EXECloopPlans;
struct EXECinPlaceCallPlan;

struct MCACHEline {
    uint16_t command = 0;
    int32_t offset = 0;      // of the line's header in the block
    int32_t dataOffset = 0;  // of its packed row
    int32_t dataLength = 0;
    SEQboundLine bound;      // the columns read out of its row
};

class methodcacheentry {
public:
    methodcacheentry() = default;
    ~methodcacheentry();
    methodcacheentry(const methodcacheentry&) = delete;
    methodcacheentry& operator=(const methodcacheentry&) = delete;

    THRVclassRef cls;
    int16_t id = 0;
    int16_t index = 0;
    handle block;  // the method's line block
    recdef* variables = nullptr;  // owned: the method's variable definition, or null when it has none
    uint64_t serial = 0;          // no two entries of a run share it
    // The variables of a call that ended, kept (out of the variable table) for the next call of the
    // method: making them again would copy the definition twice and build a buffer.
    vargroup* spare = nullptr;
    int16_t lineCount = 0;
    std::vector<MCACHEline> lines;  // lineCount + 2 records; record i is line i
    std::vector<int32_t> offsets;   // lineCount + 2; offsets[i] is line i's, then length + 1
    uint16_t useCount = 0;
    bool discard = false;
    // The block goes on past its last line with bytes that are no line the builder writes (a
    // command number it has no use for, a length past the block): the lines end before them, and
    // a call that reaches them fails rather than finishing as if the method ended there.
    bool damaged = false;
    // The method's parameters as its variable definition gives them (callvars.cpp): each one's
    // column, its number in the call and its type, in column order; read out on first use.
    struct parameterColumn {
        int16_t column = 0;
        int16_t number = 0;
        int32_t type = 0;
    };
    std::vector<parameterColumn> parameterColumns;
    bool parameterColumnsRead = false;
    // The compiled forms of the method's counted loops (compiledloops.h), made as they run.
    EXECloopPlans* loopPlans = nullptr;
    // How a call of the method runs in place (instcallsinplace.h), read on first use.
    EXECinPlaceCallPlan* inPlaceCall = nullptr;

    // The line that starts at a byte offset: 1 for an offset of 1 or less; one past the last line
    // for an offset beyond the block or inside a line.
    int lineIndexOfOffset(int32_t offset) const;
    // The same, trying the hint first (the line after the one run last, as a call runs on).
    int lineAt(int32_t offset, int hint) const
    {
        return hint >= 1 && hint <= lineCount && offsets[size_t(hint)] == offset ? hint : lineIndexOfOffset(offset);
    }
    // Binds a reader to line i (1 to the line count).
    void attach(seqnrec& reader, int i) const
    {
        const MCACHEline& l = lines[size_t(i)];
        reader.attachBound(l.command, block, l.dataOffset, l.dataLength, &l.bound);
    }
    // From the line after fromLine: the line that continues or ends the current block, skipping
    // nested blocks (a command of the set at nesting depth 0); 0 when none, with its command.
    int findBlockLine(int fromLine, CMDset set, uint16_t& command) const;
    // From the line after fromLine: the next event-block line, a 257 whose event list holds the
    // code or the name, or a 258; 0 when none.
    int findEventLine(int fromLine, int32_t code, const strxxx& name) const;
};

// The entry of a method with its use count raised; null when there is none (made when create)
// or when the entry is flagged for discard and still in use.
methodcacheentry* MCACHEacquire(const THRVclassRef& cls, int16_t id, int16_t index, bool create);
// Drops one use; the last use of a flagged entry removes it.
void MCACHErelease(methodcacheentry* entry);
// Discards the entries of a method, of a class, of a library; one in use is flagged.
void MCACHEdiscard(const THRVclassRef& cls, int16_t id, int16_t index);
void MCACHEdiscardClass(const THRVclassRef& cls);
void MCACHEdiscardLibrary(void* library);
// Binding a call (the cache's part of methodcall::prepare): the entry of the call's method with
// its use raised, made only when the call's use-cache flag is set, and, for a call that has
// started (position above 0), the line of its position. Null, line 0, when the method is not
// cached or may not be: no class, a dynamic method id, or an active debugger that does not allow
// the cache. The caller releases the entry when it unbinds.
methodcacheentry* MCACHEbind(const THRVclassRef& cls, int16_t storedId, int16_t index, bool useCache, int32_t position,
                             int& line);
// Whether a stored method id may use the cache (ids of dynamic copies, 24576 to 32512, may not).
bool MCACHEallowedId(int16_t id);
int MCACHEcount();
// Moves whenever an entry is discarded (a class changed or a library closed): what was found out
// from a method's lines while it stays the same still holds.
uint64_t MCACHEgeneration();
// Frees every entry (shut-down).
void MCACHEfreeAll();
