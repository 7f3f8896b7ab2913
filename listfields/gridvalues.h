// listfields/gridvalues: the small value conversions that the grids' code and their notation
// share: texts in the OS character set to and from values, loaded texts, flags and numbers of
// property requests.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

#include "core/strings.h"
#include "core/texts.h"
#include "fields/attributes.h"
#include "values/fldval.h"

// A value's text in the OS character set.
inline std::string GRIDtextOf(fldval& v)
{
    str255 t;
    v.getChar(t);
    t.convertCharset(STRtagOs);
    return std::string(t.cstring(STRtagOs), size_t(t.length()));
}

// A text of the text module in the OS character set.
inline std::string GRIDloadedText(int id)
{
    str255 t;
    RESloadStringConv(id, t, STRtagOs);
    return std::string(t.cstring(STRtagOs), size_t(t.length()));
}

// A character value of the text (at most 255 characters, as a cell holds).
inline void GRIDsetText(fldval& out, const std::string& text)
{
    out.setCharData(STRtagOs, text.data(), int32_t(std::min<size_t>(text.size(), 255)), 0);
}

// The answer of a property request: a boolean result; always answered.
inline bool GRIDyes(fldval& result, bool on)
{
    result.setBool(on ? fvbYes : fvbNo, 0);
    return true;
}

// A given value as a whole number; false when there is none or it is not a number.
inline bool GRIDnumberOf(fldval* value, int32_t& out)
{
    bool ok = false;
    out = value ? value->getLongConv(ok) : 0;
    return value && ok;
}

// A whole-number property: get gives it, may-assign tells `assignable`, assign hands a number to
// the setter, whose answer is the request's.
inline bool GRIDwholeAttribute(int32_t member, int op, fldval* value, fldval& result, bool assignable, const auto& set)
{
    if (op == FLDopGet) {
        result.setLong(member);
        return true;
    }
    if (op == FLDopCanAssign)
        return GRIDyes(result, assignable);
    int32_t n = 0;
    if (op != FLDopAssign || !assignable || !GRIDnumberOf(value, n))
        return GRIDyes(result, false);
    return GRIDyes(result, set(n));
}
