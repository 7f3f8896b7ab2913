// Print positions between modes through a document's pages: flow coordinates and a page's
// rectangles both ways, a page's own rectangles, chains of areas and what is missing.
#include <gtest/gtest.h>

#include "print/positionconvert.h"
#include "print/prinums.h"
#include "print/tests/document_support.h"

namespace {

using PositionModes = DocumentTest;

PRIposition at(std::int32_t mode, std::int32_t left, std::int32_t top, std::int16_t page = 0, std::uint32_t area = 0)
{
    PRIposition p;
    p.mode = mode;
    p.left = left, p.top = top, p.right = left + 999, p.bottom = top + 499;
    p.page = page, p.hpart = page > 0 ? 1 : 0;
    p.areaId = area;
    return p;
}

PRIpagePos geometry(PRIdocument& d, std::int32_t page)
{
    PRIpagePos pg;
    pg.page = page;
    pg.pagePart = page << 16 | 1;
    PRIdocPageGeometry(d, pg);
    return pg;
}

TEST_F(PositionModes, AFlowPositionAndItsPagesRectanglesTurnIntoEachOther)
{
    // A header on every page: the body starts below it, away from the paper's corner.
    callback.headerHeight = 5000;
    PRIdocument* d = open();
    ASSERT_TRUE(d);
    ASSERT_TRUE(PRIdocEnsurePage(*d, 1, 2, true));
    const PRIpagePos one = geometry(*d, 1), two = geometry(*d, 2);
    ASSERT_GT(one.body.top, one.paper.top);
    ASSERT_GT(two.region.top, 0);
    // 1 mm in and 2 mm down the first page's flow region.
    const PRIposition flow = at(PRImodeFlow, one.region.left + 1000, one.region.top + 2000);
    struct {
        std::int32_t mode;
        const PRIrect& rect;
    } cases[] = {{PRImodePaper, one.paper}, {PRImodePrintable, one.printable}, {PRImodeBody, one.body},
                 {PRImodeHeader, one.header}};
    for (const auto& c : cases) {
        PRIposition p = flow;
        ASSERT_EQ(PRIconvertPosition(*d, p, c.mode), 0) << c.mode;
        EXPECT_EQ(p.mode, c.mode);
        EXPECT_EQ(p.page, 1);
        EXPECT_EQ(p.hpart, 1);
        // On the paper the body lies where the flow region starts.
        EXPECT_EQ(p.left, one.body.left + 1000 - c.rect.left) << c.mode;
        EXPECT_EQ(p.top, one.body.top + 2000 - c.rect.top) << c.mode;
        EXPECT_EQ(p.bottom - p.top, 499) << "the size is kept";
        ASSERT_EQ(PRIconvertPosition(*d, p, PRImodeFlow), 0);
        EXPECT_EQ(p.left, flow.left);
        EXPECT_EQ(p.top, flow.top);
        EXPECT_EQ(p.page, 0);
    }
    // Further down the flow lies the second page.
    PRIposition later = at(PRImodeFlow, 0, two.region.top + 3000);
    ASSERT_EQ(PRIconvertPosition(*d, later, PRImodeBody), 0);
    EXPECT_EQ(later.page, 2);
    EXPECT_EQ(later.top, 3000);
    // A flow position below every page lies on none.
    PRIposition lost = at(PRImodeFlow, 0, two.region.bottom + 100000);
    const PRIposition before = lost;
    EXPECT_EQ(PRIconvertPosition(*d, lost, PRImodeBody), PRIerrNoPage);
    EXPECT_EQ(lost.top, before.top);
}

TEST_F(PositionModes, ThePagesOwnRectanglesStartAtTheirOrigin)
{
    PRIdocument* d = open();
    ASSERT_TRUE(d);
    ASSERT_TRUE(PRIdocEnsurePage(*d, 1, 1, true));
    const PRIpagePos one = geometry(*d, 1);
    PRIposition p = at(PRImodeBody, 300, 400, 1);
    ASSERT_EQ(PRIconvertPosition(*d, p, PRImodeRegion), 0);
    EXPECT_EQ(p.mode, PRImodeFlow);
    EXPECT_EQ(p.top, one.region.top);
    EXPECT_EQ(p.bottom, one.region.bottom);
    EXPECT_EQ(p.page, 0);
    for (std::int32_t mode = PRImodeRegion + 1; mode <= PRImodePageRects; ++mode) {
        PRIposition q = at(PRImodeBody, 300, 400, 1);
        ASSERT_EQ(PRIconvertPosition(*d, q, mode), 0) << mode;
        EXPECT_EQ(q.mode, mode - PRImodeRegion);
        EXPECT_EQ(q.left, 0);
        EXPECT_EQ(q.top, 0);
        EXPECT_EQ(q.page, 1);
    }
    PRIposition paper = at(PRImodeBody, 300, 400, 1);
    ASSERT_EQ(PRIconvertPosition(*d, paper, PRImodeRegion + PRImodePaper), 0);
    EXPECT_EQ(paper.right, one.paper.right - one.paper.left);
    EXPECT_EQ(paper.bottom, one.paper.bottom - one.paper.top);
}

TEST_F(PositionModes, AreasResolveThroughTheirChainAndAMissingOneLeavesThePositionAlone)
{
    PRIdocument* d = open();
    ASSERT_TRUE(d);
    ASSERT_TRUE(PRIdocEnsurePage(*d, 1, 1, true));
    PRIarea outer;
    outer.id = 10;
    outer.position = at(PRImodeBody, 500, 700, 1);
    ASSERT_EQ(PRIdocAddArea(*d, outer), 0);
    PRIarea inner;
    inner.id = 20;
    inner.position = at(PRImodeArea, 100, 200, 0, 10);
    ASSERT_EQ(PRIdocAddArea(*d, inner), 0);

    PRIposition p = at(PRImodeArea, 10, 20, 0, 20);
    ASSERT_EQ(PRIresolvePosition(*d, p), 0);
    EXPECT_EQ(p.mode, PRImodeBody);
    EXPECT_EQ(p.left, 610);
    EXPECT_EQ(p.top, 920);
    EXPECT_EQ(p.page, 1);

    // Back relative to the outer area.
    p.areaId = 10;
    ASSERT_EQ(PRIconvertPosition(*d, p, PRImodeArea), 0);
    EXPECT_EQ(p.mode, PRImodeArea);
    EXPECT_EQ(p.left, 110);
    EXPECT_EQ(p.top, 220);
    EXPECT_EQ(p.areaId, 10u);

    PRIposition missing = at(PRImodeArea, 10, 20, 0, 99);
    EXPECT_EQ(PRIresolvePosition(*d, missing), PRIerrNoArea);
    EXPECT_EQ(PRIconvertPosition(*d, missing, PRImodePaper), PRIerrNoArea);
    EXPECT_EQ(missing.mode, PRImodeArea);
    EXPECT_EQ(missing.left, 10);
}

}  // namespace
