// The calculation evaluator: a stored parameter (a calculation in token form, text with embedded
// calculations, one reference, a packed list of items, ...) to a value.
//
// A calculation runs on a stack machine with operator precedence: * and / bind tighter than + and
// -, those tighter than the comparisons, those tighter than & and | (which share one level); all
// binary operators are left-associative and NULL in gives NULL out. Values live on the calling
// thread's calculation stack: preallocated entries that are reused, so the common evaluation
// allocates nothing. A nested evaluation (a function that evaluates a calculation) builds above
// the live entries of the one that caused it. The result entry stays readable until the thread's
// next evaluation.
//
// The prepared form (kind 37) is built once from a calculation: references and literals are
// resolved in advance, each operand a tag byte ('0' notation-path tokens, '1' kind and number,
// '2' a pointer to an owned value, '3' a bound list cell) followed by the code byte. It holds
// addresses, lives in memory only and is used on the thread that made it.
//
// Variables are read and assigned through the data manager (CALCdata, services.h).
#pragma once

#include <cstdint>
#include <string>

#include "calc/tokens.h"
#include "calc/valueref.h"
#include "values/fldval.h"

class handle;
class qlist;
class dmtrans;
struct calcstate;

// A calculation stack entry: a value with a text cache, plus the evaluator's fast paths for
// scalars held inline (they read and write what the value's own getters and setters would).
class calcentry : public fldvalbuf {
public:
    bool inlineInteger(int32_t& v) const
    {
        if ((type_ != fftInteger && type_ != fftSequence) || storage_ != fvsInline)
            return false;
        v = in_.integer;
        return true;
    }
    bool inlineNumber(double& v, int& places) const
    {
        if (type_ != fftNumber || storage_ != fvsInline)
            return false;
        v = in_.number;
        places = subtype_ & 31;
        return true;
    }
    void putLong(int32_t v)
    {
        if (storage_ >= fvsHandle)
            return setLong(v);
        if (textValid() || dateFormatValid())
            clearCacheFlags();
        type_ = fftInteger;
        subtype_ = 0;
        storage_ = fvsInline;
        in_ = Inline{};
        in_.integer = v;
    }
    void putNum(double v, int places)
    {
        if (storage_ >= fvsHandle)
            return setNum(v, places);
        if (textValid() || dateFormatValid())
            clearCacheFlags();
        type_ = fftNumber;
        subtype_ = static_cast<std::uint16_t>(places & 31);
        storage_ = fvsInline;
        in_ = Inline{};
        in_.number = v;
    }
    // A character value whose text (at most 255 bytes) is held outside it, in a string or a
    // block, taken into the entry's own text, as setting that text would hold it: what reading
    // it gives, without a copy of the string. False (nothing done) for any other value.
    bool takeShortText(const fldval& source);
    // Copies a scalar held inline; false (nothing done) for anything else.
    bool copyInline(const calcentry& source)
    {
        if (source.storage_ != fvsInline || storage_ >= fvsHandle ||
            (source.type_ != fftInteger && source.type_ != fftNumber))
            return false;
        if (textValid() || dateFormatValid())
            clearCacheFlags();
        type_ = source.type_;
        subtype_ = source.subtype_;
        storage_ = fvsInline;
        encoding_ = source.encoding_;
        in_ = source.in_;
        return true;
    }
};

// The per-thread calculation stack.
struct calcstack {
    int16_t top = -1;
    int16_t finalTop = -1;
    int32_t capacity = 0;
    calcentry* entries = nullptr;
    FVALREF* refs = nullptr;
    FVALREF** refPtrs = nullptr;
    fldvalbuf scratch;
    FVALREF probe;  // what compiled programs hand to the data manager's peek
    int16_t externalIndex = 0;
    fldvalbuf* externalArgs = nullptr;
    int32_t useCount = 0;
};
calcstack& CALCthreadStack();
// The calculation stack size setting (30 at start; values below 5 become 5). A change takes
// effect when a thread's stack is next free.
void CALCsetStackSize(int size);
int CALCstackSize();

// Per-thread flags that other layers set.
struct CALCthreadFlags {
    bool reporting = false;    // an error report is being written
    bool raiseErrors = false;  // calculation errors always go to the transaction
    bool stopBindA = false;    // both set: preparation binds no list references
    bool stopBindB = false;
};
CALCthreadFlags& CALCflags();

// One pending operator.
struct calcop {
    uint16_t code;
    int16_t argState;
    int32_t position;
    int16_t valueIndex;
};

// The record of one running evaluation.
struct calcstate {
    calcstack* stack = nullptr;
    int16_t depth = 0;
    calcop ops[15];  // 1..14, set when pushed
    RECREF context;
    dmtrans* transaction = nullptr;
    bool keepReference = false;         // set by a function whose result is still the referenced variable
    struct calctemps* temps = nullptr;  // what functions keep until the evaluation ends (79)
    const uint8_t* stream = nullptr;    // the token or prepared form being read
    int32_t streamEnd = 0;
    bool preparedStream = false;
};

// ---- entry points (0 or an error number) ---------------------------------------------------------
struct CALCparam {
    const RECREF* context = nullptr;
    int16_t kind = 1;
    const uint8_t* data = nullptr;
    int32_t length = 0;
    // A message's text: each "//" of the text itself becomes a line break (carriage return and
    // line feed; one after a URL scheme stays), a "//" inside a value put in by square brackets
    // stays as it is. A text that is all one calculation has every "//" broken.
    bool breakLines = false;
};
inline constexpr int32_t CALCasProduced = 127;

int CALCevaluate(dmtrans* t, const CALCparam& p, int32_t wantedType, int wantedSubtype, fldval& result);
int CALCevaluateToValue(dmtrans* t, const CALCparam& p, fldval*& out);
int CALCevaluateAndAssign(dmtrans* t, const CALCparam& p, const FVALREF& target, int flags);
// As CALCevaluateAndAssign, the value (an empty one after an error) given to give instead of
// assigned to a reference.
int CALCevaluateAndGive(dmtrans* t, const CALCparam& p, void (*give)(fldval& value, void* to), void* to);
notationitem* CALCevaluateToItem(dmtrans* t, const CALCparam& p, bool resolve);
int CALCevaluateRange(dmtrans* t, const RECREF& ctx, const uint8_t* stream, int32_t start, int32_t& length,
                      fldval& result);
// The stack machine over a stream from start; length gets the position where reading stopped.
int CALCrun(dmtrans* t, const RECREF& ctx, const uint8_t* stream, int32_t start, int32_t& length, bool prepared,
            fldvalbuf*& result);

// ---- the prepared form (prepared.cpp) -----------------------------------------------------------
// Builds the faster form of a parameter in a new block (out); false when nothing was prepared.
bool CALCprepare(const RECREF& ctx, int16_t kind, const uint8_t* data, int32_t length, int16_t& newKind, handle*& out,
                 bool bind);
// Prepares when asked and possible, else copies the parameter into a new block.
void CALCprepareParam(bool prepare, const RECREF& ctx, int16_t kind, const uint8_t* data, int32_t length,
                      int16_t& kindOut, uint8_t*& dataOut, int32_t& lengthOut, bool bind);
void CALCfreePrepared(int16_t kind, uint8_t* data, int32_t length, bool freeBlock);
void CALCcopyPrepared(int16_t kind, const uint8_t* data, int32_t length, uint8_t*& copy, int32_t& copyLength,
                      bool copyBlock);

// Writes the calculation and the error's text to the trace log, unless the library raises
// calculation errors in the transaction or a report is already being written.
void CALCreportError(const RECREF& ctx, int16_t kind, const uint8_t* data, int32_t length, int error);

// ---- built-in functions (builtins.cpp) ----------------------------------------------------------
// Calls the function of the operator entry at index (its arguments from its value index up to the
// top). 0, -1 (continue at *position), or an error number. Separator calls (final clear) reach
// only the accumulating functions.
int CALCcallFunction(calcstate& state, int16_t index, bool final, int32_t* position);
// Releases what functions kept for the evaluation (totalling cursors); called when it ends.
void CALCreleaseTemporaries(calcstate& state);
// Moves *position, a read position inside a function's arguments, to the code that closes the
// call, so that the arguments from there are not evaluated (function 79 over no rows). False,
// position unchanged, when the form being read cannot be skipped.
bool CALCskipToClose(calcstate& state, int32_t* position);
// Whether a function is called at each argument separator too (the accumulating ones); every
// other function is called only with its final flag set.
bool CALCcalledAtSeparator(int id);

// Appends the text of a value (internal character set) to out; the value may become character.
void CALCvalueText(fldval& v, std::string& out);

// ---- SQL text assembly (sqltext.cpp) ------------------------------------------------------------
// The statement builder of the SQL layer, as the assembly writes through it.
class CALCsqlBuilder {
public:
    virtual ~CALCsqlBuilder() = default;
    virtual bool isEmpty() = 0;  // no text built so far
    // The separator the builder asks for between parts: 13, 10, or 0 for a space.
    virtual char separator() = 0;
    virtual void appendChar(char c) = 0;
    virtual void appendText(const uint8_t* text, int32_t length) = 0;
    virtual void appendPlaceholder(const strxxx& placeholder) = 0;
    virtual void appendLiteral(const uint8_t* text, int32_t length) = 0;
    virtual void nextPlaceholder(strxxx& out) = 0;
    // Adds a bind variable; answers its number.
    virtual int addBindVariable(const FVALREF& ref) = 0;
    virtual void registerBindVariable(int number, const strxxx& placeholder) = 0;
    virtual bool reportsErrors() = 0;
    virtual void reportError(int error) = 0;  // to the builder's SQL session
};
// Assembles a kind-32 parameter (items: tag, 16-bit length, bytes) into the builder.
int CALCassembleSqlText(dmtrans* t, const RECREF& ctx, int16_t kind, const uint8_t* data, int32_t length,
                        CALCsqlBuilder& builder, bool separator);
