// The data manager's settings that values read: the digit count for
// floating numbers and the four default date formats.
//
// The digits setting is a signed count of significant digits for numbers
// without fixed places (12 at start); a negative count selects the exponent
// form. The default date formats serve the date kinds of a value's subtype:
// format 0 kinds 0, 1 and 2; format 1 kind 6; format 2 kinds 3, 4 and 5;
// format 3 kind 7. Their start texts are texts 707 (when empty, "D m y", or
// "m D y" where the short date puts the month first), 708, 680 (681 where the
// month comes first) and 15102. Each is kept as text and compiled on first
// use. Set by the evaluator's system variables; read on the calling thread.
#pragma once

#include <cstdint>

class strxxx;

std::int16_t FVALdigitsSetting();
void FVALsetDigitsSetting(std::int16_t digits);

// Default format n (0 to 3), compiled.
void FVALdefaultDateFormat(int n, strxxx& out);
// Default format n as text (not compiled).
void FVALdefaultDateFormatText(int n, strxxx& out);
// Replaces format n (at most 80 characters); compiled on its next use.
void FVALsetDefaultDateFormat(int n, const strxxx& text);
// Forgets every change: the next use starts from the texts again.
void FVALresetSettings();
