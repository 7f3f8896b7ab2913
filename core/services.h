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
#include <vector>

class strxxx;
class qevent;
class qeventqueue;
class qcontext;
class qthreadrec;
class fldbasic;
struct FVALREF;
struct THRVclassRef;

// The method layer: execution contexts and their records.
struct SVCexec {
    // The records that a context makes current on a thread (method context record, qthreadrec).
    std::function<void(qcontext*, void*& methodContext, qthreadrec*& record)> recordsOf{};
    // The first event message held by the main execution context (with pendingOnly, the first whose
    // delivery is pending), or null.
    std::function<qevent*(bool pendingOnly)> mainContextEventMessage{};
    // The data-transfer flag of the method layer.
    std::function<bool()> dataTransferActive{};
    // The innermost running method and the text of its current line; false when none runs.
    std::function<bool(strxxx& method, strxxx& line)> innermostMethod{};
    // The task a new context runs for.
    std::function<void*()> defaultTask{};
};

// The value layer and the data manager. The references a record holds (main file, current list)
// are this layer's objects.
struct SVCdata {
    std::function<bool(void* file)> isOpenFile{};
    std::function<void(void* library, void* oldFile, void* newFile, bool notify)> dataFileChanged{};
    // An open data file other than the one given, or null.
    std::function<void*(void* excluding)> otherOpenDataFile{};
    std::function<void(void* file, strxxx& name)> dataFileName{};
    // Ends the current work (transactions, record locks) of a method context's data manager context.
    std::function<void(void* methodContext, uint8_t option)> endWork{};
    // Copies the reference into the record's main file and clears its number.
    std::function<void(qthreadrec*, const FVALREF*)> setMainFile{};
    // The data file the record's main file is bound to; null when none is set or bound.
    std::function<void*(qthreadrec*)> mainFileDataFile{};
    // Binds the main file to a data file; null drops the binding.
    std::function<void(qthreadrec*, void* file)> bindMainFile{};
    std::function<bool(qthreadrec*)> mainFileCountIsZero{};
    std::function<uint8_t(qthreadrec*)> mainFileRecordState{};
    // Clears the current list reference when it points into the library.
    std::function<void(qthreadrec*, void* library)> forgetListOf{};
    // Frees a compiled search (its data manager handle and search object).
    std::function<void(void* search)> freeSearch{};
    // Builds what a context keeps of a report class format; frees it.
    std::function<void*(const THRVclassRef&)> buildReportFormat{};
    std::function<void(void* format)> freeReportFormat{};
    // Frees this layer's objects held by a record that is being destroyed.
    std::function<void(qthreadrec*)> releaseRecord{};
};

// The window layer (window objects and window instances).
struct SVCwindows {
    // The number the next created window will get; every window remembers its own.
    std::function<uint32_t()> creationNumber{};
    // The creation number of the top window; false when there is none.
    std::function<bool(uint32_t& creationNumber)> topWindow{};
    // Whether any window in the window list belongs to the object.
    std::function<bool(const void* object)> hasWindowsOf{};
    // A pending event message held by a window instance of the object, or null.
    std::function<qevent*(const void* object)> pendingEventMessageOf{};
    // Shows a text in an OK message box with an icon.
    std::function<void(const strxxx& text)> showMessage{};
    // A fatal report switches the working message's progress display off.
    std::function<void()> quietProgress{};
};

// The field layer.
struct SVCfields {
    // The serial number of the field that has the focus; false when none has it.
    std::function<bool(uint32_t& serial)> focusFieldSerial{};
    // Calls the field's event procedure with its own window and the message.
    std::function<void(fldbasic* field, uint32_t message, uintptr_t wParam, intptr_t lParam)> sendMessage{};
};

// The debugger and the design environment.
struct SVCdebugger {
    std::function<bool()> isActive{};
    // Forget every reference to a queued object that is being deleted.
    std::function<void(qevent*)> forgetObject{};
    // Offered a non-fatal error: true when it stopped the running method and shows it there.
    std::function<bool(int number, const strxxx* objectText)> breakOnError{};
    // Shows a new current data file in the data file browser when that is open.
    std::function<void(void* file)> showDataFile{};
    // Ends any pending pointer-tracking mode of the design environment.
    std::function<void()> endTracking{};
    // Adds a line to the trace log (and, with toFile, to the error file).
    std::function<void(const strxxx& text, const strxxx& detail, bool flag, bool toFile)> addTraceLine{};
};

// The print layer.
struct SVCprint {
    std::function<int()> getJob{};  // 0 or an error number
    std::function<void()> releaseJob{};
    std::function<int(int destination)> setDestination{};  // answers the previous destination
    std::function<int(const strxxx& file)> printReportFile{};  // 0, 23 or an error number
    // The print settings object of an execution context.
    std::function<void*()> createSettings{};
    std::function<void(void* settings)> destroySettings{};
};

// The application shell and the platform: the modal pump, the beep, key state, message boxes.
struct SVCshell {
    // Runs the modal message pump once; true when the user asked to break off.
    std::function<bool(bool interruptible, bool noRedraw)> modalPump{};
    std::function<void()> beep{};
    // The double-click time in milliseconds.
    std::function<uint32_t()> doubleClickTime{};
    // Whether a key (a Windows virtual key number) is down: as the message queue saw it
    // (queued) or right now.
    std::function<bool(int virtualKey, bool queued)> isKeyDown{};
};

// The library layer.
struct SVClibrary {
    // Frees every window object and empties every execution context's queue and the main event
    // queue without running their entries.
    std::function<void()> emergencyCleanUp{};
    // The open libraries, in order.
    std::function<std::vector<void*>()> openLibraries{};
    // Sends the design environment a notification such as "$v4_curdatafile" with a text value.
    std::function<void(const char* name, const strxxx& value)> sendIdeEvent{};
};

// The event manager: builds an event message of code 40 (error) and runs it at once.
struct SVCevents {
    std::function<void(int number, const strxxx& message)> sendErrorEvent{};
};

void SVCsetShell(SVCshell s);
void SVCsetLibrary(SVClibrary s);
void SVCsetEvents(SVCevents s);
void SVCsetExec(SVCexec s);
void SVCsetData(SVCdata s);
void SVCsetWindows(SVCwindows s);
void SVCsetFields(SVCfields s);
void SVCsetDebugger(SVCdebugger s);
void SVCsetPrint(SVCprint s);

const SVCshell& SVCshellServices();
const SVClibrary& SVClibraryServices();
const SVCevents& SVCeventServices();
const SVCexec& SVCexecServices();
const SVCdata& SVCdataServices();
const SVCwindows& SVCwindowServices();
const SVCfields& SVCfieldServices();
const SVCdebugger& SVCdebuggerServices();
const SVCprint& SVCprintServices();

// Clears every registration (tests).
void SVCresetAll();
