// Numbered texts: see texts.h.
#include "core/texts.h"

#include <string_view>

#include "core/strings.h"
#include "core/textmodule.h"

namespace {

// Shared end of both loaders: a missing text becomes empty, a long one is cut, and out is always
// overwritten.
int load(bool found, std::string_view bytes, strxxx& out)
{
    if (!found)
        bytes = {};
    int n = int(bytes.size());
    if (n > out.capacity() - 1)
        n = out.capacity() - 1;  // the OS call's buffer holds the terminator too
    // A capacity of 0 would make n -1, hence the lower bound.
    out.set(bytes.data(), n < 0 ? 0 : n, STRtagOs);
    return out.length();
}

}  // namespace

int RESloadString(int id, strxxx& out)
{
    std::string_view bytes;
    // A negative id is stopped before the cast, which would turn -1 into 4294967295.
    bool found = id >= 0 && REStextBytes(uint32_t(id), bytes);
    return load(found, bytes, out);
}

void RESloadStringConv(int id, strxxx& out, int tag)
{
    RESloadString(id, out);
    out.convertCharset(tag);
}

std::string REStext(int id)
{
    // The text passes through a str255, so a longer one arrives cut.
    str255 t;
    RESloadStringConv(id, t, STRtagInternal);
    return std::string(reinterpret_cast<const char*>(t.chars()), size_t(t.length()));
}

int RESloadOwnString(int id, strxxx& out)
{
    std::string_view bytes;
    bool found = id >= 0 && RESownTextBytes(uint32_t(id), bytes);
    return load(found, bytes, out);
}
