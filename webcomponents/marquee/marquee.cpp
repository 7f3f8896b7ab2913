// The marquee component: one line of text scrolling through the window on timer 101. The text is
// drawn once into a strip (a blank of the client's width, the text, another blank) and each tick
// copies the strip shifted by the scroll position, centred vertically.
//
// In design mode a child window over the left half shows the field number; its messages reach
// the component through its parent's instance.
#include <iterator>
#include <string>

#include "webcomponents/frame/frame.h"

namespace klpw {

namespace {

// These ids tie four places together: the rows of properties, the cases of setProperty and
// getProperty, and the switch that acts on them. A new property needs its id in each, or the
// assignment falls to the default case and answers 0.
enum : int32_t { propMessage = 1, propSpeed, propText, propBack, propSteps, propFont, propFontSize };
constexpr uint32_t scrollTimer = 101;
constexpr size_t maxMessage = 255;
constexpr int32_t defaultMessage = 3000;
constexpr uint32_t numberWindowStyle = 0x46000000, numberWindowColour = 0x80000005;
// Values of wParam in ECOmsgHostCode that concern the number window. Other values are left
// unhandled by message().
constexpr uintptr_t codeShowNumber = 9, codeRedrawNumber = 24;

// The last row has no case in setProperty or getProperty: copyTheme asks the host for that value
// through ECOgetProperty instead.
const ECOproperty properties[] = {
    {propMessage, 4000, fftCharacter, 0x400000, 0, 0, 0},
    {propSpeed, 4001, fftInteger, 0, 0, 0, 0},
    {propText, 4002, fftInteger, ECOflagColour, 0, 0, 0},
    {propBack, 4003, fftInteger, ECOflagColour, 0, 0, 0},
    {propSteps, 4004, fftInteger, 0, 0, 0, 0},
    {propFont, 4005, fftInteger, ECOflagFont, 0, 0, 0},
    {propFontSize, 4006, fftInteger, 0, 0, 0, 0},
    {ECOpropBackgroundTheme, 0, 0, 0, 0, 0, 0},
};

// Writes the window's theme word only when the host supplies a theme and it differs from the
// stored one, so a repeated notification changes nothing.
void copyTheme(HWIN win)
{
    EXTfldval theme;
    if (ECOgetProperty(intptr_t(win), ECOpropBackgroundTheme, theme) &&
        uint32_t(theme.getLong()) != WNDgetWindowLong(win, WNDlongTheme))
        WNDsetWindowLong(win, WNDlongTheme, uint32_t(theme.getLong()));
}

// The strip depends on the text, font, colours, theme and client width, so a change to one of
// these must go through build(). Position, steps and speed only choose which part of the strip is
// shown and need no more than a repaint.
class marquee : public FRAMEinstance {
public:
    explicit marquee(intptr_t window) : FRAMEinstance(window) {}
    // The instance owns the timer, the strip bitmap and, in design mode, the number window. The
    // window is destroyed nowhere else.
    ~marquee() override
    {
        WNDkillTimer(hwnd(), scrollTimer);
        GDIdeleteBitmap(bitmap);
        WNDdestroyWindow(numberWindow);
    }

    int32_t setProperty(EXTCompInfo*, int32_t id, EXTfldval& value) override;
    int32_t getProperty(EXTCompInfo* info, int32_t id) override;
    int32_t canAssign(int32_t) override { return 1; }
    bool message(uint32_t message, intptr_t wParam, intptr_t lParam, EXTCompInfo* info, int32_t& answer) override;
    bool numberMessage(uint32_t message, int32_t& answer);

    qrect numberRect(const qrect& client, int32_t fontHeight) const;
    void build();
    void buildPass(int32_t textWidth, int32_t& measured);
    void draw(HDC dc);
    void fillBack(HDC dc, const qrect& r, HWIN win);
    void tick();

    // Stays 0 outside design mode, so code that uses it tests it first.
    HWIN numberWindow = 0;
    std::string text;
    // The timer interval; 0 means no timer, and draw() then shows the text standing still.
    int32_t speed = 100;
    uint32_t textColour = 0x8000002D, back = 0x8000001E;
    // position runs from 0, where the window shows the leading blank, to extent, where it shows
    // the trailing one. tick() keeps it in that range.
    int32_t extent = 0, position = 0, steps = 2;
    HOBJ bitmap = 0;
    // Right and bottom are inclusive, as in the other rectangles here, so the bitmap is one pixel
    // wider and higher than these values.
    qrect bitmapRect;
    // The width the strip was built for, not necessarily the present one; the text starts at this
    // x in the strip.
    int32_t clientWidth = 0;
    int16_t font = 1, fontSize = 9;
};

// Edges are inclusive. A client of 200 by 30 pixels with a font height of 12 gives left 2, top 0,
// right 102, bottom 15; a client lower than the font height plus 4 limits the height instead.
qrect marquee::numberRect(const qrect& client, int32_t fontHeight) const
{
    const int32_t width = client.right - client.left + 1, height = client.bottom - client.top + 1;
    const int32_t tall = fontHeight + 4 < height ? fontHeight + 4 : height;
    return qrect{2, 0, (width + 1) / 2 + 2, tall - 1};
}

// The theme gets the first chance to draw; the plain colour is used only when it reports that it
// drew nothing.
void marquee::fillBack(HDC dc, const qrect& r, HWIN win)
{
    if (!WNDdrawThemeBackground(win, dc, r, WNDthemeOwn))
        GDIfillColour(dc, r, back);
}

// One pass of the build: with no width yet it measures the text, then it draws with it.
void marquee::buildPass(int32_t textWidth, int32_t& measured)
{
    qrect client;
    WNDgetClientRect(hwnd(), client);
    qfnt f = FRAMEdefaultFont(4);
    ECOgetFont(window, f, font, fontSize);
    const int32_t fontHeight = GDIfontPart(f, 0, eFontHeight);
    if (numberWindow) {
        const qrect n = numberRect(client, fontHeight);
        WNDmoveWindow(numberWindow, n.left, n.top, n.right - n.left + 1, n.bottom - n.top + 1, true);
    }
    // An empty text becomes one space, which getProperty then returns as well.
    if (text.empty())
        text = " ";
    GDIdeleteBitmap(bitmap);
    // The strip is the text plus two client widths. With a client of 200 pixels and a text of 80,
    // right is 80 + 398 + 1 = 479, so the bitmap is 480 wide and extent is 280; a window at 280
    // covers 280 to 479, exactly the trailing blank.
    bitmapRect = qrect{0, 0, textWidth + 2 * (client.right - client.left) + 1, fontHeight};
    bitmap = GDIcreateBitmap(bitmapRect.right + 1, bitmapRect.bottom + 1, 32);
    clientWidth = client.right - client.left + 1;
    extent = clientWidth + textWidth;
    HDC dc = GDIcreateScreenDC();
    HOBJ old = GDIselectBitmap(dc, bitmap);
    HOBJ fontObject = GDIcreateFont(f, f.style);
    HOBJ oldFont = GDIselectObject(dc, fontObject);
    fillBack(dc, bitmapRect, hwnd());
    GDIsetTextColor(dc, textColour);
    // In the measuring pass textWidth is 0 and the place of the text does not matter, as the
    // second pass replaces this bitmap.
    const int32_t x = textWidth ? clientWidth : 0;
    GDIdrawText(dc, x, 0, text.data(), uint16_t(text.size()), 0);
    measured = GDItextWidth(dc, text.data(), uint16_t(text.size()));
    // The old font and bitmap go back before the font is deleted and the context released: a
    // selected object cannot be deleted, and draw() must be able to select the strip into a
    // context of its own.
    GDIselectObject(dc, oldFont);
    GDIdeleteObject(fontObject);
    GDIselectBitmap(dc, old);
    GDIdeleteScreenDC(dc);
}

// The strip's width depends on the text's width, which can only be measured with the font selected
// in a context, hence two passes. A measured width of 0 is raised to 1, because 0 would make the
// second pass another measuring one.
void marquee::build()
{
    int32_t width = 0;
    buildPass(0, width);
    buildPass(width > 0 ? width : 1, width);
}

void marquee::draw(HDC dc)
{
    qrect client;
    WNDgetClientRect(hwnd(), client);
    if (!bitmap) {
        fillBack(dc, client, hwnd());
        return;
    }
    // With the timer stopped the strip is shifted by its leading blank, so the text starts at the
    // window's left edge.
    const int32_t at = speed == 0 ? clientWidth : position;
    const int32_t height = client.bottom - client.top + 1, stripHeight = bitmapRect.bottom + 1;
    // A window 30 pixels high and a strip of 13 give 15 - 7 = 8 rows above the strip. A strip
    // higher than the window gives a negative offset and is cut at both ends.
    const int32_t down = (height + 1) / 2 - (stripHeight + 1) / 2;
    qrect dst{bitmapRect.left - at, bitmapRect.top + down, bitmapRect.right - at, bitmapRect.bottom + down};
    qrect tip;
    // The tooltip's area leaves the clip region before anything is drawn, so scrolling does not
    // paint over it.
    if (ECOgetToolTipRect(window, tip))
        GDIexcludeClipRect(dc, tip);
    // Above and below a strip lower than the window: the back colour.
    fillBack(dc, client, hwnd());
    HDC strip = GDIcreateScreenDC();
    HOBJ old = GDIselectBitmap(strip, bitmap);
    GDIcopyBits(strip, dc, qrect{0, 0, bitmapRect.right, bitmapRect.bottom}, dst, 0);
    GDIselectBitmap(strip, old);
    GDIdeleteScreenDC(strip);
    ECOdrawMultiKnobs(window, dc);
}

void marquee::tick()
{
    // In 64 bits, so that any number of steps wraps instead of overflowing.
    const int64_t next = int64_t(position) + steps;
    // With an extent of 280 and steps of 2, position goes 276, 278, 0. With steps of -2 it goes 2,
    // 0, 280, 278. If a rebuild has made extent smaller than position, the first test brings a
    // forward scroll back to 0.
    position = next >= extent ? 0 : steps < 0 && next < 0 ? extent : int32_t(next);
    HDC dc = WNDstartDraw(hwnd());
    if (dc) {
        draw(dc);
        WNDendDraw(hwnd(), dc);
    }
}

// Answers 1 when the id is known and 0 otherwise. A known id always ends in an immediate repaint,
// after the strip has been rebuilt where the property affects it.
int32_t marquee::setProperty(EXTCompInfo*, int32_t id, EXTfldval& value)
{
    switch (id) {
    case propMessage:
        text = value.getChar();
        if (text.size() > maxMessage)
            text.resize(maxMessage);
        build();
        break;
    case propSpeed:
        // The running timer is stopped first, so that a speed of 0 leaves none behind.
        WNDkillTimer(hwnd(), scrollTimer);
        speed = value.getLong();
        if (speed != 0)
            WNDsetTimer(hwnd(), scrollTimer, uint16_t(speed));
        break;
    case propText: textColour = uint32_t(value.getLong()); build(); break;
    case propBack: back = uint32_t(value.getLong()); build(); break;
    case propFontSize: fontSize = int16_t(value.getLong()); build(); break;
    case propSteps: steps = value.getLong(); break;
    case propFont: font = ECOgetFontIndex(window, value); build(); break;
    default: return 0;
    }
    WNDinvalidateRect(hwnd(), nullptr);
    WNDupdateWindow(hwnd());
    return 1;
}

int32_t marquee::getProperty(EXTCompInfo* info, int32_t id)
{
    switch (id) {
    case propMessage: returnText(info, text); return 1;
    case propSpeed: returnLong(info, speed); return 1;
    case propText: returnLong(info, int32_t(textColour)); return 1;
    case propBack: returnLong(info, int32_t(back)); return 1;
    case propSteps: returnLong(info, steps); return 1;
    case propFont: returnLong(info, font); return 1;
    case propFontSize: returnLong(info, fontSize); return 1;
    default: return 0;
    }
}

// Handles a message of the child window, passed on by library(). True means that answer holds the
// result; false leaves the message unhandled.
bool marquee::numberMessage(uint32_t message, int32_t& answer)
{
    if (message == WM_PAINT) {
        WNDpaintStruct ps;
        HDC dc = WNDbeginPaint(numberWindow, ps);
        qrect r;
        WNDgetClientRect(numberWindow, r);
        if (dc)
            GDIfillColour(dc, r, numberWindowColour);
        ECOdrawNumber(intptr_t(numberWindow), dc);
        WNDendPaint(numberWindow, ps);
        answer = 0;
        return true;
    }
    if (message == WM_ERASEBKGND) {
        // The paint that follows fills the window: the erase itself draws nothing.
        answer = 1;
        return true;
    }
    return false;
}

bool marquee::message(uint32_t message, intptr_t wParam, intptr_t lParam, EXTCompInfo*, int32_t& answer)
{
    switch (message) {
    case eECOmessSetupState:
        if (!wParam)
            return false;
        copyTheme(hwnd());
        answer = 1;
        return true;
    case WM_PAINT: {
        WNDpaintStruct ps;
        HDC dc = WNDbeginPaint(hwnd(), ps);
        if (dc)
            draw(dc);
        WNDendPaint(hwnd(), ps);
        answer = 0;
        return true;
    }
    case WM_ERASEBKGND:
        // The paint fills the whole window with the theme or the back colour.
        answer = 1;
        return true;
    // The blanks are as wide as the client, so a new size needs a new strip; build() also moves
    // the number window. False leaves the message to further handling.
    case WM_WINDOWPOSCHANGED: build(); return false;
    case WM_TIMER:
        if (uint32_t(wParam) != scrollTimer)
            return false;
        tick();
        answer = 0;
        return true;
    case ECOmsgAppearance:
    case ECOmsgTextComponent:
        copyTheme(hwnd());
        // The strip holds the background as it was drawn at the last build, so a change of
        // appearance shows only after a rebuild.
        build();
        return false;
    case ECOmsgHostCode:
        if (uintptr_t(wParam) == codeShowNumber && numberWindow) {
            WNDshowWindow(numberWindow, lParam ? 5 : 0);
            answer = 1;
            return true;
        }
        if (uintptr_t(wParam) == codeRedrawNumber && numberWindow) {
            WNDinvalidateRect(numberWindow, nullptr);
            answer = 0;
            return true;
        }
        return false;
    default: return false;
    }
}

// The text and the number window must be in place before build(), which draws the one and moves
// the other.
FRAMEinstance* make(EXTCompInfo*, intptr_t window, intptr_t)
{
    HWIN win = HWIN(window);
    WNDsetWindowLong(win, WNDlongExStyle, WNDgetWindowLong(win, WNDlongExStyle) | WNDexComponent);
    auto* m = new marquee(window);
    m->text = RESloadString(FRAMEmodule(), defaultMessage);
    WNDsetTimer(win, scrollTimer, uint32_t(m->speed));
    if (ECOisDesign(window)) {
        qrect client;
        WNDgetClientRect(win, client);
        // The font height of 12 is provisional: build() places the window again with the height of
        // the real font.
        m->numberWindow = WNDcreateWindow(win, numberWindowStyle, 0, WNDgetProcInst(win), m->numberRect(client, 12), 1);
        if (m->numberWindow)
            WNDshowWindow(m->numberWindow, ECOisShowNumber(window) ? 5 : 0);
    }
    m->build();
    return m;
}

// Messages of the number window go to the instance of its parent.
bool library(intptr_t window, uint32_t message, intptr_t, intptr_t, EXTCompInfo* info, int32_t& answer)
{
    if (message == eECOmessConnect) {
        answer = 1;
        return true;
    }
    if (!window)
        return false;
    // The comparison with numberWindow keeps out other child windows of the same parent, and
    // window is known not to be 0 here, so an instance without a number window never matches.
    if (auto* owner = static_cast<marquee*>(static_cast<FRAMEinstance*>(
            static_cast<ECOinstanceBase*>(ECOfindObject(info, intptr_t(WNDgetParent(HWIN(window))), 0)))))
        if (owner->numberWindow == HWIN(window))
            return owner->numberMessage(message, answer);
    return false;
}

FRAMEcomponent describe()
{
    FRAMEcomponent s;
    s.groupNameId = 3001;
    s.properties = properties;
    s.propertyCount = int32_t(std::size(properties));
    s.make = make;
    s.library = library;
    return s;
}

const FRAMEcomponent marqueeComponent = describe();

}  // namespace

}  // namespace klpw

FRAMEexport int32_t GenericWndProc(intptr_t window, uint32_t message, intptr_t wParam, intptr_t lParam,
                                   EXTCompInfo* info)
{
    return klpw::FRAMEprocedure(klpw::marqueeComponent, window, message, wParam, lParam, info);
}
