// The method line reader seqnrec: a command handler's view of the line it runs.
//
// A reader is bound to a line inside a method line block (methodline.h) without copying it: it
// keeps the command, the data's length and (block, offset). The columns of the line's packed row
// are read through a record buffer only when an accessor needs them; readers without a buffer of
// their own share one per thread, together with the note of which reader's row it holds and that
// line's option word. The sharing is per thread because the user-interface thread reads lines
// (editors, design windows) while a worker holds the baton and runs its own.
//
// Columns: 1 parameter 0 (a kind byte and tokens), 2 the option word (bit n-1: option n),
// 3 and 4 references A and B, 5 and 6 numbers A and B (an integer, or a field reference whose
// value gives the number), 6 + k parameter k. Absent columns read as empty: no option, number 0,
// no reference, parameter kind 16 with no data.
//
// A reader is valid while its block neither moves nor changes; rebinding or destroying it drops
// it as the thread's current line.
//
// A line of the method cache comes with what its row says already read out (SEQboundLine, made
// once when the method is cached): parameter 0, the option word and a reference A in its short
// form are then answered from it, and the row is read only for the other columns.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/memory.h"

class crb;
struct CLASSREF;
struct SEQlayout;
class fldval;
class strxxx;
struct FVALREF;
struct RECREF;

// Parameter kinds that the reader tells apart.
inline constexpr int SEQkindCalc = 1;
inline constexpr int SEQkindReference = 2;
inline constexpr int SEQkindText = 16;  // also what an absent parameter reports
inline constexpr int SEQkindExternal = 8;
inline constexpr int SEQkindCompiled = 37;
inline constexpr int SEQkindEvents = 43;
inline constexpr int SEQkindItems = 44;

// What a command found out from a cached line that holds as long as no class changes (the method
// a call line names): valid while generation is the method cache's (MCACHEgeneration).
struct SEQlineMemo {
    uint64_t generation = 0;
    void* library = nullptr;
    int32_t classNumber = 0;
    int16_t methodId = 0;
    int16_t index = 0;
};

// What a cached line's row holds in the columns that nearly every line reads, read out once. A
// state of 0 leaves the column to the row.
struct SEQlinePlan;
inline constexpr uint8_t SEQplanNone = 1;  // the line has no plan
inline constexpr uint8_t SEQplanMade = 2;

struct SEQboundLine {
    uint8_t paramState = 0;  // 1: parameter 0 is absent; 2: it lies in the block at paramOffset
    int16_t paramKind = SEQkindText;
    int32_t paramOffset = 0;
    int32_t paramLength = 0;
    uint8_t optionState = 0;  // 1: the option word is options
    uint32_t options = 0;
    uint8_t refState = 0;  // 1: reference A in its short form (refKind, refNumber); kind 0 is none
    uint8_t refKind = 0;
    uint8_t refNumber = 0;
    mutable SEQlineMemo memo;
    // The line's plan (lineplans.h), made on a later run: planState SEQplanMade when plan holds it.
    mutable uint8_t planState = 0;
    mutable uint8_t planTries = 0;
    mutable std::shared_ptr<SEQlinePlan> plan;
};

// Reads out the columns of the line at position that a bound line keeps.
SEQboundLine SEQbindLine(const handle& block, int32_t position);

class seqnrec {
public:
    seqnrec() = default;
    // Binds at once to the line at position (parseAt).
    seqnrec(const handle& block, int32_t position);
    virtual ~seqnrec();
    seqnrec(const seqnrec&) = delete;
    seqnrec& operator=(const seqnrec&) = delete;

    // ---- binding (the codec) ----
    // Reads the header at position; false (an empty line) when no whole line lies there.
    bool attach(const handle& block, int32_t position);
    // As attach, also giving the line's total size (0 when it failed).
    bool parseAt(const handle& block, int32_t position, int32_t& total);
    // Binds to a line held in a caller's own bytes (command and row given apart).
    void attachData(uint16_t command, const handle& block, int32_t offset, int32_t length);
    // Binds to a cached line: its command, its row's place and what was read out of it (which
    // must stay alive and unchanged while the reader is bound).
    void attachBound(uint16_t command, const handle& block, int32_t offset, int32_t length,
                     const SEQboundLine* bound);
    void clear();
    int32_t encodedSize() const;
    // Writes the line at offset, where the caller made room for encodedSize bytes.
    void writeAt(handle& block, int32_t offset) const;

    uint16_t command() const { return command_; }
    // What was read out of a cached line, or null.
    const SEQboundLine* bound() const { return bound_; }
    int32_t dataLength() const { return length_; }
    const uint8_t* data() const;

    // ---- accessors ----
    virtual bool hasOption(int n);
    // The whole option word (bit n-1: option n); 0 without a row.
    uint32_t optionWord();
    virtual void readRefA(const RECREF& ctx, FVALREF& out);
    virtual void readRefB(const RECREF& ctx, FVALREF& out);
    // Parameter 0 is column 1, parameter k column k + 6: its kind and the tokens after it, read
    // straight from the row (valid while the reader stays bound).
    virtual void readParam(int k, int& kind, const uint8_t*& data, int32_t& length);

    // Reference A (B) resolved to what it finally names; a line without one gives the context
    // itself, kind 0 and number 0.
    void getParamRef(const RECREF& ctx, FVALREF& out);
    void getParamRefB(const RECREF& ctx, FVALREF& out);
    // Number A (B): an integer, or the value of the field reference the column holds.
    int32_t getParamLong(const RECREF& ctx);
    int32_t getParamLongB(const RECREF& ctx);
    // The kind and tokens of number A (B) when it is a field reference; empty otherwise.
    void getNumberTokens(int& kind, const uint8_t*& data, int32_t& length);
    void getNumberTokensB(int& kind, const uint8_t*& data, int32_t& length);
    // Parameter 0's kind and raw tokens, cut at 256 bytes.
    void getParamBytes(int& kind, uint8_t* out, int32_t& length);
    // Parameter 0 evaluated, as text (empty when absent).
    int getParamText(const RECREF& ctx, strxxx& out);
    // Parameter k evaluated as a calculation (the empty character value when absent): 0 or the
    // evaluator's error.
    int evalParam(int k, const RECREF& ctx, fldval& out);
    // Parameter k evaluated and assigned to target: 0 when absent, else the assignment's result.
    int calculateInto(int k, const RECREF& ctx, const FVALREF& target, int flags);
    bool paramIsTrue(const RECREF& ctx);
    // The external command number of a parameter 0 of kind 8; 0 otherwise.
    int32_t getParamNumber(const RECREF& ctx);
    // The name tokens of parameter 0 (name kinds other than 3, 10, 60 and 61, holding more than one
    // character); isKind63 tells the kind apart.
    bool getParamTokens(const uint8_t*& data, int32_t& length, bool* isKind63 = nullptr);
    // Whether parameter 0, a list of events, holds the code or the name.
    bool eventListHas(int32_t code, const strxxx& name);
    // Parameter k's tokens as text (empty when absent); with nameMode, names are shown as names.
    void detokenizeParam(int k, const RECREF& ctx, bool nameMode, handle& out);

    // Parameter 0 evaluated (its embedded calculations worked out) and appended to out; nothing
    // when absent. 0 or the evaluator's error.
    int appendParamText(const RECREF& ctx, std::string& out);

    // ---- the text form (linetext.cpp) ----
    // The line as one line of text (linetext.h), with its colour runs when asked; defaultClass is
    // the class whose methods a bare method number names; commentFlag marks where a comment starts.
    void lineToText(const CLASSREF& defaultClass, const RECREF& ctx, std::string& text, std::vector<uint8_t>* runs,
                    bool commentFlag);
    // The text of part 5 (parameter 0), 6 (reference or number A) or 7 (B) for display; false for
    // the undefined value (no data; a number 0).
    bool refText(const RECREF& ctx, int part, const SEQlayout& layout, std::string& out);

    // Description mode: the reader stands for a command's syntax, not a stored line; the texts
    // shown for reference A, reference B and a further part, and the number getParamNumber gives.
    bool descriptionMode = false;
    int32_t placeholderNumber = 0;
    std::string placeholderTexts[3];

    // The raw entry of column c without unpacking: code and data.
    bool columnEntry(int c, int& code, const uint8_t*& data, int32_t& length);

protected:
    // Makes the reader's row the one its buffer holds.
    crb* ensureLoaded();
    void forgetCurrent();
    int32_t numberColumn(int c, const RECREF& ctx);
    void numberTokens(int c, int& kind, const uint8_t*& data, int32_t& length);
    void refColumn(int c, const RECREF& ctx, FVALREF& out);

    uint16_t command_ = 0;
    int32_t length_ = 0;
    const handle* block_ = nullptr;
    int32_t offset_ = 0;
    crb* buffer_ = nullptr;  // the thread's shared buffer, or a derived reader's own
    bool ownsBuffer_ = false;
    const SEQboundLine* bound_ = nullptr;
};

// Parameter 0 as text: the empty text when absent; a name kind's head (the tokens handed back
// when their first byte is above 1); a list of items (kind 44) shown item by item, first and
// second giving the stretch of the text; else evaluated in the context (evaluate) or shown as
// written. 0, or the evaluator's error.
int SEQparamToText(seqnrec& line, bool evaluate, const RECREF& ctx, int32_t& first, int32_t& second, std::string& out,
                   const uint8_t** tokens = nullptr, int32_t* tokenLength = nullptr);
// The head of a name-kind parameter (3 to 11, 60 to 65): the kind and tokens of its first item.
// False when the parameter holds no item.
bool SEQnameHead(int kind, const uint8_t* data, int32_t length, int& headKind, const uint8_t*& head,
                 int32_t& headLength);
inline bool SEQisNameKind(int kind) { return (kind >= 3 && kind <= 11) || (kind >= 60 && kind <= 65); }

// How many readers loaded the calling thread's shared buffer (a test of laziness).
uint32_t SEQsharedLoads();
