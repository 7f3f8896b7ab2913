// The checks of a fetch served from a query's kept record bytes (dmjoincursor::serveKeptRow and
// serveKeptJoin), in line: they run for every row fetched so; and the hand-out of a kept record
// and the checks a join's walk makes at every step.
#pragma once

#include <cstddef>
#include <cstdint>

#include "calc/vartable.h"
#include "datafile/blockcache.h"
#include "datafile/dataman.h"
#include "datafile/datafile.h"
#include "datafile/fileclass.h"
#include "datafile/holders.h"
#include "datafile/index.h"
#include "datafile/joinquery.h"
#include "datafile/joinshared.h"
#include "datafile/transaction.h"
#include "rows/packedrow.h"

inline void dmjoincursor::handOut(dmbuffer& b, uint32_t at, const dmblockaddr& address, dmtrans* by)
{
    if (b.pendingRow.query != this)
        standFor(b);
    const dmfileclass* c = b.fileClassObject();
    b.pendingRow.at = at;
    b.pendingRow.address = address;
    b.pendingRow.t = by;
    b.pendingRow.generation = c ? c->dataFile.generation : 0;
    b.pendingRow.walkedIndex = 0;
}

inline bool DMpendingCell(const dmbuffer& b, int c, fldval& out)
{
    const dmjoincursor* q = b.pendingRow.query;
    if (!q)
        return false;
    const unsigned char* entry = q->kept.data() + (b.pendingRow.at - 1);
    return b.readFromImage(entry + 4, static_cast<int32_t>(joinshared::getRef(entry)), c, out);
}

inline DMindexEntry* dmjoinfilestep::walkedEntry(dmjoincursor& q, dmbuffer* b)
{
    // A damaged index may leave its column to another one.
    if (q.still && held.still == q.still && held.buffer == b && b && held.entry && held.column == indexColumn &&
        !held.entry->index->damaged)
        return held.entry;
    return findWalkedEntry(q, b);
}

inline int dmjoinfilestep::endAfterUniqueHit(dmjoincursor& q)
{
    if (!uniqueHit || first || nullRowGiven || !rowBuffer)
        return -1;
    return endUniqueWalk(q);
}

inline bool dmjoinfilestep::boundsLetOn(dmjoincursor& q, dmbuffer* b, bool fromStart) const
{
    // A bound that an entry meets lets a walk go on past it, from the entry that met them: while
    // nothing runs between the steps of the walk (the rows are all gathered at once), or while
    // nothing has changed since in a file nobody else writes (rows fetched one at a time).
    if (fromStart || byKey || !recordKeys.coversBounds || !recordKeys.met || !b || !b->hasCurrent() ||
        !(b->address == recordKeys.at))
        return false;
    if (q.collected || q.takenAtOpen)
        return true;
    const dmfileclass* c = b->fileClassObject();
    return recordKeys.buffer == b && recordKeys.fileClass == c && c && !c->dataFile.shared &&
           recordKeys.count == DMchangeCount();
}

// The row a fetch in that direction goes to (outside 1..rowCount: none).
inline int32_t DMJOINrowFetched(const dmjoincursor& q, int direction)
{
    return direction == DMfetchFirst      ? 1
           : direction == DMfetchLast     ? q.rowCount
           : direction == DMfetchNext     ? q.currentRow + 1
           : direction == DMfetchPrevious ? q.currentRow - 1
                                          : 0;
}

// Whether a kept binding still stands for the transaction, as the thread's memo is checked.
[[gnu::always_inline]] inline bool DMJOINkeptStands(const DMkeptBinding& k, const dmtrans& t)
{
    if (k.t != &t || !k.holder || k.generation != VARTbindingGeneration())
        return false;
    const DMholder& h = *k.holder;
    const vargroup* g = h.group;
    return h.buffer == k.buffer && h.buffer && !h.switchPending && g == k.group && g && g->attached &&
           g->owner == k.groupOwner && g->key == k.groupKey;
}

// DMkeptFileClass without settling the buffer, in line while the binding stands; marked: the
// transaction was marked used just before (by another binding found standing so, nothing run
// between), and is so afterwards.
inline dmbuffer* DMJOINkeptFileClass(dmtrans& t, const FVALREF& ref, DMkeptBinding& kept, bool& marked)
{
    if (DMJOINkeptStands(kept, t) && kept.holder->prepared && kept.holder->mode <= 1) {
        auto* b = static_cast<dmbuffer*>(kept.buffer);
        if (kept.file == b && b->fileClassObject()) {
            if (!marked)
                TRANSused(t);
            marked = true;
            return b;
        }
    }
    marked = false;
    return DMkeptFileClass(&t, ref, kept, false);
}

// The step's buffer, found through its binding, when the record kept at the place (from 1) can be
// handed out to it untaken as takeKept would hand it out: read from the file class as it stands,
// a file no other process writes, the buffer holding no lock, of no fixed layout, the bytes a
// whole row cut at its end tag. Null when the fetch must run the whole way.
// marked: as DMJOINkeptFileClass's.
inline dmbuffer* DMJOINservingBuffer(dmjoincursor& q, dmjoinfilestep& f, dmtrans* by, uint32_t at, bool& marked)
{
    if (!at || at > q.kept.size())
        return nullptr;
    dmbuffer* b = by ? DMJOINkeptFileClass(*by, f.table, f.binding, marked) : nullptr;
    dmfileclass* c = b ? b->fileClassObject() : nullptr;
    if (!c || c != f.keptClass || c->dataFile.generation != f.keptGeneration || c->dataFile.shared ||
        b->lockedAddress.isSet() || b->hasFixedLayout())
        return nullptr;
    const unsigned char* entry = q.kept.data() + (at - 1);
    const uint32_t length = joinshared::getRef(entry);
    const unsigned char* bytes = entry + 4;
    if (size_t(at - 1) + 4 + length > q.kept.size() || length < 2 || bytes[length - 1] != PRend ||
        bytes[0] + 1 >= int32_t(length))
        return nullptr;
    return b;
}
