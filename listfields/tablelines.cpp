// The lines of a table field: the separator of each strip (along the bottom of the title and the
// header strip, the right of the left strip, both in the corner, under every row of the body) and
// the lines at the columns' right edges in the header strip and the body. A line's code gives its
// thickness: a wide line is a band of that many pixels ending at its edge, a thin one is drawn
// with a pen of its pattern. The cell windows leave the lines' pixels free (table.h), so the lines
// are painted into the strips and the body around them.
#include "listfields/table.h"

#include "platform/gdicolours.h"
#include "platform/wnd.h"
#include "os/dc.h"
#include "os/scrollbar.h"

namespace {

// Line codes from this one on are drawn with a patterned pen, from this pen style.
constexpr int32_t firstPatternedCode = 7, firstPatternedStyle = 18;
// The code of the widest line.
constexpr int32_t widestSolidCode = 6;

// A line of a code from (x1, y1) to (x2, y2), across (vertical) or down (horizontal) from its
// thickness: a band ending at the line for a wide one.
void drawLine(os::Dc& dc, int32_t code, uint32_t colour, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
              bool vertical)
{
    const int32_t width = tblprops::lineWidth(code);
    if (width <= 0)
        return;
    if (width > 1) {
        if (vertical)
            GDIfillColour(dc, os::Rect{x1 - width + 1, y1, x1 + 1, y2 + 1}, colour);
        else
            GDIfillColour(dc, os::Rect{x1, y1 - width + 1, x2 + 1, y1 + 1}, colour);
        return;
    }
    const uint16_t style = code >= firstPatternedCode ? uint16_t(firstPatternedStyle + code - firstPatternedCode) : 0;
    os::Handle pen = GDIcreatePenStyle(1, colour, style);
    os::Handle old = GDIselectObject(&dc, pen);
    dc.moveTo(x1, y1);
    GDIlineTo(&dc, x2, y2);
    GDIselectObject(&dc, old);
    GDIdeleteObject(pen);
}

}  // namespace

void fldtable::paintSeparator(os::Win win, os::Dc& dc, const qrect& r)
{
    qrect client;
    WNDgetClientRect(win, &client);
    const int32_t bottom = client.bottom, right = client.right;
    auto underHeader = [&] {
        drawLine(dc, props.get(TBLcolHeaderLine), lineColour, client.left, bottom, right, bottom, false);
    };
    auto rightOfLeft = [&] {
        drawLine(dc, props.get(TBLcolLeftLine), uint32_t(props.get(TBLcolLeftLineColour)), right, client.top, right,
                 bottom, true);
    };
    if (win == titleWin)
        drawLine(dc, props.get(TBLcolTitleLine), lineColour, client.left, bottom, right, bottom, false);
    else if (win == headerWin)
        underHeader();
    else if (win == leftWin)
        rightOfLeft();
    else if (win == cornerWin) {
        underHeader();
        rightOfLeft();
    } else if (win == bodyWin)
        // One row: its line along the bottom of the row's band.
        drawLine(dc, props.get(TBLcolRowLine), lineColour, r.left, r.bottom, r.right, r.bottom, false);
}

void fldtable::paintColumnLines(os::Win, os::Dc& dc, const qrect& r, uint8_t partFlag)
{
    if (columnCount() == 0)
        return;
    const int32_t offset = bodyWin ? os::scrollGetPos(bodyWin, os::bar::horz) * TBLunit : 0;
    const int32_t widest = tblprops::lineWidth(widestSolidCode);
    for (int32_t n = 1; n <= columnCount(); ++n) {
        const tblcolumn& c = *column(n);
        if (!(c.flags & partFlag))
            continue;
        const int32_t x = c.edge - offset;
        if (x < r.left || x - widest > r.right)
            continue;
        drawLine(dc, c.lineCode, c.lineColour, x, r.top, x, r.bottom, true);
    }
}

void fldtable::applyColumnLine(int32_t n, int32_t lineCode, uint32_t colour)
{
    tblcolumn* c = column(n);
    if (!c)
        return;
    const bool widthChanged = tblprops::lineWidth(c->lineCode) != tblprops::lineWidth(lineCode);
    c->lineCode = lineCode;
    c->lineColour = colour;
    if (widthChanged)
        layoutParts(true);
    invalidateColumn(n);
}

void fldtable::invalidateColumn(int32_t n)
{
    const tblcolumn* c = column(n);
    if (!c)
        return;
    const int32_t offset = bodyWin ? os::scrollGetPos(bodyWin, os::bar::horz) * TBLunit : 0;
    const int32_t widest = tblprops::lineWidth(widestSolidCode);
    for (os::Win w : {headerWin, bodyWin}) {
        if (!w)
            continue;
        qrect band;
        WNDgetClientRect(w, &band);
        band.left = c->edge - offset - widest;
        band.right = c->edge - offset + 1;
        WNDinvalidateRect(w, &band);
    }
}
