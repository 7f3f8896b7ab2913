// One method's lines in memory: see methodblock.h.
#include "exec/methodblock.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "calc/evaluator.h"
#include "calc/paramlists.h"
#include "calc/valueref.h"
#include "core/errors.h"
#include "core/strings.h"
#include "core/texts.h"
#include "datafile/dmforwards.h"
#include "exec/classnames.h"
#include "exec/commands.h"
#include "exec/errnums.h"
#include "exec/lineedit.h"
#include "exec/linereader.h"
#include "exec/linetext.h"
#include "exec/methodline.h"
#include "exec/services.h"
#include "library/instfmt.h"
#include "library/linktable.h"
#include "library/openlibs.h"
#include "notation/remaprefs.h"
#include "rows/crb.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

// Names this module in out-of-memory reports, where it is passed together with the line number.
constexpr const char* moduleTag = "SEQBUF";

// Despite its name it sets any size. A failed resize is reported here, so callers such as shift
// and putLine have no result to test.
void grow(handle& block, int32_t size)
{
    if (!block.setSize(size))
        ERRoutOfMemory(moduleTag, __LINE__);
}

// The block cut to n bytes: a fresh copy, since a handle keeps its size when shrunk a little, and
// the size is the used length that every reader of the block goes by.
void shrinkTo(handle& block, int32_t n)
{
    handle cut;
    grow(cut, n);
    // n must not exceed the block's present size, as n bytes are read from it. The copy is
    // finished before the old block is replaced.
    std::memcpy(cut.data(), block.data(), size_t(n));
    block = std::move(cut);
}

// The command sits in a line's first two bytes, high byte first: 0x01 then 0x02 reads as 0x0102,
// or 258. A start of 0 is a line number with no data, and it gives 0 just as a line of size 0
// does, so callers can pass starts_[n] unchecked.
uint16_t commandAt(const handle& block, int32_t start)
{
    if (start <= 0 || !SEQlineSize(block, start))
        return 0;
    return uint16_t(block.data()[start] << 8 | block.data()[start + 1]);
}

}  // namespace

seqnrecbuf::~seqnrecbuf() { RECDEFdelete(variables_); }

// Drops the bytes and the variable definition but leaves starts_ as it was, so the old offsets no
// longer fit the block. load rebuilds them with indexLines and clear sets them to zero.
void seqnrecbuf::reset()
{
    block.setSize(0);
    RECDEFdelete(variables_);
    variables_ = nullptr;
    changed = false;
}

void seqnrecbuf::clear()
{
    reset();
    std::fill(std::begin(starts_), std::end(starts_), 0);
    indentsValid_ = false;
}

// A deep copy: the definition is duplicated, so each block deletes its own. The per-line arrays go
// along with indentsValid_, which keeps the copied indents usable without a new walk.
void seqnrecbuf::copyFrom(const seqnrecbuf& other)
{
    if (!block.copyFrom(other.block))
        ERRoutOfMemory(moduleTag, __LINE__);
    std::copy(std::begin(other.starts_), std::end(other.starts_), starts_);
    std::copy(std::begin(other.indents_), std::end(other.indents_), indents_);
    std::copy(std::begin(other.values_), std::end(other.values_), values_);
    std::copy(std::begin(other.flags_), std::end(other.flags_), flags_);
    indentsValid_ = other.indentsValid_;
    changed = other.changed;
    RECDEFdelete(variables_);
    variables_ = nullptr;
    if (other.variables_) {
        int error = 0;
        variables_ = RECDEFinitFrom(*other.variables_, error);
        if (!variables_ || error)
            ERRoutOfMemory(moduleTag, __LINE__);
    }
}

// Takes ownership of variables, which the caller must not delete or use as its own afterwards. The
// bytes are copied from code. Empty code leaves an empty block with no lines.
void seqnrecbuf::load(const std::string& code, recdef* variables)
{
    reset();
    if (!code.empty()) {
        if (!block.setSize(int32_t(code.size())))
            ERRoutOfMemory(moduleTag, __LINE__);
        std::memcpy(block.data(), code.data(), code.size());
    }
    // Needed after each direct write to the block, because the other methods find lines through
    // starts_ and not by scanning.
    indexLines();
    if (variables) {
        // Marks the definition as new before handing it over; setVariables clears the mark again
        // and sets this block's changed flag, so loading with variables leaves the block marked as
        // changed.
        variables->changed = 1;
        setVariables(variables, true, true);
    }
}

// Numbers the lines consecutively in the order of their bytes. A gap in the numbering is not
// stored in the block and so can't be recovered here, which is why trim fills gaps with empty
// lines. Lines past SEQmaxLines get no number.
void seqnrecbuf::indexLines()
{
    std::fill(std::begin(starts_), std::end(starts_), 0);
    int32_t p = 0;
    for (int n = 1; n <= SEQmaxLines && SEQnextLine(block, p); ++n)
        starts_[n] = p;
}

// Gives the highest number that has data, not a count of lines: with data at 1, 2 and 5 the result
// is 5.
int seqnrecbuf::lineCount() const
{
    for (int n = SEQmaxLines; n >= 1; --n)
        if (starts_[n])
            return n;
    return 0;
}

int seqnrecbuf::lineAtOffset(int32_t offset) const
{
    if (offset == block.size())
        return std::min(lineCount() + 1, SEQmaxLines);
    for (int n = 1; n <= SEQmaxLines; ++n)
        if (starts_[n] >= offset)
            return n;
    return SEQmaxLines;
}

// On failure the reader is cleared, so one that is reused in a loop never keeps the previous
// line's content.
bool seqnrecbuf::getLine(int n, seqnrec& reader) const
{
    if (!valid(n) || !starts_[n] || !reader.attach(block, starts_[n])) {
        reader.clear();
        return false;
    }
    return true;
}

// Opens a gap of delta bytes at offset at, or closes one that ends there when delta is negative.
// With 30 bytes in use, at 20 and delta 4, bytes 20 to 29 move to 24 to 33 and starts from 20 up
// grow by 4. at must be above 0, or the zero starts of absent lines would be moved too.
void seqnrecbuf::shift(int32_t at, int32_t delta)
{
    if (!delta)
        return;
    int32_t used = block.size();
    // Order matters: the block must grow before the tail moves up, and may be cut only after the
    // tail has moved down, or tail bytes would be lost.
    if (delta > 0)
        grow(block, used + delta);
    std::memmove(block.data() + at + delta, block.data() + at, size_t(used - at));
    if (delta < 0)
        shrinkTo(block, used + delta);
    for (int k = 1; k <= SEQmaxLines; ++k)
        if (starts_[k] >= at)
            starts_[k] += delta;
    changed = true;
}

// Replaces line n, or creates it if the number has no data yet, moving the later lines by the
// difference in size. The result tells whether the indent of at least one line changed, which can
// be a line other than n; it is false for a bad number and when indents were not recomputed.
bool seqnrecbuf::putLine(int n, const seqnrec& line)
{
    if (!valid(n))
        return false;
    int32_t size = line.encodedSize();
    // Offset 0 means "no line" in starts_, so a lead byte must occupy it before the first line is
    // written.
    if (block.size() < 1) {
        grow(block, 1);
        block.data()[0] = 0;
    }
    int32_t place = starts_[n];
    int32_t old = place ? SEQlineSize(block, place) : 0;
    if (!place) {
        place = block.size();
        for (int k = SEQmaxLines; k > n; --k)
            if (starts_[k])
                place = starts_[k];
    }
    starts_[n] = 0;  // the line's own start stays where it is
    // Moves only what follows the old bytes: a 10-byte line at 20 that becomes 14 bytes gives a
    // shift of 4 from offset 30.
    shift(place + old, size - old);
    line.writeAt(block, place);
    starts_[n] = place;
    // Set here as well, because shift returns early when the size stays the same although the
    // bytes differ.
    changed = true;
    if (line.command() != MCMDempty && indentsValid_)
        return computeIndents();
    return false;
}

// Takes out the bytes but leaves starts_[n] at the old offset, which now belongs to whatever
// followed. Callers must overwrite that entry at once, as insertLine and deleteLine do.
void seqnrecbuf::removeLineData(int n)
{
    if (!valid(n) || !starts_[n])
        return;
    int32_t start = starts_[n];
    int32_t size = SEQlineSize(block, start);
    if (size > 0)
        shift(start + size, -size);
    computeIndents();
}

// Makes room at n by renumbering; no bytes are added, and n stays without data until putLine fills
// it. Returns 0 when done, and also when n is out of range.
int seqnrecbuf::insertLine(int n)
{
    if (!valid(n))
        return 0;
    // The last number would be pushed out, so a real command there refuses the insertion before
    // anything is changed. A last line whose command is 0 may be dropped.
    if (starts_[SEQmaxLines] && commandAt(block, starts_[SEQmaxLines]))
        return SEQerrMethodFull;
    removeLineData(SEQmaxLines);
    // Copies from the top down so that each entry is read before it is overwritten. The line bytes
    // stay where they are, since their order does not change.
    for (int k = SEQmaxLines; k > n; --k) {
        starts_[k] = starts_[k - 1];
        values_[k] = values_[k - 1];
        flags_[k] = flags_[k - 1];
    }
    starts_[n] = 0;
    values_[n] = 0;
    flags_[n] = 0;
    changed = true;
    computeIndents();
    return 0;
}

// Later lines move down one number, together with their values and flags, and the last number
// becomes free. A number without data can be deleted too; then only the numbering changes.
void seqnrecbuf::deleteLine(int n)
{
    if (!valid(n))
        return;
    removeLineData(n);
    for (int k = n; k < SEQmaxLines; ++k) {
        starts_[k] = starts_[k + 1];
        values_[k] = values_[k + 1];
        flags_[k] = flags_[k + 1];
    }
    starts_[SEQmaxLines] = 0;
    values_[SEQmaxLines] = 0;
    flags_[SEQmaxLines] = 0;
    changed = true;
    computeIndents();
}

// Brings the block into the form that indexLines reads back with the same numbers: no trailing
// lines without a command, and no gaps before the last real one.
void seqnrecbuf::trim()
{
    if (block.size() < 2)
        return;
    int last = 0;
    for (int n = SEQmaxLines; n >= 1 && !last; --n) {
        if (!starts_[n])
            continue;
        if (commandAt(block, starts_[n]) != 0) {
            last = n;
            break;
        }
        // Lines after n are already gone at this point, so cutting at its start removes this line
        // alone.
        shrinkTo(block, starts_[n]);
        starts_[n] = 0;
        changed = true;
    }
    if (!last) {
        // No command is left, so the block becomes the lead byte alone, the same form putLine
        // starts from.
        std::fill(std::begin(starts_), std::end(starts_), 0);
        shrinkTo(block, 1);
        block.data()[0] = 0;
        return;
    }
    seqnrec empty;
    for (int n = 1; n < last; ++n)
        if (!starts_[n])
            putLine(n, empty);
}

namespace {

// One line's step of the indentation: the running level before it (changed by lines that stand
// out) and the level of the lines after it.
struct indentWalk {
    // running is the level for the current line. depth is the innermost open switch, with -1 for
    // none, and indexes the two arrays, which record whether that switch has had a case and
    // whether its next case is the first.
    int running = 0;
    int depth = -1;
    bool caseSeen[SEQmaxIndent] = {};
    bool firstCase[SEQmaxIndent] = {};

    int step(uint16_t command)
    {
        int next = running;
        switch (command) {
        case MCMDbeginReversible:
        case MCMDifFlagTrue:
        case MCMDifFlagFalse:
        case MCMDifCalculation:
        case MCMDrepeat:
        case MCMDwhileFlagTrue:
        case MCMDwhileFlagFalse:
        case MCMDwhileCalculation:
        case MCMDifCanceled:
        case MCMDfor:
        case MCMDforEachLine:
        case MCMDbeginCritical: next = running + 1; break;
        case MCMDendReversible:
        case MCMDuntilBreak:
        case MCMDendIf:
        case MCMDuntilFlagTrue:
        case MCMDuntilFlagFalse:
        case MCMDuntilCalculation:
        case MCMDendWhile:
        case MCMDendFor:
        // The closing line itself moves out along with what follows it: a body at level 1 puts the
        // closer and the next line at 0.
        case MCMDendCritical: next = --running; break;
        case MCMDelseIfFlagTrue:
        case MCMDelseIfFlagFalse:
        case MCMDelseIfCalculation:
        // next was taken before the decrement, so only this line stands out: after a body at level
        // 1, the else goes to 0 and its own body to 1 again.
        case MCMDelse: --running; break;
        case MCMDswitch:
            depth = std::clamp(depth + 1, 0, SEQmaxIndent - 1);
            if (depth == 0)
                std::fill(std::begin(caseSeen), std::end(caseSeen), false),
                    std::fill(std::begin(firstCase), std::end(firstCase), false);
            caseSeen[depth] = false;
            firstCase[depth] = true;
            next = running + 1;
            break;
        case MCMDcase:
        case MCMDdefault:
            if (depth < 0 || depth >= SEQmaxIndent)
                break;
            // The first case stays one level inside the switch and later ones step back from the
            // previous body to that same level. With the switch at 0, each case is at 1 and each
            // body at 2.
            if (firstCase[depth]) {
                firstCase[depth] = false;
                next = running + 1;
            } else {
                --running;
            }
            caseSeen[depth] = true;
            break;
        case MCMDendSwitch:
            if (depth < 0 || depth >= SEQmaxIndent)
                break;
            // Undoes both levels, the switch's and the case body's, once a case was seen: from 2
            // back to 0. A switch without a case opened only one level.
            running -= caseSeen[depth] ? 2 : 1;
            next = running;
            caseSeen[depth] = firstCase[depth] = false;
            --depth;
            break;
        case MCMDonEvents:
        case MCMDonOtherEvents:
            // A new section starts at the margin whatever was left open above it, so one unclosed
            // block doesn't indent all later sections.
            running = 0;
            next = 1;
            break;
        default: break;
        }
        // Unmatched closers would push the level below zero, and deep nesting past the limit; both
        // are held within 0 to SEQmaxIndent.
        running = std::clamp(running, 0, SEQmaxIndent);
        return std::clamp(next, 0, SEQmaxIndent);
    }
};

}  // namespace

bool seqnrecbuf::computeIndents()
{
    // The walk's state is the caller's own, so editors and running methods on different threads
    // never share it.
    indentWalk walk;
    bool any = false;
    for (int n = 1; n <= SEQmaxLines; ++n) {
        // A number without data takes the current level and passes it on unchanged.
        int next = walk.running;
        if (starts_[n])
            next = walk.step(commandAt(block, starts_[n]));
        if (indents_[n] != walk.running) {
            indents_[n] = int16_t(walk.running);
            any = true;
        }
        walk.running = next;
    }
    indentsValid_ = true;
    return any;
}

namespace {

bool stackHolds(const SEQnesting& s, std::initializer_list<uint16_t> kinds)
{
    // Searches all levels, not just the top, so a break inside an if that is itself inside a loop
    // is accepted.
    for (int i = 0; i < s.depth; ++i)
        for (uint16_t k : kinds)
            if (s.stack[i] == k)
                return true;
    return false;
}

// The block a command opens (0: none).
uint16_t opens(uint16_t c)
{
    // Variants of a block share one kind, so that closes can compare the stack's top with a single
    // value: all four forms of if are pushed as MCMDifFlagTrue.
    switch (c) {
    case MCMDbeginReversible: return MCMDbeginReversible;
    case MCMDifFlagTrue:
    case MCMDifFlagFalse:
    case MCMDifCalculation:
    case MCMDifCanceled: return MCMDifFlagTrue;
    case MCMDrepeat: return MCMDrepeat;
    case MCMDwhileFlagTrue:
    case MCMDwhileFlagFalse:
    case MCMDwhileCalculation: return MCMDwhileFlagTrue;
    case MCMDfor:
    case MCMDforEachLine: return MCMDfor;
    case MCMDswitch: return MCMDswitch;
    case MCMDbeginCritical: return MCMDbeginCritical;
    default: return 0;
    }
}

int stillOpen(uint16_t kind)
{
    // The default covers if, else-if and else, which are stages of the same block. A switch is
    // looked up the same way before and after its first case.
    switch (kind) {
    case MCMDbeginReversible: return 13;
    case MCMDrepeat: return 8;
    case MCMDwhileFlagTrue: return 12;
    case MCMDfor: return 19;
    case MCMDswitch:
    case MCMDcase: return 20;
    case MCMDbeginCritical: return 26;
    default: return 9;
    }
}

// A middle or closing command: the fault code (0: none) and whether it marks the error.
int closes(SEQnesting& s, uint16_t c, bool& flag)
{
    uint16_t top = s.depth ? s.stack[s.depth - 1] : 0;
    // Pops the top if it is one of the expected kinds. Otherwise the stack is left alone and the
    // error is marked.
    auto close = [&](std::initializer_list<uint16_t> kinds, int code) {
        for (uint16_t k : kinds)
            if (top == k) {
                --s.depth;
                return 0;
            }
        flag = true;
        return code;
    };
    // Moves the open block to its next stage by replacing the top, so the depth stays the same. A
    // mismatch gives the code but doesn't mark the error; the case branch below does that itself.
    auto turn = [&](std::initializer_list<uint16_t> from, uint16_t to, int code) {
        for (uint16_t k : from)
            if (top == k) {
                s.stack[s.depth - 1] = to;
                return 0;
            }
        return code;
    };
    switch (c) {
    case MCMDendReversible: return close({MCMDbeginReversible}, 11);
    case MCMDendIf: return close({MCMDifFlagTrue, MCMDelseIfFlagTrue, MCMDelse}, 4);
    case MCMDuntilBreak:
    case MCMDuntilFlagTrue:
    case MCMDuntilFlagFalse:
    case MCMDuntilCalculation: return close({MCMDrepeat}, 7);
    case MCMDendWhile: return close({MCMDwhileFlagTrue}, 10);
    case MCMDendFor: return close({MCMDfor}, 18);
    case MCMDendCritical: return close({MCMDbeginCritical}, 27);
    case MCMDelseIfFlagTrue:
    case MCMDelseIfFlagFalse:
    case MCMDelseIfCalculation:
        // The code depends on what is open: an else-if after an else gives 5, and one with no open
        // if gives 4.
        return turn({MCMDifFlagTrue, MCMDelseIfFlagTrue}, MCMDelseIfFlagTrue, top == MCMDelse ? 5 : 4);
    case MCMDelse: return turn({MCMDifFlagTrue, MCMDelseIfFlagTrue}, MCMDelse, top == MCMDelse ? 6 : 4);
    case MCMDcase:
    case MCMDdefault: {
        int r = turn({MCMDswitch, MCMDcase}, MCMDcase, 23);
        flag = flag || r;
        return r;
    }
    // A switch must have turned into a case before it can end; ending it while still at the switch
    // stage gives 24, and any other top gives 21.
    case MCMDendSwitch: return close({MCMDcase}, top == MCMDswitch ? 24 : 21);
    case MCMDbreakSwitch: return stackHolds(s, {MCMDcase}) ? 0 : 22;
    case MCMDbreakLoop: return stackHolds(s, {MCMDrepeat, MCMDwhileFlagTrue, MCMDfor}) ? 0 : 14;
    case MCMDcontinueLoop: return stackHolds(s, {MCMDrepeat, MCMDwhileFlagTrue, MCMDfor}) ? 0 : 15;
    case MCMDonEvents:
    case MCMDonOtherEvents:
        if (s.depth)
            flag = true;
        return s.depth ? 25 : 0;
    default: return 0;
    }
}

}  // namespace

// Called line by line with the same state: reset on the first call, then one command per call,
// then finish. Results are 0 or 2950 plus a fault code, so an end-if with nothing open gives 2954.
// A finishing call ignores its command.
int SEQcheckNesting(SEQnesting& s, bool reset, bool finish, uint16_t command)
{
    if (reset) {
        s.depth = 0;
        s.error = false;
    }
    if (finish) {
        // Unclosed blocks are reported only if no marked error came before, since a mismatched
        // closer leaves the stack unreliable. Only the innermost block is named: an open repeat
        // gives 2958.
        if (!s.error && s.depth)
            return 2950 + stillOpen(s.stack[s.depth - 1]);
        return 0;
    }
    if (command != MCMDcomment)
        s.anyCommand = true;
    if (uint16_t kind = opens(command)) {
        if (s.depth < SEQmaxLines)
            s.stack[s.depth++] = kind;
        return 0;
    }
    bool flag = false;
    int code = closes(s, command, flag);
    if (flag)
        s.error = true;
    return code ? 2950 + code : 0;
}

// ---- the caching reader ---------------------------------------------------------------------------

cachedseqnrec::~cachedseqnrec() { dropCache(); }

// Must run before the reader is moved to another line, since the cached values carry no line
// number. The prepared code is released with the kind and length it was made with, so those are
// reset afterwards. A length of -1 means nothing is prepared.
void cachedseqnrec::dropCache()
{
    if (paramCode_)
        CALCfreePrepared(paramKind_, paramCode_, paramLength_, true);
    paramCode_ = nullptr;
    paramLength_ = -1;
    paramKind_ = 0;
    optionsCached_ = false;
    refCached_ = false;
}

bool cachedseqnrec::hasOption(int n)
{
    if (length_ <= 0)
        return false;
    if (!optionsCached_) {
        options_ = uint32_t(ensureLoaded()->readLong(2));
        optionsCached_ = true;
    }
    // Options count from 1, so option 1 is bit 0 and option 5 is bit 4. The mask keeps the shift
    // below 32, which a 32-bit value requires.
    return (options_ >> ((n - 1) & 31)) & 1;
}

void cachedseqnrec::readRefA(const RECREF& ctx, FVALREF& out)
{
    if (refCached_) {
        // Only kind and number come from the cache; the context is the one passed in this call, so
        // the same line can serve different contexts.
        out.reset(ctx);
        out.kind = refKind_;
        out.number = refNumber_;
        return;
    }
    seqnrec::readRefA(ctx, out);
    // Only a plain reference (no item) can be answered from the two numbers.
    if (!out.item) {
        refKind_ = out.kind;
        refNumber_ = out.number;
        refCached_ = true;
    }
}

void cachedseqnrec::readStoredParam(int& kind, const uint8_t*& data, int32_t& length)
{
    // Bypasses the cache to give the parameter as the line stores it, even after readParam has
    // prepared it.
    seqnrec::readParam(0, kind, data, length);
}

void cachedseqnrec::readParam(int k, int& kind, const uint8_t*& data, int32_t& length)
{
    if (k != 0) {
        seqnrec::readParam(k, kind, data, length);
        return;
    }
    // A length of 0 or more marks a finished preparation. The pointer handed out belongs to this
    // reader and is valid only until dropCache.
    if (paramLength_ >= 0) {
        kind = paramKind_;
        data = paramCode_;
        length = paramLength_;
        return;
    }
    seqnrec::readParam(0, kind, data, length);
    // Without a compile context, or with no data, the stored form is returned and nothing is
    // cached, so a later call with a context set can still prepare it.
    if (!compileContext || !data || length <= 0)
        return;
    int16_t newKind = 0;
    uint8_t* code = nullptr;
    int32_t codeLength = 0;
    CALCprepareParam(true, *compileContext, int16_t(kind), data, length, newKind, code, codeLength, true);
    paramKind_ = newKind;
    paramCode_ = code;
    paramLength_ = codeLength;
    kind = paramKind_;
    data = paramCode_;
    length = paramLength_;
}

bool seqnrecbuf::getEditLine(int n, seqnrec2& line) const
{
    if (!valid(n) || !starts_[n] || !line.load(block, starts_[n])) {
        line.clear();
        return false;
    }
    return true;
}

bool seqnrecbuf::getCachedLine(int n, cachedseqnrec& line) const
{
    // Use this rather than getLine for a caching reader: getLine doesn't drop the cache, and
    // values of the previous line would answer for the new one.
    line.dropCache();
    return getLine(n, line);
}

// ---- the variable definition ----------------------------------------------------------------------

recdef* seqnrecbuf::getVariables(bool copy) const
{
    // Without copy, the pointer still belongs to this block and dies with the next reset or
    // replacement. With copy, the caller owns the result and must delete it. A null result means
    // the method has no definition.
    if (!copy || !variables_)
        return variables_;
    int error = 0;
    recdef* c = RECDEFinitFrom(*variables_, error);
    if (!c || error)
        ERRoutOfMemory(moduleTag, __LINE__);
    return c;
}

// Returns 1 when there is nothing to take over: no definition, or an unchanged one without force.
// With keep, this block takes ownership of the definition itself; without it, a copy is stored and
// the caller still owns the original.
int seqnrecbuf::setVariables(recdef* definition, bool keep, bool force)
{
    if (!definition || (!definition->changed && !force))
        return 1;
    definition->changed = 0;
    // The block's own definition, edited in place, needs no replacing; going on with keep would
    // delete it and then store the dead pointer.
    if (definition == variables_)
        return 0;
    recdef* taken = definition;
    if (!keep) {
        int error = 0;
        taken = RECDEFinitFrom(*definition, error);
        if (!taken || error) {
            RECDEFdelete(taken);
            return ERRnoMemory;
        }
    }
    // The old definition goes only once the new one is in hand, so a failed copy leaves the block
    // with what it had.
    RECDEFdelete(variables_);
    variables_ = taken;
    changed = true;
    return 0;
}

// Copies the other block's definition only if this one has none. Column numbers are then the same
// in both, so no lines need remapping.
int seqnrecbuf::mergeVariables(const seqnrecbuf& other)
{
    if (variables_ || !other.variables_)
        return 0;
    int error = 0;
    variables_ = RECDEFinitFrom(*other.variables_, error);
    if (!variables_ || error) {
        RECDEFdelete(variables_);
        variables_ = nullptr;
        return ERRnoMemory;
    }
    return 0;
}

// ---- whole-method operations ---------------------------------------------------------------------

void seqnrecbuf::remapLines(const RECREF& ctx, const SEQlinkTable& links, bool& any)
{
    klinktab table(LINKrenumber, links.kind);
    SEQfillLinkTable(links, table);
    remapLines(ctx, table, any);
}

void seqnrecbuf::remapLines(const RECREF& ctx, klinktab& table, bool& any)
{
    any = false;
    // In these modes the pass only fills the table, so the lines are not written back; any then
    // reports that something was noted rather than altered.
    bool collecting = table.mode() == LINKcollectNumbers || table.mode() == LINKcollectFileClasses;
    for (int n = 1; n <= SEQmaxLines; ++n) {
        if (!starts_[n])
            continue;
        seqnrec2 line;
        if (!getEditLine(n, line) || line.dataLength() <= 0)
            continue;
        bool lineChanged = false;
        line.remapReferences(ctx, table, lineChanged);
        if (!lineChanged)
            continue;
        any = true;
        // putLine may move later lines, but the loop goes by number and reads starts_ afresh each
        // time, so rewriting during the walk is fine.
        if (!collecting && table.mode() != LINKfindTaskVars)
            putLine(n, line);
    }
    if (!variables_)
        return;
    bool defsChanged = false;
    CLIPremapVariableDefs(ctx, *variables_, table, defsChanged);
    any = any || defsChanged;
}

// Clears named columns that a collecting pass over the lines didn't meet, and returns true if
// there were any. Without renumber, cleared columns stay as unnamed places, so the remaining
// numbers and the lines that use them still hold.
bool seqnrecbuf::removeUnusedLocals(const RECREF& ctx, bool renumber)
{
    if (!variables_ || RECDEFcolumnCount(variables_) == 0)
        return false;
    klinktab collected(LINKcollectNumbers, REFkindLocal);
    bool unused = false;
    remapLines(ctx, collected, unused);
    int count = RECDEFcolumnCount(variables_);
    bool cleared = false;
    for (int c = count; c >= 1; --c) {
        str255 name;
        RECDEFgetColumnName(*variables_, c, name);
        if (!name.isEmpty() && !collected.lookup(c)) {
            RECDEFclearColumn(*variables_, c);
            cleared = true;
        }
    }
    if (!cleared)
        return false;
    changed = true;
    if (!renumber)
        return true;
    // The mapping must be built while the old numbers still exist. If column 2 of three was
    // cleared, it holds 1 to 1 and 3 to 2.
    klinktab mapping(LINKrenumber, REFkindLocal);
    int next = 0;
    for (int c = 1; c <= count; ++c) {
        str255 name;
        RECDEFgetColumnName(*variables_, c, name);
        if (!name.isEmpty())
            mapping.add(c, ++next);
    }
    // Runs from the last column down, because deleting one renumbers those above it and the
    // numbers still to be visited must hold.
    for (int c = count; c >= 1; --c) {
        str255 name;
        RECDEFgetColumnName(*variables_, c, name);
        if (name.isEmpty())
            RECDEFdeleteColumn(*variables_, c);
    }
    bool moved = false;
    remapLines(ctx, mapping, moved);
    return true;
}

// Leaves both blocks with the same definition and numbering, so that lines can then be carried
// from other to this one. Note that other is changed as well.
int seqnrecbuf::mergeVariables(const RECREF& ctx, seqnrecbuf& other)
{
    if (!other.variables_)
        return 0;
    if (!variables_)
        return mergeVariables(other);
    klinktab table(LINKrenumber, REFkindLocal);
    // The table receives how other's column numbers map to the merged ones, which the remapping of
    // its lines then uses.
    RECDEFmergeColumns(*variables_, *other.variables_, table, false, true, false);
    bool moved = false;
    other.remapLines(ctx, table, moved);
    int error = 0;
    recdef* copy = RECDEFinitFrom(*variables_, error);
    if (!copy || error) {
        RECDEFdelete(copy);
        return ERRnoMemory;
    }
    RECDEFdelete(other.variables_);
    other.variables_ = copy;
    other.changed = true;
    changed = true;
    return 0;
}

namespace {

// The text of a comment line (parameter 0 as typed).
std::string commentText(seqnrec& line)
{
    int kind;
    const uint8_t* d;
    int32_t n;
    line.readParam(0, kind, d, n);
    return d && n > 0 ? std::string(reinterpret_cast<const char*>(d), size_t(n)) : std::string();
}

bool holdsText(const std::string& text, int number)
{
    str255 marker;
    RESloadStringConv(number, marker, STRtagInternal);
    // An empty marker must be refused first, because find would report an empty string as present
    // in every text.
    return marker.length() && text.find(std::string(reinterpret_cast<const char*>(marker.chars()),
                                                    size_t(marker.length()))) != std::string::npos;
}

bool sameName(const std::string& a, const strxxx& b)
{
    if (int32_t(a.size()) != b.length())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(uint8_t(a[i])) != std::tolower(b.chars()[i]))
            return false;
    return true;
}

}  // namespace

// Sets flag 2 on each line of a marked region, its two marker comments and the gaps between them
// included, and flag 1 on the latest MCMDonEvents line before it. With that line at 3 and markers
// at 5 and 8, flags_[3] is 1 and flags_[5] to flags_[8] are 2.
void seqnrecbuf::flagRegions(bool skip)
{
    std::fill(std::begin(flags_), std::end(flags_), 0);
    if (skip || !APPlibOptionFlag())
        return;
    int lastSection = 0;
    bool open = false;
    for (int n = 1; n <= SEQmaxLines; ++n) {
        if (!starts_[n]) {
            if (open)
                flags_[n] = 2;
            continue;
        }
        seqnrec line;
        if (!getLine(n, line))
            continue;
        uint16_t c = line.command();
        if (c == MCMDonEvents) {
            // A new section ends an open region even without its closing marker.
            open = false;
            lastSection = n;
            continue;
        }
        if (c == MCMDcomment) {
            std::string text = commentText(line);
            if (!open && holdsText(text, 22560)) {
                open = true;
                if (lastSection)
                    flags_[lastSection] = 1;
                flags_[n] = 2;
                continue;
            }
            if (open && holdsText(text, 22561)) {
                flags_[n] = 2;
                open = false;
                continue;
            }
        }
        if (open)
            flags_[n] = 2;
    }
    // Empty numbers after the last line are no lines of a region.
    for (int n = lineCount() + 1; n <= SEQmaxLines; ++n)
        flags_[n] = 0;
}

bool seqnrecbuf::isNameFree(const RECREF& ctx, int32_t kind, const strxxx& name, int skipLine) const
{
    for (int n = 1; n <= SEQmaxLines; ++n) {
        // skipLine leaves one line out, so a declaration can be tested without clashing with
        // itself.
        if (n == skipLine || !starts_[n])
            continue;
        seqnrec line;
        if (!getLine(n, line))
            continue;
        uint16_t c = line.command();
        // Local variables and parameters share kind 127 and so must differ from each other too; a
        // name used under another kind doesn't count.
        bool declares = ((c == MCMDlocalVariable || c == MCMDparameter) && kind == 127) ||
                        (c == MCMDinstanceVariable && kind == 126) || (c == MCMDclassVariable && kind == 121);
        if (!declares)
            continue;
        FVALREF ref;
        line.readRefA(ctx, ref);
        if (ref.isNull())
            continue;
        fldval v;
        DMgetRefValue(ref, 1, v);
        std::string declared;
        CALCvalueText(v, declared);
        if (sameName(declared, name))
            return false;
    }
    return true;
}

// Stops at the first line that fails, with message holding the text for that line; after a full
// pass it is empty.
bool seqnrecbuf::checkLines(const RECREF& ctx, std::string& message) const
{
    message.clear();
    for (int n = 1; n <= SEQmaxLines; ++n) {
        if (!starts_[n])
            continue;
        seqnrec2 line;
        if (getEditLine(n, line) && !line.checkLine(ctx, message))
            return false;
    }
    return true;
}

// True only if the method is a single call apart from comments and empty lines, and the call
// resolves to a number of at least 11000. method then gets the number less 11000, so 11003 gives
// 3; otherwise it stays -1.
bool seqnrecbuf::forwardedMethod(const RECREF& ctx, const CLASSREF& cls, int16_t& method) const
{
    method = -1;
    int calls = 0;
    int16_t found = -1;
    for (int n = 1; n <= SEQmaxLines; ++n) {
        if (!starts_[n])
            continue;
        seqnrec line;
        if (!getLine(n, line))
            continue;
        uint16_t c = line.command();
        if (c == MCMDcomment || c == MCMDempty)
            continue;
        if ((c != MCMDdoMethod && c != MCMDcallMethod && c != MCMDcallClassMethod) || ++calls > 1)
            return false;
        CLASSREF target;
        int16_t m = -1;
        SEQkeepComposed keep;
        if (SEQresolveLineMethod(line, cls, ctx, target, m) != SEQnameResolved || m < 11000)
            return false;
        found = m;
    }
    if (calls != 1)
        return false;
    method = int16_t(found - 11000);
    return true;
}

// ---- checking and parsing one line ------------------------------------------------------------------

bool seqnrec2::checkLine(const RECREF& ctx, std::string& message)
{
    (void)ctx;
    message.clear();
    if (length_ <= 0)
        return true;
    uint16_t c = command();
    const auto& has = EXECserviceTable().external.catalogueHas;
    // An installed catalogue hook decides alone. Without one the command table does, and external
    // lines are accepted outright, so the external message below can arise only through the hook.
    bool held = has ? has(c) : CMDgetTableSlot(c) != CMDslotInvalid || c == MCMDexternalLine;
    if (held)
        return true;
    if (c == MCMDexternalLine) {
        SEQtextHead(25181, message);
        return false;
    }
    std::string name, text;
    SEQcommandName(c, name);
    SEQtextHead(25180, text);
    size_t d = text.find('$');
    // The first $ in the text is replaced by the command's name; a text without one is used as it
    // stands.
    message = d == std::string::npos ? text : text.substr(0, d) + name + text.substr(d + 1);
    return false;
}

bool seqnrec2::parseText(const strxxx& text, const CLASSREF& cls)
{
    const auto& convert = EXECserviceTable().compiler.textToLines;
    if (!convert)
        return false;
    seqnrecbuf made;
    // The converter writes straight into the block, so the line starts must be indexed before a
    // line can be read. A size of 1 or less has no room for a line after the lead byte.
    if (convert(text, cls, made.block) != 0 || made.block.size() <= 1)
        return false;
    made.indexLines();
    seqnrec2 first;
    // Only the first line is taken, even if the text converts to several. On each failure path
    // this line keeps its content.
    if (!made.getEditLine(1, first))
        return false;
    copyFrom(first);
    return true;
}

// Replaces a comment that names a method with the first line of that method. Returns 0 when
// replaced, 1 when the line stays a comment, or the error of merging variables. Only this line
// object is changed; storing it in block is left to the caller.
int seqnrec2::expandCommentLine(const RECREF& ctx, seqnrecbuf& block)
{
    if (command() != MCMDcomment)
        return 1;
    std::string text = commentText(*this);
    size_t first = text.find_first_not_of(' ');
    size_t last = text.find_last_not_of(' ');
    text = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
    if (text.empty()) {
        clear();
        setCommand(MCMDcomment);
        return 1;
    }
    if (text.size() > 255)
        return 1;
    void* owner = nullptr;
    int32_t number = 0;
    ctx.getClass(owner, number);
    CLASSREF cls;
    cls.library = static_cast<tqappfile*>(owner);
    cls.number = number;
    str255 name(int(text.size()), text.data(), STRtagInternal);
    int16_t method = -1;
    SEQclassQuery query;
    query.defaultClass = cls;
    SEQkeepComposed keep;  // a comment that names nothing is no error
    // A name that resolves to a class but no method also comes here, and is tried as a method
    // name.
    if (SEQresolveClassName(name, query, cls, method) != SEQnameResolved || method < 0) {
        // A bare method name of the line's own class.
        cls = query.defaultClass;
        if (!CLASSREF::exists(cls))
            return 1;
        int error = 0;
        INSTFMT format(cls.library, cls.number, error);
        str255 bare(int(text.size()), text.data(), STRtagInternal);
        int32_t found = error ? -1 : format.findMethodByName(0, bare);
        if (found < 0)
            return 1;
        method = int16_t(found);
    }
    if (!CLASSREF::exists(cls))
        return 1;
    int error = 0;
    INSTFMT format(cls.library, cls.number, error);
    if (error)
        return 1;
    format.setPosition(0, method);
    INSTcode code;
    format.readCode(code, true);
    if (code.bytes.size() <= 1)
        return 1;
    seqnrecbuf source;
    source.load(code.bytes, code.variables);
    // source owns the definition since load, so code must let go of it, or two owners would hold
    // one pointer.
    code.variables = nullptr;
    // Must come before the line is read: merging renumbers the local variables in source's lines
    // to fit block, and a line taken earlier would still carry the old numbers.
    if (int e = block.mergeVariables(ctx, source))
        return e;
    seqnrec2 firstLine;
    if (!source.getEditLine(1, firstLine))
        return 1;
    copyFrom(firstLine);
    return 0;
}
