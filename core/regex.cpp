// Regular expressions: a recursive-descent compiler into position-independent
// node code, and a backtracking matcher with an explicit choice stack (so that
// long texts cannot exhaust the machine stack).
//
// Patterns and texts come from outside (methods, web clients), so the matcher
// bounds its work. It remembers which (node, text position) states it has
// entered at choice nodes: the way on from a state depends on nothing else,
// so a state entered again has already failed and is not tried twice. That
// keeps patterns such as "(a|a)*b" linear in the text (and runs, see
// runCovered). What is left (nested runs, huge patterns over huge texts) is
// cut by a step budget proportional to the length of the text; a search that
// spends it answers no match.
//
// Every offset in the code is relative to the node that holds it, so a
// compiled fragment can be moved or appended anywhere; the compiler builds the
// program from such fragments and copies it into the block at the end.
#include "core/regex.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr unsigned char kMagic = 0234;
constexpr size_t kProgramLimit = 32767;  // a program must stay below this size
constexpr int kHeader = 3;               // opcode + 16-bit offset to the next node
constexpr int kSetBytes = 32;            // a set is a 256-bit map

// Opcodes. Operands: opLit a zero-terminated run, opSet the bit map (bit 0,
// the terminating NUL, is never set), opOpen/opClose the group number,
// opSplit a 16-bit offset to the second choice, opStar/opPlus the embedded
// one-character node. opBack's offset points backwards.
enum Op : unsigned char {
    opEnd = 1,
    opBol,
    opEol,
    opAny,
    opLit,
    opSet,
    opNop,
    opBack,
    opSplit,
    opOpen,
    opClose,
    opStar,
    opPlus
};

int get16(const unsigned char* p) { return (p[0] << 8) | p[1]; }
void put16(unsigned char* p, size_t v)
{
    p[0] = static_cast<unsigned char>(v >> 8);
    p[1] = static_cast<unsigned char>(v);
}

bool isRepeat(unsigned char c) { return c == '*' || c == '+' || c == '?'; }
bool isMeta(unsigned char c) { return c && std::strchr("^$.[()|?+*\\", c); }

// A piece of compiled code with one open exit: the node at `tail`, whose
// offset to the next node is still to be set.
struct Frag {
    std::vector<unsigned char> code;
    int tail = -1;
    bool canBeEmpty = true;
    bool oneChar = false;  // a single node that matches exactly one character
    bool literal = false;  // a single literal node
};

Frag node(Op op, const unsigned char* operand = nullptr, size_t n = 0)
{
    Frag f;
    f.code = {op, 0, 0};
    if (operand)
        f.code.insert(f.code.end(), operand, operand + n);
    f.tail = 0;
    return f;
}

void link(std::vector<unsigned char>& code, int at, size_t target) { put16(&code[at + 1], target - at); }

void appendCode(std::vector<unsigned char>& to, const Frag& f) { to.insert(to.end(), f.code.begin(), f.code.end()); }

// Facts about the top-level alternative that drive the search shortcuts.
struct TopInfo {
    bool firstRepeated = false;
    bool any = false;
    std::vector<std::pair<size_t, size_t>> literals;  // operand offset, length
};

struct Compiler {
    const unsigned char* p;
    int groups = 0;
    const char* error = nullptr;  // kept for debugging; callers only see null

    bool fail(const char* why)
    {
        error = why;
        return false;
    }
    bool fits(size_t n) { return n < kProgramLimit || fail("regexp too big"); }

    bool join(Frag& a, Frag&& b)
    {
        if (!fits(a.code.size() + b.code.size()))
            return false;
        if (b.code.empty())
            return true;
        bool empty = a.canBeEmpty && b.canBeEmpty;
        if (a.code.empty()) {
            a = std::move(b);
        } else {
            size_t base = a.code.size();
            link(a.code, a.tail, base);
            appendCode(a.code, b);
            a.tail = static_cast<int>(base) + b.tail;
            a.oneChar = a.literal = false;
        }
        a.canBeEmpty = empty;
        return true;
    }

    bool alternation(Frag& out, TopInfo* top);
    bool sequence(Frag& out, TopInfo* top);
    bool piece(Frag& out, bool& repeated);
    bool atom(Frag& out);
    bool group(Frag& out);
    bool set(Frag& out);
    bool literalRun(Frag& out);
    bool repeat(Frag& x, unsigned char op);
};

bool Compiler::alternation(Frag& out, TopInfo* top)
{
    std::vector<Frag> alts;
    for (;;) {
        Frag seq;
        if (!sequence(seq, alts.empty() ? top : nullptr))
            return false;
        if (seq.code.empty())
            seq = node(opNop);
        alts.push_back(std::move(seq));
        if (*p != '|')
            break;
        ++p;
    }
    if (alts.size() == 1) {
        out = std::move(alts[0]);
        return true;
    }
    if (top)
        top->any = false;  // shortcuts hold only for a single alternative
    // Layout: split A1 split A2 ... A(k-1) Ak join; each split prefers its own
    // alternative and falls back to the next split (or Ak).
    Frag f;
    f.canBeEmpty = false;
    std::vector<int> tails;
    for (size_t i = 0; i < alts.size(); ++i) {
        f.canBeEmpty = f.canBeEmpty || alts[i].canBeEmpty;
        int split = -1;
        if (i + 1 < alts.size()) {
            split = static_cast<int>(f.code.size());
            f.code.insert(f.code.end(), {opSplit, 0, 0, 0, 0});
            link(f.code, split, split + kHeader + 2);
        }
        size_t base = f.code.size();
        appendCode(f.code, alts[i]);
        tails.push_back(static_cast<int>(base) + alts[i].tail);
        if (split >= 0)
            put16(&f.code[split + kHeader], f.code.size() - split);
        if (!fits(f.code.size()))
            return false;
    }
    f.tail = static_cast<int>(f.code.size());
    f.code.insert(f.code.end(), {opNop, 0, 0});
    for (int t : tails)
        link(f.code, t, f.tail);
    out = std::move(f);
    return true;
}

bool Compiler::sequence(Frag& out, TopInfo* top)
{
    bool first = true;
    while (*p && *p != '|' && *p != ')') {
        Frag f;
        bool repeated = false;
        if (!piece(f, repeated))
            return false;
        if (top) {
            if (first)
                top->firstRepeated = repeated;
            if (f.literal)
                top->literals.push_back({out.code.size() + kHeader, f.code.size() - kHeader - 1});
        }
        first = false;
        if (!join(out, std::move(f)))
            return false;
    }
    return true;
}

bool Compiler::piece(Frag& out, bool& repeated)
{
    if (isRepeat(*p))
        return fail("?+* follows nothing");
    if (!atom(out))
        return false;
    repeated = isRepeat(*p);
    if (!repeated)
        return true;
    unsigned char op = *p++;
    if (isRepeat(*p))
        return fail("nested *?+");
    if (op != '?' && out.canBeEmpty)
        return fail("*+ operand could be empty");
    return repeat(out, op);
}

bool Compiler::atom(Frag& out)
{
    switch (*p) {
    case '^':
        ++p;
        out = node(opBol);
        return true;
    case '$':
        ++p;
        out = node(opEol);
        return true;
    case '.':
        ++p;
        out = node(opAny);
        out.canBeEmpty = false;
        out.oneChar = true;
        return true;
    case '[': return set(out);
    case '(': return group(out);
    default: return literalRun(out);
    }
}

bool Compiler::group(Frag& out)
{
    ++p;
    if (++groups >= REGmaxSubexp)
        return fail("too many ()");
    unsigned char n = static_cast<unsigned char>(groups);
    Frag body;
    if (!alternation(body, nullptr))
        return false;
    if (*p != ')')
        return fail("unterminated ()");
    ++p;
    Frag f = node(opOpen, &n, 1);
    bool empty = body.canBeEmpty;
    if (!join(f, std::move(body)) || !join(f, node(opClose, &n, 1)))
        return false;
    f.canBeEmpty = empty;
    out = std::move(f);
    return true;
}

bool Compiler::set(Frag& out)
{
    unsigned char bits[kSetBytes] = {};
    auto add = [&bits](unsigned c) { bits[c >> 3] |= static_cast<unsigned char>(1u << (c & 7)); };
    ++p;
    bool negate = *p == '^';
    if (negate)
        ++p;
    if (*p == ']' || *p == '-')
        add(*p++);  // taken literally in first place
    while (*p && *p != ']') {
        if (*p == '-' && p[1] != ']' && p[1] != 0) {
            unsigned lo = p[-1], hi = p[1];
            if (lo > hi)
                return fail("invalid [] range");
            for (unsigned c = lo; c <= hi; ++c)
                add(c);
            p += 2;
        } else {
            add(*p++);
        }
    }
    if (*p != ']')
        return fail("unmatched []");
    ++p;
    if (negate)
        for (auto& b : bits)
            b = static_cast<unsigned char>(~b);
    bits[0] &= 0xFE;  // the end of the text is never a member
    out = node(opSet, bits, kSetBytes);
    out.canBeEmpty = false;
    out.oneChar = true;
    return true;
}

// Ordinary and escaped characters up to the next metacharacter. A character
// followed by a repetition operator is left alone so the operator gets it.
bool Compiler::literalRun(Frag& out)
{
    std::string run;
    while (*p && (!isMeta(*p) || *p == '\\')) {
        const unsigned char* after = p + 1;
        unsigned char c = *p;
        if (c == '\\') {
            if (!p[1])
                return fail("trailing \\");
            c = p[1];
            after = p + 2;
        }
        if (isRepeat(*after) && !run.empty())
            break;
        run.push_back(static_cast<char>(c));
        p = after;
        if (isRepeat(*after) || !fits(run.size()))
            break;
    }
    if (!fits(run.size()))
        return false;
    out = node(opLit, reinterpret_cast<const unsigned char*>(run.c_str()), run.size() + 1);
    out.canBeEmpty = false;
    out.oneChar = run.size() == 1;
    out.literal = true;
    return true;
}

bool Compiler::repeat(Frag& x, unsigned char op)
{
    Frag f;
    f.canBeEmpty = op != '+';
    const size_t n = x.code.size();
    if (!fits(n + 2 * kHeader + 2))
        return false;
    if (x.oneChar && op != '?') {
        // One node with the character test embedded: runs are counted directly.
        f.code = {op == '*' ? opStar : opPlus, 0, 0};
        appendCode(f.code, x);
        f.tail = 0;
    } else if (op == '+') {
        // X split(back | join) back join: the loop is preferred.
        appendCode(f.code, x);
        f.code.insert(f.code.end(), {opSplit, 0, 0, 0, 0, opBack, 0, 0, opNop, 0, 0});
        link(f.code, x.tail, n);
        link(f.code, static_cast<int>(n), n + 5);
        put16(&f.code[n + kHeader], 8);
        put16(&f.code[n + 6], n + 5);
        f.tail = static_cast<int>(n + 8);
    } else {
        // split(X | join) X [back] join: taking X is preferred.
        f.code = {opSplit, 0, 0, 0, 0};
        appendCode(f.code, x);
        link(f.code, 0, 5);
        int xTail = 5 + x.tail;
        if (op == '*') {
            f.code.insert(f.code.end(), {opBack, 0, 0});
            link(f.code, xTail, n + 5);
            put16(&f.code[n + 6], n + 5);
        }
        f.tail = static_cast<int>(f.code.size());
        f.code.insert(f.code.end(), {opNop, 0, 0});
        put16(&f.code[kHeader], f.tail);
        if (op == '?')
            link(f.code, xTail, f.tail);
    }
    x = std::move(f);
    return true;
}

unsigned char* programOf(regexp* re) { return reinterpret_cast<unsigned char*>(re + 1); }

// --- matching -------------------------------------------------------------

enum class Try { match, noMatch, corrupt, exhausted };

// Work allowed for one search: steps per byte of text, and a floor for short
// texts. A step is a node run, a character of a run scanned or given back, or
// a character of a literal compared.
constexpr int64_t kStepsPerByte = 256;
constexpr int64_t kStepsFloor = int64_t{1} << 16;
// Memory for the visited states of one search, in bits.
constexpr size_t kVisitedBits = size_t{1} << 25;

bool inSet(const unsigned char* bits, unsigned char c) { return bits[c >> 3] & (1u << (c & 7)); }

bool oneMatches(const unsigned char* atom, unsigned char c)
{
    switch (atom[0]) {
    case opAny: return c != 0;
    case opLit: return c == atom[kHeader];
    case opSet: return inSet(atom + kHeader, c);
    default: return false;
    }
}

class Matcher {
public:
    Matcher(regexp* re, const char* text, size_t length)
        : re_(re), prog_(programOf(re)), text_(text), length_(length),
          budget_(kStepsFloor + kStepsPerByte * static_cast<int64_t>(length))
    {}
    Try at(const char* pos);
    bool spend(int64_t steps)
    {
        budget_ -= steps;
        return budget_ >= 0;
    }

private:
    struct Choice {
        int pc;           // split: where to resume; run: the star node
        const char* pos;  // split: text position; run: where the run starts
        size_t trail;
        int count = -1;  // run: the count now being tried (-1 for a split)
    };
    struct Undo {
        const char** slot;
        const char* old;
    };

    int next(int pc) const { return pc + get16(prog_ + pc + 1); }
    void record(const char** slot, const char* value)
    {
        trail_.push_back({slot, *slot});
        *slot = value;
    }
    int fitRun(int pc, const char* base, int count);
    bool backtrack(int& pc, const char*& cur);
    size_t stateBit(int pc, const char* cur);
    bool entered(int pc, const char* cur);
    bool wasEntered(int pc, const char* cur);
    bool runCovered(int pc, const char* cur);

    regexp* re_;
    const unsigned char* prog_;
    const char* text_;
    size_t length_;
    int64_t budget_;
    std::vector<Choice> choices_;
    std::vector<Undo> trail_;
    // Visited states: one row of length_ + 1 bits per choice node, in the
    // order the nodes were first met; slot_[pc] is the row + 1 (0: none yet,
    // -1: no room left, the node is not remembered).
    std::vector<int32_t> slot_;
    std::vector<uint64_t> visited_;
    size_t rows_ = 0;
};

constexpr size_t kNoBit = static_cast<size_t>(-1);

// The bit of state (pc, cur), or kNoBit when the node is not remembered.
size_t Matcher::stateBit(int pc, const char* cur)
{
    if (slot_.size() <= static_cast<size_t>(pc))
        slot_.resize(pc + 1, 0);
    const size_t width = length_ + 1;
    if (slot_[pc] == 0) {
        if ((rows_ + 1) * width > kVisitedBits) {
            slot_[pc] = -1;
        } else {
            slot_[pc] = static_cast<int32_t>(++rows_);
            visited_.resize((rows_ * width + 63) / 64, 0);
        }
    }
    if (slot_[pc] < 0)
        return kNoBit;
    return (slot_[pc] - 1) * width + static_cast<size_t>(cur - text_);
}

// Marks the state (pc, cur) and answers whether it was marked before.
bool Matcher::entered(int pc, const char* cur)
{
    const size_t bit = stateBit(pc, cur);
    if (bit == kNoBit)
        return false;
    const uint64_t mask = uint64_t{1} << (bit & 63);
    const bool seen = visited_[bit >> 6] & mask;
    visited_[bit >> 6] |= mask;
    return seen;
}

bool Matcher::wasEntered(int pc, const char* cur)
{
    const size_t bit = stateBit(pc, cur);
    return bit != kNoBit && (visited_[bit >> 6] >> (bit & 63) & 1);
}

// Whether an entry of the run node at pc here can only reach states that an
// earlier entry at cur - 1 reached: the atom takes the character at cur - 1,
// so that entry's run is this one's plus one character, and its counts lead
// to the states (next node, q) for every q this entry would try. Counts are
// tried longest first and a path never goes back in the text, so an earlier
// entry still under way on the path to here is at a count of at most one, and
// the states this entry would try were tried before and failed; an earlier
// entry not under way failed whole. Either way this entry fails. (An empty
// turn of a loop could reach the same state twice, but the compiler refuses
// loops whose body can be empty.) This keeps searches such as "x.*y" linear.
bool Matcher::runCovered(int pc, const char* cur)
{
    return cur > text_ && oneMatches(prog_ + pc + kHeader, static_cast<unsigned char>(cur[-1])) &&
           wasEntered(pc, cur - 1);
}

// Largest count ≤ count (and ≥ the operator's minimum) after which the
// following literal, if any, can match; -1 when there is none.
int Matcher::fitRun(int pc, const char* base, int count)
{
    int min = prog_[pc] == opPlus ? 1 : 0;
    const unsigned char* after = prog_ + next(pc);
    char want = after[0] == opLit ? static_cast<char>(after[kHeader]) : 0;
    const int from = count;
    while (count >= min && want && base[count] != want)
        --count;
    spend(from - count);
    return count >= min ? count : -1;
}

bool Matcher::backtrack(int& pc, const char*& cur)
{
    while (!choices_.empty()) {
        Choice& c = choices_.back();
        while (trail_.size() > c.trail) {
            *trail_.back().slot = trail_.back().old;
            trail_.pop_back();
        }
        if (c.count < 0) {
            pc = c.pc;
            cur = c.pos;
            choices_.pop_back();
            return true;
        }
        c.count = fitRun(c.pc, c.pos, c.count - 1);
        if (c.count >= 0) {
            pc = next(c.pc);
            cur = c.pos + c.count;
            return true;
        }
        choices_.pop_back();
    }
    return false;
}

Try Matcher::at(const char* pos)
{
    for (int i = 0; i < REGmaxSubexp; ++i)
        re_->start[i] = re_->end[i] = nullptr;
    choices_.clear();
    trail_.clear();
    int pc = 1;
    const char* cur = pos;
    for (;;) {
        if (!spend(1))
            return Try::exhausted;
        const unsigned char* n = prog_ + pc;
        bool ok = true;
        switch (n[0]) {
        case opEnd:
            re_->start[0] = pos;
            re_->end[0] = cur;
            return Try::match;
        case opBol: ok = cur == text_; break;
        case opEol: ok = *cur == 0; break;
        case opAny:
            ok = *cur != 0;
            cur += ok;
            break;
        case opLit: {
            const char* lit = reinterpret_cast<const char*>(n + kHeader);
            size_t len = std::strlen(lit);
            spend(static_cast<int64_t>(len));
            ok = std::strncmp(cur, lit, len) == 0;
            if (ok)
                cur += len;
            break;
        }
        case opSet:
            ok = inSet(n + kHeader, static_cast<unsigned char>(*cur));
            cur += ok;
            break;
        case opNop: break;
        case opBack: pc -= get16(n + 1); continue;
        case opSplit:
            ok = !entered(pc, cur);
            if (ok)
                choices_.push_back({pc + get16(n + kHeader), cur, trail_.size()});
            break;
        case opOpen:
        case opClose: {
            int g = n[kHeader];
            if (g < 1 || g >= REGmaxSubexp)
                return Try::corrupt;
            record(n[0] == opOpen ? &re_->start[g] : &re_->end[g], cur);
            break;
        }
        case opStar:
        case opPlus: {
            if (entered(pc, cur) || runCovered(pc, cur)) {
                ok = false;
                break;
            }
            int count = 0;
            while (oneMatches(n + kHeader, static_cast<unsigned char>(cur[count])))
                ++count;
            spend(count);
            count = fitRun(pc, cur, count);
            ok = count >= 0;
            if (ok) {
                choices_.push_back({pc, cur, trail_.size(), count});
                cur += count;
            }
            break;
        }
        default: return Try::corrupt;
        }
        if (ok) {
            if (get16(n + 1) == 0)
                return Try::corrupt;
            pc = next(pc);
        } else if (!backtrack(pc, cur)) {
            return Try::noMatch;
        }
    }
}

}  // namespace

regexp* regcomp(const char* pattern)
{
    if (!pattern)
        return nullptr;
    Compiler c{reinterpret_cast<const unsigned char*>(pattern)};
    TopInfo top;
    top.any = true;
    Frag body;
    if (!c.alternation(body, &top))
        return nullptr;
    if (*c.p == ')')
        return nullptr;  // unmatched ()

    std::vector<unsigned char> code{kMagic};
    size_t base = code.size();
    Frag end = node(opEnd);
    if (!body.code.empty()) {
        link(body.code, body.tail, body.code.size());
        appendCode(code, body);
    }
    appendCode(code, end);
    if (code.size() >= kProgramLimit)
        return nullptr;  // regexp too big

    auto* re = static_cast<regexp*>(std::calloc(1, sizeof(regexp) + code.size()));
    if (!re)
        return nullptr;
    unsigned char* prog = programOf(re);
    std::memcpy(prog, code.data(), code.size());

    if (top.any && !body.code.empty()) {
        const unsigned char* first = prog + base;
        if (first[0] == opLit)
            re->startChar = static_cast<char>(first[kHeader]);
        if (first[0] == opBol)
            re->anchored = 1;
        if (top.firstRepeated) {
            size_t best = 0;
            for (auto [at, len] : top.literals)
                if (len > best) {
                    best = len;
                    re->mustHave = reinterpret_cast<const char*>(prog + base + at);
                    re->mustLen = static_cast<int32_t>(len);
                }
        }
    }
    return re;
}

bool regexec(regexp* prog, const char* text)
{
    if (!prog || !text || programOf(prog)[0] != kMagic)
        return false;
    if (prog->mustHave && !std::strstr(text, prog->mustHave))
        return false;
    Matcher m(prog, text, std::strlen(text));
    if (prog->anchored)
        return m.at(text) == Try::match;
    const char* s = prog->startChar ? std::strchr(text, prog->startChar) : text;
    while (s) {
        Try t = m.at(s);
        if (t != Try::noMatch)
            return t == Try::match;
        if (prog->startChar)
            s = std::strchr(s + 1, prog->startChar);
        else
            s = *s ? s + 1 : nullptr;
    }
    return false;
}
