// Docking areas, toolbar fields and floating toolbars: see tooldock.h.
//
// A drop works on a list of layout entries, one per toolbar of the field plus the dropped one, and
// moves each toolbar once at the end: an entry that overlaps its left neighbour first takes the
// free room before it (pushing the neighbours back towards the row's start), then moves itself
// along, and pushes the entries after it; in a docking area an entry pushed past the row's end
// wraps into the next row, which is made when needed.
#include "menus/tooldock.h"

#include "menus/toolbarfield.h"
#include "menus/services.h"
#include "menus/toolinstall.h"
#include "menus/toolscreen.h"

#include <algorithm>

#include "core/config.h"
#include "library/instance.h"
#include "os/display.h"
#include "platform/gdiscreen.h"

namespace {

// Sole owner of the docking manager: empty until TOOLDOCKcreate has run and again after
// TOOLDOCKdestroy, which is why the functions below test the pointer before they use it.
std::unique_ptr<tooldock>& manager()
{
    static std::unique_ptr<tooldock> dock;
    return dock;
}

// Set while TOOLFLDrelayout runs, so that a nested call returns at once. The flag is shared by all
// fields: a relayout of one field requested while another is being laid out is dropped, not
// postponed.
bool relayingOut = false;

// The rectangle the docking areas are cut from. Without a frame service it is the size of screen
// rectangle 0 moved to the origin, with negative extents raised to 0.
qrect frameClient()
{
    if (const auto& client = MNUserviceTable().frameClient)
        return client();
    qrect r;
    GDIgetScreenRect(0, &r);
    return qrect{0, 0, std::max(r.right - r.left, 0), std::max(r.bottom - r.top, 0)};
}

// A rectangle's start or end in the direction its row runs: x in a horizontal field, y in a
// vertical one. The placing code works with these values so that one version serves both
// directions.
int32_t along(const toolbarfld& f, const qrect& r, bool end) { return f.horizontal() ? (end ? r.right : r.left) : (end ? r.bottom : r.top); }

// Bit 1 shows labels, bit 2 takes large icons, bit 3 puts labels to the right; bit 0 is not read.
// 0xA gives labels on the right in a horizontal field, but plain labels in a vertical one, where
// bit 3 is ignored.
TOOLoptions optionsFromNibble(int32_t nibble, bool vertical)
{
    TOOLoptions o;
    o.showLabels = (nibble & 2) != 0;
    o.largeIcons = (nibble & 4) != 0;
    o.labelsRight = !vertical && (nibble & 8) != 0;
    return o;
}

}  // namespace

bool toolwindow::isFloating() const { return field && field->isHolder(); }
// A toolbar in a docking area or window simply follows its field. Only a floating one is judged by
// its shape, either the rectangle passed in or, with null, its present one.
bool toolwindow::TOOLWINisVertical(const qrect* r) const
{
    if (!field)
        return false;
    if (!field->isHolder())
        return !field->horizontal();
    // Floating: the one-column shape, as narrow as a vertical field's buttons and taller than wide.
    const qrect& shape = r ? *r : rect;
    const int32_t width = shape.right - shape.left + 1, height = shape.bottom - shape.top + 1;
    return width == TOOLbuttonWidth(field->options, true) + 4 && width < height;
}

// ---- toolbar fields ----

toolbarfld::toolbarfld(int pos, uint8_t edges, int k) : position(pos), kind(k), edgeFlags(edges)
{
    int32_t value = 0;
    CFGget(TOOLcfgGroup, TOOLcfgOptions, value, TOOLcfgDefaultOptions);
    // One configuration value packs the options of three sorts of field, four bits each. With
    // 0x246 the docking areas take 6 (labels and large icons), floating toolbars 4 (large icons)
    // and the fields of windows and editors 2 (labels).
    int shift = (kind == TOOLFLDkindWindow || kind == TOOLFLDkindEditor) ? 8 : isHolder() ? 4 : 0;
    options = optionsFromNibble((value >> shift) & 0xF, !horizontal());
    hasWindow = !isHolder();
}

// The toolbars are not owned here, so they only lose their pointer to this field. One whose field
// already names another place is left alone.
toolbarfld::~toolbarfld()
{
    if (isArea())
        TOOLDOCKforget(this);
    for (toolwindow* t : shown)
        if (t->field == this)
            t->field = nullptr;
    for (toolwindow* t : hidden)
        if (t->field == this)
            t->field = nullptr;
}

int32_t toolbarfld::TOOLFLDrowSize() const
{
    return (horizontal() ? TOOLbuttonHeight(options, false) : TOOLbuttonWidth(options, true)) + 4;
}

// Pixels the edge line adds across the field. Without edge flags the style counts for nothing, and
// styles not listed here take no room.
int32_t toolbarfld::TOOLFLDedgeSize() const
{
    if (!edgeFlags)
        return 0;
    switch (edgeStyle) {
    case 1: return 1;
    case 3:
    case 6: return 2;
    default: return 0;
    }
}

// The total size across the rows, from which TOOLDOCKareaRect derives an area's rectangle. Two
// rows of 28 pixels with edge style 3 give 2 * 28 + 2 = 58, and 60 for a top field with the double
// edge. It depends on rows, options and edge style, so a caller that needs the old value must read
// it before changing any of them.
int32_t toolbarfld::TOOLFLDthickness() const
{
    int32_t t = rows * TOOLFLDrowSize() + TOOLFLDedgeSize();
    if (position == TOOLposTop && (edgeFlags & TOOLedgeDouble))
        t += TOOLFLDedgeSize();
    return t;
}

int32_t toolbarfld::TOOLFLDlength() const
{
    return (horizontal() ? rect.right - rect.left + 1 : rect.bottom - rect.top + 1) + 1;
}

// Takes a point in the field's own coordinates. The result is not limited to the existing rows: a
// point below the last one gives a number of rows or more, which TOOLFLDdropAt uses to add rows. A
// row size of 0 gives row 0 instead of a division by zero.
int toolbarfld::TOOLFLDrowOf(int32_t x, int32_t y) const
{
    int32_t size = TOOLFLDrowSize();
    return size ? int((horizontal() ? y : x) / size) : 0;
}

// Finds only a toolbar that begins exactly at the row's start; one that merely lies within the row
// by TOOLFLDrowOf is not found. The list's order decides which of several is returned.
toolwindow* toolbarfld::TOOLFLDfirstInRow(int row) const
{
    for (toolwindow* t : shown)
        if ((horizontal() ? t->rect.top : t->rect.left) == TOOLFLDrowStart(row))
            return t;
    return nullptr;
}

bool toolbarfld::holds(const toolwindow& toolbar) const
{
    return std::find(shown.begin(), shown.end(), &toolbar) != shown.end() ||
           std::find(hidden.begin(), hidden.end(), &toolbar) != hidden.end();
}

// The size a toolbar needs in a field: its controls' length along the row and the row's size
// across. A floating one gets 2 pixels less in height, which TOOLFLOATdock adds again when it
// computes the frame.
void toolwindow::sizeInField(const toolbarfld& field, int32_t& width, int32_t& height)
{
    if (field.isHolder()) {
        width = TOOLWINhorizontalLength(field.options, false);
        height = field.TOOLFLDrowSize() - 2;
    } else if (field.horizontal()) {
        width = TOOLWINhorizontalLength(field.options, false);
        height = field.TOOLFLDrowSize();
    } else {
        width = field.TOOLFLDrowSize();
        height = TOOLWINverticalLength(field.options, false);
    }
}

// Looks for the first gap in a row that holds the toolbar, without moving any other. With toolbars
// at 0..99 and 150..249, a length of 40 gets place 100, since 100 + 40 <= 150; a length of 60 does
// not fit there and gets 250 after the last. The shown list must be in order along the row for
// this walk to work.
bool toolbarfld::tryRow(toolwindow& toolbar, int row, int32_t& place)
{
    int32_t w = 0, h = 0;
    toolbar.sizeInField(*this, w, h);
    int32_t len = horizontal() ? w : h;
    int32_t p = 0;
    bool any = false;
    for (toolwindow* t : shown) {
        if (t == &toolbar || TOOLFLDrowOf(t->rect.left, t->rect.top) != row)
            continue;
        any = true;
        if (along(*this, t->rect, false) >= p + len) {
            place = p;
            return true;
        }
        p = along(*this, t->rect, true) + 1;
    }
    // An empty row takes a toolbar of any length. Otherwise one longer than the field would be
    // refused by each row, and TOOLFLDfindPlace would add a new row for it although an empty one
    // is there.
    if (!any) {
        place = 0;
        return true;
    }
    // Only a docking area refuses a row for lack of length; in a window's field the toolbar may
    // run past the end.
    if (isArea() && TOOLFLDlength() < p + len)
        return false;
    place = p;
    return true;
}

// Tries the preferred row, then the others from the top, and at last appends an empty row, so it
// ends with a place every time. That last step makes the field thicker, so the search is not free
// of side effects. The clamp needs rows to be at least 1, which TOOLFLDdeleteRow keeps.
bool toolbarfld::TOOLFLDfindPlace(toolwindow& toolbar, bool usePreferred, qpoint& out)
{
    int first = 0;
    if (usePreferred && toolbar.hasPreferred)
        first = std::clamp(TOOLFLDrowOf(toolbar.preferred.x, toolbar.preferred.y), 0, rows - 1);
    auto at = [&](int row, int32_t place) {
        out = horizontal() ? qpoint{place, TOOLFLDrowStart(row)} : qpoint{TOOLFLDrowStart(row), place};
    };
    int32_t place = 0;
    if (tryRow(toolbar, first, place))
        return at(first, place), true;
    for (int row = 0; row < rows; ++row)
        if (row != first && tryRow(toolbar, row, place))
            return at(row, place), true;
    TOOLFLDinsertRow(-1);
    at(rows - 1, 0);
    return true;
}

// Brings the field's rectangle in line after its thickness changed. For a docking area the manager
// works the rectangle out again from the thickness, so rows, options or edge must already have
// their new values; a window's field grows by delta itself, and the floating holder has no
// rectangle to adjust.
void toolbarfld::resizeOwn(int32_t delta)
{
    if (isArea()) {
        TOOLDOCKresizeArea(position, delta);
    } else if (!isHolder()) {
        if (horizontal())
            rect.bottom += delta;
        else
            rect.right += delta;
    }
}

// Every toolbar of the shown list from `from` onward moves across its rows by delta.
void toolbarfld::shiftFrom(toolwindow* from, int32_t delta)
{
    // This relies on the shown list being in reading order: from the first toolbar of a row
    // onward, the list holds that row and the ones after it.
    bool moving = false;
    for (toolwindow* t : shown) {
        moving = moving || t == from;
        if (!moving)
            continue;
        if (horizontal())
            t->rect.top += delta, t->rect.bottom += delta;
        else
            t->rect.left += delta, t->rect.right += delta;
    }
}

// A row of -1 appends at the end, where nothing needs to move. For another row its toolbars and
// all later ones first make room.
void toolbarfld::TOOLFLDinsertRow(int row)
{
    if (row >= 0)
        if (toolwindow* from = TOOLFLDfirstInRow(row))
            shiftFrom(from, TOOLFLDrowSize());
    ++rows;
    // After the count has changed, because an area's new rectangle is computed from it.
    resizeOwn(TOOLFLDrowSize());
}

// Removes a row by moving the later ones back over it; toolbars still in the row itself are not
// moved, so it should be empty. The last remaining row stays, which keeps rows at 1 or more.
void toolbarfld::TOOLFLDdeleteRow(int row)
{
    if (rows <= 1)
        return;
    if (toolwindow* from = TOOLFLDfirstInRow(row + 1))
        shiftFrom(from, -TOOLFLDrowSize());
    --rows;
    resizeOwn(-TOOLFLDrowSize());
}

// Places the shown toolbars again, one by one in list order. oldThickness is the thickness before
// the change that led here; a negative value means that it did not change, and the field is then
// not resized at the start.
void toolbarfld::TOOLFLDrelayout(int32_t oldThickness)
{
    TOOLSCREENchanged();
    if (relayingOut)
        return;
    relayingOut = true;
    if (isHolder()) {
        for (toolwindow* t : shown)
            TOOLFLOATfloatingSize(*t);
        relayingOut = false;
        return;
    }
    if (oldThickness < 0)
        oldThickness = TOOLFLDthickness();
    if (TOOLFLDthickness() != oldThickness)
        resizeOwn(TOOLFLDthickness() - oldThickness);
    // The list is emptied and filled again as toolbars are placed, so that TOOLFLDfindPlace sees
    // only those already at their new place and not the old rectangles of the rest.
    std::vector<toolwindow*> old = shown;
    shown.clear();
    for (toolwindow* t : old) {
        qpoint p;
        // The place found is moved on by one pixel, which leaves a one-pixel gap between
        // neighbours: lengths of 100 and 50 end up at 1..100 and 102..151.
        TOOLFLDfindPlace(*t, false, p);
        if (horizontal())
            ++p.x;
        else
            ++p.y;
        int32_t w = 0, h = 0;
        t->sizeInField(*this, w, h);
        t->rect = qrect{p.x, p.y, p.x + w - 1, p.y + h - 1};
        t->TOOLWINlayoutControls(w, h, options, !horizontal(), false, true);
        shown.push_back(t);
    }
    // Rows left empty at the end are given back. As TOOLFLDfirstInRow misses toolbars not aligned
    // to the row's start, the inner loop checks again by TOOLFLDrowOf before the row goes.
    while (rows > 1 && !TOOLFLDfirstInRow(rows - 1)) {
        bool any = false;
        for (toolwindow* t : shown)
            any = any || TOOLFLDrowOf(t->rect.left, t->rect.top) == rows - 1;
        if (any)
            break;
        TOOLFLDdeleteRow(rows - 1);
    }
    relayingOut = false;
}

// The one place where an entry's rectangle is set: start, end and row are derived from it and
// would go stale if the rectangle were changed alone.
void toolbarfld::setEntryRect(entry& e, const qrect& r)
{
    e.r = r;
    e.start = along(*this, r, false);
    e.end = along(*this, r, true);
    e.row = TOOLFLDrowOf(r.left, r.top);
}

// A zero move leaves the entry unmarked, so TOOLFLDdropAt does not touch toolbars that kept their
// place.
void toolbarfld::moveAlong(entry& e, int32_t delta)
{
    if (!delta)
        return;
    qrect r = e.r;
    if (horizontal())
        r.left += delta, r.right += delta;
    else
        r.top += delta, r.bottom += delta;
    setEntryRect(e, r);
    e.moved = true;
}

// Numbers the entries within their rows from 0. Entries of one row must stand next to each other,
// since a change of row restarts the count.
void toolbarfld::reindex(std::vector<entry>& entries)
{
    int row = -1, index = 0;
    for (entry& e : entries) {
        index = e.row == row ? index + 1 : 0;
        row = e.row;
        e.index = index;
    }
}

// Makes room for entry k in its row after it was dropped or wrapped there. It changes only the
// entries, whose order must be by row and then along the row; no toolbar moves until TOOLFLDdropAt
// applies the result.
void toolbarfld::resolveRow(std::vector<entry>& entries, size_t k)
{
    auto sameRow = [&](size_t i) { return i < entries.size() && entries[i].row == entries[k].row; };
    size_t first = k, last = k;
    while (first > 0 && sameRow(first - 1))
        --first;
    while (sameRow(last + 1))
        ++last;
    const int32_t low = 0;
    const int32_t high = horizontal() ? rect.right - rect.left : TOOLFLDlength();
    // References to entries stay valid throughout, including the recursion below, because the
    // vector is never resized here.
    entry& e = entries[k];
    // 1. Overlapping the next one: k moves so that it just meets it.
    if (k < last && entries[k + 1].start <= e.end)
        moveAlong(e, entries[k + 1].start - e.end + 1);
    // 2. Kept inside the field's extent.
    if (e.end > high)
        moveAlong(e, high - e.end);
    // The start is checked after the end, so an entry longer than the field begins at 0 and sticks
    // out at the far end.
    if (e.start < low)
        moveAlong(e, low - e.start);
    // 3. Overlapping the previous one: the room before it is taken first, then k moves on.
    if (k > first) {
        // Traced: A at 10..59, B at 60..109, and k at 90..139 overlaps B by 20. The only room is
        // the 10 pixels before A, so B goes to 50..99 and A to 0..49; the missing 10 are made up
        // by k, which ends at 100..149.
        int32_t g = entries[k - 1].end - e.start + 1;
        if (g > 0) {
            auto gapBefore = [&](size_t i) {
                return i == first ? entries[i].start - low : entries[i].start - entries[i - 1].end - 1;
            };
            int32_t sum = 0;
            // Collects the free room from the nearest neighbour back to the row's first, and stops
            // as soon as it covers the overlap. Negative gaps, from entries that already overlap,
            // count as none.
            for (size_t i = k; i-- > first && sum < g;)
                sum += std::max(gapBefore(i), 0);
            sum = std::min(sum, g);
            for (size_t i = k; i-- > first && sum > 0;) {
                // The gap must be read before the entry moves. The entry takes the whole remaining
                // shift, and the ones further back move less by the gap that lay between them.
                int32_t gap = std::max(gapBefore(i), 0);
                moveAlong(entries[i], -sum);
                int32_t used = std::min(gap, sum);
                sum -= used;
                g -= used;
            }
            if (g > 0)
                moveAlong(e, g);
        }
    }
    // 4. The following ones are pushed on while they overlap.
    for (size_t i = k + 1; i <= last; ++i) {
        // The first entry that no longer overlaps ends the loop, as those behind it have not been
        // disturbed.
        int32_t overlap = entries[i - 1].end - entries[i].start + 1;
        if (overlap <= 0)
            break;
        moveAlong(entries[i], overlap);
    }
    // 5. In a docking area an entry pushed past the end (not the row's first) wraps.
    if (!isArea())
        return;
    // From the end backwards, so that each wrapped entry stands directly before those wrapped
    // earlier and the vector stays ordered by row without a sort. The row's first entry stays even
    // when it is too long; wrapping it would go on forever.
    for (size_t i = last + 1; i-- > k;) {
        if (i == first || entries[i].end <= high)
            continue;
        entry& w = entries[i];
        qrect r = w.r;
        int32_t across = TOOLFLDrowSize();
        if (horizontal())
            r.top += across, r.bottom += across;
        else
            r.left += across, r.right += across;
        // The wrapped entry starts its new row at 0: with high at 799, an entry at 760..839 goes
        // to 0..79 one row further.
        int32_t d = low - along(*this, r, false);
        if (horizontal())
            r.left += d, r.right += d;
        else
            r.top += d, r.bottom += d;
        setEntryRect(w, r);
        w.moved = true;
        // The entry is now the first of the next row: entries of that row follow it.
        reindex(entries);
        // The next row is resolved in the same way and may wrap in turn. The row number may exceed
        // the field's rows here; TOOLFLDdropAt adds them afterwards.
        resolveRow(entries, i);
    }
}

// Places a toolbar at a rectangle in the field's coordinates and returns where it ended up, which
// may differ after the neighbours were resolved. It takes the toolbar out of this field's lists
// only; one that comes from another field must have been removed there first.
qrect toolbarfld::TOOLFLDdropAt(toolwindow& toolbar, const qrect& r)
{
    TOOLSCREENchanged();
    if (isHolder()) {
        qpoint p{r.left, r.top};
        TOOLFLOATdock(toolbar, &p);
        return toolbar.rect;
    }
    // Taken out first, so that a toolbar dropped within its own field is not treated as its own
    // neighbour.
    shown.erase(std::remove(shown.begin(), shown.end(), &toolbar), shown.end());
    hidden.erase(std::remove(hidden.begin(), hidden.end(), &toolbar), hidden.end());
    toolbar.field = this;
    toolbar.inWindowField = kind == TOOLFLDkindWindow || kind == TOOLFLDkindEditor;
    std::vector<entry> entries;
    for (toolwindow* t : shown) {
        entry e;
        e.toolbar = t;
        setEntryRect(e, t->rect);
        entries.push_back(e);
    }
    entry dropped;
    dropped.toolbar = &toolbar;
    setEntryRect(dropped, r);
    dropped.moved = true;
    // The insertion index: before the first toolbar of the same row that starts at or after the
    // dropped one, else before the first of a later row, else at the end. At equal starts the
    // dropped toolbar comes first and the other one is pushed on.
    size_t k = entries.size();
    for (size_t i = 0; i < entries.size(); ++i)
        if ((entries[i].row == dropped.row && entries[i].start >= dropped.start) || entries[i].row > dropped.row) {
            k = i;
            break;
        }
    entries.insert(entries.begin() + long(k), dropped);
    reindex(entries);
    resolveRow(entries, k);
    // Apply: rows are added as far as the entries reach, then every moved toolbar goes to its place.
    for (entry& e : entries) {
        if (!e.moved)
            continue;
        // Rows come into being only now, when it is known how far the entries reach; a drop that
        // wraps nowhere adds none.
        while (e.row >= rows)
            TOOLFLDinsertRow(-1);
        e.toolbar->rect = e.r;
    }
    shown.clear();
    for (entry& e : entries)
        shown.push_back(e.toolbar);
    // Reading order: by row, then along the row.
    std::stable_sort(shown.begin(), shown.end(), [this](toolwindow* a, toolwindow* b) {
        int ra = TOOLFLDrowOf(a->rect.left, a->rect.top), rb = TOOLFLDrowOf(b->rect.left, b->rect.top);
        return ra != rb ? ra < rb : along(*this, a->rect, false) < along(*this, b->rect, false);
    });
    if (toolbar.flags & TOOLWINhidden)
        toolbar.flags &= uint8_t(~TOOLWINhidden);
    // Shown after the rows were added, so that the room reserved at the frame's edge fits the
    // final thickness.
    if (isArea() && !visible)
        TOOLDOCKshowArea(position);
    return toolbar.rect;
}

// Takes the toolbar out of the field's lists and gives up its row if it was the last one there.
// toolbar.field keeps its value; docking it elsewhere sets it anew. With keepRows the rows stay as
// they are, for a caller that docks the toolbar again right away.
void toolbarfld::TOOLFLDremove(toolwindow& toolbar, const qrect* r, const qpoint* p, bool keepRows)
{
    TOOLSCREENchanged();
    auto hiddenAt = std::find(hidden.begin(), hidden.end(), &toolbar);
    if (hiddenAt != hidden.end())
        hidden.erase(hiddenAt);
    else
        shown.erase(std::remove(shown.begin(), shown.end(), &toolbar), shown.end());
    if (toolbar.field == this)
        toolbar.previousField = this;
    if (keepRows)
        return;
    if (isHolder()) {
        toolbar.floatingRect = qrect{toolbar.floatingRect.left + 1, toolbar.floatingRect.top + 1,
                                     toolbar.floatingRect.right + 1, toolbar.floatingRect.bottom + 1};
        return;
    }
    // toolbar.rect must still be the place it had in this field, since the row to give up is read
    // from it. Hidden toolbars do not keep a row alive.
    int row = TOOLFLDrowOf(toolbar.rect.left, toolbar.rect.top);
    for (toolwindow* t : shown)
        if (TOOLFLDrowOf(t->rect.left, t->rect.top) == row)
            return;
    // The rectangle the toolbar is about to be dropped at, in this field's coordinates. If it
    // lands in the same row of the same area, the row is kept, as it would be needed again at
    // once. p only has to be given; its value is not read.
    if (r && p && isArea()) {
        qpoint corner{r->left + rect.left, r->top + rect.top};
        if (TOOLDOCKareaAtPoint(corner) == this) {
            int target = TOOLFLDrowOf(r->left, r->top);
            if (target == row)
                return;
            TOOLFLDdeleteRow(row);
            return;
        }
    }
    // A single row is not deleted; an area that shows itself on demand is hidden instead.
    // TOOLDOCKhideArea refuses while toolbars are shown there, so this has to follow the removal
    // from the list.
    if (rows > 1)
        TOOLFLDdeleteRow(row);
    else if (isArea() && (areaFlags & TOOLareaAutoShow))
        TOOLDOCKhideArea(position);
}

// Adapts the toolbar to a changed length of its controls, in one of three ways: a floating one
// gets a new frame at its present corner, one that outgrew its place among others is docked again,
// and the rest just change their rectangle.
void toolwindow::TOOLWINrefit()
{
    toolbarfld* f = field;
    if (!f)
        return;
    int32_t w = 0, h = 0;
    sizeInField(*f, w, h);
    TOOLWINlayoutControls(w, h, f->options, !f->horizontal(), f->isHolder(), true);
    if (f->isHolder()) {
        TOOLFLOATdock(*this, nullptr);
    } else if ((f->horizontal() ? w > rect.right - rect.left + 1 : h > rect.bottom - rect.top + 1) &&
               f->shown.size() > 1) {
        // Longer than its place, with other toolbars in the field: docked again at the new size,
        // which pushes those it now overlaps.
        const qpoint at{rect.left, rect.top};
        // The rows are kept, because the corner saved above would name the wrong row if this one
        // were deleted in between.
        f->TOOLFLDremove(*this, nullptr, nullptr, true);
        f->TOOLFLDdropAt(*this, qrect{at.x, at.y, at.x + w - 1, at.y + h - 1});
    } else {
        rect.right = rect.left + w - 1;
        rect.bottom = rect.top + h - 1;
    }
    // In a window's toolbar field the controls that now fit, or no longer do, change places with
    // the overflow menu.
    if (auto* windowArea = dynamic_cast<fldtoolbar*>(f->windowField)) {
        windowArea->TOOLFLDfit();
        windowArea->invalidateRect(nullptr);
    }
    TOOLSCREENchanged();
}

// Builds the toolbar either from an instance and its format or from a built-in description. It
// fails when neither is given or when the built-in texts yield no control.
bool toolwindow::TOOLWINinitFromRecord(const TOOLWINrecord& r)
{
    inWindowField = r.field && (r.field->kind == TOOLFLDkindWindow || r.field->kind == TOOLFLDkindEditor);
    if (r.instance && r.format) {
        modeMask = 0xFFFF;  // the toolbars of classes show in every mode
        TOOLWINbindInstance(*r.instance, *r.format);
        return true;
    }
    return r.builtin && buildFromTexts(r.builtin) > 0;
}

// The caller owns the toolbar through holder; the pointer returned is only a view of it. On
// failure holder is empty and the result null.
toolwindow* toolbarfld::TOOLFLDcreateToolbar(const TOOLWINrecord& source, std::unique_ptr<toolwindow>& holder,
                                             const qpoint* point, toolwindow* after, bool flag)
{
    TOOLWINrecord r = source;
    r.field = this;
    // Held before it is placed: placing it may ask its instance for it.
    holder = std::make_unique<toolwindow>();
    // TOOLFLDdock refuses a toolbar before entering it in a list, so it can be destroyed here
    // without leaving a pointer in the field.
    if (!holder->TOOLWINinitFromRecord(r) || !TOOLFLDdock(*holder, point, after, flag)) {
        holder.reset();
        return nullptr;
    }
    return holder.get();
}

// Chooses the place in this order: next to after if this field holds it, else the given point,
// else a free place. It returns false only for a toolbar that cannot be vertical in a vertical
// field.
bool toolbarfld::TOOLFLDdock(toolwindow& toolbar, const qpoint* point, toolwindow* after, bool flag)
{
    toolbar.field = this;
    toolbar.inWindowField = kind == TOOLFLDkindWindow || kind == TOOLFLDkindEditor;
    if (toolbar.inWindowField)
        toolbar.flags &= uint8_t(~(TOOLWINgrip | TOOLWINresizable));
    if (isHolder()) {
        qpoint origin = point ? *point : qpoint{0, 0};
        if (!point) {
            toolbar.hasPreferred = true;
            toolbar.preferred = origin;
        }
        TOOLFLOATdock(toolbar, &origin);
        return true;
    }
    if (!horizontal() && !toolbar.canBeVertical()) {
        toolbar.field = nullptr;
        return false;
    }
    qpoint origin;
    if (after && holds(*after)) {
        // With after at 0..99, flag gives x = 100, behind it. Without flag x is 0, the same start,
        // and TOOLFLDdropAt then puts the new toolbar first and pushes after along.
        origin = horizontal() ? qpoint{flag ? after->rect.right + 1 : after->rect.left, after->rect.top}
                              : qpoint{after->rect.left, flag ? after->rect.bottom + 1 : after->rect.top};
    } else if (point) {
        origin = *point;
    } else {
        TOOLFLDfindPlace(toolbar, true, origin);
    }
    int32_t w = 0, h = 0;
    toolbar.sizeInField(*this, w, h);
    toolbar.TOOLWINlayoutControls(w, h, options, !horizontal(), false, true);
    TOOLFLDdropAt(toolbar, qrect{origin.x, origin.y, origin.x + w - 1, origin.y + h - 1});
    return true;
}

void toolbarfld::TOOLFLDsetOptions(bool showLabels, bool largeIcons, bool labelsRight, bool)
{
    // Cleared before the comparison, so that asking a vertical field for labels on the right does
    // not count as a change.
    if (!horizontal())
        labelsRight = false;
    if (options.showLabels == showLabels && options.largeIcons == largeIcons && options.labelsRight == labelsRight)
        return;
    // Read before the options change, since the row size depends on them; TOOLFLDrelayout needs
    // the difference to resize the field.
    int32_t old = TOOLFLDthickness();
    options = TOOLoptions{showLabels, largeIcons, labelsRight};
    if (!hasWindow && !isHolder())
        return;
    TOOLFLDrelayout(old);
}

void toolbarfld::TOOLFLDsetEdgeStyle(int16_t style)
{
    int32_t old = TOOLFLDedgeSize();
    // The line lies on the edge opposite to the field's own side: position 0 gets it at the
    // bottom, position 1 at the top. Style 0, or a position outside 0 to 3, removes it.
    static const uint8_t facing[4] = {TOOLedgeBottom, TOOLedgeTop, TOOLedgeRight, TOOLedgeLeft};
    edgeFlags = style && position >= 0 && position <= 3 ? facing[position] : 0;
    edgeStyle = style;
    if (TOOLFLDedgeSize() != old && hasWindow)
        resizeOwn(TOOLFLDedgeSize() - old);
}

// Returns whether a toolbar changed between shown and hidden. allHidden is set in either case, and
// is true for a field with no toolbars too.
bool toolbarfld::TOOLFLDupdateModes(uint16_t modes, bool& allHidden)
{
    bool changed = false;
    // A copy of both lists, because showToolbar moves toolbars between them during the loop.
    std::vector<toolwindow*> all = shown;
    all.insert(all.end(), hidden.begin(), hidden.end());
    for (toolwindow* t : all)
        if (t->TOOLWINupdateMode(modes)) {
            changed = true;
            showToolbar(*t, !(t->flags & TOOLWINhidden));
        }
    allHidden = shown.empty();
    if (changed && !isHolder())
        TOOLFLDrelayout(-1);
    return changed;
}

// Only changes list and flag. A toolbar shown again goes to the end of the list with its old
// rectangle, so the caller has to lay the field out afterwards, as TOOLFLDupdateModes does. One
// that is not in the list it should leave is ignored.
void toolbarfld::showToolbar(toolwindow& toolbar, bool show)
{
    TOOLSCREENchanged();
    auto& from = show ? hidden : shown;
    auto& to = show ? shown : hidden;
    auto at = std::find(from.begin(), from.end(), &toolbar);
    if (at == from.end())
        return;
    from.erase(at);
    to.push_back(&toolbar);
    toolbar.flags = uint8_t(show ? toolbar.flags & ~TOOLWINhidden : toolbar.flags | TOOLWINhidden);
}

toolobject* toolbarfld::TOOLFLDfindControlById(int32_t id)
{
    for (toolwindow* t : shown)
        if (toolobject* c = t->TOOLWINcontrolById(id))
            return c;
    return nullptr;
}

// The result tells whether such a control exists on a shown toolbar, not whether its state
// changed. For a radio button in a group, checking goes through the group; unchecking it directly
// has no effect, though the result is still true.
bool toolbarfld::TOOLFLDsetControlChecked(int32_t id, bool checked)
{
    auto* c = dynamic_cast<toolcheck*>(TOOLFLDfindControlById(id));
    if (!c)
        return false;
    if (auto* r = dynamic_cast<toolradio*>(c); r && r->group) {
        if (checked && !r->checked)
            r->group->select(r);
    } else if (c->checked != checked) {
        c->setChecked(checked);
    }
    TOOLSCREENchanged();
    return true;
}

bool toolbarfld::TOOLFLDsetControlEnabled(int32_t id, bool enabled)
{
    toolobject* c = TOOLFLDfindControlById(id);
    if (!c)
        return false;
    // The screen is told only of a real change, while the result is true whenever the control was
    // found.
    if (TOOLenableControl(*c, enabled))
        TOOLSCREENchanged();
    return true;
}

// ---- the docking manager ----

tooldock* TOOLDOCK() { return manager().get(); }

// Creates the four areas and the holder of floating toolbars; a second call does nothing.
void TOOLDOCKcreate()
{
    if (manager())
        return;
    auto dock = std::make_unique<tooldock>();
    for (int i = 0; i < 4; ++i) {
        dock->owned[i] = std::make_unique<toolbarfld>(i, 0, TOOLFLDkindArea);
        dock->areas[i] = dock->owned[i].get();
        // No visual styles here: the edge is drawn in style 3 (2 pixels).
        dock->areas[i]->TOOLFLDsetEdgeStyle(3);
    }
    dock->holder = std::make_unique<toolbarfld>(TOOLposFloating, 0, TOOLFLDkindArea);
    manager() = std::move(dock);
    // The areas get their rectangles only here. While they were being set up, the manager was not
    // yet stored, so the resize caused by the edge style found no area and did nothing.
    for (int i = 0; i < 4; ++i)
        TOOLDOCKplaceArea(i);
}

// Gives back the screen room of the visible areas before they are destroyed; the window's working
// area would otherwise stay reduced.
void TOOLDOCKdestroy()
{
    TOOLSCREENclose();
    tooldock* dock = manager().get();
    if (!dock)
        return;
    for (int i = 0; i < 4; ++i)
        if (dock->areas[i] && dock->areas[i]->visible)
            GDIrestrictScreenRect(i + 1, 0);
    // reset empties the pointer before it deletes the manager, so the areas' destructors find no
    // manager in TOOLDOCKforget and do not write into one being destroyed.
    manager().reset();
}

void TOOLDOCKforget(const toolbarfld* field)
{
    if (tooldock* dock = TOOLDOCK())
        for (toolbarfld*& area : dock->areas)
            if (area == field)
                area = nullptr;
}

// Null without a manager, for a position outside 0 to 4, and for an area that has been destroyed
// and forgotten.
toolbarfld* TOOLDOCKfield(int position)
{
    tooldock* dock = manager().get();
    if (!dock || position < 0 || position > 4)
        return nullptr;
    return position == TOOLposFloating ? dock->holder.get() : dock->areas[position];
}

// Computes where an area lies, or would lie if it were shown, and returns its thickness. Without
// such an area the result is 0 and out is the whole client rectangle. Edges are inclusive, hence
// the - 1 and + 1.
int32_t TOOLDOCKareaRect(int i, qrect& out)
{
    tooldock* dock = manager().get();
    toolbarfld* area = dock && i >= 0 && i < 4 ? dock->areas[i] : nullptr;
    out = frameClient();
    if (!area)
        return 0;
    int32_t t = area->TOOLFLDthickness();
    switch (i) {
    case TOOLposTop: out.bottom = out.top + t - 1; break;
    case TOOLposBottom: out.top = out.bottom - t + 1; break;
    case TOOLposLeft: out.right = out.left + t - 1; break;
    default: out.left = out.right - t + 1; break;
    }
    // The side areas fit between the visible top and bottom areas: with a top area at 0..29 the
    // left one starts at 30. They depend on those rectangles, so top and bottom must be placed
    // first.
    if (i == TOOLposLeft || i == TOOLposRight) {
        toolbarfld* top = dock->areas[TOOLposTop];
        toolbarfld* bottom = dock->areas[TOOLposBottom];
        if (top && top->visible)
            out.top = top->rect.bottom + 1;
        if (bottom && bottom->visible)
            out.bottom = bottom->rect.top - 1;
    }
    return t;
}

void TOOLDOCKplaceArea(int i)
{
    if (toolbarfld* area = TOOLDOCKfield(i); area && i < 4)
        TOOLDOCKareaRect(i, area->rect);
}

namespace {

// Needed whenever the top or bottom area appears, vanishes or changes its thickness, as the side
// areas end at them.
void placeSides()
{
    TOOLDOCKplaceArea(TOOLposLeft);
    TOOLDOCKplaceArea(TOOLposRight);
}

}  // namespace

void TOOLDOCKshowArea(int i)
{
    TOOLSCREENchanged();
    toolbarfld* area = i >= 0 && i < 4 ? TOOLDOCKfield(i) : nullptr;
    if (!area || area->visible)
        return;
    TOOLDOCKplaceArea(i);
    GDIrestrictScreenRect(i + 1, area->TOOLFLDthickness());
    area->visible = true;
    // Each area stands at most once in this list, the one shown last at the end.
    auto& list = manager()->shownList;
    list.erase(std::remove(list.begin(), list.end(), i), list.end());
    list.push_back(i);
    if (i == TOOLposTop || i == TOOLposBottom)
        placeSides();
}

void TOOLDOCKhideArea(int i)
{
    TOOLSCREENchanged();
    toolbarfld* area = i >= 0 && i < 4 ? TOOLDOCKfield(i) : nullptr;
    if (!area || !area->visible)
        return;
    // An area that shows itself on demand stays as long as it has toolbars to show; others can be
    // hidden with toolbars in them.
    if (!area->shown.empty() && (area->areaFlags & TOOLareaAutoShow))
        return;
    GDIrestrictScreenRect(i + 1, 0);
    area->visible = false;
    auto& list = manager()->shownList;
    list.erase(std::remove(list.begin(), list.end(), i), list.end());
    if (i == TOOLposTop || i == TOOLposBottom)
        placeSides();
}

// The new rectangle comes from the area's thickness; delta only tells whether there was a change.
// A hidden area just gets its rectangle, without reserving room at the frame's edge.
void TOOLDOCKresizeArea(int i, int32_t delta)
{
    TOOLSCREENchanged();
    toolbarfld* area = i >= 0 && i < 4 ? TOOLDOCKfield(i) : nullptr;
    if (!area)
        return;
    TOOLDOCKplaceArea(i);  // its rectangle follows its thickness
    if (!area->visible || !delta)
        return;
    GDIrestrictScreenRect(i + 1, area->TOOLFLDthickness());
    if (i == TOOLposTop || i == TOOLposBottom)
        placeSides();
}

// The field a toolbar would land in at a point. A point outside the frame is moved to its border
// first, so it can still hit an area there. A hidden area that shows itself on demand counts with
// the rectangle it would have; where no area matches, the holder is returned and the toolbar
// floats.
toolbarfld* TOOLDOCKareaAtPoint(qpoint p)
{
    tooldock* dock = manager().get();
    if (!dock)
        return nullptr;
    qrect client = frameClient();
    p.x = std::clamp(p.x, client.left, client.right);
    p.y = std::clamp(p.y, client.top, client.bottom);
    for (int i = 0; i < 4; ++i) {
        toolbarfld* a = dock->areas[i];
        if (!a || !(a->areaFlags & TOOLareaAccepts) || (!a->visible && !(a->areaFlags & TOOLareaAutoShow)))
            continue;
        qrect r;
        TOOLDOCKareaRect(i, r);
        if (p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom)
            return a;
    }
    return dock->holder.get();
}

void TOOLDOCKframeResized()
{
    TOOLSCREENchanged();
    tooldock* dock = manager().get();
    if (!dock)
        return;
    // In the order of the positions, so that top and bottom have their new rectangles before the
    // sides are fitted between them. An area whose rectangle stayed the same is not laid out
    // again.
    for (int i = 0; i < 4; ++i) {
        qrect before = dock->areas[i]->rect;
        TOOLDOCKplaceArea(i);
        qrect& after = dock->areas[i]->rect;
        if (before.left != after.left || before.top != after.top || before.right != after.right ||
            before.bottom != after.bottom)
            dock->areas[i]->TOOLFLDrelayout(-1);
    }
    for (toolwindow* t : dock->holder->shown)
        t->hasPreferred = false;
}

bool TOOLDOCKhasToolbars()
{
    for (int i = 0; i <= TOOLposFloating; ++i)
        if (toolbarfld* f = TOOLDOCKfield(i); f && (!f->shown.empty() || !f->hidden.empty()))
            return true;
    return false;
}

void TOOLDOCKframeLayout(int, int) { TOOLDOCKframeResized(); }

// Only a field in which a toolbar changed has its area shown or hidden, so an area the user closed
// does not reappear at a change of mode that leaves it as it was.
bool TOOLDOCKupdateModes(uint16_t modes)
{
    tooldock* dock = manager().get();
    if (!dock)
        return false;
    bool changed = false;
    for (int i = 0; i <= 4; ++i) {
        toolbarfld* f = TOOLDOCKfield(i);
        bool allHidden = false;
        if (!f->TOOLFLDupdateModes(modes, allHidden))
            continue;
        changed = true;
        if (i < 4) {
            if (allHidden)
                TOOLDOCKhideArea(i);
            else
                TOOLDOCKshowArea(i);
        }
    }
    return changed;
}

void TOOLDOCKfollowMode()
{
    const auto& mode = MNUserviceTable().mode;
    if (mode)
        TOOLDOCKupdateModes(mode());
}

// Hides the areas and floating toolbars for a while, or brings them back. Calls should alternate:
// a second hide finds the areas already invisible and clears the saved flag, and the next show
// would then bring none back.
void TOOLDOCKhideAll(bool hide)
{
    TOOLSCREENchanged();
    tooldock* dock = manager().get();
    if (!dock)
        return;
    for (int i = 0; i < 4; ++i) {
        toolbarfld* a = dock->areas[i];
        if (hide) {
            a->areaFlags = uint8_t(a->visible ? a->areaFlags | TOOLareaSavedVisible : a->areaFlags & ~TOOLareaSavedVisible);
            if (a->visible) {
                // Not done through TOOLDOCKhideArea, which refuses for an area that shows itself
                // on demand and still has toolbars.
                GDIrestrictScreenRect(i + 1, 0);
                a->visible = false;
            }
        } else if (a->areaFlags & TOOLareaSavedVisible) {
            TOOLDOCKshowArea(i);
        }
    }
    for (toolwindow* t : dock->holder->shown)
        t->TOOLWINsetHidden(hide);
}

// ---- floating toolbars ----

qrect TOOLFLOATtoolbarToFrame(const qrect& r, int32_t caption)
{
    // The frame has 6 extra pixels at its right end for a wide toolbar, at its lower end for a
    // tall one. With caption 20, a toolbar of 0,0,199,27 gets the frame -1,-22,206,29.
    bool wide = r.right - r.left > r.bottom - r.top;
    return qrect{r.left - 1, r.top - caption - 2, r.right + 1 + (wide ? 6 : 0), r.bottom + 2 + (wide ? 0 : 6)};
}

qrect TOOLFLOATframeToToolbar(const qrect& r, int32_t caption)
{
    // The reverse of the above when the frame is wide or tall in the same sense as the toolbar:
    // -1,-22,206,29 with caption 20 gives 0,0,199,27 again.
    bool wide = r.right - r.left > r.bottom - r.top;
    return qrect{r.left + 1, r.top + caption + 2, r.right - (wide ? 7 : 1), r.bottom - (wide ? 2 : 8)};
}

// The shapes a floating toolbar can take, from one row to the narrowest, as rectangles with a
// margin of 4 pixels. Each number of columns is tried, and shapes that bring nothing new are left
// out.
std::vector<qrect> TOOLFLOATcomputeShapes(toolwindow& toolbar, const TOOLoptions& o)
{
    struct measure {
        int32_t w, h, vw, vh;
        bool separator;
    };
    std::vector<measure> m;
    int32_t thin = TOOLseparatorWidth, unit = 0;
    int separators = 0;
    for (auto& c : toolbar.controls) {
        measure x{};
        c->sizeFor(o, false, x.w, x.h);
        c->sizeFor(o, true, x.vw, x.vh);
        x.separator = c->kind == TOOLrtSeparator;
        if (x.separator) {
            ++separators;
            thin = std::min(x.w, x.vh);
        } else {
            unit = std::max(unit, x.h);
        }
        m.push_back(x);
    }
    std::vector<qrect> shapes;
    int n = int(m.size());
    int previousRows = -1;
    bool oneColumnKept = false;
    for (int j = 1; j <= n; ++j) {
        // Rounded up. Five controls need 5, 3, 2, 2 and 1 rows for 1 to 5 columns; the second 2 is
        // skipped, as four columns save no row over three.
        int rowsNeeded = (n + j - 1) / j;
        if (rowsNeeded == previousRows)
            continue;
        previousRows = rowsNeeded;
        if (j == 1 && n > 1 && !toolbar.canBeVertical())
            continue;
        int32_t width = 0, height = 0;
        if (j == 1 && n > 1) {
            for (const measure& x : m)
                width = std::max(width, x.vw), unit = std::max(unit, x.separator ? 0 : x.vh);
            // In one column a separator takes only its thin side: three buttons of 22 and one
            // separator of 6 make 22 * 3 + 6 = 72.
            height = unit * (rowsNeeded - separators) + thin * separators;
        } else {
            for (int r = 0; r < rowsNeeded; ++r) {
                int32_t sum = 0;
                for (int i = r * j; i < std::min(n, (r + 1) * j); ++i)
                    sum += m[size_t(i)].w;
                width = std::max(width, sum);
            }
            height = rowsNeeded * unit;
        }
        qrect shape{0 - 4, 0 - 4, width - 1 + 4, height - 1 + 4};
        // As wide as the shape before but with fewer rows, so it replaces that one. The one-column
        // shape is spared, as it is the vertical form of the toolbar.
        if (!shapes.empty() && shapes.back().right == shape.right && !(oneColumnKept && shapes.size() == 1)) {
            shapes.back() = shape;
            continue;
        }
        shapes.push_back(shape);
        oneColumnKept = oneColumnKept || (j == 1 && n > 1);
    }
    // One row first.
    std::reverse(shapes.begin(), shapes.end());
    // The front is the one-row shape, on which TOOLFLOATdock relies. A toolbar without controls
    // gives an empty list.
    return shapes;
}

// Makes a toolbar float, or refreshes one that already does. It enters the toolbar in the holder
// but does not take it out of its former field's lists; TOOLFLOATtoggle does that beforehand.
void TOOLFLOATdock(toolwindow& toolbar, const qpoint* point)
{
    TOOLSCREENchanged();
    toolbarfld* holder = TOOLDOCKfield(TOOLposFloating);
    if (!holder)
        return;
    if (toolbar.field && toolbar.field != holder)
        toolbar.previousField = toolbar.field;
    toolbar.field = holder;
    if (std::find(holder->shown.begin(), holder->shown.end(), &toolbar) == holder->shown.end())
        holder->shown.push_back(&toolbar);
    int32_t w = 0, h = 0;
    toolbar.sizeInField(*holder, w, h);
    // At least as wide as its one-row shape, which holds the controls with the margins of a
    // frame without grip: narrower, the last control would wrap into a row that is not shown.
    const std::vector<qrect> shapes = TOOLFLOATcomputeShapes(toolbar, holder->options);
    if (!shapes.empty())
        w = std::max(w, shapes.front().right - shapes.front().left + 1);
    toolbar.TOOLWINlayoutControls(w, h, holder->options, false, true, true);
    int32_t caption = os::sysMetric(os::sm::cySmCaption);
    // The 2 pixels that sizeInField left out for a floating toolbar come back here, so the frame
    // encloses a full row.
    qrect frame = TOOLFLOATtoolbarToFrame(qrect{0, 0, w - 1, h - 1 + 2}, caption);
    qpoint at = point ? *point : qpoint{toolbar.floatingRect.left, toolbar.floatingRect.top};
    int32_t fw = frame.right - frame.left, fh = frame.bottom - frame.top;
    frame = qrect{at.x, at.y, at.x + fw, at.y + fh};
    // Kept clear of the visible areas.
    qrect client = frameClient();
    int32_t top = client.top, left = client.left, bottom = client.bottom, right = client.right;
    for (int i = 0; i < 4; ++i) {
        toolbarfld* a = TOOLDOCKfield(i);
        if (!a || !a->visible)
            continue;
        if (i == TOOLposTop)
            top = a->rect.bottom + 1;
        else if (i == TOOLposLeft)
            left = a->rect.right + 1;
        else if (i == TOOLposBottom)
            bottom = a->rect.top - 1;
        else
            right = a->rect.left - 1;
    }
    auto shift = [&](int32_t dx, int32_t dy) { frame.left += dx, frame.right += dx, frame.top += dy, frame.bottom += dy; };
    // Top and left are corrected last and so win: a frame larger than the free room keeps its
    // upper left corner with the caption in view and sticks out at the other end.
    if (frame.bottom > bottom)
        shift(0, bottom - frame.bottom);
    if (frame.right > right)
        shift(right - frame.right, 0);
    if (frame.top < top)
        shift(0, top - frame.top);
    if (frame.left < left)
        shift(left - frame.left, 0);
    toolbar.floatingRect = frame;
    toolbar.rect = qrect{0, 0, w - 1, h - 1};
    toolbar.flags &= uint8_t(~TOOLWINhidden);
    // Only a place that was asked for is remembered as preferred; a mere refresh at the present
    // corner clears it.
    if (point) {
        toolbar.hasPreferred = true;
        toolbar.preferred = *point;
    } else {
        toolbar.hasPreferred = false;
    }
}

void TOOLFLOATtoggle(toolwindow& toolbar)
{
    toolbarfld* field = toolbar.field;
    if (!field || field->kind != TOOLFLDkindArea)
        return;  // toolbars in windows do not float
    if (field->isHolder()) {
        // Read before the removal below, which sets previousField to the holder. A toolbar that
        // was never docked goes to the top area.
        toolbarfld* back = toolbar.previousField && !toolbar.previousField->isHolder() ? toolbar.previousField
                                                                                        : TOOLDOCKfield(TOOLposTop);
        field->TOOLFLDremove(toolbar, nullptr, nullptr, false);
        if (back)
            back->TOOLFLDdock(toolbar, nullptr, nullptr, false);
        return;
    }
    toolbar.dockedRect = toolbar.rect;
    field->TOOLFLDremove(toolbar, nullptr, nullptr, false);
    toolbar.previousField = field;
    qpoint at{toolbar.floatingRect.left, toolbar.floatingRect.top};
    TOOLFLOATdock(toolbar, &at);
}

// A toolbar with an instance is only asked to close, and nothing is removed here. A built-in one
// is taken from its field, and its entry in the configuration is cleared, so that it is no longer
// recorded as shown.
void TOOLFLOATclose(toolwindow& toolbar)
{
    if (toolbar.instance) {
        toolbar.instance->requestClose(true, true);
        return;
    }
    for (int i = 0; i < 4; ++i) {
        if (toolbar.builtin != TOOLbuiltinToolbars[i])
            continue;
        int32_t shown = 0;
        CFGget(TOOLcfgShownGroup, TOOLcfgShownFirst + i, shown, 0);
        // Saved only when the entry really changes, to spare a needless write.
        if (shown) {
            CFGsetValue(TOOLcfgShownGroup, TOOLcfgShownFirst + i, 0);
            CFGsave();
        }
    }
    if (toolbarfld* f = toolbar.field)
        f->TOOLFLDremove(toolbar, nullptr, nullptr, false);
}
