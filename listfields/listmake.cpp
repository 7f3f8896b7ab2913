// Live list fields made from a window class's field records: see listmake.h.
#include "listfields/listmake.h"

#include "fields/field.h"
#include "listfields/headedlist.h"
#include "listfields/listbox.h"
#include "windows/winnums.h"
#include "windows/wrfmt.h"

fldbasic* LSTmakeField(int kind, wrfmt& format, FLDCREATE& record, fldbasic* container)
{
    switch (kind) {
    case WRkindListBox: return LSTmakeListBox(format, record, container);
    case WRkindHeadedList: return LSTmakeHeadedList(format, record, container);
    default:
        return nullptr;
    }
}

void LSTstoreField(fldbasic* field, wrfmt& format)
{
    if (fldhlist* headed = LSTasHeadedList(field))
        LSTstoreHeadedList(*headed, format);
    else if (fldboundlist* box = LSTasListBox(field))
        LSTstoreListBox(*box, format);
}
