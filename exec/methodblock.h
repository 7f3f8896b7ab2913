// seqnrecbuf: one method's lines in memory, the stored block (methodline.h) with the start of
// each numbered line, its indentation, and a value and a flag per line that travel with their
// line when lines are inserted or deleted. The method editor, the class formats and the method
// cache read and change lines through it.
//
// Lines are numbered 1 to 240; a number without a start reads as an empty line. The block's size
// is its used length (the leading byte included); 1 or less is an empty method.
#pragma once

#include <cstdint>

#include "core/memory.h"

class seqnrec;

inline constexpr int SEQmaxLines = 240;
inline constexpr int SEQmaxIndent = 50;
// Inserting into a method whose last line holds a command would lose that line: refused.
inline constexpr int SEQerrMethodFull = 8246;

class seqnrecbuf {
public:
    seqnrecbuf() { reset(); }
    seqnrecbuf(const seqnrecbuf&) = delete;
    seqnrecbuf& operator=(const seqnrecbuf&) = delete;

    // An empty method: a fresh block; clear also forgets every line start and the indentation.
    void reset();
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
