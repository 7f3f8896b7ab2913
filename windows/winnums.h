// The numbers that name things in the window class layer: slots and columns of the stored form,
// field kinds, error numbers, texts and property ids.
#pragma once

#include <cstdint>

// ---- slots of a window or report class record
enum : int {
    WRslotFirstList = 4,
    WRslotSecondList = 8,
};

// ---- columns of a field list row
enum : int {
    WRrowIdent = 1,
    WRrowName = 2,
    WRrowRecord = 5,
};

// ---- field numbers
inline constexpr int WRsecondBase = 16384;
inline constexpr int32_t WRmaxWindowRows = 16383;
inline constexpr int32_t WRmaxReportRows = 3000;
inline constexpr int32_t WRfirstIdent = 1000;

// ---- columns of the main record (slot 3)
enum : int {
    WRmainInit = 1,
    WRmainLastIdent = 2,
    WRmainTitle = 3,
    WRmainSize = 4,
    WRmainStyle = 5,
    WRmainReportSettings = 6,
    WRmainReportList = 7,
    WRmainLeft = 8,
    WRmainRight = 9,
    WRmainTop = 10,
    WRmainBottom = 11,
    WRmainColour = 12,
    WRmainNibble = 13,
    WRmainPrintSettings = 14,
    WRmainNotFlag17 = 17,
    WRmainColour2 = 18,
    WRmainFlags = 19,
    WRmainCol20 = 20,
    WRmainInverted21 = 21,
    WRmainMenus = 24,
    WRmainStatusFont = 25,
    WRmainStatusValue = 26,
    WRmainStatusPanes = 27,
    WRmainStatusSetting = 39,
    WRmainIconPages = 40,
    WRmainBackground = 56,
};

// Window flags (column 19 of the main record).
enum : uint32_t {
    WRflagSecondColour = 1u << 0,
    WRflagMenusValid = 1u << 7,
    WRflagReportNew = 1u << 16,
};

inline constexpr int32_t WRdefaultColour = int32_t(0x80000031u);
inline constexpr int32_t WRlibraryColour = int32_t(0x80000033u);

// ---- columns of a field record
enum : int {
    WRfldFrame = 3,
    WRfldLeft = 4,
    WRfldTop = 5,
    WRfldWidth = 6,
    WRfldHeight = 7,
    WRfldOffset = 8,
    WRfldDataRef = 9,
    WRfldText = 11,
    WRfldFlags = 12,
    WRfldFlags2 = 13,
    WRfldAppearance16 = 16,
    WRfldSection = 22,
    WRfldContainer = 29,
    WRfldLines = 35,
    WRfldComponentLibrary = 45,
    WRfldComponentName = 46,
    WRfldResolution = 63,
};

// ---- field kinds named here
enum : int {
    WRkindText = 0,
    WRkindPushButton = 3,
    WRkindEntry = 6,
    WRkindComponent = 14,
    WRkindFirstSecond = 64,
    WRkindSecondComponent = 75,
    WRkindTwoPoint = 70,
    WRkindDivider = 80,
    WRkindSpecial = 81,
};

// ---- error numbers
inline constexpr int WRerrNotAllowed = 1;
inline constexpr int WRerrFirstListFull = 4060;
inline constexpr int WRerrSecondListFull = 4075;
inline constexpr int WRerrReportFull = 5056;
inline constexpr int WRerrNoMemory = 1109;

// ---- texts
inline constexpr int WRtextMethodLine = 15106;
inline constexpr int WRtextMethodName = 22319;
inline constexpr int WRtextIconFile1 = 3298;
inline constexpr int WRtextIconFile2 = 3299;
inline constexpr int WRtextNoField = 19504;

// ---- class kinds
inline constexpr int WRclassWindow = 2;
inline constexpr int WRclassReport = 3;
inline constexpr int WRclassRemote = 33;

// ---- the longest stored title
inline constexpr int32_t WRmaxTitleBytes = 256;
