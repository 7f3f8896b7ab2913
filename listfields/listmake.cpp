// Live list fields made from a window class's field records: see listmake.h.
#include "listfields/listmake.h"

#include "fields/field.h"
#include "listfields/datagrid.h"
#include "listfields/datagridmake.h"
#include "listfields/headedlist.h"
#include "listfields/checklist.h"
#include "listfields/iconarray.h"
#include "listfields/listbox.h"
#include "listfields/stringgrid.h"
#include "listfields/stringgridmake.h"
#include "listfields/table.h"
#include "listfields/tabpaneattrs.h"
#include "listfields/tabpanemake.h"
#include "listfields/tree.h"
#include "listfields/treenodeitem.h"
#include "windows/winnums.h"
#include "windows/wrfmt.h"

// Sends each request about a list field to the module that handles its kind. Making a field goes
// by the kind number; storing and notation instead offer the live field to the modules in turn
// until one accepts it. Every function answers null or false when no module takes the call, so the
// caller can deal with it. Nothing is kept here between calls.
fldbasic* LSTmakeField(int kind, wrfmt& format, FLDCREATE& record, fldbasic* container)
{
    switch (kind) {
    case WRkindListBox: return FLDcreateBoundList(format, record, container);
    case WRkindHeadedList: return LSTmakeHeadedList(format, record, container);
    case WRkindIconArray: return LSTmakeIconArray(format, record, container);
    case WRkindStringGrid: return GRIDmakeStringGrid(format, record, container);
    case WRkindDataGrid: return GRIDmakeDataGrid(format, record, container);
    case WRkindTabPane: return TPANEmakeField(false, format, record, container);
    case WRkindPagePane: return TPANEmakeField(true, format, record, container);
    case WRkindTable: return TBLmakeField(format, record, container);
    case WRkindTreeList: return TREEmakeField(format, record, container);
    case WRkindCheckList: return CHKcreateFromFormat(format, record, container);
    default:
        return nullptr;
    }
}

bool LSTrecordAttribute(wrfmt& format, int property, int code, fldval* value, fldval& result)
{
    // The || stops at the first true, so the table is asked only about what the tree list
    // declined.
    return TREErecordAttribute(format, property, code, value, result) ||
           TBLrecordAttribute(format, property, code, value, result);
}

bool LSTstoreField(fldbasic* field, wrfmt& format)
{
    // These two take the plain field and tell by their result whether they stored it; the kinds
    // below are cast first.
    if (TPANEstoreField(field, format) || TBLstoreField(field, format))
        return true;
    // Each cast doubles as a test, and null moves on to the next, so at most one store call runs.
    // If a field could pass two casts the earlier branch would win, so a kind derived from another
    // must be tested before it.
    if (fldicons* icons = LSTasIconArray(field))
        LSTstoreIconArray(*icons, format);
    else if (fldhlist* headed = LSTasHeadedList(field))
        LSTstoreHeadedList(*headed, format);
    else if (fldchecklist* checks = CHKasCheckList(field))
        CHKstoreField(*checks, format);
    else if (fldboundlist* box = LSTasListBox(field))
        box->storeProperties(format);
    else if (flddatagrid* d = GRIDasDataGrid(field))
        GRIDstoreDataGrid(*d, format);
    else if (fldstrgrid* g = GRIDasStringGrid(field))
        GRIDstoreStringGrid(*g, format);
    else if (fldtree* t = TREEasTree(field))
        TREEstoreField(*t, format);
    else
        return false;
    return true;
}

bool LSTnotation(fldbasic& field, int m1, int m2, int m3, notationparams& params, fldval& result)
{
    // The same field goes to each module until one takes the call; a later module is not reached
    // once an earlier one answers true.
    return TPANEnotation(field, m1, m2, m3, params, result) || TBLnotation(field, m1, m2, m3, params, result) ||
           TREEnotation(field, m1, m2, m3, params, result);
}
