// The SQL commands of the method language.
//
// The SQL text commands run SQL text through the current session's cursor: 97 adds the text to
// the statement, 478 clears the statement, adds the text and executes it, and 495 first selects
// the cursor its calculation names, then does as 478 without executing.
//
// The session commands (231 to 239, 370 to 379, 410 to 419, 470 to 479, 492 to 494, 1801 to
// 1804, 1812 to 1814) choose the module and the login, log on and off, name sessions and
// cursors, build, prepare and execute statements, fetch rows into variables, lists or the
// output file, commit, ask the server's catalog and set the session's character handling.
//
// Every command runs on the main context only (25171 elsewhere, nothing touched). The session a
// command works on is the current one; without one, commands other than those that create
// sessions take the first of the list, or make the session of text 8700. A request the module
// refused, or one on a session that is not logged on (error 1), is no method error: the flag
// becomes false and the error variables get 8908 (8739 when the module is not there). Any other
// error is the method's. The flag is true after success.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "calc/valueref.h"
#include "sql/sqltokens.h"

class qcontext;
class SQLsession;
class seqnrec;
struct RECREF;

inline constexpr int SQLcmdAddText = 97;
inline constexpr int SQLcmdLogon = 231;          // attach the data access module
inline constexpr int SQLcmdSetHost = 232;
inline constexpr int SQLcmdSetUser = 233;
inline constexpr int SQLcmdSetPassword = 234;
inline constexpr int SQLcmdOutputName = 235;
inline constexpr int SQLcmdDeleteOutput = 236;
inline constexpr int SQLcmdOpenOutput = 237;
inline constexpr int SQLcmdCloseOutput = 238;
inline constexpr int SQLcmdConnect = 239;        // log on to the server
inline constexpr int SQLcmdDisconnect = 370;
inline constexpr int SQLcmdCloseStatement = 371;
inline constexpr int SQLcmdSessionSteps = 372;
inline constexpr int SQLcmdExecute = 373;
inline constexpr int SQLcmdLogoff = 374;
inline constexpr int SQLcmdFetchToFile = 375;
inline constexpr int SQLcmdCloseStatements = 376;
inline constexpr int SQLcmdFetchToList = 377;
inline constexpr int SQLcmdSetInto = 378;
inline constexpr int SQLcmdFetchNext = 379;
inline constexpr int SQLcmdSession = 410;
inline constexpr int SQLcmdCommit = 411;
inline constexpr int SQLcmdRollback = 412;
inline constexpr int SQLcmdTransactionMode = 413;
inline constexpr int SQLcmdSessionList = 414;
inline constexpr int SQLcmdCatalog = 415;
inline constexpr int SQLcmdColumnsOrIndexes = 416;
inline constexpr int SQLcmdFetchToClass = 417;
inline constexpr int SQLcmdTransactionMode2 = 418;
inline constexpr int SQLcmdFetchToClassLarge = 419;
inline constexpr int SQLcmdModuleOption = 470;
inline constexpr int SQLcmdBatchSize = 471;
inline constexpr int SQLcmdCursor = 474;
inline constexpr int SQLcmdStatementText = 475;
inline constexpr int SQLcmdStatementText2 = 476;
inline constexpr int SQLcmdDescribe = 477;
inline constexpr int SQLcmdPerform = 478;
inline constexpr int SQLcmdCharMaps = 479;
inline constexpr int SQLcmdPrepare = 492;
inline constexpr int SQLcmdSeparators = 493;
inline constexpr int SQLcmdTypeMap = 494;
inline constexpr int SQLcmdCursorText = 495;
inline constexpr int SQLcmdFetchMode5 = 1801;
inline constexpr int SQLcmdCursorList = 1802;
inline constexpr int SQLcmdCloseCursor = 1803;
inline constexpr int SQLcmdFetchMode4 = 1804;
inline constexpr int SQLcmdFetchMode3 = 1812;
inline constexpr int SQLcmdExecuteCursor = 1813;
inline constexpr int SQLcmdFetchMode2 = 1814;

// What a command line gives: its command, the SQL text parameter (its kind and bytes; kind 32 is
// SQL text in token form) and, for 495, the cursor's name as its calculation gave it.
struct SQLcommandLine {
    int command = 0;
    int kind = SQLtokenKind;
    const uint8_t* data = nullptr;
    int32_t length = 0;
    std::string cursorName;  // internal characters, at most 255
};

// Runs one SQL text command (97, 478, 495); flag gets the method's flag. The method error (0 on
// success).
int SQLrunCommand(const SQLcommandLine& line, const RECREF& ctx, bool onMainContext, uint8_t& flag);
// The command table's handler of 97, 478 and 495.
int SQLrunMethodCommand(seqnrec& line, RECREF& ctx, qcontext& context);
// The session or cursor a method line names (the fetches into a list or variables, and Load SQL
// cursor text),
// as internal text; empty when it names none. error gets the calculation's error.
std::string SQLsessionNameOf(seqnrec& line, const RECREF& ctx, int& error);

// What a session command's line gives, read by the command's parameter layout.
struct SQLsessionCommand {
    int command = 0;
    std::string text;         // the text parameter, evaluated (internal characters)
    int32_t number = 0;       // the number parameter (23 to 26 for the choices)
    bool option1 = false, option2 = false;
    std::string session;      // 377, 379, 1801 to 1814: the session its calculation names
    std::vector<FVALREF> refs;  // 378, 379, 1801 to 1814: the variables
    FVALREF listRef;          // 377: the list variable, when the line names one by reference
    bool hasListRef = false;
    const uint8_t* sqlText = nullptr;  // 475, 476: the text parameter's tokens and kind
    int32_t sqlLength = 0;
    int sqlKind = 0;
};
// Runs one session command; flag gets the method's flag. The method error (0 on success).
int SQLrunSessionCommand(const SQLsessionCommand& command, const RECREF& ctx, bool onMainContext, uint8_t& flag);
// The session a command works on when none is active: the first of the list, made current, else
// the one of text 8700 made for it. Null (with the error) when none can be had.
SQLsession* SQLsomeSession(int& error);
// What a session command does on the session it works on, without the flag and the error
// variables (the keyword requests share it). 0 or the error.
int SQLsessionOperation(SQLsession& s, const SQLsessionCommand& command, const RECREF& ctx);
// The command table's handler of the session commands.
int SQLcommand(seqnrec& line, RECREF& ctx, qcontext& context);
// Whether a command is one of the session commands.
bool SQLisSessionCommand(int command);

// Gives the command table the handlers.
void SQLregisterCommands();
