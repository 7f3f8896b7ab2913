// The colour picker's child fields: the colour grids, the sample, the sliders with their number
// boxes and the magnifier; see colourpicker.h.
#include <algorithm>
#include <cmath>

#include "core/keys.h"
#include "core/texts.h"
#include "fields/fieldevent.h"
#include "fields/fldnums.h"
#include "fields/paint.h"
#include "fields/tree.h"
#include "ide/colourpicker.h"
#include "ide/popups/popupeditors.h"
#include "ide/methodeditor/medshared.h"
#include "library/colourmap.h"
#include "library/libfile.h"
#include "platform/gdifonts.h"
#include "platform/wndpaint.h"
#include "platform/gdicolours.h"
#include "platform/gditext.h"
#include "platform/wnd.h"

namespace {

constexpr uint32_t white = 0xFFFFFF, black = 0;
constexpr int32_t mainCell = 10, smallCell = 18;
// Virtual keys that choose in a grid, and the one that closes the picker.
constexpr uint8_t chooseKeyA = 27, chooseKeyB = 28, closeKey = 32;

// A standard page row: a start and an end colour and the channels that change (bit 0 red).
struct pageRow {
    uint32_t start, end;
    int mask;
};
// In a 0x00BBGGRR colour bit 0 of the mask is red, so row 8, {0xFFFFFF, 0, 1}, lets only red fall
// and runs from white to cyan, 0xFFFF00. The last three rows blend two pure colours, one channel
// falling while another rises.
constexpr pageRow standardRows[16] = {
    {0xFFFFFF, 0, 7},        {0xFF0000, 0, 7},        {0x00FF00, 0, 7},        {0x00FFFF, 0, 7},
    {0x0000FF, 0, 7},        {0xFF00FF, 0, 7},        {0xFFFF00, 0, 7},        {0xFFFFFF, 0, 1},
    {0xFFFFFF, 0, 2},        {0xFFFFFF, 0, 3},        {0xFFFFFF, 0, 4},        {0xFFFFFF, 0, 5},
    {0xFFFFFF, 0, 6},        {0x0000FF, 0x00FF00, 7}, {0x00FF00, 0xFF0000, 7}, {0xFF0000, 0x0000FF, 7},
};

int channelOf(uint32_t c, int k) { return int((c >> (8 * k)) & 0xFF); }

// Each row is a linear ramp over 16 columns. Dividing by 15 rather than 16 makes the last column
// land on the end colour: in row 1 the channels go 255, 238, 221 and so on by 17 down to 0.
void fillStandardPage(std::array<uint32_t, CPKcells>& page)
{
    for (int j = 0; j < 16; ++j) {
        const pageRow& r = standardRows[j];
        double value[3], step[3];
        for (int k = 0; k < 3; ++k) {
            value[k] = channelOf(r.start, k);
            step[k] = (channelOf(r.end, k) - channelOf(r.start, k)) / 15.0;
        }
        for (int i = 0; i < 16; ++i) {
            uint32_t c = 0;
            for (int k = 0; k < 3; ++k)
                c |= uint32_t(std::clamp(int(value[k]), 0, 255)) << (8 * k);
            // Stored row by row from 0, the order storedColour reads; cell numbers start at 1, so
            // cell n is entry n - 1.
            page[size_t(j * 16 + i)] = c;
            // The step is worked out for all three channels, but a channel outside the mask keeps
            // its start value along the whole row.
            for (int k = 0; k < 3; ++k)
                if (r.mask & (1 << k))
                    value[k] += step[k];
        }
    }
}

// A symbolic colour has bit 31 set and would compare as larger than any literal, so it is resolved
// first.
bool isDark(uint32_t colour) { return GDIgetRealColor(colour) < 0x808080; }

// A qrect includes its right and bottom edges while os::Rect excludes them, hence the + 1. A
// rectangle with left equal to right is still one pixel wide; one with right below left is empty
// and draws nothing, as does a null dc.
void fillRect(os::Dc* dc, const qrect& r, uint32_t colour)
{
    if (dc && r.right >= r.left && r.bottom >= r.top)
        GDIfillColour(*dc, os::Rect{r.left, r.top, r.right + 1, r.bottom + 1}, colour);
}

}  // namespace

// ---- the grids

fldcolorgrid::fldcolorgrid(const FLDCREATE* record, fldcolorpicker* p, int mode)
    : fldpalette(record), picker(p), gridMode(mode)
{
    kind = FLDkindPalette;
    if (mode == 1)
        setGrid(16, 16, mainCell, mainCell);
    else
        setGrid(4, 4, smallCell, smallCell);
    fillStandardPage(standard);
    // Every entry starts as an empty cell, so those the library has no colour for stay empty. The
    // library is read only here, for the main grid, so the picker must have it set before it makes
    // that grid.
    custom.fill(CPKdefaultColour);
    if (mode == 1 && p && p->library)
        for (int i = 0; i < CPKcells; ++i)
            if (uint32_t c = 0; PALgetColour(*p->library, i, c))
                custom[size_t(i)] = c;
    setOwner(p, true);
}

// An index outside 0 to 255 gives the default colour. Intensity 128 leaves a colour as it is, 64
// turns a channel of 255 into 127, and 200 would give 398, which is clamped to 255 so that it
// can't spill into the next channel.
uint32_t fldcolorgrid::storedColour(int index, bool customPage) const
{
    if (index < 0 || index >= CPKcells)
        return CPKdefaultColour;
    const uint32_t c = (customPage || page == 1) ? custom[size_t(index)] : standard[size_t(index)];
    // A symbolic value has no channels to scale, so intensity leaves it alone; an empty custom
    // cell therefore stays recognisable at any brightness.
    if (c & 0x80000000u)
        return c;
    uint32_t out = 0;
    for (int k = 0; k < 3; ++k)
        out |= uint32_t(std::clamp(channelOf(c, k) * intensity / 128, 0, 255)) << (8 * k);
    return out;
}

// With display the special flags may replace what a cell shows; without it the cell's own colour
// comes back, which is what searching, picking and the test for an empty cell use. The replaced
// cells end rows of the 16-column grid (32 is row 2, column 16), and the small grids stop at 16,
// so they never reach them.
uint32_t fldcolorgrid::cellColour(int n, bool display) const
{
    if ((special & CPKcellSystemColours) && display) {
        switch (n) {
        case 32: return 0x80000033u;
        case 64: return 0x80000034u;
        case 96: return 0x80000036u;
        case 128: return 0x80000005u;
        case 160: return 0x80000008u;
        default: break;
        }
    }
    if ((special & CPKcellNoColour) && !(special & CPKcellKeepColour) && display && n == 192)
        return white;
    switch (gridMode) {
    case 2: return CPKbasicColour(n);
    case 3: return CPKsystemColour(n);
    default: return storedColour(n - 1, false);
    }
}

// Colours are compared as stored numbers after intensity scaling, so a symbolic colour doesn't
// match a literal that looks the same. The first of several equal cells wins: black on the
// standard page at intensity 128 is entry 15, giving column 16, row 1. When nothing matches,
// currentCell is left as it was.
bool fldcolorgrid::findColour(uint32_t colour)
{
    const int count = columns * rows;
    for (int i = 0; i < count; ++i)
        if (cellColour(i + 1, false) == colour) {
            currentCell = PALcell(i % columns + 1, i / columns + 1);
            return true;
        }
    return false;
}

void fldcolorgrid::drawCell(uint32_t cell, os::Dc* dc)
{
    const qrect r = cellRect(cell);
    const int n = cellIndex(cell) + 1;
    const uint32_t shown = cellColour(n, true);
    if (gridMode == 1 && page == 1 && cellColour(n, false) == CPKdefaultColour) {
        // An empty custom cell: white with a cross.
        fillRect(dc, r, white);
        dc->moveTo(r.left, r.top);
        GDIlineTo(dc, r.right, r.bottom);
        dc->moveTo(r.left, r.bottom);
        GDIlineTo(dc, r.right, r.top);
        return;
    }
    // The fill stays one pixel inside the cell on each side, leaving the edge to the frame.
    fillRect(dc, qrect{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, shown);
    if (flags & PALframeCells)
        GDIframeRect(dc, &r);
    if ((special & CPKcellNoColour) && n == 192) {
        // A mark over the no-colour cell, in a pen that shows on the cell.
        const uint32_t keep = GDIgetTextColor(dc);
        GDIsetTextColor(dc, isDark(shown) ? white : black);
        const int32_t mid = (r.left + r.right) / 2;
        dc->moveTo(r.left + 2, r.top + 2);
        GDIlineTo(dc, r.right - 2, r.top + 2);
        dc->moveTo(mid, r.top + 2);
        GDIlineTo(dc, mid, r.bottom - 2);
        GDIsetTextColor(dc, keep);
    }
}

void fldcolorgrid::notifyOwner(uint32_t cell)
{
    // A hover or pick shows in the sample first.
    if (picker && picker->sample)
        picker->sample->broadcast(PALnotePicked, intptr_t(&cell), intptr_t(this));
}

bool fldcolorgrid::mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag)
{
    // In a popup, a click outside the grid ends the popup without a colour, and the release of
    // the click that opened it chooses nothing.
    if (picker && picker->inPopup && message == FLDmLeftDown) {
        qrect client;
        WNDgetClientRect(win, &client);
        if (point.x < client.left || point.x > client.right || point.y < client.top || point.y > client.bottom) {
            POPcancel();
            return true;
        }
        // A press inside the grid clears the guard, so its own release below counts as a choice.
        POPbuttonUpGuard() = false;
    }
    if (picker && picker->inPopup && message == FLDmLeftUp && POPbuttonUpGuard()) {
        POPbuttonUpGuard() = false;
        return true;
    }
    // The active grid changes before the base class handles the press, because the sample finds
    // its shown colour through picker->active, and a notification sent during that handling must
    // find this grid there.
    if (message == FLDmLeftDown && picker && picker->active != this) {
        if (picker->active)
            picker->active->marked = false;
        picker->active = this;
        marked = true;
    }
    const bool handled = fldpalette::mouseEvent(win, message, key, point, flag);
    if (message == FLDmLeftUp && picker) {
        // In modes 2 and 3 a release only loads the cell's colour into the sample and sliders,
        // where it can still be adjusted. In the other modes the release itself is the choice.
        // Both read currentCell, so this has to follow the base call.
        if (picker->mode == 2 || picker->mode == 3) {
            if (picker->sample) {
                picker->sample->current = cellColour(cellIndex(currentCell) + 1, false);
                picker->sample->starting = picker->sample->current;
                CPKsyncSliders(*picker);
            }
        } else {
            CPKchoose(*picker, *this);
        }
    }
    return handled;
}

bool fldcolorgrid::keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag)
{
    // Unlike a mouse release, these keys choose in every mode, without stopping at the sample in
    // modes 2 and 3.
    if (message == FLDmKeyDown && key.isVirtual() && picker &&
        (key.getVChar() == chooseKeyA || key.getVChar() == chooseKeyB)) {
        CPKchoose(*picker, *this);
        return true;
    }
    if (message == FLDmKeyDown && key.isVirtual() && key.getVChar() == closeKey)
        return true;
    return fldpalette::keyEvent(win, message, key, flag);
}

// ---- the sample

fldcolorsample::fldcolorsample(const FLDCREATE* record, fldcolorpicker* p) : fldbasic(record), picker(p) {}

// While the sample is clickable, or no grid is active, it shows its own current colour. Otherwise
// the colour is looked up anew from hoverCell in the active grid, so it can be symbolic, whereas
// current is made literal when a cell is picked.
uint32_t fldcolorsample::shownColour() const
{
    if (clickable || !picker || !picker->active)
        return current;
    const fldcolorgrid& g = *picker->active;
    // Cell numbers start at 1: column 3, row 2 of the 16-column grid has index 18, so n is 19.
    const int n = g.cellIndex(hoverCell) + 1;
    if (g.gridMode == 3 && n == 1)
        return CPKdefaultColour;
    return n >= 1 ? g.cellColour(n, false) : starting;
}

// Each $ in the text is replaced in turn by red, green and blue; digits contain no $, so searching
// from the start finds the next one. Where placeholders run out the values are appended.
// 0x00FF8040 gives 64, 128 and 255. A symbolic colour is shown by its resolved values.
std::string fldcolorsample::label() const
{
    const uint32_t c = shownColour();
    if (clickable)
        return MEDtext(CPKtxtClickToChoose);
    std::string t = MEDtext(CPKtxtRgb);
    const uint32_t real = GDIgetRealColor(c);
    for (int k = 0; k < 3; ++k) {
        const size_t at = t.find('$');
        const std::string v = std::to_string(channelOf(real, k));
        if (at == std::string::npos)
            t += (k ? " " : "") + v;
        else
            t.replace(at, 1, v);
    }
    return t;
}

bool fldcolorsample::paint(os::Win win, WNDpaintStruct& ps)
{
    if (!ps.dc)
        return true;
    qrect r;
    WNDgetClientRect(win, &r);
    const uint32_t c = shownColour();
    fillRect(ps.dc, r, c);
    const std::string text = label();
    qfnt q = GDIsystemFont;
    // Measuring and drawing use the same limit of 255 characters, so the text stays centred when
    // it is cut.
    const int32_t w = GDItextWidth(text.data(), uint16_t(std::min<size_t>(text.size(), 255)), &q);
    const int32_t h = GDIfontHeight(&q);
    GDIsetTextColor(ps.dc, GDIgetRealColor(c) > 0x808080 ? black : white);
    // Without this the text would be drawn on a box of the dc's background colour, covering part
    // of the sample.
    ps.dc->setBkMode(os::BkTransparent);
    GDIdrawText(ps.dc, r.left + (r.right - r.left + 1 - w) / 2, r.top + (r.bottom - r.top + 1 - h) / 2, text.data(),
                uint16_t(std::min<size_t>(text.size(), 255)), 0);
    return true;
}

bool fldcolorsample::mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag)
{
    if (message == FLDmLeftDown && clickable && picker && !inDesign()) {
        CPKdeliver(*picker, current);
        return true;
    }
    return fldbasic::mouseEvent(win, message, key, point, flag);
}

// For PALnotePicked, first points to the cell and second is the grid it belongs to; if either is
// null the base class gets the notification. current is set before CPKsyncSliders runs, since the
// sliders follow the sample's colour.
intptr_t fldcolorsample::broadcast(int notification, intptr_t first, intptr_t second)
{
    if (notification == PALnotePicked && first && second) {
        auto* grid = reinterpret_cast<fldcolorgrid*>(second);
        hoverCell = *reinterpret_cast<const uint32_t*>(first);
        current = GDIgetRealColor(grid->cellColour(grid->cellIndex(hoverCell) + 1, false));
        if (fieldWindow)
            invalidateRect(nullptr);
        if (picker)
            CPKsyncSliders(*picker);
        return 1;
    }
    return fldbasic::broadcast(notification, first, second);
}

// ---- the sliders and their number boxes

fldcolorslider::fldcolorslider(const FLDCREATE* record, fldcolorpicker* p, int k)
    : fldbasic(record), picker(p), channel(k)
{
}

void fldcolorslider::createWindow(FLDCREATE& record)
{
    fldbasic::createWindow(record);
    const int32_t width = record.rect.right - record.rect.left + 1, height = record.rect.bottom - record.rect.top + 1;
    const int32_t middle = height / 2;
    groove = qrect{4, middle - 1, width - 5, middle + 1};
    // The groove has just changed, so the thumb must be placed again even for an unchanged value.
    // -2 can't equal a clamped value, so setValue doesn't return early. A slider never set goes
    // from -1 to 0 here, and the picker is notified either way.
    const int v = value;
    value = -2;
    setValue(v, false, true);
}

// The span is the groove's width less 3, leaving room for the thumb. With a groove from 4 to 95 it
// is 89, so x 4 gives 0, 48 gives 126 and 93 gives 255. Positions beyond the ends give values out
// of range, which setValue clamps. The minimum of 1 prevents division by zero in a very narrow
// groove.
int fldcolorslider::valueAt(int32_t x) const
{
    const int32_t span = std::max(groove.right - groove.left + 1 - 3, 1);
    return int((x - groove.left) * maximum / span);
}

void fldcolorslider::setValue(int v, bool raiseEvent, bool notify)
{
    v = std::clamp(v, minimum, maximum);
    // The box is rewritten even when the value stays the same, so a typed 300 reads 255 again on a
    // slider already at 255.
    if (number) {
        const std::string text = std::to_string(v);
        number->putText(text);
        if (number->fieldWindow)
            number->invalidateRect(nullptr);
    }
    if (v == value)
        return;
    // Stored before the picker is notified: if that call leads back here with the same value, the
    // equality test above ends it instead of looping.
    value = v;
    const int32_t span = std::max(groove.right - groove.left + 1 - 3, 1);
    const int32_t left = groove.left + value * span / maximum;
    thumb = qrect{left, groove.top - 4, left + 3, groove.bottom + 4};
    if (fieldWindow)
        invalidateRect(nullptr);
    if (notify && picker)
        CPKsliderChanged(*picker, *this, value);
    if (raiseEvent && picker && picker->inDesign())
        EVsendFieldEvent(FLDevClick, picker, nullptr, nullptr, FLDgetHwnd(picker), true, picker, 0, false, 0);
}

bool fldcolorslider::paint(os::Win, WNDpaintStruct& ps)
{
    if (!ps.dc)
        return true;
    GDIframeRect(ps.dc, &groove);
    // A negative value means none has been set yet, so there is no thumb position to draw.
    if (value >= 0) {
        fillRect(ps.dc, thumb, 0x80000033u);
        GDIframeRect(ps.dc, &thumb);
    }
    return true;
}

bool fldcolorslider::mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag)
{
    switch (message) {
    case FLDmLeftDown:
        tracking = true;
        // Capture keeps the moves and the release coming when the pointer leaves the slider during
        // a drag. Without tracking, which only a press here starts, moves and releases go to the
        // base class.
        WNDsetCapture(win, 1);
        setValue(valueAt(point.x), true, true);
        return true;
    case FLDmMouseMove:
        if (!tracking)
            break;
        setValue(valueAt(point.x), true, true);
        return true;
    case FLDmLeftUp:
        if (!tracking)
            break;
        tracking = false;
        setValue(valueAt(point.x), true, true);
        WNDreleaseCapture(1);
        return true;
    default: break;
    }
    return fldbasic::mouseEvent(win, message, key, point, flag);
}

fldcolornumber::fldcolornumber(const FLDCREATE* record, fldcolorslider* s) : flded(record), slider(s)
{
    options |= EDoNumeric;
}

// Empty text or anything but digits is ignored and leaves the slider as it was. More than six
// digits count as the maximum without being converted, so std::stoi can't overflow; up to 999999
// is converted and then clamped by setValue, which also rewrites the box.
void fldcolornumber::apply()
{
    if (!slider)
        return;
    const std::string typed = str();
    if (typed.empty() || !std::all_of(typed.begin(), typed.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return;
    slider->setValue(typed.size() > 6 ? slider->maximum : std::stoi(typed), false, true);
}

bool fldcolornumber::keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag)
{
    if (message == FLDmKeyDown && key.isVirtual() && key.getVChar() == chooseKeyB && !FLDisDisabled(this)) {
        apply();
        return true;
    }
    return flded::keyEvent(win, message, key, flag);
}

bool fldcolornumber::sendEventToOwner(fldevent& event, qevent*& result)
{
    // The typed number is taken before the base class passes the event on, so the slider is
    // already up to date by then; a follow-up doesn't apply it again.
    if (event.code == FLDevForward && !event.followUp)
        apply();
    return flded::sendEventToOwner(event, result);
}

// ---- the magnifier

fldcolormagnifier::fldcolormagnifier(const FLDCREATE* record, fldcolorpicker* p) : fldbasic(record), picker(p) {}

bool fldcolormagnifier::paint(os::Win win, WNDpaintStruct& ps)
{
    if (!ps.dc)
        return true;
    qrect r;
    WNDgetClientRect(win, &r);
    fillRect(ps.dc, r, picked);
    // The width is divided into 15 squares and the middle one, the eighth, is framed: 150 pixels
    // give a side of 10 and a frame from 70 to 79. The height isn't consulted, so the frame is
    // centred vertically only in a square field.
    const int32_t side = std::max((r.right - r.left + 1) / 15, 1);
    const qrect centre{r.left + 7 * side, r.top + 7 * side, r.left + 8 * side - 1, r.top + 8 * side - 1};
    GDIframeRect(ps.dc, &centre);
    return true;
}

bool fldcolormagnifier::mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag)
{
    if (message == FLDmLeftDown && picker) {
        CPKsetMode(*picker, 2);
        return true;
    }
    return fldbasic::mouseEvent(win, message, key, point, flag);
}
