// Error numbers of values that tests or more than one file look for. Each is also the number of
// its message text (values/texts.txt).
#pragma once

// Display formats (displayformat.h): the first fault of a format's text.
inline constexpr int FMTerrExponentForm = 5087;    // an exponent not written E+ or E-
inline constexpr int FMTerrExponentDigits = 5088;  // no digit places after E+ or E-
inline constexpr int FMTerrExponentPlace = 5089;   // not exactly one digit place before the point
inline constexpr int FMTerrThousands = 5090;       // thousands separators not three places apart
inline constexpr int FMTerrColourName = 5091;
inline constexpr int FMTerrBadChar = 5092;
inline constexpr int FMTerrTooLong = 5097;

// Input masks (inputmask.h).
inline constexpr int MASKerrBadChar = 5093;
inline constexpr int MASKerrTooLong = 5094;
inline constexpr int MASKerrCompiledTooLong = 5095;
