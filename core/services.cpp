// Services the kernel asks of the layers above it: see services.h.
#include "core/services.h"

namespace {

struct Services {
    SVCshell shell;
    SVClibrary library;
    SVCevents events;
    SVCexec exec;
    SVCdata data;
    SVCwindows windows;
    SVCfields fields;
    SVCdebugger debugger;
    SVCprint print;
};

// Never destroyed: static objects (the empty events) consult these while the program ends.
Services& svc()
{
    static Services* s = new Services;
    return *s;
}

}  // namespace

void SVCsetShell(SVCshell s) { svc().shell = std::move(s); }
void SVCsetLibrary(SVClibrary s) { svc().library = std::move(s); }
void SVCsetEvents(SVCevents s) { svc().events = std::move(s); }
void SVCsetExec(SVCexec s) { svc().exec = std::move(s); }
void SVCsetData(SVCdata s) { svc().data = std::move(s); }
void SVCsetWindows(SVCwindows s) { svc().windows = std::move(s); }
void SVCsetFields(SVCfields s) { svc().fields = std::move(s); }
void SVCsetDebugger(SVCdebugger s) { svc().debugger = std::move(s); }
void SVCsetPrint(SVCprint s) { svc().print = std::move(s); }

const SVCshell& SVCshellServices() { return svc().shell; }
const SVClibrary& SVClibraryServices() { return svc().library; }
const SVCevents& SVCeventServices() { return svc().events; }
const SVCexec& SVCexecServices() { return svc().exec; }
const SVCdata& SVCdataServices() { return svc().data; }
const SVCwindows& SVCwindowServices() { return svc().windows; }
const SVCfields& SVCfieldServices() { return svc().fields; }
const SVCdebugger& SVCdebuggerServices() { return svc().debugger; }
const SVCprint& SVCprintServices() { return svc().print; }

void SVCresetAll()
{
    svc() = Services{};
}
