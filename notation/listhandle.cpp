// List handle operations of the notation module: see listhandle.h.
#include "notation/listhandle.h"

#include "core/byteorder.h"
#include "core/ticks.h"
#include "notation/services.h"

// Reads and writes the length field of packed list element headers in place, and paces long list
// operations. The reader and the writer switch on the same form byte with the same size limits, so
// a layout change to one form has to be made in both.
bool LSTpackedLength(const uint8_t* header, int32_t size, uint32_t& value)
{
    value = 0;
    if (!header || size < 1)
        return false;
    switch (header[0]) {
    case 1: value = 3; return true;
    case 2:
        if (size < 3)
            return false;
        value = header[2];
        return true;
    case 3:
        if (size < 4)
            return false;
        value = BYTEgetShortBE(header + 2);
        return true;
    default:
        if (size < 6)
            return false;
        value = BYTEgetLongBE(header + 2);
        return true;
    }
}

bool LSTsetPackedLength(uint8_t* header, int32_t size, uint32_t value)
{
    if (!header || size < 1)
        return false;
    switch (header[0]) {
    case 1: return true;
    case 2:
        // Checked before the write, so a refused value leaves the header untouched: 255 fits, 256
        // does not.
        if (size < 3 || value > 0xFF)
            return false;
        header[2] = uint8_t(value);
        return true;
    case 3:
        if (size < 4 || value > 0xFFFF)
            return false;
        BYTEputShortBE(uint16_t(value), header + 2);
        return true;
    default:
        if (size < 6)
            return false;
        BYTEputLongBE(value, header + 2);
        return true;
    }
}

bool LSTprogressTick(int32_t& counter, bool pump, bool progress)
{
    if (counter > 500) {
        const NOTservices& s = NOTserviceTable();
        if (progress && s.advanceProgress)
            s.advanceProgress(counter / 100);
        // Done even when no progress is shown, so hundreds already passed are not counted again:
        // 730 advances by 7 and leaves 30.
        counter %= 100;
    }
    // Without pump the poll is skipped and the result is false.
    return pump && SYSpollEvents(true, 20, false);
}
