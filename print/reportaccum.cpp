// print/reportaccum: running aggregates of totalled report values.
#include "print/reportaccum.h"

#include <algorithm>

#include "print/prinums.h"
#include "values/fldval.h"

// Assigning a fresh record zeroes places as well, which the clearing at the end of REProllUp
// leaves alone.
void REPclearAccumulator(REPaccumulator& a) { a = REPaccumulator(); }

void REPaccumulate(REPaccumulator& a, double x, int places)
{
    a.sum += x;
    // The count test lets the first value set both ends: after clearing, a first value of 5 would
    // otherwise leave the minimum at 0.
    if (a.count == 0 || a.minimum > x)
        a.minimum = x;
    if (a.count == 0 || a.maximum < x)
        a.maximum = x;
    a.places = std::max(a.places, places);
    ++a.count;
}

void REProllUp(REPaccumulator& from, REPaccumulator& to)
{
    to.sum += from.sum;
    // An empty level must not pass on its zero minimum: rolled into a level whose minimum is 5, it
    // would turn that into 0.
    if (from.count) {
        if (to.count == 0) {
            to.minimum = from.minimum;
            to.maximum = from.maximum;
            to.places = from.places;
        } else {
            to.minimum = std::min(to.minimum, from.minimum);
            to.maximum = std::max(to.maximum, from.maximum);
            to.places = std::max(to.places, from.places);
        }
    }
    to.count += from.count;
    from.sum = from.minimum = from.maximum = 0;
    from.count = 0;
}

bool REPaggregateValue(const REPaccumulator& a, int kind, fldval& out)
{
    switch (kind) {
    case REPaggTotal: out.setNum(a.sum, a.places); return true;
    case REPaggAverage:
        // An empty level averages to 0 instead of dividing by zero; 10 and 5 give 15 / 2 = 7.5.
        if (a.count == 0)
            out.setNum(0, 0);
        else
            out.setNum(a.sum / a.count, a.places);
        return true;
    case REPaggCount: out.setNum(a.count, 0); return true;
    case REPaggMinimum: out.setNum(a.minimum, a.places); return true;
    case REPaggMaximum: out.setNum(a.maximum, a.places); return true;
    default: return false;
    }
}
