// The name and reference resolver: names of variables, columns, hash variables, event parameters
// and constants to value references, and references back to names, types and definitions.
//
// It works on the variable table (calc/vartable.h): each reference kind has a record
// definition whose columns are the variables of that scope. Names are searched scope by scope
// (locals, instance, class, row, task, event parameters, then the file classes of the library,
// the one that answered last first, then constants). Resolution failures are not errors: the
// operations answer false and leave the reference cleared. Everything runs on the thread that
// executes methods.
//
// DMRcalcResolver gives these operations to the calculation layer; the start-up registers them
// (app/startup.cpp).
#pragma once

#include <cstdint>

#include "calc/vartable.h"
#include "values/fldval.h"

class strxxx;
class recdef;
class qlist;
struct RECREF;
struct FVALREF;
struct fftdesc;
struct CALCresolver;

// The type of a referenced variable.
struct DMtypedesc {
    ffttype type{};
    int16_t subtype = 0;
    int32_t length = 0;
    uint8_t extra[7] = {};
};

// The library of the running SQL session's host callback (null: none), and the switch that lets
// "%" names create local variables (on at start).
void DMRsetBindLibrary(void* library);
void DMRsetAutoVariables(bool on);

bool DMisIdentifier(const strxxx& text);

// The resolver's operations are members of the program's data manager object (dmresolver,
// calc/vartable.h; DMcreate gives it):
//   findRefTarget (ctx, kind, out def, out owned, out ignoreCase): the record definition that holds
//       the variables or columns of a kind; owned tells the caller to free it after use.
//   resolveName (ctx, name, out ref, listFlag, classFlag, create): a name to a reference, scope by
//       scope; listFlag makes a new "%" variable a list, classFlag lets a file class name stand for
//       its whole group, and create (off for a lookup that only asks) lets a "%" name make a local.
//   resolveColumnName (ctx, name, out ref): file-class columns only, FILE.COLUMN or a bare name
//       searched through the file classes of the context's library (the SQL bind library's form).
//   resolveNameOrPath (ctx, name, out ref, listFlag): a name, else a notation path bound as an item.
//   refName (ref, filePrefix, pathForm, out): the name of a reference; "#???" for a lost one.
//   getRefType (ref, out type, out class name or null, wholeText): its type (type 0, length 11 for
//       an unresolvable one) and, for list, row and object variables, their class.
//   isValidRef (ref): whether it still designates something.
//   listNames (out list, ctx, prefix, kindFilter, descriptions, eventParameters, sorted): the
//       names visible from a context that start with prefix, scope by scope (kindFilter 0: every
//       scope); column 1 the name, column 2 its description when asked. In sorted mode each name
//       goes to its place and is not added twice.
//   defineVariable (ctx, kind, wanted column, parameter, name, type, out number, out nameChanged):
//       defines or redefines a variable and stores the definition back: 0, 1546 (bad name), 2867 or
//       2868 (400 variables already).
//   findFileClassByName (ctx, name, out kind): the file class of that name visible from ctx (its
//       library's and those of no library); while the SQL bind library is ctx's library the strict
//       form findFileClassStrict is used, which takes only the classes of ctx's own library.
//   resolveFileClassName (ctx, name, out ctx, out def, out owned): a file class name gives ctx
//       itself, a notation path to a file class gives that class's library; the definition of its
//       columns (owned: free it); false when none is found.
//   definitionName (ctx, kind, out): the name of the variable table entry of a kind, or empty.

// The resolver as the calculation layer asks for it (CALCresolver, calc/services.h).
CALCresolver DMRcalcResolver();
