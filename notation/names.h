// The common properties and methods of notation names: what every item answers about notation
// itself (the name, description, type, method class and parameter count of an id, the allowed
// children of an item, references to the item) and the member protocol by which any group of
// items is walked, counted, turned into a list or sent a calculation.
//
// A call reaches the common handler (notationitem::commonMethod) with three ids; while the third
// is 0 they are shifted (at most twice) with the item's own id coming in first, so that after
// shifting P (the third) is the property asked and N (the second) the name it is asked about:
// X.N.P asks property P of the name N below the object X.
//
// Groups answer 42 (first member) and 47 (next member, given the current one as the single
// evaluated parameter); an item reference that holds no item or an empty plain item ends the
// walk. The group methods 50 to 54 use nothing else of a group.
#pragma once

#include <cstdint>

class notationitem;
class notationparams;
class fldval;
class strxxx;
struct fftdesc;

// The entry item classes call for their own members: the description of descriptionId for
// property 2 of 40 to 49, item reference types of objectKind, the parameter code for properties
// 7 and 8 of the add and insert ids, property 11; everything else goes to the common handler.
int NOTgetCommonProperty(notationitem* item, int objectKind, int parameterCode, int property11, int descriptionId,
                         int m1, int m2, int m3, notationparams& params, fldval& result);

// The group methods 50 (new list), 51 (add to a list), 52 (insert into a list) and 53 (count) on
// group G, and 54 (send a calculation to all members); a null G has no members.
int NOTgroupMethod(int method, notationitem* group, notationparams& params, fldval& result);
int NOTsendToAll(notationitem* group, notationparams& params, fldval& result);

// The notation id whose name ("$" first, case ignored) is the text, among every named id from 1 to
// 1178 (binary search over a table sorted once by name); 0 when none or when the text does not
// begin with "$". The text is in the character set given.
int NOTfindNameId(int charset, const unsigned char* name, int32_t length);
// The same for a value's text.
int NOTidOfName(fldval& name);

// Whether name N written after property P asks the item P gives (a group, class, library or
// window, or the instance a subwindow field shows): its name, full name, members and properties,
// not what is asked of P itself.
bool NOTasksReferredItem(int property, int name);
// Asks the item that property gives of item for m2 and m3 (0: none), as a name written after the
// property does; false when the property gives no item.
bool NOTaskReferred(notationitem* item, int property, int m2, int m3, notationparams& params, fldval& result);

// Whether the value of an id is an item reference.
bool NOTidGivesItemRef(int id);
// The type, subtype and length that id N yields (properties 4, 5 and 6).
void NOTtypeOfId(int n, int32_t& type, int& subtype, int32_t& length);
// The method class (property 7) and the parameter count (property 8, 999 for any) of an id.
int NOTmethodClassOfId(int n);
int NOTparameterCountOfId(int n);

// The catalogue constant of the type (property 4), the subtype (5) or the length (6) of a type
// descriptor; any other property gives 0.
void NOTtypeConstant(int property, int32_t type, int subtype, int32_t length, fldval& result);
// The same, with the class a list, row or object is defined from as the subtype of types 29 and
// 36 to 38.
void NOTtypeConstantEx(int property, int32_t type, int subtype, int32_t length, const strxxx& className,
                       fldval& result);
// NOTtypeConstantEx for a column's type descriptor.
void NOTcolumnTypeConstant(int property, const fftdesc& type, const strxxx& className, fldval& result);
// Stores a type, subtype or length given as a constant, its name or its value into a descriptor;
// false, nothing changed, when the value does not name one.
bool NOTsetFieldTypePart(int property, fldval& value, fftdesc& type);

// The name quote, and a name wrapped in it unless it is plain (NOTwrapName wraps any name).
const char* NOTnameQuote();
bool NOTquoteName(fldval& name);
void NOTwrapName(fldval& name);
bool NOTisPlainName(const unsigned char* text, int32_t length);
