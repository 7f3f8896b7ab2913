// The steps through the fields group of an open window ($first, $next), the group, window and
// class a field's item belongs to ($group, $window, $lib, $class), the group of a window's item, and what a status bar pane's item says of itself ($name, $ident): the parts
// of those items that name the members of a group rather than a field's or a pane's settings.
#pragma once

class fldbasic;
class fldval;
class fldwininst;
class notationitem;
class notationparams;

// 42 and 47 of the fields group (151) of an open window: the first class field, and the class
// field after the one parameter 1 names (an item of a field of this window); an empty reference
// when there is none. False for other members.
bool WINSTfieldsGroupStep(fldbasic& holder, int m2, notationparams& params, fldval& result);
// The owners of a field's item (self): 24 the fields group the item was reached through, else a new
// group of the field's window; 23 the window; 21 the window's library; 20 the class that defines
// the field (a superclass's for an inherited field). A name after an owner is the owner's. False for other ids.
bool WINfieldItemOwners(notationitem& self, fldbasic& field, int m1, int m2, int m3, notationparams& params,
                        fldval& result);
// The group a field or background object of an open window belongs to when it was reached without
// one: the fields (151) or background objects (152) of the container that holds it (a field's
// item), or of the window's item without a container; null when no owner can be made.
notationitem* NOTnewLiveFieldParent(fldwininst& window, fldbasic* container, bool background);
// 24 of a window instance's item (self): the $windows group it was reached through, else a new one;
// a name after it is the group's. False for other ids.
bool WINSTinstanceGroup(notationitem* self, int m1, int m2, int m3, notationparams& params, fldval& result);
// 1 and 25 of a status bar pane's item: the pane number as text and as a number. False for other
// ids.
bool WINpaneIdentity(int pane, int m1, int m2, fldval& result);
