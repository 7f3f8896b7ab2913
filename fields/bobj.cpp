// Background objects and the field that wraps one; see bobj.h.
#include "fields/bobj.h"

#include <algorithm>

#include "core/registry.h"
#include "fields/attributes.h"
#include "fields/fieldevent.h"
#include "fields/paint.h"
#include "fields/richtext.h"
#include "fields/styletable.h"
#include "fields/tree.h"
#include "library/qspec.h"
#include "library/systables.h"
#include "platform/gdi.h"
#include "platform/gdipictures.h"
#include "platform/gditext.h"
#include "platform/sharedpict.h"
#include "platform/wndborder.h"
#include "platform/wndpaint.h"
#include "values/fldval.h"

namespace {

// Each object registers under this tag and its own serial, the pair BOBJisValid looks up.
constexpr uint32_t bobjTag = REGtag("BOBJ");
// Incremented before use, so the first object gets serial 1 and 0 is left for an object that has
// been destroyed.
uint32_t serialCounter = 0;

constexpr int32_t cornerSize = 12;
// System colours for the two tones of a raised or sunken line whose pen has the default colour;
// the first also colours the design outline.
constexpr uint32_t shadowColour = 0x80000034, lightColour = 0x80000035;
constexpr uint16_t outlinePattern = 19;
// Border kinds of a two-tone line.
constexpr int16_t raisedLine = 6, sunkenLine = 7;

void setBool(fldval& result, bool on) { result.setBool(on ? fvbYes : fvbNo, 0); }

// A colour part doubled twice: twice its value modulo 128, plus 1, done twice.
uint32_t lighter(uint32_t colour)
{
    uint32_t c = GDIgetRealColor(colour) & 0xFFFFFF, out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        uint32_t part = (c >> shift) & 0xFF;
        // A turn leaves 1 to 128, so the part stays within its byte and the OR below cannot spill
        // into the neighbouring one; 10 becomes 21, then 43.
        for (int turn = 0; turn < 2; ++turn)
            part = (part * 2) % 128 + 1;
        out |= part << shift;
    }
    return out;
}

// The colours are crossed on purpose: the object's fore colour goes in as the device's background
// colour and its back colour as the text colour. drawRoundRect and drawOval cross them the same
// way. Both stay set on the device afterwards.
void fill(os::Dc* dc, const qrect& r, uint16_t pattern, uint32_t fore, uint32_t back)
{
    GDIsetBkColor(dc, fore);
    GDIsetTextColor(dc, back);
    os::Handle brush = GDIcreateBrush(pattern);
    GDIfillRectEx(dc, &r, brush);
    GDIdeleteObject(brush);
}

// The offset is subtracted, as for a scrolled origin: a left edge of 100 with an offset of 30 is
// drawn at 70.
qrect offsetBy(const qrect& r, qpoint d) { return qrect{r.left - d.x, r.top - d.y, r.right - d.x, r.bottom - d.y}; }

// Edges are inclusive, so two rectangles that share one coordinate meet (right 10 and left 10).
// Both must have their edges in order.
bool meets(const qrect& a, const qrect& b)
{
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

// A font size of 0 means no font was chosen; it is measured as the system font, the one drawText
// then draws with.
int32_t fontHeightOf(const qfnt& font)
{
    qfnt f = font;
    if (!f.size)
        f = GDIsystemFont;
    return GDIfontHeight(&f);
}

// A coordinate kept within what a window can show, so that sizes and edges computed from a damaged
// record or a method's value never overflow.
int32_t bounded(int64_t v) { return int32_t(std::clamp<int64_t>(v, -BOBJlargestCoordinate, BOBJlargestCoordinate)); }

// The height of n lines of a text's font (n from 1, at most BOBJmostLines).
int32_t linesHigh(const qfnt& font, int64_t n)
{
    // The product is formed in 64 bits and bounded afterwards. Callers pass a negated height, so a
    // stored -3 arrives as 3 lines; 0 counts as one line.
    return bounded(int64_t(fontHeightOf(font)) * std::clamp<int64_t>(n, 1, BOBJmostLines));
}

}  // namespace

// ---- the record

fldbobj::fldbobj()
{
    // A new object starts with border kind 1, one of the two kinds for which a border object
    // offers its line colour and line style.
    border.kind = 1;
    serial = ++serialCounter;
    REGenter(this, bobjTag, serial);
}

fldbobj::~fldbobj()
{
    // The entry goes before the members are destroyed, so from here on BOBJisValid answers false
    // for this object.
    REGleave(this);
    serial = 0;
}

// The caller passes the serial it remembered with the pointer, so a newer object at the same
// address is not taken for the old one.
bool BOBJisValid(const fldbobj* object, uint32_t serial) { return object && REGisLive(object, bobjTag, serial); }

// Has to run before readFromRecord, which leaves a colour or pattern as it stands when the record
// holds the default colour or a pattern out of range.
void fldbobj::setDefaults()
{
    pattern = 1;
    fore = BOBJdefaultFore;
    back = BOBJdefaultBack;
    border.pen.colour = BOBJdefaultLine;
    textColour = BOBJdefaultText;
}

// Takes two corners in any order. A line from (50,10) to (20,40) is kept as left 20, top 10, right
// 50, bottom 40 with the horizontal flip set; unflip gives the end points back.
void fldbobj::setRect(const qrect& given)
{
    rect = qrect{bounded(given.left), bounded(given.top), bounded(given.right), bounded(given.bottom)};
    updateFlip();
}

// Puts the edges in order and records in the flags which pairs were swapped. The flags are worked
// out afresh, so a second call on a rectangle already in order would clear them and lose a line's
// direction; call it on raw end points.
void fldbobj::updateFlip()
{
    flags &= uint8_t(~(BOBJflipH | BOBJflipV));
    if (rect.right < rect.left) {
        flags |= BOBJflipH;
        std::swap(rect.left, rect.right);
    }
    if (rect.bottom < rect.top) {
        flags |= BOBJflipV;
        std::swap(rect.top, rect.bottom);
    }
}

// The inverse of updateFlip: for a line, left and top are the start point and right and bottom the
// end point.
qrect fldbobj::unflip() const
{
    qrect r = rect;
    if (flags & BOBJflipH)
        std::swap(r.left, r.right);
    if (flags & BOBJflipV)
        std::swap(r.top, r.bottom);
    return r;
}

qrect fldbobj::lineInset(const qrect& r, bool outward) const
{
    // Inward undoes outward exactly, which draw relies on to get a line's end points back from its
    // window. A pen of width 1 gives 2 pixels: 20 to 50 becomes 18 to 52 and returns to 20 to 50.
    int32_t d = (border.pen.width + 1) * (outward ? 1 : -1);
    return qrect{r.left - d, r.top - d, r.right + d, r.bottom + d};
}

// A line's pen spreads around its end points, so the area to redraw is larger than rect; the other
// kinds are taken to stay inside theirs.
qrect fldbobj::area() const { return isLine() ? lineInset(rect, true) : rect; }

namespace {

// A picture object: scaled to its place, or repeated from its top-left corner to fill it.
void drawPictureObject(const fldbobj& o, os::Dc* dc, const qrect& box)
{
    if (o.content.empty())
        return;
    const auto* bytes = reinterpret_cast<const uint8_t*>(o.content.data());
    auto length = int32_t(o.content.size());
    if (!(o.moreFlags & BOBJtiled)) {
        GDIdrawPicture(dc, bytes, length, 0, &box, 1, 0);
        return;
    }
    qrect bounds;
    GDIpictGetBoundsBytes(bytes, length, &bounds);
    // The bounds are inclusive, hence the 1 added. A size below 1 must stop here, because the
    // loops below step by it and would not end.
    int32_t tw = bounds.right - bounds.left + 1, th = bounds.bottom - bounds.top + 1;
    if (tw < 1 || th < 1)
        return;
    // Tiles at the right and bottom may reach past the box, so drawing is clipped to it and the
    // former clip is put back at the end. A box of 0 to 99 with tiles 40 wide has them at 0, 40
    // and 80, the last cut off at 99.
    qrect clip;
    GDIgetClipRect(dc, &clip);
    GDIintersectClipRect(dc, &box);
    for (int32_t y = box.top; y <= box.bottom; y += th)
        for (int32_t x = box.left; x <= box.right; x += tw) {
            qrect tile{x, y, x + tw - 1, y + th - 1};
            GDIdrawPicture(dc, bytes, length, 0, &tile, 1, 0);
        }
    GDIsetClipRect(dc, &clip);
}

}  // namespace

// A text object: its fill, then its lines, clipped to its place; a design window that shows field
// labels shows none.
void fldbobj::drawText(os::Dc* dc, const qrect& box)
{
    const fldbobj& o = *this;
    // In a report the text goes straight onto the page, with no fill of its own.
    if (o.pattern != BOBJnoPattern && !(o.flags & BOBJreport))
        fill(dc, box, o.pattern, o.fore, o.back);
    // The owner is checked against the serial stored with it before its flags are read, since the
    // object keeps a bare pointer that may outlive the field.
    bool labels = (o.flags & BOBJinDesign) && FLDisSame(o.owner, o.ownerSerial) && (o.owner->updateFlags & 0x04);
    if (o.content.empty() || labels)
        return;
    qrect clip;
    GDIgetClipRect(dc, &clip);
    GDIintersectClipRect(dc, &box);
    // The same fallback as fontHeightOf, so the spacing of the lines fits the font drawn.
    qfnt f = o.font.size ? o.font : GDIsystemFont;
    os::Handle handle = GDIcreateFont(&f, f.style);
    os::Handle old = dc->selectObject(handle);
    dc->setBkMode(os::BkTransparent);
    dc->setTextColor(os::Color(GDIgetRealColor(o.textColour)));
    // A design window shows the stored text with its square brackets, not the calculated values.
    bool design = o.flags & BOBJinDesign;
    // Outside design the text's calculations are evaluated each time it is drawn.
    const std::string content = design || o.textCalc.tokens.empty() ? o.content : o.textCalc.evaluate(INT32_MAX);
    // The wrapped layout needs a live owner; without one a styled text is drawn as plain lines.
    if (o.kind == BOBJkindStyledText && FLDisSame(o.owner, o.ownerSerial)) {
        drawStyledText(dc, box, f, content);
    } else {
        drawPlainLines(dc, box, f, content);
    }
    // The old font has to be selected back first, because a font still selected in a device must
    // not be deleted.
    dc->selectObject(old);
    GDIdeleteObject(handle);
    GDIsetClipRect(dc, &clip);
}

// The lines of a plain text object: one per stored line (the single-line kind shows the first).
void fldbobj::drawPlainLines(os::Dc* dc, const qrect& box, const qfnt& f, const std::string& content) const
{
    const fldbobj& o = *this;
    bool design = o.flags & BOBJinDesign;
    int32_t lineHeight = fontHeightOf(f), y = box.top;
    size_t start = 0;
    // The test allows start to equal the size, so a text that ends in a line break gets its last,
    // empty line. After the last line start is size + 1 and the loop ends. Lines that start below
    // the box are left out.
    while (start <= content.size() && y <= box.bottom) {
        size_t end = content.find('\r', start);
        if (end == std::string::npos)
            end = content.size();
        std::string line = content.substr(start, end - start);
        int32_t width = GDItextWidth(line.data(), uint16_t(line.size()), &f);
        int32_t x = o.justification == 1   ? box.right - width + 1 - (design ? 1 : 0)
                    : o.justification == 2 ? (box.left + box.right + 1 - width) / 2
                                           : box.left + (design ? 1 : 0);
        GDIdrawText(dc, x, y, line.data(), uint16_t(line.size()), 0);
        if (o.kind == BOBJkindText)
            break;
        y += lineHeight;
        start = end + 1;
        // A carriage return followed by a line feed counts as one break; without this skip the
        // line feed would begin the next line.
        if (start < content.size() && content[start] == '\n')
            ++start;
    }
}

// A styled text: its words wrap to the object's width and its colour and style marks colour and
// embolden, slant or underline what follows them, as in a rich-text field; each line lines up by the justification (3 counts as 0).
void fldbobj::drawStyledText(os::Dc* dc, const qrect& box, const qfnt& f, const std::string& content) const
{
    const fldbobj& o = *this;
    // The layout object is built for this one drawing with the box's inclusive width. The font and
    // colour given next are what the text starts with until a mark in it changes them.
    fldedrch layout(box.right - box.left + 1);
    layout.textSpec.font = f.number;
    layout.textSpec.size = f.size;
    layout.textSpec.extra = f.extra;
    layout.textSpec.style = f.style;
    layout.textSpec.colour = o.textColour;
    layout.setTextFrom(content);
    // The lines hold offsets into this string, so the same copy is measured and then drawn from.
    const std::string text = layout.str();
    // Breaks the text into the lines that the loop below goes through.
    layout.measureWithin(text.data(), int32_t(text.size()));
    const int32_t lineHeight = layout.lineHeight();
    const uint32_t just = o.justification == 3 ? 0 : o.justification;
    int32_t y = box.top;
    for (int32_t i = 0; i < layout.lineCount() && y <= box.bottom; ++i, y += lineHeight) {
        int32_t start = layout.lines[size_t(i)].start, end = layout.lineEnd(i);
        const char* run = text.data() + start;
        int32_t width = layout.runWidth(run, end - start);
        // The same alignment as in drawPlainLines, but without the inward pixel in design.
        int32_t x = just == 1 ? box.right - width + 1 : just == 2 ? (box.left + box.right + 1 - width) / 2 : box.left;
        // drawTextRun gets a bare pointer, so the place of the run within the whole text is set
        // for every line before it is drawn.
        layout.runStart = start;
        layout.drawTextRun(dc, qrect{x, y, box.right, y + lineHeight - 1}, run, end - start, 0, 0);
    }
}

namespace {

// Draws with the object's pen selected, on its frame colour.
template <class Drawing>
void withPen(os::Dc* dc, uint32_t frame, os::Handle pen, Drawing&& drawing)
{
    // The frame colour goes in as the background colour, crossed as in fill. The old pen is
    // selected back before returning, so the caller, who owns the pen, can delete it.
    GDIsetBkColor(dc, frame);
    os::Handle old = GDIselectObject(dc, pen);
    drawing();
    GDIselectObject(dc, old);
}

}  // namespace

void fldbobj::drawRoundRect(os::Dc* dc, const qrect& box, os::Handle pen)
{
    const int32_t w = border.pen.width;
    if (pattern != BOBJnoPattern) {
        // The fill goes in 0 pixels for a pen up to 1 wide, 1 for a pen of 2 and 2 for wider ones.
        // The frame is drawn afterwards, over the edge of the fill; drawing them the other way
        // round would let the fill cover part of a wide frame.
        int32_t in = w == 2 ? 1 : w > 2 ? 2 : 0;
        qrect inner{box.left + in, box.top + in, box.right - in, box.bottom - in};
        GDIsetBkColor(dc, fore);
        GDIsetTextColor(dc, back);
        os::Handle brush = GDIcreateBrush(pattern);
        GDIfillRoundRect(dc, &inner, cornerSize, cornerSize, brush);
        GDIdeleteObject(brush);
    }
    if (framed())
        withPen(dc, frameColor(), pen, [&] { GDIframeRoundRect(dc, &box, cornerSize, cornerSize); });
}

void fldbobj::drawOval(os::Dc* dc, const qrect& box, os::Handle pen)
{
    if (pattern != BOBJnoPattern) {
        // As with round rectangles, the fill comes first and the frame goes over its edge; here
        // the inset is 2 for any pen wider than 1.
        int32_t in = border.pen.width > 1 ? 2 : 0;
        qrect inner{box.left + in, box.top + in, box.right - in, box.bottom - in};
        GDIsetBkColor(dc, fore);
        GDIsetTextColor(dc, back);
        os::Handle brush = GDIcreateBrush(pattern);
        GDIfillEllipse(dc, &inner, brush);
        GDIdeleteObject(brush);
    }
    // An oval is framed by its pen's pattern alone: the pattern that stands for none leaves the
    // frame out.
    if (border.pen.pattern != BOBJnoPattern)
        withPen(dc, frameColor(), pen, [&] { GDIframeEllipse(dc, &box); });
}

void fldbobj::drawBorder(os::Dc* dc, const qrect& box)
{
    WNDpaintBorder(window, dc, &box, &border);
    if (pattern != BOBJnoPattern) {
        qrect inner = box;
        // Shrinks the rectangle by the border just painted, so the fill does not cover it.
        WNDinsetBorderRect(window, &inner, &border);
        fill(dc, inner, pattern, fore, back);
    }
}

// Draws in one of two ways. A wrapped object takes its place from its window's client area and
// ignores paintRect and offset. Any other object uses its own rectangle less the offset, and is
// skipped when hidden or outside paintRect; a null paintRect skips nothing.
void fldbobj::draw(os::Dc* dc, const qrect* paintRect, qpoint offset)
{
    if (!dc)
        return;
    qrect r;
    if (flags & BOBJwrapped) {
        if (!window)
            return;
        WNDgetClientRect(window, &r);
        if (isLine()) {
            // The window covers the line and its pen: back to the end points, flips undone.
            r = lineInset(r, false);
            if (flags & BOBJflipH)
                std::swap(r.left, r.right);
            if (flags & BOBJflipV)
                std::swap(r.top, r.bottom);
        }
    } else {
        if (!shown())
            return;
        // Unflipped, so that a line runs from its start to its end point; the right edge may then
        // lie left of the left one.
        r = offsetBy(unflip(), offset);
        // Tested with area() and not rect, so that a line is still drawn when just its pen reaches
        // into the painted part.
        if (paintRect && !meets(offsetBy(area(), offset), *paintRect))
            return;
    }
    // The edges in order, for all kinds but the line, which needs the direction kept in r.
    qrect box{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
              std::max(r.top, r.bottom)};
    // Made after the early returns and deleted at one place below, so no path leaves it behind. By
    // then withPen has taken it out of the device.
    os::Handle pen = GDIcreatePen(&border.pen);
    const int32_t w = border.pen.width;
    switch (kind) {
    case BOBJkindLine:
        // A raised or sunken line is two lines, the second one pixel down and right (raised) or up
        // and left (sunken). The pen's width and pattern play no part.
        if (border.kind == raisedLine || border.kind == sunkenLine) {
            // The default colour gives the two system tones; another pen colour is used as it is,
            // with the second tone worked out by lighter().
            uint32_t colour = border.pen.colour == BOBJdefaultColour ? shadowColour : border.pen.colour;
            uint32_t light = border.pen.colour == BOBJdefaultColour ? lightColour : lighter(border.pen.colour);
            int32_t step = border.kind == raisedLine ? 1 : -1;
            for (auto [c, d] : {std::pair{colour, 0}, std::pair{light, step}})
                FLDdrawLine(dc, c, r.left + d, r.top + d, r.right + d, r.bottom + d);
        } else {
            withPen(dc, frameColor(), pen, [&] {
                dc->moveTo(r.left, r.top);
                GDIlineTo(dc, r.right, r.bottom);
            });
        }
        break;
    case BOBJkindRect:
        if (framed())
            withPen(dc, frameColor(), pen, [&] { GDIframeRect(dc, &box); });
        if (pattern != BOBJnoPattern) {
            // The fill starts inside the frame by the full pen width: in a box of 0 to 99 a pen of
            // 3 leaves 3 to 96.
            qrect inner = framed() ? qrect{box.left + w, box.top + w, box.right - w, box.bottom - w} : box;
            fill(dc, inner, pattern, fore, back);
        }
        break;
    case BOBJkindRoundRect: drawRoundRect(dc, box, pen); break;
    case BOBJkindOval: drawOval(dc, box, pen); break;
    case BOBJkindBorder: drawBorder(dc, box); break;
    case BOBJkindPicture: drawPictureObject(*this, dc, box); break;
    case BOBJkindStyledText:
    case BOBJkindText: drawText(dc, box); break;
    default: break;  // components are drawn by the component layer, which this program does not have
    }
    GDIdeleteObject(pen);
    // Texts and pictures get a thin outline in design even when they have no content, since the
    // early returns for empty content leave just their own drawing functions.
    if ((flags & BOBJinDesign) && (isText() || kind == BOBJkindPicture)) {
        qpen outline{1, outlinePattern, shadowColour};
        os::Handle p = GDIcreatePen(&outline);
        os::Handle old = GDIselectObject(dc, p);
        GDIframeRect(dc, &box);
        GDIselectObject(dc, old);
        GDIdeleteObject(p);
    }
}

// Asks for a redraw of the place the object has now, in its own window when none is given.
void fldbobj::invalidate(os::Win win)
{
    if (!win)
        win = window;
    // A hidden object asks for nothing. Code that hides one must therefore call this before it
    // sets the hidden flag, as visibleProperty does.
    if (!win || !shown())
        return;
    // The wrapping field's window is the object's whole place, and rect is not what draw uses
    // there.
    if (flags & BOBJwrapped) {
        WNDinvalidateRect(win, nullptr);
        return;
    }
    qrect r = area();
    // Takes in the second tone of a two-tone line, which lies one pixel outside on that side.
    if (border.kind == raisedLine) {
        ++r.right;
        ++r.bottom;
    } else if (border.kind == sunkenLine) {
        --r.left;
        --r.top;
    }
    WNDinvalidateRect(win, &r);
}

// Follows a change of dx and dy in the container's size: an edge moves if its float bit is set.
// With the right edge alone floating, a dx of 20 makes the object 20 wider; with left and right
// both floating it moves 20 across.
void fldbobj::moveBy(os::Win win, int32_t dx, int32_t dy)
{
    qrect r = rect;
    if (floating & BOBJfloatLeft)
        r.left += dx;
    if (floating & BOBJfloatRight)
        r.right += dx;
    if (floating & BOBJfloatTop)
        r.top += dy;
    if (floating & BOBJfloatBottom)
        r.bottom += dy;
    // Without a floating edge in the direction of the change nothing moves, and the redraw is
    // saved.
    if (r.left == rect.left && r.right == rect.right && r.top == rect.top && r.bottom == rect.bottom)
        return;
    // Called before and after the change, so both the old and the new place are redrawn.
    invalidate(win);
    rect = r;
    invalidate(win);
}

// Fills the object from a stored record. What the record leaves at its default keeps the value the
// object already has, so setDefaults comes first. A record without a number reader counts as all
// zeros.
void fldbobj::readFromRecord(const BOBJrecord& record)
{
    auto number = [&](int c) { return record.number ? record.number(c) : 0; };
    int32_t stored = number(BOBJcolKind);
    // This type marks an object placed as a field; its real kind is then in a column of its own.
    if (stored == BOBJfieldObjectType) {
        flags |= BOBJfieldObject;
        stored = number(BOBJcolObjectKind);
    }
    kind = int16_t(stored);
    moreFlags = uint8_t((number(BOBJcolFlags) & 1) ? moreFlags | BOBJhidden : moreFlags & ~BOBJhidden);
    int32_t p = number(BOBJcolPattern);
    // A pattern out of range leaves the one set before.
    if (p >= 0 && p <= BOBJnoPattern)
        pattern = uint16_t(p);
    auto colour = [&](int c, uint32_t& into) {
        auto v = uint32_t(number(c));
        if (v != BOBJdefaultColour)
            into = v;
    };
    colour(BOBJcolFore, fore);
    colour(BOBJcolBack, back);
    border.kind = int16_t(number(BOBJcolBorderKind));
    border.outer = border.middle = border.inner = 2;
    border.fill = shadowColour;
    int32_t style = number(BOBJcolLineStyle);
    // The low byte is the pen's width and the next byte its pattern: 0x0302 is width 2, pattern 3.
    border.pen.width = style & 0xFF;
    border.pen.pattern = uint16_t((style >> 8) & 0xFF);
    auto line = uint32_t(number(BOBJcolLineColour));
    // A line keeps even the default colour, because draw looks for that value to choose the system
    // tones of a two-tone line.
    if (line != BOBJdefaultColour || isLine())
        border.pen.colour = line;
    uint32_t flags2 = uint32_t(number(BOBJcolFlags2));
    // A line's border kind counts only when the record says so by this bit; otherwise it is a
    // plain line drawn with its pen.
    if (isLine() && !(flags2 & BOBJlineKeepsBorder))
        border.kind = 0;
    if (isText() || kind == BOBJkindComponent) {
        int32_t s = number(BOBJcolFontStyle);
        // 255 stands for no stored style and leaves the font's own.
        if (s != 255)
            font.style = uint8_t(s);
        colour(BOBJcolTextColour, textColour);
    }
    justification = uint32_t(number(BOBJcolJustification));
    if (kind == BOBJkindPicture) {
        // The stored bit has the opposite sense: set, it clears the flag that keeps the pixmap.
        flags = uint8_t((flags2 & BOBJnoPixmap) ? flags & ~BOBJkeepPixmap : flags | BOBJkeepPixmap);
        moreFlags = uint8_t((flags2 & BOBJtiledBit) ? moreFlags | BOBJtiled : moreFlags & ~BOBJtiled);
    }
    if ((isText() || kind == BOBJkindPicture) && record.bytes)
        content = record.bytes(BOBJcolContent);
    if (kind == BOBJkindComponent && record.bytes) {
        componentLibrary = record.bytes(BOBJcolComponentLibrary);
        componentName = record.bytes(BOBJcolComponentName);
    }
    floating = number(BOBJcolFloating);
    int32_t left = bounded(number(BOBJcolLeft)), top = bounded(number(BOBJcolTop)),
            w = bounded(number(BOBJcolWidth)), h = bounded(number(BOBJcolHeight));
    // A line placed as a field does not come this way: its columns hold a width and height like
    // those of the other kinds.
    if (isLine() && !(flags & BOBJfieldObject)) {
        setRect(qrect{left, top, w, h});  // a line's columns 6 and 7 hold its end point
        return;
    }
    // A negative height counts lines: -3 with a font 16 high gives 48. This has to follow the
    // reading of the font style above, as the height is measured with that font.
    if (h < 0 && isText())
        h = linesHigh(font, -int64_t(h));
    // Edges are inclusive, so left 10 and width 30 give right 39; a size below 1 counts as 1. The
    // sums are made in 64 bits and bounded again.
    rect = qrect{left, top, bounded(int64_t(left) + std::max(w, 1) - 1), bounded(int64_t(top) + std::max(h, 1) - 1)};
}

// The counterpart of readFromRecord. With skipPosition the place columns stay as they are, and a
// missing writer function means that those columns are not written.
void fldbobj::writeToRecord(const BOBJwriter& record, bool skipPosition) const
{
    auto set = [&](int c, int32_t v) {
        if (record.setNumber)
            record.setNumber(c, v);
    };
    // Changes the given bits alone and keeps the rest of the column, which holds other settings
    // too. Without a number reader the column is taken to have been 0.
    auto bits = [&](int c, uint32_t mask, bool on) {
        const uint32_t was = record.number ? uint32_t(record.number(c)) : 0;
        set(c, int32_t(on ? was | mask : was & ~mask));
    };
    bits(BOBJcolFlags, 1, (moreFlags & BOBJhidden) != 0);
    set(BOBJcolKind, kind);
    set(BOBJcolPattern, pattern);
    set(BOBJcolBack, int32_t(back));
    set(BOBJcolFore, int32_t(fore));
    set(BOBJcolBorderKind, border.kind);
    set(BOBJcolLineStyle, BOBJlineStyle(border.pen));
    set(BOBJcolLineColour, int32_t(border.pen.colour));
    // Records that the line's border kind counts; without this bit the next reading would set it
    // back to 0.
    if (isLine())
        bits(BOBJcolFlags2, BOBJlineKeepsBorder, border.kind != 0);
    if (isText() || kind == BOBJkindComponent) {
        set(BOBJcolFontStyle, font.style);
        set(BOBJcolTextColour, int32_t(textColour));
    }
    set(BOBJcolJustification, int32_t(justification));
    set(BOBJcolFloating, int32_t(floating));
    // A text read with its height as a count of lines goes back with a height in pixels.
    if (!skipPosition) {
        if (isLine() && !(flags & BOBJfieldObject)) {
            // Written with the flips undone, so that setRect finds the line's direction again on
            // reading.
            const qrect ends = unflip();  // the start point, then the end point
            set(BOBJcolLeft, ends.left);
            set(BOBJcolTop, ends.top);
            set(BOBJcolWidth, ends.right);
            set(BOBJcolHeight, ends.bottom);
        } else {
            set(BOBJcolLeft, rect.left);
            set(BOBJcolTop, rect.top);
            set(BOBJcolWidth, rect.right - rect.left + 1);
            set(BOBJcolHeight, rect.bottom - rect.top + 1);
        }
    }
    if (kind == BOBJkindPicture) {
        // Both settings share one column, so the second call has to read back what the first one
        // wrote.
        bits(BOBJcolFlags2, BOBJnoPixmap, !(flags & BOBJkeepPixmap));
        bits(BOBJcolFlags2, BOBJtiledBit, (moreFlags & BOBJtiled) != 0);
    }
    if (record.setBytes) {
        if (isText() || kind == BOBJkindPicture)
            record.setBytes(BOBJcolContent, content);
        if (kind == BOBJkindComponent) {
            record.setBytes(BOBJcolComponentLibrary, componentLibrary);
            record.setBytes(BOBJcolComponentName, componentName);
        }
    }
}

// ---- properties

namespace {

// One property request on a background object: what it asks, and the answers every property
// gives alike.
struct bobjRequest {
    fldbobj& o;
    int id;
    int op;
    // May be null; longOf and constantOrLong then report failure.
    fldval* value;
    fldval& result;

    // An assignment's (or the can-assign question's) answer; a change is redrawn.
    bool done(bool ok)
    {
        if (ok)
            o.invalidate(o.window);
        // The yes or no goes into the result. The returned true says just that the request was
        // answered, so a refused value also returns true, while a handler's plain false means the
        // property is not served.
        setBool(result, ok);
        return true;
    }
    // A missing value and one that is no number both end with ok false.
    int32_t longOf(bool& ok) { return value ? value->getLongConv(ok) : (ok = false, 0); }
    // The value as a constant of first to last (its number from first), else as a number.
    int32_t constantOrLong(int first, int last, bool& ok)
    {
        const int32_t v = value ? value->getConstValue(first, last, ok) : (ok = false, 0);
        return ok ? v : longOf(ok);
    }
    bool answerLong(int32_t v)
    {
        result.setLong(v);
        return true;
    }
};

// Serves top, left, height and width. Top and left move the object and keep its size; height and
// width move the bottom or right edge and leave the other in place.
bool placeAndSize(bobjRequest& r)
{
    fldbobj& o = r.o;
    const bool vertical = r.id == FLDpropTop || r.id == FLDpropHeight;
    if (r.op == FLDopCanAssign)
        return r.done(true);
    if (r.op == FLDopGet)
        return r.answerLong(r.id == FLDpropTop    ? o.rect.top
                            : r.id == FLDpropLeft ? o.rect.left
                            : vertical            ? o.rect.bottom - o.rect.top + 1
                                                  : o.rect.right - o.rect.left + 1);
    if (r.op != FLDopAssign)
        return false;
    bool ok = false;
    int32_t v = r.longOf(ok);
    if (!ok)
        return r.done(false);
    v = bounded(v);
    // Redraws the old place; done() at the end redraws the new one.
    o.invalidate(o.window);
    if (r.id == FLDpropTop || r.id == FLDpropLeft) {
        int32_t& low = vertical ? o.rect.top : o.rect.left;
        int32_t& high = vertical ? o.rect.bottom : o.rect.right;
        // The far edge moves first, because the distance is taken from the old near edge: top 10
        // and bottom 29 with a new top of 50 give bottom 69, and then top 50.
        high = bounded(int64_t(high) + v - low);
        low = v;
    } else {
        // For a text a height below 1 counts lines of its font, as in the record: -3 is three
        // lines and 0 is one. A text's width may go down to 0, a line's value is taken as it is,
        // and other kinds are at least FLDsmallestSize.
        if (o.isText() && vertical)
            v = v < 1 ? linesHigh(o.font, -int64_t(v)) : v;  // lines of the font
        else if (o.isText())
            v = std::max(v, 0);
        else if (!o.isLine())
            v = std::max(v, FLDsmallestSize);
        (vertical ? o.rect.bottom : o.rect.right) = bounded(int64_t(vertical ? o.rect.top : o.rect.left) + v - 1);
    }
    return r.done(true);
}

// A colour property: the value that stands for the default colour gives the default named.
bool colourProperty(bobjRequest& r, uint32_t& colour, uint32_t defaultColour, bool served)
{
    // Just this question looks at served; get and assign work on the colour the caller picked out.
    if (r.op == FLDopCanAssign)
        return r.done(served);
    if (r.op == FLDopGet)
        return r.answerLong(int32_t(colour));
    if (r.op != FLDopAssign || !r.value)
        return false;
    bool ok = false;
    auto v = uint32_t(r.longOf(ok));
    if (!ok)
        return r.done(false);
    colour = v == BOBJdefaultColour ? defaultColour : v;
    return r.done(true);
}

// Both are colours of the object's fill. The property called the text colour is the fore colour
// here; the colour of a text's letters is served by lineAndTextColour.
bool foreAndBack(bobjRequest& r)
{
    const bool fore = r.id == FLDpropTextColour;
    return colourProperty(r, fore ? r.o.fore : r.o.back, fore ? BOBJdefaultFore : BOBJdefaultBack, !r.o.isLine());
}

bool lineAndTextColour(bobjRequest& r)
{
    fldbobj& o = r.o;
    const bool line = r.id == FLDpropLineColour;
    // The line colour is offered for all but texts, and for a border object just with border kinds
    // 1 and 8; the letters' colour is offered for texts.
    const bool served =
        line ? !o.isText() && (o.kind != BOBJkindBorder || o.border.kind == 1 || o.border.kind == 8) : o.isText();
    return colourProperty(r, line ? o.border.pen.colour : o.textColour, line ? BOBJdefaultLine : BOBJdefaultText,
                          served);
}

bool patternProperty(bobjRequest& r)
{
    fldbobj& o = r.o;
    if (r.op == FLDopCanAssign)
        return r.done(!o.isLine() || (o.flags & BOBJfieldObject));
    if (r.op == FLDopGet)
        return r.answerLong(o.pattern);
    if (r.op != FLDopAssign)
        return false;
    bool ok = false;
    int32_t v = r.longOf(ok);
    if (!ok || v < 0 || v > BOBJnoPattern)
        return false;
    o.pattern = uint16_t(v);
    return r.done(true);
}

bool visibleProperty(bobjRequest& r)
{
    fldbobj& o = r.o;
    if (r.op == FLDopCanAssign)
        return r.done(!(o.flags & BOBJfieldObject));
    if (r.op == FLDopGet) {
        setBool(r.result, !(o.moreFlags & BOBJhidden));
        return true;
    }
    if (r.op != FLDopAssign || !r.value)
        return false;
    bool show = r.value->getBool() == fvbYes;
    // Nothing changes, so the answer is yes without a redraw.
    if (show == !(o.moreFlags & BOBJhidden)) {
        setBool(r.result, true);
        return true;
    }
    // Hiding asks for the redraw while the object still counts as shown, because invalidate skips
    // hidden ones. When showing, done() does it after the flag has changed.
    if (!show)
        o.invalidate(o.window);
    o.moreFlags = uint8_t(show ? o.moreFlags & ~BOBJhidden : o.moreFlags | BOBJhidden);
    return r.done(true);
}

// A text's font: the number (from 1) of its entry in the library's font table, set by such a
// number or by a name of the table; the object keeps its size in the new font.
bool fontProperty(bobjRequest& r)
{
    fldbobj& o = r.o;
    if (!o.isText())
        return false;
    if (r.op == FLDopCanAssign)
        return r.done(true);
    if (r.op == FLDopGet)
        return r.answerLong(o.fontTableEntry());
    if (r.op != FLDopAssign || !r.value)
        return false;
    int32_t entry = 0;
    if (r.value->type() == fftChar) {
        str255 name;
        r.value->getChar(name);
        // A name that is not in the table gives 0, which setFontTableEntry refuses.
        entry = o.fontEntryOfName(name);
    } else {
        bool ok = false;
        entry = r.longOf(ok);
        if (!ok)
            return r.done(false);
    }
    return r.done(o.setFontTableEntry(entry));
}

// A text's text as a method gives and reads it; its calculations in square brackets are
// tokenized again where the old ones were found, and a text that does not tokenize is refused.
bool textProperty(bobjRequest& r)
{
    fldbobj& o = r.o;
    if (!o.isText())
        return false;
    if (r.op == FLDopCanAssign)
        return r.done(true);
    if (r.op == FLDopGet) {
        r.result.setCharData(STRtagOs, o.content.data(), int32_t(o.content.size()), 0);
        return true;
    }
    if (r.op != FLDopAssign || !r.value)
        return false;
    // Converted in a copy, so that the caller's value keeps its type. The bytes read below belong
    // to this copy and go into a string of their own before it ends.
    fldval text;
    text.assign(*r.value);
    if (text.type() != fftChar)
        text.conv(fftChar, 0);
    const unsigned char* data = nullptr;
    int32_t length = 0;
    text.getCharData(STRtagOs, data, length);
    std::string given = data && length > 0 ? std::string(reinterpret_cast<const char*>(data), size_t(length)) : "";
    // The calculations are tokenized before the content is replaced, so a refused text leaves the
    // shown one in place. An object without calculations takes the text as given.
    if (!o.textCalc.empty() && !o.textCalc.setOrClear(o.textCalc.context, given))
        return r.done(false);
    o.invalidate(o.window);
    o.content = std::move(given);
    return r.done(true);
}

// A picture object's picture: a picture value (a binary one is taken as it stands).
bool pictureProperty(bobjRequest& r)
{
    fldbobj& o = r.o;
    if (o.kind != BOBJkindPicture)
        return false;
    if (r.op == FLDopCanAssign)
        return r.done(true);
    if (r.op == FLDopGet) {
        r.result.setData(fftPicture, o.content.data(), int32_t(o.content.size()), 0);
        return true;
    }
    if (r.op != FLDopAssign || !r.value)
        return false;
    // An empty value of any type is accepted and clears the picture.
    if (r.value->type() != fftPicture && r.value->type() != fftBinary && !r.value->isEmpty())
        return r.done(false);
    unsigned char* data = nullptr;
    int32_t length = 0;
    if (!r.value->isEmpty())
        r.value->getRaw(data, length);
    o.invalidate(o.window);
    // With an empty value data is still null here, so the content becomes empty; a negative length
    // counts as 0.
    o.content.assign(data ? reinterpret_cast<const char*>(data) : "", size_t(data ? std::max(length, 0) : 0));
    return r.done(true);
}

// A text's font size: a size from 1 to the largest a font takes.
bool fontSizeProperty(bobjRequest& r)
{
    fldbobj& o = r.o;
    if (!o.isText())
        return false;
    if (r.op == FLDopCanAssign)
        return r.done(true);
    if (r.op == FLDopGet)
        return r.answerLong(o.font.size);
    if (r.op != FLDopAssign)
        return false;
    bool ok = false;
    const int32_t v = r.longOf(ok);
    if (!ok || v < 1 || v > BOBJlargestFontSize)
        return r.done(false);
    o.font.size = uint16_t(v);
    return r.done(true);
}

// A text's font style: a constant of 160 to 163, or a number of the style bits 0 to 31.
bool fontStyleProperty(bobjRequest& r)
{
    fldbobj& o = r.o;
    if (!o.isText())
        return false;
    if (r.op == FLDopCanAssign)
        return r.done(true);
    if (r.op == FLDopGet) {
        r.result.setConstOrLong(FLDfirstStyleConstant, FLDlastStyleConstant, o.font.style);
        return true;
    }
    if (r.op != FLDopAssign || !r.value)
        return false;
    bool ok = false;
    int32_t v = r.constantOrLong(FLDfirstStyleConstant, FLDlastStyleConstant, ok);
    if (!ok || v < 0 || v > BOBJlargestFontStyle)
        return r.done(false);
    o.font.style = uint8_t(v);
    return r.done(true);
}

// A text's justification: a constant of 170 to 179; justified (3) lines up left outside reports.
bool justificationProperty(bobjRequest& r)
{
    fldbobj& o = r.o;
    const bool report = (o.flags & BOBJreport) != 0;
    // In a report an object of any kind has a justification, not just a text.
    if (!o.isText() && !report)
        return false;
    if (r.op == FLDopCanAssign)
        return r.done(true);
    if (r.op == FLDopGet) {
        r.result.setConstOrLong(FLDfirstJustConstant, FLDlastJustConstant, int32_t(o.justification));
        return true;
    }
    if (r.op != FLDopAssign || !r.value)
        return false;
    bool ok = false;
    int32_t v = r.constantOrLong(FLDfirstJustConstant, FLDlastJustConstant, ok);
    if (!ok || v < 0 || v > FLDlastJustConstant - FLDfirstJustConstant)
        return r.done(false);
    if (v == BOBJjustified && !report)
        v = 0;
    o.justification = uint32_t(v);
    return r.done(true);
}

bool lineStyleProperty(bobjRequest& r)
{
    fldbobj& o = r.o;
    // A line with a border kind is refused, as are texts and border objects of kinds other than 1
    // and 8.
    if (r.op == FLDopCanAssign)
        return r.done(!o.isText() && (!o.isLine() || o.border.kind == 0) &&
                      (o.kind != BOBJkindBorder || o.border.kind == 1 || o.border.kind == 8));
    if (r.op == FLDopGet)
        return r.answerLong(BOBJlineStyle(o.border.pen));
    if (r.op != FLDopAssign)
        return false;
    bool ok = false;
    int32_t v = r.longOf(ok);
    if (!ok)
        return r.done(false);
    // A line's area grows with its pen, so the old extent is redrawn before the width changes and
    // the new one by done().
    o.invalidate(o.window);
    o.border.pen.width = v & 0xFF;
    o.border.pen.pattern = uint16_t((v >> 8) & 0xFF);
    return r.done(true);
}

// The floating edges as a constant of 180 to 188, or the value of one as a number.
bool floatingProperty(bobjRequest& r)
{
    if (r.op == FLDopCanAssign)
        return r.done(true);
    if (r.op == FLDopGet) {
        r.result.setConstOrLong(FLDfirstEdgesConstant, FLDlastEdgesConstant, FLDedgesToConstantValue(uint32_t(r.o.floating)));
        return true;
    }
    if (r.op != FLDopAssign || !r.value)
        return false;
    bool ok = false;
    int32_t v = r.constantOrLong(FLDfirstEdgesConstant, FLDlastEdgesConstant, ok);
    const uint32_t stored = FLDedgesFromConstantValue(v);
    // The value is turned into edge bits and back, and taken just when it survives the trip. 2
    // (moves across) is stored as the left and right bits, 3, and reads back as 2.
    ok = ok && FLDedgesToConstantValue(stored) == v;
    if (ok)
        r.o.floating = int32_t(stored);
    // The edges matter when the container is next resized, so nothing is redrawn now.
    setBool(r.result, ok);
    return true;
}

bool borderProperty(bobjRequest& r)
{
    fldbobj& o = r.o;
    const bool served = o.kind == BOBJkindBorder || o.isLine();
    if (r.op == FLDopCanAssign)
        return r.done(served);
    if (r.op == FLDopGet) {
        // Objects without a border read as kind 0.
        const int constant = FLDborderConstantOf(served ? o.border.kind : 0);
        // A kind that no constant names is answered with the constant of kind 0.
        r.result.setConst(int16_t(constant ? constant : FLDborderConstantOf(0)));
        return true;
    }
    if (r.op != FLDopAssign || !r.value || !served)
        return false;
    int16_t kind = 0;
    // The system look is not accepted for an object, hence the false.
    if (!FLDborderKindOf(*r.value, false, kind))
        return r.done(false);
    // A plain line that gets a border gives up its own pen colour, so that draw uses the two
    // system tones and not tones made from the old colour.
    if (o.isLine() && o.border.kind == 0)
        o.border.pen.colour = BOBJdefaultColour;
    o.border.kind = kind;
    return r.done(true);
}

bool tiledProperty(bobjRequest& r)
{
    fldbobj& o = r.o;
    if (o.kind != BOBJkindPicture)
        return false;
    if (r.op == FLDopCanAssign)
        return r.done(true);
    if (r.op == FLDopGet) {
        setBool(r.result, o.moreFlags & BOBJtiled);
        return true;
    }
    if (r.op != FLDopAssign || !r.value)
        return false;
    o.moreFlags = uint8_t(r.value->getBool() == fvbYes ? o.moreFlags | BOBJtiled : o.moreFlags & ~BOBJtiled);
    return r.done(true);
}

// Properties 861 and 862 of a component object: the names of its component library and component,
// read only and not in a design window.
bool componentNameProperty(bobjRequest& r)
{
    fldbobj& o = r.o;
    // Anything but a get goes unanswered, so a method also learns nothing from asking whether it
    // can assign these names.
    if (o.kind != BOBJkindComponent || (o.flags & BOBJinDesign) || r.op != FLDopGet)
        return false;
    const std::string& name = r.id == BOBJpropComponentLibrary ? o.componentLibrary : o.componentName;
    r.result.setCharData(STRtagOs, name.data(), int32_t(name.size()), 0);
    return true;
}

bool extraValueProperty(bobjRequest& r)
{
    if (r.op == FLDopCanAssign) {
        setBool(r.result, true);
        return true;
    }
    if (r.op == FLDopGet) {
        r.o.getExtraValue(r.result);
        return true;
    }
    if (r.op != FLDopAssign || !r.value)
        return false;
    r.o.setExtraValue(*r.value);
    // Nothing of it shows: no redraw.
    setBool(r.result, true);
    return true;
}

// Maps a property id to the handler that serves it. A handler listed for several ids tells them
// apart by the id in the request; an id without a row is answered false by attribute().
const struct {
    int id;
    bool (*handler)(bobjRequest&);
} bobjProperties[] = {
    {BOBJpropComponentLibrary, componentNameProperty},
    {BOBJpropComponentName, componentNameProperty},
    {FLDpropTop, placeAndSize},
    {FLDpropLeft, placeAndSize},
    {FLDpropHeight, placeAndSize},
    {FLDpropWidth, placeAndSize},
    {FLDpropTextColour, foreAndBack},
    {FLDpropBackColour, foreAndBack},
    {FLDpropPattern, patternProperty},
    {FLDpropVisible, visibleProperty},
    {FLDpropFont, fontProperty},
    {BOBJpropText, textProperty},
    {BOBJpropPicture, pictureProperty},
    {FLDpropFontSize, fontSizeProperty},
    {FLDpropFontStyle, fontStyleProperty},
    {FLDpropJustification, justificationProperty},
    {FLDpropLineStyle, lineStyleProperty},
    {FLDpropFloatingEdges, floatingProperty},
    {FLDpropBorder, borderProperty},
    {FLDpropLineColour, lineAndTextColour},
    {FLDpropTextOnlyColour, lineAndTextColour},
    {FLDpropTiled, tiledProperty},
    {BOBJpropExtraValue, extraValueProperty},
};

}  // namespace

namespace {

// The font table of the object's library, loaded when it was not; null without a library.
LIBfontTable* fontTableOf(fldbobj& o)
{
    // The library is reached through the owner, so an owner that no longer exists means no font
    // table. Callers have to expect null.
    auto* library = FLDisSame(o.owner, o.ownerSerial) ? static_cast<tqappfile*>(o.owner->getLibrary(nullptr)) : nullptr;
    if (!library)
        return nullptr;
    const bool report = (o.flags & BOBJreport) != 0;
    // Windows and reports have separate tables, at index 0 and 1.
    LIBfontTable& table = LIBtables(*library).fonts[report ? 1 : 0];
    // Loaded at first use. When loading fails the table stays unloaded, this call gives null and
    // the next one tries again.
    if (!table.loaded)
        LIBloadFontTable(*library, report);
    return table.loaded ? &table : nullptr;
}

}  // namespace

int32_t fldbobj::fontTableEntry()
{
    LIBfontTable* table = fontTableOf(*this);
    if (!table)
        return 0;
    char buffer[256];
    str255 name;
    name.set(buffer, GDIgetFontName(&font, buffer, sizeof buffer), STRtagOs);
    // The object stores the font itself and not its entry, so the entry is looked up again by the
    // font's name.
    const int32_t entry = fontEntryOfName(name);
    // A font that is not in the table reads as the default entry; that index counts from 0 and
    // entries from 1, so index 0 gives 1.
    return entry ? entry : table->defaultIndex + 1;
}

// Gives the first entry with this name, counted from 1. It gives 0 for an empty name, an unknown
// one or when there is no table.
int32_t fldbobj::fontEntryOfName(const strxxx& name)
{
    LIBfontTable* table = fontTableOf(*this);
    for (int32_t n = 1; table && name.length() && n <= BOBJfontTableSize; ++n) {
        const FONTtableEntry& e = table->entries[size_t(n)];
        if (e.name.length() && e.name.compare(name, true) == 0)
            return n;
    }
    return 0;
}

bool fldbobj::setFontTableEntry(int32_t entry)
{
    LIBfontTable* table = fontTableOf(*this);
    // A table that was found also means the owner is alive, which the use of owner below depends
    // on.
    if (!table || entry < 1 || entry > BOBJfontTableSize || !table->entries[size_t(entry)].name.length())
        return false;
    // FONTfromSpec fills in the whole font, so the size, style and extra value are saved here and
    // put back after it.
    const uint8_t size = font.size, style = font.style, extra = font.extra;
    qspec spec;
    spec.kind = QSPECfont;
    // The specification counts entries from 0: entry 3 goes in as 2.
    spec.first = entry - 1;
    spec.second = size;
    FONTfromSpec(spec, font, static_cast<tqappfile*>(owner->getLibrary(nullptr)), (flags & BOBJreport) != 0);
    font.size = size;
    font.style = style;
    font.extra = extra;
    return true;
}

void fldbobj::getExtraValue(fldval& result) const
{
    if (extra)
        result.assign(*extra);
    else
        result.setCharData(STRtagInternal, "", 0, 0);
    // The result must not share data with the stored value, which a later assignment may free.
    result.makeOwnCopy();
}

void fldbobj::setExtraValue(fldval& value)
{
    // An empty value removes the stored one, and getExtraValue then gives an empty text.
    if (value.isEmpty()) {
        extra.reset();
        return;
    }
    auto copy = std::make_unique<fldval>();
    copy->assign(value);
    copy->makeOwnCopy();
    extra = std::move(copy);
}

// Answers a property request in a fixed order: the object's style may refuse it, an assignment
// marks the object as changed, the style's own property is served apart, and the table finds the
// handler for the rest. False means the property is not served here.
bool fldbobj::attribute(int id, int op, fldval* value, fldval& result)
{
    // What the object's style sets is the style's, not the method's.
    if (fldstyletable::refusesAttribute(*this, id, op, result))
        return true;
    // Set before the handler runs, so an assignment the handler then refuses marks the object too.
    if (op == FLDopAssign)
        flags |= BOBJchanged;
    if (id == STYLEfieldStyleId) {
        auto* library = FLDisSame(owner, ownerSerial) ? static_cast<tqappfile*>(owner->getLibrary(nullptr)) : nullptr;
        return STYLEobjectStyleAttribute(*this, library, op, value, result);
    }
    for (const auto& row : bobjProperties)
        if (row.id == id) {
            bobjRequest request{*this, id, op, value, result};
            return row.handler(request);
        }
    return false;
}

// ---- undo of a property change

namespace {

// The steps of exchangeProperty: ask whether a property takes part and for its constants, check
// and convert a value, and swap it with the current one.
constexpr int exchangeCanDo = 1, exchangeCheck = 2, exchangeSwap = 3;
constexpr int propFontStyle = FLDpropFontStyle, propJustification = FLDpropJustification;
constexpr int firstStyleConst = FLDfirstStyleConstant, lastStyleConst = FLDlastStyleConstant,
              firstJustifyConst = FLDfirstJustConstant, lastJustifyConst = FLDlastJustConstant, firstBorderConst = 1401,
              lastBorderConst = 1420;
constexpr int32_t largestFontStyle = BOBJlargestFontStyle, largestFontSize = BOBJlargestFontSize;

}  // namespace

// Swaps a property with the value given and hands the old one back in the same variable, so one
// call undoes a change and the next brings it back. It writes the members directly and redraws
// nothing; that is left to the caller.
bool fldbobj::exchangeProperty(int mode, int id, fldval& value, int32_t* low, int32_t* high)
{
    // Stay 0 for a property without constants, which the code below tests for.
    int32_t first = 0, last = 0;
    switch (id) {
    case FLDpropTextColour:
    case FLDpropPattern:
    case FLDpropVisible:
    case FLDpropBackColour:
    case FLDpropFont:
    case FLDpropFontSize:
    case FLDpropLineStyle:
    case FLDpropLineColour:
    case FLDpropTextOnlyColour: break;
    case propFontStyle: first = firstStyleConst, last = lastStyleConst; break;
    case propJustification: first = firstJustifyConst, last = lastJustifyConst; break;
    case FLDpropBorder: first = firstBorderConst, last = lastBorderConst; break;
    default: return false;
    }
    if (mode == exchangeCanDo) {
        if (low)
            *low = first;
        if (high)
            *high = last;
        return true;
    }
    if (mode != exchangeCheck && mode != exchangeSwap)
        return false;
    // The value as the object keeps it: a number, a constant's value, a truth value, a border kind.
    bool ok = false;
    int32_t v = 0;
    if (id == FLDpropBorder) {
        int16_t kind = 0;
        // Takes a constant or the plain kind: 1407 and 6 both give kind 6.
        ok = FLDborderKindOf(value, false, kind);
        v = kind;
    } else if (id == FLDpropVisible) {
        ok = true;
        v = value.getBool() == fvbYes ? 1 : 0;
    } else if (first) {
        v = value.getConstValue(first, last, ok);
        if (!ok)
            v = value.getLongConv(ok);
        if (ok && id == propFontStyle)
            ok = v >= 0 && v <= largestFontStyle;
        if (ok && id == propJustification)
            ok = v >= 0 && v <= lastJustifyConst - firstJustifyConst;
    } else {
        // Colours and line styles pass with any number; pattern, font and font size are held to
        // their ranges.
        v = value.getLongConv(ok);
        if (ok && id == FLDpropPattern)
            ok = v >= 0 && v <= BOBJnoPattern;
        if (ok && id == FLDpropFont)
            ok = v >= 1 && v <= BOBJfontTableSize;
        if (ok && id == FLDpropFontSize)
            ok = v >= 1 && v <= largestFontSize;
    }
    if (!ok)
        return false;
    if (mode == exchangeCheck) {
        // The value becomes the plain number the object would store, which a later swap accepts as
        // well.
        value.setLong(v);
        return true;
    }
    int32_t was = 0;
    switch (id) {
    case FLDpropTextColour: was = int32_t(fore), fore = uint32_t(v); break;
    case FLDpropBackColour: was = int32_t(back), back = uint32_t(v); break;
    case FLDpropLineColour: was = int32_t(border.pen.colour), border.pen.colour = uint32_t(v); break;
    case FLDpropTextOnlyColour: was = int32_t(textColour), textColour = uint32_t(v); break;
    case FLDpropPattern: was = pattern, pattern = uint16_t(v); break;
    case FLDpropVisible:
        was = (moreFlags & BOBJhidden) ? 0 : 1;
        moreFlags = uint8_t(v ? moreFlags & ~BOBJhidden : moreFlags | BOBJhidden);
        break;
    case FLDpropFont:
        // The old entry is read before the font changes. A refused entry returns before the object
        // is marked as changed and leaves the value as it was.
        was = fontTableEntry();
        if (!setFontTableEntry(v))
            return false;
        break;
    case FLDpropFontSize: was = font.size, font.size = uint16_t(v); break;
    case propFontStyle: was = font.style, font.style = uint8_t(v); break;
    case propJustification: was = int32_t(justification), justification = uint32_t(v); break;
    case FLDpropLineStyle:
        was = BOBJlineStyle(border.pen);
        border.pen.width = v & 0xFF;
        border.pen.pattern = uint16_t((v >> 8) & 0xFF);
        break;
    case FLDpropBorder: was = border.kind, border.kind = int16_t(v); break;
    default: return false;
    }
    flags |= BOBJchanged;
    // What it replaced goes back as a value the next exchange takes again.
    if (id == FLDpropBorder)
        value.setConst(int16_t(FLDborderConstantOf(was)));
    else if (id == FLDpropVisible)
        setBool(value, was != 0);
    else if (first)
        value.setConstOrLong(first, last, was);
    else
        value.setLong(was);
    return true;
}

// ---- arrays

fldbobj* BOBJinsert(int position, BOBJarray& array)
{
    auto object = std::make_unique<fldbobj>();
    fldbobj* made = object.get();
    // Any position outside the array appends, and BOBJbuildFromClass passes -1 for that.
    if (position < 0 || size_t(position) >= array.size())
        array.push_back(std::move(object));
    else
        array.insert(array.begin() + position, std::move(object));
    // The array owns the object. The pointer stays good while the array grows or shifts, until the
    // object itself is removed.
    return made;
}

void BOBJremove(int position, BOBJarray& array)
{
    if (position >= 0 && size_t(position) < array.size())
        array.erase(array.begin() + position);
}

void BOBJfreeAll(BOBJarray& array) { array.clear(); }

void BOBJfollowResize(os::Win win, int32_t dx, int32_t dy, BOBJarray& array)
{
    if (!dx && !dy)
        return;
    for (auto& o : array)
        if (o && o->window == win)
            o->moveBy(win, dx, dy);
}

void BOBJpaintAll(BOBJarray& array, os::Dc* dc, const qrect* paintRect, qpoint offset)
{
    // Drawn in the order of the array, so later objects lie over earlier ones.
    for (auto& o : array)
        if (o)
            o->draw(dc, paintRect, offset);
}

void BOBJbuildFromClass(int depth, BOBJsource& source, int32_t container, fldbasic* owner, bool design,
                        BOBJarray& array)
{
    // The superclass goes first, which puts inherited objects before the class's own and so
    // beneath them. This is done for container 0 alone, and the depth limit also ends a chain of
    // classes that leads back to itself.
    if (container == 0 && depth + 1 < BOBJmaxDepth)
        if (BOBJsource* super = source.superclass())
            BOBJbuildFromClass(depth + 1, *super, container, owner, design, array);
    int n = source.count();
    // Records are numbered from 1.
    for (int i = 1; i <= n; ++i) {
        if (source.containerOf(i) != container)
            continue;
        fldbobj* o = BOBJinsert(-1, array);
        // The defaults go in before the record is read, because reading keeps them wherever the
        // record has none of its own.
        o->setDefaults();
        o->owner = owner;
        o->ownerSerial = FLDserialOf(owner);
        o->window = owner ? FLDgetHwnd(owner) : 0;
        o->flags = uint8_t(design ? o->flags | BOBJinDesign : o->flags);
        o->fieldNumber = depth == 0 ? i : 0x4000;
        // The depth goes into the upper 16 bits and the record's number into the lower: record 5
        // at depth 2 gives 0x20005. An object of the class itself has 0.
        o->inheritedFrom = depth == 0 ? 0 : int32_t(uint32_t(depth) << 16 | uint32_t(i & 0xFFFF));
        o->readFromRecord(source.record(i));
    }
}

// ---- the wrapping field

fldbobjfield::fldbobjfield(const FLDCREATE* record, bool fieldObject) : fldbasic(record)
{
    kind = fieldObject ? FLDkindFieldObject : FLDkindBackgroundDesign;
    // The field owns the object and is also its owner in the other sense, so the checks on owner
    // and serial hold while the field lives.
    object.owner = this;
    object.ownerSerial = serialNumber;
    // From now on the object draws to fill this field's window and no longer by its own rectangle.
    object.flags |= BOBJwrapped;
    if (fieldObject)
        object.flags |= BOBJfieldObject;
}

void fldbobjfield::setDefaults()
{
    fldbasic::setDefaults();
    // An object that has already been read keeps its values, even if the defaults are asked for
    // later.
    if (!objectRead)
        object.setDefaults();
}

void fldbobjfield::createWindow(FLDCREATE& record)
{
    // The window flags have to be set before the base class creates the window from them.
    if (object.isTransparent())
        windowFlags |= FLDwTransparent;
    if (kind == FLDkindFieldObject)
        windowFlags |= FLDwTransparent;
    fldbasic::createWindow(record);
    object.window = FLDgetHwnd(this);
}

void fldbobjfield::setDefaultStyle()
{
    fldbasic::setDefaultStyle();
    if (FLDacceptsInput(this))
        windowFlags |= FLDwNoFocus | FLDwInactive;
}

intptr_t fldbobjfield::eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag)
{
    constexpr uint32_t created = 1;
    // This message can arrive while the window is still being created, before createWindow stores
    // the handle, and the object may need it by then.
    if (message == created)
        object.window = win;
    return fldbasic::eventProc(win, message, wp, lp, flag);
}

bool fldbobjfield::eraseBackground(os::Win win, os::Dc* dc)
{
    // True means the background is dealt with, so what lies beneath stays visible.
    if (kind == FLDkindBackgroundDesign || object.pattern == BOBJnoPattern)
        return true;  // a transparent object erases nothing of its own
    return fldbasic::eraseBackground(win, dc);
}

bool fldbobjfield::paint(os::Win win, WNDpaintStruct& ps)
{
    object.window = win;
    // No paint rectangle is given: the object fills the window and is drawn whole.
    object.draw(ps.dc, nullptr);
    return true;
}

bool fldbobjfield::mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag)
{
    // Outside design, a left press or double click on a field object becomes a click event and
    // goes no further. Everything else, and all of it in design, is left to the base field.
    if (kind == FLDkindFieldObject && !inDesign() && (message == FLDmLeftDown || message == FLDmLeftDouble)) {
        EVsendFieldEvent(message == FLDmLeftDown ? FLDevClick : FLDevDoubleClick, this, &point, &key, win, true,
                         nullptr, message, false, 0);
        return true;
    }
    return fldbasic::mouseEvent(win, message, key, point, flag);
}

fldbobjfield* FLDasBackgroundField(fldbasic* field)
{
    // The pointer is checked first, because dynamic_cast on a field that no longer exists would be
    // undefined.
    return FLDisField(field) ? dynamic_cast<fldbobjfield*>(field) : nullptr;
}

bool FLDbackgroundAttribute(fldbasic* field, int id, int op, fldval* value, fldval& result)
{
    fldbobjfield* f = FLDasBackgroundField(field);
    // Name and type are the field's own, so false passes them on to the general properties; place
    // and size below do the same.
    if (!f || id == FLDpropName || id == FLDpropType)
        return false;
    // Place and size belong to the field's window.
    if (id == FLDpropTop || id == FLDpropLeft || id == FLDpropHeight || id == FLDpropWidth)
        return false;
    return f->object.attribute(id, op, value, result);
}
