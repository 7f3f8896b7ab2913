// Held objects: what a value needs of the objects it holds by pointer.
//
// Storage kinds 8 to 13 and 15 point to objects whose types belong to other
// modules: value references, lists, record definitions, record buffers,
// notation items, object instances and object references. Each of those
// modules registers its operations here at start-up (tests register fakes).
// A value never looks inside such an object; it asks these operations.
//
// While a kind has no registered operations a value treats its objects as
// opaque: it cannot copy them (a copy leaves the value empty), gives no stored
// form (length 0), cannot rebuild them from bytes (null) and never frees them.
// It never invents an answer the owning module would give.
//
// Stored forms never carry an address: the modules that write them use the
// object registry's ids where an object must be named.
#pragma once

#include <cstdint>

class strxxx;
class qlist;
class recdef;
class crb;
class notationitem;
class objinst;
class objref;
struct FVALREF;

// The operations every held kind has. `object` is never null.
class FVALholderOps {
public:
    virtual ~FVALholderOps() = default;
    // Lets go of an object the value owned: destroys it, or hands it back to
    // whoever keeps it alive (a list held by a notation item, an object
    // instance released through the instance layer).
    virtual void release(void* object) = 0;
    // A deep copy owned by the caller. Null with error set when it failed; an
    // error above 99 is fatal for the value.
    virtual void* copy(void* object, int& error) = 0;
    // The stored form: its length, and the bytes written to out.
    virtual std::int32_t storedSize(void* object) = 0;
    virtual void writeStored(void* object, unsigned char* out) = 0;
    // A new object built from a stored form, owned by the caller; null when
    // the bytes do not form one (error 0) or building failed (error set).
    virtual void* fromStored(const unsigned char* data, std::int32_t length, int& error) = 0;
    // A new empty object, or null when the kind has none.
    virtual void* makeEmpty() = 0;
    virtual bool isEmpty(void* object) = 0;
};

// Lists (storage 9).
class FVALlistOps : public FVALholderOps {
public:
    // Builds a list in one of the serialised form's reading modes (1 the
    // ordinary one, 2 the second one of column code 38).
    virtual qlist* fromStoredMode(const unsigned char* data, std::int32_t length, int mode, int& error) = 0;
    virtual void define(qlist* list, bool asRow) = 0;
    virtual void setCurrentRow(qlist* list, std::int32_t row) = 0;
    virtual std::int32_t rowCount(qlist* list) = 0;
    virtual std::int32_t columnCount(qlist* list) = 0;
    virtual bool isRow(qlist* list) = 0;
    // Both lists have (different) owning instances: copies from's contents
    // into into, re-attaches into to its instance, tells from's instance to
    // refresh. False when that is not the case; nothing changes then.
    virtual bool moveInstance(qlist* into, qlist* from) = 0;
};

// Record buffers (storage 11, and the column references of storage 4).
class FVALcrbOps : public FVALholderOps {
public:
    // The bytes of a character column in the buffer's current packed row;
    // length 0 for anything but a variable-length entry.
    virtual void columnBytes(crb* buffer, int column, const unsigned char*& data, std::int32_t& length) = 0;
    // The buffer's own packed image (storedSize bytes), without copying.
    virtual const unsigned char* packedImage(crb* buffer) = 0;
};

// Notation items (storage 12).
class FVALitemOps : public FVALholderOps {
public:
    virtual bool isBound(notationitem* item) = 0;
    virtual int id(notationitem* item) = 0;
    // -1, 0 or 1: 0 when the first reports itself equal to the second in the
    // running method's context; an unbound first item is lower, an unbound
    // second item higher; otherwise the items' own order.
    virtual int compare(notationitem* a, notationitem* b) = 0;
    // For a list item (id 57): the list it designates and its current line;
    // null when there is none.
    virtual qlist* listOf(notationitem* item, std::int32_t& currentLine) = 0;
};

// Object instances (storage 13).
class FVALobjectOps : public FVALholderOps {
public:
    virtual void name(objinst* object, strxxx& out) = 0;
};

// Object references (storage 15). Their stored form is 8 bytes: the
// instance's registry id and its serial, each 32-bit big-endian; never an
// address.
class FVALobjRefOps : public FVALholderOps {
public:
    // The referenced instance while it is valid and not being destroyed, else null.
    virtual objinst* instanceOf(objref* reference) = 0;
};

// Registration (before other threads start); null removes one. The objects
// are not owned and must outlive their use.
void FVALsetRefOps(FVALholderOps* ops);      // value references (storage 8)
void FVALsetListOps(FVALlistOps* ops);
void FVALsetRowDefOps(FVALholderOps* ops);   // record definitions (storage 10)
void FVALsetCrbOps(FVALcrbOps* ops);
void FVALsetItemOps(FVALitemOps* ops);
void FVALsetObjectOps(FVALobjectOps* ops);
void FVALsetObjRefOps(FVALobjRefOps* ops);

// The operations of a storage kind (8 to 13, 15), or null.
FVALholderOps* FVALholderOpsOf(int storage);
FVALlistOps* FVALlistOpsGet();
FVALcrbOps* FVALcrbOpsGet();
FVALitemOps* FVALitemOpsGet();
FVALobjectOps* FVALobjectOpsGet();
FVALobjRefOps* FVALobjRefOpsGet();
