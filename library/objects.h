// Object classes and object instances.
//
// An object class (kind 11) defines non-visual objects: variables and methods, no fields. Its
// format objfmt adds four columns of the class's property record (slot 3): 1 the record's version
// (0 never opened, set to 1 and written back on the first open), 2 whether instances take a
// private copy of the class, 3 a value and 4 a text kept with the class.
//
// An object instance (objinst, kind 11) lives inside values: an object value owns it, an object
// reference (objref) only names it by its registry id and serial. OBJrelease decides, each time a
// holder lets go, whether the instance goes: it stays while the SQL object layer keeps it or while
// another holder shares its component object. An object whose construct ran gets its destruct
// once before it goes, whether or not a reference was ever made to it.
//
// An instance may stand for an external object offered by a component library: its level then
// holds a component object link (EXTOBJlink), and construct, destruct, method calls and copies go
// to the component through LIBservices' component members. A library in shared-objects mode
// (capability 0x400) lets copies share one component object, counted by the link's use count.
//
// Object references never carry an address: their byte form is the instance's registry id and
// serial (both 32-bit big-endian), looked up again when read, so a reference to an instance that
// went (or whose memory another instance took) reads back empty.
//
// Stored instances come from files and messages: OBJnewFromBinary accepts a stored row whose
// column 1 is a whole class record (code that would run) only when the caller says the bytes are
// trusted; otherwise the row is refused with error 25215.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "library/instance.h"
#include "library/instfmt.h"
#include "values/services.h"

class fldval;
class qlist;
class objinst;

inline constexpr uint32_t OBJlinkTag = REGtag("BOEI");

// Property record columns of an object class.
enum : int {
    OBJcolVersion = 1,
    OBJcolPrivateCopy = 2,
    OBJcolValue = 3,
    OBJcolText = 4,
};

// Notation ids of object classes and instances.
enum : int {
    OBJpropClass = 20,
    OBJpropPrivateCopy = 921,
    OBJpropMakeSchema = 996,
    OBJpropText = 1012,
    OBJpropValue = 1013,
    OBJpropFirstReference = 1132,
};

// Errors: the running task gets 252xx, the instance keeps 242xx until it is first used.
inline constexpr int OBJerrStoredClass = 25215;
inline constexpr int OBJerrUnknownName = 25234;
inline constexpr int OBJerrUnknownNameKept = 24234;
inline constexpr int OBJerrTooManyConstructing = 25235;
inline constexpr int OBJerrTooManyConstructingKept = 24235;
inline constexpr int OBJmaxConstructing = 3;  // instances of one class in construct at once
inline constexpr int OBJtextReferenceColumn = 20098;
inline constexpr int OBJtextRuntimeError = 1503;

// The component protocol's messages and the shared-objects capability.
inline constexpr uint32_t OBJmsgConstruct = 0xE0000;
inline constexpr uint32_t OBJmsgDestruct = 0xF0000;
inline constexpr uint32_t OBJmsgCopied = 0x390000;
inline constexpr uint32_t OBJmsgShare = 0x4A0000;
inline constexpr uint32_t OBJsharedObjects = 0x400;

// ---- the object class format -----------------------------------------------------------------

namespace objdetail {
struct startError {
    int startError_ = 0;
};
}  // namespace objdetail

class objfmt : private objdetail::startError, public INSTFMT {
public:
    // The format of a class of a library, of a record the caller supplies, or of a copy of another
    // format's record. error gets 0 or the error of the base (never fatal).
    objfmt(tqappfile* library, int32_t number, int& error);
    objfmt(crb* record, bool owns, tqappfile* context, int& error);
    objfmt(const objfmt& source, int& error);

    bool privateCopyFlag();
    void setPrivateCopyFlag(bool on);
    void getText(strxxx& out);
    void setText(const strxxx& text);
    // Column 3 copied into out (an owned copy), or from value.
    void getValue(fldval& out);
    void setValue(fldval& value);

    // The class numbers in every method line and variable of the class.
    int remapReferences(void* linkTable, bool flag) override;
    // 921, 1012 and 1013: get (0), assign (9, parameter 1 or the value item), can assign (10).
    bool classProperty(void* item, int id, int operation, int subOperation, void* parameters, fldval& result) override;

private:
    void finish(int& error);
    crb* properties();
};

// ---- component object links ------------------------------------------------------------------

// The description of a component object: the names of its methods and properties.
struct EXTOBJdescription {
    std::vector<std::string> methods;
    std::vector<std::string> properties;
};

class EXTOBJlink {
public:
    // A new link of the owner to object number of the library (row: its row in the library's
    // item list): one use of the library, the library announced, the construct message with
    // wParam 1 sent. ok comes back false when the library could not be used.
    EXTOBJlink(objinst* owner, void* library, int32_t number, int32_t row, bool& ok);
    // A copy for another instance (not shared): number, row, description and the constructed and
    // destructed flags of the source; the construct message (wParam 1) for the new owner, then
    // the copied message, then the source's property values.
    EXTOBJlink(objinst* owner, const EXTOBJlink& source, objinst* sourceInstance, bool& ok);
    ~EXTOBJlink();
    EXTOBJlink(const EXTOBJlink&) = delete;
    EXTOBJlink& operator=(const EXTOBJlink&) = delete;

    bool sharedMode() const;
    // The release check: true when the instance is not the owner or the use count is 1; otherwise
    // the link is marked release-pending.
    bool releaseCheck(objinst* instance);
    // One holder lets go (see objects.cpp); the link may be freed.
    static void release(EXTOBJlink* link, objinst* instance);
    // One more holder shares the link (shared-objects mode).
    void share(objinst* holder);
    // The component hands over its method and property tables.
    bool describe(const void* methodTable, const void* propertyTable);
    // The component's property values into a row held by value, or from it.
    void readState(objinst* instance, fldval& value);
    void writeState(objinst* instance, fldval& value);
    // A method of the component object: 302 construct, 303 destruct, else the component's method
    // call. True when the component handled it.
    bool call(INSTcall& call);

    // The owner while it is still live (it may have gone before a sharing copy lets go).
    objinst* liveOwner() const;

    uint32_t tag = OBJlinkTag;
    int32_t number = 0;
    int32_t row = 0;
    void* library = nullptr;
    std::unique_ptr<EXTOBJdescription> description;
    objinst* owner = nullptr;
    uint32_t ownerSerial = 0;
    bool releasePending = false;
    bool constructed = false;
    bool destructed = false;
    int useCount = 1;
    bool libraryTaken = false;
};

// Runs a method of a level through its component object link (LIBservices::runExternalMethod).
bool EXTOBJrunMethod(instlevel& level, INSTcall& call);

// ---- object instances ------------------------------------------------------------------------

class objinst : public appinst {
public:
    // An object of a class (null: none), or for a component object (library not null) with its
    // number and row, for a task (null: the default task's owner). stored (a stored row, or null)
    // gives a component object its saved state (column 3).
    objinst(const CLASSREF* cls, crb* stored, void* componentLibrary, int32_t componentNumber, int32_t componentRow,
            appinst* task);
    // A copy of another object instance (levels, variables, task); a private class is shared, a
    // component object shared or copied.
    explicit objinst(objinst& source);
    ~objinst() override;

    bool isUsableFrom(bool, appinst*, bool) override { return true; }
    bool construct(void* variables, fldval* values, int count, fldval* result, bool linesToo) override;
    void destruct(bool linesToo) override;
    void close(bool runDestruct) override;

    // Destructs once (before deletion and in close).
    void destructOnce();
    // The top level's component object link, and the first found walking the levels.
    EXTOBJlink* topLink() const { return static_cast<EXTOBJlink*>(externalObject); }
    void addExternalSuperclass();
    EXTOBJlink* firstLink() const;
    // Points the instance at a copy of a class made as a cache-only class (property 20 and the
    // private-copy flag): true on success.
    bool takePrivateCopyOf(const CLASSREF& cls);

    bool taskBound = false;
    bool privateClass = false;
    bool sqlHeld = false;
    bool sqlKept = false;
    bool referenced = false;
    bool destructDone = false;
    bool constructRan = false;  // a construct method was run for the instance
    bool detached = false;      // closed: the base's resources are released
    std::unique_ptr<fldval> savedConstructValue;
    bool hasFirstReference = false;
    // The object lives on in stored bytes (a list's row): this instance is one reading of them,
    // and letting it go ends nothing. OBJendStored ends its stored life.
    bool keptInRow = false;

private:
    void makePrivateClass();
    void releasePrivateClass();
    void detach();
};

// Whether the level is an object instance (kind 11, a whole instance).
objinst* OBJfromLevel(void* level);

// An object of the object class or external object of that name (none for an empty name). A name
// that finds neither gives an object without class that keeps error 24234 (the task gets 25234).
objinst* OBJnewFromName(const strxxx& name, int& error);
// An object from the stored form of an instance; error is cleared first. A whole class record in
// the stored row is accepted only when trusted is set (else 25215).
objinst* OBJnewFromBinary(const unsigned char* bytes, int32_t length, int& error, bool trusted = false);
// A copy of an object (a source never constructed is first constructed without parameters).
objinst* OBJcopyInstance(objinst& source, int& error);
// The stored form of the instance's row (its class record instead of its name when it runs a
// private class); false when it has none.
bool OBJtoBinary(objinst& instance, std::string& out);
// Once per instance: an object held by a task, instance or local variable (kind 125, 126, 127)
// takes the task of the instance that holds the variable. A pooled session (sqlKept) keeps the
// task it was made in.
void OBJbindToHolder(objinst& instance, int variableKind, appinst* holder);
// Keeps an owned copy of the first value given.
void OBJsaveConstructValue(objinst& instance, const fldval& value);
// A holder lets go of the instance; it may be destructed and deleted.
void OBJrelease(objinst* instance);
// The object is kept in stored bytes from now on: its release no longer runs its destruct.
void OBJkeepStored(objinst* instance);
// What kept the object's bytes ends (its row deleted, its list cleared or gone, its cell given
// another value): its destruct runs now, once; the holder still lets go of it as usual.
void OBJendStored(objinst* instance);
bool OBJhasComponentObject(const objinst& instance);
int OBJcomponentUseCount(const objinst& instance);
// A method of the instance by name for a component (mode 1 at once, 2 after the pending calls,
// else in turn): 0, or 1 when it was not run.
int OBJcallByName(objinst& instance, const strxxx& name, fldval** parameters, int count, fldval* result, int mode);
bool OBJisLibraryOpen(const void* library);
// The number of instances of the class now in their construct.
int OBJconstructingCount(const CLASSREF& cls, const objinst* except);

// ---- object references ---------------------------------------------------------------------

class objref {
public:
    objref() = default;
    // A reference to the instance; with check, an instance that is not live gives an empty one.
    objref(objinst* instance, bool check);
    // The live instance, or null when it went, its serial changed, or the SQL layer keeps it
    // without holding it.
    objinst* instance() const;
    void toBytes(unsigned char out[8]) const;
    // A reference from 8 bytes: empty unless the instance is live with that serial.
    static objref fromBytes(const unsigned char* bytes, int32_t length);
    bool isEmpty() const { return instance() == nullptr; }
    uint32_t id() const { return id_; }
    uint32_t serial() const { return serial_; }

private:
    uint32_t id_ = 0;
    uint32_t serial_ = 0;
};
using OBJREF = objref;

// A new list of one column of object references (named by text 20098).
qlist* OBJREFnewList();
// Appends a row referring to the instance, unless it is hidden from the running task, was never
// referenced, or (with currentTaskOnly) belongs to another task. 0 or the list's error.
int OBJREFaddRow(qlist& list, objinst& instance, bool currentTaskOnly);

// ---- external objects ------------------------------------------------------------------------

// Resolves a name of the form separator, library, separator, object (see objects.cpp). False with
// the outputs cleared when no such library or object exists.
bool EXTCOMPfindByName(const strxxx& name, void*& library, int32_t& number, int32_t& row, bool visibleOnly,
                       bool libraryOnly);
// The external object name of row n of a component library (row 0: the library's own name).
void EXTOBJfullName(strxxx& out, void* library, int32_t row);

// The value operations of object values (storage 13, FVALobjectOps): release, copy, the stored
// form (its size, written, read back: from a row or file never trusting a class record inside,
// from the process's own rows trusting it), emptiness, the name, and the stored copy kept and
// ended.
void OBJvalueRelease(void* p);
void* OBJvalueCopy(void* p, int& error);
int32_t OBJvalueStoredSize(void* p);
void OBJvalueWriteStored(void* p, unsigned char* out);
void* OBJvalueFromStored(const unsigned char* data, int32_t length, int& error);
void* OBJvalueFromTrustedStored(const unsigned char* data, int32_t length, int& error);
bool OBJvalueIsEmpty(void* p);
void OBJvalueName(objinst* p, strxxx& out);
void OBJvalueKeep(objinst* p);
void OBJvalueEnd(objinst* p);
// The value operations of object references (storage 15, FVALobjRefOps); a damaged stored form
// reads as no reference, and is no error.
void OBJREFrelease(void* p);
void* OBJREFcopy(void* p, int& error);
int32_t OBJREFstoredSize(void* p);
void OBJREFwriteStored(void* p, unsigned char* out);
void* OBJREFfromStored(const unsigned char* data, int32_t length, int& error);
void* OBJREFmakeEmpty();
bool OBJREFisEmpty(void* p);
objinst* OBJREFinstanceOf(objref* r);
