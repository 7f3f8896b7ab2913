// Live list fields made from a window class's field records: see listmake.h.
#include "listfields/listmake.h"

#include "fields/field.h"
#include "listfields/tabpanemake.h"
#include "windows/winnums.h"
#include "windows/wrfmt.h"

fldbasic* LSTmakeField(int kind, wrfmt& format, FLDCREATE& record, fldbasic* container)
{
    (void)format;
    (void)record;
    (void)container;
    switch (kind) {
    case WRkindTabPane: return TPANEmakeField(false, format, record, container);
    case WRkindPagePane: return TPANEmakeField(true, format, record, container);
    default:
        return nullptr;
    }
}

bool LSTstoreField(fldbasic* field, wrfmt& format)
{
    return TPANEstoreField(field, format);
}
