// Services the kernel asks of the layers above it.
//
// The kernel (queues, errors, per-thread state, threads, files, the locale, keys, system
// information) must reach a few things that higher layers own: windows, fields, the method layer's
// contexts and threads, the data manager, the debugger, the print job, the shell's modal pump and
// message box, the remote data file client, the localisation data file and the settings store, the
// display and the start-up switches. It cannot include their headers, so the layers fill one
// SVCservices at start-up (in each providing folder's provides.cpp, which app/startup.cpp calls in
// layer order) and register it with SVCsetServices; tests register fakes. A member left empty means
// the layer is not there, and the kernel then behaves as a program without it would (no windows, no
// focus, no debugger, nothing shown, no remote files, the locale on its fallbacks): it never
// invents an answer the layer would give.
//
// Registration happens before any extra thread starts; afterwards the table is only read.
//
// core/ holds the kernel. Subject: header (prefix of its functions and types).
//   errors, error numbers: errors.h (ERR*, RTreportRuntimeError), errnums.h (ERRnoMemory, FILEerr*)
//   memory, blocks:        memory.h (handle, MEM*, ZV*)
//   short texts:           strings.h (strxxx, str255, STR*, HEX*), textutils.h (odd helpers)
//   numbered texts:        texts.h, textmodule.h (RES*), resbundle.h (RESbundle*),
//                          textcatalog.h (TXT*)
//   character sets:        charmap.h (CHRSET*, CHRmap), unicode.h (CHR*, CHRunicode),
//                          oemtext.h (CHR*: the OEM page)
//   bytes and numbers:     byteorder.h (BYTE*), bitset.h (BIT*), base64.h (B64*),
//                          numbers.h (NUM*), mathfuncs.h (MATH*)
//   time:                  datestamp.h (DATEnow), ticks.h (TIME*, SYS*: ticks, polling, beep)
//   queues, threads:       queue.h (qevent, EVT*), queuekinds.h, thread.h (THR*),
//                          threadrec.h (THRV*, RTgetErrCode, RTsetErrCode)
//   live objects:          registry.h (REG*)
//   files and ports:       file.h (qfile, FILE*, PORT*), remotefile.h (FILEremote*)
//   keys:                  keys.h (qkey, vchar, KEY*; key names in keytext.cpp)
//   locale:                locale.h (LOC*), winlocale.h (LOC*: the profile's settings)
//   event log, system:     eventlog.h (EVLOG*), sysinfo.h (SYSgetInfo)
//   method text search:    regex.h (regcomp, regexec)
//   higher layers:         this file (SVC*)
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

class qfile;
class strxxx;
class qevent;
class qappevent;
struct RTmethodRecord;
struct RTprintSettings;
class qeventqueue;
class qcontext;
class qthreadrec;
class fldbasic;
class fldval;
class evtmessage;
class qcmdevent;
struct EVThandler;
class datafile;
class LOCdataFile;
class FILEremoteConnection;
struct FVALREF;
struct THRVclassRef;
struct KEYctrlShortcut;
struct SYSmemoryStatus;
struct SYSosVersion;

// The method layer: execution contexts and their records.
struct SVCexec {
    // From exec/
    // The records that a context makes current on a thread (method context record, qthreadrec).
    std::function<void(qcontext*, void*& methodContext, qthreadrec*& record)> recordsOf{};
    // The first event message held by the main execution context (with pendingOnly, the first whose
    // delivery is pending), or null.
    std::function<qevent*(bool pendingOnly)> mainContextEventMessage{};
    // Later from exec/ with the import and export commands. Empty: no transfer is under way, so wait
    // condition 3 is never ready.
    // The data-transfer flag of the method layer.
    std::function<bool()> dataTransferActive{};
    // From exec/
    // The innermost running method and the text of its current line; false when none runs.
    std::function<bool(strxxx& method, strxxx& line)> innermostMethod{};
    // The task a new context runs for.
    std::function<void*()> defaultTask{};
    // Forgets what the data commands keep for a record that is being destroyed (after the data
    // layer freed its objects).
    std::function<void(const qthreadrec*)> forgetRecord{};
    // The queue of an execution context (every context is one).
    std::function<qeventqueue*(qcontext* context)> queueOf{};
};

// The value layer and the data manager. The references a record holds (main file, current list)
// are this layer's objects.
struct SVCdata {
    // From datafile/
    std::function<bool(void* file)> isOpenFile{};
    std::function<void(void* library, void* oldFile, void* newFile, bool notify)> dataFileChanged{};
    // From library/
    // An open data file other than the one given, or null.
    std::function<void*(void* excluding)> otherOpenDataFile{};
    // From datafile/
    std::function<void(void* file, strxxx& name)> dataFileName{};
    // Ends the current work (transactions, record locks) of a method context's data manager context.
    std::function<void(void* methodContext, uint8_t option)> endWork{};
    // Tests only: the data commands keep the main file, the current list and the compiled search in their own
    // state (exec/datacommands.h), so the program never fills the record's and these are never asked.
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
    // Later from print/
    // Builds what a context keeps of a report class format; frees it.
    std::function<void*(const THRVclassRef&)> buildReportFormat{};
    std::function<void(void* format)> freeReportFormat{};
    // From datafile/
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
    // From windows/
    // Shows an error report's message in an OK message box with an icon; where nobody can answer a
    // box it is the reporter's own line (ERRwriteUnanswered). Other texts are not shown.
    std::function<void(const strxxx& text)> showMessage{};
    // Later from windows/
    // A fatal report switches the working message's progress display off.
    std::function<void()> quietProgress{};
    // The widths of the docked areas at the screen's left and top edges (dialog templates are
    // placed beside them).
    std::function<void(int32_t& left, int32_t& top)> dockedMargins{};
};

// The field layer.
struct SVCfields {
    // Later from fields/
    // The serial number of the field that has the focus; false when none has it.
    std::function<bool(uint32_t& serial)> focusFieldSerial{};
    // From fields/
    // Calls the field's event procedure with its own window and the message.
    std::function<void(fldbasic* field, uint32_t message, uintptr_t wParam, intptr_t lParam)> sendMessage{};
};

// The debugger and the design environment.
struct SVCdebugger {
    // Later from ide/
    // From ide/ (the debugger)
    std::function<bool()> isActive{};
    // Forget every reference to a queued object that is being deleted.
    // From ide/ (the debugger)
    std::function<void(qevent*)> forgetObject{};
    // Offered a non-fatal error: true when it stopped the running method and shows it there.
    // From ide/ (the debugger)
    std::function<bool(int number, const strxxx* objectText)> breakOnError{};
    // Later from ide/
    // Shows a new current data file in the data file browser when that is open.
    std::function<void(void* file)> showDataFile{};
    // Ends any pending pointer-tracking mode of the design environment.
    std::function<void()> endTracking{};
    // From server/
    // Adds a line to the trace log (and, with toFile, to the error file).
    std::function<void(const strxxx& text, const strxxx& detail, bool flag, bool toFile)> addTraceLine{};
};

// The print layer.
struct SVCprint {
    // From print/
    std::function<int()> getJob{};  // 0 or an error number
    std::function<void()> releaseJob{};
    std::function<int(int destination)> setDestination{};      // answers the previous destination
    std::function<int(const strxxx& file)> printReportFile{};  // 0, 23 or an error number
    // The print settings object of an execution context.
    std::function<void*()> createSettings{};
    std::function<void(void* settings)> destroySettings{};
    // Later from print/
    // The main context's print settings as configuration group 32 keeps them (rootapp.h).
    std::function<void(RTprintSettings& out)> getSettings{};
    std::function<void(const RTprintSettings& settings)> setSettings{};
    // From print/
    // The names of the registered print destinations in number order.
    std::function<std::vector<std::string>()> destinationNames{};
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
    // From platform/
    // Frees every window object and empties every execution context's queue and the main event
    // queue without running their entries.
    std::function<void()> emergencyCleanUp{};
    // From library/
    // The open libraries, in order.
    std::function<std::vector<void*>()> openLibraries{};
    // Reads the 28-byte device control block of a port profile file: 0, -15 when the file is no
    // profile, or another error. Empty: every file is no profile (-15).
    std::function<int(qfile& file, unsigned char* block)> readPortProfile{};
    // Later from ide/
    // Sends the design environment a notification such as "$v4_curdatafile" with a text value.
    std::function<void(const char* name, const strxxx& value)> sendIdeEvent{};
    // A recent list of the configuration file changed: its view (group 4 the class browser, 17 the
    // data file examiner, 26 the icon editor) shows it again.
    std::function<void(int group)> recentListChanged{};
};

// The event manager (eventmessage.h) and what it asks of the layers that hold and run handlers.
// Empty members: no handler is found, no method runs, values are not copied (parameters stay as
// given), no window is refreshed or closed by a default action.
struct SVCevents {
    // From core/ (the root object). Empty: no event of code 40 is sent.
    // Builds an application event of code 40 (error) and runs it at once.
    std::function<void(int number, const strxxx& message)> sendErrorEvent{};
    // From menus/ (an instance's class searched for the event method of the event's line, then for
    // its control method). Empty: no instance handles an event.
    // The handler searches, advancing stage (6: nothing left): an instance's class (the library
    // layer) and the window instance of a field event (the window layer).
    std::function<bool(void* instance, int32_t code, int16_t methodNumber, EVThandler& out, int16_t& stage)>
        instanceHandler{};
    // From windows/
    std::function<bool(evtmessage& message, EVThandler& out, int16_t& stage)> fieldHandler{};
    // From exec/
    // The method layer: a method call of the handler with the message's parameters (not queued),
    // and running the context until that call has finished or waits; returnValue is the call's
    // when it finished.
    std::function<qevent*(const EVThandler& handler, evtmessage& message)> makeHandlerCall{};
    std::function<void(qeventqueue* context, qevent* call, int& error, strxxx& errorText, int32_t& returnValue)>
        runUntilDone{};
    // Later from ide/ (the debugger). Empty: nobody is told.
    // The debugger is told of the first handler found for a message.
    // From ide/ (the debugger)
    std::function<void(evtmessage& message)> firstHandler{};
    // Later from notation/ with the items of event parameters. Empty: a message has no item.
    // The notation item of the message's target, and freeing it.
    std::function<void*(evtmessage& message)> makeItem{};
    std::function<void(void* item)> freeItem{};
    // From external/
    // The external component manager's current name (parameter 0 of code 99).
    std::function<void(strxxx& out)> externalName{};
    // From fields/
    // Fields: the nearest ancestor flagged to receive events; whether a live field still has a
    // container; a table field's current cell (false for other fields).
    std::function<fldbasic*(fldbasic* field)> eventAncestor{};
    std::function<bool(fldbasic* field)> hasContainer{};
    // From listfields/ (the table field): the row a field of a table stands for (FLDrowReference).
    std::function<bool(fldbasic* field, fldval& out)> tableCellValue{};
    // From fields/
    // Default actions: a field event at once (code 5 sends 116); closing the window that holds
    // the field, with or without its close confirmation (23, 42); letting the first window-open
    // request of a context finish as open or as cancel (24, 25).
    std::function<void(int32_t code, fldbasic* field)> fieldEventNow{};
    // From windows/
    std::function<void(fldbasic* field, bool confirm)> closeWindowOf{};
    // Later from windows/ (window-open requests). Empty: nothing finishes.
    std::function<void(qeventqueue* context, bool open)> finishOpenRequest{};
    // Later from windows/
    // The window-refresh-done flag, and the refresh of a top window instance of kind 200 whose
    // refresh is pending (clears the pending flag and brings the windows up to date).
    std::function<bool()> refreshDone{};
    std::function<void(bool done)> setRefreshDone{};
    std::function<void()> refreshPendingTopWindow{};
    // From windows/
    // The working message: whether one is shown (PRGisActive), and closing it.
    std::function<bool()> workingShown{};
    std::function<void()> closeWorking{};
    // From values/
    // Values (the value layer): parameter 0 as the event code (a constant of the events) or a
    // text; copies (null without memory) and freeing; reading one as a type (127: as it stands),
    // assigning one (as a reference: binding), its type, binding a value reference to the item a
    // parameter names, its text, and the empty character value.
    std::function<fldval*(int32_t code)> codeValue{};
    std::function<fldval*(const strxxx& text)> textValue{};
    std::function<fldval*(const fldval& value)> copyValue{};
    std::function<void(fldval* value)> freeValue{};
    std::function<void(fldval& from, fldval& out, int32_t type, int subtype)> readValue{};
    // From values/ (a copy; assigning as a reference, which binds the parameter to a value
    // reference, is not done). Empty: a parameter is not assigned.
    std::function<void(fldval& target, fldval& from, bool asReference)> assignValue{};
    // From values/
    std::function<void(const fldval& value, int32_t& type, int& subtype)> valueType{};
    // Later from calc/
    std::function<bool(fldval& value, void* valueReference)> bindReference{};
    // From values/
    std::function<void(fldval& value, strxxx& out)> valueText{};
    std::function<void(fldval& out)> emptyText{};
};

// The threads the kernel starts and the execution contexts they run (thread.h).
struct SVCthreads {
    // From exec/
    // Which execution context runs on a thread: the method layer's main context, and the worker
    // whose thread has this id (walking the worker chain in its order). Empty: no thread has a
    // context.
    std::function<qcontext*()> mainContext{};
    // From server/
    std::function<qcontext*(uint32_t threadId)> workerOfThread{};
    // From server/
    // What a thread started by qosthread runs, by kind: the polling record's loop, the pool's
    // dispatcher, a worker context's loop. Empty: that start fails.
    std::function<void(void* parameter)> pollingLoop{};
    // Later from server/
    std::function<void(void* parameter)> dispatcherLoop{};
    // From server/
    std::function<void(void* parameter)> workerLoop{};
};

// The remote data file client, which lives in the data file layer (file.h: a file object whose
// name begins with "xkb://" holds a segment of a remote data file through one of its
// connections). The client is there when connect is set; its members are set together.
//
// Connections are reference counted by the client: connect() answers a connection with one
// reference, held by the open that made it; every file object that holds a segment of it holds
// one more; release() of the last reference takes it out of the client's list and frees it.
// Each request names the segment (1 to 15) and, where it moves, the file object's position.
struct FILEremoteClient {
    // From datafile/
    // Splits "xkb://host:port[:rest]": false when the host or port does not parse.
    std::function<bool(const strxxx& name, std::string& address, int& port, std::string& rest)> parseAddress{};
    // Connects and opens the path; on success out holds one reference.
    std::function<int(const std::string& address, int port, const std::string& path, bool readOnly, bool exclusive,
                      FILEremoteConnection*& out)>
        connect{};
    std::function<void(FILEremoteConnection* c)> addRef{};
    std::function<void(FILEremoteConnection* c)> release{};
    // Sends the close request when the path is open, then closes the socket.
    std::function<void(FILEremoteConnection* c)> close{};
    std::function<int(FILEremoteConnection* c, int segment)> openSegment{};
    std::function<int(FILEremoteConnection* c, int segment)> createSegment{};
    std::function<int(FILEremoteConnection* c, int segment)> deleteSegment{};
    // at -1 means the current position. Reads of fewer bytes than asked give 1207, writes 1208.
    std::function<int(FILEremoteConnection* c, int segment, int32_t& position, int32_t at, void* buffer,
                      int32_t length)>
        read{};
    std::function<int(FILEremoteConnection* c, int segment, int32_t& position, int32_t at, void* buffer, int32_t length,
                      int32_t& count)>
        readAvailable{};
    std::function<int(FILEremoteConnection* c, int segment, int32_t& position, int32_t at, const void* buffer,
                      int32_t length)>
        write{};
    // 1207 beyond the segment's end.
    std::function<int(FILEremoteConnection* c, int segment, int32_t& position, int32_t target)> seek{};
    std::function<int32_t(FILEremoteConnection* c, int segment)> size{};
    std::function<int(FILEremoteConnection* c, int segment, int32_t size)> setSize{};
    std::function<bool(FILEremoteConnection* c, int segment, uint32_t offset, uint32_t length)> lock{};
    std::function<void(FILEremoteConnection* c, int segment, uint32_t offset, uint32_t length)> unlock{};
    // "xkb://" address ":" port ":" path, with ":" segment when the segment is above 1.
    std::function<void(FILEremoteConnection* c, int segment, strxxx& out)> getName{};
    std::function<bool(FILEremoteConnection* c, int segment, const strxxx& name)> isSameFile{};
    // The message of a connection error (1258 or 1259) for the named file.
    std::function<void(int error, const strxxx& name, strxxx& out)> errorText{};
    // From server/
    // Starts the keep-alive polling thread unless it runs; 0 or the error of its start (the
    // client's provider keeps the server's member when it fills the others).
    std::function<int()> startPolling{};
    // From datafile/
    // Sends the keep-alive packets of the connections whose time has come (the polling thread,
    // every two seconds, under the global lock). Empty: nothing to send.
    std::function<void()> keepAlive{};
};

// What files need of the method layer and the data file layer beyond the services above (the
// modal pump, the message box, the name of a data file).
struct FILEservices {
    // From exec/
    // A yield of the current execution context. Empty: waits do not yield.
    std::function<void()> yieldContext{};
    // From datafile/ (startPolling from server/)
    // Empty: every remote open answers FILEerrNotConnected and nothing else of the remote path
    // runs.
    FILEremoteClient remote{};
};

// Index work on a data file whose national table must follow the locale (locale.h).
struct LOCindexWork {
    // Tables are LOCtableSize bytes.
    std::function<void(datafile*, uint8_t* table)> tableOf;
    std::function<int(datafile*)> indexCount;
    std::function<std::string(datafile*, int index)> indexName;  // internal character set
    std::function<int(datafile*, int index)> takeDown;
    std::function<int(datafile*, const uint8_t* table)> copyTable;
    std::function<int(datafile*, int index)> rebuild;
};

// What the locale needs (locale.h, winlocale.h). Empty members: no data file (the locale runs on
// its fallbacks), no settings store (the national ordering comes from the texts, the profile
// from a fixed table with the standard United States settings), questions answered No, no
// working message. Messages go to the OK box of the window layer (SVCwindows).
struct LOCservices {
    // From datafile/
    std::function<std::unique_ptr<LOCdataFile>()> dataFile;
    // From platform/
    // The national ordering section of the settings store; values in the OS character set.
    std::function<bool(const std::string& name, int maxChars, std::string& value)> readSetting;
    std::function<void(const std::string& name, const std::string& value)> writeSetting;
    // Later from windows/
    // The "intl" entry of the national settings profile, read through the settings store;
    // false when there is no such entry.
    std::function<bool(const char* key, std::string& value)> windowsProfile;
    // The No/Yes box (true for Yes).
    std::function<bool(const strxxx& text)> askNoYes;
    // From windows/
    // The working message: open it (false when one was already shown), update it, close it.
    std::function<bool(const strxxx& text)> workingOpen;
    std::function<void(const strxxx& text)> workingUpdate;
    std::function<void()> workingClose;
    // From datafile/
    LOCindexWork indexes;
    // Unplaced
    // The text that replaces the "<___nq>" marker of a text whose lines are broken. Empty: the
    // marker is replaced by nothing.
    std::function<void(strxxx& out)> nqText;
};

// The keyboard's Ctrl shortcuts (keys.h): the character of vchar 37, and the table behind vchars
// 38 to 52. Empty: none.
struct KEYlocale {
    std::function<uint8_t()> ctrlCharacter{};
    std::function<std::vector<KEYctrlShortcut>()> ctrlShortcuts{};
};

// System information (sysinfo.h). The display, the printer and the start-up switches belong to
// the platform layer and the shell; an empty member gets the kernel's own answer: the mouse and
// the screen size from the display, the palette, printer and dialog units unanswered (false), not
// embedded, no host text, not server mode, the command line the process's own, and the machine
// facts (processor, memory, OS version) read from the system.
struct SYSinfoServices {
    // Later from windows/
    std::function<bool(bool& present)> mousePresent{};
    // From print/
    std::function<bool(std::string& name)> printerName{};
    // Later from windows/
    std::function<bool(bool& flag)> paletteDisplay{};  // palette size or colour count reported
    std::function<bool(int& width, int& height)> screenSize{};
    std::function<bool(int& x, int& y)> dialogBaseUnits{};
    // From platform/
    std::function<bool()> embedded{};            // "/X": running inside a host window
    // Later from external/ (a host window). Empty: no host text.
    std::function<std::string()> hostText{};     // the host window's text, asked only when embedded
    // From platform/
    std::function<std::string()> commandLine{};  // arguments joined by blanks, quoted where needed
    std::function<bool()> serverMode{};          // "/SVR"
    // Tests only: the kernel reads the machine facts itself; tests give their own.
    std::function<int()> processorType{};        // 386, 486, 586 or another number
    std::function<bool(SYSmemoryStatus& status)> memoryStatus{};
    std::function<bool(SYSosVersion& version)> osVersion{};
};

// A column of a list the kernel makes: type code, subtype and length, as the value layer numbers
// them (26 integer, 28 binary: a binary column keeps each value's own type).
struct SVCcolumn {
    int32_t type = 0;
    int16_t subtype = 0;
    int32_t length = 0;
};

// The lists of the value layer that the kernel keeps (the configuration list, config.h). Lists
// are opaque; rows and columns count from 1. The list layer is there when create is set; its
// members are set together.
struct SVClists {
    std::function<void*(const std::vector<SVCcolumn>& columns)> create{};
    std::function<void(void* list)> destroy{};
    std::function<int32_t(void* list)> rowCount{};
    // Appends an empty row: 0 or the list's error.
    std::function<int(void* list, int32_t& row)> addRow{};
    // A cell as an integer (converted from its type), as text, or as the bytes of a binary value
    // (false when it holds none).
    std::function<int32_t(void* list, int32_t row, int column)> getLong{};
    std::function<void(void* list, int32_t row, int column, strxxx& out)> getText{};
    std::function<bool(void* list, int32_t row, int column, std::string& out)> getBytes{};
    // Stores an integer, a character or a binary value in a cell: 0 or the list's error.
    std::function<int(void* list, int32_t row, int column, int32_t value)> putLong{};
    std::function<int(void* list, int32_t row, int column, const strxxx& text)> putText{};
    std::function<int(void* list, int32_t row, int column, const std::string& bytes)> putBytes{};
    // The packed form: its size, the bytes, and a new list from bytes (null with status 1 when
    // the bytes are not a packed list, 1109 when memory ran out).
    std::function<int32_t(void* list)> packedSize{};
    std::function<void(void* list, unsigned char* out)> pack{};
    std::function<void*(const unsigned char* bytes, int32_t length, int& status)> fromPacked{};
};

// Application commands (queued objects of kind 1, command.h).
//
// make, makeForLibrary and run are how the kernel and the shell make commands; the program
// registers the dispatcher's own (CMDmake, CMDmakeForLibrary, CMDrun). The rest is what the
// dispatcher hands to the layers that own commands and asks of them. An owner answers 0 or an
// error number (above 99 it is shown); an empty owner member means that layer is not there and its
// commands do nothing; an empty question gets the answer of a program without that layer (no
// library, nothing running, nothing restricted).
struct SVCcommands {
    // From core/
    // A new command, linked nowhere; null when there is no command layer.
    std::function<qevent*(int32_t id)> make{};
    // The same for the running method's library.
    std::function<qevent*(int32_t id)> makeForLibrary{};
    // Runs a command at once.
    std::function<void(int32_t id)> run{};

    // From windows/ (command 11 opens the splash window).
    // Owners, each given the command (its id, key, library, data and value).
    std::function<int(qcmdevent& command)> windows{};    // window classes and instances
    // From ide/ (the class layer's commands: 21's refresh, 52, 61, 62, 660 to 664, 5900 on; the
    // recent classes' lines 5901 to 5909, the design entries' buttons 5980 to 5999 and the tools
    // 24501 to 24599 act, the others do nothing yet). Empty: they do nothing.
    std::function<int(qcmdevent& command)> classes{};    // the class layer (21 after the redraw)
    // From ide/ (the class browser's command 1500)
    std::function<int(qcmdevent& command)> ide{};        // the design environment's browser tools
    // From ide/ (669 opens the icon editor; the other data tools' commands do nothing yet)
    std::function<int(qcmdevent& command)> dataTools{};  // data and property tools
    // Later from print/
    std::function<int(qcmdevent& command)> print{};
    // From external/ (6005 opens the component library manager; 130 to 133 and 1912 do nothing)
    std::function<int(qcmdevent& command)> external{};    // external components
    // From exec/
    std::function<int(qcmdevent& command)> dde{};         // links of the focused field (134, 9000)
    // From windows/ (not yet 92)
    std::function<int(qcmdevent& command)> dialogs{};     // file dialogs (20, 23, 92, 1528, 1529, 65's file)
    // Later from ide/
    // From ide/ (the debugger)
    std::function<int(qcmdevent& command)> debugger{};    // debugger and method editor
    // From exec/
    std::function<int(qcmdevent& command)> methods{};     // the method layer (5002 to 5010)
    // From ide/ (the style editor)
    std::function<int(qcmdevent& command)> fields{};      // field styles (6007), notation operation (8008)
    // From platform/
    std::function<int(qcmdevent& command)> platform{};    // 43, 47, 48, 681 to 683, 29052
    // From server/
    std::function<int(qcmdevent& command)> webRequest{};  // 12000

    // Later from library/ (the open libraries through the command dispatcher). Empty: as a program without
    // libraries: none is open, nothing closes or opens, all agree.
    // Libraries: whether one is open, closing one (with its confirmation) or all, whether all
    // agree to close, opening a library (with its start-up) or a data file, the library's
    // start-up, the class layer's notice flag (8006).
    std::function<bool()> libraryOpen{};  // From library/
    // From library/
    std::function<bool(void* library, bool confirm)> closeLibrary{};
    std::function<bool(bool all, bool skipCheck)> closeAll{};
    std::function<bool()> librariesAgree{};
    // From library/ (opening the libraries and data files of a list).
    std::function<int(const strxxx& path, bool withStartup, void*& library)> openLibrary{};
    std::function<int(const strxxx& path)> openDataFile{};
    // Later from library/ (the class layer's notice). Empty: no notice.
    std::function<bool()> classNotice{};
    // Later from ide/
    std::function<bool()> designLibraryOpen{};
    // From exec/
    // Tasks: making a library's task current (none: the default task), whether methods run in
    // tasks that must be asked before a quit, letting every library's tasks close, how many
    // contexts hold running method calls, a task notification (28).
    std::function<void(void* library)> activateTask{};
    // Later from exec/ (tasks that must be asked before a quit, the quit's task close). Empty: nothing is
    // asked or closed.
    std::function<bool()> mustAskBeforeQuit{};
    std::function<void()> closeTasks{};
    // From exec/
    std::function<int()> runningCalls{};
    std::function<void(int32_t notification, int32_t argument)> notifyTasks{};
    // From fields/
    // Fields: a field event at once (field null: for no field), the focused field, a message to a
    // field (answer 0: not taken), its window field, the top window's field, whether the field
    // layer allows command 66, the deferred field work, bringing a field's window to the front.
    std::function<void(int32_t code, fldbasic* field)> fieldEvent{};
    std::function<fldbasic*()> focusField{};
    std::function<intptr_t(fldbasic* field, uint32_t message, uintptr_t wp, intptr_t lp)> askField{};
    std::function<fldbasic*(fldbasic* field)> windowFieldOf{};
    // From platform/
    std::function<fldbasic*()> topWindowField{};
    // Later from ide/
    std::function<bool()> allowsInspector{};
    // Later from fields/ (run from this command, the field work sends the focus event of a
    // window's first field before the window's opening is through, and the event is lost).
    std::function<void()> deferredFieldWork{};
    // Later from windows/
    std::function<void(fldbasic* field)> bringWindowForward{};
    // From platform/
    // Windows: closing them for the quit, whether a window of an id is open, redrawing them all.
    std::function<void()> closeWindowsForQuit{};
    std::function<bool(int32_t windowId)> windowOpen{};
    std::function<void()> redrawAll{};
    // From ide/
    // The debugger: refusing a quit, and its command states.
    std::function<bool()> debuggerRefusesQuit{};
    // From ide/ (the debugger)
    std::function<void(int32_t id, uint8_t& disabled, uint8_t& unavailable, uint8_t& checked)> debuggerState{};
    // From ide/ (the property inspector: whether it inspects something, detaching it)
    std::function<bool()> inspecting{};
    std::function<void()> detachInspector{};
    // From ide/ (the data tools: whether there is a library to export from)
    std::function<bool()> canExport{};
    // From ide/ (find and replace: whether its window can take a find step)
    std::function<bool()> findCanContinue{};
    // Later from fields/
    std::function<bool()> externalFieldFlag{};
    // Later from external/
    std::function<void()> clearExternalPending{};
    // From platform/
    // The shell: the standard message box (kinds 0 OK, 1 Yes/No, 2 No/Yes; true only for Yes),
    // whether the menus are restricted, the quit request and the last step of the quit, and the
    // reset of the running event's state (8000).
    std::function<bool(const strxxx& text, int kind, int icon)> messageBox{};
    // From menus/
    std::function<bool()> menusRestricted{};
    // From platform/
    std::function<void()> setQuitRequest{};
    std::function<int()> closeDown{};
    // Later from exec/ (the running event's state, 8000). Empty: nothing is reset.
    std::function<void()> resetEventState{};
    // From menus/
    // The menu command states are brought up to date (after 75 and 78).
    std::function<void()> updateMenuStates{};
};

// Where application events go besides the root object (appevent.h).
struct SVCappEvents {
    // From platform/
    std::function<bool(void* window)> isLiveTopWindow{};
    std::function<bool(void* window)> isTopWindow{};
    // From fields/
    // A field event of the code for the event's window's field (withField false: for no field),
    // with the event's position, key, modifiers and data; for 109, event code 10 (a double click)
    // gives the field event the button message 515.
    std::function<void(qappevent& event, int32_t fieldCode, bool withField)> fieldEvent{};
    // From fields/
    // A click on the frame of the top window (or one seen before): an edit in place finishes, or
    // the focused field ends its tracking; true when that handled the click.
    std::function<bool(qappevent& event)> topWindowClick{};
    // From platform/
    // The window object's event handling, the menu layer's hook and the shell; each may leave a
    // follow-up in result (an owning slot: EVTassignOwned).
    std::function<void(qappevent& event, qevent*& result)> windowEvent{};
    // From menus/
    std::function<void(qappevent& event, qevent*& result)> menuEvent{};
    // From platform/
    std::function<void(qappevent& event, qevent*& result)> shellEvent{};
    // Later from fields/ (a follow-up that is not an application event). Empty: it runs as it is.
    // Prepares a follow-up that is not an application event before it runs (the field layer).
    std::function<void(qevent& followUp)> prepareFollowUp{};
};

// What the root application object (rootapp.h) asks of the layers above, by the step that asks.
struct SVCroot {
    // From exec/
    // Construction and initialisation: the main execution context, the debugger's support, the
    // base initialisation (runs the core start-up; empty answers 0) and the start mode.
    std::function<void()> createMainContext{};
    std::function<void()> deleteMainContext{};
    // Later from ide/
    // From ide/ (the debugger)
    std::function<void()> debuggerInit{};
    // From platform/
    std::function<int()> baseInit{};
    std::function<void(int mode)> setApplicationMode{};
    // Commands 81 to 83: the windows follow the run mode they select (1, 2 run, 4 design).
    std::function<void(int mode)> switchWindowModes{};
    // Later from ide/
    // The mode switch: the debugger may override it (answers a mode, or -1) and adjust it.
    std::function<int(int mode)> debuggerOverridesMode{};
    std::function<int(int mode)> debuggerAdjustMode{};
    // From ide/ (the debugger)
    std::function<bool()> debuggerActive{};
    // From ide/ (the debugger)
    std::function<void()> debuggerStartStep{};
    // Later from ide/
    std::function<void()> debuggerReset{};
    std::function<void()> debuggerTimerCall{};
    // Later from fields/
    // Fields: a notification to every field of every window, and to the focused field.
    std::function<void(int mode)> notifyFieldsOfMode{};
    std::function<void(int notification)> notifyFields{};
    std::function<void(int notification)> notifyFocusField{};
    // From windows/
    // Windows.
    std::function<bool()> hasTopWindow{};
    std::function<bool()> topWindowAllowsTimer{};  // Later from windows/: the instance on top allows the refresh
    std::function<void()> closeModeOneWindows{};
    std::function<void()> closeWindowsOfKind48{};
    std::function<void()> refreshAllWindows{};
    std::function<void()> deferredWindowWork{};  // design mode, deferred windows, deferred fields
    std::function<void()> messageWindowStartup{};
    std::function<void(int id)> bringWindowToFront{};  // From windows/
    std::function<void()> redrawFrame{};  // Later from windows/
    // Later from exec/ (the main file's record state, from the data commands' state). Empty: 0, so no refresh
    // follows it.
    // The state the idle work watches: the main file's record state, the first pending
    // window-open request of the main context.
    std::function<uint8_t()> mainFileState{};
    // Later from windows/
    std::function<const void*()> firstWindowRequest{};
    // From exec/
    // Execution contexts and tasks.
    std::function<bool()> mainContextIdle{};  // no pending entries
    std::function<void(qevent* object)> queueOnMain{};
    std::function<void(qevent* object)> queueOnRunningContext{};
    std::function<void()> discardMainContext{};
    std::function<void()> discardCurrentContext{};
    std::function<void()> discardAllContexts{};
    // A method call of the method (not running yet); onEnd runs when the call is destroyed.
    std::function<qevent*(const RTmethodRecord& method, std::function<void()> onEnd)> makeMethodCall{};
    // Later from windows/
    std::function<void()> handBaton{};
    // From exec/
    std::function<void()> sendTaskEvent308{};
    std::function<void()> closeTasks{};
    // From server/
    std::function<void()> stopPolling{};
    // From server/
    std::function<void()> stopServers{};  // the server thread pool, else the web client server
    // From platform/
    std::function<void()> freeManagers{};
    // From exec/
    std::function<void*()> runningLibrary{};
    std::function<void*()> runningContextRecord{};
    // Later from menus/
    // Menus.
    std::function<void()> resetStandardMenus{};
    std::function<void()> installMenu106{};
    std::function<void()> recountMenuReferences{};
    std::function<void()> clearMenuBarOption{};
    std::function<void()> updateInstalledMenus{};
    // Later from menus/ (menu 10's line that shows the start-up method). Empty: nothing is shown.
    std::function<void()> showStartupMethod{};
    // Later from menus/
    std::function<bool(const strxxx& line)> testMenuLine{};
    // From platform/
    // The shell: the 500 ms periodic timer runs while the timer method is set.
    std::function<void(bool on)> periodicTimer{};
    // Later from exec/ (the default event record and hash variable 231). Empty: nothing is reset.
    // Data.
    std::function<void()> resetDefaultEvent{};
    std::function<void()> currentListToHashVariable{};  // hash variable 231 becomes the current list
    // From datafile/
    std::function<void()> resetDataManager{};
    // From library/ (the named data files of commands 167 and 168 through the data manager). Empty: 167
    // opens nothing and leaves the flag false.
    std::function<int(const strxxx& path, int32_t segment, bool readOnly, void*& context)> openDataFile{};
    std::function<void(void* context)> closeDataContext{};
    // Later from library/. Empty: a named data file's column reads as an empty text.
    std::function<void(void* context, const void* valueReference, int column, strxxx& out)> dataFileColumnText{};
    // From sql/
    std::function<bool()> pollSqlConnections{};  // true when the connection state turned on
    // From library/
    // One value an advise loop or a poke brought in is applied (the program idle).
    std::function<void()> applyPendingDdeValue{};
    // Libraries and the design environment.
    // From library/
    // The names of libraries and classes (empty for one that is gone).
    std::function<void(void* library, strxxx& out)> libraryName{};
    std::function<void(const THRVclassRef& ref, strxxx& out)> className{};
    // The library option byte of command 39: its explicit value, set (non-zero) or cleared.
    std::function<void(int32_t option)> setLibraryOption{};
    // Later from ide/
    std::function<void(const strxxx& name)> openWelcomeLibrary{};
    // From ide/ (the component store and its template library)
    std::function<void()> componentStoreStartup{};
    // From ide/ (the help lookup)
    std::function<bool(const strxxx& file, int32_t kind, const strxxx& text)> openHelp{};
    // Later from windows/
    // A modal text prompt: false when cancelled.
    std::function<bool(const strxxx& title, strxxx& text)> textPrompt{};
};

// What the running application's values (runtime.h: hash variables, system values, standard menu
// lines) ask of the layers above. An empty member: that value is not answered (false), or the
// action does nothing.
struct SVCruntime {
    // From print/
    // The print job's two counters (hash variables 61 and 62) and the value that 62 sets.
    std::function<bool(int number, int32_t& out)> printCounter{};
    std::function<void(int32_t value)> setPrintValue{};
    // Later from windows/
    // The state value of the top window instance, or of the first pending window-open request.
    std::function<int32_t()> topWindowState{};
    // From windows/
    // The class name of the frontmost window instance, preferring one that is not floating.
    std::function<bool(strxxx& out)> frontWindowClass{};
    // The class names of the open window instances that are not hidden, from the top.
    std::function<std::vector<std::string>()> shownWindowClasses{};
    // From platform/
    // Frees the window objects whose freeing was deferred.
    std::function<void()> freeDeferredWindows{};
    // Later from fields/
    // Redraws the record's other field when it is still a field and its window is open.
    std::function<void(const void* instance, int32_t fieldNumber)> redrawField{};
    // Resets the fields' event state.
    std::function<void()> resetFieldEvents{};
    // From fields/
    // Runs the deferred field work.
    std::function<void()> deferredFieldWork{};
    // From library/
    // The names of the open libraries that are not hidden, in order.
    std::function<std::vector<std::string>()> shownLibraryNames{};
    // Unplaced.
    // The library layer's value for the running library (hash variable 112).
    std::function<bool(int32_t& out)> libraryValue{};
    // From exec/
    // The running method's library name, and its place as "class/method/line" (withLibrary:
    // "library.class/method/line"); false when no method runs.
    std::function<bool(strxxx& out)> runningLibraryName{};
    std::function<bool(bool withLibrary, strxxx& out)> runningMethodPlace{};
    // The sequence log's switches (3000 to 3004): false for a code it does not take.
    std::function<bool(int code)> sequenceLog{};
    // The main file's name and its count of records (system values 82 and 83).
    std::function<bool(strxxx& out)> mainFileName{};
    std::function<bool(int32_t& out)> mainFileCount{};
    // The current search as text (system value 89): its calculation, or its search class as
    // library "." class; false when there is none.
    std::function<bool(strxxx& out)> currentSearchText{};
    // The method calls waiting, not started, in the main context and the main event queue.
    std::function<int32_t()> waitingMethodCalls{};
    // From menus/
    // The first text number of standard menu id (102 to 117); 0 when the menu layer has none.
    std::function<int(int menuId)> standardMenuBase{};
    // Splits a menu line's text: the command number it names (0: none).
    std::function<int32_t(const strxxx& lineText)> menuLineCommand{};
    // Line (from 1) of a menu instance, else of menu class classNumber of the library: its text as
    // written and the command the text names; false when there is no such line or menu class.
    std::function<bool(void* instance, void* library, int32_t classNumber, int line, strxxx& text,
                       int32_t& command)>
        menuClassLine{};
    // From server/
    std::function<bool()> webServerListening{};
    // From external/
    // The loaded external code entries of a kind ("7CMD" commands, "7EVH" event handlers), and
    // recording with the host the number the command list gave the index-th entry of a kind.
    std::function<int(const char* kind)> countExternalEntries{};
    std::function<void(const char* kind, int index, int16_t number)> assignExternalNumber{};
    // From external/
    // Whether a component library of that four-letter internal name is loaded.
    std::function<bool(const char* internalName)> componentLibraryLoaded{};
    // The component option, the external-call trace switch: external calls go to the trace log
    // while it is on, and the component libraries are told when it changes.
    std::function<void(bool on)> componentOption{};
    // From platform/
    // The window objects in window order (after null: the first; null: no more), their window
    // ids and their root fields (null: none).
    std::function<void*(void* after)> nextWindowObject{};
    std::function<int32_t(void* window)> windowId{};
    std::function<fldbasic*(void* window)> rootField{};
    // From fields/
    // Hands a notification to a root field's broadcast operation, which passes it to its fields.
    std::function<void(fldbasic* root, int32_t code, void* data, int32_t argument)> broadcast{};
};

struct SVCservices {
    // From platform/
    SVCshell shell;
    SVClibrary library;
    SVCevents events;
    SVCexec exec;
    SVCdata data;
    // Later from windows/
    SVCwindows windows;
    // Later from fields/
    SVCfields fields;
    SVCdebugger debugger;
    SVCprint print;
    SVCthreads threads;
    FILEservices files;
    LOCservices locale;
    // From platform/
    KEYlocale keys;
    SYSinfoServices system;
    // From rows/
    SVClists lists;
    SVCcommands commands;
    SVCappEvents appEvents;
    SVCroot root;
    SVCruntime runtime;
};
void SVCsetServices(SVCservices s);
const SVCservices& SVCserviceTable();
// Fills the members the kernel provides itself (core/provides.cpp).
void SVCprovideServices();

// Calls a member when it is there: SVCask answers fallback for an empty member, SVCtell does
// nothing.
template <class R, class... P, class... A>
R SVCask(const std::function<R(P...)>& f, std::type_identity_t<R> fallback, A&&... args)
{
    return f ? f(std::forward<A>(args)...) : fallback;
}
template <class... P, class... A>
void SVCtell(const std::function<void(P...)>& f, A&&... args)
{
    if (f)
        f(std::forward<A>(args)...);
}

// The parts as the kernel reads them.
inline const SVCshell& SVCshellServices() { return SVCserviceTable().shell; }
inline const SVClibrary& SVClibraryServices() { return SVCserviceTable().library; }
inline const SVCevents& SVCeventServices() { return SVCserviceTable().events; }
inline const SVCexec& SVCexecServices() { return SVCserviceTable().exec; }
inline const SVCdata& SVCdataServices() { return SVCserviceTable().data; }
inline const SVCwindows& SVCwindowServices() { return SVCserviceTable().windows; }
inline const SVCfields& SVCfieldServices() { return SVCserviceTable().fields; }
inline const SVCdebugger& SVCdebuggerServices() { return SVCserviceTable().debugger; }
inline const SVCprint& SVCprintServices() { return SVCserviceTable().print; }
