// Describing a variable for display, and the names of the variables in scope: see dmforwards.h.
#include <string>

#include "calc/evaluator.h"
#include "calc/services.h"
#include "calc/valueref.h"
#include "calc/vartable.h"
#include "core/strings.h"
#include "core/texts.h"
#include "datafile/dataman.h"
#include "datafile/dmforwards.h"
#include "datafile/holders.h"
#include "datafile/records.h"
#include "datafile/threadctx.h"
#include "datafile/transaction.h"
#include "rows/crb.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

constexpr int textUnknown = 20053;
constexpr int textItemReference = 3029;
constexpr int textRefersTo = 20091;
constexpr int textRefersToNothing = 20092;
constexpr int textForeignItem = 20093;
constexpr int textNull = 25015;
constexpr int textFileClassColumn = 20024;
constexpr int valueTextLimit = 252;

// The text that names a value type (a national text and a row are their own kinds).
int typeTextNumber(const fftdesc& type)
{
    switch (type.type) {
    case fftChar: return type.subtype == 1 ? 3015 : 3010;
    case fftBool: return 3012;
    case fftDate: return 3027;
    case fftSequence: return 3014;
    case fftNumber:
    case fftInteger: return 3011;
    case fftPicture: return 3024;
    case fftList: return type.subtype == 1 ? 3033 : 3026;
    case fftReference: return 3028;
    case fftItemRef: return 3029;
    case fftObject: return 3035;
    case fftObjRef: return 3036;
    default: return 3025;
    }
}

void appendText(strxxx& out, int number)
{
    str255 text;
    RESloadString(number, text);
    out.concat(text);
}

// A value as display text: cut to the limit and marked, or the NULL text.
void valueText(fldval& value, strxxx& out)
{
    out.set("", STRtagInternal);
    if (value.isNull()) {
        appendText(out, textNull);
        return;
    }
    std::string text;
    CALCvalueText(value, text);
    bool cut = static_cast<int32_t>(text.size()) > valueTextLimit;
    if (cut)
        text.resize(valueTextLimit);
    out.set(text.data(), static_cast<int>(text.size()), STRtagInternal);
    if (cut)
        out.concat("...", 3, STRtagInternal);
}

// The second text of a reference that leads to another: what it refers to.
void describeTarget(dmtrans* t, const FVALREF& target, const void* library, strxxx& second)
{
    str255 inserted;
    if (target.getItem() && target.context.owner != library) {
        appendText(second, textForeignItem);
        return;
    }
    if (target.isNull()) {
        appendText(second, textRefersToNothing);
        return;
    }
    if (target.getItem()) {
        // An item of this library reads as its value (an instance's), else as nothing.
        fldvalbuf v;
        DMreadFieldRef(t, target, v);
        if (!v.isEmpty())
            valueText(v, inserted);
    } else if (const auto& name = CALCresolverOps().getRefName) {
        name(target, true, false, inserted);
    }
    str255 text;
    RESloadString(textRefersTo, text);
    if (!text.insertstr(inserted))
        text.concat(inserted);
    second = text;
}

// Whether the reference names a column that holds a reference, and whether that column is a
// column of a file class (its holder reads one).
void columnKind(dmtrans* t, const FVALREF& ref, bool& holdsReference, bool& fileClassColumn)
{
    holdsReference = fileClassColumn = false;
    crb* b = nullptr;
    int c = 0;
    DMholder* h = nullptr;
    if (!t || !DMrefColumn(*t, ref, b, c, &h) || c < 1)
        return;
    const crbcol* d = b->column(c);
    holdsReference = d && (d->type == fftReference || d->type == fftItemRef);
    dmbuffer* file = h ? h->fileBuffer() : nullptr;
    fileClassColumn = file && file->fileClassObject();
}

}  // namespace

void DMdescribeRef(const FVALREF& ref, const void* library, strxxx& first, strxxx& second)
{
    first.set("", STRtagInternal);
    second.set("", STRtagInternal);
    dmtrans* t = DMcurrentTrans();
    fftdesc type;
    str255 name;
    if (!DMgetFieldRefName(t, ref, type, &name)) {
        appendText(second, textUnknown);
        return;
    }
    // A reference column that holds nothing still names a reference: to nothing.
    bool holdsReference = false, fileClassColumn = false;
    columnKind(t, ref, holdsReference, fileClassColumn);
    FVALREF target;
    if (DMresolveFieldRef(t, ref, target, true) || holdsReference) {
        appendText(first, textItemReference);
        describeTarget(t, target, library, second);
    } else {
        first = name;
        if (first.length() > 0)
            first.concat(" ", 1, STRtagInternal);
        appendText(first, typeTextNumber(type));
        fldvalbuf v;
        DMreadFieldRef(t, ref, v);
        valueText(v, second);
    }
    if (fileClassColumn) {
        first.concat("  ", 2, STRtagInternal);
        appendText(first, textFileClassColumn);
    }
}

namespace {

// Adds the names of a definition's columns that begin with the prefix, in column order.
int addMatching(recdef& def, const strxxx& prefix, qlist& out, int column)
{
    int added = 0;
    for (int n = 0; RECDEFmatchColumn(def, prefix, n, true, false) && n > 0;) {
        str255 name;
        RECDEFgetColumnName(def, n, name);
        if (name.length() == 0)
            continue;
        int32_t row = 0;
        if (out.addRow(&row) != 0)
            break;
        fldvalbuf v;
        v.setChar(name, 0);
        out.putColVal(row, column, v);
        ++added;
    }
    return added;
}

}  // namespace

int DMlistNames(const RECREF& ctx, const strxxx& prefix, qlist& out, int column)
{
    dmtrans* t = DMcurrentTrans();
    qcontext* context = t && t->context ? t->context : ctx.context;
    int added = 0;
    auto addKind = [&](int32_t kind) {
        if (recdef* def = VARTgetGroupDef(context, ctx, kind))
            added += addMatching(*def, prefix, out, column);
    };
    // Hash variables only answer names that begin with "#"; no other variable has such a name.
    if (prefix.length() > 0 && prefix.chars()[0] == '#') {
        addKind(REFkindHash);
        return added;
    }
    for (int32_t kind : {REFkindLocal, REFkindInstanceVar, REFkindTaskVar, REFkindClassVar})
        addKind(kind);
    for (vargroup* g = nullptr; VARTnextGroup(context, ctx, g) && g;) {
        recdef* def = nullptr;
        if (REFisFileClassKind(static_cast<int32_t>(g->key)) && GROUPrecordDef(*g, def) && def)
            added += addMatching(*def, prefix, out, column);
    }
    return added;
}
