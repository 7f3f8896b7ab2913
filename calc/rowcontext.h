// Variable iterators (row contexts): the row of a list that a calculation evaluated for that row
// reads.
//
// A list method or built-in function that evaluates a calculation once per row (a search, a
// total, a sort by a calculation, a walk over the rows) attaches a variable iterator to each row
// for the time of the evaluation. While it is attached, a variable that the calculation names reads the cell
// of that row in the column that stands for the variable: the column whose source is the
// variable, else the column of the variable's name. So `lName='row 5'` searched over a list
// defined from lName tests each row's lName, whatever method defined the list.
//
// Only the references of the method context that evaluates the calculation are covered: a method
// that the calculation calls runs in a method call of its own and reads its own variables.
// Constants, hash variables and notation paths (which name their row themselves) are never
// covered. Contexts nest, the newest deciding first.
//
// The data manager keeps the attached iterators in the evaluation's transaction (it asks them on
// every read, CALCdata::pushRowContext), so an execution context switch never carries them to
// another context. An iterator attached nowhere costs nothing. Whether the row is also the list's
// current line is the caller's choice.
#pragma once

#include <cstdint>
#include <vector>

#include "calc/valueref.h"

class qlist;
class fldval;
class dmtrans;

class DMvarIter {
public:
    // An iterator over the rows of a list, for the calculations evaluated in ctx. The list must
    // outlive the iterator or be found gone (the object registry is asked before each read).
    DMvarIter(qlist& list, const RECREF& ctx);
    ~DMvarIter();
    DMvarIter(const DMvarIter&) = delete;
    DMvarIter& operator=(const DMvarIter&) = delete;

    // Attaches the iterator to a row (1-based) of the list in a transaction (null: that of the
    // context's execution context) until clear; attaching again moves it to the new row.
    void attach(dmtrans* t, int32_t row);
    void clear();
    bool attached() const { return cursor_ != nullptr; }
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

// Attaches an iterator to a row for the life of the scope.
class DMvarIterScope {
public:
    DMvarIterScope(DMvarIter& context, dmtrans* t, int32_t row) : context_(context) { context_.attach(t, row); }
    ~DMvarIterScope() { context_.clear(); }
    DMvarIterScope(const DMvarIterScope&) = delete;
    DMvarIterScope& operator=(const DMvarIterScope&) = delete;

private:
    DMvarIter& context_;
};
