// Handler registration lists: see handlers.h. The list itself is handlerlist (errors.cpp).
#include "core/handlers.h"

bool HANDLERadd(handlerlist& list, const ERRowner& reference, uint16_t first, uint16_t second, int32_t firstCode,
                int32_t lastCode, bool anySource)
{
    return list.add(reference, first, second, anySource, firstCode, lastCode);
}

bool HANDLERaddNamed(handlerlist& list, const ERRowner& reference, uint16_t first, uint16_t second, int32_t value,
                     const strxxx& name)
{
    return list.add(reference, first, second, false, 0, 0, &name, value);
}

bool HANDLERremove(handlerlist& list, const ERRowner& reference, uint16_t first, uint16_t second)
{
    return list.remove(reference, first, second);
}

bool HANDLERtake(handlerlist& list, const ERRowner& reference, uint16_t first, uint16_t second, int32_t& value,
                 strxxx& name)
{
    return list.take(reference, first, second, value, name);
}

void HANDLERremoveAll(handlerlist& list, uintptr_t referenceWord) { list.removeAll(referenceWord); }

bool HANDLERfind(const handlerlist& list, int32_t code, const ERRowner& source, bool ownOnly, ERRowner& found,
                 uint16_t& first, uint16_t& second)
{
    return list.findFirst(code, source, ownOnly, found, first, second);
}

bool HANDLERfindEqual(handlerlist& list, const ERRowner& reference, uint16_t first, uint16_t second)
{
    return list.findEqual(reference, first, second);
}

// ---- the registrations of running methods

namespace {

ERRowner ownerOf(const THRVclassRef& cls) { return ERRowner{uintptr_t(cls.library), uint32_t(cls.classNumber)}; }

}  // namespace

bool ERRHinstall(handlerlist& list, const THRVclassRef& cls, int16_t method, int16_t index, int32_t first, int32_t last)
{
    return list.add(ownerOf(cls), uint16_t(method), uint16_t(index), false, first, last);
}

bool ERRHremove(handlerlist& list, const THRVclassRef& cls, int16_t method, int16_t index)
{
    return list.remove(ownerOf(cls), uint16_t(method), uint16_t(index));
}

const handlerentry* ERRHfind(const handlerlist& list, int32_t error, const void* library, const handlerentry* entry)
{
    const handlerentry* e = list.head();
    if (entry) {
        while (e && e != entry)
            e = e->next;
        if (e)
            e = e->next;
    }
    for (; e; e = e->next)
        if (handlerlist::matches(*e, error) && (!library || e->anyOwner || e->owner.object == uintptr_t(library)))
            return e;
    return nullptr;
}

bool ERRHisActive(const handlerlist& active, const handlerentry& entry)
{
    return active.contains(entry.owner, entry.number1, entry.number2);
}

bool ERRHactivate(handlerlist& active, const handlerentry& entry, int32_t error, const strxxx& text)
{
    return active.add(entry.owner, entry.number1, entry.number2, false, 0, 0, &text, error);
}

bool ERRHdeactivate(handlerlist& active, const THRVclassRef& cls, int16_t method, int16_t index, int32_t& error,
                    strxxx& text)
{
    return active.take(ownerOf(cls), uint16_t(method), uint16_t(index), error, text);
}

void ERRHclear(handlerlist& list, const void* library) { list.removeAll(uintptr_t(library)); }

void ERRHclearAll(handlerlist& list) { list.clear(); }

THRVclassRef ERRHclassOf(const handlerentry& entry)
{
    return THRVclassRef{reinterpret_cast<void*>(entry.owner.object), int32_t(entry.owner.serial)};
}
