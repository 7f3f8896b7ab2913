// The column item of a table field: see tableitems.h.
#include "listfields/tableitems.h"

#include "fields/attributes.h"
#include "fields/field.h"
#include "listfields/table.h"
#include "notation/childlists.h"
#include "notation/params.h"

namespace {

// The properties of a column: its line's colour and line, whether it has no header cell, its edge.
uint16_t* columnChildren()
{
    static std::vector<uint16_t> store;
    return NOTownChildList(store, {464, 469, 496, 497});
}

}  // namespace
#include "values/fldval.h"

tblcolumnitem::tblcolumnitem(fldtable* table, int32_t number, notationitem* parent, int16_t id, uint32_t* serialOut)
    : notationitem(TBLcolumnItemKind, parent, id, columnChildren(), serialOut), table_(table),
      tableSerial_(table ? FLDserialOf(table) : 0), number_(number)
{
}

fldtable* tblcolumnitem::liveTable() const { return FLDisSame(table_, tableSerial_) ? table_ : nullptr; }

notationitem* tblcolumnitem::duplicate(uint32_t* serialOut)
{
    auto* d = new tblcolumnitem(liveTable(), number_, nullptr, id(), serialOut);
    giveFlagsTo(*d);
    return d;
}

bool tblcolumnitem::isSameItem(const RECREF&, notationitem* other)
{
    auto* o = dynamic_cast<tblcolumnitem*>(other);
    return o && o->liveTable() == liveTable() && o->number_ == number_;
}

int tblcolumnitem::callMethod(int m1, int m2, int m3, notationparams& params, fldval& result)
{
    if (m1 == 0 && m2 == 0 && m3 == 0) {
        result.setItemRef(clone(), true);
        return 1;
    }
    fldtable* t = liveTable();
    if (t && m3 == 0) {
        fldval value;
        const bool given = m2 == 9 && params.get(1, value);
        if (TBLcolumnAttribute(t, t->props, number_, m1, m2, given ? &value : nullptr, result))
            return 1;
    }
    return notationitem::callMethod(m1, m2, m3, params, result);
}

// ---- cells

tblcellitem::tblcellitem(fldtable* table, fldbasic* field, int32_t line, notationitem* parent, int16_t id,
                         uint32_t* serialOut)
    : notationitem(TBLcellItemKind, parent, id, NOTfullChildList(), serialOut), table_(table),
      tableSerial_(table ? FLDserialOf(table) : 0), field_(field), fieldSerial_(field ? FLDserialOf(field) : 0),
      line_(line)
{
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
            const bool done = t && f && given && t->setRowAttribute(f, line_, m1, value);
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
