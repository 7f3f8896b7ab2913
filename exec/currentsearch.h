// The thread's current search as a test of list lines and of main-file records: a search
// calculation (command 18) or a search class (command 194), whichever was made current last.
//
// A search class is compiled into a search condition each time a command prepares the search,
// so the lines it tests with are the class's lines as they stand then. Its fields and values are
// read in the class's own context; for a list line, the line's cells stand for the fields that
// the list's columns were defined from, as a calculation's variables do.
#pragma once

#include <cstdint>
#include <memory>

#include "rows/qlist.h"

class qcontext;
struct RECREF;

class EXECsearch {
public:
    // Prepares the current search of the context for the method context ctx: 0, or the error
    // that compiling the search class gave (the class gone from its library: 230).
    int prepare(const RECREF& ctx, qcontext& context);
    // Whether there is a search: without one, every line and record matches.
    bool active() const;
    // A list line (the list's current line meanwhile): 0 it matches, 1 not, else the error.
    int testRow(qlist& list, int32_t row);
    // The main file's records as they are current now: 0 they match, 1 not, else the error.
    int testRecords();
    // As a test for qlist's searches (empty without a search).
    qlist::rowTest asRowTest();

    EXECsearch();
    ~EXECsearch();
    EXECsearch(const EXECsearch&) = delete;
    EXECsearch& operator=(const EXECsearch&) = delete;

private:
    struct state;
    std::shared_ptr<state> s_;
};
