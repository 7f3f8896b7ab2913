// print/threadprint: what each execution context keeps of printing: its job settings (the current
// destination and its parameters) and the print parameters that its report commands set for the
// next report run. A context's record holds them (made and freed through the print services of
// the thread record), beside its current report class; code that runs with no record, such as a
// test without a context, shares one set for the process, the report class with it.
#pragma once

#include "library/classref.h"
#include "print/job.h"
#include "print/reportprinter.h"

struct PRIthreadPrint {
    PRIsettings settings;
    repprintparams report;
    CLASSREF reportClass;  // only without a record
};

// The running context's print state.
PRIthreadPrint& PRIthreadState();
