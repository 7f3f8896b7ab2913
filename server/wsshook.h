// The web-services hook: the one task that follows what happens to remote tasks, libraries and
// web services (it registers itself by giving "_WSS" as its service name), and that answers the
// time-zone questions and the SOAP action address for the rest of the program.
//
// A hook event names one of the hook task's methods by its kind (WSShookMethod) and carries what
// that kind passes: a class or library as an item reference, a text, an integer, or the value
// that the method's return value replaces. The hook is on while a task is registered as its hook
// task; a caller on another context than the main one has its event queued at the head of the
// main context, unless it waits for the value.
#pragma once

#include <cstdint>

struct CLASSREF;
class fldval;
class strxxx;
class tqappfile;

// Hook kinds.
enum : int {
    WSSkindSaveRemoteTask = 1,
    WSSkindDeleteRemoteTask = 2,
    WSSkindOpenLibrary = 3,
    WSSkindCloseLibrary = 4,
    WSSkindBuildWsdl = 5,
    WSSkindRefreshBrowser = 6,
    WSSkindServiceDeleted = 7,
    WSSkindServiceAdded = 8,
    WSSkindRenameClass = 9,
    WSSkindBuildWsdlSecond = 10,
    WSSkindOpenLog = 11,
    WSSkindLocalToUtc = 12,
    WSSkindUtcToLocal = 13,
    WSSkindSoapActionUri = 14,
    WSSkindTimeZoneFirst = 15,
    WSSkindTimeZoneLast = 17,
};

// The hook method a kind calls ("$openlibrary", ...); null for a kind outside 1 to 17.
const char* WSShookMethod(int kind);

// A hook event: built only while the hook is on and for a kind from 1 to 17. The class (kinds 1,
// 2 and 9) must be valid and its library open; kinds 5 to 8 and 10 name the library of the class
// reference; the text goes in for the kinds that take one. With a result, the event runs at once
// and result receives the method's return value (empty character without a hook task).
void WSSnotify(int kind, const CLASSREF* cls, const strxxx* text, int32_t integer, fldval* result);
// The hook task is asked to open the web service log (kind 11, from the server settings window).
void WSSopenLog();

// A value for the hook task to turn (kinds 12, 13 and 15 to 17): value becomes the method's
// return value. 1721 when no hook task is registered, else 0.
int WSShookValue(int kind, fldval& value);

// The library layer's events of its web-service interfaces (kinds 3 to 8 and 10, text the library
// or interface name). A kind that wants an answer (result given) is answered only on the main
// context; false when it was not (no hook task, or another context).
bool WSSlibraryEvent(int kind, tqappfile* library, const strxxx& text, fldval* result);
