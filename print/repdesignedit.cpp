// print/repdesignedit: what the mouse and the keys do to a report class in its design window:
// adding fields, snapping a dragged rectangle to the grid and the lines, nudging the selected
// fields with the arrow keys, extending a section, marking lines and deleting or inserting them.
//
// New fields, deleted lines and inserted lines go to the real class and mark the body for a
// rebuild, which remakes the edit copy; property changes of existing fields go through a field
// accessor on the edit copy.
#include <algorithm>
#include <cstdio>

#include "core/keys.h"
#include "core/texts.h"
#include "fields/tree.h"
#include "library/qspec.h"
#include "os/input.h"
#include "os/window.h"
#include "platform/wnd.h"
#include "print/prinums.h"
#include "print/repdesignorder.h"
#include "print/repdesignwin.h"
#include "print/reportfield.h"
#include "rows/crb.h"
#include "windows/winnums.h"
#include "windows/wrfmt.h"

namespace {

// Tested in WRfldFlags. A text-like field without this bit is bound to its line: the arrow keys
// move it by whole lines, and a move by mouse sets its offset to 0.
constexpr std::uint32_t flagAtOffset = 0x4000000u;
constexpr std::uint32_t flagLocked = 1u << 6;  // flag word B
constexpr int vkLeftButton = 1;

// A line outside the table is simply no marker line, so callers may test a line before they check
// its range.
bool isMarkerLine(const REPlayout& l, std::int32_t line)
{
    return line >= 0 && line <= l.last() && l.lines[std::size_t(line)].marker != 0;
}

// The field's default size in pixels for its kind.
void defaultSize(int kind, std::int32_t& width, std::int32_t& height)
{
    // The text height of -1 is no pixel count. It means one text line, and REPaddFieldAt stores
    // negative heights unconverted.
    if (REPisTextLike(kind))
        width = REPdefaultFieldWidth, height = -1;
    else if (kind == REPkindPicture || kind == REPkindComponent || kind == REPkindComponentObject)
        width = height = REPdefaultFieldWidth;
    else
        width = REPdefaultShapeWidth, height = REPdefaultShapeHeight;
}

// Writes to the current field of the class, so it must be called while the new field is still
// current.
void setDefaults(wrfmt& real, int kind)
{
    real.setFieldLong(WRfldPattern, kind >= REPkindTextObject ? 1 : 0);
    if (kind == REPkindBox)
        real.setFieldLong(WRfldBorderKind, 2);
    real.setFieldLong(WRfldBackColour, std::int32_t(REPcolourDefault));
    real.setFieldLong(WRfldTextColour, std::int32_t(REPcolourDefault));
    real.setFieldLong(WRfldAppearance16, 0);
    real.setFieldLong(WRfldFontStyle, 0);
    real.setFieldLong(WRfldSpecColour, std::int32_t(REPcolourDefault));
}

// The nearest grid column at or after an edge: columns at (500 + k * step * X) / 1000.
std::int32_t snapColumn(const repdesignwin& w, const REPlayout& l, std::int32_t edge, std::int32_t minimumFrom,
                        bool right)
{
    // A grid step of 0 or less counts as 1 mil, so the columns always advance. The 64-bit type
    // keeps the products below from overflowing at high k.
    const std::int64_t step = std::max<std::int32_t>(w.gridH, 1);
    // Half a grid step in pixels, rounded: 100 mils at 96 per inch give (9600 + 500) / 2000 = 5.
    const std::int32_t half = std::int32_t((step * l.resolutionX + 500) / 2000);
    for (std::int64_t k = 0; k < 100000; ++k) {
        const std::int32_t at = std::int32_t((500 + k * step * l.resolutionX) / 1000);
        // Only a right edge has a lower limit. Columns before it are passed over, so that the
        // field keeps its minimum width.
        if (right && at < minimumFrom)
            continue;
        // With columns at 0, 10 and 19 and half = 5, an edge at 14 snaps to 10 because 10 + 5 is
        // above 14, while an edge at 15 goes on to 19. An edge beyond the last column tried is
        // returned unchanged.
        if (at + half > edge)
            return at;
    }
    return edge;
}

// The top of the line an edge snaps to: the first line whose middle lies below it.
std::int32_t snapLine(const REPlayout& l, std::int32_t edge, std::int32_t minimumFrom)
{
    // The last line is never a goal: the loop stops before it, and an edge below everything gets
    // the top of the line above it. A table with fewer than two lines leaves the edge alone.
    const std::int32_t last = l.last();
    if (last < 1)
        return edge;
    for (std::int32_t i = 0; i < last; ++i) {
        const qrepline& e = l.lines[std::size_t(i)];
        if (e.top < minimumFrom)
            continue;
        // For a line at 40 that is 20 high the middle is 50, so an edge at 49 gives 40 and an edge
        // at 50 goes on to the next line.
        if (e.top + e.height / 2 > edge)
            return e.top;
    }
    return l.lines[std::size_t(last - 1)].top;
}

// Refuses fields with a class level above 0, everything in a read-only window, and locked fields.
// As a side effect it can change the current field of f, so a caller must not be in the middle of
// a walk over f.
bool movable(repdesignobject& o, wrfmt& f)
{
    if (o.classLevel() > 0 || (o.body->window && o.body->window->readOnly))
        return false;
    WRFMTsetCurrentField(f, o.fieldNumber);
    return (std::uint32_t(f.fieldLong(WRfldFlags2)) & flagLocked) == 0;
}

}  // namespace

// Returns the ident of the new field, or 0 when nothing was added. The rectangle is in surface
// pixels with inclusive edges, and its size counts only when sized is set.
std::int32_t REPaddFieldAt(repdesignbody& b, int kind, const qrect& rect, bool sized)
{
    REPlayout& l = b.layout;
    std::unique_ptr<wrfmt> real = WRFMTconstructFromData(l.real);
    if (!real || l.lines.empty())
        return 0;
    std::int32_t line = 0, offset = 0;
    REPpointToLine(l, rect.top, line, offset);
    // A point below the table has no line of its own, so the field goes to the last one.
    if (rect.top >= REPtotalHeight(l))
        line = l.last();
    const std::int32_t classLine = l.lines[std::size_t(line)].classLine;
    // A marker needs a line to itself. The line is inserted before the field is added, so that the
    // marker can take that class line.
    if (kind == REPkindMarker)
        REPinsertLine(*real, classLine);
    WRFMTsetCurrentField(*real, 0);
    if (WRFMTaddField(*real, kind, true, classLine, 0, 0, 0, 0) != 0)
        return 0;
    l.stateFlags |= REPstateStructure;
    const bool snapLines = b.window && (b.window->gridFlags & REPgridSnapLines);
    real->setFieldLong(WRfldTop, classLine);
    // With line snapping the field starts exactly at the top of its line, so the distance into the
    // line is dropped.
    real->setFieldLong(WRfldOffset, snapLines ? 0 : offset);
    real->setFieldLong(WRfldLeft, REPpixelsToMils(l, rect.left));
    if (kind == REPkindMarker)
        real->setFieldLong(WRfldSection, REPsecPosition);
    std::int32_t width = 0, height = 0;
    // Inclusive edges make the size one more than the difference: 10 to 59 is 50 pixels. A line
    // drawn flat gets height 0 instead of 1, so that it stays level.
    if (sized) {
        width = rect.right - rect.left + 1;
        height = rect.bottom - rect.top + 1;
        if (kind == REPkindLine && rect.bottom == rect.top)
            height = 0;
    } else {
        defaultSize(kind, width, height);
    }
    if (kind != REPkindMarker) {
        real->setFieldLong(WRfldWidth, REPpixelsToMils(l, width));
        // A negative height counts text lines and is stored as it is. Only pixel heights become
        // points.
        real->setFieldLong(WRfldHeight, height < 0 ? height : REPpixelsToPoints(l, height));
    }
    setDefaults(*real, kind);
    if (kind == REPkindData || kind == REPkindPicture || kind == REPkindComponent || kind == REPkindMarker)
        real->nameNewLine(real->currentField());
    const std::int32_t ident = WRFMTcurrentFieldIdent(*real);
    real->saveClass(false);
    return ident;
}

void REPsnapRect(repdesignwin& w, qrect& r, int handle, bool resizing, qpoint minimum, bool inclusive)
{
    if (!w.body)
        return;
    const REPlayout& l = w.body->layout;
    const bool snapGrid = (w.gridFlags & REPgridSnap) != 0, snapLines = (w.gridFlags & REPgridSnapLines) != 0;
    // A resize asks for the grid flag and a move for the line flag. Without the flag that applies,
    // the rectangle stays as it is.
    if (!(resizing ? snapGrid : snapLines))
        return;
    // When the edges are not inclusive the far edge stops one pixel before the column or line: a
    // column at 96 gives a right edge of 95.
    const std::int32_t shortBy = inclusive ? 0 : 1;
    if (!resizing) {
        const std::int32_t left = snapColumn(w, l, r.left, 0, false), top = snapLine(l, r.top, 0);
        // Right and bottom move by the same distance as left and top, so the size is kept. They
        // must be changed first, because the old left and top are needed for the difference. Left
        // 14 and right 63 snapped to 10 become 10 and 59.
        r.right += left - r.left, r.bottom += top - r.top;
        r.left = left, r.top = top;
        return;
    }
    // The snapped left edge is held back so that minimum.x pixels remain: with right at 100 and a
    // minimum of 20 it goes no further than 81.
    if (handle == 0 || handle == 3 || handle == 6)
        r.left = std::min(snapColumn(w, l, r.left, 0, false), r.right - minimum.x + 1);
    if (handle == 0 || handle == 1 || handle == 2)
        r.top = std::min(snapLine(l, r.top, 0), r.bottom - minimum.y + 1);
    if (handle == 2 || handle == 5 || handle == 7)
        r.right = snapColumn(w, l, r.right, r.left + minimum.x, true) - shortBy;
    if (handle == 3 || handle == 4 || handle == 5)
        r.bottom = snapLine(l, r.bottom, r.top + minimum.y) - shortBy;
}

// Makes room by moving the next marker down, and never makes a section smaller. Without a marker
// below there is nothing to move, and the method returns.
void REPextendSection(repdesignbody& b, std::int32_t ident, std::int32_t height)
{
    REPlayout& l = b.layout;
    const std::int32_t k = REPmarkerLine(l, ident);
    if (k < 0)
        return;
    std::int32_t next = -1;
    for (std::int32_t i = k + 1; i <= l.last() && next < 0; ++i)
        if (l.lines[std::size_t(i)].marker)
            next = i;
    if (next < 0)
        return;
    // Lines k + 1 to i - 1 must reach the height; past the table they are empty lines.
    std::int32_t sum = 0, i = k + 1;
    for (; sum < height; ++i)
        sum += i < next ? l.lines[std::size_t(i)].height : REPemptyLineHeight(l);
    i = std::max(i, next);
    // The lines up to the next marker are already high enough, so the marker stays.
    if (i == next)
        return;
    auto* m = dynamic_cast<repdesignobject*>(b.objectOf(l.lines[std::size_t(next)].marker));
    if (!m)
        return;
    {
        // The accessor lives in a block of its own, so it is closed before the line table is
        // rebuilt.
        repfieldaccess a(l, m->fieldNumber, true);
        a.REPmoveMarkerToLine(i);
    }
    REPbuildLineTable(l, false, b.window);
    REPbuildDesignObjects(b);
}

// True means that the key was an arrow key and is used up, even if no field could move. With ctrl
// the keys change the size, without it the position.
bool REParrowKey(repdesignbody& b, int key, bool shift, bool ctrl)
{
    if (key != os::vk::left && key != os::vk::right && key != os::vk::up && key != os::vk::down)
        return false;
    repdesignwin* w = b.window;
    REPlayout& l = b.layout;
    const bool snapLines = w && (w->gridFlags & REPgridSnapLines);
    const bool horizontal = key == os::vk::left || key == os::vk::right;
    const int sign = key == os::vk::left || key == os::vk::up ? -1 : 1;
    // Line snapping or shift makes a step as wide as the grid, otherwise it is one pixel. A grid
    // of 100 mils at 96 per inch gives (9600 + 500) / 1000 = 10 pixels.
    const std::int32_t hStep = (snapLines || shift) && w ? (w->gridH * l.resolutionX + 500) / 1000 : 1;
    const std::int32_t vStep = (snapLines || shift) && w ? REPpointsToPixels(l, w->gridV) : 1;
    std::unique_ptr<wrfmt> f = WRFMTconstructFromData(l.edited);
    if (!f)
        return true;
    // The selected fields are collected first, because movable changes the current field of the
    // same class and would upset the walk.
    std::vector<repdesignobject*> moving;
    for (WRFMTsetCurrentField(*f, 0); WRFMTnextField(*f);)
        if (WRFMTisFieldSelected(*f))
            if (auto* o = dynamic_cast<repdesignobject*>(b.objectOf(WRFMTcurrentFieldIdent(*f)));
                o && o->reportKind != REPkindMarker)
                moving.push_back(o);
    bool any = false;
    for (repdesignobject* o : moving) {
        if (!movable(*o, *f))
            continue;
        repfieldaccess a(l, o->fieldNumber, true);
        WRFMTsetCurrentField(a, a.field());
        crb* r = WRFMTcurrentFieldRecord(a);
        const int kind = a.fieldKind(r);
        const bool lineBound = REPisTextLike(kind) && !(std::uint32_t(r->getLong(WRfldFlags)) & flagAtOffset);
        const std::int32_t line = r->getLong(WRfldTop), left = r->getLong(WRfldLeft);
        const std::int32_t offset = r->getLong(WRfldOffset), height = r->getLong(WRfldHeight);
        const std::int32_t width = r->getLong(WRfldWidth), font = r->getLong(WRfldAppearance16);
        if (ctrl) {
            if (horizontal) {
                // Width and left edge stop at 0 and never turn negative through the arrow keys.
                a.setFieldLong(WRfldWidth, std::max(0, width + sign * REPpixelsToMils(l, hStep)));
            } else {
                // A height in text lines becomes the points of that many lines first.
                std::int32_t points = height;
                // The font size is taken from bits 16 to 24 of the font value, and 0 means the
                // default size. Three lines in a 12 point font become 3 * (12 + 2) = 42 points.
                if (points < 0 && points >= -10) {
                    std::int32_t size = std::int32_t((std::uint32_t(font) >> 16) & 0x1FF);
                    points = -points * ((size ? size : REPdefaultFontPoints) + 2);
                }
                // A height of 0, or one below -10, is left unchanged.
                if (points > 0)
                    a.setFieldLong(WRfldHeight, std::max(0, points + sign * REPpixelsToPoints(l, vStep)));
            }
        } else if (horizontal) {
            a.setFieldLong(WRfldLeft, std::max(0, left + sign * REPpixelsToMils(l, hStep)));
        } else if (lineBound || shift || snapLines) {
            const std::int32_t target = line + sign;
            // The field may not land on a marker line, so moving line by line never takes it into
            // another section. The last line is no goal either.
            if (target < 0 || target >= l.last() || isMarkerLine(l, target))
                continue;
            a.setFieldLong(WRfldTop, target);
            // Shift alone moves the field by a line and keeps its distance from the line's top.
            // Line-bound text and line snapping put it at the top.
            if (snapLines || lineBound)
                a.setFieldLong(WRfldOffset, 0);
            l.viewFlags |= REPviewReorder;
        } else {
            const std::int32_t y = REPlineTop(l, line, offset);
            std::int32_t newLine = line, newOffset = offset;
            // One pixel may convert back to the same line and offset. A second pixel is then
            // tried, so that a key press does not get lost in the rounding.
            for (std::int32_t step : {1, 2}) {
                REPpointToLine(l, std::max(0, y + sign * step), newLine, newOffset);
                if (newLine != line || newOffset != offset)
                    break;
            }
            a.setFieldLong(WRfldTop, newLine);
            a.setFieldLong(WRfldOffset, newOffset);
        }
        any = true;
    }
    // The rebuild waits until all the fields are done, because the loop still uses the design
    // objects and the numbers they hold.
    if (any && w) {
        REPrefreshStructure(*w);
        REPbuildDesignObjects(b);
        ++b.changeEvents;
        b.changed = true;
    }
    return true;
}

// ---- marked lines

void REPmarkLines(repdesignbody& b, std::int32_t first, std::int32_t last)
{
    // The two ends may come in either order. Marker lines are trimmed from both ends, so a range
    // of 3 to 8 with markers at 3 and 8 becomes 4 to 7. Markers inside the range remain in it.
    if (!b.surface)
        return;
    const REPlayout& l = b.layout;
    std::int32_t a = std::min(first, last), z = std::max(first, last);
    while (a <= l.last() && isMarkerLine(l, a))
        ++a;
    while (z >= 0 && isMarkerLine(l, z))
        --z;
    // Crossed ends are kept swapped: the range then marks no line.
    b.surface->markedFirst = std::int16_t(a);
    b.surface->markedLast = std::int16_t(z);
    b.surface->invalidateRect(nullptr);
}

bool REPhasMarkedLines(const repdesignbody& b)
{
    return b.surface && b.surface->markedFirst <= b.surface->markedLast &&
           (b.surface->markedFirst != 0 || b.surface->markedLast != 0);
}

void REPdeleteMarkedLines(repdesignbody& b)
{
    if (!REPhasMarkedLines(b) || (b.window && b.window->readOnly))
        return;
    REPlayout& l = b.layout;
    std::unique_ptr<wrfmt> real = WRFMTconstructFromData(l.real);
    if (!real)
        return;
    // Runs from the bottom up, because the class line numbers come from a table that is not
    // rebuilt in between. Deleting a line leaves the numbers above it valid.
    for (std::int32_t i = std::min<std::int32_t>(b.surface->markedLast, l.last()); i >= b.surface->markedFirst; --i) {
        const qrepline& e = l.lines[std::size_t(i)];
        // Lines with a level above 0 are kept, and so are the markers of real sections. Only
        // position markers may go together with their line.
        if (e.level > 0 || (e.marker && e.type != REPsecPosition))
            continue;
        REPdeleteLines(*real, e.classLine, e.classLine);
    }
    real->saveClass(false);
    // The marked lines no longer exist, so the marks are cleared before the window is reloaded.
    b.surface->markedFirst = b.surface->markedLast = 0;
    if (b.window)
        REPreloadWindow(*b.window);
}

void REPinsertMarkedLine(repdesignbody& b)
{
    if (!REPhasMarkedLines(b) || (b.window && b.window->readOnly))
        return;
    REPlayout& l = b.layout;
    std::unique_ptr<wrfmt> real = WRFMTconstructFromData(l.real);
    if (!real)
        return;
    // The new line takes the place of the first marked line.
    REPinsertLine(*real, l.lines[std::size_t(b.surface->markedFirst)].classLine);
    real->saveClass(false);
    l.viewFlags |= REPviewReorder;
    if (b.window)
        REPrefreshStructure(*b.window);
    // The marks follow the lines they were on: with 4 to 6 marked, the new line becomes 4 and the
    // marks 5 to 7.
    ++b.surface->markedFirst;
    ++b.surface->markedLast;
}

// ---- the pointer position text

bool REPpointerText(repdesignbody& b, qpoint p, strxxx& out)
{
    const REPlayout& l = b.layout;
    // The section under the pointer: from below its marker line to above the next marker line.
    std::int32_t top = -1, bottom = -1;
    for (std::int32_t i = 0; i <= l.last(); ++i) {
        const qrepline& e = l.lines[std::size_t(i)];
        if (!e.marker)
            continue;
        // Each marker that ends at or above the pointer starts the section anew. The first one
        // after that closes it, and bottom stays -1 in the last section.
        if (e.top + e.height <= p.y)
            top = e.top + e.height, bottom = -1;
        else if (bottom < 0 && top >= 0)
            bottom = e.top;
    }
    // A pointer above the first section, on a marker line or left of the surface has no position
    // to show. With markers at 0 and 200, each 20 high, y = 100 lies in the section from 20 to
    // 200, while y = 210 is refused.
    if (top < 0 || p.y < top || (bottom >= 0 && p.y >= bottom) || p.x < 0)
        return false;
    // Turns mils into centimetres or inches with three decimals: 1000 mils show as 2.540 or 1.000.
    // The padding of the fixed width is cut off again.
    auto shown = [](std::int32_t mils) {
        char buffer[32];
        const double v = FONTmetric() ? mils * 2.54 / 1000.0 : mils / 1000.0;
        std::snprintf(buffer, sizeof buffer, "%12.3f", v);
        std::string s(buffer);
        s.erase(0, s.find_first_not_of(' '));
        str255 t;
        t.set(s.c_str(), STRtagInternal);
        return t;
    };
    RESloadString(REPtextPointerPosition, out);
    // Pixels become mils rounded to the nearest: 96 pixels at a resolution of 96 are 1000 mils.
    // The max keeps a resolution of 0 from dividing by zero.
    const std::int32_t dx = (p.x * 1000 + l.resolutionX / 2) / std::max(1, l.resolutionX);
    // Down is measured from the top of the section under the pointer, not from the top of the
    // surface.
    const std::int32_t dy = ((p.y - top) * 1000 + l.resolutionY / 2) / std::max(1, l.resolutionY);
    out.insertstr(shown(dx));
    out.insertstr(shown(dy));
    return true;
}

// ---- what the design layer tells a field's design object

namespace {

// The marker line a line belongs to: the nearest marker line at or above it (0 when none).
std::int32_t sectionLineOf(const REPlayout& l, std::int32_t line)
{
    // A line beyond the table counts as the last one. Lines above the first marker give 0 and so
    // count as one section.
    for (std::int32_t i = std::min(line, l.last()); i >= 0; --i)
        if (l.lines[std::size_t(i)].marker)
            return i;
    return 0;
}

}  // namespace

// Takes the place and size that the field's window has now and writes them into the edit copy.
// Markers and fields without a number are left out, as is anything movable refuses.
void REPdesignFieldMoved(repdesignobject& o)
{
    repdesignbody* b = REPfindDesignBody(&o);
    if (!b)
        b = o.body;
    if (!b || o.fieldNumber < 1 || o.reportKind == REPkindMarker || !b->surface)
        return;
    REPlayout& l = b->layout;
    {
        // The block closes this access to the edit copy before the accessor below opens it again.
        std::unique_ptr<wrfmt> f = WRFMTconstructFromData(l.edited);
        if (!f || !movable(o, *f))
            return;
    }
    qrect r;
    FLDgetRectInParent(&o, r);
    bool reorder = false;
    {
        repfieldaccess a(l, o.fieldNumber, true);
        WRFMTsetCurrentField(a, a.field());
        crb* rec = WRFMTcurrentFieldRecord(a);
        if (!rec)
            return;
        const int kind = a.fieldKind(rec);
        const std::uint32_t flags = std::uint32_t(rec->getLong(WRfldFlags));
        const std::int32_t oldLine = rec->getLong(WRfldTop), font = rec->getLong(WRfldAppearance16);
        // No 1 is added for a line, so a level one has height 0 and an upright one width 0.
        if (kind == REPkindLine) {
            // A line keeps its direction: its width and height may be negative.
            a.setFieldLong(WRfldWidth, REPpixelsToMils(l, r.right - r.left));
            a.setFieldLong(WRfldHeight, REPpixelsToPoints(l, r.bottom - r.top));
        } else {
            const std::int32_t height = r.bottom - r.top + 1;
            a.setFieldLong(WRfldWidth, REPpixelsToMils(l, r.right - r.left + 1));
            // A text too low for two of its lines is one line high, however it was sized.
            const bool oneLine = REPisTextLike(kind) && height < 2 * REPtextLineHeight(l, font);
            a.setFieldLong(WRfldHeight, oneLine ? -1 : REPpixelsToPoints(l, height));
        }
        a.setFieldLong(WRfldLeft, std::max(0, REPpixelsToMils(l, r.left)));
        std::int32_t line = 0, offset = 0;
        REPpointToLine(l, r.top, line, offset);
        if (r.top >= REPtotalHeight(l))
            line = l.last();
        if (line < 1 || r.top < 0)
            line = 1, offset = 0;
        const bool lineBound = REPisTextLike(kind) && !(flags & flagAtOffset);
        if (lineBound) {
            offset = 0;
            // Only line-bound text that changed its line asks for a new order. A shift within the
            // same line does not.
            reorder = line != oldLine;
        }
        a.setFieldLong(WRfldTop, line);
        a.setFieldLong(WRfldOffset, offset);
    }
    if (reorder)
        l.viewFlags |= REPviewReorder;
    // The structure is refreshed after the accessor's block has ended, and the design objects are
    // built from the result.
    if (b->window)
        REPrefreshStructure(*b->window);
    REPbuildDesignObjects(*b);
    ++b->changeEvents;
    b->changed = true;
}

// Runs for both buttons before the selection itself changes. It drops the current marker and the
// marked lines, so that a later delete acts on the fields.
void REPdesignFieldPressed(repdesignobject& o, bool left)
{
    repdesignbody* b = REPfindDesignBody(&o);
    if (!b)
        b = o.body;
    if (!b)
        return;
    REPsetCurrentMarker(*b, nullptr);
    REPlayout& l = b->layout;
    if (left && o.fieldNumber > 0)
        if (std::unique_ptr<wrfmt> f = WRFMTconstructFromData(l.edited)) {
            WRFMTsetCurrentField(*f, o.fieldNumber);
            // Matters when the pressed field is already selected along with others. Selections in
            // other sections are dropped, so that the rest lies within one section.
            if (WRFMTisFieldSelected(*f)) {
                // Only the fields of the pressed field's section stay selected.
                const std::int32_t own = sectionLineOf(l, o.line);
                for (WRFMTsetCurrentField(*f, 0); WRFMTnextField(*f);) {
                    if (!WRFMTisFieldSelected(*f))
                        continue;
                    const std::int32_t line = WRFMTcurrentFieldRecord(*f)->getLong(WRfldTop);
                    // Two fields share a section when the nearest marker line above them is the
                    // same.
                    if (sectionLineOf(l, line) != own) {
                        WRFMTsetFieldSelected(*f, false);
                        if (fldbasic* other = b->objectOf(WRFMTcurrentFieldIdent(*f)))
                            other->invalidateRect(nullptr);
                    }
                }
            }
        }
    if (b->surface && (b->surface->markedFirst || b->surface->markedLast)) {
        b->surface->markedFirst = b->surface->markedLast = 0;
        b->surface->invalidateRect(nullptr);
    }
    ++b->changeEvents;
    if (b->window && b->window->embedded())
        b->window->winFlags |= REPwinChangePending;
}

namespace {

// The dragged field's window follows the pointer, snapped to the lines when the window snaps.
void dragTo(repdesignobject& o, repdesignbody& b)
{
    // Where the pointer is now: a release may come with the point of its press.
    const os::Point at = os::winScreenToClient(FLDgetHwnd(&o), os::cursorPos());
    const qpoint point{at.x, at.y};
    qrect r;
    FLDgetRectInParent(&o, r);
    // The pointer is in coordinates of the field's own window, so the distance from the grabbed
    // point is the move: left 100, pointer at 30 and grab at 10 give 120.
    qrect to{r.left + point.x - o.dragGrab.x, r.top + point.y - o.dragGrab.y, 0, 0};
    to.right = to.left + (r.right - r.left), to.bottom = to.top + (r.bottom - r.top);
    // Snapped as a move, so both edges shift together and the size is kept. The handle and the
    // minimum are not looked at in this case.
    if (b.window)
        REPsnapRect(*b.window, to, 0, false, qpoint{}, true);
    // The window is moved only when the snapped place differs, so small pointer moves within one
    // grid step do nothing.
    if (to.left != r.left || to.top != r.top)
        WNDmoveWindow(FLDgetHwnd(&o), to.left, to.top, r.right - r.left + 1, r.bottom - r.top + 1, 1);
}

}  // namespace

// Returns whether the message was used up. A field without a body or a number takes none, and
// moves and releases count only during a drag.
bool REPdesignFieldMouse(repdesignobject& o, uint32_t message, const qkey& key, qpoint point)
{
    repdesignbody* b = o.body ? o.body : REPfindDesignBody(&o);
    if (!b || o.fieldNumber < 1)
        return false;
    switch (message) {
    case FLDmLeftDouble: {
        intptr_t answer = 0;
        return REPdesignFieldCommand(o, REPdesignDoubleClick, 0, answer);
    }
    case FLDmRightDown: REPdesignFieldPressed(o, false); return true;
    case FLDmLeftDown: {
        // Must come before the selection loop, because it trims the old selection to this section
        // and shift then adds to what is left.
        REPdesignFieldPressed(o, true);
        std::unique_ptr<wrfmt> f = WRFMTconstructFromData(b->layout.edited);
        if (!f)
            return true;
        for (WRFMTsetCurrentField(*f, 0); WRFMTnextField(*f);) {
            const bool own = WRFMTcurrentFieldIdent(*f) == o.fieldIdent;
            const bool was = WRFMTisFieldSelected(*f);
            // Shift flips the pressed field and keeps the others. Without shift only the pressed
            // field stays selected.
            const bool now = key.isShift() ? (own ? !was : was) : own;
            if (now != was) {
                WRFMTsetFieldSelected(*f, now);
                if (fldbasic* shown = b->objectOf(WRFMTcurrentFieldIdent(*f)))
                    shown->invalidateRect(nullptr);
            }
        }
        // A drag starts only while the button is still down, which the high bit of the key state
        // tells. Otherwise the release may already have passed and nothing would end the drag.
        if (!key.isShift() && movable(o, *f) && (os::keyState(vkLeftButton) & 0x8000)) {
            qrect r;
            FLDgetRectInParent(&o, r);
            o.dragging = true;
            o.dragGrab = point;
            // The starting place is kept so that the release can tell a plain click from a move.
            o.dragFrom = qpoint{r.left, r.top};
            // With the capture the moves and the release reach this field even when the pointer
            // leaves its window.
            os::captureSet(FLDgetHwnd(&o));
        }
        return true;
    }
    case FLDmMouseMove:
        if (!o.dragging)
            return false;
        dragTo(o, *b);
        return true;
    case FLDmLeftUp: {
        if (!o.dragging)
            return false;
        // The release may come without the moves before it: the pointer says where the field goes.
        dragTo(o, *b);
        // The drag is over and the capture given back before the class is changed, so nothing that
        // follows from the change is taken for part of the drag.
        o.dragging = false;
        os::captureRelease();
        qrect r;
        FLDgetRectInParent(&o, r);
        // A click that moved nothing changes nothing; a move goes to the class as the design
        // layer's move does.
        if (r.left != o.dragFrom.x || r.top != o.dragFrom.y)
            o.eventProc(FLDgetHwnd(&o), FLDmDesign, REPdesignMoved, 0, 0);
        return true;
    }
    default: return false;
    }
}
