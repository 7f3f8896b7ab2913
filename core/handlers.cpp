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

// ---- the registrations of running methods

namespace {

ERRowner ownerOf(const THRVclassRef& cls) { return ERRowner{uintptr_t(cls.library), uint32_t(cls.classNumber)}; }

}  // namespace

bool ERRHinstall(ERRhandlerList& list, const THRVclassRef& cls, int16_t method, int16_t index, int32_t first, int32_t last)
{
    return list.add(ownerOf(cls), uint16_t(method), uint16_t(index), false, first, last);
}

bool ERRHremove(ERRhandlerList& list, const THRVclassRef& cls, int16_t method, int16_t index)
{
    return list.remove(ownerOf(cls), uint16_t(method), uint16_t(index));
}

const ERRhandler* ERRHfind(const ERRhandlerList& list, int32_t error, const void* library, const ERRhandler* entry)
{
    const ERRhandler* e = list.head();
    if (entry) {
        while (e && e != entry)
            e = e->next;
        if (e)
            e = e->next;
    }
    for (; e; e = e->next)
        if (ERRhandlerList::matches(*e, error) && (!library || e->anyOwner || e->owner.object == uintptr_t(library)))
            return e;
    return nullptr;
}

bool ERRHisActive(const ERRhandlerList& active, const ERRhandler& entry)
{
    return active.contains(entry.owner, entry.number1, entry.number2);
}

bool ERRHactivate(ERRhandlerList& active, const ERRhandler& entry, int32_t error, const strxxx& text)
{
    return active.add(entry.owner, entry.number1, entry.number2, false, 0, 0, &text, error);
}

bool ERRHdeactivate(ERRhandlerList& active, const THRVclassRef& cls, int16_t method, int16_t index, int32_t& error,
                    strxxx& text)
{
    return active.take(ownerOf(cls), uint16_t(method), uint16_t(index), error, text);
}

void ERRHclear(ERRhandlerList& list, const void* library) { list.removeAll(uintptr_t(library)); }

void ERRHclearAll(ERRhandlerList& list) { list.clear(); }

THRVclassRef ERRHclassOf(const ERRhandler& entry)
{
    return THRVclassRef{reinterpret_cast<void*>(entry.owner.object), int32_t(entry.owner.serial)};
}
