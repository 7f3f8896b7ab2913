// The index blocks of a data file from elsewhere, read as a find reads them: every index of each
// file class the table lists walked first to last and last to first, and each entry the walk met
// looked for again by its key. Whatever the blocks hold, the answers are an entry, the end (22) or
// an error. A walk that reached its end met its entries in ascending key order; when both walks
// reached their ends they met the same entries; and a find that answers an entry answers one that
// the walk met, whose record reads or answers an error.
//
// Input: the bytes of the file (its first segment).
#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "datafile/datafile.h"
#include "datafile/errnums.h"
#include "datafile/fileclass.h"
#include "datafile/filemanager.h"
#include "datafile/index.h"
#include "datafile/records.h"
#include "datafile/transaction.h"
#include "fuzz/datafiles.h"
#include "fuzz/harness.h"

namespace {

constexpr int stepLimit = 600;  // entries of one walk: a big or looping tree must not make it slow
constexpr int findLimit = 64;   // entries looked for again

using entry = std::pair<std::string, uint64_t>;  // the key's bytes, the record's address

uint64_t addressKey(const dmblockaddr& a)
{
    return uint64_t{a.segment} << 48 | uint64_t{a.block} << 16 | uint16_t(a.index);
}

entry entryOf(const dmindex& ix, const DMindexHit& hit)
{
    return {std::string(reinterpret_cast<const char*>(hit.key), static_cast<std::size_t>(ix.keyLength)),
            addressKey(hit.address)};
}

// A walk of the index: its entries, and whether it reached the end.
bool walk(dmindex& ix, dmtrans& t, bool backwards, std::vector<entry>& out)
{
    DMindexHit hit;
    int r = DMindexFirst(ix, t, backwards, hit);
    for (int n = 0; r == 0 && n < stepLimit; ++n) {
        out.push_back(entryOf(ix, hit));
        r = DMindexStep(ix, t, !backwards, hit);
    }
    return r == DMerrNoRecord;
}

void findIndex(dmtrans& t, dmbuffer* b, dmindex& ix)
{
    if (!ix.usable() || ix.keyLength <= 0 || ix.keyLength > DMindexMaxKey)
        return;
    const int saved = t.pendingError;
    std::vector<entry> forwards, backwards;
    const bool wholeForwards = walk(ix, t, false, forwards);
    const bool wholeBackwards = ix.usable() && walk(ix, t, true, backwards);
    if (wholeForwards)
        for (std::size_t i = 1; i < forwards.size(); ++i)
            FUZZcheck(ix.key.compare(reinterpret_cast<const unsigned char*>(forwards[i - 1].first.data()),
                                     reinterpret_cast<const unsigned char*>(forwards[i].first.data()),
                                     ix.key.count) < 0);
    if (wholeForwards && wholeBackwards) {
        std::reverse(backwards.begin(), backwards.end());
        FUZZcheck(forwards == backwards);
    }
    const std::set<entry> met(forwards.begin(), forwards.end());
    for (std::size_t i = 0; i < forwards.size() && i < findLimit && ix.usable(); ++i) {
        DMindexHit hit;
        const auto* key = reinterpret_cast<const unsigned char*>(forwards[i].first.data());
        for (bool above : {false, true}) {
            const int r = DMindexSeek(ix, t, key, ix.key.count, above, hit);
            if (r != 0)
                continue;
            if (wholeForwards)
                FUZZcheck(met.count(entryOf(ix, hit)) == 1);
            if (b)
                DMreadRecord(t, *b, hit.address, false);
        }
    }
    t.pendingError = saved;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FUZZsetUp();
    dmdatafile* f = FUZZopenDataFileBytes(data, size, "FOUND.DF1");
    if (!f)
        return 0;
    {
        dmtrans t(DMfileManagerGet(), FUZZdataManager(), nullptr, nullptr);
        TRANSbegin(t);
        for (const dmblockaddr& row : FUZZclassRows(*f, t)) {
            const int saved = t.pendingError;
            dmfileclass* c = DMclassByAddress(*f, t, row);
            if (!c) {
                t.pendingError = saved;
                continue;
            }
            dmbuffer* b = DMmakeClassBuffer(*c, t);
            std::vector<dmindex*> indexes;
            for (dmindex* ix = c->indexes; ix && indexes.size() < 12; ix = ix->next)
                indexes.push_back(ix);
            for (dmindex* ix : indexes)
                findIndex(t, b, *ix);
            delete b;
            t.pendingError = saved;
        }
        TRANSend(t, false, false, false);
    }
    DMremoveOpenFile(f, false);
    return 0;
}
