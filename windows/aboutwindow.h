// windows/aboutwindow: the program's about window (window 29100): the product's name, its version
// texts and two notes beside the text module's picture, an etched line above the notes, and a
// button that closes it. One about window at most: opening it again brings it to the front.
#pragma once

#include <cstdint>

struct xwnd;

inline constexpr uint32_t ABOUTwindowId = 29100;
// The fields of its template.
enum : int32_t {
    ABOUTfieldProduct = 1,
    ABOUTfieldVersion = 2,
    ABOUTfieldLongVersion = 3,
    ABOUTfieldNote = 10,
    ABOUTfieldTexts = 11,
    ABOUTfieldAboveLine = 17,
    ABOUTfieldBelowLine = 13,
    ABOUTfieldPicture = 99,
    ABOUTfieldClose = 255,
};

// Application command 10: opens the about window, or brings the open one to the front. Null when
// its template is missing.
xwnd* ABOUTopen();
