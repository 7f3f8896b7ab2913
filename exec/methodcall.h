// methodcall: the queued object that runs one method of a class, and the executor that runs it.
//
// A call names its class (and instance, when it runs on one), the method id and index, where its
// return value goes and what its parameters are. It is queued on an execution context
// (context.h), which runs it at the head of its queue. run() binds the method's lines (through
// the library layer, services.h), then reads them one by one, looks each command up in the command
// table and calls the handler; it turns the handlers' results into its own (errnums.h): 0 the call
// stopped without finishing and resumes at its position, 1 the debugger stopped it, 11 it ended,
// 12 quit the context, 14 it was removed from its queue, anything else an error number.
//
// The call's context record (RECREF) points back to the call, so a handler that holds the record
// reaches the running call (EXECcallOf). The loop stack holds at most 10 levels; exit actions
// registered inside a reversible block run, newest first, when the call is destroyed.
//
// Liveness: every call is in the object registry with tag "QSCQ"; isValid asks the registry and
// never reads the memory behind a stale pointer.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "calc/valueref.h"
#include "core/errors.h"
#include "core/memory.h"
#include "core/queue.h"
#include "core/registry.h"
#include "core/threadrec.h"
#include "exec/heldvalue.h"

class qcontext;
class fldval;
class notationparams;
class heldparams;
class notationitem;
class qlist;
class recdef;
class methodcacheentry;
class seqnrec;
class crb;
class DMholder;
class dmtrans;

inline constexpr uint32_t EXECcallTag = REGtag("QSCQ");
inline constexpr int EXECmaxLoopDepth = 10;
// A context runs at most this many method calls at once (calls that call on, recursion): the
// next one ends with error 1065 instead of eating the memory of a runaway recursion.
inline constexpr int EXECmaxCallDepth = 1000;
// While an error handler runs, calls may go this many beyond it (a handler for that error runs).
inline constexpr int EXEChandlerCallHeadroom = 50;

// One level of the loop stack. A position of 0 or less belongs to a while loop and is the negated
// start of its while line; a positive one is the offset of the line after the opening line.
struct EXEClooplevel {
    int32_t position = 0;
    int16_t lineNumber = 0;
    uint8_t matched = 0;  // a case block found its case
    int16_t command = 0;  // the command that opened the level
    double end = 0;
    double step = 0;
    std::unique_ptr<FVALREF> variable;  // a counted loop's variable, made on first use
    std::unique_ptr<fldval> value;      // a case block's value, made on first use
};

// An exit action: runs as routine(context record, owning context, a1, a2, data) when the call
// ends, or goes to the handover object with the rest of the buffer.
using EXECexitRoutine = void (*)(const RECREF& ctx, qcontext* context, intptr_t a1, intptr_t a2,
                                 const std::vector<uint8_t>& data);

// What takes a call's exit actions at its end instead of their running then: a caller that goes
// on with what the call changed and undoes it later. Offered the actions with the key it was
// given, it answers whether it takes them; when it does, calling the function once runs them,
// newest first, in the call's owning context (which must still be there).
class EXEChandover {
public:
    virtual ~EXEChandover() = default;
    virtual bool acceptExitActions(intptr_t key, std::function<void()> runActions) = 0;
};

class methodcall : public qevent {
public:
    // A call on an instance (null: a class method) of a class; both ids start as given. A
    // requested id of 8192 or more is resolved through the library layer.
    methodcall(void* instance, void* library, int32_t classNumber, int16_t requestedId, int16_t storedId,
               int16_t index);
    static methodcall* initForClass(void* library, int32_t classNumber, int16_t id, int16_t index);
    ~methodcall() override;
    // A method calling another makes and drops a call per call: the memory of dropped calls is
    // kept for the next ones on the same thread (a few at most), rather than going back to malloc.
    static void* operator new(size_t size);
    static void operator delete(void* pointer, size_t size);

    // The queue's run of an entry: execute.
    void run() override { execute(); }
    // Runs the call once on the thread's current context and deletes it; an error result is
    // reported (not fatally).
    void execute();
    bool isReady() override { return waiting == 0; }
    qevent* clone() const override;
    bool isStartedCall() const override { return position > 0; }
    tqappfile* callLibrary() const override { return static_cast<tqappfile*>(classRef.library); }

    // Whether the pointer names a live method call.
    static bool isValid(const void* pointer);

    // The executor (see the header comment); the result holder, when given, receives the return
    // value of the commands that end a method with one.
    int run(qcontext& context, fldval* resultHolder);

    // Binds the method's lines: 0, or 1 when the call has no class (it gets an empty block). The
    // lines come from the method cache when the method has an entry there (made only when the
    // call's use-cache flag is set), else from the class record into a block of the call's own.
    int prepare();
    // Lets go of the binding (the cache entry, or the own block unless running) and clears prepared.
    void unprepare();
    // Switches the call to the method cache (true: the next line binds through the cache, unless
    // the method is a dynamic copy) or back (false: the method's entry is discarded).
    void setCached(bool cached);
    // Replaces the call's lines by a block the caller gives up (tests and editors).
    void setLines(handle&& block);
    const handle* lines() const { return bound_; }
    // The cache entry the call is bound to, or null.
    const methodcacheentry* cacheEntry() const { return entry_; }

    // The instance when it is still live, else null.
    void* getInstance() const;
    // The call's queue when it is an execution context, else the main context.
    qcontext* owningContext() const;

    // The method's parameter and local variables (kind 127 of the call's context record).
    // The definition bound with the lines (null: the method declares none).
    const recdef* variables() const { return variables_; }
    // Replaces the definition (owned from then on; tests and editors).
    void setVariables(recdef* definition);
    // A copy for the data manager (an empty one when the method declares none); from then on the
    // call's variables exist and go when the call does. Null only when memory runs out.
    recdef* copyVariables();
    bool variablesCreated() const { return variablesCreated_; }
    // Makes the call's variable group now (its definition copied from the method's, or the spare
    // variables of the method's cache entry used again), when it has none yet.
    void makeVariables();
    // A new list (the caller owns it) of the call's parameter and local variables: a row per
    // variable with its name and its value as text.
    qlist* parameterList();
    // The caller's notation parameters, when the call has them (held or not).
    const notationparams* parameterSource() const { return paramSource_; }
    // The field of an open window whose own method the call runs (null: none); the call keeps a
    // copy of the item, which names nothing once the field is gone.
    void setFieldItem(notationitem* item);
    notationitem* fieldItem() const { return fieldItem_.get(); }

    // Parameters given before the call runs: assigned through the library layer on the first run
    // (count values), copied now.
    void assignParameters(int count, fldval* const* values);
    // As assignParameters, with values that are the call's own copies already (taken over).
    void takeParameters(std::vector<std::unique_ptr<fldval>>&& values);
    // Whether values are the call's own pending parameter values (given up once assigned).
    bool holdsPendingParameters(fldval* const* values, int count) const;
    // The fields the caller's line named as its parameters (a null reference where a parameter
    // was no single field): a field-reference parameter refers to its field, not to its value.
    void takeParameterRefs(std::vector<FVALREF>&& refs) { pendingRefs_ = std::move(refs); }
    const FVALREF* parameterRef(int n) const
    {
        return n >= 1 && size_t(n) <= pendingRefs_.size() && !pendingRefs_[size_t(n) - 1].isNull()
                   ? &pendingRefs_[size_t(n) - 1]
                   : nullptr;
    }
    // The two parameters of an error handler: the error number and its text.
    void assignErrorParameters(int number, const strxxx& text);
    // The caller's notation parameters, read on the first run (the block must live until then, or
    // be held).
    void setParameterSource(const notationparams* source);
    // The object offered the exit actions at the call's end (null: none; they run then). It must
    // outlive the call, or be taken back with null first.
    void setHandover(EXEChandover* object, intptr_t key);
    // Takes a copy of the parameters that outlives the caller's block.
    void holdParameters();
    // The target item of the notation parameters, or null.
    notationitem* getCallTarget() const;

    // Appends an exit action: nothing (0) unless inside a reversible block or forced; 8129 when it
    // cannot be stored.
    int addExitAction(EXECexitRoutine routine, intptr_t a1, intptr_t a2, const uint8_t* data, int32_t length,
                      bool force);
    // Appends the action that, at the call's end, assigns the reference's value as it is now back to
    // it (inside a reversible block).
    int addDeferredAssignment(const FVALREF& ref);
    // Puts an object at the head of the call's owning context.
    void pushOnContext(qevent* object);
    // Moves the call from an instance that closes to its parent instance; true when the stored
    // method id is above 0x5fff (a dynamic method, which cannot stay).
    bool retargetFromClosingInstance();

    // Rebuilds the depth and positions of the loop stack from the lines up to the position.
    void rebuildLoopStack();

    // ---- fields ----
    THRVclassRef classRef;
    int16_t requestedId;
    int16_t storedId;
    int16_t index;
    uint8_t handlerDepth = 0;       // above 0 while running as an error handler
    uint8_t startRefused = 0;       // its first run found the chain of calls full (1065)
    ERRhandlerList handlers;           // registrations made while running as an error handler
    int32_t handledError = 0;       // the error a handler call was started for
    str255 handledText;             // and its text
    REGref<methodcall> failedCall;  // the call whose error a handler call handles
    uint8_t failedFlag = 0;         // the flag as the failing line left it
    uint8_t prepared = 0;
    // Bind through the method cache, making the method's entry: on for every stored method but the
    // dynamic copies, so that a method's lines are read and parsed once for all its calls.
    uint8_t useCache = 0;
    uint8_t running = 0;
    uint8_t paramsAssigned = 0;
    uint8_t returnByReference = 0;
    int32_t position = 0;  // offset of the next line; 0 before the first run
    int32_t lineStart = 0;
    int16_t lineNumber = 0;
    uint8_t reversible = 0;  // inside a reversible block
    RECREF contextRecord;
    std::unique_ptr<FVALREF> returnTarget;
    uint8_t valueReturned = 0;  // the method gave its return target a value
    // The values that field reference parameters given no field refer to, held for the call's
    // time.
    std::vector<std::unique_ptr<EXECheldValue>> parameterValues;
    fldval* resultHolder = nullptr;
    int16_t loopDepth = 0;
    int16_t loopHighest = 0;
    int16_t criticalDepth = 0;
    EXEClooplevel loops[EXECmaxLoopDepth + 1];  // levels 1 to 10
    uint8_t* finishedByte = nullptr;            // set to 1 when the call is destroyed
    std::function<void()> onEnd;                // called when the call is destroyed
    uint8_t waiting = 0;
    uint8_t eventSelected = 0;  // an event-selection line of this call matched its event
    // The buffer of the call's own variables as the data manager last gave it for the context
    // record (lineplans.cpp), with what it depends on.
    struct variablesMemo {
        uint64_t generation = 0;
        dmtrans* transaction = nullptr;
        DMholder* holder = nullptr;
        crb* buffer = nullptr;
        RECREF context;
    };
    variablesMemo variablesSeen;

private:
    // A run of the call's lines in progress; the destructor marks every one it finds, so that a
    // run learns, without touching the call, that a command deleted it.
    struct runMark {
        bool gone = false;
        runMark* outer = nullptr;
    };
    void buildContextRecord();
    void runExitActions();
    int firstRun(qcontext& context);
    int lineLoop(qcontext& context, runMark& mark);
    // The loop over the cache entry's parsed lines.
    int runCached(qcontext& context, runMark& mark);
    // After a line's handler (the call still live): what the loop answers, or goOnLine to run
    // the next line.
    static constexpr int goOnLine = -1;
    int afterLine(qcontext& context, int result, qeventqueue* queue, uint32_t switches, const handle* block);
    // Runs the line at lineStart of block through its handler, with what both loops do around
    // every line (the sequence log, the context's counters, afterLine).
    int runLine(qcontext& context, runMark& mark, seqnrec& line, int (*handler)(seqnrec&, RECREF&, qcontext&),
                const handle& block, qeventqueue* queue, uint32_t switches);

    void releaseVariables();
    // The values given to the call become its parameter variables' values (the library layer
    // assigns them): 0 or an error.
    int assignParameterValues(int count, fldval* const* values);

    void* instance_ = nullptr;
    uint32_t instanceSerial_ = 0;
    qcontext* depthContext_ = nullptr;  // the context whose call depth counts this call
    recdef* variables_ = nullptr;  // owned, unless it is the cache entry's (ownsVariables_ false)
    bool ownsVariables_ = true;
    bool variablesCreated_ = false;
    uint64_t variablesEntry_ = 0;  // the cache entry whose definition the variable group was made from
    runMark* runs_ = nullptr;
    void bindOwnBlock(std::unique_ptr<handle> block);
    void letGoOfBinding();
    // Lets go of a cache entry; a definition borrowed from it becomes the call's own copy first.
    void releaseEntry(methodcacheentry*& entry);

    std::unique_ptr<handle> lines_;  // the call's own block, when it is not bound to the cache
    methodcacheentry* entry_ = nullptr;
    const handle* bound_ = nullptr;  // the block the executor reads: the own one or the entry's
    // Bindings let go of while running stay until the run ends: the running line reads them.
    std::unique_ptr<handle> retired_;
    methodcacheentry* retiredEntry_ = nullptr;
    bool presetLines_ = false;
    std::vector<std::unique_ptr<fldval>> pendingParams_;
    std::vector<FVALREF> pendingRefs_;
    const notationparams* paramSource_ = nullptr;
    std::unique_ptr<notationitem> fieldItem_;
    std::unique_ptr<heldparams> heldParams_;
    struct ExitAction {
        EXECexitRoutine routine;
        intptr_t a1, a2;
        std::vector<uint8_t> data;
        std::shared_ptr<FVALREF> ref;  // a deferred assignment: the reference and its value
        std::shared_ptr<fldval> value;
    };
    std::vector<ExitAction> exitActions_;
    EXEChandover* handover_ = nullptr;
    intptr_t handoverKey_ = 0;
};

// Binds a reader to the call's line that starts at a byte offset (through its cache entry when it
// has one); false when no whole line starts there.
bool EXECreadLine(const methodcall& call, int32_t offset, seqnrec& reader);
// The running call that a context record points back to, when it is still live.
methodcall* EXECcallOf(const RECREF& ctx);
// The call queued on the context that is running now (the innermost), or null.
methodcall* EXECrunningCall(qcontext* context);
// The method of a class found by its name in one of the class's lines (0: its own methods),
// through look when it is not known yet: what look answered last for the same class, line and
// name (exactly the same text) holds until a class changes or a library closes (the method
// cache's generation), so that a method called by name in a loop is looked up once. Answers of
// look below 0 (not found) are never kept.
int EXECmethodOfName(const THRVclassRef& cls, int line, const strxxx& name, const std::function<int()>& look);
