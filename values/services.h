// What values ask of the layers above them: the catalogue of named constants, the running
// method's library (its own date formats and its century base), the operations of the objects a
// value holds by pointer, and the tokens of the references that field-reference values name.
//
// values/ holds the value type and what works on single values: fldval.h (fldval, fldvalbuf,
// FVAL*: storage and ownership, fldval.cpp; conversions, convert.cpp; text operations,
// textops.cpp; field-reference items and reference objects, fieldref.cpp), dates.h (DATE*),
// settings.h (the digits and default date format settings), displayformat.h (FMT*),
// inputmask.h (MASK*), columncode.h (column codes, snapshots and viewer texts),
// packedcodes.h (the entry codes of packed rows and their fixed data, DM*packed*) and
// charmapvalue.h (character maps over values).
//
// The layers above fill one FVALservices at start-up (in each providing folder's provides.cpp,
// which app/startup.cpp calls in layer order; tests register fakes) and register it with
// FVALsetServices. A member left empty means the layer is not there, and values behave as a program
// without it would: a constant has no name and no value, dates use the default formats and the
// century base 1980, a held object is opaque (a copy leaves the value empty, it has no stored form,
// it cannot be rebuilt from bytes and it is never freed) and a reference has no tokens. Nothing
// here invents an answer the layer would give.
//
// Registration happens before other threads start; afterwards the table is only read.
#pragma once

#include <cstdint>
#include <functional>

class strxxx;
class fldval;
class qlist;
class recdef;
class crb;
class notationitem;
class objinst;
class objref;
struct FVALREF;

// The catalogue of named constants.
struct FVALconstants {
    // The name of constant id; false when there is no such constant.
    std::function<bool(int id, strxxx& name)> name;
    // The numeric value of constant id; false when there is no such constant.
    std::function<bool(int id, std::int32_t& value)> value;
    // The constant of that name (case ignored); false when none.
    std::function<bool(const strxxx& name, int& id)> findByName;
    // The first id from first to last whose value equals value; false when none.
    std::function<bool(int first, int last, std::int32_t value, int& id)> findByValue;
};

// The running method's library.
struct FVALlibrary {
    // From notation/
    // Date format n (from 1) of the running method's library, or of the first
    // open library when that one is not open; false when it has none.
    std::function<bool(int n, strxxx& format)> dateFormat;
    // From notation/
    // The running method's library's century base year; false when it sets none.
    std::function<bool(int& year)> centuryBase;
};

// ---- held objects ---------------------------------------------------------------------------
// Storage kinds 8 to 13 and 15 point to objects whose types belong to the layers above: value
// references, lists, record definitions, record buffers, notation items, object instances and
// object references. A value never looks inside such an object; it asks these operations.
//
// They are tables of plain function pointers rather than std::function members: a value calls
// them on every copy, free and stored form of a held object, which list cells do per cell, and a
// table is one indirect call with nothing to test but the table itself. A kind whose table has
// no release operation is not there. `object` is never null.
//
// Stored forms never carry an address: the layers that write them use the object registry's ids
// where an object must be named.
struct FVALholderOps {
    // Lets go of an object the value owned: destroys it, or hands it back to whoever keeps it
    // alive (a list held by a notation item, an object instance released through the instance
    // layer).
    void (*release)(void* object) = nullptr;
    // A deep copy owned by the caller. Null with error set when it failed; an error above 99 is
    // fatal for the value.
    void* (*copy)(void* object, int& error) = nullptr;
    // The stored form: its length, and the bytes written to out.
    std::int32_t (*storedSize)(void* object) = nullptr;
    void (*writeStored)(void* object, unsigned char* out) = nullptr;
    // A new object built from a stored form, owned by the caller; null when the bytes do not
    // form one (error 0) or building failed (error set).
    void* (*fromStored)(const unsigned char* data, std::int32_t length, int& error) = nullptr;
    // Any provider may leave it empty.
    // The same for a stored form the process itself trusts (a row of a library's class record):
    // what only such bytes may carry (an object's whole class record) is accepted. Optional: null
    // when trust changes nothing for the kind (fromStored serves).
    void* (*fromTrustedStored)(const unsigned char* data, std::int32_t length, int& error) = nullptr;
    // Any provider may leave it empty.
    // A new empty object, or null when the kind has none.
    void* (*makeEmpty)() = nullptr;
    bool (*isEmpty)(void* object) = nullptr;
};

// Lists (storage 9).
struct FVALlistOps : FVALholderOps {
    // Builds a list in one of the serialised form's reading modes (1 the ordinary one, 2 the
    // second one of column code 38).
    qlist* (*fromStoredMode)(const unsigned char* data, std::int32_t length, int mode, int& error) = nullptr;
    void (*define)(qlist* list, bool asRow) = nullptr;
    void (*setCurrentRow)(qlist* list, std::int32_t row) = nullptr;
    std::int32_t (*rowCount)(qlist* list) = nullptr;
    std::int32_t (*columnCount)(qlist* list) = nullptr;
    bool (*isRow)(qlist* list) = nullptr;
    // Both lists have (different) owning instances: copies from's contents into into,
    // re-attaches into to its instance, tells from's instance to refresh. False when that is not
    // the case; nothing changes then.
    bool (*moveInstance)(qlist* into, qlist* from) = nullptr;
};

// Record buffers (storage 11, and the column references of storage 4).
struct FVALcrbOps : FVALholderOps {
    // The bytes of a character column in the buffer's current packed row; length 0 for anything
    // but a variable-length entry.
    void (*columnBytes)(crb* buffer, int column, const unsigned char*& data, std::int32_t& length) = nullptr;
    // The buffer's own packed image (storedSize bytes), without copying.
    const unsigned char* (*packedImage)(crb* buffer) = nullptr;
};

// Notation items (storage 12).
struct FVALitemOps : FVALholderOps {
    bool (*isBound)(notationitem* item) = nullptr;
    int (*id)(notationitem* item) = nullptr;
    // -1, 0 or 1: 0 when the first reports itself equal to the second in the running method's
    // context; an unbound first item is lower, an unbound second item higher; otherwise the
    // items' own order.
    int (*compare)(notationitem* a, notationitem* b) = nullptr;
    // For a list item (id 57): the list it designates and its current line; null when there is
    // none.
    qlist* (*listOf)(notationitem* item, std::int32_t& currentLine) = nullptr;
};

// Object instances (storage 13).
struct FVALobjectOps : FVALholderOps {
    void (*name)(objinst* object, strxxx& out) = nullptr;
    // The object lives on in stored bytes (a list's row) that this instance was read from or is
    // written to: letting go of the instance ends nothing.
    void (*keep)(objinst* object) = nullptr;
    // What kept those bytes ends (the row deleted, the list cleared or gone, the cell given
    // another value): the object's destruct runs now, once.
    void (*end)(objinst* object) = nullptr;
};

// Object references (storage 15). Their stored form is 8 bytes: the instance's registry id and
// its serial, each 32-bit big-endian; never an address.
struct FVALobjRefOps : FVALholderOps {
    // The referenced instance while it is valid and not being destroyed, else null.
    objinst* (*instanceOf)(objref* reference) = nullptr;
};

// ---- field references -----------------------------------------------------------------------
// The calculation layer writes the tokens of a reference.
struct FVALrefs {
    // Turns an inline field reference or an item reference into the packed item form (the byte 2
    // and one reference's calculation tokens) in place; false, the value unchanged, when it
    // names no reference or its tokens could not be written.
    std::function<bool(fldval& value)> packFieldRef;
};

struct FVALservices {
    // From calc/
    FVALconstants constants;
    FVALlibrary library;
    FVALholderOps references;   // storage 8
    // From rows/
    FVALlistOps lists;          // storage 9
    FVALholderOps definitions;  // storage 10
    FVALcrbOps buffers;         // storage 11
    // From notation/
    FVALitemOps items;          // storage 12
    // From library/
    FVALobjectOps objects;      // storage 13
    FVALobjRefOps objectRefs;   // storage 15
    // From calc/
    FVALrefs refs;
};
void FVALsetServices(FVALservices s);
const FVALservices& FVALserviceTable();

// The parts as values read them.
inline const FVALconstants& FVALconstantServices() { return FVALserviceTable().constants; }
inline const FVALlibrary& FVALlibraryServices() { return FVALserviceTable().library; }
// The operations of a storage kind (8 to 13, 15), or null while its layer is not there.
FVALholderOps* FVALholderOpsOf(int storage);
FVALlistOps* FVALlistOpsGet();
FVALcrbOps* FVALcrbOpsGet();
FVALitemOps* FVALitemOpsGet();
FVALobjectOps* FVALobjectOpsGet();
FVALobjRefOps* FVALobjRefOpsGet();

// Fills the kernel members the values layer provides (values/provides.cpp).
void FVALprovideServices();
