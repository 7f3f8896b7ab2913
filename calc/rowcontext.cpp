// Variable iterators: see rowcontext.h.
#include "calc/rowcontext.h"

#include "calc/services.h"
#include "rows/qlist.h"
#include "values/fldval.h"

DMvarIter::DMvarIter(qlist& list, const RECREF& ctx) : list_(&list), serial_(list.serial()), ctx_(ctx) {}

DMvarIter::~DMvarIter() { clear(); }

qlist* DMvarIter::list() const
{
    return qlist::isValid(list_) && list_->serial() == serial_ ? list_ : nullptr;
}

void DMvarIter::attach(dmtrans* t, int32_t row)
{
    row_ = row;
    if (cursor_)
        return;
    const CALCdata& data = CALCdataOps();
    trans_ = t ? t : ctx_.getTransaction();
    cursor_ = data.pushRowContext ? data.pushRowContext(trans_, *this) : nullptr;
}

void DMvarIter::clear()
{
    if (!cursor_)
        return;
    const CALCdata& data = CALCdataOps();
    if (data.popRowContext)
        data.popRowContext(trans_, cursor_);
    cursor_ = nullptr;
}

int DMvarIter::columnFor(const FVALREF& ref)
{
    // A notation path names its own row, except the path to a task variable, which is how a
    // calculation holds one; constants, hash variables and the columns of a table instance's row
    // are never a list's.
    const bool taskVariable = ref.item && ref.getKind() == REFkindTaskVar;
    const int32_t kind = taskVariable ? REFkindTaskVar : ref.kind;
    const int16_t number = taskVariable ? int16_t(ref.getNumber()) : ref.number;
    if ((ref.item && !taskVariable) || kind == 0 || kind == REFkindConstant || kind == REFkindRow ||
        REFisColumnKind(kind))
        return 0;
    // A task variable is its task's, whichever call names it: a path through the task's
    // variables names it from the task itself.
    if (kind == REFkindTaskVar ? !ref.context.sameScope(ctx_, kind)
                               : ref.context.methodCall != ctx_.methodCall || ref.context.instance != ctx_.instance)
        return 0;
    for (const known& k : columns_)
        if (k.kind == kind && k.number == number && k.extra == ref.extra)
            return k.column;
    qlist* l = list();
    if (!l)
        return 0;
    int column = l->findColumnByRef(ref, true);
    if (column < 1 || column > l->colCnt())
        column = 0;
    columns_.push_back({kind, number, ref.extra, column});
    return column;
}

bool DMvarIter::read(const FVALREF& ref, fldval& out)
{
    const int column = columnFor(ref);
    qlist* l = column ? list() : nullptr;
    if (!l || column > l->colCnt())
        return false;
    const int32_t rows = l->isRow() ? 1 : l->rowCount();
    if (row_ < 1 || row_ > rows)
        return false;
    l->getColVal(row_, column, 127, 0, out);
    return true;
}
