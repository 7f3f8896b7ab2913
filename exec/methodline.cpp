// Method lines: see methodline.h.
#include "exec/methodline.h"

#include <cstring>

#include "core/byteorder.h"
#include "core/memory.h"
#include "exec/errnums.h"

int SEQheaderSizeFor(int32_t dataLength)
{
    if (dataLength <= 253)
        return 3;
    return dataLength <= 65535 ? 5 : 7;
}

int32_t SEQencodedSize(uint16_t command, int32_t dataLength)
{
    if (command == MCMDempty || dataLength <= 2)
        return 3;
    return dataLength + SEQheaderSizeFor(dataLength);
}

bool SEQreadHeader(const uint8_t* p, int32_t available, uint16_t& command, int32_t& dataOffset, int32_t& dataLength,
                   int32_t& total)
{
    command = 0;
    dataOffset = 3;
    dataLength = 0;
    total = 0;
    if (!p || available < 3)
        return false;
    command = BYTEgetShortBE(p);
    uint8_t l = p[2];
    int64_t n = l;
    if (l == 254) {
        if (available < 5)
            return false;
        n = BYTEgetShortBE(p + 3);
        dataOffset = 5;
    } else if (l == 255) {
        if (available < 7)
            return false;
        n = BYTEgetLongBE(p + 3);
        dataOffset = 7;
    }
    if (n > available - dataOffset)
        return false;
    dataLength = int32_t(n);
    total = dataOffset + dataLength;
    return true;
}

bool SEQreadHeader(const uint8_t* p, int32_t available, uint16_t& command, int32_t& total)
{
    int32_t offset, length;
    return SEQreadHeader(p, available, command, offset, length, total);
}

int32_t SEQlineSizeRaw(const uint8_t* block, int32_t used, int32_t position)
{
    if (!block || position < 1 || position >= used)
        return 0;
    uint16_t command;
    int32_t offset, length, total;
    return SEQreadHeader(block + position, used - position, command, offset, length, total) ? total : 0;
}

int32_t SEQlineSize(const handle& block, int32_t position)
{
    return SEQlineSizeRaw(block.data(), block.size(), position);
}

int32_t SEQwriteLine(uint8_t* p, uint16_t command, const uint8_t* data, int32_t dataLength)
{
    BYTEputShortBE(command, p);
    if (command == MCMDempty || dataLength <= 2 || !data) {
        p[2] = 0;
        return 3;
    }
    int h = SEQheaderSizeFor(dataLength);
    if (h == 3) {
        p[2] = uint8_t(dataLength);
    } else if (h == 5) {
        p[2] = 254;
        BYTEputShortBE(uint16_t(dataLength), p + 3);
    } else {
        p[2] = 255;
        BYTEputLongBE(uint32_t(dataLength), p + 3);
    }
    std::memcpy(p + h, data, size_t(dataLength));
    return h + dataLength;
}

bool SEQnextLineRaw(const uint8_t* block, int32_t used, int32_t& position, uint16_t* command)
{
    if (position <= 0) {
        position = 1;
    } else {
        int32_t size = SEQlineSizeRaw(block, used, position);
        position = size ? position + size : 0;
    }
    uint16_t c = 0;
    int32_t offset, length, total;
    if (position <= 0 || position >= used ||
        !SEQreadHeader(block + position, used - position, c, offset, length, total)) {
        position = 0;
        return false;
    }
    if (command)
        *command = c;
    return true;
}

bool SEQnextLine(const handle& block, int32_t& position)
{
    return SEQnextLineRaw(block.data(), block.size(), position);
}
