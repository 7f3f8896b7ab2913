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

class strxxx;
class recdef;
class qlist;
struct RECREF;
struct FVALREF;
struct fftdesc;
struct CALCresolver;

// The type of a referenced variable.
struct DMtypedesc {
    int32_t type = 0;
    int16_t subtype = 0;
    int32_t length = 0;
    uint8_t extra[7] = {};
};

// The library of the running SQL session's host callback (null: none), and the switch that lets
// "%" names create local variables (on at start).
void DMRsetBindLibrary(void* library);
void DMRsetAutoVariables(bool on);

bool DMisIdentifier(const strxxx& text);
bool DMRfindRefTarget(const RECREF& ctx, int32_t kind, recdef*& def, bool& owned, bool& ignoreCase);
bool DMRresolveName(const RECREF& ctx, const strxxx& name, FVALREF& ref, bool listFlag, bool classFlag,
                    bool create = true);
bool DMRresolveColumnName(const RECREF& ctx, const strxxx& name, FVALREF& ref);
bool DMRresolveNameOrPath(const RECREF& ctx, const strxxx& name, FVALREF& ref, bool listFlag);
void DMRrefName(const FVALREF& ref, bool filePrefix, bool pathForm, strxxx& out);
bool DMRgetRefType(const FVALREF& ref, DMtypedesc& out, strxxx* className, bool wholeText);
bool DMRisValidRef(const FVALREF& ref);
int DMRdefineVariable(const RECREF& ctx, int32_t kind, int wanted, bool parameter, const strxxx& name,
                      const fftdesc& type, int& number, bool& nameChanged);
bool DMRfindFileClassByName(const RECREF& ctx, const strxxx& name, int32_t& kind);
void DMRdefinitionName(const RECREF& ctx, int32_t kind, strxxx& out);

// Adds the names visible from a context that start with prefix to a list (column 1 the name,
// column 2 its description when asked), scope by scope; kindFilter 0 takes every scope. In sorted
// mode each name goes to its place and is not added twice.
void DMRlistNames(qlist& out, const RECREF& ctx, const strxxx& prefix, int32_t kindFilter, bool descriptions,
                  bool eventParameters, bool sorted);

// The resolver as the calculation layer asks for it (CALCresolver, calc/services.h).
CALCresolver DMRcalcResolver();
