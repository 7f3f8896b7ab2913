// The method commands that run SQL text through the current session's cursor: 97 adds the text
// to the statement, 478 clears the statement, adds the text and executes it, and 495 first
// selects the cursor its calculation names, then does as 478 without executing.
//
// They run on the main context only (25171 elsewhere, nothing touched). A statement that fails in
// the module (status 1) is no method error: the flag becomes false and the error variables get
// 8908; any other error is the method's. The flag is true after success.
#pragma once

#include <cstdint>
#include <string>

class qcontext;
class seqnrec;
struct RECREF;

inline constexpr int SQLcmdAddText = 97;
inline constexpr int SQLcmdPerform = 478;
inline constexpr int SQLcmdCursorText = 495;

// What a command line gives: its command, the SQL text parameter (its kind and bytes; kind 32 is
// SQL text in token form) and, for 495, the cursor's name as its calculation gave it.
struct SQLcommandLine {
    int command = 0;
    int kind = 32;
    const uint8_t* data = nullptr;
    int32_t length = 0;
    std::string cursorName;  // internal characters, at most 255
};

// Runs one command; flag gets the method's flag. The method error (0 on success).
int SQLrunCommand(const SQLcommandLine& line, const RECREF& ctx, bool onMainContext, uint8_t& flag);
// The command table's handler of 97, 478 and 495.
int SQLrunMethodCommand(seqnrec& line, RECREF& ctx, qcontext& context);
// Gives the command table the handler.
void SQLregisterCommands();
