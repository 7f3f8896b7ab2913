// The stored tab count of a tab pane's record: see wrtabpane.h. The row of column 3 holds the
// style flags, icons only, the indent, the two tab colours, two kept values (columns 1 to 7), the
// tab list (8: caption, tooltip, icon id), the design tab (9) and the shared fields (10).
#include "windows/wrtabpane.h"

#include <string>

#include "core/texts.h"
#include "rows/crb.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "values/fldval.h"
#include "windows/winnums.h"
#include "windows/wrfmt.h"

namespace {

constexpr int extraColumn = 3, tabsColumn = 8, designTabColumn = 9, sharedColumn = 10;
constexpr int maxTabs = 32;
constexpr int newTabText = 19499;

crb* extraRow(wrfmt& format, bool create)
{
    crb* record = create ? format.fieldRecordAt(true) : format.currentFieldRecord();
    fldval* held = record ? record->getFieldVal(extraColumn, create) : nullptr;
    if (held && held->type() == fftCrb)
        return held->getCrb(false);
    if (!create || !held)
        return nullptr;
    int error = 0;
    recdef* d = RECDEFinit(error);
    if (!d)
        return nullptr;
    for (int c = 1; c <= sharedColumn; ++c)
        RECDEFsetColumnType(*d, c,
                            fftdesc{c == tabsColumn ? fftList : c == sharedColumn ? fftBinary : fftInteger, 0, 0});
    auto* row = new crb(d, true, false, error);
    held->setCrb(row, true);
    return row;
}

qlist* tabList(crb* row, bool create)
{
    fldval* held = row ? row->getFieldVal(tabsColumn, create) : nullptr;
    qlist* list = held && held->type() == fftList ? held->getList(false, true, false) : nullptr;
    if (list || !create || !held)
        return list;
    int error = 0;
    recdef* d = RECDEFinit(error);
    if (!d)
        return nullptr;
    RECDEFsetColumnType(*d, 1, fftdesc{fftChar, 0, 255});
    RECDEFsetColumnType(*d, 2, fftdesc{fftChar, 0, 255});
    RECDEFsetColumnType(*d, 3, fftdesc{fftInteger, 0, 0});
    held->setList(new qlist(d, true, false, error), true, false);
    return held->getList(false, true, false);
}

}  // namespace

bool WRTPANErecordAttribute(wrfmt& format, int property, int code, fldval* value, fldval& result)
{
    const int kind = format.fieldKind();
    if ((kind != WRkindTabPane && kind != WRkindPagePane) ||
        (property != 797 && property != 840 && property != 866))
        return false;
    if (code == 10) {
        result.setLong(1);
        return true;
    }
    if (code == 0) {
        qlist* list = tabList(extraRow(format, false), false);
        result.setLong(list ? list->rowCount() : 1);
        return true;
    }
    bool ok = false;
    const int32_t n = value ? value->getLongConv(ok) : 0;
    if (code != 9 || !ok || n < 1 || n > maxTabs) {
        result.setLong(0);
        return true;
    }
    crb* row = extraRow(format, true);
    qlist* list = tabList(row, true);
    if (!list) {
        result.setLong(0);
        return true;
    }
    while (list->rowCount() > n)
        list->deleteRow(list->rowCount());
    while (list->rowCount() < n) {
        int32_t at = 0;
        if (list->addRow(&at) != 0)
            break;
        str255 caption;
        RESloadString(newTabText, caption);
        std::string text(caption.cstring(STRtagInternal), size_t(caption.length()));
        if (size_t d = text.find('$'); d != std::string::npos)
            text.replace(d, 1, std::to_string(at));
        fldval cell;
        str255 made(int(text.size()), text.data(), STRtagInternal);
        cell.setChar(made, 0);
        list->putColVal(at, 1, cell);
    }
    if (row->getLong(designTabColumn) > n || row->getLong(designTabColumn) < 1)
        row->setLong(designTabColumn, 1);
    result.setLong(list->rowCount() == n ? 1 : 0);
    return true;
}
