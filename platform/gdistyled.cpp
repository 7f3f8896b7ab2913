// platform/gdistyled: the layout engine of styled text. One pass over the
// text both measures and (when asked) draws, so a width measured is the
// width drawn. Every parameter read is checked against the text's end first:
// a sequence cut short ends the pass with false, never a read past the text.
#include "platform/gdistyled.h"

#include <algorithm>
#include <memory>

#include "os/dc.h"
#include "os/region.h"
#include "platform/gdicolours.h"
#include "platform/gdistate.h"
#include "platform/gditext.h"

namespace {

constexpr uint8_t escapeByte = 27, tabByte = 9;
constexpr int32_t columnGap = 5;       // room kept before the next column
constexpr int32_t clipDepth = 100;     // how far below y a column clip reaches
constexpr int32_t lastColumnEnd = 32000;
constexpr int32_t beyondLastStep = 8;  // a TAB past the last column
constexpr int32_t iconBox = 15, pictureBox = 31;
constexpr char ellipsis[] = "...";

// The state of one pass.
struct Pass {
    GDIdrawTextStruct& b;
    os::Dc* dc;
    bool draw;
    bool noPictures = false, noText = false;
    uint16_t lastIcon = 0;
    int16_t jst = 0;
    uint32_t colour = 0;
    uint8_t style = 0;
    os::Handle createdFont = 0, previousFont = 0;
    int column = 0;
    bool clipped = false;
    bool hadClip = false;
    os::Region savedClip;
    double sx = 1.0, sy = 1.0;  // device over screen resolution
    int32_t x = 0, y = 0;

    explicit Pass(GDIdrawTextStruct& block, os::Dc* d, bool drawing) : b(block), dc(d), draw(drawing) {}

    int32_t scaleX(int32_t v) const { return int32_t(v * sx); }
    int32_t scaleY(int32_t v) const { return int32_t(v * sy); }
    int count() const { return b.columns ? std::abs(b.columnCount) : 0; }
    int32_t columnStart(int c) const { return scaleX(b.columns[c]) + b.x; }
    // The right end of column c: the next column's start less the gap, or far beyond the last.
    int32_t columnEnd(int c) const
    {
        return c + 1 < count() ? scaleX(b.columns[c + 1] - columnGap) + b.x : lastColumnEnd;
    }

    void selectFont()
    {
        const qfnt* font = b.spec ? &b.spec->font : &GDIdialogFont;
        os::Handle f = GDIcreateDcFont(font, style, b.fontDc ? b.fontDc : dc);
        os::Handle old = GDIselectObject(dc, f);
        if (!previousFont)
            previousFont = old;
        if (createdFont)
            GDIdeleteObject(createdFont);
        createdFont = f;
    }

    void clipColumn()
    {
        if (!draw || clipped || !b.columns || (b.flags & GDIstyledNoClip))
            return;
        hadClip = dc->getClip(savedClip);
        qrect r{x, y, (column < count() ? columnEnd(column) : lastColumnEnd), y + scaleY(clipDepth)};
        GDIsetClipRect(dc, &r);
        clipped = true;
    }
    void unclip()
    {
        if (clipped) {
            dc->selectClip(hadClip ? &savedClip : nullptr);
            clipped = false;
        }
    }

    int32_t width(const char* t, int32_t n) const { return n > 0 ? GDItextWidthDC(dc, t, uint16_t(n)) : 0; }

    // One run of plain characters.
    bool run(const char* t, int32_t n)
    {
        bool inColumn = column < count();
        if (b.columns && b.columnCount < 0 && !inColumn)
            return false;  // drawing stops past the last column
        clipColumn();
        std::string shown(t, size_t(n));
        int32_t w = width(t, n);
        if (!(b.flags & GDIstyledNoCut) && b.columnCount < 0 && inColumn) {
            int32_t room = columnEnd(column) - x;
            if (w > room) {
                int32_t dots = width(ellipsis, 3);
                int32_t keep = 1;
                if (dots <= room) {
                    int32_t lo = 0, hi = n;
                    while (lo < hi) {  // the longest prefix that fits with "..."
                        int32_t mid = (lo + hi + 1) / 2;
                        if (width(t, mid) + dots <= room)
                            lo = mid;
                        else
                            hi = mid - 1;
                    }
                    keep = lo;
                }
                shown.assign(t, size_t(keep));
                shown += ellipsis;
                w = width(shown.data(), int32_t(shown.size()));
            }
        }
        uint8_t align = b.alignments && inColumn ? b.alignments[column] : 0;
        if (align == GDIcolumnByTextSpec)
            align = jst == 1 ? GDIcolumnRight : jst == 2 ? GDIcolumnCentre : 0;
        int32_t at = x;
        if (b.alignments && inColumn && (align == GDIcolumnRight || align == GDIcolumnCentre)) {
            int32_t start = b.columns[column];
            int32_t next = column + 1 < count() ? b.columns[column + 1] : start + (w + columnGap);
            if (align == GDIcolumnRight)
                at = scaleX(next - columnGap) + b.x - w;
            else
                at = scaleX((next - start - w) / 2 + start - 3) + b.x;
        } else if (!b.alignments) {
            at = jst == 2 ? x - w / 2 : jst == 1 ? x - w : x;
        }
        if (draw && !noText && align != GDIcolumnHidden)
            GDIdrawText(dc, at, y, shown.data(), uint16_t(shown.size()), 0);
        x = std::max(x, at) + w;
        return true;
    }

    // Reads one parameter of n bytes (binary) or one "#"-ended hex number.
    bool param(int32_t& i, int bytes, int64_t& out)
    {
        const auto* t = reinterpret_cast<const uint8_t*>(b.text);
        if (b.flags & GDIstyledHex) {
            out = 0;
            int32_t start = i;
            while (i < b.length && t[i] != '#') {
                int c = t[i];
                int v = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
                if (v < 0 || i - start >= 16)
                    return false;
                out = out * 16 + v;
                i++;
            }
            if (i >= b.length)
                return false;
            i++;  // the "#"
            if (bytes == 2)
                out = int16_t(out);
            else if (bytes == 4)
                out = int32_t(out);
            return true;
        }
        if (i + bytes > b.length)
            return false;
        uint64_t v = 0;
        for (int k = 0; k < bytes; k++)
            v |= uint64_t(t[i + k]) << (8 * k);
        i += bytes;
        out = bytes == 1 ? int64_t(uint8_t(v)) : bytes == 2 ? int64_t(int16_t(v)) : int64_t(int32_t(v));
        return true;
    }

    void moveToColumn(int c)
    {
        unclip();
        column = c;
        x = c < count() ? columnStart(c) : x + beyondLastStep;
    }

    bool escape(int32_t& i)
    {
        if (i >= b.length)
            return false;
        uint8_t code = uint8_t(b.text[i++]);
        int64_t v = 0, w = 0;
        switch (code) {
        case 1:
            if (!param(i, 4, v))
                return false;
            colour = uint32_t(v);
            if (draw)
                GDIsetTextColor(dc, colour);
            return true;
        case 2:
            if (!param(i, 1, v))
                return false;
            style = uint8_t(v);
            selectFont();
            return true;
        case 3:
        case 4:
        case 5:
            if (!param(i, 4, v))
                return false;
            jst = code == 3 ? 0 : code == 4 ? 2 : 1;
            x = b.x + scaleX(int32_t(v));
            return true;
        case 6:
            if (!param(i, 2, v))
                return false;
            if (!(b.flags & GDIstyledHex)) {
                if (!param(i, 4, w))
                    return false;
                x = b.x + scaleX(int32_t(w));
            }
            lastIcon = uint16_t(v);
            x += scaleX(iconBox);
            return true;
        case 7:
            if (!param(i, 2, v))
                return false;
            moveToColumn(int(std::max<int64_t>(v, 0)));
            return true;
        case 8:
        case 9:
        case 10:
            if (!param(i, 4, v))
                return false;
            if (code != 8)
                x += scaleX(pictureBox) + 1;
            else
                x += 1;
            return true;
        case 11:
            if (!param(i, 2, v))
                return false;
            if (draw)
                dc->selectClip(nullptr);
            return true;
        case 12:
            if (!param(i, 2, v) || !param(i, 2, w))
                return false;
            if (draw)
                dc->selectClip(nullptr);
            x += int32_t(v);
            y += int32_t(w);
            b.y += int32_t(w);
            return true;
        case 13: return param(i, 4, v);
        default: return false;
        }
    }

    bool go()
    {
        x = b.x;
        y = b.y;
        if (b.columns && count() > 0)
            x = columnStart(0);
        int32_t i = 0;
        bool ok = true;
        while (i < b.length) {
            int32_t start = i;
            while (i < b.length && b.text[i] != escapeByte && b.text[i] != tabByte)
                i++;
            if (i > start && !run(b.text + start, i - start))
                break;
            if (i >= b.length)
                break;
            if (b.text[i++] == tabByte) {
                moveToColumn(column + 1);
                continue;
            }
            if (!escape(i)) {
                ok = false;
                break;
            }
        }
        unclip();
        return ok;
    }

    void begin()
    {
        int32_t dx = 0, dy = 0, scrX = 0, scrY = 0;
        GDIgetDeviceDPI(dc, dx, dy);
        GDIgetDeviceDPI(GDIinfoContext(), scrX, scrY);
        if (dx > 0 && scrX > 0 && dx != scrX)
            sx = double(dx) / scrX;
        if (dy > 0 && scrY > 0 && dy != scrY)
            sy = double(dy) / scrY;
        jst = b.spec ? b.spec->jst : 0;
        style = b.spec ? b.spec->style : 0;
        colour = b.spec ? b.spec->colour : 0;
        selectFont();
        if (draw)
            GDIsetTextColor(dc, colour);
    }
    void end()
    {
        if (previousFont)
            GDIselectObject(dc, previousFont);
        if (createdFont)
            GDIdeleteObject(createdFont);
    }
};

bool runPass(GDIdrawTextStruct& block, bool draw, bool noPictures, bool noText, uint16_t* icon, int32_t* reached)
{
    std::unique_ptr<os::Dc> own;
    os::Dc* dc = block.dc;
    if (!dc) {
        own = os::Dc::memory(GDIinfoContext());
        dc = own.get();
        draw = false;
    }
    Pass p(block, dc, draw && !GDI_optionClick());
    p.noPictures = noPictures;
    p.noText = noText;
    p.begin();
    bool ok = p.go();
    p.end();
    if (icon)
        *icon = p.lastIcon;
    if (reached)
        *reached = p.x;
    if (draw)
        block.x = p.x;
    return ok;
}

}  // namespace

void GDIdrawTextStruct::init(os::Dc* d, int32_t px, int32_t py, const char* t, int32_t n, const GDItextSpec* s)
{
    init(d, px, py, t, n, s, nullptr, 0, 0, 0, nullptr, nullptr);
}

void GDIdrawTextStruct::init(os::Dc* d, int32_t px, int32_t py, const char* t, int32_t n, const GDItextSpec* s,
                             const int16_t* cols, int16_t count, uint8_t f, int32_t k, const uint8_t* aligns,
                             os::Dc* fdc)
{
    dc = d;
    x = px;
    y = py;
    text = t;
    length = t ? n : 0;
    spec = s;
    columns = cols;
    columnCount = cols ? count : 0;
    flags = f;
    key = k;
    alignments = aligns;
    fontDc = fdc;
}

bool GDIdrawTextJst(GDIdrawTextStruct& block) { return runPass(block, true, false, false, nullptr, nullptr); }

int32_t GDItextWidthJst(GDIdrawTextStruct& block)
{
    int32_t reached = block.x;
    runPass(block, false, false, false, nullptr, &reached);
    return reached;
}

bool GDIdrawTextJstAt(GDIdrawTextStruct& block, uint8_t noPictures, uint8_t noText, uint16_t* icon)
{
    return runPass(block, true, noPictures != 0, noText != 0, icon, nullptr);
}
