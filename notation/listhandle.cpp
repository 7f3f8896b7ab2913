// List handle operations of the notation module: see listhandle.h.
#include "notation/listhandle.h"

#include <vector>

#include "core/byteorder.h"
#include "core/strings.h"
#include "core/ticks.h"
#include "notation/services.h"
#include "rows/lsthandle.h"

int LSTsetFromStrings(lsthandle& list, int charset, const uint8_t* buffer, int32_t size, bool keepPlus, bool redefine)
{
    if (redefine || !list.list()) {
        if (int e = list.define(2))
            return e;
    }
    std::vector<uint8_t> bytes(buffer && size > 0 ? buffer : nullptr, buffer && size > 0 ? buffer + size : nullptr);
    if (!keepPlus)
        for (uint8_t& b : bytes)
            if (b == '+')
                b = 0;
    size_t p = 0;
    while (p < bytes.size() && bytes[p] != 0) {
        size_t end = p;
        while (end < bytes.size() && bytes[end] != 0)
            ++end;
        str255 text;
        text.set(bytes.data() + p, int(end - p > 255 ? 255 : end - p), charset);
        int32_t row = list.insertRow(list.rowCnt() + 1, &text, 0);
        if (row < 0)
            return -row;
        p = end + 1;
    }
    list.setCurRow(1);
    return 0;
}

int LSTsetFromStringsNew(lsthandle& list, int charset, const uint8_t* buffer, int32_t size, bool keepPlus)
{
    return LSTsetFromStrings(list, charset, buffer, size, keepPlus, true);
}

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
        counter %= 100;
    }
    return pump && SYSpollEvents(true, 20, false);
}

int LSTopenRowCursor(lsthandle& list, LSTrowCursor::search search, LSTrowCursor*& out)
{
    out = nullptr;
    if (!list.list())
        if (int error = list.define(LSTstandard))
            return error;
    out = new LSTrowCursor(std::move(search));
    return 0;
}

int LSTnextCursorRow(lsthandle& list, LSTrowCursor* cursor, int32_t& row)
{
    row = 0;
    qlist* l = list.list();
    if (!cursor || !l)
        return LSTnoMoreRows;
    return cursor->step(*l, LSTrowCursor::next, row);
}

void LSTcloseRowCursor(LSTrowCursor* cursor) { delete cursor; }
