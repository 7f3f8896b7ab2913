// The component libraries group, library items and object class items: see complibitems.h.
#include "external/complibitems.h"

#include "external/compdescribe.h"
#include "external/compnames.h"
#include "external/compobjects.h"
#include "external/compstore.h"
#include "external/extnums.h"
#include "notation/childlists.h"
#include "notation/errnums.h"
#include "notation/libraryitem.h"
#include "notation/params.h"
#include "notation/rootitem.h"
#include "values/fldval.h"

#include <vector>

namespace {

// A library that is not yet active is loaded and its tables read: its members live there.
extcomplib* active(extcomplib* lib)
{
    if (lib && !(lib->flags & ECOflagActive))
        EXTCOMPuseLibrary(*lib);
    return lib && (lib->flags & ECOflagActive) && lib->items ? lib : nullptr;
}

int32_t positionOf(const extcomplib* wanted)
{
    int32_t n = 0;
    for (extcomplib* lib = EXTCOMPstore().first; lib; lib = lib->next)
        if (!lib->name.isEmpty()) {
            ++n;
            if (lib == wanted)
                return n;
        }
    return 0;
}

extcomplib* byName(const strxxx& name)
{
    if (name.isEmpty())
        return nullptr;
    for (extcomplib* lib = EXTCOMPstore().first; lib; lib = lib->next)
        if (!lib->name.isEmpty() && lib->name.compare(name, true) == 0)
            return lib;
    return nullptr;
}

// The item a parameter holds when it is of the kind, or null.
template <class T>
T* paramItemOf(const notationparams& params, int n, fldvalbuf& holder, int32_t kind)
{
    if (!params.get(n, holder) || holder.type() != fftItemRef)
        return nullptr;
    notationitem* it = holder.getItemRef(false, true);
    return it && NOTisItem(it) && it->kind() == kind ? static_cast<T*>(it) : nullptr;
}

// The group step above the request's item (a copy), or a new one under base.
notationitem* groupStep(const notationparams& params, int16_t id, notationitem* base)
{
    notationitem* step = params.item ? params.item->findAncestor(id, id) : nullptr;
    notationitem* copy = step ? step->clone() : nullptr;
    if (copy) {
        delete base;
        return copy;
    }
    return NOTnewPlainItem(id, base);
}

void setName(fldval& result, const strxxx& name) { result.setChar(name, 0); }

// A member of a group found by one of the finding operations, or none (-1 when m2 is none).
template <class Find>
int32_t findMember(int m2, notationparams& params, Find&& ofItem)
{
    fldvalbuf holder;
    switch (m2) {
    case NOTidMember: {
        params.get(1, holder);
        return holder.getLong();
    }
    case NOTidFirst: return 1;
    case NOTidNext: return ofItem(holder);
    default: return -1;
    }
}

}  // namespace

// ---- the group ----------------------------------------------------------------------------------

extcomplib* EXTCOMPlibraryAt(int32_t n)
{
    if (n < 1)
        return nullptr;
    for (extcomplib* lib = EXTCOMPstore().first; lib; lib = lib->next)
        if (!lib->name.isEmpty() && --n == 0)
            return lib;
    return nullptr;
}

bool EXTCOMPlibsGroup(notationitem*, int m1, int m2, int m3, notationparams& params, fldval& result)
{
    if (m1 != NOTidCompLibs || m3 != 0)
        return false;
    extcomplib* lib = nullptr;
    if (m2 == NOTidFindName) {
        str255 name;
        NOTparamText(params, 1, name);
        lib = byName(name);
    } else {
        const int32_t n = findMember(m2, params, [&](fldvalbuf& holder) {
            auto* at = paramItemOf<extlibitem>(params, 1, holder, EXTkindCompLibrary);
            const int32_t p = at ? positionOf(at->library()) : 0;
            return p ? p + 1 : 0;
        });
        if (n < 0)
            return false;
        lib = EXTCOMPlibraryAt(n);
    }
    if (!lib) {
        NOTsetEmptyRef(result);
        return true;
    }
    notationitem* group = groupStep(params, int16_t(NOTidCompLibs), NOTnewItem());
    result.setItemRef(new extlibitem(lib->name, group, 0), true);
    return true;
}

// ---- library items ------------------------------------------------------------------------------

extlibitem::extlibitem(const strxxx& name, notationitem* parent, int16_t id, uint32_t* serialOut)
    : notationitem(EXTkindCompLibrary, parent, id, nullptr, serialOut), name_(name)
{
    static std::vector<uint16_t> store;
    setChildren(NOTownChildList(store, {uint16_t(NOTidObjectClasses)}));
}

notationitem* extlibitem::duplicate(uint32_t* serialOut)
{
    auto* copy = new extlibitem(name_, nullptr, id(), serialOut);
    giveFlagsTo(*copy);
    return copy;
}

bool extlibitem::isSameItem(const RECREF&, notationitem* other)
{
    return other && other->kind() == kind() && static_cast<extlibitem*>(other)->name_.compare(name_, true) == 0;
}

extcomplib* extlibitem::library() const { return byName(name_); }

int extlibitem::callMethod(int m1, int m2, int m3, notationparams& params, fldval& result)
{
    extcomplib* lib = library();
    if (lib && m1 == NOTidName && m3 == 0 && (m2 == NOTidValue || m2 == NOTidCanAssign)) {
        if (m2 == NOTidValue)
            setName(result, lib->name);
        else
            NOTsetBool(result, false);
        return 1;
    }
    if (lib && m1 == NOTidObjectClasses && m2 != NOTidValue)
        if (int status = objectsGroup(*lib, m2, m3, params, result))
            return status;
    if (lib && m1 < 0)
        if (int status = memberRequest(*lib, m1, m2, m3, params, result))
            return status;
    return notationitem::callMethod(m1, m2, m3, params, result);
}

// A library method by its notation id (-10000 - row): called, described or asked about through
// the dispatcher, the library itself being the component (-1).
int extlibitem::memberRequest(extcomplib& lib, int m1, int m2, int m3, notationparams& params, fldval& result)
{
    if (!active(&lib) || m1 > EXTfirstMethodId)
        return 0;
    int32_t first = 0, last = 0;
    EXTCOMPgetObjectRange(lib, true, first, last);
    const int32_t row = EXTfirstMethodId - m1;
    if (!first || row < first || row > last)
        return 0;
    EXTnotationRequest r;
    r.lib = &lib;
    r.componentId = -1;
    r.names = EXTCOMPnameTables(lib, nullptr);
    r.row = row;
    r.rowIsMethod = true;
    r.item = params.item;
    r.op = m2;
    r.subOp = m3;
    r.params = &params;
    r.result = &result;
    return EXTCOMPobjectNotation(r) ? 1 : 0;
}

int extlibitem::objectsGroup(extcomplib& lib, int m2, int m3, notationparams& params, fldval& result)
{
    if (m3 != 0 || !active(&lib))
        return 0;
    int32_t first = 0, last = 0;
    EXTCOMPgetObjectRange(lib, false, first, last);
    const int32_t count = first ? last - first + 1 : 0;
    int32_t n = 0;
    if (m2 == NOTidFindName) {
        str255 name;
        NOTparamText(params, 1, name);
        for (int32_t k = 1; k <= count && !n; ++k) {
            str255 text;
            EXTCOMPgetItemText(lib, first + k - 1, text, true, false);
            if (!name.isEmpty() && text.compare(name, true) == 0)
                n = k;
        }
    } else {
        n = findMember(m2, params, [&](fldvalbuf& holder) {
            auto* at = paramItemOf<extobjitem>(params, 1, holder, EXTkindCompObject);
            return at ? at->offset() + 1 : 0;
        });
        if (n < 0)
            return 0;
    }
    if (n < 1 || n > count) {
        NOTsetEmptyRef(result);
        return 1;
    }
    notationitem* group = groupStep(params, int16_t(NOTidObjectClasses), duplicate(nullptr));
    result.setItemRef(new extobjitem(lib.name, n, group, 0), true);
    return 1;
}

int EXTCOMPlibraryMemberId(extlibitem& item, const fldval& name)
{
    extcomplib* lib = active(item.library());
    if (!lib)
        return 0;
    fldvalbuf copy;
    copy.assign(name);
    str255 text;
    copy.getChar(text);
    return EXTCOMPfindMethodName(*EXTCOMPnameTables(*lib, nullptr), text, true);
}

// ---- object class items -------------------------------------------------------------------------

extobjitem::extobjitem(const strxxx& library, int32_t n, notationitem* parent, int16_t id, uint32_t* serialOut)
    : notationitem(EXTkindCompObject, parent, id, nullptr, serialOut), library_(library), offset_(n)
{
}

notationitem* extobjitem::duplicate(uint32_t* serialOut)
{
    auto* copy = new extobjitem(library_, offset_, nullptr, id(), serialOut);
    giveFlagsTo(*copy);
    return copy;
}

bool extobjitem::isSameItem(const RECREF&, notationitem* other)
{
    if (!other || other->kind() != kind())
        return false;
    auto* o = static_cast<extobjitem*>(other);
    return o->offset_ == offset_ && o->library_.compare(library_, true) == 0;
}

int extobjitem::callMethod(int m1, int m2, int m3, notationparams& params, fldval& result)
{
    extcomplib* lib = active(byName(library_));
    int32_t first = 0, last = 0;
    if (lib)
        EXTCOMPgetObjectRange(*lib, false, first, last);
    const int32_t row = first ? first + offset_ - 1 : 0;
    if (row && row <= last && m3 == 0 && (m1 == NOTidName || m1 == NOTidDesc) &&
        (m2 == NOTidValue || m2 == NOTidCanAssign)) {
        if (m2 == NOTidCanAssign) {
            NOTsetBool(result, false);
            return 1;
        }
        str255 text;
        EXTCOMPgetItemText(*lib, row, text, m1 == NOTidName, false);
        if (m1 == NOTidDesc) {
            const int colon = text.pos(':', STRtagNeutral);
            text.set(colon ? text.chars() + colon : text.chars(), colon ? text.length() - colon : 0, text.tag());
        }
        setName(result, text);
        return 1;
    }
    return notationitem::callMethod(m1, m2, m3, params, result);
}
