// Class items: see classitem.h. The plain forms of the class actions are at the end.
#include "notation/classitem.h"

#include <memory>
#include <set>

#include "calc/constants.h"
#include "calc/valueref.h"
#include "core/config.h"
#include "core/errors.h"
#include "core/locale.h"
#include "core/texts.h"
#include "library/classformat.h"
#include "library/errnums.h"
#include "library/idetable.h"
#include "library/instance.h"
#include "library/libfile.h"
#include "library/objects.h"
#include "library/openlibs.h"
#include "library/services.h"
#include "notation/datafileitems.h"
#include "notation/classmethods.h"
#include "notation/dispatch.h"
#include "notation/errnums.h"
#include "notation/itemmakers.h"
#include "notation/libraryitem.h"
#include "notation/names.h"
#include "notation/params.h"
#include "notation/services.h"
#include "notation/tokenwriter.h"
#include "notation/typenames.h"
#include "rows/crb.h"
#include "rows/qlist.h"
#include "values/fldval.h"

namespace {

// Answers notation calls on a class of an open library and carries out the actions that change,
// create, delete or run classes. An APPFMTclassItem holds a library pointer, a class number and a
// kind, not the class's data, so handlers test exists() before they read the library. A call goes
// from callMethod to the table in property, then to APPFMTclassMethods, then to the base item; a 0
// on the way means "not answered here". Simple values are written straight to class table columns
// after FMTcheckChange, while renaming, describing, hiding and subclassing go through
// NOTclassAction. That function uses the classAction service when one is installed and
// NOTplainClassAction otherwise.
constexpr int colUnused8 = 8;
// Class table column with the number of the class's parent; parentOf reads it, and 0 stands for no
// parent.
constexpr int colParent = 15;
// The class flag behind the checked-out property. It has the same value as NOTclassFlagOverlay, so
// a class with this bit set also gets the flagged overlay in class lists.
constexpr int flagBit5 = 0x20;
// Bounds the walks up the parent numbers in parentIdProperty and classPath, so that parents that
// form a loop cannot keep them running.
constexpr int maxParents = 256;
// Bounds the walk of NOTsuperclassCycle; a chain that has not ended by then is refused as a
// superclass.
constexpr int maxSuperclassWalk = 64;
constexpr int textClassNumber = 2033;
constexpr int textClassPath = 2016;
constexpr int textTooManyParents = 8929;
constexpr int textEditorOpen = 25164;
constexpr int textConfirmFlag = 24964;
constexpr int confirmWindowKind = 15024;
// Answer of the plain actions when the wanted class name already belongs to another class of the
// library.
constexpr int errNameInUse = 8182;
// Answer of NOTclassAction when a class to be run no longer exists.
constexpr int errClassGone = 230;

// Plain ids without the leading count word and the closing 0 of a child list; childListOf adds
// both.
uint16_t commonIds[] = {1,   2,   3,   4,   5,   6,   7,   8,   9,    10,   11,   12,   13,   14,  15,  16,  17,
                        18,  19,  20,  21,  22,  23,  24,  25,  26,   27,   28,   31,   40,   41,  42,  44,  45,
                        46,  47,  49,  50,  51,  52,  53,  54,  57,   102,  107,  122,  124,  140, 141, 142, 143,
                        144, 145, 147, 149, 150, 151, 152, 153, 154,  156,  157,  159,  160,  161, 162, 163, 164,
                        180, 230, 690, 820, 830, 922, 957, 990, 1037, 1052, 1091, 1144, 1167, 883, 175};

// The child list of each kind: the common ids, then the kind's own.
uint16_t* childListOf(int kind)
{
    // Items keep the raw pointer returned here, so a list must never move or go away. The outer
    // vector may grow, but it then moves the inner vectors, and a moved vector keeps its storage,
    // so pointers handed out earlier stay valid.
    static std::vector<std::vector<uint16_t>> lists;
    static std::vector<int> kinds;
    for (size_t i = 0; i < kinds.size(); ++i)
        if (kinds[i] == kind)
            return lists[i].data();
    std::vector<uint16_t> own;
    // Both ends are included: range(653, 656) adds four ids.
    auto range = [&own](int a, int b) {
        for (int id = a; id <= b; ++id)
            own.push_back(uint16_t(id));
    };
    switch (kind) {
    case LIBkindFile: own = {148, 246, 580, 581, 582}; break;
    case LIBkindWindow:
    case LIBkindRemoteForm:
        own = {111, 121, 212, 430, 431, 434, 464,  470,  494,  509,  759,  760,  800,  804,  805,
               811, 812, 813, 899, 948, 956, 1019, 1035, 1036, 1054, 1055, 1092, 1095, 1100, 1134};
        range(400, 426);
        range(653, 656);
        break;
    case LIBkindReport:
        own = {134, 165, 166, 167,  170,  178,  179,  464,  469,  494,  568,  664, 720,
               924, 956, 986, 1035, 1036, 1051, 1072, 1073, 1074, 1119, 1120, 1152};
        range(213, 229);
        range(237, 243);
        range(416, 422);
        range(520, 527);
        range(529, 534);
        range(1067, 1070);
        break;
    case LIBkindMenu: own = {400, 434, 506, 575, 578, 759}; break;
    case LIBkindToolbar: own = {231, 236, 271, 400, 434, 506, 575, 759}; break;
    case LIBkindSchema: own = {364, 1160}; break;
    case LIBkindTable: own = {371}; break;
    case LIBkindObject: own = {920, 921, 982, 1012, 1013, 1077, 1081}; break;
    case LIBkindQuery: own = {136}; break;
    case LIBkindRemoteTask: own = {945, 946, 947, 1012, 1145, 1161}; break;
    default: break;
    }
    // Word 0 is the count. It stays 0 until the list is first counted, when NOTsortChildList sorts
    // the ids by name in place and fills it in; any other value here would make that function skip
    // the list.
    std::vector<uint16_t> list{0};
    // Keeps an id that is in both the common and the kind's own ids, or twice in one of them, from
    // showing twice.
    std::set<uint16_t> seen;
    for (uint16_t id : commonIds)
        if (seen.insert(id).second)
            list.push_back(id);
    for (uint16_t id : own)
        if (seen.insert(id).second)
            list.push_back(id);
    // NOTsortChildList finds the length by looking for this 0, so it has to come last.
    list.push_back(0);
    kinds.push_back(kind);
    lists.push_back(std::move(list));
    return lists.back().data();
}

// Without the isDesignTask service the answer is false, so the parts meant for the design
// environment stay off.
bool designEnvironment()
{
    const LIBservices& s = LIBserviceTable();
    return s.isDesignTask && s.isDesignTask();
}

// Uses the library pointer directly: callers must have seen exists() return true first.
int32_t classFlags(const CLASSREF& ref) { return ref.library->getClassFlags(ref.number); }

// A column that cannot be read or is not a number counts as 0, the same as having no parent, so
// walks up the parents end there.
int32_t parentOf(tqappfile* library, int32_t number)
{
    fldvalbuf v;
    if (!library->readClassColumn(number, colParent, v))
        return 0;
    bool ok = false;
    int32_t n = v.getLongConv(ok);
    return ok ? n : 0;
}

void notify(const char* event, notationitem* item, fldval* value)
{
    BASEsendIdeEvent(event, nullptr, nullptr, item, value, nullptr, nullptr, nullptr, 9);
}

}  // namespace

// Makes the library item first and hangs the group below it, so the group has a complete path even
// when it was not reached through one.
notationitem* APPFMTnewGroupItem(const RECREF& ctx, tqappfile* library, int kind)
{
    notationitem* lib = NOTnewLibraryItem(ctx, library, nullptr, 0);
    return NOTnewPlainItem(int16_t(APPFMTgroupIdOfKind(kind)), lib);
}

// Finds the class a request means: classItem when given, else the item held in value, else the
// text of value looked up as a class name from the library that owns the running call. The answer
// tells just that a library was set; for an item it does not show that the class still exists.
bool APPFMTclassOfRequest(notationitem* classItem, fldval& value, const notationparams& params, CLASSREF& out,
                          int& kind)
{
    out = CLASSREF{};
    kind = 0;
    notationitem* it = classItem;
    if (!it && value.type() == fftItemRef)
        it = value.getItemRef(false, true);
    // The kind test is what makes the cast below valid. A reference to another sort of item is not
    // refused but goes on to the name lookup.
    if (it && NOTisItem(it) && it->kind() == NOTkindClass) {
        auto* ci = static_cast<APPFMTclassItem*>(it);
        out = ci->ref();
        kind = ci->classKind();
    } else {
        str255 name;
        value.getChar(name);
        CLASSREF::findByName(out, name, static_cast<tqappfile*>(NOTcallContext(params).owner), false, &kind);
    }
    return out.library != nullptr;
}

bool APPFMTclassOfGroupAdd(notationparams& params, int& k, CLASSREF& out, int& kind)
{
    fldvalbuf classValue;
    // When the call is made on behalf of a class item, that item is the class and no parameter was
    // spent on it.
    notationitem* onBehalf = params.item && params.item->kind() == NOTkindClass ? params.item : nullptr;
    // Moves the position back by one, since the parameter at k is not the class. With k 1 it
    // becomes 0, and a caller that goes on with k + 1 reads parameter 1 next.
    if (onBehalf)
        --k;
    else
        params.get(k, classValue);
    return APPFMTclassOfRequest(onBehalf, classValue, params, out, kind);
}

notationitem* APPFMTnewClassItem(const RECREF& ctx, tqappfile* library, int32_t number, int kind, notationitem* parent,
                                 int16_t id)
{
    // Without a parent, a new group item under a new library item is made, so the class can still
    // name its place.
    if (!parent)
        parent = APPFMTnewGroupItem(ctx, library, kind);
    return new APPFMTclassItem(library, number, kind, parent, id);
}

// Tells whether making super the superclass of cls would close a loop. If A already has superclass
// B and A is offered as superclass of B, the walk starts at A, finds B next and answers true. A
// class offered as its own superclass is caught at the first step.
bool NOTsuperclassCycle(const CLASSREF& cls, const CLASSREF& super)
{
    CLASSREF at = super;
    for (int level = 0; level < maxSuperclassWalk; ++level) {
        if (at.library == cls.library && at.number == cls.number)
            return true;
        // The chain ends without a loop at a class that is gone, at a class without a superclass,
        // or where the superclass's library is not open.
        if (!CLASSREF::exists(at))
            return false;
        libfile* owner = nullptr;
        int32_t next = 0;
        if (!at.library->getSuperclass(at.number, owner, next, nullptr) || !NOTopenLibrary(owner))
            return false;
        at = CLASSREF{static_cast<tqappfile*>(owner), next};
    }
    return true;  // deeper than any legal chain: treated as a cycle
}

// ---- the item ------------------------------------------------------------------------------------

APPFMTclassItem::APPFMTclassItem(tqappfile* library, int32_t number, int kind, notationitem* parent, int16_t id,
                                 uint32_t* serialOut)
    : notationitem(NOTkindClass, parent, id, childListOf(kind), serialOut), ref_{library, number}, kind_(kind)
{}

// The library pointer may be left over from a library that has been closed, so it is checked
// against the open ones before the class is looked up through it.
bool APPFMTclassItem::exists() const { return NOTopenLibrary(ref_.library) && CLASSREF::exists(ref_); }

// The copy has no parent but keeps the step id and the flags; the class itself is not copied.
notationitem* APPFMTclassItem::duplicate(uint32_t* serialOut)
{
    auto* d = new APPFMTclassItem(ref_.library, ref_.number, kind_, nullptr, id(), serialOut);
    giveFlagsTo(*d);
    return d;
}

// The step id counts as well as the class, so one class reached through two different steps is not
// the same item. Comparing the kinds first makes the cast valid.
bool APPFMTclassItem::isSameItem(const RECREF&, notationitem* other)
{
    if (!other || other->kind() != kind() || other->id() != id())
        return false;
    auto* o = static_cast<APPFMTclassItem*>(other);
    return o->ref_.library == ref_.library && o->ref_.number == ref_.number;
}

notationitem* APPFMTclassItem::makeChild(const RECREF& ctx, int16_t id)
{
    // This step stays on the same class: the child has the same library and number, with this item
    // as its parent and 150 as its step id.
    if (id == 150 && exists())
        return new APPFMTclassItem(ref_.library, ref_.number, kind_, this, 150);
    // Only file classes have this child; for other kinds, or when the class is gone, the base item
    // decides.
    if (id == NOTidFileClass && kind_ == LIBkindFile && exists())
        return NOTnewFileClassItem(ctx, ref_.library, ref_.library->getFileClassNumber(ref_.number), this, 148);
    return notationitem::makeChild(ctx, id);
}

bool APPFMTclassItem::writeTokens(const RECREF& ctx, int32_t capacity, uint8_t* buffer, int32_t& used)
{
    // A file class that was not reached through a named step is written as its class number in one
    // token. Other classes are left to the base item's way of writing a path.
    if (kind_ == 1 && id() == 0)
        return NOTputIdToken(capacity, buffer, used, 3, uint32_t(ref_.number), implicit(), byValue());
    return notationitem::writeTokens(ctx, capacity, buffer, used);
}

// Answers 1 with out set to the class, or 2 with out untouched when the class no longer exists.
int APPFMTclassItem::contextOf(RECREF& out)
{
    if (!exists())
        return 2;
    out.initLibClass(ref_.library, ref_.number);
    return 1;
}

// Finds the group of the class in the path above, or makes one. built tells the caller which: a
// found group still belongs to the path, while a new one is the caller's to use up. Null means no
// group above and a class that is gone.
notationitem* APPFMTclassItem::groupItem(const RECREF& ctx, bool& built)
{
    built = false;
    int groupId = APPFMTgroupIdOfKind(kind_);
    if (notationitem* group = findAncestor(groupId, groupId))
        return group;
    if (!exists())
        return nullptr;
    built = true;
    return APPFMTnewGroupItem(ctx, ref_.library, kind_);
}

int APPFMTclassItem::callMethod(int m1, int m2, int m3, notationparams& params, fldval& result)
{
    // The order decides who answers an id known in several places: the table in property first,
    // then the class methods and the format, then what items have in common.
    if (property(m1, m2, m3, params, result))
        return 1;
    // The class methods, member groups and the format's own properties (classmethods.cpp).
    if (APPFMTclassMethods(*this, m1, m2, m3, params, result))
        return 1;
    return notationitem::callMethod(m1, m2, m3, params, result);
}

// The catalogue properties of a class, a row per id (several ids share a function, which gets the
// id). Each answers the second id for its own id; the third id is always 0 here.
int APPFMTclassItem::property(int id, int m2, int m3, notationparams& params, fldval& result)
{
    using propertyFn = int (APPFMTclassItem::*)(int id, int m2, notationparams& params, fldval& result);
    // A handler that returns 0 passes the call on to APPFMTclassMethods and the base item, so a
    // row has to answer just the second ids it knows.
    static const NOTidRow<propertyFn> properties[] = {
        {NOTidValue, &APPFMTclassItem::selfProperty},
        {NOTidClass, &APPFMTclassItem::selfProperty},
        {NOTidLib, &APPFMTclassItem::libraryProperty},
        {NOTidName, &APPFMTclassItem::nameProperty},
        {NOTidDesc, &APPFMTclassItem::nameProperty},
        {NOTidType, &APPFMTclassItem::typeProperty},
        {NOTidSubType, &APPFMTclassItem::typeProperty},
        {NOTidLength, &APPFMTclassItem::typeProperty},
        {NOTidAssign, &APPFMTclassItem::assignWholeClass},
        {NOTidCanAssign, &APPFMTclassItem::canAssignProperty},
        {NOTidGroup, &APPFMTclassItem::groupProperty},
        {NOTidIdent, &APPFMTclassItem::numberProperty},
        {NOTidPathName, &APPFMTclassItem::pathProperty},
        {NOTidClassKind, &APPFMTclassItem::kindProperty},
        {NOTidChanged, &APPFMTclassItem::dateProperty},
        {NOTidCreated, &APPFMTclassItem::dateProperty},
        {NOTidNote, &APPFMTclassItem::noteProperty},
        {NOTidHidden, &APPFMTclassItem::flagProperty},
        {NOTidAlwaysVisible, &APPFMTclassItem::flagProperty},
        {NOTidCheckedOut, &APPFMTclassItem::flagProperty},
        {NOTidComponentType, &APPFMTclassItem::flagProperty},
        {NOTidDesignTask, &APPFMTclassItem::designTaskProperty},
        {NOTidSuperClass, &APPFMTclassItem::superclassProperty},
        {NOTidSuperClassName, &APPFMTclassItem::superclassProperty},
        {NOTidInherits, &APPFMTclassItem::inheritsProperty},
        {NOTidMakeSubClass, &APPFMTclassItem::makeSubclass},
        {NOTidShowInterface, &APPFMTclassItem::showInterface},
        {NOTidSize, &APPFMTclassItem::sizeProperty},
        {NOTidParentId, &APPFMTclassItem::parentIdProperty},
    };
    // A name after the library ($cclass.$lib.$name) is the library's to answer, as for an instance.
    if (id == NOTidLib && m2 != 0)
        return askLibrary(m2, m3, params, result);
    // The handlers of the table are not given a third id, so a longer path must not reach them; it
    // goes on to the class methods instead.
    if (m3 != 0)
        return 0;
    const NOTidRow<propertyFn>* row = NOTfindRow(properties, id);
    return row ? (this->*row->handler)(id, m2, params, result) : 0;
}

// The class itself (a new item bound to the data file of the path), or its library.
int APPFMTclassItem::selfProperty(int, int m2, notationparams& params, fldval& result)
{
    if (m2 != NOTidValue)
        return 0;
    // A class that is gone still gives an answer, an empty reference, rather than 0, which would
    // send the call on to the next layer.
    if (exists()) {
        // The new item starts a path of its own without this item's ancestors, so the data file
        // found through them has to be bound to it explicitly or it would be lost.
        notationitem* item = APPFMTnewClassItem(NOTcallContext(params), ref_.library, ref_.number, kind_, nullptr, 0);
        if (void* file = findDataFile())
            item->bindDataFile(file);
        result.setItemRef(item, true);
    } else
        NOTsetEmptyRef(result);
    return 1;
}

int APPFMTclassItem::libraryProperty(int, int m2, notationparams& params, fldval& result)
{
    if (m2 != NOTidValue)
        return 0;
    if (exists())
        result.setItemRef(NOTnewLibraryItem(NOTcallContext(params), ref_.library, nullptr, 0), true);
    else
        NOTsetEmptyRef(result);
    return 1;
}

// Moves the ids down one place: in $cclass.$lib.$name the id of $name arrives as m2 and becomes
// the first id the library item is asked for. A class that is gone leaves the call unanswered.
int APPFMTclassItem::askLibrary(int m2, int m3, notationparams& params, fldval& result)
{
    if (!exists())
        return 0;
    return NOTaskMadeItem(NOTnewLibraryItem(NOTcallContext(params), ref_.library, nullptr, 0), m2, m3, params,
                          result);
}

// Needs nothing from the library, so it answers for a class that is gone as well.
int APPFMTclassItem::typeProperty(int id, int m2, notationparams&, fldval& result)
{
    if (m2 != NOTidValue)
        return 0;
    NOTtypeConstant(id, fftItemRef, NOTkindClass, 0, result);
    return 1;
}

// True without looking at the class: whether a certain assignment is possible is decided in
// assignWholeClass, which answers false when it is not.
int APPFMTclassItem::canAssignProperty(int, int m2, notationparams&, fldval& result)
{
    if (m2 != NOTidValue)
        return 0;
    NOTsetBool(result, true);
    return 1;
}

// The group that holds the class: the nearest one above, else a new one.
int APPFMTclassItem::groupProperty(int, int m2, notationparams& params, fldval& result)
{
    if (m2 == NOTidAvailable) {
        NOTsetBool(result, true);
        return 1;
    }
    if (m2 != NOTidValue || !exists())
        return 0;
    bool built = false;
    notationitem* group = groupItem(NOTcallContext(params), built);
    // A group found above belongs to the path, so the result gets a clone of it; a newly made one
    // is handed over as it is.
    notationitem* answer = built ? group : group ? group->clone() : nullptr;
    if (answer)
        result.setItemRef(answer, true);
    else
        NOTsetEmptyRef(result);
    return 1;
}

// The description and the availability are answered even for a class that is gone; its number is
// not, and that call goes on unanswered.
int APPFMTclassItem::numberProperty(int, int m2, notationparams&, fldval& result)
{
    if (m2 == NOTidValue && exists())
        result.setLong(ref_.number);
    else if (m2 == NOTidDesc) {
        str255 text;
        NOTgetItemText(textClassNumber, text);
        result.setChar(text, 0);
    } else if (m2 == NOTidAvailable)
        NOTsetBool(result, true);
    else
        return 0;
    return 1;
}

// The path of the class among its parents; the design environment shows it in the description.
int APPFMTclassItem::pathProperty(int, int m2, notationparams&, fldval& result)
{
    bool there = exists();
    if (m2 == NOTidValue && there)
        classPath(result);
    else if (m2 == NOTidDesc) {
        str255 text;
        NOTgetItemText(textClassPath, text);
        fldvalbuf path;
        // The path, which starts with a colon, is put in brackets behind the text, as in "text
        // (:Folder:Class)". For a class that is gone the text stands alone.
        if (designEnvironment() && there) {
            text.concat(" (", 2, STRtagNeutral);
            classPath(path);
            str255 p;
            path.getChar(p);
            text.concat(p);
            text.concat(')', STRtagNeutral);
        }
        result.setChar(text, 0);
    } else if (m2 == NOTidCanAssign)
        NOTsetBool(result, false);
    else
        return 0;
    return 1;
}

// The class kind as its constant (a number for a kind without one).
int APPFMTclassItem::kindProperty(int, int m2, notationparams&, fldval& result)
{
    if (m2 != NOTidValue)
        return 0;
    // kind_ is the number to match; constant is filled in when the search succeeds.
    int16_t constant = 0;
    if (CALCfindConstByValue(14, 29, kind_, constant))
        result.setConst(constant);
    else
        result.setLong(kind_);
    return 1;
}

// The dates the class was changed and created; the change date can be assigned.
int APPFMTclassItem::dateProperty(int id, int m2, notationparams& params, fldval& result)
{
    // Relies on the ids for type, subtype and length following one another; the asked id itself
    // selects which of the three is answered.
    if (m2 >= NOTidType && m2 <= NOTidLength) {
        NOTtypeConstant(m2, fftDate, 4, 0, result);
        return 1;
    }
    if (m2 == NOTidCanAssign) {
        NOTsetBool(result, id == NOTidChanged);
        return 1;
    }
    if (!exists())
        return 0;
    if (m2 == NOTidValue) {
        ref_.library->readClassColumn(ref_.number, id == NOTidChanged ? LIBcolChanged : LIBcolCreated, result);
        result.makeOwnCopy();
        result.conv(fftDate, 7);
        return 1;
    }
    if (m2 != NOTidAssign || id != NOTidChanged)
        return 0;
    fldvalbuf v;
    params.get(1, v);
    datestamptype stamp{};
    bool ok = false;
    v.getDate(stamp, 7, ok);
    // The tests run from left to right and stop at the first failure, so a value that is not a
    // date, or a class that may not be changed, never reaches the write. Both calls answer 0 for
    // success.
    ok = ok && FMTcheckChange(ref_) == 0 && ref_.library->writeBackClass(ref_.number, &stamp) == 0;
    NOTsetBool(result, ok);
    return 1;
}

// The note is kept in class table column colUnused8. Its type and whether it can be assigned are
// answered before exists() is asked; reading and writing need the class.
int APPFMTclassItem::noteProperty(int, int m2, notationparams& params, fldval& result)
{
    if (m2 >= NOTidType && m2 <= NOTidLength)
        NOTtypeConstant(m2, fftChar, 0, 255, result);
    else if (m2 == NOTidCanAssign)
        NOTsetBool(result, true);
    else if (!exists())
        return 0;
    else if (m2 == NOTidValue) {
        ref_.library->readClassColumn(ref_.number, colUnused8, result);
        result.makeOwnCopy();
    } else if (m2 == NOTidAssign) {
        fldvalbuf v;
        params.get(1, v);
        // The column takes text, so a number or another type is turned into characters before it
        // is written.
        v.convToChar(0, false);
        NOTsetBool(result, FMTcheckChange(ref_) == 0 && ref_.library->writeClassColumn(ref_.number, colUnused8, v) == 0);
    } else
        return 0;
    return 1;
}

// Whether the class is the item of parameter 1 or one of its superclasses (ten levels up).
int APPFMTclassItem::inheritsProperty(int, int m2, notationparams& params, fldval& result)
{
    if (m2 != NOTidValue)
        return 0;
    fldvalbuf v;
    params.getItem(1, v);
    // A parameter that is not a reference leaves it null, and the answer is then false rather than
    // an error.
    notationitem* it = v.type() == fftItemRef ? v.getItemRef(false, true) : nullptr;
    bool is = false;
    if (it && NOTisItem(it) && it->kind() == NOTkindClass && exists()) {
        CLASSREF want = static_cast<APPFMTclassItem*>(it)->ref_;
        CLASSREF at = ref_;
        // Level 0 is the class itself, so a class counts as inheriting from itself; levels 1 to 10
        // are its superclasses. A match further up is not found.
        for (int level = 0; level <= 10 && !is; ++level) {
            is = at.library == want.library && at.number == want.number;
            libfile* owner = nullptr;
            int32_t next = 0;
            if (is || !CLASSREF::exists(at) || !at.library->getSuperclass(at.number, owner, next, nullptr) ||
                !NOTopenLibrary(owner))
                break;
            at = CLASSREF{static_cast<tqappfile*>(owner), next};
        }
    }
    NOTsetBool(result, is);
    return 1;
}

int APPFMTclassItem::sizeProperty(int, int m2, notationparams&, fldval& result)
{
    if (m2 != NOTidValue || !exists())
        return 0;
    ref_.library->readClassColumn(ref_.number, LIBcolRecordSize, result);
    result.makeOwnCopy();
    return 1;
}

// Serves both the name and the description; id tells them apart. In this and the next handlers the
// second id is a plain number: 0 reads, 9 assigns and 10 asks whether assigning is possible.
int APPFMTclassItem::nameProperty(int id, int m2, notationparams& params, fldval& result)
{
    bool there = exists();
    if (m2 == 10) {
        // Kind 13 lets its description be changed but not its name, and kind 14 neither. The
        // assignment below applies the same rule again in allowed, so the two must be kept in
        // step.
        NOTsetBool(result, there && kind_ != 14 && (id == NOTidDesc || kind_ != 13));
        return 1;
    }
    if (!there)
        return 0;
    if (m2 == 0) {
        // The item of the running method's class keeps its step's id and still is the class.
        if (this->id() != 0 && this->id() != NOTidCurrentClass)
            return 0;
        str255 text;
        if (id == 1)
            ref_.library->getClassName(ref_.number, text);
        else
            ref_.library->getClassDescription(ref_.number, text);
        result.setChar(text, 0);
        return 1;
    }
    if (m2 != 9)
        return 0;
    str255 text;
    // A name too long for the class table is refused, not cut.
    bool fits = true;
    if (id == 1)
        fits = NOTparamName(params, 1, text);
    else
        NOTparamText(params, 1, text);
    bool ok = false;
    // Kinds 13 and 14 are named by the system; the library record has no description either.
    bool allowed = kind_ != 14 && (id == NOTidDesc || kind_ != 13);
    // An empty name is refused, but an empty description is accepted, as that is how one is
    // removed.
    if (fits && allowed && (id == NOTidDesc || text.length()) && FMTcheckChange(ref_) == 0)
        ok = NOTclassAction(id == 1 ? NOTactionRename : NOTactionDescribe, ref_.library, ref_.number, &text, kind_,
                            false, nullptr) == 0;
    NOTsetBool(result, ok);
    return 1;
}

// Serves four properties kept in the class flags: hidden, always visible, checked out and
// component type. The first three are one bit each; the component type is a group of five bits of
// which the first one set counts.
int APPFMTclassItem::flagProperty(int id, int m2, notationparams& params, fldval& result)
{
    bool there = exists();
    bool hidden = there && (classFlags(ref_) & LIBflagHidden);
    const NOTservices& s = NOTserviceTable();
    // The component type has a meaning just in a library the isComponentStore service recognises;
    // without that service, store is false.
    bool store = s.isComponentStore && there && s.isComponentStore(ref_.library);
    if (m2 == 10) {
        // Each test takes away from the answer for the properties it concerns. The hidden property
        // is answered apart from can, by whether the class is hidden already.
        bool can = there && !hidden;
        if (id == NOTidAlwaysVisible || id == NOTidComponentType)
            can = can && kind_ != 13 && kind_ != 14;
        if (id == NOTidCheckedOut)
            can = can && kind_ != 14;
        if (id == NOTidComponentType)
            can = can && store;
        NOTsetBool(result, id == NOTidHidden ? !hidden : can);
        return 1;
    }
    if (m2 == 0) {
        if (id == NOTidComponentType) {
            int32_t flags = there ? classFlags(ref_) : 0;
            // The answer when no type bit is set, or when the library is no component store.
            int constant = 1080;
            if (store) {
                // Bit i stands for constant 1081 + i: flags with 0x200 set give i = 2 and so 1083.
                // The assignment further down uses the same table the other way round.
                const int32_t bits[] = {0x80, 0x100, 0x200, 0x400, 0x800};
                for (int i = 0; i < 5; ++i)
                    if (flags & bits[i]) {
                        constant = 1081 + i;
                        break;
                    }
            }
            // Falls back to the bare number when the constant is not known.
            if (CALCconstExists(constant))
                result.setConst(int16_t(constant));
            else
                result.setLong(constant);
            return 1;
        }
        if (!there)
            return 0;
        int bit = id == NOTidHidden ? LIBflagHidden : id == NOTidAlwaysVisible ? LIBflagAlwaysVisible : flagBit5;
        NOTsetBool(result, (classFlags(ref_) & bit) != 0);
        return 1;
    }
    if (m2 != 9)
        return 0;
    fldvalbuf v;
    params.get(1, v);
    bool ok = false;
    // A hidden class refuses each of these assignments, so ok stays false for it.
    if (there && !hidden && FMTcheckChange(ref_) == 0) {
        int32_t flags = classFlags(ref_);
        switch (id) {
        case NOTidHidden:
            // Hiding goes one way: a value of 0 does nothing and answers false, and a class once
            // hidden is turned away by the test above.
            ok = v.getLong() != 0 &&
                 NOTclassAction(NOTactionHide, ref_.library, ref_.number, nullptr, kind_, false, nullptr) == 0;
            break;
        case NOTidAlwaysVisible:
            flags = v.getLong() != 0 ? flags | LIBflagAlwaysVisible : flags & ~LIBflagAlwaysVisible;
            ok = ref_.library->setClassFlags(ref_.number, flags) == 0;
            break;
        case NOTidCheckedOut: {
            // The question to the user comes up just when the state would change, in the design
            // environment, for a library with text in column 40, while the saved setting is 0 and
            // a confirm service is installed.
            bool want = v.getLong() != 0;
            bool current = (flags & flagBit5) != 0;
            ok = true;
            if (want != current && designEnvironment()) {
                fldvalbuf setting;
                ref_.library->readLibraryColumn(40, setting);
                str255 text;
                setting.getChar(text);
                int32_t asked = 0;
                CFGget(36, 1000, asked, 0);
                if (text.length() && asked == 0 && s.confirm) {
                    bool dontAsk = false;
                    // Answer 2 leaves before the flag is touched. ok was set to true earlier, so
                    // the assignment still reports success.
                    if (s.confirm(textConfirmFlag, confirmWindowKind, dontAsk) == 2)
                        break;
                    if (dontAsk) {
                        // Saved in the configuration, so that the test of asked above skips the
                        // question from now on.
                        CFGsetValue(36, 1000, 1);
                        CFGsave();
                    }
                }
            }
            flags = want ? flags | flagBit5 : flags & ~flagBit5;
            ref_.library->setClassFlags(ref_.number, flags);
            if (s.refreshBrowsers)
                s.refreshBrowsers(ref_.library);
            notify("$v4_checkedout", this, nullptr);
            APPFMTbroadcastClassChange(ref_.library, ref_.number);
            break;
        }
        default: {  // 957
            bool isConstant = false;
            // Accepts a constant from 1080 to 1087 or, failing that, a plain number in the same
            // range. Text is not taken as a number here.
            int constant = v.getConst(1080, 1087, isConstant);
            if (!isConstant) {
                int32_t n = v.getLong();
                isConstant = n >= 1080 && n <= 1087 && v.type() != fftChar;
                constant = n;
            }
            if (!isConstant)
                break;
            // Clears the five type bits first, so at most one is set afterwards. Constant 1083
            // then sets bits[2], 0x200; 1080, 1086 and 1087 leave the five bits clear.
            flags &= ~(0x80 | 0x100 | 0x200 | 0x400 | 0x800);
            const int32_t bits[] = {0x80, 0x100, 0x200, 0x400, 0x800};
            if (constant >= 1081 && constant <= 1085)
                flags |= bits[constant - 1081];
            ok = ref_.library->setClassFlags(ref_.number, flags) == 0;
            break;
        }
        }
    }
    NOTsetBool(result, ok);
    return 1;
}

// Reads, lists and assigns the design task, which is stored as the name of a task class. Second id
// 29 answers the list of names to choose from.
int APPFMTclassItem::designTaskProperty(int, int m2, notationparams& params, fldval& result)
{
    // Task classes and remote task classes have no design task.
    if (kind_ == 6 || kind_ == 32)
        return 0;
    bool there = exists();
    if (m2 == 10) {
        NOTsetBool(result, true);
        return 1;
    }
    if (!there)
        return 0;
    if (m2 == 0) {
        ref_.library->readClassColumn(ref_.number, LIBcolTaskClass, result);
        result.makeOwnCopy();
        return 1;
    }
    if (m2 == 29) {
        // A remote form can be given remote task classes only; the other kinds start from the
        // plain task classes.
        NOTclassNameList(result, ref_.library, kind_ == LIBkindRemoteForm ? LIBkindRemoteTask : LIBkindTask);
        // The classes with instances of their own may run in a remote task too.
        if (kind_ == LIBkindReport || kind_ == LIBkindTable || kind_ == LIBkindObject) {
            fldvalbuf more;
            NOTclassNameList(more, ref_.library, LIBkindRemoteTask);
            // The names of both kinds in one list: the remote task classes after the task classes.
            if (qlist* a = result.getList(false, true, false))
                if (qlist* b = more.getList(false, true, false))
                    for (int32_t row = 1; row <= b->rowCount(); ++row) {
                        // addRow puts the number of the new row here; the name is copied only when
                        // a row was really added.
                        int32_t at = 0;
                        fldval* cell = b->getColValRef(row, 1, false);
                        if (cell && a->addRow(&at) == 0 && at > 0)
                            a->putColVal(at, 1, *cell);
                    }
        }
        return 1;
    }
    if (m2 != 9)
        return 0;
    int error = 0;
    APPFMT format(ref_.library, ref_.number, error);
    // An inherited value may not be overwritten by hand: it is accepted only while the class is
    // taking over its superclass's properties, when FMTinheriting answers true.
    if (error || (!FMTinheriting() && format.isInherited(160)) || FMTcheckChange(ref_) != 0) {
        result.setLong(0);
        return 1;
    }
    fldvalbuf v, old;
    params.get(1, v);
    v.convToChar(0, false);
    ref_.library->readClassColumn(ref_.number, LIBcolTaskClass, old);
    // The old value is needed after the column has been overwritten, to put it back, so it must
    // not depend on the column's own storage.
    old.makeOwnCopy();
    // Assigning the value already there counts as success and leaves the class unwritten.
    if (v.compare(old) == 0) {
        result.setLong(1);
        return 1;
    }
    // Written before it is checked, because getTaskClass works from the name stored in the class.
    // When that name leads to no class, the old value is put back and the answer is 0. An empty
    // name skips the check and clears the design task.
    ref_.library->writeClassColumn(ref_.number, LIBcolTaskClass, v);
    str255 name;
    v.getChar(name);
    libfile* taskLibrary = nullptr;
    int32_t task = 0;
    if (name.length() && !ref_.library->getTaskClass(ref_.number, taskLibrary, task)) {
        ref_.library->writeClassColumn(ref_.number, LIBcolTaskClass, old);
        result.setLong(0);
        return 1;
    }
    // While properties are being inherited the class is not written back here; superclassProperty,
    // for one, writes it back itself once its format has finished.
    if (!FMTinheriting())
        ref_.library->writeBackClass(ref_.number, nullptr);
    result.setLong(1);
    return 1;
}

// Reads, lists and assigns the superclass, stored as a name. An assignment checks the name, writes
// the column, lets the class's format take over or drop inherited properties, writes the class
// back and then tells browsers and the design environment. Refusals answer 0 in result but still
// return 1, since the call was answered.
int APPFMTclassItem::superclassProperty(int, int m2, notationparams& params, fldval& result)
{
    bool there = exists();
    if (m2 == 10) {
        bool can = there;
        // With this option on in the design environment, a class derived from its kind's root may
        // change superclass just when it has none that can be found in an open library, or when
        // that superclass is itself derived from the root.
        if (can && APPlibOptionFlag() && designEnvironment() && CLASSREF::isDerivedFromKindRoot(ref_)) {
            libfile* owner = nullptr;
            int32_t super = 0;
            bool has = ref_.library->getSuperclass(ref_.number, owner, super, nullptr) && NOTopenLibrary(owner);
            can = !has || CLASSREF::isDerivedFromKindRoot(CLASSREF{static_cast<tqappfile*>(owner), super});
        }
        NOTsetBool(result, can);
        return 1;
    }
    if (!there)
        return 0;
    if (m2 == 0) {
        ref_.library->readClassColumn(ref_.number, LIBcolSuperclass, result);
        result.makeOwnCopy();
        return 1;
    }
    if (m2 == 29) {
        NOTclassNameList(result, ref_.library, kind_);
        str255 own;
        ref_.library->getClassName(ref_.number, own);
        // The class cannot be its own superclass, so its name is taken out of the list. The rows
        // are visited from the last to the first because deleting a row moves up those behind it.
        if (qlist* list = result.getList(false, true, false))
            for (int32_t row = list->rowCount(); row >= 1; --row)
                if (fldval* cell = list->getColValRef(row, 1, false)) {
                    str255 name;
                    cell->getChar(name);
                    if (name.compare(own, true) == 0)
                        list->deleteRow(row);
                }
        return 1;
    }
    if (m2 != 9)
        return 0;
    const NOTservices& s = NOTserviceTable();
    // The superclass is not changed while an editor has the class open. The design environment
    // shows a message and the result is 1; elsewhere the result is 0.
    if (s.classHasEditor && s.classHasEditor(ref_.library, ref_.number)) {
        bool design = designEnvironment();
        if (design)
            if (const auto& show = LIBserviceTable().showError)
                show(textEditorOpen);
        result.setLong(design ? 1 : 0);
        return 1;
    }
    if (FMTcheckChange(ref_) != 0) {
        result.setLong(0);
        return 1;
    }
    fldvalbuf v, old;
    params.get(1, v);
    v.convToChar(0, false);
    v.makeOwnCopy();
    // Kept to restore the column if the write fails, and to tell below whether the class had a
    // superclass before.
    ref_.library->readClassColumn(ref_.number, LIBcolSuperclass, old);
    old.makeOwnCopy();
    str255 name;
    v.getChar(name);
    name.convertCharset(STRtagInternal);
    // Stays true for an empty name, which removes the superclass.
    bool accepted = true;
    CLASSREF super;
    bool external = false;
    if (name.length()) {
        int superKind = 0;
        bool found = CLASSREF::findByName(super, name, ref_.library, false, &superKind);
        // The new superclass must be of the same kind and must not lead back to this class;
        // otherwise walks up the superclasses would go round in a loop.
        accepted = found && superKind == kind_ && !NOTsuperclassCycle(ref_, super);
        // An object class may be built on an external object of a component library.
        void* component = nullptr;
        int32_t number = 0, row = 0;
        // Tried only when no class has the name, so a class takes precedence over an external
        // object with the same name.
        external = !found && kind_ == LIBkindObject && EXTCOMPfindByName(name, component, number, row, true, false);
        accepted = accepted || external;
    }
    if (!accepted) {
        result.setLong(0);
        return 1;
    }
    if (ref_.library->writeClassColumn(ref_.number, LIBcolSuperclass, v) != 0) {
        ref_.library->writeClassColumn(ref_.number, LIBcolSuperclass, old);
        result.setLong(0);
        return 1;
    }
    {
        // A class that gets its first superclass takes every property it can inherit; one that
        // changes superclass takes the same ones again from the new one. The kind's format knows
        // the kind's properties.
        fldvalbuf before;
        before.assign(old);
        str255 oldName;
        // Empty when the class had no superclass until now. That selects inheritAll for a first
        // superclass and refreshInherited for a change from one to another.
        before.getChar(oldName);
        int error = 0;
        std::unique_ptr<APPFMT> format(APPFMTnewFormatForClass(ref_.library, ref_.number, error));
        if (!error && format) {
            // A component's object has no class properties to give.
            if (!name.length())
                format->clearInherited();
            else if (!external && !oldName.length())
                format->inheritAll();
            else if (!external)
                format->refreshInherited(0, 0);
            // Saved whichever branch ran, also for an external superclass, where no property was
            // changed here.
            format->saveClass(true);
        }
    }
    // Comes after the format has saved, so that the new superclass name and the inherited
    // properties are written together, and before browsers and listeners are told.
    ref_.library->writeBackClass(ref_.number, nullptr);
    if (s.refreshBrowsers)
        s.refreshBrowsers(ref_.library);
    notify("$v4_infochange", this, nullptr);
    // Report classes send a second event whose value is a clone of this item, so the receiver has
    // a reference apart from the path in use here.
    if (kind_ == LIBkindReport) {
        fldvalbuf item;
        item.setItemRef(clone(), true);
        notify("$eb_reportsuperchange", this, &item);
    }
    result.setLong(1);
    return 1;
}

// The type is answered through ids 4 to 6. An assignment to a folder also checks that the folder
// does not end up inside itself.
int APPFMTclassItem::parentIdProperty(int, int m2, notationparams& params, fldval& result)
{
    if (m2 >= 4 && m2 <= 6) {
        NOTtypeConstant(m2, fftChar, 0, 255, result);
        return 1;
    }
    if (m2 == 10) {
        NOTsetBool(result, true);
        return 1;
    }
    if (!exists())
        return 0;
    if (m2 == 0) {
        ref_.library->readClassColumn(ref_.number, colParent, result);
        result.makeOwnCopy();
        return 1;
    }
    if (m2 != 9)
        return 0;
    if (FMTcheckChange(ref_) != 0) {
        NOTsetBool(result, false);
        return 1;
    }
    fldvalbuf v;
    params.get(1, v);
    int32_t before = parentOf(ref_.library, ref_.number);
    ref_.library->writeClassColumn(ref_.number, colParent, v);
    // Read back rather than taken from the parameter, so the comparisons below use what the column
    // really holds; a value that does not read as a number counts as 0.
    int32_t now = parentOf(ref_.library, ref_.number);
    if (kind_ == LIBkindFolder && now != 0) {
        // A parent chain that comes back to a class it passed is cut at this class.
        std::set<int32_t> met{ref_.number};
        int32_t at = now;
        // Example: folder 5 is put under 8, whose parent is 5. met holds 5, then 8 is added, then
        // 5 comes round again and cannot be added, so folder 5 gets parent 0. A loop is cut in the
        // same way when it lies entirely above this folder.
        for (int step = 0; step < maxParents && at != 0; ++step) {
            if (!met.insert(at).second) {
                fldvalbuf zero;
                zero.setLong(0);
                ref_.library->writeClassColumn(ref_.number, colParent, zero);
                // Keeps the test below right: the folder now has no parent, whatever was assigned.
                now = 0;
                break;
            }
            at = ref_.library->classExists(at) ? parentOf(ref_.library, at) : 0;
        }
    }
    // Sent when a class leaves a parent it had, with the old parent's number as the value. A class
    // that gets its first parent sends nothing.
    if (now != before && before != 0) {
        fldvalbuf item, old;
        item.setItemRef(new APPFMTclassItem(ref_.library, ref_.number, kind_, nullptr, 0), true);
        old.setLong(before);
        BASEsendIdeEvent("$v4_parentidchanged", nullptr, nullptr, this, &item, &old, nullptr, nullptr, 9);
    }
    NOTsetBool(result, true);
    return 1;
}

// Builds the names from the outermost parent down to the class, each with a colon in front. Class
// "Orders" in folder "Sales" gives ":Sales:Orders", and a class without a parent gives ":Orders".
void APPFMTclassItem::classPath(fldval& result)
{
    std::vector<int32_t> chain{ref_.number};
    bool tooDeep = false;
    int32_t at = parentOf(ref_.library, ref_.number);
    while (at != 0) {
        // Nothing here remembers the numbers already passed, so this limit is also what ends the
        // walk when parents form a loop.
        if (int(chain.size()) > maxParents) {
            tooDeep = true;
            break;
        }
        chain.push_back(at);
        at = ref_.library->classExists(at) ? parentOf(ref_.library, at) : 0;
    }
    result.setEmptyChar(0);
    // The message goes in front, where the parents that were not followed would have stood.
    if (tooDeep) {
        str255 text;
        RESloadString(textTooManyParents, text);
        result.concat(":", 1, STRtagNeutral);
        result.concatStr(text);
    }
    // The chain was collected from the class upwards, so it is read backwards to put the outermost
    // parent first.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        str255 name;
        ref_.library->getClassName(*it, name);
        result.concat(":", 1, STRtagNeutral);
        result.concatStr(name);
    }
}

// Replaces the contents of this class with those of another class of the same kind, which may be
// in another library. The class keeps its number, and the result tells whether the replacement was
// made and written back.
int APPFMTclassItem::assignWholeClass(int, int m2, notationparams& params, fldval& result)
{
    if (m2 != NOTidValue)
        return 0;
    fldvalbuf v;
    params.getItem(1, v);
    notationitem* it = v.type() == fftItemRef ? v.getItemRef(false, true) : nullptr;
    if (!it || !NOTisItem(it) || it->kind() != NOTkindClass || !exists()) {
        NOTsetBool(result, false);
        return 1;
    }
    auto* other = static_cast<APPFMTclassItem*>(it);
    // The kinds are read from the libraries rather than from the items, so the comparison uses
    // what the records are now.
    if (!other->exists() ||
        other->ref_.library->getClassKind(other->ref_.number) != ref_.library->getClassKind(ref_.number)) {
        NOTsetBool(result, false);
        return 1;
    }
    // Assigning a class to itself is a success without work. Beyond this point the source and the
    // target are two different records.
    if (other->ref_.library == ref_.library && other->ref_.number == ref_.number) {
        NOTsetBool(result, true);
        return 1;
    }
    if (FMTcheckChange(ref_) != 0) {
        NOTsetBool(result, false);
        return 1;
    }
    crb* source = nullptr;
    crb* own = nullptr;
    bool ok = false;
    // Both records are fetched before anything is replaced, and each one fetched is released on
    // every path, in reverse order; a failure to fetch this class's record still releases the
    // source.
    if (other->ref_.library->getClassRecord(other->ref_.number, source, false) == 0) {
        if (ref_.library->getClassRecord(ref_.number, own, false) == 0) {
            ok = ref_.library->replaceClassRecord(ref_.number, *source) == 0 &&
                 ref_.library->writeBackClass(ref_.number, nullptr) == 0;
            ref_.library->releaseClassRecord(ref_.number);
        }
        other->ref_.library->releaseClassRecord(other->ref_.number);
    }
    // Open editors are told only after the new record is in place and written back, so they do not
    // reload the class after a failed assignment.
    if (ok)
        if (const auto& refresh = NOTserviceTable().refreshEditors)
            refresh(ref_.library, ref_.number);
    NOTsetBool(result, ok);
    return 1;
}

// Opens the class's interface window; the optional text prefixes the call texts it copies.
int APPFMTclassItem::showInterface(int, int m2, notationparams& params, fldval& result)
{
    if (m2 != NOTidValue || !exists())
        return 0;
    const auto& show = NOTserviceTable().showInterface;
    str255 path;
    if (params.count() >= 1)
        NOTparamText(params, 1, path);
    // A missing parameter is passed as null, which differs from a parameter that is an empty text.
    // Without the service the answer is false.
    NOTsetBool(result, show && show(ref_, params.count() >= 1 ? &path : nullptr));
    return 1;
}

// Makes a class of the same kind with this one as its superclass and answers a reference to it, or
// an empty reference when it could not be made. The name may start with the name of an open
// library, which then receives the class.
int APPFMTclassItem::makeSubclass(int, int m2, notationparams& params, fldval& result)
{
    if (m2 != NOTidValue || !exists())
        return 0;
    str255 name;
    if (!NOTparamName(params, 1, name)) {
        NOTsetEmptyRef(result);
        return 1;
    }
    // The optional second parameter. In the plain form of the action it makes the superclass be
    // stored under its full name even within one library.
    bool flag = false;
    if (params.count() >= 2) {
        fldvalbuf f;
        params.get(2, f);
        flag = f.getLong() != 0;
    }
    tqappfile* target = ref_.library;
    unsigned char separator = LOCchars.nameSeparator;
    int at = name.pos(char(separator), STRtagInternal);
    // A separator in the first or last place is not a library prefix. With "." as the separator,
    // "LIB.child" gives at = 4: the first 3 characters name the library, and deleting 4 leaves
    // "child".
    if (at > 1 && at < name.length()) {
        str255 libName;
        libName.set(name.chars(), at - 1, STRtagInternal);
        const LIBservices& s = LIBserviceTable();
        // When no open library has that name, the prefix stays part of the class name and the
        // class is made in this library.
        if (tqappfile* lib =
                NOTopenLibrary(APPlibFindByName(libName, true, s.currentTask ? s.currentTask() : nullptr))) {
            target = lib;
            name.deleet(1, at);
        }
    }
    // Carries a value both ways: its library tells the action where to create the class, and
    // afterwards it names the class that was made.
    CLASSREF made;
    made.library = target;
    // The target has to be checked here because NOTclassAction checks the library of the
    // superclass, which can be a different one.
    bool ok = name.length() && NOTlibraryMayChange(target) &&
              NOTclassAction(NOTactionMakeSubclass, ref_.library, ref_.number, &name, kind_, flag, &made) == 0;
    if (ok && CLASSREF::exists(made))
        result.setItemRef(APPFMTnewClassItem(NOTcallContext(params), made.library, made.number, kind_, nullptr, 0),
                          true);
    else
        NOTsetEmptyRef(result);
    return 1;
}

// ---- the class actions ------------------------------------------------------------------------

namespace {

// except is the number of a class that may have the name already, so a class can be renamed to a
// form of its own name; callers that create a class pass 0.
bool nameTakenIn(tqappfile* library, const strxxx& name, int32_t except)
{
    int32_t number = 0;
    int kind = 0;
    return library->findClassByName(name, number, kind, true, true) && number != except;
}

// The plain forms, until the class action layer takes them over.
// A copy of the class under the new name, in its library: its record, description and
// superclass. Nothing is left behind when the record cannot be copied.
int duplicateClass(tqappfile* library, int32_t number, const strxxx* text, tqappfile*& madeLibrary, int32_t& made)
{
    if (!text || !text->length())
        return 1;
    if (nameTakenIn(library, *text, 0))
        return errNameInUse;
    // Copied out before the new class is created, so a record that cannot be read leaves the
    // library unchanged.
    std::string record;
    if (int e = CLASSREF::copyToHandle(CLASSREF{library, number}, record))
        return e;
    int32_t copy = 0;
    if (int e = library->createClass(*text, library->getClassKind(number), copy))
        return e;
    if (!record.empty())
        if (int e = CLASSREF::replaceFromHandle(CLASSREF{library, copy}, record)) {
            // Removes the half-made class, which would otherwise keep the new name with no usable
            // record behind it.
            library->deleteClass(copy);
            return e;
        }
    str255 description;
    library->getClassDescription(number, description);
    library->setClassDescription(copy, description);
    fldvalbuf super;
    if (library->readClassColumn(number, LIBcolSuperclass, super))
        library->writeClassColumn(copy, LIBcolSuperclass, super);
    // Set only at the end: after a failure the caller's values are as they were.
    madeLibrary = library;
    made = copy;
    return 0;
}

}  // namespace

// Carries out an action directly on the library, without the checks on permission, which
// NOTclassAction makes beforehand. The answer is 0 for success, 1 for an action that is unknown or
// lacks what it needs, or else an error number. madeLibrary and made are set by the actions that
// create a class.
int NOTplainClassAction(int action, tqappfile* library, int32_t number, const strxxx* text, int kind, bool flag,
                        tqappfile*& madeLibrary, int32_t& made)
{
    switch (action) {
    case NOTactionRename:
        if (!text || !text->length())
            return 1;
        if (nameTakenIn(library, *text, number))
            return errNameInUse;
        return library->renameClass(number, *text);
    case NOTactionDescribe: {
        // Without a text the description is set to empty.
        str255 description;
        if (text)
            description = *text;
        return library->setClassDescription(number, description);
    }
    // Adds the bit to the flags already set, so the other flags of the class are kept.
    case NOTactionHide: return library->setClassFlags(number, library->getClassFlags(number) | LIBflagHidden);
    case NOTactionDuplicate: return duplicateClass(library, number, text, madeLibrary, made);
    case NOTactionDelete:
        // Instances are closed first, so that none is left using a class that has been deleted.
        INSTcloseClass(CLASSREF{library, number}, true, false);
        // Closing the instances may have closed the library itself (its start-up task was one).
        if (!NOTopenLibrary(library))
            return LIBerrNotOpen;
        return library->deleteClass(number);
    case NOTactionMakeSubclass: {
        // The kinds that can have subclasses; for others the action answers 1 and creates nothing.
        static const int kinds[] = {2, 3, 5, 6, 8, 10, 11, 32, 33};
        bool can = false;
        for (int k : kinds)
            can = can || k == kind;
        // On entry madeLibrary names the library to create the class in; null means the
        // superclass's own.
        tqappfile* target = madeLibrary ? madeLibrary : library;
        if (!can || !text)
            return 1;
        if (nameTakenIn(target, *text, 0))
            return errNameInUse;
        int32_t number2 = 0;
        if (int e = target->createClass(*text, kind, number2))
            return e;
        str255 superName;
        // A superclass name is looked up starting from the library of the class that holds it, so
        // a superclass in another library needs its full name. Within one library the plain name
        // is enough unless flag asks for the full one.
        if (target != library || flag)
            CLASSREF::fullName(CLASSREF{library, number}, superName);
        else
            library->getClassName(number, superName);
        fldvalbuf v;
        v.setChar(superName, 0);
        target->writeClassColumn(number2, LIBcolSuperclass, v);
        madeLibrary = target;
        made = number2;
        return 0;
    }
    default:
        // Actions above NOTactionCreate carry the kind of the new class in the number:
        // NOTactionCreate + 2 creates a class of kind 2.
        if (action > NOTactionCreate && text && text->length()) {
            if (nameTakenIn(library, *text, 0))
                return errNameInUse;
            madeLibrary = library;
            return library->createClass(*text, action - NOTactionCreate, made);
        }
        return 1;
    }
}


// Gives the action that runs a class of the kind. NOTactionRun takes whatever suits the kind,
// while a particular action has to match it: NOTactionPrintReport asked of a window class gives 0,
// as does a kind that cannot be run.
int NOTrunActionOf(int action, int kind)
{
    static constexpr struct {
        int kind;
        int action;
    } byKind[] = {
        {LIBkindWindow, NOTactionTestWindow},      {LIBkindRemoteForm, NOTactionTestWindow},
        {LIBkindReport, NOTactionPrintReport},     {LIBkindSearch, NOTactionSearchClass},
        {LIBkindToolbar, NOTactionInstallToolbar}, {LIBkindMenu, NOTactionInstallMenu},
        {LIBkindTask, NOTactionOpenTask},
    };
    for (const auto& k : byKind)
        if (k.kind == kind && (action == NOTactionRun || action == k.action))
            return k.action;
    return 0;
}

// The common way in for class actions: it checks the library and the permission, then hands over
// to the installed service or to the plain form. made may be null; when given, its library is read
// as the target and it is then overwritten with the class made, or emptied.
int NOTclassAction(int action, tqappfile* library, int32_t number, const strxxx* text, int kind, bool flag,
                   CLASSREF* made)
{
    // Comes first because the pointer may belong to a library closed in the meantime, and the
    // lines below use it.
    if (!NOTopenLibrary(library))
        return LIBerrNotOpen;
    const NOTservices& s = NOTserviceTable();
    // Running changes nothing in the library, so these actions leave before the checks on changes.
    if (action == NOTactionRun || action == NOTactionTestWindow || action == NOTactionPrintReport ||
        action == NOTactionSearchClass || action == NOTactionInstallToolbar || action == NOTactionInstallMenu ||
        action == NOTactionOpenTask) {
        if (made)
            *made = CLASSREF{};
        if (!CLASSREF::exists(CLASSREF{library, number}))
            return errClassGone;
        const int run = NOTrunActionOf(action, library->getClassKind(number));
        // An action that does not fit the class's kind does nothing and counts as success.
        if (!run)
            return 0;
        // Running needs the layers that open windows, print and install menus: without them
        // nothing runs.
        tqappfile* none = nullptr;
        int32_t noClass = 0;
        return s.classAction ? s.classAction(run, library, number, text, kind, flag, none, noClass) : 1;
    }
    // Every action changes the library: classes of a library opened without access, and hidden
    // classes (other than by creating a new one), refuse it.
    if (action >= NOTactionCreate || action == NOTactionMakeSubclass || action == NOTactionDuplicate) {
        if (!NOTlibraryMayChange(library))
            return LIBerrComposed;
        // A duplicate reads an existing class and adds a new one, so it needs the library's
        // permission and the class's own as well.
        if (action == NOTactionDuplicate)
            if (int e = FMTcheckChange(CLASSREF{library, number}))
                return e;
    } else if (int e = FMTcheckChange(CLASSREF{library, number}))
        return e;
    // Taken out before made is reset below; without made, the action picks the library itself.
    tqappfile* madeLibrary = made ? made->library : nullptr;
    int32_t madeNumber = 0;
    int error = s.classAction ? s.classAction(action, library, number, text, kind, flag, madeLibrary, madeNumber)
                              : NOTplainClassAction(action, library, number, text, kind, flag, madeLibrary, madeNumber);
    if (made) {
        *made = CLASSREF{};
        // Filled in only when there was no error and a class number came back. An action that
        // reports a number but no library made the class in the library it was given.
        if (!error && madeNumber)
            *made = CLASSREF{madeLibrary ? madeLibrary : library, madeNumber};
    }
    return error;
}
