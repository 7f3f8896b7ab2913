// The variables that classes define for running code, and the variable groups of instances.
//
// A class record keeps three groups of variable definitions: the class variables (slot 15), the
// instance variables (slot 6) and the task variables of a task class (slot 17); a method keeps
// its parameters and local variables in column 4 of its row (instfmt.h). The data manager reads
// them here when it builds a group (calc/vartable.h), and stores a changed definition back.
//
// Each level of an instance has a context record of its own (instlevel::levelContext): the
// level's instance variables (kind 126) are the group keyed by that level, made when the
// instance is made and released with the level; a task instance's task variables (kind 125) are
// keyed by the task and go with it. The values live in the data manager's holders of the group.
#pragma once

#include <cstdint>

class instlevel;
class recdef;
class tqappfile;
struct RECREF;

inline constexpr int INSTslotClassVars = 15;
inline constexpr int INSTslotTaskVars = 17;

// A copy of the definition a class holds for a variable kind (121 class, 126 instance, 125 task
// variables); an empty definition when the class has none of that kind, null when the class
// cannot be read. The caller owns it.
recdef* INSTclassVariableDef(tqappfile* library, int32_t number, int32_t kind);
// Stores a definition as the class's variables of the kind: 0, 1273 when the class cannot be
// read, or 1 for a kind a class does not keep.
int INSTstoreClassVariableDef(tqappfile* library, int32_t number, int32_t kind, const recdef& def);
// A copy of the parameters and local variables of method (item, method) of a class (an empty
// definition when it has none); null when the class cannot be read.
recdef* INSTmethodVariableDef(tqappfile* library, int32_t number, int item, int method);
int INSTstoreMethodVariableDef(tqappfile* library, int32_t number, int item, int method, const recdef& def);

// The definition behind a variable group (calc/vartable.h): the instance variables of a live
// level (the instance token), the task variables of a live task instance (the task token), the
// class variables of a class (a library and a biased class number). Null for anything else.
recdef* INSTgroupDef(void* owner, intptr_t key);
// The definition of a kind for a context record: 121, 126 and 125 from the record's class (125
// from its task's class), 127 from the method (line, method) of its class; null otherwise.
recdef* INSTcontextDef(const RECREF& ctx, int32_t kind, int method, int line);
int INSTstoreContextDef(const RECREF& ctx, int32_t kind, int method, int line, const recdef& def);

// The groups of a level: its context record is set up, and its instance variables (and a task's
// task variables) made from the class when the data manager runs; released when the level goes.
void INSTmakeLevelVariables(instlevel& level);
void INSTreleaseLevelVariables(instlevel& level);
// The values of another level's instance variables copied into the level's (a copied instance).
void INSTcopyLevelVariables(instlevel& level, const instlevel& from);
