// The current-list commands: see listcommands.h.
//
// The current list is a reference kept in the thread record (its value is read where it stands
// each time, so a list that is redefined or emptied meanwhile is seen as it is now). Making a list
// current inside a reversible block is taken back when the method ends.
#include "exec/listcommands.h"

#include <memory>

#include "core/threadrec.h"
#include "datafile/dmforwards.h"
#include "exec/commands.h"
#include "exec/context.h"
#include "exec/errnums.h"
#include "exec/linereader.h"
#include "exec/methodcall.h"
#include "rows/qlist.h"
#include "values/fldval.h"

namespace {

// The list a reference names where it stands, or null.
qlist* listAt(const FVALREF& ref)
{
    if (ref.isNull())
        return nullptr;
    fldval* v = nullptr;
    DMgetFieldValRef(ref, v, false);
    return v && v->type() == fftList ? v->getList(false, true, false) : nullptr;
}

void setFlag(qcontext& context, bool on) { context.record.flag = on ? 1 : 0; }

// The exit action of 260: the previous current list comes back (none when there was none).
void restoreCurrentList(const RECREF&, qcontext*, intptr_t had, intptr_t saved, const std::vector<uint8_t>&)
{
    std::unique_ptr<FVALREF> previous(reinterpret_cast<FVALREF*>(saved));
    DMsetCurrentListRef(had ? previous.get() : nullptr);
}

int setCurrentList(seqnrec& line, RECREF& ctx, qcontext&)
{
    FVALREF ref;
    line.readRefA(ctx, ref);
    if (!listAt(ref)) {
        RTsetErrCode(EXECerrFromCurrent + 100000, nullptr);
        return EXECerrFromCurrent;  // 2865: the name does not name a list
    }
    if (methodcall* call = EXECcallOf(ctx); call && call->reversible) {
        auto previous = std::make_unique<FVALREF>();
        const bool had = DMgetCurrentListRef(*previous);
        if (int e = call->addExitAction(restoreCurrentList, had ? 1 : 0, reinterpret_cast<intptr_t>(previous.get()),
                                        nullptr, 0, false))
            return e;
        previous.release();
    }
    DMsetCurrentListRef(&ref);
    return 0;
}

// 279: no search calculation can be set, so every line matches the current search.
int searchList(seqnrec& line, RECREF& ctx, qcontext& context)
{
    FVALREF ref;
    qlist* list = DMgetCurrentListRef(ref) ? listAt(ref) : nullptr;
    if (!list)
        return EXECerrNoList;
    setFlag(context, false);
    if (list->isRow())
        return 0;
    const bool fromFirst = line.hasOption(1), selectedOnly = line.hasOption(2);
    const bool select = line.hasOption(3), deselect = line.hasOption(4), keepVariables = line.hasOption(5);
    const int32_t rows = list->rowCount();
    if (!select && !deselect) {
        const int32_t start = fromFirst ? 1 : list->curRow() + 1;
        list->setCurRow(0);
        for (int32_t n = start; n <= rows; ++n) {
            if (selectedOnly && !list->getRowFlag(n, 0))
                continue;
            list->setCurRow(n);
            if (!keepVariables)
                list->rowToVariables(&ctx, n, nullptr, 0, 1);
            setFlag(context, true);
            return 0;
        }
        return 0;
    }
    // Selecting every matching line changes the unselected ones; no line fails to match, so
    // deselecting changes none.
    if (select && !(selectedOnly && !deselect)) {
        bool changed = false;
        for (int32_t n = 1; n <= rows; ++n)
            if (!list->getRowFlag(n, 0)) {
                list->setRowFlag(n, true, 0);
                changed = true;
            }
        setFlag(context, changed);
    }
    return 0;
}

}  // namespace

void LISTCMDcontribute()
{
    CMDsetHandler(LISTCMDsetCurrentList, setCurrentList);
    CMDsetHandler(LISTCMDsearchList, searchList);
}
