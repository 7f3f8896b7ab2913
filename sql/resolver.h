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
// The DMRcalc functions give these operations to the calculation layer (sql/provides.cpp).
#pragma once

#include <cstdint>

#include "values/fldval.h"

class strxxx;
class recdef;
class qlist;
struct RECREF;
struct FVALREF;
struct fftdesc;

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
void* DMRbindLibrary();
void DMRsetAutoVariables(bool on);

bool DMisIdentifier(const strxxx& text);

// The operations of the name and reference resolver. The data manager object they belong to
// (dmresolver, calc/vartable.h) lives below this layer, so they are its operations under the
// prefix DMR: DMRresolveName is the resolver's resolveName, and so on.
bool DMRfindRefTarget(const RECREF& ctx, int32_t kind, recdef*& def, bool& owned, bool& ignoreCase);
// A name to a reference, scope by scope; listFlag makes a new "%" variable a list, classFlag lets a
// file class name stand for its whole group, and create (off for a lookup that only asks) lets a
// "%" name make a local variable.
bool DMRresolveName(const RECREF& ctx, const strxxx& name, FVALREF& ref, bool listFlag, bool classFlag,
                    bool create = true);
// File-class columns only: FILE.COLUMN, or a bare name searched through the file classes of the
// context's library (the form of the SQL bind library).
bool DMRresolveColumnName(const RECREF& ctx, const strxxx& name, FVALREF& ref);
// A name, else a notation path bound as an item.
bool DMRresolveNameOrPath(const RECREF& ctx, const strxxx& name, FVALREF& ref, bool listFlag);
// The name of a reference; "#???" for a lost one.
void DMRrefName(const FVALREF& ref, bool filePrefix, bool pathForm, strxxx& out);
// Its type (type 0, length 11 for an unresolvable one) and, for list, row and object variables,
// their class.
bool DMRgetRefType(const FVALREF& ref, DMtypedesc& out, strxxx* className, bool wholeText);
bool DMRisValidRef(const FVALREF& ref);
// Defines or redefines a variable and stores the definition back: 0, 1546 (bad name), 2867 or
// 2868 (400 variables already).
int DMRdefineVariable(const RECREF& ctx, int32_t kind, int wanted, bool parameter, const strxxx& name,
                      const fftdesc& type, int& number, bool& nameChanged);
// The file class of that name visible from ctx (its library's and those of no library); while the
// SQL bind library is ctx's library the strict form is used, which takes only the classes of
// ctx's own library.
bool DMRfindFileClassByName(const RECREF& ctx, const strxxx& name, int32_t& kind);
bool DMRfindFileClassStrict(const RECREF& ctx, const strxxx& name, int32_t& kind);
// A file class name gives ctx itself, a notation path to a file class gives that class's library,
// with the definition of its columns (owned: free it); false when none is found.
bool DMRresolveFileClassName(const RECREF& ctx, const strxxx& name, RECREF& outCtx, recdef*& def, bool& owned);
// The name of the variable table entry of a kind, or empty.
void DMRdefinitionName(const RECREF& ctx, int32_t kind, strxxx& out);

// Adds the names visible from a context that start with prefix to a list (column 1 the name,
// column 2 its description when asked), scope by scope; kindFilter 0 takes every scope. In sorted
// mode each name goes to its place and is not added twice.
void DMRlistNames(qlist& out, const RECREF& ctx, const strxxx& prefix, int32_t kindFilter, bool descriptions,
                  bool eventParameters, bool sorted);

// The resolver as the calculation layer asks for it (CALCresolver, calc/services.h): a name to a
// reference (a "%" variable made only when create is set), a reference's name, the record
// definition of a kind (owned: the caller frees it), a reference's column type, and the SQL
// system information of function 42.
bool DMRcalcResolveName(const RECREF& ctx, const strxxx& name, FVALREF& ref, bool flag, bool create);
void DMRcalcRefName(const FVALREF& ref, bool qualify, bool notation, strxxx& out);
recdef* DMRcalcFindRefTarget(const RECREF& ctx, int32_t kind, bool& owned);
bool DMRcalcRefType(const FVALREF& ref, int32_t& type, int& subtype, int32_t& length);
int DMRcalcSystemInfo(int number, const RECREF& ctx, fldval& out);
