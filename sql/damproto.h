/* The data access module protocol: what the host and every data access module agree on.
 *
 * A data access module is a shared library, one per kind of server, that exports one C entry,
 * "sqlmain". Every request of the host is one message: a code (eDAMmsg), the current session's
 * slot, and a parameter block whose argument word is a value or the address of the record the
 * code names. The module answers with a signed status and, for some codes, by writing into the
 * record or the slot. While it works it may call the host back through the procedures the
 * records carry, on the same thread and only inside its own sqlmain call.
 *
 * This header is the whole contract, in C, for the host (sql/) and every module (the tests'
 * module, the built-in SQL module, the CLI module). The records keep the fields and the order of
 * the classic 32-bit protocol, but every address is pointer-wide and every field lies at its
 * natural alignment, as the platform's C compiler places it; the offsets are checked below, so a
 * module built with other packing does not compile. Integers are the machine's (little-endian).
 * Strings are NUL-terminated bytes in the OS character set unless a field says otherwise.
 *
 * The boundary is a C ABI: nothing is thrown across it in either direction. The host catches
 * whatever a module's call might throw, and the host procedures a module calls never throw. */
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- message codes ---------------------------------------------------------------------------- */
enum eDAMmsg {
    eDAMmsgCreateSession = 0,      /* value 0 or another session's slot content: make this session's context */
    eDAMmsgLogon = 1,              /* DAMlogonRecord */
    eDAMmsgExecute = 4,            /* DAMrowSet of the parameters, or 0 */
    eDAMmsgFetch = 5,              /* DAMfetchRecord */
    eDAMmsgLogoff = 6,             /* value 0 */
    eDAMmsgDeleteSession = 7,      /* value 0: free the session's context */
    eDAMmsgCloseStatement = 8,     /* value 0 */
    eDAMmsgGetError = 9,           /* DAMstatusRecord */
    eDAMmsgCommit = 10,            /* value 0 */
    eDAMmsgRollback = 11,          /* value 0 */
    eDAMmsgGetTables = 12,         /* value 0 */
    eDAMmsgGetColumns = 13,        /* the table name (internal character set) */
    eDAMmsgGetTypeName = 14,       /* DAMtypeNameRecord */
    eDAMmsgSetTransactionMode = 15, /* value: 0 manual, 1 automatic, 2 server */
    eDAMmsgGetIndexes = 16,        /* DAMindexesRecord */
    eDAMmsgGetInfoRow = 17,        /* DAMinfoRowRecord */
    eDAMmsgCommand = 18,           /* DAMinfoRowRecord */
    eDAMmsgDescribe = 19,          /* value: a DAMhostDescribeRowProc */
    eDAMmsgGetViews = 20,          /* value 0 */
    eDAMmsgSetCallback = 21,       /* DAMsetCallbackRecord: the first message after loading */
    eDAMmsgTerminate = 22,         /* value 0: the last message before the library is freed */
    eDAMmsgSetBatchSize = 23,      /* address of a non-negative int32_t */
    eDAMmsgGetVersion = 24,        /* value 0: answer DAM_INTERFACE_VERSION */
    eDAMmsgGetServerInfo = 25,     /* DAMserverInfoRecord */
    eDAMmsgPrepare = 26,           /* DAMprepareRecord */
    eDAMmsgGetResultInfo = 27,     /* DAMresultsRecord */
    eDAMmsgTypeMapEntry = 28,      /* DAMtypeMapRecord */
    eDAMmsgGetLongData = 29,       /* DAMlongDataRecord */
    eDAMmsgReserved30 = 30,        /* never sent */
    eDAMmsgCapability = 31,        /* value 0: above 0 when the module streams long data (message 32) */
    eDAMmsgGetLongDataByProc = 32  /* DAMlongDataProcRecord */
};

/* The interface version a module answers to message 24; the host refuses any other. */
#define DAM_INTERFACE_VERSION 4
/* The name of the exported entry. */
#define DAM_ENTRY_NAME "sqlmain"

/* Statuses. 0 success; -1000 to -9000 stand for the error of their absolute value; a positive
 * status is an error number of the text module. The answers to messages 24, 25, 27 and 31 are
 * values, not statuses. */
enum {
    DAMstatusOk = 0,
    DAMstatusRefused = -1,
    DAMstatusInterrupted = -2,
    DAMstatusNoMemory = -3,
    DAMstatusNoResultSet = -5, /* message 5: no result set pending */
    DAMstatusNoModule = -6,    /* the module was not found or cannot be loaded */
    DAMstatusModuleError = -7  /* the module failed, or answered what the host cannot use */
};

/* Indicators of one row of a column. */
enum { DAMindicatorNull = -1, DAMindicatorKeep = -2 };

/* Transfer types: how one value lies in a column's data buffer. */
enum {
    DAMxferChars = 1,      /* characters; the length in the lengths array */
    DAMxferInt16 = 2,
    DAMxferInt32 = 3,
    DAMxferFloat = 4,      /* 32-bit float */
    DAMxferDouble = 5,
    DAMxferUInt8 = 6,
    DAMxferInt8 = 7,
    DAMxferBytes = 8,      /* bytes; the length in the lengths array */
    DAMxferDateTime = 9,   /* 12-byte date and time record */
    DAMxferNumber = 10,    /* 64-bit float */
    DAMxferHostValue = 11, /* the address of a host value (in-process modules only) */
    DAMxferTextNumber = 12, /* an int32_t text number of the host's text module */
    DAMxferDate = 13,      /* 12-byte date record */
    DAMxferTime = 14,      /* 12-byte time record */
    DAMxferCounted = 15    /* a uint16_t length, then the characters */
};

/* ---- the entry and the parameter block ------------------------------------------------------ */

/* A module's callback into the host (the host callback of the SQL layer): type and record. */
typedef int16_t (*DAMcallbackProc)(int32_t type, void* record);

/* The cell inside each host session that the module owns: message 0 stores the address of the
 * module's context for the session in it, message 7 frees that context. The host never reads
 * what it points to. */
typedef void* DAMsessionSlot;

typedef struct DAMparamBlock {
    void* moduleContext;      /* the module's global state, chosen at message 21 */
    const char* sessionName;  /* the current session's name; "" when none is current */
    intptr_t argument;        /* a value, or the address of the message's record */
    DAMcallbackProc callback; /* the host callback */
} DAMparamBlock;

/* message: the eDAMmsg code in the low byte (the other bits are 0); slot: the current session's
 * slot (null when no session is current); window and instance: the host's frame window and 0. */
typedef int32_t (*DAMentryProc)(uint32_t message, DAMsessionSlot* slot, DAMparamBlock* block, intptr_t window,
                                intptr_t instance);

/* ---- rows and columns ------------------------------------------------------------------------- */

typedef struct DAMcolumn {
    int16_t hostType;      /* a host value type: 21 character, 22 boolean, 23 date, 25 number, 26 integer, 28 binary, ... */
    int16_t transferType;  /* DAMxfer* */
    int16_t scale;         /* decimal places of numbers, or the subtype of the host type */
    int16_t moduleWord;    /* the module's */
    int32_t elementSize;   /* bytes per row in the data buffer */
    int32_t* lengths;      /* one length per row: the bytes present */
    void* data;            /* rows per batch times the element size */
    int16_t* indicators;   /* one per row: DAMindicatorNull, DAMindicatorKeep, else 0 or more */
    int32_t* longLengths;  /* one per row: 1 or more, the value is fetched in pieces of at most that many bytes */
    uint8_t moduleBytes[8]; /* the module's */
    /* Parameters only: */
    int16_t bindNumber;      /* the number of the session's bind reference, from 1 */
    int32_t handedOver;      /* bytes of the long value already handed over */
    int32_t totalLength;     /* bytes of the whole long value; 0 until known */
    int16_t replacementType; /* a long binary result: the host type to give it instead (unless 28) */
    uint8_t finished;        /* 1 once the whole long value was handed over */
    uint8_t moduleByte;      /* the module's */
} DAMcolumn;

typedef struct DAMrowSet {
    int16_t columnCount;
    int32_t rowsPerBatch; /* rows the buffers of each column hold */
    int32_t rowsHeld;     /* rows the last batch put into the buffers */
    int32_t nextRow;      /* the next row the host takes out; the host keeps it */
    void* procedure;      /* parameters: the DAMhostBindDataProc; results: the module's */
    DAMcolumn* columns;   /* columnCount records */
} DAMrowSet;

/* The 12-byte date and time record of transfer types 9, 13 and 14. */
typedef struct DAMdateStamp {
    int16_t year;
    uint8_t month, day, hour, minute, second, hundredths;
    uint8_t hasDate, hasTime, hasSeconds, hasHundredths;
} DAMdateStamp;

/* ---- host procedures a module may call ------------------------------------------------------ */

/* Lets the host process pending window messages during a long logon. */
typedef int32_t (*DAMhostPumpProc)(void);
/* Sends the current connection's type map to the module again (message 28 per entry). */
typedef int32_t (*DAMhostTypeMapFn)(void);
/* Hands the next piece of a long parameter value: length in, the room; out, the bytes copied. */
typedef int16_t (*DAMhostBindDataFn)(int32_t column, int32_t row, void* buffer, int32_t* length, DAMcolumn* record);
/* Takes one piece of a long result value; the last call has final set. */
typedef int16_t (*DAMhostLongDataFn)(const void* piece, int32_t length, int32_t final);
/* The host's long-data procedure of a fetch (message 5): a long column of the row being fetched
 * in pieces, by its index from 0 in the result description; an empty piece ends the value. The
 * module keeps the 32-bit word at holder 0 before the first piece of each value and leaves it to
 * the host afterwards. A column delivered this way gets indicator DAMindicatorKeep. 0, or -1 when
 * the host cannot take the column. */
typedef int16_t (*DAMhostColumnProc)(int32_t column, DAMrowSet* result, const void* piece, int32_t length,
                                     int32_t* holder);

typedef struct DAMdescribeRecord {
    const char* name;
    int32_t typeText; /* a text number of the host's text module, or 0 */
    uint32_t length;
    int32_t scale;
    int16_t nullable; /* 1 nullable, 0 or more not, negative unknown */
} DAMdescribeRecord;
/* Writes one row of the describing method's current list. */
typedef int16_t (*DAMhostDescribeRowFn)(int32_t column, const DAMdescribeRecord* record);

/* ---- message records ------------------------------------------------------------------------- */

typedef struct DAMlogonRecord { /* message 1 */
    const char* host;
    const char* user;
    const char* password;
    DAMhostPumpProc pump;
} DAMlogonRecord;

typedef struct DAMfetchRecord { /* message 5 */
    int32_t maxRows;
    int16_t mode;       /* passed through from the host's caller */
    void* columnProc;   /* the host's DAMhostColumnProc, or null */
} DAMfetchRecord;

typedef struct DAMtypeRecord {
    int16_t type;
    int16_t subtype;
    int32_t length;
} DAMtypeRecord;

typedef struct DAMtypeNameRecord { /* message 14 */
    const DAMtypeRecord* type;
    char* buffer; /* 256 bytes; the host sets the first to 0 */
} DAMtypeNameRecord;

typedef struct DAMindexesRecord { /* message 16 */
    const char* table;
    const int32_t* option; /* 0 unique indexes only, 1 non-unique only, 2 all */
} DAMindexesRecord;

#define DAM_INFO_ANSWER_SIZE 2048
typedef struct DAMinfoRowRecord { /* messages 17 and 18 */
    int32_t* length; /* in: the keyword's length; out: the answer's */
    const char* keyword;
    char answer[DAM_INFO_ANSWER_SIZE];
} DAMinfoRowRecord;

typedef struct DAMsetCallbackRecord { /* message 21 */
    void* hostValueProc;              /* the host's external-code services (sql/hostservice.h), or null */
    int32_t version[4];               /* the program's version, part by part */
    int32_t reserved[3];
    const char* folder;               /* the folder the module was loaded from, ending in "/" */
    const char* fileName;             /* the module's file name */
    DAMhostTypeMapFn typeMapProc;
} DAMsetCallbackRecord;

#define DAM_SERVER_INFO_SIZE 256
typedef struct DAMserverInfoRecord { /* message 25 */
    int16_t kind;  /* 1 the nullable text, 2 the not-nullable text, 3 the placeholder of bind variables */
    char* buffer;  /* DAM_SERVER_INFO_SIZE bytes, the first 0 */
} DAMserverInfoRecord;

typedef struct DAMprepareRecord { /* message 26 */
    const char* text;
    int16_t length;
    int32_t zero;
    void* intoReferences; /* the host's; modules need not read it */
} DAMprepareRecord;

typedef struct DAMresultsRecord { /* message 27 */
    void* intoReferences;
    DAMrowSet* rowSet; /* out: the result descriptor, or null */
    uint8_t isNew;     /* in 1; out 0 when the host may keep its buffers */
} DAMresultsRecord;

/* One entry of a connection's type map: how values of one host type pass to the module. */
typedef struct DAMtypeMapEntry {
    uint8_t hostType;
    int16_t keySubtype;  /* dates: the date subtype; others 0 or 32 */
    uint8_t bufferType;  /* the transfer type the module is asked to use */
    uint8_t furtherFlag;
    uint8_t inlineLiteral; /* 1: values are written into the text as literals */
    char prefix[16];
    char suffix[16];
    char dateFormat[33];
    int32_t sizeLimit;     /* 0 own size; -1 long data; above 0 a cap */
    int32_t longDataSize;  /* negative: the value's own size */
} DAMtypeMapEntry;

typedef struct DAMtypeMapRecord { /* message 28 */
    int16_t flag;
    const DAMtypeMapEntry* entry;
} DAMtypeMapRecord;

typedef struct DAMlongDataRecord { /* message 29 */
    int16_t column;   /* from 0 */
    int32_t row;
    void* buffer;
    int32_t length;   /* in: the buffer's size; out: the bytes copied (never more) */
    DAMcolumn* record;
} DAMlongDataRecord;

typedef struct DAMlongDataProcRecord { /* message 32 */
    int16_t column;
    int32_t row;
    DAMhostLongDataFn proc;
    DAMcolumn* record;
} DAMlongDataProcRecord;

#define DAM_MODULE_TEXT_SIZE 80
#define DAM_ERROR_TEXT_SIZE 2048
typedef struct DAMstatusRecord { /* message 9 */
    char* sessionName;     /* the host's, 256 bytes, written after the call */
    char moduleText[DAM_MODULE_TEXT_SIZE];
    char* lastSessionName; /* the host's, 256 bytes, written after the call */
    int16_t state;
    int32_t rows;
    int32_t secondCount;
    int32_t nativeError;
    char errorText[DAM_ERROR_TEXT_SIZE];
    uint8_t moduleFlag;
#ifdef __cplusplus
    /* Made by the host: zero-filled, with both name buffers allocated and empty; a module only
     * ever reads and writes a record the host made. */
    DAMstatusRecord()
    {
        memset(static_cast<void*>(this), 0, sizeof *this);
        sessionName = new char[256]();
        lastSessionName = new char[256]();
    }
    ~DAMstatusRecord()
    {
        delete[] sessionName;
        delete[] lastSessionName;
    }
    DAMstatusRecord(const DAMstatusRecord&) = delete;
    DAMstatusRecord& operator=(const DAMstatusRecord&) = delete;
#endif
} DAMstatusRecord;

/* ---- the host callback ------------------------------------------------------------------------
 * A module calls block->callback (type, record) only inside its own sqlmain call, on that thread.
 * The answer is 0, or -1 with the error recorded (type 7 gives its text), or as a type says. */
enum eDAMcallback {
    eDAMcbFreeList = 0,      /* DAMcbListKind: free the table (1), column (2) or index (4) list */
    eDAMcbTables = 1,        /* DAMcbTables */
    eDAMcbColumns = 2,       /* DAMcbColumns */
    eDAMcbExecute = 3,       /* DAMcbExecute: run a statement tree */
    eDAMcbFetchFirst = 4,    /* DAMcbFetch */
    eDAMcbFetchNext = 5,     /* DAMcbFetch */
    eDAMcbFreeCursor = 6,    /* the cursor */
    eDAMcbErrorText = 7,     /* DAMcbErrorText */
    eDAMcbSetError = 8,      /* DAMcbErrorCode */
    eDAMcbColumnCount = 9,   /* DAMcbColumnCount */
    eDAMcbDescribe = 10,     /* DAMcbDescribeColumn */
    eDAMcbIndexes = 11,      /* DAMcbIndexes */
    eDAMcbNothing = 12,
    eDAMcbOpenFile = 13,     /* DAMcbFileName */
    eDAMcbCloseFile = 14,
    eDAMcbRefused15 = 15,
    eDAMcbRefused16 = 16,
    eDAMcbNothing17 = 17,
    eDAMcbSessionName = 20   /* DAMcbSessionName (components only): the name of their session */
};

/* The lists a module asks for; the host makes them and frees them when asked (type 0). */
typedef struct DAMtableEntry {
    struct DAMtableEntry* next;
    uint8_t nameLength;
    char name[255];          /* internal character set, not terminated */
} DAMtableEntry;
typedef struct DAMcolumnEntry {
    struct DAMcolumnEntry* next;
    uint8_t nameLength;
    char name[255];
    int16_t column;          /* from 1 */
    int32_t length;
    int16_t hostType;
    int16_t subtype;
    uint8_t nullable;        /* 1 when the column takes null */
    uint8_t stored;          /* 1 when the name is a stored column */
    uint8_t descriptionLength;
    char description[255];
} DAMcolumnEntry;
typedef struct DAMindexEntry {
    struct DAMindexEntry* next;
    char column[128];        /* NUL-terminated */
    char index[128];         /* NUL-terminated */
    int16_t position;        /* of the column within the index, from 1 */
} DAMindexEntry;

#define DAM_TABLE_NAME_SIZE 256
#define DAM_INDEX_TABLE_SIZE 128
#define DAM_FILE_NAME_SIZE 1024
typedef struct DAMcbListKind { int16_t kind; } DAMcbListKind;                 /* type 0 */
typedef struct DAMcbTables { DAMtableEntry* first; } DAMcbTables;             /* type 1 */
typedef struct DAMcbColumns {                                                 /* type 2 */
    char table[DAM_TABLE_NAME_SIZE];  /* NUL-terminated within the field */
    DAMcolumnEntry* first;
} DAMcbColumns;
typedef struct DAMcbExecute {                                                 /* type 3 */
    const uint8_t* tree;     /* first byte: the statement kind, 1 to 11 */
    int32_t rows;            /* out: rows processed */
    void* cursor;            /* out for a SELECT: the cursor later calls name */
    DAMrowSet* parameters;
} DAMcbExecute;
typedef struct DAMcbFetch {                                                   /* types 4 and 5 */
    void* cursor;
    uint8_t end;             /* out: 1 when no row was there */
    DAMrowSet* columns;
} DAMcbFetch;
typedef struct DAMcbErrorText { const char* text; int16_t code; } DAMcbErrorText; /* type 7 */
typedef struct DAMcbErrorCode { int16_t code; } DAMcbErrorCode;               /* type 8 */
typedef struct DAMcbColumnCount { void* cursor; int32_t count; } DAMcbColumnCount; /* type 9 */
typedef struct DAMcbDescribeColumn {                                          /* type 10 */
    void* cursor;
    int16_t column;
    DAMdescribeRecord* out;
} DAMcbDescribeColumn;
typedef struct DAMcbIndexes {                                                 /* type 11 */
    char table[DAM_INDEX_TABLE_SIZE];
    uint8_t filter;          /* 0 unique indexes, 1 non-unique ones, other all */
    DAMindexEntry* first;
} DAMcbIndexes;
typedef struct DAMcbFileName { char name[DAM_FILE_NAME_SIZE]; } DAMcbFileName; /* type 13 */
/* Type 20: the component's session name, a length byte and up to 15 characters (OS text). */
typedef struct DAMcbSessionName { uint8_t length; char name[15]; } DAMcbSessionName;

/* ---- the layout every side compiles against ---------------------------------------------------- */
#if defined(__cplusplus)
#define DAM_ASSERT(c, m) static_assert(c, m)
#else
#define DAM_ASSERT(c, m) _Static_assert(c, m)
#endif
#if INTPTR_MAX == INT64_MAX
DAM_ASSERT(sizeof(DAMparamBlock) == 32, "DAMparamBlock");
DAM_ASSERT(offsetof(DAMcolumn, lengths) == 16 && offsetof(DAMcolumn, longLengths) == 40, "DAMcolumn pointers");
DAM_ASSERT(offsetof(DAMcolumn, bindNumber) == 56 && offsetof(DAMcolumn, handedOver) == 60, "DAMcolumn parameters");
DAM_ASSERT(offsetof(DAMcolumn, finished) == 70 && sizeof(DAMcolumn) == 72, "DAMcolumn size");
DAM_ASSERT(offsetof(DAMrowSet, procedure) == 16 && sizeof(DAMrowSet) == 32, "DAMrowSet");
DAM_ASSERT(sizeof(DAMdateStamp) == 12, "DAMdateStamp");
DAM_ASSERT(sizeof(DAMcbSessionName) == 16, "type 20");
DAM_ASSERT(offsetof(DAMsetCallbackRecord, folder) == 40 && sizeof(DAMsetCallbackRecord) == 64, "message 21");
DAM_ASSERT(offsetof(DAMlongDataRecord, buffer) == 8 && offsetof(DAMlongDataRecord, length) == 16 &&
               sizeof(DAMlongDataRecord) == 32, "message 29");
DAM_ASSERT(offsetof(DAMtypeMapEntry, sizeLimit) == 72 && sizeof(DAMtypeMapEntry) == 80, "type map entry");
DAM_ASSERT(offsetof(DAMstatusRecord, errorText) == 112 && sizeof(DAMstatusRecord) == 2168, "message 9");
#endif
#undef DAM_ASSERT

#ifdef __cplusplus
}
#endif
