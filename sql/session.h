// SQL sessions and connections: the records every SQL conversation goes through.
//
// A session (SQLsession) holds one statement at a time: its text as it is built, the variables
// it references, its output file and its character handling. Sessions that talk over one server
// login share one connection (SQLconnection): the login, the data access module, the transaction
// mode, the last error and the type map. A second session on a connection is a cursor.
//
// Every session is in one list, linked both ways, new ones at the head. Of the list, the current
// session is the one commands address; during an operation the active session and connection are
// the ones every lower step uses (SQLmakeCurrent sets and clears them). A connection lives while
// a session of the list refers to it; the session list is its reference count.
//
// Passwords are kept only as long as the connection and are wiped when replaced or freed.
// Everything here runs on the thread that holds the execution baton; nothing is locked.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "calc/valueref.h"
#include "core/charmap.h"
#include "core/strings.h"
#include "sql/damproto.h"
#include "values/fldval.h"

class qfile;
struct DAMmodule;
class sqlcursor;
struct SQLbufferChunk;

inline constexpr int32_t SQLmaxTextLength = 32000;
inline constexpr int SQLmaxIntoReferences = 400;
inline constexpr int SQLmaxNameLength = 15;
inline constexpr int SQLtypeMapRows = 14;

// What the map says of a value type (host type and its own subtype), with the answers for a type
// it has no row for: inline, "'" around, no date format, size limit 0, row 0.
struct SQLtypeFacts {
    int row = 0;  // from 0; the answers are the defaults when no row matched
    bool matched = false;
    bool inlined = true;
    std::string prefix = "'";
    std::string suffix = "'";
    std::string dateFormat;
    int32_t sizeLimit = 0;
    int32_t longDataSize = 0;
    int bufferType = 0;
};

// How each host type passes to the module (message 28 sends it entry by entry; cursor.cpp).
class sqltypemap {
public:
    // The 14 rows a new connection starts with.
    sqltypemap();
    // Replaces row n (from 0; a row outside the map is ignored). Prefix and suffix keep at most 15
    // characters, the date format at most 32.
    void setRow(int n, int hostType, int keySubtype, int bufferType, int furtherFlag, int inlined,
                std::string_view prefix, std::string_view suffix, std::string_view dateFormat, int32_t sizeLimit,
                int32_t longDataSize);
    // The row number from 1 with this host type and key subtype; 0 when there is none.
    int find(int hostType, int keySubtype) const;
    // The row (null beyond the count).
    const DAMtypeMapEntry* row(int n) const;
    void setSizeLimit(int n, int32_t limit);
    void setLongDataSize(int n, int32_t size);
    // Everything the map says of a value type, and its single answers.
    SQLtypeFacts facts(int hostType, int subtype) const;
    bool isInline(int hostType, int subtype) const { return facts(hostType, subtype).inlined; }
    std::string prefix(int hostType, int subtype) const { return facts(hostType, subtype).prefix; }
    std::string suffix(int hostType, int subtype) const { return facts(hostType, subtype).suffix; }
    std::string dateFormat(int hostType, int subtype) const { return facts(hostType, subtype).dateFormat; }
    int32_t sizeLimit(int hostType, int subtype) const { return facts(hostType, subtype).sizeLimit; }

    int16_t count = 0;
    DAMtypeMapEntry rows[SQLtypeMapRows] = {};
};

class SQLconnection {
public:
    SQLconnection();
    // Releases the module (SQLunloadDam) and wipes the password.
    ~SQLconnection();
    SQLconnection(const SQLconnection&) = delete;
    SQLconnection& operator=(const SQLconnection&) = delete;

    // Open, logged-on and transaction-mode bytes, module-attached word, host, user, password,
    // last error and option name equal; the module is not compared.
    bool equals(const SQLconnection& other) const;

    uint8_t open = 0;      // a module is attached and the session context exists
    uint8_t loggedOn = 0;  // message 1 succeeded
    uint8_t transactionMode = 1;
    int32_t moduleAttached = 0;  // the gate refuses every message while it is 0
    str255 host;
    str255 user;
    str255 password;
    DAMmodule* module = nullptr;
    int16_t lastError = 0;
    std::unique_ptr<sqltypemap> typeMap;
    str15 optionName;
    int16_t capability = 0;     // 1 the module streams long data, 2 it hands pieces on request; 0 unknown
    uint8_t characterKind = 1;  // of the server's character data: 1 internal, 2 OS bytes
    // The native data file a module opened through the host callback, its file classes (their
    // kinds in the variable table) and the record they are known under, kept for the
    // connection's life once made (callback.h).
    void* catalogFile = nullptr;
    std::vector<int32_t> catalogKinds;
    std::unique_ptr<char> catalogLibrary;
};

// What receives statement text: the session, and the components' text collector.
class SQLtextSink {
public:
    virtual ~SQLtextSink() = default;
    virtual fldval& textValue() = 0;
    virtual void appendChar(char ch, int& error, int kind);
    // Bytes tagged with the character kind; error 8730 (text unchanged) past 32000 bytes.
    virtual void appendText(const void* chars, int32_t length, int& error, int kind) = 0;
    virtual void appendStr(const strxxx& text, int& error);
    virtual void appendBytes(const void* chars, int32_t length, int& error, int kind);
    // The module's placeholder for bind variables.
    virtual void placeholderText(strxxx& out) = 0;
    // Adds a bind reference; its number is the new count.
    virtual int addReference(const FVALREF& ref) = 0;
    // Appends the name part of a placeholder, by the placeholder kind.
    virtual void appendPlaceholder(strxxx& out, int number, const FVALREF& ref) = 0;
    virtual int referenceCount() const = 0;

    uint8_t flags[2] = {};
};

// A target of fetched columns: 8 bytes of the statement code's state, then the reference.
struct SQLintoEntry {
    uint8_t state[8] = {};
    FVALREF ref;
};
struct SQLintoBlock {
    int16_t count = 0;
    SQLintoEntry entries[SQLmaxIntoReferences];
};

struct SQLbindReference {
    FVALREF ref;
    int32_t sent = 0;
    // A value bound as it was when the text was built (a calculation's result), in place of a
    // variable's; null for a variable.
    std::shared_ptr<fldval> value;
};

class SQLsession final : public SQLtextSink {
public:
    SQLsession();
    // Announces the deletion, frees the statement's text, references, output file and maps.
    ~SQLsession() override;
    SQLsession(const SQLsession&) = delete;
    SQLsession& operator=(const SQLsession&) = delete;

    fldval& textValue() override { return statementText; }
    void appendText(const void* chars, int32_t length, int& error, int kind) override;
    void placeholderText(strxxx& out) override;
    int addReference(const FVALREF& ref) override;
    void appendPlaceholder(strxxx& out, int number, const FVALREF& ref) override;
    int referenceCount() const override { return int(bindReferences.size()); }

    uint8_t option1 = 0, option2 = 0;
    str15 name{STRtagOs};
    SQLsession* prev = nullptr;
    SQLsession* next = nullptr;
    SQLconnection* connection = nullptr;
    DAMsessionSlot slot = nullptr;  // the module's context for this session
    int32_t fetchTarget = 0;
    std::unique_ptr<SQLintoBlock> intoReferences;
    std::vector<SQLbindReference> bindReferences;
    uint8_t sessionListRequest = 0;
    uint8_t cursorListRequest = 0;
    SQLsession* listPosition = nullptr;
    int32_t rowCount = 0;
    fldval statementText;
    str255 outputFileName{STRtagOs};
    std::unique_ptr<qfile> outputFile;
    uint8_t outputOption = 1;
    std::vector<std::unique_ptr<fldval>> bindValues;
    std::unique_ptr<CHRmap> inboundMap, outboundMap;
    str15 text1, text2;  // message 25 kinds 1 and 2, asked on first use
    unsigned char decimalChar = '.', thousandsChar = ',';
    uint8_t statementFlags[4] = {1, 1, 1, 0};  // prepare, describe and execute pending
    str15 placeholder;                         // message 25 kind 3 without its kind character
    int32_t placeholderKind = 0;
    uint8_t stateByte = 0;
    uint8_t inUse = 0;  // set while the session is being created; logoff passes over it
    int32_t statementWord = 0;
    uint8_t largeFetch = 0;
    bool announced = false;  // its creation was announced, so its deletion is too
    std::unique_ptr<sqlcursor> cursor;  // the statement's way through the module (statement.h)
    std::vector<std::unique_ptr<SQLbufferChunk>> resultChunks;  // requests.h
};

// ---- the session list and its globals
struct SQLsessionGlobals {
    SQLsession* SQLsessionList = nullptr;
    SQLsession* SQLcurrentSession = nullptr;
    SQLsession* SQLactiveSession = nullptr;
    SQLconnection* SQLactiveConnection = nullptr;
};
SQLsessionGlobals& SQLglobals();

void SQLinitSessions();
// Logs off and deletes every session with its connection, then clears the globals.
void SQLfreeAllSessions();
// With activate set, a current session present and a session given: it becomes the active
// session and its connection the active connection; otherwise both are cleared.
void SQLmakeCurrent(SQLsession* session, bool activate);
// The current session becomes this one (null: none).
void SQLsetCurrentSession(SQLsession* session);

// ---- connection fields
void SQLsetHost(SQLconnection& c, const strxxx& text);
void SQLsetUser(SQLconnection& c, const strxxx& text);
void SQLsetPassword(SQLconnection& c, const strxxx& text);
// Overwrites a string's characters and empties it.
void SQLwipe(strxxx& text);

// ---- character maps and conversions
// Loads the outbound map from name + text 8715 and the inbound one from name + text 8716: 0, or
// 1 when either is missing (the session then keeps none).
int SQLloadCharMaps(SQLsession& s, const strxxx& name);
void SQLfreeCharMaps(SQLsession& s);
// Server characters to the internal set, and back; only character values are touched.
void SQLcharsIn(SQLsession& s, fldval& value);
void SQLbytesIn(SQLsession& s, unsigned char* bytes, int32_t length);
void SQLcharsOut(SQLsession& s, fldval& value);
void SQLbytesOut(SQLsession& s, unsigned char* bytes, int32_t length);
// The character kind of the server's data: the session's connection's (1 without one).
int SQLcharacterKind(const SQLsession& s);

// ---- the module's texts for building SQL (message 25, cached per session)
void SQLgetText1(SQLsession& s, strxxx& out);
void SQLgetText2(SQLsession& s, strxxx& out);

// ---- bind references, numbered from 1
bool SQLgetReference(SQLsession& s, int number, FVALREF& out);
// Adds a value as a bind reference of its own; its number (the new count).
int SQLaddValueReference(SQLsession& s, const fldval& value);
// The encoded placeholder of bind reference n in statement text: "@[", 0xFF, n low byte first, "]".
inline constexpr int SQLencodedPlaceholderSize = 6;
void SQLencodePlaceholder(int number, char out[SQLencodedPlaceholderSize]);
void SQLflagReferenceSent(SQLsession& s, int number);
bool SQLreferenceSent(SQLsession& s, int number);
int SQLcountUnsentReferences(SQLsession& s);
void SQLfreeReferences(SQLsession& s);

// ---- into references, bind values, output
// Releases the bound items of a block (the session's own when null) and empties it.
void SQLresetIntoReferences(SQLsession& s, SQLintoBlock* block);
void SQLfreeBindValues(SQLsession& s);
void SQLsetOutputOption(SQLsession& s, uint8_t option);
int32_t SQLsessionRowCount(const SQLsession& s);
