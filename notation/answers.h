// The notation's answers to the tables that reach it from below and to its own: names of notation
// ids for the library's method index, the list held by an item or a value, the open libraries and
// their classes, the date formats of the current library, and the items of objects, members,
// data files and instances. notation/provides.cpp fills them in.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

class fldval;
class notationitem;
class notationparams;
class objinst;
class qlist;
class strxxx;
class tqappfile;
struct CLASSREF;
struct RECREF;
struct FVALREF;

// The notation id of a name (0 when none), and the name of an id: its text up to its ":".
int NOTnameToId(const strxxx& name);
void NOTidToName(int id, strxxx& out);
// The list a reference bound to a notation item stands for (a cell holding one); null when none.
qlist* NOTitemListOfRef(const FVALREF& ref);
// A property or method of a list or row held in a value; a list variable that holds nothing yet
// is an empty list.
bool NOTheldListCall(fldval& value, int m1, int m2, int m3, notationparams& params, fldval& result);
// The open libraries in their order, the design environment's own left out.
void NOTopenLibraryList(std::vector<void*>& out);
bool NOTlibraryClassList(void* library, int kind, bool filtered,
                         const std::function<void(const strxxx& name, int kind)>& each);
void NOTclassFullName(void* library, const strxxx& className, strxxx& out);
// Date format n of the current library (else of the first open one), with its type text.
bool NOTcurrentDateFormat(int n, strxxx& out);
// The century base year the running method's library sets for two-digit years; false when it
// sets none (or no library runs).
bool NOTcurrentCenturyBase(int& year);
// An object's own properties and methods, for an object value and for an instance level that is
// an object; false when it did not answer.
bool NOTobjectValueCall(objinst* object, int m1, int m2, int m3, notationparams& params, fldval& result);
bool NOTobjectLevelCall(void* level, notationitem* item, int m1, int m2, int m3, notationparams& params,
                        fldval& result);
// A member item of a line or field of a class, and what a member item names.
notationitem* NOTnewClassMemberItem(const RECREF& ctx, const CLASSREF& cls, int memberKind, int32_t member,
                                    int32_t item, void* instance, bool byNumber, notationitem* parent);
bool NOTmemberItemTarget(notationitem* item, CLASSREF& cls, int& memberKind, int32_t& member, int32_t& itemNumber);
// Items of an open data file, of a live instance and of a member name; null when there is none.
notationitem* NOTdataFileItemOf(void* file, notationitem* parent);
notationitem* NOTinstanceItemOf(void* instance);
notationitem* NOTmemberNameItem(const fldval& name);
// A parameter of a notation call's parameters.
bool NOTcallParameter(void* parameters, int n, fldval& out);
