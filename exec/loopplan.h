// The plan of a compiled loop: what the loop's lines are read into when it is compiled, and the
// limits of a burst (see compiledloops.cpp, its one reader).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "calc/scalarform.h"
#include "calc/tokens.h"
#include "calc/valueref.h"
#include "core/byteorder.h"
#include "core/strings.h"

namespace loopplan {

// The variables a burst holds, at most; the list cells and current lines it reads and sets; the
// lines of a body.
constexpr int maxSlots = 16;
constexpr int maxCells = 4;
constexpr int maxLists = 4;
constexpr int maxLines = 16;
constexpr int maxArguments = 8;
// A called method run in a burst: its variables (by column) and lines, at most; the calls of a
// body.
constexpr int maxFrame = 16;
constexpr int maxCalleeLines = 8;
constexpr int maxCalls = 4;
// Rounds of one burst: after them the call makes the checks it makes after any line.
constexpr int roundsPerBurst = 4096;
// Tries at a line whose calculation has no scalar form yet (the token cache makes it on its
// second sighting) before the loop is taken to have no compiled form.
constexpr int triesBeforeGivingUp = 8;

// A variable as the loop's lines name it.
struct variableName {
    int32_t kind = 0;
    int16_t number = 0;
};

// An operand of a sum: a variable (the plan's name index), an integer literal, a list cell (the
// plan's cell index), or in a called method one of its parameters (its number).
struct operand {
    enum kind_t : uint8_t { variable, literal, cell, parameter } kind = literal;
    int index = 0;
    int32_t value = 0;
};

// A calculation that is one operand, or two joined by + or -.
struct sumForm {
    uint8_t code = 0;  // 0: a alone; TOKadd or TOKsub
    operand a, b;
};

// An operand as its tokens give it: a variable reference, an integer literal or a notation path.
struct tokenOperand {
    enum kind_t : uint8_t { variable, literal, path } kind = literal;
    int32_t refKind = 0;
    int16_t number = 0;
    int32_t value = 0;
    int32_t offset = 0, length = 0;  // a path's tokens
};

inline bool readOperand(const uint8_t* d, int32_t n, int32_t& p, tokenOperand& out)
{
    if (p >= n)
        return false;
    const uint8_t b = d[p];
    if (b >= '0' && b <= '9') {
        int64_t v = 0;
        while (p < n && d[p] >= '0' && d[p] <= '9') {
            v = v * 10 + (d[p++] - '0');
            if (v > INT32_MAX)
                return false;
        }
        // A number with a point or an exponent is no integer literal.
        if (p < n && d[p] > 0x20 && d[p] != TOKquote && d[p] != ']')
            return false;
        out.kind = tokenOperand::literal;
        out.value = int32_t(v);
        return true;
    }
    if (b != TOKpath && b != TOKlongRef && b < 0x80)
        return false;
    const int32_t size = TOKtokenSize(d, p, n, false);
    if (size <= 0 || p + size > n)
        return false;
    if (b == TOKpath) {
        out.kind = tokenOperand::path;
        out.offset = p;
        out.length = size;
        p += size;
        return true;
    }
    static const RECREF none;
    FVALREF ref;
    int32_t end = p + size;
    if (!ref.readTokens(none, d, p, end) || end != p + size || ref.item)
        return false;
    out.kind = tokenOperand::variable;
    out.refKind = ref.kind;
    out.number = ref.number;
    p = end;
    return true;
}

// The sum a token-form calculation is, when it is one; its operands as the tokens give them.
// comparison: a comparison of two operands instead (always with its code).
inline bool readSum(const uint8_t* d, int32_t n, uint8_t& code, tokenOperand& a, tokenOperand& b, bool comparison = false)
{
    int32_t p = 0;
    code = 0;
    if (!d || n <= 0 || !readOperand(d, n, p, a))
        return false;
    if (comparison && (p >= n || d[p] < TOKgt || d[p] > TOKle))
        return false;
    if (p < n && d[p] != TOKend) {
        if (!comparison && d[p] != TOKadd && d[p] != TOKsub)
            return false;
        code = d[p++];
        if (!readOperand(d, n, p, b))
            return false;
    }
    return p == n || d[p] == TOKend;
}

inline bool readsInPlace(int32_t kind)
{
    return kind == REFkindLocal || kind == REFkindClassVar || kind == REFkindInstanceVar;
}

// A line of a called method: a calculation of its own variables (operands of kind parameter
// name a column of the method's variables), assigned to one of them or, on the last line, the
// value the method returns.
struct calleeLine {
    int target = 0;  // the column assigned (0: the value returned)
    bool isSum = false;
    sumForm sum;
    CALCscalarForm* form = nullptr;
    std::vector<int> reads;  // the columns the form reads
};

// A call of a method of the running method's class made of calculations of its parameters and
// local variables, the last line returning a value: run in the burst, as the method would run,
// without a call.
struct callPlan {
    std::vector<sumForm> arguments;
    // The method, read from its cache entry (the serial of the entry it was read from).
    uint64_t calleeSerial = 0;
    bool calleeRuns = false;
    struct columnType {
        int32_t type = 0;
        uint8_t subtype = 0;
    };
    std::vector<columnType> columns;   // the method's variables, by column (from 1)
    std::vector<int> parameterColumn;  // the column each argument goes to (from 1; 0: none)
    std::vector<calleeLine> lines;
    int linesRun = 0;  // the lines a run of the method counts (every one but its Quit method line)
    callPlan() = default;
    callPlan(const callPlan&) = delete;
    callPlan& operator=(const callPlan&) = delete;
    ~callPlan() { clearLines(); }
    void clearLines()
    {
        for (calleeLine& l : lines)
            CALCfreeScalarForm(l.form);
        lines.clear();
        linesRun = 0;
    }
};

// One line of the body.
struct bodyLine {
    enum what_t : uint8_t { assign, currentLine, call, instanceCall } what = assign;
    int line = 0;
    int target = -1;  // assign, call: the variable assigned (-1: none)
    int list = -1;    // currentLine: the line's index in the plan's current-line targets
    bool isSum = false;
    sumForm sum;
    CALCscalarForm* form = nullptr;  // a calculation that is no sum: its scalar form
    sumForm compare;                 // and a comparison of two operands: those (code 0: none)
    std::vector<int> reads;          // and the variables it reads (callResult: the call's value)
    std::unique_ptr<callPlan> callee;
    // instanceCall: the method of the running instance the calculation calls by name, and the
    // calculation with the call's place taken by a variable that stands for its value.
    str255 memberName;
    std::vector<uint8_t> standIn;
};

// A read of a calculation that calls a method of the running instance: the call's value.
constexpr int callResult = -2;
// The variable that stands for the call's value in the calculation: a local variable of a number
// no method has.
constexpr int16_t standInNumber = 32767;


struct EXECloopPlan {
    uint8_t state = 0;  // 0 not made yet, SEQplanNone, SEQplanMade
    uint8_t tries = 0;
    uint16_t opener = 0;  // the line that opens the loop: For, Repeat or While with a calculation
    int endLine = 0;      // the End For, Until or End While line
    bodyLine condition;   // While and Until: the calculation tested
    std::vector<variableName> names;
    std::vector<std::vector<uint8_t>> cells;  // the paths of the list cells read
    std::vector<int> currentLines;            // the lines that set a list's current line
    std::vector<bodyLine> lines;
    uint32_t bursts = 0, leftEarly = 0;
    uint8_t refusals = 0;  // bursts that could not start, in a row
    uint32_t pause = 0;    // tries to let pass before the next
    EXECloopPlan() = default;
    EXECloopPlan(const EXECloopPlan&) = delete;
    EXECloopPlan& operator=(const EXECloopPlan&) = delete;
    ~EXECloopPlan() { clear(); }
    void clear()
    {
        for (bodyLine& l : lines)
            CALCfreeScalarForm(l.form);
        CALCfreeScalarForm(condition.form);
        condition = bodyLine{};
        lines.clear();
        names.clear();
        cells.clear();
        currentLines.clear();
    }
    int nameOf(int32_t kind, int16_t number)
    {
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i].kind == kind && names[i].number == number)
                return int(i);
        names.push_back({kind, number});
        return int(names.size()) - 1;
    }
    // The operand of a variable, literal or cell read by a line of the body; false for a variable
    // of a kind not read in place.
    bool operandOf(const uint8_t* d, const tokenOperand& t, operand& out)
    {
        switch (t.kind) {
        case tokenOperand::literal:
            out.kind = operand::literal;
            out.value = t.value;
            return true;
        case tokenOperand::variable:
            if (!readsInPlace(t.refKind))
                return false;
            out.kind = operand::variable;
            out.index = nameOf(t.refKind, t.number);
            return true;
        case tokenOperand::path:
            out.kind = operand::cell;
            out.index = int(cells.size());
            cells.emplace_back(d + t.offset, d + t.offset + t.length);
            return true;
        }
        return false;
    }
    bool sumOf(const uint8_t* d, int32_t n, sumForm& out)
    {
        tokenOperand a, b;
        if (!readSum(d, n, out.code, a, b) || !operandOf(d, a, out.a))
            return false;
        return !out.code || operandOf(d, b, out.b);
    }
    // The comparison of two operands a calculation is, when it is one.
    bool compareOf(const uint8_t* d, int32_t n, sumForm& out)
    {
        tokenOperand a, b;
        // (A path is left to the form: taken here it would be one more cell for the burst to hold.)
        if (!readSum(d, n, out.code, a, b, true) || a.kind == tokenOperand::path || b.kind == tokenOperand::path ||
            !operandOf(d, a, out.a) || !operandOf(d, b, out.b)) {
            out.code = 0;
            return false;
        }
        return true;
    }
};

}  // namespace loopplan
