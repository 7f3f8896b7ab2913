// The menus a window class installs: see classmenuitem.h.
#include "notation/classmenuitem.h"

#include <new>
#include <string>
#include <vector>

#include "core/errors.h"
#include "library/classformat.h"
#include "library/classref.h"
#include "library/libfile.h"
#include "notation/childlists.h"
#include "notation/classitem.h"
#include "notation/classmethods.h"
#include "notation/errnums.h"
#include "notation/libraryitem.h"
#include "notation/names.h"
#include "notation/params.h"
#include "notation/services.h"
#include "rows/crb.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

// Answers requests about the menus installed by a window class, both for the list as a group and
// for one entry of it. A request opens the class's format, takes the list from presentList and
// checks the entry number against the rows it finds there. Names coming in pass through
// storedMenuName to the stored form, and names going out pass through entryName to the displayed
// one. A change first has to get past refused, and a new name past nameIsFree as well; the list is
// then edited in place and written by saveList. Entry items are built below a group step that
// memberParent or NOTnewClassMenuParent supplies.
constexpr int colMenuBarFlags = 19;
constexpr int colMenuBarList = 24;
// One bit of the long in colMenuBarFlags, so it is set by OR with the value already there, which
// leaves the other bits alone.
constexpr int menuBarPresent = 0x80;
// Both ends belong to the range: storedMenuName tries 102 to 117, sixteen numbers in all.
constexpr int firstStandardMenu = 102;
constexpr int lastStandardMenu = 117;
constexpr int idMenuText = 444;
// The syntax text of the group's add, insert and remove.
constexpr int groupSyntax = 257;

bool refused(const CLASSREF& ref) { return FMTcheckChange(ref) != 0; }

// The entry list in its column of the class's property record (made when asked); null otherwise.
qlist* menuList(APPFMT& f, bool create)
{
    // The record is widened only when a list is to be made; a plain read leaves its shape alone.
    crb* row = f.getPropertyRecord();
    if (!row || (create && !row->growColumns(colMenuBarList)))
        return nullptr;
    fldval* v = row->getFieldVal(colMenuBarList, create);
    if (!v)
        return nullptr;
    // A value of another type, or one that yields no list, counts as no list: a read answers null,
    // while a creating call goes on to put a new list there.
    if (v->type() == fftList)
        if (qlist* list = v->getList(false, true, false))
            return list;
    if (!create)
        return nullptr;
    // The menu's text is in the first column; entryText and setEntry count columns from 1.
    const LSTcolumnDesc columns[] = {{fftChar, 0, 255, 0}, {20, 0, 0, 0}};
    qlist* list = qlist::newFromDef(columns);
    if (!list)
        return nullptr;
    // The pointer handed to the value is also the one returned, so the caller goes on filling the
    // list through it and saves afterwards.
    v->setList(list, true, false);
    row->markChanged(colMenuBarList);
    return list;
}

// The list while the class keeps one (its menu bar flag set); null otherwise.
qlist* presentList(APPFMT& f, crb* row)
{
    // A null row, passed when the format did not open, ends the test before f is used. A clear
    // flag hides the list even when the column still has rows, and callers then count no entries.
    return row && (row->getLong(colMenuBarFlags) & menuBarPresent) ? menuList(f, false) : nullptr;
}

std::string entryText(qlist& list, int32_t row)
{
    fldvalbuf v;
    list.getColVal(row, 1, fftChar, 0, v);
    str255 t;
    v.getChar(t);
    // Copied by pointer and length, so the text needs no terminating zero.
    return std::string(reinterpret_cast<const char*>(t.chars()), size_t(t.length()));
}

bool setEntry(qlist& list, int32_t row, const std::string& text)
{
    fldvalbuf v;
    str255 t;
    t.set(text.data(), int(text.size()), STRtagInternal);
    v.setChar(t, 0);
    return list.assignCell(row, 1, v) == 0;
}

std::string paramString(const notationparams& params, int n)
{
    str255 text;
    NOTparamText(params, n, text);
    return std::string(reinterpret_cast<const char*>(text.chars()), size_t(text.length()));
}

int32_t paramLong(const notationparams& params, int n)
{
    fldvalbuf v;
    params.get(n, v);
    bool ok = false;
    // Whether the conversion worked is not passed on; the request for a member by number checks
    // the range of what comes back.
    return v.getLongConv(ok);
}

// "*" and the displayed name of a standard menu; empty when not available.
std::string standardMenuText(int n)
{
    const NOTservices& s = NOTserviceTable();
    str255 name;
    // The empty text matters to storedMenuName, which skips it, so a number without a name is not
    // offered as a match.
    if (!s.standardMenuName || !s.standardMenuName(n, name))
        return "";
    return "*" + std::string(reinterpret_cast<const char*>(name.chars()), size_t(name.length()));
}

// An entry as its name is shown and compared: "*" and a number stands for "*" and the menu's name.
std::string entryName(const std::string& entry)
{
    // A lone "*" has no number behind it and is returned as it stands. For "*105" the digits give
    // 105, and the answer is "*" with that menu's name.
    if (entry.size() > 1 && entry[0] == '*')
        try {
            return standardMenuText(std::stoi(entry.substr(1)));
        } catch (...) {}
    // Also reached when std::stoi throws, because no number follows the star or it does not fit an
    // int; the entry is then shown as stored.
    return entry;
}

bool sameName(const std::string& a, const std::string& b)
{
    str255 x, y;
    x.set(a.data(), int(a.size()), STRtagInternal);
    y.set(b.data(), int(b.size()), STRtagInternal);
    // The lengths have to agree as well, so a name does not match a longer one that merely begins
    // with it.
    return x.length() == y.length() && x.compare(y, true) == 0;
}

// The name an entry may take: "*" and a standard menu's number for "*" and its name, a menu class
// of the window's library as it is; empty when it names no installable menu.
std::string storedMenuName(const CLASSREF& cls, const std::string& given)
{
    if (!given.empty() && given[0] == '*') {
        // Rebuilds the displayed text of one standard menu after another until one matches: if the
        // given text equals that of 104, "*104" is stored. A number typed in its place gets no
        // special treatment, since the comparison is with displayed names only.
        for (int n = firstStandardMenu; n <= lastStandardMenu; ++n)
            if (std::string text = standardMenuText(n); !text.empty() && sameName(text, given))
                return "*" + std::to_string(n);
        return {};
    }
    str255 name;
    name.set(given.data(), int(given.size()), STRtagInternal);
    int32_t number = 0;
    int kind = 0;
    // An empty name stops before the search. The search is not limited to menus, so the kind is
    // tested after it, and a window class of that name gives the empty text.
    return !given.empty() && cls.library->findClassByName(name, number, kind, true, true) && kind == LIBkindMenu
               ? given
               : std::string{};
}

// Whether no entry but `except` (0: none) holds the name.
bool nameIsFree(qlist* list, const std::string& stored, int32_t except)
{
    // A missing list has no rows, so any name is free in it. The rows are compared in stored form,
    // which is why callers pass the result of storedMenuName.
    const int32_t count = list ? list->rowCount() : 0;
    for (int32_t r = 1; r <= count; ++r)
        if (r != except && sameName(entryText(*list, r), stored))
            return false;
    return true;
}

void saveList(APPFMT& f, crb& row)
{
    // The column and the property slot are both marked before saveClass, so that the save finds
    // them marked.
    row.markChanged(colMenuBarList);
    f.markSlotChanged(FMTslotProperties);
    f.saveClass(true);
}

uint16_t* entryChildren()
{
    // Static, because the pointer made from it goes to the base constructor and a local vector's
    // memory would end with this call.
    static std::vector<uint16_t> store;
    return NOTownChildList(store, {idMenuText});
}

template <class T>
T* madeOrFatal(T* item, int line)
{
    // Items are made with std::nothrow, so a failed allocation arrives here as null. The number
    // passed in tells the place: 1104 for a copy, 1211 for a new entry.
    if (!item)
        ERRoutOfMemory("DMNOTE5", line);
    return item;
}

// The group step a member made for the call hangs under: a copy of the path that reached the group,
// else a new default group.
notationitem* memberParent(const notationparams& params, int groupId, const CLASSREF& cls)
{
    notationitem* path = params.item && NOTisItem(params.item) ? params.item->findAncestor(groupId, groupId) : nullptr;
    // A step with the group's id but of another kind is not the group itself, so the search
    // resumes above it until a plain step or the top of the path is reached.
    while (path && path->kind() != NOTkindPlain)
        path = path->parent() ? path->parent()->findAncestor(groupId, groupId) : nullptr;
    if (path)
        if (notationitem* copy = path->clone())
            return copy;
    return NOTnewClassMenuParent(NOTcallContext(params), cls.library, cls.number);
}

void answerEntry(fldval& result, const notationparams& params, int groupId, const CLASSREF& cls, int32_t entry)
{
    notationitem* parent = memberParent(params, groupId, cls);
    result.setItemRef(NOTnewClassMenuItem(NOTcallContext(params), cls.library, cls.number, entry, parent, 0), true);
}

// Parameter n as an entry of the class's list.
bool entryParameter(const notationparams& params, int n, const CLASSREF& cls, int32_t& entry)
{
    fldvalbuf v;
    // Only the item's type and class are checked here. The entry number may lie past the end of
    // the list, so callers compare it with their count.
    params.getItem(n, v);
    notationitem* it = v.type() == fftItemRef ? v.getItemRef(false, true) : nullptr;
    return it && NOTclassMenuEntryOf(it, cls, entry);
}

}  // namespace

classmenuitem::classmenuitem(const CLASSREF& cls, int32_t entry, notationitem* parent, int16_t id,
                             uint32_t* serialOut)
    : notationitem(NOTkindClassMenu, parent, id, entryChildren(), serialOut), cls_(cls), entry_(entry)
{
}

notationitem* classmenuitem::duplicate(uint32_t* serialOut)
{
    // The copy takes over class, entry, id and flags but has no parent; placing it in a path is
    // left to the caller.
    auto* copy = madeOrFatal(new (std::nothrow) classmenuitem(cls_, entry_, nullptr, id(), serialOut), 1104);
    giveFlagsTo(*copy);
    return copy;
}

bool classmenuitem::isSameItem(const RECREF&, notationitem* other)
{
    // The cast gives null for a null pointer as well as for another type, and both count as
    // different. Parent and id play no part: two items for entry 2 of one class are equal wherever
    // they hang.
    auto* o = dynamic_cast<classmenuitem*>(other);
    return o && o->kind() == kind() && o->cls_.library == cls_.library && o->cls_.number == cls_.number &&
           o->entry_ == entry_;
}

int classmenuitem::callMethod(int m1, int m2, int m3, notationparams& params, fldval& result)
{
    if (m3 != 0 || !CLASSREF::exists(cls_))
        return notationitem::callMethod(m1, m2, m3, params, result);
    int error = 0;
    APPFMT f(cls_.library, cls_.number, error);
    crb* row = error ? nullptr : f.getPropertyRecord();
    qlist* list = presentList(f, row);
    const int32_t count = list ? list->rowCount() : 0;
    // The list may have shrunk since the item was made: with three rows left, an item for entry 4
    // gets the base's answers. As a missing list counts 0, this test also guarantees that list is
    // not null further down.
    if (entry_ < 1 || entry_ > count)
        return notationitem::callMethod(m1, m2, m3, params, result);
    const RECREF& ctx = NOTcallContext(params);
    switch (m1) {
    case NOTidValue:
        if (m2 != 0)
            break;
        // With a null parent the new item gets a path of its own, sharing nothing with this one.
        result.setItemRef(NOTnewClassMenuItem(ctx, cls_.library, cls_.number, entry_, nullptr, 0), true);
        return 1;
    case NOTidGroup:
        if (m2 == 0)
            result.setItemRef(NOTnewClassMenuParent(ctx, cls_.library, cls_.number), true);
        else if (m2 == NOTidAvailable)
            result.setLong(1);
        else
            break;
        return 1;
    case NOTidIdent:
        if (m2 != 0 && m2 != NOTidAvailable)
            break;
        result.setLong(m2 == 0 ? entry_ : 1);
        return 1;
    case NOTidName:
    case idMenuText: {
        if (m2 == 0) {
            str255 t;
            const std::string name = entryName(entryText(*list, entry_));
            t.set(name.data(), int(name.size()), STRtagInternal);
            result.setChar(t, 0);
            return 1;
        }
        if (m2 == 10) {
            NOTsetBool(result, true);
            return 1;
        }
        if (m2 != 9)
            break;
        // A name another entry holds is refused; the entry's own name is taken again.
        const std::string stored = storedMenuName(cls_, paramString(params, 1));
        bool ok = !stored.empty() && !refused(cls_) && nameIsFree(list, stored, entry_);
        if (ok) {
            ok = setEntry(*list, entry_, stored);
            saveList(f, *row);
        }
        // A refused name is still an answered call: the result is false and the return value 1, so
        // the base is not asked.
        NOTsetBool(result, ok);
        return 1;
    }
    default: break;
    }
    return notationitem::callMethod(m1, m2, m3, params, result);
}

notationitem* NOTnewClassMenuItem(const RECREF& ctx, tqappfile* library, int32_t classNumber, int32_t entry,
                                  notationitem* parent, int16_t id)
{
    if (!parent)
        parent = NOTnewClassMenuParent(ctx, library, classNumber);
    return madeOrFatal(new (std::nothrow) classmenuitem(CLASSREF{library, classNumber}, entry, parent, id), 1211);
}

notationitem* NOTnewClassMenuParent(const RECREF& ctx, tqappfile* library, int32_t classNumber)
{
    notationitem* cls = APPFMTnewClassItem(ctx, library, classNumber, LIBkindWindow, nullptr, 0);
    notationitem* group = cls ? cls->createChild(ctx, int16_t(NOTidMenuClasses), false) : nullptr;
    if (!group) {
        // Without a group nothing holds the class item, so it is deleted here; it may be null
        // itself, which delete permits.
        delete cls;
        ERRoutOfMemory("DMNOTE5", 1204);
    }
    return group;
}

bool NOTclassMenuEntryOf(notationitem* item, const CLASSREF& cls, int32_t& entry)
{
    // The cast reads the object, so NOTisItem has to accept the pointer first.
    auto* e = NOTisItem(item) ? dynamic_cast<classmenuitem*>(item) : nullptr;
    if (!e || e->ref().library != cls.library || e->ref().number != cls.number)
        return false;
    entry = e->entry();
    return true;
}

int APPFMTmenuBarGroup(APPFMTclassItem& item, int groupId, int m2, int m3, notationparams& params, fldval& result)
{
    const CLASSREF& cls = item.ref();
    int error = 0;
    APPFMT f(cls.library, cls.number, error);
    crb* row = error ? nullptr : f.getPropertyRecord();
    qlist* list = presentList(f, row);
    const int32_t count = list ? list->rowCount() : 0;
    // Past this point row is not null, but list may be, and count is then 0.
    if (!row || m3 != 0)
        return NOTgetCommonProperty(&item, NOTkindClassMenu, groupSyntax, 0, 0, groupId, m2, m3, params, result);
    // 0 stands for "no such entry", and a number past the end is treated alike. With two entries,
    // next after entry 2 asks for 3 and gets an empty reference, which ends a walk.
    auto member = [&](int32_t n) {
        if (n >= 1 && n <= count)
            answerEntry(result, params, groupId, cls, n);
        else
            NOTsetEmptyRef(result);
    };
    switch (m2) {
    case NOTidValue: {
        notationitem* base = item.clone();
        if (base)
            result.setItemRef(NOTnewPlainItem(int16_t(groupId), base), true);
        else
            NOTsetEmptyRef(result);
        return 1;
    }
    case NOTidCount: result.setLong(count); return 1;
    case NOTidFindName: {
        const std::string wanted = paramString(params, 1);
        // Displayed names are compared, so "*" and a standard menu's name finds the entry that is
        // stored by number. The first match ends the loop.
        int32_t found = 0;
        for (int32_t r = 1; r <= count && !found; ++r)
            if (sameName(entryName(entryText(*list, r)), wanted))
                found = r;
        member(found);
        return 1;
    }
    case NOTidMember: member(paramLong(params, 1)); return 1;
    case NOTidFirst: member(1); return 1;
    case NOTidNext: {
        int32_t at = 0;
        member(entryParameter(params, 1, cls, at) && at >= 1 ? at + 1 : 0);
        return 1;
    }
    case NOTidAdd:
    case NOTidInsertBefore:
    case NOTidInsertAfter: {
        // 45 and 46 insert before or after the entry given as parameter 1; the name follows.
        int32_t position = count + 1;
        int first = 1;
        if (m2 != NOTidAdd) {
            int32_t at = 0;
            if (!entryParameter(params, 1, cls, at) || at < 1 || at > count) {
                NOTsetBool(result, false);
                return 1;
            }
            // At entry 2, before gives position 2 and after gives 3. After the last entry equals
            // count + 1, the same place as add.
            position = m2 == NOTidInsertBefore ? at : at + 1;
            first = 2;
        }
        const std::string stored = storedMenuName(cls, paramString(params, first));
        // The count is the one before the insertion, so the last insertion accepted brings the
        // list to exactly APPFMTmaxMenuBar entries.
        bool ok = !stored.empty() && count < APPFMTmaxMenuBar && !refused(cls) && nameIsFree(list, stored, 0);
        if (ok) {
            // The list is made only once the tests have passed, so a refused call adds nothing to
            // the record.
            if (!list)
                list = menuList(f, true);
            int32_t added = 0;
            ok = list && list->insertRow(position, nullptr, 0, &added) == 0 &&
                 setEntry(*list, added ? added : position, stored);
            if (ok) {
                // presentList ignores the list until this bit is set, so without it the first menu
                // added would not be seen by the next request.
                row->setLong(colMenuBarFlags, row->getLong(colMenuBarFlags) | menuBarPresent);
                row->markChanged(colMenuBarFlags);
                saveList(f, *row);
            }
        }
        NOTsetBool(result, ok);
        return 1;
    }
    case NOTidRemove: {
        int32_t at = 0;
        // The upper bound also covers a missing list: its count is 0, no entry number passes, and
        // deleteRow is not reached with null.
        bool ok = entryParameter(params, 1, cls, at) && at >= 1 && at <= count && !refused(cls);
        if (ok) {
            list->deleteRow(at);
            saveList(f, *row);
        }
        NOTsetBool(result, ok);
        return 1;
    }
    default: return NOTgetCommonProperty(&item, NOTkindClassMenu, groupSyntax, 0, 0, groupId, m2, m3, params, result);
    }
}
