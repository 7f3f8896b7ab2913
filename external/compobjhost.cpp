// The component side of objects of component object classes: see compobjhost.h.
#include "external/compobjhost.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "core/errors.h"
#include "core/strings.h"
#include "core/thread.h"
#include "external/compdescribe.h"
#include "external/compnames.h"
#include "external/compobjects.h"
#include "external/compproto.h"
#include "external/compstore.h"
#include "external/extnums.h"
#include "library/instance.h"
#include "library/objects.h"
#include "notation/item.h"
#include "notation/params.h"
#include "rows/crb.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

// Activation reads the library's tables, where its object classes are.
extcomplib* activeLibrary(void* library)
{
    // The address is only compared with the stored libraries before use, so one that has left the
    // store gives null. Null also comes back when there is no item table after activation, which
    // lets callers read items without a test of their own.
    extcomplib* lib = EXTOBJstoredLibrary(library);
    if (lib)
        EXTCOMPensureActive(*lib);
    return lib && lib->items ? lib : nullptr;
}

// The component knows an object by its instance.
intptr_t ownerParam(appinst& owner)
{
    // The address of the objinst and that of its appinst part need not be equal, so the cast comes
    // before the pointer becomes a number. An owner that is no objinst is passed by its own
    // address.
    auto* object = dynamic_cast<objinst*>(&owner);
    return reinterpret_cast<intptr_t>(object ? static_cast<void*>(object) : static_cast<void*>(&owner));
}

extcompnames* objectNames(extcomplib& lib, int32_t number, intptr_t lParam)
{
    // Row 0 means that the library has no object class with this id, and then there are no name
    // tables.
    const int32_t row = EXTOBJobjectRow(lib, number);
    return row ? EXTCOMPobjectNameTables(lib, number, row, false, lParam) : nullptr;
}

// A member's name as a column name: its text before the colon, without the "$".
void memberName(extcomplib& lib, int32_t row, str255& out)
{
    str255 text;
    EXTCOMPgetItemText(lib, row, text, true, false);
    // "$name" becomes "name", while a text of a single character is kept so that the column name
    // doesn't end up empty.
    const int skip = text.length() > 1 ? 1 : 0;
    out.set(text.chars() + skip, text.length() - skip, text.tag());
}

// The property rows of an object class (first 0: none).
void propertyRows(const extcompnames& names, int32_t& first, int32_t& last)
{
    // The properties lie in front of the methods. With firstRow 5, firstMethodRow 9 and lastRow 12
    // they are rows 5 to 8; without methods they run to 12. Without properties both results are 0,
    // and callers test first before looping.
    first = names.properties ? names.firstRow : 0;
    last = !first ? 0 : names.firstMethodRow ? names.firstMethodRow - 1 : names.lastRow;
}

// A missing array or a count of zero or below both mean no values.
int valueCount(const INSTcall& call) { return call.values && call.count > 0 ? call.count : 0; }

// A chain of the call's values as parameters 1 to n, for a call made without notation. The
// entries share the caller's data (a list the component fills is the caller's) and the chain
// stays the caller's to free, so that the values the component changed can be copied back.
EXTParamInfo* preparedChain(extcomplib& lib, const INSTcall& call)
{
    // The record serves only to link the entries; it is dropped without ECIfree because the chain
    // goes to the caller.
    EXTCompInfo scratch;
    ECIinit(scratch, &lib, nullptr, nullptr, 0);
    const int count = valueCount(call);
    // At least one entry is made, even for a call without values: the flag below is set on the
    // first entry, and the dispatcher puts the member's id there. That entry has a null value.
    for (int n = 1; n <= std::max(count, 1); ++n) {
        fldval* value = nullptr;
        if (n <= count) {
            value = new fldval;
            value->assign(call.values[n - 1]);
        }
        ECIaddParam(scratch, nullptr, n, value, nullptr, nullptr);
    }
    // This mark keeps the dispatcher's ECIfree from freeing the chain, whose changed values
    // finishChain still has to read.
    scratch.params->flags |= ECOparamForeignChain;
    return scratch.params;
}

// The values the component changed go back into the call's, then the chain is freed.
void finishChain(extcomplib& lib, const INSTcall& call, EXTParamInfo* chain)
{
    const int count = valueCount(call);
    // The number must lie within the call's values, which leaves out the placeholder entry of a
    // call without values and entries that are no parameters. Parameter 2 goes to values[1].
    for (EXTParamInfo* p = chain; p; p = p->next)
        if ((p->flags & ECOparamChanged) && p->value && p->number >= 1 && p->number <= count) {
            call.values[p->number - 1].assign(*static_cast<fldval*>(p->value));
            // The entry's data goes away with the chain below, so the call's value must own a copy
            // first.
            call.values[p->number - 1].makeOwnCopy();
        }
    EXTCompInfo scratch;
    ECIinit(scratch, &lib, nullptr, nullptr, 0);
    // With the mark still set, ECIfree would leave the chain alone; clearing it hands the chain
    // over to be freed here.
    chain->flags &= uint8_t(~ECOparamForeignChain);
    scratch.params = chain;
    ECIfree(scratch);
}

// One property of the object read (result) or assigned (value given).
void propertyRequest(extcomplib& lib, int32_t number, intptr_t lParam, int32_t row, fldval* assigned, fldval& result)
{
    // The row is known, so neither names nor a name is needed, and rowIsMethod stays false because
    // the rows passed are property rows. The sub-operation stays 0, which the dispatcher takes as
    // a plain read or a plain assignment.
    EXTnotationRequest r;
    r.lib = &lib;
    r.componentId = number;
    r.lParam = lParam;
    r.row = row;
    r.op = assigned ? EXTnotAssign : EXTnotGet;
    r.result = &result;
    // The value to assign travels as a prepared chain of one entry, since there are no notation
    // parameters. The chain isn't marked as foreign, so the dispatcher frees it with its call
    // record and nothing is left to free here.
    if (assigned) {
        EXTCompInfo scratch;
        ECIinit(scratch, &lib, nullptr, nullptr, 0);
        auto* value = new fldval;
        value->assign(*assigned);
        value->makeOwnCopy();
        r.prepared = ECIaddParam(scratch, nullptr, 1, value, nullptr, nullptr);
    }
    EXTCOMPobjectRequest(r);
}

// Appends one column for each property and puts the values into row 1. A list that refuses a
// column or the row ends the loop, and the columns made before stay.
void readProperties(extcomplib& lib, int32_t number, intptr_t lParam, extcompnames& names, qlist& list)
{
    int32_t first = 0, last = 0;
    propertyRows(names, first, last);
    list.setIsRow(true);
    for (int32_t row = first; first && row <= last; ++row) {
        fldval value;
        propertyRequest(lib, number, lParam, row, nullptr, value);
        str255 name;
        memberName(lib, row, name);
        name.convertCharset(STRtagInternal);
        fftdesc type;
        // The column takes its type from the value just read. Text and binary columns get the
        // maximum length, not that of the present value, and of the subtype only the low byte is
        // kept.
        type.type = value.type();
        type.subtype = static_cast<int16_t>(value.subtype() & 0xFF);
        type.length = type.type == fftChar || type.type == fftBinary ? RECDEFmaxLength : 0;
        int column = list.colCnt() + 1;
        if (list.defineColumn(column, nullptr, &type, nullptr, &name, true) != 0)
            return;
        // The row is added along with the first column and serves all later ones; a class without
        // properties adds none.
        if (list.rowCount() < 1 && list.addRow() != 0)
            return;
        list.putColVal(1, column, value);
    }
}

// Columns are matched to properties by name, so their order doesn't matter and a column that names
// no property is skipped. Only row 1 is read.
void writeProperties(extcomplib& lib, int32_t number, intptr_t lParam, extcompnames& names, qlist& list)
{
    if (!names.properties || list.rowCount() < 1)
        return;
    for (int column = 1; column <= list.colCnt(); ++column) {
        str255 name;
        list.getColumnName(column, 0, name);
        const int32_t row = names.properties->find(lib, name, true);
        if (!row)
            continue;
        fftdesc type;
        list.getColumnType(column, type);
        fldval value;
        list.getColVal(1, column, type.type, type.subtype, value);
        // The dispatcher refuses a request without a result, so the answer to the assignment needs
        // a place even though it isn't used.
        fldval answer;
        propertyRequest(lib, number, lParam, row, &value, answer);
    }
}

// The tag is compared because a level's external object need not be a component link; another tag
// gives null.
EXTOBJlink* linkOf(instlevel& level)
{
    auto* link = static_cast<EXTOBJlink*>(level.externalObject);
    return link && link->tag == OBJlinkTag ? link : nullptr;
}

}  // namespace

// Walks the store and compares addresses without reading through the given pointer, so an address
// whose library has been removed can be passed and gives null.
extcomplib* EXTOBJstoredLibrary(void* library)
{
    for (extcomplib* lib = EXTCOMPstore().first; lib; lib = lib->next)
        if (lib == library)
            return lib;
    return nullptr;
}

// Gives 0 both for a library without object classes and for an id that none of its class rows has.
int32_t EXTOBJobjectRow(extcomplib& lib, int32_t objectId)
{
    int32_t first = 0, last = 0;
    EXTCOMPgetObjectRows(lib, first, last, EXTobjectRowsClasses);
    return first ? EXTCOMPfindItemRow(lib, objectId, first, last) : 0;
}

void* EXTOBJfindLibrary(const strxxx& name, bool visibleOnly)
{
    extcomplib* lib = EXTCOMPfindLibrary(name, true, true, true);
    // A hidden library is turned down before activation, so a search for visible ones doesn't
    // activate it.
    if (!lib || (visibleOnly && (lib->flags & ECOflagHidden)))
        return nullptr;
    return activeLibrary(lib);
}

void EXTOBJlibraryName(void* library, strxxx& out)
{
    if (extcomplib* lib = EXTOBJstoredLibrary(library))
        out = lib->name;
    else
        out.set("", STRtagInternal);
}

uint32_t EXTOBJcapabilities(void* library)
{
    extcomplib* lib = EXTOBJstoredLibrary(library);
    // The flags are read without activating the library; one that is no longer stored answers 0.
    return lib ? lib->flags : 0;
}

void EXTOBJitems(void* library, std::vector<LIBservices::componentItem>& out)
{
    // Cleared first, so a library that is gone or has no object classes leaves an empty list, not
    // the caller's old entries.
    out.clear();
    extcomplib* lib = activeLibrary(library);
    int32_t first = 0, last = 0;
    if (lib)
        EXTCOMPgetObjectRows(*lib, first, last, EXTobjectRowsClasses);
    for (int32_t row = first; first && row <= last; ++row) {
        str255 text;
        EXTCOMPgetItemText(*lib, row, text, true, false);
        text.convertCharset(STRtagInternal);
        LIBservices::componentItem item;
        item.row = row;
        item.number = EXTCOMPgetItemLong(*lib, row);
        item.text.assign(reinterpret_cast<const char*>(text.chars()), size_t(text.length()));
        out.push_back(std::move(item));
    }
}

void EXTOBJannounce(void* library) { activeLibrary(library); }

// Sends one message about the object without activating the library. False stands for a library
// that has left the store as well as for an answer of 0.
bool EXTOBJmessage(void* library, int32_t number, uint32_t message, int32_t wParam, void* first, void* second, void*)
{
    extcomplib* lib = EXTOBJstoredLibrary(library);
    if (!lib)
        return false;
    // A copy and a shared holder concern two objects: the component gets both.
    const bool pair = message == OBJmsgCopied || message == OBJmsgShare;
    // The pair lives in this frame, so the component can read it only while the message runs. For
    // other messages lParam is the first pointer itself.
    void* both[2] = {first, second};
    const intptr_t lParam = reinterpret_cast<intptr_t>(pair ? static_cast<void*>(both) : first);
    EXTCompInfo info;
    ECIinit(info, lib, nullptr, nullptr, number);
    const int32_t answer = EXTCOMPsendMessage(*lib, 0, message, wParam, lParam, info);
    ECIfree(info);
    return answer != 0;
}

// Runs a member of an object, with notation parameters or with plain values. Plain values are
// packed into a prepared chain that is unpacked and freed here, whatever the dispatcher answers.
bool EXTOBJcall(void* library, int32_t number, appinst& owner, INSTcall& call)
{
    extcomplib* lib = activeLibrary(library);
    // A call without a name must give a member number from EXTfirstNotationMember up, because the
    // name is then looked up by that number.
    if (!lib || (!call.name && call.number < EXTfirstNotationMember))
        return false;
    const intptr_t lParam = ownerParam(owner);
    extcompnames* names = objectNames(*lib, number, lParam);
    if (!names)
        return false;
    // A member named like a built-in comes by the built-in's id.
    str255 asked;
    if (call.name)
        asked = *call.name;
    else
        NOTgetItemName(call.number, asked);
    fldval name;
    name.setChar(asked, 0);
    // Takes the answer when the caller wants none, since the dispatcher turns down a request whose
    // result is null.
    fldval dropped;
    EXTnotationRequest r;
    r.lib = lib;
    r.componentId = number;
    r.names = names;
    r.lParam = lParam;
    r.item = static_cast<notationitem*>(call.item);
    r.name = &name;
    r.op = call.m2;
    r.subOp = call.m3;
    r.params = const_cast<notationparams*>(static_cast<const notationparams*>(call.notation));
    r.result = call.result ? call.result : &dropped;
    if (!r.params) {
        // Not a member of the object: the prepared chain would only be freed.
        str255 text(asked);
        if (text.length() > 1)
            text.set(text.chars() + 1, text.length() - 1, text.tag());
        const bool known = (names->methods && names->methods->find(*lib, text, true)) ||
                           (names->properties && names->properties->find(*lib, text, true));
        if (!known)
            return false;
        r.prepared = preparedChain(*lib, call);
    }
    const bool handled = EXTCOMPobjectRequest(r);
    // The chain is marked as foreign, so it must be freed here even when the request was refused.
    if (r.prepared)
        finishChain(*lib, call, r.prepared);
    return handled;
}

// Appends the text column of each row to names and leaves what is already there. The table has to
// be non-null before isValid is asked, and the library must still be in the store although its
// data isn't read.
bool EXTOBJlistEntries(void* library, const void* table, std::vector<std::string>& names)
{
    auto* list = static_cast<qlist*>(const_cast<void*>(table));
    if (!EXTOBJstoredLibrary(library) || !list || !qlist::isValid(list))
        return false;
    for (int32_t row = 1; row <= list->rowCount(); ++row) {
        fldval text;
        list->getColVal(row, EXTtableTextColumn, fftChar, 0, text);
        str255 chars;
        text.getChar(chars);
        chars.convertCharset(STRtagInternal);
        names.emplace_back(reinterpret_cast<const char*>(chars.chars()), size_t(chars.length()));
    }
    return true;
}

// Moves the object's properties between the object and a list held in row: write assigns them from
// the list, otherwise they are read into it. If row holds no list, or the library or the object
// class isn't found, nothing happens and no error is returned.
void EXTOBJstate(void* library, int32_t number, appinst& owner, fldval& row, bool write)
{
    extcomplib* lib = activeLibrary(library);
    qlist* list = row.type() == fftList ? row.getList(false, true, false) : nullptr;
    const intptr_t lParam = ownerParam(owner);
    extcompnames* names = lib && list ? objectNames(*lib, number, lParam) : nullptr;
    if (!names)
        return;
    if (write)
        writeProperties(*lib, number, lParam, *names, *list);
    else
        readProperties(*lib, number, lParam, *names, *list);
}

// Lists the methods of a linked object's class, or of the class that the component name finds when
// no usable link is given. False means that the class wasn't found; a class without methods gives
// true and an empty list.
bool EXTOBJmethods(const strxxx& component, void* object, std::vector<LIBservices::componentEntry>& out)
{
    out.clear();
    auto* link = static_cast<EXTOBJlink*>(object);
    void* library = nullptr;
    int32_t number = 0, row = 0;
    intptr_t lParam = 0;
    if (link && link->tag == OBJlinkTag && link->library) {
        library = link->library;
        number = link->number;
        // Without a live owner lParam stays 0, as it does for a class found by name, and the name
        // tables are then asked for without an instance.
        if (objinst* owner = link->liveOwner())
            lParam = ownerParam(*owner);
    } else if (!EXTCOMPfindByName(component, library, number, row, true, false)) {
        return false;
    }
    extcomplib* lib = activeLibrary(library);
    extcompnames* names = lib ? objectNames(*lib, number, lParam) : nullptr;
    if (!names)
        return false;
    // A first method row of 0 means no methods and ends the loop before it starts.
    for (int32_t r = names->firstMethodRow; names->firstMethodRow && r <= names->lastRow; ++r) {
        str255 text;
        EXTCOMPgetItemText(*lib, r, text, false, false);
        text.convertCharset(STRtagInternal);
        LIBservices::componentEntry entry;
        entry.text.assign(reinterpret_cast<const char*>(text.chars()), size_t(text.length()));
        // The low byte is masked off and only the higher bits are passed on: 0x0203 gives 0x0200.
        entry.flags = EXTCOMPgetItemNumber(*lib, r) & ~0xFF;
        out.push_back(std::move(entry));
    }
    return true;
}

// The object's number plays no part: the answer is whether the library is stored and gets active,
// so asking can activate it.
bool EXTOBJisSession(void* library, int32_t)
{
    extcomplib* lib = EXTOBJstoredLibrary(library);
    return lib && EXTCOMPensureActive(*lib);
}

// How source is read depends on kind: as a number, an instance or a text. Null is returned for an
// unknown kind and whenever no object could be made.
void* EXTOBJnewForComponent(void* library, void* source, int32_t kind)
{
    // Without a current thread context the call is reported as a runtime error and creates
    // nothing.
    if (!THRcurrentContext()) {
        RTreportRuntimeError(EXTcallbackFileName, EXTcallbackNewObject, EXTcallbackNewObject);
        return nullptr;
    }
    int error = 0;
    switch (kind) {
    case EXTnewObjectOfId: {
        extcomplib* lib = activeLibrary(library);
        // The pointer's value is itself the class id and must not be followed.
        const int32_t number = int32_t(reinterpret_cast<intptr_t>(source));
        const int32_t row = lib ? EXTOBJobjectRow(*lib, number) : 0;
        if (!row)
            return nullptr;
        const auto& services = LIBserviceTable();
        auto* task = services.currentTask ? static_cast<appinst*>(services.currentTask()) : nullptr;
        auto* object = new objinst(nullptr, nullptr, lib, number, row, task);
        // An object that didn't take hold of its library can't run its component's methods, so it
        // is deleted and not handed out.
        if (!object->topLink() || !object->topLink()->libraryTaken) {
            delete object;
            return nullptr;
        }
        return object;
    }
    case EXTnewObjectCopy: {
        objinst* from = OBJfromLevel(source);
        return from ? OBJcopyInstance(*from, error) : nullptr;
    }
    case EXTnewObjectNamed: {
        if (!source)
            return nullptr;
        const char* text = static_cast<const char*>(source);
        str255 name;
        // The length is bounded, so a text without an end mark is read for at most
        // EXTmaxObjectName characters.
        name.set(text, int(strnlen(text, EXTmaxObjectName)), STRtagOs);
        return OBJnewFromName(name, error);
    }
    default: return nullptr;
    }
}

uint8_t EXTOBJdescribeForComponent(void* instance, void* properties, void* methods)
{
    objinst* object = OBJfromLevel(instance);
    EXTOBJlink* link = object ? object->firstLink() : nullptr;
    // The link takes the methods first and the properties second, the reverse of this function's
    // order. The answer is 0 if the object, its link or either list is missing.
    return link && properties && methods && link->describe(methods, properties);
}

// Turns the component's parameter chain into an array ordered by number and calls the method by
// name. A missing instance or method name is reported as a runtime error and gives 1; an instance
// that is no object gives 1 without a report.
int16_t EXTOBJcallForComponent(void* instance, const strxxx* method, void* chain, int32_t mode)
{
    if (!instance || !method || method->isEmpty()) {
        RTreportRuntimeError(EXTcallbackFileName, EXTcallbackCallMethod, EXTcallbackCallMethod);
        return 1;
    }
    objinst* object = OBJfromLevel(instance);
    if (!object)
        return 1;
    // Entry 0 takes the result; entries 1 to n are the parameters, a gap an empty one.
    std::vector<fldval*> given(1, nullptr);
    for (auto* p = static_cast<EXTParamInfo*>(chain); p; p = p->next) {
        if (p->number == ECOparamNoNumber)
            continue;
        // The array grows to the highest number met. Entries 1 and 3 make it 4 long with a null at
        // 2, and the call below is told of 3 parameters.
        if (size_t(p->number) >= given.size())
            given.resize(size_t(p->number) + 1, nullptr);
        // When two entries have the same number, the first in the chain counts.
        if (!given[p->number])
            given[p->number] = static_cast<fldval*>(p->value);
    }
    return int16_t(OBJcallByName(*object, *method, given.data(), int(given.size()) - 1, nullptr, mode));
}

// Creates an object for a stored row from its class name. Unlike the objects made for a component
// by id, it is given the row and no task.
appinst* EXTOBJnewStored(const strxxx& name, crb& row)
{
    void* library = nullptr;
    int32_t number = 0, itemRow = 0;
    if (!EXTCOMPfindByName(name, library, number, itemRow, true, false))
        return nullptr;
    auto* object = new objinst(nullptr, &row, library, number, itemRow, nullptr);
    EXTOBJlink* link = object->topLink();
    if (!link || !link->libraryTaken) {
        delete object;
        return nullptr;
    }
    return object;
}

// Gives an empty name to a level whose external object is no component link, so out never keeps
// its old text.
void EXTOBJclassName(instlevel& level, strxxx& out)
{
    EXTOBJlink* link = linkOf(level);
    if (link)
        EXTOBJfullName(out, link->library, link->row);
    else
        out.set("", STRtagInternal);
}

// Puts the object's state into out as a one-row list. Without a component link or a live owner it
// returns false and leaves out untouched.
bool EXTOBJsaveLevelState(instlevel& level, fldval& out)
{
    EXTOBJlink* link = linkOf(level);
    objinst* owner = link ? link->liveOwner() : nullptr;
    if (!owner)
        return false;
    auto* list = new qlist(LSTstandard);
    list->setIsRow(true);
    // The list has to be in out before readState runs, because out is all that the link gets to
    // fill.
    out.setList(list, true, true);
    link->readState(owner, out);
    return true;
}
