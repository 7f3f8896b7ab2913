// The host callback tables: see callbacks.h.
//
// Every filled slot is a plain C-callable function that never lets an exception out: a fault on
// the host side, or a null where the host needs an object, answers the slot's neutral result
// instead (cbguard.h). The tables are filled once, from each table's file, before any library
// is loaded; from then on they are only read.
#include "external/callbacks.h"

#include "external/cbguard.h"

namespace {

ECOslot generalTable[ECOtableGeneralSlots];
ECOslot gdiTable[ECOtableGdiSlots];
ECOslot wndTable[ECOtableWndSlots];
ECOslot valueTable[ECOtableValueSlots];
ECOslot listTable[ECOtableListSlots];
ECOslot pictureTable[ECOtablePictureSlots];
ECOslot crbTable[ECOtableCrbSlots];
ECOslot printTable[ECOtablePrintSlots];
ECOslot fileTable[ECOtableFileSlots];
ECOslot sqlTable[ECOtableSqlSlots];
ECOslot windowExtTable[ECOtableWindowExtSlots];
bool built = false;

struct tableRef {
    ECOslot* table;
    int slots;
};
const tableRef tables[] = {
    {generalTable, ECOtableGeneralSlots}, {gdiTable, ECOtableGdiSlots},         {wndTable, ECOtableWndSlots},
    {valueTable, ECOtableValueSlots},     {listTable, ECOtableListSlots},       {pictureTable, ECOtablePictureSlots},
    {crbTable, ECOtableCrbSlots},         {printTable, ECOtablePrintSlots},     {fileTable, ECOtableFileSlots},
    {sqlTable, ECOtableSqlSlots},         {windowExtTable, ECOtableWindowExtSlots}};

}  // namespace

void CALLBACKbuildTables()
{
    if (built)
        return;
    CALLBACKfillGeneral(generalTable);
    CALLBACKfillGdi(gdiTable);
    CALLBACKfillWnd(wndTable);
    CALLBACKfillValue(valueTable);
    CALLBACKfillList(listTable);
    CALLBACKfillPicture(pictureTable);
    CALLBACKfillCrb(crbTable);
    CALLBACKfillPrint(printTable);
    CALLBACKfillFile(fileTable);
    CALLBACKfillSql(sqlTable);
    CALLBACKfillWindowExt(windowExtTable);
    built = true;
}

void CALLBACKresetTables() { built = false; }

bool CALLBACKbuilt() { return built; }

void CALLBACKfillRecord(EXTCompInfo& info)
{
    info.generalTable = generalTable;
    info.gdiTable = gdiTable;
    info.wndTable = wndTable;
    info.valueTable = valueTable;
    info.listTable = listTable;
    info.pictureTable = pictureTable;
    info.crbTable = crbTable;
    info.printTable = printTable;
    info.fileTable = fileTable;
    info.sqlTable = sqlTable;
    info.windowExtTable = windowExtTable;
}

ECOslot* CALLBACKtable(int number, int& slots)
{
    if (number < 1 || number > 11) {
        slots = 0;
        return nullptr;
    }
    slots = tables[number - 1].slots;
    return tables[number - 1].table;
}

void CALLBACKfill(ECOslot* table, int slots, const cbslot::entry* entries, int count)
{
    for (int i = 0; i < count; ++i)
        if (entries[i].slot >= 0 && entries[i].slot < slots)
            table[entries[i].slot] = entries[i].fn;
}
