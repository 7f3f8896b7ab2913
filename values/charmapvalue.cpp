// Character maps applied to values: see charmapvalue.h.
#include "values/charmapvalue.h"

#include "core/charmap.h"
#include "values/fldval.h"

void FVALapplyCharMap(const CHRmap& map, fldval& value)
{
    if (!map.active || value.type() != fftChar)
        return;
    value.makeOwnCopy();
    unsigned char* data = nullptr;
    std::int32_t length = 0;
    value.getRaw(data, length);
    map.apply(data, length);
    if (value.storage() != fvsCache)
        value.clearTextValid();  // a cached copy of the text no longer matches it
}
