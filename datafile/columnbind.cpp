// Class-bound and calculated columns: a list or row column bound to its table class, an object
// column holding an object of its class, and columns filled by their calculation. The record
// buffer calls these when it first reaches such a column (registered as its column services).
// Classes are reached through the library layer's services; without them a column stays unbound.
#include "calc/evaluator.h"
#include "calc/valueref.h"
#include "core/errors.h"
#include "core/memory.h"
#include "core/strings.h"
#include "datafile/dataman.h"
#include "datafile/services.h"
#include "datafile/threadctx.h"
#include "rows/crb.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

constexpr int queryClassKind = 9;

// Gate used by bindList: a kind of 0, which stands there for no class name or no classKind
// service, fails it and the list stays unbound.
bool isTableKind(int kind) { return kind == 9 || kind == 10 || kind == 12; }

void classNameOf(crb& b, int c, str255& out)
{
    // Emptied first, so callers can take a zero length as "no class" when the buffer has no
    // definition or c lies past its columns.
    out.set("", STRtagInternal);
    if (recdef* d = b.definition(); d && c <= RECDEFcolumnCount(d))
        RECDEFgetColumnClass(*d, c, out, true);
}

// The column's own value, loaded.
fldval* ownValue(crb& b, int c, void* context)
{
    // A value already loaded is used as it stands; only otherwise does getFieldVal read the
    // column. The result can be null, and both callers test it.
    if (fldval* v = b.loadedValue(c))
        return v;
    return b.getFieldVal(c, false, context);
}

bool holdsObject(fldval& v) { return v.storage() == fvsObject || v.storage() == fvsObjRef; }

// Makes sure v holds an object of the column's class, then passes value to that object through
// assignToObject. With a null value pointer it only binds.
void bindObject(crb& b, int c, fldval& v, bool create, fldval* value, void* context)
{
    const DMservices& s = DMserviceTable();
    if (!holdsObject(v)) {
        str255 name;
        classNameOf(b, c, name);
        void* object = nullptr;
        if (name.length() > 0 && s.newObject) {
            int error = 0;
            object = s.newObject(context, name, error);
            // Errors up to 99 are not reported; the column is then left without an object.
            if (error > 99)
                ERRreport("DMCRB", __LINE__, true, error);
        }
        if (object) {
            v.setObject(static_cast<objinst*>(object), true);
            b.markChanged(c);
        } else if (value && value->isNull()) {
            // With no object to hold it, a null value still becomes a null of object type, and
            // nothing is left to assign.
            v.setNull(fftObject, 0);
            b.markChanged(c);
            return;
        }
    }
    if (!value)
        return;
    if (holdsObject(v) && s.assignToObject) {
        if (create)
            b.markChanged(c);
        s.assignToObject(v.getObjectInst(), *value);
    }
}

// Binds v's list to the column's class once: a value already stored as a list is left alone and
// not marked changed again.
void bindList(crb& b, int c, fldval& v, void* context)
{
    const crbcol* d = b.column(c);
    bool asRow = d && (d->subtype == 1 || d->type == 36);
    if (v.storage() == fvsList)
        return;
    const DMservices& s = DMserviceTable();
    str255 name;
    classNameOf(b, c, name);
    int kind = name.length() > 0 && s.classKind ? s.classKind(context, name) : 0;
    if (!isTableKind(kind))
        return;
    qlist* list = v.getList(false, false, false);
    if (!list)
        return;
    // Kind 9 also records the class name in the list itself; kinds 10 and 12 rely on
    // bindTableInstance alone.
    if (kind == queryClassKind)
        list->setTableClassName(name);
    if (s.bindTableInstance)
        s.bindTableInstance(context, name, *list);
    (void)asRow;
    b.markChanged(c);
}

}  // namespace

void DMbindObjectColumn(crb& b, void* context, int c, bool create, fldval* value)
{
    if (fldval* v = ownValue(b, c, context))
        bindObject(b, c, *v, create, value, context);
}

void DMbindListColumn(crb& b, void* context, int c, bool create, fldval* value)
{
    fldval* v = ownValue(b, c, context);
    if (!v)
        return;
    const crbcol* d = b.column(c);
    // A column of another type has no class to bind, so a given value goes through the ordinary
    // column assignment.
    if (!d || (d->type != fftList && d->type != 36)) {
        if (value)
            b.assignCol(c, *value, false, false, false, context);
        return;
    }
    bindList(b, c, *v, context);
    if (value) {
        if (create)
            b.markChanged(c);
        // The value is assigned after the binding, and makeOwnCopy then detaches it from the
        // caller's value.
        v->assign(*value);
        v->makeOwnCopy();
    }
}

namespace {

// Evaluates column c's calculation into its value v; the column ends dirty and changed.
void evalInto(crb& b, int c, fldval& v, void* context)
{
    recdef* d = b.definition();
    const crbcol* col = b.column(c);
    if (!d || !col || c > RECDEFcolumnCount(d))
        return;
    bool isObject = col->type == fftObject;
    bool isList = col->type == fftList || col->type == 36;
    handle tokens;
    int kind = 0;
    // A column without calculation tokens skips the evaluator; an object or list column is then
    // merely bound to its class.
    if (RECDEFgetColumnData(*d, c, tokens, kind) && tokens.length() > 0) {
        CALCparam p;
        p.context = &REFcontextOf(context);
        // A stored kind of 0 is evaluated as kind 1; any other kind is passed on unchanged.
        p.kind = static_cast<int16_t>(kind ? kind : 1);
        p.data = tokens.data();
        p.length = tokens.length();
        fldval* result = nullptr;
        // If the evaluation fails or gives no result, v keeps what it held, but the column is
        // still marked changed below.
        if (CALCevaluateToValue(DMcurrentTrans(), p, result) == 0 && result) {
            if (isObject) {
                bindObject(b, c, v, true, result, context);
            } else if (isList) {
                bindList(b, c, v, context);
                v.assign(*result);
                v.makeOwnCopy();
            } else {
                v.assign(*result);
                v.makeOwnCopy();
            }
        }
    } else if (isObject) {
        bindObject(b, c, v, false, nullptr, context);
    } else if (isList) {
        bindList(b, c, v, context);
    }
    b.markChanged(c);
}

}  // namespace

// Evaluates one column, or with c of 0 each column not yet changed. The changed flag is tested
// just before each one, so a column that an earlier calculation already filled is not evaluated
// again.
void DMevalColumnCalc(crb& b, void* context, int c)
{
    if (c == 0) {
        for (int n = 1; n <= b.colCount(); ++n)
            if (!b.isChanged(n))
                DMevalColumnCalc(b, context, n);
        return;
    }
    if (c < 1 || c > b.colCount())
        return;
    // A buffer with calculated columns evaluates an untouched column as it reads it.
    bool evaluatesOnRead = b.calculatedColumns() && !b.isChanged(c);
    // evaluatesOnRead has to be worked out before this read: the read may run evalInto, which
    // marks the column changed, and a later test would then evaluate it a second time.
    fldval* v = b.getFieldVal(c, false, context);
    if (v && !evaluatesOnRead)
        evalInto(b, c, *v, context);
}

// Takes the value from the caller instead of reading the column, so the evaluation does not start
// another read of it.
void DMcolumnEval(crb& b, int c, fldval& v, void* context) { evalInto(b, c, v, context); }

void DMcolumnBindObject(crb& b, int c, fldval* value, void* context)
{
    // Here a value being present also means create, so the column is marked changed when the value
    // is assigned.
    DMbindObjectColumn(b, context, c, value != nullptr, value);
}

void DMcolumnBindList(crb& b, int c, void* context) { DMbindListColumn(b, context, c, false, nullptr); }
