// menus/menunotation: menu instances in the notation. A menu instance answers its place in the
// bar (25, 440), its enabled state (506), the deferred rebuild (1158), the attached item (588)
// and its lines group (151: 40 by name, 41 by number or id, 42 first, 44 to 46 add, 47 next,
// 49 remove, 53 count); a line item (kind 59) answers its enabled and checked states, the
// instance it cascades to (572) and the line properties of the class format. The root's menus
// group (82) finds, steps through and removes menu instances.
#pragma once

#include <cstdint>

class instlevel;
class notationitem;
class notationparams;
class fldval;
struct CLASSREF;

bool MNUinstanceAttribute(void* level, notationitem* item, int m1, int m2, int m3, notationparams& params,
                          fldval& result);
bool MNUmenusGroup(notationitem* root, int m1, int m2, int m3, notationparams& params, fldval& result);
// Runs the event method of a menu line or a toolbar control called by its id ($event()): false
// when the line has none.
bool MNUrunLineEvent(notationitem* owner, notationparams& params, fldval& result);
// A method of a menu line or toolbar control called by name through its item
// ($menus.mFile.$fields.New.$event()): true when the line's method of that name ran.
bool MNUlineNamedMethod(notationitem* owner, const fldval& name, int m1, notationparams& params, fldval& result);
// A name below a line's or control's methods group ($fields.New.$methods.$print()): the member
// of that name on the line, whose call runs the line's method (always answers).
int MNUlineMethodByName(notationitem& group, notationparams& params, fldval& result);
// $group of a menu line or toolbar control: whether this call is one, and its answer. The group
// is a plain item below the instance's item (owned, taken over); a name after it is the group's:
// its members (count, find, walk) are asked of the instance, as a path through the group would.
bool MNUasksGroup(int m1, int m2, int m3);
// Whether an open menu or toolbar instance counts as its class's first open instance: a menu
// that no window field shows, a toolbar of no window.
bool MNUcountsAsOpen(void* instance, int kind);
// A line added to a menu or toolbar class through the class's lines group, before row `before`
// (0: at the end), from the parameters from `first` on: a menu line's text, enabled and checked;
// a toolbar control's kind, text, icon and (fields) width. The new line, 0 when refused.
int32_t MNUaddClassLine(const CLASSREF& cls, int kind, int32_t before, notationparams& params, int first);
int MNUanswerGroup(notationitem* group, int m2, int m3, notationparams& params, fldval& result);
// The value of an instance (the reference a variable keeps of it): whether this call asks it.
bool MNUasksValue(int m1, int m2, int m3);
// A group step (taken over) answers $group (MNUanswerGroup), or the instance's value: a reference
// to the instance under that group, so that the kept reference names the path to it.
bool MNUanswerGroupOrValue(notationitem* group, instlevel* level, int m1, int m2, int m3, notationparams& params,
                           fldval& result);
