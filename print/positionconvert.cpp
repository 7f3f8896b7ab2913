// print/positionconvert: print positions between modes through the document's page records.
#include "print/positionconvert.h"

#include <cstring>

#include "print/document.h"
#include "print/printobjects.h"
#include "print/prinums.h"

namespace {

const PRIrect& rectOfMode(const PRIpagePos& pg, std::int32_t mode)
{
    switch (mode) {
    case PRImodePaper: return pg.paper;
    case PRImodePrintable: return pg.printable;
    case PRImodeBody: return pg.body;
    case PRImodeHeader: return pg.header;
    default: return pg.footer;
    }
}

void shift(PRIposition& p, std::int32_t dx, std::int32_t dy)
{
    p.left += dx, p.right += dx;
    p.top += dy, p.bottom += dy;
}

// The page record of a position in modes 0 to 5: the page whose flow region holds a flow
// position, else the page and part it names; 10 when the document has no such page.
int pageOf(PRIdocument& d, const PRIposition& p, PRIpagePos& pg)
{
    PRIclearPagePos(pg);
    if (p.mode == PRImodeFlow)
        return PRIdocFindPageAt(d, p.top, p.left, pg) ? 0 : PRIerrNoPage;
    // A page the document does not have yet has no rectangles to tell.
    if (p.page < 1 || p.page > PRIdocPageCount(&d))
        return PRIerrNoPage;
    pg.page = p.page;
    pg.pagePart = std::int32_t(p.page) << 16 | (p.hpart > 0 ? p.hpart : 1);
    return PRIdocPageGeometry(d, pg);
}

// A resolved position (modes 0 to 5) made relative to its page's paper.
int toPaper(PRIdocument& d, PRIposition& p, PRIpagePos& pg)
{
    if (int e = pageOf(d, p, pg))
        return e;
    if (p.mode == PRImodeFlow)
        shift(p, pg.body.left - pg.region.left, pg.body.top - pg.region.top);
    else if (p.mode != PRImodePaper) {
        const PRIrect& r = rectOfMode(pg, p.mode);
        shift(p, r.left, r.top);
    }
    p.mode = PRImodePaper;
    p.page = std::int16_t(pg.page);
    p.hpart = std::int16_t(pg.pagePart & 0xffff);
    return 0;
}

}  // namespace

void PRIclearPagePos(PRIpagePos& pos) { pos = PRIpagePos(); }

void PRIzero(void* at, std::size_t bytes)
{
    if (at && bytes)
        std::memset(at, 0, bytes);
}

int PRIresolvePosition(PRIdocument& d, PRIposition& p)
{
    PRIposition out;
    if (int e = PRIdocAbsolutePosition(d, p, out))
        return e;
    p = out;
    return 0;
}

int PRIconvertPosition(PRIdocument& d, PRIposition& position, std::int32_t mode)
{
    if (mode == position.mode)
        return 0;
    if (mode < PRImodeFlow || mode > PRImodePageRects)
        return PRIerrNoPage;
    PRIposition p = position;
    if (int e = PRIresolvePosition(d, p))
        return e;
    if (mode > PRImodeArea) {
        // The page's own rectangle in place of the position.
        PRIpagePos pg;
        if (int e = pageOf(d, p, pg))
            return e;
        PRIposition r;
        if (mode == PRImodeRegion) {
            r.left = pg.region.left, r.top = pg.region.top, r.right = pg.region.right, r.bottom = pg.region.bottom;
            r.mode = PRImodeFlow;
        } else {
            const PRIrect& own = rectOfMode(pg, mode - PRImodeRegion);
            r.right = own.right - own.left, r.bottom = own.bottom - own.top;
            r.mode = mode - PRImodeRegion;
            r.page = std::int16_t(pg.page);
            r.hpart = std::int16_t(pg.pagePart & 0xffff);
        }
        position = r;
        return 0;
    }
    if (mode == PRImodeArea) {
        // Relative to the area the position names: both in flow coordinates, then the difference.
        const std::int32_t row = PRIdocFindArea(d, position.areaId, true);
        if (row == 0)
            return PRIerrNoArea;
        PRIarea a;
        PRIdocGetArea(d, row, a);
        PRIposition corner = a.position;
        if (int e = PRIconvertPosition(d, corner, PRImodeFlow))
            return e;
        if (int e = PRIconvertPosition(d, p, PRImodeFlow))
            return e;
        shift(p, -corner.left, -corner.top);
        p.mode = PRImodeArea;
        p.areaId = position.areaId;
        p.page = p.hpart = 0;
        position = p;
        return 0;
    }
    PRIpagePos pg;
    if (int e = toPaper(d, p, pg))
        return e;
    if (mode == PRImodeFlow) {
        shift(p, pg.region.left - pg.body.left, pg.region.top - pg.body.top);
        p.page = p.hpart = 0;
    } else if (mode != PRImodePaper) {
        const PRIrect& r = rectOfMode(pg, mode);
        shift(p, -r.left, -r.top);
    }
    p.mode = mode;
    p.areaId = 0;
    position = p;
    return 0;
}
