// The lock table of a data file: see locktable.h.
#include "datafile/locktable.h"

#include "datafile/datafile.h"
#include "datafile/errnums.h"
#include "datafile/transaction.h"

namespace {

// Nine bits of slot above nineteen bits of block keep the offset between 0x80000000 and
// 0x8FFFFFFF. Slot 3, block 5 gives 0x80180005.
uint32_t liveOffset(const dmblockaddr& record)
{
    return 0x80000000u + (uint32_t(record.index & 0x1FF) << 19 | (record.block & 0x7FFFF));
}

// Packs slot and segment as keyOf expects them: slot 3 in segment 2 gives 0x00030002.
uint32_t firstWord(const dmblockaddr& record) { return uint32_t(record.index) << 16 | (record.segment & 15); }

}  // namespace

dmlocktable::dmlocktable(dmdatafile& file, const dmblockaddr& first)
    : list(file, uint32_t(first.index) << 16 | first.segment, first.block), file_(file)
{}

bool dmlocktable::takeLive(const dmblockaddr& record)
{
    if (record.segment < 1 || record.segment > DMmaxSegments || !file_.segments[record.segment].isOpen())
        return false;
    return file_.segments[record.segment].lock(liveOffset(record), 1);
}

void dmlocktable::dropLive(const dmblockaddr& record)
{
    if (record.segment >= 1 && record.segment <= DMmaxSegments && file_.segments[record.segment].isOpen())
        file_.segments[record.segment].unlock(liveOffset(record), 1);
}

int dmlocktable::lock(dmtrans& t, const dmblockaddr& record, bool keepTableLocked)
{
    bool wasLoaded = list.isLoaded();
    if (int e = list.load(t))
        return e;
    int32_t position = 0;
    int32_t n = 0;
    int result = 0;
    if (list.find(DMkeyList::keyOf(firstWord(record), record.block), position, n)) {
        // Present: refused while its holder lives; a dead holder's key is taken over.
        result = takeLive(record) ? 0 : DMerrRecordInUse;
    } else {
        int before = t.pendingError;
        // The list stays locked until the live byte is requested; otherwise another process could
        // see the new key with its byte free and take it over.
        if (list.insert(t, firstWord(record), record.block, true)) {
            takeLive(record);
        } else {
            // An error already pending before the insert is not reported as this call's; without a
            // new one the record counts as in use.
            result = t.pendingError && t.pendingError != before ? t.pendingError : DMerrRecordInUse;
        }
    }
    // A refusal also releases a table that this call loaded itself, while one loaded earlier stays
    // with the caller.
    if (!keepTableLocked || (!wasLoaded && result)) {
        int e = list.save(t);
        if (!result && e) {
            // The key may not have reached the file, so the sign of a live holder is withdrawn.
            dropLive(record);
            result = e;
        }
    }
    return result;
}

int dmlocktable::unlock(dmtrans& t, const dmblockaddr& record, bool keepTableLocked)
{
    int before = t.pendingError;
    // The key goes before the byte: in the other order another process could take the key over and
    // then lose it here.
    list.remove(t, firstWord(record), record.block, keepTableLocked);
    dropLive(record);
    return t.pendingError != before ? t.pendingError : 0;
}
