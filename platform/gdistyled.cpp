// platform/gdistyled: the layout engine of styled text and the list of text
// states. One pass over the text both measures and (when asked) draws, so a
// width measured is the width drawn. Every parameter read is checked against
// the text's end first: a sequence cut short ends the pass with false, never
// a read past the text. A pass works on the state of its text style, so
// what its escapes change stays for the next pass while the text style
// is in use (a measuring pass puts it back).
#include "platform/gdistyled.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>

#include "core/memory.h"
#include "core/thread.h"
#include "os/bitmap.h"
#include "os/dc.h"
#include "os/region.h"
#include "platform/gdicolours.h"
#include "platform/gdistate.h"
#include "platform/gditext.h"
#include "platform/services.h"

namespace {

constexpr uint8_t escapeByte = 27, tabByte = 9;
constexpr int32_t columnGap = 5;       // room kept before the next column
constexpr int32_t clipDepth = 100;     // how far below y a column clip reaches
constexpr int32_t lastColumnEnd = 32000;
constexpr int32_t beyondLastStep = 8;  // a TAB past the last column
constexpr int32_t iconBox = 15, pictureBox = 31;
constexpr int32_t stripCellSize = 15, stripCellStep = 16;  // a strip bitmap's cells
constexpr int32_t turnedDown = 2700, turnedUp = 900;    // font angles, tenths of a degree
constexpr char ellipsis[] = "...";

// The program-wide list of text states (under the global lock).
GDItextState* states = nullptr;

const qfnt& specFont(const GDItextSpec* spec) { return spec ? spec->font : GDIdialogFont; }

int16_t jstCodeOf(int16_t jst) { return jst == 2 ? 4 : jst == 1 ? 5 : 3; }
int16_t jstOfCode(int16_t code) { return code == 4 ? 2 : code == 5 ? 1 : 0; }

// (Re)creates the state's font in its style and angle and selects it; the
// font it replaces is given back, the one selected before the state is kept.
void selectStateFont(GDItextState& st, os::Dc* fontDc)
{
    os::Dc* fdc = fontDc ? fontDc : st.dc;
    os::Handle f = st.angle ? GDIcreateTurnedFont(&st.font, st.style, fdc, st.angle)
                            : GDIcreateDcFont(&st.font, st.style, fdc);
    os::Handle old = GDIselectObject(st.dc, f);
    if (!st.previousFont)
        st.previousFont = old;
    if (st.createdFont)
        GDIdeleteObject(st.createdFont);
    st.createdFont = f;
}

void initState(GDItextState& st, os::Dc* dc, const GDItextSpec* spec, int32_t key)
{
    st.dc = dc;
    st.spec = spec;
    st.key = key;
    st.font = specFont(spec);
    st.style = spec ? spec->style : 0;
    st.colour = spec ? spec->colour : 0;
    st.jstCode = jstCodeOf(spec ? spec->jst : 0);
}

void restoreState(GDItextState& st)
{
    if (st.clipChanged) {
        st.dc->selectClip(st.hadClip ? &st.savedClip : nullptr);
        st.clipChanged = false;
    }
    if (st.previousFont)
        GDIselectObject(st.dc, st.previousFont);
    if (st.createdFont)
        GDIdeleteObject(st.createdFont);
    st.previousFont = st.createdFont = 0;
}

// The state of a text style (or key) in a context; any context's for a null one.
GDItextState* findLocked(const os::Dc* dc, const GDItextSpec* spec, int32_t key)
{
    for (GDItextState* s = states; s; s = s->next)
        if ((key ? s->key == key : s->spec == spec) && (!dc || s->dc == dc))
            return s;
    return nullptr;
}

}  // namespace

uint8_t GDIdpiRatio(os::Dc* dc, int32_t& deviceX, int32_t& screenX, int32_t& deviceY, int32_t& screenY)
{
    deviceX = deviceY = screenX = screenY = 0;
    GDIgetDeviceDPI(dc, deviceX, deviceY);
    GDIgetDeviceDPI(GDIinfoContext(), screenX, screenY);
    uint8_t flags = 0;
    if (deviceX > 0 && screenX > 0 && deviceX != screenX)
        flags |= 1;
    if (deviceY > 0 && screenY > 0 && deviceY != screenY)
        flags |= 2;
    return flags;
}

namespace {

// The state of one pass: the text state it draws with, and its place.
struct Pass {
    GDIdrawTextStruct& b;
    GDItextState& st;
    os::Dc* dc;
    bool draw;
    bool noPictures = false, noText = false;
    uint16_t lastIcon = 0;
    int column = 0;
    int32_t cellRow = -1, cellColumn = -1;  // the strip cell of the next code-10 picture
    double sx = 1.0, sy = 1.0;  // device over screen resolution
    int32_t x = 0, y = 0;

    Pass(GDIdrawTextStruct& block, GDItextState& state, bool drawing)
        : b(block), st(state), dc(state.dc), draw(drawing)
    {
    }

    int32_t scaleX(int32_t v) const { return int32_t(v * sx); }
    int32_t scaleY(int32_t v) const { return int32_t(v * sy); }
    int count() const { return b.columns ? std::abs(b.columnCount) : 0; }
    int32_t columnStart(int c) const { return scaleX(b.columns[c]) + b.x; }
    // The right end of column c: the next column's start less the gap, or far beyond the last.
    int32_t columnEnd(int c) const
    {
        return c + 1 < count() ? scaleX(b.columns[c + 1] - columnGap) + b.x : lastColumnEnd;
    }
    int16_t jst() const { return jstOfCode(st.jstCode); }

    void clipColumn()
    {
        if (!draw || st.clipChanged || !b.columns || (b.flags & GDIstyledNoClip))
            return;
        st.hadClip = dc->getClip(st.savedClip);
        qrect r{x, y, (column < count() ? columnEnd(column) : lastColumnEnd), y + scaleY(clipDepth)};
        GDIsetClipRect(dc, &r);
        st.clipChanged = true;
    }
    void unclip()
    {
        if (st.clipChanged) {
            dc->selectClip(st.hadClip ? &st.savedClip : nullptr);
            st.clipChanged = false;
        }
    }
    // Codes 11 and 12 take the context's clip away altogether.
    void dropClip()
    {
        if (!draw)
            return;
        dc->selectClip(nullptr);
        st.clipChanged = false;
        st.hadClip = false;
    }

    int32_t width(const char* t, int32_t n) const { return n > 0 ? GDItextWidthDC(dc, t, uint16_t(n)) : 0; }
    int32_t fontHeight() const { return GDIfontHeightDC(dc, 0); }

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
            align = jst() == 1 ? GDIcolumnRight : jst() == 2 ? GDIcolumnCentre : 0;
        int32_t at = x;
        if (b.alignments && inColumn && (align == GDIcolumnRight || align == GDIcolumnCentre)) {
            int32_t start = b.columns[column];
            int32_t next = column + 1 < count() ? b.columns[column + 1] : start + (w + columnGap);
            if (align == GDIcolumnRight)
                at = scaleX(next - columnGap) + b.x - w;
            else
                at = scaleX((next - start - w) / 2 + start - 3) + b.x;
        } else if (!b.alignments) {
            at = jst() == 2 ? x - w / 2 : jst() == 1 ? x - w : x;
        }
        // Text turned to read downwards sits right of its line and does not move on; text turned
        // to read upwards starts one line lower.
        bool down = st.angle == turnedDown, up = st.angle == turnedUp;
        int32_t drawX = down ? at + fontHeight() : at, drawY = up ? y + fontHeight() : y;
        if (draw && !noText && align != GDIcolumnHidden)
            GDIdrawText(dc, drawX, drawY, shown.data(), uint16_t(shown.size()), 0);
        if (!down)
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

    // An icon or picture of the icon layer placed in a box (right and bottom one past); without
    // the layer the box keeps its room.
    void inBox(uint32_t id, qrect& box, int alignment)
    {
        const auto& drawInBox = PLATserviceTable().icons.drawInBox;
        if (drawInBox)
            drawInBox(dc, id, box, alignment, draw && !noPictures);
    }

    // The strip cell chosen by code 13 (else the first) of a bitmap, centred in the box.
    void stripCell(os::Handle strip, const qrect& box)
    {
        os::BitmapInfo info;
        if (!draw || noPictures || !os::bitmapInfo(strip, info))
            return;
        int32_t cx = std::max(cellColumn, 0) * stripCellStep, cy = std::max(cellRow, 0) * stripCellStep;
        if (cx + stripCellSize > info.width || cy + stripCellSize > info.height)
            return;
        auto mem = os::Dc::memory(dc);
        os::Handle old = mem->selectObject(strip);
        int32_t left = box.left + (box.right - box.left - stripCellSize) / 2;
        int32_t top = box.top + (box.bottom - box.top - stripCellSize) / 2;
        dc->bitBlt(left, top, stripCellSize, stripCellSize, mem.get(), cx, cy, os::kSrcCopy);
        mem->selectObject(old);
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
            st.colour = uint32_t(v);
            if (draw)
                GDIsetTextColor(dc, st.colour);
            return true;
        case 2:
            if (!param(i, 1, v))
                return false;
            st.style = uint8_t(v);
            selectStateFont(st, b.fontDc);
            return true;
        case 3:
        case 4:
        case 5:
            if (!param(i, 4, v))
                return false;
            st.jstCode = int16_t(code);
            x = b.x + scaleX(int32_t(v));
            return true;
        case 6: {
            if (!param(i, 2, v))
                return false;
            if (!(b.flags & GDIstyledHex)) {
                if (!param(i, 4, w))
                    return false;
                x = b.x + scaleX(int32_t(w));
            }
            lastIcon = uint16_t(v);
            qrect box{x, y - 1, x + iconBox, y - 1 + iconBox};
            inBox(uint16_t(v), box, 0);
            x += scaleX(iconBox);
            return true;
        }
        case 7:
            if (!param(i, 2, v))
                return false;
            moveToColumn(int(std::max<int64_t>(v, 0)));
            return true;
        case 8:
        case 9:
        case 10: {
            if (!param(i, 4, v))
                return false;
            qrect box;
            if (code == 8) {
                int32_t top = b.columns ? y - 1 : y;
                box = qrect{x, top, x, top};
                inBox(uint32_t(v), box, 0);
            } else {
                int32_t even = (fontHeight() + 1) & ~1;
                int32_t top = y + (even - 32) / 2;
                box = qrect{x, top, x + scaleX(pictureBox), top + scaleY(pictureBox)};
                if (code == 9)
                    inBox(uint32_t(v), box, 2);
                else
                    stripCell(os::Handle(v), box);
                cellRow = cellColumn = -1;
            }
            x = box.right + 1;
            return true;
        }
        case 11:
            if (!param(i, 2, v))
                return false;
            dropClip();
            st.angle = int32_t(std::abs(v) % 360) * 10;
            selectStateFont(st, b.fontDc);
            return true;
        case 12:
            if (!param(i, 2, v) || !param(i, 2, w))
                return false;
            dropClip();
            x += int32_t(v);
            y += int32_t(w);
            b.y += int32_t(w);
            return true;
        case 13:
            if (!param(i, 4, v))
                return false;
            cellRow = int32_t(uint32_t(v) >> 16);
            cellColumn = int32_t(uint32_t(v) & 0xFFFF);
            return true;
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
        const uint8_t differ = GDIdpiRatio(dc, dx, scrX, dy, scrY);
        if (differ & 1)
            sx = double(dx) / scrX;
        if (differ & 2)
            sy = double(dy) / scrY;
    }
};

// What a measuring pass must leave as it found it.
struct Saved {
    uint32_t colour;
    uint8_t style;
    int32_t angle;
    int16_t jstCode;
    bool draw;
};

bool runPass(GDIdrawTextStruct& block, bool draw, bool noPictures, bool noText, uint16_t* icon, int32_t* reached)
{
    if (!block.dc) {
        // Measured in a context of the layer, with a state of its own that starts where the
        // text style's state (when one is in use) stands.
        std::unique_ptr<os::Dc> own = os::Dc::memory(GDIinfoContext());
        GDItextState local;
        initState(local, own.get(), block.spec, block.key);
        {
            qlockGuard guard;
            if (GDItextState* in = findLocked(nullptr, block.spec, block.key)) {
                local.font = in->font;
                local.style = in->style;
                local.angle = in->angle;
                local.jstCode = in->jstCode;
            }
        }
        local.draw = false;
        selectStateFont(local, block.fontDc);
        Pass p(block, local, false);
        p.begin();
        bool ok = p.go();
        restoreState(local);
        if (icon)
            *icon = p.lastIcon;
        if (reached)
            *reached = p.x;
        return ok;
    }
    GDItextState* st = GDIbeginTextSpec(block.dc, block.spec, block.key);
    Saved saved{st->colour, st->style, st->angle, st->jstCode, st->draw};
    st->draw = draw && !GDI_optionClick();
    Pass p(block, *st, st->draw);
    p.noPictures = noPictures;
    p.noText = noText;
    p.begin();
    bool ok = p.go();
    if (!draw) {
        // Measuring changes nothing: colour, style, angle and justification come back, and the
        // font of the restored style is selected again.
        bool refont = st->style != saved.style || st->angle != saved.angle;
        st->colour = saved.colour;
        st->style = saved.style;
        st->angle = saved.angle;
        st->jstCode = saved.jstCode;
        if (refont)
            selectStateFont(*st, block.fontDc);
    }
    st->draw = saved.draw;
    GDIendTextSpec(block.dc, block.spec, block.key);
    if (icon)
        *icon = p.lastIcon;
    if (reached)
        *reached = p.x;
    if (draw)
        block.x = p.x;
    return ok;
}

}  // namespace

GDItextState* GDIfindTextState(os::Dc* dc, const GDItextSpec* spec, int32_t key, bool create)
{
    qlockGuard guard;
    if (GDItextState* s = findLocked(dc, spec, key))
        return s;
    if (!create || !dc)
        return nullptr;
    auto* s = ZVnew<GDItextState>();
    initState(*s, dc, spec, key);
    selectStateFont(*s, nullptr);
    s->next = states;
    states = s;
    return s;
}

GDItextState* GDIbeginTextSpec(os::Dc* dc, const GDItextSpec* spec, int32_t key)
{
    GDItextState* s = GDIfindTextState(dc, spec, key, true);
    if (!s)
        return nullptr;
    {
        qlockGuard guard;
        s->uses++;
    }
    if (s->draw)
        GDIsetTextColor(s->dc, s->colour);
    return s;
}

void GDIendTextSpec(os::Dc* dc, const GDItextSpec* spec, int32_t key)
{
    GDItextState* gone = nullptr;
    {
        qlockGuard guard;
        GDItextState* s = findLocked(dc, spec, key);
        if (!s || --s->uses > 0)
            return;
        for (GDItextState** p = &states; *p; p = &(*p)->next)
            if (*p == s) {
                *p = s->next;
                break;
            }
        gone = s;
    }
    restoreState(*gone);
    ZVdelete(gone);
}

bool GDItextStateField(GDItextState* st, int kind, void* get, const void* set)
{
    if (!st)
        return false;
    auto field = [&](auto& member) {
        using T = std::remove_reference_t<decltype(member)>;
        if (get)
            std::memcpy(get, &member, sizeof(T));
        if (set)
            std::memcpy(&member, set, sizeof(T));
        return true;
    };
    switch (kind) {
    case GDIstateColour: return field(st->colour);
    case GDIstateStyle: return field(st->style);
    case GDIstatePreviousFont: return field(st->previousFont);
    case GDIstateCreatedFont: return field(st->createdFont);
    case GDIstateFont: return field(st->font);
    case GDIstateJstCode: return field(st->jstCode);
    default: return false;
    }
}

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
