// What the list field layer provides to the layers below it: the list fields the window class layer
// makes, stores and calls, the tables' focus through their rows, their rows as event values, and tree
// node items read back from stored notation.
#include "listfields/services.h"

#include "listfields/dropdownlist.h"
#include "listfields/listmake.h"
#include "listfields/tableitems.h"
#include "listfields/table.h"
#include "listfields/treenodeitem.h"
#include "core/services.h"
#include "fields/services.h"
#include "notation/services.h"
#include "windows/services.h"

#include <utility>

void LSTprovideServices()
{
    WINservices w = WINserviceTable();
    w.newListField = LSTmakeField;
    w.listFieldCall = LSTnotation;
    w.storeListField = LSTstoreField;
    w.listRecordAttribute = LSTrecordAttribute;
    w.tableColumnGroup = TBLstoredColumnGroup;
    WINsetServices(std::move(w));
    // Tables: focus through their rows.
    FLDservices f = FLDserviceTable();
    f.tableNextField = TBLnextFieldInRows;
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
