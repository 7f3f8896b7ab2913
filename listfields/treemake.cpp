// The tree list made from a window class's field record: see tree.h.
#include "fields/attributes.h"
#include "listfields/listbox.h"
#include "listfields/tree.h"
#include "windows/winnums.h"
#include "windows/wrfmt.h"

fldtree* TREEmakeField(wrfmt& format, FLDCREATE& record, fldbasic*)
{
    LSTlistBoxStyle(format, record);
    auto* t = new fldtree(&record);
    const uint32_t flags = uint32_t(format.fieldLong(WRfldFlags));
    const uint32_t flags2 = uint32_t(format.fieldLong(WRfldFlags2));
    if (flags & (1u << LBOXbitMultiple))
        t->optionsA |= LSTaMultiple;
    if (flags2 & (1u << LBOXbitStyled))
        t->optionsC |= LSTcStyledText;
    if (flags2 & (1u << LBOXbitAcceptsDrops))
        t->optionsB |= LSTbAcceptsDrops;
    if (flags & (1u << LBOXbitDropsBetween))
        t->optionsB |= LSTbDropsBetween;
    return t;
}
