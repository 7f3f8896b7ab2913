// Web-service interfaces of a library: for every service name its remote task classes (kind 32)
// publish, one interface record listing the service's operations with their parameters, the
// complex types that list and row parameters take from schema classes, the classes the interface
// depends on and the problems found while building it.
//
// An operation is a method of a remote task class or of one of its superclasses (nearest first)
// whose name begins with "$" and whose publication kind is not 0; the superclass chain must stay
// in the library. A problem never stops a build: it becomes an error row (8938, 8940 to 8946,
// 8950) and the operation concerned is left out. Interfaces are made while building and removed
// when they have neither operations nor errors; the list goes with the library.
//
// The web-services hook (library services) hears of the changes: kinds 3 and 4 (a library opened
// or closed), 5 and 10 (a description value is wanted), 6 (an interface's errors changed or it
// needs a refresh), 7 (an interface went) and 8 (an interface came).
//
// Another thread that reads the interfaces (the web-service server) holds the global lock.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/strings.h"

class fldval;
class qlist;
class tqappfile;

// Errors of a build (message texts).
enum : int {
    WSerrForeignSuperclass = 8938,  // a superclass lies in another library: nothing published
    WSerrNoSchemaName = 8940,       // a list or row parameter names no schema class
    WSerrNoSchemaLibrary = 8941,    // the schema's library part names no open library
    WSerrNoSchemaClass = 8942,      // no class of that name
    WSerrNotSchema = 8943,          // the class is not a schema class
    WSerrTooManyParameters = 8944,  // more than WSmaxParameters parameters
    WSerrNoReturnType = 8945,       // the return type cannot be read
    WSerrNameTaken = 8946,          // a nearer class publishes the name already
    WSerrReferenceParameter = 8950, // a parameter with reference data
};
// Texts of the lists.
enum : int {
    WStextFolder = 1037,         // the folder of the description files
    WStextClosedLibrary = 230,   // an error row whose source library is no longer open
    WStextParameters = 16723,    // the parameter list column of an operation
    WStextReturnValue = 17292,   // the name of the return value's parameter row
    WStextUsers = 17293,         // the users column of a type
    WStextErrorParameter = 19812,  // the parameter column of an error
    WStextColumns = 19813,       // the columns column of a type
};
inline constexpr int WSmaxParameters = 32;
inline constexpr int WSmaxTypeDepth = 16;  // schemas that name schemas, however deep
// Type codes of a parameter row.
enum : int { WScodeList = 29, WScodeRow = 36, WScodeOther = 28 };
// Kinds of the web-services hook this layer raises.
enum : int {
    WShookOpened = 3,
    WShookClosed = 4,
    WShookDescription1 = 5,
    WShookRefresh = 6,
    WShookDeleted = 7,
    WShookAdded = 8,
    WShookDescription2 = 10,
};

// A parameter row (the first of an operation describes its return value), and a column of a
// type. schemaLibrary is the internal name of the schema's library when it is another one.
struct WSparameter {
    std::string name;          // 1
    std::string typeText;      // 2
    std::string subtypeText;   // 3: for list and row parameters the schema class name
    std::string description;   // 4
    int32_t schema = 0;        // 5
    int typeCode = 0;          // 6
    int subtype = 0;           // 7
    int32_t length = 0;        // 8
    std::string schemaLibrary;
};
struct WSoperation {
    std::string name;          // 1: with its "$"
    int32_t taskClass = 0;     // 2: the remote task class being built
    int kind = 0;              // 3: the publication kind
    std::vector<WSparameter> parameters;  // 4
    std::string description;   // 5
    int32_t definingClass = 0; // 6
};
struct WStype {
    std::string name;          // 1: qualified with its library when another one
    int32_t number = 0;        // 2
    std::vector<WSparameter> columns;  // 3
    std::vector<int32_t> users;        // 4: the defining classes that use it
    int flags = 0;             // 5: 1 when lists of the schema get a table instance
    std::string library;       // the schema's library's internal name
};
// Where an error came from: a library (its registry id) and a method line.
struct WSsource {
    uint32_t library = 0;
    int32_t line = 0;
};
struct WSerror {
    int number = 0;            // the message's number (0 for a text given as it is)
    std::string message;       // 1
    int32_t classNumber = 0;   // 2
    std::string method;        // 3
    std::string parameter;     // 4
    int32_t line = 0;          // 5
    std::string extra;         // 6
    uint32_t library = 0;      // 7: the source library's registry id
    int32_t definingClass = 0; // 8
    int32_t row = 0;           // 9
};

struct WSlisthead;

struct webservice {
    webservice* next = nullptr;
    std::string name;
    uint32_t serial = 0;
    std::vector<WSoperation> operations;
    std::vector<WStype> types;
    std::vector<std::string> dependencies;
    std::vector<WSerror> errors;
    std::string description[2];
    std::string path;
    bool operationsChanged = false;
    bool errorsChanged = false;
    bool needsRefresh[2] = {true, true};
    // The classes whose building went into the interface (the remote task classes and their
    // superclasses): a change of one of them rebuilds it.
    std::vector<int32_t> builtFrom;
    std::vector<int32_t> taskClasses;
    // Sorted operations, and the second list, as last handed out.
    bool secondSorted = false;
};

struct WSlisthead {
    explicit WSlisthead(tqappfile* owner) : library(owner) {}
    ~WSlisthead();
    WSlisthead(const WSlisthead&) = delete;
    WSlisthead& operator=(const WSlisthead&) = delete;

    webservice* first = nullptr;
    tqappfile* library;
    // During a build: the class being read, the method being read and its row, the defining class.
    int32_t buildClass = 0;
    std::string buildMethod;
    int32_t buildRow = 0;
    std::string buildParameter;
    int32_t definingClass = 0;
};

// The list head of a library (made on first use).
WSlisthead& WSlistOf(tqappfile& library);

// ---- interfaces ----
// The interface of that name (names compared as texts), else a new one, first in the list, with
// its description file path. Null for an empty name.
webservice* WSgetInterface(WSlisthead& head, const std::string& name);
webservice* WSfindInterface(const WSlisthead& head, const std::string& name);
// Whether the interface is alive and still the one of that serial (it is never read before the
// serial is found).
bool WSisValid(const webservice* ws, uint32_t serial);
// Rebuilds every interface of the library.
void WSrefreshAll(WSlisthead& head);
// Rebuilds (or, without rebuild, takes out) what the class contributes: the interfaces of the
// remote task classes that are the class or derive from it.
void WSrefreshClass(WSlisthead& head, int32_t number, bool rebuild);
// Builds the operations of one remote task class into the interface of the name.
void WSbuildOperations(WSlisthead& head, const std::string& service, int32_t number);
// An error row: the message by number (loaded) or as text, its source and an extra text. An
// error like an existing row in every column is not added again.
void WSaddError(WSlisthead& head, webservice& ws, int number, const std::string& message, const WSsource& source,
                const std::string& extra);
// Tells the hook (kind 6) of every interface whose errors changed or that needs a refresh, or of
// every interface.
void WSnotify(WSlisthead& head, bool all);

// ---- what is handed out ----
// The operations sorted by name (sorted again only when they changed): a copy as a list.
qlist* WSgetOperationList(WSlisthead& head, const std::string& name);
// The names of all interfaces, sorted.
qlist* WSlistInterfaces(const WSlisthead& head);
// The errors for display: column 2 the class name (with its library when another one); a row
// whose source library is no longer open shows text 230.
qlist* WSerrorList(const WSlisthead& head, const webservice& ws);
qlist* WStypeList(const webservice& ws);
// The second list (the types, sorted by name when they changed since the last sort) and the
// third (the errors for display).
qlist* WSgetSecondList(WSlisthead& head, const std::string& name);
qlist* WSgetThirdList(WSlisthead& head, const std::string& name);
// Description value 1 or 2: refreshed through the hook first when it needs it. Off the main
// context (the hook answers false) the value is handed out as it stands and stays flagged.
bool WSgetStoredValue(WSlisthead& head, const std::string& name, int which, fldval& out);
// Sets description value 1 or 2 (clearing its needs-refresh flag).
bool WSsetStoredValue(WSlisthead& head, const std::string& name, int which, const fldval& value);
// Updates row n of the interface's operations (columns 3 and 5: the kind and the description).
bool WSsetOperation(WSlisthead& head, const std::string& name, int32_t row, const fldval& kind,
                    const fldval& description);
bool WSsetChangedFlags(WSlisthead& head, const std::string& name);
// The interface's name and its library's name handed to the library's list: the interface, made
// when missing.
webservice* WSapplyLibraryName(const std::string& name, const std::string& libraryName);
// The method named like the interface in the remote task class: its index, or -1.
int WSfindTaskMethod(tqappfile& library, int32_t number, const std::string& method);
// Where an error row points: the library, class and method, and the line.
bool WSerrorSource(const webservice& ws, int32_t row, tqappfile*& library, int32_t& classNumber, std::string& method,
                   int32_t& line);

// ---- the description file ----
// Text 1037 "/" the library's internal name "/" the service name ".wsdl"; empty when either name
// is not made of letters, digits and "_" (a name must not lead the path elsewhere).
std::string WSdescriptionPath(const tqappfile& library, const std::string& service);
// Every interface of every open library takes its path again.
void WSrecomputePaths();
// Every interface of every open library is flagged for refresh.
void WSflagAllForRefresh();

// ---- changes elsewhere ----
// A schema or remote task class was stored (or deleted).
void WSclassStored(tqappfile& library, int32_t number, int kind);
void WSlibraryOpened(tqappfile& library);
void WSlibraryClosed(tqappfile& library);
// The remote task class gives its operations to the interface of the new name.
void WSmoveTaskClass(WSlisthead& head, int32_t number, const std::string& oldName, const std::string& newName);

// Type code of a value type (and subtype, which tells a row from a list).
int WStypeCode(int type, int subtype);
