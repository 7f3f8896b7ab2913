// Name lists and their builders: see namelists.h.
#include "library/namelists.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "calc/valueref.h"
#include "calc/vartable.h"
#include "core/errors.h"
#include "core/registry.h"
#include "core/texts.h"
#include "library/instance.h"
#include "library/instancevars.h"
#include "library/instfmt.h"
#include "library/libbase.h"
#include "library/libfile.h"
#include "library/services.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

constexpr int32_t keyLength = 100000000;
constexpr int textLeftOutFirst = 14250;
constexpr int textLeftOutSecond = 14251;
constexpr int textComponentMethod = 25229;
constexpr uint32_t ownLevelBit = 0x10000000;
constexpr int32_t hiddenEntry = 0x2000;

qlist* newNameList()
{
    static const LSTcolumnDesc columns[] = {
        {fftChar, 0, 256, 0},       {fftInteger, 0, 0, 0}, {fftInteger, 0, 0, 0}, {fftInteger, 0, 0, 0},
        {fftInteger, 0, 0, 0},      {fftInteger, 0, 0, 0}, {fftInteger, 0, 0, 0}, {fftChar, 0, keyLength, 0},
        {fftChar, 0, keyLength, 0}, {fftEmpty, 0, 0, 0},
    };
    qlist* list = qlist::newFromDef(columns);
    if (!list)
        ERRoutOfMemory("NAMELIST", __LINE__);
    return list;
}

int32_t libraryId(const tqappfile* library) { return library ? int32_t(REGidOf(library)) : 0; }

tqappfile* libraryOfId(int32_t id)
{
    if (!id)
        return nullptr;
    return static_cast<tqappfile*>(static_cast<libfile*>(REGfromId(uint32_t(id), LIBtag)));
}

void hexKey(int group, uint32_t value, std::string& out)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02X%08X", unsigned(group) & 0xFF, unsigned(value));
    out = buffer;
}

str255 loaded(int id)
{
    str255 text;
    RESloadString(id, text);
    return text;
}

}  // namespace

// ---- the list

namelist::namelist(bool ignoreCase) : list_(newNameList()), ignoreCase_(ignoreCase) {}

namelist::namelist(const namelist& other) : sorted(other.sorted), list_(newNameList()), ignoreCase_(other.ignoreCase_)
{
    if (list_->copyFrom(*other.list_))
        ERRoutOfMemory("NAMELIST", __LINE__);
}

namelist::~namelist() = default;

int32_t namelist::count() const { return list_->rowCount(); }

int namelist::compareNames(const strxxx& a, const strxxx& b) const
{
    int c = a.compare(b, ignoreCase_);
    if (c == 0 && a.length() != b.length())
        return a.length() < b.length() ? -1 : 1;
    return c;
}

int32_t namelist::readLong(int32_t row, int column) const
{
    fldval v;
    list_->getColVal(row, column, 127, 255, v);
    return v.getLong();
}

void namelist::writeLong(int32_t row, int column, int32_t value)
{
    fldval v;
    v.setLong(value);
    list_->putColVal(row, column, v);
}

void namelist::name(int32_t row, strxxx& out) const
{
    fldval v;
    list_->getColVal(row, NAMEcolName, 127, 255, v);
    v.getChar(out);
}

void namelist::setName(int32_t row, const strxxx& text)
{
    fldval v;
    v.setChar(text, 0);
    list_->putColVal(row, NAMEcolName, v);
}

int32_t namelist::insert(const strxxx& text, bool isInherited, const NAMEref& ref, int32_t row, int32_t flagWord)
{
    int32_t at = row;
    if (at <= 0 && sorted) {
        int32_t low = 1, high = count();
        while (low <= high) {
            int32_t mid = (low + high) / 2;
            str255 other;
            name(mid, other);
            int c = compareNames(text, other);
            if (c == 0) {
                if (isInherited)
                    return 0;
                // An own name goes before an equal one.
                while (mid > 1) {
                    str255 before;
                    name(mid - 1, before);
                    if (compareNames(text, before) != 0)
                        break;
                    --mid;
                }
                high = mid - 1;
                low = mid;
                break;
            }
            if (c < 0)
                high = mid - 1;
            else
                low = mid + 1;
        }
        at = low;
    } else if (at <= 0) {
        at = count() + 1;
    }
    int32_t made = 0;
    if (list_->insertRow(at, nullptr, 0, &made))
        ERRoutOfMemory("NAMELIST", __LINE__);
    setName(made, text);
    writeLong(made, NAMEcolInherited, isInherited ? 1 : 0);
    writeLong(made, NAMEcolLibrary, libraryId(ref.library));
    writeLong(made, NAMEcolClass, ref.number);
    writeLong(made, NAMEcolKind, ref.kind);
    writeLong(made, NAMEcolNumber, ref.index);
    writeLong(made, NAMEcolFlags, flagWord);
    return made;
}

int32_t namelist::find(const strxxx& text) const
{
    if (!sorted) {
        for (int32_t row = 1; row <= count(); ++row) {
            str255 other;
            name(row, other);
            if (compareNames(text, other) == 0)
                return row;
        }
        return 0;
    }
    int32_t low = 1, high = count(), found = 0;
    while (low <= high) {
        int32_t mid = (low + high) / 2;
        str255 other;
        name(mid, other);
        int c = compareNames(text, other);
        if (c == 0) {
            found = mid;
            high = mid - 1;  // the first of equal names
        } else if (c < 0) {
            high = mid - 1;
        } else {
            low = mid + 1;
        }
    }
    return found;
}

NAMEref namelist::reference(int32_t row) const
{
    NAMEref ref;
    ref.library = libraryOfId(readLong(row, NAMEcolLibrary));
    ref.number = readLong(row, NAMEcolClass);
    ref.kind = readLong(row, NAMEcolKind);
    ref.index = readLong(row, NAMEcolNumber);
    return ref;
}

bool namelist::inherited(int32_t row) const { return readLong(row, NAMEcolInherited) != 0; }
int32_t namelist::flags(int32_t row) const { return readLong(row, NAMEcolFlags); }
bool namelist::placeholder(int32_t row) const { return (flags(row) & NAMEflagPlaceholder) != 0; }
bool namelist::container(int32_t row) const { return (flags(row) & NAMEflagContainer) != 0; }
int namelist::publicationKind(int32_t row) const { return int((uint32_t(flags(row)) >> 16) & 0xFFFF); }
void namelist::setFlags(int32_t row, int32_t flagWord) { writeLong(row, NAMEcolFlags, flagWord); }

int32_t namelist::methodId(int32_t row) const
{
    fldval v;
    list_->getColVal(row, NAMEcolSortKey, 127, 255, v);
    str255 key;
    v.getChar(key);
    if (key.length() <= 2)
        return 0;
    uint32_t value = 0;
    for (int i = 2; i < key.length() && i < 10; ++i) {
        unsigned char c = key.chars()[i];
        int digit = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                           : -1;
        if (digit < 0)
            break;
        value = value * 16 + uint32_t(digit);
    }
    return int32_t(value);
}

void namelist::setSortKey(int32_t row, int group, uint32_t value)
{
    std::string key;
    hexKey(group, value, key);
    fldval v;
    v.setChar(str255(key.c_str(), STRtagInternal), 0);
    list_->putColVal(row, NAMEcolSortKey, v);
}

void namelist::setDescription(int32_t row, const strxxx& text)
{
    fldval v;
    v.setChar(text, 0);
    list_->putColVal(row, NAMEcolDescription, v);
}

void namelist::description(int32_t row, strxxx& out) const
{
    fldval v;
    list_->getColVal(row, NAMEcolDescription, 127, 255, v);
    v.getChar(out);
}

void namelist::deleteRow(int32_t row) { list_->deleteRow(row); }

void namelist::sortByKey()
{
    struct entry {
        std::string key;
        int32_t row;
    };
    std::vector<entry> order;
    for (int32_t row = 1; row <= count(); ++row) {
        fldval v;
        list_->getColVal(row, NAMEcolSortKey, 127, 255, v);
        str255 key;
        v.getChar(key);
        order.push_back({std::string(reinterpret_cast<const char*>(key.chars()), size_t(key.length())), row});
    }
    std::stable_sort(order.begin(), order.end(), [](const entry& a, const entry& b) { return a.key < b.key; });
    std::unique_ptr<qlist> sortedRows(newNameList());
    for (const entry& e : order) {
        int32_t made = 0;
        if (sortedRows->addRow(&made) || sortedRows->copyRow(made, *list_, e.row))
            ERRoutOfMemory("NAMELIST", __LINE__);
    }
    list_ = std::move(sortedRows);
}

int32_t namelist::addMethod(int group, INSTFMT& format, const strxxx& text, bool isInherited, const NAMEref& ref,
                            int line, int method, bool repair)
{
    int32_t row = insert(text, isInherited, ref, 0, 0);
    if (!row)
        return 0;
    uint32_t value = 0;
    if (group == -1) {
        group = 0;
        value = uint32_t(row);
    } else {
        int32_t id = format.getMethodId(line, method);
        if (!isInherited && repair && row > 1) {
            int32_t before = methodId(row - 1) & int32_t(~ownLevelBit);
            if (id < before) {
                id = before + 1;
                format.setMethodId(line, method, id);
                format.saveClass(false);
            }
        }
        value = uint32_t(id) | (isInherited ? 0 : ownLevelBit);
    }
    setSortKey(row, group, value);
    const int publication = format.getPublicationKind(line, method, false);
    setFlags(row, (flags(row) & 0xFFFF) | int32_t(uint32_t(publication & 0xFFFF) << 16));
    return row;
}

// ---- variables

namespace {

// The definition of a kind for one context: a copy the caller frees (owned set), or the data
// manager's (not owned).
recdef* definitionOf(const RECREF& ctx, int32_t kind, int line, int method, bool& owned)
{
    owned = true;
    switch (kind) {
    case REFkindClassVar:
    case REFkindInstanceVar:
    case REFkindTaskVar: return INSTcontextDef(ctx, kind, -1, 0);
    case REFkindLocal: return INSTcontextDef(ctx, kind, method, line);
    default: owned = false; return DMmanager() ? VARTgetGroupDef(ctx.getContext(), ctx, kind) : nullptr;
    }
}

bool isTableContext(const RECREF& ctx)
{
    void* library = nullptr;
    int32_t number = 0;
    ctx.getClass(library, number);
    auto* lib = static_cast<tqappfile*>(static_cast<libfile*>(library));
    return lib && libfile::isRegistered(lib) && lib->getClassKind(number) == INSTkindTable;
}

void listContext(namelist& list, const RECREF& ctx, int32_t kind, bool inherited, bool withOrder, bool withTypes,
                 int line, int method)
{
    bool owned = false;
    recdef* def = definitionOf(ctx, kind, line, method, owned);
    if (!def)
        return;
    const bool table = kind == REFkindInstanceVar && isTableContext(ctx);
    void* library = nullptr;
    int32_t number = 0;
    ctx.getClass(library, number);
    NAMEref ref{static_cast<tqappfile*>(static_cast<libfile*>(library)), number, kind, 0};
    if (!libfile::isRegistered(ref.library))
        ref.library = nullptr;
    for (int column = 1; column <= RECDEFcolumnCount(def); ++column) {
        str255 name;
        RECDEFgetColumnName(*def, column, name);
        if (name.isEmpty())
            continue;
        if (table &&
            (name.compare(loaded(textLeftOutFirst), true) == 0 || name.compare(loaded(textLeftOutSecond), true) == 0))
            continue;
        int32_t order = 0;
        if (kind == REFkindLocal) {
            // Kept bit-inverted, so a variable never numbered reads -1: numbers count from 1.
            order = RECDEFgetColumnSetting(*def, column);
            if (withOrder != (order > 0))
                continue;
        }
        ref.index = column;
        int32_t row = list.insert(name, inherited, ref, 0, 0);
        if (!row)
            continue;
        if (withOrder)
            list.setSortKey(row, 10, uint32_t(order));
        if (withTypes) {
            fftdesc type;
            RECDEFgetColumnType(def, column, type);
            str255 typeText;
            if (const auto& typeName = LIBserviceTable().typeText)
                typeName(type.type, type.subtype, typeText);
            list.setDescription(row, typeText);
        }
    }
    if (owned)
        RECDEFdelete(def);
}

}  // namespace

namelist* INSTlistVariables(const RECREF& ctx, int32_t kind, bool withOrder, bool withTypes, int line, int method)
{
    auto* list = new namelist(true);
    const int steps =
        (kind == REFkindClassVar || kind == REFkindTaskVar || kind == REFkindInstanceVar) ? NAMEmaxLevels : 1;
    RECREF at = ctx;
    for (int step = 0; step < steps; ++step) {
        listContext(*list, at, kind, step > 0, withOrder, withTypes, line, method);
        if (step + 1 < steps && !at.toParent(true))
            break;
    }
    if (withOrder)
        list->sortByKey();
    return list;
}

// ---- methods

namespace {

// Adds the methods of a line of one class level; names already listed are skipped.
void addLevelMethods(namelist& list, const CLASSREF& cls, int line, int flagWord, bool inherited)
{
    if (!CLASSREF::exists(cls))
        return;
    int error = 0;
    INSTFMT format(cls.library, cls.number, error);
    if (error || !format.hasRecord())
        return;
    const int32_t count = format.getMethodCount(line);
    for (int method = 0; method < count && method <= INSTmaxMethod; ++method) {
        str255 name;
        format.getMethodName(line, method, name);
        if (name.isEmpty()) {
            if (!(flagWord & NAMEnumberUnnamed))
                continue;
            std::string n = std::to_string(method + 1);
            name.set(n.c_str(), STRtagInternal);
        }
        if ((flagWord & NAMEnotationOnly) && name.chars()[0] != '$')
            continue;
        if (list.find(name))
            continue;
        NAMEref ref{cls.library, cls.number, line > INSTfirstNamedLine ? line : NAMEkindLineMethod, method};
        list.addMethod(0, format, name, inherited, ref, line, method, false);
    }
}

}  // namespace

namelist* INSTlistMethods(appinst* instance, const CLASSREF& cls, int line, int flagWord)
{
    auto* list = new namelist(true);
    if (instance) {
        int step = 0;
        for (instlevel* level = instance; level && step < NAMEmaxLevels; level = level->next.get(), ++step) {
            if (level->externalObject) {
                str255 component;
                if (const auto& name = LIBserviceTable().componentClassName)
                    name(*level, component);
                INSTlistComponentMethods(*list, component, level->externalObject, line);
                continue;
            }
            addLevelMethods(*list, level->cls, line, flagWord, step > 0);
        }
        return list;
    }
    CLASSREF at = cls;
    for (int step = 0; step < NAMEmaxLevels && CLASSREF::exists(at); ++step) {
        addLevelMethods(*list, at, line, flagWord, step > 0);
        libfile* superLibrary = nullptr;
        int32_t superNumber = 0;
        if (!at.library->getSuperclass(at.number, superLibrary, superNumber, nullptr))
            break;
        CLASSREF next{static_cast<tqappfile*>(superLibrary), superNumber};
        if (next.library == at.library && next.number == at.number)
            break;
        at = next;
    }
    return list;
}

namelist* INSTlistLineMethods(const CLASSREF& cls, int line)
{
    auto* list = new namelist(true);
    addLevelMethods(*list, cls, line, 0, false);
    if (line > 0)
        addLevelMethods(*list, cls, 0, 0, false);
    return list;
}

// ---- lines

namespace {

void addLines(namelist& list, APPFMT& format, int container, int depth, bool numberUnnamed, bool withContainers)
{
    std::vector<int> lines;
    const auto& order = LIBserviceTable().lineOrder;
    if (!order || !order(format, container, lines)) {
        if (container)
            return;
        for (int32_t n = 1; n <= format.lineCount(false); ++n)
            lines.push_back(int(n));
    }
    for (int line : lines) {
        str255 name;
        format.getLineName(line, name);
        if (name.isEmpty()) {
            if (!numberUnnamed)
                continue;
            std::string n = std::to_string(line);
            name.set(n.c_str(), STRtagInternal);
        }
        std::vector<int> inside;
        const bool isContainer = withContainers && order && order(format, line, inside) && !inside.empty();
        NAMEref ref{format.library(), format.classNumber(), 0, line};
        int32_t row = list.insert(name, false, ref, list.count() + 1, isContainer ? NAMEflagContainer : 0);
        (void)row;
        if (isContainer && depth < NAMEmaxLineDepth)
            addLines(list, format, line, depth + 1, numberUnnamed, withContainers);
    }
}

}  // namespace

namelist* INSTlistLines(const CLASSREF& cls, int depth, bool numberUnnamed, bool withContainers)
{
    auto* list = new namelist(true);
    list->sorted = false;
    if (!CLASSREF::exists(cls))
        return list;
    int error = 0;
    APPFMT format(cls.library, cls.number, error);
    if (!error && format.hasRecord())
        addLines(*list, format, 0, depth, numberUnnamed, withContainers);
    return list;
}

namelist* INSTlistClassNames(const CLASSREF& cls, bool withMethods, bool numberUnnamed)
{
    namelist* list = INSTlistLines(cls, 0, numberUnnamed, true);
    if (!withMethods || !CLASSREF::exists(cls))
        return list;
    int error = 0;
    INSTFMT format(cls.library, cls.number, error);
    if (error || !format.hasRecord())
        return list;
    const int32_t named = format.lineCount(true);
    for (int32_t n = 1; n <= named; ++n) {
        const int line = INSTfirstNamedLine + int(n);
        str255 name;
        format.getLineName(line, name);
        if (name.isEmpty())
            continue;
        NAMEref ref{cls.library, cls.number, line, 0};
        int32_t replaced = 0;
        for (int32_t row = 1; row <= list->count() && !replaced; ++row) {
            str255 other;
            list->name(row, other);
            if (list->inherited(row) && other.compare(name, true) == 0 && other.length() == name.length())
                replaced = row;
        }
        if (replaced)
            list->deleteRow(replaced);
        list->insert(name, false, ref, replaced ? replaced : list->count() + 1, 0);
    }
    return list;
}

// ---- components

void INSTlistComponentMethods(namelist& list, const strxxx& component, void* object, int line)
{
    const auto& methods = LIBserviceTable().componentMethods;
    std::vector<LIBservices::componentEntry> entries;
    if (!methods || !methods(component, object, entries))
        return;
    for (const auto& e : entries) {
        if (e.flags & hiddenEntry)
            continue;
        std::string name = e.text.substr(0, e.text.find(':'));
        if (name.empty())
            continue;
        NAMEref ref{nullptr, 0, NAMEkindLineMethod, line};
        list.insert(str255(name.c_str(), STRtagInternal), true, ref, 0, 0);
    }
}

void INSTdescribeComponentMethod(namelist& list, int32_t row, std::string& out, const strxxx& component, void* object)
{
    NAMEref ref = list.reference(row);
    if (ref.library || ref.number)
        return;
    str255 name;
    list.name(row, name);
    const auto& comment = LIBserviceTable().commentLine;
    if (!comment)
        return;
    str255 header = loaded(textComponentMethod);
    if (!header.insertstr(name))
        header.concat(name);
    comment(header, out);
    const auto& methods = LIBserviceTable().componentMethods;
    std::vector<LIBservices::componentEntry> entries;
    if (!methods || !methods(component, object, entries))
        return;
    const std::string wanted(reinterpret_cast<const char*>(name.chars()), size_t(name.length()));
    for (const auto& e : entries) {
        size_t colon = e.text.find(':');
        if (e.text.substr(0, colon) != wanted)
            continue;
        if (colon != std::string::npos && colon + 1 < e.text.size())
            comment(str255(e.text.substr(colon + 1).c_str(), STRtagInternal), out);
        return;
    }
}

void INSTdropEmptyPlaceholders(namelist* list, int32_t count, const CLASSREF& cls)
{
    if (!list)
        return;
    if (CLASSREF::exists(cls)) {
        int error = 0;
        INSTFMT format(cls.library, cls.number, error);
        bool changed = false;
        for (int32_t row = std::max<int32_t>(1, list->count() - count + 1); !error && row <= list->count(); ++row) {
            if (!list->placeholder(row))
                continue;
            NAMEref ref = list->reference(row);
            const int line = ref.kind > INSTfirstNamedLine ? ref.kind : 0;
            INSTcode code;
            if (format.readCodeIfAny(line, ref.index, code) && code.bytes.size() > 1)
                continue;
            format.clearMethod(line, ref.index);
            changed = true;
        }
        if (changed && !error)
            format.saveClass(false);
    }
    delete list;
}
