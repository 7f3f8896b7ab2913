// windows/windesigndrop: new fields' rectangles and field records copied between classes.
#include "windows/windesigndrop.h"

#include <map>

#include "rows/crb.h"
#include "rows/qlist.h"
#include "values/fldval.h"
#include "windows/winnums.h"
#include "windows/wrfmt.h"

namespace {

// Column 21's bits 4 to 15 name a place of the window; a copy elsewhere must not keep it.
constexpr int32_t placeBits = 0xFFF0;

// Kinds that start with a bottom of 120 when no record gives a height.
bool tall(int t)
{
    switch (t) {
    case 6: case 13: case 17: case 19: case 23: case 27: case 68: case 69: case 71: case 72: case 73: return true;
    default: return false;
    }
}

// The negative results go into the rectangle unchanged, so whoever receives it can meet a bottom
// smaller than the top of 1.
int32_t bottomOf(int t)
{
    if (t == 5 || t == 16 || t == 25 || t == 30)
        return -5;
    if (tall(t))
        return 120;
    if (t == 12)
        return 150;
    if (t == 14)
        return 2;
    if (t == WRkindTwoPoint)
        return 1;
    return -1;
}

// The list row of a field number of the format.
bool rowOf(wrfmt& f, int32_t number, qlist*& list, int32_t& row)
{
    // Rows count from 1. False covers both a missing list and a row outside it, so list and row
    // may be used only after true.
    int slot = 0;
    list = f.lineListAt(number, false);
    APPFMT::lineRefToRow(number, row, slot);
    return list && row >= 1 && row <= list->rowCount();
}

}  // namespace

// A record's own size wins, with each side at least 1: width 0 and height 40 give 1, 1, 1, 40.
// Without a record, kind 12 gives 1, 1, 220, 150.
qrect FLDMODdefaultRect(int t, const crb* record)
{
    if (record) {
        auto* r = const_cast<crb*>(record);
        const int32_t width = std::max(r->getLong(WRfldWidth), 1), height = std::max(r->getLong(WRfldHeight), 1);
        return qrect{1, 1, width, height};
    }
    return qrect{1, 1, t == 12 ? 220 : 120, bottomOf(t)};
}

// On entry number names the source field and also the wanted place in the target; on success it
// becomes the new field's number, on an error it stays as it was.
int FLDMODcopyFieldRecord(bool background, wrfmt& source, wrfmt& target, bool clear, int32_t& number)
{
    const int32_t from = number;
    if ((from >= WRsecondBase) != background || !source.fieldExists(from))
        return WRerrNotAllowed;
    WRFMTsetCurrentField(source, from);
    const int kind = source.fieldKind();
    // The target row: appended, or inserted before the row of that number.
    const int32_t at = number;
    WRFMTsetCurrentField(target, at >= 1 && target.fieldExists(at) ? at : 0);
    const bool append = target.currentField() == 0;
    if (int e = WRFMTaddField(target, kind, append, 0, 0, 0, 0, 0))
        return e;
    const int32_t to = target.currentField();
    qlist* targetList = nullptr;
    qlist* sourceList = nullptr;
    int32_t toRow = 0, fromRow = 0;
    if (!rowOf(target, to, targetList, toRow) || !rowOf(source, from, sourceList, fromRow) ||
        targetList->copyRow(toRow, *sourceList, fromRow) != 0)
        return WRerrNoMemory;
    // copyRow wrote to the list directly, so the slot is marked as changed here.
    target.markSlotChanged(background ? WRslotSecondList : WRslotFirstList);
    WRFMTsetCurrentField(target, to);
    // A value of 3 has none of the place bits and stays; 0x23 has one, and the whole column
    // becomes 0.
    if (clear && (target.fieldLong(WRfldFloating) & placeBits))
        target.setFieldLong(WRfldFloating, 0);
    number = to;
    return 0;
}

// Returns the new field's number, or 0 when the kind belongs to the other list or the field could
// not be added.
int32_t FLDMODimportField(bool background, wrfmt& target, const crb& record, int32_t& number)
{
    auto& from = const_cast<crb&>(record);
    const int kind = from.getLong(2);
    if ((kind >= WRkindFirstSecond) != background)
        return 0;
    WRFMTsetCurrentField(target, number >= 1 && target.fieldExists(number) ? number : 0);
    // addField hands out the next ident, above 1000.
    if (WRFMTaddField(target, kind, target.currentField() == 0, 0, 0, 0, 0, 0) != 0)
        return 0;
    const int32_t to = target.currentField();
    crb* into = WRFMTfieldRecordAt(target, true);
    for (int c = 1; into && c <= WRfldResolution; ++c) {
        fldval* v = from.getFieldVal(c, false);
        // Empty columns are skipped, so what addField put there stays.
        if (v && !v->isEmpty()) {
            into->assignCol(c, *v, true, false, true);
            into->markChanged(c);
        }
    }
    number = to;
    return to;
}

// Fields that shared a group still share one afterwards, under an id new to the target. With the
// counter at 7, ids 3, 3, 5 become 8, 8, 9 and the counter ends at 9.
void FLDMODrenumberGroups(wrfmt& target, const std::vector<int32_t>& numbers)
{
    std::map<int32_t, int32_t> given;  // the pasted id -> the id it becomes
    int32_t counter = target.mainLong(WRmainGroupCounter);
    for (int32_t n : numbers) {
        WRFMTsetCurrentField(target, n);
        const int32_t id = target.fieldLong(WRfldGroup);
        // Skips ungrouped fields and numbers the target could not make current.
        if (!id || target.currentField() != n)
            continue;
        auto [at, added] = given.try_emplace(id, counter + 1);
        if (added)
            ++counter;
        target.setFieldLong(WRfldGroup, at->second);
    }
    if (!given.empty())
        target.setMainLong(WRmainGroupCounter, counter);
}
