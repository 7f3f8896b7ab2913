// print/repdesignmarker: the section marker objects of the report design window: their summary
// text, drawing, mouse behaviour (current marker, collapse box, drag to resize the section
// above), and the body's bookkeeping of the highlighted and the current marker.
//
// Design commands reach a marker as message 1037 with the sub-code in wp and, for the pointer
// commands (13 double click, 16 left button down, 20 right button down), a qpoint* in client
// coordinates in lp. The marker turns its own mouse messages into those commands.
#include <algorithm>
#include <cstdio>

#include "core/texts.h"
#include "fields/tree.h"
#include "library/qspec.h"
#include "os/dc.h"
#include "os/input.h"
#include "platform/gdicolours.h"
#include "platform/gditext.h"
#include "platform/wnd.h"
#include "platform/wndcursor.h"
#include "print/prinums.h"
#include "print/repdesignorder.h"
#include "print/repdesignwin.h"
#include "print/services.h"
#include "print/reportfield.h"
#include "print/units.h"
#include "rows/crb.h"
#include "windows/winnums.h"
#include "windows/wrfmt.h"

namespace {

// Mouse events and design messages both lead to REPmarkerPress, which chooses between a collapse
// press, a double click and a selection that may start a drag. An unfinished collapse press or
// drag is remembered in flags on the marker until the button comes up. Either action then changes
// the layout or the field record first, and the design objects are built again from that. The
// layout also holds the idents of the current and the highlighted marker, which drawing and the
// marker searches read; 0 stands for none.
constexpr int vkLeftButton = 1;

std::string utf(const strxxx& s)
{
    str255 t;
    t = s;
    return std::string(t.cstring(STRtagInternal), std::size_t(t.length()));
}

std::string text(int number)
{
    str255 t;
    RESloadString(number, t);
    return utf(t);
}

// "$" replaced by each insert in turn.
std::string fill(std::string s, std::initializer_list<std::string> inserts)
{
    // Inserts left over once no "$" remains are ignored, and a "$" without an insert stays in the
    // text.
    for (const std::string& in : inserts) {
        const std::size_t at = s.find('$');
        if (at == std::string::npos)
            break;
        s.replace(at, 1, in);
    }
    return s;
}

// A measure in the user's unit with three decimals.
std::string measure(double value)
{
    char buffer[32];
    // The number is padded to 12 places and the padding is then stripped, so 2.54 becomes "2.540".
    std::snprintf(buffer, sizeof buffer, "%12.3f", value);
    std::string s(buffer);
    s.erase(0, s.find_first_not_of(' '));
    return s;
}

// Mils are thousandths of an inch: 1500 gives 1.5 inches, or 3.81 cm when the metric setting is
// on.
double milsToUnit(std::int32_t mils) { return FONTmetric() ? double(mils) * 2.54 / 1000.0 : double(mils) / 1000.0; }

void join(std::string& out, const std::string& piece)
{
    if (piece.empty())
        return;
    if (!out.empty())
        out += ", ";
    out += piece;
}

// The point is in the marker's own client coordinates. Two pixels at the top and bottom do not
// count, so in a client height of 20 the rows 2 to 17 are inside.
bool inCollapseBox(const repsectionmarker& m, qpoint p)
{
    qrect r;
    WNDgetClientRect(FLDgetHwnd(&m), &r);
    return p.x >= 2 && p.x < REPcollapseBoxRight && p.y >= 2 && p.y < (r.bottom - r.top) - 2;
}

// Returns null when no class is being edited, when opening reports an error or when the format has
// no record, so callers need only test the pointer.
std::unique_ptr<wrfmt> openEdited(repdesignbody& b)
{
    if (!CLASSREF::exists(b.layout.edited))
        return nullptr;
    int error = 0;
    auto f = std::make_unique<wrfmt>(b.layout.edited.library, b.layout.edited.number, true, &error);
    return error || !f->hasRecord() ? nullptr : std::move(f);
}

void deselectAll(repdesignbody& b)
{
    // Setting the current field to 0 starts the walk before the first field. The format is opened
    // just for this walk and closed when the pointer goes out of scope.
    if (std::unique_ptr<wrfmt> f = openEdited(b))
        for (WRFMTsetCurrentField(*f, 0); WRFMTnextField(*f);)
            if (WRFMTisFieldSelected(*f))
                WRFMTsetFieldSelected(*f, false);
}

void postChange(repdesignbody& b)
{
    // Each change is counted, but the pending flag is raised only for an embedded window and only
    // if it is not already up.
    ++b.changeEvents;
    if (b.window && b.window->embedded() && !(b.window->winFlags & REPwinChangePending))
        b.window->winFlags |= REPwinChangePending;
}

// The collapse box: the state flips when the button is released inside it.
void finishCollapsePress(repsectionmarker& m, qpoint p)
{
    if (m.body && inCollapseBox(m, p)) {
        // The flag is flipped before the layout is told, because REPtoggleCollapse is handed the
        // new state and the rebuilt objects depend on it.
        m.options ^= REPmarkCollapsed;
        m.redraw(true);
        REPtoggleCollapse(m.body->layout, m.fieldIdent, (m.options & REPmarkCollapsed) != 0, m.body->window);
        REPbuildDesignObjects(*m.body);
    }
    if (m.body)
        deselectAll(*m.body);
}

}  // namespace

// ---- the summary

void REPmarkerSummary(const repsectionmarker& m, strxxx& out)
{
    // The summary is a comma-separated list built in a fixed order: page break, position, section
    // option, print condition, extent. Pieces that come out empty add no comma, because join skips
    // them.
    const bool metric = FONTmetric();
    std::string s;
    std::string first;
    switch (m.pageMode) {
    case REPpageNew: first = text(REPtextNewPage); break;
    case REPpageIfShort:
        first = fill(text(REPtextNewPageIfShort),
                     {measure(milsToUnit(m.spaceNeeded)) + " " + text(metric ? REPtextUnitCm : REPtextUnitInch)});
        break;
    case REPpageKeepTogether: first = text(REPtextKeepTogether); break;
    default: break;
    }
    join(s, first);
    // The four mode texts have consecutive numbers, so mode 3 uses REPtextPositionModeFirst + 2.
    // Adding a mode needs both a text in that sequence and a wider range here.
    if (m.positionMode >= 1 && m.positionMode <= 4) {
        join(s, fill(text(REPtextPositionAt), {measure(milsToUnit(m.positionOffset)),
                                               text(metric ? REPtextPositionCm : REPtextPositionInch)}) +
                    text(REPtextPositionModeFirst + m.positionMode - 1));
    } else if (m.sectionType == REPsecPosition && first.empty() && m.printIf != "0") {
        join(s, text(REPtextPositionBelow));
    }
    if (m.sectionType == REPsecPageHeader || m.sectionType == REPsecPageFooter)
        join(s, text((m.options & REPmarkFirstOption) ? REPtextFirstPageOn : REPtextFirstPageOff));
    else if (m.sectionType == REPsecRecord && (m.options & REPmarkSecondOption))
        join(s, text(REPtextRecordOption));
    // The condition "0" can never be true, so it is reported as never printed instead of being
    // shown as an expression.
    if (m.printIf == "0")
        join(s, text(REPtextNeverPrinted));
    else if (!m.printIf.empty())
        join(s, fill(text(REPtextPrintIf), {m.printIf}));
    if (m.extent != 0)
        join(s, text(REPtextExtent) + measure(milsToUnit(m.extent)) + " " +
                    text(metric ? REPtextUnitCm : REPtextUnitInch));
    out.set(s.c_str(), STRtagInternal);
}

// ---- cursor and mouse

std::uint32_t REPmarkerCursor(const repsectionmarker& m, qpoint p, bool onClient)
{
    // A result of 0 means that the marker has no cursor of its own here, and the caller passes the
    // message on to the base class. The read-only test comes first, so a read-only window shows
    // the arrow even over the collapse box.
    if (m.body && m.body->window && m.body->window->readOnly && onClient)
        return WNDcursorArrow;
    if (m.sectionType == REPsecEnd || !onClient || p.x > REPcollapseBoxLimit)
        return 0;
    return inCollapseBox(m, p) ? REPcursorCollapse : WNDcursorArrow;
}

intptr_t repsectionmarker::eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag)
{
    if (message == os::msg::setCursor && win == FLDgetHwnd(this)) {
        // The low word of lp is the hit-test code, and 1 means the client area.
        const bool onClient = os::loWord(std::uintptr_t(lp)) == 1;
        os::Point screen = os::cursorPos();
        os::Point client = os::winScreenToClient(win, screen);
        if (std::uint32_t c = REPmarkerCursor(*this, qpoint{client.x, client.y}, onClient)) {
            WNDsetCursorType(c);
            return 1;
        }
        return repdesignobject::eventProc(win, message, wp, lp, flag);
    }
    if (message != FLDmDesign)
        return repdesignobject::eventProc(win, message, wp, lp, flag);
    switch (wp) {
    // Selecting and deselecting are reported as handled without doing anything, so the base class
    // does not treat a marker as a selectable field.
    case REPdesignSelect:
    case REPdesignDeselect: return 1;
    case REPdesignDoubleClick:
    case REPdesignLeftDown:
    case REPdesignRightDown: {
        // A command sent without a point is taken as a press at 0,0.
        const qpoint p = lp ? *reinterpret_cast<const qpoint*>(lp) : qpoint{};
        return REPmarkerPress(*this, int(wp), p) ? 1 : 0;
    }
    default: return repdesignobject::eventProc(win, message, wp, lp, flag);
    }
}

bool repsectionmarker::mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag)
{
    switch (message) {
    case FLDmLeftDown: return REPmarkerPress(*this, REPdesignLeftDown, point);
    case FLDmLeftDouble: return REPmarkerPress(*this, REPdesignDoubleClick, point);
    case FLDmRightDown: return REPmarkerPress(*this, REPdesignRightDown, point);
    case FLDmMouseMove:
        // Moves are consumed only during a drag; otherwise they go on to the base class.
        if (dragging) {
            REPdragMarkerMove(*this, point);
            return true;
        }
        break;
    case FLDmLeftUp:
        if (collapsePending) {
            collapsePending = false;
            finishCollapsePress(*this, point);
            return true;
        }
        if (dragging) {
            REPdragMarkerEnd(*this, point);
            return true;
        }
        break;
    default: break;
    }
    return repdesignobject::mouseEvent(win, message, key, point, flag);
}

// Returns true when the press has been dealt with, and false only when the marker has no body or
// window. The order of the tests matters: the collapse area is checked before the double click, so
// a double click there acts as another collapse press and does not open the method editor.
bool REPmarkerPress(repsectionmarker& m, int command, qpoint p)
{
    repdesignbody* b = m.body;
    if (!b || !b->window)
        return false;
    const bool readOnly = b->window->readOnly;
    if (command != REPdesignRightDown && p.x < REPlabelLeft && m.sectionType != REPsecEnd && !readOnly) {
        // The collapse box acts when the button comes up.
        if (os::keyState(vkLeftButton) & 0x8000)
            m.collapsePending = true;
        else
            finishCollapsePress(m, p);
        return true;
    }
    // In an embedded window a double click is swallowed: no editor opens and the current marker
    // stays as it is.
    if (command == REPdesignDoubleClick) {
        if (!b->window->embedded()) {
            ++b->methodRequests;
            REPopenFieldMethods(m);
        }
        return true;
    }
    // The marker becomes current before a drag starts. This also happens in a read-only window,
    // where only the drag is held back.
    REPsetCurrentMarker(*b, &m);
    if (command == REPdesignLeftDown && !(m.options & REPmarkClickOnly) && !readOnly)
        REPdragMarker(m, p);
    if (!b->window->embedded() && command == REPdesignRightDown)
        ++b->contextMenus;
    postChange(*b);
    return true;
}

void REPopenFieldMethods(repdesignobject& field)
{
    const auto& open = PRIserviceTable().openMethodEditor;
    repdesignbody* b = field.body ? field.body : REPfindDesignBody(&field);
    // Methods belong to the real class, so nothing opens unless that class exists, even if an edit
    // copy does.
    if (!open || !b || !CLASSREF::exists(b->layout.real))
        return;
    // An edit copy (inherited fields shown) numbers its fields apart from the real class.
    int number = field.fieldNumber;
    {
        // The inner scope ends the record access before the editor is called.
        repfieldaccess access(b->layout, field.fieldNumber, false);
        if (access.hasRecord())
            number = access.realFieldNumber();
    }
    if (number >= 1)
        open(b->layout.real.library, b->layout.real.number, number);
}

void REPclickMarker(repsectionmarker& m)
{
    // Acts as a click made by code. The point lies on the label's left edge, just outside the
    // collapse area, and the click-only option keeps REPmarkerPress from starting a drag that no
    // button-up event would end.
    m.options |= REPmarkClickOnly;
    qpoint p{REPlabelLeft, 0};
    m.eventProc(FLDgetHwnd(&m), FLDmDesign, REPdesignLeftDown, reinterpret_cast<intptr_t>(&p), 0);
    m.options &= std::uint8_t(~REPmarkClickOnly);
}

// ---- dragging a marker: the section above grows or shrinks

void REPdragMarker(repsectionmarker& m, qpoint p)
{
    repdesignbody* b = m.body;
    if (!b || (b->window && b->window->readOnly))
        return;
    const REPlayout& l = b->layout;
    const std::int32_t k = REPmarkerLine(l, m.fieldIdent);
    if (k < 0)
        return;
    // The nearest marker above, whose section the drag resizes.
    std::int32_t above = -1;
    for (std::int32_t i = k - 1; i >= 0 && above < 0; --i)
        if (l.lines[std::size_t(i)].marker)
            above = i;
    // With the rulers shown, the section about to be resized is highlighted, or the marker's own
    // if there is none above. This comes before the inherited test, so the highlight moves even
    // when the drag is refused.
    if (l.viewFlags & REPviewRulers)
        REPhighlightMarker(*b, above >= 0 ? l.lines[std::size_t(above)].marker : m.fieldIdent);
    if (above >= 0 && l.lines[std::size_t(above)].level > 0)
        return;  // an inherited section cannot be resized
    m.dragging = true;
    // The grab offset is the pointer's height within the marker, while the starting top is in line
    // table coordinates and serves to detect a drag that went nowhere.
    m.dragGrab = p.y;
    m.dragTop = l.lines[std::size_t(k)].top;
    os::captureSet(FLDgetHwnd(&m));
}

void REPdragMarkerMove(repsectionmarker& m, qpoint p)
{
    if (!m.dragging || !m.body)
        return;
    qrect r;
    FLDgetRectInParent(&m, r);
    // The point is relative to the marker, which itself moves, so the rectangle is read afresh
    // each time. With a top of 100, a grab offset of 5 and a point at 12 the new top is 107; the
    // same screen position then reads as 5 and the marker stays put.
    const std::int32_t top = std::max(REPmarkerLowestTop(m), r.top + p.y - m.dragGrab);
    // The rectangle includes its right and bottom edges, hence the added 1 in both sizes.
    WNDmoveWindow(FLDgetHwnd(&m), r.left, top, r.right - r.left + 1, r.bottom - r.top + 1, 1);
}

void REPdragMarkerEnd(repsectionmarker& m, qpoint p)
{
    if (!m.dragging)
        return;
    m.dragging = false;
    os::captureRelease();
    qrect r;
    FLDgetRectInParent(&m, r);
    const std::int32_t top = r.top + p.y - m.dragGrab;
    // A press and release without movement ends here, so a mere click neither rebuilds the layout
    // nor marks the body as changed.
    if (top != m.dragTop)
        REPdragMarkerTo(m, top);
}

// Gives the highest position a marker may take: just under the nearest line above it that holds
// fields. A line at 40 with height 20 gives 61. With no such line, or if the marker is not in the
// line table, the limit is 0.
std::int32_t REPmarkerLowestTop(const repsectionmarker& m)
{
    const REPlayout& l = m.body->layout;
    const std::int32_t k = REPmarkerLine(l, m.fieldIdent);
    for (std::int32_t i = k - 1; i >= 0; --i)
        if (l.lines[std::size_t(i)].flags & REPlineHasFields)
            return l.lines[std::size_t(i)].top + l.lines[std::size_t(i)].height + 1;
    return 0;
}

void REPdragMarkerTo(repsectionmarker& m, std::int32_t top)
{
    repdesignbody* b = m.body;
    if (!b)
        return;
    REPlayout& l = b->layout;
    // The limit is applied again because the end of a drag computes its top from the pointer,
    // which may have gone past the limit that held the window.
    top = std::max(top, REPmarkerLowestTop(m));
    // The first line whose bottom lies below the new top; lines past the end are empty ones.
    std::int32_t line = -1;
    for (std::int32_t i = 0; i <= l.last() && line < 0; ++i)
        if (l.lines[std::size_t(i)].top + l.lines[std::size_t(i)].height > top)
            line = i;
    if (line < 0) {
        const std::int32_t beyond = top - REPtotalHeight(l);
        // With a total height of 100, empty lines of 20 and a top of 130, the 30 pixels beyond
        // make one whole empty line, so the marker goes to last() + 2. The maximum prevents a
        // division by zero.
        line = l.last() + 1 + beyond / std::max(1, REPemptyLineHeight(l));
    }
    {
        // The access object is gone before the line table is rebuilt, and the design objects
        // follow last because they are laid out from that table.
        repfieldaccess a(l, m.fieldNumber, true);
        a.REPmoveMarkerToLine(line);
    }
    REPbuildLineTable(l, false, b->window);
    REPbuildDesignObjects(*b);
    b->changed = true;
}

// ---- drawing

bool repsectionmarker::eraseBackground(os::Win win, os::Dc* dc)
{
    if (!dc || (options & REPmarkAsLine))
        return repdesignobject::eraseBackground(win, dc);
    qrect c;
    WNDgetClientRect(win, &c);
    const os::Rect all = REPclientPixels(c);
    GDIfillColour(*dc, all, REPcolourFace);
    dc->frameRect(all, os::stockObject(os::StockBlackBrush));
    const bool current = body && body->layout.current == fieldIdent;
    const std::uint32_t fillColour = current ? (inheritance ? REPcolourInherited : REPcolourCurrent) : REPcolourFace;
    const os::Rect label{REPlabelLeft, c.top + 1, REPlabelRight, c.bottom - 1};
    GDIfillColour(*dc, label, fillColour);
    dc->frameRect(label, os::stockObject(os::StockBlackBrush));
    if (sectionType != REPsecEnd) {
        // The lower edge is kept at 4 or more, so the box never turns upside down in a very low
        // marker.
        const os::Rect box{2, 3, 13, std::max<std::int32_t>(c.bottom - 3, 4)};
        dc->frameRect(box, os::stockObject(os::StockBlackBrush));
        dc->moveTo(4, (box.top + box.bottom) / 2);
        dc->lineTo(11, (box.top + box.bottom) / 2);
        if (!(options & REPmarkCollapsed)) {
            dc->moveTo(7, box.top + 2);
            dc->lineTo(7, box.bottom - 2);
        }
    }
    return true;
}

bool repsectionmarker::paint(os::Win win, WNDpaintStruct& ps)
{
    os::Dc* dc = ps.dc;
    if (!dc)
        return repdesignobject::paint(win, ps);
    qrect c;
    WNDgetClientRect(win, &c);
    if (options & REPmarkAsLine) {
        GDIfillColour(*dc, REPclientPixels(c), 0xFFFFFFu);
        os::Handle pen = GDIcreatePenStyle(1, 0, REPdottedPattern);
        os::Handle before = GDIselectObject(dc, pen);
        dc->moveTo(c.left, c.top);
        dc->lineTo(c.right, c.top);
        GDIselectObject(dc, before);
        GDIdeleteObject(pen);
        return true;
    }
    const bool current = body && body->layout.current == fieldIdent;
    str255 label, summary;
    captionText(label);
    REPmarkerSummary(*this, summary);
    dc->setBkMode(os::BkTransparent);
    GDIsetTextColor(dc, current ? REPcolourCurrentText
                                : inheritance ? REPcolourInherited
                                : sectionType == REPsecPosition ? REPcolourPositionText
                                                                : REPcolourLabel);
    os::Handle font = GDIcreateFont(&GDIsystemFont, 0);
    // If no font could be created, nothing is selected and the text is drawn in whatever font the
    // context already has.
    os::Handle before = font ? GDIselectObject(dc, font) : 0;
    // The text stands in the middle of the label box: a font taller than the box loses its
    // leading above and below, not the feet of its letters.
    const std::int32_t textTop = c.top + (c.bottom - c.top - GDIfontHeight(&GDIsystemFont)) / 2;
    // The clip keeps a long caption from running into the summary. The saved state must be
    // restored before the summary is drawn, since that lies outside the clipped box.
    const int level = dc->saveState();
    dc->intersectClip(os::Rect{REPlabelLeft + 3, c.top + 1, REPlabelRight - 3, c.bottom - 1});
    const std::string l = utf(label);
    GDIdrawText(dc, REPlabelLeft + 3, textTop, l.c_str(), std::uint16_t(l.size()), 0);
    dc->restoreState(level);
    GDIsetTextColor(dc, inheritance ? REPcolourInherited
                                    : sectionType == REPsecPosition ? REPcolourPositionText : REPcolourSummary);
    const std::string s = utf(summary);
    GDIdrawText(dc, REPlabelRight + 3, textTop, s.c_str(), std::uint16_t(s.size()), 0);
    if (before)
        GDIselectObject(dc, before);
    if (font)
        GDIdeleteObject(font);
    return true;
}

// ---- the body's markers

void REPhighlightMarker(repdesignbody& b, std::int32_t ident)
{
    b.layout.highlighted = ident;
    REPmarkCurrentSection(b.layout);
    b.invalidateRect(nullptr);
}

void REPsetCurrentMarker(repdesignbody& b, repsectionmarker* m)
{
    // The old marker has to be looked up before the current ident is replaced, or it would keep
    // its highlighted label on screen.
    if (fldbasic* old = b.objectOf(b.layout.current))
        old->invalidateRect(nullptr);
    b.layout.current = m ? m->fieldIdent : 0;
    REPmarkCurrentSection(b.layout);
    if (m)
        m->invalidateRect(nullptr);
}

std::int32_t REPhighlightAt(repdesignbody& b, std::int32_t y)
{
    std::int32_t found = 0;
    // The last marker at or above y wins, which relies on the lines running from top to bottom.
    // With markers at 0, 40 and 90, a y of 60 finds the one at 40; a y above them all clears the
    // highlight.
    for (const qrepline& e : b.layout.lines)
        if (e.marker && e.top <= y)
            found = e.marker;
    REPhighlightMarker(b, found);
    return found;
}

std::int32_t REPfirstVisibleMarker(repdesignbody& b)
{
    // The highlighted marker is preferred while it is shown. Otherwise the first open section is
    // taken, then the first collapsed one, and 0 if neither exists; hidden lines and the end
    // marker do not count.
    if (fldbasic* h = b.objectOf(b.layout.highlighted); h && FLDisShown(h, false))
        return b.layout.highlighted;
    std::int32_t collapsed = 0;
    for (const qrepline& e : b.layout.lines) {
        if (!e.marker || e.type == REPsecEnd || (e.flags & REPlineHidden))
            continue;
        if (!(e.flags & REPlineCollapsed))
            return e.marker;
        if (!collapsed)
            collapsed = e.marker;
    }
    return collapsed;
}

repsectionmarker* REPmarkerNear(repdesignbody& b, std::int32_t y, bool below, bool positions)
{
    repsectionmarker* best = nullptr;
    std::int32_t bestTop = 0;
    // The objects are not assumed to be in screen order, so all are compared. A marker exactly at
    // y is not a match: with tops at 10, 50 and 90, a y of 50 gives 90 below and 10 above.
    for (const auto& [ident, o] : b.objects) {
        auto* m = dynamic_cast<repsectionmarker*>(o);
        if (!m || !FLDisShown(m, false) || (!positions && m->sectionType == REPsecPosition))
            continue;
        qrect r;
        FLDgetRectInParent(m, r);
        const bool fits = below ? r.top > y : r.top < y;
        const bool better = !best || (below ? r.top < bestTop : r.top > bestTop);
        if (fits && better) {
            best = m;
            bestTop = r.top;
        }
    }
    return best;
}

void REPmarkerExtentChanged(repdesignbody& b, repsectionmarker& m, std::int32_t extent)
{
    m.extent = extent;
    const std::int32_t k = REPmarkerLine(b.layout, m.fieldIdent);
    // The line table keeps the extent in pixels. Adding 500 rounds to the nearest: 260 mils at 96
    // per inch is 24.96 and becomes 25. The 64-bit product avoids overflow with large extents.
    if (k >= 0)
        b.layout.lines[std::size_t(k)].extent =
            std::int32_t((std::int64_t(extent) * b.layout.resolutionY + 500) / 1000);
    if (b.surface)
        b.surface->invalidateRect(nullptr);
}

void REPdeleteAllMarkers(repdesignbody& b)
{
    for (auto it = b.objects.begin(); it != b.objects.end();) {
        if (dynamic_cast<repsectionmarker*>(it->second)) {
            delete it->second;
            // Erasing invalidates the iterator, so the loop continues from the one that erase
            // returns.
            it = b.objects.erase(it);
        } else {
            ++it;
        }
    }
    // Both idents are cleared because the markers they named are gone.
    b.layout.highlighted = b.layout.current = 0;
}
