// What calculations ask of the layers above them: the notation (items, paths and their text), the
// SQL layer's texts, external functions, the library, instance and method layers behind a context
// record, the contexts and class formats behind the variable table, the data manager that reads
// and assigns variables, and the tokenizers and showers of SQL text and command parameter lists.
//
// calc/ holds the calculation layer: tokens.h (TOK*: the token stream and packed item lists),
// tokenizer.h (text to tokens), detokenizer.h (tokens to text), tokentext.h (a value's text as
// tokens), paramlists.h (command parameter lists by syntax kind: paramlists.cpp, paramtext.cpp),
// evaluator.h (CALC*: the evaluator, evaluator.cpp; the prepared form, prepared.cpp; SQL text
// assembly, sqltext.cpp), builtins.h (the built-in functions: builtins.cpp and functions_*.cpp,
// binary differences in bindiff.h), constants.h (named constants), valueref.h (RECREF, FVALREF,
// REF*: value references and method context records), fieldref.h (field references of values
// and record buffers), calcbuf.h (calcbuf, stored calculations; column type facts, DM*),
// vartable.h (VART*, DM*: the variable table, vartable.cpp; the built-in groups, vargroups.cpp;
// the name and reference resolver, resolver.cpp),
// listhold.h (LST*hold*: list holds), calctexts.h (numbered texts and locale characters),
// operands.h (how the evaluator and the prepared form read operands; internal) and errnums.h
// (CALCerr*: error numbers several files share).
//
// The layers above fill one CALCservices at start-up (in each providing folder's provides.cpp,
// which app/startup.cpp calls in layer order; tests register fakes) and register it with
// CALCsetServices. A member left empty means the layer is not there, and the calculation layer
// behaves as a program without it would: no name resolves, every notation path is "not notation"
// (error 835), no item is ever bound, no library is open, no instance or method call is valid,
// there is one context, a reference reads as an empty character value and cannot be assigned, the
// text an embedded calculation gives SQL text is taken as it stands, a parameter list that needs
// its layer is refused (error 806) or shows nothing, and the built-in functions answer as each
// member below states. It never invents an answer the missing layer would give.
//
// Registration happens before other threads start; afterwards the table is only read.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class strxxx;
class notationitem;
class recdef;
class fldval;
class qlist;
class qcontext;
class dmtrans;
class CALCtextOut;
class DMvarIter;
class handle;
struct RECREF;
struct FVALREF;
struct vargroup;
struct VARTtable;
struct tokbuf;

// The flags of CALCnotationServices::createChild.
inline constexpr int CALCchildChecked = 1;
inline constexpr int CALCchildGenerated = 2;

// ---- the notation ---------------------------------------------------------------------------
// Notation items and paths. CALCnotation (below) gives the answer of a program without notation
// for every member left empty.
struct CALCnotationServices {
    // From notation/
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
    // Later from notation/ (an item's three attribute numbers). Empty: false.
    std::function<bool(notationitem*, int& a, int& b, int& c)> attributes;
    // From notation/
    std::function<void(notationitem*, const RECREF&)> reanchor;
    // Writes the item's own notation tokens; false (length 0) when they do not fit.
    std::function<bool(notationitem*, const RECREF&, int32_t capacity, uint8_t*, int32_t& length)> writeTokens;
    // An item for (context, kind, number) under an optional parent; a new root; a child by id
    // (flags: CALCchildChecked refuses ids the item does not accept, CALCchildGenerated marks the
    // child as a step the path did not name).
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
    // Whether the chain of the 0x7E token at offset depends on nothing but the context it is read
    // in (the running instance's members and calls), so that a chain read once may serve later
    // evaluations in the same context. Empty: false.
    std::function<bool(const uint8_t*, int32_t offset, int32_t end)> pathReadsOnlyContext;
    // The text (or, with map set, the token map) of the 0x7E token at offset; false when unreadable.
    std::function<bool(bool map, const RECREF&, const uint8_t*, int32_t offset, int32_t& end, CALCtextOut&)> pathText;
    // The text of an item chain.
    std::function<bool(notationitem*, const RECREF&, strxxx&)> itemText;
    // The value of an item chain that stands for no variable or column: what a property holds or
    // a method answers (the method runs). False when there is no notation.
    std::function<bool(notationitem*, const RECREF&, fldval& out)> chainValue;
    // For a chain that calls a member of the running instance ($cinst.$m(...)): the item the
    // call runs on, resolved in the context and owned by the caller, so that callOwnerValue may
    // run the call on it again while the context names the same call and instance. Null for any
    // other chain. Empty: null.
    std::function<notationitem*(notationitem* chain, const RECREF&)> resolveCallOwner;
    // The chain's value (as chainValue gives it) with its call run on that owner; false when
    // either is not a live item or there is no notation.
    std::function<bool(notationitem* owner, notationitem* chain, const RECREF&, fldval& out)> callOwnerValue;
    // Assigns a value through an item chain that stands for no variable or column (a property,
    // or a variable the chain reaches only when it runs). False when there is no notation.
    std::function<bool(notationitem*, const RECREF&, fldval& value)> assignChain;
    // The list cell a chain reads when it resolves in the context to a column, at the current
    // line, of a list that a variable holds directly: the variable (its context, kind and number),
    // the list and the column. False for any other chain, and for a list with a table instance or
    // a smart list (they may answer a name before the columns do). Empty: no chain is a cell.
    std::function<bool(notationitem*, const RECREF&, RECREF& holder, int32_t& kind, int16_t& number, qlist*& list,
                       int& column)>
        listCellOf;
    // For a cell of an item-reference column of a list (the item, or what it resolves to in the
    // context): a copy of the item the cell refers to, owned by the caller; null for any other
    // item. Empty: no item is such a cell.
    std::function<notationitem*(notationitem*, const RECREF&)> cellReferredItem;
    // The texts inside the data of one item of a 0x7E path carried over to OS bytes in place (the
    // length never changes): names whole, the calculations inside computed names and parameter
    // lists walked as calculations. 0; 25265 for an item kind that carries no text (its bytes stay);
    // 25264 when the data cannot be walked. Empty: names (kinds 1 and 4) are converted byte for
    // byte and every other item is copied, since only the notation can read what it holds.
    std::function<int(const RECREF&, int kind, uint8_t* data, int32_t length)> recodePathItem;

    // From windows/
    // ---- the fields behind the items
    // Mouse information of a kind relative to a window item (null: the window under the mouse;
    // noWindow: none) for function 92. Empty: the integer 0.
    std::function<void(const RECREF& ctx, int kind, bool noWindow, notationitem* window, fldval& out)> mouseInfo;
};

// ---- the name resolver and the SQL layer's texts ----------------------------------------------
struct CALCresolver {
    // From calc/ (the resolver, dmresolver in vartable.h; the layers above calc may call it
    // directly)
    // A name (internal set) to a reference in the context; flag also accepts a file class name.
    std::function<bool(const RECREF& ctx, const strxxx& name, FVALREF& ref, bool flag, bool create)> resolveName;
    // The name of a reference ("#???" when its target is missing); qualify prefixes the group's name.
    std::function<void(const FVALREF& ref, bool qualify, bool notation, strxxx& out)> getRefName;
    // The record definition of a kind in a context; owned tells the caller to free it.
    std::function<recdef*(const RECREF& ctx, int32_t kind, bool& owned)> findRefTarget;
    // The column type of a referenced variable: false for an unresolvable one.
    std::function<bool(const FVALREF& ref, int32_t& type, int& subtype, int32_t& length)> getRefType;

    // From sql/ (sql/textfunctions.h)
    // ---- the SQL layer's texts
    // The SQL texts of functions 87 to 91 and 100 from the packed column list in value, which the
    // text replaces; 0 or an error. Empty: an empty text.
    std::function<int(int function, const RECREF& ctx, fldval& value)> sqlColumnText;
    // The SQL module's text function (81), in place. Empty: the value stays as character.
    std::function<void(const RECREF& ctx, fldval& value)> sqlTextFunction;
    // SQL system information 130 to 139 (function 42): 0, 1 or an error that is also the thread's
    // error code. Empty: an empty text.
    std::function<int(int number, const RECREF& ctx, fldval& out)> sqlSystemInfo;
    // From sql/ (sql/sqlops.h)
    // The keywords of the search syntax (texts 22100 and on): an upper-case word's code and
    // whether it takes an operand, and a code's word. Empty: clauses are refused (806) and a
    // stored clause shows its code.
    std::function<bool(const strxxx& word, int& code, bool& takesOperand)> sqlKeyword;
    std::function<bool(int code, strxxx& out)> sqlKeywordText;

    // From sql/ (sql/sqltokens.h)
    // The text (or token map) of SQL text in its stored form (syntax kind 32). Empty: nothing is
    // shown.
    std::function<void(const RECREF& ctx, const uint8_t* tokens, int32_t length, CALCtextOut& out)> sqlShower;
};

// ---- external code and components ------------------------------------------------------------
// The name of routine n of a group (empty when none) and the number of a name (0 when none).
struct CALCexternal {
    // From external/ (external functions, by their declared number)
    std::function<void(int32_t number, strxxx& out, int group)> functionName;
    std::function<int32_t(const strxxx& name, int group)> functionNumber;
    // Runs the external routine of that name (function 84); it reads its arguments through
    // CALCgetExternalArg (builtins.h). 0 or its error. Empty: a routine has no name, and the call
    // gives an empty character value.
    std::function<int(const RECREF& ctx, const strxxx& name)> callRoutine;
    // From external/
    // String 31020 of a component library file, read without running the library. Empty, or
    // false: the version is an empty text.
    std::function<bool(const strxxx& file, strxxx& out)> componentVersionText;
};

// A web client frame handed to the server as if it had come from a client (function 173).
struct CALCframe {
    int messageType = 0;
    int32_t value = 0;
    const uint8_t* name = nullptr;
    int32_t nameLength = 0;
    const uint8_t* payload = nullptr;
    int32_t payloadLength = 0;
    std::string* reply = nullptr;  // receives the reply frame (empty when there is none)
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
    // From exec/
    std::function<bool(void* owner)> libraryIsOpen;
    // Later from library/ (a library's calculation-error flag and its naming rule). Empty: calculation errors
    // are raised and names are not qualified.
    // The calculation-error flag of an open library.
    std::function<bool(void* library)> calcErrorFlag;
    // From exec/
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
    // Later from library/ (a library's per-library name text). Empty: names are not qualified.
    // Whether names shown from this library's code are qualified with their group's name (its
    // per-library name text is empty).
    std::function<bool(void* library)> qualifyNames;

    // From server/ (the web-service hook task). Empty: 1721.
    // ---- the web client server and its hook task
    // A hook call of a kind with a value to the web-service hook task, run at once on the main
    // thread or queued to it; the value may come back changed. 1721 when no hook task is
    // registered. Empty: 1721.
    std::function<int(int kind, fldval& value)> hookCall;
    // From server/
    // A web client frame processed as if it had arrived from a client; its reply frame goes into
    // the frame's reply. Empty: nothing is done.
    std::function<void(const CALCframe& frame)> takeFrame;
};

// ---- the method and library layers behind the variable table (vartable.h) ---------------------
// Empty: one context, no definitions from class formats.
struct VARTservices {
    // From exec/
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
    // Later from library/ (a library's case rule for names). Empty: names compare without regard to case.
    // Whether a library compares names without regard to case.
    std::function<bool(void* library)> ignoresCase;
    // Later from library/ (a library's preference for upper-case names). Empty: names as written.
    // Whether a library's variable names are made upper case when they are defined.
    std::function<bool(void* library)> upperCaseNames;
    // From exec/
    // Writes a definition into its owner (class, task or instance variables, a method's locals,
    // a file class); 0 or an error.
    std::function<int(const RECREF& ctx, int32_t kind, int method, int line, recdef& def)> storeDef;
    // From datafile/
    // Frees the value holders of a group that goes away (the transactions' record buffers).
    std::function<void(vargroup& group)> freeHolders;
};

// ---- the data manager (evaluator.h) ---------------------------------------------------------
// Empty: a reference reads as an empty character value and cannot be assigned.
// Assigns into the column the reference names itself, never through a reference the column holds
// (an item reference variable given what it refers to).
inline constexpr int CALCassignIntoColumn = 2;
// The value is a calculation's result on its way out: an object it owns may move into the column.
inline constexpr int CALCassignTakesValue = 4;

struct CALCdata {
    // The value of a referenced variable or column, as stored (storage may be shared).
    std::function<void(dmtrans*, const FVALREF& ref, fldval& out)> read;
    // The stored value of a referenced variable or column, to be read in place, when reading it
    // is nothing but assigning that value (no method or calculation runs, nothing is loaded);
    // null otherwise, and the evaluator reads it through read. Optional. A plain function: it is
    // called for every variable a calculation reads.
    const fldval* (*peek)(dmtrans*, const FVALREF& ref) = nullptr;
    // Flags: CALCassignIntoColumn, CALCassignTakesValue.
    std::function<int(dmtrans*, const FVALREF& ref, fldval& value, int flags)> assign;
    // Whether a reference names a list cell that preparation may bind: the list, row, column.
    std::function<bool(const FVALREF& ref, qlist*& list, int32_t& row, int& column)> bindListCell;
    // The list a reference names where it is held (its current line may be moved); null when
    // it names none or the list cannot be reached in place. Empty: none is.
    std::function<qlist*(const FVALREF& ref)> listInPlace;
    // The cell of a bound list when the list is still valid; false when it is gone.
    std::function<bool(qlist* list, int32_t row, int column, fldval& out)> readListCell;
    // Records an error as the transaction's pending error, with priority.
    std::function<void(dmtrans*, int error)> setPendingError;
    // A name stored as text (kinds 119, 123) looked up in the record definition that holds the
    // kind: false when no definition holds it (reading stops there); otherwise true, with number
    // 0 when the definition has no column of that name (the operand reads as that reference).
    std::function<bool(const RECREF& ctx, int32_t kind, const strxxx& name, int16_t& number)> findName;

    // What the built-in functions ask of the thread's data manager record. Empty: there is no
    // current list (functions 40, 41 and 79 then total nothing), the current data file has no
    // segments (function 42 gives empty names), and there is no lookup file (function 80 fails
    // with 2889).
    std::function<bool(dmtrans*, FVALREF& out)> currentList;
    // Row contexts (rowcontext.h): keeps a standing context in the transaction, where every read
    // of a reference asks the standing contexts first, newest first. Answers the handle to pop
    // (null when none could be kept). Empty: a calculation evaluated for a row reads the
    // variables themselves.
    std::function<void*(dmtrans*, DMvarIter& context)> pushRowContext;
    std::function<void(dmtrans*, void* handle)> popRowContext;
    // The file name of segment n (1 to 10) of the current data file; false when there is none.
    std::function<bool(dmtrans*, int segment, strxxx& out)> segmentName;
    // A value of the application's lookup files: the file by name (the first when empty), the
    // record found by the key, the column. 0, the value undefined when no record matches; 2889
    // when there is no such lookup file.
    std::function<int(const RECREF& ctx, const strxxx& file, fldval& key, int column, fldval& out)> lookup;
    // The root object's system values (function 42 for numbers the platform does not know);
    // false when it has none of that number.
    std::function<bool(const RECREF& ctx, int number, fldval& out)> rootSystemValue;
};

// ---- SQL text and command parameter lists -----------------------------------------------------
// The tokenizer of SQL text with bind references (kind 32), from the SQL layer. Empty: a kind-32
// parameter cannot be tokenized. (The text an embedded calculation gives is never tokenized again.)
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
    // Later from external/
    CALCexternal external;
    REFservices references;
    VARTservices variables;
    // From datafile/
    CALCdata data;
    // From sql/ (sql/sqltokens.h)
    CALCsqlTokenizer sqlTokenizer;
    // From calc/
    TOKparamListTokenizer paramListTokenizer;
    TOKparamListShower paramListShower;
};
void CALCsetServices(CALCservices s);
// The table is made once and never moves: a reference to it or to a part stays valid.
const CALCservices& CALCserviceTable();
// Fills the members the calculation layer provides, in the value and rows layers' tables and its
// own (calc/provides.cpp).
void CALCprovideServices();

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
    bool pathReadsOnlyContext(const uint8_t* bytes, int32_t offset, int32_t end);
    bool pathText(bool map, const RECREF& ctx, const uint8_t* bytes, int32_t offset, int32_t& end, CALCtextOut& out);
    bool itemText(notationitem* item, const RECREF& ctx, strxxx& out);
    bool chainValue(notationitem* item, const RECREF& ctx, fldval& out);
    notationitem* resolveCallOwner(notationitem* chain, const RECREF& ctx);
    bool callOwnerValue(notationitem* owner, notationitem* chain, const RECREF& ctx, fldval& out);
    bool assignChain(notationitem* item, const RECREF& ctx, fldval& value);
    bool listCellOf(notationitem* item, const RECREF& ctx, RECREF& holder, int32_t& kind, int16_t& number,
                    qlist*& list, int& column);
    notationitem* cellReferredItem(notationitem* item, const RECREF& ctx);
};
CALCnotation& CALCnotationOps();
