// The parameter and local variables of a method call.
//
// A method's variables (kind 127) form one variable group of the data manager keyed by the
// call: its definition is a copy of the method's (methodcall::copyVariables), made when the call
// first needs it, and the group goes when the call does. Each variable's parameter number says
// what the call's parameters give it: 255 the number of values passed, 1 to n value n (by its
// declared type: a field-reference variable is bound to what the value refers to, any other
// gets a copy), 0 nothing (a local variable). Parameters not passed keep their empty values.
#pragma once

#include <cstdint>

class fldval;
class methodcall;

// The parameter number of the variable that gets the number of values passed.
inline constexpr int EXECcountParameter = 255;

// Assigns count values as the call's parameters; 0 or an error.
int EXECassignParameterValues(methodcall& call, int count, fldval* const* values);
// Assigns the packed parameters of the call's notation parameter source (data and length as the
// source holds them; no data: none passed); 0 or an error.
int EXECassignPackedParameters(methodcall& call, const uint8_t* data, int32_t length);
// The call's variable group is made now (its definition copied from the method, when it has
// none yet), so that the method's lines find their variables.
void EXECmakeCallVariables(methodcall& call);

// The current values of the parameter variables of a call (values[p - 1] for parameter p from 1
// to count; others stay as they are), for the held copy of its notation parameters.
void EXECparameterValues(const void* call, int count, fldval** values);
