// The field groups of window, report and remote form classes for the notation.
#pragma once

#include <cstdint>

class fldval;
class notationitem;
class notationparams;
struct CLASSREF;

class wrfmt;

// The fields of a class, or of a container field of it, as a group: the fields whose container
// is the container (0: the class), of the first list or, with second, of the second (a report has
// one list). Code 40 finds a field by name, 41 by number or ident, 42 and 47 walk them, 53 counts
// them; 44, 45 and 46 add a field (appended, before or after a field of the group: for a pane the
// page first, for a table its part and column, then the kind and its top, left, height and
// width), 49 removes one, and in a report 55 and 56 insert and remove lines. The class changes;
// a design window of it writes its design back first and builds its fields again after. False
// for a request the group does not serve (or refuses), which the notation's common handling then
// answers.
bool WRFMTfieldListAttribute(wrfmt& format, int32_t container, bool second, notationitem* item, int property,
                             int code, int third, notationparams& params, fldval& result);
// The notation id a container's group uses for add (44), insert before (45) and insert after (46):
// by the container's kind (255 the class), with flag the method's own, with flag2 a remote form's
// second list; 0 for kinds without a group.
int WRFMTgroupId(int kind, int code, bool flag, bool flag2);
// The container value of a new field of the group of a container (0: the class) from the
// parameters from `at` on (moved past those taken); false when refused.
bool WRFMTcontainerValueFromParams(wrfmt& format, int32_t container, int& at, notationparams& params, int32_t& out);

// Whether a field item of class cls was reached through the fields of a subclass, which shows
// the fields it inherits but does not change them.
bool WRFMTreachedThroughSubclass(notationitem* item, const CLASSREF& cls);

// The class groups (151 the fields, 152 the background objects) of a class of kind `kind` for
// the notation, as WRFMTfieldListAttribute serves them for the class itself (0: not served).
int WINfieldGroup(notationitem* classItem, const CLASSREF& cls, int kind, int m1, int m2, int m3,
                  notationparams& params, fldval& result);
