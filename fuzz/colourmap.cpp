// Colour map tables of libraries from elsewhere: the stored block read into a map. A block that
// is no usable map leaves the map as it was; a usable one never fills more than the map.
//
// Input: the stored block ("#COLORMAP" class data).
#include <vector>

#include "fuzz/harness.h"
#include "library/colourmap.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FUZZsetUp();
    std::vector<unsigned char> block(data, data + size);
    qcolourmap map;
    COLdefaultMap(map);
    const qcolourmap before = map;
    if (!COLmapFromBlock(block.data(), block.size(), map))
        FUZZcheck(map.entry == before.entry && map.header == before.header);
    for (int n = -1; n <= COLmapEntries + 1; ++n)
        COLmapEntryColour(map, n);
    return 0;
}
