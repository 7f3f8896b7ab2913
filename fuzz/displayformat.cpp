// Display formats from libraries and methods: a format text compiled for each kind and applied to
// a value, into a string and into a block.
//
// Input: a byte (bits 0 and 1 the kind, bit 2 empty-if-zero), the format's length (one byte), the
// format, then a value (harness.h).
#include "values/displayformat.h"
#include "core/memory.h"
#include "core/strings.h"
#include "fuzz/harness.h"
#include "values/fldval.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FUZZsetUp();
    FUZZinput in(data, size);
    const int mode = in.byte();
    const std::string_view text = in.take(in.byte());
    str255 format;
    format.set(text.data(), static_cast<int>(text.size()), STRtagOs);
    fldvalbuf value;
    FUZZvalue(in, value);

    const int kind = mode & 3;
    str255 out;
    bool applied = false;
    std::int32_t colour = 0;
    fldvalbuf copy;
    copy.assign(value);
    copy.makeOwnCopy();
    FMTformatValue(copy, out, format, kind, applied, colour, mode & 4);
    handle block;
    copy.assign(value);
    copy.makeOwnCopy();
    FMTformatValueToHandle(copy, block, format, kind, applied, colour, mode & 4);

    // Each kind's compiled form, with its error text and a direct use.
    str255 error;
    FMTnumberFormat number(format);
    number.getError(error);
    unsigned char buffer[64];
    FMToutput small(buffer, sizeof buffer);
    number.format(value.getNum(), value.isNull(), small, colour);
    FMToutput small2(buffer, sizeof buffer);
    number.format(value.getLong(), value.isNull(), small2, colour);
    FUZZcheck(small.length <= static_cast<std::int32_t>(sizeof buffer));
    FMTcharFormat chars(format);
    chars.getError(error);
    const std::string_view rest = in.rest();
    str255 shown;
    FMToutput toString(shown);
    chars.format(reinterpret_cast<const unsigned char*>(rest.data()), static_cast<std::int32_t>(rest.size()),
                 rest.empty(), toString, colour);
    toString.finish();
    FMTboolFormat booleans(format);
    booleans.getError(error);
    FMToutput small3(buffer, sizeof buffer);
    booleans.format(mode >> 4, small3, colour);
    return 0;
}
