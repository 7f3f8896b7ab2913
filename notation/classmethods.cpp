// The methods and member groups of class items: see classmethods.h.
#include "notation/classmethods.h"
#include "notation/childlists.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "calc/valueref.h"
#include "core/texts.h"
#include "core/thread.h"
#include "core/threadrec.h"
#include "library/classformat.h"
#include "library/classref.h"
#include "library/errnums.h"
#include "library/filefmt.h"
#include "library/instance.h"
#include "library/instfmt.h"
#include "library/libfile.h"
#include "library/objects.h"
#include "library/services.h"
#include "notation/classitem.h"
#include "notation/classmenuitem.h"
#include "notation/errnums.h"
#include "notation/indexitem.h"
#include "notation/libraryitem.h"
#include "notation/names.h"
#include "notation/params.h"
#include "notation/reportentryitem.h"
#include "notation/services.h"
#include "notation/vargroups.h"
#include "rows/crb.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

// Answers requests for the methods, member groups and properties of a class item.
// APPFMTclassMethods asks classMethod first, which picks a handler by m1, and turns to
// formatProperty when that returns 0; a return of 1 means answered, with refusals put into the
// result. The group handlers follow one scheme: m2 chooses between the group itself, a member, a
// walk or a change, and what they do not handle goes to NOTgetCommonProperty. They read the class
// afresh at each request, through a format, the library or the service table. Entries of the
// service table may be absent and are tested before they are called.
constexpr int memberMethod = 19;
constexpr int memberSortLevel = 20;
constexpr int memberFileColumn = 22;
constexpr int memberInstance = 52;
constexpr int memberStatusBar = 800;

constexpr int slotLineValue = 23;
constexpr int classColumnAnnounced = 14;
// Single bits of the flags a library keeps for a class. classFlagBit changes one of them at a
// time, while announcedColumn asks whether either is set.
constexpr int flagBit3 = 0x08;
constexpr int flagBit4 = 0x10;
constexpr int errorInternalBase = 100000;

const NOTservices& services() { return NOTserviceTable(); }

bool refused(const CLASSREF& ref) { return FMTcheckChange(ref) != 0; }

// A member item of the class, answered as an owned item reference (empty when none is made).
void answerMember(fldval& result, const RECREF& ctx, const CLASSREF& cls, int memberKind, int32_t member, int32_t item,
                  void* instance, bool byNumber, notationitem* parent = nullptr)
{
    const NOTservices& s = services();
    notationitem* m = s.newMemberItem ? s.newMemberItem(ctx, cls, memberKind, member, item, instance, byNumber, parent)
                                      : nullptr;
    if (m)
        result.setItemRef(m, true);
    else {
        // A member that was made has taken the parent over; when none was made, the parent is
        // still held here and goes. Callers can therefore pass the result of groupPath, null
        // included, and forget about it.
        delete parent;
        NOTsetEmptyRef(result);
    }
}

// A copy of the path that reached a member group of the class (the group step and all above
// it), or the group below a copy of the class item when the call did not come down that path.
// A member made below it is written back, and read again, as that path; without it the member
// would stand alone and name nothing once stored.
notationitem* groupPath(APPFMTclassItem& item, int groupId, notationparams& params)
{
    notationitem* path = params.item;
    // Climbs from the called item to the nearest step with the group's id. The test for kind 0
    // keeps a member that happens to have the same id from being taken for the group step.
    while (path && !(path->id() == groupId && path->kind() == 0))
        path = path->parent();
    if (path)
        return path->clone();
    notationitem* base = item.clone();
    return base ? NOTnewPlainItem(int16_t(groupId), base) : nullptr;
}

// What parameter n names when it is a member item of the class of that kind.
bool memberParameter(notationparams& params, int n, const CLASSREF& cls, int memberKind, int32_t& member,
                     int32_t* item = nullptr)
{
    const NOTservices& s = services();
    fldvalbuf v;
    params.getItem(n, v);
    notationitem* it = v.type() == fftItemRef ? v.getItemRef(false, true) : nullptr;
    CLASSREF of;
    int kind = 0;
    int32_t itemNumber = 0;
    // The order counts: the value has to be an item reference and the pointer a known item before
    // memberOf looks into it.
    if (!it || !NOTisItem(it) || !s.memberOf || !s.memberOf(it, of, kind, member, itemNumber))
        return false;
    if (item)
        *item = itemNumber;
    // member and item may already have been filled when this comparison fails, so callers have to
    // go by the return value and not by the numbers.
    return of.library == cls.library && of.number == cls.number && kind == memberKind;
}

// 42 and 47 of a group whose members are numbered 1 to count: the first member, or the one after
// the member of that kind given as parameter 1; none after the last.
void firstOrNext(int m2, int32_t count, notationparams& params, const CLASSREF& cls, int memberKind,
                 const std::function<void(int32_t)>& answer, fldval& result)
{
    int32_t at = 0;
    // at stays 0 for the first member, so both requests can answer at + 1: first gives 1, next
    // after 3 gives 4. With five members, next after 5 fails on at < count and gives an empty
    // reference.
    bool found = m2 == 42 ? count > 0 : memberParameter(params, 1, cls, memberKind, at) && at >= 1 && at < count;
    if (found)
        answer(at + 1);
    else
        NOTsetEmptyRef(result);
}

int32_t paramLong(notationparams& params, int n)
{
    fldvalbuf v;
    params.get(n, v);
    bool ok = false;
    // Whether the conversion worked is not passed on; checking the range of the number is up to
    // the caller.
    return v.getLongConv(ok);
}

// The group item below the class item, as an owned reference.
void answerGroup(APPFMTclassItem& item, int groupId, fldval& result)
{
    notationitem* base = item.clone();
    if (!base) {
        NOTsetEmptyRef(result);
        return;
    }
    // The group hangs under a copy, because the result owns what it is given while item stays with
    // the caller.
    result.setItemRef(NOTnewPlainItem(int16_t(groupId), base), true);
}

// ---- the methods of an item of a class ------------------------------------------------------

struct methodGroup {
    notationitem* caller;
    CLASSREF cls;
    int32_t item;
    void* instance;
    const RECREF& ctx;
};

int32_t nextMethod(INSTFMT& f, int32_t item, int32_t after)
{
    int32_t count = f.getMethodCount(item);
    // Methods are numbered from 0, so a walk starts with after at -1, and -1 is also the answer
    // when nothing is left. Empty methods are passed over: with 0 and 3 in use, next after 0 gives
    // 3.
    for (int32_t m = after + 1; m < count && m <= APPFMTmaxMethodNumber; ++m)
        if (!f.isMethodEmpty(item, m, true))
            return m;
    return -1;
}

}  // namespace

int APPFMTmemberItemKind(int classKind)
{
    // memberParameter compares this number, so a line of a menu class is not accepted where a
    // schema's line is wanted. Kinds without a case of their own, search classes among them, share
    // 18.
    switch (classKind) {
    case LIBkindWindow: return 16;
    case LIBkindReport: return 17;
    case LIBkindMenu: return 61;
    case LIBkindToolbar: return 72;
    case LIBkindSchema: return 77;
    case LIBkindQuery: return 83;
    default: return 18;
    }
}

int APPFMTmethodGroup(notationitem* caller, const CLASSREF& cls, int32_t itemNumber, void* instance, int groupId,
                      int m2, int m3, notationparams& params, fldval& result, int32_t instanceLine)
{
    // Methods are looked up under itemNumber throughout, but the item answered names instanceLine
    // when an instance and a line of zero or more are given. Otherwise both are the same number.
    const int32_t memberLine = instance && instanceLine >= 0 ? instanceLine : itemNumber;
    const RECREF& ctx = NOTcallContext(params);
    auto member = [&](int32_t m, bool byNumber) {
        // A method hangs under a copy of the group the path named, so that it is written back
        // as that path.
        notationitem* group = params.item && NOTisItem(params.item) ? params.item->findAncestor(groupId, groupId)
                                                                     : nullptr;
        // Stays null when the call did not come down through this group; the member is then
        // requested without a parent.
        notationitem* parent = group ? group->clone() : nullptr;
        const NOTservices& s = services();
        notationitem* made = s.newMemberItem ? s.newMemberItem(ctx, cls, memberMethod, m, memberLine, instance,
                                                               byNumber, parent)
                                             : nullptr;
        if (made)
            result.setItemRef(made, true);
        else {
            delete parent;
            NOTsetEmptyRef(result);
        }
    };
    // Settled by the number alone, before the class is opened: 44 gives true, 45 and 46 give
    // false.
    if (m3 == 11 && m2 >= 44 && m2 <= 46) {
        NOTsetBool(result, m2 == 44);
        return 1;
    }
    int error = 0;
    std::unique_ptr<INSTFMT> f;
    // f stays empty when the class is gone or its format does not open. The switch is then skipped
    // and the common handler answers.
    if (CLASSREF::exists(cls)) {
        f = std::make_unique<INSTFMT>(cls.library, cls.number, error);
        if (error)
            f.reset();
    }
    if (f && m3 == 0) {
        switch (m2) {
        case NOTidFindName: {
            str255 name;
            NOTparamText(params, 1, name);
            // Selecting by name also moves the format to the method it finds, which is why
            // f->method() gives the right number afterwards.
            if (name.length() && f->selectMethodByName(itemNumber, name))
                member(f->method(), false);
            else
                NOTsetEmptyRef(result);
            return 1;
        }
        case NOTidMember: {
            int32_t n = paramLong(params, 1);
            // Only the range is checked, 0 included. Unlike first and next, this request does not
            // ask whether the method is empty.
            if (n >= 0 && n <= APPFMTmaxMethodNumber)
                member(n, true);
            else
                NOTsetEmptyRef(result);
            return 1;
        }
        case NOTidFirst:
        case NOTidNext: {
            // -1 makes the first request begin at method 0; for next, memberParameter replaces it
            // with the number of the method given.
            int32_t after = -1;
            if (m2 == 47 && !memberParameter(params, 1, cls, memberMethod, after)) {
                NOTsetEmptyRef(result);
                return 1;
            }
            int32_t next = nextMethod(*f, itemNumber, after);
            if (next >= 0)
                member(next, false);
            else
                NOTsetEmptyRef(result);
            return 1;
        }
        case NOTidAdd:
        case NOTidInsertBefore:
        case NOTidInsertAfter: {
            str255 name;
            // With 45 and 46 a member comes first, so the name is parameter 2. The new method's
            // number comes from allocateMethod in all three cases.
            NOTparamText(params, m2 == 44 ? 1 : 2, name);
            int32_t m = -1;
            // m stays negative when the name is empty or already used in this item, when the
            // change is refused, or when allocateMethod gives a negative number. Each of these
            // answers an empty reference without saving.
            if (name.length() && f->findMethodByName(itemNumber, name) < 0 && !refused(cls))
                m = f->allocateMethod(itemNumber);
            if (m < 0) {
                NOTsetEmptyRef(result);
                return 1;
            }
            // setMethodName is not told which method it names, so the position has to be moved to
            // the new one first.
            f->setPosition(itemNumber, m);
            f->setMethodName(name);
            f->saveClass(true);
            member(m, false);
            return 1;
        }
        case NOTidRemove: {
            int32_t m = -1;
            bool ok = memberParameter(params, 1, cls, memberMethod, m) && !refused(cls);
            if (ok) {
                f->clearMethod(itemNumber, m);
                    f->saveClass(true);
            }
            NOTsetBool(result, ok);
            return 1;
        }
        case NOTidValue:
            // The caller need not be a class item, since other items have methods too. answerGroup
            // can only build on a class item, so for another caller the common handler takes over.
            if (auto* item = dynamic_cast<APPFMTclassItem*>(caller)) {
                answerGroup(*item, groupId, result);
                return 1;
            }
            break;
        default: break;
        }
    }
    // Only add and the two inserts have a description text of their own; the other requests pass
    // 0.
    int description = m2 >= 44 && m2 <= 46 ? 1921 : 0;
    return NOTgetCommonProperty(caller, memberMethod, 257, 0, description, groupId, m2, m3, params, result);
}

namespace {

// ---- the open instances of a class --------------------------------------------------------------

bool instanceOfClass(appinst* i, const CLASSREF& cls)
{
    return i->cls.library == cls.library && i->cls.number == cls.number;
}

void answerInstance(fldval& result, appinst* instance)
{
    const NOTservices& s = services();
    notationitem* item = instance && s.newInstanceItem ? s.newInstanceItem(instance) : nullptr;
    if (item)
        result.setItemRef(item, true);
    else
        NOTsetEmptyRef(result);
}

int APPFMTinstanceGroup(APPFMTclassItem& item, int groupId, int m2, int m3, notationparams& params, fldval& result)
{
    const CLASSREF& cls = item.ref();
    if (m3 == 0) {
        switch (m2) {
        case NOTidValue: answerGroup(item, groupId, result); return 1;
        case NOTidFindName: {
            str255 name;
            NOTparamText(params, 1, name);
            // The search goes by class kind and name, so it may find an instance of another class
            // of that kind. The class is compared afterwards, and an instance hidden from the task
            // is answered like none at all.
            appinst* found = name.length() ? INSTfindByName(item.classKind(), name) : nullptr;
            answerInstance(
                result, found && instanceOfClass(found, cls) && !INSTisHiddenFromTask(found, true) ? found : nullptr);
            return 1;
        }
        case NOTidMember: {
            // The n-th instance that the walk of first and next gives, for a path such as
            // $instances.1.
            int32_t n = paramLong(params, 1);
            appinst* found = nullptr;
            {
                // The lock covers the walk only and is released before the item for the result is
                // made.
                qlockGuard lock;
                // n counts down on visible instances only. With n at 2 and the first instance
                // hidden, the second brings n to 1 and the third to 0, which records it and ends
                // the loop. A number below 1 finds nothing.
                for (appinst* cursor = nullptr; n >= 1 && INSTnextInstance(cursor, cls, false);)
                    if (!INSTisHiddenFromTask(cursor, true) && --n == 0)
                        found = cursor;
            }
            answerInstance(result, found);
            return 1;
        }
        case NOTidFirst:
        case NOTidNext: {
            appinst* cursor = nullptr;
            if (m2 == 47) {
                fldvalbuf v;
                params.getItem(1, v);
                notationitem* it = v.type() == fftItemRef ? v.getItemRef(false, true) : nullptr;
                void* instance = nullptr;
                // An item can outlast the instance it names, so INSTisLive has to confirm the
                // pointer before instanceOfClass reads through it.
                if (!it || !NOTisItem(it) || !it->getObjectRef(&instance, nullptr, false) ||
                    !INSTisLive(instance, 0, false, false) || !instanceOfClass(static_cast<appinst*>(instance), cls)) {
                    NOTsetEmptyRef(result);
                    return 1;
                }
                cursor = static_cast<appinst*>(instance);
            }
            appinst* found = nullptr;
            {
                qlockGuard lock;
                // INSTnextInstance moves the cursor itself. Null starts at the beginning, which
                // serves first; the given instance makes the walk go on behind it, which serves
                // next.
                while (INSTnextInstance(cursor, cls, false))
                    if (!INSTisHiddenFromTask(cursor, true)) {
                        found = cursor;
                        break;
                    }
            }
            answerInstance(result, found);
            return 1;
        }
        default: break;
        }
    }
    return NOTgetCommonProperty(&item, memberInstance, 0, 0, 0, groupId, m2, m3, params, result);
}

// ---- the sort levels of a report --------------------------------------------------------------

int APPFMTreportSortGroup(APPFMTclassItem& item, int groupId, int m2, int m3, notationparams& params, fldval& result)
{
    const CLASSREF& cls = item.ref();
    const RECREF& ctx = NOTcallContext(params);
    const NOTservices& s = services();
    auto member = [&](int32_t n) {
        NOTanswerReportEntry(result, ctx, cls, n, groupPath(item, groupId, params));
    };
    auto levelOf = [&](int n) { return NOTreportEntryParam(params, n, cls); };
    // One entry for each level, used or not; an unused level shows as an empty name. The size is
    // checked again after reading, because the shifting below indexes up to the last level.
    std::vector<NOTreportEntry> entries(APPFMTsortLevels);
    bool readable = s.reportEntries && s.reportEntries(cls, entries, false) &&
                    entries.size() == size_t(APPFMTsortLevels);
    if (m3 == 0) {
        switch (m2) {
        case NOTidValue: answerGroup(item, groupId, result); return 1;
        case NOTidMember: member(paramLong(params, 1)); return 1;
        case NOTidFirst: member(1); return 1;
        case NOTidNext: {
            int32_t level = levelOf(1);
            // 0 means the parameter names no level. It is passed on as 0, because adding 1 would
            // answer the first level and start the walk again.
            member(level ? level + 1 : 0);
            return 1;
        }
        case NOTidAdd:
        case NOTidInsertBefore:
        case NOTidInsertAfter: {
            int32_t level = m2 == 44 ? 0 : levelOf(1);
            // Inserting after level 2 puts the new level at 3, and inserting before it puts it at
            // 2.
            if (level && m2 == 46)
                ++level;
            // Add, and an insert whose place is unknown or past the last level, takes the first
            // level without a name. When all are in use level stays 0 and the request is answered
            // with an empty reference.
            if (level < 1 || level > APPFMTsortLevels) {
                level = 0;
                for (int l = 1; readable && l <= APPFMTsortLevels && !level; ++l)
                    if (entries[size_t(l - 1)].name.empty())
                        level = l;
            }
            str255 field;
            NOTparamText(params, m2 == 44 ? 1 : 2, field);
            if (!readable || !level || field.isEmpty() || refused(cls)) {
                NOTsetEmptyRef(result);
                return 1;
            }
            // The levels from the chosen one move one up; what stood at the last level is lost.
            for (int l = APPFMTsortLevels; l > level; --l)
                entries[size_t(l - 1)] = entries[size_t(l - 2)];
            NOTreportEntry& added = entries[size_t(level - 1)];
            // After the shift this entry still holds a copy of what moved up, so it is reset
            // before the name goes in; the new level would otherwise inherit the old one's
            // settings.
            added = NOTreportEntry{};
            added.name.assign(reinterpret_cast<const char*>(field.chars()), size_t(field.length()));
            added.renamed = true;
            if (s.reportEntries(cls, entries, true))
                member(level);
            else
                NOTsetEmptyRef(result);
            return 1;
        }
        case NOTidRemove: {
            int32_t level = levelOf(1);
            bool ok = readable && level >= 1 && level <= APPFMTsortLevels && !refused(cls);
            if (ok) {
                // Closes the gap from the removed level upwards: removing level 2 puts 3 into 2,
                // then 4 into 3.
                for (int l = level; l < APPFMTsortLevels; ++l)
                    entries[size_t(l - 1)] = entries[size_t(l)];
                // The loop ends one short of the last level, which would otherwise stand there
                // twice. It is emptied and marked as renamed, like a level that was added.
                entries[size_t(APPFMTsortLevels - 1)] = NOTreportEntry{};
                entries[size_t(APPFMTsortLevels - 1)].renamed = true;
                ok = s.reportEntries(cls, entries, true);
            }
            NOTsetBool(result, ok);
            return 1;
        }
        default: break;
        }
    }
    int description = m2 >= 44 && m2 <= 46 ? 1912 : 0;
    return NOTgetCommonProperty(&item, memberSortLevel, 257, 0, description, groupId, m2, m3, params, result);
}

// ---- the indexes of a file class, and the file classes connected to it -------------------------

// The members are the index items of the file class (indexitem.h); 44 to 46 give a column an index,
// adding the column first when the class has none of that name.
int APPFMTfileColumnGroup(APPFMTclassItem& item, int groupId, int m2, int m3, notationparams& params, fldval& result)
{
    if (m3 == 11 && m2 >= 44 && m2 <= 46) {
        NOTsetBool(result, m2 == 44);
        return 1;
    }
    if (m3 == 0 && m2 == NOTidValue) {
        answerGroup(item, groupId, result);
        return 1;
    }
    // The index handler gets what is left, with parameters and result; only what it declines goes
    // on to the common handler.
    if (NOTindexGroupRequest(item, item.ref(), m2, m3, params, result))
        return 1;
    int description = m2 >= 44 && m2 <= 46 ? 1913 : 0;
    return NOTgetCommonProperty(&item, memberFileColumn, 1025, 0, description, groupId, m2, m3, params, result);
}

int32_t fileNumberOfItem(notationparams& params, int n, tqappfile* library)
{
    fldvalbuf v;
    params.getItem(n, v);
    notationitem* it = v.type() == fftItemRef ? v.getItemRef(false, true) : nullptr;
    if (!it || !NOTisItem(it) || it->kind() != NOTkindClass)
        return 0;
    // The test for NOTkindClass above is what the static cast rests on, as no dynamic check is
    // made here.
    auto* c = static_cast<APPFMTclassItem*>(it);
    // A class of another library or another kind gives 0, just like a parameter that is no class
    // item, so callers have one value to deal with.
    return c->ref().library == library && c->classKind() == LIBkindFile ? c->ref().number : 0;
}

// The connections are the file class format's own (one list in the property record, at most 13
// entries), so the notation and the format read and change the same list.
int APPFMTconnectedFileGroup(APPFMTclassItem& item, int groupId, int m2, int m3, notationparams& params, fldval& result)
{
    const CLASSREF& cls = item.ref();
    const RECREF& ctx = NOTcallContext(params);
    if (m3 == 11 && m2 >= 44 && m2 <= 46) {
        NOTsetBool(result, m2 == 44);
        return 1;
    }
    int error = 0;
    filefmt f(cls.library, cls.number, &error);
    std::vector<int32_t> numbers;
    int index = 0;
    // numbers is a copy of the connections as they were when the request came in. nextConnection
    // advances index itself, and a format that did not open leaves the copy empty.
    for (int32_t number = 0; !error && f.nextConnection(index, number);)
        numbers.push_back(number);
    auto answer = [&](int32_t number, bool byNumber) {
        // A connection can name a class that is no longer in the library; it is then answered as
        // an empty reference. Callers pass 0 for "none", which the first test catches.
        if (number > 0 && cls.library->classExists(number)) {
            notationitem* c = APPFMTnewClassItem(ctx, cls.library, number, LIBkindFile, nullptr, 0);
            c->setByValue(byNumber);
            result.setItemRef(c, true);
        } else
            NOTsetEmptyRef(result);
    };
    auto listed = [&](int32_t number) {
        // Gives the place in the list, counted from 0, and not the class number. The first place
        // is a hit, so callers compare with >= 0.
        for (size_t i = 0; i < numbers.size(); ++i)
            if (numbers[i] == number)
                return int(i);
        return -1;
    };
    // A change through the format, saved at once; false when the format refused or ignored it.
    auto change = [&](int32_t number, bool on) {
        // Each step runs only if the one before it succeeded: a refused class is not touched, and
        // a change that did not take effect is not saved.
        return !refused(cls) && f.setConnection(number, on) == 0 && f.isConnected(number) == on &&
               f.saveClass(true) == 0;
    };
    if (!error && m3 == 0) {
        switch (m2) {
        case NOTidValue: answerGroup(item, groupId, result); return 1;
        case NOTidFindName: {
            str255 name;
            NOTparamText(params, 1, name);
            int32_t number = 0;
            int kind = 0;
            bool found = name.length() && cls.library->findClassByName(name, number, kind, true, true) &&
                         kind == LIBkindFile && listed(number) >= 0;
            answer(found ? number : 0, false);
            return 1;
        }
        case NOTidMember: {
            int32_t n = paramLong(params, 1);
            // The number asked for is a class number, not a place in the list. With classes 12 and
            // 7 connected, 7 answers class 7, while 1 answers an empty reference.
            answer(listed(n) >= 0 ? n : 0, true);
            return 1;
        }
        case NOTidFirst: answer(numbers.empty() ? 0 : numbers.front(), false); return 1;
        case NOTidNext: {
            int at = listed(fileNumberOfItem(params, 1, cls.library));
            // With 12, 7 and 30 connected, next after 7 finds place 1 and answers 30. After 30
            // there is no further place, and a class that is not listed gives -1; both end in an
            // empty reference.
            answer(at >= 0 && size_t(at + 1) < numbers.size() ? numbers[size_t(at + 1)] : 0, false);
            return 1;
        }
        case NOTidAdd:
        case NOTidInsertBefore:
        case NOTidInsertAfter: {
            str255 name;
            NOTparamText(params, m2 == 44 ? 1 : 2, name);
            int32_t number = 0;
            int kind = 0;
            // A class already connected is answered straight away, so adding it twice succeeds
            // without a second change or save. The kind is tested because the name may belong to a
            // class that is no file class.
            bool ok = name.length() && cls.library->findClassByName(name, number, kind, true, true) &&
                      kind == LIBkindFile && (listed(number) >= 0 || change(number, true));
            answer(ok ? number : 0, false);
            return 1;
        }
        case NOTidRemove: {
            int32_t number = fileNumberOfItem(params, 1, cls.library);
            NOTsetBool(result, listed(number) >= 0 && change(number, false));
            return 1;
        }
        default: break;
        }
    }
    int description = m2 >= 44 && m2 <= 46 ? 1915 : 0;
    return NOTgetCommonProperty(&item, NOTkindClass, 257, 0, description, groupId, m2, m3, params, result);
}

// ---- the lines of search, menu, toolbar, schema and query classes --------------------------------

int lineAddText(int kind)
{
    // Used for add and both inserts. Search classes have no case of their own and take the default
    // text.
    switch (kind) {
    case LIBkindMenu: return 1943;
    case LIBkindToolbar: return 1971;
    case LIBkindSchema: return 1950;
    case LIBkindQuery: return 1987;
    default: return 1911;
    }
}

int lineRemoveText(int kind)
{
    // Schema and query classes share one text for removal, while lineAddText tells them apart.
    switch (kind) {
    case LIBkindMenu: return 1944;
    case LIBkindToolbar: return 2024;
    case LIBkindSchema:
    case LIBkindQuery: return 1951;
    default: return 1908;
    }
}

int APPFMTlineGroup(APPFMTclassItem& item, int groupId, int m2, int m3, notationparams& params, fldval& result)
{
    const CLASSREF& cls = item.ref();
    const int kind = item.classKind();
    const int memberKind = APPFMTmemberItemKind(kind);
    const RECREF& ctx = NOTcallContext(params);
    const NOTservices& s = services();
    auto member = [&](int32_t n, bool byNumber) {
        answerMember(result, ctx, cls, memberKind, n, 0, nullptr, byNumber, groupPath(item, groupId, params));
    };
    // Here 45 and 46 answer true as well as 44, since a line can be placed before or after
    // another.
    if (m3 == 11 && m2 >= 44 && m2 <= 46) {
        NOTsetBool(result, true);
        return 1;
    }
    int error = 0;
    APPFMT f(cls.library, cls.number, error);
    // A format that did not open counts no lines; the switch is skipped for it too, so the common
    // handler answers.
    int32_t count = error ? 0 : f.lineCount(false);
    if (!error && m3 == 0) {
        switch (m2) {
        case NOTidValue: answerGroup(item, groupId, result); return 1;
        case NOTidFindName: {
            str255 name;
            NOTparamText(params, 1, name);
            int32_t r =
                name.length() ? f.findLineByName(name, kind != LIBkindMenu && kind != LIBkindToolbar, false) : 0;
            if (r > 0 && r <= count)
                member(r, false);
            else
                NOTsetEmptyRef(result);
            return 1;
        }
        case NOTidMember: {
            int32_t n = paramLong(params, 1);
            // Menus and toolbars: a number below 1000 is a line number, else an ident; schemas and
            // tables likewise below 32001.
            int32_t limit = kind == LIBkindMenu || kind == LIBkindToolbar   ? 1000
                            : kind == LIBkindSchema || kind == LIBkindQuery ? 32001
                                                                            : INT32_MAX;
            int32_t r = n < limit ? n : f.findFieldLine(n);
            if (r >= 1 && r <= count)
                member(r, true);
            else
                NOTsetEmptyRef(result);
            return 1;
        }
        case NOTidFirst:
        case NOTidNext:
            firstOrNext(
                m2, count, params, cls, memberKind, [&](int32_t n) { member(n, false); }, result);
            return 1;
        case NOTidAdd:
        case NOTidInsertBefore:
        case NOTidInsertAfter: {
            int32_t before = 0;
            int first = 1;
            if (m2 != 44) {
                int32_t at = 0;
                if (!memberParameter(params, 1, cls, memberKind, at) || at < 1 || at > count) {
                    NOTsetEmptyRef(result);
                    return 1;
                }
                before = m2 == 45 ? at : at + 1;
                // The place used up parameter 1, so the line's own parameters start at 2; the
                // adding service is told where to begin reading.
                first = 2;
            }
            // Only search classes have a limit on their lines tested here.
            bool full = kind == LIBkindSearch && count >= APPFMTmaxSearchLines;
            // Schema and query classes have an adding service of their own. Either entry may be
            // absent, and added then stays 0 as it does for a full or refused class.
            const auto& add = kind == LIBkindSchema || kind == LIBkindQuery ? s.addSqlClassLine : s.addClassLine;
            int32_t added = !full && add && !refused(cls) ? add(cls, kind, before, params, first) : 0;
            if (added > 0) {
                if (s.refreshEditors)
                    s.refreshEditors(cls.library, cls.number);
                member(added, false);
            } else
                NOTsetEmptyRef(result);
            return 1;
        }
        case NOTidRemove: {
            int32_t at = 0;
            bool ok = memberParameter(params, 1, cls, memberKind, at) && at >= 1 && at <= count && !refused(cls);
            if (ok) {
                f.deleteLine(int(at));
                f.saveClass(true);
                // Comes after saveClass, so that a refresh that reads the class again finds the
                // line gone.
                if (s.refreshEditors)
                    s.refreshEditors(cls.library, cls.number);
            }
            NOTsetBool(result, ok);
            return 1;
        }
        default: break;
        }
    }
    int description = m2 >= 44 && m2 <= 46 ? lineAddText(kind) : m2 == 49 ? lineRemoveText(kind) : 0;
    int code = kind == LIBkindSchema ? 1795 : kind == LIBkindQuery ? 1025 : 769;
    return NOTgetCommonProperty(&item, memberKind, code, 0, description, groupId, m2, m3, params, result);
}

// ---- class methods ------------------------------------------------------------------------------

int variableGroup(APPFMTclassItem& item, const RECREF& ctx, int32_t kind, bool definitions, int m1, int m2, int m3,
                  notationparams& params, fldval& result)
{
    return NOTvarGroupCall(&item, ctx, kind, 0, 0, definitions, m1, m2, m3, params, result);
}

RECREF ownContext(const CLASSREF& cls)
{
    // A context that stands in the class itself. The definition groups use it in place of the
    // caller's, so their answer does not depend on where the call was made.
    RECREF r;
    r.initLibClass(cls.library, cls.number);
    return r;
}

// The description texts of the opening methods; 0 for kinds not handled here.
int openDescription(int kind, int id)
{
    // 922 has a text of its own and the other opening methods share one; for windows the method's
    // id serves as the text number. 0 makes openingMethod leave the request unanswered.
    bool first = id == 922;
    switch (kind) {
    case LIBkindWindow: return id;
    case LIBkindReport: return first ? 1897 : 1978;
    case LIBkindMenu: return first ? 1896 : 1977;
    case LIBkindTask: return first ? 1898 : 1979;
    case LIBkindToolbar: return first ? 1899 : 1980;
    default: return 0;
    }
}

int rootGroupOf(int kind)
{
    // A number here makes openInstance open the class through that group of the root item; 0 sends
    // it on to the remote and window services.
    switch (kind) {
    case LIBkindReport: return 81;
    case LIBkindMenu: return 82;
    case LIBkindTask: return 78;
    case LIBkindToolbar: return 85;
    default: return 0;
    }
}

void setTaskError(const CLASSREF& cls, int error)
{
    // These two values leave the task's error code as it is.
    if (error == 0 || error == 1)
        return;
    // The library has to be still registered before designByte1 is read from it. With that byte
    // set, an error of 12 is reported as 100012, otherwise as 12.
    bool internal = libfile::isRegistered(cls.library) && cls.library->designByte1;
    RTsetErrCode(internal ? error + errorInternalBase : error, nullptr);
}

int openInstance(APPFMTclassItem& item, int id, notationparams& params, fldval& result)
{
    const CLASSREF& cls = item.ref();
    const NOTservices& s = services();
    int kind = item.classKind();
    if (int group = rootGroupOf(kind)) {
        notationitem* root = s.newRoot ? s.newRoot() : nullptr;
        // The comma expression deletes the root, which may be null, and then returns 0.
        if (!root || !s.rootCall)
            return delete root, 0;
        notationitem* saved = params.item;
        // The class to open reaches the group's add as the called item. The caller's own item is
        // put back afterwards, because params belongs to the caller and is used again after this
        // call.
        params.item = &item;
        // The menus and toolbars groups belong to the menu layer, which the root item reaches; the
        // others are the method layer's.
        bool answered = group == NOTidToolbars || group == NOTidMenus
                            ? root->callMethod(group, 44, 0, params, result) != 0
                            : s.rootCall(root, group, 44, 0, params, result);
        params.item = saved;
        delete root;
        return answered ? 1 : 0;
    }
    // The remote service is asked first. A remote form it does not answer goes on to openWindow,
    // while a remote task ends in 0 below.
    if (kind == LIBkindRemoteTask || kind == LIBkindRemoteForm)
        if (s.openRemote && s.openRemote(cls, kind, params, result))
            return 1;
    if (kind != LIBkindWindow && kind != LIBkindRemoteForm)
        return 0;
    if (!s.openWindow)
        return 0;
    str255 name;
    NOTparamText(params, 1, name);
    int position = 0;
    notationitem* place = nullptr;
    // Index of the first parameter meant for the new instance itself: 2 after the name alone, 3
    // after a position, 4 after a position and a place.
    int first = 2;
    if (params.count() >= 2) {
        fldvalbuf p;
        params.get(2, p);
        bool ok = false;
        int constant = p.getConst(704, 715, ok);
        // Without a constant in this range parameter 2 is not used up: position stays 0 and the
        // value goes to the instance as its first parameter.
        if (ok && constant >= 704 && constant <= 715) {
            position = constant;
            first = 3;
            fldvalbuf third;
            params.getItem(3, third);
            notationitem* it = third.type() == fftItemRef ? third.getItemRef(false, true) : nullptr;
            // A place is only looked for behind a position. An item of any other kind is left as
            // an ordinary parameter for the instance.
            if (it && NOTisItem(it) && it->kind() == 24) {
                place = it;
                first = 4;
            }
        }
    }
    int error = 0;
    // Only these two ids are passed on as a mode; 820 and 922 open with 0.
    int openMode = id == 1037 || id == 1167 ? id : 0;
    void* instance = s.openWindow(cls, name, position, place, params, first, openMode, error);
    setTaskError(cls, error);
    // A failed open has already left its error with the task. The null instance gives an empty
    // reference, and the call still counts as answered.
    answerInstance(result, static_cast<appinst*>(instance));
    return 1;
}

appinst* firstOpenInstance(const CLASSREF& cls, int kind)
{
    const NOTservices& s = services();
    qlockGuard lock;
    appinst* cursor = nullptr;
    while (INSTnextInstance(cursor, cls, false)) {
        // Instances that are closing are passed over, as are those the service does not count as
        // open. Where that service is absent, the rest all count.
        if (cursor->flags & INSTclosing)
            continue;
        if (s.countsAsOpen && !s.countsAsOpen(cursor, kind))
            continue;
        return cursor;
    }
    return nullptr;
}

// 920 and 1077: a new object of the class for the running task, constructed with the call's
// parameters; an object value that owns it, or an object reference.
int newObject(APPFMTclassItem& item, int id, notationparams& params, fldval& result)
{
    const CLASSREF& cls = item.ref();
    CLASSREF r = cls;
    const auto& lib = LIBserviceTable();
    auto* task = lib.currentTask ? static_cast<appinst*>(lib.currentTask()) : nullptr;
    auto* object = new objinst(&r, nullptr, nullptr, 0, 0, task);
    // Has to be in place before the constructor runs, since the object may be gone when that
    // returns. alive is asked before the pointer is used again.
    INSTwatcher watch(object);
    NOTconstructWithParams(*object, params);
    if (!watch.alive() || !OBJfromLevel(object)) {
        // A failed construction is still an answer: an empty value of the type the method would
        // have given.
        result.setEmpty(id == NOTidNew ? fftObject : fftObjRef, 0);
        return 1;
    }
    if (id == NOTidNew) {
        result.setObject(object, true);
        return 1;
    }
    // A reference does not keep the object: it stays with the running task until closed.
    result.setObjRef(new objref(object, true), true);
    return 1;
}

int referencedObjects(APPFMTclassItem& item, notationparams& params, fldval& result)
{
    // Without a parameter the flag is false.
    bool ownTask = params.count() >= 1 && paramLong(params, 1) != 0;
    qlist* list = OBJREFnewList();
    if (!list) {
        result.setEmpty(fftList, 0);
        return 1;
    }
    {
        qlockGuard lock;
        appinst* cursor = nullptr;
        // An instance that is no object is skipped. A row that cannot be added ends the walk, and
        // the list is answered with the rows it has so far.
        while (INSTnextInstance(cursor, item.ref(), false))
            if (objinst* o = OBJfromLevel(cursor))
                if (OBJREFaddRow(*list, *o, ownTask) != 0)
                    break;
    }
    result.setList(list, true, false);
    return 1;
}

// 154: the class record as binary data, read or replaced.
int classRecord(APPFMTclassItem& item, int m2, notationparams& params, fldval& result)
{
    const CLASSREF& cls = item.ref();
    bool there = item.exists();
    switch (m2) {
    case NOTidValue: {
        if (!there)
            return 0;
        std::string bytes;
        // A copy that failed and a record without bytes are answered alike, as an empty binary
        // value.
        if (CLASSREF::copyToHandle(cls, bytes) != 0 || bytes.empty()) {
            result.setEmpty(fftBinary, 0);
        } else {
            result.setData(fftBinary, reinterpret_cast<const unsigned char*>(bytes.data()), int32_t(bytes.size()), 0);
            // setData was given a pointer into bytes, which ends with this block, so the result
            // has to take a copy of its own before that.
            result.makeOwnCopy();
        }
        return 1;
    }
    case NOTidType:
    case NOTidSubType:
    case NOTidLength: NOTtypeConstant(m2, fftBinary, 0, 0, result); return 1;
    case NOTidAssign: {
        if (!there || !APPFMTisValidKind(item.classKind()))
            return 0;
        fldvalbuf v;
        params.get(1, v);
        const unsigned char* bytes = nullptr;
        int32_t length = 0;
        unsigned char* raw = nullptr;
        // A value of another type leaves bytes null; ok then becomes false and the class stays as
        // it was.
        if (v.type() == fftBinary) {
            v.getRaw(raw, length);
            bytes = raw;
        }
        // The string is built only after the pointer and length have passed, as its constructor
        // needs a real pointer and a length that is not negative.
        bool ok = bytes && length >= 1 && !refused(cls) &&
                  CLASSREF::replaceFromHandle(cls, std::string(reinterpret_cast<const char*>(bytes), size_t(length))) == 0;
        if (ok && services().refreshEditors)
            services().refreshEditors(cls.library, cls.number);
        NOTsetBool(result, ok);
        return 1;
    }
    case NOTidCanAssign: NOTsetBool(result, true); return 1;
    default: return 0;
    }
}

int classFlagBit(APPFMTclassItem& item, int id, int m2, notationparams& params, fldval& result)
{
    const CLASSREF& cls = item.ref();
    int32_t bit = id == 121 ? flagBit3 : flagBit4;
    switch (m2) {
    case NOTidValue: NOTsetBool(result, (cls.library->getClassFlags(cls.number) & bit) != 0); return 1;
    case NOTidAssign: {
        bool ok = !refused(cls);
        if (ok) {
            int32_t flags = cls.library->getClassFlags(cls.number);
            // Only the one bit changes. With flags 0x08 and id 124, a nonzero parameter gives
            // 0x18, and a later 0 gives 0x08 again.
            flags = paramLong(params, 1) ? flags | bit : flags & ~bit;
            ok = cls.library->setClassFlags(cls.number, flags) == 0;
            // The store is rebuilt for the whole library, and only after the new flags were
            // written.
            if (ok && services().rebuildComponentStore)
                services().rebuildComponentStore(cls.library);
        }
        NOTsetBool(result, ok);
        return 1;
    }
    case NOTidCanAssign: NOTsetBool(result, true); return 1;
    default: return 0;
    }
}

int announcedColumn(APPFMTclassItem& item, int m2, notationparams& params, fldval& result)
{
    const CLASSREF& cls = item.ref();
    fldvalbuf current;
    cls.library->readClassColumn(cls.number, classColumnAnnounced, current);
    bool ok = false;
    int32_t now = current.getLongConv(ok);
    switch (m2) {
    case NOTidValue: result.setLong(now); return 1;
    case NOTidAssign: {
        int32_t wanted = paramLong(params, 1);
        bool done = true;
        // Assigning the value already there counts as done without a check or a write, so it
        // succeeds even for a class that refuses changes.
        if (wanted != now) {
            done = !refused(cls);
            if (done) {
                fldvalbuf v;
                v.setLong(wanted);
                done = cls.library->writeClassColumn(cls.number, classColumnAnnounced, v) == 0;
            }
            // A rebuild follows only when the class has at least one of the two flag bits; for
            // other classes writing the column is all there is to do.
            if (done && services().rebuildComponentStore &&
                (cls.library->getClassFlags(cls.number) & (flagBit3 | flagBit4)))
                services().rebuildComponentStore(cls.library);
        }
        NOTsetBool(result, done);
        return 1;
    }
    case NOTidCanAssign: NOTsetBool(result, true); return 1;
    default: return 0;
    }
}

bool hasSuperclass(const CLASSREF& cls)
{
    libfile* owner = nullptr;
    int32_t super = 0;
    // The superclass itself is not wanted; only whether one was found is passed on.
    return cls.library->getSuperclass(cls.number, owner, super, nullptr);
}

int inheritPosition(APPFMTclassItem& item, int m2, notationparams& params, fldval& result)
{
    const CLASSREF& cls = item.ref();
    int error = 0;
    APPFMT f(cls.library, cls.number, error);
    if (error)
        return 0;
    switch (m2) {
    case NOTidValue: result.setLong(f.getInheritPosition()); return 1;
    case NOTidAssign: {
        // The position needs a superclass, the same condition NOTidCanAssign answers with. Without
        // one the assignment gives false and nothing is saved.
        bool ok = hasSuperclass(cls) && !refused(cls);
        if (ok) {
            int32_t p = paramLong(params, 1);
            // Negative numbers are raised to 0, so -3 is set as 0.
            f.setInheritPosition(p < 0 ? 0 : int(p));
            f.saveClass(true);
            if (services().refreshEditors)
                services().refreshEditors(cls.library, cls.number);
        }
        NOTsetBool(result, ok);
        return 1;
    }
    case NOTidCanAssign: NOTsetBool(result, hasSuperclass(cls)); return 1;
    default: return 0;
    }
}

int lineValueSlot(APPFMTclassItem& item, int m2, notationparams& params, fldval& result)
{
    const CLASSREF& cls = item.ref();
    int error = 0;
    APPFMT f(cls.library, cls.number, error);
    if (error)
        return 0;
    // The second argument is true for an assignment alone. The slot may be null: a read then
    // answers an empty text, and an assignment false.
    fldval* slot = f.getSlot(slotLineValue, m2 == 9, error);
    switch (m2) {
    case NOTidValue:
        if (slot)
            result.assign(*slot);
        else
            result.setEmptyChar(0);
        // The result is made independent of the slot before it is normalised, so that the class's
        // own value is not altered. It also has to outlast f, which holds the slot.
        result.makeOwnCopy();
        APPFMTnormaliseLineValue(true, result);
        return 1;
    case NOTidCanAssign: {
        fldvalbuf current;
        if (slot)
            current.assign(*slot);
        NOTsetBool(result, APPFMTcanAssignLineValue(true, current));
        return 1;
    }
    case NOTidAssign: {
        bool ok = slot && !refused(cls);
        if (ok) {
            fldvalbuf v;
            params.get(1, v);
            slot->assign(v);
            // v goes at the end of this block, so the slot needs a copy of its own before the
            // class is saved.
            slot->makeOwnCopy();
            f.markSlotChanged(slotLineValue);
            f.saveClass(true);
        }
        NOTsetBool(result, ok);
        return 1;
    }
    default: return 0;
    }
}

// The opening methods (820, 1037, 1167) and the first open instance (922), with their
// descriptions.
int openingMethod(APPFMTclassItem& item, int m1, int m2, int m3, notationparams& params, fldval& result)
{
    const CLASSREF& cls = item.ref();
    const int kind = item.classKind();
    const bool there = item.exists();
    const bool call = params.hasParams();
    // A description depends on the class kind only, so it is given before anything asks whether
    // the class exists.
    if (m2 == 2 && m3 == 0) {
        int text = openDescription(kind, m1);
        if (!text)
            return 0;
        str255 t;
        NOTgetItemText(text, t);
        result.setChar(t, 0);
        return 1;
    }
    if (m1 == 922 && there && m2 != 0 && NOTfollowsReference(m2)) {
        // A name after the first instance is the instance's own.
        fldvalbuf reference;
        answerInstance(reference, firstOpenInstance(cls, kind));
        return NOTcallReferred(reference, m2, m3, params, result);
    }
    if (!there || m2 != 0 || m3 != 0)
        return 0;
    if (m1 == 922) {
        // Asking for the first instance does not need a call when one is open. Only if there is
        // none, and a new one would have to be opened, must the request be a call.
        if (appinst* open = firstOpenInstance(cls, kind)) {
            if (kind == LIBkindWindow || kind == LIBkindRemoteForm) {
                fldvalbuf ignored;
                // Windows and remote forms are sent 821 before they are answered; what that
                // returns is dropped.
                open->callMethod(nullptr, 0, nullptr, 821, nullptr, nullptr, INSTnoParameters, &ignored);
            }
            answerInstance(result, open);
            return 1;
        }
        if (!call)
            return 0;
    } else if (!call)
        return 0;
    return openInstance(item, m1, params, result);
}

// Step 2: the class methods and member groups; 1 when answered.
int classMethod(APPFMTclassItem& item, int m1, int m2, int m3, notationparams& params, fldval& result)
{
    const CLASSREF& cls = item.ref();
    const int kind = item.classKind();
    const bool there = item.exists();
    const bool call = params.hasParams();
    const RECREF& ctx = NOTcallContext(params);
    // A 0 from a case is not a failure. It sends the request on to formatProperty, so a class of
    // the wrong kind or one that is gone answers 0 instead of an empty result.
    switch (m1) {
    case NOTidTaskVarDefs:
        return there && (kind == LIBkindTask || kind == LIBkindRemoteTask)
                   ? variableGroup(item, ownContext(cls), 125, true, m1, m2, m3, params, result)
                   : 0;
    case NOTidInstVarDefs: return there ? variableGroup(item, ownContext(cls), 126, true, m1, m2, m3, params, result) : 0;
    case NOTidClassVarDefs: return there ? variableGroup(item, ownContext(cls), 121, true, m1, m2, m3, params, result) : 0;
    case NOTidClassVars: {
        void* library = nullptr;
        int32_t number = 0;
        // The variables themselves, as opposed to their definitions, are answered only when the
        // call comes from this very class. That is why the caller's context is passed on and not
        // one made by ownContext.
        ctx.getClass(library, number);
        return there && library == cls.library && number == cls.number
                   ? variableGroup(item, ctx, 121, false, m1, m2, m3, params, result)
                   : 0;
    }
    case NOTidFileCols: {
        if (kind != LIBkindFile || !there)
            return 0;
        // A caller in the same library keeps its context; one from another library is given the
        // class's own.
        RECREF use = ctx.owner == cls.library ? ctx : ownContext(cls);
        return variableGroup(item, use, cls.number, false, m1, m2, m3, params, result);
    }
    case 151:
        if (!there)
            return 0;
        // One id serves different groups by kind: the column definitions of a file class, the
        // field group of windows, reports and remote forms, and the lines of the rest.
        if (kind == LIBkindFile)
            return variableGroup(item, ownContext(cls), cls.number, true, m1, m2, m3, params, result);
        if (kind == LIBkindWindow || kind == LIBkindReport || kind == LIBkindRemoteForm) {
            const NOTservices& s = services();
            return s.fieldGroup ? s.fieldGroup(&item, cls, kind, m1, m2, m3, params, result) : 0;
        }
        return APPFMTlineGroup(item, m1, m2, m3, params, result);
    case 152:
        if (!there || (kind != LIBkindWindow && kind != LIBkindRemoteForm) || !services().fieldGroup)
            return 0;
        return services().fieldGroup(&item, cls, kind, m1, m2, m3, params, result);
    case memberStatusBar: {
        if (!there || kind != LIBkindWindow || !services().classStatusBar)
            return 0;
        // The request proper is in m3 here, so that is where a change shows. It is refused before
        // the service is called, which therefore does not see changes to such a class.
        if ((m3 == 9 || m3 == NOTidAdd || m3 == NOTidRemove) && refused(cls)) {
            NOTsetBool(result, false);
            return 1;
        }
        return services().classStatusBar(cls, m2, m3, params, result) ? 1 : 0;
    }
    // Item 0 without an instance stands for the class's own methods, as opposed to those of one of
    // its items.
    case 153: return there ? APPFMTmethodGroup(&item, cls, 0, nullptr, m1, m2, m3, params, result) : 0;
    case 159: return there ? APPFMTinstanceGroup(item, m1, m2, m3, params, result) : 0;
    case NOTidMenuClasses:
        return there && kind == LIBkindWindow ? APPFMTmenuBarGroup(item, m1, m2, m3, params, result) : 0;
    case 532: return there && kind == LIBkindReport ? APPFMTreportSortGroup(item, m1, m2, m3, params, result) : 0;
    case 581: return there && kind == LIBkindFile ? APPFMTfileColumnGroup(item, m1, m2, m3, params, result) : 0;
    case 582: return there && kind == LIBkindFile ? APPFMTconnectedFileGroup(item, m1, m2, m3, params, result) : 0;
    case 121:
    case 124:
        // 121 exists for window classes only, 124 for any kind.
        if (m3 != 0 || !there || (m1 == 121 && kind != LIBkindWindow))
            return 0;
        return classFlagBit(item, m1, m2, params, result);
    case 122: return m3 == 0 && there ? announcedColumn(item, m2, params, result) : 0;
    // Existence is not tested here because classRecord does so itself for reading and assigning,
    // while its requests for type and length can be answered without the class.
    case 154: return m3 == 0 ? classRecord(item, m2, params, result) : 0;
    case 434: return m3 == 0 && there ? inheritPosition(item, m2, params, result) : 0;
    case 820:
    case 1037:
    case 1167:
    case 922: return openingMethod(item, m1, m2, m3, params, result);
    case NOTidNew:
    case 1077:
        // An object is made only by a real call; a mere question about the name returns 0 here.
        if (!there || kind != LIBkindObject || !call || m2 != 0 || m3 != 0)
            return 0;
        return newObject(item, m1, params, result);
    case 982:
        if (!there || kind != LIBkindObject || !call || m2 != 0 || m3 != 0 || !services().newSqlObject)
            return 0;
        return services().newSqlObject(cls, params, result) ? 1 : 0;
    case 990:
        return there && m2 == 0 && m3 == 0 && services().findInClass && services().findInClass(cls, params, result)
                   ? 1
                   : 0;
    case NOTidOpenObjects:
        return there && kind == LIBkindObject && m2 == 0 ? referencedObjects(item, params, result) : 0;
    case NOTidLineValue: return m3 == 0 && there ? lineValueSlot(item, m2, params, result) : 0;
    case 1144: {
        // Asked what it is (its parameter count, its description), the name is described by the
        // common handler; only the call itself recompiles.
        if (!call || m2 != 0 || m3 != 0)
            return 0;
        // A class that is gone counts as error 1, so the answer is false without recompiling.
        int error = there ? CLASSREF::recompile(cls) : 1;
        NOTsetBool(result, error == 0);
        return 1;
    }
    default: return 0;
    }
}

// Step 3: the class's own properties through its format.
int formatProperty(APPFMTclassItem& item, int m1, int m2, int m3, notationparams& params, fldval& result)
{
    const CLASSREF& cls = item.ref();
    if (!item.exists())
        return 0;
    const NOTservices& s = services();
    // For window classes the editor service is asked before a format is opened, and if it answers
    // the format is not needed. While FMTinheriting holds, this step is left out.
    if (!FMTinheriting() && item.classKind() == LIBkindWindow && s.editorAttribute &&
        s.editorAttribute(cls, m1, m2, m3, params, result))
        return 1;
    int error = 0;
    std::unique_ptr<APPFMT> f(APPFMTnewFormatForClass(cls.library, cls.number, error));
    if (!f || error)
        return 0;
    // An inherited property keeps its value: the assignment is answered with 0 and nothing is
    // written, unless FMTinheriting holds.
    if (!FMTinheriting() && m2 == 9 && m3 == 0 && f->isInherited(m1)) {
        result.setLong(0);
        return 1;
    }
    // A change through the format passes the class's change check.
    if (m2 == 9 && refused(cls)) {
        fldvalbuf probe;
        // Asks the format whether it knows the property at all, using request 10 and a throwaway
        // result. A known one is answered false because of the refusal; an unknown one goes on, so
        // that it is not mistaken for a property that exists.
        if (f->classProperty(nullptr, m1, 10, m3, nullptr, probe)) {
            NOTsetBool(result, false);
            return 1;
        }
    }
    if (f->classProperty(&item, m1, m2, m3, &params, result))
        return 1;
    if (m3 == 31) {
        bool ok = false;
        int32_t value = 0;
        if (m2 == 9) {
            // This step has a refusal of its own, since a property unknown to the probe above can
            // still arrive here. It is answered with the number 0, as an assignment here gives a
            // number.
            if (refused(cls)) {
                result.setLong(0);
                return 1;
            }
            value = paramLong(params, 1);
        }
        if (m2 == 0 || m2 == 9 || m2 == 10 || m2 == 11) {
            // value carries parameter 1 for an assignment and is 0 for the other three requests.
            // The assignment's answer is passed on as a number, the others' as true or false.
            int answer = f->inheritedAttribute(m1, m2, value);
            if (m2 == 9)
                result.setLong(answer);
            else
                NOTsetBool(result, answer != 0);
            (void)ok;
            return 1;
        }
    }
    return 0;
}

}  // namespace

int APPFMTclassMethods(APPFMTclassItem& item, int m1, int m2, int m3, notationparams& params, fldval& result)
{
    // The order decides who wins: an id that classMethod answers does not reach the format, even
    // if the format has a property of that number. It also spares formatProperty from opening a
    // format for requests already settled.
    if (classMethod(item, m1, m2, m3, params, result))
        return 1;
    return formatProperty(item, m1, m2, m3, params, result);
}
