// The tree list's rows as drawn: the geometry of a row (level position, expand box, icon, text and
// the cells of further columns), the header of column headings, the columns with their widths and
// alignments, dragging a divider, the horizontal extent and the tooltip of a text that does not
// fit. See tree.h.
//
// Column n (from 1) spans from position n - 1 to position n; column 1 holds the tree itself (lines,
// box, icon, node text), columns 2 and up the node's column values. The header is a strip above the
// rows in the field's own window, as high as the font and 6 pixels, shown unless it is hidden.
#include <algorithm>
#include <cstdlib>

#include "core/keys.h"
#include "core/strings.h"
#include "fields/eventproc.h"
#include "fields/fldnums.h"
#include "fields/paint.h"
#include "fields/services.h"
#include "fields/tree.h"
#include "library/icons.h"
#include "listfields/listbox.h"
#include "listfields/columntexts.h"
#include "listfields/tree.h"
#include "os/scrollbar.h"
#include "platform/gdibutton.h"
#include "platform/gdicolours.h"
#include "platform/gdifonts.h"
#include "platform/gditext.h"
#include "platform/wnd.h"
#include "platform/wndpaint.h"

namespace {

constexpr uint32_t headingAlways = 0x20, headingNoSort = 0x400, headingPressed = 0x01;
constexpr uint8_t alignLeft = 0, alignRight = 1, alignCentre = 2;
// The width given to an image whose size cannot be had.
constexpr int32_t imageWidthFallback = 16;
// Font style bits: the plain style, and the underline added to it.
constexpr uint8_t plainStyle = 255, underlineStyle = 4;

int32_t widthOf(const std::string& text, const qfnt& font)
{
    // The count is passed as 16 bits, so longer text is measured by its first 65535 characters; a
    // plain cast would wrap 65536 to 0. Empty text is 0 wide without a call.
    return text.empty() ? 0 : GDItextWidth(text.data(), uint16_t(std::min<size_t>(text.size(), 65535)), &font);
}

int32_t imageWidth(int32_t id)
{
    // The entry is held only long enough to read its size and must be released on the way out.
    ICNentry* e = ICNgetIcon(uint32_t(id), 0, nullptr);
    const qrect r = ICNgetImageSize(e, 0);
    ICNrelease(e);
    // Edges are inclusive, so 0 to 15 is 16 pixels. An all-zero rectangle still comes out as 1,
    // which is why 1 counts as having no size and takes the fallback.
    const int32_t w = r.right - r.left + 1;
    return w > 1 ? w : imageWidthFallback;
}

// Both edges belong to the cell. With left 10, right 29 and a text 8 wide, centring gives 10 + (20
// - 8) / 2 = 16 and right alignment gives 21. A text wider than the cell starts left of it when
// right-aligned, so callers clip first.
int32_t alignedX(uint8_t alignment, int32_t left, int32_t right, int32_t width)
{
    if (alignment == alignRight)
        return right - width;
    if (alignment == alignCentre)
        return left + (right - left + 1 - width) / 2;
    return left;
}

}  // namespace

// ---- geometry

int32_t fldtree::levelPosition(const TREEnode* node)
{
    // Window coordinates: level 1 stands at textIndent and each deeper level one indent further.
    // With textIndent 10, indent 16 and a scroll offset of 5, a level 3 node stands at 10 + 32 - 5
    // = 37.
    return textIndent + indent * (node->level - 1) - scrollOffset();
}

int32_t fldtree::textLeft(const TREEnode* node)
{
    const int32_t x0 = levelPosition(node);
    // The icon is centred one indent right of the level position, so the text has to start beyond
    // it: with indent 16 at +28 with icons, at +16 without.
    return showIcons ? x0 + 2 * indent - 4 : x0 + indent;
}

int32_t fldtree::nodeTextWidth(const TREEnode* node)
{
    // Style marks are taken out before measuring, so that they add nothing to the width of the
    // highlight, the text rectangle or the scroll extent.
    const std::string shown = (optionsC & LSTcStyledText) ? LSTwithoutStyleMarks(node->text) : node->text;
    return widthOf(shown, FLDfontOf(this));
}

qrect fldtree::boxRect(int32_t row, const TREEnode* node)
{
    qrect r = lineRect(row);
    // Without boxesAtLevel the boxes of all levels share one column at the level 1 position. The
    // rectangle is centred there: centre 40 and width 16 give 32 to 47, both inclusive.
    const int32_t centre = boxesAtLevel ? levelPosition(node) : textIndent - scrollOffset();
    const int32_t w = imageWidth(boxIcon);
    r.left = centre - w / 2;
    r.right = r.left + w - 1;
    return r;
}

// Draws a 9 pixel square centred in r, with a horizontal stroke in every case and a vertical one
// only while the node is collapsed, which makes a plus. In a rectangle from 32 to 47 the square
// runs from 35 to 43 and the vertical stroke is at 39.
void fldtree::drawPlainBox(os::Dc* dc, const qrect& r, bool expanded)
{
    constexpr int32_t side = 9;
    constexpr uint32_t inside = 0x80000005u, sign = 0x80000008u;
    const int32_t left = r.left + (r.right - r.left + 1 - side) / 2, top = r.top + (r.bottom - r.top + 1 - side) / 2;
    const int32_t right = left + side - 1, bottom = top + side - 1, mx = left + side / 2, my = top + side / 2;
    // The fill takes exclusive right and bottom edges, unlike qrect, hence the added 1. It comes
    // first because the frame and the sign are drawn over it.
    GDIfillColour(*dc, os::Rect{left, top, right + 1, bottom + 1}, inside);
    FLDdrawLine(dc, TREElineColour, left, top, right, top);
    FLDdrawLine(dc, TREElineColour, left, bottom, right, bottom);
    FLDdrawLine(dc, TREElineColour, left, top, left, bottom);
    FLDdrawLine(dc, TREElineColour, right, top, right, bottom);
    FLDdrawLine(dc, sign, left + 2, my, right - 2, my);
    if (!expanded)
        FLDdrawLine(dc, sign, mx, top + 2, mx, bottom - 2);
}

qrect fldtree::iconRect(int32_t row, const TREEnode* node)
{
    qrect r = lineRect(row);
    // The icon is centred one indent right of the node's level position, the place textLeft leaves
    // free for it. A node whose icon is 0 uses the tree's default.
    const int32_t centre = levelPosition(node) + indent;
    int32_t w = imageWidth(node->icon ? node->icon : defaultIcon);
    r.left = centre - w / 2;
    if (node->cellIndex) {
        r.left -= 8;
        w = 16;
    }
    r.right = r.left + w - 1;
    return r;
}

qrect fldtree::textRect(int32_t row, const TREEnode* node)
{
    qrect r = lineRect(row);
    r.left = textLeft(node);
    // The right edge is inclusive, so the rectangle is 3 pixels wider than the text.
    // drawLineContent fills the same span and starts the text 1 pixel in; recalcWidth adds the
    // same 3.
    r.right = r.left + nodeTextWidth(node) + 2;
    return r;
}

// Gives a column's cell in window coordinates. With textWidth set, and a node that has column
// values, the width follows the cell's text plus TREEeditorSlack instead of the column.
qrect fldtree::columnRect(int32_t row, const TREEnode* node, int32_t column, bool textWidth)
{
    qrect r = lineRect(row);
    // Column numbers out of range are brought to the nearest column. A tree without columns is
    // treated as having one, so the positions read are 0 and 1.
    column = std::clamp(column, 1, std::max(columnCount(), 1));
    r.left = positions[size_t(column - 1)] - scrollOffset();
    int32_t width = positions[size_t(column)] - positions[size_t(column - 1)];
    if (textWidth && node && node->columnValues)
        width = widthOf(node->columnText(column), FLDfontOf(this)) + TREEeditorSlack;
    r.right = r.left + width - 1;
    return r;
}

void fldtree::setLineHeight(bool redraw)
{
    measureLineHeight();
    setScrollUnits(8, vUnit);
    qfnt font = FLDfontOf(this);
    // The header height depends on the font alone and is set even before the window exists; the
    // scroll range needs the window and waits for it.
    headerHeight = GDIfontHeight(&font) + TREEheaderPadding;
    if (FLDgetHwnd(this))
        setScrollRange(redraw);
}

void fldtree::setScrollRange(bool redraw)
{
    fldlist::setScrollRange(redraw);
    os::Win win = FLDgetHwnd(this);
    if (!win)
        return;
    // hUnit may still be 0, and it is the divisor below.
    const int32_t unit = std::max(hUnit, 1);
    // The horizontal range is counted in units of hUnit. With columns the last edge is rounded up:
    // 205 pixels at 8 a unit give 26. Without them widestRow is rounded down, because recalcWidth
    // has already added one whole unit to it.
    const int32_t most = columnCount() >= 2 ? (positions[size_t(columnCount())] + unit - 1) / unit : widestRow / unit;
    os::ScrollInfo across;
    across.mask = os::sif::range | os::sif::page;
    across.min = 1;
    // The range starts at 1, so an empty tree gets 1 to 1 and not an inverted range.
    across.max = std::max(most, 1);
    across.page = pageUnits(false);
    os::scrollSetInfo(win, os::bar::horz, across, redraw);
}

// Measures every listed row, so the cost grows with their number.
void fldtree::recalcWidth()
{
    int32_t widest = 0;
    for (int32_t r = 1; r <= listLineCount(); ++r) {
        const TREEnode* n = nodeOfRow(r);
        // Relative to the row's left edge, without scrolling.
        widest = std::max(widest, textLeft(n) + scrollOffset() + nodeTextWidth(n) + 3);
    }
    // The extra unit makes up for the rounding down in setScrollRange: at 8 a unit, 205 becomes
    // 213, which gives 26 units or 208 pixels. No rows leave 0.
    widestRow = widest ? widest + hUnit : 0;
    setScrollRange(true);
}

void fldtree::redrawNode(const TREEnode* node)
{
    // Row 0 means the node has no row at present, so there is nothing to repaint.
    if (const int32_t row = rowOfNode(node)) {
        qrect r = lineRect(row);
        invalidateRect(&r);
    }
}

// ---- drawing a row

void fldtree::drawLineContent(os::Dc* dc, const qrect& r, int32_t n, bool highlighted)
{
    TREEnode* node = nodeOfRow(n);
    // A row without a valid node draws nothing and leaves its entry in drawn as it was.
    if (!TREEnode::isValid(node))
        return;
    // Collects what this call draws for the row: text, cells, highlight and focus. It is stored in
    // drawn at the very end.
    LSTdrawnLine seen;
    seen.line = n;
    seen.highlighted = highlighted;
    seen.focus = FLDglobals().focus == this && n == current && !inDesign();
    // While the node's own text is being edited, neither that text nor its highlight is drawn;
    // lines, box and icon still are.
    const bool editing = editor && editor->node == node && editor->column == 1;
    const bool columns = columnCount() >= 2;
    // Geometry from this row's left edge (r is already moved by the scroll offset).
    const int32_t shift = r.left + scrollOffset();
    const int32_t x0 = levelPosition(node) + shift;
    const int32_t left = textLeft(node) + shift;
    const int32_t width = nodeTextWidth(node);
    const int32_t middle = (r.top + r.bottom) / 2;
    qrect clip;
    // The clip is narrowed for the tree column and again for each cell; this copy is what it is
    // put back to each time.
    GDIgetClipRect(dc, &clip);
    // The list leaves a highlighted row to the row's own drawing: only the node's text (and the
    // columns of a full-row highlight) show the highlight, the rest the field's background.
    if (highlighted)
        eraseRect(FLDgetHwnd(this), dc, r);
    // The full-row highlight starts at column 2. In column 1 only the text is highlighted, by the
    // fill further down.
    if (highlighted && columns && fullRowHighlight)
        FLDfillHighlight(this, dc, qrect{r.left + positions[1], r.top, r.left + positions[size_t(columnCount())] - 2, r.bottom});
    if (columns) {
        // Keeps a deep or long node out of column 2. With the first divider at 100 the tree may
        // draw up to 98, which leaves 99 to the divider line.
        qrect first{r.left, r.top, r.left + positions[1] - 2, r.bottom};
        GDIintersectClipRect(dc, &first);
    }
    const qrect text{left, r.top, left + width + 2, r.bottom};
    if (highlighted && !editing)
        FLDfillHighlight(this, dc, text);
    // The level lines, from the node up through its ancestors, and the connector to the text.
    if (verticalLines) {
        const TREEnode* at = node;
        // k counts down from the node's level while at climbs to the parents, so each step draws
        // one level further left. With indent 16, x0 42 and level 3 the lines stand at 43, 27 and
        // 11, since | 1 makes each x odd. A last child's own line stops at the middle of the row,
        // and an ancestor that is a last child gets none, as no sibling follows below. Top nodes
        // have no parent and are compared with lastTop.
        for (int32_t k = node->level; k >= 1 && at; --k, at = at->parent) {
            const bool last = at->parent ? at->parent->lastChild() == at : at == lastTop;
            const int32_t x = (x0 - indent * (node->level - k)) | 1;
            if (k == node->level)
                FLDdrawLine(dc, TREElineColour, x, r.top, x, last ? middle : r.bottom);
            else if (!last)
                FLDdrawLine(dc, TREElineColour, x, r.top, x, r.bottom);
        }
    }
    if (horizontalLines)
        FLDdrawLine(dc, TREElineColour, x0, middle, left + lineExtension - 1, middle);
    // Comes after the lines because the box has to cover them where they cross.
    if (!(node->extra & TREExDisabled) && node->canExpand()) {
        ICNentry* box = ICNgetIcon(uint32_t(boxIcon), 0, static_cast<libfile*>(getLibrary(nullptr)));
        // Getting the default entry back means there is no real box image to draw, so the box is
        // drawn by hand. The entry is released in both cases.
        if (box == ICNdefaultEntry())
            drawPlainBox(dc, boxRect(n, node), node->expanded());
        else
            ICNdraw(box, dc, boxRect(n, node), 0, node->expanded() ? 1 : 0, false, 2, 2, -1, false);
        ICNrelease(box);
    }
    if (showIcons) {
        ICNentry* icon = ICNgetIcon(uint32_t(node->icon ? node->icon : defaultIcon), 0,
                                    static_cast<libfile*>(getLibrary(nullptr)));
        // Chooses the icon's second image: in mode 0 by the node's own state flag, in mode 1 while
        // it is expanded, in other modes while its row is the current one.
        const bool second = openImageMode == 0   ? (node->state & TREEnOpenImage)
                            : openImageMode == 1 ? node->expanded()
                                                 : n == current;
        ICNdraw(icon, dc, iconRect(n, node), 0, second ? 1 : 0, node->extra & TREExDisabled, 2, 2, -1, false);
        ICNrelease(icon);
    }
    // The order is the priority: hot, then disabled, then the node's own colour, with the field's
    // text colour standing in for TREEdefaultColour.
    uint32_t colour = node == hotNode ? TREEhotColour
                      : node->extra & TREExDisabled ? disabledColour
                      : node->colour == TREEdefaultColour ? textSpec.colour
                                                          : node->colour;
    int32_t y = 0;
    os::Handle old = 0;
    os::Handle font = beginLineText(dc, r, false, y, old);
    // The hot node's text is underlined.
    os::Handle underlined = 0;
    if (node == hotNode) {
        qfnt f = FLDfontOf(this);
        // The plain style is 255, not a set of bits; adding the underline bit to it would leave
        // 255 unchanged, so it is replaced instead.
        underlined = GDIcreateFont(&f, uint8_t(textSpec.style == plainStyle ? underlineStyle : textSpec.style | underlineStyle));
        dc->selectObject(underlined);
    }
    // During editing no highlight was filled, so the highlight's text colour would stand on the
    // normal background.
    GDIsetTextColor(dc, highlighted && !editing ? getHighlightColour() : colour);
    seen.text = node->text;
    if (!editing)
        GDIdrawText(dc, left + 1, y, node->text.data(), uint16_t(std::min<size_t>(node->text.size(), 65535)), 0);
    GDIsetClipRect(dc, &clip);
    // The column values, one part a column, outside design mode.
    if (columns && node->columnValues && !inDesign()) {
        // Without a full-row highlight the cells lie on the normal background and need the normal
        // colour again.
        if (highlighted && !fullRowHighlight)
            GDIsetTextColor(dc, colour);
        // The parts are numbered from column 1, so column 2 reads parts[1]. A column beyond the
        // last part counts as empty.
        const std::vector<std::string> parts = LSTsplitText(node->columnValuesText(), '\t');
        qfnt f = FLDfontOf(this);
        for (int32_t c = 2; c <= columnCount(); ++c) {
            const std::string part = size_t(c - 1) < parts.size() ? parts[size_t(c - 1)] : std::string();
            seen.cells.push_back(part);
            // The cell under the editor is recorded in seen but not drawn.
            if (editor && editor->node == node && editor->column == c)
                continue;
            qrect cell{r.left + positions[size_t(c - 1)] + 2, r.top, r.left + positions[size_t(c)] - 3, r.bottom};
            // Clips only ever narrow, so the full clip has to return before each cell; otherwise
            // the second cell would be cut to its overlap with the first, which is nothing.
            // Dividers at 100 and 200 give a cell from 102 to 197.
            GDIsetClipRect(dc, &clip);
            GDIintersectClipRect(dc, &cell);
            GDIdrawText(dc, alignedX(alignmentOf(c, false), cell.left, cell.right, widthOf(part, f)), y, part.data(),
                        uint16_t(std::min<size_t>(part.size(), 65535)), 0);
        }
        GDIsetClipRect(dc, &clip);
    }
    if (underlined) {
        // A font must not be deleted while it is selected, so the row's own font goes back into
        // the context first. endLineText then finds the font it was begun with.
        dc->selectObject(font);
        GDIdeleteObject(underlined);
    }
    endLineText(dc, font, old);
    if (seen.focus) {
        qrect around = text;
        if (columns && fullRowHighlight)
            around = qrect{r.left + positions[1], r.top, r.left + positions[size_t(columnCount())] - 2, r.bottom};
        else if (columns)
            around.right = std::min(around.right, r.left + positions[1] - 1);
        FLDdrawLineFocus(this, FLDgetHwnd(this), dc, around, highlighted, false);
    }
    if (n == dropLine)
        FLDdrawLine(dc, 0, r.left, r.top, r.right, r.top);
    if ((optionsC & LSTcPaintsAll) && columnCount() >= 1)
        for (int32_t c = 1; c < columnCount(); ++c)
            FLDdrawLine(dc, 0, r.left + positions[size_t(c)] - 1, r.top, r.left + positions[size_t(c)] - 1, r.bottom);
    drawn[n] = std::move(seen);
}

bool fldtree::paint(os::Win win, WNDpaintStruct& ps)
{
    if (!ps.dc)
        return true;
    // The last column reaches the window's right edge.
    if (columnCount() >= 1) {
        qrect client;
        WNDgetClientRect(win, &client);
        const int32_t right = client.right - client.left + 1 + scrollOffset();
        int16_t& last = positions[size_t(columnCount())];
        if (last < right) {
            last = int16_t(std::min<int32_t>(right, 32767));
            syncColumnWidths();
        }
    }
    fldlist::paint(win, ps);
    // The header goes over the rows, and the resize line over both, so this order matters.
    if (!headerHidden) {
        qrect client;
        WNDgetClientRect(win, &client);
        drawHeader(ps.dc, client);
    }
    if (resizing && resizeColumn >= 0)
        drawResizeLine(ps.dc, resizeX);
    return true;
}

bool fldtree::scroll(os::Win win, uint32_t message, int code, int32_t position, bool report)
{
    const bool moved = fldlist::scroll(win, message, code, position, report);
    // The header sits in the same window: what scrolled under it is painted again.
    if (moved && topMargin())
        invalidateRect(nullptr);
    return moved;
}

// ---- the header

void fldtree::drawHeader(os::Dc* dc, const qrect& client)
{
    qrect strip{client.left, client.top, client.right, client.top + headerHeight - 1};
    // Without headings the strip is still drawn, as one blank button over the full width.
    if (headings.empty()) {
        GDIdrawHeadingButton(dc, &strip, GDIface3d, headingColour, headingAlways | headingNoSort);
        return;
    }
    qfnt font = FLDfontOf(this);
    os::Handle handle = GDIcreateFont(&font, uint8_t(textSpec.style | (boldHeadings ? 1 : 0)));
    os::Handle old = dc->selectObject(handle);
    dc->setBkMode(os::BkTransparent);
    const int32_t offset = scrollOffset();
    for (int32_t c = 1; c <= columnCount(); ++c) {
        qrect r{client.left + positions[size_t(c - 1)] - offset, strip.top,
                client.left + positions[size_t(c)] - offset - 2, strip.bottom};
        int32_t allowance = 0;
        // The last heading is stretched to the window's edge so that no gap is left. If the window
        // has the vertical scroll style, its text is also kept 2 * hUnit away from that edge.
        if (c == columnCount()) {
            r.right = std::max(r.right, client.right);
            if (os::Win win = FLDgetHwnd(this); win && (WNDgetWindowLong(win, -16) & FLDstyleVScroll))
                allowance = 2 * hUnit;
        }
        // A column of width 0 has its right edge left of its left edge and is skipped.
        if (r.left <= r.right)
            drawHeading(dc, r, c, allowance);
    }
    // The old font is selected again before the created one is deleted, since a selected font must
    // not be deleted.
    dc->selectObject(old);
    GDIdeleteObject(handle);
}

void fldtree::drawHeading(os::Dc* dc, const qrect& r, int32_t column, int32_t allowance)
{
    const treeheading* h = column >= 1 && column <= columnCount() ? headings[size_t(column - 1)].get() : nullptr;
    const bool pressed = h && h->pressed;
    qrect button = r;
    GDIdrawHeadingButton(dc, &button, GDIface3d, headingColour, 0x420 | (pressed ? headingPressed : 0));
    if (!h || h->text.empty())
        return;
    qrect clip;
    GDIgetClipRect(dc, &clip);
    qrect box{r.left + 2, r.top, r.right - 2, r.bottom};
    GDIintersectClipRect(dc, &box);
    GDIsetTextColor(dc, headingTextColour == TREEdefaultColour ? textSpec.colour : headingTextColour);
    qfnt font = FLDfontOf(this);
    const uint8_t a = alignmentOf(column, true);
    // The allowance matters only to text placed by the right edge, so left-aligned headings keep
    // the full box.
    const int32_t right = a == alignLeft ? box.right : box.right - allowance;
    const int32_t fontHeight = GDIfontHeight(&font);
    // Centres the text, rounding down: a strip of 22 pixels and a font of 16 give 7 / 2 = 3. A
    // pressed heading moves its text 1 pixel right and down.
    int32_t top = r.top + (r.bottom - r.top + 1 - fontHeight + 1) / 2;
    top += pressed ? 1 : 0;
    GDIdrawText(dc, alignedX(a, box.left, right, widthOf(h->text, font)) + (pressed ? 1 : 0), top, h->text.data(),
                uint16_t(h->text.size()), 0);
    GDIsetClipRect(dc, &clip);
}

// ---- columns

int32_t fldtree::defaultWidth()
{
    // 0 stands for a width not yet chosen; the first call fills it in and later calls return the
    // same value.
    if (defaultColumnWidth == 0)
        defaultColumnWidth = TREEfirstDefaultWidth;
    return defaultColumnWidth;
}

// Appends a column at the right. A call beyond TREEmostColumns is ignored, the text is cut to
// TREEheadingMost, and the new right edge is the previous one plus the width, held to
// TREEwidthMost.
void fldtree::addColumn(const std::string& text, int32_t width)
{
    if (columnCount() >= TREEmostColumns)
        return;
    auto h = std::make_unique<treeheading>();
    h->text = text.substr(0, TREEheadingMost);
    h->width = int16_t(std::clamp(width, 0, TREEwidthMost));
    headings.push_back(std::move(h));
    const size_t n = headings.size();
    positions[n] = int16_t(std::min<int32_t>(positions[n - 1] + headings.back()->width, TREEwidthMost));
}

void fldtree::clearColumns()
{
    headings.clear();
    std::fill(positions.begin(), positions.end(), 0);
}

// Takes positions as the truth and derives each width from two neighbouring edges. Needed after
// positions were changed directly, as in paint.
void fldtree::syncColumnWidths()
{
    for (size_t n = 1; n <= headings.size(); ++n)
        headings[n - 1]->width = int16_t(positions[n] - positions[n - 1]);
}

// Replaces all columns. Each one is written as text, an optional comma and width, and a closing
// plus sign; anything after the last plus is dropped. Widths count in widths of "W": with a W of 9
// pixels, "Name,20+Size+" makes a column of 180 and one of the default width.
void fldtree::setColumnsFromText(const std::string& text)
{
    clearColumns();
    qfnt font = FLDfontOf(this);
    const int32_t unit = GDItextWidth("W", 1, &font);
    std::string rest = text;
    for (size_t plus = rest.find('+'); plus != std::string::npos; plus = rest.find('+')) {
        std::string part = rest.substr(0, plus);
        int32_t width = defaultWidth();
        const size_t comma = part.find(',');
        if (comma != std::string::npos) {
            const std::string number = part.substr(comma + 1);
            // A width that does not begin with a digit, a negative one included, leaves the
            // default in place.
            if (!number.empty() && std::isdigit(static_cast<unsigned char>(number[0])))
                width = std::atoi(number.substr(0, 9).c_str()) * unit;
            part.erase(comma);
        }
        addColumn(part, width);
        rest.erase(0, plus + 1);
    }
    if (FLDgetHwnd(this))
        invalidateRect(nullptr);
}

void fldtree::setupColumns()
{
    defaultWidth();
    if (headings.empty())
        addColumn("", defaultColumnWidth);
    // The first column shrinks to three quarters and every edge moves by the same d, so later
    // columns keep their widths. Edges 0, 100, 180 become 0, 75, 155, with d = -25.
    headings[0]->width = int16_t(headings[0]->width * 3 / 4);
    const int32_t d = positions[0] + headings[0]->width - positions[1];
    for (size_t n = 1; n <= headings.size(); ++n)
        positions[n] = int16_t(positions[n] + d);
    optionsC |= LSTcPaintsAll;
    headerHidden = false;
    columnsSetUp = true;
    invalidateRect(nullptr);
}

void fldtree::setColumnCount(int32_t count)
{
    // Runs only in design mode, on the first step from at most one column to several; columnsSetUp
    // keeps it from shrinking the first column again.
    if (inDesign() && columnCount() <= 1 && count >= 2 && !columnsSetUp)
        setupColumns();
    if (count < columnCount()) {
        headings.resize(size_t(count));
        // Entry count is the right edge of the last column kept, so clearing starts one after it.
        std::fill(positions.begin() + count + 1, positions.end(), int16_t(0));
    }
    while (columnCount() < count)
        addColumn("", defaultWidth());
    syncColumnWidths();
    setScrollRange(true);
    invalidateRect(nullptr);
}

// Takes x in content coordinates, with the scroll offset already added. The right edge of the last
// column is no divider. Where two lie within TREEdividerSlop the left one is found.
int32_t fldtree::dividerAt(int32_t x) const
{
    for (int32_t n = 1; n < columnCount(); ++n)
        if (std::abs(x - positions[size_t(n)]) <= TREEdividerSlop)
            return n;
    return -1;
}

// Takes x in window coordinates, unlike dividerAt. A point past the last edge counts as the last
// column; without columns the result is 0.
int32_t fldtree::columnAtX(int32_t x)
{
    const int32_t content = x + scrollOffset();
    for (int32_t n = 1; n <= columnCount(); ++n)
        if (content < positions[size_t(n)])
            return n;
    return columnCount();
}

std::string fldtree::headingsText() const
{
    return LSTtitlesText(headings, [](const treeheading& h) { return h.text; });
}

void fldtree::setHeadings(const std::string& text)
{
    LSTassignTitles(headings, text, TREEheadingMost, [](treeheading& h, const std::string& title) { h.text = title; });
    invalidateRect(nullptr);
}

std::string fldtree::widthsText() const
{
    return LSTnumbersText(headings, [](const treeheading& h) { return h.width; });
}

void fldtree::setWidths(const std::string& text)
{
    const std::vector<std::string> parts = LSTsplitText(text, ',');
    for (size_t i = 0; i < headings.size(); ++i) {
        headings[i]->width = int16_t(LSTwidthPart(parts, i, defaultWidth(), TREEwidthMost));
        // Each edge builds on the one just set, so the columns have to be gone through from left
        // to right.
        positions[i + 1] = int16_t(std::min<int32_t>(positions[i] + headings[i]->width, TREEwidthMost));
    }
    setScrollRange(true);
    invalidateRect(nullptr);
}

uint8_t fldtree::ownAlignment() const
{
    return textSpec.property == 1 ? alignRight : textSpec.property == 2 ? alignCentre : alignLeft;
}

// alignTarget decides what columnAlign governs: 0 headings and cells, 1 cells only, 2 headings
// only, with the cells then following defaultAlign. Any other value, and the code TREEalignOwn,
// fall back to the field's own alignment.
uint8_t fldtree::alignmentOf(int32_t column, bool heading) const
{
    if (column < 1 || column > TREEmostColumns)
        return ownAlignment();
    uint8_t code = TREEalignOwn;
    if (heading)
        code = alignTarget == 0 || alignTarget == 2 ? columnAlign[size_t(column - 1)] : TREEalignOwn;
    else
        code = alignTarget == 2 ? defaultAlign[size_t(column - 1)]
               : alignTarget == 0 || alignTarget == 1 ? columnAlign[size_t(column - 1)]
                                                      : TREEalignOwn;
    // While a column is edited its text starts at the left, where the editor stands.
    if (!heading && editor && editor->column == column && column > 1)
        code = alignLeft;
    return code == TREEalignOwn ? ownAlignment() : code;
}

// ---- dragging a divider

bool fldtree::headerMouse(os::Win win, uint32_t message, const qkey& key, qpoint point)
{
    const int32_t x = point.x + scrollOffset();
    if (message == FLDmLeftDown || message == FLDmLeftDouble) {
        const int32_t d = (columnsResizable || inDesign()) ? dividerAt(x) : -1;
        if (d < 0)
            return true;
        // With Shift the drag sizes the column to the right of the divider instead of the one to
        // its left.
        const int32_t column = key.isShift() ? d + 1 : d;
        qrect client;
        WNDgetClientRect(win, &client);
        resizeColumn = int16_t(column - 1);
        // The limits are in content coordinates like x: the sized column's left edge plus a
        // minimum, and the window's right edge.
        resizeMinX = positions[size_t(column - 1)] + TREEresizeMinimum;
        resizeMaxX = client.right + scrollOffset();
        resizeStartX = resizeX = x;
        resizing = true;
        invalidateResizeLine(resizeX);
        WNDsetCapture(win, 1);
        return true;
    }
    if (!resizing || !WNDhasCapture(win, 1))
        return false;
    if (message == FLDmMouseMove) {
        moveResizeLine(resizeX, x, resizeMinX, resizeMaxX);
        return true;
    }
    if (message == FLDmLeftUp) {
        WNDreleaseCapture(1);
        // endResize reads resizeColumn and resizeX, so it must come before the drag state is
        // cleared.
        endResize();
        resizing = false;
        resizeColumn = -1;
        return true;
    }
    return false;
}

// Applies the distance dragged, not the final x, so a press slightly beside the divider causes no
// jump. Every edge from the sized column on moves along: column 2 of 0, 100, 180, 260 dragged by
// 20 gives 0, 100, 200, 280, and only its width changes. No movement changes nothing.
void fldtree::endResize()
{
    invalidateResizeLine(resizeX);
    const int32_t d = resizeX - resizeStartX;
    if (resizeColumn < 0 || d == 0)
        return;
    for (size_t n = size_t(resizeColumn) + 1; n <= headings.size(); ++n)
        positions[n] = int16_t(positions[n] + d);
    headings[size_t(resizeColumn)]->width = int16_t(headings[size_t(resizeColumn)]->width + d);
    setScrollRange(true);
    invalidateRect(nullptr);
}

void fldtree::setThemeMode(int32_t mode, bool force)
{
    if (mode == themeMode && !force)
        return;
    themeMode = mode;
    // No visual styles here: themed drawing is on only when asked for.
    themed = mode == 2;
    hotNode = nullptr;
    lastClicked = nullptr;
}

// ---- tooltips

bool fldtree::tooltip(FLDtipRequest& request)
{
    if (request.ready)
        return false;
    const qpoint p{int16_t(request.x), int16_t(request.y)};
    const int32_t row = lineAtPoint(p);
    TREEnode* node = nodeOfRow(row);
    if (!node || node->text.empty())
        return false;
    qrect r = textRect(row, node);
    std::string text = node->text;
    int32_t column = 1;
    // A node without column values is tested by its own text, wherever the point lies in the row.
    if (columnCount() >= 2 && node->columnValues) {
        column = columnAtX(p.x);
        if (column > 1) {
            r = columnRect(row, node, column, false);
            text = node->columnText(column);
        }
    }
    qrect client;
    WNDgetClientRect(FLDgetHwnd(this), &client);
    int32_t right = client.right;
    // The text is cut by the window or by its column's edge, whichever comes first. With the
    // window ending at 299, the column at 200 and the text starting at 60, there are 140 pixels,
    // so a text of 150 gets a tooltip.
    if (columnCount() >= 1)
        right = std::min(right, positions[size_t(column)] - scrollOffset());
    const int32_t width = widthOf(text, FLDfontOf(this));
    if (text.empty() || width <= right - r.left) {
        // Clears the request's text as well, so that no earlier tip text stays in it.
        request.text.clear();
        return false;
    }
    request.give(text, r.left, r.top, r.right, r.bottom, r.top + lineHeight);
    return true;
}
