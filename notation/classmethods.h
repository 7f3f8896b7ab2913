// The methods and member groups of class items, and the class's own properties asked through its
// format.
//
// A call that the class item's catalogue properties do not answer comes here: first the class
// methods and member groups (opening instances, object values and references, variable groups,
// the lines, methods, open instances, file columns and connected file classes, a window's menu
// bar, a report's sort levels, the class record as binary data, flags, the inherit position),
// then the editor window of a window class, then the class's format (an inherited property
// cannot be assigned), then the inherited state of a property. Whatever is left goes to the
// common handler.
//
// The groups follow the member protocol: 40 find by name, 41 by number, 42 first, 44 add, 45 and
// 46 insert before and after a member, 47 next, 49 remove. They read the class anew each time and
// answer new member items, which name the class and the member's number.
//
// Every change passes the class's change check first: a hidden class, or one of a library opened
// without access, refuses it (error 1551, the result false).
#pragma once

#include <cstdint>

#include "library/classref.h"

class APPFMTclassItem;
class notationitem;
class notationparams;
class fldval;

// Limits of the groups.
inline constexpr int APPFMTmaxMethodNumber = 500;
inline constexpr int APPFMTmaxMenuBar = 24;
inline constexpr int APPFMTsortLevels = 9;
inline constexpr int APPFMTmaxSearchLines = 2000;
inline constexpr int APPFMTmaxFileColumns = 400;

// Steps 2 and 3 of a class item's call: 1 when answered, 0 to go on to the common handler.
int APPFMTclassMethods(APPFMTclassItem& item, int m1, int m2, int m3, notationparams& params, fldval& result);

// The member item kind of a class kind's lines.
int APPFMTmemberItemKind(int classKind);

// The method group of item n of a class (0: the class's own methods); instance, when not null,
// makes instance method items, which find their place through the instance's line: instanceLine
// (the item number when negative), a field's number on its window for a field of an open window.
int APPFMTmethodGroup(notationitem* caller, const CLASSREF& cls, int32_t itemNumber, void* instance, int groupId,
                      int m2, int m3, notationparams& params, fldval& result, int32_t instanceLine = -1);
