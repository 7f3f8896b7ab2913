// Variable groups and variable definition items: see vargroups.h.
#include "notation/vargroups.h"

#include <vector>

#include "calc/vartable.h"
#include "core/memory.h"
#include "core/strings.h"
#include "datafile/dmforwards.h"
#include "library/classformat.h"
#include "library/classref.h"
#include "library/libfile.h"
#include "notation/childlists.h"
#include "notation/classitem.h"
#include "notation/errnums.h"
#include "notation/indexitem.h"
#include "notation/libraryitem.h"
#include "notation/names.h"
#include "notation/params.h"
#include "notation/rootitem.h"
#include "notation/services.h"
#include "notation/tokenwriter.h"
#include "notation/variableitem.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

// The name a column without one reads as.
const char* const unnamedColumn = "#???";
// The description of a column's index ($indexof).
constexpr int textIndexOfColumn = 1923;

// Both ranges include their ends: 99 and 256 are file kinds, 100 and 255 are not. Only these kinds
// have a tag, column flags and indexes in the code below.
bool isFileKind(int32_t kind) { return (kind >= 1 && kind <= 99) || (kind >= 256 && kind <= 0x3FFFEFFF); }
// The variables of these kinds are given: the group refuses to add or remove them, and their
// definition items refuse assignment.
bool isFixedKind(int32_t kind) { return kind == REFkindHash || kind == REFkindParameter; }
// Only for these kinds does a definition item accept an initial calculation or look up the class
// of a list.
bool classBoundKind(int32_t kind)
{
    return kind == REFkindClassVar || kind == REFkindTaskVar || kind == REFkindInstanceVar || kind == REFkindLocal;
}

// The change check of the class that owns the definitions (1551 for a read-only class).
bool definitionMayChange(const RECREF& ctx, int32_t kind)
{
    CLASSREF cls = NOTvariableClass(ctx, kind);
    // With no class behind the definitions the library itself is asked; a context without an owner
    // may be changed.
    if (!cls.library)
        return NOTlibraryMayChange(NOTopenLibrary(ctx.owner)) || !ctx.owner;
    return FMTcheckChange(cls) == 0;
}

// Definitions of task and instance variables are the class's: they need no instance, only a
// class that is there.
bool definitionContextUsable(const RECREF& ctx, int32_t kind)
{
    if (kind == REFkindTaskVar || kind == REFkindInstanceVar)
        return CLASSREF::exists(NOTvariableClass(ctx, kind));
    return NOTvariableContextUsable(ctx, kind);
}

// A definition held for one call: freed on leaving when owned.
struct heldDefinition {
    recdef* def = nullptr;
    bool owned = false;
    heldDefinition(const RECREF& ctx, int32_t kind, int16_t method, int16_t line, bool definition)
    {
        def = NOTgetVarDefinition(ctx, kind, method, line, definition, owned);
    }
    ~heldDefinition()
    {
        // A definition with owned false is borrowed, for example from running variables, and must
        // stay alive after this call.
        if (def && owned)
            RECDEFdelete(def);
    }
    // A copy would delete the same definition a second time.
    heldDefinition(const heldDefinition&) = delete;
    heldDefinition& operator=(const heldDefinition&) = delete;
};

// Reads at most two digits and moves at past them; -1 when there are none. From "123" it reads 12
// and leaves at on the 3, which the caller then finds to be no valid ending.
int digitsAt(const unsigned char* c, int length, int& at)
{
    int value = 0, count = 0;
    while (at < length && count < 2 && c[at] >= '0' && c[at] <= '9') {
        value = value * 10 + (c[at] - '0');
        ++at;
        ++count;
    }
    return count ? value : -1;
}

}  // namespace

// Accepts a number from 1 to 60 after the #, alone, with an F, or with a D and 0 to 15 places, in
// upper or lower case. The ending is checked but does not change the answer: #5, #5f and #5D2 all
// give 5, while #61, #5D and #5D16 give 0.
int NOThashVariableByName(const strxxx& name)
{
    str255 upper;
    upper.set(name.chars(), name.length(), name.tag());
    upper.convertCharset(STRtagInternal);
    upper.upper();
    const unsigned char* c = upper.chars();
    int length = upper.length();
    if (length < 2 || c[0] != '#')
        return 0;
    int at = 1;
    int n = digitsAt(c, length, at);
    if (n < 1 || n > 60)
        return 0;
    if (at == length)
        return n;
    if (c[at] == 'F' && at + 1 == length)
        return n;
    if (c[at] == 'D') {
        ++at;
        int places = digitsAt(c, length, at);
        if (places >= 0 && places <= 15 && at == length)
            return n;
    }
    return 0;
}

// Tries up to three sources in order: the record definition of a file class, the variables now
// running, and DMgetColumnDef. owned tells the caller whether it has to free the result with
// RECDEFdelete; heldDefinition does this for the callers in this file.
recdef* NOTgetVarDefinition(const RECREF& ctx, int32_t kind, int16_t method, int16_t line, bool definition, bool& owned)
{
    owned = false;
    // A file class defines its columns itself, whether or not a data file holds its records.
    if (definition && REFisFileClassKind(kind)) {
        CLASSREF cls = NOTvariableClass(ctx, kind);
        recdef* def = CLASSREF::exists(cls) ? LIBgetRecordDefinition(cls.library, cls.number) : nullptr;
        // A file class that is missing or has no record definition goes on to DMgetColumnDef
        // below.
        if (def) {
            owned = true;
            return def;
        }
    }
    if (!definition) {
        // Running variables are borrowed, so owned stays false. When there are none, only rows,
        // task variables and instance variables go on to their stored definition; other kinds
        // answer null.
        if (recdef* running = VARTgetVarObject(ctx.getContext(), ctx, kind))
            return running;
        if (kind != REFkindRow && kind != REFkindTaskVar && kind != REFkindInstanceVar)
            return nullptr;
    }
    return DMgetColumnDef(ctx, kind, method, line, owned);
}

// Adding, removing and assigning first edit a recdef and then hand it to this call; they take 0 as
// success and any other answer as a refusal.
int NOTputVarDefinition(const RECREF& ctx, int32_t kind, int16_t method, int16_t line, bool, recdef& def)
{
    return DMgetRefTypeInfo(ctx, kind, method, line, def);
}

// groupItem and groupStepOf search a chain for this id, so it has to be the id under which the
// group is reached. File kinds, and kinds not listed here, share 151 with rows.
int NOTvarDefGroupId(int32_t kind)
{
    switch (kind) {
    case REFkindHash: return 73;
    case REFkindRow: return 151;
    case REFkindClassVar: return 157;
    case REFkindTaskVar: return 107;
    case REFkindInstanceVar: return 147;
    case REFkindLocal: return 492;
    default: return 151;
    }
}

// Builds the chain above the group from the context alone: hash variables hang from a bare item,
// locals from their method line, the others from their class. When that parent cannot be made the
// answer is a bare item instead of null.
notationitem* NOTvarDefGroupItem(const RECREF& ctx, int32_t kind, int16_t, int16_t)
{
    notationitem* above = nullptr;
    if (kind == REFkindHash)
        above = NOTnewItem();
    else if (kind == REFkindLocal) {
        const NOTservices& s = NOTserviceTable();
        above = s.newMethodLineItem ? s.newMethodLineItem(ctx) : nullptr;
    } else {
        CLASSREF cls = NOTvariableClass(ctx, kind);
        if (CLASSREF::exists(cls))
            above = APPFMTnewClassItem(ctx, cls.library, cls.number,
                                       isFileKind(kind) ? 1 : cls.library->getClassKind(cls.number), nullptr, 0);
    }
    if (!above)
        return NOTnewItem();
    return above->createChild(ctx, int16_t(NOTvarDefGroupId(kind)), false);
}

notationitem* NOTnewVarDefItem(const RECREF& ctx, int32_t kind, int16_t number, int16_t method, int16_t line,
                               notationitem* parent, int16_t id)
{
    // A null parent asks for the group to be built from the context; a given one is used as it is.
    if (!parent)
        parent = NOTvarDefGroupItem(ctx, kind, method, line);
    return new variabledefitem(ctx, kind, number, method, line, parent, id);
}

// ---- the group methods -------------------------------------------------------------------------

namespace {

// The group step a call came through: the nearest item with the group's id at or above the
// calling chain's item, else at or above the item that answers the group.
notationitem* groupStepOf(notationitem* caller, const notationparams& params, int groupId)
{
    notationitem* step = params.item ? params.item->findAncestor(groupId, groupId) : nullptr;
    return step ? step : caller ? caller->findAncestor(groupId, groupId) : nullptr;
}

// The member item for variable n, under a clone of the group step (a new one under the answering
// item when the call came without one).
void memberFor(notationitem* caller, const notationparams& params, int groupId, const RECREF& ctx, int32_t kind,
               int16_t method, int16_t line, bool definition, int n, bool byValue, fldval& result)
{
    notationitem* group = groupStepOf(caller, params, groupId);
    // The step found belongs to the caller's chain, so the member hangs from a clone of it.
    notationitem* base = group ? group->clone() : nullptr;
    if (!base && caller)
        if (notationitem* above = caller->clone())
            base = NOTnewPlainItem(int16_t(groupId), above);
    // base may still be null here, for a call without a caller or one that could not be cloned;
    // NOTnewVarDefItem then builds the group itself.
    notationitem* item = definition ? NOTnewVarDefItem(ctx, kind, int16_t(n), method, line, base, 0)
                                    : NOTnewVariableItem(ctx, kind, int16_t(n), base, 0);
    item->setByValue(byValue);
    result.setItemRef(item, true);
}

// Answers the variable's number, or 0. where receives the context that number counts in: ctx
// itself, or the superclass the name was found in. The member item has to be made with where,
// since the same number may mean another variable in ctx.
int findByName(const RECREF& ctx, int32_t kind, int16_t method, int16_t line, bool definition, const str255& name,
               RECREF& where)
{
    where = ctx;
    if (kind == REFkindHash)
        if (int n = NOThashVariableByName(name))
            return n;
    heldDefinition held(ctx, kind, method, line, definition);
    int number = 0;
    if (held.def && name.length() && RECDEFfindColumn(*held.def, name, number, true) && number > 0)
        return number;
    // Only running class, task and instance variables are inherited; a search among definitions
    // ends with the class's own.
    if (definition || (kind != REFkindClassVar && kind != REFkindTaskVar && kind != REFkindInstanceVar))
        return 0;
    // Not found: the superclasses' definitions, up to nine levels (task variables from the
    // context's class).
    RECREF up = ctx;
    if (kind == REFkindTaskVar)
        up.resolveClass();
    for (int level = 0; level < 9; ++level) {
        // up moves one class higher with each call that succeeds, so the levels are searched from
        // the nearest superclass upwards and the first match wins.
        if (!up.toParent(true))
            break;
        heldDefinition parent(up, kind, method, line, false);
        if (parent.def && RECDEFfindColumn(*parent.def, name, number, true) && number > 0) {
            where = up;
            return number;
        }
    }
    return 0;
}

// The first column after n whose name is not empty; 0 when none.
int nextNamedColumn(recdef* def, int n)
{
    // A missing definition counts as one without columns. With the names A, B, none, D a call with
    // n = 2 skips column 3 and answers 4.
    int count = def ? RECDEFcolumnCount(def) : 0;
    for (int c = n + 1; c <= count; ++c) {
        str255 name;
        RECDEFgetColumnName(*def, c, name);
        if (name.length())
            return c;
    }
    return 0;
}

// The answer -1 keeps a wrong parameter apart from 0, since 0 would make the search for the next
// column start again at the first. In a definition group a plain variable item is accepted as well
// as a definition item.
int numberOfMember(const notationparams& params, bool definition)
{
    fldvalbuf v;
    params.getItem(1, v);
    notationitem* it = v.type() == fftItemRef ? v.getItemRef(false, true) : nullptr;
    if (!it || !NOTisItem(it))
        return -1;
    if (it->kind() == NOTkindVariable)
        return static_cast<variableitem*>(it)->number();
    if (definition && it->kind() == 29)
        return static_cast<variabledefitem*>(it)->number();
    return -1;
}

// Reads its parameters from first on: the name, the type, the subtype, the length and, for a local
// variable, a flag. first is 1 for a plain add and 2 for the two inserts, whose first parameter is
// not used here. Answers the new column's number, or 0 when the add is refused.
int addColumn(const RECREF& ctx, int32_t kind, int16_t method, int16_t line, int first, notationparams& params)
{
    heldDefinition held(ctx, kind, method, line, true);
    if (!held.def)
        return 0;
    recdef& def = *held.def;
    str255 name;
    NOTparamText(params, first, name);
    int existing = 0;
    // An empty name or one already taken is refused before anything is edited.
    if (!name.length() || RECDEFfindColumn(def, name, existing, true))
        return 0;
    int count = RECDEFcolumnCount(&def);
    // A column without a name is reused before a new one is put at the end, so the numbers of the
    // other columns never move: A, none, C gives position 2, while A, B gives 3.
    int position = count + 1;
    for (int c = 1; c <= count; ++c) {
        str255 n;
        RECDEFgetColumnName(def, c, n);
        if (!n.length()) {
            position = c;
            break;
        }
    }
    // Both tests stand before the first edit, so a refusal here leaves the definition as it was.
    if (position >= NOTmaxVariableColumn || !definitionMayChange(ctx, kind))
        return 0;
    RECDEFsetColumnName(def, position, name);
    // The column is a character one unless the parameters say otherwise. They are applied in the
    // order type, subtype, length, and a part that is refused does not stop the add.
    fftdesc type;
    type.type = fftChar;
    type.subtype = 0;
    type.length = 0;
    str255 className;
    for (int part = 0; part < 3; ++part) {
        fldvalbuf v;
        if (params.get(first + 1 + part, v))
            NOTsetFieldTypePart(4 + part, v, type);
    }
    RECDEFsetColumnType(def, position, type);
    if (kind == REFkindLocal && params.count() >= first + 4) {
        fldvalbuf flag;
        params.get(first + 4, flag);
        if (flag.getBool() == fvbYes) {
            int flags = 0;
            // Read first, so that the call below passes on the column's present flags and not 0.
            RECDEFgetColumnAttr(def, position, flags);
            RECDEFsetColumnParam(def, position, -1, flags);
        }
    }
    // Until here only the recdef in memory was edited; if it cannot be stored, the add counts as
    // refused.
    if (NOTputVarDefinition(ctx, kind, method, line, true, def) != 0)
        return 0;
    return position;
}

}  // namespace

// Answers a call on a variable group, where m1 is the group's id, m2 the method and m3 a question
// about that method. Most cases only work out a column number in n, and the end of the function
// turns it into a member item, a plain number for an add, or an empty reference when n is 0. Calls
// that nothing here answers go to NOTgetCommonProperty.
int NOTvarGroupCall(notationitem* caller, const RECREF& ctx, int32_t kind, int16_t method, int16_t line,
                    bool definition, int m1, int m2, int m3, notationparams& params, fldval& result)
{
    int n = 0;
    // Stays the caller's context unless a name is found in a superclass.
    RECREF where = ctx;
    if (m3 == 0) {
        switch (m2) {
        case NOTidValue: {
            notationitem* group = groupStepOf(caller, params, m1);
            // The existing step itself is answered, not a clone, hence the false where memberFor
            // passes true for the item it makes.
            result.setItemRef(group ? group : caller, false);
            return 1;
        }
        case NOTidFindName: {
            str255 name;
            NOTparamText(params, 1, name);
            n = findByName(ctx, kind, method, line, definition, name, where);
            break;
        }
        case NOTidMember: {
            fldvalbuf v;
            params.get(1, v);
            int32_t number = v.getLong();
            // Only the range is tested: a number within it gives an item even when no such column
            // exists, and one outside it ends as an empty reference.
            n = number >= 1 && number <= NOTmaxVariableColumn ? number : 0;
            break;
        }
        case NOTidFirst:
        case NOTidNext: {
            int after = 0;
            // A parameter that is no member leaves n at 0 and so gives an empty reference. The
            // first column is found by the same search, starting after 0.
            if (m2 == 47 && (after = numberOfMember(params, definition)) < 0)
                break;
            heldDefinition held(ctx, kind, method, line, definition);
            n = nextNamedColumn(held.def, after);
            break;
        }
        case NOTidAdd:
        case NOTidInsertBefore:
        case NOTidInsertAfter:
            // Leaving here keeps n at 0, so a refused add answers an empty reference instead of a
            // number.
            if (!definition || isFixedKind(kind))
                break;
            n = addColumn(ctx, kind, method, line, m2 == 44 ? 1 : 2, params);
            break;
        case NOTidRemove: {
            if (!definition || isFixedKind(kind))
                break;
            int number = numberOfMember(params, true);
            heldDefinition held(ctx, kind, method, line, true);
            bool removed = false;
            // Also stops the -1 that numberOfMember gives for a parameter that is no member. The
            // permission is asked before the column is cleared.
            if (held.def && number >= 1 && number <= RECDEFcolumnCount(held.def) && definitionMayChange(ctx, kind)) {
                RECDEFclearColumn(*held.def, number);
                removed = NOTputVarDefinition(ctx, kind, method, line, true, *held.def) == 0;
            }
            result.setLong(removed ? 1 : 0);
            return 1;
        }
        default: break;
        }
    } else if (m3 == 11 && m2 >= 44 && m2 <= 46 && definition && !isFixedKind(kind)) {
        result.setLong(m2 == 44 ? 1 : 0);
        return 1;
    }
    if (n > 0 && m2 != 44 && m2 != 45 && m2 != 46) {
        memberFor(caller, params, m1, where, kind, method, line, definition, n, m2 == 41, result);
        return 1;
    }
    if (n > 0) {
        // The common handler answers the add with the new column's number.
        result.setLong(n);
        return 1;
    }
    // The group methods 40 to 47 that found nothing answer an empty reference, so a path that goes
    // on from here meets an empty item and not a failed call.
    if (m3 == 0 && m2 >= 40 && m2 <= 47) {
        NOTsetEmptyRef(result);
        return 1;
    }
    notationitem* item = caller ? caller : nullptr;
    if (!item)
        return 0;
    return NOTgetCommonProperty(item, 26, 0, 0, 0, m1, m2, m3, params, result);
}

// ---- the definition item -------------------------------------------------------------------------

namespace {

// The properties a definition item answers beyond the common ones, so that a path may name them.
uint16_t* definitionChildren()
{
    // Static because each definition item is constructed with the pointer returned here and goes
    // on using it after this call.
    static std::vector<uint16_t> list;
    return NOTownChildList(list, {NOTidDefTag, NOTidListColumnType, 444, NOTidIndexOf, NOTidListColumnSubtype,
                                  NOTidListColumnLength, NOTidColFlag2, NOTidColFlag1, NOTidColAttribute,
                                  NOTidIndexed, NOTidInitCalc, NOTidSqlType, NOTidLineValue});
}

}  // namespace

// The method and line are kept only for a local variable and are 0 for every other kind, where
// they do not help to find the definition.
variabledefitem::variabledefitem(const RECREF& ctx, int32_t kind, int16_t number, int16_t method, int16_t line,
                                 notationitem* parent, int16_t id, uint32_t* serialOut)
    : notationitem(29, parent, id, definitionChildren(), serialOut), ctx_(ctx), kind_(kind), number_(number),
      method_(kind == REFkindLocal ? method : 0), line_(kind == REFkindLocal ? line : 0)
{}

notationitem* variabledefitem::duplicate(uint32_t* serialOut)
{
    // The copy starts without a parent; the chain above is not duplicated here.
    auto* d = new variabledefitem(ctx_, kind_, number_, method_, line_, nullptr, id(), serialOut);
    giveFlagsTo(*d);
    return d;
}

// Local variables match when number, method, line and class all agree, since the same number
// occurs again in other methods. For other kinds the comparison is left to FVALREF, with both
// contexts filled in.
bool variabledefitem::isSameItem(const RECREF&, notationitem* other)
{
    if (!other || other->kind() != kind())
        return false;
    auto* o = static_cast<variabledefitem*>(other);
    if (o->kind_ != kind_)
        return false;
    if (kind_ == REFkindLocal) {
        void *a = nullptr, *b = nullptr;
        int32_t ca = 0, cb = 0;
        ctx_.getClass(a, ca);
        o->ctx_.getClass(b, cb);
        return o->method_ == method_ && o->line_ == line_ && a == b && ca == cb && o->number_ == number_;
    }
    FVALREF x(kind_, number_), y(o->kind_, o->number_);
    x.context = ctx_;
    y.context = o->ctx_;
    return x.equals(y, false);
}

bool variabledefitem::writeTokens(const RECREF& ctx, int32_t capacity, uint8_t* buffer, int32_t& used)
{
    // A definition reached by an id of its own and a task variable are written by the base class.
    // The others are written by number as a token of kind 3: column 5 takes one data byte, column
    // 300 the two bytes 0x01, 0x2C.
    if (id() != 0 || kind_ == REFkindTaskVar)
        return notationitem::writeTokens(ctx, capacity, buffer, used);
    return NOTputIdToken(capacity, buffer, used, 3, uint16_t(number_), implicit(), byValue());
}

// Prefers the group the item was reached through and builds one only when the chain has none. made
// tells the two apart, because only a built one belongs to the caller. Null when the context
// cannot be used.
notationitem* variabledefitem::groupItem(bool& made)
{
    made = false;
    int groupId = NOTvarDefGroupId(kind_);
    if (notationitem* group = findAncestor(groupId, groupId))
        return group;
    if (!definitionContextUsable(ctx_, kind_))
        return nullptr;
    made = true;
    return NOTvarDefGroupItem(ctx_, kind_, method_, line_);
}

bool variabledefitem::mayChange() const
{
    // The usable test has to come before definitionMayChange, which answers true for a context
    // that has neither a class library nor an owner.
    return !isFixedKind(kind_) && definitionContextUsable(ctx_, kind_) && definitionMayChange(ctx_, kind_);
}

// Answers in three stages: first what the item knows by itself, such as its number, class and
// group, then whether a listed property can be assigned, and last what needs the definition, which
// read and assign handle. A break in the switch means that the question is not answered there, and
// the base class gets the call.
int variabledefitem::callMethod(int m1, int m2, int m3, notationparams& params, fldval& result)
{
    if (m3 != 0)
        return notationitem::callMethod(m1, m2, m3, params, result);
    switch (m1) {
    case NOTidValue:
    case NOTidDefinition:
        if (m2 != 0)
            break;
        result.setItemRef(this, false);
        return 1;
    case NOTidType:
    case NOTidSubType:
    case NOTidLength:
        if (m2 != 0)
            break;
        // This is the type of the item itself, a reference to an item of kind 29; the type of the
        // column is read through NOTidListColumnType.
        NOTtypeConstant(m1, fftItemRef, 29, 0, result);
        return 1;
    case NOTidCanAssign:
        if (m2 != 0)
            break;
        result.setLong(1);
        return 1;
    case NOTidMethod: {
        const NOTservices& s = NOTserviceTable();
        // Only a local variable whose context has a method call has a line to lead to; otherwise
        // the base class answers.
        notationitem* line = m2 == 0 && kind_ == REFkindLocal && ctx_.methodCall && s.newMethodLineItem
                                 ? s.newMethodLineItem(ctx_)
                                 : nullptr;
        if (!line)
            break;
        result.setItemRef(line, true);
        return 1;
    }
    case NOTidClass:
    case NOTidLib: {
        if (m2 != 0)
            break;
        CLASSREF cls = NOTvariableClass(ctx_, kind_);
        // A class that no longer exists gives an empty reference, and the library is then not
        // touched.
        if (!CLASSREF::exists(cls))
            NOTsetEmptyRef(result);
        else if (m1 == NOTidClass)
            result.setItemRef(APPFMTnewClassItem(ctx_, cls.library, cls.number,
                                                 isFileKind(kind_) ? 1 : cls.library->getClassKind(cls.number), nullptr,
                                                 0),
                              true);
        else
            result.setItemRef(NOTnewLibraryItem(ctx_, cls.library, nullptr, 0), true);
        return 1;
    }
    case NOTidGroup: {
        if (m2 == 11) {
            result.setLong(1);
            return 1;
        }
        if (m2 != 0)
            break;
        bool made = false;
        notationitem* group = groupItem(made);
        if (!group)
            NOTsetEmptyRef(result);
        else
            result.setItemRef(made ? group : group->clone(), true);
        return 1;
    }
    case NOTidIdent:
        if (m2 == 11)
            result.setLong(1);
        else if (m2 == 0)
            result.setLong(number_);
        else
            break;
        return 1;
    case NOTidIndexOf:
        // A file class column: the index that has an entry on it, or none.
        if (!isFileKind(kind_))
            break;
        // The description and the type are the same for every file column, so they are answered
        // before the context is checked.
        if (m2 == NOTidDesc) {
            str255 text;
            NOTgetItemText(textIndexOfColumn, text);
            result.setChar(text, 0);
            return 1;
        }
        if (m2 >= NOTidType && m2 <= NOTidLength) {
            NOTtypeConstant(m2, fftItemRef, NOTkindFileIndex, 0, result);
            return 1;
        }
        // Goes on for the index itself, or for a name that NOTfollowsReference passes on to the
        // index found.
        if ((m2 != 0 && !NOTfollowsReference(m2)) || !definitionContextUsable(ctx_, kind_))
            break;
        {
            heldDefinition held(ctx_, kind_, method_, line_, true);
            const CLASSREF cls = NOTvariableClass(ctx_, kind_);
            // 0 stands for three cases: no definition, a number beyond its columns, and no index
            // on the column. All of them end as an empty reference.
            const int index = held.def && number_ >= 1 && number_ <= RECDEFcolumnCount(held.def)
                                  ? RECDEFfindIndexForColumn(*held.def, number_)
                                  : 0;
            fldvalbuf found;
            if (index < 1 || !CLASSREF::exists(cls))
                NOTsetEmptyRef(found);
            else
                found.setItemRef(NOTnewIndexItem(ctx_, cls.library, cls.number, int16_t(index), nullptr, 0), true);
            // A name after it is the index's own.
            if (m2 != 0)
                return NOTcallReferred(found, m2, m3, params, result);
            result.take(found);
        }
        return 1;
    default: break;
    }
    // The range takes in every id from NOTidListColumnSubtype to NOTidSqlType, so the numeric
    // order of these constants matters here.
    bool listed = m1 == NOTidName || m1 == NOTidDesc || m1 == NOTidAssign || m1 == NOTidDefTag ||
                  m1 == NOTidListColumnType || m1 == 444 || (m1 >= NOTidListColumnSubtype && m1 <= NOTidSqlType) ||
                  m1 == NOTidLineValue;
    if (!listed)
        return notationitem::callMethod(m1, m2, m3, params, result);
    if (m2 == NOTidCanAssign) {
        // Decided from the kind and the property alone, without loading the definition or asking
        // whether the class may be changed. An answer of 1 therefore does not promise that the
        // assignment will succeed.
        bool can = !isFixedKind(kind_) && m1 != NOTidColAttribute && m1 != 444 &&
                   (m1 != NOTidDefTag || isFileKind(kind_)) && (m1 != NOTidIndexed || isFileKind(kind_)) &&
                   (m1 != NOTidInitCalc || classBoundKind(kind_));
        result.setLong(can ? 1 : 0);
        return 1;
    }
    if (!definitionContextUsable(ctx_, kind_))
        return notationitem::callMethod(m1, m2, m3, params, result);
    heldDefinition held(ctx_, kind_, method_, line_, true);
    // The item keeps only a number, so the column may have gone since the item was made; the base
    // class answers then.
    if (!held.def || number_ < 1 || number_ > RECDEFcolumnCount(held.def))
        return notationitem::callMethod(m1, m2, m3, params, result);
    // The first form assigns one property, the second the item as a whole from another definition.
    if (m2 == NOTidAssign || (m1 == NOTidAssign && m2 == NOTidValue)) {
        bool changed = false;
        // assign edits held.def in memory, and only the write that follows makes the edit last. If
        // the write fails, the answer becomes 0.
        int ok = mayChange() ? assign(m1, *held.def, params, changed) : 0;
        if (changed && NOTputVarDefinition(ctx_, kind_, method_, line_, true, *held.def) != 0)
            ok = 0;
        if (changed)
            if (const auto& refresh = NOTserviceTable().refreshEditors) {
                CLASSREF cls = NOTvariableClass(ctx_, kind_);
                if (cls.library)
                    refresh(cls.library, cls.number);
            }
        result.setLong(ok);
        return 1;
    }
    if (int status = read(m1, m2, *held.def, params, result))
        return status;
    return notationitem::callMethod(m1, m2, m3, params, result);
}

// An answer of 0 means that the question was not handled here, and callMethod passes it on to the
// base class. Apart from values, only the description of the column's type is answered.
int variabledefitem::read(int m1, int m2, recdef& def, notationparams&, fldval& result)
{
    if (m2 == NOTidDesc && m1 == NOTidListColumnType) {
        str255 text;
        NOTgetItemText(1924, text);
        result.setChar(text, 0);
        return 1;
    }
    if (m2 != NOTidValue)
        return 0;
    int n = number_;
    switch (m1) {
    case NOTidName: {
        // An item reached by an id of its own leaves its name to the base class; only one reached
        // as a group member is named after its column.
        if (id() != 0)
            return 0;
        str255 name;
        RECDEFgetColumnName(def, n, name);
        if (!name.length())
            name.set(unnamedColumn, STRtagInternal);
        result.setChar(name, 0);
        return 1;
    }
    case NOTidDesc: {
        str255 text;
        RECDEFgetColumnDesc(def, n, text);
        result.setChar(text, 0);
        return 1;
    }
    case NOTidDefTag: result.setLong(isFileKind(kind_) ? RECDEFgetColumnNumber(def, n) : 0); return 1;
    case NOTidListColumnType:
    case NOTidListColumnSubtype:
    case NOTidListColumnLength: {
        fftdesc type;
        RECDEFgetColumnType(&def, n, type);
        str255 className;
        // Objects have their class looked up for every kind of variable, lists and type 36 only
        // for the class-bound kinds. In the other cases className stays empty.
        bool withClass = type.type == fftObject || type.type == fftObjRef ||
                         ((type.type == fftList || type.type == 36) && classBoundKind(kind_));
        if (withClass)
            RECDEFgetColumnClass(def, n, className, true);
        // NOTcolumnTypeConstant is called with the general ids for type, subtype and length, so
        // the list-column ids are translated first.
        int property = m1 == NOTidListColumnType      ? NOTidType
                       : m1 == NOTidListColumnSubtype ? NOTidSubType
                                                      : NOTidLength;
        NOTcolumnTypeConstant(property, type, className, result);
        return 1;
    }
    case NOTidColFlag2:
    case NOTidColFlag1: {
        // Only the two lowest bits are looked at, and kinds other than file kinds read as 0.
        // Stored flags of 6 leave 2, so NOTidColFlag2 reads 1 and NOTidColFlag1 reads 0.
        int flags = isFileKind(kind_) ? RECDEFgetColumnFlags(&def, n) & 3 : 0;
        int bit = m1 == NOTidColFlag2 ? 2 : 1;
        result.setLong((flags & bit) ? 1 : 0);
        return 1;
    }
    case NOTidColAttribute: {
        int flags = 0;
        // The property is the function's return value; flags only receives its second output and
        // is not used.
        result.setLong(RECDEFgetColumnAttr(def, n, flags));
        return 1;
    }
    case NOTidIndexed: result.setLong(isFileKind(kind_) && RECDEFfindIndexForColumn(def, n) > 0 ? 1 : 0); return 1;
    case 444:
    case NOTidInitCalc: {
        handle data;
        int kind = 0;
        bool has =
            m1 == NOTidInitCalc ? RECDEFgetColumnData(def, n, data, kind) : RECDEFgetColumnData7(def, n, data, kind);
        handle text;
        // No data, empty data and data that cannot be turned back into text all read as an empty
        // text.
        if (has && data.size() > 0 && DMdetokenize(ctx_, kind, data.data(), data.size(), text))
            result.setCharData(STRtagInternal, text.data(), text.size(), 0);
        else
            result.setEmptyChar(0);
        return 1;
    }
    case NOTidSqlType: {
        fftdesc type;
        RECDEFgetColumnType(&def, n, type);
        str255 text;
        // Without the service the text stays empty, and the call still counts as answered.
        if (const auto& typeText = NOTserviceTable().typeText)
            typeText(type, text);
        result.setChar(text, 0);
        return 1;
    }
    case NOTidLineValue: {
        RECDEFvalueOf(def, n, result);
        APPFMTnormaliseLineValue(id() != 0, result);
        return 1;
    }
    default: return 0;
    }
}

namespace {

// The steps of a variable definition's assignments; each answers 1 when it changed the
// definition, 0 when the value was refused.

int assignColumnName(recdef& def, int n, fldval& v)
{
    str255 name;
    v.getChar(name);
    name.convertCharset(STRtagInternal);
    int other = 0;
    // Finding the name on column n itself is no clash, so a column can be given its own name
    // again.
    if (!name.length() || (RECDEFfindColumn(def, name, other, true) && other != n))
        return 0;
    return RECDEFsetColumnName(def, n, name) ? 1 : 0;
}

// A type named by its SQL text.
int assignSqlType(recdef& def, int n, fldval& v)
{
    const auto& typeFromText = NOTserviceTable().typeFromText;
    str255 text;
    v.getChar(text);
    text.convertCharset(STRtagInternal);
    fftdesc type;
    // The present type is the starting point that typeFromText works on, and it is stored only
    // when the text was accepted.
    RECDEFgetColumnType(&def, n, type);
    if (!typeFromText || !typeFromText(text, type))
        return 0;
    RECDEFsetColumnType(def, n, type);
    return 1;
}

// Indexed: true adds a one-column index when the column has none; false removes every index on it.
int assignIndexed(recdef& def, int n, fldval& v)
{
    if (v.getBool() == fvbYes) {
        // A column that already has an index is left alone, so assigning true twice adds one
        // index. The new one is numbered after the last.
        if (RECDEFfindIndexForColumn(def, n) == 0) {
            RECDEFkeyPart part;
            part.column = n;
            RECDEFputKey(def, RECDEFindexCount(&def) + 1, part, 0);
        }
    } else {
        // Searched afresh after each removal, since the numbers of the remaining indexes may have
        // shifted; the loop ends when the search answers 0.
        for (int i = RECDEFfindIndexForColumn(def, n); i > 0; i = RECDEFfindIndexForColumn(def, n))
            RECDEFdeleteIndex(def, i);
    }
    return 1;
}

// The initial value's calculation, tokenized in the context; an empty text removes it.
int assignInitialCalculation(const RECREF& ctx, recdef& def, int n, fldval& v)
{
    str255 text;
    v.getChar(text);
    text.convertCharset(STRtagInternal);
    if (!text.length()) {
        RECDEFsetColumnData(def, n, nullptr, 0, 0);
        return 1;
    }
    handle tokens;
    int32_t errorStart = 0, errorEnd = 0;
    // The column is written only after the whole text was tokenized, so a text with an error
    // leaves the earlier calculation in place.
    if (DMtokenize(ctx, 1, text.chars(), text.length(), 0, tokens, errorStart, errorEnd) != 0)
        return 0;
    RECDEFsetColumnData(def, n, tokens.data(), tokens.size(), 1);
    return 1;
}

}  // namespace

// Edits def in memory only. callMethod writes it back when changed is true, which is the case
// exactly when the answer is not 0, so a refused value never causes a write.
int variabledefitem::assign(int m1, recdef& def, notationparams& params, bool& changed)
{
    changed = false;
    int n = number_;
    fldvalbuf v;
    params.get(1, v);
    int done = 0;
    switch (m1) {
    case NOTidName: done = assignColumnName(def, n, v); break;
    case NOTidDesc: {
        str255 text;
        v.getChar(text);
        RECDEFsetColumnDesc(def, n, text);
        done = 1;
        break;
    }
    case NOTidDefTag:
        if (!isFileKind(kind_))
            return 0;
        RECDEFsetColumnNumber(def, n, v.getLong());
        done = 1;
        break;
    case NOTidListColumnType:
    case NOTidListColumnSubtype:
    case NOTidListColumnLength: {
        fftdesc type;
        RECDEFgetColumnType(&def, n, type);
        // type is a local copy, so a part that is refused leaves the column's type untouched.
        if (!NOTsetFieldTypePart(m1, v, type))
            return 0;
        RECDEFsetColumnType(def, n, type);
        done = 1;
        break;
    }
    case NOTidSqlType: done = assignSqlType(def, n, v); break;
    case NOTidColFlag2:
    case NOTidColFlag1: {
        if (!isFileKind(kind_))
            return 0;
        int flags = RECDEFgetColumnFlags(&def, n);
        int bit = m1 == NOTidColFlag2 ? 2 : 1;
        // Only the bit asked for changes: flags of 5 become 7 when NOTidColFlag2 is set to true,
        // and 7 becomes 6 when NOTidColFlag1 is set to false.
        flags = v.getBool() == fvbYes ? (flags | bit) : (flags & ~bit);
        RECDEFsetColumnFlags(def, n, flags);
        done = 1;
        break;
    }
    case NOTidIndexed: done = isFileKind(kind_) ? assignIndexed(def, n, v) : 0; break;
    case NOTidInitCalc: done = classBoundKind(kind_) ? assignInitialCalculation(ctx_, def, n, v) : 0; break;
    case NOTidLineValue:
        RECDEFsetValue(def, n, v);
        done = 1;
        break;
    case NOTidAssign: done = assignFrom(def, v); break;
    default: return 0;
    }
    changed = done != 0;
    return done;
}

// The description, type and flags of another variable definition (an item reference to it).
int variabledefitem::assignFrom(recdef& def, fldval& v)
{
    notationitem* it = v.type() == fftItemRef ? v.getItemRef(false, true) : nullptr;
    // NOTisItem is asked before anything is read through the pointer, and kind 29 has to be
    // certain before the cast below.
    if (!it || !NOTisItem(it) || it->kind() != 29)
        return 0;
    auto* source = static_cast<variabledefitem*>(it);
    // The source is looked up with its own context, kind, method and line, so it may belong to
    // another class. Its number is therefore checked against its own definition and not against
    // def.
    heldDefinition from(source->ctx_, source->kind_, source->method_, source->line_, true);
    if (!from.def || source->number_ < 1 || source->number_ > RECDEFcolumnCount(from.def))
        return 0;
    // The name, the initial calculation and the indexes are not carried over, so the column stays
    // reachable under its own name.
    str255 text;
    RECDEFgetColumnDesc(*from.def, source->number_, text);
    RECDEFsetColumnDesc(def, number_, text);
    fftdesc type;
    RECDEFgetColumnType(from.def, source->number_, type);
    RECDEFsetColumnType(def, number_, type);
    RECDEFsetColumnFlags(def, number_, RECDEFgetColumnFlags(from.def, source->number_));
    return 1;
}
