// print/repinstnotation: what a running report offers to methods through its instance: printing
// records, sections and totals, page control, the margins and the column layout of the run, and
// the group of the report instances that print. Nearly every entry reads or changes the state of
// the instance's report printer. The layout (columns, column width, export format, the sort
// fields) may change only before the report starts, that is before its class is scanned for the
// first section; the rest steers the running print.
#pragma once

class notationitem;
class notationparams;
class fldval;
class repprintobj;
class repinst;
struct FVALREF;
#include <cstdint>

// The methods and properties of a report instance's own level (m1 the id, m2 the operation, m3
// the sub-code): true when answered. Other instances and levels answer false.
bool repinstAttribute(void* level, notationitem* item, int m1, int m2, int m3, notationparams& params,
                          fldval& result);
// The group of the report instances (81): by name, first and next; true when answered.
bool REPreportsGroup(notationitem* root, int m1, int m2, int m3, notationparams& params, fldval& result);
// The aggregate methods of a value (615 total, 616 average, 53 count, 617 smallest, 618 largest):
// while a subtotal or the totals print, the aggregate of the group that ends (or of all) of a
// value a field of the report totals, or of the record count (#62); false at any other time, for
// a value no field totals, and for other ids.
bool repinstFieldMethod(repinst& instance, int id, const FVALREF& ref, int32_t a, int32_t b, fldval& result);
// The printer of a report instance level while it prints; null otherwise.
repprintobj* REPprinterOfLevel(void* level);
