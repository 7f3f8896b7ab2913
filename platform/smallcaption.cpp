// platform/smallcaption: small-caption frame measures and the decimal scaling.
#include "platform/smallcaption.h"

#include <cmath>

os::Rect SCFclientRect(const os::Rect& w, bool thickFrame, int32_t captionHeight, int32_t border, int32_t frame)
{
    if (thickFrame)
        return os::Rect{w.left + frame, w.top + frame + captionHeight, w.right - frame, w.bottom - frame};
    return os::Rect{w.left + border, w.top + captionHeight + border, w.right - border, w.bottom - border};
}

int SCFhitTest(const os::Rect& w, os::Point p, bool thickFrame, bool closeBox, int32_t captionHeight, int32_t border,
               int32_t frame)
{
    const int32_t inset = thickFrame ? frame : border;
    const int32_t top = w.top + inset;
    if (p.y >= top && p.y < top + captionHeight && p.x >= w.left + inset && p.x < w.right) {
        if (closeBox && p.x < w.left + inset + captionHeight)
            return os::hit::sysMenu;
        return os::hit::caption;
    }
    if (thickFrame)
        return -1;
    if (!w.contains(p.x, p.y))
        return os::hit::nowhere;
    const bool edge = p.x < w.left + border || p.x >= w.right - border || p.y < w.top + border ||
                      p.y >= w.bottom - border;
    return edge ? os::hit::border : os::hit::client;
}

double SCFscaleDecimals(double value, int a, int b)
{
    // The common steps down come from a table; the rest are computed.
    static const double down[15] = {1,    1e-1, 1e-2,  1e-3,  1e-4,  1e-5,  1e-6, 1e-7,
                                    1e-8, 1e-9, 1e-10, 1e-11, 1e-12, 1e-13, 1e-14};
    if (value == 0 || a == b)
        return value;
    const int d = b - a;
    if (d >= 1 && d <= 14)
        return value * down[d];
    return value * std::pow(10.0, double(a - b));
}
