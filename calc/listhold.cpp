// List holds: see listhold.h.
#include "calc/listhold.h"

#include "calc/evaluator.h"
#include "calc/services.h"
#include "rows/qlist.h"
#include "values/fldval.h"

namespace {

// The list the variable holds now, or null.
qlist* listOf(const FVALREF& ref)
{
    const CALCdata& data = CALCdataOps();
    if (!data.read)
        return nullptr;
    fldval v;
    data.read(ref.context.getTransaction(), ref, v);
    if (v.type() != fftList && v.type() != fftRowDef)
        return nullptr;
    // A value read as a copy (an event parameter's) goes with v: the hold is on the list in place.
    if (v.owns()) {
        const fldval* in = data.peek ? data.peek(ref.context.getTransaction(), ref) : nullptr;
        if (!in || in->storage() != fvsList)
            return nullptr;
        return const_cast<fldval*>(in)->getList(false, true, false);
    }
    qlist* l = v.storage() == fvsList ? v.getList(false, true, false) : nullptr;
    return l;
}

int32_t rowOf(qlist& list, int32_t row)
{
    if (list.isRow())
        return 1;
    return row == 0 ? list.curRow() : row;
}

// The list the variable's cells lead to; stopAbove leaves the last cell out (the list that holds
// it). Null when a step finds none.
qlist* followCells(const FVALREF& ref, const std::vector<LSTholdCell>& cells, bool stopAbove)
{
    qlist* list = listOf(ref);
    const std::size_t steps = stopAbove && !cells.empty() ? cells.size() - 1 : cells.size();
    for (std::size_t i = 0; list && i < steps; ++i) {
        fldval* cell = list->getColValRef(rowOf(*list, cells[i].row), cells[i].column, false);
        list = cell && cell->type() == fftList ? cell->getList(false, true, false) : nullptr;
    }
    return list;
}

// Whether a nested list still lies in the column of some row of the list above it: one that
// does not is no longer owned by any cell.
bool stillInPlace(LSThold& h)
{
    qlist* above = followCells(h.ref, h.cells, true);
    // Following the cells may have loaded other rows above, which frees the lists their rows
    // held: a list that went with them is in no cell, and is gone already.
    if (!qlist::isValid(h.list) || h.list->serial() != h.serial)
        return true;
    if (!above || h.cells.empty())
        return true;  // nothing to tell by: keep it rather than free what a cell may hold
    // Only the row loaded above holds its nested list as a list (the other rows hold their byte
    // forms), so only that row can hold this one; loading another row to look would free it.
    const int column = h.cells.back().column;
    if (above->loadedRow() < 1 || column < 1 || column > above->colCnt())
        return false;
    fldval* cell = above->getFieldVal(column, false);
    return cell && cell->type() == fftList && cell->getList(false, true, false) == h.list;
}

bool sameList(const LSThold& h) { return qlist::isValid(h.list) && h.list->serial() == h.serial; }

}  // namespace

bool LSTholdByRef(const FVALREF& ref, bool& created, LSTholdHandle& out)
{
    created = false;
    out = LSTholdHandle{};
    qlist* list = listOf(ref);
    if (!list)
        return false;
    auto* hold = static_cast<LSThold*>(list->hold());
    if (!hold) {
        hold = new LSThold;
        hold->list = list;
        hold->serial = list->serial();
        hold->ref.copy(ref);
        list->setHold(hold);
        created = true;
    }
    ++hold->useCount;
    out.list = list;
    out.hold = hold;
    return true;
}

bool LSTholdByPath(const FVALREF& ref, const std::vector<LSTholdCell>& cells, bool& created, LSTholdHandle& out)
{
    if (cells.empty())
        return LSTholdByRef(ref, created, out);
    created = false;
    out = LSTholdHandle{};
    // The rows as they are now: a row of 0 follows the current line, which may move before the
    // hold goes.
    std::vector<LSTholdCell> fixed = cells;
    qlist* list = listOf(ref);
    for (auto& c : fixed) {
        if (!list)
            return false;
        c.row = rowOf(*list, c.row);
        fldval* v = list->getColValRef(c.row, c.column, false);
        list = v && v->type() == fftList ? v->getList(false, true, false) : nullptr;
    }
    if (!list)
        return false;
    auto* hold = static_cast<LSThold*>(list->hold());
    if (!hold) {
        hold = new LSThold;
        hold->list = list;
        hold->serial = list->serial();
        hold->ref.copy(ref);
        hold->depth = static_cast<int16_t>(fixed.size());
        hold->cells = std::move(fixed);
        list->setHold(hold);
        created = true;
    }
    ++hold->useCount;
    out.list = list;
    out.hold = hold;
    return true;
}

void LSThold::release()
{
    if (useCount >= 2) {
        --useCount;
        return;
    }
    bool alive = sameList(*this);
    if (alive)
        list->setHold(nullptr);
    if (depth == 0) {
        if (alive && listOf(ref) != list)
            delete list;
    } else if (alive && !stillInPlace(*this) && sameList(*this)) {
        delete list;
    }
    delete this;
}

bool LSTholdHandle::acquireByRef(const FVALREF& ref, bool& created)
{
    drop();
    return LSTholdByRef(ref, created, *this);
}

bool LSTholdHandle::acquireByPath(const FVALREF& ref, const std::vector<LSTholdCell>& cells, bool& created)
{
    drop();
    return LSTholdByPath(ref, cells, created, *this);
}

void LSTholdHandle::drop()
{
    if (hold)
        hold->release();
    hold = nullptr;
    list = nullptr;
}
