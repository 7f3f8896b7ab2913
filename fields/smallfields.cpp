// The small fields: button area, group box, grid specifications, ruler, static text, stub and
// icon field; see smallfields.h.
#include "fields/smallfields.h"

#include <algorithm>

#include "calc/tokenizer.h"
#include "core/keys.h"
#include "core/queue.h"
#include "core/ticks.h"
#include "datafile/dmforwards.h"
#include "fields/attributes.h"
#include "fields/fieldevent.h"
#include "fields/scrollbox.h"
#include "fields/tree.h"
#include "library/icons.h"
#include "os/scrollbar.h"
#include "os/window.h"
#include "platform/gdicolours.h"
#include "platform/gdifonts.h"
#include "platform/gditext.h"
#include "platform/wndborder.h"
#include "platform/wndpaint.h"
#include "values/fldval.h"

// ---- button area

fldbarea::fldbarea(const FLDCREATE* record) : fldbasic(record) { kind = FLDkindButtonArea; }

void fldbarea::createWindow(FLDCREATE& record)
{
    // Its window lets what lies under it show through.
    record.exStyle |= WNDflagTransparent;
    fldbasic::createWindow(record);
}

void fldbarea::setDefaults()
{
    // Only the pattern: what lies under the area stays visible.
    foreground = background = 0;
    textSpec = FLDtextSpec{};
    pattern = 15;
}

// Pressing and releasing are both drawn by inverting the whole client area, so a second inversion
// restores the picture. This works as long as the pressed flag and the number of inversions stay
// in step, which is why both change together here.
void fldbarea::setPressed(bool pressed, bool flash)
{
    // Without feedback the flag still follows the mouse, because mouseEvent reads it to decide on
    // a click, but nothing is drawn and a flash doesn't wait.
    if (areaFlags & BAREAnoFeedback) {
        areaFlags = uint8_t(pressed ? areaFlags | BAREApressed : areaFlags & ~BAREApressed);
        return;
    }
    // Inverting again for an unchanged state would show the opposite of what the flag says.
    if (pressed == isPressed())
        return;
    os::Win win = FLDgetHwnd(this);
    auto invert = [&] {
        ++inversions;
        if (os::Dc* dc = win ? WNDstartDraw(win) : nullptr) {
            qrect r;
            WNDgetClientRect(win, &r);
            // The client rectangle is inclusive and os::Rect is not, so 0 to 19 becomes 0 to 20
            // and the last row and column are inverted too.
            dc->invertRect(os::Rect{r.left, r.top, r.right + 1, r.bottom + 1});
            WNDendDraw(win, dc);
        }
    };
    invert();
    areaFlags = uint8_t(pressed ? areaFlags | BAREApressed : areaFlags & ~BAREApressed);
    // A flash holds the pressed look in a busy loop for BAREAflashTicks, blocking the caller, and
    // then undoes it. The area is therefore already released when the call returns, and no second
    // call is needed.
    if (pressed && flash) {
        uint32_t start = TIMEticks();
        while (TIMEsince(start) < BAREAflashTicks) {
        }
        areaFlags &= uint8_t(~BAREApressed);
        invert();
    }
}

void fldbarea::click(qpoint point, const qkey& key, uint32_t message)
{
    EVsendFieldEvent(FLDevClick, this, &point, &key, FLDgetHwnd(this), true, nullptr, message, false, 0);
}

bool fldbarea::paint(os::Win win, WNDpaintStruct& ps)
{
    if (!ps.dc)
        return true;
    // A fresh paint starts without the inversion, so a pressed area is inverted again. Otherwise
    // the inversion on release would leave it looking pressed.
    if (isPressed() && !(areaFlags & BAREAnoFeedback)) {
        qrect r;
        WNDgetClientRect(win, &r);
        ps.dc->invertRect(os::Rect{r.left, r.top, r.right + 1, r.bottom + 1});
    }
    return true;
}

// A button press captures the mouse. While the capture lasts, moves switch the pressed state on
// inside the area and off outside, and the release makes a click only if the area is still
// pressed, so dragging out before letting go cancels it.
bool fldbarea::mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag)
{
    if (FLDisDisabled(this) || !FLDacceptsInput(this))
        return fldbasic::mouseEvent(win, message, key, point, flag);
    qrect client;
    WNDgetClientRect(win, &client);
    bool inside = point.x >= client.left && point.x <= client.right && point.y >= client.top && point.y <= client.bottom;
    switch (message) {
    case FLDmMouseMove:
        if (!WNDhasCapture(win, 1))
            return fldbasic::mouseEvent(win, message, key, point, flag);
        setPressed(inside, false);
        return true;
    case FLDmLeftDown:
    case FLDmLeftDouble:
        WNDsetCapture(win, 1);
        // Remembered until the release, whose own message doesn't tell whether the press was a
        // double click; the click event then reports FLDmLeftDouble.
        doubleClicked = message == FLDmLeftDouble;
        if (!isPressed())
            setPressed(true, false);
        return true;
    case FLDmLeftUp:
        if (!WNDhasCapture(win, 1))
            return fldbasic::mouseEvent(win, message, key, point, flag);
        // The capture and the pressed look are both given up before the click is sent, so whatever
        // handles the click starts with the area at rest.
        WNDreleaseCapture(1);
        if (isPressed()) {
            setPressed(false, false);
            click(point, key, doubleClicked ? FLDmLeftDouble : message);
        }
        return true;
    default: return fldbasic::mouseEvent(win, message, key, point, flag);
    }
}

bool fldbarea::keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag)
{
    // A plain space acts as a click: the area flashes, then the click goes out with a zero point
    // and message 0, as there is no mouse message behind it.
    if (message == FLDmKeyDown && key.isCharacter() && key.getChar() == ' ' && !key.isAlt() && !key.isCtrl() &&
        (stateFlags & FLDsHot)) {
        setPressed(true, true);
        click(qpoint{}, key, 0);
        return true;
    }
    return fldbasic::keyEvent(win, message, key, flag);
}

bool fldbarea::sendEventToOwner(fldevent& event, qevent*& result)
{
    // A queued click gets the same flash as a keyboard click and then continues as an ordinary
    // one. The code is rewritten before the base call, so the owner receives FLDevClick. An event
    // that already has a result is left as it is.
    if (event.code == FLDevQueuedClick && event.field() == this && !result && !FLDisDisabled(this)) {
        setPressed(true, true);
        event.code = FLDevClick;
    }
    return fldbasic::sendEventToOwner(event, result);
}

bool fldbareacls::sendEventToOwner(fldevent& event, qevent*& result)
{
    // Once the click is done without a result, the same event goes on as a command event carrying
    // BAREAcommandBase plus the command. A command of 0 means there is none, and the event passes
    // unchanged.
    if (event.code == FLDevClickDone && !result && command && !(stateFlags & FLDsDisabled)) {
        event.code = FLDevClickCommand;
        event.detail = BAREAcommandBase + command;
    }
    return fldbarea::sendEventToOwner(event, result);
}

void fldbareacls::updateState(int entryMode, bool gate)
{
    // The area's own disabled setting wins over everything else. Otherwise a gated area needs its
    // gate open, and the entry mode must match: 0 with activeNotEntering or 1 with activeEntering.
    // Any other mode, such as 2, disables it.
    bool disabled = (settingFlags & FLDtOwnDisabled) != 0;
    if (!disabled) {
        if (!gated || gate)
            disabled = !((entryMode == 0 && activeNotEntering) || (entryMode == 1 && activeEntering));
        else
            disabled = true;
    }
    FLDsetDisabled(this, disabled);
    // Visibility follows the area's own hidden setting alone, whatever the entry mode made of the
    // disabled state.
    FLDshowWindow(this, !(settingFlags & FLDtOwnHidden));
}

// ---- group box

fldgbox::fldgbox(const FLDCREATE* record) : fldcontainer(record)
{
    kind = FLDkindGroupBox;
    windowFlags |= FLDwTransparent;
}

void fldgbox::setDefaults()
{
    fldbasic::setDefaults();
    textSpec.colour = FLDcolourText;
    textSpec.style = 0;
    foreground = background = 0x80000033u;
}

bool fldgbox::setBorderConstant(int constant)
{
    // Constants outside the range are refused and leave the border as it was. The kind kept is the
    // distance from GBOXfirstBorder, so that constant itself is stored as kind 0.
    if (constant < GBOXfirstBorder || constant > GBOXlastBorder)
        return false;
    storedBorderKind = int16_t(constant - GBOXfirstBorder);
    setBorderKind(fieldWindow, storedBorderKind);
    return true;
}

namespace {
constexpr uint32_t boxLineColour = 0x80000034;
constexpr int32_t boxEdge = 2;
// The border kind whose room and drawing the platform asks the window's object for.
constexpr int16_t objectBorderKind = 255;
// A border thicker than this moves the caption right by the difference.
constexpr int32_t captionBorderAllowance = 4;
constexpr int32_t captionLeft = 5, captionPadding = 6, captionTextInset = 3;
}  // namespace

void fldgbox::setBorderKind(os::Win win, int16_t kind)
{
    borderKind = kind;
    if (win)
        invalidateRect(nullptr);
}

// Gives the border that measuring and drawing share, so the room reserved and the lines drawn
// agree. The window's own values come first, the box's kind replaces theirs, and missing values
// are filled in.
void fldgbox::borderSpec(os::Win win, WNDborderStruct& out)
{
    out = WNDborderStruct{};
    if (win)
        WNDgetBorderSpec(win, &out);
    out.kind = borderKind;
    if (out.pen.width <= 0) {
        out.pen.width = 1;
        out.pen.colour = boxLineColour;
    }
    // The default of 2 pixels applies only when all three widths are 0; a single width set on the
    // window keeps the other two at 0.
    if (!out.outer && !out.middle && !out.inner)
        out.outer = out.middle = out.inner = boxEdge;
}

void fldgbox::captionInset(os::Win win, qrect& r, bool outward)
{
    WNDborderStruct edge;
    borderSpec(win, edge);
    const WNDborderInsets t = WNDborderThickness(win, edge);
    qfnt q = FLDfontOf(this);
    const int32_t h = GDIfontHeight(&q);
    // The border's top lies in the middle of the band; what lies inside starts below both.
    const int32_t top = std::max(h, (h - t.top) / 2 + t.top);
    // Inward moves the edges towards the middle, outward reverses each sign. With a border of 2 on
    // every side and a font height of 16, the rectangle 0, 0, 99, 49 becomes 2, 16, 97, 47 inward.
    const int32_t s = outward ? -1 : 1;
    r.left += s * t.left, r.top += s * top, r.right -= s * t.right, r.bottom -= s * t.bottom;
}

qrect fldgbox::captionRect(const qrect& box)
{
    str255 caption;
    FLDgetText(this, caption);
    // No caption gives a rectangle whose right edge lies left of its left edge; paintFrame tests
    // for this and then draws the border unbroken.
    if (caption.isEmpty())
        return qrect{box.left, box.top, box.left - 1, box.top - 1};
    qfnt q = FLDfontOf(this);
    int32_t w = GDItextWidth(caption.cstring(STRtagOs), uint16_t(caption.length()), &q);
    WNDborderStruct edge;
    borderSpec(fieldWindow, edge);
    const int32_t thick = WNDborderThickness(fieldWindow, edge).left;
    // The caption starts 5 pixels in, and a thick border pushes it further: a thickness of 2 adds
    // nothing, one of 10 adds 6 and starts it at 11.
    int32_t left = box.left + captionLeft + std::max(0, thick - captionBorderAllowance);
    // The padding of 6 leaves 3 pixels on both sides of the text, which is drawn 3 pixels in. A
    // 40-pixel text starting at 5 gives the inclusive span 5 to 50.
    return qrect{left, box.top, left + w + captionPadding - 1, box.top + GDIfontHeight(&q) - 1};
}

// The order makes the gap in the frame: the border is drawn whole, the caption's rectangle is
// erased over it, and the text goes into the cleared place. With innerOnly the border fills r and
// no caption is drawn.
void fldgbox::paintFrame(os::Win win, os::Dc* dc, const qrect& r, bool innerOnly)
{
    if (!dc)
        return;
    WNDborderStruct edge;
    borderSpec(win, edge);
    qrect border = r;
    if (!innerOnly) {
        qfnt q = FLDfontOf(this);
        const int32_t h = GDIfontHeight(&q), t = WNDborderThickness(win, edge).top;
        // Lowers the border so that its top line runs through the middle of the caption: font
        // height 16 and thickness 2 move it down by 7.
        border.top = r.top + std::max(0, (h - t) / 2);
    }
    WNDpaintBorder(win, dc, &border, &edge);
    qrect caption = captionRect(r);
    if (innerOnly || caption.right < caption.left)
        return;
    eraseRect(win, dc, caption);
    str255 text;
    FLDgetText(this, text);
    qfnt q = FLDfontOf(this);
    os::Handle font = GDIcreateFont(&q, q.style);
    os::Handle old = dc->selectObject(font);
    dc->setBkMode(os::BkTransparent);
    GDIsetTextColor(dc, textSpec.colour);
    GDIdrawText(dc, caption.left + captionTextInset, caption.top, text.cstring(STRtagOs), uint16_t(text.length()), 0);
    // The previous font goes back into the device context first, so the created font is no longer
    // selected when it is deleted.
    dc->selectObject(old);
    GDIdeleteObject(font);
}

bool fldgbox::paint(os::Win win, WNDpaintStruct& ps)
{
    if (!ps.dc)
        return true;
    WNDborderStruct own;
    WNDgetBorderSpec(win, &own);
    // A window with the object's border kind gets its frame through WNDmPaintBorder in eventProc;
    // drawing it here as well would put a second frame inside the first.
    if (own.kind != objectBorderKind) {
        qrect box;
        WNDgetClientRect(win, &box);
        paintFrame(win, ps.dc, box, false);
    }
    const qrect area{ps.rect.left, ps.rect.top, ps.rect.right - 1, ps.rect.bottom - 1};
    BOBJpaintAll(backgroundObjects, ps.dc, &area, qpoint{});
    return true;
}

intptr_t fldgbox::eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag)
{
    // A window given the object's border (kind 255) leaves the frame's room and drawing to the box.
    if (message == WNDmBorderInset && lp) {
        // Starting from an all-zero rectangle turns the moved edges into the insets themselves.
        // Right and bottom come out negative and are negated for the answer: 2, 16, -2, -2 is
        // reported as 2, 16, 2, 2.
        qrect inside{0, 0, 0, 0};
        captionInset(win, inside, false);
        *reinterpret_cast<qrect*>(lp) = qrect{inside.left, inside.top, -inside.right, -inside.bottom};
        return 1;
    }
    if (message == WNDmPaintBorder && wp && lp) {
        paintFrame(win, reinterpret_cast<os::Dc*>(wp), *reinterpret_cast<const qrect*>(lp), false);
        return 1;
    }
    if (message == SBOXmBackground) {
        if (lp)
            *reinterpret_cast<BOBJarray**>(lp) = &backgroundObjects;
        return 1;
    }
    return fldcontainer::eventProc(win, message, wp, lp, flag);
}

constexpr int32_t captionLength = 255;

bool fldgbox::setCaptionCalc(const std::string& text) { return caption.set(caption.context, text); }

void fldgbox::refreshData(bool redraw)
{
    // A caption that does not read as a calculation shows as it stands.
    std::string shown = inDesign() || caption.tokens.empty() ? caption.source : caption.evaluate(captionLength);
    str255 now;
    FLDgetText(this, now);
    // The text is set and the box repainted only when the caption really differs, so refreshing
    // unchanged data causes no redraw.
    if (std::string(now.cstring(STRtagOs), size_t(now.length())) != shown) {
        FLDsetText(this, STRtagOs, shown.data(), int32_t(shown.size()), false);
        invalidateRect(nullptr);
    }
    fldcontainer::refreshData(redraw);
}

// The return value tells whether the property and operation were handled here; whether an
// assignment succeeded is in result. A refused caption thus returns true with fvbNo in result.
bool FLDgroupBoxAttribute(fldbasic* field, int id, int op, fldval* value, fldval& result)
{
    auto* box = FLDisField(field) ? dynamic_cast<fldgbox*>(field) : nullptr;
    if (!box || (id != GBOXpropCaption && id != GBOXpropBorder))
        return false;
    auto yes = [&](bool on) { result.setBool(on ? fvbYes : fvbNo, 0); };
    if (op == FLDopCanAssign) {
        yes(true);
        return true;
    }
    if (id == GBOXpropCaption) {
        if (op == FLDopGet) {
            result.setCharData(STRtagOs, box->caption.source.data(), int32_t(box->caption.source.size()), 0);
            return true;
        }
        if (op != FLDopAssign || !value)
            return false;
        str255 t;
        value->getChar(t);
        // The caption's source is kept in OS characters, the form in which reading the property
        // gives it back.
        t.convertCharset(STRtagOs);
        bool done = box->setCaptionCalc(std::string(t.cstring(STRtagOs), size_t(t.length())));
        if (done)
            box->refreshData(true);
        yes(done);
        return true;
    }
    if (op == FLDopGet) {
        result.setConst(int16_t(box->borderConstant()));
        return true;
    }
    if (op != FLDopAssign || !value)
        return false;
    int16_t kind = 0;
    // The conversion runs first, so kind is used only when the value named a border.
    // setBorderConstant then checks the range, and either failure gives fvbNo.
    yes(FLDborderKindOf(*value, false, kind) && box->setBorderConstant(GBOXfirstBorder + kind));
    return true;
}

// ---- ruler

namespace {
bool metricSetting = true;
}

int32_t RULERunitsToPixels(int32_t thousandths, int32_t pixelsPerInch)
{
    // Takes thousandths of a centimetre: dividing by 2.54 turns pixels per inch into pixels per
    // centimetre, and adding 500 rounds to the nearest pixel. At 96 pixels per inch, 1000 gives 38
    // and 200 gives 8.
    return int32_t((double(thousandths) * (double(pixelsPerInch) / 2.54) + 500.0) / 1000.0);
}

bool RULERmetric() { return metricSetting; }

void RULERsetMetric(bool metric)
{
    if (metric == metricSetting)
        return;
    // Stored before the broadcast, because the rulers read the setting while they handle the
    // notification.
    metricSetting = metric;
    FLDbroadcast(RULERnoteUnits, 0, 0);
}

fldruler::fldruler(const FLDCREATE* record, int o) : fldbasic(record), orientation(o), drawnMetric(metricSetting)
{
    windowFlags |= FLDwNoFocus | FLDwInactive;
    // Orientation 1 is the vertical ruler, so its default length and thickness change places.
    if (orientation == 1)
        std::swap(scaleLength, scaleThickness);
}

intptr_t fldruler::eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag)
{
    if (message == FLDmDesign)
        return 1;
    return fldbasic::eventProc(win, message, wp, lp, flag);
}

void fldruler::createWindow(FLDCREATE& record)
{
    fldbasic::createWindow(record);
    // The units may have changed between construction and the making of the window, so the
    // remembered value is brought up to date.
    drawnMetric = metricSetting;
    // Only a ruler made as a window component follows its parent's scrolling; scaleOffset answers
    // 0 for the others.
    fixedAtEdge = record.componentKind != 0;
}

void fldruler::setDefaultStyle()
{
    fldbasic::setDefaultStyle();
    windowFlags |= FLDwNoFocus | FLDwInactive;
}

RULERtickLengths RULERtickLengthsFor(int32_t thickness)
{
    RULERtickLengths t;
    t.major = thickness / 2;
    t.minor = thickness / 4 + 1;
    // Keeps the half-inch tick shorter than the major one. A thickness of 20 gives major 10, minor
    // 6 and half 8; at 16 they are 8, 5 and 7.
    t.halfInch = std::min(t.minor + 2, t.major - 1);
    return t;
}

void fldruler::ticks(int32_t ppi, int32_t length, std::vector<int32_t>& at, std::vector<bool>& major) const
{
    at.clear();
    major.clear();
    bool metric = metricSetting;
    int32_t step = metric ? 200 : 100;  // 2 millimetres, or a tenth of an inch
    // Five steps of 2 millimetres make a centimetre and ten tenths make an inch, so major ticks
    // fall on whole units.
    int every = metric ? 5 : 10;
    for (int i = 0;; ++i) {
        int32_t units = i * step;
        // Every position is worked out from 0 instead of adding up rounded steps, so rounding
        // errors don't build up. Tenths of an inch at 96 pixels per inch fall on 0, 10, 19, 29.
        // The 64-bit product avoids overflow.
        int32_t px = metric ? RULERunitsToPixels(units, ppi) : int32_t((int64_t(ppi) * units + 500) / 1000);
        // The only way out of the loop, so ppi must be above 0 for the positions to grow. A tick
        // exactly at length is still included.
        if (px > length)
            break;
        at.push_back(px);
        major.push_back(i % every == 0);
    }
}

namespace {
// The screen resolution the scale is drawn for.
constexpr int32_t rulerPixelsPerInch = 96;
// Where a label stands from its tick: beside and below it on a horizontal ruler, in from the left
// edge on a vertical one.
constexpr int32_t labelGap = 2, labelInset = 1;
// How far left of the ruler's start a tick's label may stand and still reach into view.
constexpr int32_t labelReach = 40;
}  // namespace

int32_t fldruler::scaleOffset()
{
    os::Win measured = parent ? FLDgetHwnd(parent) : 0;
    if (!measured || !fixedAtEdge)
        return 0;
    os::ScrollInfo info;
    if (!os::scrollGetInfo(measured, orientation == 2 ? os::bar::horz : os::bar::vert, info))
        return 0;
    int32_t unit = parent ? (orientation == 2 ? parent->hUnit : parent->vUnit) : 1;
    // Zero or negative once the parent is scrolled: position 3 above the minimum with a unit of 8
    // shifts the scale by -24. A unit below 1 counts as 1.
    return -(info.pos - info.min) * std::max(unit, 1);
}

void fldruler::drawScale(os::Dc* dc, const qrect& client, int32_t offset)
{
    GDIfillColour(*dc, os::Rect{client.left, client.top, client.right + 1, client.bottom + 1}, FLDcolourButtonFace);
    const bool horizontal = orientation == 2;
    const int32_t length = horizontal ? client.right - client.left + 1 : client.bottom - client.top + 1;
    const int32_t thick = horizontal ? client.bottom - client.top + 1 : client.right - client.left + 1;
    const RULERtickLengths lengths = RULERtickLengthsFor(thick);
    std::vector<int32_t> at;
    // The offset is not positive, so subtracting it lengthens the scale: 200 visible pixels at
    // offset -24 need ticks up to 224.
    std::vector<bool> major;
    // Ticks cover the scrolled-away part too, so the visible part continues the same numbering.
    ticks(rulerPixelsPerInch, length - offset, at, major);
    const bool metric = metricSetting;
    qfnt q = FLDfontOf(nullptr);
    q.style = 0;
    os::Handle font = GDIcreateFont(&q, q.style);
    os::Handle old = dc->selectObject(font);
    dc->setBkMode(os::BkTransparent);
    GDIsetTextColor(dc, FLDcolourText);
    int label = 0;
    for (size_t i = 0; i < at.size(); ++i) {
        int32_t p = at[i] + offset;
        // A tick of len pixels: the line takes its end point too.
        int32_t len = major[i] ? lengths.major : lengths.minor;
        // Tick 5 of every ten lies half way between two inches. The metric scale has no such tick.
        if (!metric && !major[i] && i % 10 == 5)
            len = lengths.halfInch;
        if (p >= 0 && p < length) {
            if (horizontal) {
                dc->moveTo(client.left + p, client.bottom);
                // With the bottom at 19 and a length of 10 the line runs from 19 to 10, which is
                // ten pixels with both ends drawn.
                GDIlineTo(dc, client.left + p, client.bottom - len + 1);
            } else {
                dc->moveTo(client.right, client.top + p);
                GDIlineTo(dc, client.right - len + 1, client.top + p);
            }
        }
        if (major[i]) {
            // The number advances for major ticks out of view as well; otherwise the first visible
            // label of a scrolled ruler would start again at 0.
            std::string text = std::to_string(label++);
            if (p >= -labelReach && p < length) {
                if (horizontal)
                    GDIdrawText(dc, client.left + p + labelGap, client.top + labelGap, text.c_str(),
                                uint16_t(text.size()), 0);
                else
                    GDIdrawText(dc, client.left + labelInset, client.top + p + labelInset, text.c_str(),
                                uint16_t(text.size()), 0);
            }
        }
    }
    dc->selectObject(old);
    GDIdeleteObject(font);
    drawn = true;
}

// Works in two steps. With store set it remembers a line given in screen coordinates and
// invalidates its old and new strips; without it, the remembered line is drawn and r is not read.
// A left edge of -1 stands for no line.
void fldruler::trackPosition(const qrect& r, bool store, os::Dc* dc)
{
    const bool horizontal = orientation == 2;
    if (store) {
        // The strips both edges of a line stand on.
        auto strip = [&](const qrect& at) {
            if (at.left == -1)
                return;
            qrect first = at, second = at;
            if (horizontal) {
                first.right = first.left;
                second.left = second.right;
            } else {
                first.bottom = first.top;
                second.top = second.bottom;
            }
            invalidateRect(&first);
            invalidateRect(&second);
        };
        // The old strips are invalidated before trackLine is replaced, since afterwards nothing
        // would tell where the old marks stood.
        strip(trackLine);
        trackRect = r.left == -1 ? qrect{-1, 0, -1, 0} : r;
        trackLine = trackRect;
        if (os::Win win = FLDgetHwnd(this); win && trackRect.left != -1) {
            // trackRect keeps the screen coordinates, while trackLine holds the same line in the
            // ruler's client area, where it is invalidated and drawn.
            os::Point a = os::winScreenToClient(win, os::Point{r.left, r.top});
            os::Point b = os::winScreenToClient(win, os::Point{r.right, r.bottom});
            trackLine = qrect{a.x, a.y, b.x, b.y};
        }
        strip(trackLine);
        return;
    }
    if (trackRect.left == -1)
        return;
    os::Win win = FLDgetHwnd(this);
    os::Dc* own = nullptr;
    // A drawing context is opened here only when the caller gave none, and only that one is ended
    // below; the one paint passes in stays with its owner.
    if (!dc && win)
        dc = own = WNDstartDraw(win);
    if (!dc)
        return;
    qrect client;
    if (win)
        WNDgetClientRect(win, &client);
    else
        client = qrect{0, 0, scaleLength - 1, scaleThickness - 1};
    // An inverted 1-pixel strip: drawn twice it leaves the scale as it was.
    auto line = [&](int32_t at) {
        if (horizontal && at >= client.left && at <= client.right)
            dc->invertRect(os::Rect{at, client.top, at + 1, client.bottom + 1});
        else if (!horizontal && at >= client.top && at <= client.bottom)
            dc->invertRect(os::Rect{client.left, at, client.right + 1, at + 1});
    };
    int32_t first = horizontal ? trackLine.left : trackLine.top;
    int32_t second = horizontal ? trackLine.right : trackLine.bottom;
    line(first);
    // When both edges fall on the same pixel a second inversion would wipe out the first and the
    // mark would vanish.
    if (second != first)
        line(second);
    ++trackDraws;
    if (own)
        WNDendDraw(win, own);
}

intptr_t fldruler::broadcast(int notification, intptr_t first, intptr_t second)
{
    if (notification == RULERnoteUnits) {
        // scaleDraws counts real changes of unit, while the repaint follows on every such
        // notification.
        if (drawnMetric != metricSetting) {
            drawnMetric = metricSetting;
            ++scaleDraws;
        }
        invalidateRect(nullptr);
    }
    return fldbasic::broadcast(notification, first, second);
}

bool fldruler::paint(os::Win win, WNDpaintStruct& ps)
{
    if (!ps.dc)
        return true;
    qrect client;
    WNDgetClientRect(win, &client);
    drawScale(ps.dc, client, scaleOffset());
    // Comes after the scale, because the marks are made by inverting what is already there;
    // drawing the scale later would cover them.
    trackPosition(trackLine, false, ps.dc);
    return true;
}

// ---- static text

fldstatic::fldstatic(const FLDCREATE* record) : fldbasic(record) { windowFlags |= FLDwNoFocus | FLDwInactive; }

void fldstatic::setDefaults()
{
    fldbasic::setDefaults();
    windowFlags |= FLDwTransparent;
    textSpec.style = 0;
    textSpec.colour = FLDcolourText;
}

void fldstatic::setDefaultStyle()
{
    fldbasic::setDefaultStyle();
    windowFlags |= FLDwNoFocus | FLDwInactive;
}

// For a client of 0 to 99 and a text 30 wide, justification 1 gives 70, 2 gives 35 and any other
// value 0. A text wider than the client starts left of it in the first two cases.
int32_t fldstatic::textLeft(const qrect& client, int32_t width, int justification)
{
    if (justification == 1)
        return client.right + 1 - width;
    if (justification == 2)
        return client.left + (client.right - client.left + 1 - width) / 2;
    return client.left;
}

bool fldstatic::paint(os::Win win, WNDpaintStruct& ps)
{
    str255 t;
    if (!ps.dc || !FLDgetText(this, t) || t.isEmpty())
        return fldbasic::paint(win, ps);
    qrect client;
    WNDgetClientRect(win, &client);
    qfnt q = FLDfontOf(this);
    // Measured with the same font description the text is drawn with, so that right-aligned and
    // centred text lands where textLeft puts it.
    int32_t w = GDItextWidth(t.cstring(STRtagOs), uint16_t(t.length()), &q);
    os::Handle font = GDIcreateFont(&q, q.style);
    os::Handle old = ps.dc->selectObject(font);
    ps.dc->setBkMode(os::BkTransparent);
    GDIsetTextColor(ps.dc, textSpec.colour);
    GDIdrawText(ps.dc, textLeft(client, w, textSpec.property), client.top, t.cstring(STRtagOs), uint16_t(t.length()),
                0);
    ps.dc->selectObject(old);
    GDIdeleteObject(font);
    return true;
}

bool fldstatic::attribute(int id, int op, fldval* value, fldval& result, notationparams*)
{
    if (id != STATICpropText)
        return false;
    if (op == FLDopGet) {
        str255 t;
        FLDgetText(this, t);
        result.setChar(t, 0);
        return true;
    }
    if (op == FLDopCanAssign) {
        result.setBool(fvbYes, 0);
        return true;
    }
    if (op != FLDopAssign || !value)
        return false;
    str255 t;
    value->getChar(t);
    // Converted first because the text is then passed on marked as OS characters, with its length
    // taken after the conversion.
    t.convertCharset(STRtagOs);
    FLDsetText(this, STRtagOs, t.cstring(STRtagOs), t.length(), false);
    invalidateRect(nullptr);
    result.setBool(fvbYes, 0);
    return true;
}

// ---- stub and icon field

void fldstub::setDefaultStyle()
{
    fldbasic::setDefaultStyle();
    windowFlags |= FLDwNoFocus | FLDwInactive;
}

fldicon::fldicon(uint32_t id, const FLDCREATE* record, libfile* lib) : fldstub(record), iconId(id), library(lib)
{
    // The field holds on to the icon it gets here until setIcon replaces it or the destructor
    // releases it.
    icon = ICNgetIcon(id, 0, library);
}

void fldicon::setIcon(uint32_t id)
{
    // The new icon is fetched before the old one is released, so setting the same id again doesn't
    // give the icon up in between. If none is found the field holds null, and paint falls back to
    // the base.
    ICNentry* next = ICNgetIcon(id, 0, library);
    if (icon)
        ICNrelease(icon);
    icon = next;
    iconId = id;
    invalidateRect(nullptr);
}

bool fldicon::attribute(int id, int op, fldval* value, fldval& result, notationparams*)
{
    if (id != ICONFLDpropIconId)
        return false;
    if (op == FLDopGet) {
        result.setLong(int32_t(iconId));
        return true;
    }
    if (op == FLDopCanAssign) {
        result.setBool(fvbYes, 0);
        return true;
    }
    if (op != FLDopAssign || !value)
        return false;
    bool ok = false;
    int32_t to = value->getLongConv(ok);
    // A negative id names no icon: refused, the icon shown stays.
    ok = ok && to >= 0;
    if (ok)
        setIcon(uint32_t(to));
    // A value that is no number, or a negative one, gives fvbNo, but the property still counts as
    // handled, so the return value is true.
    result.setBool(ok ? fvbYes : fvbNo, 0);
    return true;
}

fldicon::~fldicon()
{
    if (icon)
        ICNrelease(icon);
}

void fldicon::setDefaults()
{
    fldbasic::setDefaults();
    foreground = background = FLDcolourButtonFace;
}

bool fldicon::paint(os::Win win, WNDpaintStruct& ps)
{
    if (!ps.dc || !icon)
        return fldstub::paint(win, ps);
    qrect client;
    WNDgetClientRect(win, &client);
    ICNdraw(icon, ps.dc, client, ICNsizeKindOfId(iconId), iconState, false, 2, 2, -1, false);
    return true;
}
