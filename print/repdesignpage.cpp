// print/repdesignpage: the view switches of the report design body and the painting and mouse of
// its surface (see repdesignwin.h).
#include <algorithm>

#include "core/keys.h"
#include "fields/tree.h"
#include "os/dc.h"
#include "platform/gdicolours.h"
#include "fields/attributes.h"
#include "platform/wnd.h"
#include "platform/wndborder.h"
#include "print/prinums.h"
#include "print/repdesignorder.h"
#include "print/repdesignwin.h"
#include "print/reportfield.h"

// Objects are placed against the surface and page that REPrelayout settles, so the relayout runs
// before the rebuild; it returns the body, which lets the two calls nest. Without a surface, or
// with the switch already as asked, nothing is touched.
void REPsetPageView(repdesignbody& b, bool on)
{
    if (!b.surface || ((b.surface->surfaceFlags & REPsurfPageView) != 0) == on)
        return;
    b.surface->surfaceFlags = std::uint8_t(on ? b.surface->surfaceFlags | REPsurfPageView
                                              : b.surface->surfaceFlags & ~REPsurfPageView);
    REPbuildDesignObjects(REPrelayout(b));
}

void REPsetMarkersHidden(repdesignbody& b, bool hidden)
{
    // Shown and hidden are opposites, so unequal values mean the state asked for is already there:
    // shown true with hidden false returns here.
    if (b.layout.markersShown() != hidden)
        return;
    b.layout.viewFlags = hidden ? b.layout.viewFlags | REPviewMarkersHidden : b.layout.viewFlags & ~REPviewMarkersHidden;
    // The line table comes first because REPrelayout takes the page view's height from the lines
    // and the design objects take their tops from them.
    REPbuildLineTable(b.layout, false, b.window);
    REPbuildDesignObjects(REPrelayout(b));
}

// The two outline bits are independent of each other, but the side panel follows both: it is on as
// soon as one of them is.
void REPsetOutlineMode(repdesignbody& b, bool currentOnly, bool everyBracket)
{
    std::uint32_t& v = b.layout.viewFlags;
    v = currentOnly ? v | REPviewOutlineCurrent : v & ~REPviewOutlineCurrent;
    v = everyBracket ? v | REPviewOutlineAll : v & ~REPviewOutlineAll;
    REPrelayout(b);
    // The rulers are passed back as they stand, so this call changes the side panel alone. It also
    // brings the repaint.
    REPsetRulers(b, (v & REPviewRulers) != 0, currentOnly || everyBracket);
}

// Both bits are written outright, so a caller that wants to change one must pass the present state
// of the other. No line or object moves, hence a repaint without a relayout.
void REPsetRulers(repdesignbody& b, bool rulers, bool sidePanel)
{
    std::uint32_t& v = b.layout.viewFlags;
    v = rulers ? v | REPviewRulers : v & ~REPviewRulers;
    v = sidePanel ? v | REPviewSidePanel : v & ~REPviewSidePanel;
    b.invalidateRect(nullptr);
}

void REPsetSideWidth(repdesignbody& b, std::int32_t width)
{
    b.sideWidth = std::max<std::int32_t>(width, 0);
    b.invalidateRect(nullptr);
}

namespace {

// A section's own background as it prints: the area below its marker line, down to the next
// marker line or the marker's extent, inset by its margins, with its fill and its border.
void paintSectionBackground(os::Dc& dc, REPlayout& l, const repfield& m, const qrect& area)
{
    // A field's margins run left, top, right, bottom, unlike the page margins of the body, which
    // hold the bottom before the right.
    qrect r{area.left + REPmilsToPixels(l, m.margins[0]), area.top + REPmilsToPixels(l, m.margins[1]),
            area.right - REPmilsToPixels(l, m.margins[2]), area.bottom - REPmilsToPixels(l, m.margins[3])};
    // Wide margins can turn the rectangle inside out. Edges are inclusive, so right equal to left
    // is still one pixel wide and is painted.
    if (r.right < r.left || r.bottom < r.top)
        return;
    // A marker keeps its fill pattern as the complement: stored 0 is pattern 15, no fill.
    const std::uint16_t pattern = std::uint16_t(15 - m.pattern);
    if (pattern != 15) {
        const os::Handle brush = GDIcreateBrush(pattern);
        // The fill takes its colours from the device context, which the later painting shares, so
        // the old pair is saved here and put back after the fill.
        const std::uint32_t text = GDIgetTextColor(&dc), back = GDIgetBkColor(&dc);
        GDIsetTextColor(&dc, std::uint32_t(m.foreColour));
        GDIsetBkColor(&dc, std::uint32_t(m.backColour));
        GDIfillRect(&dc, &r, brush);
        GDIsetTextColor(&dc, text);
        GDIsetBkColor(&dc, back);
        GDIdeleteObject(brush);
    }
    if (m.borderKind != 0) {
        const FLDborder pen = FLDborderFromNumber(m.borderNumber);
        WNDborderStruct frame;
        frame.kind = std::int16_t(m.borderKind);
        // The width comes from the border definition's kind and is held to at least 1, so a kind
        // of 0 still gives a line.
        frame.pen.width = std::max(1, pen.kind);
        frame.pen.pattern = std::uint16_t(pen.lineStyle);
        frame.pen.colour = std::uint32_t(m.borderColour);
        WNDpaintBorder(0, &dc, &r, &frame);
    }
}

}  // namespace

void repdesignsurface::paintSectionBackgrounds(os::Dc& dc, const qrect& client)
{
    REPlayout& l = body->layout;
    const std::int32_t width = std::max<std::int32_t>(body->page.printable.right - body->page.printable.left + 1, 1);
    for (std::int32_t i = 0; i <= l.last(); ++i) {
        const qrepline& e = l.lines[std::size_t(i)];
        // The end marker has no section below it to paint.
        if (!e.marker || e.type == REPsecEnd)
            continue;
        const auto* object = dynamic_cast<repdesignobject*>(body->objectOf(e.marker));
        if (!object)
            continue;
        std::int32_t bottom = client.bottom;
        for (std::int32_t j = i + 1; j <= l.last(); ++j)
            if (l.lines[std::size_t(j)].marker) {
                // Bottoms are inclusive: a next marker at 120 ends this area at 119.
                bottom = l.lines[std::size_t(j)].top - 1;
                break;
            }
        // The area starts below the marker's own line. A marker at 40 with height 16 and extent
        // 100 covers 56 to 155, or less when the next marker comes sooner.
        const std::int32_t top = e.top + e.height;
        if (e.extent > 0)
            bottom = std::min(bottom, top + e.extent - 1);
        repfield m;
        {
            // The accessor is opened without write-back, since painting must not change the class,
            // and the block ends it before the drawing starts.
            repfieldaccess a(l, object->fieldNumber, false);
            REPreadField(a, m);
        }
        // Two markers on adjoining lines leave no area: with one at 40, height 16, and the next at
        // 56, top is 56 and bottom 55.
        if (m.decorated() && bottom >= top)
            paintSectionBackground(dc, l, m, qrect{client.left, top, client.left + width - 1, bottom});
    }
}

// The layers are painted from back to front: inherited lines, marked lines, page frame or breaks,
// section backgrounds, grid dots. Changing the order lets a fill cover what should lie on it.
bool repdesignsurface::paint(os::Win win, WNDpaintStruct& ps)
{
    os::Dc* dc = ps.dc;
    if (!dc || !body)
        return fldbasic::paint(win, ps);
    const REPlayout& l = body->layout;
    qrect c;
    WNDgetClientRect(win, &c);
    // Inherited lines in light grey.
    for (const qrepline& e : l.lines)
        if (e.level > 0 && e.height > 0)
            GDIfillColour(*dc, os::Rect{c.left, e.top, c.right, e.top + e.height}, REPcolourInherited);
    // The marked lines.
    if (markedFirst <= markedLast && (markedFirst || markedLast) && markedLast <= l.last()) {
        // Both marks at 0 stand for no marking, the state a plain left click leaves behind.
        const qrepline& a = l.lines[std::size_t(markedFirst)];
        const qrepline& z = l.lines[std::size_t(markedLast)];
        GDIfillColour(*dc, os::Rect{c.left, a.top, c.right, z.top + z.height}, REPcolourMarkedLines);
    }
    const os::Handle pen = GDIcreatePenStyle(1, REPcolourPageLines, REPdottedPattern);
    const os::Handle before = GDIselectObject(dc, pen);
    if (surfaceFlags & REPsurfPageView) {
        dc->frameRect(os::Rect{c.left, c.top, c.right, c.bottom}, os::stockObject(os::StockBlackBrush));
    } else if (surfaceFlags & REPsurfBreaks) {
        // The step is at least 1, as a step of 0 would keep the loop from ending. A printable
        // width of 700 on a client 1600 wide gives breaks at 700 and 1400.
        const std::int32_t step = std::max<std::int32_t>(body->page.printable.right - body->page.printable.left + 1, 1);
        for (std::int32_t x = step; x < c.right; x += step) {
            dc->moveTo(x, c.top);
            dc->lineTo(x, c.bottom);
        }
    }
    // The old pen goes back first, because a GDI pen must not be deleted while it is selected.
    GDIselectObject(dc, before);
    GDIdeleteObject(pen);
    paintSectionBackgrounds(*dc, c);
    // The grid: a row of dots along the top of every line above the last marker that is not a
    // marker line.
    if (body->window && (body->window->gridFlags & REPgridShow)) {
        // With no marker this stays -1 and the loop below does not run.
        std::int32_t lastMarker = -1;
        for (std::int32_t i = 0; i <= l.last(); ++i)
            if (l.lines[std::size_t(i)].marker)
                lastMarker = i;
        const std::int64_t step = std::max<std::int32_t>(body->window->gridH, 1);
        for (std::int32_t i = 0; i < lastMarker; ++i) {
            const qrepline& e = l.lines[std::size_t(i)];
            if (e.marker || e.height == 0)
                continue;
            for (std::int64_t k = 0;; ++k) {
                // Each position is worked out from k rather than added up, so rounding errors do
                // not pile up: step 100 at 96 pixels per inch gives 10, 19, 29. The 64-bit step
                // keeps the product from overflowing.
                const std::int32_t x = c.left + std::int32_t((k * step * l.resolutionX + 500) / 1000);
                if (x >= c.right)
                    break;
                GDIsetPixel(dc, x, e.top, e.level > 0 ? REPcolourInherited : 0);
            }
        }
    }
    return true;
}

bool repdesignsurface::mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag)
{
    if (!body || (message != FLDmLeftDown && message != FLDmRightDown))
        return fldbasic::mouseEvent(win, message, key, point, flag);
    REPhighlightAt(*body, point.y);
    if (message == FLDmRightDown) {
        // A right press returns before the marks are touched, so the marked lines survive it.
        ++body->contextMenus;
        return true;
    }
    if (key.isCtrl() && body->window && !body->window->embedded()) {
        std::int32_t line = 0, offset = 0;
        REPpointToLine(body->layout, point.y, line, offset);
        const std::int32_t start = key.isShift() && REPhasMarkedLines(*body) ? markedFirst : line;
        REPmarkLines(*body, start, line);
    } else {
        markedFirst = markedLast = 0;
    }
    ++body->changeEvents;
    return true;
}
