// windows/splashwindow: the program's splash window (window 28998): the text module's picture
// with a progress bar over it while the component libraries load at start-up. One at most; it
// closes when the loading is done, or on a click or key press (the first one ignored when it was
// opened so).
#pragma once

#include <cstdint>

struct xwnd;

inline constexpr uint32_t SPLASHwindowId = 28998;

// Application command 11 opens it with ignoreFirstClick; an open one comes to the front. Null when
// its template is missing.
xwnd* SPLASHopen(bool ignoreFirstClick);
// The bar gets one step for each of the libraries to load and starts again at 0.
void SPLASHsetSteps(int32_t libraries);
// One library more loaded (never beyond the steps).
void SPLASHstep();
// All loaded: the bar is full and the window closes.
void SPLASHdone();
// The open splash window's steps (-1: no bar) and the steps done; false when none is open.
bool SPLASHprogress(int32_t& steps, int32_t& done);
