// fields/textcalc: a field text that holds calculations in square brackets ("Total: [lTotal]").
// The class gives its source text; it is tokenized once in the context where its names are found
// (the window instance, or the class) and evaluated each time the text is shown. A calculation of
// kind 1 is a whole calculation rather than a text (a popup list's line text).
#pragma once

#include <cstdint>
#include <string>

#include "calc/valueref.h"

class fldval;
class qlist;

// A boolean constant (kTrue, kFalse) becomes the boolean it stands for, so that a field shows it
// as the YES or NO word (as a calculation in square brackets does) and a boolean format spells it;
// any other value is left as it is.
void FLDbooleanFromConstant(fldval& v);

struct FLDtextCalc {
    RECREF context;      // where the calculation's names are found
    std::string source;  // the text as written (OS characters)
    std::string tokens;  // empty: no text
    int kind = 0;        // 0 a text with calculations in square brackets, 1 one calculation

    // Tokenizes the text in the context; false, with nothing changed, when it does not tokenize.
    bool set(const RECREF& ctx, const std::string& text);
    // The same, except that an empty text takes the calculation away (true).
    bool setOrClear(const RECREF& ctx, const std::string& text);
    bool empty() const { return source.empty(); }
    // The text with its calculations evaluated (OS characters, at most maxLength of them); a
    // calculation that fails gives an empty text, one that gives kTrue or kFalse the YES or NO word.
    std::string evaluate(int32_t maxLength = 255) const;
    // The calculation evaluated with a line as the list's current line (the current line kept);
    // empty for a line the list does not have.
    std::string evaluateOnLine(qlist* list, int32_t line) const;
};
