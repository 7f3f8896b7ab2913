// Handler registration lists: see handlers.h. The list itself is ERRhandlerList (errors.cpp).
#include "core/handlers.h"

bool HANDLERadd(ERRhandlerList& list, const ERRowner& reference, uint16_t first, uint16_t second, int32_t firstCode,
                int32_t lastCode, bool anySource)
{
    return list.add(reference, first, second, anySource, firstCode, lastCode);
}

bool HANDLERaddNamed(ERRhandlerList& list, const ERRowner& reference, uint16_t first, uint16_t second, int32_t value,
                     const strxxx& name)
{
    return list.add(reference, first, second, false, 0, 0, &name, value);
}

bool HANDLERremove(ERRhandlerList& list, const ERRowner& reference, uint16_t first, uint16_t second)
{
    return list.remove(reference, first, second);
}

bool HANDLERtake(ERRhandlerList& list, const ERRowner& reference, uint16_t first, uint16_t second, int32_t& value,
                 strxxx& name)
{
    return list.take(reference, first, second, value, name);
}

void HANDLERremoveAll(ERRhandlerList& list, uintptr_t referenceWord) { list.removeAll(referenceWord); }

bool HANDLERfind(const ERRhandlerList& list, int32_t code, const ERRowner& source, bool ownOnly, ERRowner& found,
                 uint16_t& first, uint16_t& second)
{
    return list.findFirst(code, source, ownOnly, found, first, second);
}

bool HANDLERfindEqual(ERRhandlerList& list, const ERRowner& reference, uint16_t first, uint16_t second)
{
    return list.findEqual(reference, first, second);
}
