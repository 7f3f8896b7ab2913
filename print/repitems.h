// print/repitems: the members of a running report in the notation: its sort fields (the sort
// list of the run, up to nine entries, which methods may list, add, insert, remove and change
// before the first record prints) and its fields (the fields of the printer's working copy of the
// report class, found by name or number, added, removed, and their properties). An item keeps
// (instance, serial) and asks the registry before each use, so an item whose report ended answers
// only what needs no report.
#pragma once

#include <cstdint>

class notationitem;
class notationparams;
class fldval;
class repinst;
class repprintobj;
class strxxx;
struct FVALREF;

inline constexpr std::int32_t REPkindFieldItem = 62;
inline constexpr std::int32_t REPkindSortItem = 63;
inline constexpr int REPidFieldGroup = 151;
inline constexpr int REPidSortGroup = 532;

// The sort-field group (532) of a report instance by operation (m2); true when answered.
bool REPsortGroup(repinst& instance, repprintobj& printer, int m2, int m3, notationparams& params, fldval& result);
// The field group (151) of a report instance by operation; true when answered.
bool REPfieldGroup(repinst& instance, repprintobj& printer, int m2, int m3, notationparams& params, fldval& result);
// A report field item for a field identifier of the instance, under parent (owned; may be null).
notationitem* REPnewFieldItem(repinst& instance, std::int32_t ident, notationitem* parent);
// The name of a reference as method text writes it, in the report's context.
void REPrefName(repprintobj& printer, const FVALREF& ref, strxxx& out);
