// Field texts with square-bracket calculations; see textcalc.h.
#include "fields/textcalc.h"

#include <algorithm>

#include "calc/constants.h"
#include "calc/evaluator.h"
#include "calc/tokenizer.h"
#include "calc/tokens.h"
#include "datafile/dmforwards.h"
#include "rows/qlist.h"
#include "values/fldval.h"

bool FLDtextCalc::set(const RECREF& ctx, const std::string& text)
{
    // The tokens are built in a local and the members assigned only after success, so a failed
    // call keeps the previous text working.
    std::string made;
    if (!text.empty()) {
        handle h;
        tokbuf out{&h, 0};
        int32_t errorStart = 0, errorEnd = 0;
        if (TOKtokenizeItem(ctx, kind, reinterpret_cast<const uint8_t*>(text.data()),
                            int32_t(text.size()), errorStart, errorEnd, out) != 0)
            return false;
        made.assign(reinterpret_cast<const char*>(out.data()), size_t(out.length()));
    }
    context = ctx;
    source = text;
    tokens = std::move(made);
    return true;
}

bool FLDtextCalc::setOrClear(const RECREF& ctx, const std::string& text)
{
    if (!text.empty())
        return set(ctx, text);
    // Unlike set with an empty text, this leaves the context as it was.
    source.clear();
    tokens.clear();
    return true;
}

void FLDbooleanFromConstant(fldval& v)
{
    if (v.type() != fftConstant)
        return;
    bool isYesNo = false;
    const int id = v.getConst(CALCconstFalse, CALCconstTrue, isYesNo);
    // Other constants, for which isYesNo stays false, keep their type.
    if (isYesNo)
        v.setBool(id == CALCconstTrue ? fvbYes : fvbNo, 0);
}

std::string FLDtextCalc::evaluate(int32_t maxLength) const
{
    if (tokens.empty())
        return {};
    fldval v;
    if (DMevalCalc(context, kind, reinterpret_cast<const uint8_t*>(tokens.data()),
                   int32_t(tokens.size()), CALCasProduced, 0, v) != 0)
        return {};
    // Must come before the conversion to characters, which would otherwise be given the constant
    // instead of the boolean.
    FLDbooleanFromConstant(v);
    if (v.type() != fftChar)
        v.conv(fftChar, 0);
    const unsigned char* data = nullptr;
    int32_t length = 0;
    v.getCharData(STRtagOs, data, length);
    if (!data || length <= 0)
        return {};
    // The limit counts bytes: a 300-byte result is cut to 255 by default. maxLength must not be
    // negative, since the cast to size_t would make it huge.
    return std::string(reinterpret_cast<const char*>(data), size_t(std::min(length, maxLength)));
}

std::string FLDtextCalc::evaluateOnLine(qlist* list, int32_t line) const
{
    // Lines count from 1: with three rows, 1 to 3 are evaluated, while 0 and 4 give an empty text.
    if (!list || line < 1 || line > list->rowCount())
        return {};
    const int32_t keep = list->curRow();
    // The list itself is moved to the line for the time of the evaluation, so a calculation that
    // reads its current line sees this one.
    list->setCurRow(line);
    std::string text = evaluate();
    // The calculation may have freed the list.
    if (qlist::isValid(list))
        list->setCurRow(keep);
    return text;
}
