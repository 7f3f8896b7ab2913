// dams/esql/esqlrt: the ESQL client runtime the ESQL module calls, as a layer of our own over a
// PostgreSQL server (dams/pgclient).
//
// The runtime keeps client contexts (one per logon; one is current), and in each the named
// statements and cursors of its sessions. Every call leaves its outcome in the status record
// (code 0 success, 100 no more rows, negative an error whose text rgetmsg gives). A database is
// opened by name; the user and password of the connection settings record go with it, and the
// server's host and port come from the environment (PGHOST, PGPORT) as libpq reads them.
// Statements are sent with "?" placeholders numbered as PostgreSQL's, values as separate
// parameters; texts in double quotes are strings, and "OUTER" tables of a FROM list are left
// joins. The catalog the module queries (systables, syscolumns, sysindexes) is a schema of views
// the first open installs (ifxcatalog.h).
//
// Single-threaded; nothing throws.
#pragma once

#include <cstdint>

extern "C" {

// The status record of the last call.
struct esqlStatus {
    int32_t code;
    char message[72];
    int32_t counts[6];  // [2]: rows processed
    char warnings[8];
};
esqlStatus* esqlStatusRecord();

// The connection settings record: the user and the password an open goes with.
struct esqlSettings {
    char user[19];
    char password[19];
};
esqlSettings* esqlConnectionSettings();

int32_t rgetmsg(int32_t code, char* buffer, int32_t size);

void* esqlContextCreate();
int32_t esqlContextSetCurrent(void* context);  // 0 on success
void esqlContextRelease(void* context);
void esqlOpenDatabase(const char* name, int32_t exclusive);
void esqlCloseDatabase();
void esqlBeginWork();
void esqlCommitWork();
void esqlRollbackWork();
void esqlExit();

// A descriptor area: a count and entries.
struct esqlDescriptorEntry {
    int16_t type;
    int32_t length;
    char* data;
    int16_t* indicator;
    char* name;
    int16_t indicatorType;
    int16_t indicatorLength;
    int16_t serverType;  // the described server type, kept while the module changes type
};
struct esqlDescriptor {
    int16_t count;
    esqlDescriptorEntry* entries;
    uint8_t reserved[24];
};
// Fetch types.
enum : int16_t {
    esqlFixedChar = 100, esqlIndicator = 101, esqlInteger = 103, esqlDouble = 105, esqlString = 109,
    esqlDateType = 110, esqlDatetimeType = 112, esqlLocatorType = 113, esqlVarchar = 114
};
// A date and time value: its qualifier and its text.
struct esqlDatetime {
    int16_t qualifier;
    char text[32];
};
// A locator of a large value in memory.
struct esqlLocator {
    int16_t kind;        // 0: in memory
    char* buffer;
    int32_t bufferSize;  // -1: the runtime allocates
    int32_t size;        // -1: null
    int32_t status;
    int32_t flags;
    uint8_t reserved[40];
};
static_assert(sizeof(esqlLocator) <= 72, "a locator fits its cell");
struct esqlFetchSpec {
    int32_t position;
    int32_t direction;  // 1 next, 2 previous, 3 first, 4 last, 5 as given
    int32_t reserved;
};

void esqlPrepare(const char* statement, const char* text);
// Describes a prepared statement into a new descriptor area (freed with esqlFreeDescriptor).
void esqlDescribe(const char* statement, esqlDescriptor** out);
void esqlFreeDescriptor(esqlDescriptor* d);
// The kind of the statement the last describe saw: 6 for an insert.
int32_t* esqlStatementKind();
void esqlDeclare(const char* cursor, const char* statement);
void esqlOpen(const char* cursor, esqlDescriptor* input);
void esqlFetch(const char* cursor, const esqlFetchSpec* spec, esqlDescriptor* output);
void esqlClose(const char* cursor);
void esqlFree(const char* name);
void esqlExecute(const char* statement, esqlDescriptor* input);

int32_t rtypalign(int32_t offset, int32_t type);
int32_t rtypmsize(int32_t type, int32_t length);
int32_t rtypwidth(int32_t type, int32_t length);
// A date (days since 31 December 1899) as month, day and year.
int32_t rjulmdy(int32_t date, int16_t mdy[3]);
int32_t dttoasc(const esqlDatetime* value, char* text);
int32_t dtcvasc(const char* text, esqlDatetime* value);
const char* esqlGetEnv(const char* name);
int32_t esqlPutEnv(const char* setting);

}  // extern "C"
