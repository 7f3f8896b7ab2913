// print/printobjectsareas: the areas of a document. The area list keeps one row per area, sorted
// by id; objects placed in an area keep positions relative to it until it is deleted. An area may
// grow with its objects, be kept together on one page, and holds back the output of every page it
// could still reach until it is deleted.
#include <algorithm>

#include "print/documentcells.h"
#include "print/printobjects.h"
#include "print/prinums.h"
#include "rows/qlist.h"

namespace {

// Ids sit in signed cells but are compared as unsigned, so an id of 0x80000000 or more sorts after
// the small ones although its cell is negative.
std::uint32_t idAt(qlist& areas, std::int32_t row) { return std::uint32_t(PRIcellLong(areas, row, PRIarId)); }

// Writes the id, the flags and the position, and leaves the two growth columns alone, so growth
// gathered so far survives a rewrite. The flags are stored shifted left by one, and PRIdocGetArea
// shifts them back.
void writeArea(qlist& areas, std::int32_t row, const PRIarea& a)
{
    PRIcellSetLong(areas, row, PRIarId, std::int32_t(a.id));
    PRIcellSetLong(areas, row, PRIarFlags, std::int32_t(a.flags) << 1);
    PRIcellWritePosition(areas, row, PRIarMode, a.position);
    areas.unloadRow();
}

// The page that shows the area's top (0 when none does).
std::int32_t pageOfArea(PRIdocument& d, const PRIarea& a)
{
    PRIposition absolute;
    if (PRIdocAbsolutePosition(d, a.position, absolute) != 0)
        return 0;
    // Only looks the page up. With false no page is made, and callers treat 0 as "start at page 1"
    // or give up.
    return PRIdocLocatePage(d, absolute, false);
}

bool inArea(qlist& objects, std::int32_t row, std::uint32_t id)
{
    // The area column counts only in area mode, so an equal number in an object placed another way
    // is no match.
    return PRIcellLong(objects, row, PRIobMode) == PRImodeArea &&
           std::uint32_t(PRIcellLong(objects, row, PRIobArea)) == id;
}

// An object of a deleted area in the area's own terms, stretched by the area's growth.
void makeAbsolute(qlist& objects, std::int32_t row, const PRIarea& a, std::int32_t grownW, std::int32_t grownH)
{
    std::uint8_t f1 = 0, f2 = 0, f3 = 0;
    PRIunpackObjectFlags(PRIcellLong(objects, row, PRIobFlags), f1, f2, f3);
    std::int32_t left = PRIcellLong(objects, row, PRIobLeft) + a.position.left;
    std::int32_t right = PRIcellLong(objects, row, PRIobRight) + a.position.left;
    std::int32_t top = PRIcellLong(objects, row, PRIobTop) + a.position.top;
    std::int32_t bottom = PRIcellLong(objects, row, PRIobBottom) + a.position.top;
    if (f1 & PRIf1StretchWidth)
        right += grownW;
    if (f1 & PRIf1StretchHeight)
        bottom += grownH;
    // The stretch has now been added to the edges. Clearing both flags keeps it from being applied
    // again.
    f1 &= std::uint8_t(~(PRIf1StretchWidth | PRIf1StretchHeight));
    // The object takes over the area's own mode, parent area, part and page. An object of an area
    // nested in another area therefore becomes relative to that parent, not absolute. The order
    // must match the nine columns from PRIobFlags to PRIobBottom, because the loop writes them by
    // offset.
    const std::int32_t cells[] = {PRIpackObjectFlags(f1, f2, f3), a.position.mode, std::int32_t(a.position.areaId),
                                  a.position.hpart, a.position.page, left, top, right, bottom};
    for (int c = 0; c < 9; ++c)
        PRIcellSetLong(objects, row, PRIobFlags + c, cells[c]);
    objects.unloadRow();
}

// The pages held back for areas go out, in order, as far as no area holds them any more.
int releaseHeldPages(PRIdocument& d)
{
    for (std::int32_t p = 1; p <= PRIdocPageCount(&d); ++p) {
        const std::int32_t f = PRIdocPageFlags(d, p);
        if (!(f & PRIpageDeferred) || (f & PRIpageOutput))
            continue;
        // Stops at the first page still held, even if later deferred pages exist, so pages never
        // overtake each other on their way out.
        if (PRIdocAreaHoldsPage(d, p))
            return 0;
        PRIdocSetPageFlags(d, p, f & ~PRIpageDeferred);
        if (int e = PRIdocOutputPage(d, p))
            return e;
    }
    return 0;
}

// Moves the area's objects on one page to the pages their new place lies on.
int moveObjectsOf(PRIdocument& d, const PRIarea& a, std::int32_t page)
{
    int e = 0;
    qlist* objects = PRIdocObjectList(d, page, e);
    if (!objects)
        return e;
    PRIposition absoluteArea;
    if ((e = PRIdocAbsolutePosition(d, a.position, absoluteArea)) != 0)
        return e;
    // Runs from the last row to the first, because deleting a row shifts the rows behind it and a
    // forward loop would skip one.
    for (std::int32_t r = objects->rowCount(); r >= 1; --r) {
        if (!inArea(*objects, r, a.id))
            continue;
        // Area position plus the object's relative edges, used only to find the page. With an area
        // top of 100 and an object from 20 to 50, p.top is 120 and p.bottom 150. The stored edges
        // stay relative to the area.
        PRIposition p = absoluteArea;
        p.top += PRIcellLong(*objects, r, PRIobTop);
        p.bottom = p.top + PRIcellLong(*objects, r, PRIobBottom) - PRIcellLong(*objects, r, PRIobTop);
        p.left += PRIcellLong(*objects, r, PRIobLeft);
        p.right = p.left + PRIcellLong(*objects, r, PRIobRight) - PRIcellLong(*objects, r, PRIobLeft);
        const std::int32_t to = PRIdocLocatePage(d, p, true);
        if (to == 0 || to == page)
            continue;
        qlist* target = PRIdocObjectList(d, to, e);
        // Fetched again because getting the target page's list comes in between; the earlier
        // pointer is not relied on.
        objects = PRIdocObjectList(d, page, e);
        std::int32_t row = 0;
        if (!target || !objects || target->addRow(&row) != 0 || target->copyRow(row, *objects, r) != 0)
            return e ? e : PRIdocSetError(d, PRIerrNoMemory);
        target->unloadRow();
        // Deleted only after the copy has succeeded, so a failure cannot lose the object.
        objects->deleteRow(r);
    }
    return 0;
}

}  // namespace

// Binary search over the unsigned ids. When the id is missing, lo ends on the first row with a
// larger id, or one past the last row. With ids 3, 7 and 9, looking for 8 ends at row 3.
std::int32_t PRIdocFindArea(PRIdocument& d, std::int64_t id, bool exact)
{
    const std::int32_t count = d.areas ? d.areas->rowCount() : 0;
    if (id < 0)
        return -id <= count ? std::int32_t(-id) : 0;
    std::int32_t lo = 1, hi = count;
    while (lo <= hi) {
        const std::int32_t mid = lo + (hi - lo) / 2;
        const std::uint32_t at = idAt(*d.areas, mid);
        if (at == std::uint32_t(id))
            return mid;
        if (at < std::uint32_t(id))
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return exact ? 0 : lo;
}

// An invalid row, including the 0 that PRIdocFindArea gives for a missing area, yields a default
// area with id 0, which callers can test for.
void PRIdocGetArea(PRIdocument& d, std::int32_t row, PRIarea& a)
{
    a = PRIarea{};
    if (!d.areas || row < 1 || row > d.areas->rowCount())
        return;
    qlist& l = *d.areas;
    a.id = idAt(l, row);
    a.flags = std::uint8_t(PRIcellLong(l, row, PRIarFlags) >> 1);
    PRIcellReadPosition(l, row, PRIarMode, a.position);
    l.unloadRow();
}

int PRIdocAddArea(PRIdocument& d, const PRIarea& a)
{
    // One letter for each of the PRIareaColumns columns; the list is made when the first area is
    // added.
    if (!d.areas)
        d.areas = PRInewShapedList("iiiiiiiiiiii");
    if (!d.areas)
        return PRIdocSetError(d, PRIerrNoMemory);
    if (PRIdocFindArea(d, a.id, true))
        return PRIerrAreaExists;
    // Inserting at the search position keeps the list sorted by id, which PRIdocFindArea depends
    // on. A position past the end means appending.
    const std::int32_t at = PRIdocFindArea(d, a.id, false);
    std::int32_t row = 0;
    const int e = at > d.areas->rowCount() ? d.areas->addRow(&row) : d.areas->insertRow(at, nullptr, 0, &row);
    if (e)
        return PRIdocSetError(d, PRIdocTagNative(e));
    writeArea(*d.areas, row, a);
    return 0;
}

// The area must carry the id already stored in the row: another id could break the sort order, and
// objects are matched by a.id. The row is rewritten in any case; objects change pages only if move
// is set, the mode, left or top changed, and the old or new mode is flow.
int PRIdocUpdateArea(PRIdocument& d, const PRIarea& a, std::int32_t row, bool move)
{
    if (!d.areas || row < 1 || row > d.areas->rowCount())
        return PRIerrAreaMissing;
    PRIarea old;
    PRIdocGetArea(d, row, old);
    writeArea(*d.areas, row, a);
    const bool changed = old.position.mode != a.position.mode || old.position.left != a.position.left ||
                         old.position.top != a.position.top;
    if (!move || !changed || (old.position.mode != PRImodeFlow && a.position.mode != PRImodeFlow))
        return 0;
    // The old position is used because the objects still lie on the pages they got from it.
    const std::int32_t first = std::max<std::int32_t>(pageOfArea(d, old), 1);
    // Taken before moving, so pages made by the moves are not scanned. An object moved to a later
    // page inside the range is met again, found to be in place and left there.
    const std::int32_t last = PRIdocPageCount(&d);
    for (std::int32_t p = first; p <= last; ++p)
        if (!(PRIdocPageFlags(d, p) & PRIpageOutput))
            if (int e = moveObjectsOf(d, a, p))
                return e;
    return 0;
}

// Lets an area follow an object's far edges. With an area from 100 to 299 and an object whose
// relative right is 250, gw is 250 + 100 - 299 = 51 and the right edge becomes 350. With
// allowShrink a negative difference is applied too, and the running growth total falls with it.
int PRIdocGrowArea(PRIdocument& d, const PRIposition& position, bool allowShrink)
{
    const std::int32_t row = PRIdocFindArea(d, position.areaId, true);
    if (row == 0)
        return PRIerrNoArea;
    PRIarea a;
    PRIdocGetArea(d, row, a);
    std::int32_t grownW = PRIcellLong(*d.areas, row, PRIarGrownWidth);
    std::int32_t grownH = PRIcellLong(*d.areas, row, PRIarGrownHeight);
    // The object's edges are relative to the area's left and top; the area's edges are inclusive.
    const std::int32_t gw = position.right + a.position.left - a.position.right;
    const std::int32_t gh = position.bottom + a.position.top - a.position.bottom;
    if ((a.flags & PRIareaGrowsSideways) && (gw > 0 || (allowShrink && gw != 0))) {
        a.position.right += gw;
        grownW += gw;
    }
    if ((a.flags & PRIareaGrowsDown) && (gh > 0 || (allowShrink && gh != 0))) {
        a.position.bottom += gh;
        grownH += gh;
    }
    // Rewrites the whole row first, then the growth columns, which writeArea does not touch.
    // PRIdocDeleteArea later stretches objects by these totals.
    writeArea(*d.areas, row, a);
    PRIcellSetLong(*d.areas, row, PRIarGrownWidth, grownW);
    PRIcellSetLong(*d.areas, row, PRIarGrownHeight, grownH);
    d.areas->unloadRow();
    return 0;
}

// Settles the keep-together request of a flow area. If the area crosses the bottom of the page
// holding its top, it moves as a whole to the start of the next page, and its objects follow
// through PRIdocUpdateArea.
int PRIdocEndArea(PRIdocument& d, std::uint32_t id)
{
    const std::int32_t row = PRIdocFindArea(d, id, true);
    if (row == 0 || !d.pages)
        return PRIerrAreaMissing;
    PRIarea a;
    PRIdocGetArea(d, row, a);
    if (a.position.mode != PRImodeFlow || !(a.flags & PRIareaKeepTogether))
        return 0;
    const std::int32_t page = PRIdocLocatePage(d, a.position, false);
    if (page == 0)
        return 0;
    PRIpagePos pos;
    pos.page = page;
    pos.pagePart = 1;
    PRIdocPageGeometry(d, pos);
    // True only when the page's bottom lies strictly between the area's top and bottom.
    if (!(a.position.bottom > pos.region.bottom && pos.region.bottom > a.position.top))
        return 0;
    a.flags &= std::uint8_t(~PRIareaKeepTogether);
    // The area already starts at the top of its page, so moving it on would gain nothing. It stays
    // where it is and may be split.
    if (a.position.top == pos.region.top) {
        writeArea(*d.areas, row, a);
        return 0;
    }
    const std::int32_t h = a.position.bottom - a.position.top;
    if (!PRIdocEnsurePage(d, 1, page + 1, true))
        return PRIdocSetError(d, PRIerrNoPage);
    // Just past this page's region, with the height kept. For a region ending at 999, an area from
    // 900 to 1100 becomes 1000 to 1200.
    a.position.top = pos.region.bottom + 1;
    a.position.bottom = a.position.top + h;
    return PRIdocUpdateArea(d, a, row, true);
}

int PRIdocDeleteArea(PRIdocument& d, std::uint32_t id)
{
    const std::int32_t row = PRIdocFindArea(d, id, true);
    if (row == 0)
        return PRIerrAreaMissing;
    PRIarea a;
    PRIdocGetArea(d, row, a);
    // Read before the row is deleted, since the totals exist only there.
    const std::int32_t grownW = PRIcellLong(*d.areas, row, PRIarGrownWidth);
    const std::int32_t grownH = PRIcellLong(*d.areas, row, PRIarGrownHeight);
    const std::int32_t first = std::max<std::int32_t>(pageOfArea(d, a), 1);
    d.areas->deleteRow(row);
    d.areas->unloadRow();
    for (std::int32_t p = first; p <= PRIdocPageCount(&d); ++p) {
        // Pages already output keep their objects as stored.
        if (PRIdocPageFlags(d, p) & PRIpageOutput)
            continue;
        int e = 0;
        qlist* objects = PRIdocObjectList(d, p, e);
        if (!objects)
            return e;
        for (std::int32_t r = 1; r <= objects->rowCount(); ++r)
            if (inArea(*objects, r, id))
                makeAbsolute(*objects, r, a, grownW, grownH);
    }
    // With its row gone the area no longer holds pages back, so those waiting only for it can go
    // out now.
    return releaseHeldPages(d);
}

bool PRIdocAreaFits(PRIdocument& d, const PRIposition& position, bool checkGrowth)
{
    if (position.mode != PRImodeArea)
        return true;
    const std::int32_t row = PRIdocFindArea(d, position.areaId, true);
    if (row == 0)
        return true;  // placing answers 11
    PRIarea a;
    PRIdocGetArea(d, row, a);
    // Only the object's left and top are tested, not its far edges. The area's edges are
    // inclusive, so 100 to 299 is 200 wide. Too far out still fits if checkGrowth is set and the
    // area grows in that direction.
    const bool wide = position.left > a.position.right - a.position.left + 1;
    const bool deep = position.top > a.position.bottom - a.position.top + 1;
    return (!wide || (checkGrowth && (a.flags & PRIareaGrowsSideways))) &&
           (!deep || (checkGrowth && (a.flags & PRIareaGrowsDown)));
}

bool PRIdocAreaKeptTogether(PRIdocument& d, const PRIposition& position)
{
    PRIposition p = position;
    // Climbs from area to parent area, as a keep-together flag on any level counts. The limit of
    // 32 ends the climb if areas refer to each other in a circle.
    for (int depth = 0; p.mode == PRImodeArea && depth < 32; ++depth) {
        PRIarea a;
        PRIdocGetArea(d, PRIdocFindArea(d, p.areaId, true), a);
        if (a.id == 0 && p.areaId != 0)
            return false;
        if (a.flags & PRIareaKeepTogether)
            return true;
        p = a.position;
    }
    return false;
}

bool PRIdocAreaHoldsPage(PRIdocument& d, std::int32_t page)
{
    const std::int32_t count = d.areas ? d.areas->rowCount() : 0;
    if (count == 0)
        return false;
    PRIpagePos pos;
    pos.page = page;
    pos.pagePart = 1;
    PRIdocPageGeometry(d, pos);
    for (std::int32_t r = 1; r <= count; ++r) {
        PRIarea a;
        PRIdocGetArea(d, r, a);
        PRIposition p;
        // An area whose position cannot be resolved holds no page.
        if (PRIdocAbsolutePosition(d, a.position, p) != 0)
            continue;
        // An area holds the page it starts on and those after it, whatever its flags. In flow mode
        // that means its top is not below this page's bottom; otherwise page numbers are compared,
        // with an unset page counting as page 1.
        if (p.mode == PRImodeFlow ? p.top <= pos.region.bottom : (p.page > 0 ? p.page : 1) <= page)
            return true;
    }
    return false;
}
