// The root application object: the one object that stands for the running application.
//
// It holds what the runtime keeps about the application as a whole: the mode flag, the timer
// method and the start-up method, the option bytes, the list of data files opened under an
// internal name, and the flags of the application base that the shell and the core start-up
// share (started, start-up complete, closing). Its event handler reacts to the application
// events: start-up, library opened and closed, idle and periodic work, errors, start-up complete
// and shut-down. The method commands that work on this state are here too (RTcommand).
//
// Construction (RTconstruct) makes the main execution context current on the main thread;
// RTinit runs the core start-up; RTdestroy undoes the construction at the end of the program.
// What belongs to the layers above (contexts, windows, menus, the debugger, data files, tasks,
// the web client server) is reached through SVCroot (services.h), each member a no-op while its
// layer is missing. Everything here runs on the main thread except the commands, which run on
// the thread of the context that executes them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/strings.h"
#include "core/threadrec.h"

class qappevent;
class qevent;
class qcontext;

// Errors of the root object's commands and named data files.
constexpr int RTerrNotMainContext = 25171;
constexpr int RTerrNoSlot = 2888;
constexpr int RTerrNoSuchFile = 2889;
constexpr int RTerrEmptyName = 2887;
constexpr int RTerrBadSegment = 2890;
constexpr int RTerrBadMethod = 8123;

// A method of a class: the timer method (with its interval in seconds) or the start-up method.
struct RTmethodRecord {
    THRVclassRef classRef;
    int16_t methodId = 0;
    int16_t line = 0;
    int32_t interval = 0;
    bool isEmpty() const { return classRef.isNull(); }
    bool sameMethod(const RTmethodRecord& o) const
    {
        return classRef.library == o.classRef.library && classRef.classNumber == o.classRef.classNumber &&
               methodId == o.methodId && line == o.line;
    }
};

// A data file opened under an internal name (command 167).
struct RTnamedDataFile {
    str255 name;
    void* context = nullptr;  // the data manager context of the open file
    int32_t slot = 0;         // unique among 0x3FFFF000 .. 0x3FFFFFFE
    int32_t segment = 0;
    void* library = nullptr;
    void* owner = nullptr;  // the owning library's context record
    RTnamedDataFile* next = nullptr;
    RTnamedDataFile* prev = nullptr;
};

struct RTapplication {
    // The runtime's own fields.
    uint8_t runtimeOnly = 0;  // always clear: the design environment is present
    uint8_t mode = 0;         // changed only by RTsetMode (and the events that say so)
    uint8_t modeChanging = 0;
    void* startupLibrary = nullptr;
    RTmethodRecord timerMethod;
    RTmethodRecord startupMethod, defaultStartupMethod, savedStartupMethod;
    uint32_t lastTimerStart = 0;
    bool timerCallRunning = false;
    uint8_t cachedMainFileState = 0;
    const void* cachedWindowRequest = nullptr;
    uint8_t options[8] = {1, 1, 0, 0, 0, 0, 0, 0};
    uint8_t pendingTaskEvent = 0;  // an option the task layer sets: send task event 308 at idle
    RTnamedDataFile* firstDataFile = nullptr;
    RTnamedDataFile* lastDataFile = nullptr;

    // Flags of the application base that the core start-up sets and the shell reads.
    bool started = false;
    bool startupComplete = false;  // answered by code 13 of the frame's control message
    bool closing = false;          // the core has begun to close the program
    bool serverMode = false;       // "/SVR"
    bool programOption = false;    // commands 288 and 289, read by the window layer
    // Around modal work (a popup tracked) the cursor stays as it is over the design environment's
    // own windows and with no window on top.
    bool cursorHold = false;
    // Fields may change the cursor while the program is busy.
    uint8_t cursorChangesWhileBusy = 0;
    // Flags of the application base that the library layer sets and the command states read.
    bool sharedFiles = false;
    bool noWrite = false;              // the configuration file is not saved
    bool dataToolsRestricted = false;  // command 1400 is disabled
    // Kept by the core start-up for the system values 1 and 117: the working folder the program
    // began in, and the branded version text (text 22552) when the branding option asks for it.
    str255 startFolder;
    str255 brandedVersion;
};

RTapplication& RTapp();

// Construction and destruction of the object around the program's run.
void RTconstruct();
void RTdestroy();

// Initialisation before the main loop: the debugger's support, the base initialisation (which
// runs the core start-up) and, when that succeeded, the start mode. Answers the base
// initialisation's error.
int RTinit();

// Switches the mode; answers the resulting mode.
int RTsetMode(int mode, bool discard, bool fromDebugger);

// The application's event handler (application events only).
void RTeventMessage(qappevent& event, qevent*& result);

void RTsetTimerMethod(const RTmethodRecord& record);
void RTsetStartupMethod(const RTmethodRecord& record);

// "library.class", or empty when the class belongs to leaveOut.
void RTlibClassName(strxxx& out, const THRVclassRef& ref, void* leaveOut);

// Named data files.
int RTaddDataFile(void* library, void* context, const strxxx& name, void* owner, int32_t segment);
int RTremoveDataFile(const strxxx& name);
void RTremoveLibraryDataFiles(void* library);
RTnamedDataFile* RTfindDataFile(const strxxx& name);  // empty name: the first
// The column (a character column) of the named data file's current record; 2889 when no file has
// that name.
int RTgetDataFileValue(const strxxx& name, const void* valueReference, int column, strxxx& out);

// The welcome library has been shown (configuration 27/1000).
bool RTwelcomeShown();
void RTsetWelcomeShown(bool shown);

// Start-up prompt of the core start-up: when the file named by text 22550 exists, asks for the
// web client server's address and keeps the port after text 19701 as configuration 0/1017.
void RTstartupPrompt();

// The print settings kept in configuration group 32, as the print layer gives and takes them:
// loaded at start-up complete (code 50), saved at shut-down (code 31).
struct RTprintSettings {
    int32_t value1001 = 0, value1002 = 0;
    int16_t value1003 = 0, value1004 = 0;
    uint8_t flags = 0;  // bit 2 is kept (value 1005)
    int32_t value1006 = 0, value1007 = 0, value1008 = 0;
    std::vector<std::string> rows;  // the print layer's row of each destination, by number from 1
    str255 text1013, text1014;
    int16_t value1015 = 0;
};
void RTloadPrintSettings();
void RTsavePrintSettings();
// The stored rows put in the order of the destinations registered now: each row goes to the
// destination whose name it was stored with; destinations without a stored row get an empty one.
std::vector<std::string> RTrealignRows(const std::vector<std::string>& storedNames,
                                       const std::vector<std::string>& storedRows,
                                       const std::vector<std::string>& currentNames);

// What a command handler of the kernel reads of its method line; the method layer's line reader
// implements it.
class RTlineReader {
public:
    virtual ~RTlineReader() = default;
    // Parameter n (from 1) evaluated, as text, integer or boolean.
    virtual void evalText(int n, strxxx& out) = 0;
    virtual int32_t evalLong(int n) = 0;
    virtual bool evalBool(int n) = 0;
    // Parameter n as it stands in the line (not evaluated).
    virtual void paramText(int n, strxxx& out) = 0;
    // The method reference of the line, resolved from the running method's class: 0, 1 when the
    // line has none, or an error.
    virtual int methodReference(RTmethodRecord& out) = 0;
    // The number parameter of the line.
    virtual int32_t numberParam() = 0;
    // Assigns a text to the field or variable that parameter n names.
    virtual void assignText(int n, const strxxx& text) = 0;
};

// Runs one of this module's method commands (39, 57, 58, 92, 93, 98, 99, 167, 168, 229, 253,
// 288, 289, 290, 294, 295, 328, 488, 489) on the calling thread's context: 0 or an error number
// (-1 for a number that is not one of them). The flag is the context record's.
int RTcommand(RTlineReader& line, int command);
