// print/threadprint: what each execution context keeps of printing: its job settings (the current
// destination and its parameters), the print parameters that its report commands set for the
// next report run, and its current report class. A context's record holds them (made and freed
// through the print services of the thread record); code that runs with no record, such as a
// test without a context, shares one set for the process.
#pragma once

#include "library/classref.h"
#include "print/job.h"
#include "print/reportprinter.h"

struct PRIthreadPrint {
    PRIsettings settings;
    repprintparams report;
    CLASSREF reportClass;
};

// The running context's print state.
PRIthreadPrint& PRIthreadState();
