// Resource bundles: a block opened as a bundle, and every resource its directory names looked up.
//
// Input: the block.
#include <cstring>

#include "core/resbundle.h"
#include "fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FUZZsetUp();
    RESbundleReader reader;
    if (!reader.open(data, size))
        return 0;
    // The directory's own (type, id) pairs, and a few that are not there.
    for (std::uint32_t k = 0; k < reader.count() && k < 256; ++k) {
        const std::uint8_t* e = data + 12 + 16 * static_cast<std::size_t>(k);
        std::uint16_t type = static_cast<std::uint16_t>(e[0] | e[1] << 8);
        std::uint32_t id = e[4] | e[5] << 8 | e[6] << 16 | static_cast<std::uint32_t>(e[7]) << 24;
        for (std::uint32_t probe : {id, id + 1, id - 1}) {
            std::string_view bytes;
            if (reader.find(type, probe, bytes) && !bytes.empty()) {
                const auto* b = reinterpret_cast<const std::uint8_t*>(bytes.data());
                FUZZcheck(b >= data && b + bytes.size() <= data + size);
            }
        }
    }
    return 0;
}
