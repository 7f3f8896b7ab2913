// Error numbers of the method layer that more than one file uses.
#pragma once

inline constexpr int EXECerrLoopEnd = 8101;          // end of a 28 loop without its start
inline constexpr int EXECerrWhileMismatch = 8102;    // a while level where another was wanted, or no 35
inline constexpr int EXECerrWhileEnd = 8103;         // 35 without a while
inline constexpr int EXECerrNotWhile = 8104;         // 35 over another loop, or no loop end found
inline constexpr int EXECerrNoContinuation = 8105;   // no else or end-if below a condition
inline constexpr int EXECerrLeaveOutside = 8106;     // leave a loop outside any loop
inline constexpr int EXECerrContinueOutside = 8107;  // continue a loop outside any loop
inline constexpr int EXECerrTooDeep = 8108;          // more than 10 nested loops
inline constexpr int EXECerrExitBuffer = 8129;       // no room for an exit action
inline constexpr int EXECerrNoList = 8178;           // a list loop without a current list
inline constexpr int EXECerrLoopValues = 8193;       // a counted loop with fewer than two values
inline constexpr int EXECerrCountedEnd = 8194;       // no end of a counted loop, or a while level at it
inline constexpr int EXECerrCaseEnd = 8195;          // no end of a case block
inline constexpr int EXECerrCaseNext = 8196;         // no next case, or too deep for a case block
inline constexpr int EXECerrCountedOutside = 8197;   // end of a counted loop outside any loop
inline constexpr int EXECerrCaseValue = 8198;        // a case block without a value
inline constexpr int EXECerrBreakOutside = 8227;     // leaving a case block outside one
inline constexpr int EXECerrByteRange = 8233;        // a one-byte loop variable outside 0..255
inline constexpr int EXECerrInvalidCommand = 8244;   // a command number that no table slot serves
inline constexpr int EXECerrNestedTooDeep = 1065;    // methods nested or called in a chain too deep
inline constexpr int EXECerrFailedPlace = 8100;      // the text of a failure with its method's place
inline constexpr int EXECerrNoErrorNumber = 1500;    // a failure that left no number
inline constexpr int EXECerrFromCurrent = 2865;      // take the error from the thread's current one
inline constexpr int EXECerrAsRecorded = 25207;      // the failing command recorded the error itself
inline constexpr int EXECtextWorkerTitle = 25170;    // title of a worker's failure in the logs
inline constexpr int EXECtextRequestFailed = 25174;  // the reply to a request whose method failed
inline constexpr int EXECtextNoNumber = 8099;        // trace line of a failure that left no number
inline constexpr int EXECtextPlaceAndLine = 8081;    // a method's place and the number of its line
inline constexpr int EXECtextCalledFrom = 8082;      // a line of the methods that called a failed one
inline constexpr int EXECerrNotInHandler = 8083;     // a command that ends an error handler ran elsewhere
inline constexpr int EXECcmdTraceLog = 1920;         // application command: show the trace log window

// Results of the executor and of command handlers.
inline constexpr int EXECgoOn = 0;
inline constexpr int EXECdebugStop = 1;
inline constexpr int EXECinterrupted = 3;
inline constexpr int EXECended = 11;
inline constexpr int EXECquit = 12;
inline constexpr int EXECremoved = 14;
inline constexpr int EXECnoNumber = 99;
