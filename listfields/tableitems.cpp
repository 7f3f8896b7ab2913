// The column item of a table field: see tableitems.h.
#include "listfields/tableitems.h"

#include "fields/attributes.h"
#include "fields/field.h"
#include "listfields/table.h"
#include "notation/childlists.h"
#include "library/classref.h"
#include "library/errnums.h"
#include "library/libfile.h"
#include "listfields/listbox.h"
#include "notation/errnums.h"
#include "notation/memberitems.h"
#include "notation/names.h"
#include "notation/params.h"
#include "notation/tokenwriter.h"
#include "windows/winfields.h"
#include "windows/winnums.h"
#include "windows/wrfmt.h"

namespace {

constexpr int idContainer = 473;
constexpr int numberToken = 3;
// The item kind of a window class's field items.
constexpr int32_t fieldItemKind = 16;

// The properties of a column: its table field, whether it has no header cell, its edge, its line
// and its line's colour.
uint16_t* columnChildren()
{
    static std::vector<uint16_t> store;
    return NOTownChildList(store, {idContainer, 496, 497, 469, 464});
}

}  // namespace
#include "values/fldval.h"

tblcolumnitem::tblcolumnitem(fldtable* table, int32_t number, notationitem* parent, int16_t id, uint32_t* serialOut)
    : notationitem(TBLcolumnItemKind, parent, id, columnChildren(), serialOut), live_(true), table_(table),
      tableSerial_(table ? FLDserialOf(table) : 0), field_(0), number_(number)
{
}

tblcolumnitem::tblcolumnitem(const CLASSREF& cls, int16_t field, int32_t number, notationitem* parent, int16_t id,
                             uint32_t* serialOut)
    : notationitem(TBLcolumnItemKind, parent, id, columnChildren(), serialOut), live_(false), table_(nullptr),
      tableSerial_(0), cls_(cls), field_(field), number_(number)
{
}

fldtable* tblcolumnitem::liveTable() const { return live_ && FLDisSame(table_, tableSerial_) ? table_ : nullptr; }

bool tblcolumnitem::valid() const { return live_ ? liveTable() != nullptr : CLASSREF::exists(cls_); }

bool tblcolumnitem::matches(fldtable* table, const CLASSREF* cls, int16_t field) const
{
    if (table || !cls)
        return live_ && liveTable() == table;
    return !live_ && cls_.library == cls->library && cls_.number == cls->number && field_ == field;
}

notationitem* tblcolumnitem::duplicate(uint32_t* serialOut)
{
    auto* d = live_ ? new tblcolumnitem(liveTable(), number_, nullptr, id(), serialOut)
                    : new tblcolumnitem(cls_, field_, number_, nullptr, id(), serialOut);
    giveFlagsTo(*d);
    return d;
}

bool tblcolumnitem::isSameItem(const RECREF&, notationitem* other)
{
    auto* o = dynamic_cast<tblcolumnitem*>(other);
    return o && o->number_ == number_ &&
           (live_ ? o->matches(liveTable(), nullptr, 0) : o->matches(nullptr, &cls_, field_));
}

bool tblcolumnitem::writeTokens(const RECREF& ctx, int32_t capacity, uint8_t* buffer, int32_t& used)
{
    if (id() != 0)
        return notationitem::writeTokens(ctx, capacity, buffer, used);
    return NOTputIdToken(capacity, buffer, used, numberToken, uint32_t(number_), implicit(), byValue());
}

notationitem* tblcolumnitem::fieldItem() const
{
    if (live_)
        return WINSTliveFieldItem(liveTable());
    // A stored column's field is a field of a window class, whatever kind of window class holds it.
    return NOTnewFieldItem(RECREF{}, cls_.library, cls_.number, LIBkindWindow, field_, nullptr, 0);
}

int tblcolumnitem::callMethod(int m1, int m2, int m3, notationparams& params, fldval& result)
{
    if (m3 == 0 && m2 == 0) {
        switch (m1) {
        case NOTidValue:
            if (notationitem* same = valid() ? clone() : nullptr)
                result.setItemRef(same, true);
            else
                NOTsetEmptyRef(result);
            return 1;
        case NOTidName: {
            str15 text;
            stri(number_, text);
            result.setChar(text, 0);
            return 1;
        }
        case NOTidType:
        case NOTidSubType:
        case NOTidLength: NOTtypeConstant(m1, fftItemRef, TBLcolumnItemKind, 0, result); return 1;
        case NOTidIdent: result.setLong(number_); return 1;
        case NOTidGroup:
            // A copy of the group step above: the chain asked may be a temporary one.
            if (notationitem* above =
                    valid() && parent() ? parent()->findAncestor(TBLidColumnGroup, TBLidColumnGroup) : nullptr)
                result.setItemRef(above->clone(), true);
            else if (notationitem* field = fieldItem())
                result.setItemRef(field->createChild(RECREF{}, int16_t(TBLidColumnGroup), false), true);
            else
                NOTsetEmptyRef(result);
            return 1;
        case idContainer:
            if (notationitem* field = valid() ? fieldItem() : nullptr)
                result.setItemRef(field, true);
            else
                NOTsetEmptyRef(result);
            return 1;
        default: break;
        }
    }
    if (m3 == 0 && (m1 == NOTidGroup || m1 == NOTidIdent) && m2 == NOTidAvailable) {
        result.setLong(1);
        return 1;
    }
    if (m3 == 0 && m1 == idContainer && m2 >= NOTidType && m2 <= NOTidLength) {
        NOTtypeConstant(m2, fftItemRef, fieldItemKind, 0, result);
        return 1;
    }
    if (fldtable* t = liveTable(); t && m3 == 0) {
        fldval value;
        const bool given = m2 == 9 && params.get(1, value);
        if (fldtable::columnAttribute(t, t->props, number_, m1, m2, given ? &value : nullptr, result))
            return 1;
    } else if (!live_ && m3 == 0 && storedAttribute(m1, m2, params, result)) {
        return 1;
    }
    return notationitem::callMethod(m1, m2, m3, params, result);
}

// A stored column's property: the class's format opened, the field selected, and its column list
// read, asked and (for a change) written back.
int tblcolumnitem::storedAttribute(int m1, int m2, notationparams& params, fldval& result)
{
    if (!CLASSREF::exists(cls_))
        return 0;
    int error = 0;
    wrfmt format(cls_.library, cls_.number, false, &error);
    WRFMTsetCurrentField(format, field_);
    if (error || format.currentField() == 0 || format.fieldKind() != WRkindTable)
        return 0;
    crb* record = WRFMTcurrentFieldRecord(format);
    fldval* held = record ? record->getFieldVal(3, false) : nullptr;
    tblprops props = tblprops::read(held && held->type() == fftCrb ? held->getCrb(false) : nullptr);
    fldval value;
    const bool given = m2 == 9 && params.get(1, value);
    if (m2 == 9 && FMTcheckChange(cls_) != 0) {
        result.setLong(0);
        return 1;
    }
    if (!fldtable::columnAttribute(nullptr, props, number_, m1, m2, given ? &value : nullptr, result))
        return 0;
    if (m2 == 9 && result.getLong() == 1) {
        if (crb* row = LSTsubRecord(format, true))
            props.write(*row);
        format.saveClass(true);
    }
    return 1;
}

// ---- cells

tblcellitem::tblcellitem(fldtable* table, fldbasic* field, int32_t line, notationitem* parent, int16_t id,
                         uint32_t* serialOut)
    : notationitem(TBLcellItemKind, parent, id, NOTfullChildList(), serialOut), table_(table),
      tableSerial_(table ? FLDserialOf(table) : 0), field_(field), fieldSerial_(field ? FLDserialOf(field) : 0),
      line_(line)
{
}

tblcellitem* FLDnewCellItem(fldtable* table, fldbasic* field, int32_t line, notationitem* parent, int16_t id)
{
    return new tblcellitem(table, field, line, parent, id);
}

fldtable* tblcellitem::liveTable() const { return FLDisSame(table_, tableSerial_) ? table_ : nullptr; }

fldbasic* tblcellitem::field() const { return liveTable() && FLDisSame(field_, fieldSerial_) ? field_ : nullptr; }

notationitem* tblcellitem::duplicate(uint32_t* serialOut)
{
    auto* d = new tblcellitem(liveTable(), field(), line_, nullptr, id(), serialOut);
    giveFlagsTo(*d);
    return d;
}

bool tblcellitem::isSameItem(const RECREF&, notationitem* other)
{
    auto* o = dynamic_cast<tblcellitem*>(other);
    return o && o->field() == field() && o->line_ == line_;
}

int tblcellitem::callMethod(int m1, int m2, int m3, notationparams& params, fldval& result)
{
    constexpr int clearLine = 512, firstProperty = 60;
    if (m1 == 0 && m2 == 0 && m3 == 0) {
        result.setItemRef(clone(), true);
        return 1;
    }
    fldtable* t = liveTable();
    fldbasic* f = field();
    if (m3 != 0)
        return notationitem::callMethod(m1, m2, m3, params, result);
    if (m1 == clearLine && m2 == 0) {
        const bool done = t && f && params.count() > 0;
        if (done)
            t->clearRowAttributes(f, line_);
        result.setBool(done ? fvbYes : fvbNo, 0);
        return 1;
    }
    if (m1 >= firstProperty) {
        if (m2 == FLDopAssign) {
            fldval value;
            const bool given = params.get(1, value);
            const bool done = t && f && given && t->storeRowAttribute(f, line_, m1, value);
            result.setBool(done ? fvbYes : fvbNo, 0);
            return 1;
        }
        if (m2 == FLDopCanAssign) {
            if (!t || !f)
                result.setBool(fvbNo, 0);
            else if (!FLDattribute(f, m1, FLDopCanAssign, nullptr, result))
                result.setBool(fvbNo, 0);
            return 1;
        }
        if (m2 == FLDopGet && t && f) {
            if (t->getRowAttribute(f, line_, m1, result))
                return 1;
            // Without a value of its own for the line: the field's own.
            if (FLDattribute(f, m1, FLDopGet, nullptr, result))
                return 1;
        }
    }
    return notationitem::callMethod(m1, m2, m3, params, result);
}
