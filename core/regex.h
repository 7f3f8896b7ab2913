// Regular expressions for searching method text.
//
// regcomp turns a pattern into one self-contained block: the match positions,
// the search shortcuts and the compiled program (a magic byte, then nodes of
// opcode, 16-bit big-endian offset to the following node, operand). The block
// comes from the process heap (std::malloc) and the caller frees it with
// std::free. Compiling keeps its state on the caller's stack, so it is
// re-entrant; errors give no block and no message.
//
// Syntax: "." any character, "^" and "$" start and end of the text, "[...]" and
// "[^...]" sets with ranges, "\c" the character c, "(...)" groups (at most 9),
// "|" alternatives, "*", "+" and "?" repetition. Every other byte matches
// itself; callers that want case to be ignored upper-case pattern and text.
#pragma once

#include <cstdint>

constexpr int REGmaxSubexp = 10;  // the whole match and 9 groups

struct regexp {
    const char* start[REGmaxSubexp];  // entry 0: the whole match; n: group n
    const char* end[REGmaxSubexp];
    char startChar;        // every match begins with this character (0: unknown)
    char anchored;         // matches only at the start of the text
    const char* mustHave;  // a literal every match contains, or null
    int32_t mustLen;
    // The program follows the record in the same block.
};

// Compiles pattern; null for a null pattern or any syntax error.
regexp* regcomp(const char* pattern);

// Searches text for the first (leftmost) match. On success fills start/end of
// the whole match and of the groups that took part (others stay null). False
// for a null argument, a block that is no compiled expression, or no match.
// The work is bounded by the length of the text: a search that would take
// longer (a pathological pattern) gives up and answers false.
bool regexec(regexp* prog, const char* text);
