// The requests of a web client that shows remote forms: events and method calls (types 5, 11 and
// 13), opening forms and subforms (19 and 21), downloading a control (17) and remote debugging
// (25), and the leading rows that a connect and an open-form reply share.
//
// Every request names its task in row 1 with the session token of the connect, and nothing else
// of it is read before the token matched. What the client sends into a form goes through the
// form's checks (remoteform.h). Remote debugging steps methods and writes the trace log, so it
// is a service of the server's own operator, not of its clients: it is refused.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class forminst;
class tqappfile;
class qlist;
class remotetaskinst;
class RTrows;
struct srvrequest;

// Texts of these requests.
enum : int {
    RTtextNoControls = 1700,      // the server has no controls table
    RTtextBadControl = 1701,      // a control index the table does not have
    RTtextControlNumber = 1702,   // the control's unique number differs
    RTtextControlLibrary = 1703,  // the control's library name differs
    RTtextNoControlRow = 1704,    // the download named no control
    RTtextControlData = 1705,     // the control's data cannot be read
    RTtextFormFailed = 1708,      // the form could not be made
    RTtextControlsFile = 15548,   // the controls data file's name, in the program folder
};

// Request and reply rows (column 1 is the kind).
enum : int {
    RTrowSubform = 5,           // open subform: parent form, field, form to replace, parameters, keep
    RTrowClick = 12,            // event code 3 on a field
    RTrowChange = 13,           // event code 4 on a field (may be refused)
    RTrowEvent = 16,            // an event by number or name, with parameters
    RTrowEventResult = 17,
    RTrowMethodCall = 22,
    RTrowMethodResult = 23,
    RTrowMethodError = 25,
    RTrowMethodErrorSeen = 26,
    RTrowControlAsked = 30,     // download: index, unique number, library name
    RTrowControlData = 31,
    // Remote debugging (message 25 and its reply 26). A debugger position fills columns 2 to 7:
    // 2 the form id, 3 the method counted across the form's classes, 4 the method number, 5 a
    // number the client keeps, 6 the line, 7 the class level times 65536 plus the item number.
    RTrowDebugPosition = 101,      // reply: where the client goes on from
    RTrowBreakpoint = 102,         // reply: a breakpoint in a form's method
    RTrowOneTimeBreakpoint = 103,  // reply: a breakpoint that goes once it stops
    RTrowRunTo = 104,              // reply: where to stop next
    RTrowDebugWindows = 105,       // reply: the states of debugger options 1913 and 1901
    RTrowBreakpointList = 106,     // the client's breakpoints (a list); the reply gives them back
    RTrowDebugState = 107,         // reply: the task's debugger state, 0 to 6 (6 closes the task)
    RTrowTraceSwitch = 108,        // column 2 switches tracing on or off
    RTrowTraceWindowOpen = 109,    // the same, and the debugger's trace-always option goes on
    RTrowTraceWindowClose = 110,   // the trace-always option goes off
    RTrowTraceLine = 111,          // a trace line: 2 the text, 3 non-zero shows the log
    RTrowShowPosition = 112,       // where the client stands (shown in the debugger)
    RTrowStop = 113,               // the client stopped: a position; column 8 the stack list
    RTrowAskDebugRows = 114,       // send the debugger's rows 102 to 105
};

// The task's debugger state (the last remote debugging answer: 0 none, 1 to 5 how the client
// goes on, 6 stop); 2 makes the next event request stop at the first method line it runs.
enum : int { RTdebugNone = 0, RTdebugStep = 2, RTdebugKeep = 4, RTdebugStop = 6 };
int RTdebugState(const remotetaskinst& task);
void RTsetDebugState(const remotetaskinst& task, int state);
// Whether the task's client asked for debugging when it connected, and whether this program can
// debug with it (a design environment, not server mode).
void RTsetDebugFlag(const remotetaskinst& task, bool on);
bool RTdebugFlag(const remotetaskinst& task);
bool RTdebuggingAvailable();
bool RTclientDebugs(const remotetaskinst& task);

// A web component control that clients may download: its library's name, its index in that
// library, its unique number, the record's columns 4 and 8, its version text and its data.
struct RTcontrol {
    std::string library;
    int32_t index = 0;
    int32_t unique = 0;
    int32_t column4 = 0, column8 = 0;
    std::string version;
    std::string data;
};

// The controls table, read from the controls data file (text 15548 in the program folder, file
// class "fKlpwWebClientControls": 1 library, 2 index, 3 data, 4 and 8 two numbers, 5 version, 6
// unique number) the first time a client needs it; without the file, or without a record, a
// download is refused with 1700 and the controls rows are empty. 0 or the error (no table then).
int RTloadControls();
// The table given (instead of the file's).
void RTsetControls(const std::vector<RTcontrol>& controls);
void RTfreeControls();
// The platform variant of a client (its platform letter and Unicode flag): 0 to 6.
int RTplatformVariant(char letter, bool unicode);
// The controls list for a variant: a row per library (1 its name, 2 its controls: row number the
// control index, 1 column 4, 2 column 8, 3 version, 4 the control's number in the table); the
// rows the variant does not keep are there with nothing in them. Null without a table.
qlist* RTcontrolsList(int variant);
// Reply row 29: the controls list of the client's platform letter and Unicode flag.
void RTcontrolsRow(qlist& reply, char letter, bool unicode);

// Reply row 8: the window font table of a client platform ("M", "U", "W" or "X") as the client
// takes it, the names of its first 16 rows in a list of one column; column 2 stays empty for
// another letter, or when the library (none: null) has no table of that platform.
void FORMfontTableRow(qlist& reply, tqappfile* library, char letter);
// The rows of kinds 1 to 7 that open a form in the client (task, placeholder, font table, icons,
// style table, the form (4, or 37 for client versions from 65541 on, the class data compressed),
// the controls list (when asked)), in front of the reply's other rows.
void RTformLeadRows(qlist& reply, remotetaskinst& task, forminst* form, int32_t clientVersion, bool controls);

// The reply row 28 to a client that sent its version text: this program's version text in
// column 2 and, unless the client's text is the same, the names list in column 5.
void RTversionRow(qlist& reply, const std::string& clientVersion);
// The names a client of another version needs, made once: column 1 a list of one line per named
// notation id ("id:name"), column 2 a list of the 99 constant names of texts 29101 to 29199
// (each up to its first ":"; a missing text gives an empty line). A copy the caller owns.
qlist* RTnotationNamesList();

void RTeventRequest(srvrequest& request, RTrows& rows);
void RTopenFormRequest(srvrequest& request, RTrows& rows, bool subform);
void RTdownloadControl(srvrequest& request, RTrows& rows);
void RTdebugRequest(srvrequest& request, RTrows& rows);
// Applies a variable row of the request (kinds 18, 19, 32, 33) to its form (column 2 the form id,
// 3 the target, 4 the value, 5 the extra value). 0, or the text of why it was refused.
int RTapplyVariableRow(remotetaskinst& task, RTrows& rows, int32_t row);

// The client's platform as a connect named it ("ZarvoPlatform": its first character, and "U"
// last for Unicode), kept with the task.
void RTsetClientPlatform(const remotetaskinst& task, char letter, bool unicode);
void RTclientPlatform(const remotetaskinst& task, char& letter, bool& unicode);
void RTforgetTask(const remotetaskinst& task);

// ---- the remote tasks group of the root
class notationitem;
class notationparams;
class fldval;
// The next remote task after position (null: the first) in the order of the instance list, of
// those the running task sees; null after the last.
remotetaskinst* RTnextRemoteTask(remotetaskinst* position);
// The root's group of remote tasks (950, $remotetasks): find by instance name, first, next and
// count; nothing is added or removed. True when answered.
bool RTrootGroup(notationitem* root, int m1, int m2, int m3, notationparams& params, fldval& result);
