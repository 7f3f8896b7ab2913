// The list field layer's members of the window class layer's services.
#include "listfields/services.h"

#include "listfields/dropdownlist.h"
#include "listfields/listmake.h"
#include "listfields/tableitems.h"
#include "listfields/tabpaneattrs.h"
#include "listfields/table.h"
#include "listfields/treenodeitem.h"
#include "core/services.h"
#include "fields/services.h"
#include "notation/services.h"
#include "windows/services.h"

#include <utility>

namespace {

LSTservices& serviceTable()
{
    static LSTservices services;
    return services;
}

}  // namespace

const LSTservices& LSTserviceTable() { return serviceTable(); }
void LSTsetServices(LSTservices services) { serviceTable() = std::move(services); }

void LSTprovideServices()
{
    WINservices w = WINserviceTable();
    w.newListField = LSTmakeField;
    w.listFieldCall = [](fldbasic& field, int m1, int m2, int m3, notationparams& params, fldval& result) {
        return TPANEnotation(field, m1, m2, m3, params, result) || TBLnotation(field, m1, m2, m3, params, result) ||
               TREEnotation(field, m1, m2, m3, params, result);
    };
    w.storeListField = LSTstoreField;
    w.listRecordAttribute = LSTrecordAttribute;
    w.tableColumnGroup = TBLstoredColumnGroup;
    WINsetServices(std::move(w));
    // Tables: focus through their rows.
    FLDservices f = FLDserviceTable();
    f.tableNextField = [](fldbasic* table, fldbasic* after, bool forward, bool& stop) -> fldbasic* {
        fldtable* t = TBLasTable(table);
        stop = false;
        fldbasic* next = t ? t->nextFocusableInRows(after, forward) : nullptr;
        stop = next && next == after;
        return stop ? nullptr : next;
    };
    f.makeDropDownList = LSTmakeDropDownList;
    FLDsetServices(std::move(f));
    // A field in a table asked for the row of its event: the line its table stands on.
    SVCservices core = SVCserviceTable();
    core.events.tableCellValue = FLDrowReference;
    SVCsetServices(std::move(core));
    // Node items read back from stored notation.
    NOTservices notation = NOTserviceTable();
    notation.newTreeNodeItem = TREEnodeItemFromStored;
    NOTsetServices(std::move(notation));
}
