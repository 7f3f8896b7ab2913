// print/reportpages: where a report's sections go. A page starts with the report heading (page 1)
// and the page header in the header band and reserves the page footer's band; a section goes
// below the last one, at an offset from it, or on a new page; headers and footers that print in
// the middle of another section save and restore that section's state.
#include <algorithm>

#include "print/job.h"
#include "print/printapi.h"
#include "print/printobjects.h"
#include "print/prinums.h"
#include "print/reportprinter.h"
#include "rows/qlist.h"
#include "values/fldval.h"
#include "windows/winnums.h"
#include "windows/wrfmt.h"

namespace {

// Decides where each report section goes and keeps the page bands in step with what was really
// printed. On a page start message pageStart divides the page into header band, body and footer
// band; the header message then prints the header and fits the body to it. placeSection derives a
// section's rectangle from lastSection, and endSection reads back how far the section really
// reached and stores that as the next lastSection. Headers, footers and position sections
// interrupt another section, so repsectionstate saves and restores the state around them. The last
// functions keep the page setup job that pageStart applies.
constexpr int modeHeader = 4;
constexpr int modeFooter = 5;

// Bounds are inclusive: top 0 and bottom 99 are 100 high, and bottom = top - 1 is an empty
// rectangle of height 0.
std::int32_t heightOf(const PRIposition& p) { return p.bottom - p.top + 1; }
std::int32_t heightOf(const PRIrect& r) { return r.bottom - r.top + 1; }
std::int32_t widthOf(const PRIrect& r) { return r.right - r.left + 1; }

void makeEmpty(PRIposition& p)
{
    p = PRIposition();
    p.right = p.bottom = -1;
}

// The section state around a heading or footer printed inside another section.
struct repsectionstate {
    // Captures the outer section's state, then clears what an inner section must not inherit: an
    // open area, a decoration, a column index. There is no destructor, so each user has to call
    // restore itself, and nested uses must be restored in reverse order.
    explicit repsectionstate(repprintobj& p)
        : printer(p), column(p.columnIndex), last(p.lastSection), current(p.section), local(p.local),
          shift(p.lineShift), height(p.fixedHeight), currentType(p.currentType), lastType(p.lastType),
          skip(p.skipRest), open(p.areaOpen), marker(p.currentMarker), decorated(p.decorated),
          decorationOpen(p.decorationOpen), decorationArea(p.decorationArea), decoration(p.decorationMarker)
    {
        p.decorated = p.decorationOpen = false;
        p.decorationArea = 0;
        p.columnIndex = 0;
        // With no area id, endSection returns at once until the inner section has been placed.
        p.section.areaId = 0;
        p.skipRest = false;
        p.areaOpen = false;
        ++p.nextAreaId;
    }
    // Puts back the captured members only. What the inner section changed elsewhere, such as
    // headingArea, headerArea or positionPrinted, stays changed.
    void restore()
    {
        printer.columnIndex = column;
        printer.lastSection = last;
        printer.section = current;
        printer.local = local;
        printer.lineShift = shift;
        printer.fixedHeight = height;
        printer.currentType = currentType;
        printer.lastType = lastType;
        printer.skipRest = skip;
        printer.areaOpen = open;
        printer.currentMarker = marker;
        printer.decorated = decorated;
        printer.decorationOpen = decorationOpen;
        printer.decorationArea = decorationArea;
        printer.decorationMarker = decoration;
        --printer.nextAreaId;
    }
    repprintobj& printer;
    int column;
    PRIposition last, current, local;
    std::int32_t shift, height;
    int currentType, lastType;
    bool skip, open;
    std::int32_t marker;
    bool decorated, decorationOpen;
    std::uint32_t decorationArea;
    repfield decoration;
};

}  // namespace

std::int32_t repprintobj::REPprinterMessage(PRIdocument& d, int msg, std::int32_t value, void* arg)
{
    if (msg == PRImsgDrawObject) {
        drawComponent(arg);  // arg is a draw request, no page record
        return 0;
    }
    // arg is taken as a page position only for the three page messages; for others pos stays null
    // and arg is passed on untouched.
    auto* pos = msg == PRImsgPageStart || msg == PRImsgPageHeader || msg == PRImsgPageFooter
                    ? static_cast<PRIpagePos*>(arg)
                    : nullptr;
    // The low 16 bits of pagePart are the part and the high ones the page: 0x30002 is part 2 of
    // page 3. Header and footer print with the first part only.
    const bool firstPart = pos && (pos->pagePart & 0xffff) <= 1;
    switch (msg) {
    case PRImsgPageStart:
        if (pos)
            pageStart(d, *pos, value != 0);
        return 0;
    case PRImsgPageHeader:
        if (pos && firstPart) {
            // The header has to print first, because fitBodyToHeader measures headingArea and
            // headerArea as endSection left them.
            startPage(currentPage, true);
            fitBodyToHeader(d, *pos);
            if (backgroundKind != REPbackgroundNone) {
                // The background area is ended only now, since fitBodyToHeader may still move the
                // top of a body frame.
                if (backgroundKind == REPbackgroundPaper || backgroundKind == REPbackgroundBody)
                    if (int e = PRIendArea(&d, REPbackgroundArea))
                        pendingError = e;
                backgroundKind = REPbackgroundNone;
            }
        }
        return pendingError;
    case PRImsgPageFooter:
        if (pos && firstPart)
            endPage(currentPage, true);
        return pendingError;
    default: return priobj::message(d, msg, value, arg);
    }
}

// Sums the heights of the lines that belong to a marker. The type and page serve only the
// first-page rules below; placeSection passes 0 for both and applies those rules itself.
std::int32_t repprintobj::REPsectionHeight(int type, std::int32_t marker, std::int32_t page)
{
    repfield m;
    if (marker == 0 || !findMarker(marker, m))
        return 0;
    if (type == REPsecReportHeading && page > 1)
        return 0;
    // The flag works in opposite ways: set on a page header it drops the header from page 1, while
    // a page footer needs it set to appear there.
    if (page == 1 && type == REPsecPageHeader && m.flag(REPflagFirstPage))
        return 0;
    if (page == 1 && type == REPsecPageFooter && !m.flag(REPflagFirstPage))
        return 0;
    // The lines below the marker up to the next marker, or to the class's last line.
    int end = lastLine + 1;
    // Only the kind, section and line of the fields below are wanted: this runs for every
    // section placed, so the whole field is not read.
    for (WRFMTselectFieldByNumberOrIdent(*format, marker); WRFMTnextField(*format);) {
        crb* r = WRFMTcurrentFieldRecord(*format);
        if (!r || format->fieldKind(r) != REPkindMarker)
            continue;
        // A position section inside an ordinary section does not end it, so its lines count
        // towards the height. When the marker is itself a position section, the next marker of
        // whatever type ends it.
        if (m.section == REPsecPosition || r->getLong(WRfldSection) != REPsecPosition) {
            end = r->getLong(WRfldTop);
            break;
        }
    }
    std::int32_t h = 0;
    for (int line = m.line + 1; line < end && line <= 1000; ++line)
        h += lineHeights[line];
    return h;
}

void repprintobj::pageStart(PRIdocument& d, PRIpagePos& pos, bool every)
{
    headersEveryPage = every;
    const std::int32_t n = PRIdocPageCount(&d);
    // Changes made to the setup while the document is open wait until the first part of a new
    // page.
    if (pendingSetup && pageSetup && (pos.pagePart & 0xffff) <= 1) {
        std::unique_ptr<PRIjob> jobCopy;
        if (PRIcopyJob(*pageSetup, jobCopy) == 0) {
            // The copy's flags name just the settings changed since the last page, as
            // REPsetPageSetupValue gathered them.
            jobCopy->flags = pendingSetup;
            lastError = PRIsetPageSetup(&d, *jobCopy, pos);
        }
        // Cleared even when the copy or the setup fails, so a change is tried once.
        pendingSetup = 0;
    }
    if (outputAtOnce && n > 1)
        outputPage(n - 1, true);
    PRIrect body = params.bodyFromPaper ? pos.paper : pos.printable;
    body.left += params.leftMargin;
    body.top += params.topMargin;
    body.right -= params.rightMargin;
    body.bottom -= params.bottomMargin;
    if (every || n == 1) {
        // Heading and header are stacked in coordinates of the band, which start at 0. With
        // heights of 500 and 300 the heading takes 0 to 499 and the header 500 to 799.
        headingArea = PRIposition{0, 0, widthOf(body) - 1, -1, 1, std::int16_t(n), 0, modeHeader};
        const std::int32_t h1 = REPsectionHeight(REPsecReportHeading, markers[REPsecReportHeading], n);
        headingArea.bottom = h1 - 1;
        headerArea = headingArea;
        headerArea.top = h1;
        const std::int32_t h2 = REPsectionHeight(REPsecPageHeader, markers[REPsecPageHeader], n);
        headerArea.bottom = h1 + h2 - 1;
        // However tall the header, some body stays: a page without one could never take a line.
        const std::int32_t reserved = std::max(0, std::min(h1 + h2, heightOf(body) - REPminBody));
        // From here on these are page coordinates: a body top of 1000 with 800 reserved puts the
        // header at 1000 to 1799 and the body at 1800.
        pos.header = PRIrect{body.left, body.top, body.right, body.top + reserved - 1};
        body.top += reserved;
    } else {
        // Empty bands make fitBodyToHeader return early and keep startPage from printing a page
        // header on page 1.
        makeEmpty(headingArea);
        makeEmpty(headerArea);
        pos.header = PRIrect{0, 0, -1, -1};
    }
    makeEmpty(footerArea);
    pos.footer = PRIrect{0, 0, -1, -1};
    if (every && markers[REPsecPageFooter] && (n != 1 || footerOnFirstPage)) {
        repfield m;
        findMarker(markers[REPsecPageFooter], m);
        // A fixed height in the footer's marker wins; otherwise the lines below the marker give
        // the height. Either way REPminBody of the body is kept free.
        std::int32_t h = m.sectionHeight ? REPmilsToMicrons(m.sectionHeight) : 0;
        if (h == 0)
            h = REPsectionHeight(REPsecPageFooter, markers[REPsecPageFooter], n);
        h = std::max(0, std::min(h, heightOf(body) - REPminBody));
        pos.footer = PRIrect{body.left, body.bottom - h + 1, body.right, body.bottom};
        body.bottom -= h;
        footerArea = PRIposition{0, 0, widthOf(body) - 1, h - 1, 1, std::int16_t(n), 0, modeFooter};
    }
    pos.body = body;
    const std::int32_t top = pos.region.top;
    // bodyArea is in flow coordinates, which begin at region.top, and not in page coordinates like
    // pos.body. Code that mixes the two has to convert, as marginTop does.
    bodyArea = PRIposition{pos.region.left, top, pos.region.left + widthOf(body) - 1, top + heightOf(body) - 1, 1,
                           std::int16_t(n), 0, PRImodeFlow};
    columnIndex = 0;
    // startPage watches this number to see whether newPage really started a page.
    currentPage = n;
    if (every)
        headerPrinted = footerPrinted = false;
    if (every)
        pageBackground(d, pos);
    else
        backgroundKind = REPbackgroundNone;
}

// The header printed may be shorter (or longer) than reserved: the body follows it.
void repprintobj::fitBodyToHeader(PRIdocument& d, PRIpagePos& pos)
{
    if (heightOf(pos.header) <= 0)
        return;
    // The lower of the two bottoms counts: a heading ending at 499 and a header ending at 699 use
    // 700.
    const std::int32_t used = std::max(headingArea.bottom, headerArea.bottom) + 1;
    std::int32_t bottom = pos.header.top + used - 1;
    if (bottom == pos.header.bottom)
        return;
    PRIpagePos now;
    now.page = currentPage;
    now.pagePart = (currentPage << 16) | 1;
    if (PRIpageGeometry(&d, now) != 0)
        return;
    // A header that grew may push the body down only until REPminBody is left of it.
    now.body.top = std::min(bottom + 1, now.body.bottom - REPminBody + 1);
    now.header.bottom = now.body.top - 1;
    if (PRIchangePage(&d, now) == 0) {
        pos = now;
        // The geometry is read again after the change, so that bodyArea follows the region and
        // body now in force.
        PRIpageGeometry(&d, now);
        bodyArea.top = now.region.top;
        bodyArea.bottom = now.region.top + heightOf(now.body) - 1;
        // A frame around the body follows the body's new top.
        PRIarea frame;
        frame.id = REPbackgroundArea;
        if (backgroundKind == REPbackgroundBody && PRIgetArea(&d, frame) == 0) {
            // The frame's position is measured from the top of the paper, so the paper's top is
            // taken off.
            frame.position.top = now.body.top - now.paper.top;
            PRIupdateArea(&d, frame);
        }
    }
}

void repprintobj::newPage()
{
    // A failure is kept in pendingError, so callers that go on to place something must check it.
    if (int e = PRInewPage(document()))
        pendingError = e;
}

// Works in a fixed order: make sure a page exists, choose a band or the flow, derive the top from
// lastSection, start a new page if needed, then set height and columns. Returns the negated left
// edge that the section's starting position had, or 0 when the first page can't be started.
std::int32_t repprintobj::placeSection(const repfield& m, bool open)
{
    pageStartedHere = false;
    if (currentPage == 0) {
        newPage();
        if (pendingError)
            return 0;
        pageStartedHere = true;
    }
    // Without paging, the marker's page mode has no effect.
    int pageMode = paged ? m.pageMode : REPpageNone;
    int posMode = m.positionMode;
    const std::int32_t space = REPmilsToMicrons(m.spaceNeeded), offset = REPmilsToMicrons(m.sectionOffset);
    // The previous type must be taken before lastType is overwritten; record spacing below depends
    // on it.
    const int type = m.section, placedBefore = lastType;
    lastType = type;
    // A position section does not replace currentType, so that still tells which section it was
    // printed in.
    if (type != REPsecPosition)
        currentType = type;
    decorated = m.decorated();
    if (decorated)
        decorationMarker = m;
    bool band = false;
    if (type == REPsecReportHeading || type == REPsecPageHeader) {
        // Without paging the header goes into the band only once. headerPrinting is tested too
        // because startPage sets headerPrinted before it prints.
        if (paged || !headerPrinted || headerPrinting) {
            // A page header then starts just below the heading. For the heading itself the bottom
            // is moved to top - 1, so it starts at the top of the band.
            lastSection = headingArea;
            if (type == REPsecReportHeading)
                lastSection.bottom = lastSection.top - 1;
            section = type == REPsecReportHeading ? headingArea : headerArea;
            pageMode = REPpageNone;
            band = true;
        } else {
            pageMode = posMode = 0;
        }
    } else if (type == REPsecPageFooter) {
        if (paged) {
            section = lastSection = footerArea;
            // Made empty so that the footer's top comes out as the top of its own band.
            lastSection.bottom = lastSection.top - 1;
            band = true;
        }
        pageMode = posMode = 0;
    }
    if (!band && type != REPsecPosition && lastSection.mode != PRImodeFlow) {
        // Below a header band: the body's top.
        lastSection = bodyArea;
        lastSection.bottom = lastSection.top - 1;
    }
    if (!band)
        section = lastSection;
    const bool columnMode = params.columnMode && params.columns > 0;
    if (!band && type == REPsecRecord) {
        if (columnMode && columnIndex > 0) {
            // The later columns of a row start level with the first: a bottom of columnTop - 1
            // makes the top computed below equal columnTop.
            lastSection.bottom = columnTop - 1;
            pageMode = posMode = 0;
        } else if (firstRecordSection) {
            // The first record section ignores its page mode if it is placed at an offset from the
            // last section, and ignores that offset too when no heading has been printed.
            if (posMode == REPplaceFromTop || posMode == REPplaceFromBottom)
                pageMode = 0;
            if (!headingsPrinted)
                posMode = 0;
        }
        firstRecordSection = false;
    }
    // The two margin modes are set aside here and resolved by marginTop once the page is settled.
    // Until then, or without paging, the section counts as placed below the last one.
    const int marginMode = paged && posMode > REPplaceFromBottom ? posMode : 0;
    if (posMode > REPplaceFromBottom)
        posMode = REPplaceBelow;
    // With a last bottom of 999 the default top is 1000. A record spacing of 500 makes it 1500,
    // and an offset of 200 from the bottom makes it 1200; an offset from the top counts from
    // lastSection.top instead.
    std::int32_t top = lastSection.bottom + 1;
    if (type == REPsecRecord && placedBefore == REPsecRecord && measureSpacing && columnIndex == 0)
        top = lastSection.bottom + params.recordSpacing + 1;
    else if (newPagePending && !band)
        top = bodyArea.top;
    else if (posMode == REPplaceFromBottom)
        top = lastSection.bottom + offset + 1;
    else if (posMode == REPplaceFromTop)
        top = lastSection.top + offset;
    // A negative offset may not lift a section above the start of the flow.
    if (top < 0 && section.mode == PRImodeFlow)
        top = 0;
    // Needed space may just fill the body: with its bottom at 9999 and a top of 9000, a need of
    // 1000 fits and 1001 starts a new page. A page that is already pending is not followed by a
    // second one.
    if (!newPagePending && !band &&
        (pageMode == REPpageNew || (pageMode == REPpageIfShort && bodyArea.bottom < top + space - 1))) {
        // When this call has already started the first page, that page serves as the new one.
        if (!pageStartedHere)
            newPage();
        // Read after newPage, because pageStart gives bodyArea new values.
        top = bodyArea.top;
    }
    newPagePending = false;
    fixedHeight = REPmilsToMicrons(m.sectionHeight);
    std::int32_t h = fixedHeight ? fixedHeight : REPsectionHeight(0, m.ident, 0);
    // The first-page rules again, this time against the page the section really lands on, and also
    // for a section with a fixed height.
    if ((type == REPsecReportHeading && currentPage > 1) ||
        (currentPage == 1 && type == REPsecPageHeader && m.flag(REPflagFirstPage)) ||
        (currentPage == 1 && type == REPsecPageFooter && !m.flag(REPflagFirstPage)))
        h = 0;
    // Has to follow the page decision, since marginTop reads the geometry of currentPage.
    if (marginMode)
        top = marginTop(marginMode, type, offset, top);
    const std::int32_t oldLeft = section.left;
    section.top = top;
    // A height of 0 gives bottom = top - 1, the empty rectangle.
    section.bottom = top + h - 1;
    if (columnMode) {
        // Column 2 at a width of 50000 runs from 100000 to 149999.
        section.left = columnIndex * params.columnWidth;
        section.right = section.left + params.columnWidth - 1;
        // The first column of a row records the top that the other columns return to.
        if (type == REPsecRecord && columnIndex == 0)
            columnTop = columnBottom = top;
    } else {
        section.left = band ? 0 : bodyArea.left;
        section.right = section.left + (bodyArea.right - bodyArea.left);
    }
    if (!band)
        section.page = 0;
    section.areaId = std::uint32_t(m.ident);
    areaOpen = false;
    // Uses the marker's own page mode and not the local copy, which may have been reset above, so
    // keeping together still holds. Only a section without a fixed height may grow downwards.
    if (open)
        openSectionArea(m.pageMode == REPpageKeepTogether, fixedHeight == 0);
    // Positions inside the section count from 0 at its own top left corner.
    local = PRIposition{0, 0, section.right - section.left, section.bottom - section.top, 0, 0, section.areaId,
                        PRImodeArea};
    return -oldLeft;
}

// A section at a distance from the paper's top margin (mode 3) or above its bottom margin (mode
// 4): its top in the coordinates of the band or the flow it prints in.
std::int32_t repprintobj::marginTop(int mode, int type, std::int32_t offset, std::int32_t fallback)
{
    PRIpagePos pos;
    pos.page = currentPage;
    pos.pagePart = (currentPage << 16) | 1;
    // Without the page's geometry the section stays where it would have gone anyway.
    if (PRIpageGeometry(document(), pos) != 0)
        return fallback;
    const std::int32_t paperTop = mode == REPplaceFromTopMargin
                                      ? pos.paper.top + params.topMargin + offset
                                      : pos.paper.bottom - params.bottomMargin - offset;
    // Converts the page coordinate into those of the header band, whose top is 0.
    if (type == REPsecReportHeading || type == REPsecPageHeader)
        return paperTop - pos.header.top;
    if (type == REPsecPageFooter)
        return paperTop - pos.footer.top;
    // The flow's region.top matches the body's top on the page: with region.top 300000, body top
    // 30000 and paperTop 40000 the result is 310000.
    return pos.region.top + paperTop - pos.body.top;
}

void repprintobj::openSectionArea(bool keptTogether, bool growsDownwards)
{
    // Does nothing for a section that is not placed or whose area is open already, so it can be
    // called again.
    if (section.areaId == 0 || areaOpen)
        return;
    PRIarea a;
    a.id = section.areaId;
    a.position = section;
    // section.areaId is the id of this very area, so the area's own position must not carry it.
    a.position.areaId = 0;
    // In column mode, sections other than records may also grow sideways.
    if (params.columnMode && params.columns > 0 && currentType != REPsecRecord)
        a.flags |= PRIareaGrowsSideways;
    if (growsDownwards)
        a.flags |= PRIareaGrowsDown;
    if (keptTogether)
        a.flags |= PRIareaKeepTogether;
    if (int e = PRIdefineArea(document(), a))
        pendingError = e;
    else
        areaOpen = true;
    openDecoration();
}

void repprintobj::endSection(int type)
{
    // No id means that nothing was placed, or that the section was already ended.
    if (section.areaId == 0)
        return;
    const std::uint32_t id = section.areaId;
    if (areaOpen) {
        PRIarea a;
        a.id = id;
        // The area may have grown while its contents printed, so its real extent replaces the
        // planned one. The id is put back since the stored position was defined without it.
        if (PRIgetArea(document(), a) == 0) {
            const std::uint32_t keep = section.areaId;
            section = a.position;
            section.areaId = keep;
            if (section.bottom < section.top)
                section.bottom = section.top - 1;
        }
    } else {
        // A section that never opened its area takes no room, and the next one starts at the same
        // top.
        section.bottom = section.top - 1;
    }
    if (currentType == REPsecReportHeading && type != REPsecPosition) {
        headingArea = section;
        headingArea.areaId = 0;
        const std::int32_t h = heightOf(headerArea);
        // The page header moves up or down with the heading's real end and keeps its height: a
        // heading that ends at 349 puts the header at 350.
        headerArea.top = headingArea.bottom + 1;
        headerArea.bottom = headerArea.top + h - 1;
    } else if (currentType == REPsecPageHeader && type != REPsecPosition) {
        headerArea = section;
        headerArea.areaId = 0;
    } else if (currentType == REPsecRecord && params.columnMode && params.columns > 0) {
        // Keeps the lowest end among the columns of a row.
        columnBottom = std::max(columnBottom, section.bottom);
    }
    if (areaOpen) {
        PRIendArea(document(), id);
        // Kept together, the section may have moved whole onto the next page.
        PRIarea moved;
        moved.id = id;
        if (PRIgetArea(document(), moved) == 0 && moved.position.mode == section.mode &&
            moved.position.top != section.top) {
            // The section follows its area to the new top with its height unchanged, so that the
            // next section is placed below the moved one.
            const std::int32_t h = section.bottom - section.top;
            section.top = moved.position.top;
            section.bottom = section.top + h;
        }
        // Deleted last, because the lookup after PRIendArea still needs the area.
        PRIdeleteArea(document(), id);
    }
    areaOpen = false;
    if (type == REPsecPosition) {
        lastPosition = section;
        positionPrinted = true;
    }
    lastSection = section;
    // The next section starts from this position, which must not point into the area just deleted.
    lastSection.areaId = 0;
    section.areaId = 0;
    previousType = currentType;
    closeDecoration();
    decorated = false;
}

void repprintobj::startPage(std::int32_t n, bool callMethod)
{
    if (!scanned)
        return;
    // Starts as many pages as it takes to reach n, and stops on an error or when the run should
    // stop.
    while (currentPage < n && pendingError == 0 && !REPshouldStop(*this)) {
        const std::int32_t before = currentPage;
        // The sections after a page started here print at the top of its body, not below the
        // last one on a page that is closed now.
        lastSection = bodyArea;
        newPage();
        // No page was started, so going on would loop for ever.
        if (currentPage == before)
            return;
        newPagePending = true;
    }
    // The header of a page prints once, and only while that page is the current one.
    if (n != currentPage || headerPrinted)
        return;
    fldvalbuf r, arg;
    arg.setLong(n);
    // The report's method is asked from page 2 on. A true answer stands for the header, and
    // headerPrinted then stays false.
    if (callMethod && paged && n > 1 && callReportMethod(REPmethStartPage, {&arg}, r)) {
        bool ok = false;
        if (r.getBool(ok) == fvbYes && ok)
            return;
    }
    if (params.exportRun)
        return;
    // Set before printing, so that a call for the same page during the printing returns early.
    headerPrinted = true;
    headerPrinting = true;
    repsectionstate saved(*this);
    if (n == 1)
        printSection(REPsecReportHeading, 0, true, true);
    skipRest = false;
    // On page 1 a page header without height is left out.
    if (n > 1 || heightOf(headerArea) > 0)
        printSection(REPsecPageHeader, 0, true, true);
    headerPrinting = false;
    saved.restore();
}

bool repprintobj::printPositionSection(const repfield& marker)
{
    // It is placed after what the section around it has printed so far.
    PRIposition sofar = section;
    // local.top is the next free place inside the section: a section top of 5000 and a local top
    // of 1200 give a bottom of 6199, so the position section starts at 6200.
    sofar.bottom = section.top + local.top - 1;
    sofar.areaId = 0;
    repsectionstate saved(*this);
    lastSection = sofar;
    // endSection sets this when a position section was really finished. The return value of
    // printSection would not tell, as it is 1 even when a report method took the section over.
    positionPrinted = false;
    printSection(REPsecPosition, marker.ident, true, true);
    const bool printed = positionPrinted;
    saved.restore();
    return printed;
}

void repprintobj::endPage(std::int32_t n, bool callMethod)
{
    // Only the current page can get a footer, and only once.
    if (!scanned || n <= 0 || n != currentPage || footerPrinted)
        return;
    fldvalbuf r, arg;
    arg.setLong(n);
    if (callMethod && paged && callReportMethod(REPmethEndPage, {&arg}, r)) {
        bool ok = false;
        if (r.getBool(ok) == fvbYes && ok)
            return;
    }
    if (params.exportRun || markers[REPsecPageFooter] == 0 || (n == 1 && !footerOnFirstPage))
        return;
    // Set before printing, so that a second end of the same page finds its footer done.
    footerPrinted = true;
    repsectionstate saved(*this);
    printSection(REPsecPageFooter, 0, true, true);
    saved.restore();
}

void repprintobj::outputPage(std::int32_t n, bool callMethod)
{
    if (n < 0)
        return;
    // Page 0 means the current one; before the first page there is nothing to put out.
    if (n == 0)
        n = currentPage;
    if (n == 0)
        return;
    fldvalbuf r, arg;
    arg.setLong(n);
    if (callMethod)
        callReportMethod(REPmethOutputPages, {&arg}, r);
    PRIendPages(document(), n);
}

bool repprintobj::REPsetPageSetupValue(int selector, std::int32_t value, const strxxx* text)
{
    if (!pageSetup) {
        if (PRIgetJobCopy(pageSetup) != 0)
            return false;
        // The job is moved out and back in on purpose, since takePageSetup also points
        // settings.job at it.
        takePageSetup(std::move(pageSetup));
    }
    if (!PRIsetJobValue(pageSetup.get(), selector, value, text))
        return false;
    // An open document has its own copy of the job, so the changed selectors are collected here
    // for pageStart to apply at the next page.
    if (isOpen())
        pendingSetup = std::uint16_t(pendingSetup | selector);
    return true;
}

void repprintobj::takePageSetup(std::unique_ptr<PRIjob> job)
{
    pageSetup = std::move(job);
    // The document copies the run's job when it opens; the settings must never point at a job
    // that went.
    settings.job = pageSetup.get();
}

bool repprintobj::REPsetPageSetupRow(fldval& value)
{
    qlist* row = value.type() == fftList ? value.getList(false, true, false) : nullptr;
    std::unique_ptr<PRIjob> job;
    // A whole job can be replaced only before the document opens; a later row is refused.
    if (!row || isOpen() || PRIjobFromRow(row, job) != 0 || !job)
        return false;
    takePageSetup(std::move(job));
    return true;
}

bool repprintobj::REPuseClassPageSetup(bool use)
{
    std::unique_ptr<PRIjob> job;
    // Passing false undoes nothing: the call then only tells whether the class's setup is in use.
    if (use && format && WRFMTgetPrintSettings(*format, job)) {
        takePageSetup(std::move(job));
        classSetupInUse = true;
    }
    return classSetupInUse;
}

void repprintobj::initPageSetup()
{
    std::unique_ptr<PRIjob> job;
    // The class's stored setup is taken only if the class carries the flag for it; otherwise, or
    // if it can't be read, a copy of the current job serves.
    if (format && (format->windowFlags() & REPclassOwnSetupFlag) && WRFMTgetPrintSettings(*format, job)) {
        classSetupInUse = true;
    } else if (PRIgetJobCopy(job) != 0) {
        return;  // outside the print system: the document takes the global job when it opens
    }
    takePageSetup(std::move(job));
}

bool WRFMTgetPrintSettings(wrfmt& format, std::unique_ptr<PRIjob>& out)
{
    fldvalbuf stored;
    if (!format.classAttribute(WRpropPrintSettings, 0, 0, nullptr, stored))
        return false;
    qlist* row = stored.type() == fftList ? stored.getList(false, true, false) : nullptr;
    std::unique_ptr<PRIjob> job;
    // out is written only after this test, so the caller's job survives a missing, empty or
    // unreadable row.
    if (!row || row->rowCount() < 1 || PRIjobFromRow(row, job) != 0 || !job)
        return false;
    out = std::move(job);
    return true;
}

int WRFMTsetPrintSettings(wrfmt& format, const PRIjob& job)
{
    std::unique_ptr<qlist> row(PRInewJobRow());
    if (!row)
        return PRIerrNoMemory;
    // Until release is called below, row still owns the list, so this early return frees it.
    if (int error = PRIjobToRow(row.get(), job))
        return error;
    fldval value, answer;
    value.setList(row.release(), true, false);
    // A refused assignment is reported as PRIerrNoMemory, whatever its cause.
    return format.classAttribute(WRpropPrintSettings, REPopAssign, 0, &value, answer) ? 0 : PRIerrNoMemory;
}

int PRIdefaultSettings(std::unique_ptr<PRIjob>& out) { return PRIgetJobCopy(out); }
