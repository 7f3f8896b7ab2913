// Methods of instances run through method calls: what the instance layer (library/instance.h)
// asks of the method layer, and what the method layer asks of instances.
//
// A method of an instance level is found in the level's class by number (a notation id such as
// 302 for construct) or by name, in the item the call's line names (0: the class's own methods).
// It runs at once, as a call bound to the level with the level's serial, pushed on the running
// execution context and dispatched until it has left; its return value goes to the caller's
// result. Calls nest at most the notation's nesting limit deep on a thread (30 at start; error
// 1065).
#pragma once

#include <cstdint>

#include "core/threadrec.h"
#include "exec/errnums.h"

class instlevel;
class appinst;
class evtmessage;
class qevent;
struct EVThandler;
struct INSTcall;
class fldval;
struct FVALREF;

// The nesting limit at start (the design item can change it).
inline constexpr int EXECmaxMethodNesting = 30;

// Runs the method of the call on the level's class; false when the class has no such method.
bool EXECrunInstanceMethod(instlevel& level, INSTcall& call);
// While one lives, a call whose values are these (the passing values of a call by name, which
// the caller gives up) takes them over instead of copying them: an object among them becomes the
// parameter's, not one more instance to destruct.
class EXECpassingValues {
public:
    // refs (count of them, or null): the fields the caller named as the values.
    EXECpassingValues(fldval* values, int count, const FVALREF* refs = nullptr);
    ~EXECpassingValues();
    EXECpassingValues(const EXECpassingValues&) = delete;
    EXECpassingValues& operator=(const EXECpassingValues&) = delete;
    // Whether the values are the ones given up (and not taken yet).
    static bool given(const fldval* values, int count);
    static void taken();
    // The fields named as the values given up (null: none).
    static const FVALREF* refs();

private:
    fldval* oldValues_;
    int oldCount_;
    const FVALREF* oldRefs_;
};
// Whether the line (item) of the level's class has the method (with skipEmpty: one with code).
bool EXEClevelHasMethod(instlevel& level, int line, int number, bool skipEmpty);
// The method call of a handler the event manager found (its class, method number, line and
// instance level), for an event message; null when the class has no such method.
qevent* EXECmakeHandlerCall(const EVThandler& handler, evtmessage& message);
// An instance goes: its calls leave the execution contexts (moved to a parent, or cancelled).
void EXECinstanceGoing(appinst& instance);

// The instance side of method calls: a level's serial (0: not a live level), whether it is live
// with that serial (0: any), its class, and the id a requested id of 8192 or more stands for
// (see EXEClibrary::resolveMethodId).
uint32_t EXECinstanceSerial(void* instance);
bool EXECinstanceIsLive(void* instance, uint32_t serial);
THRVclassRef EXECinstanceClass(void* instance);
int16_t EXECresolveMethodId(void* instance, const THRVclassRef& cls, int16_t id);
