// Row contexts: the row of a list that a calculation evaluated for that row reads.
//
// A list method or built-in function that evaluates a calculation once per row (a search, a
// total, a sort by a calculation, a walk over the rows) stands a row context on each row for the
// time of the evaluation. While it stands, a variable that the calculation names reads the cell
// of that row in the column that stands for the variable: the column whose source is the
// variable, else the column of the variable's name. So `lName='row 5'` searched over a list
// defined from lName tests each row's lName, whatever method defined the list.
//
// Only the references of the method context that evaluates the calculation are covered: a method
// that the calculation calls runs in a method call of its own and reads its own variables.
// Constants, hash variables and notation paths (which name their row themselves) are never
// covered. Contexts nest, the newest deciding first.
//
// The data manager keeps the standing contexts in the evaluation's transaction (it asks them on
// every read, CALCdata::pushRowContext), so an execution context switch never carries them to
// another context. A context that stands nowhere costs nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "calc/valueref.h"

class qlist;
class fldval;
class dmtrans;

class CALCrowContext {
public:
    // A context over the rows of a list, for the calculations evaluated in ctx. The list must
    // outlive the context or be found gone (the object registry is asked before each read).
    CALCrowContext(qlist& list, const RECREF& ctx);
    ~CALCrowContext();
    CALCrowContext(const CALCrowContext&) = delete;
    CALCrowContext& operator=(const CALCrowContext&) = delete;

    // Stands the context on a row (1-based) of the list in a transaction (null: that of the
    // context's execution context) until leave; entering again moves it to the new row.
    void enter(dmtrans* t, int32_t row);
    void leave();
    bool standing() const { return cursor_ != nullptr; }
    int32_t row() const { return row_; }
    qlist* list() const;

    // The column that stands for the reference in this context (0: none; the reference reads
    // itself), and the cell of the row in that column (false: not covered).
    int columnFor(const FVALREF& ref);
    bool read(const FVALREF& ref, fldval& out);

private:
    struct known {
        int32_t kind;
        int16_t number;
        int32_t extra;
        int column;
    };
    qlist* list_;
    uint32_t serial_;
    RECREF ctx_;
    int32_t row_ = 0;
    dmtrans* trans_ = nullptr;
    void* cursor_ = nullptr;
    std::vector<known> columns_;  // the columns found so far, by reference
};

// Stands a context on a row for the life of the scope.
class CALCrowScope {
public:
    CALCrowScope(CALCrowContext& context, dmtrans* t, int32_t row) : context_(context) { context_.enter(t, row); }
    ~CALCrowScope() { context_.leave(); }
    CALCrowScope(const CALCrowScope&) = delete;
    CALCrowScope& operator=(const CALCrowScope&) = delete;

private:
    CALCrowContext& context_;
};
