// Rows a query's fetch hands out from the record bytes it kept, without taking them into the
// table's buffer (dmbuffer::pendingRow): the buffer takes them once anything else finds it, and a
// fetch's own reader takes plain columns straight from the bytes.
#include <algorithm>

#include "core/byteorder.h"
#include "datafile/datafile.h"
#include "datafile/fileclass.h"
#include "datafile/joinquery.h"
#include "datafile/joinshared.h"
#include "datafile/records.h"
#include "rows/crb.h"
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
    b.transaction = row.t;
    b.takeRecord(row.address, entry + 4, length, length);
    // As read when it was handed out: a file changed since reads it again, as then.
    b.loadedGeneration = row.generation;
    ++q->lazyTaken;
}

bool DMpendingCell(const dmbuffer& b, int c, fldval& out)
{
    const dmjoincursor* q = b.pendingRow.query;
    const crbcol* d = q ? b.column(c) : nullptr;
    if (!d)
        return false;
    const unsigned char* entry = q->kept.data() + (b.pendingRow.at - 1);
    const int32_t length = static_cast<int32_t>(joinshared::getRef(entry));
    return d->type == fftChar ? b.cellFromImage(entry + 4, length, c, out)
                              : b.scalarFromImage(entry + 4, length, c, out);
}

void dmjoincursor::handOut(dmbuffer& b, uint32_t at, const dmblockaddr& address, dmtrans* by)
{
    // A row handed out before by another query is overtaken: it need not be taken first.
    if (b.pendingRow.query && b.pendingRow.query != this)
        DMdropPending(b);
    if (!b.pendingRow.query)
        lazyBuffers.push_back(&b);
    dmfileclass* c = b.fileClassObject();
    b.pendingRow.query = this;
    b.pendingRow.at = at;
    b.pendingRow.address = address;
    b.pendingRow.t = by;
    b.pendingRow.generation = c ? c->dataFile.generation : 0;
}

void dmjoincursor::settleLazy()
{
    while (!lazyBuffers.empty())
        DMsettlePending(*lazyBuffers.back());
}
