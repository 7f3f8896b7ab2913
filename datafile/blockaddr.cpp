// Block addresses: see blockaddr.h. The bit layouts are the kernel's packed record address.
#include "datafile/blockaddr.h"

#include "core/byteorder.h"

dmblockaddr DMdecodeAddress(bool mode1, const unsigned char* bytes)
{
    qrecAddr a{};
    BYTEgetRecAddr(mode1, bytes, a);
    return dmblockaddr{a.segment, a.offset, a.block};
}

void DMencodeAddress(bool mode1, const dmblockaddr& address, unsigned char* out)
{
    BYTEjoinRecAddr(mode1, address.segment, address.index, address.block, out);
}
