// The common properties of notation names: see names.h. The group methods and the names group
// are in groups.cpp.
#include "notation/names.h"

#include <algorithm>
#include <memory>
#include <string>

#include "calc/valueref.h"
#include "core/texts.h"
#include "core/threadrec.h"
#include "notation/childlists.h"
#include "notation/errnums.h"
#include "notation/item.h"
#include "notation/params.h"
#include "notation/resolve.h"
#include "notation/services.h"
#include "rows/recdef.h"
#include "values/fldval.h"
#include "values/services.h"

namespace {

bool oneOf(int id, std::initializer_list<int> ids)
{
    for (int i : ids)
        if (i == id)
            return true;
    return false;
}

bool inRange(int id, int low, int high) { return id >= low && id <= high; }

// Shifts the ids while the third is 0, at most twice, the item's own id coming in first.
void shiftIds(const notationitem* item, int& m1, int& m2, int& m3)
{
    for (int i = 0; i < 2 && m3 == 0; ++i) {
        m3 = m2;
        m2 = m1;
        m1 = item->id();
    }
}

void emptyItemRef(fldval& result) { result.setEmpty(fftItemRef, 0); }

// An owned item reference to a copy of the item (an empty reference when there is none).
void itemRefTo(notationitem* item, fldval& result)
{
    notationitem* copy = item ? item->clone() : nullptr;
    if (copy)
        result.setItemRef(copy, true);
    else
        emptyItemRef(result);
}

// The object above the step of id P on the calling chain: the parent of the nearest such item.
notationitem* objectAbove(const notationparams& params, int p)
{
    notationitem* step = params.item ? params.item->findAncestor(p, p) : nullptr;
    return step ? step->parent() : nullptr;
}

}  // namespace

// ---- tables of ids ------------------------------------------------------------------------------

bool NOTidGivesItemRef(int id)
{
    return inRange(id, 68, 72) ||
           oneOf(id, {78, 81, 82, 85, 87, 106, 146, 156, 158, 319, 491, 850, 950, 951, 981, 1010});
}

void NOTtypeOfId(int n, int32_t& type, int& subtype, int32_t& length)
{
    subtype = 0;
    length = 0;
    switch (n) {
    case NOTidValue: type = 126; return;
    case NOTidName: type = fftChar, length = 255; return;
    case NOTidDesc:
    case NOTidFullName: type = fftChar, length = 100000000; return;
    case NOTidMakeList: type = fftList; return;
    case NOTidMethod: type = fftItemRef, subtype = 19; return;
    case NOTidClass: type = fftItemRef, subtype = 11; return;
    case NOTidLib: type = fftItemRef, subtype = 9; return;
    case NOTidDataFile: type = fftItemRef, subtype = 30; return;
    case NOTidWindow: type = fftItemRef, subtype = 24; return;
    case NOTidInst: type = fftItemRef, subtype = 52; return;
    default: break;
    }
    if (oneOf(n, {13, 15, 17, 19, 24, 27, 57, 824, 825}) || inRange(n, 40, 48) || NOTidGivesItemRef(n)) {
        type = fftItemRef;
        return;
    }
    const NOTservices& s = NOTserviceTable();
    int kind = n >= 1 && n <= 1178 && s.idValueKind ? s.idValueKind(n) : 0;
    if (kind == 1 || kind == 14) {
        type = fftChar;
        length = 100000000;
    } else
        type = kind == 4 ? fftBool : fftInteger;
}

int NOTmethodClassOfId(int n)
{
    if (oneOf(n, {15,  34,  35,  40,  41,  43,  131, 132, 162, 163, 168,  175,  176,  187,  189,  317, 318, 349,
                  351, 376, 392, 399, 598, 610, 638, 761, 769, 772,  773,  776,  777,  830,  909, 936, 937,
                  939, 959, 960, 964, 965, 977, 982, 994, 995, 1008, 1053, 1099, 1113, 1146, 1168}) ||
        inRange(n, 45, 52) || n == 54 || inRange(n, 633, 635) || inRange(n, 824, 827))
        return 1;
    if (oneOf(n, {55, 56, 177, 186, 188, 398, 599, 614, 731, 732, 884, 910, 990, 996, 1089, 1104}))
        return 2;
    if (inRange(n, 171, 174) || oneOf(n, {245, 386, 828, 829}))
        return 3;
    return 0;
}

int NOTparameterCountOfId(int n)
{
    if (inRange(n, 44, 46) || inRange(n, 50, 52) ||
        oneOf(n, {132, 177, 247, 300, 302, 373, 609, 626,  628,  629,  634,  636,
                  637, 820, 884, 910, 913, 920, 922, 1037, 1077, 1146, 1167, 1168}))
        return 999;
    if (n == 610)
        return 9;
    if (n == 982)
        return 6;
    if (oneOf(n, {245, 633, 990}))
        return 5;
    if (oneOf(n, {168, 172, 174}))
        return 4;
    if (oneOf(n, {32, 47, 54, 131, 171, 173, 327, 386, 635, 964, 1053, 1089}) || inRange(n, 826, 829))
        return 3;
    if (oneOf(n, {34,  35,  41,  42,  55,  56,  77,  84,  163, 176, 186, 188, 265, 279, 374, 376, 389,
                  391, 398, 599, 614, 638, 639, 731, 732, 789, 824, 825, 936, 937, 960, 965, 996, 1104}))
        return 2;
    // The service name (1161) names the hook task when it is given "_WSS", and opening the
    // web-service log (1172) passes its number on: both take one parameter.
    if (oneOf(n, {9,   10,  15,  17,  40,  43,  48,  49,  162, 175, 187,  189,  309,  317,  318, 322,
                  349, 351, 352, 377, 390, 392, 399, 512, 598, 761,  769,  776,  777,  778, 830,
                  909, 916, 939, 958, 959, 975, 977, 994, 995, 1008, 1081, 1098, 1099, 1123,
                  1161, 1172}) ||
        inRange(n, 379, 381) || inRange(n, 772, 774))
        return 1;
    return 0;
}

// ---- the common handler ---------------------------------------------------------------------------

namespace {

// Property 11 of N.
void availability(notationitem* item, int m1, int n, notationparams& params, fldval& result)
{
    if (n == 9) {
        item->callMethod(10, 0, 0, params, result);
        return;
    }
    if (inRange(n, 50, 53)) {
        if (m1 == item->id())
            item->callMethod(42, 11, 0, params, result);
        else
            item->callMethod(m1, 42, 11, params, result);
        return;
    }
    bool zero = oneOf(n, {16, 17, 24, 25, 31, 830}) || inRange(n, 40, 49);
    result.setLong(zero ? 0 : 1);
}

// Properties 18 to 21, 23 and 28 travel up the chain until an item class answers them.
int travelUp(notationitem* item, int m1, int n, int p, notationparams& params, fldval& result)
{
    notationitem* saved = params.item;
    int status = 1;
    if (m1 != 0 || n != 0) {
        notationitem* copy = item->clone();
        if (!copy) {
            emptyItemRef(result);
            return 1;
        }
        copy->setId(0);
        status = copy->invokeWithParams(p, 0, 0, params, result);
        delete copy;
    } else if (notationitem* parent = item->parent())
        status = parent->invokeWithParams(p, 0, 0, params, result);
    else
        emptyItemRef(result);
    params.item = saved;
    return status;
}

// Properties 13 to 17 and 57 of the object above the asking step.
void objectProperty(int p, notationparams& params, fldval& result)
{
    notationitem* object = objectAbove(params, p);
    switch (p) {
    case NOTidCObj:
    case NOTidCMember: itemRefTo(object, result); return;
    case NOTidChildCount: result.setLong(object ? NOTchildCount(object->children()) : 0); return;
    case NOTidChild: {
        fldvalbuf index;
        params.get(1, index);
        int32_t n = index.getLong();
        int id = object ? NOTchildAt(object->children(), n) : 0;
        notationitem* base = id ? object->clone() : nullptr;
        if (!base) {
            emptyItemRef(result);
            return;
        }
        result.setItemRef(NOTnewPlainItem(int16_t(id), base), true);
        return;
    }
    default: {  // 17
        fldvalbuf depth;
        params.get(1, depth);
        if (depth.getLong() == 0)
            itemRefTo(object, result);
        else
            emptyItemRef(result);
        return;
    }
    }
}

// What a name is: its name (1), description (2), type, subtype and length (4 to 6), method class
// (7) and parameter count (8).
void describeName(int m1, int n, int p, fldval& result)
{
    str255 text;
    switch (p) {
    case NOTidName:
    case NOTidDesc:
        if (n != 0 && p == NOTidName)
            NOTgetItemName(n, text);
        else if (n != 0)
            NOTgetItemDescription(n, text);
        result.setChar(text, 0);
        return;
    case NOTidMethodClass: result.setLong(m1 == 956 && n == 50 ? 0 : NOTmethodClassOfId(n)); return;
    case NOTidParamCount: result.setLong(m1 == 956 && n == 50 ? 0 : NOTparameterCountOfId(n)); return;
    default: {
        int32_t type, length;
        int subtype;
        NOTtypeOfId(n, type, subtype, length);
        NOTtypeConstant(p, type, subtype, length, result);
        return;
    }
    }
}

void dataFileProperty(notationparams& params, fldval& result)
{
    void* file = params.item ? params.item->findDataFile() : nullptr;
    if (!file)
        if (qthreadrec* r = THRVrecord())
            file = r->currentDataFile;
    const NOTservices& s = NOTserviceTable();
    notationitem* item = file && s.newDataFileItem ? s.newDataFileItem(file, nullptr) : nullptr;
    if (item)
        result.setItemRef(item, true);
    else
        emptyItemRef(result);
}

// Whether a name p written after an item-giving property n asks the item: its name, full name,
// count, members and properties, not what is asked of the property itself (its type,
// description, whether it can be assigned).
bool namesReferred(int n, int p) { return p != n && (p == NOTidName || p == NOTidFullName || p > NOTidAvailable); }

// The same for the properties every item has: the group, class, library and window.
bool asksReferred(int n, int p)
{
    return (n == NOTidGroup || n == NOTidClass || n == NOTidLib || n == NOTidWindow) && namesReferred(n, p);
}

// A name after an item-giving property written inline asks that item, as it does of the item kept
// in a reference (x.$group.$count(), x.$class.$lib.$name): the names go to a chain of steps of their
// ids (0 ends them) below a copy of the item the property gives, and the last step is invoked.
// False when the property gives no item.
bool askReferred(notationitem* item, int property, const int (&ids)[3], notationparams& params, fldval& result)
{
    fldvalbuf referred;
    if (!item->callMethod(property, 0, 0, params, referred) || referred.type() != fftItemRef)
        return false;
    notationitem* it = referred.getItemRef(false, true);
    notationitem* chain = it && NOTisItem(it) ? it->clone() : nullptr;
    if (!chain)
        return false;
    for (int id : ids)
        if (id != 0)
            chain = NOTnewPlainItem(int16_t(id), chain);
    std::unique_ptr<notationitem> last(chain);
    notationitem* const asked = params.item;
    const int status = last->invokeWithParams(0, 0, 0, params, result);
    params.item = asked;
    return status != 0;
}

}  // namespace

bool NOTasksReferredItem(int property, int name)
{
    return asksReferred(property, name) || (property == NOTidSubInstance && namesReferred(property, name));
}

bool NOTaskReferred(notationitem* item, int property, int m2, int m3, notationparams& params, fldval& result)
{
    return item && askReferred(item, property, {m2, m3, 0}, params, result);
}

int notationitem::commonMethod(int m1, int m2, int m3, notationparams& params, fldval& result)
{
    // x.$class.$lib.$name: the class is asked for its library's name.
    if (m1 != id() && m2 != 0 && asksReferred(m1, m2) && askReferred(this, m1, {m2, m3, 0}, params, result))
        return 1;
    shiftIds(this, m1, m2, m3);
    int p = m3, n = m2;
    if (m1 == id() && asksReferred(n, p) && askReferred(this, n, {p, 0, 0}, params, result))
        return 1;
    switch (p) {
    case NOTidValue: result.setEmptyChar(0); return 1;
    case NOTidName:
    case NOTidDesc:
    case NOTidType:
    case NOTidSubType:
    case NOTidLength:
    case NOTidMethodClass:
    case NOTidParamCount: describeName(m1, n, p, result); return 1;
    case NOTidFullName: {
        notationitem* object = objectAbove(params, NOTidFullName);
        // Asked of the item itself, with no step of the name on the chain (an item made to answer
        // a name after one of its properties, x.$lib.$fullname), it is the item's own path.
        if (!object && m1 == id() && n == id())
            object = this;
        result.setEmptyChar(0);
        if (object)
            object->fullPath(params.context ? *params.context : RECREF(), result, params.request, true, true);
        return 1;
    }
    case NOTidAssign:
    case NOTidCanAssign:
    case NOTidRefCount:
    case NOTidIdent:
    case NOTidLine:
    case NOTidRemove: result.setLong(0); return 1;
    case NOTidAvailable: availability(this, m1, n, params, result); return 1;
    case NOTidWindowName: {
        const NOTservices& s = NOTserviceTable();
        NOTsetBool(result, s.windowTest && s.windowTest(n));
        return 1;
    }
    case NOTidCObj:
    case NOTidChildCount:
    case NOTidChild:
    case NOTidSelf:
    case NOTidCMember: objectProperty(p, params, result); return 1;
    case NOTidMethod:
    case NOTidDefinition:
    case NOTidClass:
    case NOTidLib:
    case NOTidWindow:
    case NOTidInst: return travelUp(this, m1, n, p, params, result);
    case NOTidDataFile: dataFileProperty(params, result); return 1;
    case NOTidGroup:
    case NOTidMemberItem: emptyItemRef(result); return 1;
    case NOTidObj: result.setLong(1); return 1;
    case NOTidNames: {
        bool old = NOTsetNamesIteration(true);
        int status = namesGroup(0, 0, params, result);
        NOTsetNamesIteration(old);
        return status;
    }
    case NOTidMakeList:
    case NOTidAppendList:
    case NOTidInsertList:
    case NOTidCount: return NOTgroupMethod(p, objectAbove(params, p), params, result);
    case NOTidSendAll: return NOTsendToAll(objectAbove(params, NOTidSendAll), params, result);
    default:
        if (inRange(p, NOTidFindName, NOTidRemove - 1))  // the group methods
            emptyItemRef(result);
        else
            result.setEmptyChar(0);
        return 1;
    }
}

// ---- the entry of item classes ----------------------------------------------------------------------

namespace {

// The description of an add or insert id: the insert word goes into its parentheses, and a text
// that starts with the name of the add id names the id asked instead.
void editAddDescription(int n, str255& text)
{
    int open = text.pos('(', STRtagNeutral);
    int close = text.pos(')', STRtagNeutral);
    if (open && close > open) {
        str255 word;
        RESloadStringConv(NOTtextInsertWord, word, STRtagInternal);
        if (close > open + 1)
            word.concat(char(NOTtildeChar()), STRtagInternal);
        text.insert(word, open + 1);
    }
    text.trim(true, true);
    str255 add, own;
    NOTgetItemName(44, add);
    if (add.isEmpty() || text.length() <= add.length() || text.comparePrefix(add, add.length(), false) != 0 ||
        text.chars()[add.length()] != '(')
        return;
    NOTgetItemName(n, own);
    text.deleet(1, add.length());
    text.insert(own, 1);
}

int parameterCodeAnswer(int p, int n, int code)
{
    int v = code < 256 ? code : (p == 7 ? code & 255 : (code >> 8) & 255);
    if (v == 127)
        v = 999;
    if ((n == 45 || n == 46) && v != 999)
        ++v;
    return v;
}

}  // namespace

int NOTgetCommonProperty(notationitem* item, int objectKind, int parameterCode, int property11, int descriptionId,
                         int m1, int m2, int m3, notationparams& params, fldval& result)
{
    shiftIds(item, m1, m2, m3);
    int p = m3, n = m2;
    if (p == 2 && inRange(n, 40, 49) && descriptionId) {
        str255 text;
        NOTgetItemText(descriptionId, text);
        if ((n == 45 || n == 46) && m1 != NOTidCols && !oneOf(descriptionId, {2013, 2014}) &&
            !inRange(descriptionId, 2020, 2023))
            editAddDescription(n, text);
        else
            text.trim(true, true);
        result.setChar(text, 0);
        return 1;
    }
    if (inRange(p, 4, 6) && (n == 0 || inRange(n, 40, 48))) {
        NOTtypeConstant(p, fftItemRef, n == 0 ? 0 : objectKind, 0, result);
        return 1;
    }
    if ((p == 7 || p == 8) && oneOf(n, {44, 45, 46, 55, 56})) {
        result.setLong(parameterCodeAnswer(p, n, parameterCode));
        return 1;
    }
    if (p == 11 && (inRange(n, 40, 49) || n == 55 || n == 56)) {
        result.setLong(property11);
        return 1;
    }
    return item->commonMethod(m1, m2, m3, params, result);
}

// ---- type constants -----------------------------------------------------------------------------------

void NOTtypeConstant(int property, int32_t type, int subtype, int32_t length, fldval& result)
{
    str15 none;
    NOTtypeConstantEx(property, type, subtype, length, none, result);
}

void NOTcolumnTypeConstant(int property, const fftdesc& type, const strxxx& className, fldval& result)
{
    NOTtypeConstantEx(property, type.type, type.subtype, type.length, className, result);
}

void NOTtypeConstantEx(int property, int32_t type, int subtype, int32_t length, const strxxx& className, fldval& result)
{
    switch (property) {
    case NOTidType:
    case NOTidListColumnType:
    case NOTidListType: result.setConstOrLong(30, 49, type == fftList && subtype != 255 ? subtype * 100 + 129 : type); return;
    case NOTidSubType:
    case NOTidListColumnSubtype:
    case NOTidListSubtype:
        switch (type) {
        case fftChar: result.setConstOrLong(50, 54, subtype); return;
        case fftDate: result.setConstOrLong(80, 84, (subtype & 7) == 4 ? 1000 : subtype); return;
        case fftNumber: result.setConstOrLong(60, 79, subtype); return;
        case fftInteger: result.setConstOrLong(55, 59, subtype); return;
        case fftList:
        case 36:
        case fftObject:
        case fftObjRef: result.setChar(className, 0); return;
        case fftItemRef: result.setLong(subtype); return;
        default: result.setLong(0); return;
        }
    case NOTidLength:
    case NOTidListColumnLength:
    case NOTidListLength:
        if (type == fftChar || type == fftBinary)
            result.setLong(length);
        else if (type == fftDate)
            result.setLong(subtype >> 3);
        else
            result.setLong(0);
        return;
    default: result.setLong(0); return;
    }
}

namespace {

// Plain type codes are taken beside the constants: a type without a constant of its own (a list
// of no particular kind, a constant value) is given by its code.
bool isTypeCode(int32_t v)
{
    return (v >= fftChar && v <= fftItemRef && v != fftReference) || v == fftConstant || v == fftObject ||
           v == fftObjRef || (v > 100 && v % 100 == fftList);
}

// The value of the constant a value names within first..last (by constant, name or value). A plain
// number that no constant of the range has is taken as it is when plain accepts it.
bool constantValue(fldval& value, int first, int last, int32_t& out, bool (*plain)(int32_t))
{
    bool ok = false;
    out = value.getConstValue(first, last, ok);
    if (ok)
        return true;
    if (value.type() == fftChar || value.type() == fftConstant)
        return false;
    int32_t v = value.getLongConv(ok);
    if (!ok)
        return false;
    int id = 0;
    const auto& c = FVALconstantServices();
    if ((c.findByValue && c.findByValue(first, last, v, id)) || (plain && plain(v))) {
        out = v;
        return true;
    }
    return false;
}

bool anyNumber(int32_t v) { return v >= 0 && v <= 255; }

void resetForType(fftdesc& type, int32_t newType)
{
    switch (newType) {
    case fftChar:
        type.subtype = type.subtype == 0 || type.subtype == 1 ? type.subtype : 0;
        type.length = type.length > 0 ? type.length : 100000000;
        break;
    case fftBool:
    case fftSequence:
    case fftInteger:
    case fftPicture:
    case fftItemRef:
    case fftObject: type.subtype = 0, type.length = 0; break;
    case fftDate: type.subtype = 4, type.length = 0; break;
    case fftNumber: type.subtype = 24, type.length = 0; break;
    case fftBinary:
        type.subtype = 0;
        type.length = type.length > 0 ? type.length : 2147483632;
        break;
    case fftList:
        type.subtype = type.subtype == 0 || type.subtype == 1 ? type.subtype : 0;
        type.length = 0;
        break;
    default: break;
    }
    type.type = newType;
}

bool setSubtype(fldval& value, fftdesc& type)
{
    int32_t v = 0;
    switch (type.type) {
    case fftChar:
    case fftNumber:
    case fftInteger: {
        int first = type.type == fftChar ? 50 : type.type == fftNumber ? 60 : 55;
        int last = type.type == fftChar ? 54 : type.type == fftNumber ? 79 : 59;
        if (!constantValue(value, first, last, v, anyNumber))
            return false;
        type.subtype = int16_t(v);
        return true;
    }
    case fftDate: {
        if (value.type() == fftChar || value.type() == fftConstant) {
            if (!constantValue(value, 80, 84, v, nullptr))
                return false;
            type.subtype = int16_t(v == 1000 ? 4 : v);
            return true;
        }
        int32_t n = value.getLong();
        type.subtype = int16_t(n < 0 ? 0 : n <= 255 ? n : n >= 1000 && n <= 1030 ? (n - 1000) * 8 + 4 : 0);
        return true;
    }
    case fftList:
    case 36:
    case fftObject:
        // A class name needs the library layer; numbers and an empty text are accepted as they are.
        if (value.type() == fftInteger || value.type() == fftNumber)
            return type.type != fftObject;
        return value.isEmpty();
    default: type.subtype = 0; return true;
    }
}

}  // namespace

bool NOTsetFieldTypePart(int property, fldval& value, fftdesc& type)
{
    switch (property) {
    case NOTidType:
    case NOTidListColumnType:
    case NOTidListType: {
        int32_t v = 0;
        if (!constantValue(value, 30, 49, v, isTypeCode))
            return false;
        if (v > 100) {
            type.type = v % 100;
            type.subtype = int16_t((v - 100) / 100);
        } else if (v != type.type)
            resetForType(type, v);
        return true;
    }
    case NOTidSubType:
    case NOTidListColumnSubtype:
    case NOTidListSubtype: return setSubtype(value, type);
    case NOTidLength:
    case NOTidListColumnLength:
    case NOTidListLength: {
        int32_t n = value.getLong();
        if (type.type == fftChar && n >= 0 && n <= 100000000)
            type.length = n;
        else if (type.type == fftBinary && n >= 0 && n <= 2147483632)
            type.length = n;
        else if (type.type == fftDate && n >= 1 && n <= 30)
            type.subtype = int16_t(n * 8 + 4);
        else if (type.type == fftDate && n == 0)
            type.subtype = int16_t(type.subtype & 7);
        return true;
    }
    default: return false;
    }
}

// ---- quoting names ------------------------------------------------------------------------------------

const char* NOTnameQuote() { return "`"; }

bool NOTisPlainName(const unsigned char* text, int32_t length)
{
    if (length == 0)
        return true;
    if (text[0] == '$')
        return false;
    bool digitFirst = text[0] >= '0' && text[0] <= '9';
    for (int32_t i = 0; i < length; ++i) {
        unsigned char c = text[i];
        bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 128;
        bool digit = c >= '0' && c <= '9';
        bool sign = c == '#' || c == '$' || c == '%' || c == '?' || c == '_';
        bool innerBlank = c == ' ' && i > 0 && i < length - 1;
        if (!letter && !digit && !sign && !innerBlank)
            return false;
        if (digitFirst && (letter || sign))
            return false;
    }
    return true;
}

bool NOTquoteName(fldval& name)
{
    const unsigned char* data = nullptr;
    int32_t length = 0;
    int encoding = 0;
    name.getCharPtr(data, length, encoding);
    if (NOTisPlainName(data, length))
        return false;
    NOTwrapName(name);
    return true;
}

void NOTwrapName(fldval& name)
{
    const unsigned char* data = nullptr;
    int32_t length = 0;
    int encoding = 0;
    name.getCharPtr(data, length, encoding);
    // A name that holds the quote, or begins with character 31, would end early or open the
    // other kind of quote: it goes between quotes followed by 31, which only a quote followed by
    // 31 closes. A quote followed by 31 inside the name would close that too: the quoted run
    // ends after its quote and a new one begins with the 31 (a name is the runs it is written in).
    std::string q = NOTnameQuote();
    std::string inner(reinterpret_cast<const char*>(data), size_t(length));
    bool wide = (length > 0 && data[0] == 31) || inner.find(q) != std::string::npos;
    if (wide) {
        q.push_back('\x1f');
        const std::string split = q.substr(0, q.size() - 1) + q + q;
        for (size_t at = inner.find(q); at != std::string::npos; at = inner.find(q, at + split.size() + 1))
            inner.replace(at, q.size() - 1, split);
    }
    fldvalbuf quoted;
    quoted.setCharData(STRtagInternal, q.data(), int32_t(q.size()), 0);
    quoted.concat(inner.data(), int32_t(inner.size()), encoding);
    quoted.concatChars(q.data(), int32_t(q.size()), STRtagInternal);
    name.assign(quoted);
    name.makeOwnCopy();
}
