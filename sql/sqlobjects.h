// SQL session and statement objects: object instances whose class levels include a component
// object that implements a session. The host names what it asks of them by an operation number
// (SQLOBJop*), which becomes a method name or a notation id, and calls it through the instance's
// method slot; statement objects are made by the session under program-wide numbered names.
//
// The registry of named session objects holds one row per logged-on session object: its name,
// the component object link of the level that implements the session, and a registry id that is
// never given twice. Names are stored upper-cased, so that lookup (which upper-cases the wanted
// name) finds mixed-case names and refuses a second session of the same name. The registry and
// the statement counter are program-wide and change only under the global lock.
#pragma once

#include <cstdint>
#include <string>

#include "core/strings.h"

class fldval;
class objinst;
class EXTOBJlink;
struct CLASSREF;

// Operation numbers of session and statement objects.
enum : int {
    SQLOBJopLogon = 1,
    SQLOBJopLogoff = 2,
    SQLOBJopClear = 3,
    SQLOBJopClose = 4,
    SQLOBJopPrepare = 5,
    SQLOBJopExecute = 6,
    SQLOBJopFetch = 7,
    SQLOBJopRowsFetched = 8,
    SQLOBJopRowsProcessed = 9,
    SQLOBJopErrorCode = 10,
    SQLOBJopErrorText = 11,
    SQLOBJopNewStatement = 12,
    SQLOBJopColumns = 13,
    SQLOBJopColumnCount = 14,
    SQLOBJopNativeErrorCode = 15,
    SQLOBJopNativeErrorText = 16,
    SQLOBJopState = 17,
    SQLOBJopLast = 17,
};

// What a fetch answers: rows came, the result ended, it failed.
enum : int { SQLOBJfetchOk = 0, SQLOBJfetchEnd = 1, SQLOBJfetchError = 2 };

// The largest fetch the schema builder asks for.
inline constexpr int32_t SQLOBJallRows = 10000000;

// The method name of an operation, or its notation id (name left empty); false for a number
// outside 1..17.
bool SQLobjectMethodForCode(int operation, str255& name, int& id);
// Calls an operation of the object with the context record (null: none) and up to four
// parameters (their count is the position of the last one given); the slot's success.
bool SQLcallObjectMethod(objinst& object, void* context, int operation, fldval* p1, fldval* p2, fldval* p3, fldval* p4,
                         fldval& result);
// The integer the operation answers, or 0 when the call failed.
int32_t SQLcallObjectMethodLong(objinst& object, void* context, int operation, fldval* p1 = nullptr,
                                fldval* p2 = nullptr, fldval* p3 = nullptr, fldval* p4 = nullptr);
// The next statement name, "oStatement_" and a program-wide number starting at 1.
void SQLOBJnextStatementName(str255& out);
// A new statement object of the session object under a new statement name, in out (which owns
// it); null when the session made none.
objinst* SQLOBJnewStatement(objinst& session, fldval& out);
// Rewrites the schema class's columns from the server table's columns as the session object
// describes them; true on success.
bool SQLOBJmakeSchemaFromTable(objinst& session, const CLASSREF& schema, const strxxx& table);

// The first level's component object link, walking up from the instance's own, that implements
// a session; null when there is none.
EXTOBJlink* SQLOBJsessionLink(objinst& instance);

// ---- the registry of named session objects
// Registers an object instance under a name: its registry id, or 0 when refused (not an object,
// no session component, an empty name, or a name a session object or an old-style session has).
int32_t SQLOBJregisterSession(objinst& instance, const strxxx& name);
// Removes the row of that name; false when there was none.
bool SQLOBJunregisterSession(const strxxx& name);
// The component object link of the session of that name (id gets its registry id), or null.
EXTOBJlink* SQLOBJfindSession(const strxxx& name, int32_t* id = nullptr);
// The link and name of the session with that registry id, or null.
EXTOBJlink* SQLOBJfindSessionById(int32_t id, str255* name = nullptr);
// The registry id of a component object link, or 0.
int32_t SQLOBJsessionId(const EXTOBJlink* link);
// Iteration in registry order: the first id, the id after id; 0 at the end.
int32_t SQLOBJfirstSession();
int32_t SQLOBJnextSession(int32_t id);
// Forgets every registration (program end, tests).
void SQLOBJfreeRegistry();
// Whether the link still stands for a live instance that holds it.
bool SQLOBJlinkIsValid(const EXTOBJlink* link);
