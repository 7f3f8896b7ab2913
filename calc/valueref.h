// Value references: the method context record `RECREF` and the value reference `FVALREF`.
//
// A RECREF says in whose context a name is meant: the library (or a pseudo-owner token), the
// running method call, the class (number + 0x40000000, 0 for none), the instance, the execution
// context, and two flags. It owns nothing; every pointer is tested before use through the
// services that the library, instance and method layers register (REFservices, services.h).
//
// An FVALREF names one variable or column by (kind, number) in a context, or is bound to a
// notation item. A bound item is valid only while the object registry knows it with tag "ITEM"
// and the serial it had when bound; an invalid item counts as absent and queries fall back to the
// fields. While a valid item is bound, kind and number are asked of the item. A reference that
// owns its item deletes it when it drops it; copying an owning reference clones the item.
//
// Stored form (inside token streams, big-endian): 0x80 | kind, number (kind <= 127, number
// <= 255); 0x7F, kind (32 bits), number (16 bits); or a 0x7E notation path.
#pragma once

#include <cstdint>

class notationitem;
class qcontext;
class dmtrans;
class strxxx;

// Reference kinds.
inline constexpr int32_t REFkindHash = 100;  // hash variables; 101..117 and 124 read #1..#60
inline constexpr int32_t REFkindHashFloat = 124;
// The hash numbers (#1 to #60) whose subtype the column kinds choose, and the floating subtype.
inline constexpr int16_t REFhashNumbers = 60;
inline constexpr int REFfloatingSubtype = 24;
inline constexpr int32_t REFkindParameter = 119;
inline constexpr int32_t REFkindRow = 120;
inline constexpr int32_t REFkindClassVar = 121;
inline constexpr int32_t REFkindConstant = 123;
inline constexpr int32_t REFkindTaskVar = 125;
inline constexpr int32_t REFkindInstanceVar = 126;
inline constexpr int32_t REFkindLocal = 127;
inline constexpr int32_t REFkindSlotFirst = 0x3ffff000;  // data file slots opened by name
inline constexpr int32_t REFkindSlotLast = 0x3ffffffe;
inline constexpr int32_t REFkindBuiltinDef = 0x3fffffff;
inline constexpr int32_t REFclassBias = 0x40000000;
inline constexpr int REFuserConstantFirst = 1768;

// Kinds 100..117 and 124: one variable group, the hash variables.
inline bool REFisColumnKind(int32_t kind) { return (kind >= 100 && kind <= 117) || kind == 124; }
// Kinds 1..99, 256..0x3fffefff and the slot range: columns of a file class.
inline bool REFisFileClassKind(int32_t kind)
{
    return (kind >= 1 && kind <= 99) || (kind >= 256 && kind <= 0x3fffefff) ||
           (kind >= REFkindSlotFirst && kind <= REFkindSlotLast);
}

struct RECREF;
struct FVALREF;

// The method context record.
struct RECREF {
    void* owner = nullptr;  // library, pseudo-owner token, or null
    void* methodCall = nullptr;
    int32_t classId = 0;          // class number + 0x40000000; 0 = none
    void* instance = nullptr;     // instance header
    qcontext* context = nullptr;  // null: derive it
    uint8_t runningInstance = 0;
    uint8_t movedToParent = 0;

    void init(void* owner);
    void clear();
    void copy(const RECREF& other);
    void setClass(void* owner, int32_t cls);
    void setClassInstance(void* owner, int32_t cls, void* instance);
    void initLibClass(void* owner, int32_t cls);
    void initInstance(void* instance, void* owner, int32_t cls);
    // (owner, class number) or (null, 0) when no class.
    void getClass(void*& library, int32_t& cls) const;
    void getTaskClass(void*& library, int32_t& cls) const;
    bool toParent(bool check);
    bool toTask();
    // Binds the record to its class: a record without a class takes the library and class of its
    // instance. False when it has no class afterwards.
    bool resolveClass();
    qcontext* getContext() const;
    dmtrans* getTransaction() const;
    void* getInstance() const;  // the header when valid (owner matches), else null
    void* getInstanceHeader() const { return getInstance(); }
    void* getOwnInstance() const;
    bool ownerIsOpen() const;
    void* getInstanceOrRunning() const;
    void* getTaskInstance() const;
    bool sameScope(const RECREF& other, int32_t kind) const;
    bool operator==(const RECREF& o) const = default;
};

// The method context record that a record buffer's or a list's untyped context argument stands
// for. Null stands for the calling thread's current one, which this layer does not keep: it gives
// an empty record.
const RECREF& REFcontextOf(const void* context);

// The registry id of the method call whose local variable a reference names (a reference bound
// to an item answers for the variable the item stands for); 0 for any other reference. Ids are
// never reused, so a kept id tells a call that has ended from a later one at the same address.
uint32_t REFmethodCallId(const FVALREF& ref);
// The registry id of the method call that a method context runs; 0 outside a method.
uint32_t REFrunningCallId(const void* context);

// Biases a class number (0 stays 0).
inline int32_t REFbiasClass(int32_t cls) { return cls ? cls + REFclassBias : 0; }

// The value reference.
struct FVALREF {
    RECREF context;
    int32_t kind = 0;
    int16_t number = 0;
    int32_t extra = 0;
    notationitem* item = nullptr;
    uint32_t itemSerial = 0;
    uint8_t ownsItem = 0;

    FVALREF() = default;
    FVALREF(const FVALREF& other);
    FVALREF& operator=(const FVALREF& other);
    virtual ~FVALREF();
    FVALREF(int32_t kind, int16_t number) : kind(kind), number(number) {}

    // Copy construction with the choices of copyResolved.
    static void copyResolved(FVALREF& target, const FVALREF& source, bool resolve, bool nullIfLost);
    void copy(const FVALREF& other);
    void clearTail();
    void releaseItem();
    // Names nothing, in ctx: kind, number and extra 0, the item released.
    void reset(const RECREF& ctx);
    bool itemValid() const;
    bool ownerValid() const;
    int32_t getKind() const { return item ? kindOfItem() : kind; }
    int16_t getNumber() const { return item ? numberOfItem() : number; }
    notationitem* getItem() const;
    notationitem* getOrMakeItem(bool& owned) const;
    void setItem(const RECREF& ctx, notationitem* it, bool owned, bool cloneIfShared);
    void ownItem();
    void setKind(int32_t k);
    void setNumber(int16_t n);
    bool isColumn() const { return REFisColumnKind(getKind()); }
    bool isNull() const;
    bool equals(const FVALREF& other, bool strict) const;
    static bool sameKind(const RECREF& ctx, int32_t kind, const RECREF& otherCtx, int32_t otherKind);
    void getTarget(RECREF& ctx, int32_t& k, int16_t& n, int32_t& x) const;
    void resolveCopy(FVALREF& target, bool a, bool b) const;
    void refresh();
    bool setItemValue(bool a, bool b, bool c, bool retry);
    bool getItemAttribute(int& out1, int& out2, int& out3, bool retry) const;
    void rebase(const RECREF& ctx);
    void normaliseContext();

    // Reads one reference at position; length holds the bytes available from the stream's start
    // and, on success, gets the position after the reference.
    bool readTokens(const RECREF& ctx, const uint8_t* bytes, int32_t position, int32_t& length);
    // Writes the reference's stored form; false (length 0) when it does not fit.
    bool writeTokens(int32_t capacity, uint8_t* buffer, int32_t& length) const;
    // Reads the packed item of a field reference: the byte 2 followed by exactly one reference's
    // tokens. Anything else (another first byte, bytes left over, tokens that do not read) resets
    // the reference to nothing in ctx and answers false.
    bool readItem(const RECREF& ctx, const uint8_t* item, int32_t length);
    // Binds the reference to the column of that name in the kind's definition in ctx; kinds 121,
    // 125 and 126 look in the parents too (ten levels at most). False, the reference unchanged,
    // when no definition has the name.
    bool bindColumnName(const RECREF& ctx, int32_t kind, const strxxx& name);
    // The type and subtype of the variable the reference names, from its group's definition: a
    // sequence reads as an integer, an object reference as an object; #1 to #60 read through a
    // column kind other than 100 take that kind's subtype. False for a null reference or a
    // variable its group does not have.
    bool getFieldType(int32_t& type, int& subtype) const;
    // Parses a name or notation path; 0, or 806 with the span that was not taken.
    int parseName(const RECREF& ctx, const uint8_t* name, int32_t length, int32_t& errorStart, int32_t& errorEnd,
                  bool notationOnly);

private:
    int32_t kindOfItem() const;
    int16_t numberOfItem() const;
    bool targetOf(RECREF& ctx, int32_t& k, int16_t& n) const;
    void dropItem();
    // Ends holding an item; a valid one first leaves its plain kind and number behind.
    void flattenItem();
    void clearTarget();  // kind, number and extra 0
    // Holds a notation chain just read: its plain kind and number when it reduces to them (the
    // chain is then destroyed), else the chain itself, owned.
    void takeChain(const RECREF& ctx, notationitem* chain);
};

// The reference group record of the commands that name several variables.
struct refgroup {
    FVALREF first;
    uint8_t flag = 0;
    int16_t value = 0;
    FVALREF more[10];
    void init();
};

// Sort field entries: a reference, four option bytes, 32 option bytes, and a sort calculation.
struct calcbuf;
struct sortfield {
    FVALREF ref;
    uint8_t descending = 0;
    uint8_t upperCase = 0;
    uint8_t flag3 = 0;
    uint8_t flag4 = 0;
    uint8_t options[32] = {};
    calcbuf* calc = nullptr;
    uint8_t ownsCalc = 0;

    sortfield() = default;
    sortfield(const sortfield&) = delete;
    sortfield& operator=(const sortfield&) = delete;
    ~sortfield() { clear(); }
    void clear();
    void copy(const sortfield& other);
    void setCalc(calcbuf* c, bool owns);
};
struct sortfieldlist {
    int16_t count = 0;
    sortfield entries[10];  // entry 0 is never used
    void clear();
    void copy(const sortfieldlist& other);
};
