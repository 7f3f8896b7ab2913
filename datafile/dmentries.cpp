// The DM entry points over variable groups, the tokenizer, the layers above and program end: see
// dmforwards.h.
#include <cstring>
#include <new>

#include "calc/services.h"
#include "calc/valueref.h"
#include "calc/vartable.h"
#include "core/errors.h"
#include "core/memory.h"
#include "core/strings.h"
#include "datafile/dataman.h"
#include "datafile/dmforwards.h"
#include "datafile/errnums.h"
#include "datafile/holders.h"
#include "datafile/services.h"
#include "datafile/threadctx.h"
#include "datafile/transaction.h"
#include "rows/crb.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

constexpr int errEmptyName = 1546;
constexpr int errNoLookupFile = 2889;
constexpr int layerAbsent = 1;  // what an entry point answers when its layer is not there

qcontext* contextOf(const RECREF& ctx)
{
    dmtrans* t = DMcurrentTrans();
    return t && t->context ? t->context : ctx.context;
}

// Every execution context's variable table once (the main one first).
template <class Visit>
void eachTable(Visit visit)
{
    VARTtable* main = &VARTtableOf(nullptr);
    visit(nullptr, *main);
    const VARTservices& s = VARTserviceTable();
    if (s.nextContext)
        for (qcontext* c = s.nextContext(nullptr); c; c = s.nextContext(c))
            if (VARTtable* t = &VARTtableOf(c); t != main)
                visit(c, *t);
}

bool findGroup(const RECREF& ctx, const strxxx& name, bool alsoRegistered, int32_t& key)
{
    key = 0;
    if (name.length() == 0)
        return false;
    dmresolver* dm = DMdataManager();
    void* registered = dm ? dm->registeredToken() : nullptr;
    qcontext* context = contextOf(ctx);
    for (vargroup* g = nullptr; VARTnextGroup(context, ctx, g) && g;) {
        bool owned = g->owner == ctx.owner || (alsoRegistered && registered && g->owner == registered);
        if (owned && g->hasName && REFisFileClassKind(static_cast<int32_t>(g->key)) &&
            g->name.compare(name, true) == 0) {
            key = static_cast<int32_t>(g->key);
            return true;
        }
    }
    return false;
}

}  // namespace

// ---- group names ----

bool DMgetGroupName(const RECREF& ctx, int32_t kind, strxxx& out)
{
    out.set("", STRtagInternal);
    vargroup* g = VARTfindGroup(contextOf(ctx), ctx, kind);
    if (!g || !g->hasName)
        return false;
    out = g->name;
    return true;
}

bool DMgetRefName(const FVALREF& ref, strxxx& out)
{
    RECREF ctx;
    int32_t kind = 0;
    int16_t number = 0;
    int32_t extra = 0;
    ref.getTarget(ctx, kind, number, extra);
    return DMgetGroupName(ctx, kind, out);
}

bool DMfindGroupByName(const RECREF& ctx, const strxxx& name, int32_t& key) { return findGroup(ctx, name, false, key); }

bool DMfindGroupByNameAny(const RECREF& ctx, const strxxx& name, int32_t& key)
{
    return findGroup(ctx, name, true, key);
}

bool DMfindFileClass(const RECREF& ctx, const strxxx& name, RECREF& outCtx, int32_t& key)
{
    outCtx = ctx;
    if (findGroup(ctx, name, true, key))
        return true;
    // Else a notation path that leads to a file class (of another library, say): the context it
    // names comes with it.
    FVALREF path;
    int32_t errorStart = 0, errorEnd = 0;
    if (name.length() == 0 || path.parseName(ctx, name.chars(), name.length(), errorStart, errorEnd, true) != 0)
        return false;
    RECREF found;
    int32_t kind = 0;
    int16_t number = 0;
    int32_t extra = 0;
    path.getTarget(found, kind, number, extra);
    if (!REFisFileClassKind(kind))
        return false;
    outCtx = found;
    key = kind;
    return true;
}

// ---- names ----

bool DMresolveName(const RECREF& ctx, const strxxx& name, FVALREF& out, bool alsoFileClass)
{
    out.reset(ctx);
    if (name.length() == 0)
        return false;
    if (const auto& resolve = CALCresolverOps().resolveName)
        if (resolve(ctx, name, out, alsoFileClass, true))
            return true;
    int32_t errorStart = 0, errorEnd = 0;
    if (out.parseName(ctx, name.chars(), name.length(), errorStart, errorEnd, true) == 0 && !out.isNull())
        return true;
    out.reset(ctx);
    return false;
}

bool DMresolveColumnName(const RECREF& ctx, const strxxx& name, FVALREF& out)
{
    out.reset(ctx);
    int dot = name.pos('.', STRtagNeutral);
    str255 className, column;
    if (dot > 0) {
        className.mid(name, 1, dot - 1);
        column.mid(name, dot + 1, name.length() - dot);
    } else {
        column = name;
    }
    int32_t kind = 0;
    int16_t number = 0;
    if (dot > 0) {
        recdef* def = nullptr;
        int n = 0;
        if (!DMfindGroupByName(ctx, className, kind) || !(def = VARTgetGroupDef(contextOf(ctx), ctx, kind)) ||
            !RECDEFfindColumn(*def, column, n, true))
            return false;
        number = static_cast<int16_t>(n);
    } else if (!DMfindColumnByName(DMcurrentTrans(), ctx, column, kind, number)) {
        return false;
    }
    out.kind = kind;
    out.number = number;
    return true;
}

// ---- groups of every execution context ----

void DMdiscardGroup(const RECREF& ctx, int32_t kind)
{
    if (!DMdataManager())
        return;
    // Task and instance variables without an instance would be discarded for every live
    // instance of the class; instances are not there, so there are none.
    if ((kind == REFkindTaskVar || kind == REFkindInstanceVar) && !ctx.getInstance())
        return;
    eachTable([&](qcontext* c, VARTtable&) { VARTremoveGroup(c, ctx, kind); });
}

void DMrefreshGroup(const RECREF& ctx, int32_t kind)
{
    if (!DMdataManager())
        return;
    if ((kind == REFkindTaskVar || kind == REFkindInstanceVar) && !ctx.getInstance())
        return;
    auto refresh = [&](qcontext* c) {
        vargroup* g = VARTfindGroup(c, ctx, kind);
        if (!g)
            return;
        RECDEFdelete(g->def);
        g->def = nullptr;
    };
    if (REFisFileClassKind(kind))
        eachTable([&](qcontext* c, VARTtable&) { refresh(c); });
    else
        refresh(contextOf(ctx));
}

int DMaddVariable(const RECREF& ctx, int32_t kind, const fftdesc& type, const strxxx& name)
{
    if (name.isEmpty())
        return errEmptyName;
    str255 clean(name);
    for (int i = 0; i < clean.length(); ++i)
        if (clean.chars()[i] == ' ')
            clean.chars()[i] = '_';
    recdef* def = VARTgetGroupDef(contextOf(ctx), ctx, kind);
    if (!def)
        return DMerrNoBinding;
    int column = RECDEFcolumnCount(def) + 1;
    if (!RECDEFsetColumnName(*def, column, clean))
        return ERRnoMemory;
    RECDEFsetColumnType(*def, column, type);
    return 0;
}

// ---- the tokenizer ----

int DMtokenize(const RECREF& ctx, int kind, const uint8_t* text, int32_t length, int options, handle& out,
               int32_t& errorStart, int32_t& errorEnd)
{
    errorStart = errorEnd = 0;
    dmresolver* dm = DMdataManager();
    if (!dm)
        return DMerrNotOpen;
    return dm->tokenize(ctx, kind, options, text, length, out, errorStart, errorEnd);
}

bool DMdetokenize(const RECREF& ctx, int kind, const uint8_t* tokens, int32_t length, handle& out)
{
    dmresolver* dm = DMdataManager();
    if (!dm)
        return false;
    dm->detokenize(ctx, kind, tokens, length, out);
    return true;
}

// ---- the layers above ----

const void* DMgetVarData(const FVALREF&) { return nullptr; }

int DMlistPropertyCall(qlist& list, int method, fldval* arguments, int count, fldval& result)
{
    const auto& call = DMserviceTable().listPropertyCall;
    return call ? call(list, method, arguments, count, result) : layerAbsent;
}

int DMrootLookup(const RECREF& ctx, const strxxx& file, fldval& key, int column, fldval& out)
{
    const auto& lookup = DMserviceTable().rootLookup;
    return lookup ? lookup(ctx, file, key, column, out) : errNoLookupFile;
}

// ---- the library and system forwards ----

namespace {

// True for an object that is no open library, or without the library layer.
bool optionIs(void* library, int preference, int wanted)
{
    const auto& option = DMserviceTable().libraryOption;
    int o = option ? option(library, preference) : -1;
    return o < 0 || o == wanted;
}

}  // namespace

bool DMlibFlag7024Zero(void* library) { return optionIs(library, 5, 0); }
bool DMlibOption6(void* library) { return optionIs(library, 6, 1); }
bool DMlibOption2(void* library) { return optionIs(library, 2, 1); }

void DMrefText(const FVALREF& ref, strxxx& out)
{
    out.set("", STRtagInternal);
    const auto& text = DMserviceTable().refText;
    if (text && !ref.isNull())
        text(ref, out);
}

void DMitemClass(void* item, bool resolveAgain, void*& library, int32_t& classNumber)
{
    library = nullptr;
    classNumber = 0;
    const auto& itemClass = DMserviceTable().itemClass;
    if (!item || !itemClass || !itemClass(item, resolveAgain, library, classNumber)) {
        library = nullptr;
        classNumber = 0;
    }
}

void* DMfindObjectByCode(const RECREF& ctx, char code)
{
    const auto& find = DMserviceTable().objectByCode;
    return find ? find(ctx, code) : nullptr;
}

bool DMlibDateFormat(void* library, strxxx& out)
{
    const auto& format = DMserviceTable().libraryDateFormat;
    return format && format(library, out);
}

void* DMnewItemRef(void* instance, const FVALREF& ref)
{
    const auto& make = DMserviceTable().newItemRef;
    return make ? make(instance, ref) : nullptr;
}

bool DMconvPicture(fldval& picture)
{
    const auto& convert = DMserviceTable().convertPicture;
    return convert && convert(picture);
}

int DMrootCall(const RECREF& ctx, int method, fldval* arguments, int count, fldval& result)
{
    const auto& call = DMserviceTable().rootCall;
    return call ? call(ctx, method, arguments, count, result) : layerAbsent;
}

bool DMrootGet(const RECREF& ctx, int number, fldval& out)
{
    const auto& get = DMserviceTable().rootGet;
    return get && get(ctx, number, out);
}

bool DMrootSet(const RECREF& ctx, int number, fldval& value)
{
    const auto& set = DMserviceTable().rootSet;
    return set && set(ctx, number, value);
}

// ---- program end ----

void DMshutdown()
{
    const DMservices& s = DMserviceTable();
    if (s.sqlFinalRelease)
        s.sqlFinalRelease();
    DMstop();
}

// ---- list cells for prepared calculations ----

bool DMbindListCell(const FVALREF& ref, qlist*& list, int32_t& row, int& column)
{
    list = nullptr;
    row = 0;
    column = 0;
    dmtrans* t = DMcurrentTrans();
    crb* buffer = nullptr;
    int c = 0;
    if (!t || ref.getItem() || !DMrefColumn(*t, ref, buffer, c))
        return false;
    auto* l = dynamic_cast<qlist*>(buffer);
    if (!l || c < 1)
        return false;
    // Row 0: the list's current line when the calculation runs, as the reference reads it.
    list = l;
    column = c;
    return true;
}

bool DMreadListCell(qlist* list, int32_t row, int column, fldval& out)
{
    if (!list || !qlist::isValid(list))
        return false;
    list->getColVal(row, column, 127, 0, out);
    return true;
}
