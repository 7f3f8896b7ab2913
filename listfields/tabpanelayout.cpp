// The tab pane's layout and drawing: tab widths, rows, the page rectangle, tab rectangles, the
// single row's torn edge and scroll buttons, and the strip painted off-screen. All coordinates are
// pixels of the pane's client area; rectangles hold their last pixel.
#include <algorithm>

#include "fields/paint.h"
#include "fields/tree.h"
#include "library/icons.h"
#include "listfields/tabpane.h"
#include "platform/gdicolours.h"
#include "platform/gdifonts.h"
#include "platform/gdiscreen.h"
#include "platform/gditext.h"
#include "platform/wnd.h"

namespace {

// Measures captions into tab widths, packs the tabs into rows, derives the row height and page
// rectangle, and paints the strip from those numbers. Painting, hit testing and scrolling ask
// tabRects, which works out a tab's rectangles afresh from the widths, row numbers, rowHeight and
// firstShown, so the layout must be up to date before it is called. The relayout bit in state
// makes the next paint measure again; the scroll-button bit is derived from the finished
// rectangles.
constexpr uint32_t shadowColour = 0x80000034u, highlightColour = 0x80000035u, greyText = 0x80000011u;

// Extra width and caption offset of each drawing style.
int32_t extraWidth(int16_t s) { return s == TPANEslanted ? 9 : s == TPANEcurved ? 15 : 7; }
// The offset counts towards textWidth, the extra width does not: a slanted tab with a 40 pixel
// caption has textWidth 43 and width 52.
int32_t textOffset(int16_t s) { return s == TPANEslanted ? 3 : s == TPANEcurved ? 5 : 0; }
bool oneWidth(int16_t s) { return s == TPANEplain || s == TPANEstacked; }

uint32_t resolved(uint32_t colour) { return colour == TPANEdefaultColour ? TPANEfaceColour : colour; }

qfnt paneFont(fldtpane& p)
{
    qfnt font = FLDfontOf(&p);
    // Stacked captions are measured in bold although drawTab draws just the current one bold, so
    // the widths hold for either weight and no card moves when the current one changes.
    if (p.drawStyle() == TPANEstacked)
        font.style |= 1;  // bold
    return font;
}

qrect clientOf(fldtpane& p)
{
    // Without a window the rectangle is empty by the last-pixel rule: right - left + 1 is 0.
    qrect c{0, 0, -1, -1};
    if (os::Win w = FLDgetHwnd(&p))
        WNDgetClientRect(w, &c);
    return c;
}

}  // namespace

int32_t fldtpane::captionWidth(const qpanetab& t)
{
    const std::string text = tabCaptionText(t);
    qfnt font = paneFont(*this);
    // The cap of 255 bytes matches the one in drawTab, so the measured part is the part drawn.
    return text.empty() ? 0 : GDItextWidth(text.data(), uint16_t(std::min<size_t>(text.size(), 255)), &font);
}

// The order matters: rows need the widths, and the scroll flag is read off rectangles that need
// rows and row height. A plain tab with a 40 pixel caption and an icon comes to 40 + 7 + 19 = 66
// before the widths are made equal.
void fldtpane::computeTabWidths()
{
    const int16_t s = drawStyle();
    int16_t widest = 0;
    for (int i = 0; i < tabCount && i < int(tabs.size()); ++i) {
        qpanetab& t = *tabs[size_t(i)];
        if (t.hidden()) {
            // Zeroed rather than just skipped, because fillRows walks hidden tabs too and a stale
            // width would take up room there.
            t.width = t.textWidth = 0;
            continue;
        }
        const int32_t w = captionWidth(t);
        t.textWidth = int16_t(w + textOffset(s));
        t.width = int16_t(w + textOffset(s) + extraWidth(s));
        if ((style & TPANEicons) && t.iconId)
            t.width = int16_t(t.width + 19);
        widest = std::max(widest, t.width);
    }
    if (oneWidth(s))
        for (int i = 0; i < tabCount && i < int(tabs.size()); ++i) {
            qpanetab& t = *tabs[size_t(i)];
            if (!t.hidden()) {
                // textWidth grows by the same amount as width, so their difference, the size of a
                // tab reduced to its icon, is kept. If the widest tab is 80, a tab of 66 with text
                // 40 becomes 80 with text 54, still 26 apart.
                t.textWidth = int16_t(t.textWidth + widest - t.width);
                t.width = widest;
            }
        }
    arrangeRows();
    state &= uint8_t(~TPANErelayout);
    updateScrollState();
}

// The buttons show when a tab reaches the torn edge, and also while tabs are scrolled off to the
// left, so that the way back stays open even if the rest fits. Run this after changing widths or
// firstShown, since scrollButtons goes by the flag.
void fldtpane::updateScrollState()
{
    bool cut = false;
    for (int v = singleRow() ? firstShown : 1; singleRow() && v <= visibleTabCount(); ++v)
        cut |= tabRects(v).cutOff;
    state = uint8_t(singleRow() && (cut || firstShown != 1) ? state | TPANEscrollButtons : state & ~TPANEscrollButtons);
}

// With 100 usable pixels and three tabs of 40, the room left goes 59, 18, -23, so the third tab
// opens row 2. A step of 10 leaves that row 100 - 10 - 41 = 49. The final reduction is kept in
// stackReduction, where fillStackedRows picks it up.
uint8_t fldtpane::fillRows(int32_t usable, int32_t reduction, int32_t step, bool* changed)
{
    // Rows fill in tab order; hidden tabs take their width (0) + 1. Stacked cards lose a step of
    // width at every row break.
    int32_t left = usable - reduction;
    uint8_t row = 1;
    for (int i = 0; i < std::min(int(tabCount), int(tabs.size())); ++i) {
        qpanetab& t = *tabs[size_t(i)];
        left -= t.width + 1;
        // The first tab stays in row 1 even when it is wider than the pane. The limit of 255 keeps
        // the uint8_t row from wrapping to 0; further tabs then stay in row 255.
        if (left < 0 && i > 0 && row < 255) {
            ++row;
            reduction += step;
            left = usable - reduction - (t.width + 1);
        }
        if (changed && t.row != row)
            *changed = true;
        t.row = row;
    }
    stackReduction = reduction;
    return row;
}

// If the first run ends with three rows, stackReduction is 20, and the second run begins 20 pixels
// narrower and loses 10 more at each break. Narrowing the cards to fit the height overwrites the
// widths set by computeTabWidths.
uint8_t fldtpane::fillStackedRows(int32_t usable, int32_t clientHeight)
{
    uint8_t row = 1;
    for (int narrowing = 0; narrowing < 256; ++narrowing) {
        // Two runs: the second starts from the width the first one's steps took.
        int32_t reduction = 0;
        for (int run = 0; run < 2; ++run) {
            bool changed = true;
            // A pass with the same reduction and widths gives the same rows, so the second pass
            // finds nothing changed; the limit is just a bound.
            for (int pass = 0; changed && pass < 32; ++pass) {
                changed = false;
                row = fillRows(usable, reduction, 10, &changed);
            }
            reduction = stackReduction;
        }
        const int count = std::min(int(tabCount), int(tabs.size()));
        // count is tested before tabs[0] is read, so an empty list is not indexed.
        if (row * rowHeight <= clientHeight || count == 0 || tabs[0]->width <= 2)
            break;
        // Too many rows for the height: every card one pixel narrower, and again.
        for (int i = 0; i < count; ++i)
            tabs[size_t(i)]->width = int16_t(std::max(tabs[size_t(i)]->width - 1, 2));
    }
    return row;
}

void fldtpane::arrangeRows()
{
    const uint8_t before = rows;
    const int count = std::min(int(tabCount), int(tabs.size()));
    if (singleRow() || paged()) {
        for (int i = 0; i < count; ++i)
            tabs[size_t(i)]->row = 1;
        rows = 1;
        computePageRect();
        return;
    }
    const qrect c = clientOf(*this);
    int32_t usable = (c.right - c.left + 1) - indent;
    // Standard tabs start 2 pixels in, the inset used by tabRects, and 2 more stay free at the
    // right.
    usable -= drawStyle() == TPANEstandard ? 4 : drawStyle() == TPANEstacked ? 1 : 0;
    uint8_t row = drawStyle() == TPANEstacked ? fillStackedRows(usable, c.bottom - c.top + 1) : fillRows(usable, 0);
    rows = row;
    if (rows > 1) {
        // tabRects shifts stacked rows 10 pixels to the right per row of distance, so W leaves
        // room for rows - 1 shifts, 20 pixels with three rows.
        const int32_t W = usable - (drawStyle() == TPANEstacked ? 10 * rows - 10 : 0);
        // The last row takes tabs from the one before while that has at least two more.
        for (bool moved = true; moved;) {
            moved = false;
            int c1 = 0, c2 = 0, lastOfPrevious = -1;
            // S sums the last row on top of the stacked allowance; A is the room set aside for one
            // more tab. With two rows A starts at 0 and takes the width + 1 of the last row's
            // first tab; with three it starts at 20 and keeps that.
            int32_t S = drawStyle() == TPANEstacked ? 20 * rows - 20 : 0, A = 20 * rows - 40;
            bool firstOfLast = true;
            for (int i = 0; i < count; ++i) {
                qpanetab& t = *tabs[size_t(i)];
                if (t.hidden())
                    continue;
                if (t.row == rows - 1) {
                    ++c1;
                    lastOfPrevious = i;
                } else if (t.row == rows) {
                    ++c2;
                    S += t.width + 1;
                    if (firstOfLast && A == 0)
                        A = t.width + 1;
                    firstOfLast = false;
                }
            }
            // A move narrows the gap by two, so the loop ends: 5 and 1 become 4 and 2, then 3 and
            // 3. Taking the last tab of the previous row keeps the tab order across the rows.
            if (c1 - c2 >= 2 && A + S < W && lastOfPrevious >= 0) {
                tabs[size_t(lastOfPrevious)]->row = rows;
                moved = true;
            }
        }
        // Every row stretches to the usable width.
        for (uint8_t r = 1; r <= rows; ++r) {
            int32_t total = 0, n = 0, last = -1;
            for (int i = 0; i < count; ++i)
                if (!tabs[size_t(i)]->hidden() && tabs[size_t(i)]->row == r) {
                    total += tabs[size_t(i)]->width + 1;
                    ++n;
                    last = i;
                }
            // Two tabs of 60 in a W of 127 take 122 and leave 5: both grow by 2 and the last by 1
            // more, so the row ends exactly at W.
            const int32_t spare = W - total;
            if (n == 0 || spare <= 0)
                continue;
            for (int i = 0; i < count; ++i)
                if (!tabs[size_t(i)]->hidden() && tabs[size_t(i)]->row == r)
                    tabs[size_t(i)]->width = int16_t(tabs[size_t(i)]->width + spare / n);
            tabs[size_t(last)]->width = int16_t(tabs[size_t(last)]->width + spare % n);
        }
    }
    // The page rectangle depends on the row count, so it is kept while that is unchanged, unless
    // it is still empty.
    if (rows != before || pageRect.right <= pageRect.left)
        computePageRect();
}

void fldtpane::computePageRect()
{
    const int16_t s = drawStyle();
    qfnt font = paneFont(*this);
    const int32_t fh = GDIfontHeight(&font);
    // With a font 13 pixels high, plain tabs start from 25 and slanted ones from 17. The
    // single-row minimum of 20 applies before the adjustments that follow, so a slanted single row
    // without icons ends at 18.
    int32_t h = (s == TPANEslanted || s == TPANEcurved) ? fh + 4 : 2 * fh - 1;
    if (singleRow())
        h = std::max<int32_t>(h, 20);
    if (s == TPANEstacked)
        h += 2;
    if (!(style & TPANEicons))
        h -= 2;
    rowHeight = int16_t(h);
    // The pages lie in the pane's client area: a pane with a border of its own window measures
    // within it (without one the client area is the whole field).
    qrect field;
    if (os::Win own = FLDgetHwnd(this))
        WNDgetClientRect(own, &field);
    else
        FLDgetRectInParent(this, field);
    const int32_t W = field.right - field.left + 1, H = field.bottom - field.top + 1;
    if (paged()) {
        // There are no tabs to show; height 0 keeps rowHeight * rows at 0 for the code that
        // multiplies them.
        rowHeight = 0;
        rows = 1;
        pageRect = qrect{0, 0, W - 1, H - 1};
    } else {
        // In a client area of 200 by 100 with one row of 23, tabs at the top give a page from 3,
        // 25 to 195, 95; tabs at the bottom give it top 5 and bottom 70. Stacked panes give up 10
        // pixels at the right per extra row, for the cards shifted out behind.
        const int32_t step = s == TPANEstacked ? 10 * rows - 10 : 0;
        pageRect.left = 3;
        pageRect.right = W - 5 - step;
        if (atBottom()) {
            pageRect.top = 5;
            pageRect.bottom = H - 7 - rows * rowHeight;
        } else {
            pageRect.top = rows * rowHeight + 2;
            pageRect.bottom = H - 5;
        }
    }
    for (int i = 0; i < int(tabs.size()); ++i) {
        qpanetab& t = *tabs[size_t(i)];
        if (!t.page || !FLDisField(t.page))
            continue;
        if (os::Win w = FLDgetHwnd(t.page))
            WNDmoveWindow(w, pageRect.left, pageRect.top, std::max(pageRect.right - pageRect.left, 0),
                          std::max(pageRect.bottom - pageRect.top, 0), 1);
        if (!paged())
            t.page->background = TPANEfaceColour;
    }
    applyPageScrollBars();
}

// Costs nothing until the relayout bit is set. Code that needs the numbers at once, like
// TPANEloadFromRecord, calls computeTabWidths directly.
void fldtpane::layoutIfNeeded()
{
    if (state & TPANErelayout)
        computeTabWidths();
}

// n counts visible tabs from 1; a number without a tab returns the default result.
TPANEtabRects fldtpane::tabRects(int n)
{
    TPANEtabRects out;
    const qrect c = clientOf(*this);
    const int16_t s = drawStyle();
    const int32_t inset = s == TPANEstandard ? 2 : 0;
    qpanetab* t = findTab(n, true);
    if (!t)
        return out;
    qpanetab* cur = currentRecord();
    const bool isCurrent = t == cur;
    // Icons only: the captions go when the tabs do not fit.
    bool iconsOnly = false;
    if ((state & TPANEiconsOnly) && (style & TPANEicons)) {
        // The sum covers the visible tabs whatever firstShown is, so scrolling does not switch
        // captions on or off, and the strip drops them together.
        int32_t total = 0;
        for (int v = 1; v <= visibleTabCount(); ++v)
            total += findTab(v, true)->width - (s == TPANEslanted ? 3 : 0);
        iconsOnly = total > (c.right - c.left + 1) - indent - inset;
    }
    qrect r;
    r.top = c.top + inset;
    r.left = c.left + indent + inset;
    r.bottom = r.top + rowHeight - 2 * inset;
    int distance = 0;
    if (!singleRow() && cur) {
        // The current tab's row is the front row; the others follow cyclically, further away.
        distance = (t->row - cur->row + rows) % rows;
        // fromPage counts rows down from the strip's upper edge. With three rows and the current
        // tab in row 2, rows 2, 3 and 1 have distances 0, 1 and 2. Tabs at the top put them in
        // places 2, 1 and 0, tabs at the bottom in 0, 1 and 2, so the current row lies against the
        // page either way.
        const int fromPage = atBottom() ? distance : rows - 1 - distance;
        r.top = c.top + inset + fromPage * rowHeight;
        r.bottom = r.top + rowHeight - 2 * inset;
        // The inset leaves 3 free pixels between a standard row and the one in front of it; this
        // closes them.
        if (!atBottom() && distance && s != TPANEstacked)
            r.bottom += 3;
        if (atBottom() && rows > 1) {
            r.bottom = r.top + rowHeight + (s == TPANEstacked ? 1 : -1);
            if (distance && s != TPANEstacked) {
                r.top -= 2;
                r.bottom -= 2;
            }
        }
    }
    if (atBottom()) {
        // The rows were placed from the top of the client area; this moves them to its lower edge,
        // by 77 pixels for one row of 23 in a height of 100.
        const int32_t shift = (c.bottom - c.top + 1) - rows * rowHeight;
        r.top += shift;
        r.bottom += shift;
    }
    if (s == TPANEstacked)
        r.left += 10 * distance;
    out.frontRow = distance == 0;
    // Without its caption part a slanted tab with an icon shrinks to 9 + 19 = 28.
    const int32_t own = iconsOnly ? t->width - t->textWidth : t->width;
    out.firstOfRow = true;
    const int from = singleRow() ? firstShown : 1;
    for (int v = from; v < n; ++v) {
        qpanetab* o = findTab(v, true);
        // Tabs of other rows do not push this one along. Neighbours stand a pixel apart, but
        // slanted ones overlap: widths 50 and 60 put the third tab 48 + 58 = 106 pixels along.
        if (!o || o->row != t->row)
            continue;
        out.firstOfRow = false;
        r.left += o->width + 1 - (s == TPANEslanted ? 3 : 0) - (iconsOnly ? o->textWidth : 0);
    }
    r.right = r.left + own;
    // Grown after the left edge is settled, so the neighbours keep their places and the current
    // tab covers a little of them.
    if (isCurrent && s == TPANEstandard) {
        r.left -= 2;
        r.right += 2;
        r.top -= 2;
    }
    out.tab = r;
    // Icon and caption.
    qrect icon{r.left + 4 + ((s == TPANEslanted || s == TPANEcurved) ? 6 : 0), r.top, 0, 0};
    // In a tab 23 pixels high the 16 pixel icon starts 3 pixels down; in one of 16 or less it
    // starts at the top.
    if (r.bottom - r.top + 1 > 16)
        icon.top = r.top + (r.bottom - r.top + 1 - 16) / 2;
    icon.top += (s == TPANEslanted || s == TPANEcurved) ? (isCurrent ? 0 : 1) : 2 + (isCurrent ? 0 : 1);
    icon.right = icon.left + 15;
    icon.bottom = icon.top + 15;
    out.icon = icon;
    if (iconsOnly) {
        // The left edge of -1 tells drawTab to leave the caption out.
        out.caption = qrect{-1, -1, -1, -1};
    } else {
        qrect cap = r;
        const bool withIcon = (style & TPANEicons) && t->iconId;
        cap.left = withIcon ? icon.right : r.left;
        const bool icons = style & TPANEicons;
        cap.left += s == TPANEslanted ? (icons ? 3 : 5) : s == TPANEcurved ? (icons ? 7 : 9) : 0;
        cap.left += 2 + (s == TPANEstandard ? 1 : 0);
        if (isCurrent && s == TPANEstandard) {
            cap.top -= 3;
            cap.left += 2;
        }
        qfnt font = paneFont(*this);
        const int32_t fh = GDIfontHeight(&font);
        if (cap.bottom - cap.top + 1 > fh) {
            cap.top += (cap.bottom - cap.top + 1 - fh) / 2;
            cap.bottom = cap.top + fh - 1;
        }
        if (s != TPANEslanted && s != TPANEcurved) {
            cap.top += 2;
            cap.bottom += 2;
        }
        cap.top -= 1;
        cap.bottom -= 1;
        if (rows > 1)
            cap.right -= 2;
        out.caption = cap;
    }
    // Clip: a single row ends at the torn edge.
    out.clip = r;
    // A cut tab keeps its full rectangle in tab and the visible part in clip. One that starts
    // beyond the torn edge gets a zero clip, which drawTab and tabAtPoint treat as nothing to draw
    // or hit.
    if (singleRow() && r.right > c.right - TPANEtornEdge) {
        out.clip.right = c.right - TPANEtornEdge;
        out.cutOff = true;
        if (out.clip.right < out.clip.left)
            out.clip = qrect{0, 0, 0, 0};
    }
    return out;
}

qrect fldtpane::stripRect()
{
    qrect c = clientOf(*this);
    int32_t thick = rowHeight * rows + (drawStyle() == TPANEstacked ? 1 : 0);
    switch (style & TPANEplacement) {
    case TPANEbottom:
        c.top = c.bottom - thick + 1 - (drawStyle() == TPANEstacked ? 1 : 0);
        break;
    case 1: c.right = c.left + thick - 1; break;
    case 2: c.left = c.right - thick + 1; break;
    default: c.bottom = c.top + thick - 1; break;
    }
    return c;
}

bool fldtpane::lastTabCutOff()
{
    const int last = visibleTabCount();
    return last >= 1 && tabRects(last).cutOff;
}

// On false, left and right are untouched, so callers must test the result. updateScrollState has
// to have set the flag before.
bool fldtpane::scrollButtons(qrect& left, qrect& right)
{
    if (!(state & TPANEscrollButtons))
        return false;
    const qrect strip = stripRect();
    // Laid out from the strip's right end: with strip.right at 199 the right button covers 185 to
    // 199.
    qrect both{strip.right - TPANEbuttonsWidth + 1, 0, strip.right, 0};
    both.bottom = strip.top + rowHeight - 2;
    both.top = both.bottom - 15;
    if (atBottom()) {
        const int16_t s = drawStyle();
        const int32_t move = s == TPANEstandard ? -2 : s == TPANEstacked ? -4 : 2;
        both.top += move;
        both.bottom += move + ((s == TPANEslanted || s == TPANEcurved) ? 1 : 0);
    }
    left = qrect{both.left, both.top, both.left + 14, both.bottom};
    right = qrect{both.right - 14, both.top, both.right, both.bottom};
    return true;
}

void fldtpane::scrollToTab(int n)
{
    if (n < 1)
        return;
    if (firstShown > n)
        firstShown = int16_t(n);
    // Scrolls no further than needed. Testing firstShown < n ends the loop even for a tab wider
    // than the pane, which then stands first and stays cut.
    while (firstShown < n && tabRects(n).cutOff)
        ++firstShown;
    if (firstShown < 1)
        firstShown = 1;
    updateScrollState();
}

// Returns the visible position, or 0 when no tab is hit. Where rectangles overlap, as slanted
// neighbours do, the lower position wins.
int fldtpane::tabAtPoint(qpoint p)
{
    const int from = singleRow() ? firstShown : 1;
    for (int v = from; v <= visibleTabCount(); ++v) {
        // Testing the clip keeps the part behind the torn edge from being hit.
        const qrect r = tabRects(v).clip;
        if (r.right > r.left && p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom)
            return v;
    }
    return 0;
}

// ---- painting

namespace {

void fill(os::Dc* dc, const qrect& r, uint32_t colour)
{
    // The fill colour is handed over as the text colour, which stays changed afterwards; drawTab
    // and drawFocus set their own before using it.
    GDIsetTextColor(dc, resolved(colour));
    GDIfillRect(dc, &r, GDIgetStockBrush(4));
}

// A point of a tab shape given for tabs at the top; tabs at the bottom mirror it vertically.
struct shapeFrame {
    qrect r;
    bool bottom;
    // Mirrors y about the middle of r and leaves x alone: between 80 and 100, y 80 becomes 100 and
    // 85 becomes 95.
    qpoint at(int32_t x, int32_t y) const { return qpoint{x, bottom ? r.top + r.bottom - y : y}; }
};

void fillShape(os::Dc* dc, const qpoint* points, int16_t count, uint32_t colour)
{
    GDIsetTextColor(dc, resolved(colour));
    os::Handle old = GDIselectObject(dc, GDIgetStockBrush(4));
    GDIfillPoly(dc, points, count);
    GDIselectObject(dc, old);
}

void line(os::Dc* dc, uint32_t colour, qpoint a, qpoint b) { FLDdrawLine(dc, colour, a.x, a.y, b.x, b.y); }

// Standard and plain: a rectangle with a highlight left and top, a black and a shadow right side.
void drawStandard(fldtpane& p, os::Dc* dc, const TPANEtabRects& r, bool isCurrent)
{
    qrect body = r.tab;
    body.right = std::min(body.right, r.clip.right);
    const shapeFrame f{body, p.atBottom()};
    const int32_t inset = isCurrent ? 2 : 1;
    fill(dc, qrect{body.left + inset, p.atBottom() ? body.top : body.top + inset, body.right - 2,
                   p.atBottom() ? body.bottom - inset : body.bottom},
         isCurrent ? p.currentColour : p.otherColour);
    line(dc, highlightColour, f.at(body.left, body.bottom), f.at(body.left, body.top + 2));
    line(dc, highlightColour, f.at(body.left, body.top + 2), f.at(body.left + 2, body.top));
    line(dc, highlightColour, f.at(body.left + 2, body.top), f.at(body.right - 2, body.top));
    // A cut tab gets no right side; drawTornEdge draws the end of the strip there.
    if (r.cutOff)
        return;
    line(dc, 0, f.at(body.right - 2, body.top), f.at(body.right, body.top + 2));
    line(dc, 0, f.at(body.right, body.top + 2), f.at(body.right, body.bottom));
    line(dc, shadowColour, f.at(body.right - 1, body.top + 2), f.at(body.right - 1, body.bottom));
}

// Slanted: a trapezoid whose long side lies towards the page.
void drawSlanted(fldtpane& p, os::Dc* dc, const TPANEtabRects& r, bool isCurrent, const qpanetab& t)
{
    const shapeFrame f{r.tab, p.atBottom()};
    const int32_t L = r.tab.left, x = isCurrent ? L + 1 : L;
    // Built from the text width, not the tab width: a 40 pixel caption without icons gives w = 42
    // and a foot ending 54 pixels after L, while the next tab starts at 50, so the sloping sides
    // cross.
    const int32_t w = t.textWidth - 1 + ((p.style & TPANEicons) ? 18 : 0);
    const int32_t top = r.tab.top, base = isCurrent ? r.tab.bottom : r.tab.bottom - 2;
    const qpoint shape[] = {f.at(L, base), f.at(x + 6, top), f.at(x + w + 6, top), f.at(x + w + 12, base)};
    fillShape(dc, shape, 4, isCurrent ? p.currentColour : p.otherColour);
    line(dc, isCurrent ? 0x80000036u : 0u, shape[0], shape[1]);
    line(dc, 0, shape[1], shape[2]);
    line(dc, 0, shape[2], shape[3]);
    line(dc, shadowColour, qpoint{shape[2].x - 1, shape[2].y}, qpoint{shape[3].x - 1, shape[3].y});
    // The current tab gets no line along its base, so it opens into the page.
    if (!isCurrent)
        line(dc, 0, shape[0], shape[3]);
}

// Curved: an eleven-point outline rounded at the top corners.
void drawCurved(fldtpane& p, os::Dc* dc, const TPANEtabRects& r, bool isCurrent)
{
    const shapeFrame f{r.tab, p.atBottom()};
    const int32_t L = r.tab.left, R = r.tab.right, T = r.tab.top, B = r.tab.bottom + (isCurrent ? 1 : 0);
    const qpoint shape[] = {f.at(L, B),      f.at(L + 5, T + 5),  f.at(L + 7, T + 2),  f.at(L + 9, T + 1),
                            f.at(L + 10, T + 1), f.at(R - 10, T + 1), f.at(R - 10, T + 1), f.at(R - 9, T + 1),
                            f.at(R - 7, T + 2),  f.at(R - 5, T + 5),  f.at(R, B)};
    // The default for the other tabs is a fixed grey here, not the face colour; for the current
    // tab the marker goes on to fillShape, which resolves it.
    const uint32_t colour = isCurrent ? p.currentColour : p.otherColour == TPANEdefaultColour ? 0xC0C0C0u : p.otherColour;
    fillShape(dc, shape, 11, colour);
    for (int i = 0; i + 1 < 11; ++i)
        line(dc, 0, shape[i], shape[i + 1]);
    line(dc, highlightColour, qpoint{shape[1].x + 1, shape[1].y}, qpoint{shape[5].x, shape[5].y + (p.atBottom() ? -1 : 1)});
    line(dc, shadowColour, qpoint{shape[9].x - 1, shape[9].y}, qpoint{shape[10].x - 1, shape[10].y});
    if (!isCurrent)
        line(dc, 0, shape[0], shape[10]);
}

// Stacked cards: chamfered top corners, a thicker outline for the current card.
void drawStacked(fldtpane& p, os::Dc* dc, const TPANEtabRects& r, bool isCurrent)
{
    qrect card = r.tab;
    // With tabs at the bottom the page lies above, so this leaves 2 pixels between it and the
    // card. drawFocus moves its rectangle by the same 2.
    if (p.atBottom())
        card.top += 2;
    const shapeFrame f{card, p.atBottom()};
    const int32_t inset = isCurrent ? 3 : 2;
    fill(dc, qrect{card.left + inset, p.atBottom() ? card.top : card.top + inset, card.right - inset,
                   p.atBottom() ? card.bottom - inset : card.bottom - (isCurrent ? 0 : 1)},
         isCurrent ? p.currentColour : p.otherColour);
    const qpoint outline[] = {f.at(card.left, card.bottom), f.at(card.left, card.top + 4), f.at(card.left + 4, card.top),
                              f.at(card.right - 4, card.top), f.at(card.right, card.top + 4), f.at(card.right, card.bottom)};
    for (int i = 0; i + 1 < 6; ++i)
        line(dc, 0, outline[i], outline[i + 1]);
    const int width = isCurrent ? 2 : 1;
    for (int k = 1; k <= width; ++k) {
        line(dc, 0x80000036u, f.at(card.left + k, card.bottom), f.at(card.left + k, card.top + 4));
        line(dc, 0x80000036u, f.at(card.left + 4, card.top + k), f.at(card.right - 4, card.top + k));
        line(dc, shadowColour, f.at(card.right - k, card.top + 4), f.at(card.right - k, card.bottom));
    }
}

void drawTab(fldtpane& p, os::Dc* dc, int v, bool isCurrent)
{
    TPANEtabRects r = p.tabRects(v);
    qpanetab* t = p.findTab(v, true);
    if (!t || r.clip.right <= r.clip.left)
        return;
    switch (p.drawStyle()) {
    case TPANEslanted: drawSlanted(p, dc, r, isCurrent, *t); break;
    case TPANEcurved: drawCurved(p, dc, r, isCurrent); break;
    case TPANEstacked: drawStacked(p, dc, r, isCurrent); break;
    default: drawStandard(p, dc, r, isCurrent); break;
    }
    const bool grey = t->disabled() || FLDisDisabled(&p);
    if ((p.style & TPANEicons) && t->iconId) {
        ICNentry* icon = ICNgetIcon(uint32_t(t->iconId), 0, static_cast<libfile*>(p.getLibrary(nullptr)));
        ICNdraw(icon, dc, r.icon, 0, 0, grey, 2, 2, -1, false);
        ICNrelease(icon);
    }
    const std::string caption = p.tabCaptionText(*t);
    if (caption.empty() || r.caption.left < 0)
        return;
    qfnt font = FLDfontOf(&p);
    os::Handle handle = GDIcreateFont(&font, font.style | (isCurrent && p.drawStyle() == TPANEstacked ? 1 : 0));
    os::Handle old = dc->selectObject(handle);
    dc->setBkMode(os::BkTransparent);
    // The hot tab's caption in the hot colour.
    const uint32_t text = grey                   ? greyText
                          : v == p.hotTab        ? TPANEhotColour
                          : p.textSpec.colour    ? p.textSpec.colour
                                                 : 0x80000008u;
    dc->setTextColor(os::Color(GDIgetRealColor(text)));
    GDIdrawText(dc, r.caption.left, r.caption.top, caption.data(), uint16_t(std::min<size_t>(caption.size(), 255)), 0);
    // The font must be out of the device context before it is deleted, because GDI does not delete
    // a selected font properly.
    dc->selectObject(old);
    GDIdeleteObject(handle);
}

// The torn edge: seven short segments stepping 1, 2, 1, 0, 1, 2, 1 pixels.
void drawTornEdge(fldtpane& p, os::Dc* dc, const qrect& strip)
{
    static const int32_t steps[] = {1, 2, 1, 0, 1, 2, 1};
    const int32_t x = strip.right - TPANEtornEdge;
    const int32_t top = strip.top + (p.rows - 1) * p.rowHeight;
    // A row of 23 gives segments of 3 pixels, 21 in all; the minimum of 1 keeps them from
    // vanishing in very low rows.
    const int32_t h = std::max(p.rowHeight / 7, 1);
    for (int i = 0; i < 7; ++i)
        FLDdrawLine(dc, shadowColour, x + steps[i], top + i * h, x + steps[i], top + (i + 1) * h - 1);
}

void drawButtons(fldtpane& p, os::Dc* dc)
{
    qrect left, right;
    if (!p.scrollButtons(left, right))
        return;
    // A button with nowhere to go is still drawn, with its arrow in the shadow colour.
    const bool canLeft = p.firstShown > 1, canRight = p.lastTabCutOff();
    for (int side = 0; side < 2; ++side) {
        const qrect& b = side ? right : left;
        fill(dc, b, p.currentColour);
        GDIsetTextColor(dc, 0);
        GDIframeRect(dc, &b);
        const bool can = side ? canRight : canLeft;
        const uint32_t ink = can ? 0 : shadowColour;
        const int32_t cx = (b.left + b.right) / 2, cy = (b.top + b.bottom) / 2;
        for (int d = 0; d < 3; ++d) {
            const int32_t x = side ? cx - 1 + d : cx + 1 - d;
            FLDdrawLine(dc, ink, x, cy - d, x, cy + d);
        }
    }
}

// The focus rectangle of the current tab, while the pane has the focus and its strip takes it.
void drawFocus(fldtpane& p, os::Dc* dc)
{
    if (FLDglobals().focus != &p || !(p.style & TPANEstripFocus) || !p.currentRecord())
        return;
    qrect r = p.tabRects(p.current).tab;
    struct inset {
        int32_t left, top, right, bottom;
    };
    const inset in = (p.style & TPANEthemed)                                          ? inset{3, 3, 3, 2}
                     : p.drawStyle() == TPANEslanted || p.drawStyle() == TPANEcurved ? inset{6, 3, 6, 3}
                     : p.drawStyle() == TPANEstacked                                  ? inset{3, 6, 3, 2}
                                                                                      : inset{2, 2, 3, 2};
    if (p.drawStyle() == TPANEstacked && p.atBottom())
        r.top += 2;
    const qrect focus{r.left + in.left, r.top + in.top, r.right - in.right, r.bottom - in.bottom};
    GDIsetTextColor(dc, p.textSpec.colour ? p.textSpec.colour : 0x80000008u);
    GDIsetBkColor(dc, resolved(p.currentColour));
    GDIdrawFocusRect(dc, &focus);
}

}  // namespace

void fldtpane::paintStrip(os::Dc* dc)
{
    // Must come first: the strip, tabs and buttons are placed from the numbers it settles.
    layoutIfNeeded();
    const qrect c = clientOf(*this);
    const qrect strip = stripRect();
    // The page area in the current tab's colour, framed unless the style is plain.
    qrect page = c;
    if (atBottom())
        page.bottom = strip.top - 1;
    else
        page.top = strip.bottom + 1;
    fill(dc, page, currentColour);
    if (paged())
        return;
    // The bit is on just for the length of the erase call; left set, it would linger in style
    // among the pane's lasting settings.
    style |= TPANEerasingStrip;
    fldbasic::eraseRect(FLDgetHwnd(this), dc, strip);
    style &= ~TPANEerasingStrip;
    if (drawStyle() != TPANEplain) {
        FLDdrawLine(dc, highlightColour, page.left, page.top, page.right, page.top);
        FLDdrawLine(dc, highlightColour, page.left, page.top, page.left, page.bottom);
        FLDdrawLine(dc, 0, page.right, page.top, page.right, page.bottom);
        FLDdrawLine(dc, 0, page.left, page.bottom, page.right, page.bottom);
    }
    // The others first, the current tab last so that it overlaps its neighbours.
    bool cutOff = false;
    const int from = singleRow() ? firstShown : 1;
    for (int v = from; v <= visibleTabCount(); ++v) {
        cutOff |= tabRects(v).cutOff;
        if (v != current)
            drawTab(*this, dc, v, false);
    }
    // A current tab scrolled off to the left is not drawn, and neither is anything when current is
    // 0.
    if (current >= from)
        drawTab(*this, dc, current, true);
    // Needed before drawButtons, which finds its rectangles through this flag. The torn edge and
    // buttons follow the tabs so that they lie on top.
    updateScrollState();
    if (cutOff)
        drawTornEdge(*this, dc, strip);
    drawButtons(*this, dc);
    drawFocus(*this, dc);
}

bool fldtpane::paint(os::Win win, WNDpaintStruct& ps)
{
    if (!ps.dc || win != FLDgetHwnd(this))
        return true;
    os::Dc* dc = ps.dc;
    // The paint rectangle ends one pixel past its area, while rectangles here hold their last
    // pixel: a right edge of 200 becomes 199.
    qrect area{ps.rect.left, ps.rect.top, ps.rect.right - 1, ps.rect.bottom - 1};
    qrect clip = area;
    GDIoffscreenState* off = GDIoffscreenPaintBegin(nullptr, dc, area, clip);
    // Without an off-screen state nothing is painted and there is nothing to end.
    if (!off)
        return true;
    paintStrip(dc);
    GDIoffscreenPaintEnd(off);
    return true;
}
