// The remote task protocol: the dispatcher of every queued request (application command 12000),
// its error and list replies, connect, reconnect and disconnect, the load statistics, the
// time-outs of connected tasks and the protocol trace.
//
// A remote task is named in every request by its task id and serial (request row 1, columns 2
// and 3) and by the session token it was given at connect (reply row 1, column 5; request row
// 1, column 7): ids and serials are counted, so they can be guessed; the token cannot. A request
// whose token does not match is answered as if the task did not exist.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct srvrequest;
struct CALCframe;
class qcmdevent;

// Row kinds and columns of the request and reply lists.
enum : int {
    RTrowTask = 1,          // names the remote task
    RTrowPlaceholder = 2,   // the second row of a connect reply
    RTrowParameter = 3,     // a connect parameter: name, value
    RTrowForm = 4,          // reply: the form the connect opened (older clients)
    RTrowIcons = 7,         // reply: the icons the form uses
    RTrowFontTable = 8,     // reply: the font table of the client's platform
    RTrowStyleTable = 9,    // reply: the style table of the client's platform
    RTrowControls = 29,     // reply: the controls list of the client's platform
    RTrowFormData = 37,     // reply: the form the connect opened
    RTrowVersion = 27,      // the client's version text
    RTrowServerVersion = 28,  // reply: this program's version text and, when it differs, the names
    RTrowClientOption = 38, // 1 sets the task's client option flag
    RTcolKind = 1,
    RTcolTaskId = 2,
    RTcolTaskSerial = 3,
    RTcolStateCounter = 4,   // reply row 1
    RTcolClientVersion = 5,  // request row 1 of a connect
    RTcolToken = 5,          // reply row 1
    RTcolDebug = 6,          // request row 1 of a connect
    RTcolFlags = 6,          // reply row 1
    RTcolRequestToken = 7,   // request row 1
    RTreplyColumns = 6,
};
// Clients from this version on take the form in a row of kind 37.
inline constexpr int32_t RTformRowVersion = 65541;

// Runs one request and sends its one reply (or error reply).
void RTdispatch(srvrequest& request);
// A frame a method hands in (function takeframe) runs at once as a request without a connection;
// its reply frame goes back to the method. It passes every check a client's frame passes.
void RTtakeFrame(const CALCframe& frame);
// The body of application command 12000: the request it names, when that is still queued.
int RTwebRequestCommand(qcmdevent& command);
// Every 30 seconds: unregisters the connected tasks whose idle time or life time has passed.
void RTtimeouts();
// The protocol trace (a switch of the debugger): a trace line per request and reply.
void RTsetProtocolTrace(bool on);
bool RTprotocolTrace();
void RTtrace(int type, size_t length);
// Sends a reply through the server (or into the request's reply sink).
void RTsend(srvrequest& request, uint16_t type, const void* bytes, size_t length);

// Window instances that a connect may name ("wndinst"). The number a connect gives is a handle
// counted out here, never an address, and only an in-process request (one with a reply sink)
// may name one: from a socket the parameter is ignored.
uint32_t RTwindowRegister(void* window);
void RTwindowUnregister(uint32_t handle);
// The window that the parameter's decimal text names for this request; null when refused.
void* RTwindowFind(const srvrequest& request, const std::string& handleText);
// The window a connect linked with the task, and the task linked with a window (id -1: none).
void* RTtaskWindow(int32_t taskId, uint32_t serial);
int32_t RTwindowTask(uint32_t handle, uint32_t* serial = nullptr);
