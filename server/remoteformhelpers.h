// server/remoteformhelpers: what the remote form files (remoteform.cpp, remoteformvars.cpp,
// remoteformitems.cpp) share: text and value conversions and a form's variables by reference.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/strings.h"
#include "server/remoteform.h"

class fldval;
class qlist;
struct FVALREF;
struct CLASSREF;

namespace rform {

std::string plain(const strxxx& s);
str255 shortText(const std::string& s);
std::string textOfValue(fldval& v);
// A value's bytes as a list cell packs them: two values are the same when these are.
std::string valueBytes(fldval& value);
bool isObjectType(int32_t type);
bool isRowType(const FORMvariable& v);
// The variable reference of (level, column) of the form, and its value read and written.
bool variableRef(forminst& form, const FORMvariable& v, FVALREF& ref);
bool readVariable(forminst& form, const FORMvariable& v, fldval& out);
bool writeVariable(forminst& form, const FORMvariable& v, fldval& value);
// The columns of a row variable, each as the bytes of its value in line 1.
std::vector<std::string> columnBytes(fldval& value);
void putInteger(qlist& list, int32_t row, int col, int32_t n);
// A reply row that could not be added is as fatal as any allocation of the reply.
bool addOk(int result);
bool integerOf(fldval& v, int32_t& n);
// A method of the class that the client may call: a class method (item 0) or a method of the
// field, named with "$"; found by name, or by its number (1-based) when a number is given.
bool findClientMethod(const CLASSREF& cls, int item, fldval& nameOrId, str255& name, int32_t& method);

}  // namespace rform
