// The data grid's automatic row heights: a data row is as high as the text of its character and
// item reference cells needs, wrapped to their columns' widths, up to the line limit. The lines
// are counted by a windowless multi-line entry field (the measuring editor), which also gives the
// line height; the current row grows and shrinks while its text is typed. Without automatic row
// heights every row has the default height. Picture cells are drawn at their own size from the
// cell's top left corner, cut at its edges, and count with at most 200 pixels of height.
#include <algorithm>

#include "fields/fldnums.h"
#include "fields/multiline.h"
#include "fields/paint.h"
#include "listfields/celleditors.h"
#include "listfields/datagrid.h"
#include "listfields/gridvalues.h"
#include "platform/gdicolours.h"
#include "platform/gdifonts.h"
#include "platform/gdipictures.h"
#include "platform/picturepaint.h"
#include "platform/sharedpict.h"
#include "platform/gditext.h"
#include "rows/recdef.h"

namespace {

// The room a cell's text leaves at its sides when it is wrapped; the highest a picture makes a row.
constexpr int32_t wrapMargin = 4, tallestPicture = 200;

// The bytes of a picture value in a form the drawing layer reads (files converted); false when the
// value holds none.
bool pictureBytes(fldval& v, handle& native, const uint8_t*& bytes, int32_t& length)
{
    unsigned char* data = nullptr;
    length = 0;
    v.getRaw(data, length);
    bytes = data;
    if (!bytes || length < 1)
        return false;
    const int format = PICFdetectFormat(bytes, length);
    if ((format == PICFformatPngFile || format == PICFformatBmpFile) && PICFtoNative(format, bytes, length, native)) {
        bytes = native.data();
        length = native.length();
    }
    return true;
}

int32_t pictureHeight(fldval& v)
{
    handle native;
    const uint8_t* bytes = nullptr;
    int32_t length = 0;
    if (!pictureBytes(v, native, bytes, length))
        return 0;
    qrect bounds{0, 0, -1, -1};
    GDIpictGetBoundsBytes(bytes, length, &bounds);
    return bounds.bottom >= bounds.top ? bounds.bottom - bounds.top + 1 : 0;
}

}  // namespace

fldedmul& flddatagrid::measurer()
{
    if (!measuring)
        measuring = std::make_unique<fldedmul>(int32_t(1));
    FLDsetTextSpec(measuring.get(), textSpec);
    return *measuring;
}

int32_t flddatagrid::measuredLineHeight() { return measurer().lineHeight(); }

std::string flddatagrid::cellTextForLines(int32_t row, int32_t column)
{
    if (row == currentRow && column == currentColumn && editor && editor->holdsCell)
        return editor->str();
    fldval v;
    getCellText(row, column, v);
    return GRIDtextOf(v);
}

int32_t flddatagrid::textLines(int32_t column, int32_t row)
{
    fldedmul& m = measurer();
    m.wrapWidth = std::max(columnWidth(column - 1) - wrapMargin, 1);
    m.setTextFrom(cellTextForLines(row, column));
    return m.lineCount();
}

int32_t flddatagrid::rowHeightFor(int32_t row, bool skipCurrent)
{
    if (!autoRowHeights || row < 1 || row > rowCount || (fixedRows > 0 && row == 1))
        return defaultRowHeight;
    int32_t height = defaultRowHeight;
    const int32_t lineHeight = measuredLineHeight();
    for (int32_t column = 1; column <= columnCount; ++column) {
        if (skipCurrent && row == currentRow && column == currentColumn)
            continue;
        const int type = cellType(row, column);
        if (type == fftPicture) {
            if (fldval* v = cellValueAt(row, column))
                height = std::max(height, std::min(pictureHeight(*v), tallestPicture));
            continue;
        }
        if (type != fftChar && type != fftItemRef)
            continue;
        const int32_t lines = std::min<int32_t>(textLines(column, row), lineLimit);
        height = std::max(height, (defaultRowHeight - textHeight) / 2 + lines * lineHeight + 1);
    }
    return height;
}

void flddatagrid::fitRowHeights()
{
    if (!autoRowHeights || !windowExists())
        return;
    const qrect client = cellClient();
    const int32_t start = fixedRows + scrollPos(true);
    const int32_t top = rowTop(start);
    for (int32_t index = std::max(start, fixedRows); index < rowCount && rowTop(index) - top <= client.bottom + 1;
         ++index) {
        const int32_t wanted = rowHeightFor(index + 1, false);
        if (rowHeight(index) != wanted)
            setRowHeight(index, wanted, false);
    }
    if (!rowItems.empty())
        updateScrollRanges();
    vertTips = autoRowHeights;
    if (!columnItems.empty())
        horzTips = true;
}

void flddatagrid::setEditorWraps()
{
    if (!editor)
        return;
    // Wrapped lines while rows grow with their text, else one line that scrolls sideways.
    editor->multiLine = autoRowHeights;
    if (autoRowHeights)
        editor->options &= ~uint32_t(EDoHScroll);
    else
        editor->options |= EDoHScroll;
    editor->layout(true);
    editor->invalidateRect(nullptr);
}

void flddatagrid::fitCurrentRowToEditor()
{
    if (!autoRowHeights || !editor || !editor->holdsCell || FLDisDisabled(editor) || currentRow <= fixedRows)
        return;
    fldedmul& m = measurer();
    m.wrapWidth = std::max(columnWidth(currentColumn - 1) - wrapMargin, 1);
    m.setTextFrom(editor->str());
    const int32_t lines = std::min<int32_t>(m.lineCount(), lineLimit);
    const int32_t lineHeight = m.lineHeight();
    int32_t needed = lines * lineHeight + (lineHeight > 1 ? 2 : 0);
    needed = std::max(needed, rowHeightFor(currentRow, true));
    if (std::abs(needed - rowHeight(currentRow - 1)) <= 2)
        return;
    setRowHeight(currentRow - 1, needed, true);
    repaintCell(currentRow, currentColumn);
    if (lines < lineLimit) {
        editor->firstVisible = 0;
        editor->invalidateRect(nullptr);
    }
}

bool flddatagrid::paintWrapped(os::Dc* dc, const qrect& r, int32_t row, int32_t column)
{
    if (!autoRowHeights || !dc || r.bottom - r.top <= 2 * textHeight)
        return false;
    const int type = cellType(row, column);
    if (type != fftChar && type != fftItemRef)
        return false;
    fldedmul& m = measurer();
    m.wrapWidth = std::max(columnWidth(column - 1) - wrapMargin, 1);
    m.setTextFrom(cellTextForLines(row, column));
    if (m.lineCount() < 2)
        return false;
    GDIfillColour(*dc, os::Rect{r.left, r.top, r.right + 1, r.bottom + 1}, cellBackColour(row, column));
    const uint32_t line = cellLineColour(row, column);
    FLDdrawLine(dc, line, r.left, r.bottom, r.right, r.bottom);
    FLDdrawLine(dc, line, r.right, r.top, r.right, r.bottom);
    qrect kept;
    GDIgetClipRect(dc, &kept);
    const qrect inside{std::max(r.left, kept.left), std::max(r.top, kept.top), std::min(r.right - 1, kept.right),
                       std::min(r.bottom - 1, kept.bottom)};
    if (inside.right < inside.left || inside.bottom < inside.top)
        return true;
    GDIsetClipRect(dc, &inside);
    dc->setBkMode(os::BkTransparent);
    dc->setTextColor(os::Color(GDIgetRealColor(cellTextColour(row, column))));
    const std::string text = m.str();
    const int32_t lineHeight = m.lineHeight();
    const int32_t shown = std::min<int32_t>(m.lineCount(), lineLimit);
    for (int32_t i = 0; i < shown; ++i) {
        const EDline& l = m.lines[size_t(i)];
        const int32_t end = m.lineEnd(i);
        const int32_t y = r.top + (defaultRowHeight - textHeight) / 2 + i * lineHeight;
        GDIdrawText(dc, r.left + 1, y, text.data() + l.start, uint16_t(std::max(end - l.start, 0)), 0);
    }
    GDIsetClipRect(dc, &kept);
    return true;
}

bool flddatagrid::paintPicture(os::Dc* dc, const qrect& r, int32_t row, int32_t column)
{
    const bool icon = columnKind(column) == DGRIDkindIcon;
    fldval* v = dc && (icon || cellType(row, column) == fftPicture) ? cellValueAt(row, column) : nullptr;
    if (!v)
        return false;
    GDIfillColour(*dc, os::Rect{r.left, r.top, r.right + 1, r.bottom + 1}, cellBackColour(row, column));
    const uint32_t line = cellLineColour(row, column);
    FLDdrawLine(dc, line, r.left, r.bottom, r.right, r.bottom);
    FLDdrawLine(dc, line, r.right, r.top, r.right, r.bottom);
    if (icon) {
        // The icon whose id is the value, at the size its id implies, placed by the column.
        bool ok = false;
        const int32_t id = v->getLongConv(ok);
        const gridsize* s = GRIDspecFind(columnItems, column - 1);
        qrect kept;
        GDIgetClipRect(dc, &kept);
        const qrect inside{std::max(r.left, kept.left), std::max(r.top, kept.top), std::min(r.right - 1, kept.right),
                           std::min(r.bottom - 1, kept.bottom)};
        if (ok && id > 0 && inside.right >= inside.left && inside.bottom >= inside.top) {
            GDIsetClipRect(dc, &inside);
            GRIDdrawIcon(dc, qrect{r.left + 1, r.top, r.right - 2, r.bottom - 1}, uint32_t(id), s ? s->alignment : 0,
                         static_cast<libfile*>(getLibrary(nullptr)));
            GDIsetClipRect(dc, &kept);
        }
        return true;
    }
    handle native;
    const uint8_t* bytes = nullptr;
    int32_t length = 0;
    if (!pictureBytes(*v, native, bytes, length))
        return true;
    qrect kept;
    GDIgetClipRect(dc, &kept);
    const qrect inside{std::max(r.left, kept.left), std::max(r.top, kept.top), std::min(r.right - 1, kept.right),
                       std::min(r.bottom - 1, kept.bottom)};
    if (inside.right >= inside.left && inside.bottom >= inside.top) {
        GDIsetClipRect(dc, &inside);
        const qrect place{r.left, r.top, r.right - 1, r.bottom - 1};
        GDIdrawPicture(dc, bytes, length, 0, &place, 1, 0);
        GDIsetClipRect(dc, &kept);
    }
    return true;
}
