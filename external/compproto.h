// external/compproto: the host's operations on the call record of one component call.
//
// A sender runs ECIinit, adds its parameters with ECIaddParam, sends the message through
// EXTCOMPsendMessage, reads the answer and the returned entries (ECIfindParam, ECIcopyParam) and
// runs ECIfree, whether the component answered or not. A value handed to ECIaddParam must have
// been made with new; the entry takes it over.
#pragma once

#include <cstdint>

#include "external/compapi.h"

class fldval;
struct RECREF;
struct extcomplib;

void ECIinit(EXTCompInfo& info, extcomplib* lib, RECREF* context, RECREF* secondContext, int32_t componentId);
void ECIinitParam(EXTParamInfo& param);
EXTParamInfo* ECIaddParam(EXTCompInfo& info, RECREF* context, int number, fldval* value, void* extra1,
                          void* extra2);
// The first entry whose number byte is the low 8 bits of n.
EXTParamInfo* ECIfindParam(EXTCompInfo& info, int n);
bool ECIcopyParam(EXTCompInfo& info, int n, fldval& target);
void ECIfree(EXTCompInfo& info);
// The returned value: entry 0, or the first entry when the sender sent no parameters; null
// when there is none or it holds no value.
fldval* ECIreturnedValue(EXTCompInfo& info);
