// Rows a query hands out from the record bytes it kept, without taking them into the table's
// buffer (dmbuffer::pendingRow): the buffer takes them once anything else finds it, and the
// query's own readers (a fetch's columns, the values its inner steps compare with) take plain
// columns straight from the bytes. A fetch hands out the rows it kept; a walk that gathers rows
// hands out each record it reads, the buffer standing at its place on the walked entry.
#include <algorithm>
#include <cstring>

#include "datafile/classlayer.h"
#include "core/byteorder.h"
#include "datafile/datafile.h"
#include "datafile/fileclass.h"
#include "datafile/index.h"
#include "datafile/joinquery.h"
#include "datafile/joinshared.h"
#include "datafile/keptserve.h"
#include "datafile/records.h"
#include "datafile/threadctx.h"
#include "datafile/transaction.h"
#include "rows/crb.h"
#include "rows/packedrow.h"
#include "values/fldval.h"

void DMdropPending(dmbuffer& b)
{
    dmjoincursor* q = b.pendingRow.query;
    if (!q)
        return;
    b.pendingRow.query = nullptr;
    auto& list = q->lazyBuffers;
    list.erase(std::remove(list.begin(), list.end(), &b), list.end());
}

void DMsettlePending(dmbuffer& b)
{
    dmjoincursor* q = b.pendingRow.query;
    if (!q)
        return;
    const auto row = b.pendingRow;
    DMdropPending(b);
    // The bytes were checked whole when the row was handed out, and the query's kept bytes only
    // grow at their end.
    const unsigned char* entry = q->kept.data() + (row.at - 1);
    const int32_t length = static_cast<int32_t>(joinshared::getRef(entry));
    // The walked entry's key is the record's own (its sequence number was checked): it stays.
    DMindexEntry* walked = nullptr;
    if (row.walkedIndex && b.address == row.address)
        for (DMindexEntry* e = b.indexEntries; e && !walked; e = e->next)
            if (e->valid && e->index && e->index->number == row.walkedIndex)
                walked = e;
    const dmindex* index = walked ? walked->index : nullptr;
    const uint32_t version = b.entriesVersion;
    b.transaction = row.t;
    b.takeRecord(row.address, entry + 4, length, length);
    if (walked && b.entriesVersion == version)
        for (DMindexEntry* e = b.indexEntries; e; e = e->next)
            if (e == walked && e->index == index)
                e->valid = 1;
    // As read when it was handed out: a file changed since reads it again, as then.
    b.loadedGeneration = row.generation;
    ++q->lazyTaken;
}

int DMpendingCells(const dmbuffer& b, const int* cs, int count, fldval* const* outs)
{
    const dmjoincursor* q = b.pendingRow.query;
    if (!q)
        return 0;
    const unsigned char* entry = q->kept.data() + (b.pendingRow.at - 1);
    return b.readRunFromImage(entry + 4, static_cast<int32_t>(joinshared::getRef(entry)), cs, count, outs);
}

void dmjoincursor::standFor(dmbuffer& b)
{
    // A row handed out before by another query is overtaken: it need not be taken first.
    if (b.pendingRow.query)
        DMdropPending(b);
    lazyBuffers.push_back(&b);
    b.pendingRow.query = this;
}

bool dmjoinfilestep::handOutEntry(dmjoincursor& q, dmtrans& t, dmbuffer& b, dmindex& ix, const unsigned char* entry,
                                  int& r)
{
    // Only a file no other process writes, read by a transaction that locks nothing, whose bytes
    // the query keeps for its fetches anyway.
    dmfileclass* c = b.fileClassObject();
    if (!q.lazyGathering || !q.keeping || t.locking || !c || c != &ix.fileClass || c->dataFile.shared ||
        b.hasFixedLayout() || b.lockedAddress.isSet() || q.kept.size() + 4 >= DMJOINkeptBytes)
        return false;
    if (keptClass && (keptClass != c || keptGeneration != c->dataFile.generation))
        return false;
    // As the whole read would: the header and class first, then the index the copy is of. From
    // the row this walk handed out last, nothing having run since, they stand as then.
    const bool again = q.still && gathered.still == q.still && gathered.entry && b.pendingRow.query == &q &&
                       b.pendingRow.walkedIndex == ix.number;
    if (!again && (!DMreadHeader(c->dataFile, t, false, true) || !DMloadClass(*c, t, false, true)))
        return false;
    DMindexEntry* e = again ? gathered.entry : b.findIndexEntry(ix.number);
    if (!e || e->index != &ix || !ix.usable() || ix.damaged)
        return false;
    const dmblockaddr address = DMindexEntryAddress(ix, entry);
    q.roomForKept(*c);
    const size_t at = q.kept.size();
    static const unsigned char noLength[4] = {};
    q.kept.insert(q.kept.end(), noLength, noLength + 4);
    // Anything but a whole row of one piece whose sequence number is the entry's is read the
    // whole way, which reports what is wrong.
    if (DMreadRecordBytes(t, b, address, q.kept, &gathered.block) != 0) {
        q.kept.resize(at);
        return false;
    }
    const unsigned char* bytes = q.kept.data() + at + 4;
    const size_t n = q.kept.size() - at - 4;
    const uint32_t sequence = n >= 5 && bytes[0] >= 4 ? BYTEgetLongBE(bytes + 1) : 0;
    if (n < 2 || bytes[n - 1] != PRend || size_t(bytes[0]) + 1 >= n ||
        (ix.keyLength >= 4 && sequence != BYTEgetLongBE(entry + ix.keyLength - 4))) {
        q.kept.resize(at);
        return false;
    }
    joinshared::putRef(q.kept.data() + at, static_cast<uint32_t>(n));
    if (!keptClass) {
        keptClass = c;
        keptGeneration = c->dataFile.generation;
    }
    // The buffer stands on the entry as the walk's step leaves it; nothing reads its columns
    // before it takes the row, so one still cleared is not cleared again. From the row this walk
    // handed out last, which nothing took or overtook since, it is cleared and holds no lock.
    if (b.pendingRow.query == &q && b.pendingRow.walkedIndex == ix.number) {
        for (DMindexEntry* other = b.indexEntries; other; other = other->next)
            other->valid = 0;
        b.address = address;
        b.sequence = ix.keyLength >= 4 ? BYTEgetLongBE(entry + ix.keyLength - 4) : 0;
        std::memcpy(e->key, entry, size_t(ix.keyLength));
        e->valid = 1;
    } else {
        DMbufferTakePosition(b, *e, entry, address, true);
    }
    b.transaction = &t;
    q.handOut(b, static_cast<uint32_t>(at + 1), address, &t);
    b.pendingRow.walkedIndex = ix.number;
    gathered.at = static_cast<uint32_t>(at + 1);
    gathered.address = address;
    gathered.entry = e;
    gathered.still = q.still;
    ++q.lazyGathered;
    r = 0;
    return true;
}

bool dmjoincursor::serveKeptRow(int direction, const DMkeptBinding*& stood)
{
    // As fetchCollected steps to the row, finds its one table's record kept (its read-ahead then
    // reads nothing) and takeKept hands the record out untaken; every check made before anything
    // is changed, so that a fetch this cannot serve runs the whole way as before.
    if (!collected || !keeping || distinct || !lazyRows || steps.size() != 1 || !firstStep ||
        !firstStep->isFileStep || DMchangeCount() != keptCount)
        return false;
    const int32_t row = DMJOINrowFetched(*this, direction);
    if (row < 1 || row > rowCount)
        return false;
    auto* f = static_cast<dmjoinfilestep*>(firstStep);
    const unsigned char* at = rowStore.data() + int64_t(row - 1) * rowWidth;
    const uint32_t ref = joinshared::getRef(at + f->rowOffset);
    const uint32_t keptAt = f->keptOffset ? joinshared::getRef(at + f->keptOffset) : 0;
    if (!ref)
        return false;
    dmtrans* by = t ? t : DMcurrentTrans();
    if (!by || by->locking)
        return false;
    bool marked = false;
    dmbuffer* b = DMJOINservingBuffer(*this, *f, by, keptAt, marked);
    if (!b)
        return false;
    if (direction == DMfetchFirst || direction == DMfetchLast)
        previousEmpty = true;
    currentRow = row;
    userBreak = true;
    handOut(*b, keptAt, MEMdecodeRecordRef(ref), by);
    ++keptTaken;
    if (f->binding.t && f->binding.file == b)
        stood = &f->binding;
    return true;
}

void dmjoincursor::settleLazy()
{
    while (!lazyBuffers.empty())
        DMsettlePending(*lazyBuffers.back());
}
