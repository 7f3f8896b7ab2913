// The list notation's define methods, row transfers, the list property object and the column
// item's type, source and position properties (see listitems.h).
#include <vector>

#include "calc/services.h"
#include "calc/valueref.h"
#include "datafile/dmforwards.h"
#include "notation/listinternal.h"
#include "notation/names.h"
#include "notation/params.h"
#include "notation/services.h"
#include "rows/recdef.h"
#include "values/fldval.h"

using namespace LSTN;

namespace {

// The column type properties: type (441, 630), subtype (600, 631), length (601, 632).
bool isTypeProperty(int id)
{
    return id == idColumnType || id == idColumnSubtype || id == idColumnLength || id == idType || id == idSubtype ||
           id == idLength;
}

// For these types the subtype part is a class name, so columnProperty stores the assigned text
// with setColumnClass instead of changing the type's subtype.
bool takesClass(std::int32_t type) { return type == fftList || type == 36 || type == fftObject || type == fftObjRef; }

// A reference to a file class as a whole (column number 0): calls each for every column, with
// its reference in ctx. False for any other reference.
template <class Each>
bool eachColumnOfGroup(const RECREF& ctx, const FVALREF& group, bool skipUnnamed, Each each)
{
    const CALCresolver& r = CALCresolverOps();
    const std::int32_t kind = group.getKind();
    // Number 0 stands for the class as a whole. A reference to one column has a number above 0,
    // and the callers deal with it before they come here.
    if (!r.findRefTarget || !REFisFileClassKind(kind) || group.getNumber() != 0)
        return false;
    // The lookup tells through owned whether the definition must be deleted here. The deletion
    // waits until the loop is over, so an early return put into the loop would leak an owned
    // definition.
    bool owned = false;
    recdef* def = r.findRefTarget(ctx, kind, owned);
    if (!def)
        return false;
    for (int c = 1; c <= RECDEFcolumnCount(def); ++c) {
        str255 name;
        RECDEFgetColumnName(*def, c, name);
        if (skipUnnamed && name.isEmpty())
            continue;
        // A fresh reference for each column. Its constructor takes only kind and number, so the
        // context has to be set separately before the reference is handed on.
        FVALREF ref(kind, static_cast<std::int16_t>(c));
        ref.context = ctx;
        each(ref);
    }
    if (owned)
        RECDEFdelete(def);
    // True means that the reference was a file class, even if no column was taken, so the caller
    // does not go on to read the parameter as something else.
    return true;
}

// A parameter text naming a file class, with "/s" (either case) after it to skip unnamed
// columns: calls each for every column taken, with its reference in ctx. False when the text
// names no file class.
template <class Each>
bool eachFileClassColumn(const RECREF& ctx, fldval& param, Each each)
{
    const CALCresolver& r = CALCresolverOps();
    if (!r.resolveName || !r.findRefTarget || param.type() != fftChar)
        return false;
    str255 text;
    param.getChar(text);
    bool skipUnnamed = false;
    const int n = text.length();
    // Setting bit 0x20 turns 'S' into 's' and lets no other character but 's' itself match. With
    // "fOrders/S" n is 9, the slash is at index 7 and the text is cut to the 7 characters
    // "fOrders".
    if (n >= 2 && text.chars()[n - 2] == '/' && (text.chars()[n - 1] | 0x20) == 's') {
        skipUnnamed = true;
        text.setLength(n - 2);
    }
    FVALREF group;
    // A text of just "/s" is empty by now and names nothing.
    if (text.isEmpty() || !r.resolveName(ctx, text, group, true, false))
        return false;
    return eachColumnOfGroup(ctx, group, skipUnnamed, each);
}

// 609: the columns 1, 2, ... get new sources from the parameters.
bool newSources(qlist& list, notationparams& params)
{
    // Without parameters the list stays as it was. With at least one, the owner and the table
    // class name are gone even if no parameter then yields a source.
    if (params.count() < 1)
        return false;
    list.setOwner(nullptr);
    list.setTableClassName(str15());
    int column = 1;
    // The column number runs on across the parameters, and the list is never widened. With 3
    // columns, a variable followed by a file class of 4 columns gives column 1 the variable and
    // columns 2 and 3 the first two of the class; the other two are counted but dropped.
    auto next = [&](const FVALREF& ref) {
        if (column <= list.colCnt())
            list.setColumnSource(column, &ref, false);
        ++column;
    };
    for (int n = 1; n <= params.count(); ++n) {
        FVALREF ref;
        // A variable, or one column of a file class; a file class as a whole gives every column.
        const bool isRef = params.getRef(n, ref) && !ref.isNull();
        if (isRef && (!REFisFileClassKind(ref.getKind()) || ref.getNumber() > 0)) {
            next(ref);
            continue;
        }
        if (isRef && eachColumnOfGroup(LSTN::contextOf(params), ref, false, next))
            continue;
        fldvalbuf v;
        params.get(n, v);
        // The answer is not looked at: a parameter that names no file class uses up no column
        // number, and the next parameter carries on at the same column.
        eachFileClassColumn(LSTN::contextOf(params), v, next);
    }
    // One notification after all sources are set, not one for each column.
    list.notifyChange(LSTchangeDefinition);
    return true;
}

// 626: one column per parameter, the rows and the old definition gone.
bool defineFromParams(qlist& list, notationparams& params)
{
    // The old definition goes before any parameter is read, so a later failure does not bring it
    // back, and a call without parameters succeeds.
    list.redefine(LSTstandard);
    bool ok = true;
    for (int n = 1; n <= params.count() && ok; ++n) {
        FVALREF ref;
        // defineColumn hands the new column's number back in this variable, and setColumnSource
        // needs it.
        int column = 0;
        // A variable, or one column of a file class; a file class as a whole gives every column.
        const bool isRef = params.getRef(n, ref) && !ref.isNull();
        if (isRef && (!REFisFileClassKind(ref.getKind()) || ref.getNumber() > 0)) {
            ok = list.defineColumn(column, &ref, nullptr, nullptr, nullptr, true) == 0;
            if (ok)
                list.setColumnSource(column, &ref, false);
            continue;
        }
        // eachColumnOfGroup cannot be stopped midway, so once ok is false the remaining columns
        // pass through here without effect. The outer loop then ends on the same flag.
        auto addColumn = [&](const FVALREF& c) {
            int added = 0;
            ok = ok && list.defineColumn(added, &c, nullptr, nullptr, nullptr, true) == 0;
            if (ok)
                list.setColumnSource(added, &c, false);
        };
        if (isRef && eachColumnOfGroup(LSTN::contextOf(params), ref, false, addColumn))
            continue;
        fldvalbuf v;
        params.get(n, v);
        if (eachFileClassColumn(LSTN::contextOf(params), v, addColumn))
            continue;
        // A parameter that is neither a reference nor a file class gives the name of a character
        // column of the greatest length. An empty text passes no name at all.
        str255 name;
        v.getChar(name);
        const fftdesc type{fftChar, 0, RECDEFmaxLength};
        ok = list.defineColumn(column, nullptr, &type, nullptr, name.isEmpty() ? nullptr : &name, true) == 0;
    }
    return ok;
}

// The list a parameter gives: a list or row value, or an item that stands for one.
qlist* listParam(notationparams& params, int n, fldvalbuf& holder)
{
    // The list returned may live inside the holder's value, so the caller must keep the holder as
    // long as it uses the list.
    if (!params.get(n, holder))
        return nullptr;
    if (holder.type() == fftList)
        return holder.getList(false, true, false);
    if (holder.type() == fftItemRef)
        if (notationitem* item = holder.getItemRef(false, true))
            return LSTlistOfItem(item, false);
    return nullptr;
}

// 629: this list takes the other's kind, columns and names, and a copy of its table instance.
bool defineFromList(qlist& list, notationparams& params)
{
    fldvalbuf holder;
    qlist* other = listParam(params, 1, holder);
    if (!other)
        return false;
    // This has to come before redefine, which would wipe the very columns that are to be copied.
    if (other == &list)
        return true;
    // Smart and text lists give a standard list; any other kind is taken over as it is.
    const int kind = other->getKind() == LSTsmart ? LSTstandard : other->getKind();
    list.redefine(kind == LSTtext ? LSTstandard : kind);
    if (list.addColumnsFrom(*other, false, true) != 0)
        return false;
    str255 tableClass;
    other->getTableClassName(tableClass);
    list.setTableClassName(tableClass);
    const LSTinstanceServices& is = LSTinstanceServicesGet();
    // The list gets a copy of its own, never the other list's instance. If the other list has no
    // instance, or no copy can be made, the definition still succeeds, just without an owner.
    if (void* instance = other->getOwner(); instance && is.copyTableInstance)
        if (void* copy = is.copyTableInstance(list, instance))
            list.setOwner(copy);
    return true;
}

}  // namespace

namespace LSTN {

// False also when the list has no table instance or the service is not installed, so the caller
// can treat the call as unanswered.
bool tableInstanceCall(qlist& list, int column, int m1, int m2, int m3, notationparams& params, fldval& result)
{
    void* instance = list.getOwner();
    const auto& call = NOTserviceTable().tableInstanceCall;
    return instance && call && call(instance, list, column, m1, m2, m3, params, result);
}

// The return value says only whether the id belongs here; success or failure of the method itself
// goes into result. A failed define therefore still returns 1.
int defineMethod(notationitem*, qlist& list, int id, notationparams& params, fldval& result)
{
    switch (id) {
    case idNewSources: NOTsetBool(result, newSources(list, params)); return 1;
    case idDefine: NOTsetBool(result, defineFromParams(list, params)); return 1;
    case idDefineFromClass: {
        const auto& define = NOTserviceTable().defineFromTableClass;
        fldvalbuf p1;
        const bool ok =
            params.count() >= 1 && params.get(1, p1) && define && define(list, contextOf(params), p1, params, 2);
        NOTsetBool(result, ok);
        return 1;
    }
    case idDefineFromList: NOTsetBool(result, defineFromList(list, params)); return 1;
    default: return 0;
    }
}

int rowTransfer(qlist& list, std::int32_t row, int id, notationparams& params, fldval& result)
{
    const std::int32_t r = rowOf(list, row);
    // Without parameters the row goes to or comes from the variables its columns were defined from.
    if ((id == idVariablesToRow || id == idRowToVariables) && params.count() == 0) {
        auto* ctx = const_cast<RECREF*>(&contextOf(params));
        // A row that does not exist counts as a failure without the list being called.
        const int failed = r < 1 ? 1
                           : id == idRowToVariables ? list.rowToVariables(ctx, r, nullptr, 0, 1)
                                                   : list.variablesToRow(ctx, r, nullptr, 0, 1);
        // Only the direction that writes to the row unloads it, and it does so after a failure
        // too.
        if (id == idVariablesToRow)
            list.unloadRow();
        NOTsetBool(result, failed == 0);
        return 1;
    }
    if (id == idVariablesToRow) {
        bool ok = r >= 1;
        // Parameters beyond the last column are ignored, and columns without a parameter keep
        // their cells. The first failure ends the loop, but cells already written stay written.
        for (int n = 1; ok && n <= params.count() && n <= list.colCnt(); ++n) {
            fldvalbuf v;
            params.get(n, v);
            ok = list.putColVal(r, n, v) == 0;
        }
        list.unloadRow();
        NOTsetBool(result, ok);
        return 1;
    }
    if (id != idRowToVariables)
        return 0;
    const CALCdata& data = CALCdataOps();
    bool ok = r >= 1 && data.assign;
    for (int n = 1; ok && n <= params.count() && n <= list.colCnt(); ++n) {
        FVALREF ref;
        // n counts parameters and columns together, so a parameter that is no reference skips its
        // column. If the second of three is a plain value, cells 1 and 3 go to parameters 1 and 3.
        if (!params.getRef(n, ref) || ref.isNull())
            continue;
        fldvalbuf v;
        list.getColVal(r, n, 127, 0, v);
        ok = data.assign(ref.context.getTransaction(), ref, v, 0) == 0;
    }
    NOTsetBool(result, ok);
    return 1;
}

// Ids other than idPropertyObject get through only while the list's property object flag is set.
// For them error 1 returns 0, which leaves the id to the caller; any other outcome counts as
// answered.
int propertyObjectCall(qlist& list, std::int32_t row, int id, notationparams& params, fldval& result)
{
    if (id != idPropertyObject && !list.propertyObjectFlag())
        return 0;
    // Plain values: the object reads them as an array of fldval.
    std::vector<fldval> values(static_cast<std::size_t>(params.count()));
    for (std::size_t i = 0; i < values.size(); ++i)
        params.get(static_cast<int>(i) + 1, values[i]);
    // The call works with the list's current row, so that is moved to the row asked for and put
    // back afterwards. Both steps share one condition: a row value, or a row below 1, moves
    // nothing.
    const std::int32_t saved = list.curRow();
    if (!list.isRow() && row >= 1)
        list.setCurRow(row);
    const int e =
        DMlistPropertyCall(list, id, values.empty() ? nullptr : values.data(), static_cast<int>(values.size()), result);
    if (!list.isRow() && row >= 1)
        list.setCurRow(saved);
    // Without the report layer nothing answers (error 1 stands for "no layer").
    return e == 1 && id != idPropertyObject ? 0 : 1;
}

// Expects a column within the list, which LSTcolumnItem::callMethod checks before it calls. With 0
// that method goes on to its own cases; reading idNumber, for one, is answered there.
int columnProperty(LSTcolumnItem& item, qlist& list, int m1, int m2, notationparams& params, fldval& result)
{
    const int column = item.column();
    if (m1 == idTableColumnFirst || m1 == idTableColumnSecond || m1 == idTableColumnThird)
        return tableInstanceCall(list, column, m1, m2, 0, params, result) ? 1 : 0;
    fldvalbuf p1;
    // Must be settled before the properties themselves, where an operation other than idAssign is
    // taken as a read.
    if (m2 == idMayAssign) {
        if (!isTypeProperty(m1) && m1 != idSourceText && m1 != idSourceTextDesign && m1 != idNumber)
            return 0;
        result.setLong(1);
        return 1;
    }
    if (isTypeProperty(m1)) {
        // The whole type is fetched first because an assignment changes one part of it and then
        // writes all of it back.
        fftdesc type;
        list.getColumnType(column, type);
        str255 cls;
        list.getColumnClass(column, cls);
        if (m2 != idAssign) {
            NOTcolumnTypeConstant(m1, type, cls, result);
            return 1;
        }
        params.get(1, p1);
        const bool classPart = (m1 == idColumnSubtype || m1 == idSubtype) && takesClass(type.type);
        if (!classPart && !NOTsetFieldTypePart(m1 == idColumnType || m1 == idType         ? 4
                                               : m1 == idColumnSubtype || m1 == idSubtype ? 5
                                                                                          : 6,
                                               p1, type)) {
            NOTsetBool(result, false);
            return 1;
        }
        bool ok = list.setColumnTypeAndName(column, &type, nullptr) == 0;
        // The class is stored only after the type was accepted, so a refused type leaves the old
        // class in place.
        if (ok && classPart) {
            p1.getChar(cls);
            list.setColumnClass(column, cls);
        }
        const NOTservices& s = NOTserviceTable();
        // A change of one part can change what the others show, so the other five ids are
        // reported, among them the second id of the same part: assigning 441 also reports 630.
        if (ok && s.propertyChanged && !(s.refreshOff && s.refreshOff()))
            for (int other : {idColumnType, idColumnSubtype, idColumnLength, idType, idSubtype, idLength})
                if (other != m1)
                    s.propertyChanged(other, false);
        NOTsetBool(result, ok);
        return 1;
    }
    if (m1 == idSourceText || m1 == idSourceTextDesign) {
        if (m2 == idAssign) {
            FVALREF ref;
            // An error leaves the column's source alone, while a null reference without an error
            // removes it.
            const int e = params.getNameRef(1, ref);
            const bool ok = e == 0;
            if (ok)
                list.setColumnSource(column, ref.isNull() ? nullptr : &ref, true);
            NOTsetBool(result, ok);
            return 1;
        }
        str255 text;
        // The reference returned has to be given back through the free service, and only after its
        // text was read. A column without a source answers with an empty text.
        if (FVALREF* source = list.getColumnSource(column)) {
            const auto& design = NOTserviceTable().designRefText;
            if (m1 == idSourceTextDesign && design)
                design(*source, text);
            else if (LSTrefServicesGet().name)
                LSTrefServicesGet().name(*source, false, text);
            if (LSTrefServicesGet().free)
                LSTrefServicesGet().free(source);
        }
        result.setChar(text, 0);
        return 1;
    }
    if (m1 == idNumber && m2 == idAssign) {
        params.get(1, p1);
        const std::int32_t to = p1.getLong();
        const int count = list.colCnt();
        // The range check also keeps the insertion below within the vector, which holds count - 1
        // entries. A list with a table instance does not let its columns be moved.
        if (list.getOwner() || to < 1 || to > count) {
            NOTsetBool(result, false);
            return 1;
        }
        std::vector<std::int16_t> order;
        for (int c = 1; c <= count; ++c)
            if (c != column)
                order.push_back(static_cast<std::int16_t>(c));
        // The vector lists the old column numbers in their new order. Moving column 2 of 4 to
        // place 4 leaves 1, 3, 4 and inserts 2 at index 3, which gives 1, 3, 4, 2.
        order.insert(order.begin() + (to - 1), static_cast<std::int16_t>(column));
        const bool ok = list.reshapeColumns(count, order.data()) == 0;
        // An item made by number stays with its position, whichever column is there now; any other
        // follows its column to the new place.
        if (ok && !item.byNumber())
            item.setColumn(static_cast<std::int16_t>(to));
        NOTsetBool(result, ok);
        return 1;
    }
    return 0;
}

}  // namespace LSTN
