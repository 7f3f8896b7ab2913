// The print state of each context; see threadprint.h.
#include "print/threadprint.h"

#include "core/threadrec.h"
#include "print/printapi.h"

namespace {

PRIthreadPrint* newState()
{
    auto* s = new PRIthreadPrint;
    PRIsettingsDefaults(s->settings);
    return s;
}

}  // namespace

PRIthreadPrint& PRIthreadState()
{
    // A context whose record has no print settings yet falls through to the process-wide state, as
    // a thread without a record does.
    if (qthreadrec* record = THRVrecord(); record && record->printSettings)
        return *static_cast<PRIthreadPrint*>(record->printSettings);
    // Made at the first such call and kept until the process ends.
    static PRIthreadPrint* process = newState();
    return *process;
}

void* PRIcreateSettings() { return newState(); }

void PRIdestroySettings(void* state) { delete static_cast<PRIthreadPrint*>(state); }
