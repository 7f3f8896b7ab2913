// The gif component: shows a GIF picture held in the application's data, animates its frames on
// timer 100 with the delays and disposal methods of the picture, aligns or scales it, shows
// transparent pictures over the window behind it, and draws into a given device context.
//
// The data is kept in the wrapped form (gifread.h): raw GIF data is wrapped when it arrives and
// anything else is refused. Frames are put on the canvas, an 8-bit picture of the largest frame's
// size, which is drawn into the image buffer; paint copies the image buffer (or, transparent, the
// back buffer with the image drawn through the mask) to the window.
#include <cstring>
#include <iterator>

#include "webcomponents/frame/frame.h"
#include "webcomponents/gif/gifcanvas.h"
#include "webcomponents/gif/gifread.h"

namespace klpw {

namespace {

// Turns incoming GIF data into frames and carries them, one at a time, from the 8-bit canvas
// through a 32-bit image buffer to a window or a device context. New data runs setData, loadFrames
// and advance; after that the timer runs tick, which disposes of the old frame and calls advance
// again. In advance the frame is chosen, the background settled, the canvas filled and drawFrame
// called, in that order, because the later steps read what the earlier ones set. Rebuilding the
// buffers loses their picture, so a held frame has to be drawn again afterwards. The member back
// may be changed by the frame being shown, while assignedBack keeps the value set from outside.
enum : int32_t {
    propBack = 1, propCenter = 3, propAnimate = 4, propUsePalette = 5, propScale = 6, propDataName = 7,
    propImageWidth = 8, propImageHeight = 9, propKeepAspect = 10, propAlign = 11, propDefault = 12,
};
// Identifies the timer when it is set, when it is killed and when WM_TIMER arrives.
constexpr uint32_t frameTimer = 100;
constexpr int16_t alignCentre = 17, firstAlignment = 1088, lastAlignment = 1096;
constexpr uint32_t maskClear = 0x8000002D;
constexpr int disposeNone = 1, disposeBackground = 2, disposePrevious = 3;
constexpr uint32_t redrawWithParent = 2;
constexpr int32_t version = 0x10007;

const ECOproperty properties[] = {
    {propBack, 4000, fftInteger, ECOflagColour, 0, 0, 0},
    {propCenter, 4002, fftBoolean, 0x2000, 0, 0, 0},
    {propAnimate, 4003, fftBoolean, 0, 0, 0, 0},
    {propUsePalette, 4004, fftBoolean, 0, 0, 0, 0},
    {propScale, 4005, fftBoolean, 0, 0, 0, 0},
    {propDataName, 4006, fftBinary, ECOflagDataName, 0, 0, 0},
    {propImageWidth, 4007, fftInteger, 0, 0, 0, 0},
    {propImageHeight, 4008, fftInteger, 0, 0, 0, 0},
    {propKeepAspect, 4009, fftBoolean, 0, 0, 0, 0},
    {propAlign, 4010, fftInteger, ECOflagHostConstants, 0, firstAlignment, lastAlignment},
    {propDefault, 4011, fftInteger, ECOflagColour, 0, 0, 0},
};

// Places a picture in a target by an alignment: 17 centres it, 1088 to 1096 are the nine places
// (rows top, middle, bottom; columns left, centre, right). False for any other alignment.
bool alignPicture(const qrect& target, qrect& picture, int16_t alignment)
{
    // Alignment 1095 gives 1095 - 1088 = 7, so row 7 / 3 = 2 and column 7 % 3 = 1: bottom centre.
    int row = 0, column = 0;
    if (alignment == alignCentre)
        row = column = 1;
    else if (alignment >= firstAlignment && alignment <= lastAlignment)
        row = (alignment - firstAlignment) / 3, column = (alignment - firstAlignment) % 3;
    else
        return false;
    // The edges of a qrect are inclusive, so a size is the difference plus 1.
    const int32_t w = picture.right - picture.left + 1, h = picture.bottom - picture.top + 1;
    const int32_t tw = target.right - target.left + 1, th = target.bottom - target.top + 1;
    // With a target 100 wide and a picture 40 wide, centring adds 30 and right alignment adds 60.
    // A picture larger than the target gives a negative offset and sticks out at the left or on
    // both sides.
    const int32_t left = target.left + (column == 0 ? 0 : column == 1 ? (tw - w) / 2 : tw - w);
    const int32_t top = target.top + (row == 0 ? 0 : row == 1 ? (th - h) / 2 : th - h);
    picture = qrect{left, top, left + w - 1, top + h - 1};
    return true;
}

// The target made smaller at its right or bottom so that it keeps the picture's proportions.
qrect keepAspect(const qrect& target, int32_t width, int32_t height)
{
    qrect r = target;
    const int32_t tw = target.right - target.left + 1, th = target.bottom - target.top + 1;
    // Without a size there are no proportions to keep, and the divisions below would divide by
    // zero.
    if (width <= 0 || height <= 0)
        return r;
    // Compares the two proportions by cross-multiplying, in 64 bits so that the products cannot
    // overflow. A 200 by 100 target and a square 100 by 100 picture give 20000 > 10000: the target
    // is too wide, and its width becomes 100 * 100 / 100 = 100.
    if (int64_t(tw) * height > int64_t(th) * width)
        r.right = r.left + int32_t(int64_t(th) * width / height) - 1;
    else
        r.bottom = r.top + int32_t(int64_t(tw) * height / width) - 1;
    return r;
}

// A device context over a bitmap for as long as it lives.
class bitmapDc {
public:
    // For a null bitmap, dc stays null and nothing is selected, so callers test dc before drawing.
    explicit bitmapDc(HOBJ bitmap) : dc(bitmap ? GDIcreateScreenDC() : nullptr), old(dc ? GDIselectBitmap(dc, bitmap) : 0) {}
    ~bitmapDc()
    {
        if (dc) {
            // The earlier bitmap goes back first, so that ours is no longer selected when the
            // context is deleted and can be used in another context or deleted.
            GDIselectBitmap(dc, old);
            GDIdeleteScreenDC(dc);
        }
    }
    // A copy would restore and delete the same context a second time.
    bitmapDc(const bitmapDc&) = delete;
    bitmapDc& operator=(const bitmapDc&) = delete;
    // Must stay declared before old: members are initialised in this order, and the initialiser of
    // old uses dc.
    HDC dc;
    HOBJ old;
};

// One component instance, with or without a window. It owns its three buffers and the saved area,
// and holds the wrapped data beside the frames parsed from it.
class gif : public FRAMEinstance {
public:
    gif(intptr_t window, bool noWindow) : FRAMEinstance(window), animate(noWindow ? 0 : 1), noWindow(noWindow) {}
    ~gif() override
    {
        stopTimer();
        freeBuffers();
        // The saved area is not one of the buffers that freeBuffers deletes, so it is released
        // separately.
        GDIdeleteBitmap(saved);
    }

    int32_t setProperty(EXTCompInfo*, int32_t id, EXTfldval& value) override;
    int32_t getProperty(EXTCompInfo* info, int32_t id) override;
    // The image size comes from the data, so these two properties can only be read.
    int32_t canAssign(int32_t id) override { return id == propImageWidth || id == propImageHeight ? 0 : 1; }
    bool message(uint32_t message, intptr_t wParam, intptr_t lParam, EXTCompInfo* info, int32_t& answer) override;

    bool hasWindow() const { return !noWindow; }
    // Null until a frame has been chosen. The pointer leads into picture.frames, so it must not be
    // kept across freeData or loadFrames, which replace the picture.
    const GIFframe* frame() const { return current >= 0 ? &picture.frames[size_t(current)] : nullptr; }
    // All three must hold: a transparent background, a mask to draw through, and a current frame
    // that has a transparent colour.
    bool transparentNow() const { return back == ECOcolourTransparent && mask && frameTransparent; }
    qrect target() const;

    void freeBuffers();
    void buildBuffers(int32_t width, int32_t height);
    void clearBuffer();
    void setTransparentBit(bool on);
    void stopTimer();
    void freeData();
    int32_t setData(EXTCompInfo* info);
    void loadFrames();
    void putOnCanvas(const GIFframe& f);
    void advance(bool restart);
    void drawFrame(bool show = true);
    bool fitBuffers();
    void drawIntoBuffer(const GIFframe& frame, qrect r, bool stretch);
    void dispose();
    void tick();
    void paint();
    void copyPicture(HDC to, const qrect& r);
    int32_t drawToDc(EXTCompInfo* info, intptr_t lParam);
    void redrawFrame();

    // back is the colour in use and assignedBack the one last set as a property. resolvedBack is
    // the real colour back stood for when the buffers were built, which paint compares with the
    // present one.
    uint32_t back = 0x80000033, defaultColour = 0x80000033, resolvedBack = 0, assignedBack = 0x80000033;
    HOBJ imageBuffer = 0, backBuffer = 0, mask = 0;
    int32_t bufferWidth = 0, bufferHeight = 0;
    uint32_t transparentColour = 0;
    GIFpicture picture;
    int32_t imageWidth = 0, imageHeight = 0;
    int32_t current = -1;
    uint8_t animate;
    uint16_t interval = 60;
    uint32_t nextFrameTime = 0;
    // Where the last frame was drawn in the image buffer; dispose puts the saved pixels back here.
    qrect frameRect;
    HOBJ saved = 0;
    uint8_t usePalette = 0, scale = 0, keepAspectRatio = 0, severalFrames = 0;
    bool noWindow;
    // forcedTransparent is set while the frame itself demands a transparent background, and
    // setProperty then leaves back alone. maskDirty tells copyPicture that the back buffer lacks
    // the newest frame.
    uint8_t timerRunning = 0, frameTransparent = 0, forcedTransparent = 0, maskDirty = 0;
    int16_t alignment = 0;
    qrect drawRect;
    // Set only around the first advance of new data, to make advance rebuild the buffers.
    bool loading = false;
    std::vector<uint8_t> data;
    GIFcanvas canvas;
    // When synchronised, a transparent frame is not redrawn from here; the parent is sent
    // ECOmsgGifDraw at the timer ticks instead.
    bool synchronised = false, synchronisedSetUp = false;
};

qrect gif::target() const
{
    // Without a window the area is the one drawToDc has stored.
    if (noWindow)
        return drawRect;
    qrect r;
    WNDgetClientRect(hwnd(), r);
    return r;
}

void gif::freeBuffers()
{
    GDIdeleteBitmap(imageBuffer);
    GDIdeleteBitmap(backBuffer);
    GDIdeleteBitmap(mask);
    // Cleared handles make a later bitmapDc null, so drawing is skipped instead of using a deleted
    // bitmap.
    imageBuffer = backBuffer = mask = 0;
}

void gif::buildBuffers(int32_t width, int32_t height)
{
    freeBuffers();
    // A bitmap needs at least one pixel each way, so an empty client area still gets a 1 by 1
    // buffer.
    bufferWidth = width > 0 ? width : 1;
    bufferHeight = height > 0 ? height : 1;
    imageBuffer = GDIcreateBitmap(bufferWidth, bufferHeight, 32);
    backBuffer = GDIcreateBitmap(bufferWidth, bufferHeight, 32);
    mask = GDIcreateBitmap(bufferWidth, bufferHeight, 1);
    const qrect all{0, 0, bufferWidth - 1, bufferHeight - 1};
    if (bitmapDc b(backBuffer); b.dc)
        GDIfillColour(b.dc, all, defaultColour);
    if (bitmapDc m(mask); m.dc)
        GDIfillColour(m.dc, all, maskClear);
    clearBuffer();
    resolvedBack = GDIgetRealColor(back);
}

void gif::clearBuffer()
{
    if (bitmapDc b(imageBuffer); b.dc)
        GDIfillColour(b.dc, qrect{0, 0, bufferWidth - 1, bufferHeight - 1}, back);
}

void gif::setTransparentBit(bool on)
{
    if (!hasWindow())
        return;
    // Only the one bit changes; the other extended styles are read and written back.
    const uint32_t style = WNDgetWindowLong(hwnd(), WNDlongExStyle);
    WNDsetWindowLong(hwnd(), WNDlongExStyle, on ? style | WNDexTransparent : style & ~WNDexTransparent);
}

void gif::stopTimer()
{
    if (timerRunning && hasWindow())
        WNDkillTimer(hwnd(), frameTimer);
    timerRunning = 0;
}

void gif::freeData()
{
    // The timer goes first, so no further ticks are asked for once the frames are gone.
    stopTimer();
    data.clear();
    picture = GIFpicture{};
    current = -1;
    canvas.make(0, 0);
    clearBuffer();
}

int32_t gif::setData(EXTCompInfo* info)
{
    // The old picture is dropped before the new data is looked at, so missing or refused data
    // leaves the component empty and answers 0.
    freeData();
    void* v = FRAMEparam1(info);
    if (!v)
        return 0;
    EXTfldval value(v);
    std::string bytes = value.getBinary();
    std::vector<uint8_t> copy(bytes.begin(), bytes.end());
    if (copy.empty() || !GIFwrap(copy))
        return 0;
    // The member takes the bytes only after wrapping has succeeded, so data is either empty or in
    // wrapped form.
    data = std::move(copy);
    if (hasWindow())
        WNDsetCursor(hwnd(), WNDcursorWait);
    loadFrames();
    if (hasWindow())
        WNDsetCursor(hwnd(), WNDcursorArrow);
    ECOupdatePropInsp(window, 0);
    return 1;
}

void gif::loadFrames()
{
    picture = GIFparse(data.data(), data.size());
    current = -1;
    // With no frames, current stays -1 and the drawing methods return early, though the data is
    // still held.
    if (picture.frames.empty())
        return;
    severalFrames = picture.frames.size() > 1;
    // The size of the largest frame lets one canvas serve all frames without being made again.
    canvas.make(picture.largestWidth, picture.largestHeight);
    imageWidth = picture.frames[0].width;
    imageHeight = picture.frames[0].height;
    loading = true;
    advance(true);
    loading = false;
    // A single frame never changes, so it gets no timer.
    if (animate && hasWindow() && severalFrames) {
        timerRunning = WNDsetTimer(hwnd(), frameTimer, interval);
        nextFrameTime = WNDtickCount();
    }
}

void gif::putOnCanvas(const GIFframe& f)
{
    frameTransparent = f.control && f.control->transparent();
    // A frame without colours of its own is shown with those already on the canvas.
    if (!f.colours.empty()) {
        canvas.setColours(f.colours, f.colourCount);
        if (frameTransparent) {
            // Read before the entry may be overwritten below; drawIntoBuffer later finds the
            // transparent pixels by this colour.
            transparentColour = canvas.colour(f.control->transparentIndex());
            // Transparent pixels show the background unless the window behind is to show.
            if (back != ECOcolourTransparent)
                canvas.setColour(f.control->transparentIndex(), GDIgetRealColor(back));
        }
    }
    // The rows go to the canvas's top left whatever the frame's offset; drawFrame applies the
    // offset when it places the rectangle.
    canvas.putRows(f.image);
}

void gif::advance(bool restart)
{
    // With 3 frames and current 2, 2 + 1 >= 3 wraps to frame 0. There must be at least one frame,
    // which callers check first.
    const bool wrap = restart || current < 0 || current + 1 >= int32_t(picture.frames.size());
    current = wrap ? 0 : current + 1;
    const GIFframe& f = picture.frames[size_t(current)];
    const bool transparent = f.control && f.control->transparent();
    if (hasWindow()) {
        // A transparent frame that is to stay in place lets the window behind show through,
        // whatever background was assigned.
        if (transparent && f.control->disposal() == disposeNone) {
            back = ECOcolourTransparent;
            clearBuffer();
            setTransparentBit(true);
            forcedTransparent = 1;
        } else {
            forcedTransparent = 0;
            setTransparentBit(false);
            if (transparent)
                back = assignedBack;
        }
        // Done after back is settled, because buildBuffers fills the image buffer with it and
        // records its real colour.
        if (loading) {
            qrect c = target();
            buildBuffers(c.right - c.left + 1, c.bottom - c.top + 1);
        }
    }
    // The canvas comes first: it supplies the pixels to draw and sets frameTransparent, on which
    // the choice of mask and redraw depends.
    putOnCanvas(f);
    drawFrame();
}

// Buffers made before the window had its size are made again at the client's size.
bool gif::fitBuffers()
{
    // Without a window, drawToDc has already made the buffers at the size it needs.
    if (!hasWindow())
        return false;
    const qrect c = target();
    const int32_t w = c.right - c.left + 1, h = c.bottom - c.top + 1;
    if (w == bufferWidth && h == bufferHeight)
        return false;
    buildBuffers(w, h);
    return true;
}

void gif::drawFrame(bool show)
{
    const GIFframe* f = frame();
    if (!f || canvas.empty())
        return;
    fitBuffers();
    const qrect t = target();
    qrect r{0, 0, imageWidth - 1, imageHeight - 1};
    // Scaling applies to single pictures only; the frames of an animation keep their own size and
    // offsets.
    const bool stretch = !severalFrames && scale;
    if (!stretch) {
        // An alignment that alignPicture does not know, such as 0, puts the picture at the top
        // left.
        if (!alignPicture(t, r, alignment))
            r = qrect{t.left, t.top, t.left + imageWidth - 1, t.top + imageHeight - 1};
        // So far r placed the whole image; now it becomes the frame's part of it. A 100 by 80
        // image centred in 200 by 200 starts at 50, 60, so a 20 by 10 frame at offset 10, 5 covers
        // 60 to 79 and 65 to 74.
        r = qrect{r.left + f->left, r.top + f->top, r.left + f->left + f->width - 1, r.top + f->top + f->height - 1};
    } else if (keepAspectRatio) {
        r = keepAspect(t, imageWidth, imageHeight);
        r = qrect{r.left + f->left, r.top + f->top, r.right + f->left, r.bottom + f->top};
    } else {
        r = t;
    }
    drawIntoBuffer(*f, r, stretch);
    // Setting the animate property can start a timer for a single picture too; it ends here.
    if (!severalFrames)
        stopTimer();
    if (!hasWindow() || !show)
        return;
    if (!transparentNow()) {
        WNDinvalidateRect(hwnd(), nullptr);
        WNDupdateWindow(hwnd());
    } else {
        // A transparent picture needs what lies behind it drawn as well, so the redraw includes
        // the parent, unless the parent does the drawing itself.
        maskDirty = 1;
        if (!synchronised)
            WNDredrawWindow(hwnd(), nullptr, redrawWithParent);
    }
}

// Steps 3 to 6 of a frame: the area kept for disposal, the frame's rectangle, the mask, and the
// canvas drawn through the rectangle. The image buffer is let go before the window shows it.
void gif::drawIntoBuffer(const GIFframe& frame, qrect r, bool stretch)
{
    const GIFframe* f = &frame;
    bitmapDc image(imageBuffer);
    // The pixels must be copied before the frame covers them; dispose puts them back when the
    // frame's time is over.
    if (f->control && f->control->disposal() == disposePrevious && image.dc) {
        GDIdeleteBitmap(saved);
        saved = GDIcreateBitmap(r.right - r.left + 1, r.bottom - r.top + 1, 32);
        if (bitmapDc s(saved); s.dc)
            GDIcopyBits(image.dc, s.dc, r, qrect{0, 0, r.right - r.left, r.bottom - r.top}, 0);
    }
    if (severalFrames) {
        r.right -= 1;
        r.bottom -= 1;
    }
    frameRect = r;
    // Clears the whole mask, so that the transparent pixels of the frame before do not linger.
    if (transparentNow())
        if (bitmapDc m(mask); m.dc)
            GDIfillColour(m.dc, qrect{0, 0, bufferWidth - 1, bufferHeight - 1}, maskClear);
    if (image.dc) {
        qrect clip;
        GDIgetClipRect(image.dc, clip);
        // The canvas may be larger than this frame and still hold pixels of earlier ones at its
        // right and bottom. Clipping to the frame's rectangle keeps them out of the buffer, and
        // the former clip is restored afterwards.
        GDIintersectClipRect(image.dc, r);
        GDIdrawPicture(image.dc, canvas.bytes().data(), int32_t(canvas.bytes().size()), 0, stretch ? r :
                       qrect{r.left, r.top, r.left + canvas.width() - 1, r.top + canvas.height() - 1}, 0);
        GDIsetClipRect(image.dc, &clip);
        // The mask is made from the pixels just drawn, so this has to follow GDIdrawPicture.
        if (transparentNow())
            GDImakeMask(image.dc, r, mask, r, transparentColour);
    }
}

void gif::dispose()
{
    // Works on the frame being left, so it must run before advance changes current.
    const GIFframe* f = frame();
    if (!f || !f->control)
        return;
    if (f->control->disposal() == disposeBackground) {
        clearBuffer();
    } else if (f->control->disposal() == disposePrevious && saved) {
        // The saved bitmap starts at 0, 0: a frameRect from 60 to 79 is filled from its columns 0
        // to 19.
        if (bitmapDc s(saved), image(imageBuffer); s.dc && image.dc)
            GDIcopyBits(s.dc, image.dc, qrect{0, 0, frameRect.right - frameRect.left, frameRect.bottom - frameRect.top},
                        frameRect, 0);
        GDIdeleteBitmap(saved);
        saved = 0;
    }
}

// The frame is due when the tick count has reached its time: a delay of 0 advances at every tick.
void gif::tick()
{
    if (!frame())
        return;
    const uint32_t now = WNDtickCount();
    // The signed difference stays right when the 32-bit tick count wraps: now 5 and a due time of
    // 0xFFFFFFFB give 10, which is due.
    if (int32_t(now - nextFrameTime) >= 0) {
        dispose();
        const int32_t before = current;
        advance(false);
        if (current == before)
            drawFrame();
        const GIFframe* f = frame();
        // GIF delays are in hundredths of a second and ticks in milliseconds, so a delay of 12
        // adds 120. Frames change only on a timer tick, so the real time is rounded up to the next
        // one.
        nextFrameTime = now + (f->control ? 10u * uint32_t(f->control->delay()) : 0u);
    }
    // Sent at each tick that has a frame, whether or not the frame changed.
    if (synchronised)
        WNDsendMessage(WNDgetParent(hwnd()), ECOmsgGifDraw, 0, intptr_t(window));
}

void gif::copyPicture(HDC to, const qrect& r)
{
    const qrect src{0, 0, bufferWidth - 1, bufferHeight - 1};
    if (transparentNow()) {
        // The image is drawn through the mask once per new frame; further paints just copy the
        // finished back buffer.
        if (maskDirty) {
            if (bitmapDc b(backBuffer); b.dc)
                GDIdrawBitmap(b.dc, imageBuffer, mask, &src, src, 0);
            maskDirty = 0;
        }
        if (bitmapDc b(backBuffer); b.dc)
            GDIcopyBits(b.dc, to, src, r, 0);
        return;
    }
    if (bitmapDc i(imageBuffer); i.dc)
        GDIcopyBits(i.dc, to, src, r, 0);
}

void gif::paint()
{
    WNDpaintStruct ps;
    HDC dc = WNDbeginPaint(hwnd(), ps);
    qrect client;
    WNDgetClientRect(hwnd(), client);
    // Only into the buffers here: the window is being painted.
    if (fitBuffers() || (!transparentNow() && GDIgetRealColor(back) != resolvedBack)) {
        buildBuffers(client.right - client.left + 1, client.bottom - client.top + 1);
        drawFrame(false);
    }
    qrect tip;
    // Leaves out the tooltip's area, so that repeated painting of an animation does not draw over
    // it.
    if (animate && ECOgetToolTipRect(window, tip))
        GDIexcludeClipRect(dc, tip);
    if (dc)
        copyPicture(dc, client);
    // Must follow each WNDbeginPaint, even when no context came back, or the window stays marked
    // for painting.
    WNDendPaint(hwnd(), ps);
}

int32_t gif::drawToDc(EXTCompInfo* info, intptr_t lParam)
{
    void* v = FRAMEparam1(info);
    // Data passed along replaces the held picture; without it, the present one is drawn.
    if (v && EXTfldval(v).dataSize() > 0)
        setData(info);
    if (!frame() || !lParam)
        return 0;
    ECOdrawRecord record;
    std::memcpy(&record, reinterpret_cast<const void*>(lParam), sizeof record);
    const qrect r{record.left, record.top, record.right, record.bottom};
    // The same size moved to the origin: a record from 10 to 109 becomes 0 to 99, and the buffers
    // are made 100 wide.
    drawRect = qrect{0, 0, r.right - r.left, r.bottom - r.top};
    const GIFframe& first = picture.frames[0];
    const bool overDefault = first.control && first.control->transparent() && first.control->disposal() == disposeNone;
    const uint32_t keep = back;
    // There is no window behind to show through here, so the default colour stands in for the
    // background until the copy is made.
    if (overDefault)
        back = defaultColour;
    buildBuffers(drawRect.right + 1, drawRect.bottom + 1);
    const bool wasNoWindow = noWindow;
    // While this is set, target returns drawRect, and advance and drawFrame leave the real
    // window's style and contents alone.
    noWindow = true;
    current = -1;
    advance(true);
    noWindow = wasNoWindow;
    if (bitmapDc i(imageBuffer); i.dc && record.dc)
        GDIcopyBits(i.dc, static_cast<HDC>(record.dc), drawRect, r, 0);
    back = keep;
    return 1;
}

void gif::redrawFrame()
{
    // A still picture goes back to its first frame, while an animated one keeps its place.
    if (!animate && frame())
        advance(true);
    clearBuffer();
    if (frame())
        drawFrame();
}

int32_t gif::setProperty(EXTCompInfo*, int32_t id, EXTfldval& value)
{
    const int32_t n = value.getLong();
    switch (id) {
    case propBack:
        // The current frame dictates the background, so the new value is not taken.
        if (forcedTransparent)
            return 1;
        back = assignedBack = uint32_t(n);
        if (back != ECOcolourTransparent || !frameTransparent) {
            setTransparentBit(false);
            // Without a mask transparentNow is false, and painting comes straight from the image
            // buffer.
            GDIdeleteBitmap(mask);
            mask = 0;
        } else {
            setTransparentBit(true);
        }
        if (ECOisDesign(window) && ECOisSetup(window))
            WNDinvalidateRect(hwnd(), nullptr);
        break;
    // Shares the alignment member with propAlign, so whichever is set last wins; 0 means the top
    // left.
    case propCenter: alignment = n == 1 ? alignCentre : 0; break;
    case propAnimate: {
        const uint8_t on = n == 1;
        // Setting the same value again leaves the timer untouched.
        if (on != animate && hasWindow()) {
            if (on)
                timerRunning = WNDsetTimer(hwnd(), frameTimer, interval);
            else
                stopTimer();
        }
        animate = on;
        return 1;
    }
    case propUsePalette: usePalette = n == 1; break;
    case propScale: scale = n == 1; break;
    case propKeepAspect: keepAspectRatio = n != 0; break;
    case propAlign: alignment = int16_t(n); break;
    case propDefault: {
        defaultColour = uint32_t(n);
        const qrect c = target();
        // The default colour fills the back buffer, which therefore has to be made again; the
        // picture then restarts at its first frame.
        buildBuffers(c.right - c.left + 1, c.bottom - c.top + 1);
        if (frame())
            advance(true);
        return 1;
    }
    default: return 1;
    }
    // Reached by the cases that break; those that return have done their own drawing or need none.
    redrawFrame();
    return 1;
}

int32_t gif::getProperty(EXTCompInfo* info, int32_t id)
{
    switch (id) {
    // Reports the assigned colour, so a transparency forced by a frame does not show in the
    // property.
    case propBack: returnLong(info, int32_t(assignedBack)); return 1;
    // Only 17 counts as centred: 1092 places the picture in the same spot but reads as false.
    case propCenter: returnBool(info, alignment == alignCentre); return 1;
    case propAnimate: returnBool(info, animate); return 1;
    case propUsePalette: returnBool(info, usePalette); return 1;
    case propScale: returnBool(info, scale); return 1;
    case propImageWidth: returnLong(info, imageWidth); return 1;
    case propImageHeight: returnLong(info, imageHeight); return 1;
    case propKeepAspect: returnBool(info, keepAspectRatio); return 1;
    case propAlign: returnLong(info, alignment); return 1;
    case propDefault: returnLong(info, int32_t(defaultColour)); return 1;
    default: returnEmpty(info); return 1;
    }
}

// True means that answer holds the result; false leaves the message to the caller.
bool gif::message(uint32_t message, intptr_t wParam, intptr_t lParam, EXTCompInfo* info, int32_t& answer)
{
    switch (message) {
    case eECOmessSetData: answer = setData(info); return true;
    case eECOmessGetData: {
        answer = data.empty() ? 0 : 1;
        if (answer) {
            EXTfldval v;
            v.setData(fftPicture, data.data(), int32_t(data.size()), 255);
            ECOaddParam(info, v, 0, 0, 0, 0, 0);
        }
        return true;
    }
    case eECOmessCompareData: {
        void* v = FRAMEparam1(info);
        if (data.empty() || !v) {
            answer = 0;
            return true;
        }
        const std::string other = EXTfldval(v).getBinary();
        // Answers 1 for equal and 2 for different, with 0 above when there is nothing to compare.
        // The sizes are compared first, so memcmp stays within both blocks.
        answer = other.size() == data.size() && std::memcmp(other.data(), data.data(), data.size()) == 0 ? 1 : 2;
        return true;
    }
    case eECOmessGetDataSize:
        answer = data.empty() ? 0 : 1;
        // The size is written only when there is data and the caller gave a place for it.
        if (answer && lParam)
            *reinterpret_cast<int32_t*>(lParam) = int32_t(data.size());
        return true;
    case eECOmessDrawToDC: answer = drawToDc(info, lParam); return true;
    case eECOmessSetupState:
        if (wParam == 1)
            drawFrame();
        return false;
    case WM_PAINT: paint(); answer = 0; return true;
    case WM_WINDOWPOSCHANGED:
        // When synchronised, the buffers are left to ECOmsgGifDraw.
        if (!synchronised) {
            const qrect c = target();
            buildBuffers(c.right - c.left + 1, c.bottom - c.top + 1);
            if (frame())
                advance(true);
        }
        return false;
    case WM_TIMER:
        if (uint32_t(wParam) != frameTimer)
            return false;
        tick();
        answer = 0;
        return true;
    case ECOmsgGifSync:
        synchronised = wParam != 0;
        // Switching either way makes the next ECOmsgGifDraw rebuild the buffers and start again at
        // the first frame.
        synchronisedSetUp = false;
        answer = 1;
        return true;
    case ECOmsgGifDraw: {
        if (!synchronisedSetUp) {
            const qrect c = target();
            buildBuffers(c.right - c.left + 1, c.bottom - c.top + 1);
            if (frame())
                advance(true);
            synchronisedSetUp = true;
        }
        if (lParam) {
            ECOdrawRecord record;
            std::memcpy(&record, reinterpret_cast<const void*>(lParam), sizeof record);
            if (record.dc)
                copyPicture(static_cast<HDC>(record.dc), qrect{record.left, record.top, record.right, record.bottom});
        }
        answer = 1;
        return true;
    }
    default: return false;
    }
}

FRAMEinstance* make(EXTCompInfo*, intptr_t window, intptr_t wParam)
{
    // A nonzero low byte of wParam asks for an instance without a window.
    const bool noWindow = (wParam & 0xFF) != 0;
    auto* g = new gif(window, noWindow);
    if (!noWindow) {
        WNDsetWindowLong(HWIN(window), WNDlongExStyle,
                         WNDgetWindowLong(HWIN(window), WNDlongExStyle) | WNDexComponent);
        // A window's size is known now; without one, the buffers wait until drawToDc knows the
        // area.
        const qrect c = g->target();
        g->buildBuffers(c.right - c.left + 1, c.bottom - c.top + 1);
    }
    return g;
}

bool library(intptr_t, uint32_t message, intptr_t, intptr_t, EXTCompInfo*, int32_t& answer)
{
    switch (message) {
    case eECOmessConnect:
    case eECOmessCanDrawToDC:
    // Answering 1 tells Windows that the background is dealt with, which avoids flicker, since
    // paint covers the client area itself.
    case WM_ERASEBKGND: answer = 1; return true;
    default: return false;
    }
}

FRAMEcomponent describe()
{
    FRAMEcomponent s;
    s.groupNameId = 3001;
    s.version = version;
    s.properties = properties;
    s.propertyCount = int32_t(std::size(properties));
    s.make = make;
    s.library = library;
    return s;
}

// Built during static initialisation; it points to the properties table, which lives as long as
// the program.
const FRAMEcomponent gifComponent = describe();

}  // namespace

}  // namespace klpw

FRAMEexport int32_t GenericWndProc(intptr_t window, uint32_t message, intptr_t wParam, intptr_t lParam,
                                   EXTCompInfo* info)
{
    return klpw::FRAMEprocedure(klpw::gifComponent, window, message, wParam, lParam, info);
}
