// external/extcode: external code, the older way of extending the program. Shared libraries of
// the external folder describe routines that methods call by name (commands 52 to 55 and 78), by
// declared number (command 1811, stored as line 510) or as functions of a calculation. This
// header holds the routine table that every external code file works on, loading and calling
// (extcodecall.cpp), registration at start-up (extcoderegister.cpp), the host services a running
// routine calls back (extcodeservices.cpp) and the conversions of values to the routines' plain
// data (extcodetypes.cpp).
//
// The routine table is a chain, newest first; entries live until shut-down. Everything here runs
// on the thread that runs methods and is not locked.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "calc/valueref.h"
#include "external/extcodeapi.h"

class fldval;
class qlist;
class strxxx;

namespace os {
struct Library;
}

struct extroutine;

// The record of one call: the argument list, the caller's context and the result field.
struct extcallrec {
    // The packed item list of the command's parameter: item 1 the name, items 2 on the arguments
    // (null when the call has none). It belongs to the calling line, which outlives the call.
    const uint8_t* params = nullptr;
    int32_t paramLength = 0;
    RECREF context;
    FVALREF result;  // the line's return field; empty otherwise
    int16_t routineIndex = 0;
    extroutine* routine = nullptr;
    int32_t eventWord = 0;
    bool function = false;  // called from a calculation: its arguments are the evaluator's

    void clear();
    void copyFrom(const extcallrec& other);
};

// Kind tags.
inline constexpr const char* EXTcodeKindFunctions = "7FNC";
inline constexpr const char* EXTcodeKindCommands = "7CMD";
inline constexpr const char* EXTcodeKindObjects = "7OBJ";
inline constexpr const char* EXTcodeKindDirect = "Z7ER";
inline constexpr const char* EXTcodeKindSingle = "\x07";  // the entries of single-entry libraries
inline constexpr const char* EXTcodeKindMap = "J4MP";  // not listed

// Entry forms.
inline constexpr int16_t EXTformPlain = 0;
inline constexpr int16_t EXTformHandler = 1;
inline constexpr int16_t EXTformResult = 2;
inline constexpr int16_t EXTformField = 3;
inline constexpr int16_t EXTformObject = 4;
inline constexpr int16_t EXTformHandler5 = 5;
inline constexpr int16_t EXTformUndecided = 7;

// Number classes.
inline constexpr int16_t EXTclassCommand = 1;
inline constexpr int16_t EXTclassFunction = 2;

struct extroutine {
    extroutine* next = nullptr;
    extroutine* groupHead = nullptr;  // the first entry of its library; null when not grouped
    std::string exportName;           // at most 255
    std::string libraryFile;          // the full path; empty: the entry is not callable
    uint16_t ordinal = 0;
    std::string routineName;  // at most 80; empty: the export name is the call name
    std::string kind;         // four characters, or EXTcodeKindSingle
    int16_t form = EXTformUndecided;
    int16_t routineIndex = 0;
    int32_t declaredNumber = 0;
    int16_t assignedNumber = 0;
    int16_t numberClass = 0;
    os::Library* module = nullptr;
    int16_t openCount = 0;  // loads held beyond the call's own
    bool opened = false;
    bool loaded = false;
    intptr_t libraryWord = 0;
    int16_t flags = -1;  // -1 until the first load; bit 0: a 16-bit library
    extcallrec call;
    void* entryPoint = nullptr;
    int16_t loadCount = 0;
    int16_t* loadCountInUse = &loadCount;

    const std::string& callName() const { return routineName.empty() ? exportName : routineName; }
    intptr_t& wordInUse() { return groupHead ? groupHead->libraryWord : libraryWord; }
    bool kindIsOneOf(std::initializer_list<const char*> kinds) const;
};

// The one external code host object.
struct extcodehost {
    extroutine* first = nullptr;
    // The 16-bit bridge: never present on this platform (no 16-bit code runs here), so every
    // 16-bit library is refused. Its entry points stay null with it: the resource, load and call
    // requests they would take, and the component message of a 16-bit component library.
    void* bridge = nullptr;
    int32_t (*Z7GetDLLRes)(void* resourceRequest) = nullptr;
    int16_t (*Z7CallDLL)(void* callRequest) = nullptr;
    void (*Z7FreeDLL)(int16_t code, void* moduleHandle) = nullptr;
    int32_t (*Z7LoadDLL)(void* loadRequest) = nullptr;
    intptr_t (*Z7CallDLLExtC)(void* callRequest, intptr_t window, uint32_t message, intptr_t wParam,
                              intptr_t lParam, void* callRecord) = nullptr;
    std::vector<std::string> functionList;  // the external function list, in the order added
    bool hiddenFunctions = false;           // the hidden state while a library's strings are added
    bool reclose = false;                   // a routine asked to be closed after its call
    bool eventRouting = false;              // an event handler is open
    bool menuRefresh = false;
    void* current = nullptr;                // the entry point being called
    int nesting = 0;
    int32_t resultWord = 0;
    intptr_t userWord = 0;  // what EXTCODEcallRoutine was given (service 49)
    bool closed = false;
    int pendingError = 0;  // the first error of a command a routine had run (the line's error)
};

extcodehost& EXTCODEhost();
// Makes the host object and registers the external folder's libraries.
void EXTCODEstartUp();
// Closes every routine, functions too (the shut-down's close).
void EXTCODEcloseAtShutDown();
// Frees every entry; a second call does nothing.
void EXTCODEshutDown();
// Empties the table and the state (for tests).
void EXTCODEreset();
// Frees every entry of a chain, its library released and its call record cleared.
void EXTCODEfreeEntries(extroutine* first);

// ---- the routine table (extcodetable.cpp) ----
// Adds an entry at the head (export names WEP, LIBMAIN, DLLMAIN and ___EXPORTEDSTUB are ignored:
// null).
extroutine* EXTCODEaddEntry(const std::string& exportName, const std::string& libraryFile,
                            const std::string& routineName, uint16_t ordinal, const std::string& kind, int16_t flags);
void EXTCODEcompleteEntry(extroutine& entry, int16_t form, int16_t routineIndex, int32_t declared,
                          extroutine* groupHead);
// The entry that a name calls (compared without regard to case, cut to 80 characters); with a
// default form other than 7, an entry not of kinds 7FNC to 7OBJ takes that form.
extroutine* EXTCODEfind(const std::string& name, int16_t defaultForm);
// Calls by name: 0 done, 1 not found or not loaded, else the routine's result.
int EXTCODEcallByName(const std::string& name, int16_t callCode, const extcallrec& call, bool byFile,
                      int16_t defaultForm);
int EXTCODEcallByNumber(int32_t declared, const extcallrec& call);
// The close at the end of the method that opened a routine by that name (commands 52 and 54).
int EXTCODEcloseOpened(const std::string& name, bool handler);
// Calls for other subsystems, with the user word of service 49 (forms 2 for undecided entries).
int EXTCODEcallRoutine(const RECREF& ctx, const std::string& name, int16_t callCode, intptr_t userWord);
// An external function of a calculation (call code 1).
int EXTCODEcallFunction(const RECREF& ctx, const std::string& name);
// The routine name of the first entry with that declared number and class; empty when none.
std::string EXTCODEgetCommandName(int32_t declared, int16_t numberClass);
std::string EXTCODEnameOfAssigned(int16_t assigned, int16_t numberClass);
int32_t EXTCODEdeclaredOfAssigned(int16_t assigned, int16_t numberClass);
int16_t EXTCODEassignedOfDeclared(int32_t declared, int16_t numberClass);
// The entry of a name with a number class (null when none).
extroutine* EXTCODEfindNumbered(const std::string& name, int16_t numberClass);
// The declared number of the entry a name (blanks around it removed) calls with a number class;
// 0 when none.
int32_t EXTCODEnumberByFunction(const std::string& name, int16_t numberClass);
// The display name of a kind tag: the tag itself when it is one of the ten, else "????".
std::string EXTCODEkindName(const std::string& kind);
// One row per entry (in chain order, but not the map entries), appended to the list, into the
// columns it has: the library file's name, the routine's name, the ordinal (when above 0), the
// kind's name and "16 Bit" or "32 Bit". Stops at the first row that cannot be added.
void EXTCODElistRoutines(qlist& list);
// The system's text for an error code, in the OS character set.
void EXTCODEsystemErrorText(int code, strxxx& out);
// Closes the loaded routines; also-functions at shut-down.
void EXTCODEcloseAll(bool alsoFunctions);
// A library closes: every loaded routine but the functions closes.
class libfile;
void EXTCODElibraryClosed(libfile& library);
// Closes every selected routine not of form 2 or 4: event handlers or the others.
void EXTCODEcloseSelection(bool handlers, bool alsoFunctions);
int32_t EXTCODEcountKind(const char* kind);
// Gives the first unnumbered entry of the kind the class and the number; false when none is left.
bool EXTCODEassignFirstOfKind(const char* kind, int16_t numberClass, int16_t number);
// The command list's numbering: the first command entry of the kind without a number takes the
// number (the list's position of it is not needed: entries are numbered in table order).
void EXTCODEnumberNextCommand(const char* kind, int index, int16_t number);

// ---- loading and calling (extcodecall.cpp) ----
// The external folder (ending in "/").
std::string EXTCODEfolder();
void EXTCODEsetFolder(const std::string& folder);
// Loads a library and resolves the export (by name, else ordinal): 0, or 1 after a logged failure.
int EXTCODEloadLibrary(os::Library*& module, const std::string& file, const std::string& exportName,
                       uint16_t ordinal, void*& entryPoint, int16_t& flags, bool appendExtension);
int EXTCODEloadEntry(extroutine& entry);
void EXTCODEreleaseModule(os::Library* module);
void EXTCODEreleaseOnce(extroutine& entry);
void EXTCODEunload(extroutine& entry);
// Calls a routine: forms 0 and 1 answer 0 when it was called and 1 when not; the others the
// routine's result (-1 when it could not be made ready).
int EXTCODEinvoke(extroutine& entry, int16_t callCode, const RECREF& ctx, const EXTCODEmessage* message);
bool EXTCODEdispatchEvent(const EXTCODEmessage& message, const RECREF& ctx);
// Logs a load failure: kind 0 does not load, 1 16-bit without bridge, 2 export missing, 3 refused.
void EXTCODEreportError(const std::string& file, const std::string& name, const std::string& systemText, int kind);
// The per-thread stack of running calls (at most 50): push is false when it is full.
bool EXTCODEpush(const extroutine* entry, const RECREF& ctx);
int EXTCODEpop();
const extcallrec* EXTCODEtopCall();
int EXTCODEstackDepth();

// ---- registration (extcoderegister.cpp) ----
// Reads the file's header: false when it is no library; bit 0 of flags set for a 16-bit one.
bool EXTCODEheaderCheck(const std::string& path, int16_t& flags);
bool EXTCODEregisterLibrary(const std::string& folder, const std::string& fileName, bool load, int16_t flags);
// The whole start-up registration: the external folder's libraries, then the numbering.
void EXTCODEloadAll();
void EXTCODEnumberRoutines();

// ---- services (extcodeservices.cpp) ----
int16_t EXTCODEcallback(int32_t service, intptr_t p1, intptr_t p2, intptr_t p3, intptr_t p4, intptr_t p5);
// A service called for a method that no external routine runs for (a data access module's
// callback): the call is pushed with the method's context for the service's length.
int16_t EXTCODEserviceFor(const RECREF& ctx, int32_t service, intptr_t p1, intptr_t p2, intptr_t p3, intptr_t p4,
                          intptr_t p5);

// ---- method commands (extcodecommands.cpp) ----
void EXTCODEregisterCommands();
// What the method language asks of external code: a command's name by its declared number and the
// number of a name, a function's name and number likewise (both stored by declared number), and
// a call of a function by name (0, or the result that stops the method).
bool EXTCODEcommandName(int32_t declared, strxxx& out);
bool EXTCODEfindCommand(const strxxx& name, int32_t& number);
void EXTCODEfunctionName(int32_t declared, strxxx& out, int);
int32_t EXTCODEfunctionNumber(const strxxx& name, int);
int EXTCODEcallNamedFunction(const RECREF& ctx, const strxxx& name);
