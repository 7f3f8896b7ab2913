// The slider component: a range with tick marks and a thumb the user drags to an integer between
// a minimum and a maximum, horizontally or vertically; the drag is reported as startSlider, a
// newValue for each new value and endSlider.
//
// The range never spans more than 32000 values and the value always lies within it. The layout is
// recomputed from the client rectangle whenever it is needed, so a click before the first paint
// finds the same value a painted slider shows.
#include <array>
#include <iterator>

#include "webcomponents/frame/frame.h"

namespace klpw {

namespace {

// The ids run from 1 without a gap because row() turns each one into a string number. A new
// property belongs at the end, since inserting one in the middle shifts the id and the string of
// every property after it.
enum : int32_t {
    propMin = 1, propMax, propValue, propShowMarks, propBlock, propVertical, propBigRange, propMarkFreq,
    propSelStart, propSelEnd, propVertMargin, propHorzMargin, propMarkColour, propBlockColour, propFaceColour,
    propRangeColour, propSelRangeColour,
};
enum : int32_t { eventStart = 1, eventEnd = 2, eventNewValue = 3 };
constexpr int32_t widestRange = 32000;
constexpr int16_t borderSunken = 2, borderRaised = 3;
constexpr uint32_t defaultBlock = 0x80000033, defaultOutline = 0x80000034, white = 0xFFFFFF;

// The string number follows from the id: propMin (1) takes ECOstrFirstProperty itself and propMax
// (2) the one after it.
constexpr ECOproperty row(int32_t id, int32_t type, int32_t flags = 0)
{
    return ECOproperty{id, ECOstrFirstProperty + id - 1, type, flags, 0, 0, 0};
}

const ECOproperty properties[] = {
    row(propMin, fftInteger),         row(propMax, fftInteger),          row(propValue, fftInteger),
    row(propShowMarks, fftBoolean),   row(propBlock, fftBoolean),        row(propVertical, fftBoolean),
    row(propBigRange, fftBoolean),    row(propMarkFreq, fftInteger),     row(propSelStart, fftInteger),
    row(propSelEnd, fftInteger),      row(propVertMargin, fftInteger),   row(propHorzMargin, fftInteger),
    row(propMarkColour, fftInteger, ECOflagColour),   row(propBlockColour, fftInteger, ECOflagColour),
    row(propFaceColour, fftInteger, ECOflagColour),   row(propRangeColour, fftInteger, ECOflagColour),
    row(propSelRangeColour, fftInteger, ECOflagColour),
};

// All three events share this one integer parameter, which matches the single value sendValue
// passes.
const ECOmethodEventParam newValParam[] = {{6000, fftInteger, 0, 0}};
const ECOmethodEvent events[] = {
    {eventStart, 5000, 0, 1, newValParam, 0, 0},
    {eventEnd, 5001, 0, 1, newValParam, 0, 0},
    {eventNewValue, 5002, 0, 1, newValParam, 0, 0},
};

// The low 16 bits hold x and the next 16 hold y, both signed. The int16_t cast matters while the
// mouse is captured: a drag 5 pixels above or left of the window arrives as 0xFFFB and must read
// as -5, not 65531.
int32_t coordinate(intptr_t lParam, bool vertical)
{
    return vertical ? int16_t((uintptr_t(lParam) >> 16) & 0xFFFF) : int16_t(uintptr_t(lParam) & 0xFFFF);
}

// One slider per window. Properties and the mouse change the fields; layout() derives the
// rectangles from them, and step(), valueAt() and the draw methods measure in those rectangles.
class slider : public FRAMEinstance {
public:
    explicit slider(intptr_t window) : FRAMEinstance(window) {}

    int32_t setProperty(EXTCompInfo*, int32_t id, EXTfldval& value) override;
    int32_t getProperty(EXTCompInfo* info, int32_t id) override;
    int32_t canAssign(int32_t) override { return 1; }
    bool message(uint32_t message, intptr_t wParam, intptr_t lParam, EXTCompInfo* info, int32_t& answer) override;

    int32_t* field(int32_t id);
    void layout();
    double step() const;
    int32_t valueAt(int32_t c);
    void paint();
    void drawRange(HDC dc);
    void drawMarks(HDC dc);
    void drawThumb(HDC dc);
    void setValueFrom(int32_t c);
    void sendValue(int32_t event);
    void mouse(uint32_t message, intptr_t lParam);

    // lastSent means something only once sentInDrag is 1; mouse() checks the two together.
    int32_t minimum = 1, maximum = 10, val = 5, lastSent = 0;
    uint8_t showMarks = 1, block = 1, vertical = 1, bigRange = 0;
    // outer and range are as fresh as the last layout() call, thumb as the last drawThumb(). They
    // hold inclusive pixel coordinates, so a width is right - left + 1.
    qrect outer, range, thumb;
    int32_t markFreq = 1, selStart = 0, selEnd = 0, vertMargin = 10, horzMargin = 10;
    int32_t faceColour = int32_t(0x80000033), blockColour = int32_t(0x80000033), markColour = int32_t(0x80000034);
    int32_t rangeColour = int32_t(0x80000035), selRangeColour = int32_t(0x80000034);
    uint8_t sentInDrag = 0;
};

// Maps an id to its integer field so that setProperty and getProperty share one table. The two
// limits and the four flags give nullptr, as the callers handle them separately. The pointer
// allows an unchecked write, so setProperty has to clamp val itself afterwards.
int32_t* slider::field(int32_t id)
{
    switch (id) {
    case propValue: return &val;
    case propMarkFreq: return &markFreq;
    case propSelStart: return &selStart;
    case propSelEnd: return &selEnd;
    case propVertMargin: return &vertMargin;
    case propHorzMargin: return &horzMargin;
    case propMarkColour: return &markColour;
    case propBlockColour: return &blockColour;
    case propFaceColour: return &faceColour;
    case propRangeColour: return &rangeColour;
    case propSelRangeColour: return &selRangeColour;
    default: return nullptr;
    }
}

int32_t slider::setProperty(EXTCompInfo*, int32_t id, EXTfldval& value)
{
    const int32_t n = value.getLong();
    bool clamp = id == propValue;
    if (id == propMin) {
        minimum = n;
        // The end being set gives way, not the other one: with a maximum of 10, a minimum of
        // -50000 becomes -31990. The subtraction is done in 64 bits because two distant 32-bit
        // values could overflow.
        if (int64_t(maximum) - n > widestRange)
            minimum = maximum - widestRange;
        // A minimum above the maximum stops at it. With 1 to 10, setting 20 leaves the range 10 to
        // 10, and the value is brought to 10 as well.
        if (maximum < minimum) {
            minimum = maximum;
            clamp = true;
        }
    } else if (id == propMax) {
        maximum = n;
        // The mirror of the minimum's case: the maximum is pulled back to 32000 above the minimum,
        // or raised to the minimum if it was set below it.
        if (int64_t(n) - minimum > widestRange)
            maximum = minimum + widestRange;
        if (maximum < minimum) {
            maximum = minimum;
            clamp = true;
        }
    } else if (id == propShowMarks || id == propBlock || id == propVertical || id == propBigRange) {
        uint8_t* flag = id == propShowMarks ? &showMarks : id == propBlock ? &block : id == propVertical ? &vertical : &bigRange;
        *flag = uint8_t(n);
    } else if (int32_t* f = field(id)) {
        *f = n;
    } else {
        // An unknown id is answered like a known one, but changes nothing and causes no repaint.
        return 1;
    }
    // A newly assigned value was stored as given through field() and is limited here, so 25 in a
    // range of 1 to 10 becomes 10.
    if (clamp)
        val = val < minimum ? minimum : val > maximum ? maximum : val;
    repaintIfSetup();
    return 1;
}

int32_t slider::getProperty(EXTCompInfo* info, int32_t id)
{
    switch (id) {
    case propMin: returnLong(info, minimum); return 1;
    case propMax: returnLong(info, maximum); return 1;
    case propShowMarks: returnBool(info, showMarks); return 1;
    case propBlock: returnBool(info, block); return 1;
    case propVertical: returnBool(info, vertical); return 1;
    case propBigRange: returnBool(info, bigRange); return 1;
    default:
        if (int32_t* f = field(id))
            returnLong(info, *f);
        else
            returnEmpty(info);
        return 1;
    }
}

// Centres the range across the slider and insets it by the margin along it. It has to run before
// step() or any drawing, which read range without refreshing it.
void slider::layout()
{
    qrect c;
    WNDgetClientRect(hwnd(), c);
    // Half the thickness of the outer rectangle. Less the 2-pixel border on each side, 6 leaves an
    // inside of 9 pixels, while 2 leaves a single pixel line, centre to centre.
    const int32_t half = bigRange ? 6 : 2;
    if (vertical) {
        const int32_t centre = (c.right - c.left + 1) / 2;
        outer = qrect{centre - half, c.top + vertMargin, centre + half, c.bottom - vertMargin};
    } else {
        const int32_t centre = (c.bottom - c.top + 1) / 2;
        outer = qrect{c.left + horzMargin, centre - half, c.right - horzMargin, centre + half};
    }
    // Inside its border: what the marks, the thumb and the mouse measure.
    range = qrect{outer.left + 2, outer.top + 2, outer.right - 2, outer.bottom - 2};
}

// Pixels per value along the range inside its border.
double slider::step() const
{
    // The difference is one less than the number of pixels, hence the + 1 below. A range from 12
    // to 187 has 176 pixels, which for values 1 to 10 gives 176 / 9, about 19.56 pixels per value.
    // Maximum and minimum must differ; valueAt() and paint() check that before they come here.
    const int32_t length = vertical ? range.bottom - range.top : range.right - range.left;
    return double(length + 1) / double(maximum - minimum);
}

// Finds the value nearest to a client coordinate by walking the midpoints between neighbouring
// values. With range.top 12, step 19.56 and values 1 to 10, a click at 50 passes the midpoints 21
// and 41 but not 60, so it gives 3, whose mark stands at 51.
int32_t slider::valueAt(int32_t c)
{
    // A single value needs no measuring, and step() would divide by zero.
    if (maximum == minimum)
        return minimum;
    layout();
    const double s = step();
    int32_t v = minimum;
    double t = (vertical ? range.top : range.left) + s / 2;
    while (int32_t(t) < c) {
        ++v;
        t += s;
        // Ends the walk just past the maximum, however far outside the window the mouse is. With a
        // maximum of 10, v gets to 12, steps back to 11 and is cut to 10 below.
        if (v - 1 > maximum) {
            --v;
            break;
        }
    }
    if (v > maximum)
        v = maximum;
    return v < minimum ? minimum : v;
}

// Everything is composed in a bitmap and copied to the window in one go, so no half-drawn slider
// is seen.
void slider::paint()
{
    WNDpaintStruct ps;
    HDC windowDc = WNDbeginPaint(hwnd(), ps);
    qrect client;
    WNDgetClientRect(hwnd(), client);
    HOBJ bitmap = GDIcreateBitmap(client.right - client.left + 1, client.bottom - client.top + 1, 32);
    HDC dc = GDIcreateScreenDC();
    HOBJ old = GDIselectBitmap(dc, bitmap);
    GDIsetTextColor(dc, uint32_t(faceColour));
    // The face colour fills the background only when the theme draws none.
    if (!WNDdrawThemeBackground(hwnd(), dc, client, WNDthemeParent))
        GDIfillColour(dc, client, uint32_t(faceColour));
    layout();
    // An empty span would make the steps divide by zero, so just the background is drawn.
    if (maximum != minimum) {
        drawRange(dc);
        if (showMarks)
            drawMarks(dc);
        drawThumb(dc);
    }
    GDIcopyBits(dc, windowDc, client, client, 0);
    // The bitmap must be out of the device context before it can be deleted.
    GDIselectBitmap(dc, old);
    GDIdeleteScreenDC(dc);
    GDIdeleteBitmap(bitmap);
    // The number and the knobs go straight to the window after the copy, which would otherwise
    // cover them.
    if (ECOisShowNumber(window))
        ECOdrawNumberEx(window, windowDc, 1);
    ECOdrawMultiKnobs(window, windowDc);
    WNDendPaint(hwnd(), ps);
}

void slider::drawRange(HDC dc)
{
    WNDpaintBorder(hwnd(), dc, outer, borderSunken);
    if (!bigRange)
        return;
    GDIfillColour(dc, range, uint32_t(rangeColour));
    if (selStart >= selEnd)
        return;
    // One pixel of the range colour stays visible around the selection.
    const qrect inset{range.left + 1, range.top + 1, range.right - 1, range.bottom - 1};
    const int32_t length = vertical ? inset.bottom - inset.top : inset.right - inset.left;
    // step() does not fit here because the inset is two pixels shorter. For an inset from 13 to
    // 186 and values 1 to 10 the step is 174 / 9, about 19.33, so a selection from 3 to 5 runs
    // from 51 to 89.
    const double s = double(length + 1) / double(maximum - minimum);
    const int32_t start = (vertical ? inset.top : inset.left) + int32_t(s * (selStart - minimum));
    const int32_t end = start + int32_t(s * (selEnd - selStart));
    qrect sel = inset;
    if (vertical) {
        sel.top = start;
        sel.bottom = end;
    } else {
        sel.left = start;
        sel.right = end;
    }
    GDIfillColour(dc, sel, uint32_t(selRangeColour));
}

void slider::drawMarks(HDC dc)
{
    GDIsetTextColor(dc, uint32_t(markColour));
    const double s = step();
    double p = vertical ? range.top : range.left;
    // Starting full puts a mark at the minimum. With 1 to 10 and a frequency of 3 the marks fall
    // on 1, 4, 7 and 10; a frequency of zero or less leaves just the two ends marked.
    int32_t counter = markFreq;
    auto tick = [&](int32_t at) {
        if (vertical) {
            GDImoveTo(dc, range.left - 7, at);
            GDIlineTo(dc, range.left - 2, at);
        } else {
            GDImoveTo(dc, at, range.bottom + 8);
            GDIlineTo(dc, at, range.bottom + 3);
        }
    };
    for (int32_t v = minimum; v <= maximum; ++v) {
        if (markFreq == 1 || counter == markFreq) {
            tick(int32_t(p));
            counter = 0;
        }
        p += s;
        if (markFreq != 1)
            ++counter;
    }
    // Closes the scale when the frequency does not divide the span: with 1 to 10 and 4, the loop
    // marks 1, 5 and 9, and this adds the end.
    if (markFreq != 1)
        tick(vertical ? range.bottom + 1 : range.right + 1);
}

void slider::drawThumb(HDC dc)
{
    // The thumb is centred on its value's mark. With range.top 12 and step 19.56, value 5 of 1 to
    // 10 has offset 78, so the thumb runs from 85 to 95 around 90.
    const auto offset = int32_t(step() * double(val - minimum));
    if (vertical) {
        thumb.top = range.top + offset - 5;
        thumb.bottom = thumb.top + 10;
        thumb.left = range.left - 8;
        thumb.right = range.right + 8;
    } else {
        thumb.left = range.left + offset - 5;
        thumb.right = thumb.left + 10;
        thumb.top = range.top - 8;
        thumb.bottom = range.bottom + 8;
    }
    if (block) {
        GDIfillColour(dc, thumb, uint32_t(blockColour));
        WNDpaintBorder(hwnd(), dc, thumb, borderRaised);
        return;
    }
    const qrect& t = thumb;
    // A pentagon whose point faces the marks, 5 pixels deep at the middle.
    const std::array<qpoint, 5> shape = vertical ? std::to_array<qpoint>({{t.left, t.top + 5}, {t.left + 5, t.top}, {t.right, t.top},
                                                              {t.right, t.bottom}, {t.left + 5, t.bottom}})
                                     : std::to_array<qpoint>({{t.left, t.top}, {t.right, t.top}, {t.right, t.bottom - 5},
                                                              {t.left + 5, t.bottom}, {t.left, t.bottom - 5}});
    GDIsetTextColor(dc, uint32_t(blockColour));
    // This stock brush paints in the text colour, so that colour is set first. The old brush goes
    // back afterwards.
    HOBJ oldBrush = GDIselectObject(dc, GDIgetStockBrush(GDIbrushTextColour));
    GDIfillPoly(dc, shape.data(), 5);
    GDIselectObject(dc, oldBrush);
    uint32_t outline = defaultOutline;
    if (uint32_t(blockColour) != defaultBlock) {
        const uint32_t rgb = GDIgetRealColor(uint32_t(blockColour));
        // Each channel is halved separately so that no bit slips into its neighbour: 0x204060
        // becomes 0x102030.
        outline = ((rgb & 0xFF) / 2) | (((rgb >> 8) & 0xFF) / 2) << 8 | (((rgb >> 16) & 0xFF) / 2) << 16;
    }
    // Edge i runs from corner i - 1 to corner i. The edges of the point's upper (or left) half and
    // the far top (or left) edge are lit in white, the rest drawn in the outline colour.
    const bool lit[2][5] = {{true, true, false, false, true}, {false, true, true, false, false}};
    for (int i = 0; i < 5; ++i) {
        // (i + 4) % 5 is i - 1 with wrap-around, so edge 0 starts at corner 4 and closes the
        // outline.
        const qpoint& a = shape[(i + 4) % 5];
        const qpoint& b = shape[i];
        GDIsetTextColor(dc, lit[vertical ? 1 : 0][i] ? white : outline);
        GDImoveTo(dc, a.x, a.y);
        GDIlineTo(dc, b.x, b.y);
    }
}

// The window is updated at once, so the thumb has moved before mouse() sends the event.
void slider::setValueFrom(int32_t c)
{
    const int32_t v = valueAt(c);
    if (v == val)
        return;
    val = v;
    WNDinvalidateRect(hwnd(), nullptr);
    WNDupdateWindow(hwnd());
}

void slider::sendValue(int32_t event)
{
    if (!ECOisZARVOinTrueRuntime(window))
        return;
    EXTfldval v;
    v.setLong(val);
    EXTfldval* params[1] = {&v};
    ECOsendEvent(window, event, params, 1, 1);
}

// A press resets the drag, then come the moves and the release. Pressing on 3, moving within 3 and
// on to 5 and releasing sends start 3, newValue 3, newValue 5, end 5.
void slider::mouse(uint32_t message, intptr_t lParam)
{
    const int32_t c = coordinate(lParam, vertical);
    if (message == WM_LBUTTONDOWN) {
        ECOhideTooltip(window);
        sentInDrag = 0;
        setValueFrom(c);
        sendValue(eventStart);
        WNDsetCapture(hwnd(), 1);
        return;
    }
    if (message == WM_MOUSEMOVE) {
        setValueFrom(c);
        // The first move reports its value even if the press already set it; later moves report
        // only a change.
        if (!sentInDrag || val != lastSent) {
            sendValue(eventNewValue);
            lastSent = val;
            sentInDrag = 1;
        }
        return;
    }
    WNDreleaseCapture(1);
    // A click without any move still gets its newValue before the end event. The release position
    // itself is not read; the last press or move decides the value.
    if (!sentInDrag || lastSent != val)
        sendValue(eventNewValue);
    sendValue(eventEnd);
}

bool slider::message(uint32_t message, intptr_t, intptr_t lParam, EXTCompInfo*, int32_t& answer)
{
    switch (message) {
    case WM_PAINT: paint(); answer = 0; return true;
    // Claims the erase as done, because paint() covers the whole client area and erasing first
    // would flicker.
    case WM_ERASEBKGND: answer = 1; return true;
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
        if (ECOisDesign(window))
            return false;
        // Moves and releases count only within a drag that began with a press here.
        if (message != WM_LBUTTONDOWN && !WNDhasCapture(hwnd(), 1))
            return false;
        mouse(message, lParam);
        answer = 1;
        return true;
    default: return false;
    }
}

FRAMEinstance* make(EXTCompInfo*, intptr_t window, intptr_t)
{
    // Adds the component bit and keeps the other extended styles.
    WNDsetWindowLong(HWIN(window), WNDlongExStyle, WNDgetWindowLong(HWIN(window), WNDlongExStyle) | WNDexComponent);
    return new slider(window);
}

// Hands out pointers to the static tables above, which outlive every slider. The counts come from
// the arrays, so a new row needs no change here.
FRAMEcomponent describe()
{
    FRAMEcomponent s;
    s.properties = properties;
    s.propertyCount = int32_t(std::size(properties));
    s.events = events;
    s.eventCount = int32_t(std::size(events));
    s.make = make;
    return s;
}

const FRAMEcomponent sliderComponent = describe();

}  // namespace

}  // namespace klpw

FRAMEexport int32_t GenericWndProc(intptr_t window, uint32_t message, intptr_t wParam, intptr_t lParam,
                                   EXTCompInfo* info)
{
    return klpw::FRAMEprocedure(klpw::sliderComponent, window, message, wParam, lParam, info);
}
