// The compiler of prepared calculations: see compiled.h. It walks a prepared stream as the stack
// machine reads it (evaluator.cpp) and records, instead of doing, what the machine would do;
// program.cpp runs the program.
#include "calc/compiled.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "calc/operands.h"
#include "calc/operators.h"
#include "calc/tokens.h"

namespace calcform {

namespace {

std::atomic<uint32_t> nextCachePlace{0};

// Functions the program cannot stand for: 79 sends the machine back to an earlier position, 38
// may leave a value above its result between separators.
bool continuesElsewhere(int id) { return id == 79 || id == 38; }

bool isFunction(int code) { return code > 14 && code != TOKsep && code != TOKneg; }

// A literal's scalar when it is a plain integer or number (what the stack's fast paths give).
bool scalarOf(const calcentry& v, int32_t& i, double& d, int& places, bool& integer)
{
    int subtype;
    if (v.plainInteger(i)) {
        integer = true;
        return true;
    }
    if (v.plainNumber(d, subtype)) {
        places = subtype;
        integer = false;
        return true;
    }
    return false;
}

// Whether, until the slot of the read at step k is written again, only operators read it: then no
// function sees its reference and its value may stay a scalar beside the stack.
bool onlyOperatorsRead(const std::vector<cstep>& steps, size_t k, int resultSlot)
{
    const int slot = steps[k].slot;
    for (size_t j = k + 1; j < steps.size(); ++j) {
        const cstep& s = steps[j];
        switch (s.kind) {
        case step::binary:
            if (s.slot - 1 == slot)
                return true;  // read, and written with the result
            break;
        case step::negate:
            if (s.slot == slot)
                return true;
            break;
        case step::call:
            if (s.i <= slot)
                return false;
            break;
        case step::end: return slot != resultSlot;
        case step::push: break;
        default:
            if (s.slot == slot)
                return true;  // written again
            break;
        }
    }
    return true;
}

sop scalarOperator(step kind)
{
    switch (kind) {
    case step::addsub: return sop::addsub;
    case step::mul: return sop::mul;
    case step::div: return sop::div;
    case step::compare: return sop::compare;
    case step::logic: return sop::logic;
    default: return sop::end;
    }
}

// The scalar steps of a program (its steps' kinds set), when it has them: a literal or variable
// that the next step's operator takes as its right operand goes into that operator. Each slot
// read must have been written by an earlier scalar step, else the steps would read what the stack
// holds: an operand taken into its operator leaves its slot unwritten.
void makeScalarSteps(cprogram& program)
{
    if (program.calls || program.resultSlot < 0 || program.highestSlot >= compiledScalars)
        return;
    bool written[compiledScalars] = {};
    auto wasWritten = [&](int slot) { return slot >= 0 && slot < compiledScalars && written[slot]; };
    std::vector<sstep> out;
    const std::vector<cstep>& steps = program.steps;
    for (size_t k = 0; k < steps.size(); ++k) {
        const cstep& c = steps[k];
        if (c.slot < 0 || c.slot >= compiledScalars)
            return;
        sstep s{sop::load};
        switch (c.kind) {
        case step::integer:
        case step::number:
        case step::peek: {
            if (c.kind == step::integer)
                s.literal.setInteger(c.i);
            else if (c.kind == step::number)
                s.literal.setNumber(c.d, c.n);
            else {
                s.kind = c.i;
                s.number = int16_t(c.n);
            }
            s.from = c.kind == step::peek ? sfrom::peek : sfrom::literal;
            const cstep* next = k + 1 < steps.size() ? &steps[k + 1] : nullptr;
            if (next && scalarOperator(next->kind) != sop::end && next->slot == c.slot) {
                s.op = scalarOperator(next->kind);
                s.code = next->code;
                s.slot = uint8_t(c.slot - 1);
                if (!wasWritten(c.slot - 1))
                    return;
                written[c.slot] = false;
                ++k;
            } else {
                s.slot = uint8_t(c.slot);
                written[c.slot] = true;
            }
            break;
        }
        case step::addsub:
        case step::mul:
        case step::div:
        case step::compare:
        case step::logic:
            if (!wasWritten(c.slot - 1) || !wasWritten(c.slot))
                return;
            s.op = scalarOperator(c.kind);
            s.code = c.code;
            s.slot = uint8_t(c.slot - 1);
            break;
        case step::negate:
            if (!wasWritten(c.slot))
                return;
            s.op = sop::negate;
            s.slot = uint8_t(c.slot);
            break;
        case step::end:
            if (!wasWritten(program.resultSlot))
                return;
            s.op = sop::end;
            s.slot = uint8_t(program.resultSlot);
            s.dispatch = scalarDispatch(s.op, s.from);
            out.push_back(s);
            program.scalarSteps = std::move(out);
            return;
        default: return;
        }
        s.dispatch = scalarDispatch(s.op, s.from);
        out.push_back(s);
    }
}

class compiler {
public:
    compiler(const uint8_t* d, int32_t end) : d_(d), end_(end), program_(new cprogram) {}

    cprogram* run();

private:
    struct pending {
        int code;
        int16_t valueIndex;
    };

    bool operand(int32_t& p, int slot, int& code);
    bool reduce(int incoming, int32_t p);
    bool push(int code, int32_t p);
    void emit(const cstep& s, int slot);
    void emitLiteral(int slot, bool integer, int32_t i, double d, int places);
    bool fold(int code, int vi);
    bool foldNegate(int slot);
    void forgetFrom(int slot);
    void read(int slot);

    const uint8_t* d_;
    int32_t end_;
    std::unique_ptr<cprogram> program_;
    pending ops_[15] = {};
    int depth_ = 0;
    int top_ = -1;
    // For each slot: the step that wrote a number literal into it that nothing has read yet (it
    // may be folded into an operator), and the step that wrote a literal of any kind that nothing
    // has read yet (when the slot is written again before any read, that step is dropped: the
    // machine's stack holds the same afterwards either way). -1 for none.
    std::vector<int> literalAt_;
    std::vector<int> unreadAt_;
};

void compiler::forgetFrom(int slot)
{
    for (size_t s = size_t(std::max(slot, 0)); s < literalAt_.size(); ++s)
        literalAt_[s] = unreadAt_[s] = -1;
}

// Appends a step that writes slot (-1: none).
void compiler::emit(const cstep& s, int slot)
{
    program_->steps.push_back(s);
    if (slot < 0)
        return;
    if (size_t(slot) >= literalAt_.size()) {
        literalAt_.resize(size_t(slot) + 1, -1);
        unreadAt_.resize(size_t(slot) + 1, -1);
    }
    int& unread = unreadAt_[size_t(slot)];
    if (unread >= 0)
        program_->steps[size_t(unread)].kind = step::none;
    bool literal = s.kind == step::integer || s.kind == step::number;
    unread = literal || s.kind == step::value || s.kind == step::empty ? int(program_->steps.size()) - 1 : -1;
    literalAt_[size_t(slot)] = literal ? int(program_->steps.size()) - 1 : -1;
}

// A step reads slot: its writer stays, and its literal is no longer free to fold.
void compiler::read(int slot)
{
    if (slot >= 0 && size_t(slot) < literalAt_.size())
        literalAt_[size_t(slot)] = unreadAt_[size_t(slot)] = -1;
}

void compiler::emitLiteral(int slot, bool integer, int32_t i, double d, int places)
{
    cstep s{integer ? step::integer : step::number};
    s.slot = int16_t(slot);
    s.i = i;
    s.d = d;
    s.n = places;
    emit(s, slot);
}

// Reads one operand as the machine's prepared-form reader does, and the code after it; the
// operand becomes a step on the slot. True when a value was produced.
bool compiler::operand(int32_t& p, int slot, int& code)
{
    bool produced = false;
    const int32_t ptr = int32_t(sizeof(void*));
    if (p < end_) {
        uint8_t tag = d_[p];
        if (tag == '2' && p + 1 + ptr <= end_) {
            const calcentry* v = readHost<const calcentry*>(d_ + p + 1);
            int32_t i = 0;
            double x = 0;
            int places = 0;
            bool integer = false;
            if (scalarOf(*v, i, x, places, integer)) {
                emitLiteral(slot, integer, i, x, places);
            } else {
                auto copy = std::make_unique<calcentry>();
                copy->assign(*v);
                copy->makeOwnCopy();
                cstep s{step::value};
                s.slot = int16_t(slot);
                s.p = copy.get();
                program_->literals.push_back(std::move(copy));
                emit(s, slot);
            }
            p += 1 + ptr;
            produced = true;
        } else if (tag == '1' && p + 7 <= end_) {
            cstep s{step::ref};
            s.slot = int16_t(slot);
            s.i = readHost<int32_t>(d_ + p + 1);
            s.n = readHost<int16_t>(d_ + p + 5);
            emit(s, slot);
            p += 7;
            produced = true;
        } else if (tag == '0' && p + 5 <= end_) {
            int32_t n = readHost<int32_t>(d_ + p + 1);
            if (n < 0 || p + 5 + n > end_)
                return false;
            cstep s{step::path};
            s.slot = int16_t(slot);
            s.i = int32_t(program_->paths.size());
            s.n = n;
            program_->paths.insert(program_->paths.end(), d_ + p + 5, d_ + p + 5 + n);
            emit(s, slot);
            p += 5 + n;
            produced = true;
        } else if (tag == '3' && p + 7 + ptr <= end_) {
            cstep s{step::cell};
            s.slot = int16_t(slot);
            s.p = readHost<qlist*>(d_ + p + 1);
            s.i = readHost<int32_t>(d_ + p + 1 + ptr);
            s.n = readHost<uint16_t>(d_ + p + 5 + ptr);
            emit(s, slot);
            p += 7 + ptr;
            produced = true;
        }
    }
    if (p >= end_) {
        code = 0;
        return produced;
    }
    uint8_t b = d_[p++];
    if (b == TOKfunction16) {
        code = p + 2 <= end_ ? readHost<uint16_t>(d_ + p) : 0;
        p += 2;
    } else
        code = b;
    return produced;
}

// A binary operator on two literals is done now, as the machine would do it; not a division by
// zero, whose outcome depends on the library at run time.
bool compiler::fold(int code, int vi)
{
    if (size_t(vi) >= literalAt_.size() || literalAt_[size_t(vi - 1)] < 0 || literalAt_[size_t(vi)] < 0)
        return false;
    cstep& a = program_->steps[size_t(literalAt_[size_t(vi - 1)])];
    cstep& b = program_->steps[size_t(literalAt_[size_t(vi)])];
    bool zero = b.kind == step::integer ? b.i == 0 : b.d == 0;
    if (code == TOKdiv && zero)
        return false;
    calcentry l, r;
    if (a.kind == step::integer)
        l.putLong(a.i);
    else
        l.putNum(a.d, a.n);
    if (b.kind == step::integer)
        r.putLong(b.i);
    else
        r.putNum(b.d, b.n);
    if (applyOperator(RECREF{}, code, l, r) != 0)
        return false;
    int32_t i = 0;
    double x = 0;
    int places = 0;
    bool integer = false;
    if (!scalarOf(l, i, x, places, integer))
        return false;
    // The left literal gives way to the result; the right one stays written, as the machine leaves
    // it, but no longer folds.
    a.kind = step::none;
    unreadAt_[size_t(vi - 1)] = -1;
    literalAt_[size_t(vi)] = -1;
    emitLiteral(vi - 1, integer, i, x, places);
    return true;
}

bool compiler::foldNegate(int slot)
{
    if (size_t(slot) >= literalAt_.size() || literalAt_[size_t(slot)] < 0)
        return false;
    cstep& a = program_->steps[size_t(literalAt_[size_t(slot)])];
    calcentry v;
    if (a.kind == step::integer)
        v.putLong(a.i);
    else
        v.putNum(a.d, a.n);
    negate(v);
    int32_t i = 0;
    double x = 0;
    int places = 0;
    bool integer = false;
    if (!scalarOf(v, i, x, places, integer))
        return false;
    a.kind = step::none;
    unreadAt_[size_t(slot)] = -1;
    emitLiteral(slot, integer, i, x, places);
    return true;
}

// The machine's reduction with an incoming code, as steps. False when it cannot be compiled.
bool compiler::reduce(int incoming, int32_t p)
{
    while (depth_ > 0) {
        pending& op = ops_[depth_];
        if (!reduces(incoming, op.code))
            return true;
        if (op.code == TOKopen) {
            --depth_;
            if (incoming == TOKclose)
                return true;
            continue;
        }
        if (op.code == TOKneg) {
            // As the machine: a negation whose operand never came negates nothing.
            if (op.valueIndex > top_) {
                --depth_;
                continue;
            }
            if (!foldNegate(op.valueIndex)) {
                cstep s{step::negate};
                s.slot = op.valueIndex;
                read(op.valueIndex);
                emit(s, op.valueIndex);
            }
            --depth_;
            continue;
        }
        if (isFunction(op.code)) {
            cstep s{step::call};
            s.final = 1;
            s.depth = int16_t(depth_);
            s.top = int16_t(top_);
            s.position = p;
            s.i = op.valueIndex;
            emit(s, -1);
            forgetFrom(op.valueIndex);
            top_ = op.valueIndex;
            --depth_;
            if (incoming == TOKclose)
                return true;
            continue;
        }
        int vi = op.valueIndex;
        if (vi <= top_) {
            if (vi < 1)
                return false;  // the left operand would lie below the base: only the machine knows
            if (!fold(op.code, vi)) {
                cstep s{step::binary};
                s.code = uint8_t(op.code);
                s.slot = int16_t(vi);
                s.top = int16_t(top_);
                read(vi - 1);
                read(vi);
                emit(s, vi - 1);
            }
            top_ = vi - 1;
        }
        --depth_;
    }
    return true;
}

bool compiler::push(int code, int32_t p)
{
    if (depth_ == 14)
        return false;  // error 1026: the machine reports it where it happens
    pending& op = ops_[++depth_];
    op.code = code;
    op.valueIndex = int16_t(top_ + 1);
    if (isFunction(code)) {
        if (continuesElsewhere(code))
            return false;
        cstep s{step::push};
        s.id = uint16_t(code);
        s.depth = int16_t(depth_);
        s.slot = op.valueIndex;
        s.position = p;
        program_->calls = true;
        emit(s, -1);
    }
    return true;
}

cprogram* compiler::run()
{
    int32_t p = 0;
    for (;;) {
        if (top_ >= 0x3000)
            return nullptr;
        int slot = ++top_;
        program_->highestSlot = std::max<int16_t>(program_->highestSlot, int16_t(slot));
        int code = 0;
        if (!operand(p, slot, code)) {
            // As the machine does: a missing argument's slot reads as empty.
            if (code == TOKclose || (code == TOKsep && depth_ > 0)) {
                cstep s{step::empty};
                s.slot = int16_t(slot);
                emit(s, slot);
            }
            --top_;
        }
        if (code <= 14) {
            if (depth_ > 0 && reduces(code, ops_[depth_].code) && !reduce(code, p))
                return nullptr;
            if (code == TOKend)
                break;
            if (code == TOKclose)
                continue;
            if (!push(code, p))
                return nullptr;
        } else if (code == TOKsep) {
            if (depth_ > 0) {
                if (!reduce(TOKsep, p))
                    return nullptr;
                // Only the functions that accumulate do anything at a separator; they give back every
                // argument but the first.
                if (depth_ > 0 && isFunction(ops_[depth_].code) && CALCcalledAtSeparator(ops_[depth_].code)) {
                    cstep s{step::call};
                    s.depth = int16_t(depth_);
                    s.top = int16_t(top_);
                    s.position = p;
                    s.i = ops_[depth_].valueIndex;
                    emit(s, -1);
                    forgetFrom(ops_[depth_].valueIndex);
                    top_ = ops_[depth_].valueIndex;
                }
            }
        } else if (!push(code, p)) {
            return nullptr;
        }
    }
    program_->resultSlot = int16_t(top_);
    program_->end = p;
    auto& steps = program_->steps;
    steps.erase(std::remove_if(steps.begin(), steps.end(), [](const cstep& s) { return s.kind == step::none; }),
                steps.end());
    steps.push_back(cstep{step::end});
    // onlyOperatorsRead looks for binary steps: every ref is marked before the operators get their kinds.
    for (size_t k = 0; k < steps.size(); ++k)
        if (steps[k].kind == step::ref && onlyOperatorsRead(steps, k, program_->resultSlot))
            steps[k].kind = step::peek;
        else if (steps[k].kind == step::path) {
            steps[k].operatorsOnly = onlyOperatorsRead(steps, k, program_->resultSlot) ? 1 : 0;
            // Places in compile order, so that steps compiled together never share a cache entry
            // (addresses would make the sharing, and what it costs, vary from run to run).
            if (steps[k].operatorsOnly)
                steps[k].cache = uint16_t(nextCachePlace.fetch_add(1, std::memory_order_relaxed));
        }
    for (cstep& s : steps) {
        if (s.kind == step::binary)
            s.kind = s.code <= TOKsub                      ? step::addsub
                     : s.code == TOKmul                    ? step::mul
                     : s.code == TOKdiv                    ? step::div
                     : s.code >= TOKgt && s.code <= TOKle  ? step::compare
                     : s.code == TOKand || s.code == TOKor ? step::logic
                                                           : step::binary;
    }
    makeScalarSteps(*program_);
    return program_.release();
}

}  // namespace

cprogram* compilePrepared(const uint8_t* stream, int32_t length) { return compiler(stream, length).run(); }

cprogram* copyProgram(const cprogram& program)
{
    auto copy = std::make_unique<cprogram>(cprogram{program.steps,
                                                    program.scalarSteps,
                                                    {},
                                                    program.paths,
                                                    program.highestSlot,
                                                    program.resultSlot,
                                                    program.end,
                                                    program.calls});
    for (cstep& s : copy->steps) {
        if (s.kind != step::value)
            continue;
        auto v = std::make_unique<calcentry>();
        v->assign(*static_cast<const calcentry*>(s.p));
        v->makeOwnCopy();
        s.p = v.get();
        copy->literals.push_back(std::move(v));
    }
    return copy.release();
}

}  // namespace calcform
