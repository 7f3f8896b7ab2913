// The progress component: a bar for a value between a minimum and a maximum, horizontal (growing
// from the left) or vertical (growing from the bottom), solid or in blocks of 9 pixels every 11.
//
// Assigning true to $sendcarryon sends carryOn at once, whatever the mode, so that an application
// can run a long task one step per event. The value is never clamped: outside the range the bar
// is empty or full.
#include <iterator>

#include "webcomponents/frame/frame.h"

namespace klpw {

namespace {

// Each id appears in properties and in the cases of setProperty and getProperty; all three must
// agree.
enum : int32_t {
    propColour = 1,
    propBack = 2,
    propVertical = 3,
    propBlocks = 4,
    propMin = 5,
    propMax = 6,
    propValue = 7,
    propCarryOn = 8,
    propNoTheme = 9,
};
constexpr int32_t eventCarryOn = 100;
// The pitch counts the block and the gap after it, so 2 pixels stay free between blocks.
constexpr int32_t blockLength = 9, blockPitch = 11;
constexpr int themePartBar = 13;

const ECOproperty properties[] = {
    {propColour, 4000, fftInteger, ECOflagColour, 0, 0, 0},
    {propBack, 4001, fftInteger, ECOflagColour, 0, 0, 0},
    {propVertical, 4002, fftBoolean, 0, 0, 0, 0},
    {propBlocks, 4003, fftBoolean, 0, 0, 0, 0},
    {propMin, 4004, fftInteger, 0, 0, 0, 0},
    {propMax, 4005, fftInteger, 0, 0, 0, 0},
    {propValue, 4006, fftInteger, 0, 0, 0, 0},
    {propCarryOn, 4007, fftBoolean, 0x800, 0, 0, 0},
    {propNoTheme, 4008, fftBoolean, 0, 0, 0, 0},
    {ECOpropBackgroundTheme, 0, 0, 0, 0, 0, 0},
};

// The id here must be the one setProperty passes to ECOsendEvent.
const ECOmethodEvent events[] = {{eventCarryOn, 5000, 0, 0, nullptr, 0, 0}};

// Edges are inclusive: a rectangle whose left equals its right is still one pixel wide, and only
// right below left makes it empty.
bool empty(const qrect& r) { return r.right < r.left || r.bottom < r.top; }

// Takes the host field's background theme into the window's theme word when they differ.
void copyTheme(HWIN win)
{
    EXTfldval theme;
    if (ECOgetProperty(intptr_t(win), ECOpropBackgroundTheme, theme) &&
        uint32_t(theme.getLong()) != WNDgetWindowLong(win, WNDlongTheme))
        WNDsetWindowLong(win, WNDlongTheme, uint32_t(theme.getLong()));
}

// Assignments only store values and ask for a repaint; the bar's length is worked out afresh from
// minimum, maximum and val at each paint, so no derived state can fall out of step.
class progress : public FRAMEinstance {
public:
    explicit progress(intptr_t window) : FRAMEinstance(window) {}

    int32_t setProperty(EXTCompInfo*, int32_t id, EXTfldval& value) override
    {
        const int32_t n = value.getLong();
        switch (id) {
        case propColour: colour = uint32_t(n); break;
        case propBack: back = uint32_t(n); break;
        case propVertical: vertical = uint8_t(n); break;
        case propBlocks: blocks = uint8_t(n); break;
        case propNoTheme: noTheme = uint8_t(n); break;
        case propMin: minimum = n; break;
        case propMax: maximum = n; break;
        case propValue: val = n; break;
        // Nothing is stored and nothing needs repainting, so this case returns at once. Only a
        // value of exactly 1 sends the event, and getProperty always answers false.
        case propCarryOn:
            if (n == 1)
                ECOsendEvent(window, eventCarryOn, nullptr, 0, 1);
            return 1;
        default: return 0;
        }
        repaintIfSetup();
        return 1;
    }

    int32_t getProperty(EXTCompInfo* info, int32_t id) override
    {
        switch (id) {
        case propColour: returnLong(info, int32_t(colour)); return 1;
        case propBack: returnLong(info, int32_t(back)); return 1;
        case propVertical: returnBool(info, vertical != 0); return 1;
        case propBlocks: returnBool(info, blocks != 0); return 1;
        case propNoTheme: returnBool(info, noTheme != 0); return 1;
        case propMin: returnLong(info, minimum); return 1;
        case propMax: returnLong(info, maximum); return 1;
        case propValue: returnLong(info, val); return 1;
        case propCarryOn: returnBool(info, false); return 1;
        default: return 0;
        }
    }

    // The one refusal is propCarryOn in design mode, where assigning it would send an event to an
    // application that is not running.
    int32_t canAssign(int32_t id) override { return id == propCarryOn && ECOisDesign(window) ? 0 : 1; }

    bool message(uint32_t message, intptr_t, intptr_t, EXTCompInfo*, int32_t& answer) override
    {
        switch (message) {
        case WM_PAINT: paint(); answer = 0; return true;
        // Erasing is reported as done, since paint() covers the whole client area.
        case WM_ERASEBKGND: answer = 1; return true;
        case ECOmsgAppearance:
        case ECOmsgTextComponent:
        // The theme word is brought up to date, then false leaves the message to further handling.
        case eECOmessSetupState: copyTheme(hwnd()); return false;
        default: return false;
        }
    }

    void paint();
    void drawBar(HDC dc, const qrect& client);
    void drawBlocks(HDC dc, const qrect& bar);

    uint32_t colour = 0x80000015;
    uint32_t back = 0x80000033;
    uint8_t vertical = 1;
    uint8_t blocks = 1;
    uint8_t noTheme = 0;
    // No order is enforced among these three, and they may be assigned one at a time: drawBar
    // copes with equal or reversed limits.
    int32_t minimum = 1;
    int32_t maximum = 100;
    int32_t val = 50;
};

// The picture is composed in an off-screen bitmap and copied to the window in one step, so the
// background never shows before the bar.
void progress::paint()
{
    WNDpaintStruct ps;
    HDC windowDc = WNDbeginPaint(hwnd(), ps);
    qrect client;
    WNDgetClientRect(hwnd(), client);
    HOBJ bitmap = GDIcreateBitmap(client.right - client.left + 1, client.bottom - client.top + 1, 32);
    HDC dc = GDIcreateScreenDC();
    HOBJ old = GDIselectBitmap(dc, bitmap);
    // The fallback fill below uses the text colour brush, so the back colour has to be set as the
    // text colour first.
    GDIsetTextColor(dc, back);
    GDIsetBkColor(dc, back);
    if (!WNDdrawThemeBackground(hwnd(), dc, client, WNDthemeOwn))
        GDIfillRect(dc, client, GDIgetStockBrush(GDIbrushTextColour));
    drawBar(dc, client);
    GDIcopyBits(dc, windowDc, client, client, 0);
    // The bitmap must leave the context before it can be deleted.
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

void progress::drawBar(HDC dc, const qrect& client)
{
    // A margin of one pixel is kept on each side. A client less than 3 pixels wide or high leaves
    // inner empty, and then no bar is drawn.
    const qrect inner{client.left + 1, client.top + 1, client.right - 1, client.bottom - 1};
    const int32_t length = vertical ? inner.bottom - inner.top + 1 : inner.right - inner.left + 1;
    // In 64 bits: a range from the smallest to the largest integer does not overflow.
    int64_t range = int64_t(maximum) - minimum;
    // Equal limits would divide by zero. Reversed limits need no such care, as the signs cancel:
    // minimum 100, maximum 0, value 25 and length 100 give -75 * (100 / -100) = 75 pixels.
    if (range == 0)
        range = 1;
    // The fraction is dropped. With the default 1 to 100, value 50 and a length of 100, this is 49
    // * 100 / 99 = 49.49, so fill is 49 and rest is 51.
    const auto fill = int16_t(double(int64_t(val) - minimum) * (double(length) / double(range)));
    const auto rest = int32_t(length - fill);
    // The empty part, then the bar over it.
    qrect part = inner;
    if (vertical)
        part.bottom = rest < inner.bottom ? rest : inner.bottom;
    else
        part.right = rest < inner.right ? rest : inner.right;
    if (!empty(part)) {
        GDIsetTextColor(dc, back);
        if (!WNDdrawThemeBackground(hwnd(), dc, part, WNDthemeOwn))
            GDIfillRect(dc, part, GDIgetStockBrush(GDIbrushTextColour));
    }
    // The bar's free end is held to the inner edge, so a value beyond the maximum fills inner and
    // no more. For 150 in 1 to 100 with length 100, fill is 150 and rest is -50: a vertical bar
    // then starts at inner.top.
    qrect bar = inner;
    if (vertical)
        bar.top = rest > inner.top ? rest : inner.top;
    else
        bar.right = fill < inner.right ? fill : inner.right;
    // drawBlocks paints its first block before it tests for the end, so it must not be given an
    // empty bar.
    if (empty(bar))
        return;
    // The host draws no themed bar for components: the bar is always drawn here.
    if (!blocks) {
        GDIfillColour(dc, bar, colour);
        return;
    }
    drawBlocks(dc, bar);
}

// Blocks are laid from the end where the bar starts, so they keep their places as the value
// changes and only the last one is cut to the bar's end.
void progress::drawBlocks(HDC dc, const qrect& bar)
{
    if (vertical) {
        // A bar from row 51 to 100 gets blocks at 92 to 100, 81 to 89, 70 to 78 and 59 to 67, then
        // 48 to 56 cut to 51 to 56. This loop ends only by returning, so the one below serves
        // horizontal bars alone.
        for (int32_t bottom = bar.bottom;; bottom -= blockPitch) {
            const int32_t top = bottom - (blockLength - 1);
            GDIfillColour(dc, qrect{bar.left, top > bar.top ? top : bar.top, bar.right, bottom}, colour);
            if (top <= bar.top)
                return;
        }
    }
    // A bar from 1 to 49 gets blocks at 1 to 9, 12 to 20, 23 to 31 and 34 to 42, then 45 to 53 cut
    // to 45 to 49.
    for (int32_t left = bar.left;; left += blockPitch) {
        const int32_t right = left + blockLength - 1;
        GDIfillColour(dc, qrect{left, bar.top, right < bar.right ? right : bar.right, bar.bottom}, colour);
        if (right >= bar.right)
            return;
    }
}

// The instance starts with the member defaults; its theme is copied later, when eECOmessSetupState
// or an appearance message arrives.
FRAMEinstance* make(EXTCompInfo*, intptr_t window, intptr_t)
{
    WNDsetWindowLong(HWIN(window), WNDlongExStyle, WNDgetWindowLong(HWIN(window), WNDlongExStyle) | WNDexComponent);
    return new progress(window);
}

// The counts are taken from the arrays, so a new row in either table needs no change here.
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

const FRAMEcomponent progressComponent = describe();

}  // namespace

}  // namespace klpw

FRAMEexport int32_t GenericWndProc(intptr_t window, uint32_t message, intptr_t wParam, intptr_t lParam,
                                   EXTCompInfo* info)
{
    return klpw::FRAMEprocedure(klpw::progressComponent, window, message, wParam, lParam, info);
}
