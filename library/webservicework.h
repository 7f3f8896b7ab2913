// Inside the web-service interfaces: what webservices.cpp, webservicetypes.cpp and
// webservicelists.cpp share. Not for other files.
#pragma once

#include <string>
#include <vector>

#include "core/strings.h"
#include "library/webservices.h"

class INSTFMT;

std::string WSplain(const strxxx& s);
str255 WSinternal(const std::string& s);
std::string WStext(int number);
// The service name of a remote task class (empty when none, or without the task layer).
std::string WSserviceName(tqappfile& library, int32_t number);
// Whether two error rows agree in every column but their row number.
bool WSsameError(const WSerror& a, const WSerror& b);
// The parameter list of the selected method: row 1 its return value, then one row per parameter.
// False (an error row added) when the return type cannot be read, a parameter has reference data,
// or there are more than WSmaxParameters parameters.
bool WSbuildParameters(WSlisthead& head, webservice& ws, INSTFMT& format, std::vector<WSparameter>& rows);
// Resolves the schema class of every list and row row and registers it as a type of the
// interface. False (error rows added, the names added to the dependencies) when one fails.
bool WScheckTypes(WSlisthead& head, webservice& ws, std::vector<WSparameter>& rows);
// The users of every type worked out again from the operations that use it (directly or through
// another type); a type without users goes.
void WSpruneTypes(webservice& ws);
// The hook of a kind; answered tells whether it gave an answer.
void WStellHook(int kind, tqappfile* library, const std::string& text, fldval* result, bool& answered);
