// external/compobjects: the notation's requests on the members of a component that live outside
// a window field: a library's library methods, a non-visual object's properties and methods, and
// the methods of a field's component, which its field item sends itself. One dispatcher turns a
// request (get, assign, can assign, call, description) into the matching component message,
// carries the notation parameters in the call record and brings the result and the parameters
// the component changed back.
#pragma once

#include <cstdint>

#include "external/compapi.h"

class fldval;
class notationitem;
class notationparams;
struct extcomplib;
struct extcompnames;
struct RECREF;

struct EXTnotationRequest {
    extcomplib* lib = nullptr;
    int32_t componentId = -1;  // the object or component; -1 the library itself
    extcompnames* names = nullptr;
    intptr_t window = 0;
    intptr_t lParam = 0;
    intptr_t wParam = 0;
    RECREF* instanceContext = nullptr;  // the second context of the call record (null: none)
    notationitem* item = nullptr;
    const fldval* name = nullptr;  // the member's name ("$name" or "$::name")
    int32_t row = 0;               // or the member's item row, found already
    bool rowIsMethod = false;
    int op = 0;
    int subOp = 0;
    notationparams* params = nullptr;
    fldval* result = nullptr;
    EXTParamInfo* prepared = nullptr;  // a chain the caller built with every parameter
};

// Operation codes of a request.
inline constexpr int EXTnotGet = 0;
inline constexpr int EXTnotDescription = 2;
inline constexpr int EXTnotAssign = 9;
inline constexpr int EXTnotCanAssign = 10;
inline constexpr int EXTnotMembership = 11;
inline constexpr int EXTnotSecondRead = 30;

// True when the request was handled (the result holds the answer); false when the name is no
// member or the operation none of these.
bool EXTCOMPobjectRequest(EXTnotationRequest& request);
