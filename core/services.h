// Services the kernel asks of the layers above it.
//
// The kernel (queues, errors, per-thread state, keys) must reach a few things that higher layers
// own: windows, fields, the method layer's contexts, the debugger, the print job, the shell's
// modal pump and message box. It cannot include their headers, so each layer fills one of the
// structs below at start-up and registers it; tests register fakes. A member left empty means the
// layer is not there, and the kernel then behaves as a program without it would (no windows, no
// focus, no debugger, nothing shown): it never invents an answer the layer would give.
//
// Registration happens before any extra thread starts; afterwards the structs are only read.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class qevent;
class qeventqueue;
class qcontext;
class qthreadrec;
class fldbasic;
class tqappfile;
class datafile;
struct FVALREF;
struct RECREF;

// The method layer: execution contexts and their records.
struct SVCexec {
    // The records that a context makes current on a thread (method context record, qthreadrec).
    std::function<void(qcontext*, void*& methodContext, qthreadrec*& record)> recordsOf;
    // The first event message held by the main execution context (with pendingOnly, the first whose
    // delivery is pending), or null.
    std::function<qevent*(bool pendingOnly)> mainContextEventMessage;
    // The data-transfer flag of the method layer.
    std::function<bool()> dataTransferActive;
};

// The window layer (window objects and window instances).
struct SVCwindows {
    // The number the next created window will get; every window remembers its own.
    std::function<uint32_t()> creationNumber;
    // The creation number of the top window; false when there is none.
    std::function<bool(uint32_t& creationNumber)> topWindow;
    // Whether any window in the window list belongs to the object.
    std::function<bool(const void* object)> hasWindowsOf;
    // A pending event message held by a window instance of the object, or null.
    std::function<qevent*(const void* object)> pendingEventMessageOf;
};

// The field layer.
struct SVCfields {
    // The serial number of the field that has the focus; false when none has it.
    std::function<bool(uint32_t& serial)> focusFieldSerial;
    // Calls the field's event procedure with its own window and the message.
    std::function<void(fldbasic* field, uint32_t message, uintptr_t wParam, intptr_t lParam)> sendMessage;
};

// The debugger and the design environment.
struct SVCdebugger {
    std::function<bool()> isActive;
    // Forget every reference to a queued object that is being deleted.
    std::function<void(qevent*)> forgetObject;
};

// The print layer.
struct SVCprint {
    std::function<int()> getJob;                    // 0 or an error number
    std::function<void()> releaseJob;
    std::function<int(int destination)> setDestination;  // answers the previous destination
    std::function<int(const std::string& file)> printReportFile;  // 0, 23 or an error number
};

// The application shell and the platform: the modal pump, the beep, key state, message boxes.
struct SVCshell {
    // Runs the modal message pump once; true when the user asked to break off.
    std::function<bool(bool interruptible, bool noRedraw)> modalPump;
    std::function<void()> beep;
    // The double-click time in milliseconds.
    std::function<uint32_t()> doubleClickTime;
    // Whether a key (a Windows virtual key number) is down: as the message queue saw it
    // (queued) or right now.
    std::function<bool(int virtualKey, bool queued)> isKeyDown;
};

void SVCsetShell(SVCshell s);
void SVCsetExec(SVCexec s);
void SVCsetWindows(SVCwindows s);
void SVCsetFields(SVCfields s);
void SVCsetDebugger(SVCdebugger s);
void SVCsetPrint(SVCprint s);

const SVCshell& SVCshellServices();
const SVCexec& SVCexecServices();
const SVCwindows& SVCwindowServices();
const SVCfields& SVCfieldServices();
const SVCdebugger& SVCdebuggerServices();
const SVCprint& SVCprintServices();

// Clears every registration (tests).
void SVCresetAll();
