// guilib/reporter: what the main program's shared sources ask of its error reporter and
// character maps, in this library's form. The library has no error reporter: a report is an
// operation without effect, and running out of memory inside shared code ends the process, as it
// must not go on with a block it does not have. It has one character set, so a change of
// character-set tag only relabels the bytes.
#include <cstdlib>

#include "core/charmap.h"
#include "core/errors.h"

int ERRreport(const char*, int, bool, int, const strxxx*, bool) { return 0; }

void ERRoutOfMemory(const char*, int) { std::abort(); }

bool CHRSETconvert(int, const void* bytes, std::int32_t n, int, unsigned char*& out, std::int32_t& outLength,
                   CHRSETscratch&, bool)
{
    out = static_cast<unsigned char*>(const_cast<void*>(bytes));
    outLength = n;
    return true;
}
