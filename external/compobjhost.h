// external/compobjhost: what the object layer asks of component libraries for the objects of
// their object classes.
//
// An object of a component object class is an object instance whose level holds a component
// object link (library/objects.h). The library layer knows only the link's opaque library, the
// object's id and its row; this module finds the library in the store again on every request (a
// library the store no longer has answers nothing), sends it the object messages, runs the
// object's methods and properties through the component dispatcher (compobjects.h) and moves
// the object's property values to and from a row for its stored form.
//
// The component knows an object by the object instance the host passes as lParam with every
// message about it; messages that concern two objects (a copy, a shared holder) pass a record
// of two pointers instead.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "library/services.h"

class appinst;
class crb;
class fldval;
class instlevel;
class strxxx;
struct INSTcall;
struct extcomplib;

// The library of an opaque handle while the store has it, else null.
extcomplib* EXTOBJstoredLibrary(void* library);
// The row of an object class among the library's objects (0: none).
int32_t EXTOBJobjectRow(extcomplib& lib, int32_t objectId);

// A library that offers objects, by its name (not a hidden one with visibleOnly); made active.
void* EXTOBJfindLibrary(const strxxx& name, bool visibleOnly);
void EXTOBJlibraryName(void* library, strxxx& out);
uint32_t EXTOBJcapabilities(void* library);
// The library's object classes in order (row: the class's row in the library's item list).
void EXTOBJitems(void* library, std::vector<LIBservices::componentItem>& out);
// The library is about to be used for an object: its tables are read when they are not yet.
void EXTOBJannounce(void* library);

// A message about object number of the library: first is the object, second the other object
// of a copy or a shared holder (then lParam is a record of the two). True when the component
// answered nonzero.
bool EXTOBJmessage(void* library, int32_t number, uint32_t message, int32_t wParam, void* first, void* second,
                   void* context);
// A method, or a property read or assigned, by the call's name: true when the object has a
// member of that name (the result then holds the answer).
bool EXTOBJcall(void* library, int32_t number, appinst& owner, INSTcall& call);
// The entry texts ("$name:description", column 2) of a table a component handed over (a list).
bool EXTOBJlistEntries(void* library, const void* table, std::vector<std::string>& names);
// The object's property values into the row the value holds, one column per property named
// after it (write false), or every column of the row whose name is a property assigned to it.
void EXTOBJstate(void* library, int32_t number, appinst& owner, fldval& row, bool write);
// The method table of a component object class: of the link's object when one is given, else of
// the class of that name; each entry's text ("$name:description") and its member flags.
bool EXTOBJmethods(const strxxx& component, void* object, std::vector<LIBservices::componentEntry>& out);
// Whether the library's objects serve as SQL session objects.
bool EXTOBJisSession(void* library, int32_t number);

// ---- what a component asks of the host about objects (the general table's slots 15 to 17) ----------
// A new object instance, not yet constructed: kind 0 of the library's object class with the id
// source stands for, for the running task; kind 1 a copy of the object instance source; kind 2
// of the object class or component object class named by the text source (OS characters, at most
// 255), the instance keeping error 24234 when the name names neither. Null without a running
// execution context (a run-time error is reported) or for any other kind.
void* EXTOBJnewForComponent(void* library, void* source, int32_t kind);
// The description of the object's component object part from two lists in the form a component
// describes itself (column 2 the entry's text): false when one is missing or the object has no
// component object part.
uint8_t EXTOBJdescribeForComponent(void* instance, void* properties, void* methods);
// A method of the object instance by name, with the parameters 1 to n of a parameter chain and
// its result into the chain's entry 0 (mode 1 at once, 2 after the pending calls, else in turn):
// 0, or 1 when it was not run (a run-time error is reported without an instance or a name).
int16_t EXTOBJcallForComponent(void* instance, const strxxx* method, void* chain, int32_t mode);

// ---- the stored form of an object of a component object class --------------------------------------
// An object for a stored row whose class is the component object class of that name (its
// properties from column 3); null when there is no such class.
appinst* EXTOBJnewStored(const strxxx& name, crb& row);
// The component object class name of a level with a component object link.
void EXTOBJclassName(instlevel& level, strxxx& out);
// A component level's property values as a row; false for any other level.
bool EXTOBJsaveLevelState(instlevel& level, fldval& out);
