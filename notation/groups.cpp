// The member protocol: the group methods 50 to 54 over any group, and the names group (id 27)
// whose members are the ids an item accepts.
#include <algorithm>
#include <memory>
#include <vector>

#include "calc/rowcontext.h"
#include "calc/services.h"
#include "calc/valueref.h"
#include "core/locale.h"
#include "core/threadrec.h"
#include "notation/childlists.h"
#include "notation/errnums.h"
#include "notation/instanceitem.h"
#include "notation/item.h"
#include "notation/names.h"
#include "notation/params.h"
#include "notation/resolve.h"
#include "notation/services.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

const RECREF& paramContext(const notationparams& params)
{
    static const RECREF none;
    return params.context ? *params.context : none;
}

// The item a member reference holds; null when it holds none or an empty plain item.
notationitem* memberItem(fldval& member)
{
    if (member.type() != fftItemRef)
        return nullptr;
    notationitem* it = member.getItemRef(false, true);
    return it && NOTisItem(it) && !it->isEmptyPlain() ? it : nullptr;
}

// Asks the group for its first member (42), or the member after current (47).
void firstMember(notationitem* group, const notationparams& params, fldval& out)
{
    out.setEmpty(fftItemRef, 0);
    group->invoke(42, 0, 0, paramContext(params), 127, 255, nullptr, NOTnoParams, out, params.request);
}

void nextMember(notationitem* group, const notationparams& params, fldval& current, fldval& out)
{
    fldval* one[1] = {&current};
    out.setEmpty(fftItemRef, 0);
    group->invoke(47, 0, 0, paramContext(params), 127, 255, one, -1, out, params.request);
}

// The list behind a reference parameter (a list variable); null when there is none.
qlist* listOfParameter(const notationparams& params, int n, fldvalbuf& holder)
{
    FVALREF ref;
    if (!params.getRef(n, ref))
        return nullptr;
    const CALCdata& data = CALCdataOps();
    if (!data.read)
        return nullptr;
    data.read(paramContext(params).getTransaction(), ref, holder);
    return holder.type() == fftList ? holder.getList(false, true, false) : nullptr;
}

// Parameter n evaluated for a member. A member that is a row of a list stands a row context on
// its row for the time (calc/rowcontext.h), so the calculation reads the row's columns; rows keeps
// the context from one member to the next.
void memberValue(const notationparams& params, int n, notationitem* member, fldval& out,
                 std::unique_ptr<DMvarIter>& rows)
{
    // $cmember names this member while the calculation runs.
    struct memberRoot {
        notationitem* old;
        explicit memberRoot(notationitem* it) : old(NOTsetMemberRoot(it)) {}
        ~memberRoot() { NOTsetMemberRoot(old); }
    } root(member);
    int32_t line = 0;
    qlist* list = member->kind() == NOTkindListLine ? member->listLineOf(line) : nullptr;
    if (!list || line < 1) {
        params.get(n, out, member);
        return;
    }
    if (!rows || rows->list() != list)
        rows = std::make_unique<DMvarIter>(*list, paramContext(params));
    DMvarIterScope scope(*rows, nullptr, line);
    params.get(n, out, member);
}

// The columns of a new list, from the values the calculations give for the first member.
void defineColumns(qlist& list, const notationparams& params, int first, int calculations, notationitem* member,
                   std::unique_ptr<DMvarIter>& rows)
{
    for (int i = 0; i < calculations; ++i) {
        fldvalbuf v;
        memberValue(params, first + i, member, v, rows);
        fftdesc type;
        // A constant, or a value of no type, makes a character column.
        bool character = v.type() == fftConstant || v.type() == fftEmpty;
        type.type = character ? fftChar : v.type();
        type.subtype = int16_t(character ? 0 : v.subtype());
        type.length = 100000000;
        list.addColumn(nullptr, type);
    }
}

void clearThreadError()
{
    if (qthreadrec* r = THRVrecord()) {
        r->errorCode = 0;
        r->errorText.set("", STRtagInternal);
    }
}

bool threadErrorSet()
{
    qthreadrec* r = THRVrecord();
    return r && r->errorCode != 0;
}

}  // namespace

int NOTgroupMethod(int method, notationitem* group, notationparams& params, fldval& result)
{
    if (!group) {
        if (method == 50)
            result.setList(new qlist(), true, false);
        else
            result.setLong(0);
        return 1;
    }
    qlist* list = nullptr;
    fldvalbuf listHolder;
    int first = method == 50 ? 1 : method == 51 ? 2 : 3;
    int32_t line = 0;
    if (method == 50)
        list = new qlist();
    else if (method == 51 || method == 52) {
        list = listOfParameter(params, 1, listHolder);
        if (!list) {
            result.setLong(0);
            return 1;
        }
        if (method == 52) {
            fldvalbuf at;
            params.get(2, at);
            line = at.getLong();
            if (line < 1)
                line = 1;
        }
    }
    int calculations = method == 53 ? 0 : params.count() - first + 1;
    if (calculations < 0)
        calculations = 0;
    if ((method == 51 || method == 52) && calculations > list->colCnt())
        calculations = list->colCnt();
    int32_t counted = 0;
    std::unique_ptr<DMvarIter> rows;
    fldvalbuf member;
    firstMember(group, params, member);
    for (notationitem* it = memberItem(member); it; it = memberItem(member)) {
        ++counted;
        if (method != 53) {
            if (method == 50 && counted == 1)
                defineColumns(*list, params, first, calculations, it, rows);
            int32_t row = 0;
            int error = method == 52 ? list->insertRow(line, nullptr, 0, &row) : list->addRow(&row);
            if (error || row < 1)
                break;
            if (method == 52)
                line = row + 1;
            for (int i = 0; i < calculations; ++i) {
                fldvalbuf v;
                memberValue(params, first + i, it, v, rows);
                list->putColVal(row, i + 1, v);
            }
        }
        fldvalbuf next;
        nextMember(group, params, member, next);
        member.take(next);
    }
    if (method == 50)
        result.setList(list, true, false);
    else if (method == 53)
        result.setLong(counted);
    else
        result.setLong(1);
    return 1;
}

int NOTsendToAll(notationitem* group, notationparams& params, fldval& result)
{
    if (!group) {
        result.setLong(0);
        return 1;
    }
    int parameters = params.count();
    fldvalbuf member;
    firstMember(group, params, member);
    // The quiet flag holds for the whole walk; a member's calculation may send to all again.
    qthreadrec* thread = THRVrecord();
    bool quietSet = false;
    uint8_t oldQuiet = 0;
    if (parameters >= 3 && memberItem(member) && thread) {
        fldvalbuf quiet;
        params.get(3, quiet, memberItem(member));
        oldQuiet = thread->quietMissingMethods;
        thread->quietMissingMethods = quiet.getBool() == fvbYes ? 1 : 0;
        quietSet = true;
    }
    int32_t counted = 0, failed = 0;
    std::unique_ptr<DMvarIter> rows;
    while (notationitem* it = memberItem(member)) {
        // The next member first, so that a calculation that removes this one ends nothing.
        fldvalbuf next;
        nextMember(group, params, member, next);
        int32_t line = 0;
        if (it->kind() == NOTkindListLine)
            if (qlist* list = it->listLineOf(line); list && line > 0)
                list->setCurRow(line);
        bool take = true;
        if (parameters >= 2) {
            fldvalbuf condition;
            memberValue(params, 2, it, condition, rows);
            take = condition.getBool() == fvbYes;
        }
        if (take) {
            ++counted;
            clearThreadError();
            notationitem* old = NOTsetMemberRoot(it);
            fldvalbuf scratch;
            memberValue(params, 1, it, scratch, rows);
            NOTsetMemberRoot(old);
            if (threadErrorSet())
                ++failed;
        }
        member.take(next);
    }
    if (failed < counted || counted == 0)
        clearThreadError();
    if (quietSet && (thread = THRVrecord()) != nullptr)
        thread->quietMissingMethods = oldQuiet;
    result.setLong(counted);
    return 1;
}

// ---- the names group ---------------------------------------------------------------------------------

namespace {

inline constexpr int lastNotationId = 1178;

struct nameEntry {
    str255 key;  // upper case, internal set
    uint16_t id;
};

// Every named id, sorted by name once; ids sharing a name keep their numeric order.
const std::vector<nameEntry>& nameTable()
{
    static const std::vector<nameEntry> table = [] {
        std::vector<nameEntry> t;
        for (int id = 1; id <= lastNotationId; ++id) {
            nameEntry e;
            NOTgetItemName(id, e.key);
            if (e.key.isEmpty() || e.key.chars()[0] != '$')
                continue;
            e.key.convertCharset(STRtagInternal);
            e.key.upper();
            e.id = uint16_t(id);
            t.push_back(e);
        }
        std::stable_sort(t.begin(), t.end(), [](const nameEntry& a, const nameEntry& b) {
            return LOCcompareBytes(a.key.chars(), a.key.length(), b.key.chars(), b.key.length()) < 0;
        });
        return t;
    }();
    return table;
}

}  // namespace

int NOTfindNameId(int charset, const unsigned char* name, int32_t length)
{
    if (!name || length < 2 || length > 255 || name[0] != '$')
        return 0;
    str255 key;
    key.set(name, length, charset);
    key.convertCharset(STRtagInternal);
    key.upper();
    const std::vector<nameEntry>& t = nameTable();
    auto at = std::lower_bound(t.begin(), t.end(), key, [](const nameEntry& e, const str255& k) {
        return LOCcompareBytes(e.key.chars(), e.key.length(), k.chars(), k.length()) < 0;
    });
    return at != t.end() && LOCcompareBytes(at->key.chars(), at->key.length(), key.chars(), key.length()) == 0 ? at->id
                                                                                                               : 0;
}

int NOTidOfName(fldval& name)
{
    str255 text;
    name.getChar(text);
    return NOTfindNameId(text.tag(), text.chars(), text.length());
}

namespace {

// An owned reference to a new plain item with the id under a clone of the item.
bool memberRef(notationitem* item, int id, fldval& result)
{
    notationitem* base = item->clone();
    if (!base)
        return false;
    result.setItemRef(NOTnewPlainItem(int16_t(id), base), true);
    return true;
}

// The id after e in the list, skipping 13, 26 and 57 and, once e is 60 or more, every id below 60.
int idAfter(uint16_t* list, int e)
{
    int n = NOTchildCount(list);
    int at = NOTchildPosition(list, e);
    if (!at)
        return 0;
    for (int i = at + 1; i <= n; ++i) {
        int id = list[i];
        if (id == NOTidCObj || id == NOTidObj || id == NOTidCMember || (e >= 60 && id < 60))
            continue;
        return id;
    }
    return 0;
}

// The member-name item the instance offers for a name (compared without regard to case), or null.
template <typename Next>
notationitem* ownMethodNamed(notationitem* object, const str255& name, const Next& next)
{
    str255 wanted = name;
    wanted.convertCharset(STRtagInternal);
    wanted.upper();
    for (notationitem* at = next(object, nullptr); at;) {
        fldvalbuf held;
        held.assign(static_cast<membernameitem*>(at)->name());
        str255 text;
        held.getChar(text);
        text.convertCharset(STRtagInternal);
        text.upper();
        if (text.length() == wanted.length() && text.compare(wanted, false) == 0)
            return at;
        notationitem* following = next(object, at);
        delete at;
        at = following;
    }
    return nullptr;
}

int firstIdAbove59(uint16_t* list)
{
    int n = NOTchildCount(list);
    for (int i = 1; i <= n; ++i)
        if (list[i] >= 60)
            return list[i];
    return 0;
}

}  // namespace

int notationitem::namesGroup(int m2, int m3, notationparams& params, fldval& result)
{
    const NOTservices& s = NOTserviceTable();
    if (m3 == 0) {
        if (m2 == 0) {
            notationitem* step = params.item ? params.item->findAncestor(27, 27) : nullptr;
            notationitem* copy = step ? step->clone() : nullptr;
            if (copy)
                result.setItemRef(copy, true);
            else
                result.setEmpty(fftItemRef, 0);
            return 1;
        }
        if (m2 == 40) {
            fldvalbuf name;
            params.get(1, name);
            str255 text;
            name.getChar(text);
            int id = NOTfindNameId(text.tag(), text.chars(), text.length());
            notationitem* base = id ? clone() : nullptr;
            notationitem* child = base ? base->createChild(paramContext(params), int16_t(id), true) : nullptr;
            if (child) {
                result.setItemRef(child, true);
                return 1;
            }
            delete base;
            // A name of the object's own (a method of its class) is the member the instance offers
            // under that name.
            if (!id && text.length() > 1 && text.chars()[0] == '$' && !NOTisBelowId26(this) && s.nextMethodNameItem)
                if (notationitem* found = ownMethodNamed(this, text, s.nextMethodNameItem)) {
                    result.setItemRef(found, true);
                    return 1;
                }
        } else if (m2 == 42) {
            // The names sort before the walk reaches an id of 60 or more only when one of the
            // lower ids comes first; when none does, the instance's own methods come first, or
            // they would never be offered.
            const int first = NOTchildCount(children()) > 0 ? NOTchildAt(children(), 1) : 0;
            if (first >= 60 && !params.mayUseInternalIds() && s.nextMethodNameItem)
                if (notationitem* offered = s.nextMethodNameItem(this, nullptr)) {
                    result.setItemRef(offered, true);
                    return 1;
                }
            if (first && memberRef(this, first, result))
                return 1;
        } else if (m2 == 47) {
            fldvalbuf current;
            params.get(1, current);
            notationitem* member = memberItem(current);
            if (member && member->kind() == NOTkindMemberName) {
                notationitem* next = s.nextMethodNameItem ? s.nextMethodNameItem(this, member) : nullptr;
                if (next) {
                    result.setItemRef(next, true);
                    return 1;
                }
                int id = firstIdAbove59(children());
                if (id && memberRef(this, id, result))
                    return 1;
            } else if (member) {
                int e = member->id();
                int id = idAfter(children(), e);
                if (id && e < 60 && id >= 60 && !params.mayUseInternalIds() && s.nextMethodNameItem)
                    if (notationitem* offered = s.nextMethodNameItem(this, nullptr)) {
                        result.setItemRef(offered, true);
                        return 1;
                    }
                if (id && memberRef(this, id, result))
                    return 1;
            }
        }
        if (m2 == 40 || m2 == 42 || m2 == 47)
            return NOTgetCommonProperty(this, 0, 0, 1, 0, 27, m2, m3, params, result);
    }
    return NOTgetCommonProperty(this, 0, 0, 0, 0, 27, m2, m3, params, result);
}
