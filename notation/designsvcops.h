// notation/designsvcops: what the parts of the service operations (designsvc.h) give each other.
#pragma once

#include <cstdint>

class notationparams;
class fldval;

// The operations on the classes of a library and on class lists; false when op is none of them.
bool NOTdesignClassOp(int32_t op, notationparams& params, fldval& result);
// The list operations (merging list values, an object's property list).
bool NOTdesignListOp(int32_t op, notationparams& params, fldval& result);
// The operations whose tool is not here (the class tree, printing classes, conversion and checks
// of whole libraries, the data file examiner, the component store, the window design tools): true
// after setting the result they give when their target is missing.
bool NOTdesignToolMissing(int32_t op, fldval& result);
