// The call gate: every message to a data access module passes SQLsendDamMessage, and every
// status a module answers becomes the method's error through SQLmapStatus.
//
// The gate sends for the current session (its name and its slot travel with the message,
// whatever connection is passed) and refuses without calling the module while the connection has
// no module attached, or is not open and the code is not one of those a module takes before open
// (0, 21, 22, 24, 28, 30, 31). Around the call it saves the sending method's context on the
// thread's context stack, so that callbacks the module makes run in that context. A changed
// module context (block word 0) is kept only when the call answers 0. Nothing a module throws
// comes through: such a call answers -7.
#pragma once

#include <cstdint>

#include "calc/valueref.h"
#include "sql/damproto.h"

class SQLconnection;

// Calls a module's entry with the message (16 bits), the session slot, the parameter block, the
// frame window and no instance: the entry's result, 0 without an entry, -7 when it threw.
int32_t DAMcallEntry(uint32_t message, DAMsessionSlot* slot, DAMparamBlock& block, DAMentryProc entry);

// The module's status in 16 bits, or -1 when the gate refused.
int16_t SQLsendDamMessage(SQLconnection* connection, int code, intptr_t argument);
inline int16_t SQLsendDamMessage(SQLconnection* connection, int code, const void* record)
{
    return SQLsendDamMessage(connection, code, reinterpret_cast<intptr_t>(record));
}

// The error a status stands for: 0 and positive statuses as they are; -1 and -2 give 1 (-2 also
// sets the method's error from text 8748); -3 gives 1109; -7 gives 8742; -1000 to -9000 their
// absolute value; other negative statuses stay. Stored in error and as the connection's last
// error (when one is given); the result is the same number.
int SQLmapStatus(SQLconnection* connection, int status, int& error);
int SQLmapStatus(SQLconnection* connection, int status);

// ---- the thread's context stack (at most 49 entries; a push beyond is skipped with its pop)
inline constexpr int SQLcontextStackSize = 49;
// Pushes a copy of the running method's context; true when it was pushed.
bool SQLpushContext();
void SQLpopContext(bool pushed);
// The context of the method whose message is being answered (the top entry); false when the
// stack is empty.
bool SQLcallbackContext(RECREF& out);
// The host callback that travels in every parameter block is DAMcallback (callback.h).
