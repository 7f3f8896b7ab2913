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

#include <cstdint>
#include <memory>
#include <vector>

#include "calc/evaluator.h"

namespace calcform {

enum class step : uint8_t {
    integer,  // the integer literal i
    number,   // the number literal d with places
    value,    // a literal of any other kind: a copy of *literal
    ref,      // a variable or column {kind, number}
    path,     // a notation path: its token bytes at paths[i .. i + n)
    cell,     // a list cell bound at preparation
    empty,    // no operand before ")": an empty character value
    binary,   // the operator code on slots slot - 1 and slot, into slot - 1
    negate,   // the unary minus on slot
    push,     // a function's operator entry at depth, its arguments from slot
    call,     // the function at depth, final or at a separator
    end,
    none,  // a step folded away while compiling
};

struct cstep {
    step kind;
    uint8_t code = 0;      // binary: the operator; push: the function id (low byte; see id)
    uint8_t final = 0;     // call: the final call (else a separator call)
    uint8_t onlyRead = 0;  // ref: only an operator reads the value (no reference pointer is seen)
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

struct cprogram {
    std::vector<cstep> steps;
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

// Runs a program on the thread's stack above base. 0 or an error; -2 when the stack is too small
// for it (nothing has run: the machine must run the stream instead). top gets the top slot.
int runProgram(const cprogram& program, calcstack& stack, int base, const RECREF& ctx, dmtrans* t, int& top);

}  // namespace calcform
