// The component libraries group, library items and object class items: see complibitems.h.
#include "external/complibitems.h"

#include "calc/valueref.h"
#include "external/compdescribe.h"
#include "external/compitems.h"
#include "external/compnames.h"
#include "external/compobjects.h"
#include "external/compproto.h"
#include "external/compstore.h"
#include "external/extnums.h"
#include "notation/childlists.h"
#include "notation/errnums.h"
#include "notation/libraryitem.h"
#include "notation/params.h"
#include "notation/rootitem.h"
#include "notation/tokenwriter.h"
#include "rows/qlist.h"
#include "values/fldval.h"

#include <cctype>
#include <string>
#include <vector>

namespace {

// A library that is not yet active is loaded and its tables read: its members live there.
extcomplib* active(extcomplib* lib)
{
    if (lib && !(lib->flags & ECOflagActive))
        EXTCOMPuseLibrary(*lib);
    return lib && (lib->flags & ECOflagActive) && lib->items ? lib : nullptr;
}

// Whether a library is a member of a group: every named library of 850, the object libraries of
// 319.
bool inGroup(const extcomplib* lib, bool objectsOnly)
{
    return !lib->name.isEmpty() && (!objectsOnly || (lib->flags & ECOflagObjects));
}

int32_t positionOf(const extcomplib* wanted, bool objectsOnly = false)
{
    int32_t n = 0;
    for (extcomplib* lib = EXTCOMPstore().first; lib; lib = lib->next)
        if (inGroup(lib, objectsOnly)) {
            ++n;
            if (lib == wanted)
                return n;
        }
    return 0;
}

extcomplib* byName(const strxxx& name, bool objectsOnly = false)
{
    if (name.isEmpty())
        return nullptr;
    for (extcomplib* lib = EXTCOMPstore().first; lib; lib = lib->next)
        if (inGroup(lib, objectsOnly) && lib->name.compare(name, true) == 0)
            return lib;
    return nullptr;
}

// The n-th (from 1) library of a group, null past the end.
extcomplib* libraryAt(int32_t n, bool objectsOnly)
{
    if (n < 1)
        return nullptr;
    for (extcomplib* lib = EXTCOMPstore().first; lib; lib = lib->next)
        if (inGroup(lib, objectsOnly) && --n == 0)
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

extcomplib* EXTCOMPlibraryAt(int32_t n) { return libraryAt(n, false); }

namespace {

// A library of a group found by name (40), number (41), first (42) or next (47): after the library
// of the item parameter 1 holds, which is of the group's member kind. False for other requests.
template <class Member>
bool findInGroup(bool objectsOnly, int32_t memberKind, int m2, notationparams& params, extcomplib*& lib)
{
    lib = nullptr;
    if (m2 == NOTidFindName) {
        str255 name;
        NOTparamText(params, 1, name);
        lib = byName(name, objectsOnly);
        return true;
    }
    const int32_t n = findMember(m2, params, [&](fldvalbuf& holder) {
        auto* at = paramItemOf<Member>(params, 1, holder, memberKind);
        const int32_t p = at ? positionOf(at->library(), objectsOnly) : 0;
        return p ? p + 1 : 0;
    });
    if (n < 0)
        return false;
    lib = libraryAt(n, objectsOnly);
    return true;
}

}  // namespace

bool EXTCOMPlibsGroup(notationitem* root, int m1, int m2, int m3, notationparams& params, fldval& result)
{
    if (m1 == NOTidComponents)
        return NOTobjLibGroupRequest(root, m1, m2, m3, params, result);
    if (m1 != NOTidCompLibs || m3 != 0)
        return false;
    extcomplib* lib = nullptr;
    if (!findInGroup<complibitem>(false, EXTkindCompLibrary, m2, params, lib))
        return false;
    if (!lib) {
        NOTsetEmptyRef(result);
        return true;
    }
    notationitem* group = groupStep(params, int16_t(m1), NOTnewItem());
    result.setItemRef(new complibitem(lib->name, group, 0), true);
    return true;
}

// The libraries that offer objects.
bool NOTobjLibGroupRequest(notationitem*, int m1, int m2, int m3, notationparams& params, fldval& result)
{
    if (m1 != NOTidComponents || m3 != 0)
        return false;
    extcomplib* lib = nullptr;
    if (!findInGroup<objlibitem>(true, EXTkindObjLibrary, m2, params, lib))
        return false;
    if (!lib) {
        NOTsetEmptyRef(result);
        return true;
    }
    notationitem* group = groupStep(params, int16_t(m1), NOTnewItem());
    result.setItemRef(new objlibitem(lib->name, group, 0), true);
    return true;
}

// ---- library items ------------------------------------------------------------------------------

complibitem::complibitem(const strxxx& name, notationitem* parent, int16_t id, uint32_t* serialOut)
    : notationitem(EXTkindCompLibrary, parent, id, nullptr, serialOut), name_(name)
{
    static std::vector<uint16_t> store;
    setChildren(NOTownChildList(store, {uint16_t(NOTidObjectClasses), uint16_t(NOTidPathName), EXTidProcName,
                                        EXTidMultiLibrary, EXTidNoHostBehaviour, EXTidConstPrefix,
                                        EXTidLibraryFlags, EXTidUseCount, EXTidComponents, EXTidVersion,
                                        EXTidLibraryCall, EXTidConstantText}));
}

notationitem* complibitem::duplicate(uint32_t* serialOut)
{
    auto* copy = new complibitem(name_, nullptr, id(), serialOut);
    giveFlagsTo(*copy);
    return copy;
}

bool complibitem::isSameItem(const RECREF&, notationitem* other)
{
    return other && other->kind() == kind() && static_cast<complibitem*>(other)->name_.compare(name_, true) == 0;
}

extcomplib* complibitem::library() const { return byName(name_); }

namespace {

// Stored notation names a library as a path does: by its name, found again when read.
bool writeLibraryName(notationitem& item, const str80& libraryName, const RECREF& ctx, int32_t capacity,
                      uint8_t* buffer, int32_t& used)
{
    if (item.id() != 0 || libraryName.isEmpty())
        return item.notationitem::writeTokens(ctx, capacity, buffer, used);
    str80 name = libraryName;
    name.convertCharset(STRtagInternal);
    return NOTputToken(capacity, buffer, used, NOTtokenName, name.chars(), name.length(), item.implicit(),
                       item.byValue());
}

}  // namespace

bool complibitem::writeTokens(const RECREF& ctx, int32_t capacity, uint8_t* buffer, int32_t& used)
{
    return writeLibraryName(*this, name_, ctx, capacity, buffer, used);
}

int complibitem::callMethod(int m1, int m2, int m3, notationparams& params, fldval& result)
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
        if (int status = EXTCOMPobjectClassesGroup(*this, *lib, m2, m3, params, result))
            return status;
    if (lib && m1 == EXTidComponents && m2 != NOTidValue && active(lib))
        return EXTCOMPcomponentsGroup(this, *lib, m2, m3, params, result);
    if (m1 >= 0 && (m3 == 0 || m3 == NOTidAvailable))
        if (int status = ownRequest(lib, m1, m2, m3, params, result))
            return status;
    if (lib && m1 < 0)
        if (NOTobjLibComponentRequest(*lib, m1, m2, m3, params, result))
            return 1;
    return notationitem::callMethod(m1, m2, m3, params, result);
}

namespace {

void setText(fldval& result, const std::string& text)
{
    str255 t;
    t.set(text.data(), int(std::min<size_t>(text.size(), 255)), STRtagOs);
    result.setChar(t, 0);
}

std::string textOf(const strxxx& s) { return std::string(reinterpret_cast<const char*>(s.chars()), size_t(s.length())); }

}  // namespace

// The library's own properties (number, file, version, flags, constant texts) and its call; 0
// for what they do not answer.
int complibitem::ownRequest(extcomplib* lib, int m1, int m2, int m3, notationparams& params, fldval& result)
{
    const bool get = m2 == NOTidValue && m3 == 0;
    switch (m1) {
    case NOTidValue:
        if (m2 != NOTidValue)
            return 0;
        result.setItemRef(NOTnewCompLibItem(name_, nullptr), true);
        return 1;
    case NOTidGroup:
        if (m3 != 0 || (m2 != NOTidValue && m2 != NOTidAvailable))
            return 0;
        if (m2 == NOTidAvailable)
            result.setLong(1);
        else
            result.setItemRef(NOTnewCompLibParent(), true);
        return 1;
    case NOTidIdent:
        if (!lib || !(get || (m2 == NOTidAvailable && m3 == 0)))
            return 0;
        result.setLong(m2 == NOTidValue ? lib->libraryId : 1);
        return 1;
    case NOTidPathName:
        if (!lib || !get)
            return 0;
        {
            str255 path;
            EXTCOMPgetLibraryPath(*lib, path, false, false);
            result.setChar(path, 0);
        }
        return 1;
    case EXTidVersion:
        if (!get)
            return 0;
        if (lib) {
            int major = 0, minor = 0;
            EXTCOMPgetVersion(*lib, major, minor);
            setText(result, std::to_string(major) + "." + std::to_string(minor));
        } else
            setText(result, "");
        return 1;
    case EXTidProcName: {
        if (!lib || !get)
            return 0;
        const extcomplib* owner = lib->parent ? lib->parent : lib;
        setText(result, owner->procName ? textOf(*owner->procName) : std::string());
        return 1;
    }
    case EXTidMultiLibrary:
    case EXTidNoHostBehaviour:
        if (!lib || !get)
            return 0;
        NOTsetBool(result, lib->flags & (m1 == EXTidMultiLibrary ? ECOflagMultiLibrary : ECOflagNoHostBehaviour));
        return 1;
    case EXTidConstPrefix:
        if (!lib || !get)
            return 0;
        result.setChar(lib->prefix, 0);
        return 1;
    case EXTidLibraryFlags:
    case EXTidUseCount:
        if (!lib || !get)
            return 0;
        result.setLong(m1 == EXTidLibraryFlags ? int32_t(lib->flags) : lib->useCount);
        return 1;
    case EXTidLibraryCall:
        if (m2 == NOTidCanAssign && m3 == 0) {
            result.setLong(0);
            return 1;
        }
        if (m2 != NOTidValue)
            return 0;
        if (lib && params.hasParams())
            EXTCOMPcallLibrary(*lib, params);
        return 1;
    case EXTidConstantText:
        return constantTextRequest(lib, m2, m3, params, result);
    default: return 0;
    }
}

int complibitem::constantTextRequest(extcomplib* lib, int m2, int m3, notationparams& params, fldval& result)
{
    if (m3 != 0)
        return 0;
    if (m2 == NOTidMethodClass || m2 == NOTidParamCount) {
        result.setLong(m2 == NOTidMethodClass ? 1 : 2);
        return 1;
    }
    if (m2 != NOTidValue)
        return 0;
    fldvalbuf v;
    const int32_t wanted = params.count() >= 1 && params.get(1, v) ? v.getLong() : 0;
    str255 prefix, text;
    if (params.count() == 2) {
        NOTparamText(params, 2, prefix);
        if (prefix.length() > 15)
            prefix.setLength(15);
    }
    if (lib)
        EXTCOMPconstantText(*lib, wanted, params.count() == 2 ? &prefix : nullptr, text);
    result.setChar(text, 0);
    return 1;
}

namespace {

// A decimal integer, with leading zeros, spaces around it and a sign allowed.
bool decimalValue(const std::string& s, int32_t& out)
{
    size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    if (a == std::string::npos)
        return false;
    std::string t = s.substr(a, b - a + 1);
    size_t i = t[0] == '-' || t[0] == '+' ? 1 : 0;
    if (i == t.size() || t.size() - i > 10)
        return false;
    int64_t n = 0;
    for (; i < t.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(t[i])))
            return false;
        n = n * 10 + (t[i] - '0');
    }
    out = int32_t(t[0] == '-' ? -n : n);
    return true;
}

}  // namespace

void EXTCOMPconstantText(extcomplib& lib, int32_t value, const strxxx* prefix, strxxx& out)
{
    out.setLength(0);
    if (!lib.items || lib.constFirst < 1 || lib.constLast < lib.constFirst)
        return;
    const std::string wantedPrefix = prefix ? textOf(*prefix) : std::string();
    for (int32_t row = lib.constFirst; row <= lib.constLast && row <= lib.items->rowCount(); ++row) {
        str255 full;
        EXTCOMPgetItemText(lib, row, full, false, false);
        std::string text = textOf(full);
        // A group's first row carries the group's name and a tilde in front.
        if (size_t tilde = text.find('~'); tilde != std::string::npos)
            text.erase(0, tilde + 1);
        const size_t c1 = text.find(':');
        const size_t c2 = c1 == std::string::npos ? c1 : text.find(':', c1 + 1);
        const size_t c3 = c2 == std::string::npos ? c2 : text.find(':', c2 + 1);
        int32_t n = 0;
        if (c1 == std::string::npos || !decimalValue(text.substr(c1 + 1, c2 == std::string::npos ? std::string::npos : c2 - c1 - 1), n) ||
            n != value)
            continue;
        const std::string prefixed = textOf(lib.prefix) + text;
        if (!wantedPrefix.empty() && wantedPrefix.size() <= prefixed.size()) {
            str255 begins, given;
            begins.set(prefixed.data(), int(std::min<size_t>(wantedPrefix.size(), 255)), STRtagOs);
            given.set(wantedPrefix.data(), int(wantedPrefix.size()), STRtagOs);
            if (begins.compareFlags(given, true) != 0)
                continue;
        }
        const std::string answer = c3 == std::string::npos ? std::string() : text.substr(c3 + 1);
        out.set(answer.data(), int(std::min<size_t>(answer.size(), 255)), STRtagOs);
        return;
    }
}

void EXTCOMPcallLibrary(extcomplib& lib, notationparams& params)
{
    RECREF context;
    if (params.context)
        context.copy(*params.context);
    EXTCompInfo info;
    ECIinit(info, &lib, &context, nullptr, -1);
    if (!EXTCOMPloadLibrary(lib)) {
        ECIfree(info);
        return;
    }
    const int count = params.count();
    for (int i = 1; i <= count && i < EXTparamSubLibraries; ++i) {
        auto* value = new fldval;
        params.get(i, *value);
        ECIaddParam(info, &context, i, value, nullptr, nullptr);
    }
    EXTCOMPsendMessage(lib, 0, EXTmsgLibraryCall, 0, 0, info);
    for (int i = 1; i <= count && i < EXTparamSubLibraries; ++i) {
        EXTParamInfo* p = ECIfindParam(info, i);
        if (p && p->value && (p->flags & ECOparamChanged))
            NOTassignToParameter(params, i, *static_cast<fldval*>(p->value));
    }
    if (EXTParamInfo* p = ECIfindParam(info, EXTparamSubLibraries); p && p->value) {
        auto* value = static_cast<fldval*>(p->value);
        if (value->type() == fftList)
            if (qlist* list = value->getList(false, false, false))
                EXTCOMPapplySubLibraryList(lib, *list);
    }
    EXTCOMPfreeLibrary(lib, false);
    ECIfree(info);
}

notationitem* NOTnewCompLibParent() { return NOTnewPlainItem(int16_t(NOTidCompLibs), NOTnewItem()); }

notationitem* NOTnewCompLibItem(const strxxx& name, notationitem* parent, int16_t id)
{
    return new complibitem(name, parent ? parent : NOTnewCompLibParent(), id);
}

notationitem* NOTnewObjClassParent(const strxxx& library)
{
    return NOTnewPlainItem(int16_t(NOTidObjectClasses), NOTnewObjLibItem(library, nullptr));
}

notationitem* NOTnewObjClassItem(const strxxx& library, int32_t n, notationitem* parent, int16_t id)
{
    return new objclassitem(library, n, parent ? parent : NOTnewObjClassParent(library), id);
}

extcomplib* EXTCOMPlibraryNamed(const strxxx& name) { return byName(name); }

// A library method by its notation id (-10000 - row): called, described or asked about through
// the dispatcher, the library itself being the component (-1).
bool NOTobjLibComponentRequest(extcomplib& lib, int m1, int m2, int m3, notationparams& params, fldval& result)
{
    if (!active(&lib) || m1 > EXTfirstMethodId)
        return false;
    int32_t first = 0, last = 0;
    EXTCOMPgetObjectRows(lib, first, last, EXTobjectRowsLibraryMethods);
    const int32_t row = EXTfirstMethodId - m1;
    if (!first || row < first || row > last)
        return false;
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
    return EXTCOMPobjectRequest(r);
}

int EXTCOMPobjectClassesGroup(notationitem& item, extcomplib& lib, int m2, int m3, notationparams& params,
                              fldval& result)
{
    if (m3 != 0 || !active(&lib))
        return 0;
    int32_t first = 0, last = 0;
    EXTCOMPgetObjectRows(lib, first, last, EXTobjectRowsClasses);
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
            // The class after one of another library is none.
            auto* at = paramItemOf<objclassitem>(params, 1, holder, EXTkindCompObject);
            return at && at->libraryName().compare(lib.name, true) == 0 ? at->offset() + 1 : 0;
        });
        if (n < 0)
            return 0;
    }
    if (n < 1 || n > count) {
        NOTsetEmptyRef(result);
        return 1;
    }
    notationitem* group = groupStep(params, int16_t(NOTidObjectClasses), item.duplicate(nullptr));
    result.setItemRef(new objclassitem(lib.name, n, group, 0), true);
    return 1;
}

int EXTCOMPlibraryMemberId(extcomplib* library, const fldval& name)
{
    extcomplib* lib = active(library);
    if (!lib)
        return 0;
    fldvalbuf copy;
    copy.assign(name);
    str255 text;
    copy.getChar(text);
    return EXTCOMPfindMethodName(*EXTCOMPnameTables(*lib, nullptr), text, true);
}

// ---- object library items ----------------------------------------------------------------------

objlibitem::objlibitem(const strxxx& name, notationitem* parent, int16_t id, uint32_t* serialOut)
    : notationitem(EXTkindObjLibrary, parent, id, nullptr, serialOut), name_(name)
{
    static std::vector<uint16_t> store;
    setChildren(NOTownChildList(store, {uint16_t(NOTidObjectClasses)}));
}

notationitem* objlibitem::duplicate(uint32_t* serialOut)
{
    auto* copy = new objlibitem(name_, nullptr, id(), serialOut);
    giveFlagsTo(*copy);
    return copy;
}

bool objlibitem::isSameItem(const RECREF&, notationitem* other)
{
    return other && other->kind() == kind() && static_cast<objlibitem*>(other)->name_.compare(name_, true) == 0;
}

extcomplib* objlibitem::library() const { return byName(name_, true); }

bool objlibitem::writeTokens(const RECREF& ctx, int32_t capacity, uint8_t* buffer, int32_t& used)
{
    return writeLibraryName(*this, name_, ctx, capacity, buffer, used);
}

int objlibitem::callMethod(int m1, int m2, int m3, notationparams& params, fldval& result)
{
    extcomplib* lib = library();
    const bool get = m2 == NOTidValue && m3 == 0;
    const bool asked = m2 == NOTidAvailable && m3 == 0;
    switch (m1) {
    case NOTidValue:
        if (!get)
            break;
        result.setItemRef(NOTnewObjLibItem(name_, nullptr), true);
        return 1;
    case NOTidName:
        if (!lib || m3 != 0 || (m2 != NOTidValue && m2 != NOTidCanAssign))
            break;
        if (m2 == NOTidValue)
            setName(result, lib->name);
        else
            NOTsetBool(result, false);
        return 1;
    case NOTidGroup:
        if (!get && !asked)
            break;
        if (asked)
            result.setLong(1);
        else
            result.setItemRef(NOTnewObjLibParent(), true);
        return 1;
    case NOTidIdent:
        if (!lib || (!get && !asked))
            break;
        result.setLong(get ? lib->libraryId : 1);
        return 1;
    case NOTidObjectClasses:
        if (!lib || m2 == NOTidValue)
            break;
        if (int status = EXTCOMPobjectClassesGroup(*this, *lib, m2, m3, params, result))
            return status;
        break;
    default:
        // The library's own members, by the ids their names were given.
        if (lib && m1 < 0 && NOTobjLibComponentRequest(*lib, m1, m2, m3, params, result))
            return 1;
        break;
    }
    return notationitem::callMethod(m1, m2, m3, params, result);
}

notationitem* NOTnewObjLibParent() { return NOTnewPlainItem(int16_t(NOTidCompLibs), NOTnewItem()); }

notationitem* NOTnewObjLibItem(const strxxx& name, notationitem* parent, int16_t id)
{
    return new objlibitem(name, parent ? parent : NOTnewObjLibParent(), id);
}

// ---- object class items -------------------------------------------------------------------------

objclassitem::objclassitem(const strxxx& library, int32_t n, notationitem* parent, int16_t id, uint32_t* serialOut)
    : notationitem(EXTkindCompObject, parent, id, nullptr, serialOut), library_(library), offset_(n)
{
    static std::vector<uint16_t> store;
    setChildren(NOTownChildList(store, {uint16_t(NOTidNew), uint16_t(EXTidNewRef), uint16_t(NOTidOpenObjects)}));
}

notationitem* objclassitem::duplicate(uint32_t* serialOut)
{
    auto* copy = new objclassitem(library_, offset_, nullptr, id(), serialOut);
    giveFlagsTo(*copy);
    return copy;
}

bool objclassitem::isSameItem(const RECREF&, notationitem* other)
{
    if (!other || other->kind() != kind())
        return false;
    auto* o = static_cast<objclassitem*>(other);
    return o->offset_ == offset_ && o->library_.compare(library_, true) == 0;
}

int objclassitem::callMethod(int m1, int m2, int m3, notationparams& params, fldval& result)
{
    // The item's value is a new item for the class under its library's object classes.
    if (m1 == NOTidValue && m2 == NOTidValue && m3 == 0) {
        result.setItemRef(NOTnewObjClassItem(library_, offset_, nullptr), true);
        return 1;
    }
    extcomplib* lib = active(byName(library_));
    int32_t first = 0, last = 0;
    if (lib)
        EXTCOMPgetObjectRows(*lib, first, last, EXTobjectRowsClasses);
    const int32_t row = first ? first + offset_ - 1 : 0;
    if (row && row <= last && m3 == 0 && m2 == NOTidValue &&
        (m1 == NOTidNew || m1 == EXTidNewRef || m1 == NOTidOpenObjects)) {
        if (m1 == NOTidOpenObjects) {
            EXTCOMPopenObjects(*lib, row, params, result);
            return 1;
        }
        if (EXTCOMPnewObject(*lib, row, m1 == EXTidNewRef, params, result))
            return 1;
    }
    if (m1 == NOTidGroup && m3 == 0 && (m2 == NOTidValue || m2 == NOTidAvailable)) {
        if (m2 == NOTidAvailable)
            result.setLong(1);
        else
            result.setItemRef(NOTnewObjClassParent(library_), true);
        return 1;
    }
    // The class's number is the value of its row.
    if (row && row <= last && m1 == NOTidIdent && m3 == 0 && (m2 == NOTidValue || m2 == NOTidAvailable)) {
        result.setLong(m2 == NOTidValue ? EXTCOMPgetItemLong(*lib, row) : 1);
        return 1;
    }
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
