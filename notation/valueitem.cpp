// Value items: see stepitems.h.
#include "calc/fieldref.h"
#include "calc/services.h"
#include "calc/valueref.h"
#include "core/texts.h"
#include "notation/childlists.h"
#include "notation/errnums.h"
#include "notation/item.h"
#include "notation/listitems.h"
#include "notation/names.h"
#include "notation/params.h"
#include "notation/resolve.h"
#include "notation/services.h"
#include "notation/stepitems.h"
#include "rows/recdef.h"

// Wraps a value so that notation can treat it as an item, and stores item references through field
// references. An item reaches its value through cell_, the address of a pointer: for an item with
// its own copy that is ownCell_, which points at own_; for an external item it is a cell of the
// caller. ownsCopy_ decides whether getValue gives out a separate copy. NOTassignItemRef wraps a
// plain value in such an item before it stores the reference.
valueitem::valueitem(const fldval& value, uint32_t* serialOut, bool convert)
    : notationitem(NOTkindValue, nullptr, 0, NOTfullChildList(), serialOut), ownsCopy_(1), cell_(&ownCell_)
{
    own_.assign(value);
    own_.makeOwnCopy();
    if (convert && own_.type() == fftChar)
        own_.convCharset(STRtagInternal);
    ownCell_ = &own_;
}

// Nothing is copied here. The caller's cell has to stay valid as long as the item uses it, or
// until takeOver replaces it with a copy.
valueitem::valueitem(fldval** cell, uint32_t* serialOut, bool owns)
    : notationitem(NOTkindValue, nullptr, 0, NOTfullChildList(), serialOut), external_(1), ownsCopy_(owns), cell_(cell)
{}

valueitem::~valueitem()
{
    delete name_;
    delete type_;
}

valueitem* NOTnewValueItem(const fldval& value) { return new valueitem(value); }

valueitem* NOTnewValueItemTaking(fldval& value)
{
    // Built around an empty value and filled by take afterwards, which avoids the copy the
    // constructor makes of its argument.
    auto* item = new valueitem(fldvalbuf{});
    item->own_.take(value);
    return item;
}
valueitem* NOTnewValueRefItem(fldval** cell, bool owns) { return new valueitem(cell, nullptr, owns); }

// A null type leaves a type given earlier in place. Both objects are made on first use and freed
// by the destructor.
void valueitem::setName(const strxxx& name, const fftdesc* type)
{
    if (!name_)
        name_ = new str255;
    *name_ = name;
    if (type) {
        if (!type_)
            type_ = new fftdesc;
        *type_ = *type;
    }
}

void valueitem::getValue(fldval& result, bool convert)
{
    result.assign(value());
    // Without ownsCopy_ the result stays as assign left it, and convert has no effect.
    if (ownsCopy_) {
        result.makeOwnCopy();
        if (convert && result.type() == fftChar)
            result.convCharset(STRtagInternal);
    }
}

void valueitem::giveValue(fldval& result)
{
    // Only a value held in own_ may be taken; a value in the caller's cell still belongs to the
    // caller, so it is assigned instead.
    if (external_ || !ownsCopy_) {
        getValue(result, false);
        return;
    }
    result.take(own_);
}

void valueitem::takeOver()
{
    // An item made with owns false stays tied to the caller's cell, even after this call.
    if (!external_ || !ownsCopy_)
        return;
    // The value has to be read while cell_ still points outside; with the cell redirected first,
    // own_ would be assigned from itself.
    own_.assign(value());
    own_.makeOwnCopy();
    ownCell_ = &own_;
    cell_ = &ownCell_;
    external_ = 0;
}

notationitem* valueitem::duplicate(uint32_t* serialOut)
{
    // The duplicate of an external item shares the same cell and so depends on the same lifetime;
    // any other duplicate gets its own copy.
    valueitem* d = external_ ? new valueitem(cell_, serialOut, ownsCopy_) : new valueitem(own_, serialOut);
    giveFlagsTo(*d);
    d->keepObject_ = keepObject_;
    if (name_)
        d->setName(*name_, type_);
    else if (type_)
        d->type_ = new fftdesc(*type_);
    return d;
}

namespace {

// Values that hold an object by pointer are the same only when they hold the same object.
bool heldByReference(const fldval& v) { return v.storage() >= fvsRef && v.storage() != fvsPacked; }

void* heldObject(fldval& v)
{
    switch (v.storage()) {
    case fvsRef: return v.getRefObject();
    case fvsList: return v.getList(false, true, false);
    case fvsRowDef: return v.getRowDef(false, true);
    case fvsCrb: return v.getCrb(false);
    case fvsItem: return v.getItemRef(false, true);
    case fvsObject:
    case fvsObjRef: return v.getObjectInst();
    default: return nullptr;
    }
}

}  // namespace

bool valueitem::isSameItem(const RECREF& ctx, notationitem* other)
{
    if (!other || other->kind() != kind())
        return false;
    fldval& a = value();
    fldval& b = static_cast<valueitem*>(other)->value();
    // A value held by reference never matches one held by content. Two held by reference match on
    // the object's address alone, and the base class is not asked.
    if (heldByReference(a) || heldByReference(b))
        return heldByReference(a) && heldByReference(b) && heldObject(a) == heldObject(b);
    fldvalbuf x, y;
    x.assign(a);
    y.assign(b);
    return x.compare(y) == 0 && notationitem::isSameItem(ctx, other);
}

bool valueitem::getObjectRef(void** instance, CLASSREF*, bool flag)
{
    // Without a place for the instance the answer is true, whatever the value holds.
    if (!instance)
        return true;
    if (flag)
        return false;
    *instance = value().getObjectInst();
    return true;
}

int valueitem::callMethod(int m1, int m2, int m3, notationparams& params, fldval& result)
{
    const NOTservices& s = NOTserviceTable();
    fldval& v = value();
    // Lists and objects are tried first with all three method numbers, so a method of theirs wins
    // over the value properties below. A service that answers false lets the call go on.
    if (v.type() == fftList && s.listCall && s.listCall(v, m1, m2, m3, params, result))
        return 1;
    if ((v.type() == fftObject || v.type() == fftObjRef) && s.objectCall)
        if (objinst* object = v.getObjectInst(); object && s.objectCall(object, m1, m2, m3, params, result))
            return 1;
    if (m2 != 0)
        return notationitem::callMethod(m1, m2, m3, params, result);
    switch (m1) {
    case NOTidValue:
        // With keepObject_ set the object is passed on by assign alone; getValue would make a
        // separate copy of it when ownsCopy_ is set.
        if (v.type() == fftObject && keepObject_)
            result.assign(v);
        else
            getValue(result, false);
        return 1;
    case NOTidName:
        if (name_)
            result.setChar(*name_, 0);
        else {
            str255 text;
            RESloadStringConv(NOTtextUnnamedValue, text, STRtagInternal);
            result.setChar(text, 0);
        }
        return 1;
    case NOTidDesc: result.setEmptyChar(0); return 1;
    case NOTidType:
    case NOTidSubType:
    case NOTidLength:
        // A type given through setName wins over the value's own: a text declared with length 50
        // reads as 50, while an undeclared one reads as 100000000.
        if (type_)
            NOTtypeConstant(m1, type_->type, type_->subtype, type_->length, result);
        else
            NOTtypeConstant(m1, v.type(), v.subtype(), 100000000, result);
        return 1;
    case NOTidAssign: {
        fldvalbuf p;
        params.get(1, p);
        // The value keeps its own copy: the parameter's storage goes when the request ends.
        v.assign(p);
        v.makeOwnCopy();
        result.setLong(1);
        return 1;
    }
    case NOTidCanAssign: result.setLong(1); return 1;
    default: return notationitem::callMethod(m1, m2, m3, params, result);
    }
}

void valueitem::getValue(const RECREF& ctx, fldval& result, bool& separator, bool& quote, bool withObjectNames)
{
    notationitem::getValue(ctx, result, separator, quote, withObjectNames);
    // Done after the base call, so that the base's choice for quote does not win for a named
    // value.
    if (name_)
        quote = false;
}

// ---- item references assigned through field references --------------------------------------------

namespace {

// Follows references held in reference variables (type 32) to the variable they end at; at most
// a few steps, so that a reference to itself cannot loop.
bool finalReference(const RECREF& ctx, FVALREF& ref)
{
    const CALCdata& d = CALCdataOps();
    const CALCresolver& r = CALCresolverOps();
    // ref moves along with each step, so after a false answer it may stand in the middle of the
    // chain; the caller therefore passes a copy of its target.
    for (int step = 0; step < 16; ++step) {
        int32_t type = 0, length = 0;
        int subtype = 0;
        if (!r.getRefType || !r.getRefType(ref, type, subtype, length))
            return false;
        if (type != fftReference)
            return true;
        if (!d.read)
            return false;
        fldvalbuf held;
        d.read(nullptr, ref, held);
        FVALREF next;
        if (!FVALgetFieldRef(held, next, ctx))
            return false;
        ref = next;
    }
    return false;
}

}  // namespace

namespace {

// A list cell takes an item reference only into a column of that type.
bool assignCell(LSTcellItem& cell, fldval& reference)
{
    qlist* list = LSTlistOfItem(&cell, true);
    if (!list)
        return false;
    // Row 0 of a cell stands for the list's current row. A list that is a row has only row 1,
    // whatever the cell says.
    int32_t row = list->isRow() ? 1 : cell.row() == 0 ? list->curRow() : cell.row();
    int32_t rows = list->isRow() ? 1 : list->rowCount();
    // Tested before the column type is read; it also refuses a current row of 0.
    if (cell.column() < 1 || cell.column() > list->colCnt() || row < 1 || row > rows)
        return false;
    fftdesc type;
    list->getColumnType(cell.column(), type);
    return type.type == fftItemRef && list->putColVal(row, cell.column(), reference) == 0;
}

}  // namespace

// Brings the value into the form of an item reference first, then picks the way to store it:
// straight into a list cell, through the assign call of any other item, or into the variable a
// field reference ends at. False means that nothing was stored.
bool NOTassignItemRef(const RECREF& ctx, FVALREF& target, fldval& value)
{
    fldvalbuf reference;
    if (value.type() == fftItemRef)
        reference.assign(value);
    else if (value.storage() == fvsNone)
        NOTsetEmptyRef(reference);  // an empty item reference reads back as an empty value of no type
    else
        reference.setItemRef(NOTnewValueItem(value), true);
    if (target.itemValid()) {
        notationitem* item = target.item;
        // Owned by this function. item may point at it, so it is deleted only after the last use
        // of item; when no resolving was needed it is null and the delete does nothing.
        notationitem* resolved = nullptr;
        if (!item->isChainValid(false)) {
            if (!NOTresolveChain(item, ctx, resolved, false)) {
                delete resolved;
                return false;
            }
            item = resolved;
        }
        if (auto* cell = dynamic_cast<LSTcellItem*>(item)) {
            bool stored = assignCell(*cell, reference);
            delete resolved;
            return stored;
        }
        fldval* one[1] = {&reference};
        fldvalbuf answer;
        item->invoke(17, 9, 0, ctx, 127, 255, one, -1, answer, false);
        delete resolved;
        return answer.getLong() != 0;
    }
    FVALREF final(target);
    if (!finalReference(ctx, final))
        return false;
    const CALCresolver& r = CALCresolverOps();
    int32_t type = 0, length = 0;
    int subtype = 0;
    const CALCdata& d = CALCdataOps();
    // getRefType needs no null test here, because finalReference answers true only after it has
    // called it.
    if (!r.getRefType(final, type, subtype, length) || type != fftItemRef || !d.assign)
        return false;
    return d.assign(nullptr, final, reference, CALCassignIntoColumn) == 0;
}
