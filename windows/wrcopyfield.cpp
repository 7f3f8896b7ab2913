// A field copied from one class format into another: see WRFMTcopyFieldFrom in wrfmt.h.
#include "windows/wrfmt.h"

#include <string>

#include "core/strings.h"
#include "rows/qlist.h"
#include "windows/winnums.h"

namespace {

// The field of an ident among both lists (0 when none has it).
int32_t numberOfIdent(wrfmt& f, int32_t ident)
{
    for (int32_t n = 1; n <= f.firstListCount(); ++n)
        if (f.getLineLong(n) == ident)
            return n;
    for (int32_t n = 1; n <= WRFMTsecondListCount(f); ++n)
        if (f.getLineLong(WRsecondBase + n) == ident)
            return WRsecondBase + n;
    return 0;
}

}  // namespace

int WRFMTcopyFieldFrom(wrfmt& to, wrfmt& source, bool append, bool clearOptions, bool reResolve, int32_t container)
{
    const int32_t from = source.currentField();
    if (!from || !source.fieldExists(from))
        return WRerrNoMemory;
    const int kind = source.fieldKind();
    const int32_t ident = source.getLineLong(from);
    const bool same = to.record() == source.record();
    // The names the source's references have in its own context, read before anything moves.
    str255 dataName, text;
    if (reResolve) {
        source.getFieldDataName(dataName);
        source.getFieldText(text);
    }
    if (int error = WRFMTaddField(to, kind, append, 0, 0, 0, 0, container))
        return error;
    const int32_t made = to.currentField();
    const int32_t madeIdent = to.getLineLong(made);
    // Within one format the insertion may have renumbered the source: it is found by its ident.
    const int32_t at = same ? numberOfIdent(source, ident) : from;
    qlist* target = to.lineListAt(made, true);
    qlist* rows = source.lineListAt(at, false);
    int32_t toRow = 0, fromRow = 0;
    int slot = 0;
    APPFMT::lineRefToRow(made, toRow, slot);
    APPFMT::lineRefToRow(at, fromRow, slot);
    if (!at || !target || !rows || target->copyRow(toRow, *rows, fromRow) != 0) {
        WRFMTsetCurrentField(to, made);
        WRFMTdeleteField(to);
        return WRerrNoMemory;
    }
    to.markSlotChanged(made >= WRsecondBase ? WRslotSecondList : WRslotFirstList);
    // The row keeps everything of the source but its identity and its container.
    to.setLineLong(made, madeIdent);
    WRFMTsetCurrentField(to, made);
    to.setFieldLong(WRfldContainer, container);
    if (clearOptions)
        for (int column : {int(WRfldTop), int(WRfldLeft), int(WRfldHeight), int(WRfldWidth)})
            to.setFieldLong(column, 0);
    if (reResolve) {
        // The data name and the text are read again in this class's context: a name it does not
        // know leaves the field without data rather than naming something else of it.
        const auto* name = reinterpret_cast<const unsigned char*>(dataName.cstring(STRtagInternal));
        if (dataName.isEmpty() || to.setFieldDataName(name, dataName.length()) != 0)
            to.setFieldDataName(nullptr, 0);
        if (!text.isEmpty())
            WRFMTsetFieldText(to, reinterpret_cast<const unsigned char*>(text.cstring(STRtagInternal)), text.length());
    }
    WRFMTsetCurrentField(to, made);
    return 0;
}
