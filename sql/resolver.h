// The old names of three resolver operations, kept for the callers in external/ and
// sql/componentsql.cpp until they call the data manager's operations (calc/vartable.h) directly.
#pragma once

#include "calc/vartable.h"

inline bool DMRfindRefTarget(const RECREF& ctx, int32_t kind, recdef*& def, bool& owned, bool& ignoreCase)
{
    return DMcreate()->findRefTarget(ctx, kind, def, owned, ignoreCase);
}
inline void DMRrefName(const FVALREF& ref, bool filePrefix, bool pathForm, strxxx& out)
{
    DMcreate()->refName(ref, filePrefix, pathForm, out);
}
inline bool DMRgetRefType(const FVALREF& ref, DMtypedesc& out, strxxx* className, bool wholeText)
{
    return DMcreate()->getRefType(ref, out, className, wholeText);
}
