// Component name indexes, notation ids, parameter texts and inspector descriptors: see
// compnames.h.
#include "external/compnames.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "core/charmap.h"
#include "core/strings.h"
#include "external/bytewords.h"
#include "external/compstore.h"
#include "external/extnums.h"
#include "rows/qlist.h"
#include "values/fldval.h"

namespace {

constexpr int nameBytes = 5;

// The name of a member row: its text before the colon, without the first character.
void rowName(extcomplib& lib, int32_t row, str255& out)
{
    str255 text;
    EXTCOMPgetItemText(lib, row, text, true, false);
    out.set(text.length() > 1 ? text.chars() + 1 : text.chars(), text.length() > 1 ? text.length() - 1 : 0,
            text.tag());
}

// A sought name: a leading "$" removed, then a leading "::" (its first two characters).
void soughtName(const strxxx& in, str255& out)
{
    out = in;
    out.convertCharset(STRtagInternal);
    const unsigned char* c = out.chars();
    int n = out.length();
    int skip = n > 0 && c[0] == '$' ? 1 : 0;
    if (n - skip >= 1 && c[skip] == ':')
        skip += 2;
    skip = std::min(skip, n);
    out.set(c + skip, n - skip, STRtagInternal);
}

void indexRows(extnameindex& index, extcomplib& lib, int32_t first, int32_t last)
{
    for (int32_t row = first; first && row <= last; ++row) {
        str255 name;
        rowName(lib, row, name);
        index.add(name, row);
    }
}

}  // namespace

extnameindex::key extnameindex::makeKey(const strxxx& name, int32_t row)
{
    str255 n(name);
    n.convertCharset(STRtagInternal);
    key k{};
    std::memcpy(k.data(), n.chars(), size_t(std::min(n.length(), nameBytes)));
    CHRSETupperText(k.data(), nameBytes, STRtagInternal);
    BYTEputLong(k.data() + nameBytes, uint32_t(row), 0);
    return k;
}

int extnameindex::compare(const key& search, const key& stored, bool whole)
{
    const int n = whole ? keySize : nameBytes;
    for (int i = 0; i < n; ++i)
        if (search[size_t(i)] != stored[size_t(i)])
            return search[size_t(i)] < stored[size_t(i)] ? -1 : 1;
    return 0;
}

void extnameindex::add(const strxxx& name, int32_t row)
{
    key k = makeKey(name, row);
    auto at = std::lower_bound(keys_.begin(), keys_.end(), k,
                               [](const key& a, const key& b) { return compare(a, b, true) < 0; });
    keys_.insert(at, k);
}

int32_t extnameindex::find(extcomplib& lib, const strxxx& name, bool loose) const
{
    const key sought = makeKey(name, 0);
    auto at = std::lower_bound(keys_.begin(), keys_.end(), sought,
                               [](const key& a, const key& b) { return compare(a, b, false) < 0; });
    for (; at != keys_.end() && compare(sought, *at, false) == 0; ++at) {
        const auto row = int32_t(BYTEgetLong(at->data() + nameBytes, 0));
        str255 candidate;
        rowName(lib, row, candidate);
        if (candidate.compareFlags(name, loose) == 0)
            return row;
    }
    return 0;
}

extcompnames* EXTCOMPbuildNameTables(extcomplib& lib, extcompentry* entry)
{
    void*& slot = entry ? entry->names : lib.names;
    EXTCOMPfreeNameTables(slot);
    auto* names = new extcompnames;
    names->lib = &lib;
    names->list = lib.items;
    names->listRows = lib.items ? lib.items->rowCount() : 0;
    slot = names;
    if (!entry) {
        int32_t first = 0, last = 0;
        EXTCOMPgetObjectRows(lib, first, last, EXTobjectRowsLibraryMethods);
        if (!first)
            return names;
        names->methods = std::make_unique<extnameindex>();
        indexRows(*names->methods, lib, first, last);
        names->firstMethodRow = names->firstRow = first;
        names->lastRow = last;
        return names;
    }
    int32_t pFirst = 0, pLast = 0, mFirst = 0, mLast = 0;
    EXTCOMPgetMemberRange(*entry, EXTmemberMethods, mFirst, mLast);
    EXTCOMPgetMemberRange(*entry, EXTmemberProperties, pFirst, pLast);
    names->methods = std::make_unique<extnameindex>();
    indexRows(*names->methods, lib, mFirst, mLast);
    names->properties = std::make_unique<extnameindex>();
    indexRows(*names->properties, lib, pFirst, pLast);
    names->firstMethodRow = mFirst;
    names->firstRow = pFirst ? pFirst : mFirst;
    names->lastRow = mFirst ? mLast : pLast;
    return names;
}

extcompnames* EXTCOMPnameTables(extcomplib& lib, extcompentry* entry)
{
    auto* names = static_cast<extcompnames*>(entry ? entry->names : lib.names);
    if (names && names->list == lib.items && names->listRows == (lib.items ? lib.items->rowCount() : 0))
        return names;
    return EXTCOMPbuildNameTables(lib, entry);
}

void EXTCOMPfreeNameTables(void*& names)
{
    delete static_cast<extcompnames*>(names);
    names = nullptr;
}

std::unique_ptr<extcompnames> EXTCOMPcopyNames(const extcompnames& from)
{
    auto copy = std::make_unique<extcompnames>();
    copy->lib = from.lib;
    copy->firstMethodRow = from.firstMethodRow;
    copy->firstRow = from.firstRow;
    copy->lastRow = from.lastRow;
    copy->list = from.list;
    copy->listRows = from.listRows;
    auto rebuild = [&](const std::unique_ptr<extnameindex>& index) -> std::unique_ptr<extnameindex> {
        if (!index)
            return nullptr;
        auto made = std::make_unique<extnameindex>();
        for (const extnameindex::key& k : index->keys()) {
            const auto row = int32_t(BYTEgetLong(k.data() + nameBytes, 0));
            str255 name;
            if (from.lib)
                rowName(*from.lib, row, name);
            made->add(name, row);
        }
        return made;
    };
    copy->properties = rebuild(from.properties);
    copy->methods = rebuild(from.methods);
    return copy;
}

int32_t EXTCOMPfindNotationName(extcompnames& names, const strxxx& name, bool loose)
{
    str255 n;
    soughtName(name, n);
    const int32_t row = names.properties && names.lib ? names.properties->find(*names.lib, n, loose) : 0;
    return -row;
}

int32_t EXTCOMPfindMethodName(extcompnames& names, const strxxx& name, bool loose)
{
    str255 n;
    soughtName(name, n);
    const int32_t row = names.methods && names.lib ? names.methods->find(*names.lib, n, loose) : 0;
    return row ? EXTfirstMethodId - row : 0;
}

const std::vector<int16_t>& EXTCOMPnameIds(extcompnames& names, const std::vector<int16_t>& standard)
{
    names.ids = standard;
    for (int32_t row = names.firstRow; names.firstRow && row <= names.lastRow; ++row)
        names.ids.push_back(int16_t(names.firstMethodRow && row >= names.firstMethodRow ? EXTfirstMethodId - row : -row));
    names.ids.push_back(0);
    return names.ids;
}

bool EXTCOMPnameText(extcompnames& names, int32_t row, strxxx& out, bool beforeColon, bool afterColon)
{
    if (!names.lib || !names.firstRow || row < 1 || row > names.lastRow - names.firstRow + 1)
        return false;
    str255 text;
    EXTCOMPgetItemText(*names.lib, names.firstRow + row - 1, text, false, false);
    const int colon = text.pos(':', STRtagNeutral);
    if (afterColon)
        text.set(colon ? text.chars() + colon : text.chars(), colon ? text.length() - colon : 0, text.tag());
    else if (beforeColon && colon)
        text.setLength(colon - 1);
    out = text;
    return true;
}

bool EXTCOMPisComponentName(const strxxx& name)
{
    str255 n;
    soughtName(name, n);
    for (extcomplib* lib = EXTCOMPstore().first; lib; lib = lib->next) {
        if (!(lib->flags & (ECOflagActive | ECOflagAlwaysActive)) || !lib->items)
            continue;
        extcompnames* own = EXTCOMPnameTables(*lib, nullptr);
        if (own->methods && own->methods->find(*lib, n, true))
            return true;
        for (extcompentry* e = lib->firstEntry; e; e = e->next) {
            extcompnames* names = EXTCOMPnameTables(*lib, e);
            if ((names->properties && names->properties->find(*lib, n, true)) ||
                (names->methods && names->methods->find(*lib, n, true)))
                return true;
        }
    }
    return false;
}

bool EXTCOMPisKnownName(const fldval& name)
{
    if (name.type() != fftChar)
        return false;
    fldvalbuf copy;
    copy.assign(name);
    str255 text;
    copy.getChar(text);
    return !text.isEmpty() && EXTCOMPisComponentName(text);
}

char EXTCOMPtypeLetter(int32_t type)
{
    switch (type) {
    case 20: return 'v';
    case 22: return 'b';
    case 23: return 'd';
    case 24:
    case 26:
    case 35: return 'i';
    case 25: return 'n';
    case 27: return 'p';
    case 28: return 'x';
    case 29: return 'l';
    case 32: return 'f';
    case 33: return 'r';
    case 36: return 'w';
    case 37: return 'o';
    case 38: return 'z';
    default: return 'c';
    }
}

std::string EXTCOMPparamSignature(extcomplib& lib, int32_t row)
{
    constexpr int32_t optional = 0x4000, byReference = 0x200000;
    std::string text = "(";
    bool open = false;
    const int count = EXTCOMPparamCount(lib, row, false);
    for (int n = 1; n <= count; ++n) {
        str255 nameText;
        const int32_t value = EXTCOMPreadDescriptorEntry(lib, row, n, &nameText, nullptr);
        nameText.convertCharset(STRtagOs);
        std::string name(reinterpret_cast<const char*>(nameText.chars()), size_t(nameText.length()));
        name = name.substr(0, name.find(':'));
        name = name.empty() ? name : name.substr(1);
        if ((value & optional) && !open) {
            if (n > 1)
                text.pop_back();
            text += n > 1 ? "[," : "[";
            open = true;
        }
        if (value & byReference)
            text += '&';
        text += EXTCOMPtypeLetter(value & 0xFF);
        for (size_t i = 0; i < name.size(); ++i)
            text += char(i ? std::tolower(static_cast<unsigned char>(name[i])) : std::toupper(static_cast<unsigned char>(name[i])));
        text += ',';
    }
    if (count)
        text.pop_back();
    if (open)
        text += ']';
    return text + ")";
}

namespace {

uint8_t tabOf(uint32_t memberFlags)
{
    switch (memberFlags >> 28) {
    case 1: return 0;
    case 2: return 1;
    case 3: return 2;
    case 4: return 3;
    case 5: return 4;
    case 6: return 5;
    case 7: return 6;
    case 8: return 8;
    case 9: return 13;
    default: return 7;
    }
}

// Family 0: the editor by the value type, then the flag bits in their order.
void plainFamily(EXTinspectorDescriptor& d, uint32_t f)
{
    const uint32_t type = f & 0xFF;
    d.editor = type == 22 ? 4 : type == 25 ? 3 : type == 26 ? 2 : 1;
    bool byField = (f & 0x200) != 0;
    if (f & 0xC0000) {
        d.flagsWord |= 0x0002;
        d.editor = 5;
    }
    if (f & 0x100000) {
        d.flags |= 0x01;
        d.routine = 0;
        d.flagsWord |= 0x0001;
        d.editor = 11;
        byField = true;
    }
    if (f & 0x100) {
        if (f & 0xC0000)
            d.flagsWord |= 0x0100;
        d.flagsWord |= 0x0001;
        d.editor = 5;
        d.routine = EXTeditByField;
    }
    if (f & 0x800)
        d.flagsWord |= 0x0010;
    if (byField) {
        d.flags |= 0x01;
        d.routine = EXTeditByField;
    } else {
        d.flags &= uint8_t(~0x01);
    }
    if (f & 0x400)
        d.flagsWord |= 0x0002;
    if (f & 0x8000)
        d.flagsWord |= 0x0008;
    if (f & 0x10000)
        d.flagsWord |= 0x0004;
    if (f & 0x400000)
        d.flagsWord |= 0x0080;
}

}  // namespace

EXTinspectorDescriptor EXTCOMPinspectorDescriptor(int32_t propertyId, int nameFlags, uint32_t memberFlags)
{
    EXTinspectorDescriptor d;
    d.flagsWord = nameFlags == 2 ? 1024 : 0;
    if (propertyId == -1) {
        d.flagsWord |= 0x0010;
        d.tab = 9;
        d.editor = 12;
        return d;
    }
    d.tab = tabOf(memberFlags);
    d.flags |= 0x01;
    if (propertyId == EXTinspectorAction1 || propertyId == EXTinspectorAction2) {
        d.flagsWord |= 0x0002;
        d.routine = EXTeditByField;
        d.editor = 1;
        return d;
    }
    static const uint8_t editors[10] = {0, 6, 10, 7, 9, 8, 1, 9, 6, 15};
    const uint32_t family = (memberFlags >> 24) & 0xF;
    switch (family) {
    case 0: plainFamily(d, memberFlags); break;
    case 6:
        d.flagsWord |= 0x0006;
        d.editor = 1;
        d.routine = EXTeditByInspector;
        break;
    case 7:
        d.editor = 9;
        d.routine = EXTeditByInspector;
        break;
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 8:
    case 9:
        d.editor = editors[family];
        d.routine = EXTeditByInspector;
        d.flags |= 0x01;
        break;
    default: break;
    }
    return d;
}
