// webcomponents/crossdissolve/xdtransition: the geometry of the 35 cross-dissolve transitions.
//
// A transition is set up at frame 0 and then stepped once per frame; each step answers what to
// draw as a list of operations (draw the new picture through a region, copy a part of the new
// picture or of the snapshot of the old one, same size or stretched), and the driver carries them
// out on the window. Regions are lists of half-open rectangles in window coordinates; they may
// reach outside the client (a blind moving in from below), and the driver cuts them to it. No
// drawing and no host here: the tests check the geometry itself.
#pragma once

#include <cstdint>
#include <vector>

struct XDrect {
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // x1 <= x < x2, y1 <= y < y2
    bool empty() const { return x2 <= x1 || y2 <= y1; }
    bool operator==(const XDrect&) const = default;
};
using XDregion = std::vector<XDrect>;

XDregion XDellipse(const XDrect& box);
// The outer rectangle less the region, as rectangles that do not overlap.
XDregion XDminus(const XDrect& outer, const XDregion& region);
XDregion XDclip(const XDregion& region, const XDrect& to);
void XDoffset(XDregion& region, int32_t dx, int32_t dy);
bool XDcontains(const XDregion& region, int32_t x, int32_t y);
// Dissolve region k (0 to 7) for cells of size d over a client whose right and bottom are given.
XDregion XDdissolveRegion(int k, int32_t d, int32_t right, int32_t bottom);

enum XDopKind { XDdrawNew, XDcopyNew, XDcopySnapshot };
struct XDop {
    XDopKind kind;
    XDregion clip;  // drawNew: the region drawn through; copies: their clip, empty for the client
    XDrect src;     // copies: the part of the picture (empty: the whole picture)
    XDrect dst;     // copies: where it goes
    bool stretch = false;
};

inline constexpr int XDselfEnding = 999;
// The fade styles (the component's constants of group "FadeStyle").
enum : int {
    kFadeBlindDown = 1,
    kFadeBlindUp = 2,
    kFadeBlindLeft = 3,
    kFadeBlindRight = 4,
    kFadeSlideDown = 5,
    kFadeSlideUp = 6,
    kFadeSlideLeft = 7,
    kFadeSlideRight = 8,
    kFadeCircleIn = 9,
    kFadeCircleOut = 10,
    kFadeBoxIn = 11,
    kFadeBoxOut = 12,
    kFadeHorizontalSlideIn = 13,
    kFadeVerticalSlideIn = 14,
    kFadeHorizontalSplitIn = 15,
    kFadeHorizontalSplitOut = 16,
    kFadeVerticalSplitIn = 17,
    kFadeVerticalSplitOut = 18,
    kFadeQuartersIn = 19,
    kFadeQuartersOut = 20,
    kFadeStretchCenterIn = 21,
    kFadeStretchCenterOut = 22,
    kFadeStretchHalf = 23,
    kFadeStretchQuarter = 24,
    kFadeDisolve = 25,
    kFadeDisolveToFill = 26,
    kFadeWashDown = 27,
    kFadeWashUp = 28,
    kFadeWashLeft = 29,
    kFadeWashRight = 30,
    kFadeSpiralIn = 31,
    kFadeSpiralOut = 32,
    kFadeSqueezeHorizontal = 33,
    kFadeSqueezeVertical = 34,
    kFadeBounce = 35,
};
inline constexpr int XDstyleCount = kFadeBounce;

class XDtransition {
public:
    // The client rectangle is inclusive (left, top, right, bottom).
    XDtransition(int style, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t dissolveSize);
    // The frame count; XDselfEnding for the transitions that end themselves.
    int lastFrame() const { return last_; }
    // Whether the style copies the old picture (a snapshot is taken at set-up).
    bool needsSnapshot() const;
    // Step k (from 1); after it, ended() tells that the step finished the transition itself (the
    // driver then draws the whole new picture and ends), and lastFrame() may have moved to the
    // next frame.
    std::vector<XDop> step(int k);
    bool ended() const { return ended_; }
    const XDregion& region() const { return region_; }

private:
    void setUp();
    std::vector<XDop> stepBlindsAndSlides(int k);
    std::vector<XDop> stepShapes(int k);
    std::vector<XDop> stepSplitsAndQuarters(int k);
    std::vector<XDop> stepStretches(int k);
    std::vector<XDop> stepDissolves(int k);
    std::vector<XDop> stepWash(int k);
    std::vector<XDop> stepSpiralsAndSqueezes(int k);
    std::vector<XDop> stepBounce();
    XDrect client() const { return XDrect{l_, t_, r_ + 1, b_ + 1}; }
    XDop drawNew(const XDregion& through) const { return XDop{XDdrawNew, through, {}, {}, false}; }

    int style_;
    int32_t l_, t_, r_, b_, w_, h_, d_;
    int last_ = 20;
    bool ended_ = false;
    XDregion region_;
    XDrect rect_[4];
    int32_t step_ = 0, step2_ = 0;
    std::vector<int> bands_;
    double amplitude_ = 0, divisor_ = 1.5;
    int angle_ = 90;
    bool falling_ = true;
};
