// The data grid of a window class's field record (kind 26): what the string grid reads, then the
// header texts (column 11, separated by commas), show empty text (bit 2 of column 13), drop lines
// (column 35, 0 meaning 5) and the property row's items 9 (automatic row heights), 15 (column
// definitions), 16 (line limit) and 17 (binary as text).
#include "listfields/datagridmake.h"

#include <string>

#include "listfields/datagrid.h"
#include "listfields/stringgridmake.h"
#include "windows/winnums.h"
#include "windows/wrfmt.h"

namespace {

enum : int { itemAutoRowHeights = 9, itemColumnDefinitions = 15, itemLineLimit = 16, itemBinaryAsText = 17 };
constexpr int showEmptyBit = 2;

}  // namespace

fldbasic* GRIDmakeDataGrid(wrfmt& format, FLDCREATE& record, fldbasic* container)
{
    GRIDscrollBarsOf(format, record);
    auto* g = new flddatagrid(&record);
    GRIDreadStringGrid(*g, format, record, container);
    const int32_t lines = format.fieldLong(WRfldLines);
    g->dropLines = int16_t(lines >= DGRIDleastDropLines && lines <= DGRIDmostDropLines ? lines : DGRIDdefaultDropLines);
    g->binaryText = GRIDpropertyItem(format, itemBinaryAsText) != 0;
    g->autoRowHeights = GRIDpropertyItem(format, itemAutoRowHeights) != 0;
    g->columnDefinitions = GRIDpropertyItem(format, itemColumnDefinitions) != 0;
    g->showEmptyText = (uint32_t(format.fieldLong(WRfldFlags2)) >> showEmptyBit) & 1u;
    str255 text;
    format.getFieldText(text);
    text.convertCharset(STRtagOs);
    g->setHeaderTexts(std::string(text.cstring(STRtagOs), size_t(text.length())));
    return g;
}

void GRIDstoreDataGrid(flddatagrid& g, wrfmt& format)
{
    GRIDstoreStringGrid(g, format);
    const std::string joined = g.getHeaderTexts();
    WRFMTsetFieldText(format, reinterpret_cast<const unsigned char*>(joined.data()), int32_t(joined.size()));
    WRFMTsetFieldFlagBit(format, WRfldFlags2, showEmptyBit, g.showEmptyText);
    format.setFieldLong(WRfldLines, g.dropLines);
    GRIDsetPropertyItem(format, itemAutoRowHeights, g.autoRowHeights ? 1 : 0);
    GRIDsetPropertyItem(format, itemColumnDefinitions, g.columnDefinitions ? 1 : 0);
    GRIDsetPropertyItem(format, itemLineLimit, g.lineLimit);
    GRIDsetPropertyItem(format, itemBinaryAsText, g.binaryText ? 1 : 0);
}
