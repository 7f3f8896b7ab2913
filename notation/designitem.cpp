// The design item and its properties: see designitem.h. Its methods are in designitemcalls.cpp.
#include "notation/designitem.h"

#include <string>
#include <vector>

#include "calc/services.h"
#include "calc/valueref.h"
#include "core/dde.h"
#include "core/rootapp.h"
#include "core/services.h"
#include "core/strings.h"
#include "core/threadrec.h"
#include "library/classref.h"
#include "library/errnums.h"
#include "library/icons.h"
#include "library/libfile.h"
#include "notation/childlists.h"
#include "notation/designcalls.h"
#include "notation/errnums.h"
#include "notation/libraryitem.h"
#include "notation/names.h"
#include "notation/params.h"
#include "notation/rootitem.h"
#include "notation/services.h"
#include "notation/typenames.h"
#include "platform/gdiscreen.h"
#include "platform/wndcursor.h"
#include "values/fldval.h"
#include "values/services.h"

namespace {

std::vector<uint16_t> designStore;

// The item's own ids in their stored order. 668 and 669 are answered but not listed, so a path
// that checks child ids does not offer them.
uint16_t* designChildList()
{
    return NOTownChildList(designStore,
                           {NOTidCatalogueLibrary, NOTidThreadSwitch1, NOTidGlobalSwitch1, NOTidThreadSwitch2,
                            NOTidMainFile, NOTidCurrentList, NOTidCurrentReport, NOTidCurrentSearch,
                            NOTidGlobalSwitch4, NOTidCursor, NOTidCursorLock, NOTidScreenWidth, NOTidScreenHeight,
                            NOTidRegisterObject, NOTidSettingsAction, NOTidServiceCall, NOTidBrowserCall,
                            NOTidStoreLibrary, NOTidNestingLimit, NOTidDdeLibrary});
}

int nestingLimit = NOTnestingLimitStart;
// The cursor entry set last through the item, so that reading the cursor gives its number back.
uint32_t lastCursorEntry = 0;
uint32_t lastCursorType = 0;

int32_t paramLong(const notationparams& params, int n)
{
    fldvalbuf v;
    params.get(n, v);
    return v.getLong();
}

void setText(fldval& result, const strxxx& text)
{
    result.setChar(text, 0);
    result.makeOwnCopy();
}

uint8_t* threadSwitch(int id)
{
    qthreadrec* record = THRVrecord();
    if (!record)
        return nullptr;
    return &record->designSwitches[id == NOTidThreadSwitch1 ? 0 : 1];
}

uint8_t* globalSwitch(int id)
{
    NOTdesignSwitches& s = NOTdesignState();
    switch (id) {
    case NOTidGlobalSwitch1: return &s.switch662;
    case NOTidGlobalSwitch2: return &s.switch668;
    case NOTidGlobalSwitch3: return &s.switch669;
    case NOTidGlobalSwitch4: return &s.switch670;
    default: return nullptr;
    }
}

// The switches whose stored sense is the inverse of what the property reads: reading answers 1
// when the byte is 0, and assigning 0 stores 1.
bool isInverted(int id)
{
    return id == NOTidThreadSwitch1 || id == NOTidGlobalSwitch1 || id == NOTidThreadSwitch2;
}

int switchProperty(int id, int m2, notationparams& params, fldval& result)
{
    uint8_t* stored = (id == NOTidThreadSwitch1 || id == NOTidThreadSwitch2) ? threadSwitch(id) : globalSwitch(id);
    if (!stored)
        return 0;
    const bool inverted = isInverted(id);
    switch (m2) {
    case NOTidValue: result.setLong(inverted ? (*stored == 0) : *stored); return 1;
    case NOTidAssign: {
        const bool zero = paramLong(params, 1) == 0;
        *stored = inverted ? zero : !zero;
        NOTsetBool(result, true);
        return 1;
    }
    case NOTidCanAssign: result.setLong(1); return 1;
    default: return 0;
    }
}

int screenProperty(int id, int m2, fldval& result)
{
    if (m2 == NOTidDesc) {
        str255 text;
        NOTgetItemText(id == NOTidScreenHeight ? NOTidScreenHeightText : NOTidScreenWidthText, text);
        setText(result, text);
        return 1;
    }
    if (m2 != NOTidValue)
        return 0;
    qrect r;
    GDIgetScreenRect(15, &r);
    result.setLong(id == NOTidScreenHeight ? r.bottom - r.top + 1 : r.right - r.left + 1);
    return 1;
}

int nestingProperty(int m2, notationparams& params, fldval& result)
{
    switch (m2) {
    case NOTidValue: result.setLong(nestingLimit); return 1;
    case NOTidAssign:
        NOTsetMethodNestingLimit(paramLong(params, 1));
        result.setLong(1);
        return 1;
    case NOTidCanAssign: result.setLong(1); return 1;
    default: return 0;
    }
}

int ddeProperty(int m2, notationparams& params, fldval& result)
{
    switch (m2) {
    case NOTidValue: {
        str255 name;
        name.set(DDEgetServerLibrary().c_str(), STRtagOs);
        setText(result, name);
        return 1;
    }
    case NOTidAssign: {
        // An empty name clears the choice; another must name an open library.
        str255 name;
        NOTparamText(params, 1, name);
        name.convertCharset(STRtagOs);
        NOTsetBool(result, DDEsetServerLibrary(std::string(reinterpret_cast<const char*>(name.chars()),
                                                           size_t(name.length()))));
        return 1;
    }
    case NOTidCanAssign: result.setLong(1); return 1;
    default: return 0;
    }
}

// While the lock is set, cursor changes are ignored.
int lockProperty(int m2, notationparams& params, fldval& result)
{
    switch (m2) {
    case NOTidValue: result.setLong(WNDcursorLocked()); return 1;
    case NOTidAssign:
        WNDsetCursorLock(paramLong(params, 1) != 0);
        result.setLong(1);
        return 1;
    case NOTidCanAssign: result.setLong(1); return 1;
    default: return 0;
    }
}

// The nearest item with id 75 at or above the calling item, as a reference the value does not own.
void designOfCaller(notationparams& params, fldval& result)
{
    notationitem* found = params.item ? params.item->findAncestor(NOTidDesign, NOTidDesign) : nullptr;
    if (found)
        result.setItemRef(found, false);
    else
        NOTsetEmptyRef(result);
}

// The component store's library as a new library item, when the store is loaded with one.
bool storeLibrary(fldval& result)
{
    const NOTservices& s = NOTserviceTable();
    tqappfile* library = s.componentStoreLibrary ? s.componentStoreLibrary() : nullptr;
    if (!library)
        return false;
    RECREF ctx;
    ctx.init(library);
    result.setItemRef(NOTnewLibraryItem(ctx, library, nullptr, int16_t(NOTidStoreLibrary)), true);
    return true;
}

}  // namespace

designitem::designitem(notationitem* parent, int16_t id, uint32_t* serialOut)
    : notationitem(NOTkindDesign, parent, id, designChildList(), serialOut)
{
}

notationitem* designitem::duplicate(uint32_t* serialOut)
{
    auto* d = new designitem(nullptr, id(), serialOut);
    giveFlagsTo(*d);
    return d;
}

bool designitem::isSameItem(const RECREF&, notationitem* other) { return other && other->kind() == kind(); }

int designitem::callMethod(int m1, int m2, int m3, notationparams& params, fldval& result)
{
    if (m3 == 0) {
        if (m1 == NOTidValue) {
            designOfCaller(params, result);
            return 1;
        }
        if (int r = property(m1, m2, params, result))
            return r;
        if (m2 == NOTidValue) {
            switch (m1) {
            case NOTidRegisterObject: NOTdesignRegister(params, result); return 1;
            case NOTidSettingsAction: NOTdesignSettingsAction(params, result); return 1;
            case NOTidServiceCall: NOTdesignServiceCall(params, result); return 1;
            case NOTidBrowserCall: NOTdesignBrowserCall(params, result); return 1;
            case NOTidStoreLibrary:
                if (storeLibrary(result))
                    return 1;
                break;
            default: break;
            }
        }
    }
    return notationitem::callMethod(m1, m2, m3, params, result);
}

int designitem::property(int m1, int m2, notationparams& params, fldval& result)
{
    switch (m1) {
    case NOTidScreenHeight:
    case NOTidScreenWidth: return screenProperty(m1, m2, result);
    case NOTidCatalogueLibrary:
        // No library here holds the definitions of the catalogue constants: they are the text
        // module's.
        if (m2 != NOTidValue)
            return 0;
        result.setLong(0);
        return 1;
    case NOTidThreadSwitch1:
    case NOTidGlobalSwitch1:
    case NOTidThreadSwitch2:
    case NOTidGlobalSwitch2:
    case NOTidGlobalSwitch3:
    case NOTidGlobalSwitch4: return switchProperty(m1, m2, params, result);
    case NOTidMainFile:
    case NOTidCurrentList:
    case NOTidCurrentReport:
    case NOTidCurrentSearch: return classProperty(m1, m2, params, result);
    case NOTidCursor: return cursorProperty(m2, params, result);
    case NOTidCursorLock: return lockProperty(m2, params, result);
    case NOTidNestingLimit: return nestingProperty(m2, params, result);
    case NOTidDdeLibrary: return ddeProperty(m2, params, result);
    case NOTidGroup:
        if (m2 == NOTidAvailable) {
            result.setLong(1);
            return 1;
        }
        if (m2 != NOTidValue)
            return 0;
        result.setItemRef(NOTnewDesignRoot(), true);
        return 1;
    default: return 0;
    }
}

int designitem::cursorProperty(int m2, notationparams& params, fldval& result)
{
    switch (m2) {
    case NOTidValue: {
        const uint32_t type = WNDgetCursorType();
        if (type > WNDcursorLast) {
            result.setLong(int32_t(type == lastCursorType ? lastCursorEntry : type));
            return 1;
        }
        result.setConstOrLong(NOTconstCursorFirst, NOTconstCursorLast, int32_t(type << 24));
        if (result.type() != fftConstant)
            result.setLong(int32_t(type));
        return 1;
    }
    case NOTidAssign: {
        uint32_t value = uint32_t(paramLong(params, 1));
        if (value <= WNDcursorLast)
            value <<= 24;
        RECREF ctx;
        params.item->getContextRecord(ctx, false);
        ICNcursor* entry = ICNgetCursor(value, 0, static_cast<libfile*>(NOTopenLibrary(ctx.owner)));
        const bool locked = WNDcursorLocked();
        WNDsetCursorLock(false);
        uint32_t type = 0;
        if (entry && entry != ICNemptyCursor() && entry->handle)
            type = entry->handle <= WNDcursorLast ? uint32_t(entry->handle) : WNDcursorTypeOfHandle(entry->handle);
        WNDsetCursorType(type);
        WNDsetCursorLock(locked);
        lastCursorEntry = value;
        lastCursorType = type;
        if (entry)
            ICNreleaseCursor(entry);
        result.setLong(1);
        return 1;
    }
    case NOTidCanAssign: result.setLong(1); return 1;
    default: return 0;
    }
}

notationitem* NOTnewDesignRoot()
{
    notationitem* root = NOTnewItem();
    auto* child = new designitem(root, int16_t(NOTidDesign));
    return child;
}

notationitem* NOTnewDesignItem(notationitem* parent, int16_t id)
{
    if (!parent)
        return id == NOTidDesign ? NOTnewDesignRoot() : new designitem(NOTnewDesignRoot(), id);
    return new designitem(parent, id);
}

int NOTmethodNestingLimit() { return nestingLimit; }

void NOTsetMethodNestingLimit(int limit) { nestingLimit = limit < NOTnestingLimitLeast ? NOTnestingLimitLeast : limit; }

NOTdesignSwitches& NOTdesignState()
{
    static NOTdesignSwitches switches;
    return switches;
}

namespace {

// The library names are parsed in: the calling item's context, else the current library.
tqappfile* contextLibrary(notationparams& params, RECREF& ctx)
{
    if (params.item)
        params.item->getContextRecord(ctx, false);
    return NOTopenLibrary(ctx.owner);
}

// The thread's current report (kind 3) or search (kind 4) class: read as "library.class"; an empty
// text clears it, a class name of the kind sets it; a text that names no such class goes on to
// the base.
int currentClass(int kind, int m2, notationparams& params, fldval& result)
{
    qthreadrec* record = THRVrecord();
    RECREF ctx;
    switch (m2) {
    case NOTidValue: {
        str255 name;
        if (record)
            RTlibClassName(name, kind == LIBkindReport ? record->reportClass : record->searchClass, nullptr);
        setText(result, name);
        return 1;
    }
    case NOTidType:
    case NOTidSubType:
    case NOTidLength: NOTtypeConstant(m2, fftChar, 0, 255, result); return 1;
    case NOTidChoiceNames: NOTclassNameList(result, contextLibrary(params, ctx), kind); return 1;
    case NOTidAssign: {
        if (!record)
            return 0;
        str255 name;
        NOTparamText(params, 1, name);
        THRVclassRef ref;
        if (name.length() > 0) {
            CLASSREF found;
            int foundKind = 0;
            if (!CLASSREF::findByName(found, name, contextLibrary(params, ctx), false, &foundKind) ||
                foundKind != kind)
                return 0;
            ref.library = found.library;
            ref.classNumber = found.number;
        }
        if (kind == LIBkindReport)
            THRVsetReportClass(record, ref);
        else
            THRVsetSearchClass(record, ref);
        result.setLong(1);
        return 1;
    }
    case NOTidCanAssign: result.setLong(1); return 1;
    default: return 0;
    }
}

// The thread's main file (by name) and current list (by value); both read-only here, since the
// data layer keeps them for its commands.
int currentData(int id, int m2, notationparams& params, fldval& result)
{
    switch (m2) {
    case NOTidValue:
        if (id == NOTidMainFile) {
            str255 name;
            const auto& mainFileName = SVCserviceTable().runtime.mainFileName;
            if (!mainFileName || !mainFileName(name))
                name.set("", 0, STRtagInternal);
            setText(result, name);
        } else {
            FVALREF ref;
            const CALCdata& data = CALCdataOps();
            RECREF ctx;
            if (params.item)
                params.item->getContextRecord(ctx, false);
            if (data.currentList && data.read && data.currentList(ctx.getTransaction(), ref))
                data.read(ctx.getTransaction(), ref, result);
            else
                result.setEmptyChar(0);
        }
        return 1;
    case NOTidType:
    case NOTidSubType:
    case NOTidLength: NOTtypeConstant(m2, fftChar, 0, 255, result); return 1;
    case NOTidChoiceNames:
        if (id != NOTidMainFile)
            return 0;
        {
            RECREF ctx;
            NOTclassNameList(result, contextLibrary(params, ctx), LIBkindFile);
        }
        return 1;
    default: return 0;
    }
}

}  // namespace

int designitem::classProperty(int m1, int m2, notationparams& params, fldval& result)
{
    switch (m1) {
    case NOTidCurrentReport: return currentClass(LIBkindReport, m2, params, result);
    case NOTidCurrentSearch: return currentClass(LIBkindSearch, m2, params, result);
    default: return currentData(m1, m2, params, result);
    }
}
