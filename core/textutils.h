// Small text utilities: trailing numbers, the OS's alphabetic test, menu item texts, list
// separators and the date-and-time stamp.
#pragma once

#include <cstdint>
#include <ctime>
#include <string_view>

class strxxx;

// When the string ends in decimal digits: removes them and the spaces before them and answers
// their value; the first character always stays. 0 and no change otherwise.
int32_t STRtakeTrailingNumber(strxxx& s);
// Whether the character is a letter of the OS set; tags 1 and 3 are converted first; false for
// other tags.
bool CHRSETisAlpha(unsigned char ch, int tag);
// Whether two texts are the same without regard to the case of ASCII letters; no copies.
bool STRsameNoCase(std::string_view a, std::string_view b);
// Removes the first "&" and cuts the text at its first TAB.
void MENUcleanItemText(strxxx& s);
// The position of the first "," or, when there is none, of the first "/"; 0 when neither.
int STRfindListSeparator(const strxxx& s);
bool STRisListSeparator(int position, const strxxx& s);
// Puts the local date and time, in the 24-character form "Wed Jun 30 21:49:08 1993", and a space
// in front of the string.
void SYSstampText(strxxx& s);
// The same for a given time (tests).
void SYSstampTextAt(strxxx& s, std::time_t when);
