// Instances of classes: the instance base appinst with its chain of superclass levels
// (instlevel), its name, its owning task and its place in the global instance list; creating,
// constructing, destructing and closing instances; finding them by class, library, kind, task,
// name or serial; and resolving and calling their methods along the superclass levels (the
// private line map of the instance and the table of dynamic method copies, methodres.cpp).
//
// Liveness: every level enters the object registry (tag "INST") while it exists. Holders keep
// (pointer, serial) and ask INSTisValid / INSTisLive, which consult the registry and never read
// the object before it is known to be live.
//
// Running a method is not done here: a level with a class hands the call to the method runner
// of the layers above (LIBservices::runInstanceMethod), a level of an external object class to
// the component (LIBservices::runExternalMethod).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "calc/valueref.h"
#include "core/registry.h"
#include "core/strings.h"
#include "library/classref.h"

class appinst;
class APPFMT;
class libfile;
class fldval;

inline constexpr uint32_t INSTtag = REGtag("INST");

// Flag bits of an instance.
enum : uint8_t {
    INSTprivate = 0x01,       // only the owning task may use or close it
    INSTconstructing = 0x02,  // construct is running
    INSTdestructed = 0x04,    // destruct ran (or was skipped); never twice
    INSTclosing = 0x08,       // a close started; further closes are ignored
    INSTlinesToo = 0x10,      // construct and destruct ran the methods of the lines too
    INSTready = 0x20,         // construct has been called
    INSTownsRecord = 0x40,    // the private class record is owned
};

// Class kinds the instance base tests.
enum : int {
    INSTkindNone = 0,
    INSTkindWindow = 2,
    INSTkindMenu = 5,
    INSTkindTask = 6,
    INSTkindTable = 10,
    INSTkindObject = 11,
    INSTkindNoClass = 24,
    INSTkindRemoteTask = 32,
    INSTkindRemoteForm = 33,
};

// Method numbers the base runs.
enum : int {
    INSTmethodEvent = 300,
    INSTmethodControl = 301,
    INSTmethodConstruct = 302,
    INSTmethodDestruct = 303,
    INSTmethodCanClose = 324,
};

inline constexpr int INSTfirstNamedLine = 8192;    // 8192 + n: the n-th named method
inline constexpr int INSTfirstDynamicId = 0x6000;  // ids of the dynamic method copies
inline constexpr int INSTlastSafeDynamicId = 0x7F00;
inline constexpr int INSTlastDynamicId = 0x7FFF;
inline constexpr int INSTnoParameters = -999;

inline constexpr int INSTerrNoSuperclass = 25226;  // a superclass that is missing or of another kind
inline constexpr int INSTerrDynamicIds = 8928;     // the dynamic method ids run short

// One call of a method as the runner sees it.
struct INSTcall {
    void* item = nullptr;          // the notation item the call is made on (null: none)
    int line = 0;                  // the line as resolved on the running level
    const strxxx* name = nullptr;  // a call by name, else null
    int number = 0;                // the method number (notation id)
    void* variables = nullptr;     // the variables the method sees
    fldval* values = nullptr;      // parameter values
    int count = INSTnoParameters;
    fldval* result = nullptr;
    // A call made by a notation call: its second and third ids, and its parameter block (the
    // notation layer's, whose target fields name the call); the method reads its parameters
    // from the block. Null for other calls.
    int m2 = 0;
    int m3 = 0;
    const void* notation = nullptr;
};

// While one lives, a construct given exactly these values (the caller's evaluated parameters)
// reads a field-reference parameter through the field the caller named in its place, as a
// method call does: the construct changes the caller's variable, not a copy. refs holds count
// references, a null one where the parameter was no single field. Scopes nest.
class INSTconstructRefs {
public:
    INSTconstructRefs(const fldval* values, int count, const FVALREF* refs);
    ~INSTconstructRefs();
    INSTconstructRefs(const INSTconstructRefs&) = delete;
    INSTconstructRefs& operator=(const INSTconstructRefs&) = delete;
    // The references given with these values, or null.
    static const FVALREF* of(const fldval* values, int count);

private:
    const fldval* oldValues_;
    int oldCount_;
    const FVALREF* oldRefs_;
};

class instlevel {
public:
    instlevel(appinst* instance, const CLASSREF& cls, int kind);
    virtual ~instlevel();
    instlevel(const instlevel&) = delete;
    instlevel& operator=(const instlevel&) = delete;

    // slot 0: the level and line that define a line's methods (methodres.cpp).
    virtual void resolveMethod(int line, instlevel*& levelOut, int& lineOut, bool create);
    // slot 6: runs a method of a line along the inherited definitions; true when handled.
    virtual bool callMethod(void* item, int line, const strxxx* name, int number, void* variables, fldval* values,
                            int count, fldval* result);
    // slot 5: the search alone, with a call block the caller built.
    bool callMethodDirect(INSTcall& call);
    // slot 7: a method of line 0 without item, variables or parameters.
    bool callMethodById(int number);

    bool isInstance() const { return static_cast<const void*>(instance) == static_cast<const void*>(this); }
    bool hasClass() const { return cls.library != nullptr; }

    uint32_t serial = 0;
    appinst* instance = nullptr;
    std::unique_ptr<instlevel> next;  // the next superclass level
    CLASSREF cls;
    int kind = 0;
    void* variables = nullptr;       // the context record the level's methods see (levelContext)
    RECREF levelContext;             // this level, its class and its variables (instancevars.h)
    uint16_t classMethodId = 0;      // the dynamic copy of line 0's methods; 0 until made
    std::vector<int> dynamicRows;    // rows of the dynamic method table this level owns
    void* externalObject = nullptr;  // the component object of an external object class level
    // Records another layer attaches; freed with the level.
    std::vector<std::function<void()>> attached;

protected:
    instlevel() = default;  // appinst builds its own level itself
    void initLevel(appinst* instance, const CLASSREF& cls, int kind);
};

// A watcher around a call that may close the instance: alive() is false once it is gone.
class INSTwatcher {
public:
    explicit INSTwatcher(const instlevel* instance);
    ~INSTwatcher();
    INSTwatcher(const INSTwatcher&) = delete;
    INSTwatcher& operator=(const INSTwatcher&) = delete;
    bool alive() const { return alive_; }

private:
    friend class appinst;
    const instlevel* instance_;
    bool alive_ = true;
    INSTwatcher* next_ = nullptr;
    INSTwatcher* prev_ = nullptr;
};

class appinst : public instlevel {
public:
    // A new instance of a class (none: library null) and kind, with a name (null: derived) and
    // a task (null: chosen by kind). Superclass levels are built at once.
    appinst(const CLASSREF* cls, const strxxx* name, int kind, appinst* task);
    // A copy of another instance under a name: same class, kind, task and levels, ready for use.
    // (The levels' variables are the business of the layer that makes them.)
    appinst(const appinst& other, const strxxx* name);
    ~appinst() override;

    // ---- operations that derived instances change
    virtual bool isUsableFrom(bool ask, appinst* task, bool force);
    virtual bool requestClose(bool runDestruct, bool check);
    virtual void getLineName(int line, strxxx& out);
    virtual int findLineByName(const strxxx& name);
    virtual void* lineItem(int) { return nullptr; }
    // A method of the instance run on a value (method id, value, two words passed on); false: none.
    virtual bool fieldMethod(int, const FVALREF&, int32_t, int32_t, fldval&) { return false; }
    virtual bool construct(void* variables, fldval* values, int count, fldval* result, bool linesToo);
    virtual void destruct(bool linesToo);
    virtual void close(bool runDestruct);
    // For task instances: the task whose instances this task owns, and the shared flag.
    virtual appinst* instancesOwner() { return this; }
    virtual bool isShared() const { return false; }
    // Closed already in what the user sees, its close waiting for the method that asked for it:
    // its name is free for a new instance.
    virtual bool closePending() const { return false; }

    // ---- naming
    bool setName(const strxxx* name, bool adjust);
    void getName(strxxx& out) const { out = name; }

    // ---- use
    // Whether the instance may run methods now (constructs tables and objects first).
    bool readyForUse();
    void setDeferredError(int number, const strxxx* text);
    bool reportDeferredError();

    // ---- the line map and the dynamic methods (methodres.cpp)
    void buildLineMap(bool build);
    bool nextInheritedMethod(int line, instlevel*& level, int& lineOut);
    int translateMethodId(appinst& other, int line);
    // The entry of a line in the map: the level (steps) in bits 16 to 30 and the line in the
    // low 15 bits; -1 when the map has no such line.
    int32_t lineMapEntry(int line) const;
    // The context record of the level that defines a line: the instance's own for line 0, a line
    // that is not inherited and one the map does not hold.
    const RECREF& variablesOfLine(int line);
    void setLineMapEntry(int line, int32_t entry);
    // The line of the map that holds a class line: word is a class word (the level, counted from
    // the instance's class, in bits 16 to 30 and that level's line in the low 15 bits). Own and
    // inherited lines share the map, so a level's own line number is not the map's line. A
    // dynamic line, 0, and a line the map does not hold are answered as they are.
    int lineOfClassWord(int32_t word);
    // From now on the line runs the methods that the instance's own class record holds for it
    // (a line copied into the instance from elsewhere), not those of its class; false when the
    // instance has no record of its own or no such line.
    bool holdLineMethods(int line);

    appinst* nextInstance = nullptr;
    appinst* prevInstance = nullptr;
    str255 name;
    void* rootItem = nullptr;
    appinst* task = nullptr;
    uint8_t flags = 0;
    int16_t deferredError = 0;
    std::unique_ptr<str255> deferredText;
    // The line map: entries of lines 1 to n, then of the named methods 8192 + 1 to 8192 + m.
    std::vector<int32_t> lineMap;
    std::vector<int32_t> namedMap;
    bool hasLineMap = false;
    std::unique_ptr<APPFMT> classView;  // the flattened class record the map was built from

    // The first definition of a method of a line along the inherited levels (external object
    // levels skipped); with all, every further definition too. Empty when none.
    struct methodHit {
        instlevel* level = nullptr;
        CLASSREF cls;
        int line = 0;
    };
    std::vector<methodHit> findMethod(int line, int number, bool all);
    bool hasMethod(int line, int number, bool skipEmpty);

private:
    void enterList();
    void chooseTask();
    void buildSuperclassLevels();
    // The variables of every level, copied from another instance's levels when given.
    void makeVariables(const appinst* copyOf);
    void classNameOf(str255& out) const;
};

// ---- liveness
bool INSTisValid(const void* level, uint32_t serial);
bool INSTisLive(const void* instance, uint32_t serial, bool inList, bool backward);

// ---- levels
instlevel* INSTnthAncestor(instlevel* level, int n);
int INSTlevelIndex(const instlevel* level);

// ---- the global list
appinst* INSTfirst();
appinst* INSTlast();
int INSTcount();
// Moves the cursor (null: from the head) to the next instance of a class (with levels: also
// through superclass levels); false at the end.
bool INSTnextInstance(appinst*& cursor, const CLASSREF& cls, bool withLevels);
bool INSTnextOfKind(appinst*& cursor, int kind, bool backward);
bool INSTnextOfLibrary(appinst*& cursor, const libfile* library, bool withLevels, bool backward);
bool INSTnextOfTask(appinst*& cursor, const appinst* task, bool backward);
appinst* INSTfindBySerial(uint32_t serial);
// By kind and name, as the current task sees them ("*" finds nothing).
appinst* INSTfindByName(int kind, const strxxx& name);
// Whether no instance of the kind (0: any) and task (null: any) bears the name.
bool INSTnameIsFree(const strxxx& name, int kind, const appinst* task, const appinst* except);
bool INSTisHiddenFromTask(const appinst* instance, bool checkShared);
// The hidden-name counter (for tests).
void INSTresetHiddenCounter();

// ---- the instances of a library (a level of theirs has a class of it)
int INSTlibraryInstanceCount(const libfile* library);
// Whether every instance of the library may close from the task (asked, unless forced).
bool INSTcanCloseLibrary(const libfile* library, appinst* task, bool force);

// ---- closing many
struct INSTcloseFilter {
    const libfile* library = nullptr;
    const CLASSREF* cls = nullptr;
    int kind = -1;          // -1: any
    int excludedKind = -1;  // -1: none
    const appinst* task = nullptr;
};
void INSTcloseMatching(bool runDestruct, bool request, bool backward, const INSTcloseFilter& filter);
void INSTcloseClass(const CLASSREF& cls, bool runDestruct, bool request);
void INSTcloseTask(const appinst* task, bool runDestruct, bool request);
void INSTcloseLibrary(const libfile* library, bool runDestruct, bool request);
void INSTcloseAll();

// ---- the dynamic method table
// A new id for a copy of the line's methods owned by the level (0 when no id is free).
int INSTaddDynamicMethod(instlevel* level, int line);
// The owner and line of a dynamic id; false when the id is not in use.
bool INSTdynamicMethodRow(int id, instlevel*& level, int& line);
// The line of the instance's own class record whose methods a dynamic id runs on the level:
// true only for an id that the level's instance holds for one of its lines (holdLineMethods)
// while it keeps that record.
bool INSTownRecordLine(const instlevel& level, int id, int& line);
// Frees the id's row (its slot is used again by a later add).
void INSTremoveDynamicMethod(int id);
void INSTfreeDynamicMethods();
int INSTdynamicMethodCount();
