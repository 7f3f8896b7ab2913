// The inner step's seeks for an equality on a unique index of one whole-number column, remembered
// by the value sought (see joinquery.h): the outer rows of a join bring the same few values again
// and again, and each lands on the entry found for it before without a seek. An entry is
// remembered only when its key equals the value (the one entry the index holds for it), and all of
// them are forgotten once any block of any file changes.
#include <cstring>

#include "core/byteorder.h"
#include "datafile/blockcache.h"
#include "datafile/datafile.h"
#include "datafile/fileclass.h"
#include "datafile/index.h"
#include "datafile/joinquery.h"
#include "rows/keydesc.h"
#include "values/packedcodes.h"

namespace {

// The bits of the whole number in a key image's first part, as a place (0: none: the part is not
// one plain four-byte number after its null byte, or the value is NULL, or its bits make 0).
uint32_t probePlace(const DMkeyDesc& key, const unsigned char* image)
{
    const DMkeyPart& p = key.parts[0];
    if (p.kind != PRcodeInteger || p.plainBytes || p.noNull || p.descending || p.length != 5 || image[p.offset] == 0)
        return 0;
    return BYTEgetLongBE(image + p.offset + 1) ^ 0x80000000u;
}

}  // namespace

const unsigned char* dmjoinfilestep::probeHit(const dmindex& ix, const unsigned char* wanted, dmblockaddr& address)
{
    if (probes.index != &ix || probes.number != ix.number || probes.length != ix.keyLength ||
        probes.count != DMchangeCount() || ix.fileClass.dataFile.shared)
        return nullptr;
    const uint32_t at = probes.byValue.find(probePlace(keyPlan.key, wanted));
    if (!at || at > probes.addresses.size())
        return nullptr;
    const unsigned char* key = probes.keys.data() + size_t(at - 1) * size_t(ix.keyLength);
    if (keyPlan.key.comparePart(0, key, wanted) != 0)
        return nullptr;
    address = probes.addresses[at - 1];
    ++probesHit;
    return key;
}

void dmjoinfilestep::rememberProbe(const dmindex& ix, const unsigned char* wanted, const unsigned char* key,
                                   const dmblockaddr& address)
{
    const uint32_t place = probePlace(keyPlan.key, wanted);
    if (!place || ix.fileClass.dataFile.shared || ix.keyLength <= 0 || keyPlan.key.comparePart(0, key, wanted) != 0)
        return;
    if (probes.index != &ix || probes.number != ix.number || probes.length != ix.keyLength ||
        probes.count != DMchangeCount()) {
        probes.index = &ix;
        probes.number = ix.number;
        probes.length = ix.keyLength;
        probes.count = DMchangeCount();
        probes.byValue.clear();
        probes.keys.clear();
        probes.addresses.clear();
    }
    if (probes.addresses.size() >= DMJOINprobesKept || probes.byValue.find(place))
        return;
    probes.keys.insert(probes.keys.end(), key, key + ix.keyLength);
    probes.addresses.push_back(address);
    probes.byValue.put(place, static_cast<uint32_t>(probes.addresses.size()));
}
