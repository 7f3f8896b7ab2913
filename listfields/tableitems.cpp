// The column item of a table field: see tableitems.h.
#include "listfields/tableitems.h"

#include <new>

#include "core/errors.h"
#include "fields/attributes.h"
#include "fields/field.h"
#include "library/classref.h"
#include "library/errnums.h"
#include "library/libfile.h"
#include "listfields/listbox.h"
#include "listfields/table.h"
#include "notation/childlists.h"
#include "notation/errnums.h"
#include "notation/memberitems.h"
#include "notation/names.h"
#include "notation/params.h"
#include "notation/tokenwriter.h"
#include "windows/winfields.h"
#include "windows/winnums.h"
#include "windows/wrfmt.h"

namespace {

// Answers notation requests for the columns and cells of a table field. A column item is live,
// holding a table pointer and its serial, or stored, naming a class and a field number; a cell
// item has only the live form. A column's callMethod answers the item's identity and group first,
// then asks fldtable::columnAttribute, for a stored column by way of storedAttribute, which opens
// the format and saves an accepted change. What stays unanswered goes to notationitem. Pointers
// are reached through liveTable and field, which give null once the serial no longer fits.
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

tablecolitem::tablecolitem(fldtable* table, int32_t number, notationitem* parent, int16_t id, uint32_t* serialOut)
    : notationitem(TBLcolumnItemKind, parent, id, columnChildren(), serialOut), live_(true), table_(table),
      tableSerial_(table ? FLDserialOf(table) : 0), field_(0), number_(number)
{
}

tablecolitem::tablecolitem(const CLASSREF& cls, int16_t field, int32_t number, notationitem* parent, int16_t id,
                           uint32_t* serialOut)
    : notationitem(TBLcolumnItemKind, parent, id, columnChildren(), serialOut), live_(false), table_(nullptr),
      tableSerial_(0), cls_(cls), field_(field), number_(number)
{
}

// A stored item gives null here too, so a null result alone does not say that a table has gone.
fldtable* tablecolitem::liveTable() const { return live_ && FLDisSame(table_, tableSerial_) ? table_ : nullptr; }

// Only the table or the class is checked; a column number past the last column does not make the
// item invalid.
bool tablecolitem::valid() const { return live_ ? liveTable() != nullptr : CLASSREF::exists(cls_); }

bool NOTtableColMatches(const tablecolitem& item, fldtable* table, const CLASSREF* cls, int16_t field)
{
    // A table, or neither table nor class, asks for a live match; a class without a table asks for
    // a stored one. The column number is left to the caller: isSameItem compares it before coming
    // here.
    if (table || !cls)
        return item.live() && item.liveTable() == table;
    return !item.live() && item.classRef().library == cls->library && item.classRef().number == cls->number &&
           item.fieldNumber() == field;
}

namespace {

constexpr int columnItemLine = 2606, liveColumnItemLine = 2613, columnDuplicateLine = 2470;

template <class T>
T* columnItemOrFatal(T* item, int line)
{
    // The callers allocate with nothrow new, so a failed allocation arrives here as null; the line
    // number passed tells the places apart.
    if (!item)
        ERRoutOfMemory("DMNOTE4", line);
    return item;
}

}  // namespace

notationitem* NOTnewTableColParent(const RECREF& ctx, tqappfile* library, int32_t classNumber, int16_t field)
{
    // A stored column's field is a field of a window class, whatever kind of window class holds it.
    notationitem* fieldItem = NOTnewFieldItem(ctx, library, classNumber, LIBkindWindow, field, nullptr, 0);
    return fieldItem ? fieldItem->createChild(ctx, int16_t(TBLidColumnGroup), false) : nullptr;
}

notationitem* NOTnewLiveTableColParent(const RECREF& ctx, fldtable* table)
{
    notationitem* fieldItem = table ? WINSTliveFieldItem(table) : nullptr;
    return fieldItem ? fieldItem->createChild(ctx, int16_t(TBLidColumnGroup), false) : nullptr;
}

tablecolitem* NOTnewTableColItem(const RECREF& ctx, tqappfile* library, int32_t classNumber, int16_t field,
                                 int32_t column, notationitem* parent, int16_t id)
{
    // The group may come back null when the field's item cannot be made; the column item is then
    // made without a parent.
    if (!parent)
        parent = NOTnewTableColParent(ctx, library, classNumber, field);
    return columnItemOrFatal(new (std::nothrow) tablecolitem(CLASSREF{library, classNumber}, field, column, parent, id),
                             columnItemLine);
}

tablecolitem* NOTnewLiveTableColItem(const RECREF& ctx, fldtable* table, int32_t column, notationitem* parent,
                                     int16_t id)
{
    if (!parent)
        parent = NOTnewLiveTableColParent(ctx, table);
    return columnItemOrFatal(new (std::nothrow) tablecolitem(table, column, parent, id), liveColumnItemLine);
}

notationitem* tablecolitem::duplicate(uint32_t* serialOut)
{
    // The copy has no parent. It takes liveTable() and not table_, so the copy of an item whose
    // table has gone holds null and serial 0, not the old pointer.
    auto* d =
        columnItemOrFatal(live_ ? new (std::nothrow) tablecolitem(liveTable(), number_, nullptr, id(), serialOut)
                                : new (std::nothrow) tablecolitem(cls_, field_, number_, nullptr, id(), serialOut),
                          columnDuplicateLine);
    giveFlagsTo(*d);
    return d;
}

bool tablecolitem::isSameItem(const RECREF&, notationitem* other)
{
    auto* o = dynamic_cast<tablecolitem*>(other);
    // The number is compared first, then the table or class. NOTtableColMatches also checks live()
    // on the other item, so a live item never equals a stored one, even for the same column.
    return o && o->number_ == number_ &&
           (live_ ? NOTtableColMatches(*o, liveTable(), nullptr, 0) : NOTtableColMatches(*o, nullptr, &cls_, field_));
}

bool tablecolitem::writeTokens(const RECREF& ctx, int32_t capacity, uint8_t* buffer, int32_t& used)
{
    // Only an item with id 0 is written as its number, so column 3 becomes a number token holding
    // 3; other ids are left to the base class.
    if (id() != 0)
        return notationitem::writeTokens(ctx, capacity, buffer, used);
    return NOTputIdToken(capacity, buffer, used, numberToken, uint32_t(number_), implicit(), byValue());
}

notationitem* tablecolitem::newGroup(const notationparams& params) const
{
    const RECREF ctx = params.context ? *params.context : RECREF{};
    return live_ ? NOTnewLiveTableColParent(ctx, liveTable())
                 : NOTnewTableColParent(ctx, cls_.library, cls_.number, field_);
}

notationitem* tablecolitem::fieldItem() const
{
    if (live_)
        return WINSTliveFieldItem(liveTable());
    // A stored column's field is a field of a window class, whatever kind of window class holds it.
    return NOTnewFieldItem(RECREF{}, cls_.library, cls_.number, LIBkindWindow, field_, nullptr, 0);
}

int tablecolitem::callMethod(int m1, int m2, int m3, notationparams& params, fldval& result)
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
        // A group already in the chain is preferred. Without one, or for an item no longer valid,
        // newGroup is asked instead; for a live item whose table has gone it gives null, and the
        // answer is an empty reference.
        case NOTidGroup:
            // A copy of the group step above: the chain asked may be a temporary one.
            if (notationitem* above =
                    valid() && parent() ? parent()->findAncestor(TBLidColumnGroup, TBLidColumnGroup) : nullptr)
                result.setItemRef(above->clone(), true);
            else if (notationitem* group = newGroup(params))
                result.setItemRef(group, true);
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
    // A live item whose table has gone fails both branches, since the second requires a stored
    // item, and ends in the base class.
    if (fldtable* t = liveTable(); t && m3 == 0) {
        fldval value;
        // Only operation 9 brings a value; when its parameter is missing, null is passed and
        // columnAttribute decides the answer.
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
int tablecolitem::storedAttribute(int m1, int m2, notationparams& params, fldval& result)
{
    // Returning 0 means not answered, so callMethod goes on to the base class; a refused change is
    // an answer, returning 1 with a result of 0.
    if (!CLASSREF::exists(cls_))
        return 0;
    int error = 0;
    wrfmt format(cls_.library, cls_.number, false, &error);
    WRFMTsetCurrentField(format, field_);
    if (error || format.currentField() == 0 || format.fieldKind() != WRkindTable)
        return 0;
    crb* record = WRFMTcurrentFieldRecord(format);
    fldval* held = record ? record->getFieldVal(3, false) : nullptr;
    // Without a property row, read gives the defaults and no columns. props is a copy, so a change
    // lasts only until this function ends unless it is written back below.
    tblprops props = tblprops::read(held && held->type() == fftCrb ? held->getCrb(false) : nullptr);
    fldval value;
    const bool given = m2 == 9 && params.get(1, value);
    // The change check comes before columnAttribute touches props; a refusal is a final answer of
    // 0 and saves nothing.
    if (m2 == 9 && FMTcheckChange(cls_) != 0) {
        result.setLong(0);
        return 1;
    }
    if (!fldtable::columnAttribute(nullptr, props, number_, m1, m2, given ? &value : nullptr, result))
        return 0;
    // Only a result of 1 counts as a change made; reads and refused assignments leave the stored
    // class as it is.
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

// The table must pass its check before the field is looked at, so a cell loses its field as soon
// as its table has gone.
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
    // Ids below 60 have no value per line and fall through to the base class.
    if (m1 >= firstProperty) {
        if (m2 == FLDopAssign) {
            fldval value;
            const bool given = params.get(1, value);
            // The chain lets setRowAttribute run only with live pointers and a value that was
            // read; anything else answers no.
            const bool done = t && f && given && t->setRowAttribute(f, line_, m1, value);
            result.setBool(done ? fvbYes : fvbNo, 0);
            return 1;
        }
        // Whether a line's property can be set is the field's own answer; a property the field
        // does not answer for counts as no.
        if (m2 == FLDopCanAssign) {
            if (!t || !f)
                result.setBool(fvbNo, 0);
            else if (!FLDattribute(f, m1, FLDopCanAssign, nullptr, result))
                result.setBool(fvbNo, 0);
            return 1;
        }
        if (m2 == FLDopGet && t && f) {
            if (t->getRowAttribute(f, line_, m1, result)) {
                // A yes-or-no property is kept for the line as a number: it reads as the field's does.
                fldval own;
                // With 1 kept for the line and a yes-or-no property of the field, the answer is
                // fvbYes and not the number 1.
                if (result.type() == fftInteger && FLDattribute(f, m1, FLDopGet, nullptr, own) && own.type() == fftBool)
                    result.setBool(result.getLong() ? fvbYes : fvbNo, 0);
                return 1;
            }
            // Without a value of its own for the line: the field's own.
            if (FLDattribute(f, m1, FLDopGet, nullptr, result))
                return 1;
        }
    }
    return notationitem::callMethod(m1, m2, m3, params, result);
}
