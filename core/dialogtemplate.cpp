// The dialog template reader: see dialogtemplate.h.
#include "core/dialogtemplate.h"

#include <cstring>
#include <string_view>

#include "core/resbundle.h"
#include "core/services.h"
#include "core/textmodule.h"

namespace {

constexpr uint32_t wsCaption = 0x00C00000, wsBorder = 0x00800000, wsDlgFrame = 0x00400000, wsSysMenu = 0x00080000,
                   wsThickFrame = 0x00040000, wsMinimizeBox = 0x00020000, wsMaximizeBox = 0x00010000;

struct ClassKind {
    const char* name;
    uint16_t kind;
};

constexpr ClassKind classKinds[] = {
    {"tqfEdit", 2023},      {"tqfStringGrid", 2022},
    {"tqfStatic", 2020},    {"tqfPopupLinepalette", 2010},
    {"tqfPush", 2017},      {"tqfPopupPatternpalette", 2009},
    {"tqfCheck", 2014},     {"tqfPopupColorpalette", 2008},
    {"tqfRadio", 2016},     {"tqfColorpalette", 2003},
    {"tqfDroplist", 2011},  {"tqfEditMul", 2024},
    {"tqfList", 2000},      {"tqfExtcomp", 2025},
    {"tqfComboBox", 2001},  {"tqfEndGroupBox", 2026},
    {"tqfGroupBox", 2018},  {"tqfButtonArea", 2013},
    {"tqfTabStrip", 2015},  {"tqfDebug", 2098},
    {"tqfStatusBar", 2012}, {"tqfStub", 2099},
    {"tqfToolbar", 2004},   {"tqfRuler", 2007},
    {"tqfMenubar", 2005},   {"tqfTabPane", 2027},
    {"tqfPopmenu", 2002},   {"tqfIconArray", 2028},
    {"tqfTreeList", 2021},
};

// Reads little-endian values; a read past the end fails and leaves the position alone.
struct Cursor {
    const uint8_t* data;
    size_t size;
    size_t& at;

    bool u16(uint16_t& v)
    {
        if (size - at < 2 || at > size)
            return false;
        v = uint16_t(data[at] | data[at + 1] << 8);
        at += 2;
        return true;
    }
    bool u32(uint32_t& v)
    {
        uint16_t lo, hi;
        size_t saved = at;
        if (!u16(lo) || !u16(hi)) {
            at = saved;
            return false;
        }
        v = uint32_t(lo) | uint32_t(hi) << 16;
        return true;
    }
    // A 16-bit string ending in 0: its low bytes (at most max kept), or an ordinal (ordinal set).
    bool text(std::string& out, size_t max, bool& ordinal)
    {
        uint16_t c;
        ordinal = false;
        out.clear();
        if (!u16(c))
            return false;
        if (c == 0xFFFF) {
            ordinal = true;
            return u16(c);
        }
        bool wide = false;
        while (c != 0) {
            if (out.size() < max)
                out.push_back(char(c & 0xFF));
            wide = wide || c > 0xFF;
            if (!u16(c))
                return false;
        }
        if (wide)
            out.insert(out.begin(), '\0');  // names with characters beyond one byte match no class
        return true;
    }
    bool skipText()
    {
        std::string ignored;
        bool ordinal;
        return text(ignored, 0, ordinal);
    }
};

// MulDiv: a * b / c rounded to the nearest, halves away from zero.
int32_t mulDiv(int32_t a, int32_t b, int32_t c)
{
    int64_t p = int64_t(a) * b;
    int64_t q = (p >= 0 ? p + c / 2 : p - c / 2) / c;
    return int32_t(q);
}

void baseUnits(int& x, int& y)
{
    const auto& units = SVCserviceTable().system.dialogBaseUnits;
    if (!units || !units(x, y) || x <= 0 || y <= 0) {
        x = 6;
        y = 13;
    }
}

RESrect pixels(int16_t x, int16_t y, int16_t w, int16_t h, int32_t dx, int32_t dy)
{
    int bx, by;
    baseUnits(bx, by);
    RESrect r;
    r.left = mulDiv(x, bx, 4) + dx;
    r.top = mulDiv(y, by, 8) + dy;
    r.right = r.left + mulDiv(w, bx, 4) - 1;
    r.bottom = r.top + mulDiv(h, by, 8) - 1;
    return r;
}

bool readRect(Cursor& c, int16_t (&v)[4])
{
    uint16_t u;
    for (int16_t& part : v) {
        if (!c.u16(u))
            return false;
        part = int16_t(u);
    }
    return true;
}

void setTitle(strxxx& out, const std::string& text) { out.set(text.data(), int(text.size()), STRtagOs); }

bool readHeader(RESreader& r)
{
    Cursor c{r.data, r.size, r.position};
    uint32_t style, exStyle;
    uint16_t count;
    int16_t v[4];
    std::string title;
    bool ordinal;
    if (!c.u32(style) || !c.u32(exStyle) || !c.u16(count) || !readRect(c, v) || !c.skipText() || !c.skipText() ||
        !c.text(title, 255, ordinal))
        return false;
    if (style & 0x40) {
        uint16_t points;
        if (!c.u16(points) || !c.skipText())
            return false;
    }
    r.kind = XWNDkindOfStyle(style);
    r.itemCount = count;
    r.rect = pixels(v[0], v[1], v[2], v[3], 0, 0);
    if (ordinal)
        title.clear();
    setTitle(r.title, title);
    if ((r.kind & 4) && !title.empty())
        r.kind |= XWNDcaption;
    return true;
}

}  // namespace

uint16_t RESkindOfClass(const char* name, size_t length)
{
    for (const ClassKind& k : classKinds)
        if (std::strlen(k.name) == length && std::memcmp(k.name, name, length) == 0)
            return k.kind;
    return 0;
}

uint16_t XWNDkindOfStyle(uint32_t s)
{
    uint32_t m = s & (wsCaption | 0x10 | 0x06);
    uint16_t kind;
    if (m == 0x02)
        kind = 5;
    else if (m == 0x04)
        kind = 0x906;
    else if (m == 0x10 || m == (wsCaption | 0x10))
        kind = (s & wsSysMenu) ? 0x104 : 4;
    else if (m == wsDlgFrame)
        kind = 1;
    else if (m == wsBorder)
        kind = 2;
    else if (m == wsCaption)
        kind = uint16_t(0 | (s & wsSysMenu ? XWNDsysMenu : 0) | (s & wsMaximizeBox ? XWNDmaxBox : 0) |
                        (s & wsMinimizeBox ? XWNDminBox : 0));
    else
        kind = 3;
    if (s & wsThickFrame)
        kind |= XWNDsizable;
    return kind;
}

bool RESopenMemory(RESreader& r, const uint8_t* data, size_t size, int32_t dx, int32_t dy, int32_t idBase)
{
    r = RESreader{};
    r.dx = dx;
    r.dy = dy;
    r.idBase = idBase;
    if (!data)
        return false;
    r.data = data;
    r.size = size;
    if (!readHeader(r)) {
        r = RESreader{};
        return false;
    }
    return true;
}

bool RESopen(RESreader& r, uint32_t templateNumber, int32_t dx, int32_t dy, int32_t idBase)
{
    std::string_view bytes;
    if (!RESresourceBytes(RESBdialog, templateNumber, bytes)) {
        r = RESreader{};
        return false;
    }
    return RESopenMemory(r, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), dx, dy, idBase);
}

void RESgetDialog(const RESreader& r, RESrect& rect, uint16_t& kind, strxxx& title)
{
    int32_t left = 0, top = 0;
    SVCtell(SVCwindowServices().dockedMargins, left, top);
    rect = r.rect;
    rect.left += left;
    rect.right += left;
    rect.top += top;
    rect.bottom += top;
    kind = r.kind;
    title = r.title;
}

bool RESnextItem(RESreader& r, RESitem& item)
{
    if (!r.data || r.nextItem >= r.itemCount)
        return false;
    size_t at = (r.position + 3) & ~size_t(3);
    if (at > r.size) {
        r.nextItem = r.itemCount;
        return false;
    }
    Cursor c{r.data, r.size, at};
    uint32_t style, exStyle;
    uint16_t id, dataCount;
    int16_t v[4];
    std::string className, title;
    bool classOrdinal, titleOrdinal;
    if (!c.u32(style) || !c.u32(exStyle) || !readRect(c, v) || !c.u16(id) || !c.text(className, 255, classOrdinal) ||
        !c.text(title, 255, titleOrdinal) || !c.u16(dataCount) || r.size - at < dataCount) {
        r.nextItem = r.itemCount;  // a damaged item ends the template
        return false;
    }
    at += dataCount;
    r.position = at;
    ++r.nextItem;
    item.kind = classOrdinal ? 0 : RESkindOfClass(className.data(), className.size());
    item.rect = pixels(v[0], v[1], v[2], v[3], r.dx, r.dy);
    item.id = r.idBase + id;
    item.style = style;
    setTitle(item.title, titleOrdinal ? std::string() : title);
    return true;
}

void RESclose(RESreader& r) { r = RESreader{}; }
