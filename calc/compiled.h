// The compiled form of a prepared calculation: the stack machine's work worked out once. Internal
// to the calculation layer.
//
// Running it, integers and numbers that only operators read live as plain scalars beside the
// stack (a literal, a computed value, a variable read in place); one is written into its stack
// entry when anything else may look at it: a function call, an operator on another kind of value,
// the end.
//
// Preparing a calculation runs the stack machine over its operands and codes without values: every
// push, reduction and function call that depends only on the codes is settled then, so the
// program is the machine's own sequence of steps, each on a fixed stack slot (relative to the
// slot above the top the evaluation starts at). Steps on two literal numbers are done at once and
// their result becomes a literal. Running the program leaves every stack entry, reference slot
// and reference pointer that anything can see as the machine would: the result entry, the
// arguments of each function call and its operator entry, the errors and where they happen.
//
// Not compiled (the prepared stream then runs on the machine, as it always could): a function
// that continues elsewhere or leaves more than its result on the stack (79, 38), a fifteenth
// pending operator, and an operator whose left operand would lie below the evaluation's base.
// At run time a stack too small for the program's highest slot also takes the machine, which
// then fails at the very operand where it runs out.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "calc/evaluator.h"
#include "calc/scalarform.h"

namespace calcform {

enum class step : uint8_t {
    integer,  // the integer literal i
    number,   // the number literal d with places
    value,    // a literal of any other kind: a copy of *literal
    ref,      // a variable or column {kind, number}
    peek,     // a ref that only an operator reads (no reference pointer is seen): taken in place
    path,     // a notation path: its token bytes at paths[i .. i + n)
    cell,     // a list cell bound at preparation
    empty,    // no operand before ")": an empty character value
    binary,   // the operator code on slots slot - 1 and slot, into slot - 1
    addsub,   // binary, for + and -
    mul,      // binary, for *
    div,      // binary, for /
    compare,  // binary, for the comparisons
    logic,    // binary, for & and |
    negate,   // the unary minus on slot
    push,     // a function's operator entry at depth, its arguments from slot
    call,     // the function at depth, final or at a separator
    end,
    none,  // a step folded away while compiling
};

struct cstep {
    step kind;
    uint8_t code = 0;   // binary: the operator; push: the function id (low byte; see id)
    uint8_t final = 0;  // call: the final call (else a separator call)
    uint8_t operatorsOnly = 0;  // path: only operators read it (no reference pointer is seen)
    uint16_t cache = 0;  // path read only by operators: its place in the per-step caches, given in compile order
    int16_t slot = 0;
    int16_t depth = 0;     // push, call
    int16_t top = 0;       // call: the top slot at the call
    uint16_t id = 0;       // push: the function id
    int32_t position = 0;  // push, call: the stream position the machine would be at
    int32_t i = 0;         // integer; ref kind; path offset; cell row; call: the slot of its first argument
    int32_t n = 0;         // ref number; path length; cell column; number places
    double d = 0;
    const void* p = nullptr;  // value: the literal (a calcentry); cell: the list
};

// An integer or number that stands for a stack entry while only operators use it. An integer
// keeps its value as a double too, with no places, so that the number operators read both alike.
struct scalar {
    enum : uint8_t { none, integer, number };
    double d;
    int32_t i;
    uint8_t kind;
    uint8_t places;
    // The second word (i, kind, places) is written and copied whole, and d on its own: a copy
    // read in wider or narrower pieces than the writes just before it waits for them to reach
    // memory, which in a loop of calculations costs more than the arithmetic.
    scalar() = default;
    scalar(const scalar& o) { copy(o); }
    scalar& operator=(const scalar& o)
    {
        copy(o);
        return *this;
    }
    void setInteger(int32_t v)
    {
        d = v;
        setTail(v, integer, 0);
    }
    void setNumber(double v, int p)
    {
        d = v;
        setTail(0, number, uint8_t(p & 31));
    }

private:
    void copy(const scalar& o)
    {
        d = o.d;
        std::memcpy(&i, &o.i, sizeof(uint64_t));
    }
    void setTail(int32_t v, uint8_t k, uint8_t p)
    {
        const uint64_t tail = uint64_t(uint32_t(v)) | uint64_t(k) << 32 | uint64_t(p) << 40;
        std::memcpy(&i, &tail, sizeof tail);
    }
};

static_assert(sizeof(scalar) == 16 && offsetof(scalar, i) == 8 && offsetof(scalar, kind) == 12 &&
              offsetof(scalar, places) == 13 && std::endian::native == std::endian::little);

// A plain integer or number as a scalar; false for anything else.
inline bool scalarOf(const fldval* stored, scalar& v)
{
    int32_t i;
    double d;
    int subtype;
    if (!stored)
        return false;
    if (stored->plainInteger(i))
        v.setInteger(i);
    else if (stored->plainNumber(d, subtype))
        v.setNumber(d, subtype);
    else
        return false;
    return true;
}

// A program whose every value is an integer or a number (literals, variables read in place,
// arithmetic, comparisons, & and |, the unary minus) runs first as scalar steps, without the
// stack: each operator takes its right operand from the next slot, from a literal or from a
// variable directly. A variable that is not a plain integer or number there, or a division by
// zero, ends that run unfinished (nothing it did is seen) and the program runs as usual.
enum class sop : uint8_t { load, addsub, mul, div, compare, logic, negate, end };
enum class sfrom : uint8_t { slot, literal, peek };

// The case a scalar step takes: its operation with its kind of operand.
constexpr uint8_t scalarDispatch(sop op, sfrom from) { return uint8_t(uint8_t(op) * 3 + uint8_t(from)); }

struct sstep {
    sop op;
    uint8_t dispatch = 0;      // scalarDispatch(op, from)
    uint8_t code = 0;          // an operator's code
    sfrom from = sfrom::slot;  // load and the operators: where the (right) operand comes from
    uint8_t slot = 0;          // the slot written (an operator's left operand); end: the result's
    int16_t number = 0;        // peek: the variable's number
    int32_t kind = 0;          // peek: the variable's kind
    scalar literal{};
};

struct cprogram {
    std::vector<cstep> steps;
    std::vector<sstep> scalarSteps;  // empty: the program does not run on scalars alone
    std::vector<std::unique_ptr<calcentry>> literals;
    std::vector<uint8_t> paths;
    int16_t highestSlot = -1;  // the highest slot the machine would touch
    int16_t resultSlot = -1;   // the top slot at the end (-1: no result entry)
    int32_t end = 0;           // the stream position where the machine stops
    bool calls = false;        // the program calls functions
};

// Programs whose slots all fit this many scalars keep integers and numbers out of the stack's
// entries while only operators use them.
inline constexpr int compiledScalars = 32;

// The program of a prepared stream (its operands and codes, up to and including the closing code
// 0), or null when it cannot be compiled.
cprogram* compilePrepared(const uint8_t* stream, int32_t length);
cprogram* copyProgram(const cprogram& program);

// The prepared stream of a token-form calculation that reads the same in every context (its
// operands literals, references by kind and number, and notation paths read as it runs), with
// its program; null when it has names stored as text or cannot be prepared (prepared.cpp).
handle* prepareTokens(const uint8_t* stream, int32_t length);

// The thread's cache of token-form calculations (tokencache.cpp): a calculation evaluated again
// from the same place runs its program instead of the stack machine. An entry is found by the
// stream's address and length and used only when the bytes there are still those it was made
// from, compared in full; the program depends on nothing but those bytes. A calculation seen for
// the first time is only noted (its hash), so one evaluated once costs no preparation.
struct tokenEntry;
// The entry holding the program of a whole token stream, held (not replaced) until released;
// null when there is none to run.
tokenEntry* holdTokenProgram(const uint8_t* stream, int32_t length);
const cprogram& programOf(const tokenEntry& entry);
void releaseTokenProgram(tokenEntry* entry);
// Whether the calling thread uses the cache (on at start; tests turn it off to run the machine).
void useTokenCache(bool on);

// A path of the running instance's members and calls that only operators read keeps its chain
// per step and context (program.cpp): whether the calling thread does (on at start; tests run
// both ways), and what it did since the last reset: chains kept, runs that were lent one.
struct heldChainCounts {
    int kept = 0;
    int lent = 0;
    int onOwner = 0;  // lent runs that called on the held owner of the chain's call
};
void useHeldChains(bool on);
heldChainCounts heldChainsSeen(bool reset);

// Runs a program on the thread's stack above base. 0 or an error; -2 when the stack is too small
// for it (nothing has run: the machine must run the stream instead). top gets the top slot.
int runProgram(const cprogram& program, calcstack& stack, int base, const RECREF& ctx, dmtrans* t, int& top);
// Runs a program's scalar steps (the stack's top is the base): true with the result set, false
// when the program must run as usual (nothing was changed).
bool runScalarSteps(const cprogram& program, calcstack& stack, const RECREF& ctx, dmtrans* t, fldval& result);
// As runScalarSteps, with each variable read through read (scalarform.h) rather than the data
// manager.
bool runScalarStepsFrom(const cprogram& program, CALCplainRead read, void* source, fldval& result);
// The scalar steps with the k-th variable they read (in step order) given as operands[k].
bool runScalarStepsOn(const cprogram& program, const scalar* const* operands, scalar& result);

}  // namespace calcform
