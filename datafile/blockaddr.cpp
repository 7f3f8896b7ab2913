// Block addresses: see blockaddr.h. The bit layouts are the kernel's packed record address.
#include "datafile/blockaddr.h"

#include "core/byteorder.h"

void DMencodeAddress(bool mode1, const dmblockaddr& address, unsigned char* out)
{
    BYTEjoinRecAddr(mode1, address.segment, address.index, address.block, out);
}
