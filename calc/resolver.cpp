// The name and reference resolver: the dmresolver operations of vartable.h.
#include "calc/vartable.h"

#include <cstring>
#include <string>

#include "calc/constants.h"
#include "calc/errnums.h"
#include "calc/evaluator.h"
#include "calc/services.h"
#include "calc/valueref.h"
#include "core/charmap.h"
#include "core/locale.h"
#include "core/strings.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

// Without an ignoresCase service in the variable table's services, names compare without regard to
// case.
bool ignoresCase(void* library)
{
    const VARTservices& v = VARTserviceTable();
    return v.ignoresCase ? v.ignoresCase(library) : true;
}

// The byte between file class and column, as in "FILE.COL"; a zero nameSeparator falls back to
// '.'.
unsigned char separator() { return LOCchars.nameSeparator ? LOCchars.nameSeparator : '.'; }

// The types whose length is part of the type: defineVariable puts an out-of-range length right for
// them, fftBinary apart, and writeVariable rewrites a column for a changed length with these types
// alone.
bool isVarLength(int32_t type) { return type == 0 || type == 5 || type == 8 || type == 13 || type == 21 || type == 28; }

// Drops the notation item and leaves ref with ctx as its context. The resolving methods call it
// before a search and again after a failed one.
void clearRef(FVALREF& ref, const RECREF& ctx)
{
    ref.releaseItem();
    ref.context = ctx;
}

// Points ref at a column. The item has to go first, because refName and isValidRef look at the
// item before kind and number.
void setRef(FVALREF& ref, const RECREF& ctx, int32_t kind, int number)
{
    ref.releaseItem();
    ref.context = ctx;
    ref.kind = kind;
    ref.number = int16_t(number);
    ref.extra = 0;
}

// Looks a name up among the columns of the definition of (ctx, kind).
bool findIn(dmresolver& dm, const RECREF& ctx, int32_t kind, const strxxx& name, int& number)
{
    recdef* def = nullptr;
    bool owned = false, ignore = true;
    // A failing findRefTarget leaves def null, so this early return has nothing to delete.
    if (!dm.findRefTarget(ctx, kind, def, owned, ignore) || !def)
        return false;
    bool found = RECDEFfindColumn(*def, name, number, ignore);
    // An owned definition was made for this call and must be deleted here; one that is not owned
    // belongs to the variable table.
    if (owned)
        RECDEFdelete(def);
    return found;
}

// A scope and its parents (instances or superclasses), at most ten levels.
bool findWalking(dmresolver& dm, RECREF ctx, int32_t kind, const strxxx& name, FVALREF& ref)
{
    // ctx is a copy, so the climb does not move the caller's context. The ten levels also end the
    // loop should the parent chain run in a circle.
    for (int level = 0; level < 10; ++level) {
        int number = 0;
        if (findIn(dm, ctx, kind, name, number)) {
            // The reference keeps the context of the level where the name was found, not the one
            // the search began from.
            setRef(ref, ctx, kind, number);
            return true;
        }
        if (!ctx.toParent(false))
            return false;
    }
    return false;
}

// Reads "#" names: "#5" is column 5, "#5F" the same column as REFkindHashFloat and "#5D2" as kind
// 103. Whatever does not fit these forms is looked up as a column name of the hash definition,
// which must exist even for the numbered forms.
bool hashName(dmresolver& dm, const RECREF& ctx, const strxxx& original, FVALREF& ref)
{
    str255 name(original);
    if (name.length() < 2)
        return false;
    recdef* def = nullptr;
    bool owned = false, ignore = true;
    if (!dm.findRefTarget(ctx, REFkindHash, def, owned, ignore) || !def)
        return false;
    // Upper case first, so that "#5f" and "#5d2" match the 'F' and 'D' tests below.
    name.upper();
    const unsigned char* s = name.chars();
    int len = name.length();
    int n = 0, i = 1;
    int32_t kind = REFkindHash;
    if (s[1] >= '0' && s[1] <= '9') {
        n = s[1] - '0';
        i = 2;
        // Two digits at most are read. "#123" gives n = 12 with '3' left over, which is no known
        // suffix, so n goes back to 0 and the name lookup decides.
        if (i < len && s[i] >= '0' && s[i] <= '9')
            n = n * 10 + (s[i++] - '0');
        if (i == len) {
            kind = REFkindHash;
        } else if (s[i] == 'F' && i + 1 == len) {
            // 'F' must be the last character, while 'D' needs one or two digits after it and
            // nothing more.
            kind = REFkindHashFloat;
        } else if (s[i] == 'D' && i + 1 < len && len - i - 1 <= 2 && s[i + 1] >= '0' && s[i + 1] <= '9' &&
                   (len - i - 1 == 1 || (s[i + 2] >= '0' && s[i + 2] <= '9'))) {
            int m = s[i + 1] - '0';
            if (len - i - 1 == 2)
                m = m * 10 + (s[i + 2] - '0');
            // The number after 'D' is carried in the kind: "#3D2" gives 103, and refName takes 101
            // off again to write "D2". "#3D16" is over the limit, so n = 0 sends it to the name
            // lookup.
            if (m <= 15)
                kind = 101 + m;
            else
                n = 0;
        } else
            n = 0;
    }
    bool found = false;
    // Columns 1 to 60 can be named by number without a look at the definition's names. "#0", "#61"
    // and names with a letter after the "#" are searched for by name instead.
    if (n >= 1 && n <= 60) {
        setRef(ref, ctx, kind, n);
        found = true;
    } else {
        int column = 0;
        // Case is ignored whatever the library says, since name has been put in upper case above.
        if (RECDEFfindColumn(*def, name, column, true)) {
            setRef(ref, ctx, REFkindHash, column);
            found = true;
        }
    }
    if (owned)
        RECDEFdelete(def);
    return found;
}

// Resolves "file class, separator, column"; p is the separator's place counted from 1. strict
// keeps the search to the library of ctx.
bool fileClassColumn(dmresolver& dm, const RECREF& ctx, const strxxx& name, int p, FVALREF& ref, bool strict)
{
    // A separator at the very start or end leaves one of the two names empty.
    if (p == 1 || p == name.length())
        return false;
    str255 file, column;
    // For "FILE.COL" p is 5: the file takes the 4 characters before the separator, the column the
    // 8 - 5 = 3 characters from offset 5.
    file.set(name.chars(), p - 1, STRtagInternal);
    column.set(name.chars() + p, name.length() - p, STRtagInternal);
    int32_t kind = 0;
    if (!(strict ? dm.findFileClassStrict(ctx, file, kind) : dm.findFileClassByName(ctx, file, kind)))
        return false;
    int number = 0;
    if (!findIn(dm, ctx, kind, column, number))
        return false;
    setRef(ref, ctx, kind, number);
    return true;
}

// Tells the file classes from the other groups a walk of the variable table yields: keys from
// REFclassBias up, column kinds and the slot range are left out. The bound is tested first, so the
// casts to 32 bits see keys below it.
bool isFileClassEntry(const vargroup* g)
{
    return g->key < REFclassBias && !REFisColumnKind(int32_t(g->key)) && REFisFileClassKind(int32_t(g->key)) &&
           !(g->key >= REFkindSlotFirst && g->key <= REFkindSlotLast);
}

}  // namespace

// '#' and '%' are accepted at any place in the text, not just in front; an empty text is no
// identifier. A name that fails this can still name a whole file class in resolveName.
bool DMisIdentifier(const strxxx& text)
{
    if (text.isEmpty())
        return false;
    for (int i = 0; i < text.length(); ++i) {
        unsigned char c = text.chars()[i];
        if (!CHRSETinCharClass(c) && c != '#' && c != '%')
            return false;
    }
    return true;
}

// Finds the definition that holds the columns of (ctx, kind). When owned comes back true the
// caller must delete def with RECDEFdelete; when the result is false def is null. ignoreCase is
// set in either case, from the library of ctx.
bool dmresolver::findRefTarget(const RECREF& ctx, int32_t kind, recdef*& def, bool& owned, bool& ignoreCase)
{
    def = nullptr;
    owned = false;
    ignoreCase = ignoresCase(ctx.owner);
    // The numbered forms share one definition: kind 103 of "#3D2" has its columns in that of
    // REFkindHash.
    if (REFisColumnKind(kind))
        kind = REFkindHash;
    // The variable table comes first. Its definition is shared, so owned stays false and changes
    // to it are seen by later lookups.
    if (vargroup* g = VARTfindGroup(ctx.getContext(), ctx, kind)) {
        def = VARTgetGroupDef(ctx.getContext(), ctx, kind);
        (void)g;
        return def != nullptr;
    }
    // These four scopes can be read through DMgetColumnDef when the table has no group for them.
    // It may hand out a definition the caller has to delete, so owned is passed on.
    if (kind == REFkindRow || kind == REFkindTaskVar || kind == REFkindInstanceVar || kind == REFkindClassVar) {
        def = DMgetColumnDef(ctx, kind, -1, 0, owned);
        return def != nullptr;
    }
    return false;
}

namespace {

// The file class of that name among the entries ctx sees; ownLibraryOnly keeps those of ctx's own
// library.
bool fileClassNamed(const RECREF& ctx, const strxxx& name, bool ownLibraryOnly, int32_t& kind)
{
    kind = 0;
    vargroup* g = nullptr;
    qcontext* c = ctx.getContext();
    bool ignore = ignoresCase(ctx.owner);
    // g starts as null and is moved on by each call. The first entry that matches wins, so the
    // order of the table decides between classes of one name.
    while (VARTnextGroup(c, ctx, g)) {
        if (!g->hasName || !isFileClassEntry(g))
            continue;
        if (ownLibraryOnly && g->owner != ctx.owner)
            continue;
        if (g->name.compare(name, ignore) == 0) {
            kind = int32_t(g->key);
            return true;
        }
    }
    return false;
}

}  // namespace

// While ctx belongs to the library being bound, its names may match that library's own file
// classes only.
bool dmresolver::findFileClassByName(const RECREF& ctx, const strxxx& name, int32_t& kind)
{
    if (bindLibrary_ && bindLibrary_ == ctx.owner)
        return findFileClassStrict(ctx, name, kind);
    return fileClassNamed(ctx, name, false, kind);
}

bool dmresolver::findFileClassStrict(const RECREF& ctx, const strxxx& name, int32_t& kind)
{
    return fileClassNamed(ctx, name, true, kind);
}

// Gives the definition of a file class named plainly or by a notation path, with the context its
// columns belong to. The caller deletes def when owned is set.
bool dmresolver::resolveFileClassName(const RECREF& ctx, const strxxx& name, RECREF& outCtx, recdef*& def, bool& owned)
{
    def = nullptr;
    owned = false;
    outCtx = ctx;
    int32_t kind = 0;
    if (!findFileClassByName(ctx, name, kind)) {
        // A notation path that names a file class: its library is the context of its columns.
        str255 text(name);
        text.convertCharset(STRtagInternal);
        FVALREF ref;
        int32_t es = 0, ee = 0;
        // parseName returns 0 when the whole text could be read.
        if (ref.parseName(ctx, text.chars(), text.length(), es, ee, true) != 0)
            return false;
        RECREF target;
        int16_t number = 0;
        int32_t extra = 0;
        ref.getTarget(target, kind, number, extra);
        // The target must be a file class kind below REFclassBias for which the classKind service
        // returns 1. Without that service no path is accepted.
        const auto& classKind = CALCserviceTable().references.classKind;
        if (!REFisFileClassKind(kind) || kind >= REFclassBias || !classKind || classKind(target.owner, kind) != 1)
            return false;
        // Just the library is carried over: instance, class and method of the caller's context
        // have no bearing on the target's columns.
        outCtx = RECREF{};
        outCtx.owner = target.owner;
    }
    bool ignore = true;
    return findRefTarget(outCtx, kind, def, owned, ignore) && def;
}

// The name of the group behind (ctx, kind). out is emptied first and stays empty when there is no
// key, no group or no name, which refName takes as "no prefix".
void dmresolver::definitionName(const RECREF& ctx, int32_t kind, strxxx& out)
{
    out.set("", 0, STRtagInternal);
    void* owner;
    intptr_t key;
    bool inMain;
    if (!VARTgroupKey(ctx, kind, owner, key, inMain))
        return;
    // inMain picks the table reached with a null context instead of that of ctx.
    if (vargroup* g = VARTfindGroupIn(VARTtableOf(inMain ? nullptr : ctx.getContext()), owner, key))
        if (g->hasName)
            out = g->name;
}

// The narrow lookup used while binding: it tries file class columns of the library of ctx and
// nothing else, so variables, constants and "#" names do not resolve here.
bool dmresolver::resolveColumnName(const RECREF& ctx, const strxxx& original, FVALREF& ref)
{
    clearRef(ref, ctx);
    str255 name(original);
    name.trim(true, true);
    if (name.isEmpty())
        return false;
    // pos counts from 1 and gives 0 for no separator. A name with a separator is decided here,
    // with no second try as a plain name.
    if (int p = name.pos(char(separator()), STRtagInternal))
        return fileClassColumn(*this, ctx, name, p, ref, true);
    vargroup* g = nullptr;
    qcontext* c = ctx.getContext();
    while (VARTnextGroup(c, ctx, g)) {
        // Entries of other libraries that ctx can see are passed over. Of two classes with the
        // same column name the first in the table wins.
        if (g->owner != ctx.owner || !isFileClassEntry(g))
            continue;
        int number = 0;
        if (findIn(*this, ctx, int32_t(g->key), name, number)) {
            setRef(ref, ctx, int32_t(g->key), number);
            return true;
        }
    }
    return false;
}

namespace {

// The columns of the file classes, the class a name was last found in first.
bool findInFileClasses(dmresolver& dm, const RECREF& ctx, const strxxx& name, FVALREF& ref)
{
    int number = 0;
    // lastKind is kept in the resolver between calls, 0 meaning none yet. When two classes hold
    // the same column name, the one of the last hit is taken, so the outcome depends on earlier
    // lookups.
    if (dm.lastKind && findIn(dm, ctx, dm.lastKind, name, number)) {
        setRef(ref, ctx, dm.lastKind, number);
        return true;
    }
    vargroup* g = nullptr;
    qcontext* c = ctx.getContext();
    while (VARTnextGroup(c, ctx, g)) {
        // The class in lastKind has just been searched above.
        if (!isFileClassEntry(g) || int32_t(g->key) == dm.lastKind)
            continue;
        if (findIn(dm, ctx, int32_t(g->key), name, number)) {
            dm.lastKind = int32_t(g->key);
            setRef(ref, ctx, int32_t(g->key), number);
            return true;
        }
    }
    return false;
}

// A plain name among the variables in scope order: locals, instance and class variables (up the
// parents), the class's row, task variables, parameters, then the columns of the file classes.
bool findVariable(dmresolver& dm, const RECREF& ctx, const strxxx& name, FVALREF& ref)
{
    int number = 0;
    // A local hides every other variable of its name; without a running method there are none to
    // search.
    if (ctx.methodCall && findIn(dm, ctx, REFkindLocal, name, number)) {
        setRef(ref, ctx, REFkindLocal, number);
        return true;
    }
    if ((ctx.instance || ctx.classId) && findWalking(dm, ctx, REFkindInstanceVar, name, ref))
        return true;
    if (ctx.classId && findWalking(dm, ctx, REFkindClassVar, name, ref))
        return true;
    if (ctx.classId && findIn(dm, ctx, REFkindRow, name, number)) {
        setRef(ref, ctx, REFkindRow, number);
        return true;
    }
    // toTask changes the context it is called on, so it works on a copy; ctx is still needed for
    // the parameters and file classes.
    RECREF task = ctx;
    if (task.toTask() && findWalking(dm, task, REFkindTaskVar, name, ref))
        return true;
    // Parameters come after all the class and task scopes, so an instance variable of the same
    // name hides a parameter.
    if (ctx.methodCall && findIn(dm, ctx, REFkindParameter, name, number)) {
        setRef(ref, ctx, REFkindParameter, number);
        return true;
    }
    return findInFileClasses(dm, ctx, name, ref);
}

// A file class named as a whole: the reference to its group, column number 0. Its stored form is
// the plain reference, which reads back as the same group.
bool fileClassGroup(dmresolver& dm, const RECREF& ctx, const strxxx& name, FVALREF& ref)
{
    int32_t kind = 0;
    if (!dm.findFileClassByName(ctx, name, kind))
        return false;
    setRef(ref, ctx, kind, 0);
    return true;
}

// In a running method a "%" name not found makes a local variable: a list where one is wanted,
// a text for "%%" names, else a number.
bool autoVariable(dmresolver& dm, const RECREF& ctx, const strxxx& name, bool listFlag, FVALREF& ref)
{
    // Reading the first character needs a name that is not empty; resolveName has made sure of
    // that.
    if (!ctx.methodCall || !dm.autoVariables() || name.chars()[0] != '%')
        return false;
    fftdesc type;
    // listFlag goes before the name's form: "%%x" becomes a list where one is wanted, otherwise a
    // text of the greatest length.
    if (listFlag)
        type.type = fftList;
    else if (name.length() >= 2 && name.chars()[1] == '%') {
        type.type = fftChar;
        type.length = RECDEFmaxLength;
    } else {
        type.type = fftNumber;
        type.subtype = 24;
    }
    bool changed = false;
    int number = 0;
    // defineVariable also gives "%1" and the like their parameter place. An error from it counts
    // as name not found.
    if (dm.defineVariable(ctx, REFkindLocal, 0, false, name, type, number, changed) != 0)
        return false;
    setRef(ref, ctx, REFkindLocal, number);
    return true;
}

}  // namespace

// Tries the meanings of a name in a fixed order: column with file class, "#" name, variable, whole
// file class (with classFlag), constant, and last a new "%" local (with create). On failure ref is
// left with ctx alone.
bool dmresolver::resolveName(const RECREF& ctx, const strxxx& original, FVALREF& ref, bool listFlag, bool classFlag,
                             bool create)
{
    clearRef(ref, ctx);
    // In the library being bound, the lookup is handed over whole and the flags have no effect.
    if (bindLibrary_ && bindLibrary_ == ctx.owner)
        return resolveColumnName(ctx, original, ref);
    str255 name(original);
    name.trim(true, true);
    if (name.isEmpty())
        return false;
    if (int p = name.pos(char(separator()), STRtagInternal))
        return fileClassColumn(*this, ctx, name, p, ref, false);
    bool identifier = DMisIdentifier(name);
    if (identifier) {
        // A "#" name ends here, found or not; it is never tried as a variable or constant.
        if (name.chars()[0] == '#')
            return hashName(*this, ctx, name, ref);
        if (findVariable(*this, ctx, name, ref))
            return true;
    }
    // Outside the identifier test, because a file class name may hold characters an identifier may
    // not. It follows the variables, so a variable of that name hides the class.
    if (classFlag && fileClassGroup(*this, ctx, name, ref))
        return true;
    if (!identifier)
        return false;
    int number = 0;
    if (findIn(*this, ctx, REFkindConstant, name, number)) {
        setRef(ref, ctx, REFkindConstant, number);
        return true;
    }
    if (create && autoVariable(*this, ctx, name, listFlag, ref))
        return true;
    clearRef(ref, ctx);
    return false;
}

// The plain lookup goes first, so text that could be read both as a name and as a notation path is
// taken as the name.
bool dmresolver::resolveNameOrPath(const RECREF& ctx, const strxxx& name, FVALREF& ref, bool listFlag)
{
    if (resolveName(ctx, name, ref, listFlag, false))
        return true;
    str255 text(name);
    text.convertCharset(STRtagInternal);
    int32_t es, ee;
    if (ref.parseName(ctx, text.chars(), text.length(), es, ee, true) == 0)
        return true;
    // Clears what the failed parse may have left in ref.
    clearRef(ref, ctx);
    return false;
}

void dmresolver::refName(const FVALREF& ref, bool filePrefix, bool pathForm, strxxx& out)
{
    (void)pathForm;
    out.set("", 0, STRtagInternal);
    if (notationitem* item = ref.getItem()) {
        CALCnotationOps().itemText(item, ref.context, out);
        return;
    }
    int32_t kind = ref.getKind();
    int number = ref.getNumber();
    if (number == 0)
        return;
    recdef* def = nullptr;
    bool owned = false, ignore = true;
    str255 column;
    // The result also guards the column number: a number past the end leaves column empty rather
    // than reading beyond the definition.
    if (findRefTarget(ref.context, kind, def, owned, ignore) && def && number >= 1 && number <= RECDEFcolumnCount(def))
        RECDEFgetColumnName(*def, number, column);
    if (owned)
        RECDEFdelete(def);
    // Constants without a name in a definition take it from the constant catalogue.
    if (kind == REFkindConstant && column.isEmpty())
        CALCgetConstName(number, column);
    if (column.isEmpty()) {
        out.set("#???", STRtagInternal);
        return;
    }
    // A nameless group gets no prefix, so the column stands alone instead of after a bare
    // separator.
    if (filePrefix && kind != REFkindConstant) {
        str255 group;
        definitionName(ref.context, kind, group);
        if (!group.isEmpty()) {
            out = group;
            out.concat(char(separator()), STRtagInternal);
        }
    }
    out.concat(column);
    // Puts back the suffix hashName read, within the same limit of 60 columns: kind 103 adds "D2",
    // REFkindHashFloat adds "F".
    if (REFisColumnKind(kind) && number <= 60) {
        if (kind == REFkindHashFloat)
            out.concat('F', STRtagInternal);
        else if (kind >= 101 && kind <= 117) {
            out.concat('D', STRtagInternal);
            str15 d;
            stri(kind - 101, d);
            out.concat(d);
        }
    }
}

// Gives the type of the column a reference names. out is filled with defaults and length 11 before
// anything can fail, so callers find defined values even when the result is false.
bool dmresolver::getRefType(const FVALREF& ref, DMtypedesc& out, strxxx* className, bool wholeText)
{
    out = DMtypedesc{};
    out.length = 11;
    if (className)
        className->set("", 0, STRtagInternal);
    int32_t kind = ref.getKind();
    int number = ref.getNumber();
    // Constants are answered before the number is looked at: they count as integers of length 0
    // whatever their column.
    if (kind == REFkindConstant) {
        out.type = fftInteger;
        out.length = 0;
        return true;
    }
    if (number < 1)
        return false;
    recdef* def = nullptr;
    bool owned = false, ignore = true;
    // The definition may exist and be owned while the number is too high, so this way out has to
    // delete it too.
    if (!findRefTarget(ref.context, kind, def, owned, ignore) || !def || number > RECDEFcolumnCount(def)) {
        if (owned)
            RECDEFdelete(def);
        return false;
    }
    fftdesc t;
    RECDEFgetColumnType(def, number, t);
    out.type = ffttype(t.type);
    out.subtype = t.subtype;
    out.length = t.length;
    // For the first 60 columns the kind overrides the stored subtype: "#3D2", kind 103, reports
    // subtype 2 whatever the column holds.
    if (REFisColumnKind(kind) && number <= 60) {
        if (kind == REFkindHashFloat)
            out.subtype = 24;
        else if (kind >= 101 && kind <= 117)
            out.subtype = int16_t(kind - 101);
    }
    // Lists give a class name in variable scopes only, objects and object references in any scope;
    // otherwise className stays empty.
    if (className) {
        bool listKind =
            kind == REFkindClassVar || kind == REFkindTaskVar || kind == REFkindInstanceVar || kind == REFkindLocal;
        if (((t.type == fftList || t.type == 36) && listKind) || t.type == fftObject || t.type == fftObjRef)
            RECDEFgetColumnClass(*def, number, *className, wholeText);
    }
    if (owned)
        RECDEFdelete(def);
    return true;
}

// Column 0 is valid, since a whole file class is referred to that way. An item is judged by
// itself, without kind or number.
bool dmresolver::isValidRef(const FVALREF& ref)
{
    if (ref.item)
        return ref.itemValid();
    recdef* def = nullptr;
    bool owned = false, ignore = true;
    if (!findRefTarget(ref.context, ref.kind, def, owned, ignore) || !def)
        return false;
    int count = RECDEFcolumnCount(def);
    if (owned)
        RECDEFdelete(def);
    return ref.number >= 0 && ref.number <= count;
}

namespace {

// A variable's name made fit: upper case where the library wants it, spaces as "_". It must hold
// only name characters ("%" too for locals) and start with a letter (or "%" for locals): 0, or
// error 1546.
int fitVariableName(const RECREF& ctx, int32_t kind, str255& name)
{
    if (name.isEmpty())
        return CALCerrBadVariableName;
    // The name is changed in place, before it is checked and looked up, so the column gets the
    // fitted form: "my var" becomes "my_var", or "MY_VAR" where the library wants upper case.
    if (VARTserviceTable().upperCaseNames && VARTserviceTable().upperCaseNames(ctx.owner))
        name.upper();
    for (int i = 0; i < name.length(); ++i)
        if (name.chars()[i] == ' ')
            name.chars()[i] = '_';
    const unsigned char* s = name.chars();
    for (int i = 0; i < name.length(); ++i) {
        bool percent = s[i] == '%' && kind == REFkindLocal;
        if (!CHRSETinCharClass(s[i]) && !percent)
            return CALCerrBadVariableName;
    }
    // Refuses a first byte below 'A', digits among them. '%' lies below 'A' as well and so needs
    // its own exception for locals.
    if (s[0] < 'A' && !(s[0] == '%' && kind == REFkindLocal))
        return CALCerrBadVariableName;
    return 0;
}

// The parameter place a "%n" or "%%n" name takes ("0" is place 255); 0 for any other name.
int parameterPosition(const str255& name)
{
    // "%5" and "%%5" both take place 5, and "%0" takes 255. "%12" is no such name: its second
    // character is neither the last one nor a "%".
    const unsigned char* s = name.chars();
    int n = name.length();
    if ((n == 2 && s[0] == '%' && s[1] >= '0' && s[1] <= '9') ||
        (n == 3 && s[0] == '%' && s[1] == '%' && s[2] >= '0' && s[2] <= '9')) {
        int position = s[n - 1] - '0';
        return position == 0 ? 255 : position;
    }
    return 0;
}

// The column of the definition a variable takes: the one of its name, else the wanted one, else
// the first without a type or name, else a new one. 0, or the error of a full definition.
int variableColumn(recdef& def, int32_t kind, int wanted, const str255& name, bool ignoreCase, int& column,
                   bool& reused)
{
    int count = RECDEFcolumnCount(&def);
    column = 0;
    // A variable that exists under this name keeps its column, even when another one was wanted.
    reused = RECDEFfindColumn(def, name, column, ignoreCase);
    if (reused)
        return 0;
    // A wanted number outside the definition, 0 included, is passed over and the search goes on.
    if (wanted >= 1 && wanted <= count) {
        column = wanted;
        return 0;
    }
    // A column must lack both type and name to be taken; one with a name but no type yet is still
    // somebody's.
    for (int k = 1; k <= count && !column; ++k)
        if (RECDEFisColumnEmpty(def, k)) {
            str255 existing;
            RECDEFgetColumnName(def, k, existing);
            if (existing.isEmpty())
                column = k;
        }
    if (column)
        return 0;
    // A definition holds 400 columns at most. Empty ones were tried first, so a full count alone
    // does not stop a new variable.
    if (count >= 400) {
        bool classScope = kind == REFkindClassVar || kind == REFkindTaskVar || kind == REFkindInstanceVar;
        return classScope ? CALCerrNoMoreClassVariables : CALCerrNoMoreVariables;
    }
    // One past the end: the column does not exist yet and comes into being when writeVariable
    // writes to it.
    column = count + 1;
    return 0;
}

// Writes what changed of the variable's name, type and parameter place into its column;
// nameChanged tells that an existing variable was renamed.
void writeVariable(recdef& def, int column, const str255& name, const fftdesc& type, int position, bool parameter,
                   bool reused, bool& nameChanged)
{
    str255 existing;
    // For a new column existing stays empty, so the name always differs below and gets written.
    if (column <= RECDEFcolumnCount(&def))
        RECDEFgetColumnName(def, column, existing);
    // The comparison is byte by byte, while the column may have been found ignoring case. Defining
    // "Total" over "TOTAL" thus rewrites the name and reports a rename.
    if (existing.length() != name.length() || std::memcmp(existing.chars(), name.chars(), size_t(name.length())) != 0) {
        RECDEFsetColumnName(def, column, name);
        nameChanged = reused;
    }
    fftdesc old;
    RECDEFgetColumnType(&def, column, old);
    // The length counts for variable-length types only; for others a different length alone causes
    // no write.
    if (old.type != type.type || old.subtype != type.subtype || (isVarLength(type.type) && old.length != type.length))
        RECDEFsetColumnType(def, column, type);
    int flags = 0;
    int oldPosition = RECDEFgetColumnAttr(def, column, flags);
    // A numbered name sets its place with flag 2 unless it is there already. A parameter without
    // one is written with place -1, and for a plain variable the parameter data stays as it is.
    if (position && (oldPosition != position || flags != 2))
        RECDEFsetColumnParam(def, column, position, 2);
    else if (parameter && !position)
        RECDEFsetColumnParam(def, column, -1, 0);
}

}  // namespace

// Creates a variable or changes the one of that name: fits the name, settles the type, picks a
// column and writes what differs. Returns 0 or an error. After a name error or a full definition
// number is 0; an error of the last step still leaves the column in number.
int dmresolver::defineVariable(const RECREF& ctx, int32_t kind, int wanted, bool parameter, const strxxx& original,
                               const fftdesc& typeIn, int& number, bool& nameChanged)
{
    number = 0;
    nameChanged = false;
    str255 name(original);
    if (int error = fitVariableName(ctx, kind, name))
        return error;
    // A name such as "%1" makes the variable a parameter whatever the caller said.
    int position = parameterPosition(name);
    if (position)
        parameter = true;
    fftdesc type = typeIn;
    // Type 32 is kept for parameters alone; any other variable becomes a text.
    if (type.type == 32 && !parameter) {
        type.type = fftChar;
        type.subtype = 0;
    }
    // A missing or too great length becomes the greatest one. fftBinary is left out, so its length
    // stays as given.
    if (isVarLength(type.type) && type.type != fftBinary && (type.length < 1 || type.length > RECDEFmaxLength))
        type.length = RECDEFmaxLength;
    bool owned = false;
    // The order is the reverse of findRefTarget: the column definition is asked for first and the
    // variable table is the fallback.
    recdef* def = DMgetColumnDef(ctx, kind, -1, 0, owned);
    if (!def) {
        // No class format to read it from: the variable table's own definition is changed.
        bool ignore;
        if (!findRefTarget(ctx, kind, def, owned, ignore) || !def)
            return CALCerrNoMoreVariables;
    }
    int column = 0;
    bool reused = false;
    if (int error = variableColumn(*def, kind, wanted, name, ignoresCase(ctx.owner), column, reused)) {
        if (owned)
            RECDEFdelete(def);
        return error;
    }
    writeVariable(*def, column, name, type, position, parameter, reused, nameChanged);
    // Must come before the delete, as it works on the changed definition. Its result is what the
    // caller gets.
    int err = DMgetRefTypeInfo(ctx, kind, -1, 0, *def);
    if (owned)
        RECDEFdelete(def);
    number = column;
    return err;
}

namespace {

std::string rowName(qlist& list, int32_t row)
{
    fldval v;
    list.getColVal(row, 1, fftChar, 0, v);
    std::string s;
    CALCvalueText(v, s);
    return s;
}

// The order of a sorted name list. addName searches by it, so the rows must have been put in by
// the same comparison.
int compareNames(const std::string& a, const std::string& b)
{
    return CHRSETcompare(STRtagInternal, a.data(), int32_t(a.size()), STRtagInternal, b.data(), int32_t(b.size()),
                         true);
}

// Adds a name unless it is already there. With sorted, the rows must be in the order of
// compareNames beforehand; otherwise the name goes to the end, and check asks for a search for
// duplicates.
void addName(qlist& list, const std::string& name, const strxxx* description, bool sorted, bool check)
{
    int32_t position = list.rowCount() + 1;
    if (sorted) {
        // A binary search over rows counted from 1. Adding "b" to "a", "c": row 1 is less, so low
        // = 2; row 2 is greater, so high = 1; the loop ends and "b" goes in at row 2.
        int32_t low = 1, high = list.rowCount();
        while (low <= high) {
            int32_t mid = (low + high) / 2;
            int c = compareNames(rowName(list, mid), name);
            if (c == 0)
                return;
            if (c < 0)
                low = mid + 1;
            else
                high = mid - 1;
        }
        position = low;
    } else if (check) {
        // Unsorted rows have to be read one by one, and here names must be equal byte for byte.
        for (int32_t r = 1; r <= list.rowCount(); ++r)
            if (rowName(list, r) == name)
                return;
    }
    int32_t row = 0;
    // A result other than 0 means no row was made, and the name is dropped.
    if (list.insertRow(position, nullptr, 0, &row))
        return;
    fldval v;
    v.setCharData(1, name.data(), int32_t(name.size()), 0);
    list.putColVal(row, 1, v);
    // Descriptions need a second column; a list with one column gets the names alone.
    if (description && list.colCnt() >= 2) {
        fldval d;
        d.setChar(*description, 0);
        list.putColVal(row, 2, d);
    }
}

// Adds the names of one definition that begin with prefix. The prefix is compared with the bare
// column name, so typing "CO" finds "FILE.COL" but "FILE." does not.
void addColumnsOf(dmresolver& dm, qlist& list, const RECREF& ctx, int32_t kind, const strxxx& prefix,
                  const std::string& filePrefix, bool descriptions, bool sorted)
{
    recdef* def = nullptr;
    bool owned = false, ignore = true;
    if (!dm.findRefTarget(ctx, kind, def, owned, ignore) || !def)
        return;
    for (int n = 1; n <= RECDEFcolumnCount(def); ++n) {
        str255 name, description;
        RECDEFgetColumnName(*def, n, name);
        if (name.isEmpty() || name.comparePrefix(prefix, prefix.length(), ignore) != 0)
            continue;
        if (descriptions)
            RECDEFgetColumnDesc(*def, n, description);
        std::string text = filePrefix + std::string(reinterpret_cast<const char*>(name.chars()), size_t(name.length()));
        // Names with a file class in front skip the search for duplicates in an unsorted list.
        addName(list, text, descriptions ? &description : nullptr, sorted, filePrefix.empty());
    }
    if (owned)
        RECDEFdelete(def);
}

// The nearest level is listed first. addName drops a repeated name, so an inherited variable does
// not replace the nearer one or its description.
void addWalking(dmresolver& dm, qlist& list, RECREF ctx, int32_t kind, const strxxx& prefix, bool descriptions,
                bool sorted)
{
    for (int level = 0; level < 10; ++level) {
        addColumnsOf(dm, list, ctx, kind, prefix, "", descriptions, sorted);
        if (!ctx.toParent(false))
            return;
    }
}

}  // namespace

// Collects the names that could complete prefix, in much the same scope order as resolveName. A
// kindFilter of 0 takes all kinds. Rows are added to what out already holds.
void dmresolver::listNames(qlist& out, const RECREF& ctx, const strxxx& prefix, int32_t kindFilter, bool descriptions,
                           bool eventParameters, bool sorted)
{
    auto wanted = [&](int32_t kind) { return kindFilter == 0 || kindFilter == kind; };
    // Columns of the hash definition are offered only once the prefix starts with "#", to keep
    // them out of ordinary completions.
    if (wanted(REFkindHash) && prefix.length() && prefix.chars()[0] == '#')
        addColumnsOf(*this, out, ctx, REFkindHash, prefix, "", descriptions, sorted);
    if (wanted(REFkindLocal) && ctx.methodCall)
        addColumnsOf(*this, out, ctx, REFkindLocal, prefix, "", descriptions, sorted);
    if (wanted(REFkindInstanceVar) && (ctx.instance || ctx.classId))
        addWalking(*this, out, ctx, REFkindInstanceVar, prefix, descriptions, sorted);
    if (wanted(REFkindClassVar) && ctx.classId)
        addWalking(*this, out, ctx, REFkindClassVar, prefix, descriptions, sorted);
    if (wanted(REFkindRow) && ctx.classId)
        addColumnsOf(*this, out, ctx, REFkindRow, prefix, "", descriptions, sorted);
    RECREF task = ctx;
    if (wanted(REFkindTaskVar) && task.toTask())
        addWalking(*this, out, task, REFkindTaskVar, prefix, descriptions, sorted);
    // Here eventParameters decides, not a running method as in findVariable, so parameters can be
    // listed while no method runs.
    if (wanted(REFkindParameter) && eventParameters)
        addColumnsOf(*this, out, ctx, REFkindParameter, prefix, "", descriptions, sorted);
    if (wanted(REFkindConstant))
        addColumnsOf(*this, out, ctx, REFkindConstant, prefix, "", descriptions, sorted);
    vargroup* g = nullptr;
    qcontext* c = ctx.getContext();
    // All file classes visible to ctx are listed, not just those of its own library, and each
    // column is given in full as "FILE.COL".
    while (VARTnextGroup(c, ctx, g)) {
        if (!isFileClassEntry(g) || !g->hasName || !wanted(int32_t(g->key)))
            continue;
        std::string file(reinterpret_cast<const char*>(g->name.chars()), size_t(g->name.length()));
        file += char(separator());
        addColumnsOf(*this, out, ctx, int32_t(g->key), prefix, file, descriptions, sorted);
    }
}

// The resolver as the calculation layer's table gives it to the layers above (CALCresolver).
// Only a caller that takes the name as written asks for a "%" variable to be made; a lookup that
// only asks what a name is must not make one.
bool DMcalcResolveName(const RECREF& ctx, const strxxx& name, FVALREF& ref, bool flag, bool create)
{
    // flag is the classFlag of resolveName. The list flag is fixed at false, so a variable made
    // this way is a number or a text, never a list.
    return DMcreate()->resolveName(ctx, name, ref, false, flag, create);
}

void DMcalcRefName(const FVALREF& ref, bool qualify, bool notation, strxxx& out)
{
    DMcreate()->refName(ref, qualify, notation, out);
}

// Returns null when there is no definition. The caller must delete the result with RECDEFdelete if
// owned comes back true.
recdef* DMcalcFindRefTarget(const RECREF& ctx, int32_t kind, bool& owned)
{
    recdef* def = nullptr;
    bool ignore;
    DMcreate()->findRefTarget(ctx, kind, def, owned, ignore);
    return def;
}

// The three values are set even when the result is false, and then hold the defaults of
// getRefType, with length 11.
bool DMcalcRefType(const FVALREF& ref, int32_t& type, int& subtype, int32_t& length)
{
    DMtypedesc d;
    bool ok = DMcreate()->getRefType(ref, d, nullptr, false);
    type = d.type;
    subtype = d.subtype;
    length = d.length;
    return ok;
}
