// Deleting a row of a list, and the objects in the rows: each row keeps its objects in their
// byte form, and an instance read from a row is one reading of it. The object layer is told when
// an object's life in a row goes on (letting a reading go ends nothing) and when it ends, so that
// its destruct runs once: when its row is deleted, its list cleared or gone, or its cell given
// another object.
#include <cstring>

#include "core/errors.h"
#include "rows/qlist.h"
#include "rows/services.h"
#include "rows/smartlist.h"
#include "values/fldval.h"
#include "values/services.h"

int qlist::deleteRow(std::int32_t n)
{
    if (isRow() || n < 1 || n > count_)
        return 1;
    if (!partner_ && !workList_)
        endRowObjects(n, n);
    if (partner_) {
        partner_->deleteRow(n, 0, false);
        notifyChange(LSTchangeRows);
        return 0;
    }
    unloadRow();
    removeRowStorage(n);
    if (cur_ > count_)
        cur_ = count_;
    notifyChange(LSTchangeRows);
    const LSTfieldServices& fs = LSTfieldServicesGet();
    for (qfollower* f = followers_; f; f = f->next_) {
        bool suspend = f->field_ && fs.rowCount && fs.suspendDrawing && fs.rowCount(f->field_) > count_;
        if (suspend)
            fs.suspendDrawing(f->field_, true);
        f->deleteRow(n);
        if (suspend)
            fs.suspendDrawing(f->field_, false);
    }
    return 0;
}

// Deleting rows one by one costs a pass over the offsets (or the rows after it) for each row,
// which grows with the square of a long list. A plain list keeps its remaining rows in one pass
// instead; a smart list and a list with followers delete one by one, so that the partner and the
// followers follow each delete.
std::int32_t qlist::deleteRowsBySelection(bool selected, std::int32_t first)
{
    if (isRow())
        return 0;
    std::vector<bool> marked(static_cast<std::size_t>(count_) + 1, false);
    for (std::int32_t r = first < 1 ? 1 : first; r <= count_; ++r)
        marked[static_cast<std::size_t>(r)] = getRowFlag(r, 0) == selected;
    return deleteMarkedRows(marked);
}

std::int32_t qlist::deleteMarkedRows(const std::vector<bool>& marked)
{
    if (isRow() || marked.size() != static_cast<std::size_t>(count_) + 1)
        return 0;
    if (partner_ || followers_) {
        std::int32_t deleted = 0;
        for (std::int32_t r = count_; r >= 1; --r)
            if (marked[static_cast<std::size_t>(r)] && deleteRow(r) == 0)
                ++deleted;
        return deleted;
    }
    if (count_ == 0 || rowLen_ == 0)
        return 0;
    unloadRow();
    auto goes = [&](std::int32_t r) { return marked[static_cast<std::size_t>(r)]; };
    if (!workList_)
        for (std::int32_t r = 1; r <= count_; ++r)
            if (goes(r))
                endRowObjects(r, r);
    unloadRow();
    std::int32_t kept = 0;
    if (isFixedKind()) {
        for (std::int32_t r = 1; r <= count_; ++r) {
            if (goes(r))
                continue;
            if (++kept != r)
                std::memmove(rowPtr(kept), rowPtr(r), static_cast<std::size_t>(rowLen_));
        }
        used_ = (kept + 1) * rowLen_;
    } else {
        // The kept images go into a new block in row order; offset k is written only after
        // offset r >= k was read.
        handle data;
        if (!data.setSize(used_ + 100))
            ERRoutOfMemory("DMLSTUFF", __LINE__);
        std::int32_t* off = offsets();
        const unsigned char* from = rowData_.data();
        std::memcpy(data.data(), from, 4);
        std::int32_t at = 4;
        for (std::int32_t r = 0; r <= count_; ++r) {
            if (r > 0 && goes(r))
                continue;
            const std::int32_t length = imageLengthAt(from + off[r]);
            std::memcpy(data.data() + at, from + off[r], static_cast<std::size_t>(length));
            off[r > 0 ? ++kept : 0] = at;
            at += length;
        }
        rowData_ = std::move(data);
        used_ = at;
        outOfOrder_ = 0;
    }
    const std::int32_t deleted = count_ - kept;
    count_ = kept;
    if (cur_ > count_)
        cur_ = count_;
    if (deleted > 0)
        notifyChange(LSTchangeRows);
    return deleted;
}

bool qlist::holdsObjectColumns() const
{
    for (int c = 1; c <= n_; ++c)
        if (cols_[c].type == fftObject)
            return true;
    return false;
}

void qlist::keepLoadedObjects()
{
    FVALobjectOps* ops = FVALobjectOpsGet();
    if (!ops || !ops->keep)
        return;
    for (int c = 1; c <= n_; ++c)
        if (cols_[c].type == fftObject && !cols_[c].notLoaded && vals_[c].storage() == fvsObject)
            ops->keep(vals_[c].getObject(false));
}

void qlist::endRowObjects(std::int32_t first, std::int32_t last)
{
    FVALobjectOps* ops = FVALobjectOpsGet();
    if (!ops || !ops->end || first < 1 || last > count_ || first > last || kind_ == LSTtext || !holdsObjectColumns())
        return;
    for (std::int32_t row = first; row <= last; ++row) {
        loadRow(row, loaded_row_ == row && forUpdate_);
        for (int c = 1; c <= n_; ++c) {
            if (cols_[c].type != fftObject)
                continue;
            fldval* v = getFieldVal(c, false);
            if (v && v->storage() == fvsObject)
                ops->end(v->getObject(false));
        }
    }
}

// The object a cell holds ends when another takes its place (not when it is given to itself).
void qlist::endCellObject(int col, const fldval& incoming)
{
    FVALobjectOps* ops = FVALobjectOpsGet();
    if (!ops || !ops->end || workList_ || col < 1 || col > n_ || cols_[col].type != fftObject)
        return;
    fldval* v = getFieldVal(col, false);
    if (!v || v->storage() != fvsObject || v == &incoming)
        return;
    objinst* old = v->getObject(false);
    if (incoming.storage() == fvsObject && const_cast<fldval&>(incoming).getObject(false) == old)
        return;
    // A smart list's changed row keeps the object it held first in its saved old contents.
    if (partner_ && partner_->keepsReplacedObject(loaded_row_, col))
        return;
    ops->end(old);
}
