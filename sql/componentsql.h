// The SQL services that data access components reach through their call record, and the
// statement text collector they share with the method language's statement-building commands
// (begin a statement, add a line, end it, get its text).
//
// A collector gathers SQL text and the bind variables met while a calculation or a command line
// is rendered into it: each variable becomes one entry (its reference, type, subtype, length and
// the byte position of its placeholder, "?", in the text). Values are never written into the
// text: the component reads them through the entries when it binds.
//
// Each thread has its own collector, made on first use; beginning a statement empties it.
//
// Components get their own host session for their database (code 13 opens it, 14 closes it);
// its name is a short prefix and a running number, kept within a session name's 15 characters so
// that two components never share one. A component may keep the global lock across calls (code
// 18 takes it, 19 gives it back). Only the keeping thread can leave the lock, so a lock it keeps
// is given back when that thread ends and by its first call after SQLSVClockLimit seconds.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/strings.h"

class fldval;
class seqnrec;
struct datestamptype;
class qcontext;
struct FVALREF;
struct RECREF;

// Errors of the services.
inline constexpr int SQLSVCerrNoStatement = 25243;  // no calculation and no statement collected
inline constexpr int SQLSVCerrNoReference = 25244;  // a variable entry without its reference

// Commands of the method language that build a statement.
enum : int {
    SQLSVCcmdBegin = 1840,
    SQLSVCcmdAddLine = 1841,
    SQLSVCcmdEnd = 1842,
    SQLSVCcmdGet = 1843,
};

// Entry kinds.
enum : uint8_t {
    SQLSVCbindVariable = 0,
    SQLSVCbindParameter = 1,
    SQLSVCbindOptionalParameter = 2,
    SQLSVCbindParameter3 = 3,
    SQLSVCbindCopy = 4,
};

// Callback codes that the services answer themselves.
enum : int32_t {
    SQLSVCcodeOpen = 13,
    SQLSVCcodeClose = 14,
    SQLSVCcodeKeepLock = 18,
    SQLSVCcodeGiveLock = 19,
    SQLSVCcodeSessionName = 20,
};

inline constexpr double SQLSVClockLimit = 30.0;

// One bind variable as a component sees it.
struct SQLbindEntry {
    int32_t type = 0;
    int16_t subtype = 0;
    int32_t length = 0;
    int32_t position = 0;                // byte offset of the placeholder in the text
    std::unique_ptr<FVALREF> reference;  // kinds 0 and 4
    int parameter = 0;                   // kinds 1 to 3: a parameter number of the component call
    fldval* value = nullptr;
    bool ownsValue = false;
    uint8_t kind = SQLSVCbindVariable;

    SQLbindEntry();
    ~SQLbindEntry();
    SQLbindEntry(SQLbindEntry&&) noexcept;
    SQLbindEntry& operator=(SQLbindEntry&&) noexcept;
};

struct SQLbindArray {
    std::vector<SQLbindEntry> entries;
    bool owned = false;
};

// The collector: text and entries, and the two options (1: lines joined by a carriage return,
// 2: by a line feed; neither: a space).
class SQLtextCollector {
public:
    SQLtextCollector();
    ~SQLtextCollector();
    void reset(bool option1, bool option2);
    // Renders SQL text in token form (kind 32) into the collector, after the separator when
    // text is there already. 0 or the error.
    int addLine(const RECREF& ctx, const uint8_t* tokens, int32_t length);
    const std::string& text() const { return text_; }
    const std::vector<SQLbindEntry>& entries() const { return entries_; }

    // What the renderer calls (componentsql.cpp).
    void appendBytes(const uint8_t* bytes, int32_t length);
    int addReference(const FVALREF& ref);

    bool option1 = false;
    bool option2 = false;

private:
    std::string text_;
    std::vector<SQLbindEntry> entries_;
};

// The calling thread's collector (made on first use), or null when it has none yet.
SQLtextCollector& SQLSVCthreadCollector();
SQLtextCollector* SQLSVCthreadCollectorIfAny();
// The collected text with each placeholder replaced by "@[" and its variable's name "]".
std::string SQLSVCstatementWithNames(const SQLtextCollector& collector);

// Slot 0: SQL text for a calculation (kind 32 tokens; null: the thread's collected statement)
// with the placeholder given ("?" when empty), and its entries. 0 or the error.
int SQLSVCbuildText(const RECREF& ctx, const uint8_t* tokens, int32_t length, const char* placeholder,
                    std::string& text, SQLbindArray& binds);
// Slot 1: frees the array's entries (their owned values and references) when asked.
void SQLSVCfreeBinds(SQLbindArray& binds, bool free);
// Slot 2: gives every entry its current value. parameters: the component call's parameters
// (by number from 1; null or too short: an empty character value). 0 or 25244.
int SQLSVCreadBinds(SQLbindArray& binds, fldval* const* parameters, int count);
// Slot 3: the name of a value type, as the class editors show it (with its length).
void SQLSVCtypeText(int32_t type, int32_t subtype, int32_t length, strxxx& out);
// Slot 4: length bytes converted in place between character kinds (1 internal, 2 OS, 3 either):
// false, the bytes untouched, for a pair of kinds that has no conversion.
bool SQLSVCconvertChars(int fromKind, int toKind, unsigned char* buffer, int32_t length);
// Slot 5: a date-time stamp as text in the format (empty: the stamp's own text form).
void SQLSVCdateText(const datestamptype& stamp, fldval& out, const strxxx& format);
// Slot 8: a new array of n zeroed entries, owned.
void SQLSVCnewBinds(SQLbindArray& binds, int n);
// Slot 9: writes each kind-4 entry's value back to its variable. 0 or 25244.
int SQLSVCwriteBinds(SQLbindArray& binds);
// Slot 6 and 7: the session object of the calling instance registered under name (and the
// logon told, never with a password), and removed again.
bool SQLSVCregisterSession(void* instance, const strxxx& host, const strxxx& user, const strxxx& database,
                           const strxxx& name);
void SQLSVCunregisterSession(const strxxx& name);

// Slot 10: the host callback for a component. session is the component's session name (a
// str15 it keeps; empty until code 13 gives it one); record the callback's record (for code 20
// a DAMcbSessionName that gets the name). The error number (0 on success).
int SQLSVCcallback(int32_t code, str15& session, void* record);
// The prefix of the components' session names.
void SQLSVCsessionName(int counter, str15& out);

// The command table's handler of 1840 to 1843.
int SQLSTMTcommand(seqnrec& line, RECREF& ctx, qcontext& context);
void SQLSVCregisterCommands();
