// notation/designcalls: the design item's methods (designitem.h) and the helpers its numbered
// service operations share (designsvc.h).
//
// Each method answers through result only: missing or wrong parameters give the documented 0,
// empty or unchanged result, never an error.
#pragma once

#include <cstdint>
#include <memory>

class notationparams;
class notationitem;
class fldval;
class strxxx;
class qlist;
class tqappfile;
struct CLASSREF;
struct FVALREF;
struct RECREF;

// $registerobject: registers the calling task as a design environment object.
void NOTdesignRegister(notationparams& params, fldval& result);
// $settingsaction: one of the design settings actions.
void NOTdesignSettingsAction(notationparams& params, fldval& result);
// $service: a call to a registered object, or (object 9) a numbered service operation.
void NOTdesignServiceCall(notationparams& params, fldval& result);
// $browsercall: the parameters go to the current class browser.
void NOTdesignBrowserCall(notationparams& params, fldval& result);

// Runs the method a name names on a task's instance, with the values as its parameters and the
// caller's context (null: none); nothing when the task is gone.
void NOTcallTaskMethod(void* task, const strxxx& name, fldval** values, int count, const RECREF* context,
                       fldval& result);
// Queues an application command on the main queue: at its head, or behind the pending entries.
void NOTqueueCommand(int32_t command, void* data, int32_t value, bool atHead);

// ---- parameters of the service operations
int32_t NOTparamLong(const notationparams& params, int n);
// Parameter n as an item reference to an item of the kind (any kind: -1), as a copy of its chain
// the caller owns; null when it is none.
std::unique_ptr<notationitem> NOTparamItem(const notationparams& params, int n, int32_t kind);
// Parameter n as a library item of an open library; null otherwise.
tqappfile* NOTparamLibrary(const notationparams& params, int n);
// Parameter n as a class item of a class that exists; false otherwise.
bool NOTparamClass(const notationparams& params, int n, CLASSREF& out);
// Parameter n read by reference: the list its variable holds (defined when it holds none) and
// the reference it is written back through. Null when the parameter is no reference.
qlist* NOTparamListRef(const notationparams& params, int n, FVALREF& ref, fldval& holder);
// Writes a value back through the reference of parameter n, when it is one.
void NOTputParam(const notationparams& params, int n, fldval& value);
