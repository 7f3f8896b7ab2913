// What calculations ask of the layers above them: the notation (items, paths and their text), the
// name resolver, external functions, the library, instance and method layers behind a context
// record, the contexts and class formats behind the variable table, the data manager that reads
// and assigns variables, and the tokenizers and showers of SQL text and command parameter lists.
//
// calc/ holds the calculation layer: tokens.h (TOK*: the token stream and packed item lists),
// tokenizer.h (text to tokens), detokenizer.h (tokens to text), tokentext.h (a value's text as
// tokens), evaluator.h (CALC*: the evaluator, evaluator.cpp; the prepared form, prepared.cpp; SQL
// text assembly, sqltext.cpp; built-in functions, builtins.cpp), valueref.h (RECREF, FVALREF,
// REF*: value references and method context records), fieldref.h (field references of values
// and record buffers), calcbuf.h (calcbuf, stored calculations; column type facts, DM*),
// vartable.h (VART*, DM*: the variable table, vartable.cpp; the built-in groups, vargroups.cpp),
// listhold.h (LST*hold*: list holds) and calctexts.h (numbered texts and locale characters).
//
// The layers above fill one CALCservices at start-up (app/startup.cpp; tests register fakes) and
// register it with CALCsetServices. A member left empty means the layer is not there, and the
// calculation layer behaves as a program without it would: no name resolves, every notation path
// is "not notation" (error 835), no item is ever bound, no library is open, no instance or method
// call is valid, there is one context, a reference reads as an empty character value and cannot
// be assigned, the text an embedded calculation gives SQL text is taken as it stands, and a
// parameter list that needs its layer is refused (error 806) or shows nothing. It never invents an
// answer the missing layer would give.
//
// Registration happens before other threads start; afterwards the table is only read.
#pragma once

#include <cstdint>
#include <functional>

class strxxx;
class notationitem;
class recdef;
class fldval;
class qlist;
class qcontext;
class dmtrans;
class CALCtextOut;
struct RECREF;
struct FVALREF;
struct vargroup;
struct VARTtable;
struct tokbuf;

// ---- the notation ---------------------------------------------------------------------------
// Notation items and paths. CALCnotation (below) gives the answer of a program without notation
// for every member left empty.
struct CALCnotationServices {
    // ---- items
    std::function<void(notationitem*)> destroy;
    // A deep copy with its parent chain; null when memory runs out.
    std::function<notationitem*(notationitem*, int flags)> clone;
    // The variable or column the item stands for; false when the query fails. plain tells whether
    // the item can be replaced by that plain reference.
    std::function<bool(notationitem*, bool f1, bool f2, bool f3, RECREF& ctx, int32_t& kind, int16_t& number,
                       bool& plain)>
        getRef;
    // No id, no bound object and no live parent.
    std::function<bool(notationitem*)> isEmpty;
    std::function<bool(notationitem* a, notationitem* b, const RECREF&)> equals;
    // Whether the item can be used in the present state without being resolved again.
    std::function<bool(notationitem*)> isResolvable;
    // A new item resolved again in the context; null when that fails.
    std::function<notationitem*(notationitem*, const RECREF&)> reresolve;
    std::function<bool(notationitem*, int& a, int& b, int& c)> attributes;
    std::function<void(notationitem*, const RECREF&)> reanchor;
    // Writes the item's own notation tokens; false (length 0) when they do not fit.
    std::function<bool(notationitem*, const RECREF&, int32_t capacity, uint8_t*, int32_t& length)> writeTokens;
    // An item for (context, kind, number) under an optional parent; a new root; a child by id.
    std::function<notationitem*(const RECREF&, int32_t kind, int16_t number, notationitem* parent)> makeItem;
    std::function<notationitem*(bool generated)> newRoot;
    std::function<notationitem*(notationitem*, const RECREF&, int id, int flags)> createChild;

    // ---- paths
    // Parses a notation path from start (text in the internal set, terminators may be null). 0 with
    // the chain and end moved to where it stopped, or an error with its span. 835: not notation.
    std::function<int(const RECREF&, const uint8_t* text, int32_t start, int32_t& end, const strxxx* terminators,
                      int32_t& errorStart, int32_t& errorEnd, notationitem*& chain)>
        evaluateText;
    // The stored form of a chain (a plain reference or the 0x7E form); without a buffer only the
    // length is measured. False when it does not fit.
    std::function<bool(notationitem*, const RECREF&, int32_t capacity, uint8_t*, int32_t& length, bool top)>
        writeItemChain;
    // Reads a 0x7E token at offset into a chain; end gets the offset after it. Null when unreadable.
    std::function<notationitem*(const RECREF&, const uint8_t*, int32_t offset, int32_t& end)> readPathToken;
    // The text (or, with map set, the token map) of the 0x7E token at offset; false when unreadable.
    std::function<bool(bool map, const RECREF&, const uint8_t*, int32_t offset, int32_t& end, CALCtextOut&)> pathText;
    // The text of an item chain.
    std::function<bool(notationitem*, const RECREF&, strxxx&)> itemText;
};

// ---- the name resolver (it sits with the SQL layer) -------------------------------------------
struct CALCresolver {
    // A name (internal set) to a reference in the context; flag also accepts a file class name.
    std::function<bool(const RECREF& ctx, const strxxx& name, FVALREF& ref, bool flag, bool create)> resolveName;
    // The name of a reference ("#???" when its target is missing); qualify prefixes the group's name.
    std::function<void(const FVALREF& ref, bool qualify, bool notation, strxxx& out)> getRefName;
    // The record definition of a kind in a context; owned tells the caller to free it.
    std::function<recdef*(const RECREF& ctx, int32_t kind, bool& owned)> findRefTarget;
    // The column type of a referenced variable: false for an unresolvable one.
    std::function<bool(const FVALREF& ref, int32_t& type, int& subtype, int32_t& length)> getRefType;
};

// ---- external functions ---------------------------------------------------------------------
// The name of routine n of a group (empty when none) and the number of a name (0 when none).
struct CALCexternal {
    std::function<void(int32_t number, strxxx& out, int group)> functionName;
    std::function<int32_t(const strxxx& name, int group)> functionNumber;
};

// ---- the library, instance and method layers behind a context record (valueref.h) -------------
// What an instance header tells a RECREF.
struct REFinstanceInfo {
    void* owner = nullptr;    // the library of its class
    void* parent = nullptr;   // the parent instance header, or null
    void* library = nullptr;  // its class pair
    int32_t classNumber = 0;
    int32_t classKind = 0;            // 6 and 32 are tasks
    void* task = nullptr;             // the instance header of its task
    const RECREF* context = nullptr;  // the instance's own context record
};

// Every pointer a context record holds is tested through these before use. Empty: no library is
// open, no instance or method call is valid, there is no context.
struct REFservices {
    std::function<bool(void* owner)> libraryIsOpen;
    // The calculation-error flag of an open library.
    std::function<bool(void* library)> calcErrorFlag;
    // The superclass / task class of a class (number without bias); false when none.
    std::function<bool(void* library, int32_t cls, void*& outLibrary, int32_t& outClass)> superclass;
    std::function<bool(void* library, int32_t cls, void*& outLibrary, int32_t& outClass)> taskClass;
    // The class kind of a class (1 = file class); 0 when unknown.
    std::function<int(void* library, int32_t cls)> classKind;
    std::function<bool(void* library, int32_t cls)> classExists;
    // The header of a valid instance ("INST"); false when it is not valid.
    std::function<bool(void* instance, REFinstanceInfo& out)> instanceInfo;
    // The execution context of a valid method call ("QSCQ", kind 9): its worker context when it
    // runs on one, else the main context; null when the method call is not valid.
    std::function<qcontext*(void* methodCall)> methodCallContext;
    std::function<bool()> workersExist;
    std::function<qcontext*()> mainContext;
    std::function<qcontext*()> currentContext;
    // The instance of the first pending method call of a context, or null.
    std::function<void*(qcontext*)> runningInstance;
    // The current transaction of a context's data manager record.
    std::function<dmtrans*(qcontext*)> transactionOf;
    // Whether names shown from this library's code are qualified with their group's name (its
    // per-library name text is empty).
    std::function<bool(void* library)> qualifyNames;
};

// ---- the method and library layers behind the variable table (vartable.h) ---------------------
// Empty: one context, no definitions from class formats.
struct VARTservices {
    // The variable table of a context (null: the main context's).
    std::function<VARTtable*(qcontext*)> tableOf;
    // Steps through all execution contexts, starting with the main one (null in: the first).
    std::function<qcontext*(qcontext* previous)> nextContext;
    std::function<bool(qcontext*)> isMain;
    // The record definition of a group owned by a library or token, read from the class formats
    // (class, instance and task variables, method locals, file classes); owned by the caller.
    std::function<recdef*(void* owner, intptr_t key)> groupDef;
    // The definition of a kind in a context (kinds 120, 121, 125, 126, 127 with a method,
    // file classes); owned by the caller. method < 0: none.
    std::function<recdef*(const RECREF& ctx, int32_t kind, int method, int line)> columnDef;
    // Whether a library compares names without regard to case.
    std::function<bool(void* library)> ignoresCase;
    // Writes a definition into its owner (class, task or instance variables, a method's locals,
    // a file class); 0 or an error.
    std::function<int(const RECREF& ctx, int32_t kind, int method, int line, recdef& def)> storeDef;
    // Frees the value holders of a group that goes away (the transactions' record buffers).
    std::function<void(vargroup& group)> freeHolders;
};

// ---- the data manager (evaluator.h) ---------------------------------------------------------
// Empty: a reference reads as an empty character value and cannot be assigned.
struct CALCdata {
    // The value of a referenced variable or column, as stored (storage may be shared).
    std::function<void(dmtrans*, const FVALREF& ref, fldval& out)> read;
    std::function<int(dmtrans*, const FVALREF& ref, fldval& value, int flags)> assign;
    // Whether a reference names a list cell that preparation may bind: the list, row, column.
    std::function<bool(const FVALREF& ref, qlist*& list, int32_t& row, int& column)> bindListCell;
    // The cell of a bound list when the list is still valid; false when it is gone.
    std::function<bool(qlist* list, int32_t row, int column, fldval& out)> readListCell;
    // Records an error as the transaction's pending error, with priority.
    std::function<void(dmtrans*, int error)> setPendingError;
    // A name stored as text (kinds 119, 123) looked up in the record definition that holds the
    // kind: false when no definition holds it (reading stops there); otherwise true, with number
    // 0 when the definition has no column of that name (the operand reads as that reference).
    std::function<bool(const RECREF& ctx, int32_t kind, const strxxx& name, int16_t& number)> findName;
};

// ---- SQL text and command parameter lists -----------------------------------------------------
// The tokenizer of SQL text with bind references (kind 32), from the SQL layer. Empty: the text an
// embedded calculation gives is taken as it stands.
using CALCsqlTokenizer = std::function<int(const RECREF& ctx, const uint8_t* text, int32_t length, tokbuf& out)>;
// The command parameter list tokenizer that the functions 87 to 91 and 100 need (syntax kinds 60,
// 61 and 10), from the layer that owns parameter lists. Empty: such a call is refused with error
// 806.
using TOKparamListTokenizer =
    std::function<int(const RECREF& ctx, int syntaxKind, const uint8_t* text, int32_t start, int32_t& end,
                      const strxxx* terminators, int32_t& errorStart, int32_t& errorEnd, tokbuf& out)>;
// The shower of the packed item list after functions 87 to 91 and 100 (parameter syntax kind 3),
// from the layer that owns parameter lists. Empty: the list shows nothing.
using TOKparamListShower =
    std::function<void(const RECREF& ctx, int syntaxKind, const uint8_t* list, int32_t length, CALCtextOut& out)>;

struct CALCservices {
    CALCnotationServices notation;
    CALCresolver resolver;
    CALCexternal external;
    REFservices references;
    VARTservices variables;
    CALCdata data;
    CALCsqlTokenizer sqlTokenizer;
    TOKparamListTokenizer paramListTokenizer;
    TOKparamListShower paramListShower;
};
void CALCsetServices(CALCservices s);
// The table is made once and never moves: a reference to it or to a part stays valid.
const CALCservices& CALCserviceTable();

// The parts as calculations read them.
inline const CALCresolver& CALCresolverOps() { return CALCserviceTable().resolver; }
inline const CALCexternal& CALCexternalOps() { return CALCserviceTable().external; }
inline const REFservices& REFserviceTable() { return CALCserviceTable().references; }
inline const VARTservices& VARTserviceTable() { return CALCserviceTable().variables; }
inline const CALCdata& CALCdataOps() { return CALCserviceTable().data; }

// The notation as calculations call it: each call goes to the registered member, or gives the
// answer of a program without notation when it is empty (no item is ever made or bound, nothing
// is written, every path is "not notation").
class CALCnotation {
public:
    void destroy(notationitem* item);
    notationitem* clone(notationitem* item, int flags);
    bool getRef(notationitem* item, bool f1, bool f2, bool f3, RECREF& ctx, int32_t& kind, int16_t& number,
                bool& plain);
    bool isEmpty(notationitem* item);
    bool equals(notationitem* a, notationitem* b, const RECREF& ctx);
    bool isResolvable(notationitem* item);
    notationitem* reresolve(notationitem* item, const RECREF& ctx);
    bool attributes(notationitem* item, int& a, int& b, int& c);
    void reanchor(notationitem* item, const RECREF& ctx);
    bool writeTokens(notationitem* item, const RECREF& ctx, int32_t capacity, uint8_t* buffer, int32_t& length);
    notationitem* makeItem(const RECREF& ctx, int32_t kind, int16_t number, notationitem* parent);
    notationitem* newRoot(bool generated);
    notationitem* createChild(notationitem* item, const RECREF& ctx, int id, int flags);
    int evaluateText(const RECREF& ctx, const uint8_t* text, int32_t start, int32_t& end, const strxxx* terminators,
                     int32_t& errorStart, int32_t& errorEnd, notationitem*& chain);
    bool writeItemChain(notationitem* item, const RECREF& ctx, int32_t capacity, uint8_t* buffer, int32_t& length,
                        bool top);
    notationitem* readPathToken(const RECREF& ctx, const uint8_t* bytes, int32_t offset, int32_t& end);
    bool pathText(bool map, const RECREF& ctx, const uint8_t* bytes, int32_t offset, int32_t& end, CALCtextOut& out);
    bool itemText(notationitem* item, const RECREF& ctx, strxxx& out);
};
CALCnotation& CALCnotationOps();
