// The national settings of the Windows profile (its "intl" section), on which
// the locale falls back, and the day and month names of the user's language.
//
// The profile is read through the settings store (LOCservices::windowsProfile,
// services.h). Without one, a fixed table answers with the standard United
// States settings: short date "M/d/yyyy", decimal ".", thousands ",", "AM" and
// "PM". The date names are a fixed English table. Never the process locale.
#pragma once

#include <functional>
#include <string>

#include "core/strings.h"

// True when the short date format ("sShortDate") puts the month before the
// day, or names neither.
bool LOCwindowsDateOrder();
// First character of "sDecimal" / "sThousand"; "." / "," when empty or missing.
void LOCwindowsDecimal(char& ch);
void LOCwindowsThousands(char& ch);
// "s1159" / "s2359" in the OS set (tag 2); empty when missing.
void LOCwindowsAm(strxxx& text);
void LOCwindowsPm(strxxx& text);
// Day names from Monday to Sunday and month names from January, short and
// long, in the OS set.
void LOCwindowsDateNames(str80 shortDays[7], str80 days[7], str80 shortMonths[12], str80 months[12]);
