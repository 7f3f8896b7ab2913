// The notation of the SQL object layer: the root's group of session pools (981) with its pool
// items (93), and the group of registered session objects (1010) with their items (94); pools
// made by method 982 of an object class, and schemas rebuilt by method 996 of a session object.
//
// A pool item names its pool and answers nothing once the pool is removed. A session item keeps
// the component object link and registry id it was made for and stands for the session only
// while that link still belongs to a live instance.
#pragma once

#include <cstdint>

#include "core/strings.h"

class fldval;
class notationitem;
class notationparams;
class SQLPOOLpool;
class EXTOBJlink;
class objinst;
struct CLASSREF;

enum : int {
    SQLOBJsessionGroupId = 1010,
    SQLOBJsessionItemKind = 94,
    SQLOBJstatementItemKind = 95,
    SQLOBJpropRegistryId = 25,
    SQLOBJpropParent = 24,
    SQLOBJpropSessionObject = 983,
    SQLOBJmethMakeSchema = 996,
};
inline constexpr int SQLOBJtextStatementOf = 16742;

// Answers the root's groups 981 and 1010 (NOTservices::sqlRootGroup): true when it answered.
bool SQLOBJrootGroup(notationitem* root, int m1, int m2, int m3, notationparams& params, fldval& result);
// A pool item, and the pool an item names (null when it names none or the pool went).
notationitem* SQLPOOLnewItem(SQLPOOLpool* pool);
SQLPOOLpool* SQLPOOLofItem(notationitem* item);
// A session item for a registry id, or null when the id is not registered.
notationitem* SQLOBJnewSessionItem(int32_t id);
// A statement item for a statement object of the registered session with that id; null when
// the object is no component object or the id is not registered.
notationitem* SQLOBJnewStatementItem(objinst& statement, int32_t sessionId);
// The component object link behind an item, for the external component code: a session or
// statement item's while it is valid; an instance item's first link, walking up from the
// instance's own level, when its instance is an object instance. Null otherwise (the external
// layer's own items answer for themselves).
EXTOBJlink* SQLOBJcomponentOfItem(notationitem* item);
// Method 982 of an object class (NOTservices::newSqlObject): parameters pool name, number of
// sessions, host, user, password, initialisation method; the result the pool item, or empty.
bool SQLPOOLmakeFromClass(const CLASSREF& cls, notationparams& params, fldval& result);
// Method 996 of a session object (NOTservices::makeSchema).
bool SQLOBJmakeSchema(void* instance, const CLASSREF& schema, const strxxx& table);
