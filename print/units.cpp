// print/units: conversions between micrometres and pixels or user units, positions and rectangles.
#include "print/units.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/numbers.h"
#include "platform/gdi.h"

namespace {

constexpr std::int64_t micronsPerInch = 25400;
constexpr double micronsPerCm = 10000.0;

// One flag for the whole process: it picks the unit both ways and also decides whether
// PRImeasureToMicrons adds its extra micrometre.
bool metric = false;

std::int32_t resolution(os::Dc* dc, bool vertical)
{
    std::int32_t h = 0, v = 0;
    GDIgetDeviceDPI(dc, h, v);
    return vertical ? v : h;
}

// Rounds to 4 decimal places, halves away from zero; the nudge keeps a decimal half that binary
// stores just below it from rounding down.
double round4(double value)
{
    const double magnitude = std::floor((std::fabs(value) + 1e-12) * 10000.0 + 0.5) / 10000.0;
    return value < 0 ? -magnitude : magnitude;
}

double unit() { return metric ? micronsPerCm : static_cast<double>(micronsPerInch); }

}  // namespace

std::int32_t PRIpixelsToMicrons(std::int32_t pixels, std::int32_t d)
{
    if (d == 0)
        return 0;
    // The product needs 64 bits: 32 would overflow from 84547 pixels on.
    const std::int64_t p = static_cast<std::int64_t>(pixels) * micronsPerInch;
    // The half step takes the sign of the pixels, so the truncating division rounds away from
    // zero. One pixel at 96 per inch: (25400 + 48) / 96 gives 265.
    const std::int64_t half = d / 2;
    return static_cast<std::int32_t>((pixels >= 0 ? p + half : p - half) / d);
}

std::int32_t PRImicronsToPixels(std::int32_t microns, std::int32_t d)
{
    // Worked in double because micrometres times resolution can exceed 32 bits. 265 at 96 per
    // inch: (25440 + 12700) / 25400 is 1.50, cut to 1 pixel.
    const double m = static_cast<double>(microns) * d;
    const double half = micronsPerInch / 2;
    return static_cast<std::int32_t>(std::trunc((microns >= 0 ? m + half : m - half) / micronsPerInch));
}

std::int32_t PRIdevicePixelsToMicrons(os::Dc* dc, std::int32_t pixels, bool vertical)
{
    // The added 1 also applies to 0 pixels and to a resolution of 0, which both give 1.
    return PRIpixelsToMicrons(pixels, resolution(dc, vertical)) + 1;
}

std::int32_t PRIscreenPixelsToMicrons(std::int32_t pixels, bool vertical)
{
    return PRIdevicePixelsToMicrons(GDIinfoContext(), pixels, vertical);
}

std::int32_t PRIdeviceMicronsToPixels(os::Dc* dc, std::int32_t microns, bool vertical)
{
    return PRImicronsToPixels(microns, resolution(dc, vertical));
}

std::int32_t PRIscreenMicronsToPixels(std::int32_t microns, bool vertical)
{
    return PRIdeviceMicronsToPixels(GDIinfoContext(), microns, vertical);
}

void PRIrectToMicrons(const PRIrect& px, std::int32_t dx, std::int32_t dy, PRIrect& out)
{
    PRIrect r;
    r.left = PRIpixelsToMicrons(px.left, dx) + 1;
    // The right edge comes from the inclusive width, not from px.right itself. Pixels 0 to 95 at
    // 96 per inch give left 1, width 25400 and right 25401; PRIrectToPixels turns these back into
    // 0 and 95.
    r.right = PRIpixelsToMicrons(px.right - px.left + 1, dx) + r.left;
    r.top = PRIpixelsToMicrons(px.top, dy) + 1;
    r.bottom = PRIpixelsToMicrons(px.bottom - px.top + 1, dy) + r.top;
    // Written last, so that px and out may be the same rectangle.
    out = r;
}

void PRIrectToPixels(const PRIrect& um, std::int32_t dx, std::int32_t dy, PRIrect& out)
{
    PRIrect r;
    r.left = PRImicronsToPixels(um.left, dx);
    // Inclusive edges again: 1 is added to get the width and taken off to get the last pixel.
    r.right = PRImicronsToPixels(um.right - um.left + 1, dx) + r.left - 1;
    r.top = PRImicronsToPixels(um.top, dy);
    r.bottom = PRImicronsToPixels(um.bottom - um.top + 1, dy) + r.top - 1;
    out = r;
}

void PRIdeviceRectToMicrons(os::Dc* dc, const PRIrect& pixels, PRIrect& out)
{
    std::int32_t dx = 0, dy = 0;
    GDIgetDeviceDPI(dc, dx, dy);
    PRIrectToMicrons(pixels, dx, dy, out);
}

void PRIscreenRectToMicrons(const PRIrect& pixels, PRIrect& out) { PRIdeviceRectToMicrons(GDIinfoContext(), pixels, out); }

void PRIdeviceRectToPixels(os::Dc* dc, const PRIrect& microns, PRIrect& out)
{
    std::int32_t dx = 0, dy = 0;
    GDIgetDeviceDPI(dc, dx, dy);
    PRIrectToPixels(microns, dx, dy, out);
}

void PRIscreenRectToPixels(const PRIrect& microns, PRIrect& out) { PRIdeviceRectToPixels(GDIinfoContext(), microns, out); }

void PRIsetMetric(bool on) { metric = on; }

bool PRIisMetric() { return metric; }

void PRImeasureToMicrons(const double* measure, std::int32_t& out)
{
    out = 0;
    // No measure, or one that is zero at 4 places such as 0.00004, leaves the 0 set above.
    if (!measure || round4(*measure) == 0.0)
        return;
    out = MATHtoLong(*measure * unit());
    // The inch is a micrometre short of its 25400 after the round trip; the largest value has no
    // room for it.
    if (!metric && out != 0 && out != std::numeric_limits<std::int32_t>::max())
        ++out;
}

void PRImicronsToMeasure(std::int32_t microns, double& out)
{
    // Rounding to 4 places absorbs the extra micrometre: 25401 / 25400 is about 1.00004 and comes
    // back as 1.
    out = microns == 0 ? 0.0 : round4(microns / unit());
}

bool PRIsamePosition(const PRIposition& a, const PRIposition& b)
{
    if (a.mode != b.mode || a.left != b.left || a.top != b.top || a.right != b.right || a.bottom != b.bottom)
        return false;
    // The page and its sideways part count only in the modes from PRImodePaper to PRImodeFooter,
    // the area only in PRImodeArea; flow positions compare by their edges alone.
    if (a.mode == PRImodeArea)
        return a.areaId == b.areaId;
    if (a.mode >= PRImodePaper && a.mode <= PRImodeFooter)
        return a.page == b.page && a.hpart == b.hpart;
    return true;
}

void PRIcopyPosition(PRIposition& to, const PRIposition& from) { to = from; }

bool PRIintersectRect(PRIrect& out, const PRIrect& a, const PRIrect& b)
{
    // The result is complete before it is stored, so out may be a or b. It is stored even when the
    // answer is false.
    out = PRIrect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    // Edges are inclusive, so rectangles that share one edge do intersect: 0 to 10 and 10 to 20
    // give 10 to 10, which is not empty.
    return out.left <= out.right && out.top <= out.bottom;
}

bool PRIunionRect(PRIrect& out, const PRIrect& a, const PRIrect& b)
{
    out = PRIrect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
    return out.left <= out.right && out.top <= out.bottom;
}
