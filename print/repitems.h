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
bool repinstSortGroup(repinst& instance, repprintobj& printer, int m2, int m3, notationparams& params, fldval& result);
// The field group (151) of a report instance by operation; true when answered.
bool repinstFieldGroup(repinst& instance, repprintobj& printer, int m2, int m3, notationparams& params, fldval& result);
// A report field item for a field identifier of the instance, under parent (owned; may be null).
notationitem* REPnewFieldItem(repinst& instance, std::int32_t ident, notationitem* parent);
// The item of a report instance (its root item, and every copy of it): a report instance's group
// is the report instances' group; child 782 is the field the printer prints now, 783 the section
// marker whose section it prints.
notationitem* REPnewInstanceItem(repinst& instance, notationitem* parent, std::int16_t id);
// A sort field item for an index (1 to 9), under parent (a new sort-field group when none).
notationitem* REPnewSortItem(repinst& instance, int index, notationitem* parent);
// The field group (151) and the sort-field group (532) under a new item of the instance.
notationitem* REPnewFieldGroupItem(repinst& instance);
notationitem* REPnewSortGroupItem(repinst& instance);
// The printer of the instance a report item belongs to while that instance is valid (its serial
// unchanged); REPprinterOfItem asks whether it is still live in the instance list. Null else.
repprintobj* repinstPrinterOfItem(const notationitem* item);
repprintobj* REPprinterOfItem(const notationitem* item);
// The report field item of field n of a running instance under a new field group; null when the
// field has no identifier or the run has ended.
void* repinstLineItem(repinst& instance, int n);
// The name of a reference as method text writes it, in the report's context.
void REPrefName(repprintobj& printer, const FVALREF& ref, strxxx& out);
