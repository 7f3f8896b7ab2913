// print/reportrun: a whole report printed from a method: the records of the report's main file, or
// the rows of its list, in the order of the sort fields.
#pragma once

#include "calc/valueref.h"
#include "library/classref.h"

class fldval;
class strxxx;
struct repsortfield;

struct REPrunRequest {
    CLASSREF cls;             // the report class
    bool endOthers = true;    // the running reports are ended first
    bool selectionOnly = false;  // the current record, or the selected rows of the list
    bool showDialog = false;
    const strxxx* name = nullptr;  // the instance's name (null: derived from the class)
    FVALREF methodMainFile;   // the main file of the method that prints (used when the class names none)
};

class wrfmt;
struct repprintparams;
// The layout settings a report class keeps (margins, record spacing, columns, repeat count,
// export) as print parameters.
void REPparamsFromClass(wrfmt& format, repprintparams& p);

// 0, or the error that stopped the run. An empty source prints nothing (an export run still ends).
int REPprintReport(const REPrunRequest& request);

// The order of two values of a sort field: -1, 0 or 1, with NULL before every value; the field's
// ignore-case option compares texts without case, its descending option turns the order round.
int REPcompareSortValues(const repsortfield& field, fldval& a, fldval& b);
