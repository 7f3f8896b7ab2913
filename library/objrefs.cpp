// Object references, lists of them, the value operations of object values and object references,
// and the names of external objects: see objects.h.
#include "core/byteorder.h"
#include "core/locale.h"
#include "library/objects.h"
#include "library/services.h"
#include "rows/qlist.h"
#include "values/fldval.h"

namespace {

appinst* runningTask()
{
    const auto& s = LIBserviceTable();
    return s.currentTask ? static_cast<appinst*>(s.currentTask()) : nullptr;
}

}  // namespace

// ---- object references -----------------------------------------------------------------------

objref::objref(objinst* instance, bool check)
{
    if (!instance || (check && !OBJfromLevel(instance)))
        return;
    id_ = REGidOf(static_cast<instlevel*>(instance));
    serial_ = instance->serial;
    if (!id_)
        return;
    instance->hasFirstReference = true;
    if (!instance->sqlHeld)
        instance->referenced = true;
}

objinst* objref::instance() const
{
    if (!id_)
        return nullptr;
    void* level = REGfromId(id_, INSTtag);
    objinst* object = level && static_cast<instlevel*>(level)->serial == serial_ ? OBJfromLevel(level) : nullptr;
    if (!object || (object->sqlKept && !object->sqlHeld))
        return nullptr;
    return object;
}

void objref::toBytes(unsigned char out[8]) const
{
    BYTEputLongBE(id_, out);
    BYTEputLongBE(serial_, out + 4);
}

objref objref::fromBytes(const unsigned char* bytes, int32_t length)
{
    objref r;
    if (!bytes || length != 8)
        return r;
    r.id_ = BYTEgetLongBE(bytes);
    r.serial_ = BYTEgetLongBE(bytes + 4);
    if (!r.instance())
        return objref{};
    return r;
}

qlist* OBJREFnewList()
{
    static const LSTcolumnDesc columns[] = {{fftObjRef, 0, 0, OBJtextReferenceColumn}, {20, 0, 0, 0}};
    return qlist::newFromDef(columns);
}

int OBJREFaddRow(qlist& list, objinst& instance, bool currentTaskOnly)
{
    if (INSTisHiddenFromTask(&instance, true) || !instance.referenced)
        return 0;
    if (currentTaskOnly && instance.task != runningTask())
        return 0;
    int32_t row = 0;
    if (int error = list.addRow(&row))
        return error;
    fldval v;
    v.setObjRef(new objref(&instance, false), true);
    return list.assignCell(row, 1, v);
}

// ---- the value operations ----------------------------------------------------------------------

namespace {

objinst* asObject(void* p) { return OBJfromLevel(static_cast<instlevel*>(static_cast<objinst*>(p))); }

}  // namespace

void OBJvalueRelease(void* p) { OBJrelease(asObject(p)); }
void OBJvalueKeep(objinst* p) { OBJkeepStored(asObject(p)); }
void OBJvalueEnd(objinst* p) { OBJendStored(asObject(p)); }

void* OBJvalueCopy(void* p, int& error)
{
    error = 0;
    objinst* source = asObject(p);
    return source ? OBJcopyInstance(*source, error) : nullptr;
}

int32_t OBJvalueStoredSize(void* p)
{
    std::string bytes;
    objinst* object = asObject(p);
    return object && OBJtoBinary(*object, bytes) ? int32_t(bytes.size()) : 0;
}

void OBJvalueWriteStored(void* p, unsigned char* out)
{
    std::string bytes;
    if (objinst* object = asObject(p); object && OBJtoBinary(*object, bytes))
        std::copy(bytes.begin(), bytes.end(), out);
}

// Bytes from a row or a file: a class record inside them is never trusted, and a row that cannot
// be rebuilt gives an empty value (the task's error says why), never a fatal error.
void* OBJvalueFromStored(const unsigned char* data, int32_t length, int& error)
{
    int made = 0;
    objinst* object = OBJnewFromBinary(data, length, made, false);
    error = 0;
    return object;
}

// Bytes the process trusts (a row of a library's class record): a private class may come whole.
void* OBJvalueFromTrustedStored(const unsigned char* data, int32_t length, int& error)
{
    int made = 0;
    objinst* object = OBJnewFromBinary(data, length, made, true);
    error = 0;
    return object;
}

bool OBJvalueIsEmpty(void* p)
{
    objinst* object = asObject(p);
    return !object || (!object->hasClass() && !object->firstLink());
}

void OBJvalueName(objinst* p, strxxx& out)
{
    out.set("", STRtagInternal);
    if (objinst* object = asObject(p))
        object->getName(out);
}

void OBJREFrelease(void* p) { delete static_cast<objref*>(p); }

void* OBJREFcopy(void* p, int& error)
{
    error = 0;
    return new objref(*static_cast<objref*>(p));
}

int32_t OBJREFstoredSize(void*) { return 8; }

void OBJREFwriteStored(void* p, unsigned char* out) { static_cast<objref*>(p)->toBytes(out); }

void* OBJREFfromStored(const unsigned char* data, int32_t length, int& error)
{
    error = 0;
    objref r = objref::fromBytes(data, length);
    return r.isEmpty() ? nullptr : new objref(r);
}

void* OBJREFmakeEmpty() { return new objref(); }

bool OBJREFisEmpty(void* p) { return static_cast<objref*>(p)->isEmpty(); }

objinst* OBJREFinstanceOf(objref* r) { return r->instance(); }

// ---- external object names ---------------------------------------------------------------------

namespace {

constexpr int maxNameLength = 80;

str255 internalText(const std::string& s)
{
    str255 out;
    out.set(s.data(), int(s.size()), STRtagInternal);
    return out;
}

bool equalNames(const strxxx& a, const strxxx& b) { return a.length() == b.length() && a.compare(b, false) == 0; }

}  // namespace

// The name is: separator, library name, separator, object name; an object of a group is named by
// the group, one backslash and the object's name.
bool EXTCOMPfindByName(const strxxx& name, void*& library, int32_t& number, int32_t& row, bool visibleOnly,
                       bool libraryOnly)
{
    library = nullptr;
    number = row = 0;
    const auto& s = LIBserviceTable();
    const unsigned char separator = LOCchars.nameSeparator;
    str255 text(name);
    text.convertCharset(STRtagInternal);
    if (text.isEmpty() || text.chars()[0] != separator)
        return false;
    if (text.length() > maxNameLength)
        text.setLength(maxNameLength);
    str255 rest;
    rest.mid(text, 2, text.length() - 1);
    int cut = rest.pos(char(separator), STRtagInternal);
    str255 libraryName, objectName;
    if (cut) {
        libraryName.mid(rest, 1, cut - 1);
        objectName.mid(rest, cut + 1, rest.length() - cut);
    } else
        libraryName = rest;
    void* found = s.componentFindLibrary ? s.componentFindLibrary(libraryName, visibleOnly) : nullptr;
    if (!found)
        return false;
    if (s.componentAnnounce)
        s.componentAnnounce(found);
    if (libraryOnly) {
        library = found;
        return true;
    }
    bool anyEmpty = objectName.pos("\\\\", STRtagInternal) != 0;
    std::vector<LIBservices::componentItem> items;
    if (s.componentItems)
        s.componentItems(found, items);
    std::string group;
    for (const auto& item : items) {
        if (!item.group.empty())
            group = item.group + "\\";
        str255 full = internalText(group + item.text);
        if (equalNames(full, objectName) || (anyEmpty && full.isEmpty())) {
            library = found;
            number = item.number;
            row = item.row;
            return true;
        }
    }
    return false;
}

void EXTOBJfullName(strxxx& out, void* library, int32_t row)
{
    const auto& s = LIBserviceTable();
    const char separator = char(LOCchars.nameSeparator);
    out.set("", STRtagInternal);
    out.concat(separator, STRtagInternal);
    if (!library)
        return;
    str255 libraryName;
    if (s.componentLibraryName)
        s.componentLibraryName(library, libraryName);
    out.concat(libraryName);
    if (row == 0)
        return;
    std::vector<LIBservices::componentItem> items;
    if (s.componentItems)
        s.componentItems(library, items);
    std::string group;
    for (const auto& item : items) {
        if (!item.group.empty())
            group = item.group + "\\";
        if (item.row == row) {
            out.concat(separator, STRtagInternal);
            out.concat(internalText(group + item.text));
            return;
        }
    }
}
