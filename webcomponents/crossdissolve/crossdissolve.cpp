// The crossdissolve component: shows a picture held in the application's data and passes from the
// old picture to a new one (or to the fill colour) with one of 35 transitions, on window timer 101
// or in a loop that waits out the timer interval between frames.
//
// The geometry of each transition is xdtransition's; this file drives the frames and carries out
// what each step asks for on the window. Every fade ends with the whole new picture on the window
// (a transition that ends itself draws it too), and fadeFinished is sent only for the first fade
// after construct and for fades started by new data.
#include <iterator>
#include <memory>
#include <string>

#include "webcomponents/crossdissolve/xdtransition.h"
#include "webcomponents/frame/frame.h"

namespace klpw {

namespace {

// Ids count up from 1, so propInterval is 11. Inserting an id in the middle renumbers the later
// ones; new ids belong at the end.
enum : int32_t {
    propStyle = 1, propFadeOnData, propDissolveSize, propFill, propStretch, propDesignFade, propBorderH, propBorderV,
    propDataName, propUseTimer, propInterval,
};
enum : int32_t { methodFadeNow = 1, methodFadeToFill = 2, eventFinished = 1 };
constexpr uint32_t fadeTimer = 101;
// Sent to the component's own window with 1 when new data arrives and with 0 when a fade ends.
constexpr uintptr_t fadeNotice = 30021;
// A fade in this style ends on the fill colour even when fadeToFill is not set; drawWhole, run and
// endFade all test for it.
constexpr int styleDissolveToFill = 26;

const ECOproperty properties[] = {
    {propStyle, 4000, fftInteger, ECOflagOwnConstants, 0, 7000, 7034},
    {propFadeOnData, 4001, fftBoolean, 0, 0, 0, 0},
    {propDissolveSize, 4002, fftInteger, 0, 0, 0, 0},
    {propFill, 4003, fftInteger, ECOflagColour, 0, 0, 0},
    {propStretch, 4004, fftBoolean, 0, 0, 0, 0},
    {propDesignFade, 4005, fftInteger, ECOflagColour, 0, 0, 0},
    {propBorderH, 4006, fftInteger, 0, 0, 0, 0},
    {propBorderV, 4007, fftInteger, 0, 0, 0, 0},
    {propDataName, 4008, fftPicture, ECOflagDataName, 0, 0, 0},
    {propUseTimer, 4009, fftBoolean, 0, 0, 0, 0},
    {propInterval, 4010, fftInteger, 0, 0, 0, 0},
};
const ECOmethodEventParam fadeTypeParam[] = {{8000, fftInteger, 0, 0}};
const ECOmethodEvent methods[] = {
    {methodFadeNow, 6000, 0, 0, nullptr, 0, 0},
    {methodFadeToFill, 6001, 0, 1, fadeTypeParam, 0, 0},
};
const ECOmethodEvent events[] = {{eventFinished, 5000, 0, 0, nullptr, 0, 0}};

// Turns a half-open rectangle into a qrect, whose right and bottom edges lie inside it: {0, 0,
// 100, 50} becomes {0, 0, 99, 49}.
qrect toQrect(const XDrect& r) { return qrect{r.x1, r.y1, r.x2 - 1, r.y2 - 1}; }

class crossdissolve : public FRAMEinstance {
public:
    explicit crossdissolve(intptr_t window) : FRAMEinstance(window) {}
    ~crossdissolve() override
    {
        // Ending a running fade first kills the window timer, so no tick is left set for an object
        // that is going away.
        if (timerFade || busy)
            endFade(false);
        GDIdeleteBitmap(picture);
        GDIdeleteBitmap(snapshot);
    }

    int32_t setProperty(EXTCompInfo*, int32_t id, EXTfldval& value) override;
    int32_t getProperty(EXTCompInfo* info, int32_t id) override;
    int32_t canAssign(int32_t) override { return 1; }
    bool message(uint32_t message, intptr_t wParam, intptr_t lParam, EXTCompInfo* info, int32_t& answer) override;

    // The edges are inclusive, so a width is right - left + 1: 0 to 199 is 200 pixels.
    qrect client() const
    {
        qrect r;
        WNDgetClientRect(hwnd(), r);
        return r;
    }
    void makePicture(uint32_t colour);
    void loadPicture(EXTCompInfo* info);
    void startFade();
    void oneFrame();
    void setUpTransition(HDC dc);
    void drawWhole(HDC dc);
    void run(HDC dc, const std::vector<XDop>& ops);
    void endFade(bool complete);
    void paint();
    int32_t callMethod(EXTCompInfo* info);

    int32_t pictureLength = 0;
    // Nonzero while a timer fade runs. WM_TIMER draws a frame only then, and paint leaves the
    // window to the fade.
    uint8_t timerFade = 0;
    // frame is 0 before the first frame, which makes oneFrame set up the transition; steps count
    // from 1. lastFrame is read again after each step, because a transition may bring its end
    // forward.
    int16_t frame = 0, lastFrame = 0;
    std::unique_ptr<XDtransition> transition;
    // savedStyle keeps the style property while a fade to the fill colour borrows fadeStyle;
    // endFade puts it back.
    int16_t fadeStyle = 12, savedStyle = 12;
    HOBJ picture = 0, snapshot = 0;
    // While noEvent is 0, the end of a fade may send the finished event. endFade sets it, and
    // loadPicture clears it for new data.
    uint8_t noEvent = 0, fadeOnData = 1;
    int32_t dissolveSize = 8;
    uint32_t fill = 0x8000001E;
    uint8_t stretch = 1;
    uint32_t designFade = 0x8000002D;
    int16_t borderH = 20, borderV = 20;
    // busy keeps the loop in startFade going when no timer is used; endFade clears it, which is
    // how the loop stops.
    uint8_t useTimer = 1, busy = 0, fadeToFill = 0;
    int32_t interval = 50;
    uint8_t firstFade = 1;
    // After a fade to the fill colour the window keeps showing it, repaints too, until the next
    // picture or fade.
    uint8_t showingFill = 0;
    std::string data;
};

// A client-sized picture bitmap of one colour; a picture's data is drawn over it afterwards.
void crossdissolve::makePicture(uint32_t colour)
{
    // The bitmap takes the client size of this moment, since frames later copy it to the window at
    // the same coordinates.
    const qrect c = client();
    GDIdeleteBitmap(picture);
    picture = GDIcreateBitmap(c.right - c.left + 1, c.bottom - c.top + 1, 32);
    HDC dc = GDIcreateScreenDC();
    HOBJ old = GDIselectBitmap(dc, picture);
    GDIfillColour(dc, c, colour);
    // The colour also decides whether the data is drawn: a call with designFade leaves a plain
    // coloured bitmap, unless both colours are equal and there is data.
    if (colour == fill && !data.empty()) {
        // The borders count only when stretching: with borders of 20, a client from 0 to 199 gives
        // 20 to 179. Without stretching the picture is placed in the whole client.
        const qrect inside{c.left + borderH, c.top + borderV, c.right - borderH, c.bottom - borderV};
        const auto* bytes = reinterpret_cast<const uint8_t*>(data.data());
        if (stretch)
            GDIdrawPicture(dc, bytes, int32_t(data.size()), 0, inside, 0);
        else
            GDIdrawPicture(dc, bytes, int32_t(data.size()), 2, c, 1);
    }
    // The picture has to leave this DC before the DC goes, so that other DCs can select it and a
    // later call can delete it.
    GDIselectBitmap(dc, old);
    GDIdeleteScreenDC(dc);
}

void crossdissolve::loadPicture(EXTCompInfo* info)
{
    noEvent = 0;
    showingFill = 0;
    WNDsendMessage(hwnd(), ECOmsgOwn, fadeNotice, 1);
    void* v = FRAMEparam1(info);
    EXTfldval value(v);
    // No parameter, an empty value and a value of no bytes all count as no picture, and the target
    // becomes a plain bitmap in designFade.
    if (!v || value.isEmpty() || value.dataSize() == 0) {
        data.clear();
        makePicture(designFade);
    } else {
        data = value.getBinary();
        pictureLength = int32_t(data.size());
        makePicture(fill);
    }
    // pictureLength stays 0 until a first picture arrives and is not reset by empty data. So an
    // empty value before any picture starts no fade, while one that follows a picture does.
    if (pictureLength != 0 && fadeOnData)
        startFade();
}

void crossdissolve::startFade()
{
    if (useTimer) {
        // A fade still running is completed at once, so the new one starts from a finished picture
        // rather than from a half-drawn frame.
        if (timerFade)
            endFade(true);
        timerFade = WNDsetTimer(hwnd(), fadeTimer, uint32_t(interval));
        frame = 0;
        if (!timerFade)  // no timer: the fade cannot run, so it ends at once
            endFade(true);
        return;
    }
    frame = 0;
    busy = 1;
    // oneFrame clears busy through endFade, either after the last frame or when it gets no DC. The
    // check after it skips the wait once the fade is over.
    while (busy) {
        oneFrame();
        if (!busy)
            break;
        const uint32_t from = WNDtickCount();
        // Unsigned subtraction keeps the elapsed time right when the tick count wraps: from
        // 0xFFFFFFF0 to 0x10 is 32 ms. The wait spins on this thread, so messages are not handled
        // between frames.
        while (int32_t(WNDtickCount() - from) < interval) {
        }
    }
}

void crossdissolve::setUpTransition(HDC dc)
{
    // Called by oneFrame for frame 0, because it needs the window's DC while the old contents are
    // still untouched. Style, client size and dissolve size are fixed here for the whole fade.
    const qrect c = client();
    // Before the first fade the window holds no old picture, so the fill colour stands in for it.
    // This must come before the snapshot, which copies the window as it is now.
    if (firstFade) {
        GDIfillColour(dc, c, fill);
        firstFade = 0;
    }
    transition = std::make_unique<XDtransition>(fadeStyle, c.left, c.top, c.right, c.bottom, dissolveSize);
    lastFrame = int16_t(transition->lastFrame());
    if (transition->needsSnapshot()) {
        GDIdeleteBitmap(snapshot);
        snapshot = GDIcreateBitmap(c.right - c.left + 1, c.bottom - c.top + 1, 32);
        HDC s = GDIcreateScreenDC();
        HOBJ old = GDIselectBitmap(s, snapshot);
        // The source DC comes first: this copies from the window into the snapshot bitmap.
        GDIcopyBits(dc, s, c, c, 0);
        GDIselectBitmap(s, old);
        GDIdeleteScreenDC(s);
    }
}

void crossdissolve::drawWhole(HDC dc)
{
    const qrect c = client();
    GDIsetClipRect(dc, &c);
    // Any of these means the fill colour is what the window should show. showingFill matters after
    // the fade, when fadeToFill is already cleared and a repaint must not bring the picture back.
    if (fadeToFill || showingFill || fadeStyle == styleDissolveToFill || !picture) {
        GDIfillColour(dc, c, fill);
        return;
    }
    HDC p = GDIcreateScreenDC();
    HOBJ old = GDIselectBitmap(p, picture);
    GDIcopyBits(p, dc, c, c, 0);
    GDIselectBitmap(p, old);
    GDIdeleteScreenDC(p);
}

// Carries out a step: each operation once per rectangle of its clip, cut to the client.
void crossdissolve::run(HDC dc, const std::vector<XDop>& ops)
{
    const qrect c = client();
    // XDrect is half-open, hence the 1 added to the inclusive right and bottom edges.
    const XDrect all{c.left, c.top, c.right + 1, c.bottom + 1};
    HDC newDc = picture ? GDIcreateScreenDC() : nullptr;
    HOBJ oldNew = newDc ? GDIselectBitmap(newDc, picture) : 0;
    HDC oldDc = snapshot ? GDIcreateScreenDC() : nullptr;
    HOBJ oldOld = oldDc ? GDIselectBitmap(oldDc, snapshot) : 0;
    const bool toFill = fadeToFill || fadeStyle == styleDissolveToFill || !picture;
    for (const XDop& op : ops) {
        // An empty clip means the whole client for a copy, but nothing at all for XDdrawNew, whose
        // clip is the very area to draw.
        const XDregion clip = XDclip(op.clip.empty() && op.kind != XDdrawNew ? XDregion{all} : op.clip, all);
        for (const XDrect& piece : clip) {
            const qrect r = toQrect(piece);
            // A copy is repeated in full for each piece, and this clip lets through just the part
            // inside the piece. Fewer rectangles in a region therefore mean less drawing.
            GDIsetClipRect(dc, &r);
            if (op.kind == XDdrawNew) {
                if (toFill)
                    GDIfillColour(dc, r, fill);
                else
                    GDIcopyBits(newDc, dc, r, r, 0);
                continue;
            }
            const bool fromNew = op.kind == XDcopyNew;
            // When the target is the fill colour there is nothing to copy, so the destination
            // rectangle is filled and the movement stays the same.
            if (fromNew && toFill) {
                GDIfillColour(dc, toQrect(op.dst), fill);
                continue;
            }
            // An empty source stands for the whole bitmap.
            const qrect src = op.src.empty() ? c : toQrect(op.src);
            GDIcopyBits(fromNew ? newDc : oldDc, dc, src, toQrect(op.dst), op.stretch ? 1 : 0);
        }
    }
    GDIsetClipRect(dc, &c);
    if (newDc) {
        GDIselectBitmap(newDc, oldNew);
        GDIdeleteScreenDC(newDc);
    }
    if (oldDc) {
        GDIselectBitmap(oldDc, oldOld);
        GDIdeleteScreenDC(oldDc);
    }
}

void crossdissolve::oneFrame()
{
    HDC dc = WNDstartDraw(hwnd());
    // Without a DC no frame can be drawn. Ending the fade here also stops the loop in startFade,
    // which would otherwise go on.
    if (!dc) {
        endFade(false);
        return;
    }
    qrect tip;
    if (ECOgetToolTipRect(window, tip))
        GDIexcludeClipRect(dc, tip);
    if (frame == 0) {
        setUpTransition(dc);
        showingFill = 0;
    }
    ++frame;
    // The last frame draws the whole picture instead of a step: with lastFrame 7, steps 1 to 6 run
    // and frame 7 completes the picture. With lastFrame 1 no step runs.
    bool last = frame >= lastFrame;
    if (!last) {
        run(dc, transition->step(frame));
        // A shrinking shape may have just set its end to the next frame, and ended() makes this
        // very frame the last.
        lastFrame = int16_t(transition->lastFrame());
        if (transition->ended())
            last = true;
    }
    if (last)
        drawWhole(dc);
    ECOdrawMultiKnobs(window, dc);
    WNDendDraw(hwnd(), dc);
    // endFade may invalidate the window or send an event to the application, so it waits until the
    // DC has been given back.
    if (last)
        endFade(false);
}

// The end of a fade; complete draws the whole new picture first (a fade cut short by another).
void crossdissolve::endFade(bool complete)
{
    if (complete) {
        if (HDC dc = WNDstartDraw(hwnd())) {
            drawWhole(dc);
            WNDendDraw(hwnd(), dc);
        }
    }
    // useTimer can be switched off while a timer fade runs, so timerFade is tested as well;
    // otherwise that timer would keep ticking.
    if (useTimer || timerFade)
        WNDkillTimer(hwnd(), fadeTimer);
    timerFade = 0;
    WNDsendMessage(hwnd(), ECOmsgOwn, fadeNotice, 0);
    if (noEvent) {
        if (!fadeToFill)
            WNDinvalidateRect(hwnd(), nullptr);
    } else if (!complete && ECOisZARVOinTrueRuntime(window)) {
        ECOsendEvent(window, eventFinished, nullptr, 0, 1);
    }
    noEvent = 1;
    transition.reset();
    GDIdeleteBitmap(snapshot);
    snapshot = 0;
    busy = 0;
    // Must be worked out before the lines below clear fadeToFill and restore the style, or the
    // next repaint would show the picture instead of the fill colour.
    showingFill = fadeToFill || fadeStyle == styleDissolveToFill;
    if (fadeToFill) {
        fadeStyle = savedStyle;
        fadeToFill = 0;
    }
}

void crossdissolve::paint()
{
    WNDpaintStruct ps;
    HDC dc = WNDbeginPaint(hwnd(), ps);
    if (!dc)
        return;
    const qrect c = client();
    if (ECOisDesign(window)) {
        GDIfillColour(dc, c, fill);
        if (ECOisShowNumber(window))
            ECOdrawNumberEx(window, dc, 1);
    } else if (!timerFade) {
        qrect tip;
        if (ECOgetToolTipRect(window, tip))
            GDIexcludeClipRect(dc, tip);
        drawWhole(dc);
    }
    ECOdrawMultiKnobs(window, dc);
    WNDendPaint(hwnd(), ps);
}

int32_t crossdissolve::callMethod(EXTCompInfo* info)
{
    const int32_t id = FRAMEpropertyId(info);
    if (id == methodFadeNow) {
        startFade();
    } else if (id == methodFadeToFill) {
        void* v = FRAMEparam1(info);
        savedStyle = fadeStyle;
        // Without a parameter the current style is used. With style 12 and a parameter of 5, the
        // fade runs as 5 and endFade returns to 12.
        fadeStyle = int16_t(v ? EXTfldval(v).getLong() : fadeStyle);
        fadeToFill = 1;
        startFade();
    }
    return 1;
}

int32_t crossdissolve::setProperty(EXTCompInfo*, int32_t id, EXTfldval& value)
{
    const int32_t n = value.getLong();
    switch (id) {
    case propStyle:
        fadeStyle = int16_t(n);
        // In design mode a new style is previewed by fading to the designFade colour, with the
        // finished event held back.
        if (ECOisDesign(window) && ECOisSetup(window)) {
            noEvent = 1;
            makePicture(designFade);
            startFade();
        }
        break;
    case propFadeOnData: fadeOnData = n == 1; break;
    // Kept from 2 to 32, so 1 becomes 2 and 50 becomes 32. The transitions divide by eight times
    // this size, so it must not be 0.
    case propDissolveSize: dissolveSize = n < 2 ? 2 : n > 32 ? 32 : n; break;
    case propFill:
        fill = uint32_t(n);
        if (ECOisSetup(window))
            WNDinvalidateRect(hwnd(), nullptr);
        break;
    case propStretch: stretch = n == 1; break;
    case propDesignFade: designFade = uint32_t(n); break;
    case propBorderH: borderH = int16_t(n); break;
    case propBorderV: borderV = int16_t(n); break;
    case propUseTimer: useTimer = n == 1; break;
    case propInterval: interval = n < 1 ? 1 : n; break;
    default: break;
    }
    return 1;
}

int32_t crossdissolve::getProperty(EXTCompInfo* info, int32_t id)
{
    switch (id) {
    case propStyle: returnLong(info, fadeStyle); break;
    case propFadeOnData: returnBool(info, fadeOnData); break;
    case propDissolveSize: returnLong(info, dissolveSize); break;
    case propFill: returnLong(info, int32_t(fill)); break;
    case propStretch: returnBool(info, stretch); break;
    case propDesignFade: returnLong(info, int32_t(designFade)); break;
    case propBorderH: returnLong(info, borderH); break;
    case propBorderV: returnLong(info, borderV); break;
    case propUseTimer: returnBool(info, useTimer); break;
    case propInterval: returnLong(info, interval); break;
    default: returnEmpty(info); break;
    }
    return 1;
}

bool crossdissolve::message(uint32_t message, intptr_t wParam, intptr_t, EXTCompInfo* info, int32_t& answer)
{
    switch (message) {
    case eECOmessMethodCall: answer = callMethod(info); return true;
    case eECOmessSetData: loadPicture(info); answer = 0; return true;
    case eECOmessGetData:
    case eECOmessCompareData:
    case eECOmessGetDataSize: answer = 0; return true;
    case WM_PAINT: paint(); answer = 0; return true;
    case WM_ERASEBKGND:
        if (ECOisDesign(window))
            return false;
        // Reporting the background as erased keeps the old picture on the window, which the fade
        // needs to start from.
        answer = 1;
        return true;
    case WM_TIMER:
        if (uint32_t(wParam) != fadeTimer)
            return false;
        // A tick already queued when the timer was killed can still arrive; it is answered but
        // draws nothing.
        if (timerFade)
            oneFrame();
        answer = 1;
        return true;
    default: return false;
    }
}

FRAMEinstance* make(EXTCompInfo*, intptr_t window, intptr_t) { return new crossdissolve(window); }

FRAMEcomponent describe()
{
    FRAMEcomponent s;
    s.properties = properties;
    s.propertyCount = int32_t(std::size(properties));
    s.events = events;
    s.eventCount = int32_t(std::size(events));
    s.methods = methods;
    s.methodCount = int32_t(std::size(methods));
    // The same range as the constants of propStyle in the property table; the two must change
    // together.
    s.constantFirst = 7000;
    s.constantLast = 7034;
    s.make = make;
    return s;
}

const FRAMEcomponent crossdissolveComponent = describe();

}  // namespace

}  // namespace klpw

FRAMEexport int32_t CROSSDISSOLVEWndProc(intptr_t window, uint32_t message, intptr_t wParam, intptr_t lParam,
                                         EXTCompInfo* info)
{
    return klpw::FRAMEprocedure(klpw::crossdissolveComponent, window, message, wParam, lParam, info);
}
