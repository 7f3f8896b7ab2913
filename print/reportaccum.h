// print/reportaccum: the running aggregates of a report's totalled values. Each totalled value
// keeps one accumulator per subtotal level and one for the totals; a record adds into the
// innermost level, and a level that has printed its subtotals rolls up into the next one.
#pragma once

#include <cstdint>

class fldval;

struct REPaccumulator {
    double sum = 0;
    double minimum = 0;
    double maximum = 0;
    std::int32_t count = 0;
    int places = 0;
};

void REPclearAccumulator(REPaccumulator& a);
// One value into an accumulator.
void REPaccumulate(REPaccumulator& a, double x, int places);
// Level from into level to; from is cleared (its places stay).
void REProllUp(REPaccumulator& from, REPaccumulator& to);
// The aggregate of a kind (1 total, 2 average, 3 count, 4 minimum, 5 maximum) as a number; false
// for another kind.
bool REPaggregateValue(const REPaccumulator& a, int kind, fldval& out);
