// The variable table: for every execution context a hash table of 64 buckets of variable group
// entries; the main context's table also holds the groups that all contexts share.
//
// A reference (kind, number) names a variable of a group; the group (keyed by owner and group
// key, see VARTgroupKey) holds the record definition that gives each variable's name and type.
// Groups are found, created on first use, copied for worker contexts and freed when their
// library or context goes away. Bucket i holds the entries whose key has i as its low six bits,
// newest first. Each context's table is used by the thread that runs the context; the main
// table changes only while the worker threads wait.
//
// The data manager object (`dmresolver`) owns the tables' shared state: the pseudo-owner tokens
// by which groups that belong to no library are keyed, and the kind in which the resolver last
// found a name.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

#include "core/strings.h"

class recdef;
class qcontext;
class handle;
struct RECREF;

// One variable group.
struct vargroup {
    vargroup* next = nullptr;
    vargroup* prev = nullptr;
    void* holders = nullptr;  // the value holders that watch the group (transactions)
    recdef* def = nullptr;    // owned; built on first use
    uint8_t bufferMode = 0;   // 0, 1 or 2
    uint8_t modeCode = 0;     // the mode set with the name
    void* owner = nullptr;    // a library, a pseudo-owner token, or null
    intptr_t key = 0;         // the group key (a kind, a class id, an instance, ...)
    uint8_t hasName = 0;
    uint8_t shared = 0;  // lives in the main table
    void* dataFile = nullptr;
    uint8_t modeByte = 0;
    str255 name;
    uint8_t attached = 0;  // in a table: linked into one of its buckets
};

// The 64 bucket heads of one context.
struct VARTtable {
    vargroup* buckets[64] = {};
};

// Pseudo-owner tokens: identities for groups that belong to no library.
enum : int {
    VARTtaskToken = 0,      // task variables (kind 125), keyed by the task instance
    VARTinstanceToken = 1,  // instance variables (126), keyed by the instance
    VARTmethodToken = 2,    // local variables (127), keyed by the method call
    VARTtokenCount = 8,
};

// The data manager object.
class dmresolver {
public:
    dmresolver();
    ~dmresolver();
    dmresolver(const dmresolver&) = delete;
    dmresolver& operator=(const dmresolver&) = delete;

    void* token(int i) const { return tokens_[i]; }
    void setRegisteredToken(void* t) { registered_ = t; }
    void* registeredToken() const { return registered_; }
    bool isToken(const void* owner) const;

    // Command parameter lists by syntax kind (paramlists.h): a text to its tokens (0 or the
    // error with its span), tokens to their text, and the token map of a whole parameter.
    int tokenize(const RECREF& ctx, int syntaxKind, int tag, const uint8_t* text, int32_t length, handle& out,
                 int32_t& errorStart, int32_t& errorEnd);
    void detokenize(const RECREF& ctx, int syntaxKind, const uint8_t* tokens, int32_t length, handle& out);
    void tokenMap(const RECREF& ctx, int syntaxKind, const uint8_t* tokens, int32_t length, handle& out);

    int32_t lastKind = 0;  // the group kind in which a name was last found
    VARTtable mainTable;   // used when no context layer is registered

private:
    void* tokens_[VARTtokenCount] = {};
    void* registered_ = nullptr;
};
// The program's data manager (made by DMcreate at start-up; null before).
dmresolver* DMmanager();
dmresolver* DMcreate();
void DMdestroy();

// The group key and owner of a reference kind in a context record; false for kind 120 (held by
// the running method's instance) and for kinds that name no group.
bool VARTgroupKey(const RECREF& ctx, int32_t kind, void*& owner, intptr_t& key, bool& mainTable);

vargroup* VARTfindGroup(qcontext* context, const RECREF& ctx, int32_t kind);

// A count that moves whenever a group comes, goes or is renamed, or anything a reference's way to
// its value holder depends on changes (a group's holders or data file, a holder's buffer or owner,
// a transaction that goes): what was found before the count last moved may be stale.
// Read in line: every kept binding checks it on each use.
extern std::atomic<uint64_t> VARTgenerationCount;
inline uint64_t VARTbindingGeneration() { return VARTgenerationCount.load(std::memory_order_relaxed); }
inline void VARTbindingsChanged() { VARTgenerationCount.fetch_add(1, std::memory_order_relaxed); }
vargroup* VARTfindGroupIn(VARTtable& table, void* owner, intptr_t key);
int VARTaddGroup(VARTtable& table, void* owner, intptr_t key, uint8_t mode, vargroup*& out);
void VARTfreeGroup(VARTtable& table, vargroup* g);
// Takes a group out of its table without freeing it (it keeps its definition and holders); puts
// such a group back into a table under a new owner and key; frees one that stays out. Neither
// taking out nor putting back under a key that names nothing yet changes the binding generation:
// what the data manager keeps of such a group's holders holds only while the group is attached
// under the owner and key it was found by (DMrefColumn checks).
void VARTdetachGroup(VARTtable& table, vargroup* g);
void VARTattachGroup(VARTtable& table, vargroup* g, void* owner, intptr_t key);
void VARTdestroyDetached(vargroup* g);
// Sets name, mode and data file, creating the group when missing; mode 4 deletes it, mode 15
// keeps the stored mode. Answers the mode.
int VARTsetGroup(qcontext* context, const RECREF& ctx, int32_t kind, const strxxx& name, int mode, void* dataFile);
void VARTremoveGroup(qcontext* context, const RECREF& ctx, int32_t kind);
void* VARTgetGroupFile(qcontext* context, const RECREF& ctx, int32_t kind, int& mode);
vargroup* VARTfindGroupByName(VARTtable& table, const strxxx& name, bool ignoreCase);
// Steps through the context's unshared entries, then the main table's shared ones (all entries
// for the main context), whose owner is the record's library or none. Null in starts.
bool VARTnextGroup(qcontext* context, const RECREF& ctx, vargroup*& entry);
// The group's record definition, built when missing; null for kind 120 and unknown groups.
recdef* VARTgetGroupDef(qcontext* context, const RECREF& ctx, int32_t kind);
// The definition of the running variables of a kind that the table holds for a context: the
// group's definition, as VARTgetGroupDef gives it.
inline recdef* VARTgetVarObject(qcontext* context, const RECREF& ctx, int32_t kind)
{
    return VARTgetGroupDef(context, ctx, kind);
}
void VARTfreeOwnerGroups(void* library);
void VARTfreeContextGroups(qcontext* context);
VARTtable& VARTtableOf(qcontext* context);

// The record definition of a group (DMgroupDef) and its buffer mode (DMgroupBufferMode).
recdef* DMgroupDef(void* owner, intptr_t key);
int DMgroupBufferMode(void* owner, intptr_t key);
// The record definition of a kind for a context, falling back on the variable table; owned tells
// the caller to free it.
recdef* DMgetColumnDef(const RECREF& ctx, int32_t kind, int method, int line, bool& owned);
// Stores a new definition for a kind's group into its owner, then drops every cached copy of the
// group's definition so that it is read again. Kinds 100 and 119, and 127 with a negative method
// when the group has no owner to write to, do nothing. 0 or an error.
int DMgetRefTypeInfo(const RECREF& ctx, int32_t kind, int method, int line, recdef& def);

// ---- built-in groups ----------------------------------------------------------------------------
// The constants (123) and special names (119) groups in the main table; 0 or an error.
int VARTmakeConstantGroups(dmresolver& dm);
// The hash variable group (100) in a table.
vargroup* VARTmakeHashGroup(dmresolver& dm, VARTtable& table);
