// The host callback tables: see callbacks.h.
//
// Every filled slot is a plain C-callable function that never lets an exception out: a fault on
// the host side answers the slot's neutral result instead.
#include "external/callbacks.h"

#include <cstring>

#include "values/fldval.h"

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

// ---- value table ------------------------------------------------------------------------------------

void* valueNew() noexcept
{
    try {
        auto* v = new fldval;
        v->setEmpty(20, FVALdefaultSubtype);
        return v;
    } catch (...) {
        return nullptr;
    }
}

void valueDelete(void* value) noexcept
{
    if (!value)
        return;
    try {
        auto* v = static_cast<fldval*>(value);
        v->freeData();
        delete v;
    } catch (...) {
    }
}

void valueSetCharData(void* value, const char* chars, int32_t length) noexcept
{
    if (!value || length < 0 || (!chars && length > 0))
        return;
    try {
        static_cast<fldval*>(value)->setCharData(STRtagOs, chars, length, FVALdefaultSubtype);
    } catch (...) {
    }
}

void valueSetLong(void* value, int32_t number) noexcept
{
    if (!value)
        return;
    try {
        static_cast<fldval*>(value)->setLong(number);
    } catch (...) {
    }
}

template <typename F>
ECOslot slotOf(F* f)
{
    return reinterpret_cast<ECOslot>(f);
}

}  // namespace

void CALLBACKbuildTables()
{
    if (built)
        return;
    valueTable[ECOvalueNew] = slotOf(valueNew);
    valueTable[ECOvalueDelete] = slotOf(valueDelete);
    valueTable[ECOvalueSetCharData] = slotOf(valueSetCharData);
    valueTable[ECOvalueSetLong] = slotOf(valueSetLong);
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
