// print/textprintlist: the text printer's body: room on the page, cells in columns, lines, and
// whole lists printed as a text print job.
#include <algorithm>
#include <string>

#include "core/errors.h"
#include "print/job.h"
#include "print/printapi.h"
#include "print/printobjects.h"
#include "print/prinums.h"
#include "print/textprint.h"
#include "rows/qlist.h"
#include "values/fldval.h"

namespace {

// Prints rows of cells below each other and drives whole lists through that path. The current line
// is held in position and lineHeightNow: cells are added at position and may raise the line
// height, and newLine then moves past the tallest of them. Widths that growing columns reach are
// collected during a line and applied by newLine, so newLine has to follow the cells of each row.
// The list functions convert their headings and layout step by step until PRIprintList makes the
// printer, sets the columns, prints the rows and closes it.
constexpr std::uint8_t styleBold = 0x01;
constexpr std::uint8_t styleItalic = 0x02;
// The design environment's colour of inherited items (a system colour).
constexpr std::uint32_t inheritedColour = 0x80000026;
// Lines that must fit before the sub-title and the headings go into the body.
constexpr int linesForHeadings = 5;

// Both edges belong to the rectangle, so top 0 and bottom -1 give 0, the form an absent header
// area has.
std::int32_t height(const PRIrect& r) { return r.bottom - r.top + 1; }

// The geometry of the document's last page, first part; false when there is none.
bool lastPage(PRIdocument* d, PRIpagePos& pos)
{
    const std::int32_t pages = PRIdocIsValid(d) ? PRIdocPageCount(d) : 0;
    if (pages <= 0)
        return false;
    // Pages count from 1, so the page count is also the number of the last page. The caller's pos
    // is cleared first because ensureRoom passes the same one twice.
    pos = PRIpagePos{};
    pos.page = pages;
    pos.pagePart = 1;
    return PRIpageGeometry(d, pos) == 0;
}

// Values with no plain text of their own print as their text when a class context is given.
bool printsAsText(std::int32_t type)
{
    return type == fftBinary || type == fftList || type == fftItemRef || type == fftObject || type == fftObjRef ||
           type == fftConstant;
}

std::string textOf(int number)
{
    str255 t;
    ERRgetText(number, nullptr, t);
    return std::string(reinterpret_cast<const char*>(t.chars()), std::size_t(t.length()));
}

// A value's text in the program's own character set, whatever its length.
std::string internalBytes(fldval& value)
{
    const unsigned char* data = nullptr;
    std::int32_t length = 0;
    int tag = 0;
    value.getCharPtr(data, length, tag);
    if (tag != STRtagInternal) {
        str255 text;
        value.getChar(text);
        return std::string(reinterpret_cast<const char*>(text.chars()), std::size_t(text.length()));
    }
    // A negative length becomes 0 here; converted to an unsigned size it would ask for an enormous
    // string.
    return std::string(reinterpret_cast<const char*>(data), std::size_t(std::max(length, 0)));
}

}  // namespace

bool pritextobj::setColumns(const std::string& heads, const std::string& layout, bool printNow)
{
    const PRIjob* job = PRIcurrentJob();
    // The columns must be set before ensureRoom: if that starts a page, the page header prints the
    // headings from the new layout.
    if (!job || !setColumns(heads, layout, *job, (request.options & PRIoptHorizontal) != 0))
        return false;
    if (printNow && ensureRoom(linesForHeadings)) {
        newLine();
        newLine();
        PRIposition at{0, position, 0, position, 0, 0, 0, PRImodeFlow};
        // printSubtitle moves at.top only when it had something to print, and leaves position
        // alone. A changed top therefore means that a line was used and newLine has to step over
        // it.
        if (printSubtitle(at) == 0 && at.top != position)
            newLine();
        // Built afresh because newLine may have moved position past the sub-title.
        at = PRIposition{0, position, 0, position, 0, 0, 0, PRImodeFlow};
        if (printHeadings(at) == 0 && at.top != position)
            newLine();
    }
    return true;
}

bool pritextobj::ensureRoom(int lines)
{
    PRIpagePos pos;
    if (lastPage(document(), pos)) {
        // An empty header area means there is no page header to repeat, so the text runs on
        // without a page break from here.
        if (height(pos.header) <= 0)
            return true;
        // The current line counts with its real height, the others with bodyHeight, and the last
        // row is inclusive. At position 1000 with both heights 4000, five lines end at 1000 + 4000
        // + 16000 - 1 = 20999.
        const std::int64_t bottom =
            std::int64_t(position) + lineHeightNow + std::int64_t(lines > 0 ? lines - 1 : 0) * bodyHeight - 1;
        if (bottom <= pos.region.bottom)
            return true;
    }
    // Also reached when the document has no page yet, so the first call can begin page one. If no
    // page can be made, position stays where it was.
    if (PRInewPage(document()) == 0 && lastPage(document(), pos))
        position = pos.region.top;
    lineHeightNow = bodyHeight;
    return false;
}

int pritextobj::printCell(fldval& value, int column, bool bold)
{
    // Columns count from 0 here. One outside the layout prints nothing and is no error, which also
    // covers a printer whose layout was refused.
    if (column < 0 || column >= columnCount)
        return 0;
    const std::int32_t kind = columnKinds[std::size_t(column)];
    const std::int32_t left = columnLeft(column);
    PRIobject o;
    o.kind = value.type() == fftPicture ? PRIkindPicture : PRIkindText;
    o.value = &value;
    o.font = styles[2].font;
    o.just = styles[2].just;
    o.textColour = styles[2].colour;
    o.position = PRIposition{left, position, left + columnWidths[std::size_t(column)], position + bodyHeight - 1,
                             0, 0, 0, PRImodeFlow};
    o.flags1 = PRIf1GrowDown;
    o.flags2 = PRIf2KeepOnPage;
    if (kind == PRIcolGrow)
        o.flags1 |= PRIf1GrowSideways;
    if (kind == PRIcolStretch || kind == PRIcolRest)
        o.flags1 |= PRIf1Wrap;
    if (kind == PRIcolRight)
        o.just = PRIjustRight;
    // Replaces the style instead of adding to it, so a bold cell loses the italic that setEmphasis
    // may have given the cells.
    if (bold)
        o.font.style = styleBold;
    if (int e = PRIaddObject(document(), o))
        return e;
    // The object may have moved to a new page: its height counts from where it now starts.
    const std::int32_t tall = o.position.bottom - o.position.top + 1;
    // The line takes the height of its tallest cell: after cells of 4000 and 8000, newLine moves
    // down by 8000.
    if (tall > lineHeightNow)
        lineHeightNow = tall;
    const std::int32_t wide = o.position.right - o.position.left + 1;
    if (kind == PRIcolGrow && wide > columnWidths[std::size_t(column)]) {
        // Kept apart from columnWidths because columnLeft sums those: widening at once would shift
        // the cells still to come on this line against the ones already printed. The vector is
        // sized on first use, as newLine empties it.
        grownWidths.resize(columnWidths.size(), 0);
        grownWidths[std::size_t(column)] = std::max(grownWidths[std::size_t(column)], wide);
    }
    return 0;
}

int pritextobj::printCellText(const strxxx& text, int column, bool bold)
{
    fldvalbuf v;
    v.setChar(text, 0);
    return printCell(v, column, bold);
}

void pritextobj::newLine()
{
    position += lineHeightNow;
    lineHeightNow = bodyHeight;
    // grownWidths is empty when nothing grew, hence the double bound. Columns only get wider here,
    // and those to the right of a grown one start further right from the next line on.
    for (std::size_t c = 0; c < grownWidths.size() && c < columnWidths.size(); ++c)
        columnWidths[c] = std::max(columnWidths[c], grownWidths[c]);
    grownWidths.clear();
}

PRItextStyle* pritextobj::setEmphasis(bool on, int style)
{
    if (style < 0 || style > 2)
        return nullptr;
    PRItextStyle& s = styles[style];
    // The cells are plain without emphasis, while the header and the headings fall back to bold.
    // The style stays in force until the next call.
    if (style == 2)
        s.font.style = on ? styleItalic : 0;
    else
        s.font.style = on ? std::uint8_t(styleBold | styleItalic) : styleBold;
    s.colour = on ? inheritedColour : 0;
    return &s;
}

bool PRIprintList(qlist& list, const strxxx& title, fldval& headingsValue, fldval& layoutValue, bool evenIfEmpty,
                  bool horizontalPages, bool inContext)
{
    const std::string headings = internalBytes(headingsValue), layout = internalBytes(layoutValue);
    const std::int32_t rows = list.rowCount();
    if (rows <= 0 && !evenIfEmpty)
        return true;
    int error = 0;
    // Finished pages are handed over in the row loop when inContext is set, so the printer is then
    // made without output on completion.
    auto* printer = new pritextobj(title, error, horizontalPages, !inContext);
    // openMade has already closed, deleted and reported a printer that failed, so the pointer must
    // not be used after this return.
    if ((error = printer->openMade(error)) != 0)
        return false;
    printer->setColumns(headings, layout, true);
    for (std::int32_t row = 1; row <= rows && error == 0; ++row) {
        // List columns count from 1 and printer columns from 0, hence col - 1 below. A missing
        // cell leaves its place blank.
        for (int col = 1; col <= printer->columnCount && error == 0; ++col) {
            fldval* cell = list.getColValRef(row, col, false);
            if (!cell)
                continue;
            if (inContext && printsAsText(cell->type())) {
                str255 text;
                cell->getChar(text);
                error = printer->printCellText(text, col - 1, false);
            } else
                error = printer->printCell(*cell, col - 1, false);
        }
        printer->newLine();
        // The last page is held back because the next rows may still go on it: with three pages,
        // two are ended.
        const std::int32_t finished = PRIdocPageCount(printer->document()) - 1;
        if (inContext && error == 0 && finished > 0)
            error = PRIendPages(printer->document(), finished);
    }
    // Runs after a failed row too, and takes that error along. The printer is gone afterwards;
    // only the error that comes back is used.
    error = printer->closeDeleting(error);
    if (error) {
        PRIreportError(error);
        return false;
    }
    return true;
}

bool PRIprintListStrings(qlist& list, const strxxx& title, const std::string& headings, const std::string& layout,
                         bool evenIfEmpty, bool horizontalPages, bool inContext)
{
    fldvalbuf headingsValue, layoutValue;
    headingsValue.setData(fftChar, headings.data(), std::int32_t(headings.size()), 0);
    layoutValue.setData(fftChar, layout.data(), std::int32_t(layout.size()), 0);
    return PRIprintList(list, title, headingsValue, layoutValue, evenIfEmpty, horizontalPages, inContext);
}

bool PRIprintListTexts(qlist& list, int text, bool evenIfEmpty, bool horizontalPages, bool inContext)
{
    // Three consecutive text numbers are used: for 500 the title is 500, the headings 501 and the
    // layout 502.
    str255 title;
    ERRgetText(text, nullptr, title);
    return PRIprintListStrings(list, title, textOf(text + 1), textOf(text + 2), evenIfEmpty, horizontalPages,
                               inContext);
}
