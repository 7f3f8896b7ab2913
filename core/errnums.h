// Error numbers of the kernel that more than one file reports or tests for, here or in a layer
// above. Each is also the number of its message text (ERRgetText); a number that one file alone
// uses stays a named constant in that file.
//
// Running out of memory is reported through ERRoutOfMemory (errors.h), never by hand.
#pragma once

// The user stopped a long operation (the break key, or No to "go on?").
inline constexpr int ERRuserBreak = 3;
// The message is the composed text (ERRcomposedText); the number it stands for is kept beside it.
inline constexpr int ERRcomposed = 101;
// Memory ran out.
inline constexpr int ERRnoMemory = 1109;

// Files (file.h and the layers that open files through it).
inline constexpr int FILEerrAccess = 1001;      // could not be opened, read or written
inline constexpr int FILEerrNotCreated = 1002;  // could not be created or its size changed
inline constexpr int FILEerrNotFound = 1201;
inline constexpr int FILEerrNotOpen = 1202;
inline constexpr int FILEerrDenied = 1203;
inline constexpr int FILEerrInUse = 1204;  // by someone else
inline constexpr int FILEerrReadOnly = 1205;
inline constexpr int FILEerrShortRead = 1207;  // the end came before all the data
inline constexpr int FILEerrNotDeleted = 1216;
// A remote open without a client: the network failure "connecting failed" (remotefile.h).
inline constexpr int FILEerrNotConnected = 1258;

// Events and commands (eventmessage.h, command.h).
inline constexpr int EVTerrNoParameter = 25216;     // the running event has no parameter of that kind
inline constexpr int EVTerrNestedSelection = 2975;  // an event-selection line inside a block
inline constexpr int CMDerrNoLibrary = 22278;       // a library command without a library
inline constexpr int CMDerrCloseFailed = 1580;      // a library failed to close
inline constexpr int CMDerrNotHere = 263;           // the fixed answer of command 67
