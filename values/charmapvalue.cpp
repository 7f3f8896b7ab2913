// Character maps applied to values: a map object (core/charmap.h) over the text of a fldval.
#include "core/charmap.h"
#include "values/fldval.h"

void CHRmap::applyToValue(fldval& value) const
{
    if (!active || value.type() != fftChar)
        return;
    value.makeOwnCopy();
    unsigned char* data = nullptr;
    std::int32_t length = 0;
    value.getRaw(data, length);
    apply(data, length);
    if (value.storage() != fvsCache)
        value.clearTextValid();   // a cached copy of the text no longer matches it
}
