// The colour picker field: its layout, its modes and tabs, the colour being edited shown in the
// grid that has it, the links between sliders and colour, its notation, and its place in a
// window class; see colourpicker.h. The child fields are colourpickerparts.cpp.
#include "ide/colourpicker.h"

#include <algorithm>

#include "core/keys.h"
#include "fields/fieldevent.h"
#include "fields/fldnums.h"
#include "fields/paint.h"
#include "fields/tree.h"
#include "platform/gdicolours.h"
#include "platform/wnd.h"
#include "values/fldval.h"
#include "fields/attributes.h"
#include "ide/popups/popupeditors.h"
#include "rows/crb.h"
#include "windows/fieldmake.h"
#include "windows/wrfmt.h"

namespace {

constexpr int32_t cellSide = 10, smallCellSide = 18;
constexpr int32_t margin = 3, tabRowHeight = 28, sampleHeight = 20, sliderRowStep = 26;
constexpr int32_t sliderLeft = 30, sliderRight = 120, numberLeft = 121, numberRight = 148;
constexpr int32_t tabWidth = 28, tabStep = 30;
constexpr uint32_t faceColour = 0x80000033u;

// Each value has bit 31 set, which the slider code takes as the sign of a colour that has no red,
// green and blue parts to work with. The order is the cell order of the third grid, so entry 0 is
// what CPKsystemColour(1) returns.
const uint32_t systemColours[16] = {0x80000031, 0x80000033, 0x80000034, 0x80000035, 0x8000000F, 0x80000010,
                                    0x80000012, 0x80000009, 0x80000008, 0x80000005, 0x80000004, 0x8000000D,
                                    0x8000000E, 0x80000011, 0x80000017, 0x80000018};

qrect rectOf(fldbasic* f)
{
    qrect r{};
    if (f)
        FLDgetRectInParent(f, r);
    return r;
}

// A part that is null or has no window is passed over, so a mode can be set before createWindow
// has made the parts.
void show(fldbasic* f, bool on)
{
    if (f && f->fieldWindow)
        WNDshowWindow(f->fieldWindow, on ? os::show::showNA : os::show::hide);
}

void repaint(fldbasic* f)
{
    if (f && f->fieldWindow)
        f->invalidateRect(nullptr);
}

template <class T, class... A>
T* child(fldcolorpicker& p, const qrect& r, A... args)
{
    FLDCREATE rec;
    rec.initFromParent(&p, nullptr);
    rec.rect = r;
    auto* f = new T(&rec, args...);
    f->setDefaults();
    f->createWindow(rec);
    return f;
}

// A plain colour keeps red in the lowest byte: 0x00FF8040 splits into red 0x40, green 0x80 and
// blue 0xFF.
uint32_t red(uint32_t c) { return c & 0xFF; }
uint32_t green(uint32_t c) { return (c >> 8) & 0xFF; }
uint32_t blue(uint32_t c) { return (c >> 16) & 0xFF; }

// Runs before enterMode, so a part that both modes use is hidden and then shown again. From mode 2
// to mode 3, all three sliders go and the first one returns; in the opposite order it would stay
// hidden.
void leaveMode(fldcolorpicker& p, int old)
{
    fldcolorgrid* main = p.grids[0];
    if (old == 1 || old == 5) {
        show(p.grids[1], false);
        show(p.grids[2], false);
    }
    // Only mode 5 works on page 1, the custom colours. Every other mode expects the main grid back
    // on its standard page.
    if (old == 5 && main)
        main->page = 0;
    if (old == 2 || old == 3 || old == 4)
        for (int k = 0; k < 3; ++k) {
            show(p.sliders[size_t(k)], false);
            show(p.numbers[size_t(k)], false);
        }
    if (old == 4) {
        show(p.magnifier, false);
        show(main, true);
        if (main)
            main->currentCell = 0;
    }
}

// Shows the parts of the new mode and loads them from the sample's colour, so the sample must hold
// the right colour before the mode changes. It does not read p.mode, which CPKsetMode has already
// set.
void enterMode(fldcolorpicker& p, int mode)
{
    fldcolorgrid* main = p.grids[0];
    // 128 is the neutral intensity: CPKsliderChanged multiplies by value / 128, so each mode
    // starts with unscaled colours.
    if (main)
        main->intensity = 128;
    if (mode == 1 || mode == 5) {
        show(p.grids[1], !p.compact);
        show(p.grids[2], !p.compact);
        if (main)
            main->page = mode == 5 ? 1 : 0;
    }
    const int shownSliders = mode == 3 ? 1 : (mode == 2 || mode == 4) ? 3 : 0;
    for (int k = 0; k < shownSliders; ++k) {
        show(p.sliders[size_t(k)], true);
        show(p.numbers[size_t(k)], true);
    }
    if (mode == 2 && p.sample)
        for (int k = 0; k < 3; ++k)
            if (fldcolorslider* s = p.sliders[size_t(k)])
                s->setValue(int(k == 0 ? red(p.sample->current) : k == 1 ? green(p.sample->current) : blue(p.sample->current)),
                            false, false);
    // The colour at entry becomes the fixed base that the intensity slider scales from.
    if (mode == 3 && p.sample && main) {
        p.sample->starting = p.sample->current;
        if (p.sliders[0])
            p.sliders[0]->setValue(main->intensity, false, true);
    }
    if (mode == 4) {
        show(p.magnifier, true);
        show(main, false);
    }
    if (p.sample)
        p.sample->clickable = mode == 2 || mode == 3 || mode == 4 || ((mode == 1 || mode == 5) && p.inDesign());
    // In these modes the main grid is the active one whatever was marked before, and only one grid
    // may carry the mark.
    if ((mode == 2 || mode == 3) && main) {
        for (fldcolorgrid* g : p.grids)
            if (g)
                g->marked = false;
        main->marked = true;
        p.active = main;
    }
}

}  // namespace

// Numbers run from 1 to 16 and others are pulled to the nearer end: 0 gives the first colour, 20
// the sixteenth.
uint32_t CPKbasicColour(int n) { return CPKfirstBasicColour + uint32_t(std::clamp(n, 1, 16) - 1); }
uint32_t CPKsystemColour(int n) { return systemColours[std::clamp(n, 1, 16) - 1]; }

// ---- the picker

fldcolorpicker::fldcolorpicker(const FLDCREATE* record, tqappfile* lib) : fldbasic(record), library(lib)
{
    kind = CPKfieldKind;
}

void fldcolorpicker::setDefaults()
{
    fldbasic::setDefaults();
    background = faceColour;
    foreground = faceColour;
    pattern = 0;
}

void fldcolorpicker::createWindow(FLDCREATE& record)
{
    // The border is forced only on a running picker; in design the record keeps its own.
    if (!inDesign())
        record.border.kind = 3;
    fldbasic::createWindow(record);
    // The parts are made once. A later call makes only the picker's own window again.
    if (built)
        return;
    built = true;
    // Neighbouring cells share a border line, so 16 cells of side 10 take 16 * 9 + 1 = 145 pixels.
    // The main grid then covers 3 to 147 in both directions, both ends included.
    const int32_t gridSide = 16 * (cellSide - 1) + 1;
    const qrect mainRect{margin, margin, margin + gridSide - 1, margin + gridSide - 1};
    grids[0] = child<fldcolorgrid>(*this, mainRect, this, 1);
    // Without compact, the tab row fits between grid and sample: the sample starts at 147 + 1 + 7
    // + 28 = 183, in compact form at 155.
    int32_t y = mainRect.bottom + 1 + 7 + (compact ? 0 : tabRowHeight);
    sample = child<fldcolorsample>(*this, qrect{margin, y, mainRect.right - 2, y + sampleHeight - 1}, this);
    y += sampleHeight + 5;
    const int32_t smallSide = 4 * (smallCellSide - 1) + 1;
    grids[1] = child<fldcolorgrid>(*this, qrect{margin, y, margin + smallSide - 1, y + smallSide - 1}, this, 2);
    const int32_t second = margin + smallSide + 5;
    grids[2] = child<fldcolorgrid>(*this, qrect{second, y, second + smallSide - 1, y + smallSide - 1}, this, 3);
    // The sliders take the same area as the two small grids, so the modes show one set or the
    // other. A number field needs its slider at construction, and the link back from slider to
    // number can only be set afterwards.
    for (int k = 0; k < 3; ++k) {
        const int32_t top = y + k * sliderRowStep;
        sliders[size_t(k)] = child<fldcolorslider>(*this, qrect{sliderLeft, top, sliderRight, top + 23}, this, k + 1);
        numbers[size_t(k)] =
            child<fldcolornumber>(*this, qrect{numberLeft, top, numberRight, top + 17}, sliders[size_t(k)]);
        sliders[size_t(k)]->number = numbers[size_t(k)];
        show(sliders[size_t(k)], false);
        show(numbers[size_t(k)], false);
    }
    // Lies exactly over the main grid; mode 4 shows it and hides the grid, and leaving mode 4
    // swaps them back.
    magnifier = child<fldcolormagnifier>(*this, mainRect, this);
    show(magnifier, false);
    if (compact) {
        show(grids[1], false);
        show(grids[2], false);
    }
    active = grids[0];
    grids[0]->marked = true;
}

// Tabs count from 1 and hang below the main grid: with its bottom at 147, tab 1 covers x 2 to 30
// and tab 2 covers x 32 to 60, both at y 151 to 179. The place depends on the number alone, so a
// tab left out of tabMask leaves a gap.
qrect fldcolorpicker::tabRect(int i) const
{
    const qrect main = grids[0] ? rectOf(grids[0]) : qrect{margin, margin, margin + 150, margin + 150};
    return qrect{2 + tabStep * (i - 1), main.bottom + 4, tabWidth + 2 + tabStep * (i - 1), main.bottom + 32};
}

bool fldcolorpicker::paint(os::Win, WNDpaintStruct& ps)
{
    if (!ps.dc || compact)
        return true;
    for (int i = 1; i <= 5; ++i) {
        const qrect r = tabRect(i);
        if (!(tabMask & (1 << (i - 1))))
            continue;
        // The current mode's tab is drawn pressed, the others raised.
        GDIfillColour(*ps.dc, os::Rect{r.left, r.top, r.right + 1, r.bottom + 1}, i == mode ? 0x80000010u : faceColour);
        GDIframeRect(ps.dc, &r);
    }
    return true;
}

bool fldcolorpicker::mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag)
{
    // Gives the number of the visible tab under the point, or 0; tab i is visible when bit i - 1
    // of tabMask is set.
    auto tabAt = [&](qpoint p) {
        for (int i = 1; i <= 5; ++i)
            if (const qrect r = tabRect(i);
                (tabMask & (1 << (i - 1))) && p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom)
                return i;
        return 0;
    };
    if (message == FLDmLeftDown && !compact) {
        if (const int t = tabAt(point)) {
            heldTab = t;
            invalidateRect(nullptr);
            return true;
        }
    }
    // A tab acts on release, and only when the button comes up over the tab it went down on.
    // heldTab is cleared first, so a release elsewhere cancels the press.
    if (message == FLDmLeftUp && heldTab) {
        const int t = heldTab;
        heldTab = 0;
        invalidateRect(nullptr);
        if (tabAt(point) == t) {
            const int old = mode;
            CPKsetMode(*this, t);
            // Crossing between the grid modes (1 and 5) and the others puts the edited colour back
            // into the sample and marks its cell again. Between 2, 3 and 4 this is left out, so a
            // colour mixed there is carried over.
            if (!inDesign() && ((old == 1 || old == 5) != (mode == 1 || mode == 5)))
                CPKselectColour(*this, false);
        }
        return true;
    }
    return fldbasic::mouseEvent(win, message, key, point, flag);
}

// ---- modes and the colour being edited

void CPKsetMode(fldcolorpicker& p, int code)
{
    // Codes 10 and 15 ask for modes 1 and 5 as a system request, which also makes the sample not
    // clickable. Codes outside these and 1 to 5 change nothing.
    int mode = code;
    bool request = false;
    if (code == 10 || code == 15) {
        mode = code == 10 ? 1 : 5;
        request = true;
    }
    if (mode < 1 || mode > 5) {
        return;
    }
    p.systemRequest = request;
    // Before the parts are built, even the current mode is entered again, since its settings may
    // not have been applied.
    if (mode == p.mode && p.built)
        return;
    const int old = p.mode;
    leaveMode(p, old);
    p.mode = mode;
    enterMode(p, mode);
    p.invalidateRect(nullptr);
    if (p.systemRequest && p.sample)
        p.sample->clickable = false;
}

// Looks for the edited colour in the basic, system, custom and standard colours, in that order,
// and marks the first match. With allowModeSwitch it may also change the mode to one that can show
// the colour.
void CPKselectColour(fldcolorpicker& p, bool allowModeSwitch)
{
    uint32_t colour = p.editing;
    if (allowModeSwitch && (colour == 0x8000002Eu || colour == 0x8000002Fu || colour == 0x80000030u))
        colour = CPKdefaultColour;
    p.editing = colour;
    // Must come before any mode switch below, because entering mode 2 loads the sliders from the
    // sample.
    if (p.sample)
        p.sample->current = p.sample->starting = colour;
    for (fldcolorgrid* g : p.grids)
        if (g) {
            g->currentCell = 0;
            g->marked = false;
        }
    auto markIn = [&](fldcolorgrid* g, int index) {
        if (!g)
            return;
        // Cells are addressed by column and row from 1, and currentCell 0 means none. With 16
        // columns, index 18 becomes column 3, row 2.
        g->currentCell = PALcell(index % g->columns + 1, index / g->columns + 1);
        g->marked = true;
        p.active = g;
    };
    for (int n = 0; n < 16; ++n)
        if (CPKbasicColour(n + 1) == colour) {
            markIn(p.grids[1], n);
            return;
        }
    for (int n = 0; n < 16; ++n)
        if (systemColours[n] == colour) {
            markIn(p.grids[2], n);
            return;
        }
    fldcolorgrid* main = p.grids[0];
    if (!main)
        return;
    for (int n = 0; n < CPKcells; ++n)
        if (main->custom[size_t(n)] == colour && colour != CPKdefaultColour) {
            if (allowModeSwitch)
                CPKsetMode(p, 5);
            if (p.mode == 5)
                markIn(main, n);
            return;
        }
    for (int n = 0; n < CPKcells; ++n)
        if (main->storedColour(n, false) == colour) {
            // The mark is set only when mode and page agree, so a cell is not marked on a page
            // that is not showing.
            if ((p.mode == 1 && main->page == 0) || (p.mode == 5 && main->page == 1))
                markIn(main, n);
            return;
        }
    // No grid has the colour, so the sliders of mode 2 take it over.
    if (allowModeSwitch)
        CPKsetMode(p, 2);
}

void CPKsliderChanged(fldcolorpicker& p, fldcolorslider& slider, int value)
{
    if (!p.sample)
        return;
    if (p.mode == 3 && &slider == p.sliders[0] && p.grids[0]) {
        p.grids[0]->intensity = value;
        const uint32_t s = p.sample->starting;
        // Scales from the starting colour, not the current one, so repeated slider moves do not
        // add up. At 64 a channel of 100 becomes 50; at 192 a channel of 200 would be 300 and
        // stops at 255.
        auto scale = [&](uint32_t c) { return std::min<uint32_t>(255, c * uint32_t(value) / 128); };
        if (p.sample->clickable && !(s & 0x80000000u))
            p.sample->current = scale(red(s)) | scale(green(s)) << 8 | scale(blue(s)) << 16;
        repaint(p.grids[0]);
    } else if (p.mode == 2) {
        const int r = std::max(p.sliders[0]->value, 0), g = std::max(p.sliders[1]->value, 0),
                  b = std::max(p.sliders[2]->value, 0);
        p.sample->current = uint32_t(b) << 16 | uint32_t(g) << 8 | uint32_t(r);
    }
    repaint(p.sample);
}

void CPKsyncSliders(fldcolorpicker& p)
{
    if ((p.mode != 2 && p.mode != 4) || !p.sample)
        return;
    const uint32_t c = p.sample->current;
    // A colour with bit 31 set has no channels to show, so the sliders keep their positions.
    if (c & 0x80000000u)
        return;
    for (int k = 0; k < 3; ++k)
        if (fldcolorslider* s = p.sliders[size_t(k)])
            s->setValue(int(k == 0 ? red(c) : k == 1 ? green(c) : blue(c)), false, true);
}

void CPKchoose(fldcolorpicker& p, fldcolorgrid& g)
{
    // currentCell may name no cell; an index outside the grid delivers nothing.
    const int n = g.cellIndex(g.currentCell);
    if (n < 0 || n >= g.columns * g.rows)
        return;
    uint32_t colour = g.gridMode == 1 ? g.storedColour(n, false) : g.gridMode == 2 ? CPKbasicColour(n + 1)
                                                                                   : CPKsystemColour(n + 1);
    if (p.sample)
        p.sample->current = colour;
    repaint(p.sample);
    CPKdeliver(p, colour);
}

void CPKdeliver(fldcolorpicker& p, uint32_t colour)
{
    p.chosen = colour;
    p.editing = colour;
    if (p.inPopup && !p.inDesign()) {
        fldval v;
        v.setLong(int32_t(colour));
        // The picker may no longer exist after this call, so nothing here touches p again.
        POPdeliverValue(&v);  // closes the popup, and the picker with it
        return;
    }
    if (p.isClassField() && !p.inDesign())
        EVsendFieldEvent(CPKevChosen, &p, nullptr, nullptr, FLDgetHwnd(&p), true, &p, 0, false, 0);
}

qrect CPKnaturalSize(const fldcolorpicker& p)
{
    const int32_t gridSide = 16 * (cellSide - 1) + 1;
    const int32_t smallSide = 4 * (smallCellSide - 1) + 1;
    int32_t bottom = margin + gridSide + 7 + sampleHeight;
    // Uses the taller of the two sets sharing the lower area: the small grids need 69 pixels, the
    // three slider rows 2 * 26 + 24 = 76. The full bottom is 175 + 28 + 5 + 76 + 3 = 287, the
    // compact one 178.
    if (!p.compact)
        bottom += tabRowHeight + 5 + std::max(smallSide, 2 * sliderRowStep + 24);
    return qrect{0, 0, numberRight + margin, bottom + margin};
}

// ---- notation

bool fldcolorpicker::attribute(int id, int op, fldval* value, fldval& result, notationparams* params)
{
    if (id != CPKpropTabs)
        return fldbasic::attribute(id, op, value, result, params);
    switch (op) {
    case FLDopGet: result.setLong(tabMask); return true;
    case FLDopCanAssign: result.setLong(1); return true;
    case FLDopAssign:
        if (!value)
            return false;
        tabMask = value->getLong() & CPKallTabs;
        // A picker must keep at least one tab, so a mask without a known bit means all tabs.
        if (!tabMask)
            tabMask = CPKallTabs;
        invalidateRect(nullptr);
        result.setLong(1);
        return true;
    default: return false;
    }
}

bool fldcolorpicker::callMethod(int id, fldval* params, int count, fldval& result)
{
    if (id == CPKmethodMode) {
        // Without a parameter the code is 0, which CPKsetMode ignores, so the call just returns
        // the current mode.
        CPKsetMode(*this, count >= 1 ? int(params[0].getLong()) : 0);
        result.setLong(mode);
        return true;
    }
    if (id == CPKmethodColour) {
        const int index = count >= 1 ? int(params[0].getLong()) : -1;
        const int op = count >= 2 ? int(params[1].getLong()) : 0;
        return colourOperation(index, op, params, count, result);
    }
    return fldbasic::callMethod(id, params, count, result);
}

bool fldcolorpicker::colourOperation(int index, int op, fldval* params, int count, fldval& result)
{
    fldcolorgrid* main = grids[0];
    if (!main) {
        result.setLong(0);
        return true;
    }
    // A negative index stands for the current cell of the main grid; if there is none, inRange
    // below guards the array accesses.
    if (index < 0)
        index = main->cellIndex(main->currentCell);
    // Counts parameters from 1. The first two are the index and the operation, so an operation's
    // own values start at 3.
    auto arg = [&](int n, int32_t fallback) { return count >= n ? params[n - 1].getLong() : fallback; };
    const bool inRange = index >= 0 && index < CPKcells;
    switch (op) {
    case 0:
        if (count >= 1 && params[0].getLong() == -1 && sample)
            result.setLong(int32_t(GDIgetRealColor(sample->current)));
        else
            result.setLong(inRange ? int32_t(main->storedColour(index, false)) : 0);
        return true;
    case 1:
        // Writes to the page being shown, while the ramp of operation 2 goes to the custom colours
        // whatever the page.
        if (inRange)
            (main->page == 1 ? main->custom : main->standard)[size_t(index)] = uint32_t(arg(3, 0));
        if (arg(4, 0))
            repaint(main);
        result.setLong(inRange ? 1 : 0);
        return true;
    case 2: {
        const int cells = int(arg(3, 0));
        const uint32_t from = uint32_t(arg(4, 0)), to = uint32_t(arg(5, 0));
        for (int k = 0; k < cells && inRange && index + k < CPKcells; ++k) {
            auto channel = [&](uint32_t a, uint32_t b) {
                // Both ends are included and the arithmetic is signed, so a ramp may fall: three
                // cells from 255 to 0 give 255, 128 and 0. A single cell takes the first colour,
                // which also avoids dividing by zero.
                return cells > 1 ? uint32_t(int(a) + (int(b) - int(a)) * k / (cells - 1)) : a;
            };
            main->custom[size_t(index + k)] = channel(red(from), red(to)) | channel(green(from), green(to)) << 8 |
                                              channel(blue(from), blue(to)) << 16;
        }
        repaint(main);
        result.setLong(1);
        return true;
    }
    case 3: result.setLong(main->cellIndex(main->currentCell)); return true;
    case 6: main->special |= CPKcellNoColour; result.setLong(1); return true;
    case 7: main->special |= CPKcellSystemColours; result.setLong(1); return true;
    case 9: {
        const int n = int(arg(3, 0));
        if (n >= 0 && n < CPKcells)
            main->currentCell = PALcell(n % main->columns + 1, n / main->columns + 1);
        result.setLong(1);
        return true;
    }
    case 10:
        // The sample takes the colour only if the main grid finds it; the result is 1 either way.
        if (main->findColour(uint32_t(arg(3, 0))) && sample) {
            sample->current = uint32_t(arg(3, 0));
            repaint(sample);
        }
        result.setLong(1);
        return true;
    default: result.setLong(0); return true;
    }
}

// ---- in a window class

fldbasic* CPKcreateFromFormat(wrfmt& format, FLDCREATE& record, fldbasic* container)
{
    auto* p = new fldcolorpicker(&record, container ? static_cast<tqappfile*>(container->getLibrary(format.library())) : nullptr);
    p->setDefaults();
    // Field 3 holds a row whose column 1 is the tab mask, as CPKstoreToFormat writes it. A missing
    // row or an empty mask gives all tabs.
    fldval* held = WRFMTcurrentFieldRecord(format) ? WRFMTcurrentFieldRecord(format)->getFieldVal(3, false) : nullptr;
    crb* row = held && held->type() == fftCrb ? held->getCrb(false) : nullptr;
    const int32_t mask = row ? row->getLong(1) & CPKallTabs : 0;
    p->tabMask = mask ? mask : CPKallTabs;
    return p;
}

bool CPKstoreToFormat(fldbasic* field, wrfmt& format)
{
    // Any other kind of field is refused before anything is written to the format.
    auto* p = dynamic_cast<fldcolorpicker*>(field);
    if (!p)
        return false;
    format.setFieldLong(2, CPKformatType);
    if (crb* row = WRFMTnewIntegerRow(format, 3, 1))
        row->setLong(1, p->tabMask);
    return true;
}
