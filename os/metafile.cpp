// os/metafile: the metafile players (see metafile.h).
#include "os/metafile.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "os/bitmap.h"
#include "os/metafilepath.h"
#include "os/codepage.h"
#include "os/font.h"
#include "os/objects.h"

namespace os {

namespace {

using mf::arcPoints;
using mf::ellipsePoints;
using mf::flattenBeziers;
using mf::Path;

// --- The older format: 16-bit records ---

constexpr uint32_t placeableKey = 0x9AC6CDD7;
constexpr size_t placeableSize = 22;
constexpr size_t wmfHeaderSize = 18;
constexpr size_t wmfRecordHeader = 6;  // size in words (32-bit), function (16-bit)

// Record functions: the low byte names the call, the high byte is the
// number of 16-bit parameters it was recorded with.
enum WmfFunction : uint16_t {
    WmfEof = 0x0000,
    WmfSaveDc = 0x001E,
    WmfSetBkMode = 0x0102,
    WmfSetMapMode = 0x0103,
    WmfSetRop2 = 0x0104,
    WmfSetPolyFillMode = 0x0106,
    WmfSetStretchMode = 0x0107,
    WmfSetTextCharExtra = 0x0108,
    WmfRestoreDc = 0x0127,
    WmfInvertRegion = 0x012A,
    WmfPaintRegion = 0x012B,
    WmfSelectClipRegion = 0x012C,
    WmfSelectObject = 0x012D,
    WmfSetTextAlign = 0x012E,
    WmfDibCreatePatternBrush = 0x0142,
    WmfDeleteObject = 0x01F0,
    WmfSetBkColor = 0x0201,
    WmfSetTextColor = 0x0209,
    WmfSetWindowOrg = 0x020B,
    WmfSetWindowExt = 0x020C,
    WmfSetViewportOrg = 0x020D,
    WmfSetViewportExt = 0x020E,
    WmfOffsetWindowOrg = 0x020F,
    WmfOffsetViewportOrg = 0x0211,
    WmfLineTo = 0x0213,
    WmfMoveTo = 0x0214,
    WmfOffsetClipRgn = 0x0220,
    WmfFillRegion = 0x0228,
    WmfCreatePen = 0x02FA,
    WmfCreateFont = 0x02FB,
    WmfCreateBrush = 0x02FC,
    WmfPolygon = 0x0324,
    WmfPolyline = 0x0325,
    WmfExcludeClip = 0x0415,
    WmfIntersectClip = 0x0416,
    WmfFrameRegion = 0x0429,
    WmfEllipse = 0x0418,
    WmfRectangle = 0x041B,
    WmfFloodFill = 0x0419,
    WmfSetPixel = 0x041F,
    WmfTextOut = 0x0521,
    WmfPolyPolygon = 0x0538,
    WmfExtFloodFill = 0x0548,
    WmfRoundRect = 0x061C,
    WmfArc = 0x0817,
    WmfPie = 0x081A,
    WmfChord = 0x0830,
    WmfExtTextOut = 0x0A32,
    WmfDibBitBlt = 0x0940,
    WmfDibStretchBlt = 0x0B41,
    WmfStretchDib = 0x0F43,
    WmfSetDibToDev = 0x0D33,
    WmfCreateRegion = 0x06FF,
};

// --- The enhanced format: 32-bit records ---

constexpr uint32_t emfSignature = 0x464D4520;
constexpr uint32_t emfStockFlag = 0x80000000;
constexpr size_t emfHeaderMin = 88;

enum EmfRecord : uint32_t {
    EmrHeader = 1,
    EmrPolyBezier = 2,
    EmrPolygon = 3,
    EmrPolyline = 4,
    EmrPolyBezierTo = 5,
    EmrPolylineTo = 6,
    EmrPolyPolyline = 7,
    EmrPolyPolygon = 8,
    EmrSetWindowExt = 9,
    EmrSetWindowOrg = 10,
    EmrSetViewportExt = 11,
    EmrSetViewportOrg = 12,
    EmrEof = 14,
    EmrSetPixel = 15,
    EmrSetMapMode = 17,
    EmrSetBkMode = 18,
    EmrSetPolyFillMode = 19,
    EmrSetRop2 = 20,
    EmrSetStretchMode = 21,
    EmrSetTextAlign = 22,
    EmrSetTextColor = 24,
    EmrSetBkColor = 25,
    EmrMoveTo = 27,
    EmrExcludeClip = 29,
    EmrIntersectClip = 30,
    EmrSaveDc = 33,
    EmrRestoreDc = 34,
    EmrSetWorldTransform = 35,
    EmrModifyWorldTransform = 36,
    EmrSelectObject = 37,
    EmrCreatePen = 38,
    EmrCreateBrush = 39,
    EmrDeleteObject = 40,
    EmrEllipse = 42,
    EmrRectangle = 43,
    EmrRoundRect = 44,
    EmrArc = 45,
    EmrChord = 46,
    EmrPie = 47,
    EmrAngleArc = 41,
    EmrExtFloodFill = 53,
    EmrLineTo = 54,
    EmrArcTo = 55,
    EmrPolyDraw = 56,
    EmrSetArcDirection = 57,
    EmrBeginPath = 59,
    EmrEndPath = 60,
    EmrCloseFigure = 61,
    EmrFillPath = 62,
    EmrStrokeAndFillPath = 63,
    EmrStrokePath = 64,
    EmrSelectClipPath = 67,
    EmrAbortPath = 68,
    EmrFillRgn = 71,
    EmrFrameRgn = 72,
    EmrInvertRgn = 73,
    EmrPaintRgn = 74,
    EmrExtSelectClipRgn = 75,
    EmrCreateFont = 82,
    EmrBitBlt = 76,
    EmrStretchBlt = 77,
    EmrSetDiBitsToDevice = 80,
    EmrStretchDiBits = 81,
    EmrExtTextOutA = 83,
    EmrExtTextOutW = 84,
    EmrPolygon16 = 86,
    EmrPolyline16 = 87,
    EmrPolyBezier16 = 85,
    EmrPolyBezierTo16 = 88,
    EmrPolylineTo16 = 89,
    EmrPolyPolyline16 = 90,
    EmrPolyPolygon16 = 91,
    EmrPolyDraw16 = 92,
    EmrCreateMonoBrush = 93,
    EmrCreateDibPatternBrush = 94,
    EmrExtCreatePen = 95,
};

// Sizes within the font records: the 32-byte face of the older format, the
// 32 wide characters of the enhanced one.
constexpr size_t faceBytes = 32;
constexpr size_t faceChars = 32;
constexpr int wmfTextOptionsWithRect = TextOpaque | TextClipped;
constexpr int floodToBorder = 0;  // fill up to the colour given (1: over the colour given)

uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
int16_t s16(const uint8_t* p) { return int16_t(le16(p)); }
int32_t s32(const uint8_t* p) { return int32_t(le32(p)); }
Color colorAt(const uint8_t* p) { return rgb(p[0], p[1], p[2]); }

// The objects a metafile makes, by the slot it gives them. A region of the older format is no
// drawing object: its slot holds a mark, and the region is kept beside the slots.
constexpr Handle regionMark = 0xFFFFFFFF;

struct ObjectTable {
    std::vector<Handle> slots;
    std::map<size_t, Region> regions;
    ~ObjectTable()
    {
        for (Handle h : slots)
            if (h && h != regionMark)
                deleteObject(h);
    }
    // The older format puts a new object into the first free slot.
    size_t addFirstFree(Handle h)
    {
        if (!h)
            return slots.size();
        for (size_t i = 0; i < slots.size(); i++)
            if (!slots[i]) {
                slots[i] = h;
                return i;
            }
        slots.push_back(h);
        return slots.size() - 1;
    }
    void addRegion(Region r) { regions[addFirstFree(regionMark)] = std::move(r); }
    const Region* region(size_t i) const
    {
        auto it = regions.find(i);
        return it == regions.end() ? nullptr : &it->second;
    }
    void put(size_t i, Handle h)
    {
        if (!h)
            return;
        if (i >= slots.size())
            slots.resize(i + 1, 0);
        if (slots[i] && slots[i] != regionMark)
            deleteObject(slots[i]);
        slots[i] = h;
    }
    Handle at(size_t i) const { return i < slots.size() && slots[i] != regionMark ? slots[i] : 0; }
    void remove(size_t i)
    {
        if (i < slots.size() && slots[i]) {
            if (slots[i] != regionMark)
                deleteObject(slots[i]);
            slots[i] = 0;
            regions.erase(i);
        }
    }
};

// Saves the context's state and puts it back, and lets go of the metafile's
// objects before they are deleted.
class StateGuard {
public:
    explicit StateGuard(Dc& dc) : dc_(dc), level_(dc.saveState()) {}
    ~StateGuard() { dc_.restoreState(level_); }

private:
    Dc& dc_;
    int level_;
};

Handle makeBrush(uint32_t style, Color c, uint32_t hatch)
{
    switch (style) {
    case BrushSolid: return createSolidBrush(c);
    case BrushNull: return stockObject(StockNullBrush);
    case BrushHatched: return createHatchBrush(int(hatch), c);
    default: return createSolidBrush(c);  // patterns recorded as bits are not kept here
    }
}

// A device-independent bitmap recorded in a metafile: a header of 40 bytes or more, its colour
// table for 8 bits a pixel or fewer, and its rows, plain or run-length coded (8 or 4 bits a
// pixel, stored bottom-up); coded rows are decoded into the bitmap's own buffer. False when it is
// not one that can be drawn, or its rows run past the bytes given.
struct Dib {
    ImageLayout layout;
    const uint8_t* rows = nullptr;
    std::vector<uint8_t> decoded;
    Dib() = default;
    Dib(const Dib&) = delete;  // rows may point into decoded
    Dib& operator=(const Dib&) = delete;
};

constexpr uint32_t dibHeaderMin = 40, dibUncompressed = 0, dibRle8 = 1, dibRle4 = 2;
// Coded bitmaps are decoded whole; beyond this many bytes they are not drawn.
constexpr size_t largestDecodedDib = size_t(1) << 26;

bool dibHeader(const uint8_t* h, size_t n, Dib& d, size_t& tableBytes, uint32_t& coding)
{
    if (n < dibHeaderMin || le32(h) < dibHeaderMin || le32(h) > n)
        return false;
    const int32_t w = s32(h + 4), ht = s32(h + 8);
    const int bpp = le16(h + 14);
    coding = le32(h + 16);
    const bool coded = (coding == dibRle8 && bpp == 8) || (coding == dibRle4 && bpp == 4);
    if (w <= 0 || ht == 0 || ht == INT32_MIN || (coding != dibUncompressed && !coded) || (coded && ht < 0) ||
        (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32))
        return false;
    d.layout.width = w;
    d.layout.height = ht < 0 ? -ht : ht;
    d.layout.topDown = ht < 0;
    d.layout.bpp = bpp;
    size_t colours = 0;
    if (bpp <= 8) {
        colours = le32(h + 32);
        if (colours == 0 || colours > (size_t(1) << bpp))
            colours = size_t(1) << bpp;
    }
    d.layout.colorCount = colours;
    tableBytes = colours * 4;
    if (le32(h) + tableBytes > n)
        return false;
    d.layout.colors = colours ? h + le32(h) : nullptr;
    return true;
}

// Run-length coded rows (bottom row first): a count and a pixel (or two alternating 4-bit
// pixels) repeated; or 0 and: 0 the end of a row, 1 the end of the bitmap, 2 a move right and
// up by the next two bytes, more a run of that many pixels as they are, padded to 16 bits.
// Pixels never given stay 0. False when the coded bytes end early or move out of the bitmap.
bool decodeRle(const uint8_t* src, size_t n, Dib& d)
{
    const ImageLayout& l = d.layout;
    if (l.imageSize() > largestDecodedDib)
        return false;
    d.decoded.assign(l.imageSize(), 0);
    const bool four = l.bpp == 4;
    int32_t x = 0, y = 0;  // y: rows from the bottom
    auto put = [&](uint8_t index) {
        if (x >= l.width || y >= l.height)
            return;
        uint8_t* row = d.decoded.data() + size_t(y) * l.stride();
        if (four)
            row[x / 2] |= uint8_t((x & 1) ? index & 0x0F : index << 4);
        else
            row[x] = index;
        ++x;
    };
    for (size_t at = 0; at + 2 <= n;) {
        const uint8_t count = src[at], value = src[at + 1];
        at += 2;
        if (count) {
            for (int i = 0; i < count; i++)
                put(four ? uint8_t((i & 1) ? value & 0x0F : value >> 4) : value);
            continue;
        }
        if (value == 0) {
            x = 0, ++y;
        } else if (value == 1) {
            return true;
        } else if (value == 2) {
            if (at + 2 > n)
                return false;
            x += src[at], y += src[at + 1];
            at += 2;
        } else {
            const size_t bytes = four ? (size_t(value) + 1) / 2 : value;
            if (at + bytes > n)
                return false;
            for (int i = 0; i < value; i++)
                put(four ? uint8_t((i & 1) ? src[at + size_t(i) / 2] & 0x0F : src[at + size_t(i) / 2] >> 4)
                         : src[at + size_t(i)]);
            at += (bytes + 1) & ~size_t(1);
        }
        if (y >= l.height)
            return true;
    }
    return true;
}

// The header with its table, and the rows elsewhere (the enhanced format's records).
bool dibAt(const uint8_t* header, size_t headerBytes, const uint8_t* rows, size_t rowBytes, Dib& d)
{
    size_t table = 0;
    uint32_t coding = dibUncompressed;
    if (!dibHeader(header, headerBytes, d, table, coding) || d.layout.width > (1 << 16) || d.layout.height > (1 << 16))
        return false;
    if (coding != dibUncompressed) {
        if (!decodeRle(rows, rowBytes, d))
            return false;
        d.rows = d.decoded.data();
        return true;
    }
    if (d.layout.imageSize() > rowBytes)
        return false;
    d.rows = rows;
    return true;
}

// The header, table and rows one after the other (the older format's records).
bool dibPacked(const uint8_t* p, size_t n, Dib& d)
{
    size_t table = 0;
    uint32_t coding = dibUncompressed;
    if (!dibHeader(p, n, d, table, coding))
        return false;
    const size_t at = le32(p) + table;
    return dibAt(p, n, p + at, n - at, d);
}

// Draws the source rectangle of the bitmap (x, y from its bottom row for a bitmap stored
// bottom-up, as the records count) into the destination.
void drawDib(Dc& dc, const Dib& d, const Rect& dst, int32_t sx, int32_t sy, int32_t sw, int32_t sh, uint32_t rop)
{
    if (sw <= 0 || sh <= 0)
        return;
    int32_t top = d.layout.topDown ? sy : d.layout.height - sy - sh;
    stretchImage(dc, dst, Rect{sx, top, sx + sw, top + sh}, d.layout, d.rows, Rop3(rop));
}

// A brush tiled with a recorded bitmap: in its own colours, or (mono) in the context's text
// colour for its 0 bits and background colour for its 1 bits. 0 for a bitmap too big to tile.
constexpr int64_t largestPatternPixels = 1 << 20;

Handle dibBrush(const Dib& d, bool mono)
{
    const int32_t w = d.layout.width, h = d.layout.height;
    if (int64_t(w) * h > largestPatternPixels)
        return 0;
    const Handle bitmap = createBitmap(w, h, mono ? 1 : 32);
    if (!bitmap)
        return 0;
    {
        std::unique_ptr<Dc> mem = Dc::memory();
        mem->selectObject(bitmap);
        stretchImage(*mem, Rect{0, 0, w, h}, Rect{0, 0, w, h}, d.layout, d.rows, kSrcCopy);
    }
    const Handle brush = createPatternBrush(bitmap);
    deleteObject(bitmap);
    return brush;
}

bool wmfHeaderAt(const uint8_t* p, size_t len)
{
    if (len < wmfHeaderSize)
        return false;
    uint16_t type = le16(p), words = le16(p + 2), version = le16(p + 4);
    return (type == 1 || type == 2) && words == wmfHeaderSize / 2 && (version == 0x100 || version == 0x300);
}

size_t wmfStart(const uint8_t* bits, size_t len)
{
    if (len >= placeableSize && le32(bits) == placeableKey)
        return placeableSize;
    return 0;
}

// Parameters of a record of the older format; reading past them answers 0.
struct WmfParams {
    const uint8_t* p;
    size_t words;
    int16_t operator[](size_t i) const { return i < words ? s16(p + 2 * i) : int16_t(0); }
    uint16_t u(size_t i) const { return uint16_t((*this)[i]); }
    Color color(size_t i) const
    {
        return i + 1 < words ? rgb(p[2 * i], p[2 * i + 1], p[2 * i + 2]) : Color(0);
    }
    const uint8_t* bytes(size_t i) const { return p + 2 * i; }
    size_t bytesFrom(size_t i) const { return i < words ? 2 * (words - i) : 0; }
};

std::u32string cp1252Text(const uint8_t* s, size_t n)
{
    std::u32string out;
    out.reserve(n);
    for (size_t i = 0; i < n; i++)
        out += cp1252ToUnicode(s[i]);
    return out;
}

Rect wmfRect(const WmfParams& a, size_t at)  // bottom, right, top, left
{
    return Rect{a[at + 3], a[at + 2], a[at + 1], a[at]};
}

void wmfFont(ObjectTable& objects, const WmfParams& a)
{
    FontSpec f;
    f.height = a[0];
    f.width = a[1];
    f.escapement = a[2];
    f.weight = a[4];
    const uint8_t* b = a.bytes(5);
    if (a.bytesFrom(5) < 8)
        return;
    f.italic = b[0] != 0;
    f.underline = b[1] != 0;
    f.strikeOut = b[2] != 0;
    f.charset = b[3];
    f.quality = b[6];
    f.pitchAndFamily = b[7];
    size_t room = std::min(faceBytes, a.bytesFrom(9));
    const uint8_t* face = a.bytes(9);
    for (size_t i = 0; i < room && face[i]; i++)
        f.face += char(face[i]);
    objects.addFirstFree(createFont(f));
}

// A region of the older format: its header (22 bytes, the bounds last), then its scans, each a
// count of x coordinates, its top and bottom, that many left and right ends, and the count again.
// Logical coordinates; the answer is in the context's device coordinates. False when damaged.
bool wmfRegion(const Dc& dc, const WmfParams& a, Region& out)
{
    constexpr size_t headerBytes = 22, scansAt = 10;
    const size_t bytes = a.bytesFrom(0);
    if (bytes < headerBytes)
        return false;
    const uint8_t* p = a.bytes(0);
    const size_t scans = le16(p + scansAt);
    std::vector<Rect> rects;
    size_t at = headerBytes;
    for (size_t k = 0; k < scans; k++) {
        if (at + 6 > bytes)
            return false;
        const size_t ends = le16(p + at);
        const int16_t top = s16(p + at + 2), bottom = s16(p + at + 4);
        if ((ends & 1) || at + 6 + 2 * ends + 2 > bytes)
            return false;
        for (size_t e = 0; e < ends; e += 2)
            rects.push_back(dc.toDevice(Rect{s16(p + at + 6 + 2 * e), top, s16(p + at + 8 + 2 * e), bottom}));
        at += 6 + 2 * ends + 2;
    }
    out = Region::fromRects(rects.data(), rects.size());
    return true;
}

void wmfRecord(Dc& dc, ObjectTable& objects, uint16_t fn, const WmfParams& a)
{
    switch (fn) {
    case WmfSaveDc: dc.saveState(); break;
    case WmfRestoreDc: dc.restoreState(a[0]); break;
    case WmfSetBkMode: dc.setBkMode(a[0]); break;
    case WmfSetMapMode: dc.setMapMode(a[0]); break;
    case WmfSetRop2: dc.setRop2(a[0]); break;
    case WmfSetPolyFillMode: dc.setPolyFillMode(a[0]); break;
    case WmfSetStretchMode: dc.setStretchMode(a[0]); break;
    case WmfSetTextAlign: dc.setTextAlign(a.u(0)); break;
    case WmfSetBkColor: dc.setBkColor(a.color(0)); break;
    case WmfSetTextColor: dc.setTextColor(a.color(0)); break;
    case WmfSetWindowOrg: dc.setWindowOrigin(Point{a[1], a[0]}); break;
    case WmfSetWindowExt: dc.setWindowExtent(Size{a[1], a[0]}); break;
    case WmfSetViewportOrg: dc.setViewportOrigin(Point{a[1], a[0]}); break;
    case WmfSetViewportExt: dc.setViewportExtent(Size{a[1], a[0]}); break;
    case WmfOffsetWindowOrg: {
        Point o = dc.windowOrigin();
        dc.setWindowOrigin(Point{o.x + a[1], o.y + a[0]});
        break;
    }
    case WmfOffsetViewportOrg: dc.offsetViewportOrigin(a[1], a[0]); break;
    case WmfOffsetClipRgn: dc.offsetClip(a[1], a[0]); break;
    case WmfMoveTo: dc.moveTo(a[1], a[0]); break;
    case WmfLineTo: dc.lineTo(a[1], a[0]); break;
    case WmfSelectObject:
        if (Handle h = objects.at(a.u(0)))
            dc.selectObject(h);
        else if (const Region* rgn = objects.region(a.u(0)))
            dc.selectClip(rgn);  // a region selected is the clip
        break;
    case WmfSelectClipRegion:
        if (const Region* rgn = objects.region(a.u(0)))
            dc.selectClip(rgn);
        break;
    case WmfCreateRegion: {
        Region rgn;
        if (wmfRegion(dc, a, rgn))
            objects.addRegion(std::move(rgn));
        else
            objects.addFirstFree(regionMark);  // the slot is taken all the same: later numbers hold
        break;
    }
    case WmfFillRegion:
        if (const Region* rgn = objects.region(a.u(0)))
            if (Handle brush = objects.at(a.u(1)))
                dc.fillRegion(*rgn, brush);
        break;
    case WmfFrameRegion:
        if (const Region* rgn = objects.region(a.u(0)))
            if (Handle brush = objects.at(a.u(1)))
                dc.frameRegion(*rgn, brush, std::max(1, dc.toDeviceX(a[3])), std::max(1, dc.toDeviceY(a[2])));
        break;
    case WmfInvertRegion:
        if (const Region* rgn = objects.region(a.u(0)))
            dc.invertRegion(*rgn);
        break;
    case WmfPaintRegion:
        if (const Region* rgn = objects.region(a.u(0)))
            dc.paintRegion(*rgn);
        break;
    case WmfDibCreatePatternBrush: {
        // style, colour usage, the bitmap
        Dib d;
        const Handle brush = dibPacked(a.bytes(2), a.bytesFrom(2), d) ? dibBrush(d, false) : 0;
        objects.addFirstFree(brush ? brush : stockObject(StockNullBrush));  // keeps the numbering
        break;
    }
    case WmfDeleteObject: objects.remove(a.u(0)); break;
    case WmfCreatePen: objects.addFirstFree(createPen(a.u(0), a[1], a.color(3))); break;
    case WmfCreateBrush: objects.addFirstFree(makeBrush(a.u(0), a.color(1), a.u(3))); break;
    case WmfCreateFont: wmfFont(objects, a); break;
    case WmfPolygon:
    case WmfPolyline: {
        size_t n = std::min<size_t>(a.u(0), (a.words - 1) / 2);
        std::vector<Point> pts(n);
        for (size_t i = 0; i < n; i++)
            pts[i] = Point{a[1 + 2 * i], a[2 + 2 * i]};
        if (fn == WmfPolygon)
            dc.polygon(pts.data(), n);
        else
            dc.polyline(pts.data(), n);
        break;
    }
    case WmfPolyPolygon: {
        size_t polys = a.u(0), at = 1 + polys;
        for (size_t k = 0; k < polys && at < a.words; k++) {
            size_t n = std::min<size_t>(a.u(1 + k), (a.words - at) / 2);
            std::vector<Point> pts(n);
            for (size_t i = 0; i < n; i++)
                pts[i] = Point{a[at + 2 * i], a[at + 2 * i + 1]};
            dc.polygon(pts.data(), n);
            at += 2 * n;
        }
        break;
    }
    case WmfExcludeClip: dc.excludeClip(wmfRect(a, 0)); break;
    case WmfIntersectClip: dc.intersectClip(wmfRect(a, 0)); break;
    case WmfEllipse: dc.ellipse(wmfRect(a, 0)); break;
    case WmfRectangle: dc.rectangle(wmfRect(a, 0)); break;
    case WmfRoundRect: dc.roundRect(wmfRect(a, 2), a[1], a[0]); break;
    case WmfArc:
    case WmfPie:
    case WmfChord: {
        Rect r = wmfRect(a, 4);
        Point start{a[3], a[2]}, end{a[1], a[0]};
        if (fn == WmfArc)
            dc.arc(r, start, end);
        else if (fn == WmfPie)
            dc.pie(r, start, end);
        else
            dc.chord(r, start, end);
        break;
    }
    case WmfSetPixel: dc.setPixel(a[3], a[2], a.color(0)); break;
    case WmfSetTextCharExtra: dc.setTextCharExtra(a[0]); break;
    case WmfFloodFill: dc.floodFill(a[3], a[2], a.color(0), floodToBorder); break;  // colour, y, x
    case WmfExtFloodFill: dc.floodFill(a[4], a[3], a.color(1), a[0]); break;       // mode, colour, y, x
    case WmfSetDibToDev: {
        // usage, scan lines, first scan line, source y, x, height, width, destination y, x, the bitmap
        Dib d;
        if (dibPacked(a.bytes(9), a.bytesFrom(9), d))
            drawDib(dc, d, Rect{a[8], a[7], a[8] + a[6], a[7] + a[5]}, a[4], a[3], a[6], a[5], kSrcCopy);
        break;
    }
    case WmfTextOut: {
        size_t n = std::min<size_t>(a.u(0), a.bytesFrom(1));
        size_t after = 1 + (n + 1) / 2;
        dc.textOut(a[after + 1], a[after], cp1252Text(a.bytes(1), n));
        break;
    }
    case WmfExtTextOut: {
        int32_t y = a[0], x = a[1];
        size_t n = a.u(2);
        unsigned options = a.u(3);
        size_t at = 4;
        Rect r;
        bool withRect = (options & wmfTextOptionsWithRect) != 0;
        if (withRect) {
            r = Rect{a[4], a[5], a[6], a[7]};  // left, top, right, bottom
            at = 8;
        }
        n = std::min(n, a.bytesFrom(at));
        std::u32string text = cp1252Text(a.bytes(at), n);
        at += (n + 1) / 2;
        std::vector<int32_t> dx;
        if (a.words >= at + n)
            for (size_t i = 0; i < n; i++)
                dx.push_back(a[at + i]);
        dc.extTextOut(x, y, options, withRect ? &r : nullptr, text, dx.empty() ? nullptr : dx.data());
        break;
    }
    case WmfStretchDib: {
        // rop, usage, source height, width, y, x, destination height, width, y, x, the bitmap
        Dib d;
        if (dibPacked(a.bytes(11), a.bytesFrom(11), d))
            drawDib(dc, d, Rect{a[10], a[9], a[10] + a[8], a[9] + a[7]}, a[6], a[5], a[4], a[3],
                    uint32_t(a.u(0)) | uint32_t(a.u(1)) << 16);
        break;
    }
    case WmfDibStretchBlt: {
        // rop, source height, width, y, x, destination height, width, y, x, the bitmap
        Dib d;
        if (dibPacked(a.bytes(10), a.bytesFrom(10), d))
            drawDib(dc, d, Rect{a[9], a[8], a[9] + a[7], a[8] + a[6]}, a[5], a[4], a[3], a[2],
                    uint32_t(a.u(0)) | uint32_t(a.u(1)) << 16);
        break;
    }
    case WmfDibBitBlt: {
        // rop, source y, x, height, width, destination y, x, the bitmap
        Dib d;
        if (dibPacked(a.bytes(8), a.bytesFrom(8), d))
            drawDib(dc, d, Rect{a[7], a[6], a[7] + a[5], a[6] + a[4]}, a[3], a[2], a[5], a[4],
                    uint32_t(a.u(0)) | uint32_t(a.u(1)) << 16);
        break;
    }
    default: break;  // not kept here: passed over
    }
}

// --- Enhanced metafiles ---

// From the metafile's logical coordinates to those of the destination: its
// own mapping gives reference-device pixels, and its frame fills dest.
// The world transform of the enhanced format: a point (x, y) goes to (m11 x + m21 y + dx,
// m12 x + m22 y + dy) before the page mapping.
struct Xform {
    double m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;
    // This transform applied first, then o.
    Xform then(const Xform& o) const
    {
        return Xform{m11 * o.m11 + m12 * o.m21,      m11 * o.m12 + m12 * o.m22,      m21 * o.m11 + m22 * o.m21,
                     m21 * o.m12 + m22 * o.m22,      dx * o.m11 + dy * o.m21 + o.dx, dx * o.m12 + dy * o.m22 + o.dy};
    }
};

struct EmfMapping {
    int mode = MapText;
    bool clockwise = false;  // arcs go clockwise from their start (else counterclockwise)
    Xform world;
    Point wOrg, vOrg;
    Size wExt{1, 1}, vExt{1, 1};
    double pxPerMmX = 1, pxPerMmY = 1;  // of the reference device
    double sx = 1, sy = 1, ox = 0, oy = 0;  // reference pixels to destination

    // Reference pixels per logical unit, per axis (signed).
    void unit(double& ux, double& uy) const
    {
        switch (mode) {
        case MapLoMetric: ux = pxPerMmX / 10, uy = -pxPerMmY / 10; return;
        case MapHiMetric: ux = pxPerMmX / 100, uy = -pxPerMmY / 100; return;
        case MapLoEnglish: ux = pxPerMmX * 0.254, uy = -pxPerMmY * 0.254; return;
        case MapHiEnglish: ux = pxPerMmX * 0.0254, uy = -pxPerMmY * 0.0254; return;
        case MapTwips: ux = pxPerMmX * 25.4 / 1440, uy = -pxPerMmY * 25.4 / 1440; return;
        case MapIsotropic:
        case MapAnisotropic: {
            ux = wExt.cx ? double(vExt.cx) / wExt.cx : 1;
            uy = wExt.cy ? double(vExt.cy) / wExt.cy : 1;
            if (mode == MapIsotropic) {
                double m = std::min(std::fabs(ux), std::fabs(uy));
                ux = std::copysign(m, ux), uy = std::copysign(m, uy);
            }
            return;
        }
        default: ux = 1, uy = 1; return;
        }
    }
    Point map(int32_t x, int32_t y) const
    {
        double ux, uy;
        unit(ux, uy);
        const double wx = world.m11 * x + world.m21 * y + world.dx, wy = world.m12 * x + world.m22 * y + world.dy;
        double rx = (wx - wOrg.x) * ux + vOrg.x, ry = (wy - wOrg.y) * uy + vOrg.y;
        return Point{int32_t(std::lround(rx * sx + ox)), int32_t(std::lround(ry * sy + oy))};
    }
    Rect mapRect(int32_t l, int32_t t, int32_t r, int32_t b) const
    {
        Point a = map(l, t), c = map(r, b);
        return Rect{std::min(a.x, c.x), std::min(a.y, c.y), std::max(a.x, c.x), std::max(a.y, c.y)};
    }
    // A point in pixels of the reference device (where clip regions are recorded).
    Point fromReference(int32_t x, int32_t y) const
    {
        return Point{int32_t(std::lround(x * sx + ox)), int32_t(std::lround(y * sy + oy))};
    }
    int32_t lenX(int32_t v) const
    {
        double ux, uy;
        unit(ux, uy);
        return int32_t(std::lround(std::fabs(v * std::hypot(world.m11, world.m12) * ux * sx)));
    }
    int32_t lenY(int32_t v) const
    {
        double ux, uy;
        unit(ux, uy);
        return int32_t(std::lround(v * std::hypot(world.m21, world.m22) * std::fabs(uy * sy)));
    }
};

struct EmfRec {
    const uint8_t* p;
    size_t size;
    int32_t i(size_t off) const { return off + 4 <= size ? s32(p + off) : 0; }
    uint32_t u(size_t off) const { return uint32_t(i(off)); }
    Color color(size_t off) const { return off + 4 <= size ? colorAt(p + off) : Color(0); }
};

std::vector<Point> emfPoints(const EmfRec& r, const EmfMapping& m, size_t countAt, size_t at, bool small)
{
    size_t each = small ? 4 : 8;
    size_t n = r.u(countAt);
    n = std::min(n, at < r.size ? (r.size - at) / each : 0);
    std::vector<Point> pts(n);
    for (size_t k = 0; k < n; k++) {
        const uint8_t* q = r.p + at + k * each;
        pts[k] = small ? m.map(s16(q), s16(q + 2)) : m.map(s32(q), s32(q + 4));
    }
    return pts;
}

void emfFont(ObjectTable& objects, const EmfRec& r, const EmfMapping& m)
{
    constexpr size_t lf = 12, bytesAt = lf + 20, faceAt = lf + 28;
    if (r.size < faceAt)
        return;
    FontSpec f;
    int32_t h = r.i(lf);
    f.height = h < 0 ? -m.lenY(-h) : m.lenY(h);
    f.width = m.lenX(r.i(lf + 4));
    f.escapement = r.i(lf + 8);
    f.weight = r.i(lf + 16);
    f.italic = r.p[bytesAt] != 0;
    f.underline = r.p[bytesAt + 1] != 0;
    f.strikeOut = r.p[bytesAt + 2] != 0;
    f.charset = r.p[bytesAt + 3];
    f.quality = r.p[bytesAt + 6];
    f.pitchAndFamily = r.p[bytesAt + 7];
    for (size_t k = 0; k < faceChars && faceAt + 2 * k + 2 <= r.size; k++) {
        char32_t c = le16(r.p + faceAt + 2 * k);
        if (!c)
            break;
        appendUtf8(f.face, c);
    }
    objects.put(r.u(8), createFont(f));
}

// Text of 16-bit characters, or (wide false) of bytes in the Western code page.
void emfTextOut(Dc& dc, const EmfRec& r, const EmfMapping& m, bool wide)
{
    constexpr size_t text = 36;
    Point at = m.map(r.i(text), r.i(text + 4));
    size_t n = r.u(text + 8), off = r.u(text + 12);
    unsigned options = r.u(text + 16);
    Rect box = m.mapRect(r.i(text + 20), r.i(text + 24), r.i(text + 28), r.i(text + 32));
    size_t dxAt = r.u(text + 36);
    const size_t each = wide ? 2 : 1;
    if (off > r.size || n > (r.size - off) / each)
        return;
    std::u32string s;
    for (size_t k = 0; k < n; k++)
        s += wide ? char32_t(le16(r.p + off + 2 * k)) : cp1252ToUnicode(r.p[off + k]);
    std::vector<int32_t> dx;
    if (dxAt && dxAt <= r.size && n <= (r.size - dxAt) / 4)
        for (size_t k = 0; k < n; k++)
            dx.push_back(m.lenX(s32(r.p + dxAt + 4 * k)));
    dc.extTextOut(at.x, at.y, options & wmfTextOptionsWithRect, (options & wmfTextOptionsWithRect) ? &box : nullptr,
                  s, dx.size() == n && n ? dx.data() : nullptr);
}

// A region of the enhanced format at a place of a record: its header (32 bytes: its size, kind,
// count of rectangles, their bytes, the bounds), then the rectangles. Each corner goes through
// place (to the context's logical coordinates), and the answer is in device coordinates. False
// when the data runs past the record.
template <class Place>
bool emfRegion(const Dc& dc, const EmfRec& r, size_t at, size_t bytes, Place place, Region& out)
{
    constexpr size_t headerBytes = 32, countAt = 8, rectBytes = 16;
    if (at > r.size || bytes > r.size - at || bytes < headerBytes)
        return false;
    const uint8_t* p = r.p + at;
    const size_t n = le32(p + countAt);
    if (n > (bytes - headerBytes) / rectBytes)
        return false;
    std::vector<Rect> rects(n);
    for (size_t k = 0; k < n; k++) {
        const uint8_t* q = p + headerBytes + k * rectBytes;
        const Point a = place(s32(q), s32(q + 4)), b = place(s32(q + 8), s32(q + 12));
        rects[k] = dc.toDevice(Rect{a.x, a.y, b.x, b.y});
    }
    out = Region::fromRects(rects.data(), n);
    return true;
}

// An object a record names: one of the metafile's, or a stock object.
Handle emfObject(const ObjectTable& objects, uint32_t ih)
{
    return (ih & emfStockFlag) ? stockObject(int(ih & ~emfStockFlag)) : objects.at(ih);
}

// The bitmap a brush record carries (where its header and its rows are, from offset 16).
bool emfBrushDib(const EmfRec& r, Dib& d)
{
    const uint32_t hdr = r.u(16), hdrLen = r.u(20), bits = r.u(24), bitsLen = r.u(28);
    return hdr <= r.size && hdrLen <= r.size - hdr && bits <= r.size && bitsLen <= r.size - bits &&
           dibAt(r.p + hdr, hdrLen, r.p + bits, bitsLen, d);
}

// Records that draw, while a path is recorded, add their figures to it instead; true when the
// record was one of them. Other drawing records draw nothing while a path is recorded.
bool emfPathRecord(Path& path, const EmfMapping& m, const EmfRec& r)
{
    const uint32_t type = r.u(0);
    const bool small = type == EmrPolyBezier16 || type == EmrPolyBezierTo16 || type == EmrPolylineTo16 ||
                       type == EmrPolyline16 || type == EmrPolygon16 || type == EmrPolyPolygon16 ||
                       type == EmrPolyPolyline16;
    switch (type) {
    case EmrMoveTo: path.moveTo(m.map(r.i(8), r.i(12))); return true;
    case EmrLineTo: path.lineTo(m.map(r.i(8), r.i(12))); return true;
    case EmrCloseFigure: path.closeFigure(); return true;
    case EmrPolylineTo:
    case EmrPolylineTo16:
        for (Point p : emfPoints(r, m, 24, 28, small))
            path.lineTo(p);
        return true;
    case EmrPolyline:
    case EmrPolyline16: {
        const std::vector<Point> pts = emfPoints(r, m, 24, 28, small);
        for (size_t k = 0; k < pts.size(); k++)
            k ? path.lineTo(pts[k]) : path.moveTo(pts[k]);
        return true;
    }
    case EmrPolyBezierTo:
    case EmrPolyBezierTo16:
    case EmrPolyBezier:
    case EmrPolyBezier16: {
        std::vector<Point> pts = emfPoints(r, m, 24, 28, small);
        const bool to = type == EmrPolyBezierTo || type == EmrPolyBezierTo16;
        if (!to && !pts.empty()) {
            path.moveTo(pts.front());
            pts.erase(pts.begin());
        }
        std::vector<Point> line;
        flattenBeziers(line, path.cur, pts.data(), pts.size());
        for (Point p : line)
            path.lineTo(p);
        return true;
    }
    case EmrPolygon:
    case EmrPolygon16: path.shape(emfPoints(r, m, 24, 28, small)); return true;
    case EmrRectangle: {
        const Rect b = m.mapRect(r.i(8), r.i(12), r.i(16), r.i(20));
        path.shape({{b.left, b.top}, {b.right, b.top}, {b.right, b.bottom}, {b.left, b.bottom}});
        return true;
    }
    case EmrEllipse: path.shape(ellipsePoints(m.mapRect(r.i(8), r.i(12), r.i(16), r.i(20)))); return true;
    default: return false;
    }
}

// Records that go on from the current position (arcs joined by a line, points each marked as a
// move, a line or a curve's point): into the path while one is recorded, else drawn.
void emfWalk(Dc& dc, Path& path, const EmfMapping& m, const EmfRec& r)
{
    const uint32_t type = r.u(0);
    Path drawn;
    drawn.cur = dc.currentPosition();
    Path& to = path.recording ? path : drawn;
    auto arcOn = [&](std::vector<Point> pts) {
        for (Point p : pts)
            to.lineTo(p);
    };
    switch (type) {
    case EmrArcTo: {
        Point a = m.map(r.i(24), r.i(28)), b = m.map(r.i(32), r.i(36));
        const Rect box = m.mapRect(r.i(8), r.i(12), r.i(16), r.i(20));
        std::vector<Point> pts = m.clockwise ? arcPoints(box, b, a) : arcPoints(box, a, b);
        if (m.clockwise)
            std::reverse(pts.begin(), pts.end());
        arcOn(std::move(pts));
        break;
    }
    case EmrAngleArc: {
        // the centre, the radius, the start angle and the sweep (degrees, counterclockwise)
        const double start = std::bit_cast<float>(r.u(20)), sweep = std::bit_cast<float>(r.u(24));
        if (!std::isfinite(start) || !std::isfinite(sweep) || r.i(16) <= 0)
            break;
        const double cx = r.i(8), cy = r.i(12), radius = r.i(16);
        constexpr int stepsPerTurn = 64;
        const int steps = std::clamp(int(std::ceil(std::fabs(sweep) / 360 * stepsPerTurn)), 1, 4 * stepsPerTurn);
        std::vector<Point> pts;
        for (int i = 0; i <= steps; i++) {
            const double a = (start + sweep * i / steps) * std::numbers::pi / 180;
            pts.push_back(m.map(int32_t(std::lround(cx + radius * std::cos(a))),
                                int32_t(std::lround(cy - radius * std::sin(a)))));
        }
        arcOn(std::move(pts));
        break;
    }
    case EmrPolyDraw:
    case EmrPolyDraw16: {
        constexpr uint8_t closeFigure = 0x01, lineTo = 0x02, bezierTo = 0x04, moveTo = 0x06;
        const bool small = type == EmrPolyDraw16;
        const std::vector<Point> pts = emfPoints(r, m, 24, 28, small);
        const size_t typesAt = 28 + pts.size() * (small ? 4 : 8);
        if (pts.size() != r.u(24) || typesAt > r.size || pts.size() > r.size - typesAt)
            break;
        for (size_t k = 0; k < pts.size(); k++) {
            const uint8_t kind = r.p[typesAt + k];
            if ((kind & moveTo) == moveTo) {
                to.moveTo(pts[k]);
            } else if (kind & bezierTo) {
                if (k + 3 > pts.size())
                    break;
                std::vector<Point> line;
                flattenBeziers(line, to.cur, &pts[k], 3);
                for (Point p : line)
                    to.lineTo(p);
                k += 2;
            } else if (kind & lineTo) {
                to.lineTo(pts[k]);
            }
            if (r.p[typesAt + std::min(k, pts.size() - 1)] & closeFigure)
                to.closeFigure();
        }
        break;
    }
    default: return;
    }
    if (!path.recording)
        drawn.stroke(dc);
}

// Poly-polylines and poly-polygons: a count of figures, a count of all points, each figure's
// count, then the points.
template <class Each>
void emfEachFigure(const EmfRec& r, const EmfMapping& m, bool small, Each each)
{
    const size_t polys = r.u(8 + 16), countsAt = 8 + 16 + 8;
    if (countsAt > r.size || polys > (r.size - countsAt) / 4)
        return;
    size_t at = countsAt + 4 * polys;
    const size_t bytesEach = small ? 4 : 8;
    for (size_t k = 0; k < polys; k++) {
        const size_t n = r.u(countsAt + 4 * k);
        if (at > r.size || n > (r.size - at) / bytesEach)
            return;
        std::vector<Point> pts(n);
        for (size_t j = 0; j < n; j++) {
            const uint8_t* q = r.p + at + j * bytesEach;
            pts[j] = small ? m.map(s16(q), s16(q + 2)) : m.map(s32(q), s32(q + 4));
        }
        each(pts);
        at += n * bytesEach;
    }
}

void emfRecord(Dc& dc, ObjectTable& objects, EmfMapping& m, std::vector<EmfMapping>& saved, Path& path,
               const EmfRec& r)
{
    const uint32_t type = r.u(0);
    auto rect8 = [&] { return m.mapRect(r.i(8), r.i(12), r.i(16), r.i(20)); };
    if (type == EmrArcTo || type == EmrAngleArc || type == EmrPolyDraw || type == EmrPolyDraw16) {
        emfWalk(dc, path, m, r);
        return;
    }
    if (path.recording) {
        if (emfPathRecord(path, m, r))
            return;
        switch (type) {
        case EmrPolyPolygon:
        case EmrPolyPolygon16:
            emfEachFigure(r, m, type == EmrPolyPolygon16, [&](std::vector<Point>& pts) { path.shape(std::move(pts)); });
            return;
        case EmrPolyPolyline:
        case EmrPolyPolyline16:
            emfEachFigure(r, m, type == EmrPolyPolyline16, [&](const std::vector<Point>& pts) {
                for (size_t k = 0; k < pts.size(); k++)
                    k ? path.lineTo(pts[k]) : path.moveTo(pts[k]);
            });
            return;
        case EmrArc:
        case EmrChord:
        case EmrPie: {
            Point from = m.map(r.i(24), r.i(28)), to = m.map(r.i(32), r.i(36));
            if (m.clockwise)
                std::swap(from, to);
            std::vector<Point> pts = arcPoints(rect8(), from, to);
            if (m.clockwise)
                std::reverse(pts.begin(), pts.end());
            if (type == EmrArc) {
                for (size_t k = 0; k < pts.size(); k++)
                    k ? path.lineTo(pts[k]) : path.moveTo(pts[k]);
                return;
            }
            if (type == EmrPie) {
                const Rect b = rect8();
                pts.insert(pts.begin(), Point{(b.left + b.right) / 2, (b.top + b.bottom) / 2});
            }
            path.shape(std::move(pts));
            return;
        }
        case EmrRoundRect:
        case EmrSetPixel:
        case EmrExtTextOutW:
        case EmrExtTextOutA: return;  // not kept in a path here, and not drawn while one is recorded
        default: break;
        }
    }
    const auto logical = [&](int32_t x, int32_t y) { return m.map(x, y); };
    const auto reference = [&](int32_t x, int32_t y) { return m.fromReference(x, y); };
    switch (type) {
    case EmrBeginPath:
        path = Path{};
        path.recording = true;
        path.cur = dc.currentPosition();
        break;
    case EmrEndPath: path.recording = false; break;
    case EmrAbortPath: path = Path{}; break;
    case EmrFillPath:
    case EmrStrokeAndFillPath:
    case EmrStrokePath:
        if (type != EmrStrokePath)
            dc.fillRegion(path.area(dc), dc.currentObject(ObjBrush));
        if (type != EmrFillPath)
            path.stroke(dc);
        path = Path{};
        break;
    case EmrSelectClipPath: {
        const int op = r.i(8);
        if (op >= CombineAnd && op <= CombineCopy)
            dc.combineClip(path.area(dc), CombineOp(op));
        path = Path{};
        break;
    }
    case EmrPolylineTo:
    case EmrPolylineTo16:
        for (Point p : emfPoints(r, m, 24, 28, type == EmrPolylineTo16))
            dc.lineTo(p.x, p.y);
        break;
    case EmrPolyBezier:
    case EmrPolyBezier16:
    case EmrPolyBezierTo:
    case EmrPolyBezierTo16: {
        const bool small = type == EmrPolyBezier16 || type == EmrPolyBezierTo16;
        const bool to = type == EmrPolyBezierTo || type == EmrPolyBezierTo16;
        std::vector<Point> pts = emfPoints(r, m, 24, 28, small);
        if (pts.empty())
            break;
        std::vector<Point> line;
        if (to) {
            flattenBeziers(line, dc.currentPosition(), pts.data(), pts.size());
            for (Point p : line)
                dc.lineTo(p.x, p.y);
        } else {
            line.push_back(pts.front());
            flattenBeziers(line, pts.front(), pts.data() + 1, pts.size() - 1);
            dc.polyline(line.data(), line.size());
        }
        break;
    }
    case EmrPolyPolyline:
    case EmrPolyPolyline16:
        emfEachFigure(r, m, type == EmrPolyPolyline16,
                      [&](const std::vector<Point>& pts) { dc.polyline(pts.data(), pts.size()); });
        break;
    case EmrFillRgn: {
        // bounds, the region's bytes, the brush, the region
        Region rgn;
        if (emfRegion(dc, r, 32, r.u(24), logical, rgn))
            if (Handle brush = emfObject(objects, r.u(28)))
                dc.fillRegion(rgn, brush);
        break;
    }
    case EmrFrameRgn: {
        // bounds, the region's bytes, the brush, the frame's width and height, the region
        Region rgn;
        if (emfRegion(dc, r, 40, r.u(24), logical, rgn))
            if (Handle brush = emfObject(objects, r.u(28)))
                dc.frameRegion(rgn, brush, std::max(1, dc.toDeviceX(m.lenX(r.i(32)))),
                               std::max(1, dc.toDeviceY(m.lenY(r.i(36)))));
        break;
    }
    case EmrInvertRgn:
    case EmrPaintRgn: {
        // bounds, the region's bytes, the region
        Region rgn;
        if (emfRegion(dc, r, 28, r.u(24), logical, rgn)) {
            if (type == EmrInvertRgn)
                dc.invertRegion(rgn);
            else
                dc.paintRegion(rgn);
        }
        break;
    }
    case EmrExtSelectClipRgn: {
        // the region's bytes, how it combines with the clip, the region (reference pixels)
        const uint32_t bytes = r.u(8);
        const int op = r.i(12);
        Region rgn;
        if (op == CombineCopy && bytes == 0)
            dc.selectClip(nullptr);
        else if (op >= CombineAnd && op <= CombineCopy && emfRegion(dc, r, 16, bytes, reference, rgn))
            dc.combineClip(rgn, CombineOp(op));
        break;
    }
    case EmrCreateDibPatternBrush:
    case EmrCreateMonoBrush: {
        Dib d;
        const Handle brush = emfBrushDib(r, d) ? dibBrush(d, type == EmrCreateMonoBrush) : 0;
        objects.put(r.u(8), brush ? brush : stockObject(StockNullBrush));  // keeps the numbering
        break;
    }
    case EmrExtCreatePen: {
        // the pen's number, its bitmap (not kept), style, width, brush style, colour
        constexpr uint32_t styleMask = 0xF, geometric = 0x10000, userStyle = 7;
        const uint32_t style = r.u(28);
        int pen = int(style & styleMask);
        if (pen == int(userStyle) || pen > PenInsideFrame)
            pen = PenSolid;
        if (r.u(36) == BrushNull)
            pen = PenNull;
        const int32_t w = (style & geometric) ? r.i(32) : 0;
        objects.put(r.u(8), createPen(pen, w ? std::max(1, m.lenX(w)) : 0, r.color(40)));
        break;
    }
    case EmrSetArcDirection: {
        constexpr uint32_t arcsClockwise = 2;  // (1: counterclockwise)
        m.clockwise = r.u(8) == arcsClockwise;
        break;
    }
    case EmrExtFloodFill: {
        const Point p = m.map(r.i(8), r.i(12));
        dc.floodFill(p.x, p.y, r.color(16), r.i(20));
        break;
    }
    case EmrSetWorldTransform:
    case EmrModifyWorldTransform: {
        // the transform (six 32-bit floats), then for a change how it combines
        constexpr uint32_t identity = 1, leftMultiply = 2, rightMultiply = 3, set = 4;
        Xform x;
        double* at[] = {&x.m11, &x.m12, &x.m21, &x.m22, &x.dx, &x.dy};
        bool finite = r.size >= 32;
        for (size_t k = 0; k < 6 && finite; k++) {
            *at[k] = std::bit_cast<float>(r.u(8 + 4 * k));
            finite = std::isfinite(*at[k]);
        }
        const uint32_t how = type == EmrSetWorldTransform ? set : r.u(32);
        if (how == identity)
            m.world = Xform{};
        else if (!finite)
            break;
        else if (how == set)
            m.world = x;
        else if (how == leftMultiply)
            m.world = x.then(m.world);
        else if (how == rightMultiply)
            m.world = m.world.then(x);
        break;
    }
    case EmrSetWindowExt: m.wExt = Size{r.i(8), r.i(12)}; break;
    case EmrSetWindowOrg: m.wOrg = Point{r.i(8), r.i(12)}; break;
    case EmrSetViewportExt: m.vExt = Size{r.i(8), r.i(12)}; break;
    case EmrSetViewportOrg: m.vOrg = Point{r.i(8), r.i(12)}; break;
    case EmrSetMapMode: m.mode = r.i(8); break;
    case EmrSetBkMode: dc.setBkMode(r.i(8)); break;
    case EmrSetPolyFillMode: dc.setPolyFillMode(r.i(8)); break;
    case EmrSetRop2: dc.setRop2(r.i(8)); break;
    case EmrSetStretchMode: dc.setStretchMode(r.i(8)); break;
    case EmrSetTextAlign: dc.setTextAlign(r.u(8)); break;
    case EmrSetTextColor: dc.setTextColor(r.color(8)); break;
    case EmrSetBkColor: dc.setBkColor(r.color(8)); break;
    case EmrSaveDc:
        saved.push_back(m);
        dc.saveState();
        break;
    case EmrRestoreDc: {
        int level = r.i(8);
        if (level < 0 && size_t(-level) <= saved.size()) {
            m = saved[saved.size() - size_t(-level)];
            saved.resize(saved.size() - size_t(-level));
            dc.restoreState(level);
        }
        break;
    }
    case EmrMoveTo: {
        Point p = m.map(r.i(8), r.i(12));
        dc.moveTo(p.x, p.y);
        break;
    }
    case EmrLineTo: {
        Point p = m.map(r.i(8), r.i(12));
        dc.lineTo(p.x, p.y);
        break;
    }
    case EmrSetPixel: {
        Point p = m.map(r.i(8), r.i(12));
        dc.setPixel(p.x, p.y, r.color(16));
        break;
    }
    case EmrExcludeClip: dc.excludeClip(rect8()); break;
    case EmrIntersectClip: dc.intersectClip(rect8()); break;
    case EmrSelectObject:
        if (Handle h = emfObject(objects, r.u(8)))
            dc.selectObject(h);
        break;
    case EmrDeleteObject: objects.remove(r.u(8)); break;
    case EmrCreatePen: {
        int32_t w = r.i(16);
        objects.put(r.u(8), createPen(r.i(12) & 0xFF, w ? std::max(1, m.lenX(w)) : 0, r.color(24)));
        break;
    }
    case EmrCreateBrush: objects.put(r.u(8), makeBrush(r.u(12), r.color(16), r.u(20))); break;
    case EmrCreateFont: emfFont(objects, r, m); break;
    case EmrEllipse: dc.ellipse(rect8()); break;
    case EmrRectangle: dc.rectangle(rect8()); break;
    case EmrRoundRect: dc.roundRect(rect8(), m.lenX(r.i(24)), m.lenY(r.i(28))); break;
    case EmrArc:
    case EmrChord:
    case EmrPie: {
        Point a = m.map(r.i(24), r.i(28)), b = m.map(r.i(32), r.i(36));
        if (m.clockwise)
            std::swap(a, b);  // the same curve, walked the other way
        if (type == EmrArc)
            dc.arc(rect8(), a, b);
        else if (type == EmrChord)
            dc.chord(rect8(), a, b);
        else
            dc.pie(rect8(), a, b);
        break;
    }
    case EmrPolygon:
    case EmrPolyline:
    case EmrPolygon16:
    case EmrPolyline16: {
        bool small = type == EmrPolygon16 || type == EmrPolyline16;
        std::vector<Point> pts = emfPoints(r, m, 24, 28, small);
        if (type == EmrPolygon || type == EmrPolygon16)
            dc.polygon(pts.data(), pts.size());
        else
            dc.polyline(pts.data(), pts.size());
        break;
    }
    case EmrPolyPolygon:
    case EmrPolyPolygon16: {
        bool small = type == EmrPolyPolygon16;
        size_t polys = r.u(8 + 16), countsAt = 8 + 16 + 8;
        if (countsAt > r.size || polys > (r.size - countsAt) / 4)
            break;
        size_t at = countsAt + 4 * polys, each = small ? 4 : 8;
        for (size_t k = 0; k < polys; k++) {
            size_t n = r.u(countsAt + 4 * k);
            if (at > r.size || n > (r.size - at) / each)
                break;
            std::vector<Point> pts(n);
            for (size_t j = 0; j < n; j++) {
                const uint8_t* q = r.p + at + j * each;
                pts[j] = small ? m.map(s16(q), s16(q + 2)) : m.map(s32(q), s32(q + 4));
            }
            dc.polygon(pts.data(), n);
            at += n * each;
        }
        break;
    }
    case EmrExtTextOutW:
    case EmrExtTextOutA: emfTextOut(dc, r, m, type == EmrExtTextOutW); break;
    case EmrSetDiBitsToDevice: {
        // bounds, destination x, y, source x, y, width, height, where the header and rows are
        Dib d;
        const uint32_t hdr = r.u(48), hdrLen = r.u(52), bits = r.u(56), bitsLen = r.u(60);
        if (hdr <= r.size && hdrLen <= r.size - hdr && bits <= r.size && bitsLen <= r.size - bits &&
            dibAt(r.p + hdr, hdrLen, r.p + bits, bitsLen, d))
            drawDib(dc, d, m.mapRect(r.i(24), r.i(28), r.i(24) + r.i(40), r.i(28) + r.i(44)), r.i(32), r.i(36),
                    r.i(40), r.i(44), kSrcCopy);
        break;
    }
    case EmrStretchDiBits: {
        // bounds, destination x, y, source x, y, width, height, where the header and rows are,
        // usage, rop, destination width, height
        Dib d;
        const uint32_t hdr = r.u(48), hdrLen = r.u(52), bits = r.u(56), bitsLen = r.u(60);
        if (hdr <= r.size && hdrLen <= r.size - hdr && bits <= r.size && bitsLen <= r.size - bits &&
            dibAt(r.p + hdr, hdrLen, r.p + bits, bitsLen, d))
            drawDib(dc, d, m.mapRect(r.i(24), r.i(28), r.i(24) + r.i(72), r.i(28) + r.i(76)), r.i(32), r.i(36),
                    r.i(40), r.i(44), r.u(68));
        break;
    }
    case EmrBitBlt:
    case EmrStretchBlt: {
        // bounds, destination x, y, width, height, rop, source x, y, its transform, background,
        // usage, where the header and rows are (none: the rop alone paints), source width, height
        Dib d;
        const uint32_t hdr = r.u(84), hdrLen = r.u(88), bits = r.u(92), bitsLen = r.u(96);
        const Rect dst = m.mapRect(r.i(24), r.i(28), r.i(24) + r.i(32), r.i(28) + r.i(36));
        const int32_t sw = type == EmrStretchBlt ? r.i(100) : r.i(32), sh = type == EmrStretchBlt ? r.i(104) : r.i(36);
        if (hdrLen == 0 && bitsLen == 0)
            dc.patBlt(dst, Rop3(r.u(40)));
        else if (hdr <= r.size && hdrLen <= r.size - hdr && bits <= r.size && bitsLen <= r.size - bits &&
                 dibAt(r.p + hdr, hdrLen, r.p + bits, bitsLen, d))
            drawDib(dc, d, dst, r.i(44), r.i(48), sw, sh, r.u(40));
        break;
    }
    default: break;  // not kept here: passed over
    }
}

}  // namespace

bool isMetafile(const uint8_t* bits, size_t len)
{
    if (!bits)
        return false;
    size_t at = wmfStart(bits, len);
    return wmfHeaderAt(bits + at, len - at);
}

bool isEnhMetafile(const uint8_t* bits, size_t len)
{
    return bits && len >= emfHeaderMin && le32(bits) == EmrHeader && le32(bits + 40) == emfSignature &&
           le32(bits + 4) >= emfHeaderMin && le32(bits + 4) <= len;
}

bool playMetafile(Dc& dc, const uint8_t* bits, size_t len)
{
    if (!isMetafile(bits, len))
        return false;
    size_t at = wmfStart(bits, len) + wmfHeaderSize;
    StateGuard state(dc);
    ObjectTable objects;
    objects.slots.assign(le16(bits + wmfStart(bits, len) + 10), 0);
    while (at + wmfRecordHeader <= len) {
        uint64_t words = le32(bits + at);
        uint16_t fn = le16(bits + at + 4);
        if (words < wmfRecordHeader / 2 || words * 2 > len - at || fn == WmfEof)
            break;
        WmfParams params{bits + at + wmfRecordHeader, size_t(words) - wmfRecordHeader / 2};
        wmfRecord(dc, objects, fn, params);
        at += size_t(words) * 2;
    }
    return true;
}

bool playEnhMetafile(Dc& dc, const uint8_t* bits, size_t len, const Rect& dest)
{
    if (!isEnhMetafile(bits, len))
        return false;
    EmfRec head{bits, le32(bits + 4)};
    EmfMapping m;
    // The reference device: pixels and millimetres of its surface.
    int32_t devW = head.i(72), devH = head.i(76), mmW = head.i(80), mmH = head.i(84);
    m.pxPerMmX = devW > 0 && mmW > 0 ? double(devW) / mmW : 96 / 25.4;
    m.pxPerMmY = devH > 0 && mmH > 0 ? double(devH) / mmH : 96 / 25.4;
    // The frame, in hundredths of a millimetre (inclusive), in reference pixels.
    double fl = head.i(24) * m.pxPerMmX / 100, ft = head.i(28) * m.pxPerMmY / 100;
    double fr = (head.i(32) + 1) * m.pxPerMmX / 100, fb = (head.i(36) + 1) * m.pxPerMmY / 100;
    if (fr - fl <= 0 || fb - ft <= 0) {  // no frame: the bounds, in reference pixels
        fl = head.i(8), ft = head.i(12), fr = head.i(16) + 1, fb = head.i(20) + 1;
    }
    if (fr - fl <= 0 || fb - ft <= 0)
        return false;
    m.sx = dest.width() / (fr - fl);
    m.sy = dest.height() / (fb - ft);
    m.ox = dest.left - fl * m.sx;
    m.oy = dest.top - ft * m.sy;
    StateGuard state(dc);
    ObjectTable objects;
    objects.slots.assign(le16(bits + 56), 0);
    std::vector<EmfMapping> saved;
    Path path;
    for (size_t at = head.size; at + 8 <= len;) {
        size_t size = le32(bits + at + 4);
        uint32_t type = le32(bits + at);
        if (size < 8 || size > len - at || (size & 3) || type == EmrEof)
            break;
        emfRecord(dc, objects, m, saved, path, EmfRec{bits + at, size});
        at += size;
    }
    return true;
}

}  // namespace os
