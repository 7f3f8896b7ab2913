// platform/gditext: justified runs, boxed text and scaling. Measuring uses
// the context's own font; boxed text shortens one character at a time, which
// suits the short texts (labels, headings) it gets.
#include "platform/gditext.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/gdistate.h"

namespace {

constexpr char ellipsis[] = "...";
constexpr int32_t ellipsisLength = 3;
constexpr int16_t scaleOn = 0x4000;
constexpr int16_t resolutionMask = ~int16_t(0x6000);
constexpr uint8_t escapeByte = 27;

// Parameter bytes of each escape code in binary form; -1 for codes that are none.
int parameterBytes(uint8_t code)
{
    switch (code) {
    case 1: return 4;
    case 2: return 1;
    case 3:
    case 4:
    case 5: return 4;
    case 6: return 6;
    case 7: return 2;
    case 8:
    case 9:
    case 10: return 4;
    case 11: return 2;
    case 12: return 4;
    case 13: return 4;
    default: return -1;
    }
}

}  // namespace

void GDIdrawText(os::Dc* dc, int32_t x, int32_t y, const char* text, uint16_t length, qjst jst)
{
    if (jst == qjstRight || jst == qjstCentred) {
        int32_t width = GDItextWidthDC(dc, text, length);
        x -= jst == qjstRight ? width : width / 2;
    }
    if (GDI_optionClick()) {
        if (GDIoptionClickProc hook = GDI_state().optionClickProc)
            hook(dc, x, y, text, length);
        return;
    }
    dc->moveTo(x, y);
    unsigned oldAlign = dc->setTextAlign(jst == qjstLeftRtl ? dc->textAlign() | os::AlignRtlReading : dc->textAlign());
    GDIdrawText(dc, text, length);
    dc->setTextAlign(oldAlign);
}

int16_t GDItextBox(os::Dc* dc, qrect* r, char* text, int16_t& length, int16_t capacity, qjst jst, uint8_t draw)
{
    if (!dc || !r || !text || length < 0)
        return 0;
    int32_t boxWidth = r->right - r->left + 1;
    int16_t kept = length;
    int32_t width = GDItextWidthDC(dc, text, uint16_t(length));
    if (width > boxWidth) {
        int32_t dots = GDItextWidthDC(dc, ellipsis, ellipsisLength);
        kept = int16_t(std::max(length - 1, 0));
        while (kept > 2 && GDItextWidthDC(dc, text, uint16_t(kept)) + dots > boxWidth)
            kept--;
        int16_t room = int16_t(std::max(0, capacity - kept));
        int16_t added = int16_t(std::min<int>(ellipsisLength, room));
        std::memcpy(text + kept, ellipsis, size_t(added));
        length = int16_t(kept + added);
        width = GDItextWidthDC(dc, text, uint16_t(length));
    }
    qrect given = *r;
    if (jst == qjstRight) {
        r->left = r->right - width;
    } else if (jst == qjstCentred) {
        r->left += (boxWidth - width + 1) / 2;
        r->right = r->left + width;
    } else {
        r->right = r->left + width;
    }
    if (draw) {
        os::Region clip;
        bool hadClip = dc->getClip(clip);
        qrect widened{given.left - 1, given.top, given.right, given.bottom};
        GDIsetClipRect(dc, &widened);
        GDIdrawText(dc, r->left, given.top, text, uint16_t(length), 0);
        dc->selectClip(hadClip ? &clip : nullptr);
    }
    return kept;
}

double GDIscaleFactor(int16_t scale)
{
    int32_t magnitude = std::abs(int32_t(scale));
    int32_t n = magnitude & resolutionMask & 0x7FFF;
    if (!(magnitude & scaleOn) || n == 0)
        return 1.0;
    int32_t d = 0, v = 0;
    GDIgetDeviceDPI(GDIinfoContext(), d, v);
    if (d <= 0)
        return 1.0;
    return scale > 0 ? double(d) / n : double(n) / d;
}

int32_t GDIscale(int32_t value, int16_t scale)
{
    double f = GDIscaleFactor(scale);
    if (f == 1.0)
        return value;
    auto scaled = int32_t(GDIroundReal(value * f, -1));
    return scale > 0 ? scaled - 1 : scaled + 1;
}

qfnt* GDIscaleFont(qfnt* font, int16_t scale)
{
    if (font)
        font->size = uint8_t(std::clamp(GDIscale(font->size, scale), 1, 255));
    return font;
}

void GDIscaleRect(qrect* r, int16_t scale)
{
    double f = GDIscaleFactor(scale);
    if (!r || f == 1.0)
        return;
    auto s = [f](int32_t v) { return int32_t(GDIroundReal(v * f, -1)); };
    *r = qrect{s(r->left), s(r->top), s(r->right), s(r->bottom)};
}

int32_t GDIescapeLength(const char* text, int32_t length, uint8_t hex)
{
    if (!text || length < 2 || uint8_t(text[0]) != escapeByte)
        return 0;
    if (hex) {
        for (int32_t i = 2; i < length; i++)
            if (text[i] == '#')
                return i + 1;
        return 0;
    }
    int bytes = parameterBytes(uint8_t(text[1]));
    return bytes >= 0 && 2 + bytes <= length ? 2 + bytes : 0;
}

int32_t URLescapeByte(char* out, uint8_t byte)
{
    static const char digits[] = "0123456789ABCDEF";
    out[0] = '%';
    out[1] = digits[byte >> 4];
    out[2] = digits[byte & 15];
    return 3;
}
