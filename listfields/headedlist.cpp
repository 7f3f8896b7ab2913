// The headed list box: columns and their edges, the text of lines and cells, painting lines in
// columns under the header. The header's mouse, the properties and the field record are in
// headerinput.cpp. See headedlist.h.
#include "listfields/headedlist.h"

#include <algorithm>
#include <cstdlib>

#include "fields/eventproc.h"
#include "fields/fldnums.h"
#include "fields/paint.h"
#include "fields/tree.h"
#include "library/icons.h"
#include "os/scrollbar.h"
#include "platform/gdibutton.h"
#include "platform/gdicolours.h"
#include "platform/gditext.h"
#include "platform/wnd.h"
#include "rows/qlist.h"
#include "values/fldval.h"

namespace {

// Lays out a list box in columns and draws its headings and lines. `edges` holds the running sum
// of the visible widths, starting at 0 and with one entry more than `columns`, so a changed width
// or visibility needs relayoutColumns before drawing or hit tests. For a line on screen
// getLineText builds the text with tabs between cells, getCellText cuts out one cell, and
// drawLineContent aligns, clips and draws it. Column numbers are one-based for texts and
// zero-based for edges, alignment and headings.
constexpr uint32_t ownTextColour = 0x80000031u;
constexpr int32_t cellRightGap = 5;
constexpr uint32_t headingAlways = 0x20, headingPressed = 0x01, headingNoSort = 0x400, headingDescending = 0x200,
                   headingLastClicked = 0x40;
// The drawn sort triangle and the divider drag line.
constexpr uint32_t sortMarkColour = 0x80000010u;
constexpr int32_t sortMarkHalfWidth = 4;

// The text of a list cell (OS characters, at most 255).
std::string cellValue(qlist* l, int32_t row, int column)
{
    if (!l || column > l->colCount())
        return {};
    fldval cell;
    l->getColVal(row, column, fftChar, 0, cell);
    const unsigned char* data = nullptr;
    int32_t length = 0;
    cell.getCharData(STRtagOs, data, length);
    return data && length > 0 ? std::string(reinterpret_cast<const char*>(data), size_t(std::min(length, 255)))
                              : std::string();
}

int hexValue(const std::string& s, size_t from, size_t count, bool& ok)
{
    int value = 0;
    ok = from + count <= s.size();
    for (size_t i = 0; ok && i < count; ++i) {
        const char c = s[from + i];
        const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        ok = d >= 0;
        value = value * 16 + d;
    }
    return ok ? value : 0;
}

// The parameter length of an escape code: in binary form, and in the hexadecimal form of styled text.
size_t parameterLength(int code, bool styled)
{
    // Styled text writes a parameter as eight hexadecimal digits and a '#', nine characters; code
    // 12 takes twice that. A code not listed has length 0, so stepEscape passes the escape and its
    // code alone.
    if (styled) {
        if (code == 12)
            return 18;
        return (code >= 1 && code <= 6) || (code >= 8 && code <= 11) || code == 13 ? 9 : 0;
    }
    switch (code) {
    case 2: return 1;
    case 1: case 3: case 4: case 5: case 8: case 9: case 10: case 13: case 12: return 4;
    case 6: return 6;
    case 11: return 2;
    default: return 0;
    }
}

}  // namespace

// ---- columns

hlcolumn::hlcolumn(const std::string& t, int32_t w, bool pressed)
    : title(t.substr(0, HLtitleMost)), width(int16_t(w)), flags(uint8_t(HLcolVisible | (pressed ? HLcolPressed : 0)))
{
}

void hlcolumn::setTitle(const std::string& text)
{
    title = text.substr(0, HLtitleMost);
    if (title.empty())
        flags &= uint8_t(~HLcolMayHide);
}

void hlcolumn::setVisible(bool on)
{
    // Without this test, hiding a hidden column would save its width of 0 and lose the real one. A
    // width of 80 moves to savedWidth on hiding and back on showing; the edges are left to
    // relayoutColumns.
    if (on == visible())
        return;
    flags = uint8_t(on ? flags | HLcolVisible : flags & ~HLcolVisible);
    if (on) {
        width = savedWidth;
        savedWidth = 0;
    } else {
        savedWidth = width;
        width = 0;
    }
}

fldhlist::fldhlist(const FLDCREATE* record) : fldboundlist(record)
{
    modeFlags &= uint8_t(~LSTmSync);
    // Until a data name gives it one, the field shows a list of its own.
    setList(nullptr, true);
    optionsC = uint8_t((optionsC | LSTcPaintsAll | LSTcOffscreen) & ~LSTcStyledText);
    // The headings follow the pointer wherever hot tracking applies.
    stateFlags |= FLDsHotTracks;
    kind = FLDkindHeadedList;
}

fldhlist* LSTasHeadedList(fldbasic* field) { return dynamic_cast<fldhlist*>(field); }

// The result is the column count, which is also the new column's one-based number; at the limit
// nothing is added and the count stays. Widths 50 and 70 make the edges 0, 50, 120.
int32_t fldhlist::addColumn(const std::string& title, int32_t width)
{
    if (columnCount() >= HLmostColumns)
        return columnCount();
    columns.push_back(std::make_unique<hlcolumn>(title, width, false));
    if (columns.size() == 1)
        columns.back()->flags |= HLcolLastClicked;
    edges.resize(columns.size() + 1);
    edges[columns.size()] = int16_t(edges[columns.size() - 1] + width);
    return columnCount();
}

void fldhlist::clearColumns()
{
    columns.clear();
    headingStyles.clear();
    // One edge of 0 must remain: horizontalUnits reads the last edge, and the next column starts
    // there.
    edges.assign(1, 0);
}

// Replaces the columns by those in the text, each a title, an optional comma and width, and a
// closing '+'. Widths count in 'W's: with a 'W' of 12, "Name,10+Size+" gives Name 120 and Size
// defaultWidth. Text after the last '+' is ignored.
void fldhlist::setColumnWidths(const std::string& text)
{
    clearColumns();
    qfnt font = FLDfontOf(this);
    const int32_t w = GDItextWidth("W", 1, &font);
    std::string rest = text;
    for (size_t p = rest.find('+'); p != std::string::npos; p = rest.find('+')) {
        std::string part = rest.substr(0, std::min<size_t>(p, HLtitleMost));
        int32_t width = defaultWidth;
        const size_t comma = part.find(',');
        if (comma != std::string::npos && comma + 1 < part.size()) {
            width = int32_t(std::atoi(part.substr(comma + 1, 15).c_str())) * w;
            part.erase(comma);
        }
        addColumn(part, width);
        rest.erase(0, p + 1);
    }
    if (FLDgetHwnd(this))
        relayoutColumns();
}

// The reverse of relayoutColumns: here the edges are right and the widths follow. A hidden column
// has two equal edges and so keeps its width of 0.
void fldhlist::syncColumnWidths()
{
    for (size_t i = 0; i < columns.size(); ++i)
        columns[i]->width = int16_t(edges[i + 1] - edges[i]);
}

void fldhlist::relayoutColumns()
{
    // A hidden column adds nothing, so its two edges coincide: widths 50, hidden, 70 give 0, 50,
    // 50, 120.
    edges.resize(columns.size() + 1);
    for (size_t i = 0; i < columns.size(); ++i)
        edges[i + 1] = int16_t(edges[i] + (columns[i]->visible() ? columns[i]->width : 0));
    setScrollRange(true);
    invalidateRect(nullptr);
}

int32_t fldhlist::lastVisibleColumn() const
{
    for (int32_t i = columnCount() - 1; i >= 0; --i)
        if (columns[size_t(i)]->visible())
            return i;
    return -1;
}

int32_t fldhlist::horizontalUnits() const
{
    // Rounded up, so that a last partial unit can be scrolled to: 121 with a unit of 8 gives 16.
    const int32_t unit = std::max(hUnit, 1);
    return (edges.back() + unit - 1) / unit;
}

void fldhlist::setScrollRange(bool redraw)
{
    fldboundlist::setScrollRange(redraw);
    if (os::Win win = FLDgetHwnd(this)) {
        os::ScrollInfo across;
        across.mask = os::sif::range | os::sif::page;
        across.min = 1;
        across.max = std::max(horizontalUnits(), 1);
        across.page = pageUnits(false);
        os::scrollSetInfo(win, os::bar::horz, across, redraw);
    }
}

uint8_t fldhlist::alignmentOf(int32_t column, bool heading) const
{
    // Mode 0 uses alignA for headings and cells, mode 1 for cells alone, mode 2 for headings
    // alone. Cells not using alignA take alignB; headings then take the field's own alignment, as
    // does a column whose code is HLalignOwn.
    const bool tableA = heading ? (alignMode == 0 || alignMode == 2) : (alignMode == 0 || alignMode == 1);
    uint8_t code = HLalignOwn;
    if (column >= 0 && column < HLmostColumns)
        code = heading ? (tableA ? alignA[size_t(column)] : HLalignOwn) : (tableA ? alignA : alignB)[size_t(column)];
    return code == HLalignOwn ? ownAlignment() : code;
}

uint8_t fldhlist::ownAlignment() const
{
    return textSpec.property == 1 ? HLalignRight : textSpec.property == 2 ? HLalignCentre : HLalignLeft;
}

// Gives the one-based number of the column that the divider at x closes, or -1. The first match
// wins, so with edges 0, 50, 50, 120 a hit at 50 means column 1 and not the hidden column 2.
int32_t fldhlist::edgeAt(int32_t x) const
{
    for (int32_t e = 1; e <= lastVisibleColumn() + 1; ++e)
        if (std::abs(x - edges[size_t(e)]) <= HLdividerSlop)
            return e;
    return -1;
}

// Zero-based, and a divider's position belongs to the column on its left: with edges 0, 50, 120 x
// = 50 gives 0, while columnUnder picks the second column. Right of the last edge the last visible
// column answers, as its heading reaches the window's edge.
int32_t fldhlist::columnAt(int32_t x) const
{
    const int32_t last = lastVisibleColumn();
    for (int32_t i = 0; i <= last; ++i)
        if (columns[size_t(i)]->width > 0 && x > edges[size_t(i)] && x <= edges[size_t(i) + 1])
            return i;
    return last >= 0 && x > 0 ? last : -1;
}

// ---- texts

int32_t fldhlist::stepEscape(const std::string& text, size_t& position, bool styled, std::string* out)
{
    // `position` stands on the escape and is moved behind it and its parameters, at most to the
    // end of the text. The result is the target of a column jump, or -1 for another code or an
    // escape that is cut short.
    const size_t start = position;
    if (position + 1 >= text.size()) {
        position = text.size();
        return -1;
    }
    const int code = static_cast<unsigned char>(text[position + 1]);
    const size_t params = position + 2;
    if (code == HLcolumnJump) {
        // A jump that does not read is stepped over as the escape and its code alone.
        if (styled) {
            bool ok = false;
            const int column = hexValue(text, params, 8, ok);
            if (!ok || params + 8 >= text.size() || text[params + 8] != '#') {
                position = params;
                return -1;
            }
            position = params + 9;
            return column;
        }
        if (params + 2 > text.size()) {
            position = std::min(params, text.size());
            return -1;
        }
        position = params + 2;
        // Low byte first: the bytes 2 and 1 give 2 + 256 = 258.
        return static_cast<unsigned char>(text[params]) | (static_cast<unsigned char>(text[params + 1]) << 8);
    }
    position = std::min(params + parameterLength(code, styled), text.size());
    if (out)
        out->append(text, start, position - start);
    return -1;
}

std::string fldhlist::getLineText(int32_t n)
{
    qlist* l = getList();
    if (textFromLineText && !columnsRegardless)
        return fldboundlist::getLineText(n);
    if (!l || n < 1 || n > l->rowCount())
        return {};
    // The cell under the in-place editor is left out of its line while the editor is open.
    const int32_t edited = n == editedLine ? editedColumn : 0;
    // With no calculation and nothing that asks for columns, the line is the first column's value
    // without tabs.
    if (!calcHeld && calc.tokens.empty() && !columnsRegardless && !alwaysColumns)
        return edited == 1 ? std::string() : cellValue(l, n, 1);
    if (calc.tokens.empty()) {
        std::string text;
        for (int32_t c = 1; c <= columnCount(); ++c) {
            if (c > 1)
                text += '\t';
            // The tab is written even for the edited cell, so that the cells behind it keep their
            // columns.
            if (c != edited)
                text += cellValue(l, n, c);
        }
        return text.substr(0, 255);
    }
    std::string text = calc.evaluateOnLine(l, n);
    if (edited > 0) {
        // A calculated line keeps its columns: the edited one's characters become spaces.
        size_t p = 0;
        // Walks past edited - 1 tabs, for column 3 past two. A line with fewer tabs has no such
        // cell and stays as it is.
        for (int32_t tabs = 0; tabs < edited - 1 && p != std::string::npos; ++tabs)
            p = text.find('\t', p) == std::string::npos ? std::string::npos : text.find('\t', p) + 1;
        if (p != std::string::npos)
            for (; p < text.size() && text[p] != '\t'; ++p)
                text[p] = ' ';
    }
    return text;
}

std::string fldhlist::getSearchText(int32_t n)
{
    std::string text = getLineText(n);
    if (!(optionsC & LSTcStyledText))
        return text;
    // Marks and tabs are taken out so that a search compares the visible characters.
    text = LSTwithoutStyleMarks(text);
    text.erase(std::remove(text.begin(), text.end(), '\t'), text.end());
    return text;
}

// Cuts one cell out of the line's text: from a, tab, b, tab, c column 3 passes two tabs and gives
// c. A line that ends before the column is reached gives an empty text.
std::string fldhlist::getCellText(int32_t line, int32_t column, bool strip)
{
    const std::string text = getLineText(line);
    const bool styled = optionsC & LSTcStyledText;
    size_t p = 0;
    // To the start of the column: tabs count columns, a jump to the column before it ends the search.
    for (int32_t passed = 0; passed < column - 1;) {
        if (p >= text.size())
            return {};
        if (text[p] == '\t') {
            ++passed;
            ++p;
        } else if (text[p] == HLescape) {
            // A jump holds a zero-based column, so column - 1 means this one. Escapes are stepped
            // over whole, because a parameter byte may equal a tab and must not count as one.
            if (stepEscape(text, p, styled, nullptr) == column - 1)
                break;
        } else {
            ++p;
        }
    }
    std::string out;
    const size_t first = p;
    while (p < text.size() && text[p] != '\t') {
        if (text[p] != HLescape) {
            out += text[p++];
            continue;
        }
        const size_t at = p;
        const int32_t jump = stepEscape(text, p, styled, &out);
        // A jump ends the cell, unless it opens the cell and jumps to this very column.
        if (jump >= 0 && !(at == first && jump == column - 1))
            break;
    }
    return strip ? LSTwithoutStyleMarks(out) : out;
}

// ---- painting

void fldhlist::drawLineContent(os::Dc* dc, const qrect& r, int32_t n, bool highlighted)
{
    LSTdrawnLine seen;
    seen.line = n;
    seen.highlighted = highlighted;
    seen.focus = FLDglobals().focus == this && n == current && !inDesign() && !(optionsC & LSTcCurrentCounts);
    // With a name column only the name's text takes the highlight and the focus frame.
    qrect limit = r;
    const bool named = !highlightLimit(limit);
    const qrect lit = named ? nameTextRect(n, r) : r;
    // The whole line gets its plain background first, since the highlight then covers the name's
    // text alone.
    if (highlighted && named)
        fldboundlist::fillLineBackground(dc, r, false);
    if (highlighted)
        FLDfillHighlight(this, dc, lit);
    seen.text = inDesign() ? std::string() : getLineText(n);
    const int32_t last = lastVisibleColumn() + 1;
    qfnt font = FLDfontOf(this);
    int32_t y = 0;
    os::Handle old = 0;
    os::Handle handle = beginLineText(dc, r, highlighted && !named, y, old);
    qrect clip;
    GDIgetClipRect(dc, &clip);
    for (int32_t c = 1; c <= last && !seen.text.empty(); ++c) {
        hlcolumn& column = *columns[size_t(c - 1)];
        // A hidden column still gets an empty entry, so that seen.cells stays in step with the
        // columns.
        if (!column.visible() || column.width <= 0) {
            seen.cells.emplace_back();
            continue;
        }
        std::string cell = getCellText(n, c, true);
        qrect box{r.left + edges[size_t(c - 1)], r.top, r.left + edges[size_t(c)] - cellRightGap, r.bottom};
        // The last column reaches the right edge when nothing needs scrolling across.
        if (c == last)
            box.right = std::max(box.right, r.right);
        const int32_t width = GDItextWidth(cell.data(), uint16_t(std::min<size_t>(cell.size(), 65535)), &font);
        int32_t x = box.left + textIndent;
        // Centred text in a box from 0 to 99 with a width of 40 starts at (100 - 40) / 2 = 30.
        // Right-aligned text ends at the box and ignores textIndent.
        if (const uint8_t a = alignmentOf(c - 1, false); a == HLalignRight)
            x = box.right - width;
        else if (a == HLalignCentre)
            x = box.left + (box.right - box.left + 1 - width) / 2;
        // The clip is reset before it is narrowed again; intersected with the previous column's
        // box it would leave nothing to draw in.
        GDIsetClipRect(dc, &clip);
        GDIintersectClipRect(dc, &box);
        // beginLineText was told that a line with a name column is not highlighted, so the text
        // colour is chosen here for each column.
        if (named && highlighted)
            GDIsetTextColor(dc, c == nameColumn ? getHighlightColour() : textSpec.colour);
        GDIdrawText(dc, x, y, cell.data(), uint16_t(std::min<size_t>(cell.size(), 65535)), 0);
        seen.cells.push_back(std::move(cell));
    }
    GDIsetClipRect(dc, &clip);
    endLineText(dc, handle, old);
    // Column lines, dotted, between the visible columns.
    if ((optionsC & LSTcPaintsAll) && last > 0)
        for (int32_t j = 1; j < last; ++j)
            FLDdrawLine(dc, 0x80000034u, r.left + edges[size_t(j)] - 1, r.top, r.left + edges[size_t(j)] - 1, r.bottom);
    if (seen.focus)
        FLDdrawLineFocus(this, FLDgetHwnd(this), dc, lit, highlighted, false);
    if (n == dropLine)
        FLDdrawLine(dc, 0, r.left, r.top, r.right, r.top);
    drawn[n] = std::move(seen);
}

qrect fldhlist::nameTextRect(int32_t n, const qrect& line)
{
    qrect r = line;
    if (nameColumn < 1 || nameColumn > columnCount())
        return r;
    // As wide as the name's text and a little more, at most the column.
    qfnt font = FLDfontOf(this);
    qlist* l = getList();
    // Read straight from the list and not through getLineText, so the area keeps its width while
    // the name is being edited.
    const std::string text = l && n >= 1 && n <= l->rowCount() ? cellValue(l, n, nameColumn) : std::string();
    const int32_t width = text.empty() ? 0 : GDItextWidth(text.data(), uint16_t(std::min<size_t>(text.size(), 65535)), &font) + 4;
    r.left = line.left + edges[size_t(nameColumn - 1)];
    r.right = r.left + std::min<int32_t>(width, columns[size_t(nameColumn - 1)]->width) - 1;
    return r;
}

// True means that the whole line takes the highlight; false means that a name column exists and r
// now ends at its right edge.
bool fldhlist::highlightLimit(qrect& r)
{
    if (nameColumn < 1 || nameColumn > columnCount())
        return true;
    r.right = r.left + edges[size_t(nameColumn)] - 1;
    return false;
}

bool fldhlist::isOutsideHotArea(int32_t n, qpoint p)
{
    if (nameColumn < 1 || nameColumn > columnCount())
        return false;
    const qrect r = nameTextRect(n, lineRect(n));
    // The row's rectangle does not follow the scrolling across, so the pointer is moved into the
    // columns' coordinates instead.
    const int32_t x = p.x + scrollOffset();
    return x < r.left || x > r.right;
}

void fldhlist::paintHeadings(os::Dc* dc, const qrect& client)
{
    const int32_t offset = scrollOffset();
    const int32_t last = lastVisibleColumn();
    if (last < 0) {
        paintHeading(dc, qrect{client.left, client.top, client.right, client.top + headerHeight - 1}, -1);
        return;
    }
    qfnt font = FLDfontOf(this);
    os::Handle handle = GDIcreateFont(&font, uint8_t(textSpec.style | (boldHeader ? 1 : 0)));
    os::Handle old = dc->selectObject(handle);
    dc->setBkMode(os::BkTransparent);
    for (int32_t i = 0; i <= last; ++i) {
        qrect r{client.left + edges[size_t(i)] - offset, client.top, client.left + edges[size_t(i) + 1] - offset - 1,
                client.top + headerHeight - 1};
        if (i == last)
            r.right = std::max(r.right, client.right);
        // A hidden column has equal edges, which puts its right one less than its left, and so it
        // is skipped.
        if (r.left <= r.right)
            paintHeading(dc, r, i);
    }
    // GDI does not delete a font that is still selected, so the old one goes back first.
    dc->selectObject(old);
    GDIdeleteObject(handle);
}

void fldhlist::paintHeading(os::Dc* dc, qrect r, int32_t column)
{
    if (column < 0 || column >= columnCount()) {
        GDIdrawHeadingButton(dc, &r, ownTextColour, headerColour, headingAlways | headingNoSort);
        return;
    }
    const uint32_t text = headerTextColour == ownTextColour ? textSpec.colour : headerTextColour;
    const int32_t i = column;
    hlcolumn& c = *columns[size_t(i)];
    qfnt font = FLDfontOf(this);
    qrect clip;
    GDIgetClipRect(dc, &clip);
    uint32_t flags = headingAlways | (c.flags & HLcolPressed ? headingPressed : 0);
    // The last clicked heading is marked only while there is no sort column.
    if (clickable && (c.flags & HLcolLastClicked) && sortColumn < 0)
        flags |= headingLastClicked;
    flags |= i == sortColumn ? (sortDescending ? headingDescending : 0) : headingNoSort;
    if (i == hotColumn && hotTrackingApplies())
        flags |= GDIbuttonHot;
    GDIdrawHeadingButton(dc, &r, ownTextColour, headerColour, flags);
    // A narrow heading or one without a title shows no sort indicator; a wider one keeps its
    // right end for it.
    if (!(flags & headingNoSort) && (c.getTitle().empty() || r.right - r.left + 1 < HLsortMinimumWidth))
        flags |= headingNoSort;
    qrect box{r.left + 2, r.top, r.right - 2, r.bottom};
    // The sort mark's space is taken before the title is aligned and clipped, so a long title ends
    // in front of it.
    if (!(flags & headingNoSort))
        box.right -= HLsortBox;
    GDIintersectClipRect(dc, &box);
    GDIsetTextColor(dc, text);
    // A heading style of its own: the header font with those style bits added.
    const uint8_t own = size_t(i) < headingStyles.size() ? headingStyles[size_t(i)] : 0;
    os::Handle styled = own ? GDIcreateFont(&font, uint8_t(textSpec.style | (boldHeader ? 1 : 0) | own)) : 0;
    os::Handle before = styled ? dc->selectObject(styled) : 0;
    const int32_t shift = (c.flags & HLcolPressed) ? 1 : 0;
    const int32_t width = GDItextWidth(c.getTitle().data(), uint16_t(c.getTitle().size()), &font);
    const uint8_t a = alignmentOf(i, true);
    int32_t x = box.left;
    if (a == HLalignRight)
        x = box.right - width;
    else if (a == HLalignCentre)
        x = box.left + (box.right - box.left + 1 - width) / 2;
    // Centred in height: a header of 24 and a font of 16 give (24 - 16 + 1) / 2 = 4. A pressed
    // heading shifts its text one unit right and down.
    GDIdrawText(dc, x + shift, r.top + (headerHeight - GDIfontHeight(&font) + 1) / 2 + shift, c.getTitle().data(),
                uint16_t(c.getTitle().size()), 0);
    if (!(flags & headingNoSort)) {
        // Directly after a left or centred title that leaves room, else in the box at the right.
        const int32_t room = box.right - box.left + 1;
        int32_t left = box.right + 1;
        if (a != HLalignRight && width < room)
            left = x + width;
        const qrect mark{left + shift, r.top + shift, left + HLsortBox - 1 + shift, r.top + headerHeight - 1 + shift};
        // The title's clip leaves out the space reserved for the mark, so the full clip must
        // return first.
        GDIsetClipRect(dc, &clip);
        drawSortIndicator(dc, mark);
    }
    if (styled) {
        dc->selectObject(before);
        GDIdeleteObject(styled);
    }
    // The next heading's face takes its whole rectangle: this one's text was clipped.
    GDIsetClipRect(dc, &clip);
}

void fldhlist::drawSortIndicator(os::Dc* dc, const qrect& box)
{
    ICNentry* e = ICNgetIcon(sortDescending ? HLiconDescending : HLiconAscending, 0, nullptr);
    // The default entry (no icon file holds the id) has no picture.
    const qrect size = ICNgetImageSize(e, 0);
    const bool drawn = e && size.right > size.left;
    if (drawn)
        ICNdraw(e, dc, box, 0, 0, false, 2, 2, -1, false);
    // Released before the return below, so that both the icon and the triangle path give the entry
    // back once.
    ICNrelease(e);
    if (drawn)
        return;
    // No icon file holds it: a small triangle, point up for ascending, down for descending.
    const int32_t cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
    // Four rows with half widths 3, 2, 1, 0. Around cy = 10 ascending puts them at y = 12, 11, 10,
    // 9, widest at the bottom; descending at 8, 9, 10, 11, widest at the top.
    for (int32_t row = 0; row < sortMarkHalfWidth; ++row) {
        const int32_t y = sortDescending ? cy - sortMarkHalfWidth / 2 + row : cy + sortMarkHalfWidth / 2 - row;
        const int32_t half = sortMarkHalfWidth - 1 - row;
        FLDdrawLine(dc, sortMarkColour, cx - half, y, cx + half, y);
    }
}

bool fldhlist::paint(os::Win win, WNDpaintStruct& ps)
{
    if (!ps.dc)
        return true;
    // The order decides what lies on top: the lines, then the headings, then the resize line and
    // the marquee.
    fldboundlist::paint(win, ps);
    if (!headerHidden) {
        qrect client;
        WNDgetClientRect(win, &client);
        paintHeadings(ps.dc, client);
    }
    if (resizeLinesShown)
        drawResizeLine(ps.dc, resizeX);
    drawMarquee(ps.dc);
    return true;
}

bool fldhlist::scroll(os::Win win, uint32_t message, int code, int32_t position, bool report)
{
    const bool moved = fldboundlist::scroll(win, message, code, position, report);
    // The header sits in the same window: what scrolled under it is painted again.
    if (moved && topMargin())
        invalidateRect(nullptr);
    return moved;
}

void fldhlist::measureHeader()
{
    qfnt font = FLDfontOf(this);
    headerHeight = GDIfontHeight(&font) + HLheaderPadding;
}

void fldhlist::createWindow(FLDCREATE& record)
{
    // The layout waits until the base has created the window, because setScrollRange sets the
    // range across only when there is a window handle.
    measureHeader();
    fldboundlist::createWindow(record);
    relayoutColumns();
}
