// print/repitems: the sort fields and the fields of a running report in the notation.
#include "print/repitems.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "calc/detokenizer.h"
#include "calc/tokens.h"
#include "calc/valueref.h"
#include "datafile/dmforwards.h"
#include "library/classref.h"
#include "library/instance.h"
#include "library/instfmt.h"
#include "notation/answers.h"
#include "notation/childlists.h"
#include "notation/instanceitem.h"
#include "notation/item.h"
#include "notation/libraryitem.h"
#include "notation/memberitems.h"
#include "notation/params.h"
#include "notation/rootitem.h"
#include "notation/tokenwriter.h"
#include "os/dc.h"
#include "print/printobjects.h"
#include "print/prinums.h"
#include "print/repinst.h"
#include "print/repposition.h"
#include "print/reportfield.h"
#include "print/reportprinter.h"
#include "print/units.h"
#include "rows/crb.h"
#include "rows/qlist.h"
#include "values/fldval.h"
#include "windows/wrfmt.h"

namespace {

enum : int { idName = 1, idCopyFrom = 9, idIdent = 25, idDataName = 443, idCurrentValue = 796 };
enum : int { idDescending = 540, idIgnoreCase = 541, idNewPage = 542, idSubtotals = 543 };
constexpr int subAvailable = 11;
// The token of a member found by its number (here a field's identifier).
constexpr int tokenNumberedMember = 3;

// The base of the items of one instance: the instance while it is live with the serial it had,
// and the key of the member (a sort entry's index, a field's identifier) under the group of an id.
class repmemberitem : public notationitem {
public:
    repmemberitem(std::int32_t kind, int group, repinst& i, std::int32_t key, notationitem* parent)
        : notationitem(kind, parent, 0, NOTfullChildList()), key(key), group_(group), instance_(&i), serial_(i.serial)
    {
    }
    repinst* instance() const { return INSTisValid(instance_, serial_) ? instance_ : nullptr; }
    repinst* liveInstance() const { return INSTisLive(instance_, serial_, true, false) ? instance_ : nullptr; }
    // A new item of the same member under parent.
    virtual repmemberitem* make(repinst& i, notationitem* parent) const = 0;

    notationitem* duplicate(std::uint32_t*) override
    {
        repinst* i = instance();
        return i ? make(*i, nullptr) : nullptr;
    }
    bool isSameItem(const RECREF&, notationitem* other) override
    {
        auto* o = dynamic_cast<repmemberitem*>(other);
        return o && o->kind() == kind() && o->instance() == instance() && o->key == key;
    }
    // What every member answers: itself anew under a new group (0) and its key (25); true when
    // answered.
    bool memberCall(repinst& i, int m1, int m2, fldval& result);

    const std::int32_t key;

private:
    int group_;
    repinst* instance_;
    std::uint32_t serial_;
};

repprintobj* printerOf(repinst* i) { return i && i->printer && REPisActivePrinter(i->printer) ? i->printer : nullptr; }

// A new group item (id) under a new item of the instance.
notationitem* groupItem(repinst& i, int id) { return id == REPidSortGroup ? REPnewSortGroupItem(i) : REPnewFieldGroupItem(i); }

bool repmemberitem::memberCall(repinst& i, int m1, int m2, fldval& result)
{
    if (m2 != REPopGet)
        return false;
    if (m1 == 0) {
        result.setItemRef(make(i, groupItem(i, group_)), true);
        return true;
    }
    if (m1 == idIdent) {
        result.setLong(key);
        return true;
    }
    return false;
}

// The parent of a member found through a group: a copy of the calling item's group step.
notationitem* memberParent(repinst& i, const notationparams& params, int id)
{
    notationitem* step = params.item ? params.item->findAncestor(id, id) : nullptr;
    notationitem* copy = step ? step->clone() : nullptr;
    return copy ? copy : groupItem(i, id);
}

void give(fldval& result, notationitem* item)
{
    if (item)
        result.setItemRef(item, true);
    else
        NOTsetEmptyRef(result);
}

// The member of this instance that parameter n refers to; the value keeps the item, so the
// holder must outlive the use of the answer.
template <class T>
T* memberOfParam(const notationparams& params, int n, repinst& owner, fldvalbuf& holder)
{
    params.get(n, holder);
    notationitem* it = holder.type() == fftItemRef ? holder.getItemRef(false, true) : nullptr;
    auto* member = it && NOTisItem(it) ? dynamic_cast<T*>(it) : nullptr;
    return member && member->instance() == &owner ? member : nullptr;
}

bool boolOf(fldval& v) { return v.getBool() == fvbYes; }

// Whether the add operations of a group are there (sub-code 11): true when answered so.
bool addAvailable(int m2, int m3, fldval& result)
{
    if (m3 != subAvailable || (m2 != REPopAdd && m2 != REPopAddBefore && m2 != REPopAddAfter))
        return false;
    NOTsetBool(result, true);
    return true;
}

}  // namespace

void REPrefName(repprintobj& p, const FVALREF& ref, strxxx& out)
{
    out.set("", STRtagInternal);
    std::uint8_t buffer[512];
    std::int32_t length = 0;
    if (ref.isNull() || !ref.writeTokens(std::int32_t(sizeof buffer), buffer, length) || length <= 0)
        return;
    handle h;
    CALCtextOut text(h);
    TOKdetokenizeItem(p.data->context, 1, buffer, length, text);
    out.set(h.data(), h.length(), STRtagInternal);
}

namespace {

// ---- sort fields ----

class repsortitem final : public repmemberitem {
public:
    repsortitem(repinst& i, int index, notationitem* parent)
        : repmemberitem(REPkindSortItem, REPidSortGroup, i, index, parent)
    {
    }
    repmemberitem* make(repinst& i, notationitem* parent) const override { return new repsortitem(i, key, parent); }
    int callMethod(int m1, int m2, int m3, notationparams& params, fldval& result) override;

private:
    // The entry's properties: its options and the name of what it sorts by.
    bool repsortAttribute(repprintobj& p, int m1, int m2, notationparams& params, fldval& result);
};

bool repsortitem::repsortAttribute(repprintobj& p, int m1, int m2, notationparams& params, fldval& result)
{
    repsortfield& s = p.params.sort[key];
    bool* option = m1 == idDescending  ? &s.descending
                   : m1 == idIgnoreCase ? &s.ignoreCase
                   : m1 == idNewPage    ? &s.newPage
                   : m1 == idSubtotals  ? &s.subtotals
                                        : nullptr;
    if (!option && m1 != idDataName)
        return false;
    if (m2 == REPopCanAssign) {
        NOTsetBool(result, true);
        return true;
    }
    if (m2 == REPopGet) {
        if (option) {
            NOTsetBool(result, *option);
        } else {
            str255 name;
            REPrefName(p, s.ref, name);
            result.setChar(name, 0);
        }
        return true;
    }
    if (m2 != REPopAssign)
        return false;
    // The sort fields are read when the report starts: they change only before.
    bool ok = !p.scanned;
    if (ok && option) {
        fldvalbuf v;
        params.get(1, v);
        *option = boolOf(v);
        s.subtotalBreak.enabled = s.subtotals;
        s.pageBreak.enabled = s.newPage;
    } else if (ok) {
        FVALREF ref;
        ok = params.getNameRef(1, ref) == 0 && !ref.isNull();
        if (ok)
            s.ref = ref;
    }
    NOTsetBool(result, ok);
    return true;
}

int repsortitem::callMethod(int m1, int m2, int m3, notationparams& params, fldval& result)
{
    repinst* i = instance();
    repprintobj* p = repinstPrinterOfItem(this);
    if (!i || !p || m3 != 0)
        return notationitem::callMethod(m1, m2, m3, params, result);
    if (memberCall(*i, m1, m2, result))
        return 1;
    if (m1 == idName && m2 == REPopGet) {
        str15 text;
        char digits[12];
        std::snprintf(digits, sizeof digits, "%d", int(key));
        text.set(digits, STRtagInternal);
        result.setChar(text, 0);
        return 1;
    }
    return repsortAttribute(*p, m1, m2, params, result) ? 1 : notationitem::callMethod(m1, m2, m3, params, result);
}

// Adds an entry at index (1 to count + 1) from the name of parameter n: false when the list is
// full, the report started or the name does not parse.
bool addSortEntry(repprintobj& p, int index, const notationparams& params, int n)
{
    repprintparams& r = p.params;
    if (p.scanned || r.sortCount >= REPmaxSortFields || index < 1 || index > r.sortCount + 1)
        return false;
    FVALREF ref;
    if (params.getNameRef(n, ref) != 0 || ref.isNull())
        return false;
    for (int k = REPmaxSortFields; k > index; --k)
        r.sort[k] = r.sort[k - 1];
    r.sort[index] = repsortfield{};
    r.sort[index].ref = ref;
    ++r.sortCount;
    return true;
}

bool removeSortEntry(repprintobj& p, int index)
{
    repprintparams& r = p.params;
    if (p.scanned || index < 1 || index > r.sortCount)
        return false;
    for (int k = index; k < REPmaxSortFields; ++k)
        r.sort[k] = r.sort[k + 1];
    r.sort[REPmaxSortFields] = repsortfield{};
    --r.sortCount;
    return true;
}

}  // namespace

bool repinstSortGroup(repinst& i, repprintobj& p, int m2, int m3, notationparams& params, fldval& result)
{
    if (m3 != 0)
        return addAvailable(m2, m3, result);
    const int count = p.params.sortCount;
    auto member = [&](int index) {
        give(result, index ? REPnewSortItem(i, index, memberParent(i, params, REPidSortGroup)) : nullptr);
        return true;
    };
    switch (m2) {
    case REPopGet: give(result, memberParent(i, params, REPidSortGroup)); return true;
    case REPopByNumber: {
        fldvalbuf v;
        params.get(1, v);
        const std::int32_t n = v.getLong();
        return member(n >= 1 && n <= REPmaxSortFields ? int(n) : 0);
    }
    case REPopFirst: return member(count > 0 ? 1 : 0);
    case REPopNext: {
        fldvalbuf held;
        repsortitem* at = memberOfParam<repsortitem>(params, 1, i, held);
        return member(at && at->key + 1 <= count ? at->key + 1 : 0);
    }
    case REPopAdd: return member(addSortEntry(p, count + 1, params, 1) ? count + 1 : 0);
    case REPopAddBefore:
    case REPopAddAfter: {
        fldvalbuf held;
        repsortitem* at = memberOfParam<repsortitem>(params, 1, i, held);
        const int index = at ? at->key + (m2 == REPopAddAfter ? 1 : 0) : 0;
        return member(index && addSortEntry(p, index, params, 2) ? index : 0);
    }
    case REPopRemove: {
        fldvalbuf held;
        repsortitem* at = memberOfParam<repsortitem>(params, 1, i, held);
        NOTsetBool(result, at && removeSortEntry(p, at->key));
        return true;
    }
    case REPopCount: result.setLong(count); return true;
    default: return false;
    }
}

// ---- fields ----

namespace {

// A field's definition read whole out of a class format (a running report's, a report class's or
// a window class's), so that it can go into the printer's class even when it came from there.
struct fieldcopy {
    int kind = 0;
    str255 name;
    bool fromReport = true;
    std::unique_ptr<fldvalbuf[]> columns{new fldvalbuf[REPlastFieldProperty + 1]};
    bool present[REPlastFieldProperty + 1] = {};
    // Where the field's methods are: the item of the class (or the running report's own record).
    std::unique_ptr<INSTFMT> methods;
    int methodItem = 0;
    // A field of a running report: its printer and the field's identifier (read when copied).
    repprintobj* source = nullptr;
    std::int32_t sourceIdent = 0;
};

// What parameter n of a call names as a field to copy: none, one that cannot be copied, a field of
// a class (read into the copy) or a field of a running report (named in the copy).
enum class copysource { none, unusable, field, reportField };

copysource fieldOfParam(const notationparams& params, int n, fieldcopy& out);
int REPcopyFieldInto(repprintobj& p, bool insert, int position, int beside, fieldcopy& copy);

class repfielditem final : public repmemberitem {
public:
    repfielditem(repinst& i, std::int32_t ident, notationitem* parent)
        : repmemberitem(REPkindFieldItem, REPidFieldGroup, i, ident, parent)
    {
    }
    repmemberitem* make(repinst& i, notationitem* parent) const override
    {
        auto* copy = new repfielditem(i, key, parent);
        copy->byIdent = byIdent;
        return copy;
    }
    int callMethod(int m1, int m2, int m3, notationparams& params, fldval& result) override;
    bool writeTokens(const RECREF& ctx, std::int32_t capacity, std::uint8_t* buffer, std::int32_t& used) override
    {
        return assignToken(ctx, capacity, buffer, used);
    }
    // Found by its identifier, the field is written into a calculation as that number of its
    // group, so that it is found the same way again.
    bool assignToken(const RECREF& ctx, std::int32_t capacity, std::uint8_t* buffer, std::int32_t& used)
    {
        if (id() != 0 || !byIdent)
            return notationitem::writeTokens(ctx, capacity, buffer, used);
        return NOTputIdToken(capacity, buffer, used, tokenNumberedMember, std::uint32_t(key), implicit(), byValue());
    }

    std::int32_t fieldIdent() const { return key; }
    bool byIdent = false;  // reached by its identifier
    // The field's number in the printer's class now; 0 when the field or the printer has gone.
    int fieldNumber() const
    {
        repprintobj* p = repinstPrinterOfItem(this);
        return p && WRFMTselectFieldByNumberOrIdent(*p->format, key) ? p->format->currentField() : 0;
    }
};

// The properties of field n through the instance: those of the field in the printer's class.
bool repfieldAttribute(repprintobj& p, int n, int m1, int m2, int m3, notationparams& params, fldval& result)
{
    fldvalbuf value;
    const bool hasValue = params.get(1, value);
    return p.format->fieldAttribute(n, m1, m2, m3, hasValue ? &value : nullptr, result);
}

// A measure of the running report's field in the user's unit: the left edge and the width (kept
// in thousandths of an inch), the height (a section marker's: its section's lines as the printer
// measured them; a field's: points, or lines of its text when negative) and the offset in its
// line (points). Assigning takes the user's unit from 0 to the largest measure. True when
// answered.
bool repfieldMeasure(repprintobj& p, int n, int id, int op, const notationparams& params, fldval& result)
{
    if (id != WRpropLeft && id != WRpropWidth && id != WRpropHeight && id != WRpropLineOffset)
        return false;
    wrfmt& f = *p.format;
    WRFMTsetCurrentField(f, n);
    repfield field;
    REPreadField(f, field, &p.data->context);
    const bool inPoints = id == WRpropHeight || id == WRpropLineOffset;
    const int column = id == WRpropLeft    ? WRfldLeft
                       : id == WRpropWidth ? WRfldWidth
                       : id == WRpropHeight ? WRfldHeight
                                            : WRfldOffset;
    if (op == REPopCanAssign) {
        NOTsetBool(result, !(field.isMarker() && inPoints));
        return true;
    }
    if (op == REPopAssign) {
        fldvalbuf v;
        bool ok = false;
        int places = 0;
        const double m = params.get(1, v) ? v.getNum(places, ok) : 0.0;
        std::int32_t microns = 0;
        PRImeasureToMicrons(&m, microns);
        if (!ok || microns < 0 || microns > REPmaxMeasure || (field.isMarker() && inPoints)) {
            NOTsetBool(result, false);
            return true;
        }
        WRFMTsetCurrentField(f, n);
        f.setFieldLong(column, inPoints ? std::int32_t((std::int64_t(microns) * 72 + 12700) / 25400)
                                        : std::int32_t((std::int64_t(microns) * 10 + 127) / 254));
        p.fieldsChanged();
        NOTsetBool(result, true);
        return true;
    }
    if (op != REPopGet)
        return false;
    std::int32_t microns = 0;
    if (!inPoints) {
        microns = REPmilsToMicrons(id == WRpropLeft ? field.left : field.width);
    } else if (id == WRpropLineOffset) {
        microns = REPpointsToMicrons(field.offset);
    } else if (field.isMarker()) {
        // Its lines up to the next marker's (or the class's last line).
        int end = std::min(p.lastLine + 1, 1001);
        repfield next;
        for (WRFMTsetCurrentField(f, n); WRFMTnextField(f);) {
            REPreadField(f, next, &p.data->context);
            if (next.isMarker()) {
                end = std::min(next.line, 1001);
                break;
            }
        }
        for (int line = std::max(field.line, 0); line < end; ++line)
            microns += p.lineHeights[line];
    } else if (field.height < 0) {
        microns = -field.height * p.lineHeight(REPfieldFont(field, p.params.cls.library));
    } else {
        microns = REPpointsToMicrons(field.height);
    }
    double m = 0;
    PRImicronsToMeasure(microns, m);
    result.setNum(m, 3);
    return true;
}

// Parameter 1 of a field's print method takes the position the field printed at: the value
// itself when the caller passed evaluated values, else the variable the caller named alone. A
// list or row takes it in its own row (it stays what it was) and answers the position's parts.
void giveBackPosition(const notationparams& params, const repprintarea& used)
{
    auto into = [&used](fldval& value) {
        qlist* list = value.type() == fftList ? value.getList(false, true, false) : nullptr;
        const std::int32_t row = list && !list->isRow() && list->curRow() >= 1 ? list->curRow() : 1;
        if (list && REPareaToRow(used, *list, row)) {
            list->setPropertyObjectFlag(true);
            return;
        }
        if (qlist* fresh = REPareaToList(used))
            value.setList(fresh, true, true);
    };
    if (params.countField < 0 && params.countField != NOTnoParams && params.data) {
        if (fldval* first = static_cast<fldval* const*>(params.data)[0])
            into(*first);
        return;
    }
    FVALREF ref;
    if (!params.getRef(1, ref) || ref.isNull() || ref.getKind() == 0)
        return;
    fldval* held = nullptr;
    DMgetFieldValRef(ref, held, true);
    if (held && held->type() == fftList) {
        into(*held);
        return;
    }
    fldvalbuf value;
    into(value);
    DMputFieldVal(ref, value);
}

// The field's print method called on the field (789): in an export run a section marker exports
// its section's fields and another field the value of parameter 2; otherwise parameter 1 must be
// a print position of this report: a section marker prints its section's lines, another field
// prints itself there with the value of parameter 2 (its own value when none is given). Whether
// it printed.
bool printFieldAt(repprintobj& p, int n, const notationparams& params)
{
    wrfmt& f = *p.format;
    WRFMTsetCurrentField(f, n);
    repfield field;
    REPreadField(f, field, &p.data->context);
    fldvalbuf value;
    const bool given = params.get(2, value);
    if (p.params.exportRun) {
        if (field.isMarker())
            p.exportFields(field.ident);
        else
            p.exportValue(value);
        return true;
    }
    if (!params.hasParams() || !p.document() || !p.ensureScanned())
        return false;
    fldvalbuf where;
    params.get(1, where);
    qlist* list = where.type() == fftList ? where.getList(false, true, false) : nullptr;
    repprintarea area;
    if (!list || !REPareaFromList(*list, area) || (area.printer && area.printer != &p))
        return false;
    if (field.isMarker())
        return p.printSectionLines(field.ident, false, false) != 0;
    if (!given && p.evaluateField(field, value))
        return false;
    const std::int32_t saved = p.currentField;
    p.currentField = field.ident;
    repprintarea used;
    used.printer = &p;
    p.printObject(field, value, area.pos, &used.pos);
    p.currentField = saved;
    if (p.pendingError != 0)
        return false;
    giveBackPosition(params, used);
    return true;
}

int repfielditem::callMethod(int m1, int m2, int m3, notationparams& params, fldval& result)
{
    repinst* i = instance();
    repprintobj* p = repinstPrinterOfItem(this);
    const int n = fieldNumber();
    if (!i || !p || !n)
        return notationitem::callMethod(m1, m2, m3, params, result);
    wrfmt& f = *p->format;
    if (m3 == 0 && memberCall(*i, m1, m2, result))
        return 1;
    if (m1 == idName && m2 == REPopGet && m3 == 0) {
        str255 name;
        WRFMTsetCurrentField(f, n);
        WRFMTcurrentFieldName(f, name);
        if (!name.length()) {
            char digits[16];
            std::snprintf(digits, sizeof digits, "%d", int(key));
            name.set(digits, STRtagInternal);
        }
        result.setChar(name, 0);
        return 1;
    }
    if (m1 == idCopyFrom && m2 == REPopGet && m3 == 0) {
        fieldcopy copy;
        const copysource from = fieldOfParam(params, 1, copy);
        NOTsetBool(result, from == copysource::reportField ? p->addObject(false, n, n, *copy.source, copy.sourceIdent) != 0
                           : from == copysource::field     ? REPcopyFieldInto(*p, false, n, n, copy) != 0
                                                           : false);
        return 1;
    }
    if (m3 == 0 && repfieldMeasure(*p, n, m1, m2, params, result))
        return 1;
    if (m1 == REPmethFieldPrint && m2 == REPopGet && m3 == 0) {
        NOTsetBool(result, printFieldAt(*p, n, params));
        return 1;
    }
    if (m1 == idCurrentValue && m2 == REPopGet && m3 == 0) {
        WRFMTsetCurrentField(f, n);
        repfield field;
        REPreadField(f, field, &p->data->context);
        p->evaluateField(field, result);
        return 1;
    }
    if (repfieldAttribute(*p, n, m1, m2, m3, params, result))
        return 1;
    return notationitem::callMethod(m1, m2, m3, params, result);
}

// The identifier of field n of the printer's class (0 when there is none).
std::int32_t identOf(repprintobj& p, int n)
{
    if (n < 1 || !p.format->fieldExists(n))
        return 0;
    WRFMTsetCurrentField(*p.format, n);
    return WRFMTcurrentFieldIdent(*p.format);
}

// A measurement of parameter n in thousandths of an inch (the unit the class keeps).
std::int32_t thousandthsParam(const notationparams& params, int n)
{
    fldvalbuf v;
    if (!params.get(n, v))
        return 0;
    const double m = v.getNum();
    std::int32_t microns = 0;
    PRImeasureToMicrons(&m, microns);
    return (microns * 10 + 127) / 254;
}

// A field added from a field kind and up to four numbers: line, left, height (a negative
// number of lines, or a measurement), width. A component field takes its library's and its
// component's names first. The identifier of the new field, or 0.
std::int32_t addFieldOfKind(repprintobj& p, int before, const notationparams& params, int k)
{
    fldvalbuf kindValue, line;
    if (!params.get(k, kindValue))
        return 0;
    const int kind = int(kindValue.getLong());
    std::string names[2];
    if (kind == REPkindComponent) {
        for (std::string& name : names) {
            fldvalbuf text;
            str255 t;
            params.get(++k, text);
            text.getChar(t);
            name.assign(t.cstring(STRtagOs), std::size_t(t.length()));
        }
        if (names[0].empty() || names[1].empty())
            return 0;
    }
    params.get(k + 1, line);
    fldvalbuf heightValue;
    std::int32_t height = 0;
    if (params.get(k + 3, heightValue)) {
        const double h = heightValue.getNum();
        if (h >= -10 && h <= -1) {
            height = std::int32_t(h);
        } else {
            // In points: 72 to the inch of 25,400 micrometres (so that 0.5 inch stands 36
            // points high, the height the field reads back).
            std::int32_t microns = 0;
            PRImeasureToMicrons(&h, microns);
            height = std::int32_t((std::int64_t(microns) * 72 + 12700) / 25400);
        }
    }
    wrfmt& f = *p.format;
    // Added at the end, it goes in front of the first marker below its line: the fields of a
    // section are those between its marker and the next one, so a field after the end marker
    // would never print.
    const std::int32_t lineNumber = std::int32_t(line.getLong());
    if (before == 0)
        for (int n = 1; f.fieldExists(n); ++n) {
            WRFMTsetCurrentField(f, n);
            crb* r = WRFMTcurrentFieldRecord(f);
            if (r && f.fieldKind(r) == REPkindMarker && r->getLong(WRfldTop) > lineNumber) {
                before = n;
                break;
            }
        }
    WRFMTsetCurrentField(f, before);
    if (WRFMTaddField(f, kind, before == 0, int(line.getLong()), thousandthsParam(params, k + 2), height,
                   thousandthsParam(params, k + 4), 0) != 0)
        return 0;
    if (kind == REPkindComponent) {
        f.setFieldColumnBytes(WRfldComponentLibrary, names[0]);
        f.setFieldColumnBytes(WRfldComponentName, names[1]);
    }
    return WRFMTcurrentFieldIdent(f);
}

bool readFieldCopy(wrfmt& source, int number, fieldcopy& out)
{
    if (number < 1 || !source.fieldExists(number))
        return false;
    WRFMTsetCurrentField(source, number);
    WRFMTcurrentFieldName(source, out.name);
    crb* from = WRFMTcurrentFieldRecord(source);
    out.kind = source.fieldKind(from);
    out.fromReport = source.isReport();
    for (int c = 1; c <= REPlastFieldProperty; ++c)
        if (fldval* v = from->getFieldVal(c, false); v && !v->isEmpty()) {
            out.columns[c].assign(*v);
            out.columns[c].makeOwnCopy();
            out.present[c] = true;
        }
    return true;
}

void methodsOf(fieldcopy& out, std::unique_ptr<INSTFMT> format, int item, int error)
{
    if (!error && format && format->hasRecord()) {
        out.methods = std::move(format);
        out.methodItem = item;
    }
}

copysource fieldOfParam(const notationparams& params, int n, fieldcopy& out)
{
    int error = 0;
    fldvalbuf holder;
    if (!params.get(n, holder) || holder.type() != fftItemRef)
        return copysource::none;
    notationitem* it = holder.getItemRef(false, true);
    if (!it || !NOTisItem(it))
        return copysource::unusable;
    if (auto* field = dynamic_cast<repfielditem*>(it)) {
        repprintobj* source = repinstPrinterOfItem(field);
        if (!source || !field->fieldNumber())
            return copysource::unusable;
        out.source = source;
        out.sourceIdent = field->fieldIdent();
        return copysource::reportField;
    }
    auto* member = dynamic_cast<classfielditem*>(it);
    CLASSREF cls;
    int memberKind = 0;
    std::int32_t line = 0, item = 0;
    if (!member || !NOTmemberItemTarget(it, cls, memberKind, line, item) ||
        (memberKind != NOTkindWindowField && memberKind != NOTkindReportField) || !CLASSREF::exists(cls))
        return copysource::unusable;
    wrfmt source(cls.library, cls.number, memberKind == NOTkindReportField, &error);
    if (error || !source.hasRecord() || !member->ident() || !WRFMTselectFieldByNumberOrIdent(source, member->ident()))
        return copysource::unusable;
    if (!readFieldCopy(source, source.currentField(), out))
        return copysource::unusable;
    const int row = source.currentField();
    auto methods = std::make_unique<INSTFMT>(cls.library, cls.number, error);
    methodsOf(out, std::move(methods), row, error);
    return copysource::field;
}

std::int32_t pixelsToMils(std::int32_t pixels, std::int32_t dpi)
{
    return (pixels * 1000 + dpi / 2) / std::max(dpi, 1);
}

// Copies a field into the printer's class before field position (at the end for 0). With insert
// off the copy replaces that field: the old one goes and the copy takes its identifier and name.
// The copy stands in the line of field beside (the field it was added before or after, or the one
// it replaces), as the lines of the class it came from are not this class's: a report field keeps
// its offset in the line, a window field has its sizes turned from the screen's pixels into the
// report's units and keeps the flags a new report field of its kind gets, as a window field's
// flags mean other things. The new field's number, or 0 when the class refused it.
int REPcopyFieldInto(repprintobj& p, bool insert, int position, int beside, fieldcopy& copy)
{
    wrfmt& f = *p.format;
    if ((position && !f.fieldExists(position)) || (!insert && !position))
        return 0;
    std::int32_t replaced = 0, line = 0;
    if (beside > 0 && f.fieldExists(beside)) {
        WRFMTsetCurrentField(f, beside);
        line = f.fieldLong(WRfldTop);
    }
    if (!insert) {
        // The field taken over stays the same field to the report's methods: its identifier and
        // its name.
        WRFMTsetCurrentField(f, position);
        replaced = WRFMTcurrentFieldIdent(f);
        WRFMTcurrentFieldName(f, copy.name);
    }
    WRFMTsetCurrentField(f, position);
    if (WRFMTaddField(f, copy.kind, position == 0, int(line), 0, 0, 0, 0) != 0)
        return 0;
    const int number = f.currentField();
    crb* to = WRFMTfieldRecordAt(f, true);
    for (int c = 1; c <= REPlastFieldProperty; ++c)
        if (copy.present[c] && (copy.fromReport || c != WRfldFlags)) {
            to->assignCol(c, copy.columns[c], true, false, true);
            to->markChanged(c);
        }
    WRFMTsetCurrentField(f, number);
    f.setFieldLong(WRfldTop, line);
    if (!copy.fromReport) {
        const std::int32_t dx = os::screenDpiX(), dy = os::screenDpiY();
        f.setFieldLong(WRfldOffset, 0);
        f.setFieldLong(WRfldLeft, pixelsToMils(copy.columns[WRfldLeft].getLong(), dx));
        f.setFieldLong(WRfldWidth, pixelsToMils(copy.columns[WRfldWidth].getLong(), dx));
        f.setFieldLong(WRfldHeight, (copy.columns[WRfldHeight].getLong() * 72 + dy / 2) / std::max(dy, 1));
    }
    if (replaced) {
        WRFMTsetCurrentField(f, number + 1);
        WRFMTdeleteField(f);
        WRFMTsetCurrentField(f, number);
        WRFMTsetCurrentFieldIdent(f, replaced);
    }
    // A name another field of the class has already gets a new one.
    bool taken = copy.name.isEmpty();
    str255 existing;
    for (WRFMTsetCurrentField(f, 0); !taken && WRFMTnextField(f);) {
        WRFMTcurrentFieldName(f, existing);
        taken = f.currentField() != number && existing.compare(copy.name, true) == 0;
    }
    f.setLineText(number, copy.name);
    if (taken)
        f.nameNewLine(number);
    WRFMTsetCurrentField(f, number);
    p.takeFieldMethods(WRFMTcurrentFieldIdent(f), copy.methods.get(), copy.methodItem);
    WRFMTsetCurrentField(f, number);
    p.fieldsChanged();
    return number;
}

}  // namespace

int repprintobj::addObject(bool insert, int position, int beside, repprintobj& source, std::int32_t sourceIdent)
{
    if (!source.format || !WRFMTselectFieldByNumberOrIdent(*source.format, sourceIdent) ||
        WRFMTcurrentFieldIdent(*source.format) != sourceIdent)
        return 0;
    fieldcopy copy;
    if (!readFieldCopy(*source.format, source.format->currentField(), copy))
        return 0;
    // The field's methods are where the source report's instance finds them.
    if (const int line = source.instance ? source.methodLineOf(sourceIdent) : 0) {
        int error = 0;
        auto methods = std::make_unique<INSTFMT>(*source.instance, error);
        methodsOf(copy, std::move(methods), line, error);
    }
    return REPcopyFieldInto(*this, insert, position, beside, copy);
}

notationitem* REPnewFieldItem(repinst& instance, std::int32_t ident, notationitem* parent)
{
    return new repfielditem(instance, ident, parent ? parent : REPnewFieldGroupItem(instance));
}

notationitem* REPnewSortItem(repinst& instance, int index, notationitem* parent)
{
    return new repsortitem(instance, index, parent ? parent : REPnewSortGroupItem(instance));
}

notationitem* REPnewFieldGroupItem(repinst& instance)
{
    return NOTnewPlainItem(std::int16_t(REPidFieldGroup), INSTnewItemRef(&instance, nullptr, 0));
}

notationitem* REPnewSortGroupItem(repinst& instance)
{
    return NOTnewPlainItem(std::int16_t(REPidSortGroup), INSTnewItemRef(&instance, nullptr, 0));
}

repprintobj* repinstPrinterOfItem(const notationitem* item)
{
    const auto* member = dynamic_cast<const repmemberitem*>(item);
    return member ? printerOf(member->instance()) : nullptr;
}

repprintobj* REPprinterOfItem(const notationitem* item)
{
    const auto* member = dynamic_cast<const repmemberitem*>(item);
    return member ? printerOf(member->liveInstance()) : nullptr;
}

void* repinstLineItem(repinst& instance, int n)
{
    repprintobj* p = printerOf(&instance);
    if (!p || !p->format)
        return nullptr;
    // n is the instance's line of the running method: the field that runs that line's methods,
    // wherever it stands now.
    std::int32_t ident = p->identOfMethodLine(n);
    if (!ident && n >= 1 && p->format->fieldExists(n)) {
        WRFMTsetCurrentField(*p->format, n);
        ident = WRFMTcurrentFieldIdent(*p->format);
    }
    return ident ? REPnewFieldItem(instance, ident, REPnewFieldGroupItem(instance)) : nullptr;
}

namespace {

// Adds a field before field before (at the end for 0): a copy of the field that parameter k names
// (in the line of field beside), or one of the kind and numbers that begin there. The new field's
// identifier, or 0.
std::int32_t addField(repprintobj& p, int before, int beside, const notationparams& params, int k)
{
    fieldcopy copy;
    switch (fieldOfParam(params, k, copy)) {
    case copysource::unusable: return 0;
    case copysource::reportField: {
        const int n = p.addObject(true, before, beside, *copy.source, copy.sourceIdent);
        return n ? identOf(p, n) : 0;
    }
    case copysource::field: {
        const int n = REPcopyFieldInto(p, true, before, beside, copy);
        return n ? identOf(p, n) : 0;
    }
    case copysource::none: break;
    }
    const std::int32_t ident = addFieldOfKind(p, before, params, k);
    if (ident)
        p.fieldsChanged();
    return ident;
}

}  // namespace

bool repinstFieldGroup(repinst& i, repprintobj& p, int m2, int m3, notationparams& params, fldval& result)
{
    if (m3 != 0)
        return addAvailable(m2, m3, result);
    wrfmt& f = *p.format;
    auto member = [&](std::int32_t ident) {
        give(result, ident ? REPnewFieldItem(i, ident, memberParent(i, params, REPidFieldGroup)) : nullptr);
        return true;
    };
    switch (m2) {
    case REPopGet: give(result, memberParent(i, params, REPidFieldGroup)); return true;
    case REPopByName: {
        str255 name;
        NOTparamText(params, 1, name);
        return member(name.length() && WRFMTselectFieldByName(f, name) ? WRFMTcurrentFieldIdent(f) : 0);
    }
    case REPopByNumber: {
        fldvalbuf v;
        params.get(1, v);
        const std::int32_t n = v.getLong();
        const std::int32_t ident = n > 0 && WRFMTselectFieldByNumberOrIdent(f, n) && WRFMTcurrentFieldIdent(f) == n ? n : 0;
        auto* field = ident ? new repfielditem(i, ident, memberParent(i, params, REPidFieldGroup)) : nullptr;
        if (field)
            field->byIdent = true;
        give(result, field);
        return true;
    }
    case REPopFirst: return member(identOf(p, 1));
    case REPopNext: {
        fldvalbuf held;
        repfielditem* at = memberOfParam<repfielditem>(params, 1, i, held);
        const int n = at ? at->fieldNumber() : 0;
        return member(n ? identOf(p, n + 1) : 0);
    }
    case REPopAdd: return member(addField(p, 0, int(WRFMTfieldCount(f)), params, 1));
    case REPopAddBefore:
    case REPopAddAfter: {
        fldvalbuf held;
        repfielditem* at = memberOfParam<repfielditem>(params, 1, i, held);
        const int n = at ? at->fieldNumber() : 0;
        const int before = n && m2 == REPopAddAfter ? n + 1 : n;
        // After the last field is the end.
        const bool atEnd = before > WRFMTfieldCount(f);
        return member(n ? addField(p, atEnd ? 0 : before, n, params, 2) : 0);
    }
    case REPopRemove: {
        fldvalbuf held;
        repfielditem* at = memberOfParam<repfielditem>(params, 1, i, held);
        const int n = at ? at->fieldNumber() : 0;
        if (n) {
            WRFMTsetCurrentField(f, n);
            WRFMTdeleteField(f);
            p.fieldsChanged();
        }
        NOTsetBool(result, n != 0);
        return true;
    }
    case REPopCount: result.setLong(WRFMTfieldCount(f)); return true;
    default: return false;
    }
}
