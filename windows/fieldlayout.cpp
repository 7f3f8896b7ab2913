// The layout steps of class formats' fields: coordinates, rectangles and fonts scaled from the
// class's design screen to this one, column 13's bit 4, floating edges and the next section kind
// of a divider; see fieldmake.h.
#include "windows/fieldmake.h"

#include "platform/gdiscreen.h"
#include "windows/wrfmt.h"

namespace {

// The screen's extent over the one the class was designed on (1 when none is given).
double screenFactor(bool vertical, int32_t design)
{
    // The edges are counted as inclusive, hence the + 1: top 0 and bottom 1079 give an extent of
    // 1080, and a design height of 540 then gives a factor of 2.0.
    qrect screen;
    GDIgetScreenRect(0, &screen);
    int32_t extent = vertical ? screen.bottom - screen.top + 1 : screen.right - screen.left + 1;
    // A design extent of 0 leaves values unscaled and avoids a division by zero.
    return design ? double(extent) / double(design) : 1.0;
}

}  // namespace

// ---- scaling

int32_t WRFMTscaleCoordinate(int32_t value, bool vertical, int32_t designHeight, int32_t designWidth)
{
    // The cast drops the fraction toward zero: at a factor of 1.5, 101 becomes 151 and -101
    // becomes -151.
    return int32_t(double(value) * screenFactor(vertical, vertical ? designHeight : designWidth));
}

int32_t WRFMTscaleVertical(int32_t value, int32_t designHeight) { return WRFMTscaleCoordinate(value, true, designHeight, 0); }

void WRFMTscaleRect(qrect& out, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t designWidth,
                    int32_t designHeight)
{
    double h = screenFactor(false, designWidth), v = screenFactor(true, designHeight);
    // Each edge is scaled from the origin and truncated by itself, so equal widths can come out
    // one apart: at 1.5, edges 2 and 3 become 3 and 4, edges 3 and 4 become 4 and 6.
    out.left = int16_t(double(left) * h);
    out.right = int16_t(double(right) * h);
    out.top = int16_t(double(top) * v);
    out.bottom = int16_t(double(bottom) * v);
}

qfnt WRFMTscaleFont(const qfnt& font, int32_t designHeight)
{
    qfnt scaled = font;
    int32_t size = int32_t(double(font.size) * screenFactor(true, designHeight));
    // A result outside 1 to 255 keeps the design size: at 1.5, 12 becomes 18 but 200 stays 200.
    if (size != font.size && size > 0 && size < 256)
        scaled.size = uint8_t(size);
    return scaled;
}

// ---- column 13 bit 4

void WRFMTclearColumn13Bit4(wrfmt& format) { WRFMTsetFieldFlagBit(format, WRfldFlags2, 4, false); }

bool WRFMTcolumn13Bit4Clear(wrfmt& format) { return !(uint32_t(format.fieldLong(WRfldFlags2)) & (1u << 4)); }

void WRFMTsetColumn13Bit4(wrfmt& format)
{
    WRFMTsetFieldFlagBit(format, WRfldFlags2, 4, true);
    // WRFMTclearColumn13Bit4 does not set this flag again.
    if (format.fieldKind() != 0)
        WRFMTsetFieldFlagBit(format, WRfldFlags, 1, false);
    if (format.fieldKind() == WRkindTable) {
        std::string text = WRFMTgetFieldTextData(format);
        WRFMTsetFieldTextData(format, text);
    }
}

// ---- floating edges

void WRFMTfloatRect(wrfmt& format, qrect& r, int32_t dx, int32_t dy, bool keepPosition)
{
    constexpr int floatingEdges = 10;
    if ((!dx && !dy) || !WRFMTkindHasAppearance(format, floatingEdges))
        return;
    int32_t bits = WRFMTgetFieldAppearance(format, floatingEdges);
    auto moveEdges = [&](int32_t d, int growBit, int moveBit, int32_t& low, int32_t& high) {
        if (!d)
            return;
        // Growing takes precedence over moving. One edge shifts and stops one unit short of
        // crossing the other: 10 to 50 with d = -60 gives 10 to 11. keepPosition holds back only
        // the move.
        if (bits & (1 << growBit)) {
            if (high >= low)
                high = std::max<int32_t>(high + d, low + 1);
            else
                low = std::min<int32_t>(low + d, high - 1);
        } else if ((bits & (1 << moveBit)) && !keepPosition) {
            low += d;
            high += d;
        }
    };
    moveEdges(dx, 0, 1, r.left, r.right);
    moveEdges(dy, 2, 3, r.top, r.bottom);
}

// ---- report sections

void WRFMTnextSectionKind(wrfmt& format)
{
    constexpr int ignoredSection = 26;
    int self = format.currentField();
    if (!self || format.fieldKind() != WRkindDivider)
        return;
    int32_t top = format.fieldLong(WRfldTop);
    int n = 0;
    int32_t count = format.firstListCount();
    // The early break relies on the fields being ordered by top. The last divider above decides,
    // and an ignored one leaves the earlier kind in force.
    for (int i = 1; i <= count; ++i) {
        if (i == self)
            continue;
        WRFMTsetCurrentField(format, i);
        if (format.fieldLong(WRfldTop) >= top)
            break;
        if (format.fieldKind() == WRkindDivider && format.fieldLong(WRfldSection) != ignoredSection)
            n = format.fieldLong(WRfldSection);
    }
    // The scan changed the current field, which the write below goes to.
    WRFMTsetCurrentField(format, self);
    // Here n is 0 when no divider counted. Kinds not listed step by one, so 5 gives 6.
    int next = n + 1;
    if (n == 0 || n == 2 || n == 3 || n == WRsectionPlain)
        next = 13;
    else if (n == 13)
        next = 24;
    else if (n == 24)
        next = WRsectionPlain;
    format.setFieldLong(WRfldSection, next);
}
