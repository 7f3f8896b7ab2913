// print/reportvalues: the display rules of report field values: a calculation that maps values to
// texts ("/1=One/2=Two", with an optional default before the first "/"), thousands separators,
// bracketed negatives, and what counts as an empty value (a field may hide its line when empty).
#pragma once

#include <string>

class fldval;

// The text a mapping list gives a value's text: true with the text when the list has the value
// or a default; false when the calculation is not a mapping list or has neither.
bool REPmappedText(const std::string& calculation, const std::string& valueText, std::string& out);
// Whether the text reads as a number (after trimming spaces) with the decimal character.
bool REPreadsAsNumber(const std::string& text, char decimal);
// Separators inserted every three digits before the end of the integer part.
std::string REPaddThousands(const std::string& text, char decimal, char separator);
// "-1234" becomes "(1234)"; any other text gets a non-breaking space so that numbers line up.
std::string REPbracketNegative(const std::string& text);
// Thousands separators and brackets on a number's text; other texts are left alone.
std::string REPnumberRules(const std::string& text, bool thousands, bool brackets, char decimal, char separator);
// NULL, a number that rounds to zero at its places, integer 0, a picture without data, or
// anything else whose text is empty.
bool REPisEmptyValue(fldval& value);
