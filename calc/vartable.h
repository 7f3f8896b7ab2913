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
// found a name; its operations are the name and reference resolver.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

#include "core/strings.h"

class recdef;
class qcontext;
class qlist;
class handle;
struct RECREF;
struct FVALREF;
struct fftdesc;
enum ffttype : std::int32_t;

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

// The type of a referenced variable.
struct DMtypedesc {
    ffttype type{};
    int16_t subtype = 0;
    int32_t length = 0;
    uint8_t extra[7] = {};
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

    // ---- the name and reference resolver (resolver.cpp) ----
    // Names of variables, columns, hash variables, event parameters and constants to value
    // references, and references back to names, types and definitions. Names are searched scope
    // by scope (locals, instance, class, row, task, event parameters, then the file classes of the
    // library, the one that answered last first, then constants). Resolution failures are not
    // errors: the operations answer false and leave the reference cleared. Everything runs on the
    // thread that executes methods.

    // The library of the running SQL session's host callback (null: none): names resolved in its
    // context are only file-class columns. The switch lets "%" names make local variables (on at
    // start; the method editor turns it off while it reads a line again).
    void setBindLibrary(void* library) { bindLibrary_ = library; }
    void* bindLibrary() const { return bindLibrary_; }
    void setAutoVariables(bool on) { autoVariables_ = on; }
    bool autoVariables() const { return autoVariables_; }

    // The record definition that holds the variables or columns of a kind (owned: free it).
    bool findRefTarget(const RECREF& ctx, int32_t kind, recdef*& def, bool& owned, bool& ignoreCase);
    // A name to a reference, scope by scope; listFlag makes a new "%" variable a list, classFlag
    // lets a file class name stand for its whole group, and create (off for a lookup that only
    // asks) lets a "%" name make a local variable.
    bool resolveName(const RECREF& ctx, const strxxx& name, FVALREF& ref, bool listFlag, bool classFlag,
                     bool create = true);
    // File-class columns only: FILE.COLUMN, or a bare name searched through the file classes of
    // the context's library (the form of the SQL bind library).
    bool resolveColumnName(const RECREF& ctx, const strxxx& name, FVALREF& ref);
    // A name, else a notation path bound as an item.
    bool resolveNameOrPath(const RECREF& ctx, const strxxx& name, FVALREF& ref, bool listFlag);
    // The name of a reference; "#???" for a lost one.
    void refName(const FVALREF& ref, bool filePrefix, bool pathForm, strxxx& out);
    // Its type (type 0, length 11 for an unresolvable one) and, for list, row and object
    // variables, their class.
    bool getRefType(const FVALREF& ref, DMtypedesc& out, strxxx* className, bool wholeText);
    bool isValidRef(const FVALREF& ref);
    // Defines or redefines a variable and stores the definition back: 0, 1546 (bad name), 2867 or
    // 2868 (400 variables already).
    int defineVariable(const RECREF& ctx, int32_t kind, int wanted, bool parameter, const strxxx& name,
                       const fftdesc& type, int& number, bool& nameChanged);
    // The file class of that name visible from ctx (its library's and those of no library); while
    // the SQL bind library is ctx's library the strict form is used, which takes only the classes
    // of ctx's own library.
    bool findFileClassByName(const RECREF& ctx, const strxxx& name, int32_t& kind);
    bool findFileClassStrict(const RECREF& ctx, const strxxx& name, int32_t& kind);
    // A file class name gives ctx itself, a notation path to a file class gives that class's
    // library, with the definition of its columns (owned: free it); false when none is found.
    bool resolveFileClassName(const RECREF& ctx, const strxxx& name, RECREF& outCtx, recdef*& def, bool& owned);
    // The name of the variable table entry of a kind, or empty.
    void definitionName(const RECREF& ctx, int32_t kind, strxxx& out);
    // Adds the names visible from a context that start with prefix to a list (column 1 the name,
    // column 2 its description when asked), scope by scope; kindFilter 0 takes every scope. In
    // sorted mode each name goes to its place and is not added twice.
    void listNames(qlist& out, const RECREF& ctx, const strxxx& prefix, int32_t kindFilter, bool descriptions,
                   bool eventParameters, bool sorted);

    int32_t lastKind = 0;  // the group kind in which a name was last found
    VARTtable mainTable;   // used when no context layer is registered

private:
    void* tokens_[VARTtokenCount] = {};
    void* registered_ = nullptr;
    void* bindLibrary_ = nullptr;
    bool autoVariables_ = true;
};
// Every character is a name character, "#" or "%"; false for an empty text.
bool DMisIdentifier(const strxxx& text);

// The resolver as the calculation layer's own table gives it (CALCresolver, services.h): a name
// to a reference (a "%" variable made only when create is set), a reference's name, the record
// definition of a kind (owned: the caller frees it), a reference's column type.
bool DMcalcResolveName(const RECREF& ctx, const strxxx& name, FVALREF& ref, bool flag, bool create);
void DMcalcRefName(const FVALREF& ref, bool qualify, bool notation, strxxx& out);
recdef* DMcalcFindRefTarget(const RECREF& ctx, int32_t kind, bool& owned);
bool DMcalcRefType(const FVALREF& ref, int32_t& type, int& subtype, int32_t& length);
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
// Drops every cached copy of a kind's group definition but keep, so that it is read again from
// its owner (a class whose stored variables changed).
void VARTdropGroupDefs(const RECREF& ctx, int32_t kind, const recdef* keep = nullptr);

// ---- built-in groups ----------------------------------------------------------------------------
// The constants (123) and special names (119) groups in the main table; 0 or an error.
int VARTmakeConstantGroups(dmresolver& dm);
// The hash variable group (100) in a table.
vargroup* VARTmakeHashGroup(dmresolver& dm, VARTtable& table);
