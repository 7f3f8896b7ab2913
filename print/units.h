// print/units: micrometres and the units around the print system (device and screen pixels, the
// user's centimetres or inches), the position of a print object, and the rectangle routines the
// print system shares. Rectangles are inclusive of their right and bottom.
#pragma once

#include <cstdint>

#include "print/job.h"

namespace os {
class Dc;
}

struct PRIposition {
    std::int32_t left = 0;  // micrometres
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    std::int16_t hpart = 0;  // the part of a page that grows sideways
    std::int16_t page = 0;
    std::uint32_t areaId = 0;  // what a mode 6 position is relative to
    std::int32_t mode = 0;
};

// Position modes.
inline constexpr std::int32_t PRImodeFlow = 0;
inline constexpr std::int32_t PRImodePaper = 1;
inline constexpr std::int32_t PRImodeFooter = 5;
inline constexpr std::int32_t PRImodeArea = 6;

// d is the resolution in pixels per inch; both round halves away from zero.
std::int32_t PRIpixelsToMicrons(std::int32_t pixels, std::int32_t d);
std::int32_t PRImicronsToPixels(std::int32_t microns, std::int32_t d);

// With a device context's or the screen's resolution; pixels to micrometres add 1.
std::int32_t PRIdevicePixelsToMicrons(os::Dc* dc, std::int32_t pixels, bool vertical);
std::int32_t PRIscreenPixelsToMicrons(std::int32_t pixels, bool vertical);
std::int32_t PRIdeviceMicronsToPixels(os::Dc* dc, std::int32_t microns, bool vertical);
std::int32_t PRIscreenMicronsToPixels(std::int32_t microns, bool vertical);

// Rectangles between pixels and micrometres at a resolution dx by dy; the device and screen forms
// use their context's resolution.
void PRIrectToMicrons(const PRIrect& pixels, std::int32_t dx, std::int32_t dy, PRIrect& out);
void PRIrectToPixels(const PRIrect& microns, std::int32_t dx, std::int32_t dy, PRIrect& out);
void PRIdeviceRectToMicrons(os::Dc* dc, const PRIrect& pixels, PRIrect& out);
void PRIscreenRectToMicrons(const PRIrect& pixels, PRIrect& out);
void PRIdeviceRectToPixels(os::Dc* dc, const PRIrect& microns, PRIrect& out);
void PRIscreenRectToPixels(const PRIrect& microns, PRIrect& out);

// The user's measurements: centimetres when the metric flag is set, else inches.
void PRIsetMetric(bool on);
bool PRIisMetric();
void PRImeasureToMicrons(const double* measure, std::int32_t& out);
void PRImicronsToMeasure(std::int32_t microns, double& out);

bool PRIsamePosition(const PRIposition& a, const PRIposition& b);
void PRIcopyPosition(PRIposition& to, const PRIposition& from);

// True when the result is not empty.
bool PRIintersectRect(PRIrect& out, const PRIrect& a, const PRIrect& b);
bool PRIunionRect(PRIrect& out, const PRIrect& a, const PRIrect& b);
