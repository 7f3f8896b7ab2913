// seqnrecbuf: one method's lines in memory, the stored block (methodline.h) with the start of
// each numbered line, its indentation, and a value and a flag per line that travel with their
// line when lines are inserted or deleted. The method editor, the class formats and the method
// cache read and change lines through it.
//
// Lines are numbered 1 to 240; a number without a start reads as an empty line. The block's size
// is its used length (the leading byte included); 1 or less is an empty method.
#pragma once

#include <cstdint>
#include <string>

#include "core/memory.h"
#include "exec/linereader.h"

class seqnrec2;
class recdef;
class strxxx;
struct CLASSREF;
struct RECREF;
struct FVALREF;
struct SEQlinkTable;
class klinktab;

inline constexpr int SEQmaxLines = 240;
inline constexpr int SEQmaxIndent = 50;
// Inserting into a method whose last line holds a command would lose that line: refused.
inline constexpr int SEQerrMethodFull = 8246;

// A line reader for the method cache: it keeps the line's option word, its reference A and a
// compiled form of its first parameter once read. Parameter 0 is compiled on its first read while
// compileContext is set (the method cache sets it to the running call's context record).
class cachedseqnrec : public seqnrec {
public:
    cachedseqnrec() = default;
    ~cachedseqnrec() override;
    // Forgets what was cached and frees the compiled parameter.
    void dropCache();
    bool hasOption(int n) override;
    void readRefA(const RECREF& ctx, FVALREF& out) override;
    void readParam(int k, int& kind, const uint8_t*& data, int32_t& length) override;
    // Parameter 0 as stored, even when a compiled form is held.
    void readStoredParam(int& kind, const uint8_t*& data, int32_t& length);
    bool compiled() const { return paramLength_ >= 0; }

    const RECREF* compileContext = nullptr;

private:
    bool optionsCached_ = false;
    uint32_t options_ = 0;
    bool refCached_ = false;
    int32_t refKind_ = 0;
    int16_t refNumber_ = 0;
    int16_t paramKind_ = 0;
    int32_t paramLength_ = -1;
    uint8_t* paramCode_ = nullptr;
};

class seqnrecbuf {
public:
    seqnrecbuf() { reset(); }
    ~seqnrecbuf();
    seqnrecbuf(const seqnrecbuf&) = delete;
    seqnrecbuf& operator=(const seqnrecbuf&) = delete;

    // An empty method: a fresh block; clear also forgets every line start and the indentation.
    void reset();
    // A method's stored code and its local variables (taken over; null for none), lines indexed.
    void load(const std::string& code, recdef* variables);
    void clear();
    void copyFrom(const seqnrecbuf& other);
    bool isEmpty() const { return block.size() <= 1; }
    // The line starts from the block's bytes (after they were filled from a class record).
    void indexLines();
    int lineCount() const;
    int lineAtOffset(int32_t offset) const;
    int32_t lineStart(int n) const { return valid(n) ? starts_[n] : 0; }

    // Binds the reader to line n; false (the reader cleared) when the line has no start.
    bool getLine(int n, seqnrec& reader) const;
    // Loads line n into an editable line (an empty line when n has no start).
    bool getEditLine(int n, seqnrec2& line) const;
    // Binds a caching reader to line n after dropping its cache.
    bool getCachedLine(int n, cachedseqnrec& line) const;
    // Stores the line as line n; true when the indentation changed.
    bool putLine(int n, const seqnrec& line);
    void removeLineData(int n);
    // 0, or SEQerrMethodFull when line 240 holds a line.
    int insertLine(int n);
    void deleteLine(int n);
    // Drops empty lines at the end and stores an empty line in every gap before the last line.
    void trim();
    // True when any line's indentation changed.
    bool computeIndents();
    int indent(int n) const { return valid(n) ? indents_[n] : 0; }
    int16_t& value(int n) { return values_[valid(n) ? n : 0]; }
    uint8_t& flag(int n) { return flags_[valid(n) ? n : 0]; }

    // The method's parameter and local variables: the block's own definition, or a copy the
    // caller owns (null when there is none).
    recdef* getVariables(bool copy) const;
    // Replaces the definition: 1 (nothing done) for null, or an unchanged one without force; else
    // the definition's changed flag is cleared and the block keeps it (keep) or a copy of it.
    // 0, or 1109 when no copy could be made.
    int setVariables(recdef* definition, bool keep, bool force);
    // Without a definition of its own the block takes a copy of the other's. 0 or 1109.
    int mergeVariables(const seqnrecbuf& other);
    // The same; with a definition of its own the other's variables are merged into it, the
    // other's lines renumbered to the merged numbering, and the other takes the merged definition.
    int mergeVariables(const RECREF& ctx, seqnrecbuf& other);

    // Renumbers the references of every line through the link table.
    void remapLines(const RECREF& ctx, const SEQlinkTable& links, bool& changed);
    // Passes every line and then the stored calculations of the local variables through the link
    // table, storing what changed.
    void remapLines(const RECREF& ctx, klinktab& table, bool& changed);
    // Drops the local variables that no line (nor another local's calculation) references; with
    // renumber the rest become 1, 2, 3 ... and the lines follow. True when anything changed.
    bool removeUnusedLocals(const RECREF& ctx, bool renumber);
    bool remapVariables(const RECREF& ctx, bool renumber) { return removeUnusedLocals(ctx, renumber); }
    // Flags the lines of the regions that comment lines open and close (2), and the last section
    // line before each opening (1); every flag is cleared first.
    void flagRegions(bool skip);
    // False when a declaration line (other than skipLine) declares a variable of that name and
    // kind: 360 and 361 for 127, 362 for 126, 369 for 121.
    bool isNameFree(const RECREF& ctx, int32_t kind, const strxxx& name, int skipLine) const;
    // Checks every line; false with the message of the first line that fails.
    bool checkLines(const RECREF& ctx, std::string& message) const;
    // True when the method is only comments and one call (40, 76 or 1834) of a method numbered
    // 11000 or more of cls; method gets that number less 11000.
    bool forwardedMethod(const RECREF& ctx, const CLASSREF& cls, int16_t& method) const;

    handle block;
    bool changed = false;

private:
    static bool valid(int n) { return n >= 1 && n <= SEQmaxLines; }
    // Moves the bytes from at on by delta (grows or shrinks the block) and every start after at.
    void shift(int32_t at, int32_t delta);

    int32_t starts_[SEQmaxLines + 1] = {};
    int16_t indents_[SEQmaxLines + 1] = {};
    int16_t values_[SEQmaxLines + 1] = {};
    uint8_t flags_[SEQmaxLines + 1] = {};
    bool indentsValid_ = false;
    recdef* variables_ = nullptr;
};

// Checks one line's command against the stack of open flow-control blocks; called for each line
// in order and once more with finish at the end. 0, or the text number 2950 + the fault's code.
struct SEQnesting {
    int depth = 0;
    uint16_t stack[SEQmaxLines + 1] = {};
    bool error = false;
    bool anyCommand = false;
};
int SEQcheckNesting(SEQnesting& state, bool reset, bool finish, uint16_t command);
